#pragma once

#include "core/BasicForms.h"
#include "core/ModulePanel.h"
#include "editors/UnitTests.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <functional>

class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class QTreeView;
class TActionList;
class TLRUManager;
class TdtmUnitTestLoader;
class TfreTesterDetailsTestGroup;
class TfreTesterDetailsUnitTest;

// The groups of a unit-test file as tree rows: groups at the top level, their tests below.
class TUnitTestTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    TUnitTestTreeModel(TUnitTestGroupList *AGroups, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QModelIndex IndexOf(const TUnitTestItem *Item) const;
    static TUnitTestItem *ItemOf(const QModelIndex &Index);

    void Reset();
    void GroupAdded();
    void RemoveGroup(TUnitTestGroup *Group);
    void TestAdded(TUnitTestGroup *Group);
    void RemoveTest(TUnitTest *Test);
    // The group's test rows are made anew (after a move).
    void RebuildTests(TUnitTestGroup *Group);
    // Names and result images are drawn again.
    void Repaint();
    // Whether a group row is expanded: its image shows an open folder.
    std::function<bool(const QModelIndex &)> IsExpanded;

private:
    TUnitTestGroupList *FGroups = nullptr; // not owned
};

// Shows the progress of a group run.
class TfrmUnitTestProgress : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmUnitTestProgress(QWidget *owner = nullptr);

    void SetGroup(const QString &GroupName, int TestCount);
    void SetTest(const QString &TestName, int TestIndex);

    QLabel *lblGroup = nullptr;
    QLabel *lblTest = nullptr;
    QLabel *lblProgress = nullptr;
    QLabel *pnlGroup = nullptr;
    QLabel *pnlTest = nullptr;
    QProgressBar *pbrProgress = nullptr;

signals:
    void ProgressChanged(const QString &Progress);
};

// The PL/SQL unit tester: the test groups and tests of one file as a tree, the details of the
// selected item beside it, and single and group runs. Runs use a session of their own on the
// window's connection, so a test never touches uncommitted work of the user's other windows.
class TfrePanelUnitTester : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfrePanelUnitTester(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelUnitTester() override;

    QString GetPanelCaption() const override;
    QString GetPanelModuleName() const override { return QStringLiteral("PL/SQL unit tester"); }
    bool CloseQuery() override;
    QString RunningCallMessage() const override;
    void SetConnection(TConnID Value) override;

    // Replaces the window's tests with those of the file; a file that fails to load leaves the
    // window as it was (and raises the error).
    void LoadFromFile(const QString &AFileName);
    // Saves to AFileName, or asks for a name when it is empty; true when the file was written.
    bool SaveUnitTests(const QString &AFileName);
    bool IsModified() const;
    bool Running() const { return FRunning; }

    const QString &FileName() const { return FFileName; }
    TUnitTestGroupList &Groups() { return FGroups; }
    TUnitTestTreeModel *TreeModel() const { return FModel; }
    // Selects the item's row (the details follow).
    void SelectItem(const TUnitTestItem *Item);
    TUnitTestItem *SelectedItem() const;
    void UpdateActions();

    QTreeView *vstUnitTests = nullptr;
    QWidget *pnlDetails = nullptr;
    TfreTesterDetailsTestGroup *freGroupDetails = nullptr;
    TfreTesterDetailsUnitTest *freTestDetails = nullptr;
    QToolBar *tbrGroup = nullptr;
    QToolBar *tbrTest = nullptr;
    QToolBar *tbrFile = nullptr;
    QMenu *pmuGroup = nullptr;
    QMenu *pmuTest = nullptr;
    QMenu *pmuDefault = nullptr;
    QMenu *pmuLRU = nullptr;

    QAction *acnNewTestGroup = nullptr;
    QAction *acnDeleteTestGroup = nullptr;
    QAction *acnRunTestGroup = nullptr;
    QAction *acnNewTest = nullptr;
    QAction *acnDeleteTest = nullptr;
    QAction *acnRunTest = nullptr;
    QAction *acnMoveTestUp = nullptr;
    QAction *acnMoveTestDown = nullptr;
    QAction *acnLoadFromFile = nullptr;
    QAction *acnSaveToFile = nullptr;
    QAction *acnSaveAsToFile = nullptr;

signals:
    // A group run made its progress window.
    void ProgressWindowMade(TfrmUnitTestProgress *Window);

private:
    void BuildActions();
    void BuildLayout();
    void ShowDetails();
    void HideDetails();
    void CaptionChanged();
    void ContextMenu(const QPoint &Pos);
    void TakePendingEdits();

    void NewTestGroup();
    void DeleteTestGroup();
    void NewTest();
    void DeleteTest();
    void MoveTest(bool Up);
    void LoadFromFileDialog();
    void RunSelectedTest();
    void RunSelectedGroup();
    // Runs the tests of one group (all of them, or only Single) on a session of their own.
    void RunTests(TUnitTestGroup *Group, TUnitTest *Single);
    void LoadGroupVariables(TUnitTestGroup *Group);
    void RunTest(TUnitTest *Test, TConnID RunConnID);
    void SetRunning(bool Value);

    QString FFileName;
    TUnitTestGroupList FGroups;
    TdtmUnitTestLoader *FLoader = nullptr; // child
    TLRUManager *FLRUManager = nullptr;    // child
    TUnitTestTreeModel *FModel = nullptr;  // child
    TActionList *altUnitTester = nullptr;  // child
    bool FRunning = false;
    // A group was deleted since the last save or load: the file differs from the window.
    bool FGroupsDeleted = false;
};

// Makes the unit tester window available to its tool and opens handed-over ".butx" files in it;
// the program calls it at start-up.
void RegisterUnitTesterPanel();
// Opens a unit tester window on the connection and loads the file into it.
void OpenUnitTestFile(const QString &FileName, TConnID ConnID);
