/*
 * Builds the settings dialog out of pages registered by class name and saves them as one unit.
 * RegisterSettingsDialog has to fill the registry before a dialog is made; the constructor then
 * walks the fixed tree list, creates and loads each registered page and ties it to a tree node.
 * ShowPage alone switches the visible page, its title and the remembered start page, and FShowing
 * keeps the tree's signals from calling it again meanwhile. On accept the pages write into the
 * shared configuration items, and snapshots put items and pages back if one of them throws.
 */
#include "workspace/SettingsDialog.h"

#include "core/BasicSettingsPage.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/Seams.h"
#include "oracle/SettingsOracleConnection.h"
#include "scripting/SettingsSchemaCompare.h"
#include "workspace/SettingsGeneralPages.h"
#include "workspace/SettingsHighlighters.h"
#include "workspace/SettingsInterfacePages.h"
#include "workspace/SettingsOracle.h"
#include "workspace/SettingsOracleTools.h"
#include "workspace/SettingsSchemaBrowserPages.h"
#include "workspace/SettingsStandardEditor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

QList<std::pair<QString, TSettingsPageFactory>> &SettingsPageRegistry()
{
    // Created on the first call, so registration works however early it happens in the program's
    // start.
    static QList<std::pair<QString, TSettingsPageFactory>> registry;
    return registry;
}

// Returns a copy of the factory, or an empty one for an unknown name; the constructor tests for
// that and leaves the page out.
TSettingsPageFactory FindSettingsPageFactory(const QString &ClassName)
{
    for (const auto &[name, factory] : SettingsPageRegistry()) {
        if (name.compare(ClassName, Qt::CaseInsensitive) == 0) {
            return factory;
        }
    }
    return {};
}

// The node's class name sits under this role and its page under the next one, SettingsClassRole +
// 1.
constexpr int SettingsClassRole = Qt::UserRole;

// The configuration items the dialog's pages edit: those of the store, or the frame's own items
// holding their defaults while there is none.
QList<TConfigItem *> SettingsConfigItems()
{
    QList<TConfigItem *> items;
    if (ConfigManager) {
        for (const auto &item : ConfigManager->Items()) {
            items.append(item.get());
        }
    } else {
        items = {GeneralConfig(), InterfaceConfig(), OracleConfig()};
    }
    return items;
}

class TSettingsDialog : public TSettingsDialogSeam
{
public:
    bool EditSettings(QWidget *owner) override
    {
        // The dialog is made anew for each call, so its pages load the settings as they are now,
        // and what was typed into them is gone after a cancel.
        TfrmSettings dialog(owner);
        return TDialogManager::ExecModal(&dialog) == QDialog::Accepted;
    }
};

} // namespace

// A name registered again, in any letter case, replaces the factory in its old place, so the
// registry holds one entry per name. The order of registration does not matter for the tree, which
// follows SettingsTreeEntries.
void RegisterSettingsPage(const QString &ClassName, TSettingsPageFactory Factory)
{
    auto &registry = SettingsPageRegistry();
    for (auto &entry : registry) {
        if (entry.first.compare(ClassName, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(Factory);
            return;
        }
    }
    registry.append({ClassName, std::move(Factory)});
}

// A parent must stand before its children, because the constructor looks it up among the nodes it
// has already added. An empty second name puts the page at the top level.
const QList<TSettingsTreeEntry> &SettingsTreeEntries()
{
    static const QList<TSettingsTreeEntry> entries{
        {"TfreSettingsStandardEditor", ""},
        {"TfreSettingsStandardEditorFiles", "TfreSettingsStandardEditor"},
        {"TfreSettingsFormatter", "TfreSettingsStandardEditor"},
        {"TfreSettingsHighlighters", "TfreSettingsStandardEditor"},
        {"TfreSettingsPLSQLEditor", "TfreSettingsStandardEditor"},
        {"TfreSettingsStandardEditorSource", "TfreSettingsStandardEditor"},
        {"TfreSettingsSQLEditor", "TfreSettingsStandardEditor"},
        {"TfreSettingsGeneral", ""},
        {"TfreSettingsUpdates", "TfreSettingsGeneral"},
        {"TfreSettingsInterface", ""},
        {"TfreSettingsColors", "TfreSettingsInterface"},
        {"TfreSettingsNavigator", "TfreSettingsInterface"},
        {"TfreSettingsSuppressedMessages", "TfreSettingsInterface"},
        {"TfreSettingsOracle", ""},
        {"TfreSettingsOracleConnection", "TfreSettingsOracle"},
        {"TfreSettingsOracleTools", "TfreSettingsOracle"},
        {"TfreSettingsProjects", ""},
        {"TfreSettingsSchemaBrowser", ""},
        {"TfreSettingsGrid", "TfreSettingsSchemaBrowser"},
        {"TfreSettingsSource", "TfreSettingsSchemaBrowser"},
        {"TfreSettingsSchemaCompare", ""},
    };
    return entries;
}

// ---------------------------------------------------------------------------------------------

void TConfigSnapshot::Take(const QList<TConfigItem *> &Items)
{
    // Clearing first makes a snapshot reusable. It keeps the addresses of properties and lists
    // beside their values, so the items must stay alive and in place until Restore.
    FValues.clear();
    FLists.clear();
    for (TConfigItem *item : Items) {
        TakeItem(item);
    }
}

// Walks the properties depth first: nested items and the items of a collection are followed down,
// lists are copied whole and plain values are read through Get. A property lacking Get or Set is
// passed over, as it could not be put back.
void TConfigSnapshot::TakeItem(TConfigItem *Item)
{
    for (const TConfigProperty &prop : Item->Properties()) {
        if (prop.Item) {
            TakeItem(prop.Item);
        } else if (prop.StringList) {
            FLists.append({prop.StringList, QStringList(*prop.StringList)});
        } else if (prop.Collection) {
            for (int i = 0; i < prop.Collection->ConfigItemCount(); ++i) {
                TakeItem(prop.Collection->ConfigItems(i));
            }
        } else if (prop.Get && prop.Set) {
            FValues.append({&prop, prop.Get()});
        }
    }
}

void TConfigSnapshot::Restore() const
{
    for (const auto &[prop, value] : FValues) {
        // Values go back through the property's own setter, the same way in which any other change
        // by property would arrive.
        prop->Set(value);
    }
    for (const auto &[list, entries] : FLists) {
        // Assigning through the QStringList base replaces the entries only and leaves the other
        // members of the configuration list alone.
        static_cast<QStringList &>(*list) = entries;
    }
}

// ---------------------------------------------------------------------------------------------

TfrmSettings::TfrmSettings(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(tr("Settings"));
    resize(820, 600);
    auto *layout = new QHBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlIndex = new QWidget(pnlMain);
    pnlIndex->setObjectName(QStringLiteral("pnlIndex"));
    pnlIndex->setFixedWidth(169);
    auto *indexLayout = new QVBoxLayout(pnlIndex);
    indexLayout->setContentsMargins(8, 8, 8, 8);
    vstIndex = new QTreeWidget(pnlIndex);
    vstIndex->setObjectName(QStringLiteral("vstIndex"));
    vstIndex->setHeaderHidden(true);
    vstIndex->setColumnCount(1);
    vstIndex->setSelectionMode(QAbstractItemView::SingleSelection);
    indexLayout->addWidget(vstIndex);
    layout->addWidget(pnlIndex);

    auto *right = new QWidget(pnlMain);
    right->setObjectName(QStringLiteral("pnlRight"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 8, 8, 0);
    rightLayout->setSpacing(0);
    lblPageTitle = new QLabel(right);
    lblPageTitle->setObjectName(QStringLiteral("lblPageTitle"));
    lblPageTitle->setFixedHeight(22);
    lblPageTitle->setAlignment(Qt::AlignCenter);
    QFont bold = lblPageTitle->font();
    bold.setBold(true);
    lblPageTitle->setFont(bold);
    // A label does not paint its background by itself; this makes the Window colour of the palette
    // below visible.
    lblPageTitle->setAutoFillBackground(true);
    QPalette palette = lblPageTitle->palette();
    palette.setColor(QPalette::WindowText, ConfigColor(clCream));
    palette.setColor(QPalette::Window, ConfigColor(InterfaceConfig()->MainCaptionColor));
    lblPageTitle->setPalette(palette);
    rightLayout->addWidget(lblPageTitle);
    auto *gap = new QWidget(right);
    gap->setObjectName(QStringLiteral("pnlTitleGap"));
    gap->setFixedHeight(8);
    rightLayout->addWidget(gap);
    pnlPage = new QWidget(right);
    pnlPage->setObjectName(QStringLiteral("pnlPage"));
    auto *pageLayout = new QGridLayout(pnlPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(pnlPage, 1);
    layout->addWidget(right, 1);

    FormCreate();

    // A page whose parent is not registered hangs at the top.
    QHash<QString, QTreeWidgetItem *> added;
    for (const TSettingsTreeEntry &entry : SettingsTreeEntries()) {
        const QString className = QString::fromLatin1(entry.ClassName);
        const TSettingsPageFactory factory = FindSettingsPageFactory(className);
        // The page is left out but its children are not: added.value answers null for a name it
        // does not hold, and AddPage then makes them top-level nodes. The empty parent name of a
        // top-level entry takes the same path.
        if (!factory) {
            continue;
        }
        QTreeWidgetItem *parent = added.value(QString::fromLatin1(entry.ParentClassName));
        added.insert(className, AddPage(parent, className, factory));
    }

    // A click also counts on a node that is already selected, while itemSelectionChanged covers
    // moves by keyboard. A click on another node runs both, and the second ShowPage just repeats
    // the first.
    connect(vstIndex, &QTreeWidget::itemClicked, this, [this] { ShowFirstSelected(); });
    connect(vstIndex, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!FShowing) {
            ShowFirstSelected();
        }
    });
    // The page on show may belong to the branch being closed, so the collapsed node's own page
    // takes its place. clearSelection emits itemSelectionChanged, but ShowFirstSelected does
    // nothing with an empty selection.
    connect(vstIndex, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) {
        if (!FShowing) {
            vstIndex->clearSelection();
            ShowPage(node);
        }
    });

    // Falls back from the remembered page to the general one and then to the first node. With no
    // pages at all ShowPage gets null, which leaves an empty title and no page.
    QTreeWidgetItem *start = FindPageNode(InterfaceConfig()->SettingsStartPage);
    if (start == nullptr) {
        start = FindPageNode(QStringLiteral("TfreSettingsGeneral"));
    }
    if (start == nullptr && !FNodes.isEmpty()) {
        start = FNodes.first();
    }
    ShowPage(start);
}

QTreeWidgetItem *TfrmSettings::AddPage(QTreeWidgetItem *ParentNode, const QString &ClassName,
                                       const TSettingsPageFactory &Factory)
{
    TfreBasicSettingsPage *page = Factory(pnlPage);
    // Makes pnlPage the owner whatever parent the factory chose, so the page is destroyed together
    // with the dialog.
    page->setParent(pnlPage);
    page->hide();
    // All pages share the one cell and are hidden on arrival; ShowPage shows one at a time. The
    // cast relies on the constructor having given pnlPage a QGridLayout.
    static_cast<QGridLayout *>(pnlPage->layout())->addWidget(page, 0, 0);
    page->LoadSettings();
    auto *node = ParentNode ? new QTreeWidgetItem(ParentNode) : new QTreeWidgetItem(vstIndex);
    node->setText(0, page->GetDescription());
    node->setData(0, SettingsClassRole, ClassName);
    // Stored as a QObject pointer, which QVariant can carry without registering the page class;
    // NodePage casts it back.
    node->setData(0, SettingsClassRole + 1, QVariant::fromValue(static_cast<QObject *>(page)));
    FNodes.append(node);
    return node;
}

// Accepts null and answers null for a node without a page, so callers can pass a missing parent or
// a failed search straight in.
TfreBasicSettingsPage *TfrmSettings::NodePage(QTreeWidgetItem *Node) const
{
    if (Node == nullptr) {
        return nullptr;
    }
    return qobject_cast<TfreBasicSettingsPage *>(
        Node->data(0, SettingsClassRole + 1).value<QObject *>());
}

QString TfrmSettings::NodeClassName(QTreeWidgetItem *Node) const
{
    return Node ? Node->data(0, SettingsClassRole).toString() : QString();
}

// The order is that in which the nodes were added, hence that of SettingsTreeEntries, and
// SaveAllPages saves in this order.
QList<TfreBasicSettingsPage *> TfrmSettings::Pages() const
{
    QList<TfreBasicSettingsPage *> pages;
    for (QTreeWidgetItem *node : FNodes) {
        pages.append(NodePage(node));
    }
    return pages;
}

TfreBasicSettingsPage *TfrmSettings::CurrentPage() const
{
    for (QTreeWidgetItem *node : FNodes) {
        // isHidden tells whether this page itself was hidden. isVisible would be false for each
        // page until the dialog is on screen, and the current page could not be found before that.
        if (TfreBasicSettingsPage *page = NodePage(node); page && !page->isHidden()) {
            return page;
        }
    }
    return nullptr;
}

TfreBasicSettingsPage *TfrmSettings::FindPage(const QString &ClassName) const
{
    return NodePage(FindPageNode(ClassName));
}

QTreeWidgetItem *TfrmSettings::FindPageNode(const QString &ClassName) const
{
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItem *node : FNodes) {
        // An empty name matches no node, so a start page never stored leads to the fallbacks in
        // the constructor.
        if (!ClassName.isEmpty() &&
            NodeClassName(node).compare(ClassName, Qt::CaseInsensitive) == 0) {
            found = node;
        }
    }
    return found;
}

// Climbs the tree by calling itself: a page described as Colors under a parent described as
// Interface gives "INTERFACE - COLORS". A node without a parent page ends the climb.
QString TfrmSettings::GetPageTitle(QTreeWidgetItem *Node) const
{
    TfreBasicSettingsPage *page = NodePage(Node);
    if (page == nullptr) {
        return QString();
    }
    const QString own = page->GetDescription().toUpper();
    if (NodePage(Node->parent()) != nullptr) {
        return GetPageTitle(Node->parent()) + QStringLiteral(" - ") + own;
    }
    return own;
}

void TfrmSettings::ShowPage(QTreeWidgetItem *Node)
{
    // Expanding, selecting and setting the current item emit tree signals that would otherwise
    // lead back here; the flag holds for the whole method and drops only at the end.
    FShowing = true;
    for (QTreeWidgetItem *node : FNodes) {
        if (TfreBasicSettingsPage *page = NodePage(node)) {
            page->hide();
        }
    }
    // The ancestors are opened so that the node can be seen, as when the start page lies inside a
    // closed branch.
    for (QTreeWidgetItem *p = Node ? Node->parent() : nullptr; p != nullptr; p = p->parent()) {
        p->setExpanded(true);
    }
    lblPageTitle->clear();
    if (TfreBasicSettingsPage *page = NodePage(Node)) {
        page->show();
        lblPageTitle->setText(GetPageTitle(Node));
        // Remembered in the settings object as soon as a page is shown, not on accept, so it stays
        // in memory after a cancel too.
        InterfaceConfig()->SettingsStartPage = NodeClassName(Node);
    }
    if (Node != nullptr) {
        vstIndex->setCurrentItem(Node);
        Node->setSelected(true);
    }
    FShowing = false;
}

void TfrmSettings::ShowFirstSelected()
{
    const QList<QTreeWidgetItem *> selected = vstIndex->selectedItems();
    // An empty selection keeps the present page instead of blanking the dialog.
    if (!selected.isEmpty()) {
        ShowPage(selected.first());
    }
}

// Works in two phases: first each page writes into the configuration items in memory, then, once
// all have succeeded, the pages' highlighter and styler settings go to the store. A page that
// throws in the first phase therefore leaves the store as it was.
bool TfrmSettings::SaveAllPages()
{
    TConfigSnapshot snapshot;
    // Both snapshots have to be taken before the first SaveSettings, or a restore would bring back
    // values that are already half changed.
    snapshot.Take(SettingsConfigItems());
    const QList<TfreBasicSettingsPage *> pages = Pages();
    for (TfreBasicSettingsPage *page : pages) {
        page->TakeSnapshot();
    }
    TfreBasicSettingsPage *saving = nullptr;
    // Captures by reference, so it sees in saving the page that was at work when the exception
    // came. That page is shown before the message, and the user has the place to correct in view.
    const auto putBack = [&](const QString &message) {
        snapshot.Restore();
        for (TfreBasicSettingsPage *page : pages) {
            page->RestoreSnapshot();
        }
        if (saving != nullptr) {
            for (QTreeWidgetItem *node : FNodes) {
                if (NodePage(node) == saving) {
                    ShowPage(node);
                }
            }
        }
        DialogManager()->ShowError(this, message);
    };
    try {
        for (TfreBasicSettingsPage *page : pages) {
            saving = page;
            page->SaveSettings();
        }
        // From here on a failure belongs to no page's SaveSettings, so putBack restores items and
        // pages but leaves the visible page alone.
        saving = nullptr;
        // Only now does anything reach the store.
        if (ConfigManager) {
            for (TfreBasicSettingsPage *page : pages) {
                TSettingsStoreWrites writes;
                page->GetStoreWrites(writes);
                // as_const keeps the loop from detaching the Qt container, which would copy it for
                // nothing.
                for (QsciLexer *lexer : std::as_const(writes.Highlighters)) {
                    ConfigManager->WriteHighlighterSettings(lexer);
                }
                for (const auto &[className, styles] : std::as_const(writes.Stylers)) {
                    ConfigManager->WriteStylerSettings(className, styles);
                }
            }
        }
    } catch (const EConfigError &e) {
        putBack(e.Message());
        return false;
    } catch (const std::exception &e) {
        putBack(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// If saving fails the base class is not called, so the dialog stays open with the user's input.
void TfrmSettings::accept()
{
    if (SaveAllPages()) {
        TfrmBasicOkCancelDialog::accept();
    }
}

// ---------------------------------------------------------------------------------------------

void RegisterSettingsDialog()
{
    // Has to run before a settings dialog is opened. A class listed in SettingsTreeEntries but
    // registered neither here nor by the three group functions below does not appear in the tree,
    // and no error is raised.
    TSeam<TSettingsDialogSeam>::SetFactory([] { return std::make_unique<TSettingsDialog>(); });
    RegisterSettingsPage(QStringLiteral("TfreSettingsGeneral"),
                         SettingsPageClassOf<TfreSettingsGeneral>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsUpdates"),
                         SettingsPageClassOf<TfreSettingsUpdates>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsProjects"),
                         SettingsPageClassOf<TfreSettingsProjects>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsSchemaCompare"),
                         SettingsPageClassOf<TfreSettingsSchemaCompare>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsOracle"),
                         SettingsPageClassOf<TfreSettingsOracle>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsOracleConnection"),
                         SettingsPageClassOf<TfreSettingsOracleConnection>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsOracleTools"),
                         SettingsPageClassOf<TfreSettingsOracleTools>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsHighlighters"),
                         SettingsPageClassOf<TfreSettingsHighlighters>);
    RegisterSettingsPagesEditors();
    RegisterSettingsPagesInterface();
    RegisterSettingsPagesSchemaBrowser();
}
