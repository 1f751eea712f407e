#include "pk/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pk::format {

const FormatSettings& defaultFormatSettings() {
  static const FormatSettings fs;
  return fs;
}

namespace {

// Splits a number pattern into its sections, keeping quoted text intact.
QStringList splitSections(const QString& pattern) {
  QStringList out;
  QString cur;
  QChar quote;
  for (QChar c : pattern) {
    if (!quote.isNull()) {
      cur += c;
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
      cur += c;
    } else if (c == u';') {
      out << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  out << cur;
  return out;
}

// Rounds half away from zero to `decimals` places and returns the digits without sign. The rounding
// is done on the number's 15 significant digits as written, in decimal: 2.675 (stored as 2.67499..)
// rounds as written, and no digit is lost to scaling a large number (99999999999997 with three
// decimals is 99999999999997,000).
QString fixedDigits(double value, int decimals) {
  char buf[64];
  if (!std::isfinite(value) || decimals < 0) {
    std::snprintf(buf, sizeof buf, "%.*f", std::max(decimals, 0), std::fabs(value));
    return QString::fromLatin1(buf);
  }
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // "d.dddddddddddddde+XX"
  std::string digits(1, buf[0]);
  digits.append(buf + 2, 14);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  // The value in units of the last decimal shown: the digits down to that place, rounded.
  const int keep = exponent + 1 + decimals;
  std::string units;
  if (keep <= 0) {
    units = keep == 0 && digits[0] >= '5' ? "1" : "0";
  } else {
    units = keep <= 15 ? digits.substr(0, size_t(keep)) : digits + std::string(size_t(keep - 15), '0');
    if (keep < 15 && digits[size_t(keep)] >= '5') {
      int i = int(units.size()) - 1;
      while (i >= 0 && units[size_t(i)] == '9') units[size_t(i--)] = '0';
      if (i < 0) units.insert(units.begin(), '1');
      else ++units[size_t(i)];
    }
  }
  if (int(units.size()) < decimals + 1) units.insert(0, size_t(decimals + 1) - units.size(), '0');
  std::string out = units.substr(0, units.size() - size_t(decimals));
  if (decimals > 0) out += '.' + units.substr(units.size() - size_t(decimals));
  return QString::fromLatin1(out.c_str());
}

QString formatSection(const QString& section, double value, const FormatSettings& fs) {
  // Literal prefix/suffix: everything outside the run of digit placeholders.
  QString prefix, suffix, body;
  bool inBody = false, afterBody = false;
  QChar quote;
  for (QChar c : section) {
    if (!quote.isNull()) {
      if (c == quote) { quote = QChar(); continue; }
      (afterBody || inBody ? suffix : prefix) += c;
      if (inBody) afterBody = true, inBody = false;
      continue;
    }
    if (c == u'\'' || c == u'"') { quote = c; continue; }
    bool placeholder = c == u'0' || c == u'#' || c == u',' || c == u'.';
    if (placeholder && !afterBody) {
      inBody = true;
      body += c;
    } else {
      if (inBody) { inBody = false; afterBody = true; }
      (afterBody ? suffix : prefix) += c;
    }
  }
  if (body.isEmpty()) return prefix + suffix;
  int dot = body.indexOf(u'.');
  QString intPart = dot < 0 ? body : body.left(dot);
  QString decPart = dot < 0 ? QString() : body.mid(dot + 1);
  bool thousands = intPart.contains(u',');
  int minInt = intPart.count(u'0');
  int reqDec = decPart.count(u'0');
  int optDec = decPart.count(u'#');
  QString digits = fixedDigits(value, reqDec + optDec);
  QString ip = digits.section(u'.', 0, 0);
  QString dp = digits.contains(u'.') ? digits.section(u'.', 1) : QString();
  while (dp.size() > reqDec && dp.endsWith(u'0')) dp.chop(1);
  if (ip == u"0" && minInt == 0) ip.clear();
  while (ip.size() < minInt) ip.prepend(u'0');
  if (thousands && ip.size() > 3) {
    QString grouped;
    int n = 0;
    for (int i = ip.size() - 1; i >= 0; --i) {
      grouped.prepend(ip[i]);
      if (++n % 3 == 0 && i > 0) grouped.prepend(fs.thousandSeparator);
    }
    ip = grouped;
  }
  QString out = ip;
  if (!dp.isEmpty()) out += fs.decimalSeparator + dp;
  if (out.isEmpty()) out = QStringLiteral("0");
  return prefix + out + suffix;
}

const char* const kMonths[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                               "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
const char* const kDays[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                             "sexta-feira", "sábado", "domingo"};

}  // namespace

QString formatFloat(const QString& pattern, double value, const FormatSettings& fs) {
  if (pattern.isEmpty()) return floatToText(value, fs);
  QStringList sections = splitSections(pattern);
  bool isZero = fixedDigits(value, 10).remove(u'0').remove(u'.').isEmpty();
  if (isZero && sections.size() >= 3 && !sections[2].isEmpty()) return formatSection(sections[2], 0, fs);
  if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) return formatSection(sections[1], value, fs);
  QString text = formatSection(sections[0], value, fs);
  // A negative value that does not round to zero keeps its sign.
  if (value < 0) {
    bool allZero = true;
    for (QChar c : text)
      if (c.isDigit() && c != u'0') allZero = false;
    if (!allZero) text.prepend(u'-');
  }
  return text;
}

QString formatDateTime(const QString& pattern, const QDateTime& value, const FormatSettings& fs) {
  QDate d = value.date();
  QTime t = value.time();
  // An invalid date (a bad value in a data file) has no names: day of week and month are 0.
  auto dayName = [&] { return d.isValid() ? QString::fromUtf8(kDays[d.dayOfWeek() - 1]) : QString(); };
  auto monthName = [&] { return d.isValid() ? QString::fromUtf8(kMonths[d.month() - 1]) : QString(); };
  QString out;
  bool lastWasHour = false;
  int i = 0, n = pattern.size();
  auto run = [&](QChar c) {
    int k = i;
    while (k < n && pattern[k].toLower() == c) ++k;
    int len = k - i;
    i = k;
    return len;
  };
  while (i < n) {
    QChar c = pattern[i];
    QChar lc = c.toLower();
    if (c == u'\'' || c == u'"') {
      int end = pattern.indexOf(c, i + 1);
      if (end < 0) end = n;
      out += pattern.mid(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (lc == u'd') {
      int len = run(u'd');
      if (len == 1) out += QString::number(d.day());
      else if (len == 2) out += QString::asprintf("%02d", d.day());
      else if (len == 3) out += dayName().left(3);
      else out += dayName();
      lastWasHour = false;
    } else if (lc == u'm') {
      int len = run(u'm');
      if (lastWasHour && len <= 2) {
        out += len == 1 ? QString::number(t.minute()) : QString::asprintf("%02d", t.minute());
      } else if (len == 1) out += QString::number(d.month());
      else if (len == 2) out += QString::asprintf("%02d", d.month());
      else if (len == 3) out += monthName().left(3);
      else out += monthName();
      lastWasHour = false;
    } else if (lc == u'y') {
      int len = run(u'y');
      out += len <= 2 ? QString::asprintf("%02d", d.year() % 100) : QString::asprintf("%04d", d.year());
      lastWasHour = false;
    } else if (lc == u'h') {
      int len = run(u'h');
      out += len == 1 ? QString::number(t.hour()) : QString::asprintf("%02d", t.hour());
      lastWasHour = true;
    } else if (lc == u'n') {
      int len = run(u'n');
      out += len == 1 ? QString::number(t.minute()) : QString::asprintf("%02d", t.minute());
      lastWasHour = false;
    } else if (lc == u's') {
      int len = run(u's');
      out += len == 1 ? QString::number(t.second()) : QString::asprintf("%02d", t.second());
      lastWasHour = false;
    } else if (lc == u'z') {
      int len = run(u'z');
      out += len >= 3 ? QString::asprintf("%03d", t.msec()) : QString::number(t.msec());
    } else if (c == u'/') {
      out += fs.dateSeparator;
      ++i;
    } else if (c == u':') {
      out += fs.timeSeparator;
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

QString countText(qint64 count, const FormatSettings& fs) {
  QString digits = QString::number(count < 0 ? 0 - quint64(count) : quint64(count));
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, fs.thousandSeparator);
  return count < 0 ? u'-' + digits : digits;
}

QString floatToText(double value, const FormatSettings& fs) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  QString s = QString::fromLatin1(buf);
  if (s.contains(u'e') || s.contains(u'E')) return s.replace(u'.', fs.decimalSeparator);
  return s.replace(u'.', fs.decimalSeparator);
}

double textToFloat(const QString& text, bool* ok, const FormatSettings& fs) {
  QString t = text.trimmed();
  // "1.234,5" in the Brazilian form: drop the thousands separators before reading.
  if (t.contains(fs.decimalSeparator) && fs.thousandSeparator != fs.decimalSeparator) t.remove(fs.thousandSeparator);
  t.replace(fs.decimalSeparator, u'.');
  bool good = false;
  double v = t.toDouble(&good);
  if (ok) *ok = good;
  return good ? v : 0;
}

TypedNumber readTypedNumber(const QString& text, int decimals) {
  TypedNumber n;
  QString t = text.trimmed();
  if (t.isEmpty()) return n;
  n.reading = TypedNumber::NotANumber;
  bool negative = false;
  if (t.front() == u'-' || t.front() == u'+') {
    negative = t.front() == u'-';
    t.remove(0, 1);
  }
  const qsizetype last = std::max(t.lastIndexOf(u','), t.lastIndexOf(u'.'));
  const QString whole = last < 0 ? t : t.left(last);
  const QString fraction = last < 0 ? QString() : t.mid(last + 1);
  const QChar point = last < 0 ? QChar() : t[last];
  // The whole part: digits, or groups of three after the first, split by the separator that is not
  // the decimal one.
  QString digits;
  const QStringList groups = whole.split(point == u',' ? u'.' : u',');
  for (qsizetype i = 0; i < groups.size(); ++i) {
    const QString& g = groups[i];
    const bool sized = groups.size() == 1 || (i == 0 ? g.size() >= 1 && g.size() <= 3 : g.size() == 3);
    if (!sized && !(groups.size() == 1 && g.isEmpty())) return n;
    for (QChar c : g)
      if (c < u'0' || c > u'9') return n;
    digits += g;
  }
  for (QChar c : fraction)
    if (c < u'0' || c > u'9') return n;
  if (digits.isEmpty() && fraction.isEmpty()) return n;
  n.plain = (negative ? QStringLiteral("-") : QString()) + (digits.isEmpty() ? QStringLiteral("0") : digits);
  if (!fraction.isEmpty()) n.plain += u'.' + fraction;
  bool good = false;
  n.value = n.plain.toDouble(&good);
  if (!good || !std::isfinite(n.value)) return n;
  n.decimals = int(fraction.size());
  n.reading = decimals >= 0 && n.decimals > decimals ? TypedNumber::TooManyDecimals : TypedNumber::Number;
  return n;
}

int formatDecimals(const QString& pattern) {
  const QString section = splitSections(pattern).value(0);
  bool placeholder = false;
  int shown = 0;
  bool inDecimals = false;
  QChar quote;
  for (QChar c : section) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
      continue;
    }
    const bool digit = c == u'0' || c == u'#';
    placeholder = placeholder || digit;
    if (c == u'.' && !inDecimals) inDecimals = true;
    else if (inDecimals && digit) ++shown;
    else if (inDecimals && placeholder && c != u',') break;
  }
  return placeholder ? shown : -1;
}

QDate textToDate(const QString& text, const FormatSettings& fs) {
  QStringList p = text.trimmed().split(fs.dateSeparator);
  if (p.size() != 3) return {};
  bool a, b, c;
  int day = p[0].toInt(&a), month = p[1].toInt(&b), year = p[2].toInt(&c);
  if (!a || !b || !c) return {};
  if (p[2].size() <= 2) year += year < 50 ? 2000 : 1900;
  return QDate(year, month, day);
}

QTime textToTime(const QString& text) {
  QStringList p = text.trimmed().split(u':');
  if (p.size() < 2 || p.size() > 3) return {};
  bool a, b, c = true;
  int h = p[0].toInt(&a), m = p[1].toInt(&b), s = p.size() == 3 ? p[2].toInt(&c) : 0;
  if (!a || !b || !c) return {};
  return QTime(h, m, s);
}

QString formatValue(const QVariant& value, const QString& pattern, const FormatSettings& fs) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
      return pattern.isEmpty() ? QString::number(value.toLongLong()) : formatFloat(pattern, value.toDouble(), fs);
    case QMetaType::Double:
    case QMetaType::Float:
      return formatFloat(pattern, value.toDouble(), fs);
    case QMetaType::QDate:
      return formatDateTime(pattern.isEmpty() ? fs.shortDate : pattern, QDateTime(value.toDate(), QTime(0, 0)), fs);
    case QMetaType::QTime:
      return formatDateTime(pattern.isEmpty() ? fs.longTime : pattern, QDateTime(QDate(1899, 12, 30), value.toTime()), fs);
    case QMetaType::QDateTime:
      return formatDateTime(pattern.isEmpty() ? fs.shortDate + u' ' + fs.longTime : pattern, value.toDateTime(), fs);
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return value.toString();
  }
}

NumberKind numberKindOf(const QString& column) {
  const QString c = column.trimmed().toUpper();
  auto is = [&](const char* prefix) {
    const QLatin1String p(prefix);
    return c == p || c.startsWith(p + QLatin1Char('_'));
  };
  if (is("NR_CPF") || is("NR_CNPJ")) return NumberKind::CpfCnpj;
  if (is("NR_TEL") || is("NR_CEL") || is("NR_FAX")) return NumberKind::Phone;
  if (is("NR_CEP")) return NumberKind::PostalCode;
  return NumberKind::None;
}

namespace {

// The punctuation people write between a number's digits: dots, hyphens, slashes, parentheses and
// blanks (a messenger's no-break space among them).
QString withoutPunctuation(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (!QStringView(u".-/()").contains(c) && !c.isSpace()) out += c;
  return out;
}

int digitsIn(const QString& text) {
  return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
}

bool allDigits(const QString& text) { return digitsIn(text) == text.size(); }

}  // namespace

QString bareNumber(const QString& column, const QString& text) {
  if (numberKindOf(column) == NumberKind::None) return text;
  return withoutPunctuation(text);
}

int mostDigits(NumberKind kind) {
  switch (kind) {
    case NumberKind::CpfCnpj: return 14;
    case NumberKind::Phone: return 11;
    case NumberKind::PostalCode: return 8;
    case NumberKind::None: break;
  }
  return 0;
}

TypedDigits readTypedDigits(NumberKind kind, const QString& text) {
  TypedDigits out;
  if (kind == NumberKind::None) {
    out.value = text;
    out.reading = text.isEmpty() ? TypedDigits::Empty : TypedDigits::Fits;
    return out;
  }
  QString v = withoutPunctuation(text);
  if (kind == NumberKind::Phone) {
    // Brazil's country code is no digit of the number ("+55 41 98888-7777" as a contact card copies
    // it; "5541988887777"): kept, it made another number of the first eleven digits.
    if (v.startsWith(u'+')) {
      if (v.mid(1).startsWith(QLatin1String("55"))) v = v.mid(3);
      else if (v.size() > 1) {
        out.reading = TypedDigits::Foreign;
        out.value = v;
        out.digits = digitsIn(v);
        return out;
      } else {
        v.clear();
      }
    } else if ((v.size() == 12 || v.size() == 13) && v.startsWith(QLatin1String("55")) && allDigits(v)) {
      v = v.mid(2);
    }
  }
  out.value = v;
  out.digits = digitsIn(v);
  out.reading = v.isEmpty()                   ? TypedDigits::Empty
                : out.digits > mostDigits(kind) ? TypedDigits::TooMany
                                                : TypedDigits::Fits;
  return out;
}

namespace {

// Each '9' of the mask takes the next digit; every other character is a literal.
QString applyMask(const QString& digits, const char* mask) {
  QString out;
  int next = 0;
  for (const char* m = mask; *m; ++m) out += *m == '9' ? digits[next++] : QChar::fromLatin1(*m);
  return out;
}

}  // namespace

QString maskedNumber(NumberKind kind, const QString& text) {
  if (kind == NumberKind::None) return text;
  QString digits;
  for (QChar c : text) {
    if (c.isDigit()) digits += c;
    else if (c.isLetter()) return text;  // not a number of this kind
  }
  const auto n = digits.size();
  switch (kind) {
    case NumberKind::CpfCnpj:
      if (n == 11) return applyMask(digits, "999.999.999-99");
      if (n == 14) return applyMask(digits, "99.999.999/9999-99");
      break;
    case NumberKind::Phone:
      if (n == 11) return applyMask(digits, "(99)99999-9999");
      if (n == 10) return applyMask(digits, "(99)9999-9999");
      if (n == 9) return applyMask(digits, "99999-9999");
      if (n == 8) return applyMask(digits, "9999-9999");
      break;
    case NumberKind::PostalCode:
      if (n == 8) return applyMask(digits, "99999-999");
      break;
    case NumberKind::None:
      break;
  }
  return text;
}

}  // namespace pk::format
