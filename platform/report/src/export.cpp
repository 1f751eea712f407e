#include "pk/report/export.h"

#include <QDateTime>
#include <QFile>
#include <xlsxwriter.h>

#include "pk/codepage.h"
#include "pk/report/report.h"

namespace pk::report {

using pk::format::FormatSettings;
using pk::format::formatFloat;
using pk::format::formatValue;

QString replaceSeparator(const QString& text, QChar separator) {
  QString s = text;
  s.replace(separator, u' ');
  return s;
}

QString excelColumnName(int column) {
  QString name;
  while (column > 0) {
    int rem = (column - 1) % 26;
    name.prepend(QChar(u'A' + rem));
    column = (column - 1) / 26;
  }
  return name;
}

namespace {

QString delimitedValue(const QVariant& v, FieldKind kind, const FormatSettings& fs) {
  if (v.isNull()) return {};
  switch (kind) {
    case FieldKind::Integer:
      return QString::number(v.toLongLong());
    case FieldKind::LargeInt:
    case FieldKind::Float:
      return formatFloat(QStringLiteral(",0.00"), v.toDouble(), fs);
    default:
      return formatValue(v, {}, fs);
  }
}

}  // namespace

void exportDelimited(DataSource& source, QChar separator, const QString& path, bool header, const FormatSettings& fs,
                     qint64 maxBytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, f.errorString()));
  qint64 written = 0;
  auto write = [&](const QString& line) {
    std::string bytes = pk::codepage::utf8ToCp1252((line + QStringLiteral("\r\n")).toStdString());
    written += qint64(bytes.size());
    if (written > maxBytes) {
      // Past the bound the file is of no use to anyone: it goes, and the run ends with the reason.
      f.close();
      f.remove();
      throw ReportError(QStringLiteral("O arquivo %1 passou de %2 MB, o limite de uma exportação, e não foi gerado. "
                                       "Restrinja os filtros do relatório.")
                            .arg(path, QString::number(maxBytes / (1024 * 1024))));
    }
    if (f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
      throw ReportError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(path, f.errorString()));
  };
  int n = source.fieldCount();
  std::vector<FieldInfo> fields;
  for (int i = 0; i < n; ++i) fields.push_back(source.field(i));
  if (header) {
    QString line = QStringLiteral("//");
    for (auto& fi : fields) line += replaceSeparator(fi.displayName(), separator) + u' ' + separator;
    write(line);
  }
  QStringList cells;
  for (source.first(); !source.eof(); source.next()) {
    cells.clear();
    for (int i = 0; i < n; ++i) cells << replaceSeparator(delimitedValue(source.value(i), fields[i].kind, fs), separator);
    write(cells.join(separator));
  }
  if (!f.flush()) throw ReportError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(path, f.errorString()));
}

void exportXlsx(DataSource& source, const QString& title, const QString& path) {
  QByteArray file = path.toUtf8();
  lxw_workbook* wb = workbook_new(file.constData());
  if (!wb) throw ReportError(QStringLiteral("Não foi possível criar a planilha %1.").arg(path));
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  lxw_format* titleFmt = workbook_add_format(wb);
  format_set_bold(titleFmt);
  format_set_font_size(titleFmt, 18);
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* dateFmt = workbook_add_format(wb);
  format_set_num_format(dateFmt, "dd/mm/yyyy");
  lxw_format* stampFmt = workbook_add_format(wb);
  format_set_num_format(stampFmt, "dd/mm/yyyy hh:mm:ss");

  QByteArray t = title.toUtf8();
  // Title row A1:D1 and the header row A3:Z3 carry their look as row formats, so empty cells do too.
  lxw_row_col_options none{};
  worksheet_set_row_opt(ws, 0, LXW_DEF_ROW_HEIGHT, titleFmt, &none);
  worksheet_write_string(ws, 0, 0, t.constData(), titleFmt);
  for (int c = 1; c < 4; ++c) worksheet_write_blank(ws, 0, c, titleFmt);
  for (int c = 0; c < 26; ++c) worksheet_write_blank(ws, 2, c, bold);

  int n = source.fieldCount();
  std::vector<FieldInfo> fields;
  for (int c = 0; c < n; ++c) {
    fields.push_back(source.field(c));
    QByteArray name = fields[c].displayName().toUtf8();
    worksheet_write_string(ws, 2, c, name.constData(), c < 26 ? bold : nullptr);
    int width = std::min(fields[c].displayWidth > 0 ? fields[c].displayWidth : 10, 255);
    worksheet_set_column(ws, c, c, width, nullptr);
  }
  lxw_row_t row = 3;
  for (source.first(); !source.eof(); source.next(), ++row) {
    if (row >= LXW_ROW_MAX) {
      // A sheet holds no more rows: the rest would be lost without a word.
      lxw_workbook_free(wb);
      QFile::remove(path);
      throw ReportError(QStringLiteral("A planilha passou de %L1 linhas, o limite de uma planilha, e não foi gerada. "
                                       "Restrinja os filtros do relatório.")
                            .arg(LXW_ROW_MAX));
    }
    for (int c = 0; c < n; ++c) {
      QVariant v = source.value(c);
      if (v.isNull()) continue;
      FieldKind k = fields[c].kind;
      if (isTemporal(k)) {
        QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                       : v.typeId() == QMetaType::QTime ? QDateTime(QDate(1899, 12, 31), v.toTime())
                                                        : v.toDateTime();
        QTime tm = dt.time();
        bool hasTime = tm != QTime(0, 0);
        lxw_datetime x{dt.date().year(), dt.date().month(), dt.date().day(), tm.hour(), tm.minute(),
                       tm.second() + tm.msec() / 1000.0};
        if (k == FieldKind::Time) x.year = 0, x.month = 0, x.day = 0;
        worksheet_write_datetime(ws, row, c, &x, hasTime ? stampFmt : dateFmt);
      } else if (isNumeric(k)) {
        worksheet_write_number(ws, row, c, v.toDouble(), nullptr);
      } else {
        QByteArray s = v.toString().toUtf8();
        worksheet_write_string(ws, row, c, s.constData(), nullptr);
      }
    }
  }
  lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR)
    throw ReportError(QStringLiteral("Erro ao gravar a planilha %1: %2").arg(path, QString::fromUtf8(lxw_strerror(err))));
}

}  // namespace pk::report
