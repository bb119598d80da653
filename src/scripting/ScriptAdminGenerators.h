#pragma once

// The generators of the administrator's objects, which have no owner: tablespaces, rollback
// segments, users, roles, profiles and the script that recreates the whole database. Their
// dictionary queries are built with the object name alone.
//
// A data file whose MAXBYTES is UnlimitedMaxBytes or more (what the dictionary reports for a
// file without a limit on a server with 8 KB blocks) is written with MAXSIZE UNLIMITED. String
// values (file names, password hashes, external names) are written as SQL literals with their
// quotes doubled.

#include "scripting/ScriptGenerator.h"

#include <QList>
#include <QStringList>

// CREATE [TEMPORARY] TABLESPACE with its files, the minimum extent, logging, the default storage,
// status and contents, then "/". The words are written as they stand, whatever the keyword case.
class TScriptTableSpaceGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE [PUBLIC] ROLLBACK SEGMENT with its tablespace and storage, then the ALTER that sets its
// status; nothing for an unknown segment. The tablespace is never a substitution variable.
class TScriptRollbackSegmentGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// One data file of the database script's SYSTEM tablespace.
struct TDatabaseScriptFile {
    QString FileName;
    double FileSize = 0;
    bool AutoExtensible = false;
    double IncBytes = 0;
    double MaxBytes = 0;
};

// What the database script is written from.
struct TDatabaseScriptInfo {
    bool HasDatabase = false; // the database row was found
    QString DbName;
    QString Charset;
    QString LogMode;
    QString MaxLogFiles;
    QString MaxLogMembers;
    int Groups = 0;
    double LogSize = 0;
    QList<TDatabaseScriptFile> SystemFiles; // in the order of the file query
    QList<QStringList> GroupMembers;        // the members of group 1, 2, ...
};

// The script that recreates the whole database: STARTUP NOMOUNT, CREATE DATABASE with the SYSTEM
// files and the redo log groups, the catalogue scripts, the restart (into ARCHIVELOG mode when
// the database is in it). Text only: no statement of it runs on an open database.
class TScriptDatabaseGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;

    // Reads the database, its SYSTEM files and its log groups.
    TDatabaseScriptInfo ReadInfo();
    // Writes the script of Info; a group of several members keeps them in one line broken by
    // CR LF, each further member under the first after ten blanks and a comma.
    static void WriteScript(const TDatabaseScriptInfo &Info, const TAddLineProc &OutputProc);
};

// CREATE USER with its authentication, tablespaces, profile, state and quotas, then "/" and the
// grants of its roles, system privileges, object and column rights. Without a password hash in
// the dictionary (servers from 11.0 on) the script asks for the password when it runs.
class TScriptUserGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE ROLE and the grants of its roles, system privileges, object and column rights.
class TScriptRoleGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// CREATE PROFILE ... LIMIT with one line per resource, the limits in one column, then "/".
class TScriptProfileGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// MAXBYTES from this value on means a file without a size limit.
inline constexpr double UnlimitedMaxBytes = 34359721984.0;

// The substitution variable the user script asks for when the dictionary holds no password hash.
inline constexpr const char *UserPasswordVariable = "&&_PASSWORD_";
