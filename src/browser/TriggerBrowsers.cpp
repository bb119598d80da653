#include "browser/TriggerBrowsers.h"

#include "browser/BrowserFamily.h"
#include "core/Seams.h"
#include "language/BasicSqlViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/SQLCommandDDL.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// A dependency node knows whether its level below was loaded.
constexpr int TbLoadedRole = Qt::UserRole + 1;

// A node of a dependency tree: owner, object name, object type, status. When a tree sorts, nodes
// compare by owner and name, letter case ignored.
class TDependencyNode : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &Other) const override
    {
        return QString::compare(text(0) + QLatin1Char('.') + text(1),
                                Other.text(0) + QLatin1Char('.') + Other.text(1),
                                Qt::CaseInsensitive)
               < 0;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Triggers

TfreSubBrowserTriggers::TfreSubBrowserTriggers(QWidget *AOwner) : TfreSubBrowser(AOwner)
{
    setObjectName(QStringLiteral("sbrTriggers"));
    QVBoxLayout *layout = BrowserFlatLayout(this);
    tbrTriggers = new QToolBar(this);
    tbrTriggers->setObjectName(QStringLiteral("tbrTriggers"));
    tbrTriggers->setToolButtonStyle(Qt::ToolButtonTextOnly);
    alTriggers = new TActionList(this);
    acRecompile = BrowserMakeAction(this, tbrTriggers, QStringLiteral("acRecompile"),
                                    tr("Recompile"), tr("Recompile"));
    acEnableTrigger = BrowserMakeAction(this, tbrTriggers, QStringLiteral("acEnableTrigger"),
                                        tr("Enable trigger"), tr("Enable the selected trigger"));
    acEnableAllTriggers =
        BrowserMakeAction(this, tbrTriggers, QStringLiteral("acEnableAllTriggers"),
                          tr("Enable all triggers"), tr("Enable all triggers on the selected table"));
    acDisableTrigger = BrowserMakeAction(this, tbrTriggers, QStringLiteral("acDisableTrigger"),
                                         tr("Disable trigger"), tr("Disable the selected trigger"));
    acDisableAllTriggers =
        BrowserMakeAction(this, tbrTriggers, QStringLiteral("acDisableAllTriggers"),
                          tr("Disable all triggers"), tr("Disable all triggers on the selected data"));
    acDropTrigger = BrowserMakeAction(this, tbrTriggers, QStringLiteral("acDropTrigger"),
                                      tr("Drop trigger"), tr("Drop the selected trigger"));
    acOpenInEditor = BrowserMakeAction(this, tbrTriggers, QStringLiteral("acOpenInEditor"),
                                       tr("&Open in PL/SQL editor"), tr("Open in PL/SQL editor"));
    for (QAction *action : {acRecompile, acEnableTrigger, acEnableAllTriggers, acDisableTrigger,
                            acDisableAllTriggers, acDropTrigger, acOpenInEditor}) {
        alTriggers->AddAction(action);
    }
    auto *splitter = new QSplitter(Qt::Vertical, this);
    lvTriggers = BrowserMakeList(splitter, QStringLiteral("lvTriggers"),
                                 {tr("Trigger name"), tr("Type"), tr("Status"),
                                  tr("Trigger event"), tr("When clause"), tr("Trigger owner")},
                                 {150, 120, 70, 150, 150, 100});
    bsrTriggerSource = new TfreBasicSqlViewer(splitter);
    bsrTriggerSource->setObjectName(QStringLiteral("bsrTriggerSource"));
    splitter->addWidget(lvTriggers);
    splitter->addWidget(bsrTriggerSource);
    layout->addWidget(tbrTriggers);
    layout->addWidget(splitter, 1);

    const auto run = [this](QAction *Action, TOracleFactoryQueryClass Class, bool OnObject,
                            const QString &Confirm) {
        connect(Action, &QAction::triggered, this, [this, Class, OnObject, Confirm] {
            BrowserGuarded(this, [&] { RunTriggerCommand(Class, OnObject, Confirm); });
            UpdateActions();
        });
    };
    run(acRecompile, TSQLCommandCompileTrigger::Class(), false, QString());
    run(acEnableTrigger, TSQLCommandEnableTrigger::Class(), false, QString());
    run(acDisableTrigger, TSQLCommandDisableTrigger::Class(), false, QString());
    run(acEnableAllTriggers, TSQLCommandEnableAllTriggers::Class(), true, QString());
    run(acDisableAllTriggers, TSQLCommandDisableAllTriggers::Class(), true, QString());
    run(acDropTrigger, TSQLCommandDropTrigger::Class(), false,
        tr("Are you sure you want to drop this trigger?"));
    connect(acOpenInEditor, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { acOpenInEditorExecute(); }); });
    connect(lvTriggers, &QTreeWidget::itemSelectionChanged, this, [this] {
        BrowserGuarded(this, [this] { lvTriggersSelect(); });
        UpdateActions();
    });
    Loaded();
    UpdateActions();
}

bool TfreSubBrowserTriggers::HasObject() const
{
    return BrowserObjectSelected(FSchemaName, FSelected.Caption);
}

QString TfreSubBrowserTriggers::SelectedTrigger() const
{
    QTreeWidgetItem *item = lvTriggers->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

void TfreSubBrowserTriggers::LoadData(TConnID AConnID, bool AUseDBAViews,
                                      const QString &ASchemaName, const TSchemaData &ASelected,
                                      const QString &AObjectType)
{
    TfreSubBrowser::LoadData(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
    {
        const QSignalBlocker blocker(lvTriggers);
        lvTriggers->clear();
    }
    bsrTriggerSource->Clear();
    const auto done = qScopeGuard([this] { UpdateActions(); });
    if (!HasObject()) {
        return;
    }
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FSelected.Caption,
                               TDDQueryTriggersPerTable::Class());
    {
        const QSignalBlocker blocker(lvTriggers);
        for (; !ds->Eof(); ds->Next()) {
            const QString status = BrowserFieldText(*ds, QStringLiteral("STATUS"));
            const QString enabled = BrowserFieldText(*ds, QStringLiteral("ENABLED"));
            int image = imgBrowserInvalid;
            if (status == QLatin1String("VALID")) {
                image = enabled == QLatin1String("ENABLED")    ? imgBrowserEnabled
                        : enabled == QLatin1String("DISABLED") ? imgBrowserDisabled
                                                               : -1;
            }
            BrowserAddLine(lvTriggers,
                           {BrowserFieldText(*ds, QStringLiteral("TRIGGER_NAME")),
                            BrowserFieldText(*ds, QStringLiteral("TRIGGER_TYPE")), status,
                            BrowserFieldText(*ds, QStringLiteral("TRIGGERING_EVENT")),
                            BrowserFieldText(*ds, QStringLiteral("WHEN_CLAUSE")),
                            BrowserFieldText(*ds, QStringLiteral("OWNER"))},
                           image);
        }
    }
    const QString word = FObjectType.toLower();
    acEnableAllTriggers->setToolTip(QStringLiteral("Enable all triggers on the selected ") + word);
    acDisableAllTriggers->setToolTip(QStringLiteral("Disable all triggers on the selected ") + word);
}

void TfreSubBrowserTriggers::UpdateActions()
{
    const bool trigger = HasObject() && !SelectedTrigger().isEmpty();
    for (QAction *action :
         {acRecompile, acEnableTrigger, acDisableTrigger, acDropTrigger, acOpenInEditor}) {
        action->setEnabled(trigger);
    }
    // "All" means the listed triggers: with none there is nothing to switch.
    const bool listed = HasObject() && lvTriggers->topLevelItemCount() > 0;
    acEnableAllTriggers->setEnabled(listed);
    acDisableAllTriggers->setEnabled(listed);
}

void TfreSubBrowserTriggers::RunTriggerCommand(TOracleFactoryQueryClass CommandClass, bool OnObject,
                                               const QString &ConfirmMessage)
{
    const QString object = OnObject ? FSelected.Caption : SelectedTrigger();
    if (object.isEmpty() || FSchemaName.isEmpty()) {
        return;
    }
    const bool all = CommandClass == TSQLCommandEnableAllTriggers::Class() ||
                     CommandClass == TSQLCommandDisableAllTriggers::Class();
    if (all && FObjectType.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0) {
        // ALTER TABLE takes no view: a view's triggers are switched one by one.
        const TOracleFactoryQueryClass single = CommandClass == TSQLCommandEnableAllTriggers::Class()
                                                    ? TSQLCommandEnableTrigger::Class()
                                                    : TSQLCommandDisableTrigger::Class();
        for (int i = 0; i < lvTriggers->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = lvTriggers->topLevelItem(i);
            const QString owner = item->text(5).isEmpty() ? FSchemaName : item->text(5);
            BrowserBuildStatement(FConnID, owner, item->text(0), single, FSQL);
            if (!BrowserRunStatement(this, FConnID, FSQL, QString())) {
                break;
            }
        }
        Reload();
        return;
    }
    BrowserBuildStatement(FConnID, FSchemaName, object, CommandClass, FSQL);
    if (BrowserRunStatement(this, FConnID, FSQL, ConfirmMessage)) {
        Reload();
    }
}

void TfreSubBrowserTriggers::lvTriggersSelect()
{
    bsrTriggerSource->Clear();
    const QString trigger = SelectedTrigger();
    if (trigger.isEmpty()) {
        return;
    }
    bsrTriggerSource->SetSource(
        trigger,
        BrowserGenerateScript(FConnID, TScriptGeneratorClass::TScriptTriggerGenerator,
                                              QStringLiteral("TRIGGER"), trigger, FSchemaName),
        0);
}

void TfreSubBrowserTriggers::acOpenInEditorExecute()
{
    const QString trigger = SelectedTrigger();
    if (trigger.isEmpty()) {
        return;
    }
    BrowserOpenInEditor(FConnID, bsrTriggerSource->CodeEditor()->text(), trigger.toLower(), true);
}

// ---------------------------------------------------------------------------------------------
// Dependencies

TfreSubBrowserDependencies::TfreSubBrowserDependencies(QWidget *AOwner) : TfreSubBrowser(AOwner)
{
    setObjectName(QStringLiteral("sbrDependencies"));
    QVBoxLayout *layout = BrowserFlatLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    const QStringList captions{tr("Owner"), tr("Object name"), tr("Object type"), tr("Status")};
    const auto makeTree = [&](const QString &Name, const QString &Title) {
        auto *panel = new QWidget(splitter);
        auto *panelLayout = BrowserFlatLayout(panel);
        auto *label = new QLabel(Title, panel);
        auto *tree = BrowserMakeList(panel, Name, captions, {100, 200, 120, 80});
        tree->setRootIsDecorated(true);
        panelLayout->addWidget(label);
        panelLayout->addWidget(tree, 1);
        splitter->addWidget(panel);
        connect(tree, &QTreeWidget::itemExpanded, this, [this, tree](QTreeWidgetItem *Item) {
            BrowserGuarded(this, [&] { NodeExpanded(tree, Item); });
        });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree] {
            BrowserGuarded(this, [&] { DescribeNode(tree); });
        });
        return tree;
    };
    vstUsedBy = makeTree(QStringLiteral("vstUsedBy"), tr("This object is used by the following objects"));
    vstUsing = makeTree(QStringLiteral("vstUsing"), tr("This object is using the following objects"));
    layout->addWidget(splitter, 1);
    // Trees, not lists: they sort only when asked, by owner and name.
    for (QTreeWidget *tree : {vstUsedBy, vstUsing}) {
        tree->setSortingEnabled(false);
    }
}

void TfreSubBrowserDependencies::LoadData(TConnID AConnID, bool AUseDBAViews,
                                          const QString &ASchemaName, const TSchemaData &ASelected,
                                          const QString &AObjectType)
{
    TfreSubBrowser::LoadData(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
    vstUsedBy->clear();
    vstUsing->clear();
    if (!BrowserObjectSelected(FSchemaName, FSelected.Caption)) {
        return;
    }
    AddLevel(vstUsedBy, nullptr, FSchemaName, FSelected.Caption, FObjectType);
    AddLevel(vstUsing, nullptr, FSchemaName, FSelected.Caption, FObjectType);
}

int TfreSubBrowserDependencies::AddLevel(QTreeWidget *Tree, QTreeWidgetItem *Parent,
                                         const QString &Owner, const QString &Name,
                                         const QString &ObjectType)
{
    auto ds = BrowserOpenQuery(this, FConnID, Owner, Name,
                               Tree == vstUsedBy ? TDDQueryObjectUsedby::Class()
                                                 : TDDQueryObjectUsing::Class(),
                               {ObjectType});
    int added = 0;
    for (; !ds->Eof(); ds->Next()) {
        const QStringList texts{BrowserFieldText(*ds, QStringLiteral("OWNER")),
                                BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME")),
                                BrowserFieldText(*ds, QStringLiteral("OBJECT_TYPE")),
                                BrowserFieldText(*ds, QStringLiteral("STATUS"))};
        auto *item = Parent ? new TDependencyNode(Parent, texts) : new TDependencyNode(Tree, texts);
        // Expandable until its own level is known.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        ++added;
    }
    return added;
}

void TfreSubBrowserDependencies::NodeExpanded(QTreeWidget *Tree, QTreeWidgetItem *Item)
{
    if (Item->data(0, TbLoadedRole).toBool()) {
        return;
    }
    Item->setData(0, TbLoadedRole, true);
    const int added = AddLevel(Tree, Item, Item->text(0), Item->text(1), Item->text(2));
    if (added == 0) {
        Item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }
}

void TfreSubBrowserDependencies::DescribeNode(QTreeWidget *Tree)
{
    QTreeWidgetItem *item = Tree->currentItem();
    if (!item) {
        return;
    }
    BrowserDescribe(this, FConnID, item->text(0), item->text(1),
                    StrToOraObjectType(item->text(0), item->text(2)));
}

// ---------------------------------------------------------------------------------------------
// Errors

TfreSubBrowserErrors::TfreSubBrowserErrors(QWidget *AOwner) : TfreSubBrowser(AOwner)
{
    setObjectName(QStringLiteral("sbrErrors"));
    QVBoxLayout *layout = BrowserFlatLayout(this);
    lvErrors = BrowserMakeList(this, QStringLiteral("lvErrors"),
                               {tr("Error message"), tr("Line nr."), tr("Column"), tr("Type")},
                               {400, 60, 60, 100}, {1, 2});
    layout->addWidget(lvErrors, 1);
    Loaded();
}

void TfreSubBrowserErrors::LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                                    const TSchemaData &ASelected, const QString &AObjectType)
{
    TfreSubBrowser::LoadData(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
    lvErrors->clear();
    if (!BrowserObjectSelected(FSchemaName, FSelected.Caption)) {
        return;
    }
    LoadMoreErrors(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
}

void TfreSubBrowserErrors::LoadMoreErrors(TConnID AConnID, bool AUseDBAViews,
                                          const QString &ASchemaName, const TSchemaData &ASelected,
                                          const QString &AObjectType)
{
    Q_UNUSED(AUseDBAViews);
    auto ds = BrowserOpenQuery(this, AConnID, ASchemaName, ASelected.Caption,
                               TDDQueryObjectErrors::Class(),
                               AObjectType.isEmpty() ? QStringList() : QStringList{AObjectType});
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvErrors, {BrowserFieldText(*ds, QStringLiteral("TEXT")),
                                  BrowserFieldText(*ds, QStringLiteral("LINE")),
                                  BrowserFieldText(*ds, QStringLiteral("POSITION")),
                                  AObjectType.isEmpty() ? BrowserFieldText(*ds, QStringLiteral("TYPE"))
                                                        : QString()});
    }
}
