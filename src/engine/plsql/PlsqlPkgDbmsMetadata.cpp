// DBMS_METADATA from PL/SQL (and, through the built-in call, its functions from SQL): GET_DDL,
// GET_DEPENDENT_DDL, GET_GRANTED_DDL and the session transform's parameters. The DDL itself is
// written by the dictionary (engine/dict/DictMetadata.cpp).

#include "engine/dict/Dictionary.h"
#include "engine/plsql/PlsqlPkgCommon.h"

namespace engine
{

namespace
{

const char *const kMetadata = "DBMS_METADATA";

bool MdcMayReadAll(TSessionImpl &s)
{
    return s.User == QLatin1String("SYS") ||
           s.HasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY")) ||
           s.HasRole(QStringLiteral("SELECT_CATALOG_ROLE"));
}

// The metadata API's failures reach PL/SQL as the errors they are.
template <class F> TPlValue MdcRun(F fn)
{
    try {
        return TPlValue::Str(fn());
    } catch (const EEngineError &e) {
        PlsqlRaise(e.Code(), e.Message());
    }
}

// The optional parameters every GET_ function takes after its own: the compatibility version,
// the model and the transform to apply (only the DDL transform is known).
void MdcCheckCommon(const TPkgArgs &a, const TPkgGiven &g, size_t first, const char *function)
{
    const char *names[] = {"VERSION", "MODEL", "TRANSFORM"};
    const char *allowed[] = {nullptr, "ORACLE", "DDL"};
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = first + i;
        if (at >= a.size() || !g[at] || allowed[i] == nullptr) {
            continue;
        }
        const QString value = PkgText(a[at]).trimmed().toUpper();
        if (value != QLatin1String(allowed[i])) {
            PlsqlRaise(31600,
                       QStringLiteral("invalid input value %1 for parameter %2 in function %3")
                           .arg(PkgText(a[at]), QLatin1String(names[i]), QLatin1String(function)));
        }
    }
}

void MdcSetTransform(TSessionImpl &s, const TPlValue &handle, const QString &nameIn,
                     const TPlValue &value)
{
    const std::optional<double> h = PkgNumber(handle);
    if (!h || *h != -1) {
        PlsqlRaise(
            31600,
            QStringLiteral(
                "invalid input value %1 for parameter HANDLE in function SET_TRANSFORM_PARAM")
                .arg(PkgText(handle)));
    }
    const QString name = nameIn.trimmed().toUpper();
    TMetadataTransform &t = s.MetadataTransform;
    if (name == QLatin1String("DEFAULT")) {
        if (PkgBool(value, true)) {
            t = TMetadataTransform();
        }
        return;
    }
    const std::map<QString, bool TMetadataTransform::*> flags = {
        {QStringLiteral("SQLTERMINATOR"), &TMetadataTransform::SqlTerminator},
        {QStringLiteral("PRETTY"), &TMetadataTransform::Pretty},
        {QStringLiteral("SEGMENT_ATTRIBUTES"), &TMetadataTransform::SegmentAttributes},
        {QStringLiteral("STORAGE"), &TMetadataTransform::Storage},
        {QStringLiteral("TABLESPACE"), &TMetadataTransform::Tablespace},
        {QStringLiteral("CONSTRAINTS"), &TMetadataTransform::Constraints},
        {QStringLiteral("REF_CONSTRAINTS"), &TMetadataTransform::RefConstraints},
        {QStringLiteral("EMIT_SCHEMA"), &TMetadataTransform::EmitSchema}};
    const auto it = flags.find(name);
    if (it == flags.end()) {
        PlsqlRaise(31600,
                   QStringLiteral(
                       "invalid input value %1 for parameter NAME in function SET_TRANSFORM_PARAM")
                       .arg(nameIn));
    }
    if (value.Kind != TPlValue::vkBool && !value.IsNull()) {
        PlsqlRaise(31600,
                   QStringLiteral(
                       "invalid input value %1 for parameter VALUE in function SET_TRANSFORM_PARAM")
                       .arg(PkgText(value)));
    }
    t.*(it->second) = PkgBool(value, true);
}

} // namespace

void PlsqlRegisterDbmsMetadata()
{
    PlsqlAddBuiltinConstant(QString::fromLatin1(kMetadata), QStringLiteral("SESSION_TRANSFORM"),
                            TPlValue::Int(-1));
    PkgAdd(
        kMetadata, "GET_DDL", true,
        {PkgIn("OBJECT_TYPE", pcString), PkgIn("NAME", pcString), PkgIn("SCHEMA", pcString, true),
         PkgIn("VERSION", pcString, true), PkgIn("MODEL", pcString, true),
         PkgIn("TRANSFORM", pcString, true)},
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
            TSessionImpl &s = PkgSession(ctx);
            MdcCheckCommon(a, g, 3, "GET_DDL");
            const QString schema = g[2] && !a[2].IsNull() ? PkgText(a[2]) : s.Schema;
            return MdcRun([&] {
                return MetadataDdl(s.Conn, s.User, MdcMayReadAll(s), PkgText(a[0]), PkgText(a[1]),
                                   schema, s.MetadataTransform);
            });
        },
        pcString);
    PkgAdd(
        kMetadata, "GET_DEPENDENT_DDL", true,
        {PkgIn("OBJECT_TYPE", pcString), PkgIn("BASE_OBJECT_NAME", pcString),
         PkgIn("BASE_OBJECT_SCHEMA", pcString, true), PkgIn("VERSION", pcString, true),
         PkgIn("MODEL", pcString, true), PkgIn("TRANSFORM", pcString, true),
         PkgIn("OBJECT_COUNT", pcNumber, true)},
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
            TSessionImpl &s = PkgSession(ctx);
            MdcCheckCommon(a, g, 3, "GET_DEPENDENT_DDL");
            const QString schema = g[2] && !a[2].IsNull() ? PkgText(a[2]) : s.Schema;
            return MdcRun([&] {
                return MetadataDependentDdl(s.Conn, s.User, MdcMayReadAll(s), PkgText(a[0]),
                                            PkgText(a[1]), schema, s.MetadataTransform);
            });
        },
        pcString);
    PkgAdd(
        kMetadata, "GET_GRANTED_DDL", true,
        {PkgIn("OBJECT_TYPE", pcString), PkgIn("GRANTEE", pcString, true),
         PkgIn("VERSION", pcString, true), PkgIn("MODEL", pcString, true),
         PkgIn("TRANSFORM", pcString, true), PkgIn("OBJECT_COUNT", pcNumber, true)},
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
            TSessionImpl &s = PkgSession(ctx);
            MdcCheckCommon(a, g, 2, "GET_GRANTED_DDL");
            const QString grantee = g[1] && !a[1].IsNull() ? PkgText(a[1]) : s.User;
            return MdcRun([&] {
                return MetadataGrantedDdl(s.Conn, s.User, MdcMayReadAll(s), PkgText(a[0]), grantee,
                                          s.MetadataTransform);
            });
        },
        pcString);
    PkgAdd(kMetadata, "SET_TRANSFORM_PARAM", false,
           {PkgIn("TRANSFORM_HANDLE", pcNumber), PkgIn("NAME", pcString), PkgIn("VALUE"),
            PkgIn("OBJECT_TYPE", pcString, true), PkgIn("FLAGS", pcNumber, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               MdcSetTransform(PkgSession(ctx), a[0], PkgText(a[1]), a[2]);
               return TPlValue();
           });
}

} // namespace engine
