#pragma once

#include "core/ConfigManager.h"
#include "core/XMLSettingsLoader.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

class TConnectionFolder;

// A definitions file that cannot be read: wrong root, foreign element, bad colour, not XML.
class EConnectionDefinitionsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A named connection of the connection manager.
class TConnectionDefinition
{
public:
    explicit TConnectionDefinition(TConnectionFolder *AParent) : FParent(AParent) {}
    TConnectionFolder *Parent() const { return FParent; }

    TConnectionFolder *FParent = nullptr; // not owned
    TOracleConnectAs ConnectAs = ocaNormal;
    TColor Color = 0;
    QString DatabaseName;
    QString Description;
    bool DirectMode = false;
    QString UserName;
    QString Password;
    bool RememberPassword = false;
    double LastConnected = -1.0; // days since 30 December 1899; -1 means never
};

// A folder of the tree; owns its definitions and sub-folders.
class TConnectionFolder
{
public:
    TConnectionFolder(TConnectionFolder *AParent, const QString &ADescription)
        : FParent(AParent), Description(ADescription)
    {
    }
    TConnectionFolder *Parent() const { return FParent; }

    TConnectionFolder *FParent = nullptr; // not owned; null for the root
    std::vector<std::unique_ptr<TConnectionDefinition>> Connections;
    std::vector<std::unique_ptr<TConnectionFolder>> ChildFolders;
    QString Description;
    bool Expanded = false;
};

// The connection manager's folders and definitions in "brenvo_connection_definitions.xml".
class TdtmConnectionManager : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    static constexpr const char *FileName = "brenvo_connection_definitions.xml";

    explicit TdtmConnectionManager(QObject *AOwner = nullptr);
    ~TdtmConnectionManager() override;

    TConnectionFolder *RootFolder() const { return FRootFolder.get(); }

    TConnectionFolder *AddChildFolder(TConnectionFolder *AParent, const QString &ADescription);
    // A null parent means the root folder.
    TConnectionDefinition *AddConnection(TConnectionFolder *AParent);
    void DeleteConnection(TConnectionDefinition *AConnection);
    void DeleteFolder(TConnectionFolder *AFolder);
    void MoveConnectionIntoFolder(TConnectionDefinition *AConnection,
                                  TConnectionFolder *AParentFolder);
    // Whether AFolder may go into AParentFolder: not the root, not into itself and not into
    // one of its own sub-folders (the folder would leave the tree and be lost).
    static bool CanMoveFolderIntoFolder(const TConnectionFolder *AFolder,
                                        const TConnectionFolder *AParentFolder);
    // False, and nothing moves, when CanMoveFolderIntoFolder refuses.
    bool MoveFolderIntoFolder(TConnectionFolder *AFolder, TConnectionFolder *AParentFolder);
    static void SortFolder(TConnectionFolder *AFolder);

    // Reads the file into the tree (not emptied first), then sorts it. Throws
    // EConnectionDefinitionsError for a file it cannot read; what was read before stays.
    void Load();
    void LoadFromFile(const QString &AFileName);
    // Sorts the tree and writes the file with backups.
    void Save();
    void SaveToFile(const QString &AFileName);

private:
    void ReadFolder(TConnectionFolder *Folder, const QDomElement &Node);
    void ReadConnection(TConnectionDefinition *Connection, const QDomElement &Node) const;
    void WriteFolder(QDomElement &Node, const TConnectionFolder *Folder);
    void WriteConnection(QDomElement &Node, const TConnectionDefinition *Connection) const;

    std::unique_ptr<TConnectionFolder> FRootFolder;
};
