// DBMS_JOB: the job queue. A job is a row of brv_jobs written in the caller's transaction, so
// other sessions and the job runner see it only after COMMIT. The runner (session/JobRunner.h)
// starts a due job in a session of its own logged on as the job's owner; RUN runs it at once in
// the caller's session. A run wraps WHAT in the block Oracle wraps it in (job, next_date and
// broken visible to it), evaluates INTERVAL as a date expression when the run starts, and
// afterwards records the dates, the time taken and the failures: a failed run is tried again
// after 1, 2, 4 ... minutes (never later than the interval gives) and the sixteenth failure in a
// row marks the job broken. A job whose next date is null after a successful run is removed.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/plsql/PlsqlStored.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/JobRunner.h"
#include "engine/storage/SqliteUtil.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <sqlite3.h>

namespace engine {

namespace {

const char *const kJobPackage = "DBMS_JOB";
// The next date of a job that is not to run (broken, or given no date), as Oracle shows it.
const char *const kJobNever = "4000-01-01 00:00:00";
constexpr int kJobBrokenAfter = 16;
const char *const kDateFormat = "yyyy-MM-dd HH:mm:ss";

[[noreturn]] void JobNotInQueue(qint64 job)
{
    PlsqlRaise(23421, QStringLiteral("job number %1 is not a job in the job queue").arg(job));
}

qint64 JobNumber(const TPlValue &v)
{
    const std::optional<qint64> n = PkInt(v);
    if (!n) {
        PlsqlRaise(23421, QStringLiteral("job number  is not a job in the job queue"));
    }
    return *n;
}

// Runs a one-column query in the session and gives its value.
QVariant JobScalar(TSession &session, const QString &sql, const QVariantList &binds = {})
{
    std::unique_ptr<TStatement> st = session.Prepare(sql);
    for (int i = 0; i < binds.size(); ++i) {
        st->Bind(i + 1, binds[i]);
    }
    st->Execute();
    const QVariant v = st->Next() ? st->Value(0) : QVariant();
    st->Close();
    return v;
}

QString JobDateText(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        return QString();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().toString(QString::fromLatin1(kDateFormat));
    }
    return v.toString().left(19);
}

// The database clock's date now, in the session's terms.
QString JobNow(TSession &session)
{
    return JobDateText(JobScalar(session, QStringLiteral("SELECT SYSDATE FROM dual")));
}

// A DATE argument as the engine's DATE text; empty for NULL.
QString JobDateArg(TSession &session, const TPlValue &v)
{
    if (v.IsNull()) {
        return QString();
    }
    if (v.Kind == TPlValue::vkDate) {
        return v.S.left(19);
    }
    return JobDateText(JobScalar(session, QStringLiteral("SELECT CAST(:1 AS DATE) FROM dual"), {PkgText(v)}));
}

// The date INTERVAL gives now: empty for null ('null' or an expression that is null);
// ORA-23319 when it is no date expression.
QString JobEvalInterval(TSession &session, const QString &interval)
{
    const QString text = interval.trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        return QString();
    }
    std::unique_ptr<TStatement> st;
    try {
        st = session.Prepare(QStringLiteral("SELECT %1 FROM dual").arg(text));
    } catch (const EEngineError &) {
        PlsqlRaise(23319, QStringLiteral("parameter value \"%1\" is not appropriate").arg(interval));
    }
    const QString type = st->Columns().size() == 1 ? st->Columns()[0].TypeName : QString();
    if (type != QLatin1String("DATE") && !type.startsWith(QLatin1String("TIMESTAMP")) && !type.isEmpty()) {
        PlsqlRaise(23319, QStringLiteral("parameter value \"%1\" is not appropriate").arg(interval));
    }
    st->Execute();
    const QVariant v = st->Next() ? st->Value(0) : QVariant();
    st->Close();
    return JobDateText(v);
}

// Checks WHAT the way a run wraps it (Oracle parses it at submit unless no_parse is given).
QString JobBlock(const QString &what)
{
    return QStringLiteral("DECLARE job BINARY_INTEGER := :job; next_date DATE := TO_DATE(:mydate, 'YYYY-MM-DD HH24:MI:SS'); "
                          "broken BOOLEAN := FALSE; BEGIN %1\n:mydate := TO_CHAR(next_date, 'YYYY-MM-DD HH24:MI:SS'); "
                          "IF broken THEN :b := 1; ELSE :b := 0; END IF; END;")
        .arg(what);
}

void JobCheckWhat(TSession &session, const QString &what)
{
    if (what.trimmed().isEmpty()) {
        PlsqlRaise(23319, QStringLiteral("parameter value \"\" is not appropriate"));
    }
    QString error;
    if (!TPlsqlProgram::Compile(JobBlock(what), &error, PlsqlSessionResolver(*session.Impl()))) {
        PlsqlRaise(6550, error.startsWith(QLatin1String("ORA-06550")) ? error.mid(11) : error);
    }
}

QString JobNlsEnv(TSessionImpl &s)
{
    const auto &n = s.Context.Nls;
    return QStringLiteral("NLS_LANGUAGE='%1' NLS_TERRITORY='%2' NLS_CURRENCY='%3' NLS_ISO_CURRENCY='%4' "
                          "NLS_NUMERIC_CHARACTERS='%5' NLS_DATE_FORMAT='%6' NLS_DATE_LANGUAGE='%7' NLS_SORT='%8'")
        .arg(n.Language, n.Territory, n.Currency, n.IsoCurrency, n.NumericCharacters, n.DateFormat, n.DateLanguage,
             n.Sort);
}

// The caller's own job (ORA-23421 for any other number); the write lock is taken.
void JobMine(TSessionImpl &s, qint64 job)
{
    s.BeginWrite();
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_jobs WHERE job = ? AND log_user = ?"), {job, s.User})
             .isValid()) {
        JobNotInQueue(job);
    }
}

void JobUpdate(TSessionImpl &s, qint64 job, const QString &set, const QVariantList &values)
{
    JobMine(s, job);
    TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_jobs SET %1 WHERE job = ?").arg(set));
    upd.BindAll(values);
    upd.Bind(int(values.size()) + 1, job);
    upd.Run();
    s.JobsWritten = true;
}

qint64 JobSubmit(TPlsqlRunContext &ctx, std::optional<qint64> number, const TPlValue &whatValue,
                 const TPlValue &nextValue, bool nextGiven, const TPlValue &intervalValue, bool intervalGiven,
                 bool noParse, qint64 instance)
{
    TSessionImpl &s = PkgSession(ctx);
    TSession &session = *ctx.Session;
    const QString what = PkgText(whatValue);
    const QString interval = intervalGiven && !intervalValue.IsNull() ? PkgText(intervalValue) : QStringLiteral("null");
    if (!noParse) {
        JobCheckWhat(session, what);
    }
    JobEvalInterval(session, interval);
    QString next = nextGiven ? JobDateArg(session, nextValue) : JobNow(session);
    if (next.isEmpty()) {
        next = QString::fromLatin1(kJobNever);
    }
    s.BeginWrite();
    qint64 job = 0;
    if (number) {
        job = *number;
        if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_jobs WHERE job = ?"), {job}).isValid()) {
            PlsqlRaise(1, QStringLiteral("unique constraint (SYS.I_JOB_JOB) violated"));
        }
    } else {
        const qint64 last = SqlScalar(s.Conn, QStringLiteral("SELECT value FROM brv_meta WHERE key = 'job_sequence'")).toLongLong();
        const qint64 top = SqlScalar(s.Conn, QStringLiteral("SELECT max(job) FROM brv_jobs")).toLongLong();
        job = std::max(last, top) + 1;
        SqlExec(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_meta(key, value) VALUES('job_sequence', %1)").arg(job));
    }
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_jobs(job, log_user, priv_user, schema_user, next_date, interval, "
                                        "failures, what, nls_env, instance) VALUES(?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"));
    ins.BindAll({job, s.User, s.User, s.Schema, next, interval, what, JobNlsEnv(s), instance});
    ins.Run();
    s.JobsWritten = true;
    return job;
}

// What a job row holds for a run.
struct TJobRow {
    qint64 Job = 0;
    QString LogUser, SchemaUser, What, Interval, NextDate, Broken;
    qint64 Failures = 0;
};

std::optional<TJobRow> JobRead(sqlite3 *db, qint64 job)
{
    TSqlStmt q(db, QStringLiteral("SELECT job, log_user, schema_user, what, interval, next_date, broken, coalesce(failures, 0) "
                                  "FROM brv_jobs WHERE job = ?"));
    q.Bind(1, job);
    if (!q.Step()) {
        return std::nullopt;
    }
    TJobRow r;
    r.Job = q.Int(0);
    r.LogUser = q.Text(1);
    r.SchemaUser = q.Text(2);
    r.What = q.Text(3);
    r.Interval = q.Text(4);
    r.NextDate = q.Text(5);
    r.Broken = q.Text(6);
    r.Failures = q.Int(7);
    return r;
}

// The retry date after the given number of failures in a row: 1, 2, 4 ... minutes on, but never
// later than what the interval gives.
QString JobRetryDate(const QString &start, qint64 failures, const QString &byInterval)
{
    const qint64 minutes = qint64(1) << std::min<qint64>(failures - 1, 20);
    QString retry = QDateTime::fromString(start, QString::fromLatin1(kDateFormat))
                        .addSecs(minutes * 60)
                        .toString(QString::fromLatin1(kDateFormat));
    if (!byInterval.isEmpty() && byInterval < retry) {
        retry = byInterval;
    }
    return retry;
}

struct TJobOutcome {
    bool Ok = true;
    EEngineError Error{0, QString()};
};

// Runs a job in session: the runner's job session (background) or the caller's (RUN). The
// caller's session has committed before. Returns the run's failure, if any.
TJobOutcome JobRun(TSession &session, qint64 job, bool background)
{
    TSessionImpl &s = *session.Impl();
    TJobOutcome outcome;
    s.BeginWrite();
    std::optional<TJobRow> row = JobRead(s.Conn, job);
    if (!row) {
        s.Rollback();
        if (background) {
            return outcome;
        }
        JobNotInQueue(job);
    }
    const QString start = JobNow(session);
    if (background && (row->Broken == QLatin1String("Y") || row->NextDate > start)) {
        // changed since the runner looked: nothing due any more
        s.Rollback();
        return outcome;
    }
    TSqlStmt mark(s.Conn, QStringLiteral("UPDATE brv_jobs SET this_date = ?, this_sid = ? WHERE job = ?"));
    mark.BindAll({start, session.SessionId(), job});
    mark.Run();
    s.Commit();

    QElapsedTimer timer;
    timer.start();
    QString next;
    bool broken = false;
    try {
        if (background && !row->SchemaUser.isEmpty() && row->SchemaUser != s.Schema) {
            session.Execute(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = %1").arg(SqlIdent(row->SchemaUser)));
        }
        next = JobEvalInterval(session, row->Interval);
        std::unique_ptr<TStatement> st = session.Prepare(JobBlock(row->What));
        st->Bind(QStringLiteral("JOB"), QVariant(job));
        TBindValue date;
        date.Value = next.isEmpty() ? QVariant() : QVariant(next);
        date.IsOut = true;
        date.Size = 30;
        st->Bind(QStringLiteral("MYDATE"), date);
        TBindValue flag;
        flag.IsOut = true;
        st->Bind(QStringLiteral("B"), flag);
        st->Execute();
        const QVariant nextOut = st->BindValue(QStringLiteral("MYDATE")).Value;
        next = nextOut.isNull() ? QString() : nextOut.toString().left(19);
        broken = st->BindValue(QStringLiteral("B")).Value.toLongLong() == 1;
        s.Commit();
    } catch (const EEngineError &e) {
        s.Rollback();
        outcome.Ok = false;
        outcome.Error = e;
    } catch (const EPlRaise &e) {
        s.Rollback();
        outcome.Ok = false;
        outcome.Error = EEngineError(TEngineError{e.Code, e.Message, -1});
    } catch (const std::exception &e) {
        s.Rollback();
        outcome.Ok = false;
        outcome.Error = EEngineError(600, QStringLiteral("internal error code, arguments: [%1]").arg(QString::fromUtf8(e.what())));
    }
    const double seconds = double(timer.elapsed()) / 1000.0;

    // the bookkeeping: the job may have been changed or removed while it ran
    s.BeginWrite();
    try {
        row = JobRead(s.Conn, job);
        if (row) {
            if (outcome.Ok && next.isEmpty() && !broken) {
                TSqlStmt(s.Conn, QStringLiteral("DELETE FROM brv_jobs WHERE job = ?")).Bind(1, job).Run();
            } else if (outcome.Ok) {
                TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_jobs SET last_date = ?, this_date = NULL, this_sid = NULL, "
                                                    "next_date = ?, total_time = total_time + ?, failures = 0, broken = ? "
                                                    "WHERE job = ?"));
                upd.BindAll({start, broken ? QString::fromLatin1(kJobNever) : next, seconds,
                             broken ? QStringLiteral("Y") : QStringLiteral("N"), job});
                upd.Run();
            } else {
                const qint64 failures = row->Failures + 1;
                const bool nowBroken = failures >= kJobBrokenAfter;
                QString retry;
                if (!nowBroken) {
                    QString byInterval;
                    try {
                        byInterval = JobEvalInterval(session, row->Interval);
                    } catch (const EEngineError &) {
                    } catch (const EPlRaise &) {
                    }
                    retry = JobRetryDate(start, failures, byInterval);
                }
                TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_jobs SET this_date = NULL, this_sid = NULL, next_date = ?, "
                                                    "total_time = total_time + ?, failures = ?, broken = ? WHERE job = ?"));
                upd.BindAll({nowBroken ? QString::fromLatin1(kJobNever) : retry, seconds, failures,
                             nowBroken ? QStringLiteral("Y") : row->Broken, job});
                upd.Run();
            }
        }
        s.JobsWritten = true;
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
    return outcome;
}

// The DBMS_JOB queue as a source of the job runner.
class TDbmsJobSource : public TJobSource {
public:
    QString Name() const override { return QString::fromLatin1(kJobPackage); }

    std::vector<TDueJob> Pending(sqlite3 *db) override
    {
        std::vector<TDueJob> jobs;
        if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'brv_jobs'")).isValid()) {
            return jobs;
        }
        TSqlStmt q(db, QStringLiteral("SELECT job, log_user, next_date FROM brv_jobs WHERE broken = 'N' AND next_date < ?"));
        q.Bind(1, QString::fromLatin1(kJobNever));
        while (q.Step()) {
            TDueJob j;
            j.Id = q.Int(0);
            j.Owner = q.Text(1);
            const QDateTime due = QDateTime::fromString(q.Text(2), QString::fromLatin1(kDateFormat));
            if (!due.isValid()) {
                continue;
            }
            j.DueMs = due.toMSecsSinceEpoch();
            // DBMS_JOB jobs run as scheduler jobs named DBMS_JOB$_n
            j.Module = QStringLiteral("DBMS_SCHEDULER");
            j.Action = QStringLiteral("DBMS_JOB$_%1").arg(j.Id);
            jobs.push_back(std::move(j));
        }
        return jobs;
    }

    void Run(TSession &session, const TDueJob &job) override { JobRun(session, job.Id, true); }
};

} // namespace

void PlsqlRegisterDbmsJob()
{
    RegisterJobSource(std::make_shared<TDbmsJobSource>());
    PlsqlAddBuiltinConstant(QString::fromLatin1(kJobPackage), QStringLiteral("ANY_INSTANCE"), TPlValue::Int(0));

    PkgAdd(kJobPackage, "SUBMIT", false,
           {PkgOut("JOB", pcNumber), PkgIn("WHAT", pcString), PkgIn("NEXT_DATE", pcDate, true),
            PkgIn("INTERVAL", pcString, true), PkgIn("NO_PARSE", pcBool, true), PkgIn("INSTANCE", pcNumber, true),
            PkgIn("FORCE", pcBool, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               a[0] = TPlValue::Int(JobSubmit(ctx, std::nullopt, a[1], a[2], g[2], a[3], g[3],
                                              g[4] && PkgBool(a[4], false), g[5] ? PkInt(a[5]).value_or(0) : 0));
               return TPlValue();
           });
    PkgAdd(kJobPackage, "ISUBMIT", false,
           {PkgIn("JOB", pcNumber), PkgIn("WHAT", pcString), PkgIn("NEXT_DATE", pcDate), PkgIn("INTERVAL", pcString, true),
            PkgIn("NO_PARSE", pcBool, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               JobSubmit(ctx, JobNumber(a[0]), a[1], a[2], true, a[3], g[3], g[4] && PkgBool(a[4], false), 0);
               return TPlValue();
           });
    PkgAdd(kJobPackage, "REMOVE", false, {PkgIn("JOB", pcNumber)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const qint64 job = JobNumber(a[0]);
               JobMine(s, job);
               TSqlStmt(s.Conn, QStringLiteral("DELETE FROM brv_jobs WHERE job = ?")).Bind(1, job).Run();
               s.JobsWritten = true;
               return TPlValue();
           });
    PkgAdd(kJobPackage, "CHANGE", false,
           {PkgIn("JOB", pcNumber), PkgIn("WHAT", pcString), PkgIn("NEXT_DATE", pcDate), PkgIn("INTERVAL", pcString),
            PkgIn("INSTANCE", pcNumber, true), PkgIn("FORCE", pcBool, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               // a NULL argument leaves that part as it is
               TSessionImpl &s = PkgSession(ctx);
               const qint64 job = JobNumber(a[0]);
               JobMine(s, job);
               QStringList set;
               QVariantList values;
               if (!a[1].IsNull()) {
                   JobCheckWhat(*ctx.Session, PkgText(a[1]));
                   set << QStringLiteral("what = ?");
                   values << PkgText(a[1]);
               }
               if (!a[2].IsNull()) {
                   set << QStringLiteral("next_date = ?");
                   values << JobDateArg(*ctx.Session, a[2]);
               }
               if (!a[3].IsNull()) {
                   JobEvalInterval(*ctx.Session, PkgText(a[3]));
                   set << QStringLiteral("interval = ?");
                   values << PkgText(a[3]);
               }
               if (g[4] && !a[4].IsNull()) {
                   set << QStringLiteral("instance = ?");
                   values << PkInt(a[4]).value_or(0);
               }
               if (!set.isEmpty()) {
                   JobUpdate(s, job, set.join(QStringLiteral(", ")), values);
               }
               return TPlValue();
           });
    PkgAdd(kJobPackage, "WHAT", false, {PkgIn("JOB", pcNumber), PkgIn("WHAT", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               const qint64 job = JobNumber(a[0]);
               JobMine(PkgSession(ctx), job);
               JobCheckWhat(*ctx.Session, PkgText(a[1]));
               JobUpdate(PkgSession(ctx), job, QStringLiteral("what = ?"), {PkgText(a[1])});
               return TPlValue();
           });
    PkgAdd(kJobPackage, "NEXT_DATE", false, {PkgIn("JOB", pcNumber), PkgIn("NEXT_DATE", pcDate)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               const qint64 job = JobNumber(a[0]);
               const QString next = JobDateArg(*ctx.Session, a[1]);
               JobUpdate(PkgSession(ctx), job, QStringLiteral("next_date = ?"),
                         {next.isEmpty() ? QString::fromLatin1(kJobNever) : next});
               return TPlValue();
           });
    PkgAdd(kJobPackage, "INTERVAL", false, {PkgIn("JOB", pcNumber), PkgIn("INTERVAL", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               const qint64 job = JobNumber(a[0]);
               JobMine(PkgSession(ctx), job);
               const QString interval = a[1].IsNull() ? QStringLiteral("null") : PkgText(a[1]);
               JobEvalInterval(*ctx.Session, interval);
               JobUpdate(PkgSession(ctx), job, QStringLiteral("interval = ?"), {interval});
               return TPlValue();
           });
    PkgAdd(kJobPackage, "INSTANCE", false,
           {PkgIn("JOB", pcNumber), PkgIn("INSTANCE", pcNumber), PkgIn("FORCE", pcBool, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               JobUpdate(PkgSession(ctx), JobNumber(a[0]), QStringLiteral("instance = ?"), {PkInt(a[1]).value_or(0)});
               return TPlValue();
           });
    PkgAdd(kJobPackage, "BROKEN", false,
           {PkgIn("JOB", pcNumber), PkgIn("BROKEN", pcBool), PkgIn("NEXT_DATE", pcDate, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               const qint64 job = JobNumber(a[0]);
               const bool broken = PkgBool(a[1], false);
               QString next = QString::fromLatin1(kJobNever);
               if (!broken) {
                   next = g[2] ? JobDateArg(*ctx.Session, a[2]) : JobNow(*ctx.Session);
                   if (next.isEmpty()) {
                       next = QString::fromLatin1(kJobNever);
                   }
               }
               // marking a job broken or not broken starts its count of failures again
               JobUpdate(PkgSession(ctx), job, QStringLiteral("broken = ?, next_date = ?, failures = 0"),
                         {broken ? QStringLiteral("Y") : QStringLiteral("N"), next});
               return TPlValue();
           });
    PkgAdd(kJobPackage, "RUN", false, {PkgIn("JOB", pcNumber), PkgIn("FORCE", pcBool, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const qint64 job = JobNumber(a[0]);
               JobMine(s, job);
               s.Commit(); // RUN commits the caller's work first, as Oracle's does
               const TJobOutcome outcome = JobRun(*ctx.Session, job, false);
               if (!outcome.Ok) {
                   PlsqlRaise(12011, QStringLiteral("execution of 1 jobs failed\n") + outcome.Error.Message());
               }
               return TPlValue();
           });
    PkgAdd(kJobPackage, "USER_EXPORT", false, {PkgIn("JOB", pcNumber), PkgInOut("MYCALL", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const qint64 job = JobNumber(a[0]);
               TSqlStmt q(s.Conn, QStringLiteral("SELECT what, next_date, interval FROM brv_jobs WHERE job = ? AND log_user = ?"));
               q.BindAll({job, s.User});
               if (!q.Step()) {
                   JobNotInQueue(job);
               }
               auto quote = [](const QString &t) { return QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
               a[1] = TPlValue::Str(QStringLiteral("dbms_job.isubmit(job=>%1,what=>%2,next_date=>to_date('%3','YYYY-MM-DD:HH24:MI:SS'),"
                                                   "interval=>%4,no_parse=>TRUE);")
                                        .arg(job)
                                        .arg(quote(q.Text(0)), q.Text(1).replace(QLatin1Char(' '), QLatin1Char(':')),
                                             quote(q.Text(2))));
               return TPlValue();
           });
}

} // namespace engine
