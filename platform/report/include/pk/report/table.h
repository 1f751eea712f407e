#pragma once
// Feeds the report engine from code that does not use Qt: plain tables of text cells.
// Cells: numbers with '.' as decimal point, dates "yyyy-mm-dd", date-times "yyyy-mm-ddThh:mm:ss",
// Booleans "1"/"0"; an empty cell is null.
#include <string>
#include <utility>
#include <vector>

namespace pk::report {

enum class PlainKind { Text, Integer, Float, Date, DateTime, Boolean };

struct PlainColumn {
  std::string name;
  PlainKind kind = PlainKind::Text;
  std::string displayFormat;
};

struct PlainTable {
  std::string name;
  std::vector<PlainColumn> columns;
  std::vector<std::vector<std::string>> rows;
};

struct PlainJob {
  std::string templatePath;
  std::vector<PlainTable> tables;
  std::vector<std::pair<std::string, std::string>> variables;  // name, expression ('text', 12, ...)
  std::string pdfPath;
  std::string author, subject, creator;
};

// Lays the template out over the tables and writes the PDF. Returns the page count.
// Throws std::runtime_error with the engine's message.
int renderPlainReport(const PlainJob& job);

}  // namespace pk::report
