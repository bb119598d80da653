/*
 * Writes the PL/SQL scripts that create jobs, queue tables, queues and scheduler objects anew from
 * what the Oracle dictionary holds about them. A Generate opens a dictionary query for the object,
 * reads its columns as text through JgField, turns them into PL/SQL literals with the small Jg
 * helpers and hands the script line by line to OutputProc. TJgCall lays out the calls: a parameter
 * is opened by its name, closed by its value, and nothing reaches OutputProc before Write. The
 * order of the calls matters: the object comes first, then its arguments, steps, rules,
 * subscribers or members, and a separate enable last.
 */
#include "scripting/ScriptJobGenerators.h"

#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryScheduler.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OraUtils.h"
#include "oracle/OracleManager.h"

#include <QDateTime>

namespace
{

// The one break at which TJgCall::Write cuts a value into output lines; a lone line feed stays
// inside its line.
const QString JgCrLf = QStringLiteral("\r\n");

// The value of a column as text; empty for a null value or a column the query lacks.
QString JgField(TBrenvoDataset &Dataset, const QString &Name)
{
    // Callers can't tell a null from a lacking column, so the default that JgNumber, JgBool or
    // JgDate picks covers both.
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? QString() : field->AsString();
}

// A number for a numeric parameter; "null" for an empty value.
QString JgNumber(const QString &Value)
{
    // The text isn't checked to be a number. It goes into the script without quotes, so text from
    // a column of another kind would end up as PL/SQL code.
    return Value.trimmed().isEmpty() ? QStringLiteral("null") : Value.trimmed();
}

// "true" or "false" from a dictionary flag (TRUE/FALSE, YES/NO, Y/N); Default when empty.
QString JgBool(const QString &Value, bool Default = false)
{
    // Default counts just for an empty value. Text outside the three true words gives "false": "
    // yes " is trimmed and raised to YES and gives "true", while "NO" and "1" both give "false".
    const QString v = Value.trimmed().toUpper();
    if (v.isEmpty()) {
        return Default ? QStringLiteral("true") : QStringLiteral("false");
    }
    return v == QLatin1String("TRUE") || v == QLatin1String("YES") || v == QLatin1String("Y")
               ? QStringLiteral("true")
               : QStringLiteral("false");
}

// A name as Oracle reads it back: bare when it can be, else in double quotes; empty stays empty.
QString JgName(const QString &Name)
{
    return Name.isEmpty() ? QString() : QuoteScriptName(Name, false);
}

// "owner.name" with both parts through JgName; the name alone without an owner.
QString JgQualified(const QString &Owner, const QString &Name)
{
    // Without a name there is nothing to qualify: an owner alone gives an empty text, not "HR.".
    // Callers rely on this for optional references, such as a chain without a rule set.
    if (Name.isEmpty()) {
        return QString();
    }
    // The parts are quoted one at a time, so that the dot stays outside the quotes: HR and "my
    // queue" give HR."my queue", not one quoted name with a dot in it.
    return Owner.isEmpty() ? JgName(Name) : JgName(Owner) + u'.' + JgName(Name);
}

// A date column as a literal with its time zone, or "null".
QString JgDate(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    if (field == nullptr || field->IsNull()) {
        return QStringLiteral("null");
    }
    // "YYYY-MM-DD HH:MI:SS[.fraction] [zone]"
    const QString text = field->AsTimeStamp().trimmed();
    // The first 19 characters are the date and time down to the second; a fraction after them is
    // dropped. "2024-01-31 08:30:00.000000 +01:00" is read as 2024-01-31 08:30:00.
    const QDateTime value =
        QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A text that doesn't start in this form is no reason to lose the date: the field's own date
    // value is used, without a zone.
    if (!value.isValid()) {
        return GetDateTimeLiteral(field->AsDateTime(), true);
    }
    // The search starts at 19 to skip the blank between date and time. With ".000000 +01:00"
    // behind the seconds it finds the blank at 26, without a fraction the one at 19, and the zone
    // is "+01:00" in both cases. No blank means no zone.
    const qsizetype blank = text.indexOf(u' ', 19);
    const QString zone = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    return GetDateTimeLiteral(value, true, zone);
}

// An interval column as to_dsinterval('...'), or "null".
QString JgInterval(const QString &Value)
{
    // A window lasting four hours, read as "+000 04:00:00", becomes to_dsinterval('+000
    // 04:00:00'). The result is an expression, so it has to go to TJgCall::Value; String would
    // quote it once more.
    return Value.trimmed().isEmpty()
               ? QStringLiteral("null")
               : QStringLiteral("to_dsinterval('") + Value.trimmed() + QStringLiteral("')");
}

// One call: the call line holds the procedure, "(" and the first parameter; each further
// parameter stands on a line of its own with its comma at Indent blanks; ");" ends the last.
class TJgCall
{
public:
    // The call line is two blanks, Procedure, "(" and the first parameter; the commas of the
    // further parameters stand under the parenthesis.
    TJgCall(const QString &Procedure, const QString &FirstName)
        : FPrefix(QStringLiteral("  ") + Procedure + u'('), FIndent(int(FPrefix.size()) - 1)
    {
        // FIndent is computed from FPrefix, which works because FPrefix is declared first and so
        // is initialised first. For dbms_job.isubmit the prefix has 2 + 16 + 1 = 19 characters and
        // FIndent is 18, the column of the parenthesis.
        FPending = FPrefix + FirstName + QStringLiteral(" => ");
    }
    // A call whose call line is Opening alone ("  dbms_aqadm.create_queue (") with every
    // parameter on a line of its own: the first after four blanks, the others after three
    // blanks and a comma.
    static TJgCall Open(const QString &Opening, const QString &FirstName)
    {
        // Opening brings its own parenthesis, so FPrefix stays empty. The call line goes straight
        // into FLines, while the first parameter waits in FPending for its value just as in the
        // public constructor. The indent of 3 plus the comma puts the later names in column 4,
        // under the first one.
        TJgCall call;
        call.FLines.append(QStringLiteral("  ") + Opening);
        call.FIndent = 3;
        call.FPending = QStringLiteral("    ") + FirstName + QStringLiteral(" => ");
        return call;
    }

    // The value of the open parameter, as it stands.
    TJgCall &Value(const QString &Text)
    {
        // Joins the waiting "name => " with its value to one entry of FLines. The pending text
        // must be cleared here, or Write would take the parameter for one still without a value
        // and add it again. Text goes in without quotes, which suits numbers, literals, constants
        // and PL/SQL expressions.
        FLines.append(FPending + Text);
        FPending.clear();
        return *this;
    }
    // The value of the open parameter as a string expression, continued under its column.
    TJgCall &String(const QString &Text)
    {
        // The width of the pending text is the column where the quoted string begins, and it's
        // taken before Value clears that text. For "what" of dbms_job.isubmit it is 18 blanks, the
        // comma, 4 letters and 4 characters of arrow, so 27.
        return Value(QuoteSQLStringChr(CarriedText(Text), int(FPending.size())));
    }
    // A name between quotes (through the quoting helper).
    TJgCall &NameValue(const QString &Owner, const QString &Name)
    {
        // The names are quoted twice, for two readers: JgQualified adds the double quotes Oracle
        // needs to find the object, and String makes the result a PL/SQL string, since these
        // procedures take names as text.
        return String(JgQualified(Owner, Name));
    }
    // Opens the next parameter; NameWidth pads its name so that the arrows align.
    TJgCall &Param(const QString &Name, int NameWidth = 0)
    {
        // Replaces the pending text instead of adding to it, so the parameter before must have got
        // its value by now, or its name is lost from the call. A NameWidth of 0 pads nothing, and
        // a name longer than the width isn't cut.
        FPending = QString(FIndent, u' ') + u',' + Name.leftJustified(NameWidth, u' ') +
                   QStringLiteral(" => ");
        return *this;
    }

    // Ends the call and sends it out. Call it once for an object: the closing ");" is added to the
    // stored lines, and a second Write would add another. In a chain on a temporary, Write also
    // has to be part of the same statement, as the temporary dies at its semicolon.
    void Write(const TAddLineProc &OutputProc)
    {
        if (!FPending.isEmpty()) {
            FLines.append(FPending);
        }
        // The ending is put on the last entry before the split below, so that it follows the end
        // of a value that runs over several lines and not its first line.
        if (!FLines.isEmpty()) {
            FLines.last() += QStringLiteral(");");
        }
        for (const QString &line : std::as_const(FLines)) {
            // A value may hold line breaks, such as a long PL/SQL block as a job's action.
            // OutputProc gets these parts one at a time, as it does for the other lines.
            for (const QString &part : line.split(JgCrLf)) {
                OutputProc(part);
            }
        }
    }

private:
    // Just for Open, which fills the fields itself; from outside, a call can't be made without its
    // call line.
    TJgCall() = default;

    // The call line up to its parenthesis; the constructor takes the indent of the commas from its
    // length.
    QString FPrefix;
    int FIndent = 0;
    // The parameter that is open, from its indent to its arrow; empty while no value is awaited.
    QString FPending;
    // The finished entries in script order. One entry may span several output lines until Write
    // splits it.
    QStringList FLines;
};

TOracleVersion JgServerVersion(TConnID ConnID)
{
    // Without a manager the version is unknown, which JgServerHas takes as new enough, so the
    // scheduler calls are still written.
    TOracleManager *manager = TOracleManager::Instance();
    return manager == nullptr ? OracleVersionUnknown : manager->GetOracleVersion(ConnID);
}

// Whether the server has the objects: an unknown version counts as new enough.
bool JgServerHas(TConnID ConnID, const TOracleVersion &Minimum)
{
    const TOracleVersion version = JgServerVersion(ConnID);
    return version == OracleVersionUnknown || CompareOracleVersion(version, Minimum) >= 0;
}

// The lowest version for scheduler groups; TScriptSchedulerGroupGenerator tests against it.
constexpr TOracleVersion JgVersion112{11, 2, 0, 0, 0};

bool JgPreserveJobNos()
{
    // The pointers are tested from the outside in, so the default below also serves while the
    // settings or their Source part don't exist.
    if (ConfigManager != nullptr && ConfigManager->SchemaBrowser() != nullptr &&
        ConfigManager->SchemaBrowser()->Source) {
        return ConfigManager->SchemaBrowser()->Source->PreserveJobNos;
    }
    return true; // the setting's default
}

// SORT_ORDER as the dictionary words it ("PRIORITY, ENQUEUE_TIME") as the sort list
// create_queue_table takes ("priority,enq_time").
QString JgSortList(const QString &SortOrder)
{
    // The order of the words is kept, since it is the order in which the queue table sorts its
    // messages. Other words than ENQUEUE_TIME are taken over in lower case, and an empty
    // SORT_ORDER gives an empty list.
    QStringList items;
    for (const QString &word : SortOrder.split(u',', Qt::SkipEmptyParts)) {
        const QString w = word.trimmed().toUpper();
        if (w == QLatin1String("ENQUEUE_TIME")) {
            items.append(QStringLiteral("enq_time"));
        } else if (!w.isEmpty()) {
            items.append(w.toLower());
        }
    }
    return items.join(u',');
}

// The scheduler's blocks: "begin", the calls, "end;" and "/".
void JgBegin(const TAddLineProc &OutputProc)
{
    OutputProc(QStringLiteral("begin"));
}

// The slash on a line of its own makes SQL*Plus and tools like it run the block; the semicolon
// after "end" doesn't do that in PL/SQL.
void JgEnd(const TAddLineProc &OutputProc)
{
    OutputProc(QStringLiteral("end;"));
    OutputProc(QStringLiteral("/"));
}

// dbms_scheduler.enable of an object created disabled for its children's sake.
void JgEnable(const QString &Name, const TAddLineProc &OutputProc)
{
    // The blank line parts the call from the one before. Callers write this as the last call of
    // the block, when the arguments, steps and rules are in place; an object enabled earlier could
    // be refused or start incomplete.
    OutputProc(QString());
    TJgCall(QStringLiteral("dbms_scheduler.enable"), QStringLiteral("name"))
        .NameValue(QString(), Name)
        .Write(OutputProc);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DBMS_JOB

void TScriptJobGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                   const TAddLineProc &OutputProc)
{
    // Without a row for the job nothing at all is written, not even an empty block.
    auto ds = OpenQuery(TDDQueryJobInfo::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    const bool preserve = JgPreserveJobNos();
    const QString job = JgField(*ds, QStringLiteral("JOB"));
    const QString what = JgField(*ds, QStringLiteral("WHAT"));
    const QString interval = JgField(*ds, QStringLiteral("INTERVAL"));
    const bool broken = JgField(*ds, QStringLiteral("BROKEN")) == QLatin1String("Y");
    // A job without an interval runs once, at its next date.
    const bool once = interval.trimmed().isEmpty() ||
                      interval.trimmed().compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
    // A repeating job gets its interval expression as next date as well, so the date is worked out
    // when the script runs. With "sysdate + 1" the call holds next_date => sysdate + 1 without
    // quotes and interval => 'sysdate + 1' as a string. A job that runs once has no such
    // expression and keeps the stored NEXT_DATE as a literal.
    QString nextDate = interval;
    if (once) {
        TOraField *next = ds->FindField(QStringLiteral("NEXT_DATE"));
        nextDate = GetDateTimeLiteral(
            next == nullptr || next->IsNull() ? QVariant() : QVariant(next->AsDateTime()), false);
    }
    // DBMS_JOB takes the interval as the text of an expression, so the word null is quoted like
    // any other interval. Evaluated after the run it gives no further date, and the job isn't
    // repeated.
    const QString intervalText = interval.trimmed().isEmpty() ? QStringLiteral("null") : interval;

    // With the job number kept, isubmit gets the number from the dictionary, and a job that
    // already holds it has to go first. The removal stands in a block of its own that catches its
    // errors: where no such job exists, the message is printed and the script goes on to isubmit.
    if (preserve) {
        OutputProc(QStringLiteral("begin"));
        OutputProc(QStringLiteral("-- First attempt to remove the already existing job"));
        OutputProc(QStringLiteral("  begin"));
        OutputProc(QStringLiteral("    dbms_job.remove(job => ") + job + QStringLiteral(");"));
        OutputProc(QStringLiteral("  exception"));
        OutputProc(QStringLiteral("    when others then"));
        OutputProc(QStringLiteral("      dbms_output.put_line(sqlerrm);"));
        OutputProc(QStringLiteral("  end;"));
        OutputProc(QStringLiteral("-- Now create the new job"));
        // The number is written into the call itself, so this form needs no variable and no
        // "declare".
        TJgCall(QStringLiteral("dbms_job.isubmit"), QStringLiteral("job"))
            .Value(job)
            .Param(QStringLiteral("what"))
            .String(what)
            .Param(QStringLiteral("next_date"))
            .Value(nextDate)
            .Param(QStringLiteral("interval"))
            .Value(QuoteSQLStringChr(intervalText, 0))
            .Write(OutputProc);
    } else {
        // Without the old number the server picks one. submit hands it back through its job
        // parameter, which therefore must be a variable; the call to broken below needs it too.
        OutputProc(QStringLiteral("declare"));
        OutputProc(QStringLiteral("  jobno binary_integer;"));
        OutputProc(QStringLiteral("begin"));
        TJgCall(QStringLiteral("dbms_job.submit"), QStringLiteral("job"))
            .Value(QStringLiteral("jobno"))
            .Param(QStringLiteral("what"))
            .String(what)
            .Param(QStringLiteral("next_date"))
            .Value(nextDate)
            .Param(QStringLiteral("interval"))
            .Value(QuoteSQLStringChr(intervalText, 0))
            .Write(OutputProc);
    }
    // submit and isubmit have no parameter for the broken state, so it is set by a call of its own
    // once the job exists. The job is named by its literal number or by the variable jobno,
    // matching the branch above; jobno is declared in the second form alone.
    if (broken) {
        TJgCall(QStringLiteral("dbms_job.broken"), QStringLiteral("job"))
            .Value(preserve ? job : QStringLiteral("jobno"))
            .Param(QStringLiteral("broken"))
            .Value(QStringLiteral("true"))
            .Param(QStringLiteral("next_date"))
            .Value(nextDate)
            .Write(OutputProc);
    }
    // A job is a row of the job queue: it exists for other sessions (and after this one) once
    // committed, whether or not the tool running the script commits at its end.
    OutputProc(QStringLiteral("  commit;"));
    OutputProc(QStringLiteral("end;"));
    OutputProc(QStringLiteral("/"));
}

// ---------------------------------------------------------------------------------------------
// DBMS_AQADM

void TScriptQueueTableGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                          const TAddLineProc &OutputProc)
{
    // As for jobs, a queue table without a row writes nothing.
    auto ds = OpenQuery(TDDQueryQueueTableInfo::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    // A RAW payload has no object type; an object type is "OWNER.NAME".
    const QString objectType = JgField(*ds, QStringLiteral("OBJECT_TYPE"));
    QString payload = QStringLiteral("RAW");
    if (!objectType.isEmpty()) {
        // Cut at the first dot so that owner and type are quoted separately: "HR.ORDER_T" has its
        // dot at 2 and gives "HR" and "ORDER_T". A type without a dot is taken as a name without
        // an owner.
        const qsizetype dot = objectType.indexOf(u'.');
        payload = dot < 0 ? JgName(objectType)
                          : JgQualified(objectType.left(dot), objectType.mid(dot + 1));
    }
    OutputProc(QStringLiteral("begin"));
    // The queue table is named with its schema, so it is made there whoever runs the script.
    // Several columns become PL/SQL rather than strings: RECIPIENTS of MULTIPLE gives true and
    // other text false, and a MESSAGE_GROUPING of TRANSACTIONAL gives the constant
    // dbms_aqadm.transactional.
    TJgCall::Open(QStringLiteral("dbms_aqadm.create_queue_table ("), QStringLiteral("queue_table"))
        .NameValue(SchemaName, JgField(*ds, QStringLiteral("QUEUE_TABLE")))
        .Param(QStringLiteral("queue_payload_type"))
        .String(payload)
        .Param(QStringLiteral("sort_list"))
        .String(JgSortList(JgField(*ds, QStringLiteral("SORT_ORDER"))))
        .Param(QStringLiteral("multiple_consumers"))
        .Value(JgField(*ds, QStringLiteral("RECIPIENTS")).trimmed().toUpper() ==
                       QLatin1String("MULTIPLE")
                   ? QStringLiteral("true")
                   : QStringLiteral("false"))
        .Param(QStringLiteral("message_grouping"))
        .Value(QStringLiteral("dbms_aqadm.") +
               JgField(*ds, QStringLiteral("MESSAGE_GROUPING")).trimmed().toLower())
        .Param(QStringLiteral("comment"))
        .String(JgField(*ds, QStringLiteral("USER_COMMENT")))
        .Param(QStringLiteral("primary_instance"))
        .Value(JgNumber(JgField(*ds, QStringLiteral("PRIMARY_INSTANCE"))))
        .Param(QStringLiteral("secondary_instance"))
        .Value(JgNumber(JgField(*ds, QStringLiteral("SECONDARY_INSTANCE"))))
        .Param(QStringLiteral("compatible"))
        .String(JgField(*ds, QStringLiteral("COMPATIBLE")))
        .Param(QStringLiteral("secure"))
        .Value(JgBool(JgField(*ds, QStringLiteral("SECURE"))))
        .Write(OutputProc);
    OutputProc(QStringLiteral("end;"));
    OutputProc(QStringLiteral("/"));
}

// Writes one block that creates the queue, starts it and adds its subscribers. The order is fixed
// by the calls, as the later ones refer to the queue by name. The queue table isn't created here,
// so its own script has to run first.
void TScriptQueueGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                     const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryQueueInfo::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    // RETENTION is the seconds, or FOREVER for dbms_aqadm.infinite.
    const QString retentionText = JgField(*ds, QStringLiteral("RETENTION")).trimmed();
    // A number of seconds passes through as it is: "86400" stays 86400. An empty retention becomes
    // 0, not null, so messages aren't kept once they are consumed.
    QString retention = retentionText;
    if (retentionText.compare(QLatin1String("FOREVER"), Qt::CaseInsensitive) == 0) {
        retention = QStringLiteral("dbms_aqadm.infinite");
    } else if (retentionText.isEmpty()) {
        retention = QStringLiteral("0");
    }
    OutputProc(QStringLiteral("begin"));
    TJgCall::Open(QStringLiteral("dbms_aqadm.create_queue ("), QStringLiteral("queue_name"))
        .NameValue(SchemaName, ObjectName)
        .Param(QStringLiteral("queue_table"))
        .NameValue(SchemaName, JgField(*ds, QStringLiteral("QUEUE_TABLE")))
        .Param(QStringLiteral("queue_type"))
        .Value(QStringLiteral("dbms_aqadm.") +
               JgField(*ds, QStringLiteral("QUEUE_TYPE")).trimmed().toLower())
        .Param(QStringLiteral("max_retries"))
        .Value(JgNumber(JgField(*ds, QStringLiteral("MAX_RETRIES"))))
        .Param(QStringLiteral("retry_delay"))
        .Value(JgNumber(JgField(*ds, QStringLiteral("RETRY_DELAY"))))
        .Param(QStringLiteral("retention_time"))
        .Value(retention)
        .Param(QStringLiteral("comment"))
        .String(JgField(*ds, QStringLiteral("USER_COMMENT")))
        .Write(OutputProc);
    OutputProc(QString());
    // A new queue accepts neither enqueue nor dequeue until it is started, so the two flags are
    // restored by a second call. JgBool trims them first, so blanks around YES or NO do no harm.
    TJgCall::Open(QStringLiteral("dbms_aqadm.start_queue ("), QStringLiteral("queue_name"))
        .NameValue(SchemaName, ObjectName)
        .Param(QStringLiteral("enqueue"))
        .Value(JgBool(JgField(*ds, QStringLiteral("ENQUEUE_ENABLED"))))
        .Param(QStringLiteral("dequeue"))
        .Value(JgBool(JgField(*ds, QStringLiteral("DEQUEUE_ENABLED"))))
        .Write(OutputProc);
    // The queue's row is needed up to the two flags above. Its dataset is released before the
    // subscribers are queried, so the method doesn't hold both at once; read no column of the
    // queue below this point.
    ds.reset();

    auto subscribers = OpenQuery(TDDQueryQueueSubscribers::Class(), SchemaName, ObjectName);
    for (; !subscribers->Eof(); subscribers->Next()) {
        TBrenvoDataset &s = *subscribers;
        // The agent is an object built in PL/SQL from name, address and protocol. It is passed on
        // with Value because the constructor call must stand without quotes; just its first two
        // arguments are strings.
        const QString agent =
            QStringLiteral("aq$_agent(") +
            QuoteSQLStringChr(JgField(s, QStringLiteral("CONSUMER_NAME")), 0) +
            QStringLiteral(", ") + QuoteSQLStringChr(JgField(s, QStringLiteral("ADDRESS")), 0) +
            QStringLiteral(", ") + JgNumber(JgField(s, QStringLiteral("PROTOCOL"))) + u')';
        // The column's word is the name of a constant in lower case: PERSISTENT_OR_BUFFERED gives
        // dbms_aqadm.persistent_or_buffered. The default keeps a constant behind the dot when the
        // column is empty or the query lacks it.
        QString mode = JgField(s, QStringLiteral("DELIVERY_MODE")).trimmed().toLower();
        if (mode.isEmpty()) {
            mode = QStringLiteral("persistent");
        }
        OutputProc(QString());
        TJgCall::Open(QStringLiteral("dbms_aqadm.add_subscriber("), QStringLiteral("queue_name"))
            .NameValue(SchemaName, ObjectName)
            .Param(QStringLiteral("subscriber"))
            .Value(agent)
            .Param(QStringLiteral("rule"))
            .Value(QStringLiteral("null"))
            .Param(QStringLiteral("transformation"))
            .String(JgField(s, QStringLiteral("TRANSFORMATION")))
            .Param(QStringLiteral("queue_to_queue"))
            .Value(JgBool(JgField(s, QStringLiteral("QUEUE_TO_QUEUE"))))
            .Param(QStringLiteral("delivery_mode"))
            .Value(QStringLiteral("dbms_aqadm.") + mode)
            .Write(OutputProc);
    }
    OutputProc(QStringLiteral("end;"));
    OutputProc(QStringLiteral("/"));
}

// ---------------------------------------------------------------------------------------------
// DBMS_SCHEDULER

void TScriptSchedulerJobClassGenerator::Generate(const QString &ObjectName,
                                                 const QString &SchemaName,
                                                 const TAddLineProc &OutputProc)
{
    JgBegin(OutputProc);
    // The version is tested before the query is opened, so an older server is never asked for
    // dictionary data on the scheduler.
    if (JgServerHas(FConnID, OracleVersion101)) {
        auto ds = OpenQuery(TDDQuerySchedulerJobClassInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            // "FAILED RUNS" is dbms_scheduler.logging_failed_runs
            const QString level = JgField(*ds, QStringLiteral("LOGGING_LEVEL"))
                                      .trimmed()
                                      .toLower()
                                      .replace(u' ', u'_');
            // SERVICE goes through String, not NameValue, so it is written as stored, without the
            // double quotes that JgName can add. An empty logging level falls back to
            // logging_runs, which keeps the constant's name complete.
            TJgCall(QStringLiteral("dbms_scheduler.create_job_class"),
                    QStringLiteral("job_class_name"))
                .NameValue(QString(), JgField(*ds, QStringLiteral("JOB_CLASS_NAME")))
                .Param(QStringLiteral("resource_consumer_group"))
                .NameValue(QString(), JgField(*ds, QStringLiteral("RESOURCE_CONSUMER_GROUP")))
                .Param(QStringLiteral("service"))
                .String(JgField(*ds, QStringLiteral("SERVICE")))
                .Param(QStringLiteral("logging_level"))
                .Value(level.isEmpty() ? QStringLiteral("dbms_scheduler.logging_runs")
                                       : QStringLiteral("dbms_scheduler.logging_") + level)
                .Param(QStringLiteral("log_history"))
                .Value(JgNumber(JgField(*ds, QStringLiteral("LOG_HISTORY"))))
                .Param(QStringLiteral("comments"))
                .String(JgField(*ds, QStringLiteral("COMMENTS")))
                .Write(OutputProc);
        }
    }
    JgEnd(OutputProc);
}

// Writes create_program, a define_program_argument for each argument and, where needed, the
// enable. The name carries no schema, so the program is made in the schema where the script runs.
void TScriptSchedulerProgramGenerator::Generate(const QString &ObjectName,
                                                const QString &SchemaName,
                                                const TAddLineProc &OutputProc)
{
    JgBegin(OutputProc);
    if (JgServerHas(FConnID, OracleVersion101)) {
        // One argument row as text. The list below is filled by position, so the order of these
        // fields must match the order of the columns in the append.
        struct TArgument {
            QString Position;
            QString Name;
            QString Type;
            QString Default;
            QString Out;
        };
        // The arguments are read before the program itself, because create_program already has to
        // know whether there are any. The inner block closes their dataset before the next query
        // is opened.
        QList<TArgument> arguments;
        {
            auto ds =
                OpenQuery(TDDQuerySchedulerArgumentsPerProgram::Class(), SchemaName, ObjectName);
            for (; !ds->Eof(); ds->Next()) {
                arguments.append({JgField(*ds, QStringLiteral("ARGUMENT_POSITION")),
                                  JgField(*ds, QStringLiteral("ARGUMENT_NAME")),
                                  JgField(*ds, QStringLiteral("ARGUMENT_TYPE")),
                                  JgField(*ds, QStringLiteral("DEFAULT_VALUE")),
                                  JgField(*ds, QStringLiteral("OUT_ARGUMENT"))});
            }
        }
        auto ds = OpenQuery(TDDQuerySchedulerProgramInfo::Class(), SchemaName, ObjectName);
        bool enableAfter = false;
        if (!ds->Eof()) {
            // A program with arguments can be enabled only once they are defined.
            const QString enabled = JgBool(JgField(*ds, QStringLiteral("ENABLED")));
            // An enabled program with two arguments is created with enabled => false, gets its two
            // definitions and is enabled at the end. Without arguments enabled => true goes
            // straight into create_program, and a disabled program stays disabled in both cases.
            // Without a program row this remains false and no enable is written.
            enableAfter = enabled == QLatin1String("true") && !arguments.isEmpty();
            TJgCall(QStringLiteral("dbms_scheduler.create_program"), QStringLiteral("program_name"))
                .NameValue(QString(), JgField(*ds, QStringLiteral("PROGRAM_NAME")))
                .Param(QStringLiteral("program_type"))
                .String(JgField(*ds, QStringLiteral("PROGRAM_TYPE")))
                .Param(QStringLiteral("program_action"))
                .String(JgField(*ds, QStringLiteral("PROGRAM_ACTION")))
                .Param(QStringLiteral("number_of_arguments"))
                .Value(JgNumber(JgField(*ds, QStringLiteral("NUMBER_OF_ARGUMENTS"))))
                .Param(QStringLiteral("enabled"))
                .Value(enableAfter ? QStringLiteral("false") : enabled)
                .Param(QStringLiteral("comments"))
                .String(JgField(*ds, QStringLiteral("COMMENTS")))
                .Write(OutputProc);
        }
        // create_program has announced the number of arguments by now; here they are filled in by
        // position. The default is written as a string whatever the argument's type.
        for (const TArgument &a : std::as_const(arguments)) {
            OutputProc(QString());
            TJgCall(QStringLiteral("dbms_scheduler.define_program_argument"),
                    QStringLiteral("program_name"))
                .NameValue(QString(), ObjectName)
                .Param(QStringLiteral("argument_position"))
                .Value(JgNumber(a.Position))
                .Param(QStringLiteral("argument_name"))
                .NameValue(QString(), a.Name)
                .Param(QStringLiteral("argument_type"))
                .String(a.Type)
                .Param(QStringLiteral("default_value"))
                .String(a.Default)
                .Param(QStringLiteral("out_argument"))
                .Value(JgBool(a.Out))
                .Write(OutputProc);
        }
        if (enableAfter) {
            JgEnable(ObjectName, OutputProc);
        }
    }
    JgEnd(OutputProc);
}

void TScriptSchedulerScheduleGenerator::Generate(const QString &ObjectName,
                                                 const QString &SchemaName,
                                                 const TAddLineProc &OutputProc)
{
    JgBegin(OutputProc);
    if (JgServerHas(FConnID, OracleVersion101)) {
        auto ds = OpenQuery(TDDQuerySchedulerScheduleInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            // The two dates are literals or null and so go through Value, while the repeat
            // interval is text that the scheduler itself interprets and is therefore quoted.
            TJgCall(QStringLiteral("dbms_scheduler.create_schedule"),
                    QStringLiteral("schedule_name"))
                .NameValue(QString(), JgField(*ds, QStringLiteral("SCHEDULE_NAME")))
                .Param(QStringLiteral("start_date"))
                .Value(JgDate(*ds, QStringLiteral("START_DATE")))
                .Param(QStringLiteral("repeat_interval"))
                .String(JgField(*ds, QStringLiteral("REPEAT_INTERVAL")))
                .Param(QStringLiteral("end_date"))
                .Value(JgDate(*ds, QStringLiteral("END_DATE")))
                .Param(QStringLiteral("comments"))
                .String(JgField(*ds, QStringLiteral("COMMENTS")))
                .Write(OutputProc);
        }
    }
    JgEnd(OutputProc);
}

// Writes the chain, then its steps, then its rules, then the enable. Rules name steps in their
// conditions and actions, so the steps are defined before them.
void TScriptSchedulerChainGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                              const TAddLineProc &OutputProc)
{
    JgBegin(OutputProc);
    if (JgServerHas(FConnID, OracleVersion102)) {
        // Kept outside the inner block because the chain's dataset is closed long before the
        // enable is written. create_chain has no enabled parameter, so unlike programs and jobs an
        // enabled chain gets the separate call even when it has no steps or rules.
        bool enabled = false;
        {
            auto ds = OpenQuery(TDDQuerySchedulerChainInfo::Class(), SchemaName, ObjectName);
            if (!ds->Eof()) {
                enabled = JgBool(JgField(*ds, QStringLiteral("ENABLED"))) == QLatin1String("true");
                // The rule set the server made for the chain is made again by create_chain;
                // only a rule set of the user's is named.
                QString ruleSet;
                // The default of true means that a rule set is also named when the column is empty
                // or absent. With FALSE the text stays empty, and the rules written further down
                // fill the set that create_chain makes.
                if (JgBool(JgField(*ds, QStringLiteral("USER_RULE_SET")), true) ==
                    QLatin1String("true")) {
                    ruleSet = JgQualified(JgField(*ds, QStringLiteral("RULE_SET_OWNER")),
                                          JgField(*ds, QStringLiteral("RULE_SET_NAME")));
                }
                TJgCall(QStringLiteral("dbms_scheduler.create_chain"), QStringLiteral("chain_name"))
                    .NameValue(QString(), JgField(*ds, QStringLiteral("CHAIN_NAME")))
                    .Param(QStringLiteral("rule_set_name"))
                    .String(ruleSet)
                    .Param(QStringLiteral("evaluation_interval"))
                    .Value(JgInterval(JgField(*ds, QStringLiteral("EVALUATION_INTERVAL"))))
                    .Param(QStringLiteral("comments"))
                    .String(JgField(*ds, QStringLiteral("COMMENTS")))
                    .Write(OutputProc);
            }
        }
        {
            // The step's program is named with its owner whenever the query gives one, even if
            // that is the chain's own schema; the job generator leaves out an owner equal to the
            // job's.
            auto ds = OpenQuery(TDDQuerySchedulerStepsPerChain::Class(), SchemaName, ObjectName);
            for (; !ds->Eof(); ds->Next()) {
                OutputProc(QString());
                TJgCall(QStringLiteral("dbms_scheduler.define_chain_step"),
                        QStringLiteral("chain_name"))
                    .NameValue(QString(), ObjectName)
                    .Param(QStringLiteral("step_name"))
                    .NameValue(QString(), JgField(*ds, QStringLiteral("STEP_NAME")))
                    .Param(QStringLiteral("program_name"))
                    .NameValue(JgField(*ds, QStringLiteral("PROGRAM_OWNER")),
                               JgField(*ds, QStringLiteral("PROGRAM_NAME")))
                    .Write(OutputProc);
            }
        }
        {
            // Condition and action are expressions in the scheduler's own language. They are
            // quoted whole through String, and names inside them are left as they are.
            auto ds = OpenQuery(TDDQuerySchedulerRulesPerChain::Class(), SchemaName, ObjectName);
            for (; !ds->Eof(); ds->Next()) {
                OutputProc(QString());
                TJgCall(QStringLiteral("dbms_scheduler.define_chain_rule"),
                        QStringLiteral("chain_name"))
                    .NameValue(QString(), ObjectName)
                    .Param(QStringLiteral("condition"))
                    .String(JgField(*ds, QStringLiteral("CONDITION")))
                    .Param(QStringLiteral("action"))
                    .String(JgField(*ds, QStringLiteral("ACTION")))
                    .Param(QStringLiteral("rule_name"))
                    .NameValue(QString(), JgField(*ds, QStringLiteral("RULE_NAME")))
                    .Param(QStringLiteral("comments"))
                    .String(JgField(*ds, QStringLiteral("COMMENTS")))
                    .Write(OutputProc);
            }
        }
        if (enabled) {
            JgEnable(ObjectName, OutputProc);
        }
    }
    JgEnd(OutputProc);
}

// Creates the group without windows and then adds them one call at a time, so a group of three
// windows gives one create_window_group and three add_window_group_member calls.
void TScriptSchedulerWindowGroupGenerator::Generate(const QString &ObjectName,
                                                    const QString &SchemaName,
                                                    const TAddLineProc &OutputProc)
{
    JgBegin(OutputProc);
    if (JgServerHas(FConnID, OracleVersion101)) {
        {
            auto ds = OpenQuery(TDDQuerySchedulerWindowGroupInfo::Class(), SchemaName, ObjectName);
            if (!ds->Eof()) {
                TJgCall(QStringLiteral("dbms_scheduler.create_window_group"),
                        QStringLiteral("group_name"))
                    .NameValue(QString(), JgField(*ds, QStringLiteral("WINDOW_GROUP_NAME")))
                    .Param(QStringLiteral("comments"))
                    .String(JgField(*ds, QStringLiteral("COMMENTS")))
                    .Write(OutputProc);
            }
        }
        auto ds =
            OpenQuery(TDDQuerySchedulerWindowsPerWindowGroup::Class(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            OutputProc(QString());
            TJgCall(QStringLiteral("dbms_scheduler.add_window_group_member"),
                    QStringLiteral("group_name"))
                .NameValue(QString(), ObjectName)
                .Param(QStringLiteral("window_list"))
                .NameValue(QString(), JgField(*ds, QStringLiteral("WINDOW_NAME")))
                .Write(OutputProc);
        }
    }
    JgEnd(OutputProc);
}

void TScriptSchedulerWindowGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                               const TAddLineProc &OutputProc)
{
    JgBegin(OutputProc);
    if (JgServerHas(FConnID, OracleVersion101)) {
        auto ds = OpenQuery(TDDQuerySchedulerWindowInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            // Decides between the two forms of create_window: one with a named schedule, one with
            // start, repeat interval and end of its own. The server has no form that takes both
            // sets, so exactly one of them is written.
            const QString schedule = JgField(*ds, QStringLiteral("SCHEDULE_NAME"));
            // Held in a variable, not chained on a temporary, because the parameters depend on the
            // branch below. The methods change this object, so the branches continue the same call
            // and Write follows once they are through.
            TJgCall call(QStringLiteral("dbms_scheduler.create_window"),
                         QStringLiteral("window_name"));
            call.NameValue(QString(), JgField(*ds, QStringLiteral("WINDOW_NAME")))
                .Param(QStringLiteral("resource_plan"))
                .NameValue(QString(), JgField(*ds, QStringLiteral("RESOURCE_PLAN")));
            if (schedule.isEmpty()) {
                call.Param(QStringLiteral("start_date"))
                    .Value(JgDate(*ds, QStringLiteral("START_DATE")))
                    .Param(QStringLiteral("repeat_interval"))
                    .String(JgField(*ds, QStringLiteral("REPEAT_INTERVAL")))
                    .Param(QStringLiteral("end_date"))
                    .Value(JgDate(*ds, QStringLiteral("END_DATE")));
            } else {
                call.Param(QStringLiteral("schedule_name"))
                    .NameValue(JgField(*ds, QStringLiteral("SCHEDULE_OWNER")), schedule);
            }
            // Duration and priority belong to the window in both forms and therefore follow after
            // the branch. The duration is an expression for Value, the priority a word such as
            // LOW, passed as a string.
            call.Param(QStringLiteral("duration"))
                .Value(JgInterval(JgField(*ds, QStringLiteral("DURATION"))))
                .Param(QStringLiteral("window_priority"))
                .String(JgField(*ds, QStringLiteral("WINDOW_PRIORITY")))
                .Param(QStringLiteral("comments"))
                .String(JgField(*ds, QStringLiteral("COMMENTS")))
                .Write(OutputProc);
        }
    }
    JgEnd(OutputProc);
}

void TScriptSchedulerJobGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                            const TAddLineProc &OutputProc)
{
    JgBegin(OutputProc);
    if (!JgServerHas(FConnID, OracleVersion101)) {
        JgEnd(OutputProc);
        return;
    }
    // One argument value as text. The name may be empty, in which case the value is set by
    // position; the append below fills the fields in this order.
    struct TArgument {
        QString Position;
        QString Name;
        QString Value;
    };
    // Read ahead of the job, as for programs: whether the list is empty decides if create_job may
    // enable the job at once.
    QList<TArgument> arguments;
    {
        auto ds = OpenQuery(TDDQuerySchedulerArgumentsPerJob::Class(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            arguments.append({JgField(*ds, QStringLiteral("ARGUMENT_POSITION")),
                              JgField(*ds, QStringLiteral("ARGUMENT_NAME")),
                              JgField(*ds, QStringLiteral("VALUE"))});
        }
    }
    bool enableAfter = false;
    {
        auto ds = OpenQuery(TDDQuerySchedulerJobInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            TBrenvoDataset &d = *ds;
            const QString owner = JgField(d, QStringLiteral("OWNER"));
            // Another schema's program or schedule is named with its owner.
            const auto ownName = [&owner](const QString &Owner, const QString &Name) {
                return std::pair<QString, QString>(
                    Owner.isEmpty() || Owner.compare(owner, Qt::CaseSensitive) == 0 ? QString()
                                                                                    : Owner,
                    Name);
            };
            const QString schedule = JgField(d, QStringLiteral("SCHEDULE_NAME"));
            const QString queue = JgField(d, QStringLiteral("EVENT_QUEUE_NAME"));
            const QString program = JgField(d, QStringLiteral("PROGRAM_NAME"));
            const auto [programOwner, programName] =
                ownName(JgField(d, QStringLiteral("PROGRAM_OWNER")), program);
            const auto [scheduleOwner, scheduleName] =
                ownName(JgField(d, QStringLiteral("SCHEDULE_OWNER")), schedule);
            // A job whose arguments are set can be enabled only once they are.
            const QString enabled = JgBool(JgField(d, QStringLiteral("ENABLED")));
            // Three values for an enabled job mean enabled => false in create_job, three
            // set_job_argument_value calls and then the enable. Otherwise the job could start
            // before its values are there.
            enableAfter = enabled == QLatin1String("true") && !arguments.isEmpty();

            TJgCall call(QStringLiteral("dbms_scheduler.create_job"), QStringLiteral("job_name"));
            call.NameValue(QString(), JgField(d, QStringLiteral("JOB_NAME")));
            // Adds the job's own type, action and argument count to the open call. The lambda
            // works on the call by reference, so it has to run between two finished parameters and
            // before Write.
            const auto jobAction = [&]() {
                call.Param(QStringLiteral("job_type"))
                    .String(JgField(d, QStringLiteral("JOB_TYPE")))
                    .Param(QStringLiteral("job_action"))
                    .String(JgField(d, QStringLiteral("JOB_ACTION")))
                    .Param(QStringLiteral("number_of_arguments"))
                    .Value(JgNumber(JgField(d, QStringLiteral("NUMBER_OF_ARGUMENTS"))));
            };
            // Adds the parameters of a job started by a message in a queue. The event condition
            // and the queue take the place of a repeat interval; the queue is named with its owner
            // without a comparison to the job's.
            const auto eventParams = [&]() {
                call.Param(QStringLiteral("start_date"))
                    .Value(JgDate(d, QStringLiteral("START_DATE")))
                    .Param(QStringLiteral("event_condition"))
                    .String(JgField(d, QStringLiteral("EVENT_CONDITION")))
                    .Param(QStringLiteral("queue_spec"))
                    .NameValue(JgField(d, QStringLiteral("EVENT_QUEUE_OWNER")), queue)
                    .Param(QStringLiteral("end_date"))
                    .Value(JgDate(d, QStringLiteral("END_DATE")));
            };
            // The branches pick the parameter set for create_job, which has several forms. A named
            // schedule comes before an event queue: the two branches that write the queue need an
            // empty schedule, and once a schedule is named, the job's queue, dates and repeat
            // interval aren't written. The parameters are passed by name, so their order is a
            // matter of layout.
            if (schedule.isEmpty() && queue.isEmpty()) {
                jobAction();
                call.Param(QStringLiteral("start_date"))
                    .Value(JgDate(d, QStringLiteral("START_DATE")))
                    .Param(QStringLiteral("repeat_interval"))
                    .String(JgField(d, QStringLiteral("REPEAT_INTERVAL")))
                    .Param(QStringLiteral("end_date"))
                    .Value(JgDate(d, QStringLiteral("END_DATE")));
            } else if (schedule.isEmpty() && program.isEmpty()) {
                jobAction();
                eventParams();
            } else if (schedule.isEmpty()) {
                // An event job that runs a stored program: the program brings type, action and
                // argument count, so they are left out here.
                call.Param(QStringLiteral("program_name")).NameValue(programOwner, programName);
                eventParams();
            } else if (program.isEmpty()) {
                // The other way round: the timing comes from the named schedule, while type,
                // action and argument count are the job's own.
                call.Param(QStringLiteral("schedule_name")).NameValue(scheduleOwner, scheduleName);
                jobAction();
            } else {
                // Both halves are references, so neither the action nor any dates are written for
                // the job.
                call.Param(QStringLiteral("program_name"))
                    .NameValue(programOwner, programName)
                    .Param(QStringLiteral("schedule_name"))
                    .NameValue(scheduleOwner, scheduleName);
            }
            // These parameters are common to all the forms and close the call; Write stands here
            // alone, after whichever branch has run. An empty AUTO_DROP gives false.
            call.Param(QStringLiteral("job_class"))
                .NameValue(QString(), JgField(d, QStringLiteral("JOB_CLASS")))
                .Param(QStringLiteral("enabled"))
                .Value(enableAfter ? QStringLiteral("false") : enabled)
                .Param(QStringLiteral("auto_drop"))
                .Value(JgBool(JgField(d, QStringLiteral("AUTO_DROP"))))
                .Param(QStringLiteral("comments"))
                .String(JgField(d, QStringLiteral("COMMENTS")))
                .Write(OutputProc);
        }
    }
    // The values follow create_job because they are set on an existing job. They are written as
    // strings, and the name, where there is one, is quoted as an identifier.
    for (const TArgument &a : std::as_const(arguments)) {
        OutputProc(QString());
        TJgCall call(QStringLiteral("dbms_scheduler.set_job_argument_value"),
                     QStringLiteral("job_name"));
        call.NameValue(QString(), ObjectName);
        // A job without a program has no argument names: its values go by position.
        if (a.Name.isEmpty()) {
            call.Param(QStringLiteral("argument_position")).Value(JgNumber(a.Position));
        } else {
            call.Param(QStringLiteral("argument_name")).NameValue(QString(), a.Name);
        }
        call.Param(QStringLiteral("argument_value")).String(a.Value).Write(OutputProc);
    }
    if (enableAfter) {
        JgEnable(ObjectName, OutputProc);
    }
    JgEnd(OutputProc);
}

void TScriptSchedulerGroupGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                              const TAddLineProc &OutputProc)
{
    JgBegin(OutputProc);
    // Groups need a newer server than the other scheduler objects here, hence a minimum of its
    // own.
    if (JgServerHas(FConnID, JgVersion112)) {
        {
            auto ds = OpenQuery(TDDQuerySchedulerGroupInfo::Class(), SchemaName, ObjectName);
            if (!ds->Eof()) {
                // A destination group of the program's own dialogs ("DESTINATION") is a group
                // of database destinations as the server names them.
                QString type = JgField(*ds, QStringLiteral("GROUP_TYPE")).trimmed();
                if (type.compare(QLatin1String("DESTINATION"), Qt::CaseInsensitive) == 0) {
                    type = QStringLiteral("DB_DEST");
                }
                // The longest of the padded names, "group_type", has 10 letters, and so has the
                // first name, "group_name". "member" gets 4 blanks and "comments" 2, which puts
                // the four arrows in one column.
                const int width = 10; // the names padded so that the arrows align
                TJgCall(QStringLiteral("dbms_scheduler.create_group"), QStringLiteral("group_name"))
                    .NameValue(QString(), JgField(*ds, QStringLiteral("GROUP_NAME")))
                    .Param(QStringLiteral("group_type"), width)
                    .String(type)
                    .Param(QStringLiteral("member"), width)
                    .Value(QStringLiteral("null"))
                    .Param(QStringLiteral("comments"), width)
                    .String(JgField(*ds, QStringLiteral("COMMENTS")))
                    .Write(OutputProc);
            }
        }
        auto ds = OpenQuery(TDDQuerySchedulerMembersPerGroup::Class(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            OutputProc(QString());
            TJgCall(QStringLiteral("dbms_scheduler.add_group_member"), QStringLiteral("group_name"))
                .NameValue(QString(), ObjectName)
                .Param(QStringLiteral("member"))
                .String(JgField(*ds, QStringLiteral("MEMBER_NAME")))
                .Write(OutputProc);
        }
    }
    JgEnd(OutputProc);
}
