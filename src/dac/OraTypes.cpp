#include "dac/OraTypes.h"

bool IsNumericOraType(TOraDataType type)
{
    return type == odtNumber || type == odtFloat || type == odtBinaryFloat ||
           type == odtBinaryDouble;
}

bool IsTimestampOraType(TOraDataType type)
{
    return type == odtTimestamp || type == odtTimestampTZ || type == odtTimestampLTZ;
}

bool IsLobOraType(TOraDataType type)
{
    return type == odtClob || type == odtNClob || type == odtBlob || type == odtBFile;
}

TFieldType FieldTypeOfColumn(const TOraColumnDesc &column, bool unicode)
{
    switch (column.OraType) {
    case odtVarchar2:
    case odtNVarchar2:
    case odtChar:
    case odtNChar:
    case odtRowid:
    case odtURowid:
    case odtIntervalYM:
    case odtIntervalDS:
        return unicode ? ftWideString : ftString;
    case odtNumber:
        // Whole numbers that fit a machine integer are read as integers; everything else,
        // including NUMBER without precision, as floating point.
        if (column.Scale == 0 && column.Precision > 0) {
            return column.Precision <= 9 ? ftInteger : column.Precision <= 18 ? ftLargeint : ftFloat;
        }
        return ftFloat;
    case odtFloat:
    case odtBinaryFloat:
    case odtBinaryDouble:
        return ftFloat;
    case odtLong:
        return unicode ? ftWideMemo : ftMemo;
    case odtRaw:
        return ftVarBytes;
    case odtLongRaw:
        return ftBlob;
    case odtDate:
    case odtTimestamp:
    case odtTimestampTZ:
    case odtTimestampLTZ:
        return ftDateTime;
    case odtClob:
    case odtNClob:
        return ftOraClob;
    case odtBlob:
    case odtBFile:
        return ftOraBlob;
    case odtXMLType:
        return ftOraXML;
    case odtCursor:
        return ftCursor;
    case odtBoolean:
        return ftBoolean;
    case odtObject:
    case odtUnknown:
        break;
    }
    return ftVariant;
}

QString OraTypeName(TOraDataType type)
{
    switch (type) {
    case odtVarchar2: return QStringLiteral("VARCHAR2");
    case odtNVarchar2: return QStringLiteral("NVARCHAR2");
    case odtChar: return QStringLiteral("CHAR");
    case odtNChar: return QStringLiteral("NCHAR");
    case odtNumber: return QStringLiteral("NUMBER");
    case odtFloat: return QStringLiteral("FLOAT");
    case odtBinaryFloat: return QStringLiteral("BINARY_FLOAT");
    case odtBinaryDouble: return QStringLiteral("BINARY_DOUBLE");
    case odtLong: return QStringLiteral("LONG");
    case odtRaw: return QStringLiteral("RAW");
    case odtLongRaw: return QStringLiteral("LONG RAW");
    case odtDate: return QStringLiteral("DATE");
    case odtTimestamp: return QStringLiteral("TIMESTAMP");
    case odtTimestampTZ: return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case odtTimestampLTZ: return QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE");
    case odtIntervalYM: return QStringLiteral("INTERVAL YEAR TO MONTH");
    case odtIntervalDS: return QStringLiteral("INTERVAL DAY TO SECOND");
    case odtRowid: return QStringLiteral("ROWID");
    case odtURowid: return QStringLiteral("UROWID");
    case odtClob: return QStringLiteral("CLOB");
    case odtNClob: return QStringLiteral("NCLOB");
    case odtBlob: return QStringLiteral("BLOB");
    case odtBFile: return QStringLiteral("BFILE");
    case odtXMLType: return QStringLiteral("XMLTYPE");
    case odtCursor: return QStringLiteral("REF CURSOR");
    case odtBoolean: return QStringLiteral("BOOLEAN");
    case odtObject: return QStringLiteral("OBJECT");
    case odtUnknown: break;
    }
    return QString();
}
