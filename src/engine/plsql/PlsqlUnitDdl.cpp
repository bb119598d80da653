// CREATE, DROP and ALTER of stored units (procedures, functions, packages, triggers, types),
// and the evolution of a type by ALTER TYPE: its specification is written anew from its items.

#include "engine/plsql/PlsqlStored.h"

#include "engine/plsql/PlsqlStoredImpl.h"
#include "engine/storage/CodeCatalog.h"

#include "engine/storage/Catalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlDebug.h"
#include "engine/plsql/PlsqlDictionary.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlPreprocessor.h"
#include "engine/plsql/PlsqlScope.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace engine {

void PlsqlCreateUnit(TSessionImpl &s, const QString &sql, bool evolve)
{
    // The unit's kind and name come from the SQL parser's recognition of the statement.
    TParseResult parsed = ParseStatement(sql);
    if (!parsed.Ok()) {
        const TSqlError &e = *parsed.Error;
        throw EEngineError(e.OraCode, e.Message, e.Offset);
    }
    const auto *u = parsed.Statement->As<TPlsqlUnitStmt>();
    if (!u) {
        throw EEngineError(900, QStringLiteral("invalid SQL statement"));
    }
    // The stored source starts at the unit's kind (FUNCTION, PACKAGE BODY, ...): comments before
    // CREATE and the words CREATE [OR REPLACE] [[NON]EDITIONABLE] are not part of it.
    static const QRegularExpression head(
        QStringLiteral("CREATE(?&gap)(?:OR(?&gap)REPLACE(?&gap))?(?:(?:NON)?EDITIONABLE(?&gap))?"
                       "(?(DEFINE)(?<gap>(?:\\s|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = head.match(sql, u->Offset, QRegularExpression::NormalMatch,
                                                 QRegularExpression::AnchorAtOffsetMatchOption);
    const int unitOffset = m.hasMatch() ? int(m.capturedEnd()) : u->Offset;
    const bool orReplace = u->OrReplace;
    const QString type = u->UnitType;
    if (!StIsCodeType(type)) {
        throw EEngineError(3001, QStringLiteral("unimplemented feature"), u->Offset);
    }
    const QString owner = u->Name.Schema.IsEmpty() ? s.Schema : u->Name.Schema.Name;
    const QString name = u->Name.Name.Name;
    // Privileges: CREATE <kind> in one's own schema, CREATE ANY <kind> in another.
    const QString kind = type.startsWith(QLatin1String("TYPE")) ? QStringLiteral("TYPE")
                         : type == QLatin1String("TRIGGER")     ? QStringLiteral("TRIGGER")
                                                                : QStringLiteral("PROCEDURE");
    if (s.User != QLatin1String("SYS")) {
        const bool own = owner == s.User;
        if (!(own && s.HasSystemPrivilege(QStringLiteral("CREATE ") + kind)) &&
            !s.HasSystemPrivilege(QStringLiteral("CREATE ANY ") + kind)) {
            throw EEngineError(1031, QStringLiteral("insufficient privileges"));
        }
        // a trigger ON DATABASE needs ADMINISTER DATABASE TRIGGER
        if (type == QLatin1String("TRIGGER") && !s.HasSystemPrivilege(QStringLiteral("ADMINISTER DATABASE TRIGGER"))) {
            const TPlsqlParseResult header = ParsePlsql(sql);
            if (header.Ok() && header.Unit->Trigger && header.Unit->Trigger->OnDatabase) {
                throw EEngineError(1031, QStringLiteral("insufficient privileges"));
            }
        }
    }
    QString source = sql.mid(unitOffset);
    while (!source.isEmpty() && (source.back().isSpace() || source.back() == u'/')) {
        source.chop(1);
    }
    s.Commit();
    s.BeginWrite(false);
    bool ok = true;
    try {
        if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {owner}).isValid()) {
            throw EEngineError(1918, QStringLiteral("user '%1' does not exist").arg(owner));
        }
        // Another object of that name (a package and its body, a type and its body share one).
        const QString partner = type.endsWith(QLatin1String(" BODY")) ? type.left(type.size() - 5) : type + QStringLiteral(" BODY");
        TSqlStmt clash(s.Conn, QStringLiteral("SELECT object_type FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                              "object_type NOT IN (?, ?) AND object_type NOT IN ('INDEX', 'TRIGGER', 'CONSTRAINT') "
                                              "AND ? <> 'TRIGGER'"));
        clash.Bind(1, owner).Bind(2, name).Bind(3, type).Bind(4, partner).Bind(5, type);
        if (clash.Step()) {
            throw EEngineError(955, QStringLiteral("name is already used by an existing object"), u->Name.Offset);
        }
        std::optional<TStObject> obj = StFind(s.Conn, owner, name, type);
        const QString now = TCatalog::Now();
        if (obj) {
            if (!orReplace) {
                throw EEngineError(955, QStringLiteral("name is already used by an existing object"), u->Name.Offset);
            }
            static const QRegularExpression force(QStringLiteral("^\\s*TYPE\\s+\\S+\\s+FORCE\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
            if (type == QLatin1String("TYPE") && !evolve && !force.match(source).hasMatch() &&
                StHasTypeDependents(s.Conn, owner, name)) {
                throw EEngineError(2303, QStringLiteral("cannot drop or replace a type with type or table dependents"));
            }
            SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1, timestamp = %1 WHERE obj_id = %2")
                                .arg(SqlText(now))
                                .arg(obj->Id));
        } else {
            TCatalog cat(s.Conn);
            const long long id = cat.AddObject(owner, name, type, QString());
            obj = TStObject{id, owner, name, type, QStringLiteral("VALID"), 0};
        }
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_source WHERE obj_id = %1").arg(obj->Id));
        TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_source(obj_id, owner, name, type, line, text) VALUES(?, ?, ?, ?, ?, ?)"));
        int line = 0;
        int from = 0;
        while (from <= source.size()) {
            int end = int(source.indexOf(QLatin1Char('\n'), from));
            const QString text = end < 0 ? source.mid(from) : source.mid(from, end - from + 1);
            ins.Bind(1, obj->Id).Bind(2, owner).Bind(3, name).Bind(4, type).Bind(5, ++line).Bind(6, text);
            ins.Run();
            ins.Reset();
            if (end < 0) {
                break;
            }
            from = end + 1;
        }
        // What depends on the unit is invalid from now on; compiling it may compile some of them
        // again (units that call each other), which then stay valid.
        if (!type.endsWith(QLatin1String(" BODY"))) {
            StInvalidateDependents(s.Conn, owner, name);
        }
        StSetCcFlags(s.Conn, obj->Id, s.PlsqlCcFlags);
        PlscopeSetUnitSettings(s.Conn, obj->Id, s.PlscopeSettings);
        if (type == QLatin1String("TRIGGER")) {
            // a new definition: its own ENABLE / DISABLE applies, not the replaced trigger's status
            SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_triggers WHERE obj_id = %1").arg(obj->Id));
        }
        ok = StCompile(s, *obj);
        // the unit keeps debug information when the session asks for it (PLSQL_DEBUG)
        SqlExec(s.Conn, QStringLiteral("UPDATE brv_plsql SET plsql_debug = '%1' WHERE obj_id = %2")
                            .arg(s.PlsqlDebug ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                            .arg(obj->Id));
        if (type == QLatin1String("TYPE")) {
            StRecordTypeVersion(s.Conn, *obj, source, evolve, ok);
        }
        if (type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) {
            // the body is compiled against the new specification
            if (std::optional<TStObject> body = StFind(s.Conn, owner, name, partner)) {
                StCompile(s, *body);
            }
        }
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
    if (!ok) {
        throw EEngineError(24344, QStringLiteral("success with compilation error"));
    }
}

bool PlsqlDropUnit(TSessionImpl &s, const TDropStmt &drop)
{
    const QString type = drop.ObjectType;
    if (!StIsCodeType(type)) {
        return false;
    }
    const QString owner = drop.Name.Schema.IsEmpty() ? s.Schema : drop.Name.Schema.Name;
    const QString name = drop.Name.Name.Name;
    const QString kind = type.startsWith(QLatin1String("TYPE")) ? QStringLiteral("TYPE")
                         : type == QLatin1String("TRIGGER")     ? QStringLiteral("TRIGGER")
                                                                : QStringLiteral("PROCEDURE");
    s.Commit();
    s.BeginWrite(false);
    try {
        const std::optional<TStObject> obj = StFind(s.Conn, owner, name, type);
        if (!obj) {
            const QString shown = type.endsWith(QLatin1String(" BODY")) ? type.left(type.size() - 5) : type;
            throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(name), drop.Name.Offset);
        }
        if (s.User != QLatin1String("SYS") && owner != s.User &&
            !s.HasSystemPrivilege(QStringLiteral("DROP ANY ") + kind)) {
            throw EEngineError(1031, QStringLiteral("insufficient privileges"));
        }
        std::vector<long long> ids{obj->Id};
        if (type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) {
            if (std::optional<TStObject> body = StFind(s.Conn, owner, name, type + QStringLiteral(" BODY"))) {
                ids.push_back(body->Id);
            }
        }
        if (type == QLatin1String("TRIGGER")) {
            PlsqlDropTrigger(s, obj->Id);
        }
        if (type == QLatin1String("TYPE") && !drop.Force && StHasTypeDependents(s.Conn, owner, name)) {
            throw EEngineError(2303, QStringLiteral("cannot drop or replace a type with type or table dependents"));
        }
        PlsqlEnsureTypeHierarchyColumns(s.Conn);
        for (long long id : ids) {
            SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_type_versions WHERE obj_id = %1").arg(id));
            SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_source WHERE obj_id = %1; DELETE FROM brv_errors WHERE obj_id = %1; "
                                           "DELETE FROM brv_dependencies WHERE obj_id = %1; DELETE FROM brv_plsql WHERE obj_id = %1; "
                                           "DELETE FROM brv_procedures WHERE obj_id = %1; DELETE FROM brv_arguments WHERE obj_id = %1; "
                                           "DELETE FROM brv_types WHERE obj_id = %1; DELETE FROM brv_type_attrs WHERE obj_id = %1; "
                                           "DELETE FROM brv_type_methods WHERE obj_id = %1; DELETE FROM brv_coll_types WHERE obj_id = %1; "
                                           "DELETE FROM brv_tab_privs WHERE obj_id = %1; DELETE FROM brv_objects WHERE obj_id = %1")
                                .arg(id));
        }
        if (!type.endsWith(QLatin1String(" BODY"))) {
            StInvalidateDependents(s.Conn, owner, name);
        }
        StBump();
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
    return true;
}


namespace {

// The top-level items of an object type's attribute and method list: where the list is in the
// source and its items as written.
struct TStTypeItems {
    int Open = -1;   // '(' of the list
    int Close = -1;  // its ')'
    QStringList Items;
};

TStTypeItems StSplitTypeItems(const QString &src)
{
    TStTypeItems r;
    static const QRegularExpression head(QStringLiteral("\\b(?:OBJECT|UNDER\\s+[\\w.\"$#]+)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(src);
    if (!m.hasMatch()) {
        return r;
    }
    r.Open = int(m.capturedEnd()) - 1;
    int depth = 0;
    int start = r.Open + 1;
    for (int i = r.Open; i < src.size(); ++i) {
        const QChar c = src[i];
        if (c == u'\'') {
            i = int(src.indexOf(u'\'', i + 1));
            if (i < 0) {
                return {};
            }
        } else if (c == u'-' && i + 1 < src.size() && src[i + 1] == u'-') {
            const int end = int(src.indexOf(u'\n', i));
            i = end < 0 ? int(src.size()) : end;
        } else if (c == u'/' && i + 1 < src.size() && src[i + 1] == u'*') {
            const int end = int(src.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? int(src.size()) : end + 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0) {
                r.Close = i;
                r.Items << src.mid(start, i - start).trimmed();
                return r;
            }
        } else if (c == u',' && depth == 1) {
            r.Items << src.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return {};
}

// The first word of an item, and whether the item declares a method.
bool StIsMethodItem(const QString &item)
{
    static const QRegularExpression method(
        QStringLiteral("^(?:(?:NOT\\s+)?(?:OVERRIDING|FINAL|INSTANTIABLE)\\s+)*(?:MEMBER|STATIC|CONSTRUCTOR|MAP|ORDER)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return method.match(item).hasMatch();
}

QString StItemName(const QString &item)
{
    if (StIsMethodItem(item)) {
        static const QRegularExpression name(QStringLiteral("\\b(?:FUNCTION|PROCEDURE)\\s+(\"[^\"]+\"|[\\w$#]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = name.match(item);
        return m.hasMatch() ? m.captured(1).toUpper() : QString();
    }
    const QString first = item.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    return first.startsWith(u'"') ? first.mid(1, first.size() - 2) : first.toUpper();
}

QString StNormalized(const QString &text)
{
    QString t = text.simplified().toUpper();
    t.replace(QStringLiteral(" ("), QStringLiteral("("));
    t.replace(QStringLiteral("( "), QStringLiteral("("));
    t.replace(QStringLiteral(" )"), QStringLiteral(")"));
    t.replace(QStringLiteral(" ,"), QStringLiteral(","));
    t.replace(QStringLiteral(", "), QStringLiteral(","));
    return t;
}

// Items of "(a t, b t)" or "a t" as ADD / MODIFY ATTRIBUTE write them.
QStringList StClauseItems(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        const TStTypeItems r = StSplitTypeItems(QStringLiteral("OBJECT ") + text);
        return r.Items;
    }
    return {text};
}

// The evolved type header compiled in place of the old one; CASCADE compiles the types built on
// it again (INVALIDATE leaves them INVALID until next used).
void StReplaceEvolvedType(TSessionImpl &s, const QString &owner, const QString &name, const QString &newSource, bool cascade)
{
    // the types built on this one before, which CASCADE compiles again
    std::vector<std::pair<QString, QString>> dependents;
    {
        TSqlStmt dep(s.Conn, QStringLiteral("WITH RECURSIVE d(o, n) AS (SELECT ?1, ?2 UNION SELECT x.owner, x.name FROM brv_dependencies x "
                                            "JOIN d ON x.referenced_owner = d.o AND x.referenced_name = d.n WHERE x.type = 'TYPE') "
                                            "SELECT o, n FROM d WHERE NOT (o = ?1 AND n = ?2)"));
        dep.Bind(1, owner).Bind(2, name);
        while (dep.Step()) {
            dependents.emplace_back(dep.Text(0), dep.Text(1));
        }
    }
    PlsqlCreateUnit(s, QStringLiteral("CREATE OR REPLACE ") + newSource, true);
    if (!cascade) {
        return;
    }
    for (size_t round = 0; round < dependents.size(); ++round) {
        bool progress = false;
        for (const auto &[o, n] : dependents) {
            const QVariant status = SqlScalar(s.Conn, QStringLiteral("SELECT status FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                                                     "object_type = 'TYPE'"),
                                              {o, n});
            if (status.toString() != QLatin1String("INVALID")) {
                continue;
            }
            try {
                PlsqlAlterUnit(s, QStringLiteral("ALTER TYPE \"%1\".\"%2\" COMPILE").arg(o, n));
                progress = true;
            } catch (const EEngineError &) {
            }
        }
        if (!progress) {
            break;
        }
    }
}

// ALTER TYPE t ADD | DROP | MODIFY ATTRIBUTE .., ADD | DROP <method>, [NOT] FINAL,
// [NOT] INSTANTIABLE, MODIFY LIMIT n of a VARRAY [CASCADE | INVALIDATE]: the type header is
// written anew and compiled;
// what depends on the type becomes INVALID (and compiles again when next used).
void StEvolveType(TSessionImpl &s, const QString &owner, const QString &name, QString clause)
{
    static const QRegularExpression tail(
        QStringLiteral("\\s+(CASCADE(?:\\s+(?:NOT\\s+)?INCLUDING\\s+TABLE\\s+DATA|\\s+CONVERT\\s+TO\\s+SUBSTITUTABLE)?(?:\\s+FORCE)?|"
                       "INVALIDATE)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch t = tail.match(clause);
    const bool propagate = t.hasMatch();
    if (propagate) {
        clause = clause.left(t.capturedStart());
    }
    const std::optional<TStObject> obj = StFind(s.Conn, owner, name, QStringLiteral("TYPE"));
    if (!obj) {
        throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(name));
    }
    if (s.User != QLatin1String("SYS") && owner != s.User && !s.HasSystemPrivilege(QStringLiteral("ALTER ANY TYPE"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"));
    }
    if (!propagate && StHasTypeDependents(s.Conn, owner, name)) {
        throw EEngineError(22312, QStringLiteral("must specify either CASCADE or INVALIDATE option"));
    }
    const QString source = StSource(s.Conn, obj->Id);
    static const QRegularExpression limitForm(QStringLiteral("^\\s*MODIFY\\s+LIMIT\\s+(\\d+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch limit = limitForm.match(clause);
    if (limit.hasMatch()) {
        // MODIFY LIMIT n of a VARRAY type: the limit may only grow
        static const QRegularExpression bound(QStringLiteral("\\b(?:VARRAY|VARYING\\s+ARRAY)\\s*\\(\\s*(\\d+)\\s*\\)"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch b = bound.match(source);
        bool ok = false;
        const qint64 wanted = limit.captured(1).toLongLong(&ok);
        if (!b.hasMatch() || !ok || wanted > 2147483647 || wanted < b.captured(1).toLongLong()) {
            throw EEngineError(22324, QStringLiteral("altered type has errors"));
        }
        const QString newSource = source.left(b.capturedStart(1)) + QString::number(wanted) + source.mid(b.capturedEnd(1));
        StReplaceEvolvedType(s, owner, name, newSource, t.hasMatch() && t.captured(1).toUpper() != QLatin1String("INVALIDATE"));
        return;
    }
    TStTypeItems items = StSplitTypeItems(source);
    if (items.Open < 0) {
        throw EEngineError(22303, QStringLiteral("type \"%1\".\"%2\" not found").arg(owner, name));
    }
    static const QRegularExpression form(
        QStringLiteral("^\\s*(ADD|DROP|MODIFY)\\s+(ATTRIBUTE\\s+)?(.*?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch f = form.match(clause);
    QString trailer = source.mid(items.Close + 1);
    if (!f.hasMatch()) {
        // [NOT] FINAL, [NOT] INSTANTIABLE
        const QString words = clause.simplified().toUpper();
        static const QRegularExpression modifier(QStringLiteral("\\b(?:NOT\\s+)?(?:FINAL|INSTANTIABLE)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (words != QLatin1String("FINAL") && words != QLatin1String("NOT FINAL") && words != QLatin1String("INSTANTIABLE") &&
            words != QLatin1String("NOT INSTANTIABLE")) {
            throw EEngineError(922, QStringLiteral("missing or invalid option"));
        }
        const bool isFinal = words.endsWith(QLatin1String("FINAL"));
        QString kept;
        for (const QString &w : trailer.simplified().toUpper().remove(modifier).simplified().split(u' ', Qt::SkipEmptyParts)) {
            kept += u' ' + w;
        }
        QString other;
        static const QRegularExpression finalWord(QStringLiteral("\\b((?:NOT\\s+)?FINAL)\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression instWord(QStringLiteral("\\b((?:NOT\\s+)?INSTANTIABLE)\\b"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch keep = (isFinal ? instWord : finalWord).match(trailer);
        if (keep.hasMatch()) {
            other = u' ' + keep.captured(1).toUpper();
        }
        trailer = u' ' + words + other + kept;
    } else {
        const QString verb = f.captured(1).toUpper();
        const bool attribute = !f.captured(2).isEmpty();
        const QString what = f.captured(3);
        if (verb == QLatin1String("ADD")) {
            const QStringList added = attribute ? StClauseItems(what) : QStringList{what.trimmed()};
            if (attribute) {
                int at = 0;
                while (at < items.Items.size() && !StIsMethodItem(items.Items[at])) {
                    ++at;
                }
                for (const QString &a : added) {
                    for (const QString &i : items.Items) {
                        if (!StIsMethodItem(i) && StItemName(i) == StItemName(a)) {
                            throw EEngineError(22324, QStringLiteral("altered type has errors"));
                        }
                    }
                    items.Items.insert(at++, a);
                }
            } else {
                items.Items << added;
            }
        } else if (verb == QLatin1String("MODIFY")) {
            if (!attribute) {
                throw EEngineError(922, QStringLiteral("missing or invalid option"));
            }
            for (const QString &a : StClauseItems(what)) {
                bool found = false;
                for (QString &i : items.Items) {
                    if (!StIsMethodItem(i) && StItemName(i) == StItemName(a)) {
                        i = a;
                        found = true;
                    }
                }
                if (!found) {
                    throw EEngineError(22324, QStringLiteral("altered type has errors"));
                }
            }
        } else {
            QStringList names;
            if (attribute) {
                QString list = what.trimmed();
                if (list.startsWith(u'(') && list.endsWith(u')')) {
                    list = list.mid(1, list.size() - 2);
                }
                for (const QString &n : list.split(u',', Qt::SkipEmptyParts)) {
                    names << StItemName(n.trimmed());
                }
            }
            const QString method = StNormalized(what);
            for (const QString &n : attribute ? names : QStringList{QString()}) {
                qsizetype hit = -1;
                for (qsizetype i = 0; i < items.Items.size() && hit < 0; ++i) {
                    const QString &item = items.Items[i];
                    if (attribute ? (!StIsMethodItem(item) && StItemName(item) == n) : StNormalized(item) == method) {
                        hit = i;
                    }
                }
                if (hit < 0) {
                    throw EEngineError(22324, QStringLiteral("altered type has errors"));
                }
                items.Items.removeAt(hit);
            }
        }
    }
    const QString newSource =
        source.left(items.Open + 1) + QStringLiteral("\n  ") + items.Items.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)") + trailer;
    StReplaceEvolvedType(s, owner, name, newSource, t.hasMatch() && t.captured(1).toUpper() != QLatin1String("INVALIDATE"));
}

}  // namespace

bool PlsqlIsAlterUnit(const QString &sql)
{
    // comments may come first, as in a script's text
    static const QRegularExpression re(
        QStringLiteral("^(?:\\s|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*ALTER\\s+(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE)\\s"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(sql).hasMatch();
}

void PlsqlAlterUnit(TSessionImpl &s, const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^(?:\\s|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*ALTER\\s+(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE)\\s+"
                       "(?:(\"[^\"]+\"|[A-Za-z][\\w$#]*)\\s*\\.\\s*)?"
                       "(\"[^\"]+\"|[A-Za-z][\\w$#]*)\\s+(.*?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) {
        throw EEngineError(922, QStringLiteral("missing or invalid option"));
    }
    auto ident = [](const QString &t) { return t.startsWith(QLatin1Char('"')) ? t.mid(1, t.size() - 2) : t.toUpper(); };
    const QString kind = m.captured(1).toUpper();
    const QString owner = m.captured(2).isEmpty() ? s.Schema : ident(m.captured(2));
    const QString name = ident(m.captured(3));
    const QStringList words = m.captured(4).toUpper().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Compiler settings of COMPILE: PLSQL_CCFLAGS given, REUSE SETTINGS keeps the unit's own,
    // otherwise the session's apply (other settings are accepted and have no effect here).
    static const QRegularExpression ccflags(QStringLiteral("\\bPLSQL_CCFLAGS\\s*=\\s*'((?:[^']|'')*)'"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch flagsMatch = ccflags.match(m.captured(4));
    const bool reuseSettings = words.contains(QStringLiteral("REUSE")) && words.contains(QStringLiteral("SETTINGS"));
    const QString compileFlags = flagsMatch.hasMatch() ? flagsMatch.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"))
                                                       : s.PlsqlCcFlags;
    // PLSCOPE_SETTINGS given, or the session's unless REUSE SETTINGS keeps the unit's own
    static const QRegularExpression scope(QStringLiteral("\\bPLSCOPE_SETTINGS\\s*=\\s*'((?:[^']|'')*)'"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch scopeMatch = scope.match(m.captured(4));
    QString scopeSettings = s.PlscopeSettings;
    if (scopeMatch.hasMatch() && !PlscopeNormalize(scopeMatch.captured(1), &scopeSettings)) {
        throw EEngineError(2097, QStringLiteral("parameter cannot be modified because specified value is invalid"));
    }
    if (flagsMatch.hasMatch()) {
        QMap<QString, QVariant> parsedFlags;
        QString flagError;
        if (!PlsqlParseCcFlags(compileFlags, &parsedFlags, &flagError)) {
            throw EEngineError(2097, QStringLiteral("parameter cannot be modified because specified value is invalid"));
        }
    }
    if (kind == QLatin1String("TYPE") && !words.isEmpty() &&
        (words[0] == QLatin1String("ADD") || words[0] == QLatin1String("DROP") || words[0] == QLatin1String("MODIFY") ||
         words[0] == QLatin1String("NOT") || words[0] == QLatin1String("FINAL") || words[0] == QLatin1String("INSTANTIABLE"))) {
        StEvolveType(s, owner, name, m.captured(4));
        return;
    }
    if (words.isEmpty() || (words[0] != QLatin1String("COMPILE") && words[0] != QLatin1String("ENABLE") &&
                            words[0] != QLatin1String("DISABLE") && words[0] != QLatin1String("EDITIONABLE") &&
                            words[0] != QLatin1String("NONEDITIONABLE"))) {
        throw EEngineError(922, QStringLiteral("missing or invalid option"));
    }
    s.Commit();
    s.BeginWrite(false);
    bool ok = true;
    try {
        const std::optional<TStObject> obj = StFind(s.Conn, owner, name, kind);
        if (!obj) {
            throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(name));
        }
        if (s.User != QLatin1String("SYS") && owner != s.User &&
            !s.HasSystemPrivilege(QStringLiteral("ALTER ANY ") + (kind == QLatin1String("PACKAGE") || kind == QLatin1String("FUNCTION")
                                                                      ? QStringLiteral("PROCEDURE")
                                                                      : kind))) {
            throw EEngineError(1031, QStringLiteral("insufficient privileges"));
        }
        if ((words[0] == QLatin1String("ENABLE") || words[0] == QLatin1String("DISABLE")) && kind == QLatin1String("TRIGGER")) {
            PlsqlEnableTrigger(s, obj->Id, words[0] == QLatin1String("ENABLE"));
        }
        if (words[0] == QLatin1String("COMPILE")) {
            const bool debug = words.contains(QStringLiteral("DEBUG"));
            const bool bodyOnly = words.contains(QStringLiteral("BODY"));
            const bool specOnly = words.contains(QStringLiteral("SPECIFICATION"));
            std::vector<TStObject> targets;
            if (!bodyOnly) {
                targets.push_back(*obj);
            }
            if (!specOnly && (kind == QLatin1String("PACKAGE") || kind == QLatin1String("TYPE"))) {
                if (std::optional<TStObject> body = StFind(s.Conn, owner, name, kind + QStringLiteral(" BODY"))) {
                    targets.push_back(*body);
                } else if (bodyOnly) {
                    throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(name));
                }
            }
            if (!bodyOnly) {
                StInvalidateDependents(s.Conn, owner, name);
            }
            for (const TStObject &t : targets) {
                if (!reuseSettings || flagsMatch.hasMatch()) {
                    StSetCcFlags(s.Conn, t.Id, compileFlags);
                }
                if (!reuseSettings || scopeMatch.hasMatch()) {
                    PlscopeSetUnitSettings(s.Conn, t.Id, scopeSettings);
                }
                ok = StCompile(s, t) && ok;
                SqlExec(s.Conn, QStringLiteral("UPDATE brv_plsql SET plsql_debug = '%1' WHERE obj_id = %2")
                                    .arg(debug || s.PlsqlDebug ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                    .arg(t.Id));
                SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1 WHERE obj_id = %2")
                                    .arg(SqlText(TCatalog::Now()))
                                    .arg(t.Id));
            }
        }
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
    if (!ok) {
        throw EEngineError(24344, QStringLiteral("success with compilation error"));
    }
}

}  // namespace engine
