#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QAction;
class QMenu;
class TConfigStringList;

// Raised by an open handler when a file cannot be opened (gone, unreadable).
class EFOpenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using TOpenFileEvent = std::function<void(QObject *Sender, const QString &FileName)>;

// The recently opened files of one window or manager, most recent first, offered in a Reopen
// submenu, a popup menu and a Reopen entry of the main menu. The list starts from the stored
// list and reaches it again only through SaveToConfiguration.
class TLRUManager : public QObject
{
    Q_OBJECT
public:
    // AOwner owns the actions made for the main-menu entry.
    explicit TLRUManager(QObject *AOwner = nullptr);
    ~TLRUManager() override;

    QStringList LRUItems() const { return FLRUItems; }
    void SetLRUItems(const QStringList &List);
    // A copy of the stored list, which becomes the list SaveToConfiguration merges into.
    void SetLRUItems(TConfigStringList *List);
    void SetOnOpenFile(TOpenFileEvent handler) { FOnOpenFile = std::move(handler); }

    // Either may be null.
    void RegisterMenus(QMenu *AReOpen, QMenu *ALRU);
    void RegisterActionClient(QMenu *AClient);
    void NotifyFileOpened(const QString &FileName);
    // Fills the popup of a toolbar drop-down (the sender itself, or the menu of a tool button).
    void OpenLRUPopup(QObject *Sender);
    void SaveToConfiguration();

    // "&0 name" .. "&9 name", "&A name" .. "&Z name", then "&36 name" and on.
    static QString EntryCaption(int index, const QString &fileName);

private:
    void RebuildMenus();
    void RebuildActionClient();
    QAction *MakeEntry(QObject *parent, int index, const QString &fileName);
    void OpenEntry(QObject *sender, const QString &fileName);
    int MaxItems() const;

    TConfigStringList *FConfigLRUFiles = nullptr; // not owned
    bool FDestroying = false;
    QPointer<QMenu> FReOpenMenu;
    QPointer<QMenu> FReOpenClient;
    QPointer<QMenu> FLRUMenu;
    QStringList FLRUItems;
    QList<QPointer<QAction>> FMenuItems; // owned by their menus
    QList<QPointer<QAction>> FActions;   // owned by FOwner
    TOpenFileEvent FOnOpenFile;
    QPointer<QObject> FOwner;
};
