#include "scripting/ScriptAdminGenerators.h"

#include "core/CharCase.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQueryUserRoleProfile.h"
#include "oracle/QueryFactory.h"
#include "scripting/ScriptUtils.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

QString AgField(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? QString() : field->AsString();
}

bool AgIsNull(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull();
}

double AgNumber(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? 0.0 : field->AsFloat();
}

// A size in bytes as the scripts write it: whole mebibytes with "M", kibibytes with "K", else the
// number of bytes, rounded to an integer.
QString AgSize(double Bytes)
{
    return FormatByteSize(qint64(std::llround(Bytes)));
}

QString AgInteger(double Value)
{
    return QString::number(qint64(std::llround(Value)));
}

QString AgKw(const QString &Text)
{
    return ApplyKeywordCase(Text);
}

QString AgLiteral(const QString &Text)
{
    return QuoteSQLStringChr(Text, 0);
}

// " AUTOEXTEND OFF", or " AUTOEXTEND ON NEXT n MAXSIZE m|UNLIMITED", for a file that grows or
// not; Keywords puts the fixed words through the keyword case.
QString AgAutoExtend(bool AutoExtensible, double IncBytes, double MaxBytes, bool Keywords)
{
    const auto word = [Keywords](const QString &Text) { return Keywords ? AgKw(Text) : Text; };
    if (!AutoExtensible) {
        return word(QStringLiteral(" AUTOEXTEND OFF"));
    }
    QString text = word(QStringLiteral(" AUTOEXTEND ON")) + word(QStringLiteral(" NEXT ")) +
                   AgSize(IncBytes) + word(QStringLiteral(" MAXSIZE "));
    text += MaxBytes >= UnlimitedMaxBytes ? word(QStringLiteral("UNLIMITED")) : AgSize(MaxBytes);
    return text;
}

// The grant lines of a user or role, each group after an empty line; object and column rights
// also after an empty line where the owner changes (GroupByOwner).
struct TAgGrantWriter {
    const TAddLineProc &OutputProc;

    void Rights(TBrenvoDataset &Dataset, const QString &Grantee, bool Columns, bool GroupByOwner)
    {
        if (Dataset.Eof()) {
            return;
        }
        OutputProc(QString());
        QString previousOwner;
        bool first = true;
        for (; !Dataset.Eof(); Dataset.Next()) {
            const QString owner = AgField(Dataset, QStringLiteral("OWNER"));
            if (GroupByOwner && !first && owner != previousOwner) {
                OutputProc(QString());
            }
            first = false;
            previousOwner = owner;
            QString line =
                AgKw(QStringLiteral("GRANT ") + AgField(Dataset, QStringLiteral("PRIVILEGE")));
            if (Columns) {
                line += QStringLiteral(" (") +
                        TOracleItemGenerator::QuoteName(
                            AgField(Dataset, QStringLiteral("COLUMN_NAME"))) +
                        u')';
            }
            line +=
                AgKw(QStringLiteral(" ON ")) + TOracleItemGenerator::QuoteName(owner) + u'.' +
                TOracleItemGenerator::QuoteName(AgField(Dataset, QStringLiteral("TABLE_NAME"))) +
                AgKw(QStringLiteral(" TO ")) + Grantee;
            if (AgField(Dataset, QStringLiteral("GRANTABLE")) == QLatin1String("YES")) {
                line += AgKw(QStringLiteral(" WITH GRANT OPTION"));
            }
            OutputProc(line + u';');
        }
    }
};

QString AgAdminOption(TBrenvoDataset &Dataset)
{
    return AgField(Dataset, QStringLiteral("ADMIN_OPTION")) == QLatin1String("YES")
               ? AgKw(QStringLiteral(" WITH ADMIN OPTION"))
               : QString();
}

// The parts of a user's ACCOUNT_STATUS ("EXPIRED & LOCKED"), or nothing when the row has no
// such column (servers before 9.0, or without the DBA views).
std::optional<QStringList> AgAccountStatus(TBrenvoDataset &Dataset)
{
    TOraField *field = Dataset.FindField(QStringLiteral("ACCOUNT_STATUS"));
    if (field == nullptr) {
        return std::nullopt;
    }
    QStringList parts = field->AsString().split(u'&', Qt::SkipEmptyParts);
    for (QString &part : parts) {
        part = part.trimmed();
    }
    return parts;
}

// Whether the password has expired. EXPIRY_DATE alone is the end of the password's life, set
// for every user of a profile with a limited PASSWORD_LIFE_TIME, expired or not.
bool AgPasswordExpired(TBrenvoDataset &Dataset)
{
    if (const std::optional<QStringList> status = AgAccountStatus(Dataset)) {
        return status->contains(QStringLiteral("EXPIRED"));
    }
    TOraField *field = Dataset.FindField(QStringLiteral("EXPIRY_DATE"));
    if (field == nullptr || field->IsNull()) {
        return false;
    }
    const QDateTime local = QDateTime::currentDateTime();
    return field->AsDateTime() <= QDateTime(local.date(), local.time(), Qt::UTC);
}

// Whether the account is locked for good; a lock that opens by itself after failed logins
// (LOCKED(TIMED)) is not scripted.
bool AgAccountLocked(TBrenvoDataset &Dataset)
{
    if (const std::optional<QStringList> status = AgAccountStatus(Dataset)) {
        return status->contains(QStringLiteral("LOCKED"));
    }
    return !AgIsNull(Dataset, QStringLiteral("LOCK_DATE"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tablespace

void TScriptTableSpaceGenerator::Generate(const QString &ObjectName, const QString &,
                                          const TAddLineProc &OutputProc)
{
    auto info = OpenQuery(TDDQueryTablespaceInfo::Class(), QString(), ObjectName);
    const bool hasInfo = !info->Eof();
    const bool temporary =
        hasInfo && AgField(*info, QStringLiteral("CONTENTS")) == QLatin1String("TEMPORARY");
    OutputProc((temporary ? QStringLiteral("CREATE TEMPORARY TABLESPACE ")
                          : QStringLiteral("CREATE TABLESPACE ")) +
               TablespaceName(ObjectName));

    {
        auto files = OpenQuery(TDDQueryFilesPerTablespace::Class(), QString(), ObjectName);
        bool first = true;
        for (; !files->Eof(); files->Next()) {
            // The file type word opens the file list; the later files follow the comma alone, as
            // the server reads the list (a second DATAFILE word is refused).
            const QString fileName = AgLiteral(AgField(*files, QStringLiteral("FILE_NAME")));
            OutputProc(first ? QStringLiteral("  ") + AgField(*files, QStringLiteral("FILE_TYPE")) +
                                   u' ' + fileName
                             : QStringLiteral(" ,") + fileName);
            first = false;
            OutputProc(QStringLiteral("    SIZE ") +
                       AgSize(AgNumber(*files, QStringLiteral("FILE_SIZE"))) +
                       AgAutoExtend(AgField(*files, QStringLiteral("AUTOEXTENSIBLE")) ==
                                        QLatin1String("YES"),
                                    AgNumber(*files, QStringLiteral("INCBYTES")),
                                    AgNumber(*files, QStringLiteral("MAXBYTES")), false));
        }
    }

    if (hasInfo) {
        if (AgNumber(*info, QStringLiteral("MIN_EXTLEN")) > 0) {
            OutputProc(QStringLiteral("  MINIMUM EXTENT ") +
                       AgSize(AgNumber(*info, QStringLiteral("MIN_EXTLEN"))));
        }
        if (!AgIsNull(*info, QStringLiteral("LOGGING"))) {
            OutputProc(QStringLiteral("  ") + AgField(*info, QStringLiteral("LOGGING")));
        }
        OutputProc(QStringLiteral("  DEFAULT STORAGE ("));
        OutputProc(QStringLiteral("    INITIAL ") +
                   AgSize(AgNumber(*info, QStringLiteral("DEFAULT_INITIAL"))));
        if (!AgIsNull(*info, QStringLiteral("DEFAULT_NEXT"))) {
            OutputProc(QStringLiteral("    NEXT ") +
                       AgSize(AgNumber(*info, QStringLiteral("DEFAULT_NEXT"))));
        }
        if (AgNumber(*info, QStringLiteral("DEFAULT_MIN")) > 0) {
            OutputProc(QStringLiteral("    MINEXTENTS ") +
                       AgInteger(AgNumber(*info, QStringLiteral("DEFAULT_MIN"))));
        }
        if (AgNumber(*info, QStringLiteral("DEFAULT_MAX")) > 0) {
            OutputProc(QStringLiteral("    MAXEXTENTS ") +
                       AgInteger(AgNumber(*info, QStringLiteral("DEFAULT_MAX"))));
        }
        if (!AgIsNull(*info, QStringLiteral("DEFAULT_PCTINC"))) {
            OutputProc(QStringLiteral("    PCTINCREASE ") +
                       AgField(*info, QStringLiteral("DEFAULT_PCTINC")));
        }
        OutputProc(QStringLiteral("  )"));
        OutputProc(QStringLiteral("  ") + AgField(*info, QStringLiteral("STATUS")));
        if (!temporary) {
            OutputProc(QStringLiteral("  ") + AgField(*info, QStringLiteral("CONTENTS")));
        }
    }
    OutputProc(QStringLiteral("/"));
}

// ---------------------------------------------------------------------------------------------
// Rollback segment

void TScriptRollbackSegmentGenerator::Generate(const QString &ObjectName, const QString &,
                                               const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryRollbackSegInfo::Class(), QString(), ObjectName);
    if (ds->Eof()) {
        return;
    }
    const QString name = QuoteScriptName(AgField(*ds, QStringLiteral("SEGMENT_NAME")), false);
    const QString visibility = AgField(*ds, QStringLiteral("OWNER")) == QLatin1String("PUBLIC")
                                   ? QStringLiteral("PUBLIC ")
                                   : QString();
    OutputProc(QStringLiteral("CREATE ") + visibility + QStringLiteral("ROLLBACK SEGMENT ") + name);
    OutputProc(QStringLiteral("  TABLESPACE ") +
               QuoteScriptName(AgField(*ds, QStringLiteral("TABLESPACE_NAME")), false));
    OutputProc(QStringLiteral("  STORAGE ("));
    OutputProc(QStringLiteral("    INITIAL ") +
               AgSize(AgNumber(*ds, QStringLiteral("INITIAL_EXTENT"))));
    OutputProc(QStringLiteral("    NEXT ") + AgSize(AgNumber(*ds, QStringLiteral("NEXT_EXTENT"))));
    const double minExtents = AgNumber(*ds, QStringLiteral("MIN_EXTENTS"));
    if (minExtents > 0) {
        OutputProc(QStringLiteral("    MINEXTENTS ") + AgInteger(minExtents));
    }
    const double maxExtents = AgNumber(*ds, QStringLiteral("MAX_EXTENTS"));
    if (maxExtents > 0) {
        OutputProc(QStringLiteral("    MAXEXTENTS ") + AgInteger(maxExtents));
    }
    const double pctIncrease = AgNumber(*ds, QStringLiteral("PCT_INCREASE"));
    if (pctIncrease > 0) {
        OutputProc(QStringLiteral("    PCTINCREASE ") + AgInteger(pctIncrease));
    }
    OutputProc(QStringLiteral("  );"));
    // ALTER takes no PUBLIC: the server refuses it for a public segment too.
    OutputProc(QStringLiteral("ALTER ROLLBACK SEGMENT ") + name + u' ' +
               AgField(*ds, QStringLiteral("STATUS")) + u';');
}

// ---------------------------------------------------------------------------------------------
// Database

TDatabaseScriptInfo TScriptDatabaseGenerator::ReadInfo()
{
    TDatabaseScriptInfo info;
    {
        auto ds = OpenQuery(TDDQueryDatabaseInfo::Class(), QString(), QString());
        if (!ds->Eof()) {
            info.HasDatabase = true;
            info.DbName = AgField(*ds, QStringLiteral("DB_NAME"));
            info.Charset = AgField(*ds, QStringLiteral("DB_CHARSET"));
            info.LogMode = AgField(*ds, QStringLiteral("LOG_MODE"));
            info.MaxLogFiles = AgField(*ds, QStringLiteral("MAXLOGFILES"));
            info.MaxLogMembers = AgField(*ds, QStringLiteral("MAXLOGMEMBERS"));
            info.Groups = int(AgNumber(*ds, QStringLiteral("GROUPS")));
            info.LogSize = AgNumber(*ds, QStringLiteral("LOGSIZE"));
        }
    }
    {
        auto ds =
            OpenQuery(TDDQueryFilesPerTablespace::Class(), QString(), QStringLiteral("SYSTEM"));
        for (; !ds->Eof(); ds->Next()) {
            TDatabaseScriptFile file;
            file.FileName = AgField(*ds, QStringLiteral("FILE_NAME"));
            file.FileSize = AgNumber(*ds, QStringLiteral("FILE_SIZE"));
            file.AutoExtensible =
                AgField(*ds, QStringLiteral("AUTOEXTENSIBLE")) == QLatin1String("YES");
            file.IncBytes = AgNumber(*ds, QStringLiteral("INCBYTES"));
            file.MaxBytes = AgNumber(*ds, QStringLiteral("MAXBYTES"));
            info.SystemFiles.append(file);
        }
    }
    for (int group = 1; group <= info.Groups; ++group) {
        QStringList members;
        auto ds = OpenQuery(TDDQueryDBLogFileInfo::Class(), QString(), QString::number(group));
        for (; !ds->Eof(); ds->Next()) {
            members.append(AgField(*ds, QStringLiteral("FILE_NAME")));
        }
        info.GroupMembers.append(members);
    }
    return info;
}

void TScriptDatabaseGenerator::WriteScript(const TDatabaseScriptInfo &Info,
                                           const TAddLineProc &OutputProc)
{
    OutputProc(AgKw(QStringLiteral("STARTUP NOMOUNT;")));
    OutputProc(QString());
    if (Info.HasDatabase) {
        // The names as any name goes into SQL: one with a line break is refused, naming it.
        OutputProc(AgKw(QStringLiteral("CREATE DATABASE ")) + QuoteOracleName(Info.DbName));
        OutputProc(AgKw(QStringLiteral("  MAXLOGFILES ")) + Info.MaxLogFiles);
        OutputProc(AgKw(QStringLiteral("  MAXLOGMEMBERS ")) + Info.MaxLogMembers);
        OutputProc(AgKw(QStringLiteral("  MAXLOGHISTORY 160")));
        OutputProc(AgKw(QStringLiteral("  MAXDATAFILES 255")));
        OutputProc(AgKw(QStringLiteral("  MAXINSTANCES 1")));
        OutputProc(AgKw(QStringLiteral("  NOARCHIVELOG")));
        OutputProc(AgKw(QStringLiteral("  CHARACTER SET ")) + QuoteOracleName(Info.Charset));
    }
    bool first = true;
    for (const TDatabaseScriptFile &file : Info.SystemFiles) {
        OutputProc((first ? AgKw(QStringLiteral("  DATAFILE ")) : QStringLiteral("  ,")) +
                   AgLiteral(file.FileName));
        first = false;
        OutputProc(QStringLiteral("    ") + AgKw(QStringLiteral("SIZE ")) + AgSize(file.FileSize) +
                   AgAutoExtend(file.AutoExtensible, file.IncBytes, file.MaxBytes, true));
    }
    OutputProc(AgKw(QStringLiteral("  LOGFILE")));
    for (int group = 1; group <= Info.Groups; ++group) {
        QString line = (group == 1 ? QStringLiteral("    ") : QStringLiteral("   ,")) +
                       AgKw(QStringLiteral("GROUP ")) + QString::number(group) +
                       QStringLiteral(" (");
        const QStringList members =
            group <= Info.GroupMembers.size() ? Info.GroupMembers.at(group - 1) : QStringList();
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (i > 0) {
                line += QStringLiteral("\r\n          ,");
            }
            line += AgLiteral(members.at(i));
        }
        OutputProc(line + u')' + AgKw(QStringLiteral(" SIZE ")) + AgSize(Info.LogSize));
    }
    OutputProc(QStringLiteral("/"));
    OutputProc(QString());
    OutputProc(QStringLiteral("@${ORACLE_HOME}/rdbms/admin/catalog.sql"));
    OutputProc(QStringLiteral("@${ORACLE_HOME}/rdbms/admin/catproc.sql"));
    OutputProc(QString());
    OutputProc(AgKw(QStringLiteral("SHUTDOWN IMMEDIATE;")));
    if (Info.LogMode.compare(QLatin1String("ARCHIVELOG"), Qt::CaseInsensitive) == 0) {
        OutputProc(AgKw(QStringLiteral("STARTUP MOUNT;")));
        OutputProc(AgKw(QStringLiteral("ALTER DATABASE ARCHIVELOG;")));
        OutputProc(AgKw(QStringLiteral("ALTER DATABASE OPEN;")));
    } else {
        OutputProc(AgKw(QStringLiteral("STARTUP;")));
    }
}

void TScriptDatabaseGenerator::Generate(const QString &, const QString &,
                                        const TAddLineProc &OutputProc)
{
    WriteScript(ReadInfo(), OutputProc);
}

// ---------------------------------------------------------------------------------------------
// User

void TScriptUserGenerator::Generate(const QString &ObjectName, const QString &,
                                    const TAddLineProc &OutputProc)
{
    // The user's name goes into every statement quoted as it needs, as any other name.
    const QString grantee = QuoteScriptName(ObjectName, false);
    OutputProc(AgKw(QStringLiteral("CREATE USER ")) + grantee);
    {
        auto ds = OpenQuery(TDDQueryUserInfo::Class(), QString(), ObjectName);
        if (!ds->Eof()) {
            if (AgIsNull(*ds, QStringLiteral("EXTERNAL_NAME"))) {
                const QString hash = AgField(*ds, QStringLiteral("PASSWORD"));
                if (!hash.isEmpty()) {
                    OutputProc(AgKw(QStringLiteral("  IDENTIFIED BY VALUES ")) + AgLiteral(hash));
                } else {
                    // No hash to take back: the script asks for the password when it runs.
                    OutputProc(AgKw(QStringLiteral("  IDENTIFIED BY ")) + u'"' +
                               QLatin1String(UserPasswordVariable) + u'"');
                }
            } else {
                OutputProc(AgKw(QStringLiteral("  IDENTIFIED GLOBALLY AS ")) +
                           AgLiteral(AgField(*ds, QStringLiteral("EXTERNAL_NAME"))));
            }
            if (!AgIsNull(*ds, QStringLiteral("DEFAULT_TABLESPACE"))) {
                OutputProc(AgKw(QStringLiteral("  DEFAULT TABLESPACE ")) +
                           TablespaceName(AgField(*ds, QStringLiteral("DEFAULT_TABLESPACE"))));
            }
            if (!AgIsNull(*ds, QStringLiteral("TEMPORARY_TABLESPACE"))) {
                OutputProc(AgKw(QStringLiteral("  TEMPORARY TABLESPACE ")) +
                           TablespaceName(AgField(*ds, QStringLiteral("TEMPORARY_TABLESPACE"))));
            }
            if (!AgIsNull(*ds, QStringLiteral("PROFILE"))) {
                // DEFAULT is the keyword that names the default profile
                const QString profile = AgField(*ds, QStringLiteral("PROFILE"));
                OutputProc(AgKw(QStringLiteral("  PROFILE ")) +
                           (profile == QLatin1String("DEFAULT") ? profile
                                                                : QuoteScriptName(profile, false)));
            }
            if (AgPasswordExpired(*ds)) {
                OutputProc(AgKw(QStringLiteral("  PASSWORD EXPIRE")));
            }
            if (AgAccountLocked(*ds)) {
                OutputProc(AgKw(QStringLiteral("  ACCOUNT LOCK")));
            }
        }
    }
    {
        auto ds = OpenQuery(TDDQueryQuotasPerUser::Class(), QString(), ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            const double maxBytes = AgNumber(*ds, QStringLiteral("MAX_BYTES"));
            OutputProc(AgKw(QStringLiteral("  QUOTA ")) +
                       (maxBytes < 0 ? AgKw(QStringLiteral("UNLIMITED")) : AgSize(maxBytes)) +
                       AgKw(QStringLiteral(" ON ")) +
                       QuoteScriptName(AgField(*ds, QStringLiteral("TABLESPACE_NAME")), false));
        }
    }
    OutputProc(QStringLiteral("/"));

    {
        auto ds = OpenQuery(TDDQueryRolesPerUser::Class(), QString(), ObjectName);
        if (!ds->Eof()) {
            OutputProc(QString());
        }
        for (; !ds->Eof(); ds->Next()) {
            OutputProc(AgKw(QStringLiteral("GRANT ")) +
                       QuoteName(AgField(*ds, QStringLiteral("GRANTED_ROLE"))) +
                       AgKw(QStringLiteral(" TO ")) + grantee + AgAdminOption(*ds) + u';');
        }
    }
    {
        auto ds = OpenQuery(TDDQueryPrivsPerUser::Class(), QString(), ObjectName);
        if (!ds->Eof()) {
            OutputProc(QString());
        }
        for (; !ds->Eof(); ds->Next()) {
            OutputProc(AgKw(QStringLiteral("GRANT ") + AgField(*ds, QStringLiteral("PRIVILEGE")) +
                            QStringLiteral(" TO ")) +
                       grantee + AgAdminOption(*ds) + u';');
        }
    }
    TAgGrantWriter writer{OutputProc};
    const QString rightsGrantee = QuoteName(ObjectName);
    {
        auto ds = OpenQuery(TDDQueryRightsPerUser::Class(), QString(), ObjectName);
        writer.Rights(*ds, rightsGrantee, false, true);
    }
    {
        auto ds = OpenQuery(TDDQueryColumnRightsPerUser::Class(), QString(), ObjectName);
        writer.Rights(*ds, rightsGrantee, true, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Role

void TScriptRoleGenerator::Generate(const QString &ObjectName, const QString &,
                                    const TAddLineProc &OutputProc)
{
    const QString role = QuoteName(ObjectName);
    OutputProc(AgKw(QStringLiteral("CREATE ROLE ")) + role + u';');
    {
        auto ds = OpenQuery(TDDQueryRolesPerRole::Class(), QString(), ObjectName);
        if (!ds->Eof()) {
            OutputProc(QString());
        }
        for (; !ds->Eof(); ds->Next()) {
            OutputProc(AgKw(QStringLiteral("GRANT ")) +
                       QuoteName(AgField(*ds, QStringLiteral("GRANTED_ROLE"))) +
                       AgKw(QStringLiteral(" TO ")) + role + AgAdminOption(*ds) + u';');
        }
    }
    {
        // The query also lists what the role holds through PUBLIC and its granted roles; those
        // rows name where the privilege comes from and are not the role's own grants.
        auto ds = OpenQuery(TDDQueryPrivsPerRole::Class(), QString(), ObjectName);
        if (!ds->Eof()) {
            OutputProc(QString());
        }
        for (; !ds->Eof(); ds->Next()) {
            if (!AgField(*ds, QStringLiteral("GRANTED_ROLE")).isEmpty()) {
                continue;
            }
            OutputProc(AgKw(QStringLiteral("GRANT ") + AgField(*ds, QStringLiteral("PRIVILEGE")) +
                            QStringLiteral(" TO ")) +
                       role + AgAdminOption(*ds) + u';');
        }
    }
    TAgGrantWriter writer{OutputProc};
    {
        auto ds = OpenQuery(TDDQueryRightsPerRole::Class(), QString(), ObjectName);
        writer.Rights(*ds, role, false, false);
    }
    {
        auto ds = OpenQuery(TDDQueryColumnRightsPerRole::Class(), QString(), ObjectName);
        writer.Rights(*ds, role, true, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Profile

void TScriptProfileGenerator::Generate(const QString &ObjectName, const QString &,
                                       const TAddLineProc &OutputProc)
{
    // Every database has the profile DEFAULT: its limits are set, not made. The name is a
    // reserved word and is written quoted, as any name that needs it.
    OutputProc(AgKw(ObjectName == QLatin1String("DEFAULT") ? QStringLiteral("ALTER PROFILE ")
                                                           : QStringLiteral("CREATE PROFILE ")) +
               QuoteName(ObjectName));
    OutputProc(AgKw(QStringLiteral("LIMIT")));
    struct TResource {
        QString Name;
        QString Limit;
    };
    QList<TResource> resources;
    qsizetype width = 0;
    {
        auto ds = OpenQuery(TDDQueryResourcesPerProfile::Class(), QString(), ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            TResource r{AgField(*ds, QStringLiteral("RESOURCE_NAME")),
                        AgField(*ds, QStringLiteral("LIMIT"))};
            width = std::max(width, r.Name.size());
            resources.append(r);
        }
    }
    for (const TResource &r : std::as_const(resources)) {
        OutputProc(QStringLiteral("  ") + RPad(r.Name, int(width), u' ') + QStringLiteral("  ") +
                   r.Limit);
    }
    OutputProc(QStringLiteral("/"));
}
