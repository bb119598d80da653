#include "browser/JobScripts.h"

#include "core/CharCase.h"
#include "core/TextUtils.h"

#include <QRegularExpression>

namespace
{

QString JsBlanks(int Count)
{
    return QString(Count, u' ');
}

QString JsToDate(const QString &When)
{
    // When comes from the date and time pickers; quoted all the same.
    return QStringLiteral("to_date(") + QuoteSQLStringChr(When, 0)
           + QStringLiteral(", 'YYYY/MM/DD HH24:MI:SS')");
}

} // namespace

QStringList NewJobScript(const TJobScriptFields &Fields, int ForcedJobNo)
{
    QStringList lines;
    if (ForcedJobNo < 0) {
        lines << QStringLiteral("declare") << QStringLiteral("  jobno number;")
              << QStringLiteral("begin") << QStringLiteral("  dbms_job.submit(job => jobno")
              << JsBlanks(17) + QStringLiteral(",what => ") + QuoteSQLStringChr(Fields.What, 26)
              << JsBlanks(17) + QStringLiteral(",next_date => ") + JsToDate(Fields.When)
              << JsBlanks(17) + QStringLiteral(",interval => ") + QuoteSQLStringChr(Fields.Interval, 0)
                     + QStringLiteral(");");
    } else {
        lines << QStringLiteral("begin")
              << QStringLiteral("  dbms_job.isubmit(job => ") + QString::number(ForcedJobNo)
              << JsBlanks(18) + QStringLiteral(",what => ") + QuoteSQLStringChr(Fields.What, 27)
              << JsBlanks(18) + QStringLiteral(",next_date => ") + JsToDate(Fields.When)
              << JsBlanks(18) + QStringLiteral(",interval => ") + QuoteSQLStringChr(Fields.Interval, 0)
                     + QStringLiteral(");");
    }
    lines << QStringLiteral("end;") << QStringLiteral("/");
    return lines;
}

QStringList AlterJobScript(qint64 JobNo, const TJobScriptFields &Original,
                           const TJobScriptFields &Changed)
{
    if (Original == Changed) {
        return {};
    }
    const QString job = QString::number(JobNo);
    QStringList lines{QStringLiteral("begin")};
    if (Changed.When != Original.When) {
        lines << QStringLiteral("  dbms_job.next_date(job => ") + job
              << JsBlanks(20) + QStringLiteral(",next_date => ") + JsToDate(Changed.When)
                     + QStringLiteral(");");
    }
    if (Changed.Interval != Original.Interval) {
        lines << QStringLiteral("  dbms_job.interval(job => ") + job
              << JsBlanks(19) + QStringLiteral(",interval => ")
                     + QuoteSQLStringChr(Changed.Interval, 0) + QStringLiteral(");");
    }
    if (Changed.What != Original.What) {
        lines << QStringLiteral("  dbms_job.what(job => ") + job
              << JsBlanks(15) + QStringLiteral(",what => ") + QuoteSQLStringChr(Changed.What, 24)
                     + QStringLiteral(");");
    }
    lines << QStringLiteral("end;") << QStringLiteral("/");
    return lines;
}

QStringList ConvertJobScript(qint64 JobNo, const QString &What, const QString &Interval)
{
    const QString job = QString::number(JobNo);
    return {
        ApplyKeywordCase(QStringLiteral("BEGIN")),
        ApplyKeywordCase(QStringLiteral("  DBMS_SCHEDULER.CREATE_JOB(")),
        QStringLiteral("    job_name        => 'converted_job_") + job + QLatin1Char('\''),
        QStringLiteral("   ,job_type        => 'PLSQL_BLOCK'"),
        QStringLiteral("   ,job_action      => ") + QuoteSQLStringChr(What, 23),
        QStringLiteral("   ,start_date      => ") + ApplyKeywordCase(QStringLiteral("SYSTIMESTAMP")),
        QStringLiteral("   ,repeat_interval => ") + QuoteSQLStringChr(Interval, 0) + QStringLiteral(");"),
        QString(),
        ApplyKeywordCase(QStringLiteral("  DBMS_JOB.REMOVE")) + QStringLiteral("(job => '") + job
            + QStringLiteral("');"),
        ApplyKeywordCase(QStringLiteral("END;")),
        QStringLiteral("/"),
    };
}

qint64 JobNumberOf(const QString &Text)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*(\\d{1,18})\\s*$"));
    static const QRegularExpression bracketed(QStringLiteral("^\\[(\\d{1,18})\\]"));
    QRegularExpressionMatch m = plain.match(Text);
    if (!m.hasMatch()) {
        m = bracketed.match(Text);
    }
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

