#pragma once

#include <QString>

namespace engine {

// Every Oracle type the engine knows. INTEGER is NUMBER(38); otUnknown is the type of a bare
// NULL or of an expression whose type cannot be told.
enum class TOraTypeCode {
    otUnknown,
    otVarchar2,
    otNVarchar2,
    otChar,
    otNChar,
    otNumber,
    otFloat,
    otBinaryFloat,
    otBinaryDouble,
    otDate,
    otTimestamp,
    otTimestampTZ,
    otTimestampLTZ,
    otIntervalYM,
    otIntervalDS,
    otRaw,
    otLong,
    otLongRaw,
    otClob,
    otNClob,
    otBlob,
    otRowid,
    otUrowid,
    otXmlType,
    otBoolean,
    otRefCursor,
    // user-defined types stored in columns; NamedType says which type
    otObject,       // an object type (ADT)
    otNestedTable,  // a nested table type
    otVarray,       // a VARRAY type
    otRef,          // REF of an object type
};

// An Oracle data type with its length, precision and scale as a column or an expression has it.
// -1 means "not given" (Oracle's default applies).
struct TOraType {
    TOraTypeCode Code = TOraTypeCode::otUnknown;
    int Length = -1;           // VARCHAR2/CHAR/NVARCHAR2/NCHAR (chars or bytes), RAW (bytes)
    bool CharSemantics = false; // VARCHAR2/CHAR: length counted in characters (always for N types)
    int Precision = -1;        // NUMBER (1..38), FLOAT (binary precision 1..126)
    int Scale = -1;            // NUMBER (-84..127); -1 with Precision -1 is a floating NUMBER
    int FractionalPrecision = -1; // TIMESTAMP and INTERVAL DAY TO SECOND seconds (0..9, default 6)
    int LeadingPrecision = -1;    // INTERVAL leading field (0..9, default 2)
    int Collation = 0;            // character columns: 0 binary, 1 BINARY_CI, 2 BINARY_AI
    int NamedType = 0;            // otObject .. otRef: the type's "OWNER.NAME", interned (see Named)
    // NUMBER declared without a precision but with a scale: INTEGER, INT, SMALLINT, NUMBER(*, s)
    // and NUMERIC or DECIMAL without one. Values behave as with precision 38, but the dictionary
    // keeps no precision (DATA_PRECISION null). Not part of the type's identity (operator==).
    bool PrecisionUndeclared = false;

    // Constructors for the common cases.
    static TOraType Unknown() { return {}; }
    static TOraType Varchar2(int length = 4000, bool charSemantics = false);
    static TOraType NVarchar2(int length = 2000);
    static TOraType Char(int length = 1, bool charSemantics = false);
    static TOraType NChar(int length = 1);
    static TOraType Number(int precision = -1, int scale = -1);
    static TOraType Integer();
    static TOraType Float(int binaryPrecision = 126);
    static TOraType Simple(TOraTypeCode code); // DATE, CLOB, BLOB, ... (defaults for the rest)
    static TOraType Timestamp(int fractional = 6);
    static TOraType TimestampTZ(int fractional = 6);
    static TOraType TimestampLTZ(int fractional = 6);
    static TOraType IntervalYM(int leading = 2);
    static TOraType IntervalDS(int leading = 2, int fractional = 6);
    static TOraType Raw(int length = 2000);
    // A column of a user-defined type: an object, a collection or a REF of an object type.
    static TOraType Named(TOraTypeCode code, const QString &owner, const QString &name);

    // A type from its name as written in SQL (upper case, words separated by single spaces, e.g.
    // "VARCHAR2", "TIMESTAMP WITH LOCAL TIME ZONE", "INTERVAL DAY TO SECOND", "DOUBLE PRECISION",
    // "INT", "NUMERIC", "CHARACTER VARYING") and its parameters; -1 for a parameter not given.
    // For INTERVAL DAY TO SECOND p1 is the day precision and p2 the seconds precision; for the
    // other types p1 is length or precision and p2 the scale. Returns false for an unknown name.
    static bool FromName(const QString &name, int p1, int p2, bool charSemantics, TOraType &type);

    bool IsNull() const { return Code == TOraTypeCode::otUnknown; }
    bool IsCharacter() const; // VARCHAR2, NVARCHAR2, CHAR, NCHAR, LONG, CLOB, NCLOB (text values)
    bool IsNumeric() const;   // NUMBER, FLOAT, BINARY_FLOAT, BINARY_DOUBLE
    bool IsDatetime() const;  // DATE and the TIMESTAMPs
    bool IsTimestamp() const; // the TIMESTAMPs
    bool IsInterval() const;
    bool IsBinary() const;    // RAW, LONG RAW, BLOB
    bool IsLob() const;       // CLOB, NCLOB, BLOB
    bool IsNational() const;  // NVARCHAR2, NCHAR, NCLOB
    bool IsNamed() const;     // otObject, otNestedTable, otVarray, otRef
    bool IsCollection() const { return Code == TOraTypeCode::otNestedTable || Code == TOraTypeCode::otVarray; }
    QString NamedOwner() const;  // the user-defined type's owner ("" for other types)
    QString NamedName() const;   // the user-defined type's name

    // Effective values with Oracle's defaults applied.
    int EffectiveLength() const;
    int EffectiveFractional() const;
    int EffectiveLeading() const;

    // The type as Oracle writes it in a declaration: "VARCHAR2(30 CHAR)", "NUMBER(10,2)",
    // "TIMESTAMP(6) WITH TIME ZONE", "INTERVAL DAY(2) TO SECOND(6)". BYTE semantics are implied
    // (not written); CHAR semantics are written for VARCHAR2 and CHAR.
    QString DeclarationText() const;
    // The dictionary's DATA_TYPE: "VARCHAR2", "NUMBER", "TIMESTAMP(6) WITH TIME ZONE",
    // "INTERVAL DAY(2) TO SECOND(6)", "XMLTYPE".
    QString DataTypeName() const;
    // Oracle's internal type code as the dictionary (type#) and OCI report it: 1 VARCHAR2,
    // 2 NUMBER/FLOAT, 8 LONG, 12 DATE, 23 RAW, 24 LONG RAW, 69 ROWID, 96 CHAR, 100 BINARY_FLOAT,
    // 101 BINARY_DOUBLE, 102 REF CURSOR, 112 CLOB/NCLOB, 113 BLOB, 180 TIMESTAMP, 181 WITH TIME
    // ZONE, 182 INTERVAL YEAR TO MONTH, 183 INTERVAL DAY TO SECOND, 208 UROWID, 231 WITH LOCAL
    // TIME ZONE, 58 XMLTYPE (opaque), 252 BOOLEAN; 0 for the unknown type.
    int OracleTypeCode() const;
    // DATA_LENGTH as the dictionary reports it (bytes; CHAR semantics count 4 bytes per char).
    int DataLength() const;
    // CHAR_LENGTH of the dictionary (characters for character types, 0 otherwise).
    int CharLength() const;
    // DATA_PRECISION of the dictionary: the declared precision of NUMBER and FLOAT, -1 for none.
    int DictionaryPrecision() const;
    // The declared type of the SQLite column that holds values of this type; it gives the column
    // the affinity matching the storage encoding: "NUMERIC", "TEXT", "BLOB", "INTEGER".
    QString SqliteDeclaration() const;

    bool operator==(const TOraType &other) const;
};

// A character type's Collation holds the comparison (Collation % 3: 0 binary, 1 BINARY_CI, 2
// BINARY_AI) and the collation name as written (Collation / 3, an index for CollationNameAt; 0
// when none was written), which the dictionary shows.
QString CollationNameAt(int index);
int CollationNameIndex(const QString &upperName); // 0 for a name that is no collation

} // namespace engine
