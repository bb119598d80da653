#include "core/LRUManager.h"

#include "core/ConfigManager.h"
#include "core/Seams.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

namespace
{

int LRUIndexOf(const QStringList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void LRUFreeAction(QAction *action)
{
    // The action may be the one whose trigger is running now: it goes once that call returns.
    for (QObject *w : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QWidget *>(w)) {
            menu->removeAction(action);
        }
    }
    action->deleteLater();
}

} // namespace

TLRUManager::TLRUManager(QObject *AOwner) : QObject(AOwner), FOwner(AOwner) {}

TLRUManager::~TLRUManager()
{
    FDestroying = true;
    // The actions belong to their owner, which frees them.
}

QString TLRUManager::EntryCaption(int index, const QString &fileName)
{
    QString accelerator;
    if (index < 10) {
        accelerator = QString::number(index);
    } else if (index < 36) {
        accelerator = QChar(QLatin1Char('A').unicode() + (index - 10));
    } else {
        accelerator = QString::number(index);
    }
    return QStringLiteral("&") + accelerator + QStringLiteral(" ") + fileName;
}

int TLRUManager::MaxItems() const
{
    if (ConfigManager && ConfigManager->StandardEditor() &&
        ConfigManager->StandardEditor()->SQLEditor) {
        return ConfigManager->StandardEditor()->SQLEditor->LRUSize;
    }
    return 10;
}

void TLRUManager::SetLRUItems(const QStringList &List)
{
    FLRUItems = List;
    RebuildMenus();
}

void TLRUManager::SetLRUItems(TConfigStringList *List)
{
    FConfigLRUFiles = List;
    FLRUItems = List ? QStringList(*List) : QStringList();
    RebuildMenus();
}

void TLRUManager::RegisterMenus(QMenu *AReOpen, QMenu *ALRU)
{
    FReOpenMenu = AReOpen;
    FLRUMenu = ALRU;
    RebuildMenus();
}

void TLRUManager::RegisterActionClient(QMenu *AClient)
{
    FReOpenClient = AClient;
    RebuildActionClient();
}

void TLRUManager::NotifyFileOpened(const QString &FileName)
{
    const int index = LRUIndexOf(FLRUItems, FileName);
    if (index >= 0) {
        FLRUItems.removeAt(index);
    }
    FLRUItems.prepend(FileName);
    const int maxItems = std::max(0, MaxItems());
    while (FLRUItems.size() > maxItems) {
        FLRUItems.removeLast();
    }
    RebuildMenus();
}

QAction *TLRUManager::MakeEntry(QObject *parent, int index, const QString &fileName)
{
    auto *action = new QAction(EntryCaption(index, fileName), parent);
    action->setToolTip(fileName);
    action->setStatusTip(fileName);
    connect(action, &QAction::triggered, this,
            [this, action] { OpenEntry(action, action->statusTip()); });
    return action;
}

void TLRUManager::RebuildMenus()
{
    if (FReOpenMenu) {
        FReOpenMenu->menuAction()->setVisible(false);
    }
    for (const auto &item : std::as_const(FMenuItems)) {
        if (item) {
            LRUFreeAction(item);
        }
    }
    FMenuItems.clear();
    for (int i = 0; i < FLRUItems.size(); ++i) {
        if (FReOpenMenu) {
            QAction *item = MakeEntry(FReOpenMenu, i, FLRUItems.at(i));
            FReOpenMenu->addAction(item);
            FMenuItems.append(item);
            FReOpenMenu->menuAction()->setVisible(true);
        }
        if (FLRUMenu) {
            QAction *item = MakeEntry(FLRUMenu, i, FLRUItems.at(i));
            FLRUMenu->addAction(item);
            FMenuItems.append(item);
        }
    }
    RebuildActionClient();
}

void TLRUManager::RebuildActionClient()
{
    if (FDestroying) {
        return;
    }
    if (FReOpenClient) {
        for (QAction *entry : FReOpenClient->actions()) {
            FReOpenClient->removeAction(entry);
        }
    }
    for (const auto &action : std::as_const(FActions)) {
        if (action) {
            LRUFreeAction(action);
        }
    }
    FActions.clear();
    if (!FReOpenClient) {
        return;
    }
    for (int i = 0; i < FLRUItems.size(); ++i) {
        QAction *action = MakeEntry(FOwner ? FOwner.data() : this, i, FLRUItems.at(i));
        FReOpenClient->addAction(action);
        FActions.append(action);
    }
}

void TLRUManager::OpenEntry(QObject *sender, const QString &fileName)
{
    if (fileName.isEmpty() || !FOnOpenFile) {
        return;
    }
    try {
        FOnOpenFile(sender, fileName);
    } catch (const EFOpenError &e) {
        DialogManager()->ShowError(QApplication::activeWindow(), QString::fromUtf8(e.what()));
        const int index = LRUIndexOf(FLRUItems, fileName);
        if (index >= 0) {
            FLRUItems.removeAt(index);
        }
        RebuildMenus();
    }
}

void TLRUManager::OpenLRUPopup(QObject *Sender)
{
    QMenu *popup = qobject_cast<QMenu *>(Sender);
    if (!popup) {
        if (auto *button = qobject_cast<QToolButton *>(Sender)) {
            popup = button->menu();
        }
    }
    if (!popup) {
        return;
    }
    popup->clear();
    for (int i = 0; i < FLRUItems.size(); ++i) {
        popup->addAction(MakeEntry(popup, i, FLRUItems.at(i)));
    }
}

void TLRUManager::SaveToConfiguration()
{
    if (!FConfigLRUFiles) {
        return;
    }
    QStringList merged = FLRUItems;
    for (const QString &name : std::as_const(*FConfigLRUFiles)) {
        if (LRUIndexOf(merged, name) < 0) {
            merged.append(name);
        }
    }
    *FConfigLRUFiles = merged;
}
