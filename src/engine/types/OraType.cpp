#include "engine/types/OraType.h"

#include <QStringList>

#include <mutex>

namespace engine {

using C = TOraTypeCode;

TOraType TOraType::Varchar2(int length, bool charSemantics)
{
    TOraType t;
    t.Code = C::otVarchar2;
    t.Length = length;
    t.CharSemantics = charSemantics;
    return t;
}

TOraType TOraType::NVarchar2(int length)
{
    TOraType t;
    t.Code = C::otNVarchar2;
    t.Length = length;
    t.CharSemantics = true;
    return t;
}

TOraType TOraType::Char(int length, bool charSemantics)
{
    TOraType t;
    t.Code = C::otChar;
    t.Length = length;
    t.CharSemantics = charSemantics;
    return t;
}

TOraType TOraType::NChar(int length)
{
    TOraType t;
    t.Code = C::otNChar;
    t.Length = length;
    t.CharSemantics = true;
    return t;
}

TOraType TOraType::Number(int precision, int scale)
{
    TOraType t;
    t.Code = C::otNumber;
    t.Precision = precision;
    t.Scale = scale;
    return t;
}

TOraType TOraType::Integer()
{
    TOraType t = Number(38, 0);
    t.PrecisionUndeclared = true;
    return t;
}

bool TOraType::operator==(const TOraType &o) const
{
    return Code == o.Code && Length == o.Length && CharSemantics == o.CharSemantics && Precision == o.Precision
           && Scale == o.Scale && FractionalPrecision == o.FractionalPrecision
           && LeadingPrecision == o.LeadingPrecision && Collation == o.Collation && NamedType == o.NamedType;
}

TOraType TOraType::Float(int binaryPrecision)
{
    TOraType t;
    t.Code = C::otFloat;
    t.Precision = binaryPrecision;
    return t;
}

TOraType TOraType::Simple(TOraTypeCode code)
{
    TOraType t;
    t.Code = code;
    switch (code) {
    case C::otVarchar2:
        return Varchar2();
    case C::otNVarchar2:
        return NVarchar2();
    case C::otChar:
        return Char();
    case C::otNChar:
        return NChar();
    case C::otRaw:
        return Raw();
    case C::otTimestamp:
        return Timestamp();
    case C::otTimestampTZ:
        return TimestampTZ();
    case C::otTimestampLTZ:
        return TimestampLTZ();
    case C::otIntervalYM:
        return IntervalYM();
    case C::otIntervalDS:
        return IntervalDS();
    case C::otFloat:
        return Float();
    default:
        break;
    }
    return t;
}

TOraType TOraType::Timestamp(int fractional)
{
    TOraType t;
    t.Code = C::otTimestamp;
    t.FractionalPrecision = fractional;
    return t;
}

TOraType TOraType::TimestampTZ(int fractional)
{
    TOraType t = Timestamp(fractional);
    t.Code = C::otTimestampTZ;
    return t;
}

TOraType TOraType::TimestampLTZ(int fractional)
{
    TOraType t = Timestamp(fractional);
    t.Code = C::otTimestampLTZ;
    return t;
}

TOraType TOraType::IntervalYM(int leading)
{
    TOraType t;
    t.Code = C::otIntervalYM;
    t.LeadingPrecision = leading;
    return t;
}

TOraType TOraType::IntervalDS(int leading, int fractional)
{
    TOraType t;
    t.Code = C::otIntervalDS;
    t.LeadingPrecision = leading;
    t.FractionalPrecision = fractional;
    return t;
}

TOraType TOraType::Raw(int length)
{
    TOraType t;
    t.Code = C::otRaw;
    t.Length = length;
    return t;
}

namespace {

// "OWNER.NAME" of the user-defined types columns name; NamedType is an index + 1 into it, so
// TOraType stays a plain value. The list only grows (a few entries per type ever used).
struct TNamedTypes {
    std::mutex Mutex;
    QStringList Names;
};

TNamedTypes &NamedTypes()
{
    static TNamedTypes types;
    return types;
}

QString NamedTypeText(int id)
{
    if (id <= 0) {
        return {};
    }
    TNamedTypes &types = NamedTypes();
    std::lock_guard lock(types.Mutex);
    return id <= types.Names.size() ? types.Names[id - 1] : QString();
}

} // namespace

TOraType TOraType::Named(TOraTypeCode code, const QString &owner, const QString &name)
{
    const QString key = owner + QLatin1Char('.') + name;
    TOraType t;
    t.Code = code;
    TNamedTypes &types = NamedTypes();
    std::lock_guard lock(types.Mutex);
    qsizetype at = types.Names.indexOf(key);
    if (at < 0) {
        types.Names << key;
        at = types.Names.size() - 1;
    }
    t.NamedType = int(at) + 1;
    return t;
}

bool TOraType::IsNamed() const
{
    return Code == C::otObject || Code == C::otNestedTable || Code == C::otVarray || Code == C::otRef;
}

QString TOraType::NamedOwner() const
{
    return NamedTypeText(NamedType).section(QLatin1Char('.'), 0, 0);
}

QString TOraType::NamedName() const
{
    return NamedTypeText(NamedType).section(QLatin1Char('.'), 1);
}

bool TOraType::FromName(const QString &nameIn, int p1, int p2, bool charSemantics, TOraType &type)
{
    const QString name = nameIn.simplified().toUpper();
    type = TOraType();
    if (name == QLatin1String("VARCHAR2") || name == QLatin1String("VARCHAR") ||
        name == QLatin1String("CHARACTER VARYING") || name == QLatin1String("CHAR VARYING")) {
        type = Varchar2(p1 < 0 ? 1 : p1, charSemantics);
    } else if (name == QLatin1String("NVARCHAR2") || name == QLatin1String("NATIONAL CHARACTER VARYING") ||
               name == QLatin1String("NATIONAL CHAR VARYING") || name == QLatin1String("NCHAR VARYING")) {
        type = NVarchar2(p1 < 0 ? 1 : p1);
    } else if (name == QLatin1String("CHAR") || name == QLatin1String("CHARACTER")) {
        type = Char(p1 < 0 ? 1 : p1, charSemantics);
    } else if (name == QLatin1String("NCHAR") || name == QLatin1String("NATIONAL CHARACTER") ||
               name == QLatin1String("NATIONAL CHAR")) {
        type = NChar(p1 < 0 ? 1 : p1);
    } else if (name == QLatin1String("NUMBER") || name == QLatin1String("NUMERIC") ||
               name == QLatin1String("DECIMAL") || name == QLatin1String("DEC")) {
        if (name != QLatin1String("NUMBER") && p1 < 0) {
            type = Integer();
        } else {
            // -1: no scale given (so NUMBER(p, -1) reads as NUMBER(p)); other negative scales
            // round to tens, hundreds, ...
            type = Number(p1, p1 >= 0 && p2 == -1 ? 0 : p2);
        }
    } else if (name == QLatin1String("INTEGER") || name == QLatin1String("INT") ||
               name == QLatin1String("SMALLINT")) {
        type = Integer();
    } else if (name == QLatin1String("FLOAT")) {
        type = Float(p1 < 0 ? 126 : p1);
    } else if (name == QLatin1String("REAL")) {
        type = Float(63);
    } else if (name == QLatin1String("DOUBLE PRECISION")) {
        type = Float(126);
    } else if (name == QLatin1String("BINARY_FLOAT")) {
        type.Code = C::otBinaryFloat;
    } else if (name == QLatin1String("BINARY_DOUBLE")) {
        type.Code = C::otBinaryDouble;
    } else if (name == QLatin1String("DATE")) {
        type.Code = C::otDate;
    } else if (name == QLatin1String("TIMESTAMP")) {
        type = Timestamp(p1 < 0 ? 6 : p1);
    } else if (name == QLatin1String("TIMESTAMP WITH TIME ZONE")) {
        type = TimestampTZ(p1 < 0 ? 6 : p1);
    } else if (name == QLatin1String("TIMESTAMP WITH LOCAL TIME ZONE")) {
        type = TimestampLTZ(p1 < 0 ? 6 : p1);
    } else if (name == QLatin1String("INTERVAL YEAR TO MONTH")) {
        type = IntervalYM(p1 < 0 ? 2 : p1);
    } else if (name == QLatin1String("INTERVAL DAY TO SECOND")) {
        type = IntervalDS(p1 < 0 ? 2 : p1, p2 < 0 ? 6 : p2);
    } else if (name == QLatin1String("RAW")) {
        type = Raw(p1 < 0 ? 1 : p1);
    } else if (name == QLatin1String("LONG") || name == QLatin1String("LONG VARCHAR")) {
        type.Code = C::otLong;
    } else if (name == QLatin1String("LONG RAW")) {
        type.Code = C::otLongRaw;
    } else if (name == QLatin1String("CLOB") || name == QLatin1String("CHARACTER LARGE OBJECT")) {
        type.Code = C::otClob;
    } else if (name == QLatin1String("NCLOB")) {
        type.Code = C::otNClob;
    } else if (name == QLatin1String("BLOB") || name == QLatin1String("BINARY LARGE OBJECT")) {
        type.Code = C::otBlob;
    } else if (name == QLatin1String("ROWID")) {
        type.Code = C::otRowid;
    } else if (name == QLatin1String("UROWID")) {
        type.Code = C::otUrowid;
        type.Length = p1 < 0 ? 4000 : p1;
    } else if (name == QLatin1String("XMLTYPE") || name == QLatin1String("SYS.XMLTYPE")) {
        type.Code = C::otXmlType;
    } else if (name == QLatin1String("BOOLEAN")) {
        type.Code = C::otBoolean;
    } else if (name == QLatin1String("SYS_REFCURSOR") || name == QLatin1String("REF CURSOR")) {
        type.Code = C::otRefCursor;
    } else {
        return false;
    }
    return true;
}

bool TOraType::IsCharacter() const
{
    switch (Code) {
    case C::otVarchar2:
    case C::otNVarchar2:
    case C::otChar:
    case C::otNChar:
    case C::otLong:
    case C::otClob:
    case C::otNClob:
        return true;
    default:
        return false;
    }
}

bool TOraType::IsNumeric() const
{
    return Code == C::otNumber || Code == C::otFloat || Code == C::otBinaryFloat ||
           Code == C::otBinaryDouble;
}

bool TOraType::IsDatetime() const
{
    return Code == C::otDate || IsTimestamp();
}

bool TOraType::IsTimestamp() const
{
    return Code == C::otTimestamp || Code == C::otTimestampTZ || Code == C::otTimestampLTZ;
}

bool TOraType::IsInterval() const
{
    return Code == C::otIntervalYM || Code == C::otIntervalDS;
}

bool TOraType::IsBinary() const
{
    return Code == C::otRaw || Code == C::otLongRaw || Code == C::otBlob;
}

bool TOraType::IsLob() const
{
    return Code == C::otClob || Code == C::otNClob || Code == C::otBlob;
}

bool TOraType::IsNational() const
{
    return Code == C::otNVarchar2 || Code == C::otNChar || Code == C::otNClob;
}

int TOraType::EffectiveLength() const
{
    if (Length >= 0) {
        return Length;
    }
    switch (Code) {
    case C::otVarchar2:
        return 4000;
    case C::otNVarchar2:
        return 2000;
    case C::otChar:
    case C::otNChar:
        return 1;
    case C::otRaw:
        return 2000;
    default:
        return 0;
    }
}

int TOraType::EffectiveFractional() const
{
    return FractionalPrecision >= 0 ? FractionalPrecision : 6;
}

int TOraType::EffectiveLeading() const
{
    return LeadingPrecision >= 0 ? LeadingPrecision : 2;
}

QString TOraType::DeclarationText() const
{
    const QString len = QString::number(EffectiveLength());
    switch (Code) {
    case C::otVarchar2:
    case C::otChar: {
        const QString base = Code == C::otChar ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR2");
        return QStringLiteral("%1(%2%3)").arg(base, len, CharSemantics ? QStringLiteral(" CHAR") : QString());
    }
    case C::otNVarchar2:
        return QStringLiteral("NVARCHAR2(%1)").arg(len);
    case C::otNChar:
        return QStringLiteral("NCHAR(%1)").arg(len);
    case C::otRaw:
        return QStringLiteral("RAW(%1)").arg(len);
    case C::otNumber:
        if (Precision < 0 && Scale < 0) {
            return QStringLiteral("NUMBER");
        }
        if (Precision < 0) {
            return QStringLiteral("NUMBER(*,%1)").arg(Scale);
        }
        if (Scale == 0 || Scale == -1) {
            return QStringLiteral("NUMBER(%1)").arg(Precision);
        }
        return QStringLiteral("NUMBER(%1,%2)").arg(Precision).arg(Scale);
    case C::otFloat:
        return QStringLiteral("FLOAT(%1)").arg(Precision < 0 ? 126 : Precision);
    case C::otTimestamp:
    case C::otTimestampTZ:
    case C::otTimestampLTZ:
    case C::otIntervalYM:
    case C::otIntervalDS:
        return DataTypeName();
    case C::otUrowid:
        return Length > 0 && Length != 4000 ? QStringLiteral("UROWID(%1)").arg(Length) : QStringLiteral("UROWID");
    case C::otObject:
    case C::otNestedTable:
    case C::otVarray:
        return QStringLiteral("\"%1\".\"%2\"").arg(NamedOwner(), NamedName());
    case C::otRef:
        return QStringLiteral("REF \"%1\".\"%2\"").arg(NamedOwner(), NamedName());
    default:
        return DataTypeName();
    }
}

QString TOraType::DataTypeName() const
{
    switch (Code) {
    case C::otUnknown:
        return QString();
    case C::otVarchar2:
        return QStringLiteral("VARCHAR2");
    case C::otNVarchar2:
        return QStringLiteral("NVARCHAR2");
    case C::otChar:
        return QStringLiteral("CHAR");
    case C::otNChar:
        return QStringLiteral("NCHAR");
    case C::otNumber:
        return QStringLiteral("NUMBER");
    case C::otFloat:
        return QStringLiteral("FLOAT");
    case C::otBinaryFloat:
        return QStringLiteral("BINARY_FLOAT");
    case C::otBinaryDouble:
        return QStringLiteral("BINARY_DOUBLE");
    case C::otDate:
        return QStringLiteral("DATE");
    case C::otTimestamp:
        return QStringLiteral("TIMESTAMP(%1)").arg(EffectiveFractional());
    case C::otTimestampTZ:
        return QStringLiteral("TIMESTAMP(%1) WITH TIME ZONE").arg(EffectiveFractional());
    case C::otTimestampLTZ:
        return QStringLiteral("TIMESTAMP(%1) WITH LOCAL TIME ZONE").arg(EffectiveFractional());
    case C::otIntervalYM:
        return QStringLiteral("INTERVAL YEAR(%1) TO MONTH").arg(EffectiveLeading());
    case C::otIntervalDS:
        return QStringLiteral("INTERVAL DAY(%1) TO SECOND(%2)").arg(EffectiveLeading()).arg(EffectiveFractional());
    case C::otRaw:
        return QStringLiteral("RAW");
    case C::otLong:
        return QStringLiteral("LONG");
    case C::otLongRaw:
        return QStringLiteral("LONG RAW");
    case C::otClob:
        return QStringLiteral("CLOB");
    case C::otNClob:
        return QStringLiteral("NCLOB");
    case C::otBlob:
        return QStringLiteral("BLOB");
    case C::otRowid:
        return QStringLiteral("ROWID");
    case C::otUrowid:
        return QStringLiteral("UROWID");
    case C::otXmlType:
        return QStringLiteral("XMLTYPE");
    case C::otBoolean:
        return QStringLiteral("BOOLEAN");
    case C::otRefCursor:
        return QStringLiteral("REF CURSOR");
    case C::otObject:
    case C::otNestedTable:
    case C::otVarray:
        return NamedName();
    case C::otRef:
        return QStringLiteral("REF");
    }
    return QString();
}

int TOraType::OracleTypeCode() const
{
    switch (Code) {
    case C::otUnknown:
        return 0;
    case C::otVarchar2:
    case C::otNVarchar2:
        return 1;
    case C::otNumber:
    case C::otFloat:
        return 2;
    case C::otLong:
        return 8;
    case C::otDate:
        return 12;
    case C::otRaw:
        return 23;
    case C::otLongRaw:
        return 24;
    case C::otRowid:
        return 69;
    case C::otChar:
    case C::otNChar:
        return 96;
    case C::otBinaryFloat:
        return 100;
    case C::otBinaryDouble:
        return 101;
    case C::otRefCursor:
        return 102;
    case C::otClob:
    case C::otNClob:
        return 112;
    case C::otBlob:
        return 113;
    case C::otTimestamp:
        return 180;
    case C::otTimestampTZ:
        return 181;
    case C::otIntervalYM:
        return 182;
    case C::otIntervalDS:
        return 183;
    case C::otUrowid:
        return 208;
    case C::otTimestampLTZ:
        return 231;
    case C::otXmlType:
        return 58;
    case C::otBoolean:
        return 252;
    case C::otObject:
    case C::otNestedTable:
    case C::otVarray:
        return 108;
    case C::otRef:
        return 110;
    }
    return 0;
}

int TOraType::DataLength() const
{
    switch (Code) {
    case C::otVarchar2:
    case C::otChar:
        return CharSemantics ? qMin(EffectiveLength() * 4, Code == C::otChar ? 2000 : 4000) : EffectiveLength();
    case C::otNVarchar2:
    case C::otNChar:
        return EffectiveLength() * 2;
    case C::otRaw:
        return EffectiveLength();
    case C::otNumber:
    case C::otFloat:
        return 22;
    case C::otBinaryFloat:
        return 4;
    case C::otBinaryDouble:
        return 8;
    case C::otDate:
        return 7;
    case C::otTimestamp:
    case C::otTimestampLTZ:
        return 11;
    case C::otTimestampTZ:
        return 13;
    case C::otIntervalYM:
        return 5;
    case C::otIntervalDS:
        return 11;
    case C::otClob:
    case C::otNClob:
    case C::otBlob:
    case C::otXmlType:
        return 4000;
    case C::otRowid:
        return 10;
    case C::otUrowid:
        return Length > 0 ? Length : 4000;
    case C::otNestedTable:
        return 16;
    case C::otVarray:
    case C::otObject:
        return 3000;
    case C::otRef:
        return 36;
    default:
        return 0;
    }
}

int TOraType::CharLength() const
{
    switch (Code) {
    case C::otVarchar2:
    case C::otChar:
    case C::otNVarchar2:
    case C::otNChar:
        return EffectiveLength();
    default:
        return 0;
    }
}

int TOraType::DictionaryPrecision() const
{
    if (Code != C::otNumber && Code != C::otFloat) {
        return -1;
    }
    return PrecisionUndeclared ? -1 : Precision;
}

QString TOraType::SqliteDeclaration() const
{
    if (IsNumeric()) {
        return QStringLiteral("NUMERIC");
    }
    if (IsBinary()) {
        return QStringLiteral("BLOB");
    }
    if (Code == C::otBoolean) {
        return QStringLiteral("INTEGER");
    }
    if (Code == C::otUnknown) {
        return QString();
    }
    return QStringLiteral("TEXT");
}

namespace {
const char *const kCollationNames[] = {"", "BINARY", "BINARY_CI", "BINARY_AI", "USING_NLS_COMP", "USING_NLS_SORT",
                                       "USING_NLS_SORT_CI", "USING_NLS_SORT_AI"};
} // namespace

QString CollationNameAt(int index)
{
    return index > 0 && index < int(std::size(kCollationNames)) ? QString::fromLatin1(kCollationNames[index]) : QString();
}

int CollationNameIndex(const QString &upperName)
{
    for (int i = 1; i < int(std::size(kCollationNames)); ++i) {
        if (upperName == QLatin1String(kCollationNames[i])) {
            return i;
        }
    }
    return 0;
}

} // namespace engine
