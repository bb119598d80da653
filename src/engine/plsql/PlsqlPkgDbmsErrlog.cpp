// DBMS_ERRLOG.CREATE_ERROR_LOG: the error logging table of a DML table, as Oracle lays it out:
// ORA_ERR_NUMBER$, ORA_ERR_MESG$, ORA_ERR_ROWID$, ORA_ERR_OPTYP$, ORA_ERR_TAG$, then each column
// of the table as VARCHAR2(4000) (RAW as RAW(2000)). LONG, LOB and object columns are refused
// with ORA-20069 unless SKIP_UNSUPPORTED leaves them out. The default name is ERR$_ and the first
// 25 characters of the table's name.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/Engine.h"

#include <QRegularExpression>

namespace engine {

namespace {

// A name as the dictionary holds it: upper case unless quoted; nullopt for text that is no name.
std::optional<QString> ElName(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,127}$"));
    static const QRegularExpression quoted(QStringLiteral("^\"[^\"]{1,128}\"$"));
    const QString t = text.trimmed();
    if (plain.match(t).hasMatch()) {
        return t.toUpper();
    }
    if (quoted.match(t).hasMatch()) {
        return t.mid(1, t.size() - 2);
    }
    return std::nullopt;
}

QString ElQuoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

TPlValue ElCreate(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    if (!ctx.Session) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    TSession &session = *ctx.Session;
    // DML_TABLE_NAME: [schema.]table
    const QString given = PkgText(a[0]).trimmed();
    QString owner = session.CurrentSchema();
    QString table;
    {
        const qsizetype dot = given.startsWith(QLatin1Char('"')) ? given.indexOf(QLatin1String("\"."), 1) + 1 : given.indexOf(QLatin1Char('.'));
        const std::optional<QString> first = ElName(dot > 0 ? given.left(dot) : given);
        const std::optional<QString> second = dot > 0 ? ElName(given.mid(dot + 1)) : std::nullopt;
        if (!first || (dot > 0 && !second)) {
            PlsqlRaise(20069, QStringLiteral("Unsupported table name: %1").arg(given));
        }
        if (dot > 0) {
            owner = *first;
            table = *second;
        } else {
            table = *first;
        }
    }
    QString logOwner = owner;
    if (!a[2].IsNull()) {
        const std::optional<QString> o = ElName(PkgText(a[2]));
        if (!o) {
            PlsqlRaise(44003, QStringLiteral("invalid SQL name"));
        }
        logOwner = *o;
    }
    QString logName = QStringLiteral("ERR$_") + table.left(25);
    if (!a[1].IsNull()) {
        const std::optional<QString> n = ElName(PkgText(a[1]));
        if (!n) {
            PlsqlRaise(44003, QStringLiteral("invalid SQL name"));
        }
        logName = *n;
    }
    const bool skip = PkgBool(a[4], false);
    QStringList columns = {QStringLiteral("ORA_ERR_NUMBER$ NUMBER"), QStringLiteral("ORA_ERR_MESG$ VARCHAR2(2000)"),
                           QStringLiteral("ORA_ERR_ROWID$ UROWID"), QStringLiteral("ORA_ERR_OPTYP$ VARCHAR2(2)"),
                           QStringLiteral("ORA_ERR_TAG$ VARCHAR2(2000)")};
    try {
        auto stmt = session.Prepare(QStringLiteral("select column_name, data_type from all_tab_columns where owner = :o and "
                                                   "table_name = :t order by column_id"));
        stmt->Bind(1, owner);
        stmt->Bind(2, table);
        stmt->Execute();
        int found = 0;
        while (stmt->Next()) {
            ++found;
            const QString column = stmt->Value(0).toString();
            const QString type = stmt->Value(1).toString();
            static const QStringList unsupported = {QStringLiteral("LONG"), QStringLiteral("LONG RAW"), QStringLiteral("CLOB"),
                                                    QStringLiteral("NCLOB"), QStringLiteral("BLOB"), QStringLiteral("BFILE"),
                                                    QStringLiteral("XMLTYPE")};
            const bool named = !type.contains(QLatin1Char('(')) && !QStringList{QStringLiteral("NUMBER"), QStringLiteral("VARCHAR2"),
                                                                                   QStringLiteral("CHAR"), QStringLiteral("NCHAR"),
                                                                                   QStringLiteral("NVARCHAR2"), QStringLiteral("DATE"),
                                                                                   QStringLiteral("RAW"), QStringLiteral("FLOAT"),
                                                                                   QStringLiteral("ROWID"), QStringLiteral("UROWID"),
                                                                                   QStringLiteral("BINARY_FLOAT"),
                                                                                   QStringLiteral("BINARY_DOUBLE")}
                                                                                       .contains(type);
            if (unsupported.contains(type) || (named && !type.startsWith(QLatin1String("TIMESTAMP")) &&
                                               !type.startsWith(QLatin1String("INTERVAL")))) {
                if (skip) {
                    continue;
                }
                PlsqlRaise(20069, QStringLiteral("Unsupported column type(s) found: %1").arg(column));
            }
            columns << ElQuoted(column) + (type == QLatin1String("RAW") ? QStringLiteral(" RAW(2000)") : QStringLiteral(" VARCHAR2(4000)"));
        }
        if (found == 0) {
            PlsqlRaise(942, QStringLiteral("table or view does not exist"));
        }
        session.Execute(QStringLiteral("create table %1.%2 (%3)").arg(ElQuoted(logOwner), ElQuoted(logName), columns.join(QStringLiteral(", "))));
    } catch (const EEngineError &e) {
        PlsqlRaise(e.Code(), e.Message());
    }
    return TPlValue();
}

}  // namespace

void PlsqlRegisterDbmsErrlog()
{
    PlsqlDefineBuiltin("DBMS_ERRLOG",
                       "CREATE_ERROR_LOG(DML_TABLE_NAME VARCHAR2, ERR_LOG_TABLE_NAME VARCHAR2 :=, ERR_LOG_TABLE_OWNER VARCHAR2 :=, "
                       "ERR_LOG_TABLE_SPACE VARCHAR2 :=, SKIP_UNSUPPORTED BOOLEAN :=)",
                       ElCreate);
}

}  // namespace engine
