// DBMS_LOGMNR and DBMS_LOGMNR_D over the redo journal (storage/LogMiner.h).
//
// Each session has one mining session: ADD_LOGFILE lists logs (NEW starts the list again and,
// with an empty name, leaves it empty), START_LOGMNR sets the range, the options and the
// dictionary, END_LOGMNR ends it all. A change replaces the session's TLogMinerSession, so a
// query of V$LOGMNR_CONTENTS already running reads on with the one it began with.
// DBMS_LOGMNR_D.BUILD writes the flat-file dictionary into a folder a directory object with
// WRITE allows, as UTL_FILE reaches files, and nowhere else.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/plsql/Directories.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/RedoCapture.h"
#include "engine/storage/LogMiner.h"
#include "engine/storage/SqliteUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace engine {

namespace {

constexpr const char *kLogmnr = "DBMS_LOGMNR";
constexpr const char *kLogmnrD = "DBMS_LOGMNR_D";

enum TLmAddOption { lmaNew = 1, lmaRemoveFile = 2, lmaAddFile = 3 };

TLogMinerSession LmCopy(const TSessionImpl &s)
{
    return s.LogMiner ? *s.LogMiner : TLogMinerSession();
}

void LmStore(TSessionImpl &s, TLogMinerSession session)
{
    s.LogMiner = std::make_shared<TLogMinerSession>(std::move(session));
}

int LmMajor(const TSessionImpl &s)
{
    return s.Db->Settings.MajorVersion();
}

bool LmAtLeast(const TSessionImpl &s, int major, int minor)
{
    const QStringList parts = s.Db->Settings.ServerVersion.split(QLatin1Char('.'));
    const int ma = parts.value(0).toInt();
    const int mi = parts.value(1).toInt();
    return ma > major || (ma == major && mi >= minor);
}

// The epoch milliseconds of a DATE argument.
qint64 LmDateMs(const TPlValue &v)
{
    const QString text = v.Kind == TPlValue::vkDate ? v.S.left(19) : PkgText(v).left(19);
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) {
        PlsqlRaise(1282, QStringLiteral("date range specified is invalid"));
    }
    return t.toMSecsSinceEpoch();
}

TPlValue LmAddLogfile(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &given)
{
    TSessionImpl &s = PkgSession(ctx);
    const QString name = PkgText(a[0]);
    const qint64 option = given.size() > 1 && given[1] && !a[1].IsNull() ? PkInt(a[1]).value_or(qint64(lmaAddFile)) : qint64(lmaAddFile);
    if (option != lmaNew && option != lmaRemoveFile && option != lmaAddFile) {
        PlsqlRaise(1283, QStringLiteral("Options specified is invalid"));
    }
    TLogMinerSession session = option == lmaNew ? TLogMinerSession() : LmCopy(s);
    if (option == lmaNew && name.isEmpty()) {
        // NEW with no file: the mining session ends and its list is empty
        s.LogMiner.reset();
        return TPlValue();
    }
    const auto listed = std::find_if(session.Logs.begin(), session.Logs.end(),
                                     [&](const TLogMinerLog &l) { return l.Name == name; });
    if (option == lmaRemoveFile) {
        if (listed == session.Logs.end()) {
            PlsqlRaise(1290, QStringLiteral("cannot remove unlisted logfile %1").arg(name));
        }
        session.Logs.erase(listed);
        LmStore(s, std::move(session));
        return TPlValue();
    }
    if (listed != session.Logs.end()) {
        PlsqlRaise(1289, QStringLiteral("cannot add duplicate logfile %1").arg(name));
    }
    TLogMinerLog log;
    try {
        log = LogMinerOpenLog(s.Db->Redo(s.Conn), name);
    } catch (const EEngineError &e) {
        PlsqlRaise(e.Code(), e.Message().section(QStringLiteral(": "), 1));
    }
    if (!session.Logs.empty() && session.Logs.front().Header.DbId != log.Header.DbId) {
        PlsqlRaise(1295, QStringLiteral("DB_ID mismatch between dictionary %1 and logfiles").arg(name));
    }
    session.Logs.push_back(std::move(log));
    LmStore(s, std::move(session));
    return TPlValue();
}

// The option bits the configured server version knows, checked: bits the engine cannot honour
// fail as Oracle fails them.
int LmCheckOptions(const TSessionImpl &s, qint64 options)
{
    if (options < 0) {
        PlsqlRaise(1283, QStringLiteral("Options specified is invalid"));
    }
    if (LmMajor(s) < 9) {
        // Oracle8i: 16 reads a column map file (none is kept, so none is used), 32 skips corruption
        int mapped = 0;
        if (options & 32) {
            mapped |= lmoSkipCorruption;
        }
        if (options & ~qint64(16 | 32)) {
            PlsqlRaise(1283, QStringLiteral("Options specified is invalid"));
        }
        return mapped;
    }
    if (options & (lmoDictFromRedoLogs | lmoDdlDictTracking)) {
        // the journal holds no dictionary (DBMS_LOGMNR_D.BUILD writes flat files only)
        PlsqlRaise(1371, QStringLiteral("Complete LogMiner dictionary not found"));
    }
    if ((options & lmoContinuousMine) && LmMajor(s) >= 19) {
        PlsqlRaise(44609, QStringLiteral("CONTINOUS_MINE is desupported for use with DBMS_LOGMNR.START_LOGMNR."));
    }
    const qint64 known = lmoNoDictResetOnSelect | lmoCommittedDataOnly | lmoSkipCorruption | lmoDictFromOnlineCatalog |
                         lmoNoSqlDelimiter | lmoPrintPrettySql | lmoContinuousMine | lmoNoRowidInStmt |
                         lmoStringLiteralsInStmt;
    if (options & ~known) {
        PlsqlRaise(1283, QStringLiteral("Options specified is invalid"));
    }
    return int(options);
}

TPlValue LmStart(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &given)
{
    TSessionImpl &s = PkgSession(ctx);
    if (LmAtLeast(s, 12, 1) && s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("LOGMINING"))) {
        PlsqlRaise(1031, QStringLiteral("insufficient privileges"));
    }
    const auto has = [&](size_t i) { return i < given.size() && given[i] && !a[i].IsNull(); };
    TLogMinerSession session = LmCopy(s);
    const int options = LmCheckOptions(s, has(5) ? PkInt(a[5]).value_or(0) : 0);
    TRedoJournal &journal = s.Db->Redo(s.Conn);
    if ((options & lmoContinuousMine) && session.Logs.empty()) {
        // the database's own logs, archived and online, as they are now
        for (const TRedoArchivedLog &archived : journal.ArchivedLogs()) {
            if (!archived.Deleted) {
                session.Logs.push_back(LogMinerOpenLog(journal, archived.Name));
            }
        }
        for (const TRedoLogState &online : journal.Logs()) {
            if (online.Sequence > 0) {
                session.Logs.push_back(LogMinerOpenLog(journal, online.Member));
            }
        }
    }
    if (session.Logs.empty()) {
        PlsqlRaise(1292, QStringLiteral("no log file has been specified for the current LogMiner session"));
    }
    session.StartScn = has(0) ? quint64(std::max<qint64>(0, PkInt(a[0]).value_or(0))) : 0;
    session.EndScn = has(1) ? quint64(std::max<qint64>(0, PkInt(a[1]).value_or(0))) : 0;
    if (session.EndScn && session.StartScn > session.EndScn) {
        PlsqlRaise(1281, QStringLiteral("SCN range specified is invalid"));
    }
    session.StartMs = has(2) ? LmDateMs(a[2]) : 0;
    session.EndMs = has(3) ? LmDateMs(a[3]) : 0;
    if (session.StartMs && session.EndMs && session.StartMs > session.EndMs) {
        PlsqlRaise(1282, QStringLiteral("date range specified is invalid"));
    }
    session.Options = options;
    session.Dictionary = TLogMinerDictionary();
    const QString dictionaryFile = has(4) ? PkgText(a[4]) : QString();
    if (!dictionaryFile.isEmpty()) {
        QFile file(dictionaryFile);
        TLogMinerDictionary dictionary;
        if (!file.open(QIODevice::ReadOnly) || !dictionary.FromFlatFile(file.readAll())) {
            PlsqlRaise(1284, QStringLiteral("file %1 cannot be opened").arg(dictionaryFile));
        }
        if (dictionary.DbId != session.Logs.front().Header.DbId) {
            PlsqlRaise(1295, QStringLiteral("DB_ID mismatch between dictionary %1 and logfiles").arg(dictionaryFile));
        }
        session.Dictionary = std::move(dictionary);
    } else if (options & lmoDictFromOnlineCatalog) {
        session.Dictionary = TLogMinerDictionary::FromCatalog(s.Conn);
        session.Dictionary.DbId = RedoDatabaseId();
    }
    session.Started = true;
    LmStore(s, std::move(session));
    return TPlValue();
}

// The folder of BUILD's location: a directory object named so, or the folder of one, on which
// the user holds WRITE.
QString LmBuildFolder(TSessionImpl &s, const QString &location)
{
    if (location.isEmpty()) {
        PlsqlRaise(1302, QStringLiteral("dictionary build options missing or incorrect"));
    }
    if (!location.contains(QLatin1Char('/')) && !location.contains(QLatin1Char('\\'))) {
        try {
            return DirectoryFolder(s, location.toUpper(), true);
        } catch (const EEngineError &e) {
            if (e.Code() != 29280) {
                PlsqlRaise(1336, QStringLiteral("specified dictionary file cannot be opened"));
            }
        }
    }
    // a path: the directory objects that name that folder
    const QString wanted = QDir::cleanPath(location);
    TSqlStmt find(s.Conn, QStringLiteral("SELECT o.object_name, d.directory_path FROM brv_objects o JOIN brv_directories d "
                                         "ON d.obj_id = o.obj_id WHERE o.owner = 'SYS'"));
    QStringList candidates;
    while (find.Step()) {
        if (QDir::cleanPath(find.Text(1)) == wanted) {
            candidates << find.Text(0);
        }
    }
    find.Reset();
    for (const QString &name : candidates) {
        try {
            return DirectoryFolder(s, name, true);
        } catch (const EEngineError &) {
            // another directory object of the same folder may be granted
        }
    }
    PlsqlRaise(1336, QStringLiteral("specified dictionary file cannot be opened"));
}

TPlValue LmBuild(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &given)
{
    TSessionImpl &s = PkgSession(ctx);
    const auto has = [&](size_t i) { return i < given.size() && given[i] && !a[i].IsNull(); };
    const qint64 options = has(2) ? PkInt(a[2]).value_or(1) : 1;
    if (options != 1) {
        // STORE_IN_REDO_LOGS: the journal keeps no dictionary
        PlsqlRaise(1302, QStringLiteral("dictionary build options missing or incorrect"));
    }
    const QString fileName = has(0) ? PkgText(a[0]) : QString();
    const QString location = has(1) ? PkgText(a[1]) : QString();
    if (fileName.isEmpty()) {
        PlsqlRaise(1302, QStringLiteral("dictionary build options missing or incorrect"));
    }
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String("..") ||
        fileName == QLatin1String(".")) {
        PlsqlRaise(1336, QStringLiteral("specified dictionary file cannot be opened"));
    }
    const QString folder = LmBuildFolder(s, location);
    QString path;
    try {
        path = DirectoryFile(folder, fileName);
    } catch (const EEngineError &) {
        PlsqlRaise(1336, QStringLiteral("specified dictionary file cannot be opened"));
    }
    TLogMinerDictionary dictionary = TLogMinerDictionary::FromCatalog(s.Conn);
    dictionary.DbId = RedoDatabaseId();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(dictionary.ToFlatFile()) < 0 || !out.commit()) {
        PlsqlRaise(1336, QStringLiteral("specified dictionary file cannot be opened"));
    }
    return TPlValue();
}

} // namespace

void PlsqlRegisterDbmsLogmnr()
{
    for (const auto &[name, value] :
         {std::pair{"NEW", int(lmaNew)}, {"REMOVEFILE", int(lmaRemoveFile)}, {"ADDFILE", int(lmaAddFile)},
          {"NO_DICT_RESET_ONSELECT", int(lmoNoDictResetOnSelect)}, {"COMMITTED_DATA_ONLY", int(lmoCommittedDataOnly)},
          {"SKIP_CORRUPTION", int(lmoSkipCorruption)}, {"DDL_DICT_TRACKING", int(lmoDdlDictTracking)},
          {"DICT_FROM_ONLINE_CATALOG", int(lmoDictFromOnlineCatalog)}, {"DICT_FROM_REDO_LOGS", int(lmoDictFromRedoLogs)},
          {"NO_SQL_DELIMITER", int(lmoNoSqlDelimiter)}, {"PRINT_PRETTY_SQL", int(lmoPrintPrettySql)},
          {"CONTINUOUS_MINE", int(lmoContinuousMine)}, {"NO_ROWID_IN_STMT", int(lmoNoRowidInStmt)},
          {"STRING_LITERALS_IN_STMT", int(lmoStringLiteralsInStmt)}}) {
        PlsqlDefineBuiltinConstant(kLogmnr, name, TPlValue::Int(value));
    }
    PlsqlDefineBuiltin(kLogmnr, "ADD_LOGFILE(LOGFILENAME VARCHAR2, OPTIONS BINARY_INTEGER :=)", LmAddLogfile);
    PlsqlDefineBuiltin(kLogmnr, "REMOVE_LOGFILE(LOGFILENAME VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TPkgArgs args{a[0], TPlValue::Int(lmaRemoveFile)};
                           return LmAddLogfile(ctx, args, {true, true});
                       });
    PlsqlDefineBuiltin(kLogmnr,
                       "START_LOGMNR(STARTSCN NUMBER :=, ENDSCN NUMBER :=, STARTTIME DATE :=, ENDTIME DATE :=, "
                       "DICTFILENAME VARCHAR2 :=, OPTIONS BINARY_INTEGER :=)",
                       LmStart);
    PlsqlDefineBuiltin(kLogmnr, "END_LOGMNR", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        TSessionImpl &s = PkgSession(ctx);
        if (!s.LogMiner) {
            PlsqlRaise(1307, QStringLiteral("no LogMiner session is currently active"));
        }
        s.LogMiner.reset();
        return TPlValue();
    });

    PlsqlDefineBuiltinConstant(kLogmnrD, "STORE_IN_FLAT_FILE", TPlValue::Int(1));
    PlsqlDefineBuiltinConstant(kLogmnrD, "STORE_IN_REDO_LOGS", TPlValue::Int(2));
    PlsqlDefineBuiltinConstant(kLogmnrD, "MARK_SAFE_MINE_POINT", TPlValue::Int(8));
    PlsqlDefineBuiltin(kLogmnrD, "BUILD(DICTIONARY_FILENAME VARCHAR2 :=, DICTIONARY_LOCATION VARCHAR2 :=, OPTIONS NUMBER :=)",
                       LmBuild);
}

} // namespace engine
