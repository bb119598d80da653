// V$DIAG_INFO: the database's diagnostic folder (session/SqlTrace.h) as Oracle 19c lists it;
// V$DIAG_ALERT_EXT: the messages of the alert log in that folder (alert/log.xml).

#include "engine/dyn/DynamicRows.h"
#include "engine/types/OraDateTime.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"

namespace engine
{

void DynDiagInfoRows(const TDynContext &c, TDynRows &rows)
{
    const QString home = DiagHome(c.Db);
    DiagTraceFolder(c.Db); // the folders the rows name exist
    const auto row = [&rows](const char *name, const QVariant &value) {
        rows.Add()("INST_ID", 1)("NAME", QString::fromLatin1(name))("VALUE", value)("CON_ID", 0);
    };
    row("Diag Enabled", QStringLiteral("TRUE"));
    row("ADR Base", DiagDestination(c.Db));
    row("ADR Home", home);
    row("Diag Trace", home + QStringLiteral("/trace"));
    row("Diag Alert", home + QStringLiteral("/alert"));
    row("Diag Incident", home + QStringLiteral("/incident"));
    row("Diag Cdump", home + QStringLiteral("/cdump"));
    row("Health Monitor", home + QStringLiteral("/hm"));
    row("Default Trace File", DiagTraceFile(c.Db, c.Self.Sid));
    row("Active Problem Count", QStringLiteral("0"));
    row("Active Incident Count", QStringLiteral("0"));
}

namespace
{

// An alert message's time as Oracle writes it ('2024-03-05T10:00:00.123+01:00') in the stored
// form of TIMESTAMP WITH TIME ZONE; empty when it does not read.
QString DiagAlertTime(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(?:([+-])(\\d{2}):(\\d{2})|Z)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) {
        return {};
    }
    TOraDateTime t;
    t.Year = m.captured(1).toInt();
    t.Month = m.captured(2).toInt();
    t.Day = m.captured(3).toInt();
    t.Hour = m.captured(4).toInt();
    t.Minute = m.captured(5).toInt();
    t.Second = m.captured(6).toInt();
    t.Nanos = m.captured(7).leftJustified(9, QLatin1Char('0')).toInt();
    t.HasTimeZone = true;
    if (!m.captured(8).isEmpty()) {
        t.TzMinutes = (m.captured(9).toInt() * 60 + m.captured(10).toInt()) * (m.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    return t.EncodeTimestampTZ();
}

// MESSAGE_TYPE of a message's type attribute.
int DiagAlertType(const QString &type)
{
    static const QStringList types = {QStringLiteral("UNKNOWN"), QStringLiteral("INCIDENT_ERROR"), QStringLiteral("ERROR"),
                                      QStringLiteral("WARNING"), QStringLiteral("NOTIFICATION"), QStringLiteral("TRACE")};
    const int i = int(types.indexOf(type.toUpper()));
    return i < 0 ? 1 : i + 1;
}

} // namespace

void DynDiagAlertRows(const TDynContext &c, TDynRows &rows)
{
    const QString path = DiagHome(c.Db) + QStringLiteral("/alert/log.xml");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return; // no alert log: no messages
    }
    // the log is a sequence of <msg> elements without a root
    QXmlStreamReader xml(QByteArray("<log>") + file.readAll() + QByteArray("</log>"));
    int record = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("msg")) {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        QString text;
        while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == QLatin1String("msg"))) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("txt")) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        }
        const QString time = DiagAlertTime(a.value(QLatin1String("time")).toString());
        const auto attr = [&a](const char *name) { return a.value(QLatin1String(name)).toString(); };
        ++record;
        rows.Add()("INDX", record - 1)("INST_ID", 1)("CON_ID", 0)("ORIGINATING_TIMESTAMP", time)("NORMALIZED_TIMESTAMP", time)
            ("ORGANIZATION_ID", attr("org_id"))("COMPONENT_ID", attr("comp_id"))("HOST_ID", attr("host_id"))
            ("HOST_ADDRESS", attr("host_addr"))("MESSAGE_TYPE", DiagAlertType(attr("type")))
            ("MESSAGE_LEVEL", attr("level").isEmpty() ? QVariant() : QVariant(attr("level").toInt()))("MESSAGE_ID", attr("msg_id"))
            ("MESSAGE_GROUP", attr("group"))("CLIENT_ID", attr("client_id"))("MODULE_ID", attr("module"))
            ("PROCESS_ID", attr("pid"))("USER_ID", attr("user"))("INSTANCE_ID", attr("inst_id"))
            ("MESSAGE_TEXT", text.trimmed())("RECORD_ID", record)("FILENAME", path)("LOG_NAME", QStringLiteral("alert"))
            ("PROBLEM_KEY", attr("prob_key"))("VERSION", attr("version").isEmpty() ? QVariant() : QVariant(attr("version").toInt()))
            ("CON_UID", 0)("CONTAINER_ID", 0)("CONTAINER_NAME", attr("con_name"));
    }
}

} // namespace engine
