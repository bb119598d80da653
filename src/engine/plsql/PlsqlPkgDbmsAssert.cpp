// DBMS_ASSERT: checks that text is a name or literal before code pastes it into SQL. Each check
// returns its input and raises the package's exception when the input fails it.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/session/SessionImpl.h"
#include "engine/dict/Dictionary.h"
#include "engine/storage/SqliteUtil.h"

namespace engine {

namespace {

constexpr const char *kAssert = "DBMS_ASSERT";

[[noreturn]] void DaInvalidName()
{
    PlsqlRaise(44003, QStringLiteral("invalid SQL name"));
}

// The length of the simple SQL name at the start of text (0 when there is none): an
// identifier of letters, digits, _, $ and #, or a quoted name without quotes or NUL inside.
qsizetype DaSimpleName(const QString &text, qsizetype from)
{
    if (from >= text.size()) {
        return 0;
    }
    if (text[from] == QLatin1Char('"')) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), from + 1);
        if (end < 0 || end == from + 1 || text.mid(from + 1, end - from - 1).contains(QChar(0))) {
            return 0;
        }
        return end - from + 1;
    }
    if (!text[from].isLetter()) {
        return 0;
    }
    qsizetype i = from + 1;
    while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_') || text[i] == QLatin1Char('$') ||
                               text[i] == QLatin1Char('#'))) {
        ++i;
    }
    return i - from;
}

bool DaIsSimple(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && DaSimpleName(t, 0) == t.size();
}

// name [. name]... [@ name [. name]...]
bool DaIsQualified(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool link = false;
    while (true) {
        const qsizetype n = DaSimpleName(t, i);
        if (n == 0) {
            return false;
        }
        i += n;
        if (i == t.size()) {
            return true;
        }
        if (t[i] == QLatin1Char('@') && !link) {
            link = true;
        } else if (t[i] != QLatin1Char('.')) {
            return false;
        }
        ++i;
    }
}

// A name as the dictionary holds it: quoted names keep their case, others are upper-cased.
QString DaDictionaryName(const QString &name)
{
    const QString t = name.trimmed();
    return t.startsWith(QLatin1Char('"')) ? t.mid(1, t.size() - 2) : t.toUpper();
}

}  // namespace

void PlsqlRegisterDbmsAssert()
{
    PlsqlDefineBuiltinException(kAssert, "INVALID_SCHEMA_NAME", 44001);
    PlsqlDefineBuiltinException(kAssert, "INVALID_OBJECT_NAME", 44002);
    PlsqlDefineBuiltinException(kAssert, "INVALID_SQL_NAME", 44003);
    PlsqlDefineBuiltinException(kAssert, "INVALID_QUALIFIED_SQL_NAME", 44004);
    PlsqlDefineBuiltin(kAssert, "NOOP(STR VARCHAR2) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) { return a[0]; });
    PlsqlDefineBuiltin(kAssert, "SIMPLE_SQL_NAME(STR VARCHAR2) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        if (!DaIsSimple(PkText(a[0]))) {
            DaInvalidName();
        }
        return a[0];
    });
    PlsqlDefineBuiltin(kAssert, "QUALIFIED_SQL_NAME(STR VARCHAR2) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        if (!DaIsQualified(PkText(a[0]))) {
            PlsqlRaise(44004, QStringLiteral("invalid qualified SQL name"));
        }
        return a[0];
    });
    // SCHEMA_NAME takes the name as the dictionary holds it: 'scott' is not SCOTT.
    PlsqlDefineBuiltin(kAssert, "SCHEMA_NAME(STR VARCHAR2) VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        const QString name = PkText(a[0]);
        if (name.isEmpty() || !ctx.Host ||
            !SqlScalar(ctx.Host->Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {name}).isValid()) {
            PlsqlRaise(44001, QStringLiteral("invalid schema"));
        }
        return a[0];
    });
    PlsqlDefineBuiltin(kAssert, "SQL_OBJECT_NAME(STR VARCHAR2) VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        const QString text = PkText(a[0]);
        if (!DaIsQualified(text) || text.contains(QLatin1Char('@')) || !ctx.Host) {
            PlsqlRaise(44002, QStringLiteral("invalid object name"));
        }
        // split at the dots outside quotes
        QStringList parts;
        QString part;
        bool quoted = false;
        for (const QChar c : text.trimmed()) {
            if (c == QLatin1Char('"')) {
                quoted = !quoted;
            }
            if (c == QLatin1Char('.') && !quoted) {
                parts << DaDictionaryName(part);
                part.clear();
            } else {
                part += c;
            }
        }
        parts << DaDictionaryName(part);
        TSessionImpl &s = *ctx.Host;
        bool found = false;
        if (parts.size() == 1) {
            found = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE object_name = ?1 AND owner IN (?2, 'PUBLIC')"),
                              {parts[0], s.Schema})
                        .isValid();
        } else if (parts.size() == 2) {
            found = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ?"), {parts[0], parts[1]})
                        .isValid();
        }
        // a dictionary view the user may not read is no object to it, as SQL says of it
        // (ORA-00942): DBA_OBJECTS, or its synonym, without SELECT ANY DICTIONARY or a grant
        if (found && !s.HasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY"))) {
            QString owner = parts.size() == 2 ? parts[0] : QString();
            QString name = parts.back();
            if (parts.size() == 1) {
                const bool own = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ?"),
                                           {s.Schema, name})
                                     .isValid();
                owner = own ? s.Schema : QStringLiteral("PUBLIC");
            }
            TSqlStmt target(s.Conn, QStringLiteral("SELECT y.table_owner, y.table_name FROM brv_synonyms y JOIN brv_objects o "
                                                   "ON o.obj_id = y.obj_id WHERE o.owner = ? AND o.object_name = ? "
                                                   "AND o.object_type = 'SYNONYM'"));
            target.Bind(1, owner).Bind(2, name);
            if (target.Step()) {
                owner = target.Text(0);
                name = target.Text(1);
            }
            if (IsProtectedDictionaryName(owner, name)) {
                found = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_tab_privs p JOIN brv_objects o ON o.obj_id = p.obj_id "
                                                         "WHERE o.owner = ? AND o.object_name = ? AND p.grantee IN (?, 'PUBLIC')"),
                                  {owner, name, s.User})
                            .isValid();
            }
        }
        if (!found) {
            PlsqlRaise(44002, QStringLiteral("invalid object name"));
        }
        return a[0];
    });
    // ENQUOTE_NAME: a quoted name as it stands; otherwise upper-cased (CAPITALIZE, the default)
    // and put in quotes. A quote inside is refused.
    PlsqlDefineBuiltin(kAssert, "ENQUOTE_NAME(STR VARCHAR2, CAPITALIZE BOOLEAN :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           const QString text = PkText(a[0]);
                           if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
                               if (text.mid(1, text.size() - 2).contains(QLatin1Char('"'))) {
                                   DaInvalidName();
                               }
                               return TPlValue::Str(text);
                           }
                           if (text.contains(QLatin1Char('"'))) {
                               DaInvalidName();
                           }
                           const bool capitalize = !g[1] || a[1].IsNull() || (a[1].Kind == TPlValue::vkBool && a[1].B);
                           return TPlValue::Str(QLatin1Char('"') + (capitalize ? text.toUpper() : text) + QLatin1Char('"'));
                       });
    // ENQUOTE_LITERAL: the text in single quotes; a quote inside must be doubled.
    PlsqlDefineBuiltin(kAssert, "ENQUOTE_LITERAL(STR VARCHAR2) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        QString text = PkText(a[0]);
        if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) {
            text = text.mid(1, text.size() - 2);
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\'')) {
                if (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\'')) {
                    PlsqlRaise(6502, QStringLiteral("PL/SQL: numeric or value error"));
                }
                ++i;
            }
        }
        return TPlValue::Str(QLatin1Char('\'') + text + QLatin1Char('\''));
    });
}

}  // namespace engine
