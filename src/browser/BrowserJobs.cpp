#include "browser/BrowserJobs.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/JobCommitQuestion.h"
#include "browser/JobScripts.h"
#include "browser/SourceViewer.h"
#include "browser/ToolJobDialogs.h"
#include "core/ConfigManager.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/OracleManager.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/SQLCommandPackageCalls.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace
{

const QString JbDateFormat = QStringLiteral("MM/dd/yyyy, hh:mm:ss");

QLabel *JbValueLabel(QWidget *Parent, const QString &Name)
{
    auto *label = new QLabel(Parent);
    label->setObjectName(Name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *JbHeading(const QString &Caption, QWidget *Parent)
{
    auto *label = new QLabel(Caption, Parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

bool JbShowJobNumbers()
{
    const TSchemaBrowserConfig *config = ConfigManager ? ConfigManager->SchemaBrowser() : nullptr;
    return config == nullptr || config->ShowJobNumbers;
}

} // namespace

TfreBrowserJobs::TfreBrowserJobs(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserJobs"));

    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("tsInfo"));
    {
        auto *layout = new QVBoxLayout(info);
        pnlDeprecated = new QWidget(info);
        pnlDeprecated->setObjectName(QStringLiteral("pnlDeprecated"));
        auto *warnLayout = new QVBoxLayout(pnlDeprecated);
        auto *warning = new QLabel(
            tr("WARNING: The usage of the DBMS_JOB functionality is deprecated since the "
               "introduction of Oracle 10. Please consider the usage of DBMS_SCHEDULER instead, as "
               "it offers more options and flexibility!"),
            pnlDeprecated);
        warning->setObjectName(QStringLiteral("txtDeprecated"));
        warning->setAlignment(Qt::AlignCenter);
        warning->setWordWrap(true);
        warnLayout->addWidget(warning);
        btnConvert = new QPushButton(tr("Convert to DBMS_SCHEDULER"), pnlDeprecated);
        btnConvert->setObjectName(QStringLiteral("btnConvert"));
        warnLayout->addWidget(btnConvert, 0, Qt::AlignCenter);
        pnlDeprecated->setVisible(false);
        layout->addWidget(pnlDeprecated);

        auto *form = new QFormLayout;
        form->addRow(JbHeading(tr("Run dates"), info));
        lblLastDate = JbValueLabel(info, QStringLiteral("lblLastDate"));
        lblThisDate = JbValueLabel(info, QStringLiteral("lblThisDate"));
        lblNextDate = JbValueLabel(info, QStringLiteral("lblNextDate"));
        lblFailures = JbValueLabel(info, QStringLiteral("lblFailures"));
        lblTotalTime = JbValueLabel(info, QStringLiteral("lblTotalTime"));
        form->addRow(tr("Last date"), lblLastDate);
        form->addRow(tr("This date"), lblThisDate);
        form->addRow(tr("Next date"), lblNextDate);
        form->addRow(JbHeading(tr("Run statistics"), info));
        form->addRow(tr("Failures"), lblFailures);
        form->addRow(tr("Total time"), lblTotalTime);
        layout->addLayout(form);
        svrWhat = new TfreSourceViewer(info);
        svrWhat->setObjectName(QStringLiteral("svrWhat"));
        layout->addWidget(svrWhat, 1);
    }
    AddPage(info, tr("&Info"));
    auto *source = new QWidget;
    source->setObjectName(QStringLiteral("tsSource"));
    svrSource = new TfreSourceViewer(source);
    svrSource->setObjectName(QStringLiteral("svrSource"));
    BrowserFlatLayout(source)->addWidget(svrSource);
    AddPage(source, tr("Source"));

    acNewJob = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acNewJob"),
                                 tr("&New job ..."), tr("Create a new job"));
    acModifyJob = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acModifyJob"),
                                    tr("&Modify job ..."), tr("Modify the selected job"));
    acRemoveJob = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRemoveJob"),
                                    tr("&Remove ..."), tr("Remove the selected job"));
    tbrOracleBrowser->addSeparator();
    acExecute = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acExecute"),
                                  tr("&Execute"), tr("Execute the selected job now"));
    acBroken = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acBroken"),
                                 tr("Set as &broken"), tr("Set job as broken"));
    acBroken->setCheckable(true);
    pumList->addAction(acNewJob);
    pumList->addAction(acModifyJob);
    pumList->addAction(acRemoveJob);
    pumList->addSeparator();
    pumList->addAction(acExecute);
    pumList->addAction(acBroken);

    const auto guarded = [this](void (TfreBrowserJobs::*Member)()) {
        return [this, Member] { BrowserGuarded(this, [this, Member] { (this->*Member)(); }); };
    };
    connect(acNewJob, &QAction::triggered, this, guarded(&TfreBrowserJobs::NewJobExecute));
    connect(acModifyJob, &QAction::triggered, this, guarded(&TfreBrowserJobs::ModifyJobExecute));
    connect(acRemoveJob, &QAction::triggered, this, guarded(&TfreBrowserJobs::RemoveJobExecute));
    connect(acExecute, &QAction::triggered, this, guarded(&TfreBrowserJobs::ExecuteJobExecute));
    connect(acBroken, &QAction::triggered, this, guarded(&TfreBrowserJobs::BrokenExecute));
    connect(btnConvert, &QPushButton::clicked, this, guarded(&TfreBrowserJobs::ConvertExecute));

    SetPageName(tr("Jobs"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserJobs::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

bool TfreBrowserJobs::JobSelected() const
{
    return !Selected().Caption.isEmpty() && Selected().CustomNr >= 0;
}

bool TfreBrowserJobs::OwnSchema() const
{
    TOracleManager *manager = TOracleManager::Instance();
    return manager && ConnID() != NoConnection && !SchemaName().isEmpty()
           && manager->GetUserName(ConnID()).compare(SchemaName(), Qt::CaseInsensitive) == 0;
}

void TfreBrowserJobs::UpdateActions()
{
    const bool own = OwnSchema();
    const bool selected = JobSelected();
    acNewJob->setEnabled(own);
    acModifyJob->setEnabled(selected && own);
    acExecute->setEnabled(selected && own);
    acBroken->setEnabled(selected && own);
    acBroken->setChecked(acBroken->isEnabled()
                         && Selected().CustomInfo.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0);
    TOracleManager *manager = TOracleManager::Instance();
    acRemoveJob->setEnabled(
        selected && manager && ConnID() != NoConnection && !SchemaName().isEmpty()
        && manager->GetCurrentSchema(ConnID()).compare(SchemaName(), Qt::CaseInsensitive) == 0);
    btnConvert->setEnabled(selected);
}

void TfreBrowserJobs::SetConnID(TConnID Value)
{
    TfreOracleBrowser::SetConnID(Value);
    const TOracleVersion version = QueryFactoryConnectionInfo().GetOracleVersion(Value);
    pnlDeprecated->setVisible(CompareOracleVersion(version, OracleVersion100) >= 0);
    UpdateActions();
}

void TfreBrowserJobs::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserJobs::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                     const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = true;
    const bool numbers = JbShowJobNumbers();
    FSQL.Clear();
    OracleQueryFactory().BuildQuery(ConnID(), SchemaName(), QString(), TDDQueryJobList::Class(), FSQL);
    std::unique_ptr<TBrenvoDataset> ds(OpenQuery());
    for (; !ds->Eof(); ds->Next()) {
        const qint64 job = qint64(std::llround(ds->FieldByName(QStringLiteral("JOB")).AsFloat()));
        const QString what = BrowserFieldText(*ds, QStringLiteral("WHAT"));
        const QString broken = BrowserFieldText(*ds, QStringLiteral("BROKEN"));
        const QString caption =
            numbers ? QStringLiteral("[%1]  %2").arg(job).arg(what) : what;
        const int image =
            broken.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0 ? imgBrowserInvalid : -1;
        TNodeItem *node = AddProc(this, nullptr, caption, image, -1, 0, false);
        if (node) {
            node->Data().CustomNr = job;
            node->Data().CustomInfo = SchemaDataText(broken);
        }
    }
}

void TfreBrowserJobs::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case jpInfo:
            LoadInfo();
            break;
        case jpSource:
            svrSource->SetConnection(ConnID());
            svrSource->SetSource(QString(), QString(), 0);
            if (JobSelected() && !SchemaName().isEmpty()) {
                svrSource->SetSource(QString::number(Selected().CustomNr),
                                     BrowserGenerateScript(ConnID(),
                                                           TScriptGeneratorClass::TScriptJobGenerator,
                                                           QString(),
                                                           QString::number(Selected().CustomNr),
                                                           SchemaName()),
                                     0);
            }
            break;
        default:
            break;
        }
    });
}

void TfreBrowserJobs::LoadInfo()
{
    for (QLabel *label : {lblLastDate, lblThisDate, lblNextDate, lblFailures, lblTotalTime}) {
        label->clear();
    }
    FInterval.clear();
    svrWhat->SetConnection(ConnID());
    svrWhat->SetSource(QString(), QString(), 0);
    if (!JobSelected() || SchemaName().isEmpty()) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString::number(Selected().CustomNr),
                               TDDQueryJobInfo::Class());
    if (ds->Eof()) {
        return;
    }
    svrWhat->SetSource(QString::number(Selected().CustomNr),
                       BrowserFieldText(*ds, QStringLiteral("WHAT")), 0);
    const TOraField &last = ds->FieldByName(QStringLiteral("LAST_DATE"));
    lblLastDate->setText(last.IsNull() ? tr("(waiting for first run)")
                                       : last.AsDateTime().toString(JbDateFormat));
    const TOraField &next = ds->FieldByName(QStringLiteral("NEXT_DATE"));
    if (!next.IsNull()) {
        lblNextDate->setText(next.AsDateTime().toString(JbDateFormat));
    }
    const TOraField &current = ds->FieldByName(QStringLiteral("THIS_DATE"));
    lblThisDate->setText(current.IsNull() ? tr("(idle)") : current.AsDateTime().toString(JbDateFormat));
    const TOraField &failures = ds->FieldByName(QStringLiteral("FAILURES"));
    if (!failures.IsNull()) {
        lblFailures->setText(QString::number(qint64(std::llround(failures.AsFloat()))));
    }
    const TOraField &total = ds->FieldByName(QStringLiteral("TOTAL_TIME"));
    if (!total.IsNull()) {
        lblTotalTime->setText(QString::number(qint64(std::llround(total.AsFloat())))
                              + tr(" seconds"));
    }
    FInterval = BrowserFieldText(*ds, QStringLiteral("INTERVAL"));
}

void TfreBrowserJobs::CommitAndRefresh()
{
    CommitJobChange(ConnID());
    RefreshList(true);
}

void TfreBrowserJobs::NewJobExecute()
{
    if (!OwnSchema() || !ConfirmJobCommit(this, ConnID())) {
        return;
    }
    if (BrowserRunToolDialog(
            std::make_unique<TfrmToolNewJob>(this, ConnID(), SchemaName(), Selected().Caption))) {
        CommitAndRefresh();
    }
}

void TfreBrowserJobs::ModifyJobExecute()
{
    if (!JobSelected() || !OwnSchema() || !ConfirmJobCommit(this, ConnID())) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolAlterJob>(
            this, ConnID(), SchemaName(), QString::number(Selected().CustomNr)))) {
        CommitAndRefresh();
    }
}

void TfreBrowserJobs::RemoveJobExecute()
{
    if (!JobSelected() || !ConfirmJobCommit(this, ConnID())) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), QString::number(Selected().CustomNr),
                          TSQLCommandRemoveJob::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to remove this job?"))) {
        CommitAndRefresh();
    }
}

void TfreBrowserJobs::ExecuteJobExecute()
{
    if (!JobSelected() || !OwnSchema() || !ConfirmJobCommit(this, ConnID())) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), QString::number(Selected().CustomNr),
                          TSQLCommandRunJob::Class(), sql);
    BrowserRunStatement(this, ConnID(), sql);
    CommitAndRefresh();
}

void TfreBrowserJobs::BrokenExecute()
{
    // The check mark has already flipped when this runs: the new state comes from the job.
    const bool broken =
        Selected().CustomInfo.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0;
    UpdateActions();
    if (!JobSelected() || !OwnSchema() || !ConfirmJobCommit(this, ConnID())) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), QString::number(Selected().CustomNr),
                          TSQLCommandSetJobBroken::Class(), sql,
                          {broken ? QStringLiteral("False") : QStringLiteral("True")});
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to change this job's broken state?"))) {
        CommitAndRefresh();
    }
}

void TfreBrowserJobs::ConvertExecute()
{
    if (!JobSelected()) {
        return;
    }
    if (!PageLoaded(jpInfo)) {
        LoadInfo();
    }
    const QString number = QString::number(Selected().CustomNr);
    BrowserOpenInEditor(ConnID(),
                        ConvertJobScript(Selected().CustomNr, svrWhat->CodeEditor()->text(),
                                         FInterval)
                            .join(QStringLiteral("\r\n")),
                        QStringLiteral("converted_job_") + number, false);
}

void RegisterJobsBrowserFrame()
{
    RegisterBrowserFrameClass(BrowserFrameClassOf<TfreBrowserJobs>(QStringLiteral("TfreBrowserJobs")));
}
