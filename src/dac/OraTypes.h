#pragma once

#include <QString>

// Shared types of the data access layer: connect modes, field kinds, Oracle data types and the
// description of one result column.

// Privileged connect modes. SYSOPER comes before SYSDBA: callers map their own connect-as values
// by name, never by order.
enum TConnectMode { cmNormal, cmSysOper, cmSysDBA, cmSysASM, cmSysBackup, cmSysDG, cmSysKM };

// The kind of a field or parameter value, as the grids and editors test it.
enum TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBoolean,
    ftDateTime,
    ftVarBytes,  // RAW
    ftBlob,      // LONG RAW
    ftMemo,      // LONG
    ftWideMemo,  // LONG with Unicode on
    ftOraBlob,
    ftOraClob,
    ftOraXML,    // XMLTYPE
    ftCursor,    // REF CURSOR
    ftVariant
};

enum TOraParamDirection { pdInput, pdOutput, pdInputOutput, pdResult };

// The Oracle data type of a column or value, independent of the driver.
enum TOraDataType {
    odtUnknown,
    odtVarchar2,
    odtNVarchar2,
    odtChar,
    odtNChar,
    odtNumber,
    odtFloat,
    odtBinaryFloat,
    odtBinaryDouble,
    odtLong,
    odtRaw,
    odtLongRaw,
    odtDate,
    odtTimestamp,
    odtTimestampTZ,
    odtTimestampLTZ,
    odtIntervalYM,
    odtIntervalDS,
    odtRowid,
    odtURowid,
    odtClob,
    odtNClob,
    odtBlob,
    odtBFile,
    odtXMLType,
    odtCursor,
    odtBoolean,
    odtObject
};

struct TOraColumnDesc {
    QString Name;
    TOraDataType OraType = odtUnknown;
    int Size = 0;       // characters for character types, bytes for RAW
    int Precision = 0;  // NUMBER precision; 0 when not given
    int Scale = 0;      // NUMBER scale, or fraction digits of a TIMESTAMP
    bool Nullable = true;
    QString TypeName;   // the type's own name for object types ("XMLTYPE")
};

bool IsNumericOraType(TOraDataType type);
bool IsTimestampOraType(TOraDataType type);
bool IsLobOraType(TOraDataType type);
// The field kind a column of that type gets; Unicode chooses the wide text kinds.
TFieldType FieldTypeOfColumn(const TOraColumnDesc &column, bool unicode);
QString OraTypeName(TOraDataType type);
