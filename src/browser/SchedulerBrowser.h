#pragma once

// The schema browser's "Scheduler" tab: the scheduler objects of the browsed schema as a
// two-level tree (a group node per kind, the objects below), an Info page with one information
// frame per kind and the object's DDL on the Source page.

#include "browser/InfoBrowser.h"
#include "browser/OracleBrowser.h"

class QAction;
class QLabel;
class QTreeWidget;
class TfreSourceViewer;

// Selection codes of the tree: a kind's group node has a multiple of 10, its objects that code
// plus one.
enum TSchedulerNodeCode : quintptr {
    sncChains = 10,
    sncJobs = 20,
    sncJobClasses = 30,
    sncGroups = 40,
    sncPrograms = 50,
    sncSchedules = 60,
    sncWindows = 70,
    sncWindowGroups = 80,
};

class TfreBrowserScheduler : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TSchedulerPage { scpInfo, scpSource };

    explicit TfreBrowserScheduler(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetConnID(TConnID Value) override;
    // The scheduler came with Oracle 10.1.
    static bool IsAvailable(TConnID AConnID);
    // The owner the scheduler gives an object of the kind: SYS for job classes, windows and
    // window groups, else the browsed schema.
    static QString OwnerOf(quintptr Code, const QString &SchemaName);

    QWidget *tsInfo = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acnNew = nullptr;
    QAction *acnEnable = nullptr;
    QAction *acnDisable = nullptr;
    QAction *acnDrop = nullptr;

private:
    void UpdateActions();
    void NewExecute();
    void EnableExecute(bool Enable);
    void DropExecute();
};

// ---------------------------------------------------------------------------------------------
// Information frames of the Info page.

// A property grid ("Property" / "Value") filled from one row of an information query, with an
// optional list of detail rows below.
class TfreInfoBrowserSchedulerGrid : public TfreInfoBrowser
{
    Q_OBJECT
public:
    explicit TfreInfoBrowserSchedulerGrid(QWidget *owner = nullptr);

    QTreeWidget *lvProperties = nullptr;
    QTreeWidget *lvDetails = nullptr; // hidden when the kind has no detail rows

protected:
    void AddProperty(const QString &Caption, const QString &Value);
    // Every column of the query's first row, as its column name reads.
    void LoadAllColumns(TOracleFactoryQueryClass QueryClass);
    // The rows of a detail query, one line each, all its columns.
    void LoadDetails(const QString &Title, TOracleFactoryQueryClass QueryClass);
};

class TfreInfoBrowserSchedulerJobs : public TfreInfoBrowserSchedulerGrid
{
    Q_OBJECT
public:
    explicit TfreInfoBrowserSchedulerJobs(QWidget *owner = nullptr);
    QAction *acnRunJob = nullptr;

protected:
    void LoadInfo() override;

private:
    void RunJobExecute();
};

class TfreInfoBrowserSchedulerSchedules : public TfreInfoBrowserSchedulerGrid
{
    Q_OBJECT
public:
    using TfreInfoBrowserSchedulerGrid::TfreInfoBrowserSchedulerGrid;

protected:
    void LoadInfo() override;
};

class TfreInfoBrowserSchedulerChains : public TfreInfoBrowserSchedulerGrid
{
    Q_OBJECT
public:
    using TfreInfoBrowserSchedulerGrid::TfreInfoBrowserSchedulerGrid;

protected:
    void LoadInfo() override;
};

class TfreInfoBrowserSchedulerJobClasses : public TfreInfoBrowserSchedulerGrid
{
    Q_OBJECT
public:
    using TfreInfoBrowserSchedulerGrid::TfreInfoBrowserSchedulerGrid;

protected:
    void LoadInfo() override;
};

class TfreInfoBrowserSchedulerGroups : public TfreInfoBrowserSchedulerGrid
{
    Q_OBJECT
public:
    using TfreInfoBrowserSchedulerGrid::TfreInfoBrowserSchedulerGrid;

protected:
    void LoadInfo() override;
};

class TfreInfoBrowserSchedulerPrograms : public TfreInfoBrowserSchedulerGrid
{
    Q_OBJECT
public:
    using TfreInfoBrowserSchedulerGrid::TfreInfoBrowserSchedulerGrid;

protected:
    void LoadInfo() override;
};

class TfreInfoBrowserSchedulerWindows : public TfreInfoBrowserSchedulerGrid
{
    Q_OBJECT
public:
    using TfreInfoBrowserSchedulerGrid::TfreInfoBrowserSchedulerGrid;

protected:
    void LoadInfo() override;
};

class TfreInfoBrowserSchedulerWindowGroups : public TfreInfoBrowser
{
    Q_OBJECT
public:
    explicit TfreInfoBrowserSchedulerWindowGroups(QWidget *owner = nullptr);

    QLabel *lblWindowGroupName = nullptr;
    QLabel *lblEnabled = nullptr;
    QLabel *lblNumberOfWindows = nullptr;
    QLabel *lblNextStartDate = nullptr;
    QLabel *lblComments = nullptr;
    QTreeWidget *lvWindows = nullptr;
    QAction *acnAddWindow = nullptr;
    QAction *acnRemoveWindow = nullptr;

protected:
    void LoadInfo() override;

private:
    void UpdateActions();
    void AddWindowExecute();
    void RemoveWindowExecute();
};

void RegisterSchedulerBrowserFrames();
