#pragma once
// UDBUtils: what list and grid windows need of the database beyond plain queries: the key and
// visualisation kinds, the connection loader and saver, the qualified SQL name of a field (a table
// alias kept in the field's prefixTag), generator values and the grid filter `Filtro`, which rewrites a
// list's query for a search and reopens it.
//
// Filtro never pastes a typed value into SQL: every value is a bound parameter (:vDATA0, ...).
// Column names come from the data set's field definitions and their prefixes, the fixed condition
// and the ordering from the window's definitions. The old WHERE and ORDER BY clauses are found
// with the SQL text tools (SQLParse), so WHERE inside a subquery, a literal or a comment is left alone.
#include "pk/data/connection.h"
#include "pk/data/dataset.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <stdexcept>

namespace pk::dataconn {
class TFDConnection;
}

namespace UDBUtils {

// How a grid window finds the key of a row: not at all, or by the fields flagged InKey.
enum TKeyType { ktNone, ktFieldProviderFlag };
// Whether every search re-queries the server (Filtro) or the whole list is searched locally.
enum TVizsualizationType { vtFilter, vtList };

// A refusal of these routines, with the text the user sees.
class EDBUtilsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The connection of Config.ini [DATABASE] in the program folder (empty: the running program's),
// with the same keys, defaults and errors as the connection library; the local-server tag is left
// as it is.
void LoadConnection(pk::dataconn::TFDConnection& connection, const QString& programFolder = {});
// Writes Host, Path, File, User, Password (scrambled) and RoleName; the file gets mode 0600.
void SaveConnection(const QString& host, const QString& databaseFile, const QString& user, const QString& password,
                    const QString& roleName, const QString& programFolder = {});

// The table alias kept in a field's prefixTag: up to 4 Windows-1252 characters packed into the
// bytes, the first in the most significant one ("C" is 67, "CL" 0x434C). Tag 0 has no prefix.
QString GetPrefix(const pk::data::Field& field);
QString GetPrefix(int tag);
// Throws EDBUtilsError "The prefix can not contain more than 4 characters." (prefixTag unchanged), or
// when a character has no Windows-1252 byte. An empty prefix clears the prefixTag.
void SetPrefix(pk::data::Field& field, const QString& prefix);
// "<prefix>.<NAME>" or "<NAME>", the field name upper-cased (a to z only).
QString GetFieldName(const pk::data::Field& field);

// SELECT GEN_ID(<generator>, <step>) FROM RDB$DATABASE. The generator name comes from the
// program. Step 0 reads the current value. Throws pk::data::DataError (unknown generator).
int GetGeneratorID(QSqlDatabase& connection, const QString& generator, int step);

// Rewrites and reopens a list's query for a search.
//   fields/values  field names of the data set and the typed text for each. The same field twice
//                  is a closed range (dates without time of day, or numbers; an empty bound of a
//                  number range leaves that side open, so an empty range restricts nothing).
//                  String fields: a prefix search in which a blank matches any text, without
//                  regard to accents and case as the global search matches (its AccentFreeLike:
//                  CAST(NAME AS VARCHAR(32765) CHARACTER SET ISO8859_1) COLLATE PT_BR LIKE
//                  CAST(:vDATAi AS VARCHAR(n) ...), the pattern bounded by
//                  the column's size; a text of any length searches; a character the column cannot
//                  hold matches nothing);
//                  date fields: CAST(NAME AS DATE) = :vDATAi (value dd/mm/yyyy); numbers:
//                  NAME = :vDATAi; other fields: NAME = :vDATAi with the value upper-cased.
//   orderBy        columns without ORDER BY (upper-cased; with ktFieldProviderFlag the key fields follow)
//   where          the window's fixed condition without WHERE (may be empty)
//   paramNames/paramValues  the window's own query parameters
//   showDeleted    false adds COALESCE(TF_DEL, 'N') = 'N' when the data set has a TF_DEL field.
// With no fields the new SQL text is set and the data set stays closed.
// Errors: "Nenhuma chave primaria foi definida." (ktFieldProviderFlag without key fields; the SQL
// text is not changed); a value that is not a date or number (EDBUtilsError) and database errors
// (pk::data::DataError) leave the data set closed with the new SQL text.
void Filtro(pk::data::DataSet& dataSet, const QStringList& fields, const QStringList& values, const QString& orderBy,
            const QString& where, const QStringList& paramNames, const QVariantList& paramValues, TKeyType keyType,
            bool showDeleted);

}  // namespace UDBUtils
