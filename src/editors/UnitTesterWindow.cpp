#include "editors/UnitTesterWindow.h"

#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/ImageManager.h"
#include "core/LRUManager.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorSettings.h"
#include "editors/ParameterManager.h"
#include "editors/UnitTestFrames.h"
#include "editors/UnitTestLoader.h"
#include "oracle/OracleManager.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

const QString UnitTestFilter = QStringLiteral("Brenvo unit tests (*.butx);;All files (*)");

QAction *TesterAction(QObject *owner, TActionList *list, const char *name, const QString &caption,
                      const QString &hint, const QKeySequence &key = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    list->AddAction(action);
    return action;
}

QString ErrorText(const std::exception &e)
{
    if (const auto *ora = dynamic_cast<const EBrenvoOracleError *>(&e)) {
        return ora->Message();
    }
    return QString::fromUtf8(e.what());
}

// A name typed in the input box; empty when cancelled.
QString AskName(QWidget *owner, const QString &Title, const QString &Label)
{
    QInputDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgInputText"));
    dialog.setWindowTitle(Title);
    dialog.setLabelText(Label);
    dialog.setInputMode(QInputDialog::TextInput);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return QString();
    }
    return dialog.textValue();
}

// A test's mark in the tree: red after a failed run, green after a successful one, grey before.
QIcon ResultIcon(TTestResult Result)
{
    auto make = [](const QColor &color) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(color.darker(140));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        return QIcon(pixmap);
    };
    static const QIcon unknown = make(QColor(0xb0, 0xb0, 0xb0));
    static const QIcon failed = make(QColor(0xd0, 0x20, 0x20));
    static const QIcon success = make(QColor(0x20, 0xa0, 0x30));
    return Result == trFailed ? failed : (Result == trSuccess ? success : unknown);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TUnitTestTreeModel::TUnitTestTreeModel(TUnitTestGroupList *AGroups, QObject *parent)
    : QAbstractItemModel(parent), FGroups(AGroups)
{
}

TUnitTestItem *TUnitTestTreeModel::ItemOf(const QModelIndex &Index)
{
    return Index.isValid() ? static_cast<TUnitTestItem *>(Index.internalPointer()) : nullptr;
}

QModelIndex TUnitTestTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row < FGroups->Count() ? createIndex(row, 0, FGroups->Get(row)) : QModelIndex();
    }
    auto *group = dynamic_cast<TUnitTestGroup *>(ItemOf(parent));
    if (group == nullptr || row >= group->TestCount()) {
        return {};
    }
    return createIndex(row, 0, group->GetTest(row));
}

QModelIndex TUnitTestTreeModel::parent(const QModelIndex &child) const
{
    auto *test = dynamic_cast<TUnitTest *>(ItemOf(child));
    if (test == nullptr) {
        return {};
    }
    return IndexOf(test->Group());
}

int TUnitTestTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        return FGroups->Count();
    }
    auto *group = dynamic_cast<TUnitTestGroup *>(ItemOf(parent));
    return group ? group->TestCount() : 0;
}

int TUnitTestTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TUnitTestTreeModel::data(const QModelIndex &index, int role) const
{
    TUnitTestItem *item = ItemOf(index);
    if (item == nullptr) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return item->Name();
    }
    if (role == Qt::DecorationRole) {
        if (auto *test = dynamic_cast<TUnitTest *>(item)) {
            const TTestResult result = test->TestResult();
            const QIcon icon = ImageIcon(result == trFailed ? 16 : (result == trSuccess ? 17 : 20));
            return icon.isNull() ? ResultIcon(result) : icon;
        }
        return ImageIcon(IsExpanded && IsExpanded(index) ? 135 : 31);
    }
    return {};
}

QModelIndex TUnitTestTreeModel::IndexOf(const TUnitTestItem *Item) const
{
    if (auto *test = dynamic_cast<const TUnitTest *>(Item)) {
        const QModelIndex group = IndexOf(test->Group());
        const int row = test->Group()->IndexOfTest(test);
        return group.isValid() && row >= 0 ? index(row, 0, group) : QModelIndex();
    }
    if (auto *group = dynamic_cast<const TUnitTestGroup *>(Item)) {
        const int row = FGroups->IndexOf(group);
        return row >= 0 ? index(row, 0) : QModelIndex();
    }
    return {};
}

void TUnitTestTreeModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void TUnitTestTreeModel::GroupAdded()
{
    const int row = FGroups->Count() - 1;
    beginInsertRows({}, row, row);
    endInsertRows();
}

void TUnitTestTreeModel::RemoveGroup(TUnitTestGroup *Group)
{
    const int row = FGroups->IndexOf(Group);
    if (row < 0) {
        return;
    }
    beginRemoveRows({}, row, row);
    FGroups->Remove(Group);
    endRemoveRows();
}

void TUnitTestTreeModel::TestAdded(TUnitTestGroup *Group)
{
    const QModelIndex parent = IndexOf(Group);
    const int row = Group->TestCount() - 1;
    beginInsertRows(parent, row, row);
    endInsertRows();
}

void TUnitTestTreeModel::RemoveTest(TUnitTest *Test)
{
    TUnitTestGroup *group = Test->Group();
    const QModelIndex parent = IndexOf(group);
    const int row = group->IndexOfTest(Test);
    if (row < 0) {
        return;
    }
    beginRemoveRows(parent, row, row);
    group->RemoveTest(Test);
    endRemoveRows();
}

void TUnitTestTreeModel::RebuildTests(TUnitTestGroup *Group)
{
    const QModelIndex parent = IndexOf(Group);
    const int count = Group->TestCount();
    if (count == 0) {
        return;
    }
    // The rows keep their count; only which test each row shows changes.
    emit layoutAboutToBeChanged({QPersistentModelIndex(parent)});
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &i : before) {
        after.append(IndexOf(ItemOf(i)));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({QPersistentModelIndex(parent)});
}

void TUnitTestTreeModel::Repaint()
{
    for (int g = 0; g < FGroups->Count(); ++g) {
        const QModelIndex group = index(g, 0);
        emit dataChanged(group, group);
        const int tests = FGroups->Get(g)->TestCount();
        if (tests > 0) {
            emit dataChanged(index(0, 0, group), index(tests - 1, 0, group));
        }
    }
}

// ---------------------------------------------------------------------------------------------

TfrmUnitTestProgress::TfrmUnitTestProgress(QWidget *owner) : TfrmBasic(owner)
{
    setObjectName(QStringLiteral("frmUnitTestProgress"));
    setWindowTitle(tr("Unit test group execution progress"));
    resize(420, 150);
    auto *layout = new QVBoxLayout(this);
    auto panel = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::StyledPanel);
        return label;
    };
    lblGroup = new QLabel(tr("Executing test group"), this);
    lblGroup->setObjectName(QStringLiteral("lblGroup"));
    pnlGroup = panel("pnlGroup");
    lblTest = new QLabel(tr("Executing test"), this);
    lblTest->setObjectName(QStringLiteral("lblTest"));
    pnlTest = panel("pnlTest");
    lblProgress = new QLabel(tr("Progress"), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pbrProgress = new QProgressBar(this);
    pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
    for (QWidget *w : {static_cast<QWidget *>(lblGroup), static_cast<QWidget *>(pnlGroup),
                       static_cast<QWidget *>(lblTest), static_cast<QWidget *>(pnlTest),
                       static_cast<QWidget *>(lblProgress), static_cast<QWidget *>(pbrProgress)}) {
        layout->addWidget(w);
    }
    FormCreate();
}

void TfrmUnitTestProgress::SetGroup(const QString &GroupName, int TestCount)
{
    pnlGroup->setText(GroupName);
    pbrProgress->setRange(0, TestCount);
}

void TfrmUnitTestProgress::SetTest(const QString &TestName, int TestIndex)
{
    pnlTest->setText(TestName);
    pbrProgress->setValue(TestIndex);
    lblProgress->setText(tr("Progress (%1 of %2)").arg(TestIndex).arg(pbrProgress->maximum()));
    emit ProgressChanged(lblProgress->text());
}

// ---------------------------------------------------------------------------------------------

TfrePanelUnitTester::TfrePanelUnitTester(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelUnitTester"));
    FLoader = new TdtmUnitTestLoader(this);
    FModel = new TUnitTestTreeModel(&FGroups, this);
    BuildActions();
    BuildLayout();
    FLRUManager = new TLRUManager(this);
    FLRUManager->SetOnOpenFile([this](QObject *, const QString &FileName) {
        try {
            LoadFromFile(FileName);
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    });
    if (ConfigManager && ConfigManager->UnitTester()) {
        FLRUManager->SetLRUItems(ConfigManager->UnitTester()->LRUFiles.get());
    }
    FLRUManager->RegisterMenus(nullptr, pmuLRU);
    StyleComponents();
    UpdateActions();
}

TfrePanelUnitTester::~TfrePanelUnitTester()
{
    SetDestroying();
    // The frames show items of the model, which goes before them.
    freGroupDetails->SetGroup(nullptr);
    freTestDetails->SetTest(nullptr);
    vstUnitTests->setModel(nullptr);
}

void TfrePanelUnitTester::BuildActions()
{
    altUnitTester = new TActionList(this);
    altUnitTester->setObjectName(QStringLiteral("altUnitTester"));
    TActionList *alt = altUnitTester;
    acnNewTestGroup = TesterAction(this, alt, "acnNewTestGroup", tr("New test group"),
                                   tr("Create a new test group"));
    acnDeleteTestGroup = TesterAction(this, alt, "acnDeleteTestGroup", tr("Delete test group"),
                                      tr("Delete test group"));
    acnRunTestGroup = TesterAction(this, alt, "acnRunTestGroup", tr("Run test group"),
                                   tr("Run all tests in selected group"));
    acnNewTest =
        TesterAction(this, alt, "acnNewTest", tr("New test"), tr("Create a new unit test"));
    acnDeleteTest =
        TesterAction(this, alt, "acnDeleteTest", tr("Delete unit test"), tr("Delete unit test"));
    acnRunTest = TesterAction(this, alt, "acnRunTest", tr("Run unit test"),
                              tr("Run the selected unit test"));
    acnMoveTestUp = TesterAction(this, alt, "acnMoveTestUp", tr("Move test up"),
                                 tr("Execute test earlier in group"));
    acnMoveTestDown = TesterAction(this, alt, "acnMoveTestDown", tr("Move test down"),
                                   tr("Execute test later in group"));
    acnLoadFromFile =
        TesterAction(this, alt, "acnLoadFromFile", tr("Load from file ..."),
                     tr("Load unit tests from files"), QKeySequence(Qt::CTRL | Qt::Key_O));
    acnSaveToFile = TesterAction(this, alt, "acnSaveToFile", tr("Save to file ..."),
                                 tr("Save unit tests to file"), QKeySequence(Qt::CTRL | Qt::Key_S));
    acnSaveAsToFile = TesterAction(this, alt, "acnSaveAsToFile", tr("Save to new file ..."),
                                   tr("Save unit tests to new file"));

    // Errors of an action are shown, as the application shows every error of its event loop.
    auto guarded = [this](QAction *a, void (TfrePanelUnitTester::*proc)()) {
        connect(a, &QAction::triggered, this, [this, proc] {
            try {
                (this->*proc)();
            } catch (const std::exception &e) {
                DisplayErrorMessage(this, e);
            }
            UpdateActions();
        });
    };
    guarded(acnNewTestGroup, &TfrePanelUnitTester::NewTestGroup);
    guarded(acnDeleteTestGroup, &TfrePanelUnitTester::DeleteTestGroup);
    guarded(acnRunTestGroup, &TfrePanelUnitTester::RunSelectedGroup);
    guarded(acnNewTest, &TfrePanelUnitTester::NewTest);
    guarded(acnDeleteTest, &TfrePanelUnitTester::DeleteTest);
    guarded(acnRunTest, &TfrePanelUnitTester::RunSelectedTest);
    guarded(acnLoadFromFile, &TfrePanelUnitTester::LoadFromFileDialog);
    connect(acnMoveTestUp, &QAction::triggered, this, [this] { MoveTest(true); });
    connect(acnMoveTestDown, &QAction::triggered, this, [this] { MoveTest(false); });
    connect(acnSaveToFile, &QAction::triggered, this, [this] { SaveUnitTests(FFileName); });
    connect(acnSaveAsToFile, &QAction::triggered, this, [this] { SaveUnitTests(QString()); });
}

void TfrePanelUnitTester::BuildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bars = new QHBoxLayout();
    bars->setSpacing(2);
    auto makeBar = [this, bars](const char *name) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bars->addWidget(bar);
        return bar;
    };
    tbrGroup = makeBar("tbrGroup");
    tbrGroup->addActions({acnNewTestGroup, acnDeleteTestGroup, acnRunTestGroup});
    tbrTest = makeBar("tbrTest");
    tbrTest->addActions({acnNewTest, acnDeleteTest, acnRunTest, acnMoveTestUp, acnMoveTestDown});
    tbrFile = makeBar("tbrFile");
    pmuLRU = new QMenu(this);
    pmuLRU->setObjectName(QStringLiteral("pmuLRU"));
    acnLoadFromFile->setMenu(pmuLRU);
    tbrFile->addActions({acnLoadFromFile, acnSaveToFile, acnSaveAsToFile});
    if (auto *button = qobject_cast<QToolButton *>(tbrFile->widgetForAction(acnLoadFromFile))) {
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bars->addStretch(1);
    layout->addLayout(bars);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    vstUnitTests = new QTreeView(splitter);
    vstUnitTests->setObjectName(QStringLiteral("vstUnitTests"));
    vstUnitTests->setHeaderHidden(true);
    vstUnitTests->setModel(FModel);
    vstUnitTests->setContextMenuPolicy(Qt::CustomContextMenu);
    vstUnitTests->setExpandsOnDoubleClick(false);
    vstUnitTests->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FModel->IsExpanded = [this](const QModelIndex &i) { return vstUnitTests->isExpanded(i); };
    pnlDetails = new QWidget(splitter);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *details = new QVBoxLayout(pnlDetails);
    details->setContentsMargins(0, 0, 0, 0);
    freGroupDetails = new TfreTesterDetailsTestGroup(pnlDetails);
    freTestDetails = new TfreTesterDetailsUnitTest(pnlDetails);
    details->addWidget(freGroupDetails);
    details->addWidget(freTestDetails);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({220, 660});
    layout->addWidget(splitter, 1);
    HideDetails();

    pmuGroup = new QMenu(this);
    pmuGroup->setObjectName(QStringLiteral("pmuGroup"));
    pmuGroup->addAction(acnRunTestGroup);
    pmuGroup->setDefaultAction(acnRunTestGroup);
    pmuGroup->addSeparator();
    pmuGroup->addActions({acnNewTest, acnDeleteTestGroup});
    pmuTest = new QMenu(this);
    pmuTest->setObjectName(QStringLiteral("pmuTest"));
    pmuTest->addAction(acnRunTest);
    pmuTest->setDefaultAction(acnRunTest);
    pmuTest->addSeparator();
    pmuTest->addActions({acnMoveTestDown, acnMoveTestUp});
    pmuTest->addSeparator();
    pmuTest->addAction(acnDeleteTest);
    pmuDefault = new QMenu(this);
    pmuDefault->setObjectName(QStringLiteral("pmuDefault"));
    pmuDefault->addAction(acnNewTestGroup);
    pmuDefault->addSeparator();
    pmuDefault->addActions({acnLoadFromFile, acnSaveToFile, acnSaveAsToFile});

    connect(vstUnitTests, &QWidget::customContextMenuRequested, this,
            &TfrePanelUnitTester::ContextMenu);
    connect(vstUnitTests->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        ShowDetails();
        UpdateActions();
    });
    connect(vstUnitTests, &QTreeView::doubleClicked, this, [this] {
        if (FRunning) {
            return;
        }
        try {
            if (dynamic_cast<TUnitTest *>(SelectedItem())) {
                RunSelectedTest();
            } else if (dynamic_cast<TUnitTestGroup *>(SelectedItem())) {
                RunSelectedGroup();
            }
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    });
    // The group's image follows its expansion.
    connect(vstUnitTests, &QTreeView::expanded, FModel,
            [this](const QModelIndex &i) { emit FModel->dataChanged(i, i, {Qt::DecorationRole}); });
    connect(vstUnitTests, &QTreeView::collapsed, FModel,
            [this](const QModelIndex &i) { emit FModel->dataChanged(i, i, {Qt::DecorationRole}); });
    auto redraw = [this] {
        const QModelIndex current = vstUnitTests->currentIndex();
        emit FModel->dataChanged(current, current, {Qt::DisplayRole});
    };
    freGroupDetails->OnChanged = redraw;
    freTestDetails->OnChanged = redraw;
}

QString TfrePanelUnitTester::GetPanelCaption() const
{
    QString caption = TfreBasicConnectedModulePanel::GetPanelCaption() + QStringLiteral(" - ");
    if (FFileName.isEmpty()) {
        return caption + tr("(new file)");
    }
    QFont font = this->font();
    font.setPointSize(10);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int room = qMax(0, width() - 150 - metrics.horizontalAdvance(caption));
    return caption + metrics.elidedText(FFileName, Qt::ElideMiddle, room);
}

void TfrePanelUnitTester::CaptionChanged()
{
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
}

void TfrePanelUnitTester::SetConnection(TConnID Value)
{
    TfreBasicConnectedModulePanel::SetConnection(Value);
    freTestDetails->SetConnection(Value);
}

QString TfrePanelUnitTester::RunningCallMessage() const
{
    if (FRunning) {
        return tr("A unit test run is still in progress. It must end, or its running test be "
                  "stopped with Cancel, first.");
    }
    return QString();
}

bool TfrePanelUnitTester::IsModified() const
{
    if (FGroupsDeleted) {
        return true;
    }
    for (int i = 0; i < FGroups.Count(); ++i) {
        if (FGroups.Get(i)->AnyModified()) {
            return true;
        }
    }
    return false;
}

void TfrePanelUnitTester::TakePendingEdits()
{
    freGroupDetails->BeforeSave();
    freTestDetails->BeforeSave();
}

bool TfrePanelUnitTester::CloseQuery()
{
    if (FRunning) {
        return false;
    }
    TakePendingEdits();
    if (IsModified()) {
        const auto answer = DialogManager()->Confirm(
            this, tr("The unit tests have been changed. Do you want to save to file?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            return false;
        }
        if (answer == QMessageBox::Yes && !SaveUnitTests(FFileName)) {
            return false;
        }
    }
    FLRUManager->SaveToConfiguration();
    if (ConfigManager && ConfigManager->UnitTester()) {
        WriteEditorConfigItem(ConfigManager->UnitTester());
    }
    return true;
}

TUnitTestItem *TfrePanelUnitTester::SelectedItem() const
{
    return TUnitTestTreeModel::ItemOf(vstUnitTests->currentIndex());
}

void TfrePanelUnitTester::SelectItem(const TUnitTestItem *Item)
{
    const QModelIndex index = FModel->IndexOf(Item);
    vstUnitTests->setCurrentIndex(index);
    vstUnitTests->scrollTo(index);
}

void TfrePanelUnitTester::HideDetails()
{
    freGroupDetails->hide();
    freTestDetails->hide();
    freGroupDetails->SetGroup(nullptr);
    freTestDetails->SetTest(nullptr);
}

void TfrePanelUnitTester::ShowDetails()
{
    if (IsDestroying()) {
        return;
    }
    // What the frames hold goes to the item they showed before they show another.
    TakePendingEdits();
    HideDetails();
    TUnitTestItem *item = SelectedItem();
    if (auto *group = dynamic_cast<TUnitTestGroup *>(item)) {
        freGroupDetails->SetGroup(group);
        freGroupDetails->SetEditsEnabled(!FRunning);
        freGroupDetails->show();
    } else if (auto *test = dynamic_cast<TUnitTest *>(item)) {
        freTestDetails->SetTest(test);
        freTestDetails->SetEditsEnabled(!FRunning);
        freTestDetails->show();
    }
}

void TfrePanelUnitTester::UpdateActions()
{
    if (IsDestroying()) {
        return;
    }
    TUnitTestItem *item = SelectedItem();
    auto *group = dynamic_cast<TUnitTestGroup *>(item);
    auto *test = dynamic_cast<TUnitTest *>(item);
    const bool idle = !FRunning;
    acnNewTestGroup->setEnabled(idle);
    acnDeleteTestGroup->setEnabled(idle && group);
    acnRunTestGroup->setEnabled(idle && group);
    acnNewTest->setEnabled(idle && group);
    acnDeleteTest->setEnabled(idle && test);
    acnRunTest->setEnabled(idle && test);
    acnMoveTestUp->setEnabled(idle && test && !test->IsFirstInGroup());
    acnMoveTestDown->setEnabled(idle && test && !test->IsLastInGroup());
    acnLoadFromFile->setEnabled(idle);
    acnSaveToFile->setEnabled(idle);
    acnSaveAsToFile->setEnabled(idle);
}

void TfrePanelUnitTester::ContextMenu(const QPoint &Pos)
{
    const QModelIndex index = vstUnitTests->indexAt(Pos);
    if (index.isValid()) {
        vstUnitTests->setCurrentIndex(index);
    }
    UpdateActions();
    TUnitTestItem *item = TUnitTestTreeModel::ItemOf(index);
    QMenu *menu = dynamic_cast<TUnitTestGroup *>(item) ? pmuGroup
                  : dynamic_cast<TUnitTest *>(item)    ? pmuTest
                                                       : pmuDefault;
    menu->popup(vstUnitTests->viewport()->mapToGlobal(Pos));
}

// ---------------------------------------------------------------------------------------------
// Editing the tree

void TfrePanelUnitTester::NewTestGroup()
{
    const QString name = AskName(this, tr("Create new group"), tr("Group name"));
    if (name.isEmpty()) {
        return;
    }
    TUnitTestGroup *group = FGroups.Add(name);
    FModel->GroupAdded();
    SelectItem(group);
}

void TfrePanelUnitTester::DeleteTestGroup()
{
    auto *group = dynamic_cast<TUnitTestGroup *>(SelectedItem());
    if (group == nullptr ||
        !Dialogs()->Confirm(tr("Are you sure you want to delete this test group?"))) {
        return;
    }
    HideDetails();
    FModel->RemoveGroup(group);
    FGroupsDeleted = true;
    ShowDetails();
}

void TfrePanelUnitTester::NewTest()
{
    auto *group = dynamic_cast<TUnitTestGroup *>(SelectedItem());
    if (group == nullptr) {
        return;
    }
    const QString name = AskName(this, tr("Create new test"), tr("Test name"));
    if (name.isEmpty()) {
        return;
    }
    TUnitTest *test = group->AddTest(name);
    FModel->TestAdded(group);
    vstUnitTests->expand(FModel->IndexOf(group));
    SelectItem(test);
}

void TfrePanelUnitTester::DeleteTest()
{
    auto *test = dynamic_cast<TUnitTest *>(SelectedItem());
    if (test == nullptr ||
        !Dialogs()->Confirm(tr("Are you sure you want to delete this unit test?"))) {
        return;
    }
    HideDetails();
    FModel->RemoveTest(test);
    ShowDetails();
}

void TfrePanelUnitTester::MoveTest(bool Up)
{
    auto *test = dynamic_cast<TUnitTest *>(SelectedItem());
    if (test == nullptr || FRunning) {
        return;
    }
    TakePendingEdits();
    if (Up) {
        test->MoveUp();
    } else {
        test->MoveDown();
    }
    FModel->RebuildTests(test->Group());
    vstUnitTests->expand(FModel->IndexOf(test->Group()));
    SelectItem(test);
    UpdateActions();
}

// ---------------------------------------------------------------------------------------------
// Files

void TfrePanelUnitTester::LoadFromFileDialog()
{
    QFileDialog dialog(this, tr("Load unit tests"));
    dialog.setObjectName(QStringLiteral("odgUnitTests"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("butx"));
    dialog.setNameFilter(UnitTestFilter);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty()) {
        return;
    }
    LoadFromFile(dialog.selectedFiles().constFirst());
}

void TfrePanelUnitTester::LoadFromFile(const QString &AFileName)
{
    if (FRunning) {
        throw std::runtime_error(RunningCallMessage().toStdString());
    }
    // The file is read into a list of its own; only a file that read cleanly takes the window's
    // place, so a failed load leaves tree, model and file name as they were.
    TUnitTestGroupList loaded;
    FLoader->LoadFromFile(AFileName, loaded);
    HideDetails();
    vstUnitTests->setCurrentIndex(QModelIndex());
    FGroups.Swap(loaded);
    FModel->Reset();
    vstUnitTests->expandAll();
    FGroupsDeleted = false;
    FFileName = AFileName;
    FLRUManager->NotifyFileOpened(AFileName);
    CaptionChanged();
    UpdateActions();
}

bool TfrePanelUnitTester::SaveUnitTests(const QString &AFileName)
{
    if (FRunning) {
        return false;
    }
    if (!AFileName.isEmpty()) {
        FFileName = AFileName;
    } else {
        QFileDialog dialog(this, tr("Save unit tests"));
        dialog.setObjectName(QStringLiteral("sdgUnitTests"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("butx"));
        dialog.setNameFilter(UnitTestFilter);
        if (!FFileName.isEmpty()) {
            dialog.selectFile(FFileName);
        }
        if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted &&
            !dialog.selectedFiles().isEmpty()) {
            FFileName = dialog.selectedFiles().constFirst();
        } else {
            FFileName.clear();
        }
    }
    bool saved = false;
    if (!FFileName.isEmpty()) {
        TakePendingEdits();
        try {
            FLoader->SaveToFile(FFileName, FGroups);
            FGroupsDeleted = false;
            FLRUManager->NotifyFileOpened(FFileName);
            saved = true;
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    }
    CaptionChanged();
    return saved;
}

// ---------------------------------------------------------------------------------------------
// Runs

void TfrePanelUnitTester::SetRunning(bool Value)
{
    FRunning = Value;
    freGroupDetails->SetEditsEnabled(!Value);
    freTestDetails->SetEditsEnabled(!Value);
    UpdateActions();
}

void TfrePanelUnitTester::LoadGroupVariables(TUnitTestGroup *Group)
{
    auto *registry = dynamic_cast<TParameterManager *>(ParameterManager);
    if (registry == nullptr) {
        throw std::runtime_error("No parameter registry to hold the test variables.");
    }
    registry->Clear();
    for (int i = 0; i < Group->VariableCount(); ++i) {
        TUnitTestGroupVariable *v = Group->GetVariable(i);
        TParameter *p = registry->AddParameter();
        p->Name = v->Name();
        p->Datatype = v->DataType();
        p->Value = v->InitValue();
    }
}

void TfrePanelUnitTester::RunTest(TUnitTest *Test, TConnID RunConnID)
{
    if (Test->Script().trimmed().isEmpty()) {
        Dialogs()->ErrorFmt(tr("No script has been specified for test \"%1\""), {Test->Name()});
        return;
    }
    TOracleManager *manager = TOracleManager::Instance();
    Test->ClearTestResults();
    // Server output is on for the whole run on the run's own session; reading it after each test
    // empties the buffer, so every test gets exactly the lines it wrote.
    try {
        manager->ExecQuery(RunConnID, this, Test->Script().trimmed(), true);
        manager->RollbackTransaction(RunConnID);
        Test->SetTestResult(EvaluateAsserts(*Test, *ParameterManager));
    } catch (const std::exception &e) {
        Test->SetTestResult(trFailed);
        Test->SetTestOutput(ErrorText(e));
        // Whatever happened, the test leaves no data behind.
        try {
            manager->RollbackTransaction(RunConnID);
        } catch (...) {
        }
    }
    try {
        QStringList lines;
        manager->GetDBMSOutput(RunConnID, lines);
        Test->DbmsOutput().append(lines);
    } catch (const std::exception &e) {
        if (Test->TestResult() != trFailed) {
            Test->SetTestResult(trFailed);
            Test->SetTestOutput(ErrorText(e));
        }
    }
}

void TfrePanelUnitTester::RunTests(TUnitTestGroup *Group, TUnitTest *Single)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr || !manager->FindSession(ConnID())) {
        throw std::runtime_error("The unit tester is not connected.");
    }
    TakePendingEdits();
    if (Single && Single->Script().trimmed().isEmpty()) {
        Dialogs()->ErrorFmt(tr("No script has been specified for test \"%1\""), {Single->Name()});
        return;
    }
    SetRunning(true);
    struct TRunEnd {
        TfrePanelUnitTester *Panel;
        ~TRunEnd() { Panel->SetRunning(false); }
    } runEnd{this};
    LoadGroupVariables(Group);
    // A session of its own: a rollback there never discards the user's work in other windows.
    const TConnID runConnID = manager->CloneConnection(ConnID(), GetPanelModuleName());
    std::unique_ptr<TfrmUnitTestProgress> progress;
    try {
        manager->EnableDBMSOutput(runConnID);
        if (Single) {
            RunTest(Single, runConnID);
        } else {
            progress = std::make_unique<TfrmUnitTestProgress>(this);
            emit ProgressWindowMade(progress.get());
            progress->SetGroup(Group->Name(), Group->TestCount());
            progress->show();
            for (int i = 0; i < Group->TestCount(); ++i) {
                TUnitTest *test = Group->GetTest(i);
                progress->SetTest(test->Name(), i);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                RunTest(test, runConnID);
            }
        }
    } catch (...) {
        progress.reset();
        try {
            manager->RollbackTransaction(runConnID);
            manager->EndConnection(runConnID);
        } catch (...) {
        }
        throw;
    }
    progress.reset();
    manager->DisableDBMSOutput(runConnID);
    manager->RollbackTransaction(runConnID);
    manager->EndConnection(runConnID);
}

void TfrePanelUnitTester::RunSelectedTest()
{
    auto *test = dynamic_cast<TUnitTest *>(SelectedItem());
    if (test == nullptr || FRunning) {
        return;
    }
    RunTests(test->Group(), test);
    if (SelectedItem() == test) {
        freTestDetails->SetTest(test);
        freTestDetails->ShowResults();
    }
    FModel->Repaint();
}

void TfrePanelUnitTester::RunSelectedGroup()
{
    auto *group = dynamic_cast<TUnitTestGroup *>(SelectedItem());
    if (group == nullptr || FRunning) {
        return;
    }
    RunTests(group, nullptr);
    freTestDetails->ShowResults();
    ShowDetails();
    FModel->Repaint();
}

// ---------------------------------------------------------------------------------------------

void OpenUnitTestFile(const QString &FileName, TConnID ConnID)
{
    TBrenvoModule *module = ModuleManager()->FindModule<TModuleUnitTester>();
    const TBasicModulePanelClass *panelClass =
        module ? static_cast<TModuleUnitTester *>(module)->GetPanelClass() : nullptr;
    if (!panelClass || !ModulePanelManager) {
        throw std::runtime_error("The PL/SQL unit tester is not available.");
    }
    auto *tester = qobject_cast<TfrePanelUnitTester *>(
        ModulePanelManager->CreateConnectedModulePanel(panelClass, module, ConnID));
    if (!tester) {
        throw std::runtime_error("The PL/SQL unit tester is not available.");
    }
    tester->LoadFromFile(FileName);
}

void RegisterUnitTesterPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelUnitTester>());
    SetFileOpenHandler(QStringLiteral(".butx"), &OpenUnitTestFile);
}
