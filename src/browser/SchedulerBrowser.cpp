#include "browser/SchedulerBrowser.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/JobCommitQuestion.h"
#include "browser/SchedulerDialogs.h"
#include "browser/SourceViewer.h"
#include "core/DialogManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryScheduler.h"
#include "oracle/OraUtils.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/SQLCommandPackageCalls.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

struct TSchedulerKind {
    quintptr Code;
    const char *Caption;
    TOracleFactoryQueryClass (*ListClass)();
    const char *NameColumn;
    const char *KindWord;
    TOracleFactoryQueryClass (*DropClass)();
    TScriptGeneratorClass Generator;
};

const QList<TSchedulerKind> &SchedulerKinds()
{
    static const QList<TSchedulerKind> kinds = {
        {sncChains, "Chains", &TDDQuerySchedulerChainList::Class, "CHAIN_NAME", "scheduler chain",
         &TSQLCommandDropSchedulerChain::Class, TScriptGeneratorClass::TScriptSchedulerChainGenerator},
        {sncJobs, "Jobs", &TDDQuerySchedulerJobList::Class, "JOB_NAME", "scheduler job",
         &TSQLCommandDropSchedulerJob::Class, TScriptGeneratorClass::TScriptSchedulerJobGenerator},
        {sncJobClasses, "Job classes", &TDDQuerySchedulerJobClassList::Class, "JOB_CLASS_NAME",
         "job class", &TSQLCommandDropSchedulerJobClass::Class,
         TScriptGeneratorClass::TScriptSchedulerJobClassGenerator},
        {sncGroups, "Groups", &TDDQuerySchedulerGroupList::Class, "GROUP_NAME", "group",
         &TSQLCommandDropSchedulerGroup::Class, TScriptGeneratorClass::TScriptSchedulerGroupGenerator},
        {sncPrograms, "Programs", &TDDQuerySchedulerProgramList::Class, "PROGRAM_NAME", "program",
         &TSQLCommandDropSchedulerProgram::Class,
         TScriptGeneratorClass::TScriptSchedulerProgramGenerator},
        {sncSchedules, "Schedules", &TDDQuerySchedulerScheduleList::Class, "SCHEDULE_NAME",
         "schedule", &TSQLCommandDropSchedulerSchedule::Class,
         TScriptGeneratorClass::TScriptSchedulerScheduleGenerator},
        {sncWindows, "Windows", &TDDQuerySchedulerWindowList::Class, "WINDOW_NAME",
         "scheduler window", &TSQLCommandDropWindow::Class,
         TScriptGeneratorClass::TScriptSchedulerWindowGenerator},
        {sncWindowGroups, "Window groups", &TDDQuerySchedulerWindowGroupList::Class,
         "WINDOW_GROUP_NAME", "window group", &TSQLCommandDropWindowGroup::Class,
         TScriptGeneratorClass::TScriptSchedulerWindowGroupGenerator},
    };
    return kinds;
}

const TSchedulerKind *KindOf(quintptr Code)
{
    const quintptr group = Code / 10 * 10;
    for (const TSchedulerKind &k : SchedulerKinds()) {
        if (k.Code == group) {
            return &k;
        }
    }
    return nullptr;
}

bool IsItem(quintptr Code)
{
    return Code % 10 == 1 && KindOf(Code);
}

bool VersionAtLeast(TConnID ConnID, const TOracleVersion &Version)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(ConnID), Version);
}

constexpr TOracleVersion OracleVersion121{12, 1, 0, 0, 0};

QLabel *ValueLabel(QWidget *Parent, const QString &Name)
{
    auto *label = new QLabel(Parent);
    label->setObjectName(Name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A field's text, or a date as an SQL literal with its time zone ("null" for a null date).
QString DateLiteral(TBrenvoDataset &Dataset, const QString &Field)
{
    TOraField *f = Dataset.FindField(Field);
    return f ? GetDateTimeLiteral(f->AsVariant(), true) : QStringLiteral("null");
}

QString DateOrEmpty(TBrenvoDataset &Dataset, const QString &Field)
{
    TOraField *f = Dataset.FindField(Field);
    return !f || f->IsNull() ? QString() : GetDateTimeLiteral(f->AsVariant(), true);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TfreBrowserScheduler::TfreBrowserScheduler(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserScheduler"));
    tsInfo = BrowserNewPage(QStringLiteral("tsInfo"));
    AddPage(tsInfo, tr("Info"));
    QWidget *page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = new TfreSourceViewer(page);
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    BrowserFlatLayout(page)->addWidget(svrViewer);
    AddPage(page, tr("Source"));

    acnNew = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnNew"), tr("New ..."),
                               tr("Create new"));
    tbrOracleBrowser->addSeparator();
    acnEnable = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnEnable"),
                                  tr("Enable"), tr("Enable"));
    acnDisable = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDisable"),
                                   tr("Disable"), tr("Disable"));
    tbrOracleBrowser->addSeparator();
    acnDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDrop"), tr("Drop"),
                                tr("Drop the selected item"));
    for (QAction *a : {acnNew, acnEnable, acnDisable, acnDrop}) {
        pumList->addAction(a);
    }
    connect(acnNew, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { NewExecute(); }); });
    connect(acnEnable, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { EnableExecute(true); }); });
    connect(acnDisable, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { EnableExecute(false); }); });
    connect(acnDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { DropExecute(); }); });

    SetPageName(tr("Scheduler"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserScheduler::IsAvailable(TConnID AConnID)
{
    return VersionAtLeast(AConnID, OracleVersion101);
}

QString TfreBrowserScheduler::OwnerOf(quintptr Code, const QString &SchemaName)
{
    const quintptr group = Code / 10 * 10;
    return group == sncJobClasses || group == sncWindows || group == sncWindowGroups
               ? QStringLiteral("SYS")
               : SchemaName;
}

void TfreBrowserScheduler::SetConnID(TConnID Value)
{
    TfreOracleBrowser::SetConnID(Value);
    UpdateActions();
}

void TfreBrowserScheduler::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                          const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = true;
    if (!Parent) {
        for (const TSchedulerKind &k : SchedulerKinds()) {
            if ((k.Code == sncChains && !VersionAtLeast(ConnID(), OracleVersion102))
                || (k.Code == sncGroups && !VersionAtLeast(ConnID(), OracleVersion121))) {
                continue;
            }
            AddProc(this, nullptr, tr(k.Caption), -1, -1, k.Code, true);
        }
        return;
    }
    TSchemaData data;
    GetNodeData(Parent, data);
    const TSchedulerKind *kind = KindOf(data.Data);
    if (!kind) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), ASchemaName, QString(), kind->ListClass());
    const QString nameColumn = QLatin1String(kind->NameColumn);
    while (!ds->Eof()) {
        int image = -1;
        if (TOraField *enabled = ds->FindField(QStringLiteral("ENABLED"))) {
            image = enabled->AsString() == QLatin1String("TRUE") ? imgBrowserEnabled
                                                                  : imgBrowserDisabled;
        }
        AddProc(this, Parent, BrowserFieldText(*ds, nameColumn), image, image, kind->Code + 1,
                false);
        ds->Next();
    }
}

void TfreBrowserScheduler::UpdateActions()
{
    const bool schema = !SchemaName().isEmpty();
    const TSchemaData &s = Selected();
    const bool node = schema && KindOf(s.Data);
    const bool item = node && IsItem(s.Data);
    acnNew->setEnabled(node);
    acnEnable->setEnabled(item && s.ImageIndex == imgBrowserDisabled);
    acnDisable->setEnabled(item && s.ImageIndex == imgBrowserEnabled);
    acnDrop->setEnabled(item);
}

void TfreBrowserScheduler::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    const TSchemaData s = Selected();
    const quintptr code = s.Data;
    BrowserGuarded(this, [this, PageIndex, code] {
        switch (PageIndex) {
        case scpInfo:
            FreeInfoBrowsers(tsInfo);
            if (!IsItem(code)) {
                break;
            }
            switch (code / 10 * 10) {
            case sncChains: AddInfoBrowser<TfreInfoBrowserSchedulerChains>(tsInfo); break;
            case sncJobs: AddInfoBrowser<TfreInfoBrowserSchedulerJobs>(tsInfo); break;
            case sncJobClasses: AddInfoBrowser<TfreInfoBrowserSchedulerJobClasses>(tsInfo); break;
            case sncGroups: AddInfoBrowser<TfreInfoBrowserSchedulerGroups>(tsInfo); break;
            case sncPrograms: AddInfoBrowser<TfreInfoBrowserSchedulerPrograms>(tsInfo); break;
            case sncSchedules: AddInfoBrowser<TfreInfoBrowserSchedulerSchedules>(tsInfo); break;
            case sncWindows: AddInfoBrowser<TfreInfoBrowserSchedulerWindows>(tsInfo); break;
            case sncWindowGroups:
                AddInfoBrowser<TfreInfoBrowserSchedulerWindowGroups>(tsInfo);
                break;
            default: break;
            }
            break;
        case scpSource:
            svrViewer->SetConnection(ConnID());
            if (IsItem(code)) {
                BrowserLoadSource(svrViewer, ConnID(), KindOf(code)->Generator, QString(),
                                  OwnerOf(code, SchemaName()), Selected().Caption);
            } else {
                BrowserLoadSource(svrViewer, ConnID(), KindOf(sncJobs)->Generator, QString(),
                                  SchemaName(), QString());
            }
            break;
        default:
            break;
        }
    });
}

void TfreBrowserScheduler::NewExecute()
{
    const TSchemaData s = Selected();
    if (SchemaName().isEmpty() || !KindOf(s.Data)) {
        return;
    }
    std::unique_ptr<QDialog> dialog;
    const QString name = s.Caption;
    switch (s.Data / 10 * 10) {
    case sncChains:
        dialog = std::make_unique<TfrmToolCreateNewSchedulerChain>(this, ConnID(), SchemaName(), name);
        break;
    case sncJobs:
        dialog = std::make_unique<TfrmToolCreateNewSchedulerJob>(this, ConnID(), SchemaName(), name);
        break;
    case sncJobClasses:
        dialog = std::make_unique<TfrmToolCreateNewSchedulerJobClass>(this, ConnID(), SchemaName(), name);
        break;
    case sncGroups:
        dialog = std::make_unique<TfrmToolCreateNewSchedulerGroup>(this, ConnID(), SchemaName(), name);
        break;
    case sncPrograms:
        dialog = std::make_unique<TfrmToolCreateNewSchedulerProgram>(this, ConnID(), SchemaName(), name);
        break;
    case sncSchedules:
        dialog = std::make_unique<TfrmToolCreateNewSchedulerSchedule>(this, ConnID(), SchemaName(), name);
        break;
    case sncWindows:
        dialog = std::make_unique<TfrmToolCreateNewSchedulerWindow>(this, ConnID(), SchemaName(), name);
        break;
    case sncWindowGroups:
        dialog = std::make_unique<TfrmToolCreateNewSchedulerWindowGroup>(this, ConnID(), SchemaName(), name);
        break;
    default:
        return;
    }
    if (BrowserRunToolDialog(std::move(dialog))) {
        RefreshList(true);
    }
}

void TfreBrowserScheduler::EnableExecute(bool Enable)
{
    const TSchemaData s = Selected();
    if (SchemaName().isEmpty() || !IsItem(s.Data)
        || s.ImageIndex != (Enable ? imgBrowserDisabled : imgBrowserEnabled)) {
        return;
    }
    if (!ConfirmJobCommit(this, ConnID())) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), OwnerOf(s.Data, SchemaName()), s.Caption,
                          Enable ? TSQLCommandSchedulerEnable::Class()
                                 : TSQLCommandSchedulerDisable::Class(),
                          sql);
    if (BrowserRunStatement(this, ConnID(), sql)) {
        CommitJobChange(ConnID());
        RefreshList(true);
    }
}

void TfreBrowserScheduler::DropExecute()
{
    const TSchemaData s = Selected();
    if (SchemaName().isEmpty() || !IsItem(s.Data)) {
        return;
    }
    const TSchedulerKind *kind = KindOf(s.Data);
    if (!ConfirmJobCommit(this, ConnID())) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), OwnerOf(s.Data, SchemaName()), s.Caption, kind->DropClass(),
                          sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to drop this %1 from the database?")
                                .arg(tr(kind->KindWord)))) {
        CommitJobChange(ConnID());
        RefreshList(false);
    }
}

// ---------------------------------------------------------------------------------------------

TfreInfoBrowserSchedulerGrid::TfreInfoBrowserSchedulerGrid(QWidget *owner)
    : TfreInfoBrowser(owner)
{
    lvProperties = BrowserMakeList(pnlInfoMain, QStringLiteral("lvProperties"),
                                   {tr("Property"), tr("Value")}, {150, 300});
    lvDetails = BrowserMakeList(pnlInfoMain, QStringLiteral("lvDetails"), {}, {});
    lvDetails->hide();
    pnlInfoMain->layout()->addWidget(lvProperties);
    pnlInfoMain->layout()->addWidget(lvDetails);
}

void TfreInfoBrowserSchedulerGrid::AddProperty(const QString &Caption, const QString &Value)
{
    BrowserAddLine(lvProperties, {Caption, Value});
}

void TfreInfoBrowserSchedulerGrid::LoadAllColumns(TOracleFactoryQueryClass QueryClass)
{
    lvProperties->clear();
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FObjectName, QueryClass);
    if (ds->Eof()) {
        return;
    }
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TOraField &f = ds->Fields(i);
        QString caption = f.FieldName().toLower().replace(QLatin1Char('_'), QLatin1Char(' '));
        caption[0] = caption[0].toUpper();
        AddProperty(caption, f.AsString());
    }
}

void TfreInfoBrowserSchedulerGrid::LoadDetails(const QString &Title,
                                               TOracleFactoryQueryClass QueryClass)
{
    lvDetails->clear();
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FObjectName, QueryClass);
    QStringList captions;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        captions << ds->Fields(i).FieldName();
    }
    lvDetails->setColumnCount(int(captions.size()));
    lvDetails->setHeaderLabels(captions);
    lvDetails->setToolTip(Title);
    lvDetails->setAccessibleName(Title);
    while (!ds->Eof()) {
        QStringList texts;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            texts << ds->Fields(i).AsString();
        }
        BrowserAddLine(lvDetails, texts);
        ds->Next();
    }
    lvDetails->show();
}

TfreInfoBrowserSchedulerJobs::TfreInfoBrowserSchedulerJobs(QWidget *owner)
    : TfreInfoBrowserSchedulerGrid(owner)
{
    acnRunJob = BrowserMakeAction(this, tbrInfoBrowser, QStringLiteral("acnRunJob"),
                                  tr("Run job now"), tr("Run this job now"));
    connect(acnRunJob, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { RunJobExecute(); }); });
}

void TfreInfoBrowserSchedulerJobs::LoadInfo()
{
    lvProperties->clear();
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FObjectName,
                               TDDQuerySchedulerJobInfo::Class());
    if (ds->Eof()) {
        return;
    }
    static const char *const rows[][2] = {
        {"Owner", "owner"}, {"Job name", "job_name"}, {"Job sub-name", "job_subname"},
        {"Job creator", "job_creator"}, {"Program owner", "program_owner"},
        {"Program name", "program_name"}, {"Job type", "job_type"}, {"Job action", "job_action"},
        {"# arguments", "number_of_arguments"}, {"Schedule owner", "schedule_owner"},
        {"Schedule name", "schedule_name"}, {"Schedule type", "schedule_type"},
        {"Start date", "start_date"}, {"Repeat interval", "repeat_interval"},
        {"Enabled", "enabled"}, {"State", "state"}, {"# runs", "run_count"},
        {"Max runs", "max_runs"}, {"# failures", "failure_count"},
        {"Max failures", "max_failures"}, {"# retries", "retry_count"},
        {"Last start date", "last_start_date"}, {"Last run duration", "last_run_duration"},
        {"Next run date", "next_run_date"}, {"Max run duration", "max_run_duration"},
        {"Comments", "comments"}};
    for (const auto &row : rows) {
        const QString column = QLatin1String(row[1]);
        const bool date = column == QLatin1String("start_date")
                          || column == QLatin1String("last_start_date")
                          || column == QLatin1String("next_run_date");
        QString value = date ? DateLiteral(*ds, column) : BrowserFieldText(*ds, column);
        if (column == QLatin1String("last_start_date") && value == QLatin1String("null")) {
            value = tr("(waiting for first run)");
        }
        AddProperty(tr(row[0]), value);
    }
}

void TfreInfoBrowserSchedulerJobs::RunJobExecute()
{
    TSQLLines sql;
    BrowserBuildStatement(FConnID, FSchemaName, FObjectName, TSQLCommandRunScheduleJob::Class(),
                          sql);
    if (!ConfirmJobCommit(this, FConnID)) {
        return;
    }
    if (BrowserRunStatement(this, FConnID, sql, tr("Are you sure you want to run this job now?"))) {
        CommitJobChange(FConnID);
        LoadInfo();
    }
}

void TfreInfoBrowserSchedulerSchedules::LoadInfo()
{
    lvProperties->clear();
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FObjectName,
                               TDDQuerySchedulerScheduleInfo::Class());
    if (ds->Eof()) {
        return;
    }
    static const char *const rows[][2] = {
        {"Owner", "owner"}, {"Schedule name", "schedule_name"}, {"Schedule type", "schedule_type"},
        {"Start date", "start_date"}, {"End date", "end_date"},
        {"Repeat interval", "repeat_interval"}, {"Event queue owner", "event_queue_owner"},
        {"Event queue name", "event_queue_name"}, {"Event queue agent", "event_queue_agent"},
        {"Event condition", "event_condition"}, {"comments", "comments"}};
    for (const auto &row : rows) {
        const QString column = QLatin1String(row[1]);
        const bool date =
            column == QLatin1String("start_date") || column == QLatin1String("end_date");
        AddProperty(tr(row[0]), date ? DateOrEmpty(*ds, column) : BrowserFieldText(*ds, column));
    }
}

void TfreInfoBrowserSchedulerChains::LoadInfo()
{
    LoadAllColumns(TDDQuerySchedulerChainInfo::Class());
    LoadDetails(tr("Steps"), TDDQuerySchedulerStepsPerChain::Class());
}

void TfreInfoBrowserSchedulerJobClasses::LoadInfo()
{
    LoadAllColumns(TDDQuerySchedulerJobClassInfo::Class());
}

void TfreInfoBrowserSchedulerGroups::LoadInfo()
{
    LoadAllColumns(TDDQuerySchedulerGroupInfo::Class());
    LoadDetails(tr("Members"), TDDQuerySchedulerMembersPerGroup::Class());
}

void TfreInfoBrowserSchedulerPrograms::LoadInfo()
{
    LoadAllColumns(TDDQuerySchedulerProgramInfo::Class());
    LoadDetails(tr("Arguments"), TDDQuerySchedulerArgumentsPerProgram::Class());
}

void TfreInfoBrowserSchedulerWindows::LoadInfo()
{
    LoadAllColumns(TDDQuerySchedulerWindowInfo::Class());
}

// ---------------------------------------------------------------------------------------------

TfreInfoBrowserSchedulerWindowGroups::TfreInfoBrowserSchedulerWindowGroups(QWidget *owner)
    : TfreInfoBrowser(owner)
{
    auto *form = new QFormLayout;
    const auto row = [&](const QString &Caption, const QString &Name) {
        QLabel *value = ValueLabel(pnlInfoMain, Name);
        form->addRow(new QLabel(Caption, pnlInfoMain), value);
        return value;
    };
    lblWindowGroupName = row(tr("Window group name"), QStringLiteral("lblWindowGroupName"));
    lblEnabled = row(tr("Enabled"), QStringLiteral("lblEnabled"));
    lblNumberOfWindows = row(tr("Number of windows"), QStringLiteral("lblNumberOfWindows"));
    lblNextStartDate = row(tr("Next start date"), QStringLiteral("lblNextStartDate"));
    lblComments = row(tr("Comments"), QStringLiteral("lblComments"));
    static_cast<QVBoxLayout *>(pnlInfoMain->layout())->addLayout(form);
    lvWindows = BrowserMakeList(pnlInfoMain, QStringLiteral("lvWindows"), {tr("Window name")}, {200});
    pnlInfoMain->layout()->addWidget(lvWindows);
    acnAddWindow = BrowserMakeAction(this, tbrInfoBrowser, QStringLiteral("acnAddWindow"),
                                     tr("Add window"), tr("Add a window to the group"));
    acnRemoveWindow = BrowserMakeAction(this, tbrInfoBrowser, QStringLiteral("acnRemoveWindow"),
                                        tr("Remove window"),
                                        tr("Remove the selected window from the group"));
    connect(acnAddWindow, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { AddWindowExecute(); }); });
    connect(acnRemoveWindow, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { RemoveWindowExecute(); }); });
    connect(lvWindows, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

void TfreInfoBrowserSchedulerWindowGroups::UpdateActions()
{
    const bool group = !FSchemaName.isEmpty() && !FObjectName.isEmpty();
    acnAddWindow->setEnabled(group);
    acnRemoveWindow->setEnabled(group && lvWindows->currentItem());
}

void TfreInfoBrowserSchedulerWindowGroups::LoadInfo()
{
    for (QLabel *l : {lblWindowGroupName, lblEnabled, lblNumberOfWindows, lblNextStartDate, lblComments}) {
        l->clear();
    }
    lvWindows->clear();
    {
        auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FObjectName,
                                   TDDQuerySchedulerWindowsPerWindowGroup::Class());
        while (!ds->Eof()) {
            BrowserAddLine(lvWindows, {BrowserFieldText(*ds, QStringLiteral("WINDOW_NAME"))});
            ds->Next();
        }
    }
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FObjectName,
                               TDDQuerySchedulerWindowGroupInfo::Class());
    if (!ds->Eof()) {
        lblWindowGroupName->setText(BrowserFieldText(*ds, QStringLiteral("WINDOW_GROUP_NAME")));
        lblEnabled->setText(BrowserFieldText(*ds, QStringLiteral("ENABLED")));
        lblNumberOfWindows->setText(BrowserFieldText(*ds, QStringLiteral("NUMBER_OF_WINDOWS")));
        lblNextStartDate->setText(BrowserFieldText(*ds, QStringLiteral("NEXT_START_DATE")));
        lblComments->setText(BrowserFieldText(*ds, QStringLiteral("COMMENTS")));
    }
    UpdateActions();
}

void TfreInfoBrowserSchedulerWindowGroups::AddWindowExecute()
{
    if (FSchemaName.isEmpty() || FObjectName.isEmpty()) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolAddWindowToWindowGroup>(
            this, FConnID, FSchemaName, FObjectName))) {
        LoadInfo();
    }
}

void TfreInfoBrowserSchedulerWindowGroups::RemoveWindowExecute()
{
    QTreeWidgetItem *item = lvWindows->currentItem();
    if (FSchemaName.isEmpty() || FObjectName.isEmpty() || !item) {
        return;
    }
    if (!ConfirmJobCommit(this, FConnID)) {
        return;
    }
    TSQLLines sql;
    // Window groups and their windows are held by SYS.
    BrowserBuildStatement(FConnID, QStringLiteral("SYS"), FObjectName,
                          TSQLCommandRemoveWindowFromGroup::Class(), sql,
                          {item->text(0)});
    if (BrowserRunStatement(
            this, FConnID, sql,
            tr("Are you sure you want to remove this scheduler window from the window group?"))) {
        CommitJobChange(FConnID);
        LoadInfo();
    }
}

void RegisterSchedulerBrowserFrames()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserScheduler>(QStringLiteral("TfreBrowserScheduler")));
}
