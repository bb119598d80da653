#pragma once

#include "core/BasicForms.h"
#include "workspace/SettingsPageRegistry.h"

#include <QList>
#include <QVariant>

#include <utility>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TConfigItem;
class TConfigStringList;
struct TConfigProperty;
class TfreBasicSettingsPage;

// The page classes of the settings tree in tree order: each with the class of the page it hangs
// under (empty for a top-level page).
struct TSettingsTreeEntry {
    const char *ClassName;
    const char *ParentClassName;
};
const QList<TSettingsTreeEntry> &SettingsTreeEntries();

// The values of configuration items, put back when saving the settings fails halfway. Collections
// keep the values of the entries they hold; entries added or removed are not undone.
class TConfigSnapshot
{
public:
    void Take(const QList<TConfigItem *> &Items);
    void Restore() const;

private:
    void TakeItem(TConfigItem *Item);

    QList<std::pair<const TConfigProperty *, QVariant>> FValues;
    QList<std::pair<TConfigStringList *, QStringList>> FLists;
};

// The settings dialog: the tree of pages on the left, the chosen page under a coloured title bar,
// OK and Cancel below. Every page loads when the dialog opens. OK saves all pages or none: when a
// page refuses its value the configuration is put back as it was, the dialog stays open on that
// page and nothing is written.
class TfrmSettings : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget *owner = nullptr);

    void accept() override;

    // The pages in tree order.
    QList<TfreBasicSettingsPage *> Pages() const;
    TfreBasicSettingsPage *CurrentPage() const;
    TfreBasicSettingsPage *FindPage(const QString &ClassName) const;
    // The title of a node: the page's description in upper case, after its parent's title and
    // " - " when the parent holds a page.
    QString GetPageTitle(QTreeWidgetItem *Node) const;
    void ShowPage(QTreeWidgetItem *Node);
    QTreeWidgetItem *FindPageNode(const QString &ClassName) const;

    QWidget *pnlIndex = nullptr;
    QTreeWidget *vstIndex = nullptr;
    QLabel *lblPageTitle = nullptr;
    QWidget *pnlPage = nullptr;

private:
    QTreeWidgetItem *AddPage(QTreeWidgetItem *ParentNode, const QString &ClassName,
                             const TSettingsPageFactory &Factory);
    TfreBasicSettingsPage *NodePage(QTreeWidgetItem *Node) const;
    QString NodeClassName(QTreeWidgetItem *Node) const;
    void ShowFirstSelected();
    // Saves every page in tree order, then the store settings of the pages; false (with the
    // configuration put back and the failing page shown) when something refused.
    bool SaveAllPages();

    QList<QTreeWidgetItem *> FNodes; // tree order
    bool FShowing = false;
};

// Installs the dialog behind the main window's "&Settings..." and registers the pages of the
// program's units.
void RegisterSettingsDialog();
