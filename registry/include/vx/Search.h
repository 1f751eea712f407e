#pragma once
// The global search: module search definitions, results and the text rules they are matched by.
//
// Search definition <program folder>/Packages/<Module>.sqm (INI text, names without regard to case):
//   [DATASETS]    Count=n
//   [DATASETnnn]  Executed=1 (only such sections are loaded), Name=<data set name>,
//                 SQL, SQL1, SQL2, ... = the statement in Windows-1252, as upper-case hex, in pieces
//                 read in this order until the first missing key. The statement may use parameters
//                 named like registry parameters (":CodEmpresa").
//   [Properties]  <data set>.<field>.<property>=<value>, one line per field property:
//                 Align (0 left, 1 right, 2 centre), DisplayFormat, DisplayLabel, EditMask,
//                 PrimaryKey ("1": identifies the record), Parcial ("1": matched by "contains"
//                 instead of "equals"), Show ("1": part of the result's text), Width.
//
// Matching (per row, the fields in their order, the first match decides, one result per row):
//   text that is a number   - number fields: equal value;
//   text that is a date     - date and date-time fields: the same day;
//   otherwise (and fields of the other kinds) the field's value as text, accents folded and in
//   capitals, contains the search text (Parcial) or equals it.
// The database narrows the rows first with conditions that can only let more rows through than
// the rules above; every candidate row is then checked by those rules here.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace vx {

class TModuleInstance;
class TSearchResultGroup;

enum TResultType { rtModule = 0, rtReport = 1, rtRecord = 2, rtNone = 3 };

struct TSearchField {
  QString FieldName;
  int Align = 0;
  QString DisplayLabel;
  QString EditMask;
  QString DisplayFormat;
  bool PrimaryKey = false;
  bool Show = false;
  int Width = 0;
  bool Parcial = false;
};

class TSearchQuery {
 public:
  TSearchQuery(const QString& name, const QString& sql) : FSQL(sql), FName(name) {}
  const QString& SQL() const { return FSQL; }
  const QString& Name() const { return FName; }
  TSearchField* AddField(const QString& fieldName);
  TSearchField* GetField(int i) const { return FFields.at(size_t(i)).get(); }
  int CountFields() const { return int(FFields.size()); }
  // First match without regard to case; nullptr when none.
  TSearchField* FieldByName(const QString& fieldName) const;

 private:
  QString FSQL;
  QString FName;
  std::vector<std::unique_ptr<TSearchField>> FFields;
};

// A module's search definition; owned by its module instance, unchanged after loading.
class TSearchInstance {
 public:
  explicit TSearchInstance(TModuleInstance* module);
  ~TSearchInstance();
  // Raises "Cannot find the search file for module "<Name>"." when the file is missing.
  void LoadFromFile(const QString& fileName);
  TModuleInstance* ModuleInstance() const { return FModuleInstance; }
  QString FileName() const { return FFileName; }
  TSearchQuery* AddQuery(const QString& name, const QString& sql);
  TSearchQuery* GetQuery(int i) const { return FQueries.at(size_t(i)).get(); }
  int CountQueries() const { return int(FQueries.size()); }
  TSearchQuery* QueryByName(const QString& name) const;

 private:
  TModuleInstance* FModuleInstance;
  QString FFileName;
  std::vector<std::unique_ptr<TSearchQuery>> FQueries;
};

class TSearchResultGroup {
 public:
  int SearchID = 0;
  TModuleInstance* ModuleInstance = nullptr;  // nullptr: the group of module results
  int Count = 0;
  int Tag = 0;  // free for the display
};

class TSearchResult {
 public:
  int Id = -1;  // index in the registry's result list
  int SearchID = 0;
  TModuleInstance* ModuleInstance = nullptr;
  TResultType ResultType = rtNone;
  QString FieldName;   // display label of the matching field
  QString FieldValue;  // display text of the matching field
  QString TextFound;   // the text shown for the result
  QStringList KeyFields;
  QStringList KeyValues;
  TSearchResultGroup* Group = nullptr;

  // The arrays joined with "|;|".
  QString GetKeyFields() const { return KeyFields.join(QStringLiteral("|;|")); }
  QString GetKeyValues() const { return KeyValues.join(QStringLiteral("|;|")); }
};

namespace search {

// Replaces the accented letters of Portuguese by their plain letters and "&" by "e".
QString FoldAccents(const QString& text);
// FoldAccents, then the letters a to z in capitals; nothing trimmed. The form both the search
// text and the values are compared in.
QString PrepareText(const QString& text);
// A condition that the ISO8859_1 text `column` holds `text` without regard to accents or letter
// case, at its start or (`anywhere`) anywhere in it; the pattern is appended to `values`. With
// `eForAmpersand` each E matches any one character (an "&" folded to "e"). Empty when `text` has
// characters the column cannot hold: nothing can match.
QString AccentFreeLike(const QString& column, const QString& text, bool anywhere, bool eForAmpersand,
                       QVariantList& values);
// The same condition with its pattern bound at `placeholder` (a named parameter such as ":vDATA0"
// or "?"); the pattern to bind goes to `pattern`. With `blanksMatchAnyText` each run of blanks or
// "%" matches any text (the list windows' search: "jose silva" finds "JOSÉ DA SILVA").
struct TLikeOptions {
  bool anywhere = false;
  bool eForAmpersand = false;
  bool blanksMatchAnyText = false;
};
QString AccentFreeLike(const QString& column, const QString& text, const TLikeOptions& options,
                       const QString& placeholder, QString& pattern);

// What the search text is: a number (decimal comma), else a date (day/month[/year], optionally
// with a time), else text.
struct TTextKind {
  enum Kind { Text, Number, Date } kind = Text;
  double number = 0;
  QDate date;
};
TTextKind ClassifyText(const QString& text);

// The letters and digits of a text written with the punctuation of a mask (". - / ( )" and blanks),
// as a masked CPF/CNPJ, telephone or CEP is: "(41)98888-7777" gives "41988887777". Empty when the
// text has no such punctuation, or characters of other kinds.
QString Unmasked(const QString& text);

// The text of a value as the search compares it (not the display text): integers in digits,
// decimals with a comma and no trailing zeros, dates "dd/MM/yyyy", date-times with
// " hh:mm:ss" unless at midnight, times "hh:mm:ss".
QString ValueText(const QVariant& value);

// A value shown through an edit mask ("999.999.999-99;0;_"): the mask's literals inserted among
// the value's characters unless the mask says they are kept with the value.
QString FormatMaskText(const QString& mask, const QString& value);

}  // namespace search

}  // namespace vx
