#include "workspace/OracleHelpFiles.h"

#include "workspace/OracleHelpModel.h"

#include <QDomElement>
#include <QFile>
#include <QFileInfo>

const char *const OracleHelpCatalogueName = "oracle_helpfiles.xml";
const char *const OracleHelpSettingsName = "oracle_helpfiles_settings.xml";

namespace
{

// Layout between elements is no content.
bool HelpIsLayout(const QDomNode &Node)
{
    return Node.isText() && Node.nodeValue().trimmed().isEmpty();
}

[[noreturn]] void HelpFail(const QString &Message)
{
    throw EOracleHelpFileError(Message.toStdString());
}

QString HelpRequired(const QDomElement &Element, const QString &Name)
{
    if (!Element.hasAttribute(Name)) {
        HelpFail(QStringLiteral("Required attribute \"%1\" is missing in <%2>")
                     .arg(Name, Element.tagName()));
    }
    return Element.attribute(Name);
}

int HelpWholeNumber(const QString &Text, bool *Ok)
{
    return Text.trimmed().toInt(Ok, 10);
}

// The children of `locations`: `url` and `file` entries, others skipped.
void HelpReadLocations(const QDomNode &Locations, TOracleHelpVersion &Version, bool FromSettings)
{
    for (QDomNode node = Locations.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (HelpIsLayout(node)) {
            continue;
        }
        const QDomElement element = node.toElement();
        if (element.isNull()) {
            continue;
        }
        if (element.tagName() == QLatin1String("url")) {
            Version.AddLocation(HelpRequired(element, QStringLiteral("href")), FromSettings);
        } else if (element.tagName() == QLatin1String("file")) {
            Version.AddLocation(HelpRequired(element, QStringLiteral("path")), FromSettings);
        }
    }
}

// The `topic` children of `bookmarks`, others skipped.
void HelpReadBookmarks(const QDomNode &Bookmarks, TOracleHelpVersion &Version)
{
    for (QDomNode node = Bookmarks.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (HelpIsLayout(node)) {
            continue;
        }
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("topic")) {
            continue;
        }
        const QString category = element.attribute(QStringLiteral("category"));
        const QString id = HelpRequired(element, QStringLiteral("id"));
        const QString path = HelpRequired(element, QStringLiteral("path"));
        if (!id.isEmpty() && !path.isEmpty()) {
            Version.AddBookmark(category, id, path);
        }
    }
}

void HelpReadKeywords(const QDomNode &Keywords, TOracleHelpVersion &Version)
{
    for (QDomNode node = Keywords.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (HelpIsLayout(node)) {
            continue;
        }
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("topic")) {
            continue;
        }
        const QString id =
            Version.AddKeywordLocation(HelpRequired(element, QStringLiteral("id")),
                                       HelpRequired(element, QStringLiteral("order")),
                                       HelpRequired(element, QStringLiteral("path")));
        int position = 0;
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (HelpIsLayout(child)) {
                continue;
            }
            ++position;
            if (child.isElement() && child.toElement().tagName() == QLatin1String("postfix")) {
                Version.AddKeywordPostfix(id.trimmed() + QString::number(position),
                                          child.toElement().text());
            }
        }
    }
}

[[noreturn]] void FailRange(const QString &Cause, const QString &What)
{
    HelpFail(Cause +
             QStringLiteral("\n\nInvalid Oracle Help node / attribute encountered: <range ") +
             What + u'>');
}

void HelpReadErrorMessages(const QDomNode &ErrorMessages, TOracleHelpVersion &Version)
{
    for (QDomNode node = ErrorMessages.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (HelpIsLayout(node)) {
            continue;
        }
        const QDomElement element = node.toElement();
        if (!element.isNull() && element.tagName() == QLatin1String("topic")) {
            Version.SetTopic_ErrorMessages(HelpRequired(element, QStringLiteral("path")));
            continue;
        }
        if (element.isNull() || element.tagName() != QLatin1String("prefix")) {
            HelpFail(
                QStringLiteral("Invalid Oracle Help node encountered: <%1>").arg(node.nodeName()));
        }
        const QString prefix = HelpRequired(element, QStringLiteral("id"));
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (HelpIsLayout(child)) {
                continue;
            }
            const QDomElement range = child.toElement();
            if (range.isNull() || range.tagName() != QLatin1String("range")) {
                HelpFail(QStringLiteral("Invalid Oracle Help node encountered: <%1>")
                             .arg(child.nodeName()));
            }
            TOracleHelpErrorMessage *message = Version.AddErrorMessage(prefix);
            message->SetFileName(range.text());
            bool ok = false;
            const QString from = HelpRequired(range, QStringLiteral("from"));
            message->SetNrFrom(HelpWholeNumber(from, &ok));
            if (!ok) {
                FailRange(QStringLiteral("'%1' is not a valid integer value").arg(from),
                          QStringLiteral("from"));
            }
            const QString to = HelpRequired(range, QStringLiteral("to"));
            message->SetNrTo(HelpWholeNumber(to, &ok));
            if (!ok) {
                FailRange(QStringLiteral("'%1' is not a valid integer value").arg(to),
                          QStringLiteral("to"));
            }
        }
    }
}

} // namespace

bool ReadOracleHelpDocument(TdtmXMLSettingsLoader &Loader, const QString &FileName)
{
    Loader.XMLDocument = QDomDocument();
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile()) {
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        HelpFail(QStringLiteral("Cannot read %1: %2").arg(FileName, file.errorString()));
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!Loader.XMLDocument.setContent(&file, &message, &line, &column)) {
        HelpFail(QStringLiteral("%1 is not valid XML (line %2, column %3): %4")
                     .arg(FileName)
                     .arg(line)
                     .arg(column)
                     .arg(message));
    }
    return true;
}

std::unique_ptr<TOracleHelpVersionList> TdtmOracleHelpLoader::LoadFromFile(const QString &FileName)
{
    auto versions = std::make_unique<TOracleHelpVersionList>();
    LoadInto(FileName, *versions);
    return versions;
}

void TdtmOracleHelpLoader::LoadInto(const QString &FileName, TOracleHelpVersionList &Versions)
{
    if (!ReadOracleHelpDocument(*this, FileName)) {
        return;
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != QLatin1String("oraclehelp")) {
        HelpFail(QStringLiteral("Document element is invalid: <%1>").arg(root.tagName()));
    }
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (HelpIsLayout(node)) {
            continue;
        }
        const QDomElement server = node.toElement();
        if (server.isNull() || server.tagName() != QLatin1String("server")) {
            HelpFail(
                QStringLiteral("Invalid Oracle Help node encountered: <%1>").arg(node.nodeName()));
        }
        TOracleHelpVersion *version =
            Versions.AddVersion(HelpRequired(server, QStringLiteral("version")));
        for (QDomNode child = server.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (HelpIsLayout(child)) {
                continue;
            }
            const QString name = child.isElement() ? child.toElement().tagName() : child.nodeName();
            if (name == QLatin1String("locations")) {
                HelpReadLocations(child, *version, false);
            } else if (name == QLatin1String("bookmarks")) {
                HelpReadBookmarks(child, *version);
            } else if (name == QLatin1String("keywords")) {
                HelpReadKeywords(child, *version);
            } else if (name == QLatin1String("errormessages")) {
                HelpReadErrorMessages(child, *version);
            } else {
                HelpFail(QStringLiteral("Invalid Oracle Help node encountered: <%1>").arg(name));
            }
        }
    }
}

void TdtmOracleHelpSettingsLoader::LoadFromFile(const QString &FileName,
                                                TOracleHelpVersionList &HelpVersions)
{
    if (!ReadOracleHelpDocument(*this, FileName)) {
        return;
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != QLatin1String("oraclehelp")) {
        HelpFail(QStringLiteral("Oracle Help settings, document element is invalid: <%1>")
                     .arg(root.tagName()));
    }
    const auto invalid = [](const QString &name) {
        HelpFail(QStringLiteral("Oracle Help settings, invalid Oracle Help node encountered: <%1>")
                     .arg(name));
    };
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (HelpIsLayout(node)) {
            continue;
        }
        const QDomElement server = node.toElement();
        if (server.isNull() || server.tagName() != QLatin1String("server")) {
            invalid(node.nodeName());
        }
        const QString name = HelpRequired(server, QStringLiteral("version"));
        TOracleHelpVersion *version = HelpVersions.FindVersion(name);
        if (version == nullptr) {
            HelpFail(QStringLiteral("Oracle Help settings, version mismatch: <%1>").arg(name));
        }
        if (server.hasAttribute(QStringLiteral("default"))) {
            version->SetDefaultVersion(
                server.attribute(QStringLiteral("default")).compare(u"Y", Qt::CaseInsensitive) ==
                0);
        }
        for (QDomNode child = server.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (HelpIsLayout(child)) {
                continue;
            }
            const QString childName =
                child.isElement() ? child.toElement().tagName() : child.nodeName();
            if (childName == QLatin1String("locations")) {
                HelpReadLocations(child, *version, true);
            } else if (childName == QLatin1String("bookmarks")) {
                HelpReadBookmarks(child, *version);
            } else {
                invalid(childName);
            }
        }
    }
}

void TdtmOracleHelpSettingsLoader::SaveToFile(const QString &FileName,
                                              const TOracleHelpVersionList &HelpVersions)
{
    QDomElement root = ResetXMLDocument(QStringLiteral("oraclehelp"));
    root.removeAttribute(QStringLiteral("LastUpdated"));
    for (int i = 0; i < HelpVersions.Count(); ++i) {
        const TOracleHelpVersion *version = HelpVersions.GetVersion(i);
        QDomElement server = XMLDocument.createElement(QStringLiteral("server"));
        server.setAttribute(QStringLiteral("version"), version->Version());
        if (version->DefaultVersion()) {
            server.setAttribute(QStringLiteral("default"), QStringLiteral("Y"));
        }
        root.appendChild(server);
        QDomElement locations = XMLDocument.createElement(QStringLiteral("locations"));
        server.appendChild(locations);
        for (int l = 0; l < version->LocationCount(); ++l) {
            const TOracleHelpLocation *location = version->GetLocation(l);
            if (!location->FromSettings()) {
                continue;
            }
            const QString text = location->Location();
            const bool web = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                             text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
            QDomElement entry =
                XMLDocument.createElement(web ? QStringLiteral("url") : QStringLiteral("file"));
            entry.setAttribute(web ? QStringLiteral("href") : QStringLiteral("path"), text);
            locations.appendChild(entry);
        }
        QDomElement bookmarks = XMLDocument.createElement(QStringLiteral("bookmarks"));
        server.appendChild(bookmarks);
        for (int b = 0; b < version->BookmarkCount(); ++b) {
            const TOracleHelpBookmark *bookmark = version->GetBookmarkByIndex(b);
            QDomElement topic = XMLDocument.createElement(QStringLiteral("topic"));
            topic.setAttribute(QStringLiteral("category"), bookmark->Category());
            topic.setAttribute(QStringLiteral("id"), bookmark->Id());
            topic.setAttribute(QStringLiteral("path"), bookmark->Path());
            bookmarks.appendChild(topic);
        }
    }
    SaveXMLDocument(FileName);
}
