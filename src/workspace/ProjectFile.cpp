#include "workspace/ProjectFile.h"

#include "platform/PasswordCrypt.h"
#include "workspace/ProjectModel.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace
{

const char *const ProjectFileTypeWords[] = {"sql", "plsql", "unittest", "diagram"};

QString FileTypeWord(TFileType Type)
{
    return QString::fromLatin1(ProjectFileTypeWords[int(Type)]);
}

// The type for one of the four words as written, compared exactly.
bool FileTypeOfWord(const QString &Word, TFileType &Type)
{
    for (int i = 0; i < 4; ++i) {
        if (Word == QLatin1String(ProjectFileTypeWords[i])) {
            Type = TFileType(i);
            return true;
        }
    }
    return false;
}

[[noreturn]] void ProjectInvalidNode(const QDomNode &Node)
{
    throw EProjectFileError(QStringLiteral("Invalid project node encountered: <%1>")
                                .arg(Node.nodeName())
                                .toStdString());
}

} // namespace

TdtmProjectLoader::TdtmProjectLoader(QObject *AOwner) : TdtmXMLSettingsLoader(AOwner)
{
    setObjectName(QStringLiteral("dtmProjectLoader"));
}

QString TdtmProjectLoader::ExpandPath(const QString &Stored, const QDir &ProjectDir)
{
    QString path = Stored;
    path.replace(u'\\', u'/');
    // A drive path written on Windows stays absolute as well.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    if (QDir::isAbsolutePath(path) || drive.match(path).hasMatch()) {
        return QDir::cleanPath(path);
    }
    return QDir::cleanPath(ProjectDir.absoluteFilePath(path));
}

QString TdtmProjectLoader::RelativePath(const QString &Path, const QDir &ProjectDir)
{
    if (Path.isEmpty()) {
        return Path;
    }
    QString path = Path;
    path.replace(u'\\', u'/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    if (drive.match(path).hasMatch() && !QDir::isAbsolutePath(path)) {
        return path; // a Windows path read on this system: nothing to relate it to
    }
    return ProjectDir.relativeFilePath(QDir::cleanPath(path));
}

void TdtmProjectLoader::SaveToFile(const QString &FileName, const TProject &Project)
{
    const QDir base = QFileInfo(FileName).absoluteDir();
    QDomElement root = ResetXMLDocument(QStringLiteral("brenvoproject"));
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    if (!Project.Description.isEmpty()) {
        root.setAttribute(QStringLiteral("description"), Project.Description);
    }
    if (!Project.LastPLSQLEditorSavePath.isEmpty()) {
        root.setAttribute(QStringLiteral("LastPLSQLEditorSavePath"),
                          Project.LastPLSQLEditorSavePath);
    }
    if (!Project.LastSQLEditorSavePath.isEmpty()) {
        root.setAttribute(QStringLiteral("LastSQLEditorSavePath"), Project.LastSQLEditorSavePath);
    }
    WriteFolderItems(root, *Project.Root(), base);
    for (const QString &line : Project.TableShortcutList) {
        const qsizetype equals = line.indexOf(u'=');
        QDomElement shortcut = XMLDocument.createElement(QStringLiteral("shortcut"));
        shortcut.setAttribute(QStringLiteral("table"), equals < 0 ? line : line.left(equals));
        shortcut.setAttribute(QStringLiteral("value"),
                              equals < 0 ? QString() : line.mid(equals + 1));
        root.appendChild(shortcut);
    }
    SaveXMLDocument(FileName);
}

void TdtmProjectLoader::WriteFolderItems(QDomElement &Node, const TProjectFolder &Folder,
                                         const QDir &Base)
{
    for (const auto &item : Folder.Items()) {
        if (auto *connection = dynamic_cast<const TProjectConnection *>(item.get())) {
            QDomElement element = XMLDocument.createElement(QStringLiteral("connection"));
            WriteConnection(element, *connection);
            Node.appendChild(element);
        } else if (auto *file = dynamic_cast<const TProjectFile *>(item.get())) {
            if (file->AutoAdded) {
                continue;
            }
            QDomElement element = XMLDocument.createElement(QStringLiteral("file"));
            element.setAttribute(QStringLiteral("name"), RelativePath(file->FileName, Base));
            element.setAttribute(QStringLiteral("type"), FileTypeWord(file->FileType()));
            Node.appendChild(element);
        } else if (auto *folder = dynamic_cast<const TProjectFolder *>(item.get())) {
            if (folder->AutoAdded) {
                continue;
            }
            QDomElement element = XMLDocument.createElement(QStringLiteral("folder"));
            element.setAttribute(QStringLiteral("name"), folder->Name);
            if (!folder->PathName.isEmpty()) {
                element.setAttribute(QStringLiteral("path"), RelativePath(folder->PathName, Base));
            }
            element.setAttribute(QStringLiteral("type"), FileTypeWord(folder->FileType()));
            if (folder->AutoScan()) {
                element.setAttribute(QStringLiteral("autoscan"), QStringLiteral("true"));
                for (const QString &filter : folder->Filters) {
                    QDomElement f = XMLDocument.createElement(QStringLiteral("filter"));
                    f.appendChild(XMLDocument.createTextNode(filter));
                    element.appendChild(f);
                }
            } else {
                WriteFolderItems(element, *folder, Base);
            }
            Node.appendChild(element);
        }
    }
}

void TdtmProjectLoader::WriteConnection(QDomElement &Node, const TProjectConnection &Connection)
{
    Node.setAttribute(QStringLiteral("user"), Connection.UserName);
    if (!Connection.Description.isEmpty()) {
        Node.setAttribute(QStringLiteral("description"), Connection.Description);
    }
    if (Connection.RememberPassword) {
        // A password this user could not read goes back as it came.
        const QString stored =
            Connection.Password.isEmpty() && !Connection.UnreadablePassword.isEmpty()
                ? Connection.UnreadablePassword
                : EncryptPassword(Connection.Password);
        Node.setAttribute(QStringLiteral("password"), stored);
    }
    if (!Connection.DatabaseName.isEmpty()) {
        Node.setAttribute(QStringLiteral("database"), Connection.DatabaseName);
    }
    if (Connection.Color != clNone) {
        Node.setAttribute(QStringLiteral("color"), ColorToString(Connection.Color));
    }
    if (Connection.DirectMode) {
        Node.setAttribute(QStringLiteral("directmode"), QStringLiteral("true"));
    }
    if (Connection.ConnectAs != ocaNormal) {
        Node.setAttribute(QStringLiteral("connectas"), int(Connection.ConnectAs));
    }
}

void TdtmProjectLoader::LoadFromFile(const QString &FileName, TProject &Project)
{
    XMLDocument = QDomDocument();
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        throw EProjectFileError(
            QStringLiteral("Project file not found: %1").arg(FileName).toStdString());
    }
    QString error;
    int line = 0;
    int column = 0;
    if (!XMLDocument.setContent(&file, &error, &line, &column)) {
        throw EProjectFileError(QStringLiteral("%1 is not a valid project file: %2 (line %3, "
                                               "column %4)")
                                    .arg(FileName, error)
                                    .arg(line)
                                    .arg(column)
                                    .toStdString());
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != QLatin1String("brenvoproject")) {
        throw EProjectFileError(
            QStringLiteral("Document element is invalid: <%1>").arg(root.tagName()).toStdString());
    }
    const QDir base = QFileInfo(FileName).absoluteDir();
    Project.FileName = FileName;
    if (root.hasAttribute(QStringLiteral("description"))) {
        Project.Description = root.attribute(QStringLiteral("description"));
    }
    if (root.hasAttribute(QStringLiteral("LastPLSQLEditorSavePath"))) {
        Project.LastPLSQLEditorSavePath = root.attribute(QStringLiteral("LastPLSQLEditorSavePath"));
    }
    if (root.hasAttribute(QStringLiteral("LastSQLEditorSavePath"))) {
        Project.LastSQLEditorSavePath = root.attribute(QStringLiteral("LastSQLEditorSavePath"));
    }
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("shortcut")) {
            Project.TableShortcutList << child.attribute(QStringLiteral("table")) + u'=' +
                                             child.attribute(QStringLiteral("value"));
        } else {
            ReadItem(child, *Project.Root(), base);
        }
    }
}

void TdtmProjectLoader::ReadItem(const QDomElement &Node, TProjectFolder &Folder, const QDir &Base)
{
    const QString name = Node.tagName();
    if (name == QLatin1String("file")) {
        ReadFile(Node, Folder, Base);
    } else if (name == QLatin1String("connection")) {
        ReadConnection(Node, Folder);
    } else if (name == QLatin1String("folder")) {
        ReadFolder(Node, Folder, Base);
    } else {
        ProjectInvalidNode(Node);
    }
}

void TdtmProjectLoader::ReadFile(const QDomElement &Node, TProjectFolder &Folder, const QDir &Base)
{
    TFileType type = ftSQL;
    if (!FileTypeOfWord(Node.attribute(QStringLiteral("type")), type)) {
        throw EProjectFileError("File type is not specified!");
    }
    auto file = std::make_unique<TProjectFile>(&Folder);
    file->FileName = ExpandPath(Node.attribute(QStringLiteral("name")), Base);
    file->SetFileType(type);
    Folder.AddItem(std::move(file));
}

void TdtmProjectLoader::ReadConnection(const QDomElement &Node, TProjectFolder &Folder)
{
    auto connection = std::make_unique<TProjectConnection>(&Folder);
    connection->UserName = Node.attribute(QStringLiteral("user"));
    connection->Description = Node.attribute(QStringLiteral("description"));
    if (Node.hasAttribute(QStringLiteral("password"))) {
        const QString text = Node.attribute(QStringLiteral("password"));
        const TStoredPassword stored = DecryptPassword(text);
        connection->RememberPassword = true;
        if (stored.Stored) {
            connection->Password = stored.Password;
        } else {
            connection->UnreadablePassword = text;
        }
    }
    connection->DatabaseName = Node.hasAttribute(QStringLiteral("database"))
                                   ? Node.attribute(QStringLiteral("database"))
                                   : QStringLiteral("<< Not specified >>");
    if (Node.hasAttribute(QStringLiteral("color"))) {
        const QString text = Node.attribute(QStringLiteral("color"));
        const std::optional<TColor> color = StringToColor(text);
        if (!color) {
            throw EProjectFileError(
                QStringLiteral("\"%1\" is not a valid colour value").arg(text).toStdString());
        }
        connection->Color = *color;
    }
    connection->DirectMode =
        Node.attribute(QStringLiteral("directmode")).compare(u"true", Qt::CaseInsensitive) == 0;
    // Older files have no mode; modes this program does not know read as normal.
    bool ok = false;
    const int mode = Node.attribute(QStringLiteral("connectas")).toInt(&ok);
    if (ok && mode >= ocaNormal && mode <= ocaSysKM) {
        connection->ConnectAs = TOracleConnectAs(mode);
    }
    Folder.AddItem(std::move(connection));
}

void TdtmProjectLoader::ReadFolder(const QDomElement &Node, TProjectFolder &Parent,
                                   const QDir &Base)
{
    auto owned = std::make_unique<TProjectFolder>(&Parent);
    TProjectFolder *folder = owned.get();
    folder->Name = Node.attribute(QStringLiteral("name"));
    if (Node.hasAttribute(QStringLiteral("path"))) {
        folder->PathName = ExpandPath(Node.attribute(QStringLiteral("path")), Base);
    }
    TFileType type = ftSQL;
    FileTypeOfWord(Node.attribute(QStringLiteral("type")), type);
    folder->SetFileType(type);
    folder->SetAutoScan(Node.attribute(QStringLiteral("autoscan")) == QLatin1String("true"));
    Parent.AddItem(std::move(owned));
    for (QDomElement child = Node.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("filter")) {
            folder->Filters << child.text();
        } else if (folder->AutoScan()) {
            ProjectInvalidNode(child);
        } else {
            ReadItem(child, *folder, Base);
        }
    }
    if (folder->AutoScan()) {
        folder->Refresh();
    }
}
