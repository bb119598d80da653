#pragma once

#include "oracle/OraVersionUtils.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

enum TOraObjectType {
    ootFunction,
    ootOperator,
    ootPackage,
    ootPackageBody,
    ootProcedure,
    ootPublicSynonym,
    ootMView,
    ootSequence,
    ootSynonym,
    ootTable,
    ootTrigger,
    ootType,
    ootTypeBody,
    ootView,
    ootTablespace,
    ootUnknown
};

// The dictionary's text of a kind; empty for ootUnknown.
QString OraObjectTypeText(TOraObjectType Kind);
// Exact, case-sensitive match on the dictionary's text; a SYNONYM of PUBLIC is a public synonym.
TOraObjectType StrToOraObjectType(const QString &Owner, const QString &ObjectType);

// One row of a column or argument view: the value of a field by name, or nothing when the row
// has no such field (a null value is an invalid QVariant).
using TDataTypeRowReader = std::function<std::optional<QVariant>(const QString &FieldName)>;
// The declared type of the row: NUMBER(10, 2), VARCHAR2(30 CHAR), INTEGER, SYS_REFCURSOR ...
QString GetDataTypeText(const TDataTypeRowReader &Row);

// A date or timestamp value as an SQL literal: to_date('...') or, with WithTimeZone,
// to_timestamp_tz('...'); the function name in the keyword letter case. TimeZoneRegion is given
// only for a timestamp value that carries one. A null value gives "null".
QString GetDateTimeLiteral(const QVariant &Value, bool WithTimeZone,
                           const QString &TimeZoneRegion = QString());

class TOraQuery;

// The display format of the numbers of result datasets: thousands grouped, up to eight decimals.
inline constexpr const char *NumericDisplayFormat = "###,###,###,###,###,###.########";
// Every numeric field of DataSet gets NumericDisplayFormat as its display format.
void SetNumericDisplayFormat(TOraQuery *DataSet);
// Value shown through a "#" display format: thousands grouped by "," when the format groups, as
// many decimals as the format has places after ".", trailing zeros dropped except where the
// format has "0" places; the whole part shows at least one digit.
QString FormatNumericDisplay(double Value, const QString &Format);

// The routines that need a live session; the Oracle manager implements them.
class IOraObjectResolver
{
public:
    virtual ~IOraObjectResolver() = default;
    virtual TOraObjectType GetOraObjectType(TConnID ConnID, const QString &ObjectName,
                                            const QString &SchemaName) = 0;
    virtual TOraObjectType ResolveOraObject(TConnID ConnID, const QString &Name,
                                            QString &SchemaName, QString &ObjectName) = 0;
    virtual TOraObjectType ResolveSynonym(TConnID ConnID, QString &SchemaName,
                                          QString &ObjectName, QString &DBLink) = 0;
};
