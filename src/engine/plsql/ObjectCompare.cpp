#include "engine/plsql/ObjectCompare.h"

#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlRuntime.h"
#include "engine/plsql/PlsqlStored.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <mutex>

#include <sqlite3.h>

namespace engine {

namespace {

constexpr char kPrefix[] = "brv_obj:";

struct TObjectCollation {
    TSessionImpl *Session = nullptr;
    QString Type;  // OWNER.TYPE the values are declared of
};

// The object in its PL/SQL form, of its own type (a subtype's instance names it in "$type").
TPlValue ObjectValue(TSessionImpl &s, const QString &declared, const QString &text)
{
    QString typeKey = declared;
    const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
    if (json.contains(QStringLiteral("$type"))) {
        typeKey = json.value(QStringLiteral("$type")).toString();
    }
    const TPlTypeInfoPtr type = PlsqlSessionResolver(s)->FindType(typeKey.split(QLatin1Char('.')));
    if (!type || !type->IsObject) {
        throw EEngineError(22950, QStringLiteral("cannot ORDER objects without MAP or ORDER method"));
    }
    TPlVarType varType;
    varType.Kind = TPlTypeKind::tkComposite;
    varType.Composite = type;
    return PlCompositeFromSql(text, varType);
}

TPlValue Invoke(TSessionImpl &s, TPlExternalSub &sub, std::vector<TPlValue> args)
{
    args.resize(sub.Params.size());
    const std::vector<bool> given(args.size(), true);
    TPlsqlRunContext ctx = PlsqlSessionRunContext(s);
    TPlValue result;
    try {
        PlsqlRunGuarded([&] { result = sub.Invoke(ctx, args, given); });
    } catch (const EPlsqlRuntime &e) {
        throw EEngineError(e.Code, e.Message);
    }
    return result;
}

// -1, 0 or 1 as a compares to b by the MAP or ORDER method; NULL results compare equal.
int CompareObjects(TSessionImpl &s, const QString &declared, const QString &textA, const QString &textB)
{
    const TPlValue a = ObjectValue(s, declared, textA);
    const TPlValue b = ObjectValue(s, declared, textB);
    const auto *ra = dynamic_cast<const TPlRecord *>(a.C.get());
    const auto *rb = dynamic_cast<const TPlRecord *>(b.C.get());
    if (!ra || !rb) {
        return 0;
    }
    for (const auto &[name, overloads] : ra->Type->Methods) {
        for (const TPlTypeInfo::TMethod &m : overloads) {
            if (m.Kind == TPlMethodKind::mkMap) {
                // each object's own override of the MAP method
                const auto mapOf = [&, &name = name](const TPlValue &v, const TPlRecord &r) {
                    const TPlTypeInfo::TMethod *own = r.Type->Override(name, m.Signature, true);
                    return Invoke(s, *(own ? own->Sub : m.Sub), {v});
                };
                const TPlValue va = mapOf(a, *ra);
                const TPlValue vb = mapOf(b, *rb);
                if (va.IsNull() || vb.IsNull()) {
                    return va.IsNull() == vb.IsNull() ? 0 : va.IsNull() ? 1 : -1;
                }
                const int c = PlCompare(va, vb);
                return c < 0 ? -1 : c > 0 ? 1 : 0;
            }
            if (m.Kind == TPlMethodKind::mkOrder) {
                const TPlValue r = Invoke(s, *m.Sub, {a, b});
                if (r.IsNull()) {
                    return 0;
                }
                const int c = PlCompare(r, TPlValue::Int(0));
                return c < 0 ? -1 : c > 0 ? 1 : 0;
            }
        }
    }
    throw EEngineError(22950, QStringLiteral("cannot ORDER objects without MAP or ORDER method"));
}

int CollationCompare(void *data, int lengthA, const void *a, int lengthB, const void *b)
{
    auto *c = static_cast<TObjectCollation *>(data);
    const QString textA = QString::fromUtf8(static_cast<const char *>(a), lengthA);
    const QString textB = QString::fromUtf8(static_cast<const char *>(b), lengthB);
    if (textA == textB) {
        return 0;
    }
    try {
        return CompareObjects(*c->Session, c->Type, textA, textB);
    } catch (...) {
        // A collation cannot fail: a method that fails leaves the two in the order of their
        // text, so the sort ends.
        const int order = QString::compare(textA, textB);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
}

void CollationDestroy(void *data)
{
    delete static_cast<TObjectCollation *>(data);
}

void CollationNeeded(void *data, sqlite3 *db, int, const char *name)
{
    if (qstrncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0) {
        return;
    }
    auto *c = new TObjectCollation;
    c->Session = static_cast<TSessionImpl *>(data);
    c->Type = QString::fromUtf8(name + sizeof(kPrefix) - 1);
    sqlite3_create_collation_v2(db, name, SQLITE_UTF8, c, CollationCompare, CollationDestroy);
}

// The session of each connection that compares objects (for the ordering aggregates, which
// see only the connection).
std::mutex gSessionsLock;
std::map<sqlite3 *, TSessionImpl *> gSessions;

}  // namespace

void RegisterObjectCollations(TSessionImpl &session)
{
    sqlite3_collation_needed(session.Conn, &session, CollationNeeded);
    const std::lock_guard<std::mutex> lock(gSessionsLock);
    gSessions[session.Conn] = &session;
}

QString ObjectKeyDirection(bool descending, const QString &owner, const QString &type)
{
    return (descending ? QStringLiteral("DESC ") : QStringLiteral("ASC ")) + QLatin1String(kPrefix) + owner + QLatin1Char('.') + type;
}

QString ObjectKeyType(const QString &direction)
{
    const qsizetype at = direction.indexOf(QLatin1String(kPrefix));
    return at < 0 ? QString() : direction.mid(at + qsizetype(sizeof(kPrefix)) - 1).trimmed();
}

int CompareObjectKeys(sqlite3 *db, const QString &type, const QByteArray &a, const QByteArray &b)
{
    TSessionImpl *session = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gSessionsLock);
        const auto it = gSessions.find(db);
        session = it == gSessions.end() ? nullptr : it->second;
    }
    if (a == b || session == nullptr || session->Conn != db) {
        return a < b ? -1 : a > b ? 1 : 0;
    }
    TObjectCollation c;
    c.Session = session;
    c.Type = type;
    return CollationCompare(&c, int(a.size()), a.constData(), int(b.size()), b.constData());
}

TObjectComparer ObjectComparerOf(TSessionImpl &session, const QString &owner, const QString &type)
{
    const TPlTypeInfoPtr info = PlsqlSessionResolver(session)->FindType({owner, type});
    TObjectComparer out;
    if (!info || !info->IsObject) {
        return out;
    }
    for (const auto &[name, overloads] : info->Methods) {
        for (const TPlTypeInfo::TMethod &m : overloads) {
            if (m.Kind == TPlMethodKind::mkMap || m.Kind == TPlMethodKind::mkOrder) {
                out.Kind = m.Kind == TPlMethodKind::mkMap ? 'M' : 'O';
                out.Method = name;
                return out;
            }
        }
    }
    return out;
}

QString ObjectCollateClause(const QString &owner, const QString &type)
{
    return QStringLiteral(" COLLATE ") + SqlIdent(QLatin1String(kPrefix) + owner + QLatin1Char('.') + type);
}

}  // namespace engine
