#pragma once

// What ALTER SESSION and the session's packages set for the statements that follow, and the
// sequence values its SQL remembers between statements. A part of TSessionImpl (SessionImpl.h).

#include <QString>

#include <map>

namespace engine {

// DBMS_METADATA.SET_TRANSFORM_PARAM on SESSION_TRANSFORM: what the DDL a session asks for
// holds (kept per session, read by GET_DDL from SQL and from PL/SQL alike; dict/Dictionary.h).
struct TMetadataTransform {
    bool SqlTerminator = false;
    bool Pretty = true;
    bool SegmentAttributes = true;
    bool Storage = true;
    bool Tablespace = true;
    bool Constraints = true;
    bool RefConstraints = true;
    bool EmitSchema = true;
};

struct TSessionSettingsPart {
    QString PlsqlCcFlags;                          // ALTER SESSION SET PLSQL_CCFLAGS
    QString PlscopeSettings = QStringLiteral("IDENTIFIERS:NONE");  // ALTER SESSION SET PLSCOPE_SETTINGS
    bool RecycleBin = true;                        // ALTER SESSION SET RECYCLEBIN: dropped tables go to the recycle bin
    bool RowArchivalAll = false;                   // ALTER SESSION SET ROW ARCHIVAL VISIBILITY = ALL
    bool PlsqlDebug = false;                       // ALTER SESSION SET PLSQL_DEBUG: units keep debug information
    bool HttpDetailedExceptions = false;           // UTL_HTTP.SET_DETAILED_EXCP_SUPPORT
    std::map<long long, long long> CurrentValues;  // sequence id -> CURRVAL
    TMetadataTransform MetadataTransform;          // DBMS_METADATA.SET_TRANSFORM_PARAM
};

} // namespace engine
