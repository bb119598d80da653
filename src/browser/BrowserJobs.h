#pragma once

// The schema browser's Jobs tab: the DBMS_JOB jobs of the browsed schema with their run dates,
// statistics and source, and actions to create, modify, remove, run and break jobs and to turn
// one into a scheduler job in the SQL editor. Every action commits the session's transaction.

#include "browser/OracleBrowser.h"

class QAction;
class QLabel;
class QPushButton;
class TfreSourceViewer;

class TfreBrowserJobs : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TJobPage { jpInfo, jpSource };

    explicit TfreBrowserJobs(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetConnID(TConnID Value) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    // DBMS_JOB is there on every server.
    static bool IsAvailable(TConnID AConnID);

    // A job is selected: a caption and a job number that is not negative.
    bool JobSelected() const;
    // The interval of the job the Info page shows; empty until loaded.
    const QString &Interval() const { return FInterval; }

    QWidget *pnlDeprecated = nullptr;
    QPushButton *btnConvert = nullptr;
    QLabel *lblLastDate = nullptr;
    QLabel *lblThisDate = nullptr;
    QLabel *lblNextDate = nullptr;
    QLabel *lblFailures = nullptr;
    QLabel *lblTotalTime = nullptr;
    TfreSourceViewer *svrWhat = nullptr;
    TfreSourceViewer *svrSource = nullptr;
    QAction *acNewJob = nullptr;
    QAction *acModifyJob = nullptr;
    QAction *acRemoveJob = nullptr;
    QAction *acExecute = nullptr;
    QAction *acBroken = nullptr;

private:
    void UpdateActions();
    void LoadInfo();
    bool OwnSchema() const;
    void CommitAndRefresh();
    void NewJobExecute();
    void ModifyJobExecute();
    void RemoveJobExecute();
    void ExecuteJobExecute();
    void BrokenExecute();
    void ConvertExecute();

    QString FInterval;
};

// Makes the frame available to the schema browser under its class name.
void RegisterJobsBrowserFrame();
