// DBMS_SCHEDULER: jobs, programs, schedules, chains, windows, window groups, job classes and
// groups as catalogue objects (storage/SchedulerCatalog.h), the calendar language
// (SchedulerCalendar.h), and job runs. Every call that changes an object commits, as Oracle's do.
// What has nothing to run it here is stored and shown but refused when it would run: EXECUTABLE
// and EXTERNAL_SCRIPT jobs (no job agent), chains (their rules are checked for the steps they
// name, never evaluated) and event-based jobs (nothing is enqueued).

#include "engine/plsql/PlsqlPkgDbmsScheduler.h"

#include "engine/plsql/PlsqlPkgCommon.h"
#include "engine/plsql/SchedulerCalendar.h"
#include "engine/session/JobRunner.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace engine {

namespace {

const char *const kSch = "DBMS_SCHEDULER";

// ---- arguments by name

struct TSchArgs {
    QHash<QString, TPlValue> V;
    QSet<QString> Given;
    TPlValue Get(const char *name) const { return V.value(QString::fromLatin1(name)); }
    QString Text(const char *name) const { return PkgText(Get(name)); }
    bool Bool(const char *name, bool otherwise) const { return PkgBool(Get(name), otherwise); }
    bool Has(const char *name) const { return Given.contains(QString::fromLatin1(name)); }
};

using TSchFn = std::function<TPlValue(TPlsqlRunContext &, TSchArgs &)>;

void SchDefine(const char *header, TSchFn fn)
{
    const QString h = QString::fromLatin1(header);
    QStringList names;
    const int open = int(h.indexOf(QLatin1Char('(')));
    if (open > 0) {
        const QString inner = h.mid(open + 1, h.lastIndexOf(QLatin1Char(')')) - open - 1);
        for (const QString &p : inner.split(QStringLiteral(", "))) {
            names << p.section(QLatin1Char(' '), 0, 0);
        }
    }
    PlsqlDefineBuiltin(kSch, header, [names, fn](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &given) {
        TSchArgs args;
        for (int i = 0; i < names.size() && size_t(i) < a.size(); ++i) {
            args.V.insert(names[i], a[size_t(i)]);
            if (size_t(i) < given.size() && given[size_t(i)]) {
                args.Given.insert(names[i]);
            }
        }
        const TPlValue result = fn(ctx, args);
        for (int i = 0; i < names.size() && size_t(i) < a.size(); ++i) {
            a[size_t(i)] = args.V.value(names[i]);
        }
        return result;
    });
}

// ---- names, privileges, dates

struct TSchName {
    QString Owner;
    QString Name;
};

[[noreturn]] void SchInvalidName(const QString &text)
{
    PlsqlRaise(27452, QStringLiteral("\"%1\" is an invalid name for a database object.").arg(text));
}

QString SchNamePart(const QString &part, const QString &whole)
{
    const QString t = part.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        const QString inner = t.mid(1, t.size() - 2);
        if (inner.isEmpty() || inner.contains(QLatin1Char('"')) || inner.size() > 128) {
            SchInvalidName(whole);
        }
        return inner;
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,127}$"));
    if (!plain.match(t).hasMatch()) {
        SchInvalidName(whole);
    }
    return t.toUpper();
}

// "name" or "schema.name", quoted or not, as Oracle reads them.
TSchName SchParseName(TSessionImpl &s, const QString &text, const QString &defaultOwner = {})
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        SchInvalidName(text);
    }
    int dot = -1;
    bool quoted = false;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (t[i] == QLatin1Char('.') && !quoted) {
            if (dot >= 0) {
                SchInvalidName(text);
            }
            dot = i;
        }
    }
    if (dot < 0) {
        return {defaultOwner.isEmpty() ? s.Schema : defaultOwner, SchNamePart(t, text)};
    }
    return {SchNamePart(t.left(dot), text), SchNamePart(t.mid(dot + 1), text)};
}

QStringList SchNameList(const QString &text)
{
    QStringList items;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        }
        if (c == QLatin1Char(',') && !quoted) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    items << current;
    QStringList result;
    for (const QString &i : items) {
        if (!i.trimmed().isEmpty()) {
            result << i.trimmed();
        }
    }
    return result;
}

[[noreturn]] void SchNoPrivilege()
{
    PlsqlRaise(27486, QStringLiteral("insufficient privileges"));
}

bool SchSysOwned(const QString &kind)
{
    return kind == QLatin1String("WINDOW") || kind == QLatin1String("JOB CLASS") || kind == QLatin1String("WINDOW GROUP");
}

// May the session create (or change) an object of this kind in this schema?
void SchCheckPrivilege(TSessionImpl &s, const QString &kind, const QString &owner)
{
    if (SchSysOwned(kind)) {
        if (!s.HasSystemPrivilege(QStringLiteral("MANAGE SCHEDULER"))) {
            SchNoPrivilege();
        }
        return;
    }
    if (owner == s.User) {
        if (!s.HasSystemPrivilege(QStringLiteral("CREATE JOB")) && !s.HasSystemPrivilege(QStringLiteral("CREATE ANY JOB"))) {
            SchNoPrivilege();
        }
        return;
    }
    if (!s.HasSystemPrivilege(QStringLiteral("CREATE ANY JOB"))) {
        SchNoPrivilege();
    }
    if (!TCatalog(s.Conn).UserExists(owner)) {
        PlsqlRaise(1435, QStringLiteral("user does not exist"));
    }
}

QString SchQueryText(TPlsqlRunContext &ctx, const QString &sql, const QVariantList &binds = {})
{
    if (!ctx.Session) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    std::unique_ptr<TStatement> st = ctx.Session->Prepare(sql);
    for (int i = 0; i < binds.size(); ++i) {
        st->Bind(i + 1, binds[i]);
    }
    st->Execute();
    if (!st->Next()) {
        return {};
    }
    return st->Row().value(0).toString();
}

const char *const kSchTsFormat = "YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM";

TOraDateTime SchNow(TPlsqlRunContext &ctx)
{
    TOraDateTime now;
    if (!TOraDateTime::Decode(SchQueryText(ctx, QStringLiteral("SELECT TO_CHAR(SYSTIMESTAMP, '%1') FROM DUAL")
                                                     .arg(QLatin1String(kSchTsFormat))),
                              now)) {
        now = TOraDateTime::Now(false);
    }
    return now;
}

// A date argument as a TIMESTAMP WITH TIME ZONE (a DATE takes the time zone of SYSTIMESTAMP).
std::optional<TOraDateTime> SchDate(TPlsqlRunContext &ctx, const TPlValue &v)
{
    if (v.IsNull()) {
        return std::nullopt;
    }
    TOraDateTime t;
    const QString text = PkText(v).trimmed();
    if (!TOraDateTime::Decode(text, t)) {
        const QString converted = SchQueryText(
            ctx, QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ(:1), '%1') FROM DUAL").arg(QLatin1String(kSchTsFormat)), {text});
        if (!TOraDateTime::Decode(converted, t)) {
            PlsqlRaise(1858, QStringLiteral("a non-numeric character was found where a numeric was expected"));
        }
    }
    if (!t.HasTimeZone) {
        const TOraDateTime now = SchNow(ctx);
        t.HasTimeZone = true;
        t.TzMinutes = now.TzMinutes;
    }
    return t;
}

QVariant SchStore(const std::optional<TOraDateTime> &t)
{
    return t ? QVariant(t->EncodeTimestampTZ()) : QVariant();
}

std::optional<TOraDateTime> SchLoad(const QVariant &v)
{
    TOraDateTime t;
    if (v.isNull() || !TOraDateTime::Decode(v.toString(), t)) {
        return std::nullopt;
    }
    return t;
}

QVariant SchInterval(const TPlValue &v)
{
    if (v.IsNull()) {
        return {};
    }
    TOraIntervalDS i;
    const QString text = PkText(v).trimmed();
    if (TOraIntervalDS::Decode(text, i)) {
        return i.Encode();
    }
    try {
        return ParseDSInterval(text).Encode();
    } catch (const std::exception &) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute DURATION").arg(text));
    }
}

QVariant SchText(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString SchBoolText(bool b)
{
    return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Runs work as one transaction of its own, as Oracle's scheduler calls commit.
template <typename F>
void SchWrite(TSessionImpl &s, F &&work)
{
    if (s.InTransaction) {
        s.Commit();
    }
    s.BeginWrite(true);
    try {
        work();
        s.JobsWritten = true; // the runner looks at the jobs again at the commit
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
}

// ---- objects

struct TSchObject {
    long long Id = 0;
    QString Owner;
    QString Name;
    QString Kind;
};

std::optional<TSchObject> SchFind(TSessionImpl &s, const TSchName &n, const QStringList &kinds = {})
{
    TSqlStmt q(s.Conn, QStringLiteral("SELECT o.obj_id, o.object_type FROM brv_objects o JOIN brv_sched_objects j ON "
                                      "j.obj_id = o.obj_id WHERE o.owner = ? AND o.object_name = ?"));
    q.Bind(1, n.Owner).Bind(2, n.Name);
    while (q.Step()) {
        const QString kind = q.Text(1);
        if (kinds.isEmpty() || kinds.contains(kind)) {
            return TSchObject{q.Int(0), n.Owner, n.Name, kind};
        }
    }
    return std::nullopt;
}

QString SchKindWord(const QString &kind)
{
    if (kind == QLatin1String("SCHEDULER GROUP")) {
        return QStringLiteral("group");
    }
    return kind.toLower();
}

[[noreturn]] void SchUnknown(const QString &, const TSchName &n)
{
    PlsqlRaise(27476, QStringLiteral("\"%1\".\"%2\" does not exist").arg(n.Owner, n.Name));
}

QVariant SchGet(TSessionImpl &s, long long id, const QString &column);

// The object named, of one of the kinds given; ORA-27476 when there is none.
TSchObject SchNeed(TSessionImpl &s, const QString &text, const QStringList &kinds, const QString &defaultOwner = {})
{
    const TSchName n = SchParseName(s, text, defaultOwner);
    const std::optional<TSchObject> o = SchFind(s, n, kinds);
    if (!o) {
        SchUnknown(QString(), n);
    }
    // A window group is stored as a scheduler group: its own kind tells that SYS holds it.
    const bool sysOwned = SchSysOwned(o->Kind) ||
                          (o->Kind == QLatin1String("SCHEDULER GROUP") &&
                           SchGet(s, o->Id, QStringLiteral("kind")).toString() == QLatin1String("WINDOW GROUP"));
    if (!sysOwned && o->Owner != s.User && !s.HasSystemPrivilege(QStringLiteral("CREATE ANY JOB"))) {
        SchUnknown(QString(), n); // another user's object without the privilege is not seen
    }
    return *o;
}

long long SchCreateObject(TSessionImpl &s, const TSchName &n, const QString &kind)
{
    SchCheckPrivilege(s, kind == QLatin1String("WINDOW GROUP") ? QStringLiteral("WINDOW GROUP") : kind, n.Owner);
    if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type NOT IN "
                                         "('INDEX', 'TRIGGER', 'PACKAGE BODY', 'TYPE BODY', 'LOB', 'CONSTRAINT')"),
                  {n.Owner, n.Name})
            .isValid()) {
        PlsqlRaise(27477, QStringLiteral("\"%1\".\"%2\" already exists").arg(n.Owner, n.Name));
    }
    TCatalog cat(s.Conn);
    const QString objectType = kind == QLatin1String("WINDOW GROUP") || kind == QLatin1String("GROUP")
                                   ? QStringLiteral("SCHEDULER GROUP")
                                   : kind;
    const long long id = cat.AddObject(n.Owner, n.Name, objectType, QString());
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_sched_objects(obj_id, kind, job_creator) VALUES(?, ?, ?)"));
    ins.Bind(1, id).Bind(2, kind).Bind(3, s.User).Run();
    return id;
}

void SchSet(TSessionImpl &s, long long id, const QString &column, const QVariant &value)
{
    TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET %1 = ? WHERE obj_id = ?").arg(column));
    upd.Bind(1, value).Bind(2, id).Run();
    TSqlStmt ddl(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = ? WHERE obj_id = ?"));
    ddl.Bind(1, TCatalog::Now()).Bind(2, id).Run();
}

QVariant SchGet(TSessionImpl &s, long long id, const QString &column)
{
    return SqlScalar(s.Conn, QStringLiteral("SELECT %1 FROM brv_sched_objects WHERE obj_id = ?").arg(column), {id});
}

// ---- repeat intervals

// Checks a repeat interval at creation: a calendar string must parse, a PL/SQL expression must
// give a date.
void SchCheckRepeat(TPlsqlRunContext &ctx, const QString &repeat)
{
    if (repeat.trimmed().isEmpty()) {
        return;
    }
    if (IsCalendarString(repeat)) {
        try {
            ParseCalendarString(repeat);
        } catch (const EEngineError &e) {
            PlsqlRaise(e.Code(), e.Message());
        }
        return;
    }
    try {
        SchQueryText(ctx, QStringLiteral("SELECT TO_CHAR(CAST((%1) AS TIMESTAMP WITH TIME ZONE), '%2') FROM DUAL")
                              .arg(repeat, QLatin1String(kSchTsFormat)));
    } catch (const EEngineError &) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute REPEAT_INTERVAL").arg(repeat));
    }
}

struct TSchSchedule {
    std::optional<TOraDateTime> Start, End;
    QString Repeat;
    bool Event = false;
};

TSchSchedule SchScheduleOf(TSessionImpl &s, long long id)
{
    TSqlStmt q(s.Conn, QStringLiteral("SELECT start_date, repeat_interval, end_date, schedule_owner, schedule_name, "
                                      "event_queue_name FROM brv_sched_objects WHERE obj_id = ?"));
    q.Bind(1, id);
    TSchSchedule result;
    if (!q.Step()) {
        return result;
    }
    result.Start = SchLoad(q.Value(0));
    result.Repeat = q.Text(1);
    result.End = SchLoad(q.Value(2));
    result.Event = !q.Value(5).isNull();
    if (!q.Value(4).isNull()) {
        const QString owner = q.Text(3);
        const QString name = q.Text(4);
        q.Reset();
        TSqlStmt named(s.Conn, QStringLiteral("SELECT j.start_date, j.repeat_interval, j.end_date, j.event_queue_name FROM "
                                              "brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id WHERE o.owner = ? "
                                              "AND o.object_name = ? AND o.object_type IN ('SCHEDULE', 'WINDOW')"));
        named.Bind(1, owner).Bind(2, name);
        if (named.Step()) {
            result.Start = SchLoad(named.Value(0));
            result.Repeat = named.Text(1);
            result.End = SchLoad(named.Value(2));
            result.Event = !named.Value(3).isNull();
        }
    }
    return result;
}

// The next date of a schedule after `after` (or its first date when nothing ran yet).
std::optional<TOraDateTime> SchNextDate(TPlsqlRunContext &ctx, const TSchSchedule &sch, const TOraDateTime &now,
                                        const std::optional<TOraDateTime> &after)
{
    if (sch.Event) {
        return std::nullopt;
    }
    const TOraDateTime start = sch.Start ? *sch.Start : now;
    std::optional<TOraDateTime> next;
    if (sch.Repeat.trimmed().isEmpty()) {
        if (after) {
            return std::nullopt;
        }
        next = start;
    } else if (IsCalendarString(sch.Repeat)) {
        TCalendarRule rule;
        try {
            rule = ParseCalendarString(sch.Repeat);
        } catch (const EEngineError &e) {
            PlsqlRaise(e.Code(), e.Message());
        }
        if (after) {
            next = CalendarNextDate(rule, start, after);
        } else {
            // the first date on or after the later of the start date and now
            const TOraDateTime from = now.ToUtc().EpochSeconds() > start.ToUtc().EpochSeconds() ? now : start;
            const TOraDateTime before =
                TOraDateTime::FromEpochSeconds(from.ToUtc().EpochSeconds() - 1).WithOffsetFromUtc(from.TzMinutes, from.TzRegion);
            next = CalendarNextDate(rule, start, before);
        }
    } else if (!after) {
        next = start;
    } else {
        // a PL/SQL expression, evaluated when a run starts
        TOraDateTime t;
        const QString text = SchQueryText(ctx, QStringLiteral("SELECT TO_CHAR(CAST((%1) AS TIMESTAMP WITH TIME ZONE), '%2') "
                                                              "FROM DUAL").arg(sch.Repeat, QLatin1String(kSchTsFormat)));
        if (text.isEmpty() || !TOraDateTime::Decode(text, t)) {
            return std::nullopt;
        }
        next = t;
    }
    if (next && sch.End && next->ToUtc().EpochSeconds() > sch.End->ToUtc().EpochSeconds()) {
        return std::nullopt;
    }
    return next;
}

// Sets ENABLED, STATE and NEXT_RUN_DATE of a job from its schedule.
void SchScheduleJob(TPlsqlRunContext &ctx, TSessionImpl &s, long long id, bool enabled)
{
    SchSet(s, id, QStringLiteral("enabled"), SchBoolText(enabled));
    if (!enabled) {
        SchSet(s, id, QStringLiteral("state"), QStringLiteral("DISABLED"));
        SchSet(s, id, QStringLiteral("next_run_date"), QVariant());
        return;
    }
    // every argument needs a value: the job's, or its program's default
    TSqlStmt args(s.Conn, QStringLiteral("SELECT j.number_of_arguments, p.obj_id, p.number_of_arguments, o.owner, o.object_name "
                                         "FROM brv_sched_objects j JOIN brv_objects o ON o.obj_id = j.obj_id LEFT JOIN brv_objects "
                                         "po ON po.owner = j.program_owner AND po.object_name = j.program_name AND po.object_type = "
                                         "'PROGRAM' LEFT JOIN brv_sched_objects p ON p.obj_id = po.obj_id WHERE j.obj_id = ?"));
    args.Bind(1, id);
    if (args.Step()) {
        const bool program = !args.Value(1).isNull();
        const long long count = program ? args.Int(2) : args.Int(0);
        const long long programId = program ? args.Int(1) : 0;
        const QString owner = args.Text(3);
        const QString name = args.Text(4);
        args.Reset();
        for (long long position = 1; position <= count; ++position) {
            if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_sched_items WHERE (obj_id = ? AND kind = 'VALUE' OR "
                                                  "obj_id = ? AND kind = 'ARG' AND value IS NOT NULL) AND position = ?"),
                           {id, programId, position})
                     .isValid()) {
                PlsqlRaise(27457, QStringLiteral("argument %1 of job \"%2\".\"%3\" has no value").arg(position).arg(owner, name));
            }
        }
    }
    const TSchSchedule sch = SchScheduleOf(s, id);
    const TOraDateTime now = SchNow(ctx);
    const std::optional<TOraDateTime> last = SchLoad(SchGet(s, id, QStringLiteral("last_start_date")));
    const std::optional<TOraDateTime> next = SchNextDate(ctx, sch, now, last);
    SchSet(s, id, QStringLiteral("next_run_date"), SchStore(next));
    SchSet(s, id, QStringLiteral("state"), next || sch.Event ? QStringLiteral("SCHEDULED") : QStringLiteral("COMPLETED"));
}

// ---- job runs

QString SchQuote(const QString &text)
{
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The block a job runs: its PL/SQL block, or a call of its stored procedure with the argument
// values set (of the job, else the program's defaults).
QString SchJobBlock(TSessionImpl &s, long long id, QString &refusal)
{
    TSqlStmt q(s.Conn, QStringLiteral("SELECT action_type, action, program_owner, program_name, number_of_arguments, "
                                      "o.owner, o.object_name FROM brv_sched_objects j JOIN brv_objects o ON o.obj_id = "
                                      "j.obj_id WHERE j.obj_id = ?"));
    q.Bind(1, id);
    if (!q.Step()) {
        return {};
    }
    QString type = q.Text(0);
    QString action = q.Text(1);
    long long programId = 0;
    int arguments = int(q.Int(4));
    if (!q.Value(3).isNull()) {
        const QString po = q.Text(2);
        const QString pn = q.Text(3);
        q.Reset();
        TSqlStmt p(s.Conn, QStringLiteral("SELECT o.obj_id, j.action_type, j.action, j.number_of_arguments, j.enabled FROM "
                                          "brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id WHERE o.owner = ? "
                                          "AND o.object_name = ? AND o.object_type = 'PROGRAM'"));
        p.Bind(1, po).Bind(2, pn);
        if (!p.Step()) {
            PlsqlRaise(27476, QStringLiteral("\"%1\".\"%2\" does not exist").arg(po, pn));
        }
        if (p.Text(4) != QLatin1String("TRUE")) {
            PlsqlRaise(27476, QStringLiteral("\"%1\".\"%2\" is disabled").arg(po, pn));
        }
        programId = p.Int(0);
        type = p.Text(1);
        action = p.Text(2);
        arguments = int(p.Int(3));
    }
    if (type == QLatin1String("EXECUTABLE") || type == QLatin1String("EXTERNAL_SCRIPT") ||
        type == QLatin1String("SQL_SCRIPT") || type == QLatin1String("BACKUP_SCRIPT")) {
        refusal = QStringLiteral("job slave failed to launch a job of type %1 (no job agent runs operating system "
                                 "programs on this database)").arg(type);
        return {};
    }
    if (type == QLatin1String("CHAIN")) {
        refusal = QStringLiteral("chain jobs are not run on this database (chain rules are not evaluated)");
        return {};
    }
    if (type == QLatin1String("PLSQL_BLOCK")) {
        return QStringLiteral("DECLARE\n  job_name VARCHAR2(261) := %1;\nBEGIN\n%2\nEND;")
            .arg(SchQuote(SqlScalar(s.Conn, QStringLiteral("SELECT object_name FROM brv_objects WHERE obj_id = ?"), {id})
                              .toString()),
                 action);
    }
    // STORED_PROCEDURE: the argument values by position
    QStringList values;
    for (int position = 1; position <= arguments; ++position) {
        QVariant value = SqlScalar(s.Conn, QStringLiteral("SELECT value FROM brv_sched_items WHERE obj_id = ? AND kind = 'VALUE' "
                                                          "AND position = ?"), {id, position});
        bool found = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_sched_items WHERE obj_id = ? AND kind = 'VALUE' "
                                                      "AND position = ?"), {id, position}).isValid();
        if (!found && programId) {
            found = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_sched_items WHERE obj_id = ? AND kind = 'ARG' AND "
                                                     "position = ? AND value IS NOT NULL"), {programId, position}).isValid();
            value = SqlScalar(s.Conn, QStringLiteral("SELECT value FROM brv_sched_items WHERE obj_id = ? AND kind = 'ARG' AND "
                                                     "position = ?"), {programId, position});
        }
        if (!found) {
            PlsqlRaise(27475, QStringLiteral("argument %1 of the job has no value").arg(position));
        }
        values << (value.isNull() ? QStringLiteral("NULL") : SchQuote(value.toString()));
    }
    return QStringLiteral("BEGIN\n  %1%2;\nEND;")
        .arg(action, values.isEmpty() ? QString() : QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

} // namespace

void SchedulerRunJob(TPlsqlRunContext &ctx, long long id, bool record)
{
    TSessionImpl &s = PkgSession(ctx);
    QString refusal;
    const QString owner = SqlScalar(s.Conn, QStringLiteral("SELECT owner FROM brv_objects WHERE obj_id = ?"), {id}).toString();
    if (!record) {
        const QString block = SchJobBlock(s, id, refusal);
        if (!refusal.isEmpty()) {
            PlsqlRaise(27370, refusal);
        }
        TActAsUser as(s, owner, true);
        ctx.Session->Execute(block);
        return;
    }
    // A run the runner starts: the job may have changed since it was found due.
    const TOraDateTime started = SchNow(ctx);
    bool due = false;
    SchWrite(s, [&] {
        TSqlStmt q(s.Conn, QStringLiteral("SELECT enabled, next_run_date, run_requested, state FROM brv_sched_objects WHERE "
                                          "obj_id = ? AND kind = 'JOB'"));
        q.Bind(1, id);
        if (!q.Step() || q.Text(3) == QLatin1String("RUNNING")) {
            return;
        }
        const std::optional<TOraDateTime> next = SchLoad(q.Value(1));
        due = q.Text(2) == QLatin1String("Y") ||
              (q.Text(0) == QLatin1String("TRUE") && next &&
               next->ToUtc().EpochSeconds() <= started.ToUtc().EpochSeconds());
        q.Reset();
        if (due) {
            SchSet(s, id, QStringLiteral("state"), QStringLiteral("RUNNING"));
            SchSet(s, id, QStringLiteral("last_start_date"), SchStore(started));
            SchSet(s, id, QStringLiteral("run_requested"), QVariant());
        }
    });
    if (!due) {
        return;
    }
    QString block;
    QString setupError; // the job cannot be run as it stands (a program gone, an argument without value)
    try {
        block = SchJobBlock(s, id, refusal);
    } catch (const EEngineError &e) {
        setupError = QStringLiteral("ORA-%1: %2").arg(e.Code(), 5, 10, QLatin1Char('0')).arg(e.Message());
    } catch (const EPlRaise &e) {
        setupError = e.Message;
    }
    QElapsedTimer timer;
    timer.start();
    bool failed = !refusal.isEmpty() || !setupError.isEmpty();
    QString error = !setupError.isEmpty() ? setupError : failed ? QStringLiteral("ORA-27370: %1").arg(refusal) : QString();
    if (!failed) {
        TActAsUser as(s, owner, true);
        try {
            ctx.Session->Execute(block);
            if (s.InTransaction) {
                s.Commit();
            }
        } catch (const EEngineError &e) {
            failed = true;
            error = QStringLiteral("ORA-%1: %2").arg(e.Code(), 5, 10, QLatin1Char('0')).arg(e.Message());
        } catch (const EPlRaise &e) {
            failed = true;
            error = e.Message;
        }
        if (failed && s.InTransaction) {
            s.Rollback();
        }
    }
    const qint64 elapsedMs = timer.elapsed();
    SchWrite(s, [&] {
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET run_count = run_count + 1, failure_count = "
                                            "failure_count + ?, last_run_duration = ?, last_error = ? WHERE obj_id = ?"));
        upd.Bind(1, (long long)(failed ? 1 : 0))
            .Bind(2, TOraIntervalDS::FromNanos(0, elapsedMs * 1000000).Encode())
            .Bind(3, failed ? QVariant(error) : QVariant())
            .Bind(4, id)
            .Run();
        TSqlStmt q(s.Conn, QStringLiteral("SELECT run_count, max_runs, failure_count, max_failures, auto_drop, enabled FROM "
                                          "brv_sched_objects WHERE obj_id = ?"));
        q.Bind(1, id);
        q.Step();
        const long long runs = q.Int(0);
        const bool maxRuns = !q.Value(1).isNull() && runs >= q.Int(1);
        const bool broken = !q.Value(3).isNull() && q.Int(2) >= q.Int(3);
        const bool autoDrop = q.Text(4) == QLatin1String("TRUE");
        const bool enabled = q.Text(5) == QLatin1String("TRUE");
        q.Reset();
        std::optional<TOraDateTime> next;
        if (enabled && !maxRuns && !broken) {
            try {
                next = SchNextDate(ctx, SchScheduleOf(s, id), started, started);
            } catch (const EEngineError &) {
                next.reset(); // a repeat interval that no longer gives a date ends the job's runs
            } catch (const EPlRaise &) {
                next.reset();
            }
        }
        QString state;
        if (broken) {
            state = QStringLiteral("BROKEN");
        } else if (!enabled) {
            state = QStringLiteral("DISABLED");
        } else if (next) {
            state = QStringLiteral("SCHEDULED");
        } else {
            state = failed ? QStringLiteral("FAILED") : maxRuns ? QStringLiteral("COMPLETED") : QStringLiteral("SUCCEEDED");
        }
        if (!next && enabled && autoDrop && !broken) {
            SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_objects WHERE obj_id = %1").arg(id));
            return;
        }
        SchSet(s, id, QStringLiteral("state"), state);
        SchSet(s, id, QStringLiteral("next_run_date"), SchStore(next));
        if (broken || !next) {
            SchSet(s, id, QStringLiteral("enabled"), QStringLiteral("FALSE"));
        }
    });
}

std::optional<TOraDateTime> SchedulerEvaluateCalendar(const QString &calendar, const TOraDateTime &start,
                                                      const std::optional<TOraDateTime> &after)
{
    return CalendarNextDate(ParseCalendarString(calendar), start, after);
}

namespace {

// ---- creation of each kind

void SchCheckJobType(const QString &type)
{
    static const QStringList types = {"PLSQL_BLOCK", "STORED_PROCEDURE", "EXECUTABLE", "CHAIN", "EXTERNAL_SCRIPT",
                                      "SQL_SCRIPT", "BACKUP_SCRIPT"};
    if (!types.contains(type)) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute JOB_TYPE").arg(type));
    }
}

QString SchJobClass(TSessionImpl &s, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("DEFAULT_JOB_CLASS");
    }
    const TSchName n = SchParseName(s, text, QStringLiteral("SYS"));
    if (n.Name != QLatin1String("DEFAULT_JOB_CLASS") && !SchFind(s, {QStringLiteral("SYS"), n.Name}, {QStringLiteral("JOB CLASS")})) {
        PlsqlRaise(27476, QStringLiteral("\"SYS\".\"%1\" does not exist").arg(n.Name));
    }
    return n.Name;
}

TPlValue SchCreateJob(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const TSchName n = SchParseName(s, a.Text("JOB_NAME"));
    QString type = a.Text("JOB_TYPE").trimmed().toUpper();
    const QString action = a.Text("JOB_ACTION");
    std::optional<TSchName> program, schedule;
    if (a.V.contains(QStringLiteral("PROGRAM_NAME"))) {
        program = SchParseName(s, a.Text("PROGRAM_NAME"));
    } else {
        SchCheckJobType(type);
        if (action.trimmed().isEmpty()) {
            PlsqlRaise(27465, QStringLiteral("invalid value NULL for attribute JOB_ACTION"));
        }
    }
    if (a.V.contains(QStringLiteral("SCHEDULE_NAME"))) {
        schedule = SchParseName(s, a.Text("SCHEDULE_NAME"));
    }
    const QString repeat = a.Text("REPEAT_INTERVAL");
    SchCheckRepeat(ctx, repeat);
    const std::optional<TOraDateTime> start = SchDate(ctx, a.Get("START_DATE"));
    const std::optional<TOraDateTime> end = SchDate(ctx, a.Get("END_DATE"));
    if (start && end && end->ToUtc().EpochSeconds() < start->ToUtc().EpochSeconds()) {
        PlsqlRaise(27483, QStringLiteral("\"%1\".\"%2\" has an invalid END_DATE").arg(n.Owner, n.Name));
    }
    const bool enabled = a.Bool("ENABLED", false);
    SchWrite(s, [&] {
        const QString jobClass = SchJobClass(s, a.Text("JOB_CLASS"));
        if (program && !SchFind(s, *program, {QStringLiteral("PROGRAM")})) {
            PlsqlRaise(27476, QStringLiteral("\"%1\".\"%2\" does not exist").arg(program->Owner, program->Name));
        }
        if (schedule && !SchFind(s, *schedule, {QStringLiteral("SCHEDULE"), QStringLiteral("WINDOW")}) &&
            !SchFind(s, {QStringLiteral("SYS"), schedule->Name}, {QStringLiteral("WINDOW"), QStringLiteral("WINDOW GROUP")})) {
            PlsqlRaise(27476, QStringLiteral("\"%1\".\"%2\" does not exist").arg(schedule->Owner, schedule->Name));
        }
        const long long id = SchCreateObject(s, n, QStringLiteral("JOB"));
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET action_type = ?, action = ?, number_of_arguments = ?, "
                                            "program_owner = ?, program_name = ?, schedule_owner = ?, schedule_name = ?, "
                                            "start_date = ?, repeat_interval = ?, end_date = ?, event_condition = ?, "
                                            "event_queue_owner = ?, event_queue_name = ?, job_class = ?, auto_drop = ?, "
                                            "comments = ?, logging_level = 'RUNS', state = 'DISABLED' WHERE obj_id = ?"));
        QVariant queueOwner, queueName;
        const QString queue = a.Text("QUEUE_SPEC");
        if (!queue.trimmed().isEmpty()) {
            const TSchName q = SchParseName(s, queue.section(QLatin1Char(','), 0, 0));
            queueOwner = q.Owner;
            queueName = q.Name;
        }
        upd.Bind(1, program ? QVariant() : QVariant(type))
            .Bind(2, program ? QVariant() : SchText(action))
            .Bind(3, program ? QVariant() : QVariant((long long)PkInt(a.Get("NUMBER_OF_ARGUMENTS")).value_or(0)))
            .Bind(4, program ? QVariant(program->Owner) : QVariant())
            .Bind(5, program ? QVariant(program->Name) : QVariant())
            .Bind(6, schedule ? QVariant(schedule->Owner) : QVariant())
            .Bind(7, schedule ? QVariant(schedule->Name) : QVariant())
            .Bind(8, SchStore(start))
            .Bind(9, SchText(repeat))
            .Bind(10, SchStore(end))
            .Bind(11, SchText(a.Text("EVENT_CONDITION")))
            .Bind(12, queueOwner)
            .Bind(13, queueName)
            .Bind(14, jobClass)
            .Bind(15, SchBoolText(a.Bool("AUTO_DROP", true)))
            .Bind(16, SchText(a.Text("COMMENTS")))
            .Bind(17, id)
            .Run();
        if (enabled) {
            SchScheduleJob(ctx, s, id, true);
        }
    });
    return {};
}

TPlValue SchCreateProgram(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const TSchName n = SchParseName(s, a.Text("PROGRAM_NAME"));
    const QString type = a.Text("PROGRAM_TYPE").trimmed().toUpper();
    static const QStringList types = {"PLSQL_BLOCK", "STORED_PROCEDURE", "EXECUTABLE"};
    if (!types.contains(type)) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute PROGRAM_TYPE").arg(type));
    }
    const QString action = a.Text("PROGRAM_ACTION");
    if (action.trimmed().isEmpty()) {
        PlsqlRaise(27465, QStringLiteral("invalid value NULL for attribute PROGRAM_ACTION"));
    }
    const qint64 arguments = PkInt(a.Get("NUMBER_OF_ARGUMENTS")).value_or(0);
    if (arguments < 0 || arguments > 255 || (type == QLatin1String("PLSQL_BLOCK") && arguments > 0)) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute NUMBER_OF_ARGUMENTS").arg(arguments));
    }
    const bool enabled = a.Bool("ENABLED", false);
    SchWrite(s, [&] {
        const long long id = SchCreateObject(s, n, QStringLiteral("PROGRAM"));
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET action_type = ?, action = ?, number_of_arguments = ?, "
                                            "comments = ? WHERE obj_id = ?"));
        upd.Bind(1, type).Bind(2, action).Bind(3, (long long)arguments).Bind(4, SchText(a.Text("COMMENTS"))).Bind(5, id).Run();
        if (enabled && arguments > 0) {
            PlsqlRaise(27456, QStringLiteral("not all arguments of program \"%1\".\"%2\" have been defined").arg(n.Owner, n.Name));
        }
        SchSet(s, id, QStringLiteral("enabled"), SchBoolText(enabled));
    });
    return {};
}

TPlValue SchDefineProgramArgument(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const qint64 position = PkInt(a.Get("ARGUMENT_POSITION")).value_or(0);
    SchWrite(s, [&] {
        const TSchObject p = SchNeed(s, a.Text("PROGRAM_NAME"), {QStringLiteral("PROGRAM")});
        SchCheckPrivilege(s, p.Kind, p.Owner);
        const long long count = SchGet(s, p.Id, QStringLiteral("number_of_arguments")).toLongLong();
        if (position < 1 || position > count) {
            PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute ARGUMENT_POSITION").arg(position));
        }
        QString name;
        if (!a.Text("ARGUMENT_NAME").trimmed().isEmpty()) {
            name = SchNamePart(a.Text("ARGUMENT_NAME"), a.Text("ARGUMENT_NAME"));
        }
        TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_sched_items WHERE obj_id = ? AND kind = 'ARG' AND (position = ? OR "
                                            "(name = ? AND ? IS NOT NULL))"));
        del.Bind(1, p.Id).Bind(2, (long long)position).Bind(3, SchText(name)).Bind(4, SchText(name)).Run();
        QString type = a.Text("ARGUMENT_TYPE").trimmed().toUpper();
        if (type.isEmpty()) {
            type = QStringLiteral("VARCHAR2");
        }
        TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_sched_items(obj_id, kind, position, name, item_type, value, "
                                            "out_argument) VALUES(?, 'ARG', ?, ?, ?, ?, ?)"));
        ins.Bind(1, p.Id)
            .Bind(2, (long long)position)
            .Bind(3, SchText(name))
            .Bind(4, type)
            .Bind(5, SchText(a.Text("DEFAULT_VALUE")))
            .Bind(6, SchBoolText(a.Bool("OUT_ARGUMENT", false)))
            .Run();
    });
    return {};
}

TPlValue SchCreateSchedule(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const TSchName n = SchParseName(s, a.Text("SCHEDULE_NAME"));
    const QString repeat = a.Text("REPEAT_INTERVAL");
    SchCheckRepeat(ctx, repeat);
    const std::optional<TOraDateTime> start = SchDate(ctx, a.Get("START_DATE"));
    const std::optional<TOraDateTime> end = SchDate(ctx, a.Get("END_DATE"));
    SchWrite(s, [&] {
        const long long id = SchCreateObject(s, n, QStringLiteral("SCHEDULE"));
        QVariant queueOwner, queueName;
        const QString queue = a.Text("QUEUE_SPEC");
        if (!queue.trimmed().isEmpty()) {
            const TSchName q = SchParseName(s, queue.section(QLatin1Char(','), 0, 0));
            queueOwner = q.Owner;
            queueName = q.Name;
        }
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET start_date = ?, repeat_interval = ?, end_date = ?, "
                                            "event_condition = ?, event_queue_owner = ?, event_queue_name = ?, comments = ? "
                                            "WHERE obj_id = ?"));
        upd.Bind(1, SchStore(start))
            .Bind(2, SchText(repeat))
            .Bind(3, SchStore(end))
            .Bind(4, SchText(a.Text("EVENT_CONDITION")))
            .Bind(5, queueOwner)
            .Bind(6, queueName)
            .Bind(7, SchText(a.Text("COMMENTS")))
            .Bind(8, id)
            .Run();
    });
    return {};
}

TPlValue SchCreateChain(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const TSchName n = SchParseName(s, a.Text("CHAIN_NAME"));
    const QVariant evaluation = SchInterval(a.Get("EVALUATION_INTERVAL"));
    SchWrite(s, [&] {
        const long long id = SchCreateObject(s, n, QStringLiteral("CHAIN"));
        QVariant ruleSetOwner, ruleSetName;
        if (!a.Text("RULE_SET_NAME").trimmed().isEmpty()) {
            const TSchName r = SchParseName(s, a.Text("RULE_SET_NAME"));
            ruleSetOwner = r.Owner;
            ruleSetName = r.Name;
        }
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET rule_set_owner = ?, rule_set_name = ?, "
                                            "evaluation_interval = ?, comments = ? WHERE obj_id = ?"));
        upd.Bind(1, ruleSetOwner).Bind(2, ruleSetName).Bind(3, evaluation).Bind(4, SchText(a.Text("COMMENTS"))).Bind(5, id).Run();
    });
    return {};
}

TPlValue SchDefineChainStep(TPlsqlRunContext &ctx, TSchArgs &a, bool eventStep)
{
    TSessionImpl &s = PkgSession(ctx);
    SchWrite(s, [&] {
        const TSchObject c = SchNeed(s, a.Text("CHAIN_NAME"), {QStringLiteral("CHAIN")});
        SchCheckPrivilege(s, c.Kind, c.Owner);
        const QString step = SchNamePart(a.Text("STEP_NAME"), a.Text("STEP_NAME"));
        QVariant refOwner, refName, value;
        if (eventStep) {
            const TSchName e = SchParseName(s, a.Text("EVENT_SCHEDULE_NAME"), c.Owner);
            refOwner = e.Owner;
            refName = e.Name;
        } else {
            const TSchName p = SchParseName(s, a.Text("PROGRAM_NAME"), c.Owner);
            refOwner = p.Owner;
            refName = p.Name;
        }
        TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_sched_items WHERE obj_id = ? AND kind = 'STEP' AND name = ?"));
        del.Bind(1, c.Id).Bind(2, step).Run();
        TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_sched_items(obj_id, kind, position, name, item_type, ref_owner, "
                                            "ref_name) VALUES(?, 'STEP', (SELECT count(*) + 1 FROM brv_sched_items WHERE obj_id = "
                                            "? AND kind = 'STEP'), ?, ?, ?, ?)"));
        ins.Bind(1, c.Id)
            .Bind(2, c.Id)
            .Bind(3, step)
            .Bind(4, eventStep ? QStringLiteral("EVENT_SCHEDULE") : QStringLiteral("PROGRAM"))
            .Bind(5, refOwner)
            .Bind(6, refName)
            .Run();
    });
    return {};
}

// The step names a chain rule's condition and action name (words before a dot or a space and
// SUCCEEDED/FAILED/COMPLETED..., and after START / RUN / STOP in the action).
QStringList SchRuleSteps(const QString &condition, const QString &action)
{
    QStringList steps;
    static const QRegularExpression stateRef(QStringLiteral("(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*)\\s+(?:IS\\s+)?(?:NOT\\s+)?"
                                                            "(SUCCEEDED|FAILED|COMPLETED|STOPPED|NOT_STARTED|RUNNING|PAUSED)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dotRef(QStringLiteral("(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*)\\s*\\.\\s*(STATE|COMPLETED|"
                                                          "ERROR_CODE|DURATION|START_DATE|END_DATE)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression *re : {&stateRef, &dotRef}) {
        auto it = re->globalMatch(condition);
        while (it.hasNext()) {
            const QString word = it.next().captured(1);
            static const QStringList keywords = {"IS", "NOT", "AND", "OR", "TRUE", "FALSE"};
            if (!keywords.contains(word.toUpper())) {
                steps << word;
            }
        }
    }
    static const QRegularExpression verb(QStringLiteral("^\\s*(START|RUN|STOP|END)\\b(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = verb.match(action);
    if (m.hasMatch() && m.captured(1).toUpper() != QLatin1String("END")) {
        for (const QString &item : m.captured(2).split(QLatin1Char(','))) {
            const QString t = item.trimmed();
            if (!t.isEmpty()) {
                steps << t;
            }
        }
    }
    return steps;
}

TPlValue SchDefineChainRule(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const QString condition = a.Text("CONDITION");
    const QString action = a.Text("ACTION");
    if (condition.trimmed().isEmpty() || action.trimmed().isEmpty()) {
        PlsqlRaise(27465, QStringLiteral("invalid value NULL for attribute %1")
                              .arg(condition.trimmed().isEmpty() ? QStringLiteral("CONDITION") : QStringLiteral("ACTION")));
    }
    static const QRegularExpression actionForm(QStringLiteral("^\\s*(START|RUN|STOP|END)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!actionForm.match(action).hasMatch()) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute ACTION").arg(action));
    }
    SchWrite(s, [&] {
        const TSchObject c = SchNeed(s, a.Text("CHAIN_NAME"), {QStringLiteral("CHAIN")});
        SchCheckPrivilege(s, c.Kind, c.Owner);
        for (const QString &step : SchRuleSteps(condition, action)) {
            const QString name = SchNamePart(step, step);
            if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_sched_items WHERE obj_id = ? AND kind = 'STEP' AND name = ?"),
                           {c.Id, name}).isValid()) {
                PlsqlRaise(27476, QStringLiteral("step %1 does not exist in chain \"%2\".\"%3\"").arg(name, c.Owner, c.Name));
            }
        }
        QString rule = a.Text("RULE_NAME").trimmed();
        if (rule.isEmpty()) {
            rule = QStringLiteral("SCHED_RULE$%1").arg(
                SqlScalar(s.Conn, QStringLiteral("SELECT count(*) + 1 FROM brv_sched_items WHERE kind = 'RULE'")).toLongLong());
        } else {
            rule = SchNamePart(rule, rule);
        }
        TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_sched_items WHERE obj_id = ? AND kind = 'RULE' AND name = ?"));
        del.Bind(1, c.Id).Bind(2, rule).Run();
        TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_sched_items(obj_id, kind, position, name, value, ref_owner, "
                                            "ref_name, comments) VALUES(?, 'RULE', (SELECT count(*) + 1 FROM brv_sched_items "
                                            "WHERE obj_id = ? AND kind = 'RULE'), ?, ?, ?, ?, ?)"));
        ins.Bind(1, c.Id)
            .Bind(2, c.Id)
            .Bind(3, rule)
            .Bind(4, condition)
            .Bind(5, c.Owner)
            .Bind(6, action)
            .Bind(7, SchText(a.Text("COMMENTS")))
            .Run();
    });
    return {};
}

TPlValue SchCreateWindow(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const TSchName n = SchParseName(s, a.Text("WINDOW_NAME"), QStringLiteral("SYS"));
    if (n.Owner != QLatin1String("SYS")) {
        SchInvalidName(a.Text("WINDOW_NAME"));
    }
    const QString repeat = a.Text("REPEAT_INTERVAL");
    SchCheckRepeat(ctx, repeat);
    const std::optional<TOraDateTime> start = SchDate(ctx, a.Get("START_DATE"));
    const std::optional<TOraDateTime> end = SchDate(ctx, a.Get("END_DATE"));
    QString priority = a.Text("WINDOW_PRIORITY").trimmed().toUpper();
    if (priority.isEmpty()) {
        priority = QStringLiteral("LOW");
    }
    if (priority != QLatin1String("LOW") && priority != QLatin1String("HIGH")) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute WINDOW_PRIORITY").arg(priority));
    }
    // A window is open for a length of time: Oracle takes no window without one.
    if (a.Get("DURATION").IsNull()) {
        PlsqlRaise(27465, QStringLiteral("invalid value NULL for attribute DURATION"));
    }
    const QVariant duration = SchInterval(a.Get("DURATION"));
    SchWrite(s, [&] {
        std::optional<TSchName> schedule;
        if (a.V.contains(QStringLiteral("SCHEDULE_NAME"))) {
            schedule = SchParseName(s, a.Text("SCHEDULE_NAME"));
            if (!SchFind(s, *schedule, {QStringLiteral("SCHEDULE")})) {
                PlsqlRaise(27476, QStringLiteral("\"%1\".\"%2\" does not exist").arg(schedule->Owner, schedule->Name));
            }
        }
        const long long id = SchCreateObject(s, n, QStringLiteral("WINDOW"));
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET resource_group = ?, start_date = ?, repeat_interval = ?, "
                                            "end_date = ?, duration = ?, window_priority = ?, comments = ?, schedule_owner = ?, "
                                            "schedule_name = ?, enabled = 'TRUE' WHERE obj_id = ?"));
        upd.Bind(1, SchText(a.Text("RESOURCE_PLAN")))
            .Bind(2, SchStore(start))
            .Bind(3, SchText(repeat))
            .Bind(4, SchStore(end))
            .Bind(5, duration)
            .Bind(6, priority)
            .Bind(7, SchText(a.Text("COMMENTS")))
            .Bind(8, schedule ? QVariant(schedule->Owner) : QVariant())
            .Bind(9, schedule ? QVariant(schedule->Name) : QVariant())
            .Bind(10, id)
            .Run();
        const std::optional<TOraDateTime> next = SchNextDate(ctx, SchScheduleOf(s, id), SchNow(ctx), std::nullopt);
        SchSet(s, id, QStringLiteral("next_run_date"), SchStore(next));
    });
    return {};
}

// Adds windows to a window group (or other objects to a group), each once.
void SchAddMembers(TSessionImpl &s, const TSchObject &group, const QString &list, bool windows)
{
    for (const QString &item : SchNameList(list)) {
        QString member;
        if (windows) {
            const TSchName w = SchParseName(s, item, QStringLiteral("SYS"));
            if (!SchFind(s, {QStringLiteral("SYS"), w.Name}, {QStringLiteral("WINDOW")})) {
                PlsqlRaise(27476, QStringLiteral("\"SYS\".\"%1\" does not exist").arg(w.Name));
            }
            member = w.Name;
        } else {
            const TSchName m = SchParseName(s, item);
            member = QStringLiteral("\"%1\".\"%2\"").arg(m.Owner, m.Name);
        }
        if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_sched_items WHERE obj_id = ? AND kind = 'MEMBER' AND name = ?"),
                      {group.Id, member}).isValid()) {
            continue;
        }
        TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_sched_items(obj_id, kind, position, name) VALUES(?, 'MEMBER', "
                                            "(SELECT count(*) + 1 FROM brv_sched_items WHERE obj_id = ? AND kind = 'MEMBER'), ?)"));
        ins.Bind(1, group.Id).Bind(2, group.Id).Bind(3, member).Run();
    }
}

TPlValue SchCreateWindowGroup(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const TSchName n = SchParseName(s, a.Text("GROUP_NAME"), QStringLiteral("SYS"));
    if (n.Owner != QLatin1String("SYS")) {
        SchInvalidName(a.Text("GROUP_NAME"));
    }
    SchWrite(s, [&] {
        const long long id = SchCreateObject(s, n, QStringLiteral("WINDOW GROUP"));
        SchSet(s, id, QStringLiteral("comments"), SchText(a.Text("COMMENTS")));
        SchSet(s, id, QStringLiteral("group_type"), QStringLiteral("WINDOW"));
        SchSet(s, id, QStringLiteral("enabled"), QStringLiteral("TRUE"));
        SchAddMembers(s, {id, n.Owner, n.Name, QStringLiteral("SCHEDULER GROUP")}, a.Text("WINDOW_LIST"), true);
    });
    return {};
}

TPlValue SchWindowGroupMember(TPlsqlRunContext &ctx, TSchArgs &a, bool add)
{
    TSessionImpl &s = PkgSession(ctx);
    if (!s.HasSystemPrivilege(QStringLiteral("MANAGE SCHEDULER"))) {
        SchNoPrivilege();
    }
    SchWrite(s, [&] {
        const TSchObject g = SchNeed(s, a.Text("GROUP_NAME"), {QStringLiteral("SCHEDULER GROUP")}, QStringLiteral("SYS"));
        if (SchGet(s, g.Id, QStringLiteral("kind")).toString() != QLatin1String("WINDOW GROUP")) {
            PlsqlRaise(27476, QStringLiteral("\"SYS\".\"%1\" does not exist").arg(g.Name));
        }
        if (add) {
            SchAddMembers(s, g, a.Text("WINDOW_LIST"), true);
            return;
        }
        for (const QString &item : SchNameList(a.Text("WINDOW_LIST"))) {
            const TSchName w = SchParseName(s, item, QStringLiteral("SYS"));
            TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_sched_items WHERE obj_id = ? AND kind = 'MEMBER' AND name = ?"));
            del.Bind(1, g.Id).Bind(2, w.Name).Run();
            if (sqlite3_changes(s.Conn) == 0) {
                PlsqlRaise(27476, QStringLiteral("\"SYS\".\"%1\" does not exist").arg(w.Name));
            }
        }
    });
    return {};
}

TPlValue SchCreateJobClass(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const TSchName n = SchParseName(s, a.Text("JOB_CLASS_NAME"), QStringLiteral("SYS"));
    if (n.Owner != QLatin1String("SYS")) {
        SchInvalidName(a.Text("JOB_CLASS_NAME"));
    }
    const qint64 level = PkInt(a.Get("LOGGING_LEVEL")).value_or(64);
    QString levelText;
    switch (level) {
    case 0: levelText = QStringLiteral("OFF"); break;
    case 32: levelText = QStringLiteral("FAILED RUNS"); break;
    case 64: levelText = QStringLiteral("RUNS"); break;
    case 256: levelText = QStringLiteral("FULL"); break;
    default: PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute LOGGING_LEVEL").arg(level));
    }
    const std::optional<qint64> history = PkInt(a.Get("LOG_HISTORY"));
    if (history && (*history < 0 || *history > 1000000)) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute LOG_HISTORY").arg(*history));
    }
    SchWrite(s, [&] {
        const long long id = SchCreateObject(s, n, QStringLiteral("JOB CLASS"));
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET resource_group = ?, service = ?, logging_level = ?, "
                                            "log_history = ?, comments = ? WHERE obj_id = ?"));
        upd.Bind(1, SchText(a.Text("RESOURCE_CONSUMER_GROUP")))
            .Bind(2, SchText(a.Text("SERVICE")))
            .Bind(3, levelText)
            .Bind(4, history ? QVariant((long long)*history) : QVariant())
            .Bind(5, SchText(a.Text("COMMENTS")))
            .Bind(6, id)
            .Run();
    });
    return {};
}

TPlValue SchCreateGroup(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const TSchName n = SchParseName(s, a.Text("GROUP_NAME"));
    const QString type = a.Text("GROUP_TYPE").trimmed().toUpper();
    // The group types Oracle knows; anything else (DESTINATION among them) is refused.
    static const QStringList types = {"DB_DEST", "EXTERNAL_DEST", "WINDOW", "JOB"};
    if (!types.contains(type)) {
        PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute GROUP_TYPE").arg(type));
    }
    SchWrite(s, [&] {
        const long long id = SchCreateObject(s, n, QStringLiteral("GROUP"));
        SchSet(s, id, QStringLiteral("group_type"), type);
        SchSet(s, id, QStringLiteral("comments"), SchText(a.Text("COMMENTS")));
        SchSet(s, id, QStringLiteral("enabled"), QStringLiteral("TRUE"));
        SchAddMembers(s, {id, n.Owner, n.Name, QStringLiteral("SCHEDULER GROUP")}, a.Text("MEMBER"), false);
    });
    return {};
}

TPlValue SchGroupMember(TPlsqlRunContext &ctx, TSchArgs &a, bool add)
{
    TSessionImpl &s = PkgSession(ctx);
    SchWrite(s, [&] {
        const TSchObject g = SchNeed(s, a.Text("GROUP_NAME"), {QStringLiteral("SCHEDULER GROUP")});
        SchCheckPrivilege(s, QStringLiteral("GROUP"), g.Owner);
        if (add) {
            SchAddMembers(s, g, a.Text("MEMBER"), false);
            return;
        }
        for (const QString &item : SchNameList(a.Text("MEMBER"))) {
            const TSchName m = SchParseName(s, item);
            TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_sched_items WHERE obj_id = ? AND kind = 'MEMBER' AND name = ?"));
            del.Bind(1, g.Id).Bind(2, QStringLiteral("\"%1\".\"%2\"").arg(m.Owner, m.Name)).Run();
        }
    });
    return {};
}

TPlValue SchSetJobArgument(TPlsqlRunContext &ctx, TSchArgs &a, bool byName)
{
    TSessionImpl &s = PkgSession(ctx);
    SchWrite(s, [&] {
        const TSchObject j = SchNeed(s, a.Text("JOB_NAME"), {QStringLiteral("JOB")});
        SchCheckPrivilege(s, j.Kind, j.Owner);
        long long count = SchGet(s, j.Id, QStringLiteral("number_of_arguments")).toLongLong();
        const QVariant program = SchGet(s, j.Id, QStringLiteral("program_name"));
        long long programId = 0;
        if (!program.isNull()) {
            const std::optional<TSchObject> p =
                SchFind(s, {SchGet(s, j.Id, QStringLiteral("program_owner")).toString(), program.toString()}, {QStringLiteral("PROGRAM")});
            if (p) {
                programId = p->Id;
                count = SchGet(s, p->Id, QStringLiteral("number_of_arguments")).toLongLong();
            }
        }
        long long position = 0;
        QVariant name;
        if (byName) {
            const QString n = SchNamePart(a.Text("ARGUMENT_NAME"), a.Text("ARGUMENT_NAME"));
            const QVariant pos = programId ? SqlScalar(s.Conn, QStringLiteral("SELECT position FROM brv_sched_items WHERE obj_id = ? "
                                                                              "AND kind = 'ARG' AND name = ?"), {programId, n})
                                           : QVariant();
            if (!pos.isValid() || pos.isNull()) {
                if (!programId) {
                    PlsqlRaise(27484, QStringLiteral("Argument names are not supported for jobs without a program."));
                }
                PlsqlRaise(27476, QStringLiteral("argument %1 of program %2 does not exist").arg(n, program.toString()));
            }
            position = pos.toLongLong();
            name = n;
        } else {
            position = PkInt(a.Get("ARGUMENT_POSITION")).value_or(0);
            if (programId) {
                name = SqlScalar(s.Conn, QStringLiteral("SELECT name FROM brv_sched_items WHERE obj_id = ? AND kind = 'ARG' AND "
                                                        "position = ?"), {programId, position});
            }
        }
        if (position < 1 || position > count) {
            PlsqlRaise(27465, QStringLiteral("invalid value %1 for attribute ARGUMENT_POSITION").arg(position));
        }
        TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_sched_items WHERE obj_id = ? AND kind = 'VALUE' AND position = ?"));
        del.Bind(1, j.Id).Bind(2, position).Run();
        TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_sched_items(obj_id, kind, position, name, item_type, value, "
                                            "out_argument) VALUES(?, 'VALUE', ?, ?, 'VARCHAR2', ?, 'FALSE')"));
        ins.Bind(1, j.Id).Bind(2, position).Bind(3, name.isValid() ? name : QVariant()).Bind(4, SchText(a.Text("ARGUMENT_VALUE"))).Run();
    });
    return {};
}

// ---- enable, disable, run, drop, attributes

const QStringList &SchAllKinds()
{
    static const QStringList kinds = {"JOB", "PROGRAM", "SCHEDULE", "CHAIN", "WINDOW", "SCHEDULER GROUP", "JOB CLASS"};
    return kinds;
}

TSchObject SchNeedAny(TSessionImpl &s, const QString &item, const QStringList &kinds)
{
    const TSchName n = SchParseName(s, item);
    if (std::optional<TSchObject> o = SchFind(s, n, kinds)) {
        if (!SchSysOwned(SchGet(s, o->Id, QStringLiteral("kind")).toString()) && o->Owner != s.User &&
            !s.HasSystemPrivilege(QStringLiteral("CREATE ANY JOB"))) {
            SchUnknown(QString(), n);
        }
        return *o;
    }
    if (!item.contains(QLatin1Char('.'))) {
        if (std::optional<TSchObject> o = SchFind(s, {QStringLiteral("SYS"), n.Name}, kinds)) {
            if (SchSysOwned(SchGet(s, o->Id, QStringLiteral("kind")).toString())) {
                return *o;
            }
        }
    }
    SchUnknown(QString(), n);
}

TPlValue SchEnable(TPlsqlRunContext &ctx, TSchArgs &a, bool enable)
{
    TSessionImpl &s = PkgSession(ctx);
    const bool force = a.Bool("FORCE", false);
    SchWrite(s, [&] {
        for (const QString &item : SchNameList(a.Text("NAME"))) {
            const TSchObject o = SchNeedAny(s, item, SchAllKinds());
            const QString kind = SchGet(s, o.Id, QStringLiteral("kind")).toString();
            SchCheckPrivilege(s, kind, o.Owner);
            if (kind == QLatin1String("JOB")) {
                if (SchGet(s, o.Id, QStringLiteral("state")).toString() == QLatin1String("RUNNING") && !enable && !force) {
                    PlsqlRaise(27478, QStringLiteral("job \"%1\".\"%2\" is running").arg(o.Owner, o.Name));
                }
                if (enable) {
                    const QVariant program = SchGet(s, o.Id, QStringLiteral("program_name"));
                    if (!program.isNull()) {
                        const TSchName pn{SchGet(s, o.Id, QStringLiteral("program_owner")).toString(), program.toString()};
                        const std::optional<TSchObject> p = SchFind(s, pn, {QStringLiteral("PROGRAM")});
                        if (!p || SchGet(s, p->Id, QStringLiteral("enabled")).toString() != QLatin1String("TRUE")) {
                            PlsqlRaise(27476, QStringLiteral("\"%1\".\"%2\" %3").arg(pn.Owner, pn.Name,
                                p ? QStringLiteral("is disabled") : QStringLiteral("does not exist")));
                        }
                    }
                    SchSet(s, o.Id, QStringLiteral("failure_count"), 0LL);
                }
                SchScheduleJob(ctx, s, o.Id, enable);
            } else if (kind == QLatin1String("PROGRAM")) {
                if (enable) {
                    const long long count = SchGet(s, o.Id, QStringLiteral("number_of_arguments")).toLongLong();
                    const long long defined = SqlScalar(s.Conn, QStringLiteral("SELECT count(*) FROM brv_sched_items WHERE "
                                                                               "obj_id = ? AND kind = 'ARG'"), {o.Id}).toLongLong();
                    if (defined < count) {
                        PlsqlRaise(27456, QStringLiteral("not all arguments of program \"%1\".\"%2\" have been defined")
                                              .arg(o.Owner, o.Name));
                    }
                }
                SchSet(s, o.Id, QStringLiteral("enabled"), SchBoolText(enable));
            } else if (kind == QLatin1String("CHAIN") || kind == QLatin1String("WINDOW") || kind == QLatin1String("WINDOW GROUP") ||
                       kind == QLatin1String("GROUP")) {
                SchSet(s, o.Id, QStringLiteral("enabled"), SchBoolText(enable));
            } else {
                PlsqlRaise(27476, QStringLiteral("\"%1\".\"%2\" does not exist").arg(o.Owner, o.Name));
            }
        }
    });
    return {};
}

TPlValue SchRunJobCall(TPlsqlRunContext &ctx, TSchArgs &a)
{
    TSessionImpl &s = PkgSession(ctx);
    const bool current = a.Bool("USE_CURRENT_SESSION", true);
    for (const QString &item : SchNameList(a.Text("JOB_NAME"))) {
        const TSchObject j = SchNeedAny(s, item, {QStringLiteral("JOB")});
        SchCheckPrivilege(s, QStringLiteral("JOB"), j.Owner);
        if (!current && SchGet(s, j.Id, QStringLiteral("state")).toString() == QLatin1String("RUNNING")) {
            PlsqlRaise(27478, QStringLiteral("job \"%1\".\"%2\" is running").arg(j.Owner, j.Name));
        }
        if (current) {
            if (s.InTransaction) {
                s.Commit();
            }
            SchedulerRunJob(ctx, j.Id, false);
            continue;
        }
        // in the background: the runner starts it at once in a job session
        SchWrite(s, [&] { SchSet(s, j.Id, QStringLiteral("run_requested"), QStringLiteral("Y")); });
    }
    return {};
}

// What depends on an object: the jobs and windows that name it, the window groups that hold it.
QStringList SchDependents(TSessionImpl &s, const TSchObject &o, const QString &kind)
{
    QStringList ids;
    QString sql;
    if (kind == QLatin1String("PROGRAM")) {
        sql = QStringLiteral("SELECT obj_id FROM brv_sched_objects WHERE kind = 'JOB' AND program_owner = ?1 AND program_name = ?2 "
                             "UNION SELECT obj_id FROM brv_sched_items WHERE kind = 'STEP' AND item_type = 'PROGRAM' AND "
                             "ref_owner = ?1 AND ref_name = ?2");
    } else if (kind == QLatin1String("SCHEDULE")) {
        sql = QStringLiteral("SELECT obj_id FROM brv_sched_objects WHERE kind IN ('JOB', 'WINDOW') AND schedule_owner = ?1 AND "
                             "schedule_name = ?2");
    } else if (kind == QLatin1String("CHAIN")) {
        sql = QStringLiteral("SELECT obj_id FROM brv_sched_objects WHERE kind = 'JOB' AND action_type = 'CHAIN' AND "
                             "(action = ?2 OR action = ?1 || '.' || ?2)");
    } else if (kind == QLatin1String("JOB CLASS")) {
        sql = QStringLiteral("SELECT obj_id FROM brv_sched_objects WHERE kind = 'JOB' AND job_class = ?2 AND ?1 = 'SYS'");
    } else if (kind == QLatin1String("WINDOW")) {
        sql = QStringLiteral("SELECT obj_id FROM brv_sched_items WHERE kind = 'MEMBER' AND name = ?2 AND ?1 = 'SYS' UNION "
                             "SELECT obj_id FROM brv_sched_objects WHERE kind = 'JOB' AND schedule_owner = ?1 AND schedule_name = ?2");
    } else {
        return ids;
    }
    TSqlStmt q(s.Conn, sql);
    q.Bind(1, o.Owner).Bind(2, o.Name);
    while (q.Step()) {
        ids << QString::number(q.Int(0));
    }
    return ids;
}

void SchDrop(TPlsqlRunContext &ctx, TSchArgs &a, const char *argument, const QStringList &kinds, bool force)
{
    TSessionImpl &s = PkgSession(ctx);
    SchWrite(s, [&] {
        for (const QString &item : SchNameList(a.Text(argument))) {
            const TSchObject o = SchNeedAny(s, item, kinds);
            const QString kind = SchGet(s, o.Id, QStringLiteral("kind")).toString();
            SchCheckPrivilege(s, kind, o.Owner);
            if (kind == QLatin1String("JOB") && SchGet(s, o.Id, QStringLiteral("state")).toString() == QLatin1String("RUNNING") &&
                !force) {
                PlsqlRaise(27478, QStringLiteral("job \"%1\".\"%2\" is running").arg(o.Owner, o.Name));
            }
            const QStringList dependents = SchDependents(s, o, kind);
            if (!dependents.isEmpty()) {
                if (!force) {
                    PlsqlRaise(27479, QStringLiteral("Cannot drop \"%1.%2\" because other objects depend on it").arg(o.Owner, o.Name));
                }
                // forced: the jobs that named it are disabled, windows leave their groups
                SqlExec(s.Conn, QStringLiteral("UPDATE brv_sched_objects SET enabled = 'FALSE', state = 'DISABLED', next_run_date = "
                                               "NULL WHERE kind = 'JOB' AND obj_id IN (%1)").arg(dependents.join(QLatin1Char(','))));
                if (kind == QLatin1String("WINDOW")) {
                    TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_sched_items WHERE kind = 'MEMBER' AND name = ? AND obj_id IN "
                                                        "(SELECT obj_id FROM brv_sched_objects WHERE kind = 'WINDOW GROUP')"));
                    del.Bind(1, o.Name).Run();
                }
            }
            TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_objects WHERE obj_id = ?"));
            del.Bind(1, o.Id).Run();
        }
    });
}

// SET_ATTRIBUTE and SET_ATTRIBUTE_NULL: the attributes the browsers and scripts change.
void SchSetAttribute(TPlsqlRunContext &ctx, const QString &nameText, const QString &attribute, const TPlValue &value)
{
    TSessionImpl &s = PkgSession(ctx);
    const QString attr = attribute.trimmed().toUpper();
    SchWrite(s, [&] {
        const TSchObject o = SchNeedAny(s, nameText, SchAllKinds());
        const QString kind = SchGet(s, o.Id, QStringLiteral("kind")).toString();
        SchCheckPrivilege(s, kind, o.Owner);
        struct TAttr {
            const char *Name;
            const char *Column;
            char Form; // t text, u upper text, d date, n number, b boolean, i interval
        };
        static const TAttr attrs[] = {
            {"COMMENTS", "comments", 't'}, {"JOB_ACTION", "action", 't'}, {"PROGRAM_ACTION", "action", 't'},
            {"JOB_TYPE", "action_type", 'u'}, {"PROGRAM_TYPE", "action_type", 'u'}, {"NUMBER_OF_ARGUMENTS", "number_of_arguments", 'n'},
            {"START_DATE", "start_date", 'd'}, {"END_DATE", "end_date", 'd'}, {"REPEAT_INTERVAL", "repeat_interval", 't'},
            {"JOB_CLASS", "job_class", 'u'}, {"AUTO_DROP", "auto_drop", 'b'}, {"RESTARTABLE", "restartable", 'b'},
            {"JOB_PRIORITY", "job_priority", 'n'}, {"MAX_RUNS", "max_runs", 'n'}, {"MAX_FAILURES", "max_failures", 'n'},
            {"LOGGING_LEVEL", "logging_level", 'l'}, {"LOG_HISTORY", "log_history", 'n'}, {"RESOURCE_PLAN", "resource_group", 't'},
            {"RESOURCE_CONSUMER_GROUP", "resource_group", 't'}, {"SERVICE", "service", 't'}, {"DURATION", "duration", 'i'},
            {"WINDOW_PRIORITY", "window_priority", 'u'}, {"SCHEDULE_NAME", "schedule_name", 'u'},
            {"PROGRAM_NAME", "program_name", 'u'}, {"EVALUATION_INTERVAL", "evaluation_interval", 'i'},
            {"EVENT_CONDITION", "event_condition", 't'}};
        const TAttr *found = nullptr;
        for (const TAttr &t : attrs) {
            if (attr == QLatin1String(t.Name)) {
                found = &t;
            }
        }
        if (!found) {
            PlsqlRaise(27469, QStringLiteral("%1 is not a valid %2 attribute").arg(attr, SchKindWord(kind)));
        }
        QVariant stored;
        switch (found->Form) {
        case 't': stored = SchText(PkgText(value)); break;
        case 'u': stored = SchText(PkgText(value).trimmed().toUpper()); break;
        case 'd': stored = SchStore(SchDate(ctx, value)); break;
        case 'n': stored = value.IsNull() ? QVariant() : QVariant((long long)*PkInt(value)); break;
        case 'b': stored = SchBoolText(PkgBool(value, false)); break;
        case 'i': stored = SchInterval(value); break;
        case 'l': {
            const qint64 level = PkInt(value).value_or(64);
            stored = level == 0 ? "OFF" : level == 32 ? "FAILED RUNS" : level == 256 ? "FULL" : "RUNS";
            break;
        }
        }
        if (attr == QLatin1String("REPEAT_INTERVAL")) {
            SchCheckRepeat(ctx, PkgText(value));
        }
        if (attr == QLatin1String("JOB_TYPE")) {
            SchCheckJobType(stored.toString());
        }
        if (attr == QLatin1String("PROGRAM_NAME") || attr == QLatin1String("SCHEDULE_NAME")) {
            const TSchName n = SchParseName(s, PkgText(value));
            SchSet(s, o.Id, attr == QLatin1String("PROGRAM_NAME") ? QStringLiteral("program_owner") : QStringLiteral("schedule_owner"),
                   n.Owner);
            stored = n.Name;
        }
        SchSet(s, o.Id, QString::fromLatin1(found->Column), stored);
        if (kind == QLatin1String("JOB") && SchGet(s, o.Id, QStringLiteral("enabled")).toString() == QLatin1String("TRUE")) {
            SchScheduleJob(ctx, s, o.Id, true);
        }
    });
}

TPlValue SchEvaluateCalendar(TPlsqlRunContext &ctx, TSchArgs &a)
{
    const QString calendar = a.Text("CALENDAR_STRING");
    if (!IsCalendarString(calendar)) {
        PlsqlRaise(27415, QStringLiteral("repeat interval or calendar must start with the FREQ= clause"));
    }
    const TOraDateTime now = SchNow(ctx);
    const TOraDateTime start = SchDate(ctx, a.Get("START_DATE")).value_or(now);
    std::optional<TOraDateTime> after = SchDate(ctx, a.Get("RETURN_DATE_AFTER"));
    if (!after) {
        after = now;
    }
    std::optional<TOraDateTime> next;
    try {
        next = SchedulerEvaluateCalendar(calendar, start, after);
    } catch (const EEngineError &e) {
        PlsqlRaise(e.Code(), e.Message());
    }
    a.V[QStringLiteral("NEXT_RUN_DATE")] = next ? TPlValue::Str(next->EncodeTimestampTZ()) : TPlValue();
    return {};
}

// The scheduler's jobs for the job runner: enabled jobs at their NEXT_RUN_DATE, and jobs RUN_JOB
// asked to run in the background at once.
class TSchedulerJobSource : public TJobSource {
public:
    QString Name() const override { return QString::fromLatin1(kSch); }

    std::vector<TDueJob> Pending(sqlite3 *db) override
    {
        std::vector<TDueJob> jobs;
        if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'brv_sched_objects'"))
                 .isValid()) {
            return jobs;
        }
        TSqlStmt q(db, QStringLiteral("SELECT o.obj_id, o.owner, o.object_name, j.next_run_date, j.run_requested FROM brv_objects o "
                                      "JOIN brv_sched_objects j ON j.obj_id = o.obj_id WHERE j.kind = 'JOB' AND "
                                      "(j.run_requested = 'Y' OR (j.enabled = 'TRUE' AND j.next_run_date IS NOT NULL))"));
        while (q.Step()) {
            TDueJob job;
            job.Id = q.Int(0);
            job.Owner = q.Text(1);
            job.Module = QString::fromLatin1(kSch);
            job.Action = q.Text(2);
            if (q.Text(4) != QLatin1String("Y")) {
                const std::optional<TOraDateTime> next = SchLoad(q.Value(3));
                if (!next) {
                    continue;
                }
                const TOraDateTime utc = next->ToUtc();
                job.DueMs = utc.EpochSeconds() * 1000 + utc.Nanos / 1000000;
            }
            jobs.push_back(job);
        }
        return jobs;
    }

    void Run(TSession &session, const TDueJob &job) override
    {
        TPlsqlRunContext ctx;
        ctx.Session = &session;
        ctx.Host = session.Impl();
        SchedulerRunJob(ctx, job.Id, true);
    }
};

} // namespace

void PlsqlRegisterDbmsScheduler()
{
    RegisterJobSource(std::make_shared<TSchedulerJobSource>());
    // logging levels and the other constants generated scripts and callers use
    for (const auto &[name, value] : {std::pair{"LOGGING_OFF", 0}, {"LOGGING_FAILED_RUNS", 32}, {"LOGGING_RUNS", 64},
                                      {"LOGGING_FULL", 256}, {"JOB_SUCCEEDED", 1}, {"JOB_FAILED", 2}, {"JOB_BROKEN", 4},
                                      {"JOB_COMPLETED", 8}, {"JOB_STOPPED", 16}, {"JOB_SCH_LIM_REACHED", 32},
                                      {"JOB_DISABLED", 64}, {"JOB_CHAIN_STALLED", 128}, {"JOB_ALL_EVENTS", 511},
                                      {"JOB_STARTED", 256}, {"JOB_RUN_COMPLETED", 14}, {"PRIORITY_HIGH", 1}, {"PRIORITY_LOW", 5}}) {
        PlsqlDefineBuiltinConstant(kSch, name, TPlValue::Int(value));
    }
    const auto job = [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchCreateJob(ctx, a); };
    SchDefine("CREATE_JOB(JOB_NAME VARCHAR2, JOB_TYPE VARCHAR2, JOB_ACTION VARCHAR2, NUMBER_OF_ARGUMENTS PLS_INTEGER :=, "
              "START_DATE TIMESTAMP WITH TIME ZONE :=, REPEAT_INTERVAL VARCHAR2 :=, END_DATE TIMESTAMP WITH TIME ZONE :=, "
              "JOB_CLASS VARCHAR2 :=, ENABLED BOOLEAN :=, AUTO_DROP BOOLEAN :=, COMMENTS VARCHAR2 :=, CREDENTIAL_NAME VARCHAR2 :=, "
              "DESTINATION_NAME VARCHAR2 :=)", job);
    SchDefine("CREATE_JOB(JOB_NAME VARCHAR2, PROGRAM_NAME VARCHAR2, START_DATE TIMESTAMP WITH TIME ZONE :=, "
              "REPEAT_INTERVAL VARCHAR2 :=, END_DATE TIMESTAMP WITH TIME ZONE :=, JOB_CLASS VARCHAR2 :=, ENABLED BOOLEAN :=, "
              "AUTO_DROP BOOLEAN :=, COMMENTS VARCHAR2 :=, JOB_STYLE VARCHAR2 :=, CREDENTIAL_NAME VARCHAR2 :=, "
              "DESTINATION_NAME VARCHAR2 :=)", job);
    SchDefine("CREATE_JOB(JOB_NAME VARCHAR2, PROGRAM_NAME VARCHAR2, SCHEDULE_NAME VARCHAR2, JOB_CLASS VARCHAR2 :=, "
              "ENABLED BOOLEAN :=, AUTO_DROP BOOLEAN :=, COMMENTS VARCHAR2 :=, JOB_STYLE VARCHAR2 :=, CREDENTIAL_NAME VARCHAR2 :=, "
              "DESTINATION_NAME VARCHAR2 :=)", job);
    SchDefine("CREATE_JOB(JOB_NAME VARCHAR2, SCHEDULE_NAME VARCHAR2, JOB_TYPE VARCHAR2, JOB_ACTION VARCHAR2, "
              "NUMBER_OF_ARGUMENTS PLS_INTEGER :=, JOB_CLASS VARCHAR2 :=, ENABLED BOOLEAN :=, AUTO_DROP BOOLEAN :=, "
              "COMMENTS VARCHAR2 :=, CREDENTIAL_NAME VARCHAR2 :=, DESTINATION_NAME VARCHAR2 :=)", job);
    SchDefine("CREATE_JOB(JOB_NAME VARCHAR2, JOB_TYPE VARCHAR2, JOB_ACTION VARCHAR2, NUMBER_OF_ARGUMENTS PLS_INTEGER :=, "
              "START_DATE TIMESTAMP WITH TIME ZONE :=, EVENT_CONDITION VARCHAR2 :=, QUEUE_SPEC VARCHAR2 :=, "
              "END_DATE TIMESTAMP WITH TIME ZONE :=, JOB_CLASS VARCHAR2 :=, ENABLED BOOLEAN :=, AUTO_DROP BOOLEAN :=, "
              "COMMENTS VARCHAR2 :=, CREDENTIAL_NAME VARCHAR2 :=, DESTINATION_NAME VARCHAR2 :=)", job);
    SchDefine("CREATE_JOB(JOB_NAME VARCHAR2, PROGRAM_NAME VARCHAR2, START_DATE TIMESTAMP WITH TIME ZONE :=, "
              "EVENT_CONDITION VARCHAR2 :=, QUEUE_SPEC VARCHAR2 :=, END_DATE TIMESTAMP WITH TIME ZONE :=, JOB_CLASS VARCHAR2 :=, "
              "ENABLED BOOLEAN :=, AUTO_DROP BOOLEAN :=, COMMENTS VARCHAR2 :=, JOB_STYLE VARCHAR2 :=, CREDENTIAL_NAME VARCHAR2 :=, "
              "DESTINATION_NAME VARCHAR2 :=)", job);
    SchDefine("CREATE_PROGRAM(PROGRAM_NAME VARCHAR2, PROGRAM_TYPE VARCHAR2, PROGRAM_ACTION VARCHAR2, "
              "NUMBER_OF_ARGUMENTS PLS_INTEGER :=, ENABLED BOOLEAN :=, COMMENTS VARCHAR2 :=)",
              SchCreateProgram);
    SchDefine("DEFINE_PROGRAM_ARGUMENT(PROGRAM_NAME VARCHAR2, ARGUMENT_POSITION PLS_INTEGER, ARGUMENT_NAME VARCHAR2 :=, "
              "ARGUMENT_TYPE VARCHAR2, DEFAULT_VALUE VARCHAR2, OUT_ARGUMENT BOOLEAN :=)",
              SchDefineProgramArgument);
    SchDefine("DEFINE_PROGRAM_ARGUMENT(PROGRAM_NAME VARCHAR2, ARGUMENT_POSITION PLS_INTEGER, ARGUMENT_NAME VARCHAR2 :=, "
              "ARGUMENT_TYPE VARCHAR2, OUT_ARGUMENT BOOLEAN :=)",
              SchDefineProgramArgument);
    SchDefine("CREATE_SCHEDULE(SCHEDULE_NAME VARCHAR2, START_DATE TIMESTAMP WITH TIME ZONE :=, REPEAT_INTERVAL VARCHAR2, "
              "END_DATE TIMESTAMP WITH TIME ZONE :=, COMMENTS VARCHAR2 :=)",
              SchCreateSchedule);
    SchDefine("CREATE_EVENT_SCHEDULE(SCHEDULE_NAME VARCHAR2, START_DATE TIMESTAMP WITH TIME ZONE :=, EVENT_CONDITION VARCHAR2 :=, "
              "QUEUE_SPEC VARCHAR2, END_DATE TIMESTAMP WITH TIME ZONE :=, COMMENTS VARCHAR2 :=)",
              SchCreateSchedule);
    SchDefine("CREATE_CHAIN(CHAIN_NAME VARCHAR2, RULE_SET_NAME VARCHAR2 :=, EVALUATION_INTERVAL INTERVAL DAY TO SECOND :=, "
              "COMMENTS VARCHAR2 :=)",
              SchCreateChain);
    SchDefine("DEFINE_CHAIN_STEP(CHAIN_NAME VARCHAR2, STEP_NAME VARCHAR2, PROGRAM_NAME VARCHAR2)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchDefineChainStep(ctx, a, false); });
    SchDefine("DEFINE_CHAIN_EVENT_STEP(CHAIN_NAME VARCHAR2, STEP_NAME VARCHAR2, EVENT_SCHEDULE_NAME VARCHAR2, "
              "TIMEOUT INTERVAL DAY TO SECOND :=)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchDefineChainStep(ctx, a, true); });
    SchDefine("DEFINE_CHAIN_RULE(CHAIN_NAME VARCHAR2, CONDITION VARCHAR2, ACTION VARCHAR2, RULE_NAME VARCHAR2 :=, "
              "COMMENTS VARCHAR2 :=)",
              SchDefineChainRule);
    SchDefine("CREATE_WINDOW(WINDOW_NAME VARCHAR2, RESOURCE_PLAN VARCHAR2, START_DATE TIMESTAMP WITH TIME ZONE :=, "
              "REPEAT_INTERVAL VARCHAR2, END_DATE TIMESTAMP WITH TIME ZONE :=, DURATION INTERVAL DAY TO SECOND, "
              "WINDOW_PRIORITY VARCHAR2 :=, COMMENTS VARCHAR2 :=)",
              SchCreateWindow);
    SchDefine("CREATE_WINDOW(WINDOW_NAME VARCHAR2, RESOURCE_PLAN VARCHAR2, SCHEDULE_NAME VARCHAR2, "
              "DURATION INTERVAL DAY TO SECOND, WINDOW_PRIORITY VARCHAR2 :=, COMMENTS VARCHAR2 :=)",
              SchCreateWindow);
    SchDefine("CREATE_WINDOW_GROUP(GROUP_NAME VARCHAR2, WINDOW_LIST VARCHAR2 :=, COMMENTS VARCHAR2 :=)", SchCreateWindowGroup);
    SchDefine("ADD_WINDOW_GROUP_MEMBER(GROUP_NAME VARCHAR2, WINDOW_LIST VARCHAR2)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchWindowGroupMember(ctx, a, true); });
    SchDefine("REMOVE_WINDOW_GROUP_MEMBER(GROUP_NAME VARCHAR2, WINDOW_LIST VARCHAR2)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchWindowGroupMember(ctx, a, false); });
    SchDefine("CREATE_JOB_CLASS(JOB_CLASS_NAME VARCHAR2, RESOURCE_CONSUMER_GROUP VARCHAR2 :=, SERVICE VARCHAR2 :=, "
              "LOGGING_LEVEL PLS_INTEGER :=, LOG_HISTORY PLS_INTEGER :=, COMMENTS VARCHAR2 :=)",
              SchCreateJobClass);
    SchDefine("CREATE_GROUP(GROUP_NAME VARCHAR2, GROUP_TYPE VARCHAR2, MEMBER VARCHAR2 :=, COMMENTS VARCHAR2 :=)", SchCreateGroup);
    SchDefine("ADD_GROUP_MEMBER(GROUP_NAME VARCHAR2, MEMBER VARCHAR2)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchGroupMember(ctx, a, true); });
    SchDefine("REMOVE_GROUP_MEMBER(GROUP_NAME VARCHAR2, MEMBER VARCHAR2)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchGroupMember(ctx, a, false); });
    SchDefine("SET_JOB_ARGUMENT_VALUE(JOB_NAME VARCHAR2, ARGUMENT_POSITION PLS_INTEGER, ARGUMENT_VALUE VARCHAR2)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchSetJobArgument(ctx, a, false); });
    SchDefine("SET_JOB_ARGUMENT_VALUE(JOB_NAME VARCHAR2, ARGUMENT_NAME VARCHAR2, ARGUMENT_VALUE VARCHAR2)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchSetJobArgument(ctx, a, true); });
    SchDefine("ENABLE(NAME VARCHAR2, COMMIT_SEMANTICS VARCHAR2 :=)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchEnable(ctx, a, true); });
    SchDefine("DISABLE(NAME VARCHAR2, FORCE BOOLEAN :=, COMMIT_SEMANTICS VARCHAR2 :=)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) { return SchEnable(ctx, a, false); });
    SchDefine("RUN_JOB(JOB_NAME VARCHAR2, USE_CURRENT_SESSION BOOLEAN :=)", SchRunJobCall);
    const auto drop = [](const char *header, const char *argument, QStringList kinds) {
        SchDefine(header, [argument, kinds](TPlsqlRunContext &ctx, TSchArgs &a) {
            SchDrop(ctx, a, argument, kinds, a.Bool("FORCE", false));
            return TPlValue();
        });
    };
    drop("DROP_JOB(JOB_NAME VARCHAR2, FORCE BOOLEAN :=, DEFER BOOLEAN :=, COMMIT_SEMANTICS VARCHAR2 :=)", "JOB_NAME", {"JOB"});
    drop("DROP_PROGRAM(PROGRAM_NAME VARCHAR2, FORCE BOOLEAN :=)", "PROGRAM_NAME", {"PROGRAM"});
    drop("DROP_SCHEDULE(SCHEDULE_NAME VARCHAR2, FORCE BOOLEAN :=)", "SCHEDULE_NAME", {"SCHEDULE"});
    drop("DROP_CHAIN(CHAIN_NAME VARCHAR2, FORCE BOOLEAN :=)", "CHAIN_NAME", {"CHAIN"});
    drop("DROP_WINDOW(WINDOW_NAME VARCHAR2, FORCE BOOLEAN :=)", "WINDOW_NAME", {"WINDOW"});
    drop("DROP_WINDOW_GROUP(GROUP_NAME VARCHAR2, FORCE BOOLEAN :=)", "GROUP_NAME", {"SCHEDULER GROUP"});
    drop("DROP_JOB_CLASS(JOB_CLASS_NAME VARCHAR2, FORCE BOOLEAN :=)", "JOB_CLASS_NAME", {"JOB CLASS"});
    drop("DROP_GROUP(GROUP_NAME VARCHAR2, FORCE BOOLEAN :=)", "GROUP_NAME", {"SCHEDULER GROUP"});
    SchDefine("SET_ATTRIBUTE(NAME VARCHAR2, ATTRIBUTE VARCHAR2, VALUE VARCHAR2)", [](TPlsqlRunContext &ctx, TSchArgs &a) {
        SchSetAttribute(ctx, a.Text("NAME"), a.Text("ATTRIBUTE"), a.Get("VALUE"));
        return TPlValue();
    });
    SchDefine("SET_ATTRIBUTE(NAME VARCHAR2, ATTRIBUTE VARCHAR2, VALUE NUMBER)", [](TPlsqlRunContext &ctx, TSchArgs &a) {
        SchSetAttribute(ctx, a.Text("NAME"), a.Text("ATTRIBUTE"), a.Get("VALUE"));
        return TPlValue();
    });
    SchDefine("SET_ATTRIBUTE(NAME VARCHAR2, ATTRIBUTE VARCHAR2, VALUE BOOLEAN)", [](TPlsqlRunContext &ctx, TSchArgs &a) {
        SchSetAttribute(ctx, a.Text("NAME"), a.Text("ATTRIBUTE"), a.Get("VALUE"));
        return TPlValue();
    });
    SchDefine("SET_ATTRIBUTE(NAME VARCHAR2, ATTRIBUTE VARCHAR2, VALUE TIMESTAMP WITH TIME ZONE)",
              [](TPlsqlRunContext &ctx, TSchArgs &a) {
                  SchSetAttribute(ctx, a.Text("NAME"), a.Text("ATTRIBUTE"), a.Get("VALUE"));
                  return TPlValue();
              });
    SchDefine("SET_ATTRIBUTE_NULL(NAME VARCHAR2, ATTRIBUTE VARCHAR2)", [](TPlsqlRunContext &ctx, TSchArgs &a) {
        SchSetAttribute(ctx, a.Text("NAME"), a.Text("ATTRIBUTE"), TPlValue());
        return TPlValue();
    });
    SchDefine("EVALUATE_CALENDAR_STRING(CALENDAR_STRING VARCHAR2, START_DATE TIMESTAMP WITH TIME ZONE, "
              "RETURN_DATE_AFTER TIMESTAMP WITH TIME ZONE, NEXT_RUN_DATE OUT TIMESTAMP WITH TIME ZONE)",
              SchEvaluateCalendar);
}

} // namespace engine
