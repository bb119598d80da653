#pragma once

#include "core/ConfigManager.h"
#include "core/Seams.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TProject;
class TProjectFolder;

// Base of every item in a project tree. An item's folder is exactly the folder whose list holds
// it: whatever puts an item into a folder sets the folder first.
class TProjectItem
{
public:
    explicit TProjectItem(TProjectFolder *AFolder);
    virtual ~TProjectItem() = default;
    TProjectItem(const TProjectItem &) = delete;
    TProjectItem &operator=(const TProjectItem &) = delete;

    // The text of the item in the navigator tree, and its hint.
    virtual QString GetDescription() const { return QString(); }
    virtual QString GetHint() const { return GetDescription(); }

    TProjectFolder *Folder() const { return FFolder; }
    TProject *Project() const { return FProject; }
    // Also takes the folder's project.
    void SetFolder(TProjectFolder *AFolder);

protected:
    friend class TProject;
    TProjectFolder *FFolder = nullptr; // not owned
    TProject *FProject = nullptr;      // not owned
};

// An item backed by the file system.
class TProjectFileSystemItem : public TProjectItem
{
public:
    using TProjectItem::TProjectItem;

    // Items made by a directory scan: never written to the project file, not edited one by one.
    bool AutoAdded = false;

    // The effective type: an auto-added item takes its folder's.
    TFileType FileType() const;
    void SetFileType(TFileType Value) { FFileType = Value; }

private:
    TFileType FFileType = ftSQL;
};

class TProjectFile : public TProjectFileSystemItem
{
public:
    using TProjectFileSystemItem::TProjectFileSystemItem;

    QString GetDescription() const override;
    QString GetHint() const override { return FileName; }

    QString FileName; // full path
};

// A folder of items; an auto-scan folder mirrors the directory PathName through its filters.
class TProjectFolder : public TProjectFileSystemItem
{
public:
    explicit TProjectFolder(TProjectFolder *AFolder);

    QString GetDescription() const override { return Name; }
    QString GetHint() const override { return PathName; }

    QString Name;
    QString PathName;
    QStringList Filters;

    bool AutoScan() const { return FAutoScan; }
    // Passes the value on to every sub-folder, at every depth.
    void SetAutoScan(bool Value);

    int ItemCount() const { return int(FItems.size()); }
    // Throws std::out_of_range for an index outside the list.
    TProjectItem *GetItem(int I) const;
    int IndexOf(const TProjectItem *AItem) const;

    // Appends an item whose folder the caller has set to this folder.
    void AddItem(std::unique_ptr<TProjectItem> Item);
    // Removes and frees the item when this folder holds it.
    void DeleteItem(TProjectItem *AItem);
    void Clear();
    // A direct child file with that name, ignoring letter case.
    bool ContainsFile(const QString &AFileName) const;
    // The first direct sub-folder that does not auto-scan: the folder that takes connections.
    TProjectFolder *GetConnectionFolder() const;
    // Takes AItem out of its folder (without freeing it) and appends it here.
    void MoveItemIntoFolder(TProjectItem *AItem);
    // Fills an auto-scan folder from its directory; sub-folders are scanned when refreshed.
    void Refresh();
    // Connections first, then folders, then files, each group by description ignoring case.
    void SortItems();

    const std::vector<std::unique_ptr<TProjectItem>> &Items() const { return FItems; }

private:
    std::unique_ptr<TProjectItem> TakeItem(TProjectItem *AItem);

    bool FAutoScan = false;
    std::vector<std::unique_ptr<TProjectItem>> FItems;
};

// A stored database connection.
class TProjectConnection : public TProjectItem
{
public:
    using TProjectItem::TProjectItem;

    // User name, "@" and database name; the connection's own description is not part of it.
    QString GetDescription() const override;

    TOracleConnectAs ConnectAs = ocaNormal;
    TColor Color = clNone;
    QString DatabaseName;
    QString Description;
    QString UserName;
    QString Password;
    bool DirectMode = false;
    bool RememberPassword = false;
    // A stored password this user cannot decrypt (a file from another user or machine): kept
    // as read, so that saving the project does not lose it, while Password stays empty.
    QString UnreadablePassword;
};

// The sort order of a folder's items; negative, zero or positive.
int CompareProjectItems(const TProjectItem *Left, const TProjectItem *Right);

// Whether a file name matches a mask with *, ? and [...] sets, ignoring letter case.
class TFileMaskMatcher
{
public:
    explicit TFileMaskMatcher(const QStringList &Masks);
    bool Matches(const QString &Name) const;

private:
    struct TImpl;
    std::shared_ptr<const TImpl> FImpl;
};

class TProject
{
public:
    explicit TProject(const QString &AFileName = QString());
    ~TProject();
    TProject(const TProject &) = delete;
    TProject &operator=(const TProject &) = delete;

    QString FileName;
    QString Description;
    QStringList TableShortcutList; // lines TABLE=alias
    QString LastPLSQLEditorSavePath;
    QString LastSQLEditorSavePath;
    bool IsConnectionRelated = false;
    bool Modified = false;

    TProjectFolder *Root() const { return FRoot.get(); }
    int ItemCount() const { return FRoot->ItemCount(); }
    TProjectItem *GetItem(int I) const { return FRoot->GetItem(I); }

private:
    std::unique_ptr<TProjectFolder> FRoot;
};
