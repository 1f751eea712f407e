#include "expr.h"

#include "pk/report/report.h"

namespace pk::report::detail {

bool isAggregate(const QString& u) {
  return u == u"SUM" || u == u"COUNT" || u == u"AVG" || u == u"MIN" || u == u"MAX";
}

namespace {

class Parser {
 public:
  explicit Parser(const QString& t) : s(t) {}

  NodePtr parse() {
    NodePtr n = additive();
    skip();
    if (i < s.size()) fail(QStringLiteral("símbolo inesperado \"%1\"").arg(s.mid(i, 10)));
    return n;
  }

 private:
  const QString& s;
  int i = 0;

  [[noreturn]] void fail(const QString& why) {
    throw ReportError(QStringLiteral("Expressão inválida \"%1\": %2").arg(s, why));
  }
  void skip() {
    while (i < s.size() && s[i].isSpace()) ++i;
  }
  bool eat(QChar c) {
    skip();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  static bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
  static bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }

  NodePtr additive() {
    NodePtr l = multiplicative();
    for (;;) {
      skip();
      if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        QChar op = s[i++];
        auto b = std::make_shared<Node>();
        b->kind = Node::Binary;
        b->op = op;
        b->args = {l, multiplicative()};
        l = b;
      } else {
        return l;
      }
    }
  }
  NodePtr multiplicative() {
    NodePtr l = unary();
    for (;;) {
      skip();
      if (i < s.size() && (s[i] == u'*' || s[i] == u'/')) {
        QChar op = s[i++];
        auto b = std::make_shared<Node>();
        b->kind = Node::Binary;
        b->op = op;
        b->args = {l, unary()};
        l = b;
      } else {
        return l;
      }
    }
  }
  NodePtr unary() {
    if (eat(u'-')) {
      auto n = std::make_shared<Node>();
      n->kind = Node::Neg;
      n->args = {unary()};
      return n;
    }
    return primary();
  }
  QString quoted(QChar q) {
    QString out;
    ++i;
    for (;;) {
      if (i >= s.size()) fail(QStringLiteral("texto sem aspas de fechamento"));
      if (s[i] == q) {
        if (i + 1 < s.size() && s[i + 1] == q) {
          out += q;
          i += 2;
          continue;
        }
        ++i;
        return out;
      }
      out += s[i++];
    }
  }
  NodePtr primary() {
    skip();
    if (i >= s.size()) fail(QStringLiteral("fim inesperado"));
    QChar c = s[i];
    if (c == u'(') {
      ++i;
      NodePtr n = additive();
      if (!eat(u')')) fail(QStringLiteral("falta \")\""));
      return n;
    }
    if (c == u'<') {  // <Dataset."FIELD"> as many templates write it
      ++i;
      NodePtr n = primary();
      if (!eat(u'>')) fail(QStringLiteral("falta \">\""));
      return n;
    }
    if (c == u'\'') {
      auto n = std::make_shared<Node>();
      n->literal = quoted(u'\'');
      return n;
    }
    if (c.isDigit()) {
      int st = i;
      while (i < s.size() && (s[i].isDigit() || s[i] == u'.')) ++i;
      auto n = std::make_shared<Node>();
      QString num = s.mid(st, i - st);
      if (num.contains(u'.')) n->literal = num.toDouble();
      else n->literal = num.toLongLong();
      return n;
    }
    if (identStart(c)) {
      int st = i;
      while (i < s.size() && identChar(s[i])) ++i;
      QString name = s.mid(st, i - st);
      skip();
      auto n = std::make_shared<Node>();
      n->name = name;
      if (i < s.size() && s[i] == u'.') {
        ++i;
        skip();
        n->kind = Node::Field;
        if (i < s.size() && s[i] == u'"') {
          n->fieldName = quoted(u'"');
        } else {
          int fs = i;
          while (i < s.size() && identChar(s[i])) ++i;
          n->fieldName = s.mid(fs, i - fs);
        }
        if (n->fieldName.isEmpty()) fail(QStringLiteral("nome de campo vazio"));
        return n;
      }
      if (i < s.size() && s[i] == u'(') {
        ++i;
        n->kind = Node::Call;
        if (!eat(u')')) {
          do n->args.push_back(additive());
          while (eat(u','));
          if (!eat(u')')) fail(QStringLiteral("falta \")\""));
        }
        return n;
      }
      n->kind = Node::Var;
      return n;
    }
    fail(QStringLiteral("símbolo inesperado \"%1\"").arg(c));
  }
};

bool numeric(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short:
      return true;
    default:
      return false;
  }
}
bool integral(const QVariant& v) { return numeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float; }

}  // namespace

NodePtr parseExpression(const QString& text) { return Parser(text).parse(); }

std::vector<QString> splitMemo(const QString& text) {
  std::vector<QString> out;
  QString lit;
  int i = 0, n = text.size();
  while (i < n) {
    if (text[i] == u'[') {
      int depth = 1, j = i + 1;
      QChar quote;
      for (; j < n && depth > 0; ++j) {
        QChar c = text[j];
        if (!quote.isNull()) {
          if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
          quote = c;
        } else if (c == u'[') {
          ++depth;
        } else if (c == u']') {
          --depth;
        }
      }
      if (depth == 0) {
        out.push_back(lit);
        out.push_back(text.mid(i + 1, j - i - 2));
        lit.clear();
        i = j;
        continue;
      }
    }
    lit += text[i++];
  }
  out.push_back(lit);
  return out;
}

Value Evaluator::eval(Node& n) {
  switch (n.kind) {
    case Node::Literal:
      return {n.literal, {}};
    case Node::Field: {
      if (!n.source) {
        n.source = source(n.name);
        if (!n.source) throw ReportError(QStringLiteral("Conjunto de dados \"%1\" não encontrado.").arg(n.name));
        n.fieldIndex = n.source->fieldIndex(n.fieldName);
        if (n.fieldIndex < 0)
          throw ReportError(QStringLiteral("Campo \"%1\" não encontrado em \"%2\".").arg(n.fieldName, n.name));
      }
      return {fieldValue(n.source, n.fieldIndex), n.source->field(n.fieldIndex).displayFormat};
    }
    case Node::Var: {
      Value v;
      if (variable(n.name, v)) return v;
      throw ReportError(QStringLiteral("Variável desconhecida \"%1\".").arg(n.name));
    }
    case Node::Call: {
      QString u = n.name.toUpper();
      if (isAggregate(u)) return aggregate(n);
      QVariantList args;
      for (auto& a : n.args) args << eval(*a).v;
      QVariant out;
      if (function(u, args, out)) return {out, {}};
      throw ReportError(QStringLiteral("Função desconhecida \"%1\".").arg(n.name));
    }
    case Node::Neg: {
      QVariant v = eval(*n.args[0]).v;
      if (integral(v)) return {-v.toLongLong(), {}};
      return {-v.toDouble(), {}};
    }
    case Node::Binary: {
      Value l = eval(*n.args[0]);
      Value r = eval(*n.args[1]);
      if (n.op == u'+' && (!numeric(l.v) || !numeric(r.v)) && !(l.v.isNull() && numeric(r.v)) &&
          !(r.v.isNull() && numeric(l.v)))
        return {l.v.toString() + r.v.toString(), {}};
      if (integral(l.v) && integral(r.v) && n.op != u'/') {
        qlonglong a = l.v.toLongLong(), b = r.v.toLongLong();
        return {n.op == u'+' ? a + b : n.op == u'-' ? a - b : a * b, l.format};
      }
      double a = l.v.toDouble(), b = r.v.toDouble();
      double res = n.op == u'+' ? a + b : n.op == u'-' ? a - b : n.op == u'*' ? a * b : (b == 0 ? 0 : a / b);
      return {res, l.format.isEmpty() ? r.format : l.format};
    }
  }
  return {};
}

void collectSources(const Node& n, std::vector<QString>& out) {
  if (n.kind == Node::Field) out.push_back(n.name);
  for (auto& a : n.args) collectSources(*a, out);
}

void collectAggregates(Node& n, std::vector<Node*>& out) {
  if (n.kind == Node::Call && isAggregate(n.name.toUpper())) {
    out.push_back(&n);
    return;
  }
  for (auto& a : n.args) collectAggregates(*a, out);
}

}  // namespace pk::report::detail
