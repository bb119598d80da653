#pragma once

#include <QString>

// What the dataset needs to know of a SELECT text: whether it reads exactly one table (so that its
// rows can be written back by ROWID), which one, and under which alias.
struct TOraSelectInfo {
    bool SingleTable = false;
    QString TableName;   // as written: SCOTT.EMP, "Mixed Case", emp
    QString Alias;       // empty when the table has none
    bool HasRowId = false;  // the select list already names ROWID
};

namespace TOraSQLParser {
// Reads "select [hint] list from table [alias] [where ...] [order by ...] [for update ...]".
// Anything else (DISTINCT, joins, several tables, GROUP BY, set operators, subqueries in FROM,
// database links) gives SingleTable false.
TOraSelectInfo AnalyseSelect(const QString &sql);
// The text with a ROWID appended to the select list as the column BRENVO__ROWID ("*" becomes
// "alias.*"); empty when the text is not a single-table SELECT or names ROWID already.
QString AddHiddenRowId(const QString &sql, const TOraSelectInfo &info);
inline constexpr const char *HiddenRowIdName = "BRENVO__ROWID";
} // namespace TOraSQLParser
