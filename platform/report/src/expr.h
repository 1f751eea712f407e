#pragma once
// Expressions inside templates: literals, Dataset."FIELD", variables, functions, + - * /.
#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QString>
#include <QVariant>

#include "pk/report/datasource.h"

namespace pk::report::detail {

struct Value {
  QVariant v;
  QString format;  // display format of the field the value came from
};

struct Node {
  enum Kind { Literal, Field, Var, Call, Binary, Neg } kind = Literal;
  QVariant literal;
  QString name;       // variable, function or data-set name
  QString fieldName;  // Field
  QChar op;
  std::vector<std::shared_ptr<Node>> args;
  // Field lookup cache
  DataSource* source = nullptr;
  int fieldIndex = -1;
};
using NodePtr = std::shared_ptr<Node>;

bool isAggregate(const QString& upperName);

// Parses one expression; throws ReportError on a syntax error.
NodePtr parseExpression(const QString& text);

// Splits memo text into literal pieces and [expression] pieces (odd indexes are expressions).
std::vector<QString> splitMemo(const QString& text);

class Evaluator {
 public:
  virtual ~Evaluator() = default;
  Value eval(Node& n);
  // Hooks the engine fills in
  virtual DataSource* source(const QString& name) = 0;
  virtual QVariant fieldValue(DataSource* src, int index) = 0;  // honours frozen rows
  virtual bool variable(const QString& name, Value& out) = 0;
  virtual Value aggregate(Node& n) = 0;
  virtual bool function(const QString& upperName, const QVariantList& args, QVariant& out) = 0;
};

// Collects the data-set names that `n` refers to.
void collectSources(const Node& n, std::vector<QString>& out);
// Collects the aggregate calls below `n`.
void collectAggregates(Node& n, std::vector<Node*>& out);

}  // namespace pk::report::detail
