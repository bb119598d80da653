#include "oracle/ConnectionDefinitions.h"

#include "platform/PasswordCrypt.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace
{

template <class T>
void DefinitionsTakeOut(std::vector<std::unique_ptr<T>> &list, const T *item,
                        std::unique_ptr<T> &taken)
{
    auto it = std::find_if(list.begin(), list.end(),
                           [item](const std::unique_ptr<T> &entry) { return entry.get() == item; });
    if (it != list.end()) {
        taken = std::move(*it);
        list.erase(it);
    }
}

template <class T> void DefinitionsSortByDescription(std::vector<std::unique_ptr<T>> &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const std::unique_ptr<T> &a, const std::unique_ptr<T> &b) {
                         return a->Description.compare(b->Description, Qt::CaseInsensitive) < 0;
                     });
}

} // namespace

TdtmConnectionManager::TdtmConnectionManager(QObject *AOwner)
    : TdtmXMLSettingsLoader(AOwner),
      FRootFolder(std::make_unique<TConnectionFolder>(nullptr, QStringLiteral("Connections")))
{
}

TdtmConnectionManager::~TdtmConnectionManager() = default;

TConnectionFolder *TdtmConnectionManager::AddChildFolder(TConnectionFolder *AParent,
                                                         const QString &ADescription)
{
    TConnectionFolder *parent = AParent ? AParent : FRootFolder.get();
    parent->ChildFolders.push_back(std::make_unique<TConnectionFolder>(parent, ADescription));
    return parent->ChildFolders.back().get();
}

TConnectionDefinition *TdtmConnectionManager::AddConnection(TConnectionFolder *AParent)
{
    TConnectionFolder *parent = AParent ? AParent : FRootFolder.get();
    parent->Connections.push_back(std::make_unique<TConnectionDefinition>(parent));
    return parent->Connections.back().get();
}

void TdtmConnectionManager::DeleteConnection(TConnectionDefinition *AConnection)
{
    if (!AConnection || !AConnection->FParent) {
        return;
    }
    std::unique_ptr<TConnectionDefinition> taken;
    DefinitionsTakeOut(AConnection->FParent->Connections, AConnection, taken);
}

void TdtmConnectionManager::DeleteFolder(TConnectionFolder *AFolder)
{
    if (!AFolder || !AFolder->FParent) {
        return;
    }
    std::unique_ptr<TConnectionFolder> taken;
    DefinitionsTakeOut(AFolder->FParent->ChildFolders, AFolder, taken);
}

void TdtmConnectionManager::MoveConnectionIntoFolder(TConnectionDefinition *AConnection,
                                                     TConnectionFolder *AParentFolder)
{
    if (!AConnection || !AConnection->FParent || !AParentFolder) {
        return;
    }
    std::unique_ptr<TConnectionDefinition> taken;
    DefinitionsTakeOut(AConnection->FParent->Connections, AConnection, taken);
    if (taken) {
        taken->FParent = AParentFolder;
        AParentFolder->Connections.push_back(std::move(taken));
    }
}

bool TdtmConnectionManager::CanMoveFolderIntoFolder(const TConnectionFolder *AFolder,
                                                    const TConnectionFolder *AParentFolder)
{
    if (!AFolder || !AFolder->FParent || !AParentFolder) {
        return false;
    }
    for (const TConnectionFolder *folder = AParentFolder; folder; folder = folder->FParent) {
        if (folder == AFolder) {
            return false;
        }
    }
    return true;
}

bool TdtmConnectionManager::MoveFolderIntoFolder(TConnectionFolder *AFolder,
                                                 TConnectionFolder *AParentFolder)
{
    if (!CanMoveFolderIntoFolder(AFolder, AParentFolder)) {
        return false;
    }
    std::unique_ptr<TConnectionFolder> taken;
    DefinitionsTakeOut(AFolder->FParent->ChildFolders, AFolder, taken);
    if (!taken) {
        return false;
    }
    taken->FParent = AParentFolder;
    AParentFolder->ChildFolders.push_back(std::move(taken));
    return true;
}

void TdtmConnectionManager::SortFolder(TConnectionFolder *AFolder)
{
    DefinitionsSortByDescription(AFolder->ChildFolders);
    DefinitionsSortByDescription(AFolder->Connections);
    for (const auto &child : AFolder->ChildFolders) {
        SortFolder(child.get());
    }
}

void TdtmConnectionManager::Load()
{
    const QString fileName = GetSettingsFileName(QString::fromLatin1(FileName), true);
    if (QFileInfo::exists(fileName)) {
        LoadFromFile(fileName);
    }
    SortFolder(FRootFolder.get());
}

void TdtmConnectionManager::LoadFromFile(const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName)) {
        return;
    }
    if (!LoadXMLDocument(AFileName)) {
        throw EConnectionDefinitionsError(QStringLiteral("Cannot read \"%1\": the file is not XML.")
                                              .arg(AFileName)
                                              .toStdString());
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != QLatin1String("Connections")) {
        throw EConnectionDefinitionsError("Invalid root node name, \"Connections\" expected!");
    }
    ReadFolder(FRootFolder.get(), root);
}

void TdtmConnectionManager::ReadFolder(TConnectionFolder *Folder, const QDomElement &Node)
{
    for (QDomElement child = Node.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Folder")) {
            TConnectionFolder *folder = AddChildFolder(
                Folder, ReadAttribute(child, QStringLiteral("Description"), QString()));
            folder->Expanded = ReadBoolAttribute(child, QStringLiteral("Expanded"), false);
            ReadFolder(folder, child);
        } else if (child.tagName() == QLatin1String("Connection")) {
            ReadConnection(AddConnection(Folder), child);
        } else {
            throw EConnectionDefinitionsError(
                QStringLiteral("Invalid node name: \"%1\"").arg(child.tagName()).toStdString());
        }
    }
}

void TdtmConnectionManager::ReadConnection(TConnectionDefinition *Connection,
                                           const QDomElement &Node) const
{
    Connection->UserName = ReadAttribute(Node, QStringLiteral("UserName"), QString());
    Connection->Description = ReadAttribute(Node, QStringLiteral("Description"), QString());
    // Encrypted, or the older Base64 form; a value this user cannot decrypt counts as no
    // stored password. Blanks are part of a password and stay.
    const TStoredPassword stored =
        DecryptPassword(ReadAttribute(Node, QStringLiteral("Password"), QString()));
    Connection->Password = stored.Stored ? stored.Password : QString();
    Connection->RememberPassword = !Connection->Password.isEmpty();
    Connection->DatabaseName = ReadAttribute(Node, QStringLiteral("DatabaseName"), QString());
    const QString colorText =
        ReadAttribute(Node, QStringLiteral("Color"), QStringLiteral("clNone"));
    const std::optional<TColor> color = StringToColor(colorText);
    if (!color) {
        throw EConnectionDefinitionsError(
            QStringLiteral("\"%1\" is not a valid colour value").arg(colorText).toStdString());
    }
    Connection->Color = *color;
    Connection->DirectMode = ReadBoolAttribute(Node, QStringLiteral("DirectMode"), false);
    Connection->LastConnected = -1.0;
    if (Node.hasAttribute(QStringLiteral("LastConnected"))) {
        bool ok = false;
        const double days = Node.attribute(QStringLiteral("LastConnected")).trimmed().toDouble(&ok);
        if (ok) {
            Connection->LastConnected = days;
        }
    }
    // Files without the mode, and modes this program does not know, read as Normal.
    Connection->ConnectAs = ocaNormal;
    bool ok = false;
    const int mode = ReadAttribute(Node, QStringLiteral("ConnectAs"), QString()).toInt(&ok);
    if (ok && mode >= ocaNormal && mode <= ocaSysKM) {
        Connection->ConnectAs = TOracleConnectAs(mode);
    }
}

void TdtmConnectionManager::Save()
{
    SortFolder(FRootFolder.get());
    // SaveXMLDocument keeps the ten backup generations.
    SaveToFile(GetSettingsFileName(QString::fromLatin1(FileName), true));
}

void TdtmConnectionManager::SaveToFile(const QString &AFileName)
{
    QDomElement root = ResetXMLDocument(QStringLiteral("Connections"));
    root.setAttribute(QStringLiteral("LastUpdated"),
                      QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    WriteFolder(root, FRootFolder.get());
    SaveXMLDocument(AFileName);
}

void TdtmConnectionManager::WriteFolder(QDomElement &Node, const TConnectionFolder *Folder)
{
    Node.setAttribute(QStringLiteral("Description"), Folder->Description);
    if (Folder->Expanded) {
        Node.setAttribute(QStringLiteral("Expanded"), QStringLiteral("true"));
    }
    for (const auto &child : Folder->ChildFolders) {
        QDomElement element = XMLDocument.createElement(QStringLiteral("Folder"));
        WriteFolder(element, child.get());
        Node.appendChild(element);
    }
    for (const auto &connection : Folder->Connections) {
        QDomElement element = XMLDocument.createElement(QStringLiteral("Connection"));
        WriteConnection(element, connection.get());
        Node.appendChild(element);
    }
}

void TdtmConnectionManager::WriteConnection(QDomElement &Node,
                                            const TConnectionDefinition *Connection) const
{
    Node.setAttribute(QStringLiteral("UserName"), Connection->UserName);
    if (!Connection->Description.isEmpty()) {
        Node.setAttribute(QStringLiteral("Description"), Connection->Description);
    }
    if (Connection->RememberPassword) {
        Node.setAttribute(QStringLiteral("Password"), EncryptPassword(Connection->Password));
    }
    if (!Connection->DatabaseName.isEmpty()) {
        Node.setAttribute(QStringLiteral("DatabaseName"), Connection->DatabaseName);
    }
    if (Connection->Color != clNone) {
        Node.setAttribute(QStringLiteral("Color"), ColorToString(Connection->Color));
    }
    if (Connection->DirectMode) {
        Node.setAttribute(QStringLiteral("DirectMode"), QStringLiteral("true"));
    }
    if (Connection->LastConnected > 0) {
        Node.setAttribute(QStringLiteral("LastConnected"),
                          QString::number(Connection->LastConnected, 'g', 15));
    }
    if (Connection->ConnectAs != ocaNormal) {
        Node.setAttribute(QStringLiteral("ConnectAs"), int(Connection->ConnectAs));
    }
}
