#include "browser/OracleInfoWindow.h"

#include "browser/BrowserFamily.h"
#include "browser/ChartModule.h"
#include "browser/SourceViewer.h"
#include "browser/ToolStorageDialogs.h"
#include "browser/UsageBarDelegate.h"
#include "core/BasicForms.h"
#include "core/DialogManager.h"
#include "core/ModuleManager.h"
#include "core/TextUtils.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/DynViewQueries.h"
#include "oracle/OraUtils.h"
#include "oracle/OracleManager.h"
#include "oracle/SQLCommandPackageCalls.h"
#include "results/ResultGrid.h"

#include <QAction>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

QLabel *InfoTitle(QWidget *Parent, const QString &Text)
{
    auto *label = new QLabel(Text, Parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The note in place of a part the server does not offer.
QLabel *PartNote(QWidget *Parent, const QString &Name)
{
    auto *label = new QLabel(Parent);
    label->setObjectName(Name);
    label->setVisible(false);
    return label;
}

TfreBrowserGrid *AdviceGrid(QWidget *Parent, const QString &Name)
{
    auto *grid = new TfreBrowserGrid(Parent);
    grid->setObjectName(Name);
    return grid;
}

QString FieldText(TBrenvoDataset &Dataset, const char *Name)
{
    return BrowserFieldText(Dataset, QString::fromLatin1(Name));
}

QVariant FieldValue(TBrenvoDataset &Dataset, const char *Name)
{
    TOraField *field = Dataset.FindField(QString::fromLatin1(Name));
    return field && !field->IsNull() ? field->AsVariant() : QVariant();
}

// The graph cells of the data-file grid: the usage bar in a white cell with a black outline.
class TDataFileGraphDelegate : public TUsageBarDelegate
{
public:
    using TUsageBarDelegate::TUsageBarDelegate;

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override
    {
        TUsageBarDelegate::paint(Painter, Option, Index);
        Painter->save();
        Painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(Option.rect.adjusted(0, 0, -1, -1));
        Painter->restore();
    }
};

// A byte count with thousands grouped (",").
QString GroupedBytes(const QString &Text)
{
    bool ok = false;
    const double value = Text.toDouble(&ok);
    return ok ? FormatThousands(qint64(std::llround(value)), false) : Text;
}

} // namespace

TfrePanelOracleInfo::TfrePanelOracleInfo(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelOracleInfo"));
    BuildActions();
    auto *layout = BrowserFlatLayout(this);
    pclMain = new QTabWidget(this);
    pclMain->setObjectName(QStringLiteral("pclMain"));
    pclMain->addTab(BuildServerConfigurationPage(), QStringLiteral("Server configuration"));
    pclMain->addTab(BuildDataFilesPage(), QStringLiteral("Data files"));
    pclMain->addTab(BuildParametersPage(), QStringLiteral("Server parameters"));
    pclMain->addTab(BuildResourceLimitsPage(), QStringLiteral("Resource limits"));
    pclMain->addTab(BuildSharedPoolPage(), QStringLiteral("Shared pool"));
    pclMain->addTab(BuildSGAPage(), QStringLiteral("SGA"));
    pclMain->addTab(BuildPGAPage(), QStringLiteral("PGA"));
    pclMain->addTab(BuildHealthCheckPage(), QStringLiteral("Health check"));
    auto *source = BrowserNewPage(QStringLiteral("tsSource"));
    svrSource = BrowserFillPage(source, new TfreSourceViewer(source));
    svrSource->setObjectName(QStringLiteral("svrSource"));
    pclMain->addTab(source, QStringLiteral("Source"));
    layout->addWidget(pclMain);
    FLoaded = QList<bool>(pclMain->count(), false);
    FParameterLoaded = QList<bool>(pclParameters->count(), false);

    BrowserRegisterLists({lvwOptions, lvwVersion, lvwCompatibility, lvwPFile, lvwSPFile, lvwNLS,
                          lvwResources, lvwSGA, lvwPGA, lvwHealth});
    pclMain->setCurrentIndex(mpServerConfiguration);
    pclParameters->setCurrentIndex(ppPFile);
    connect(pclMain, &QTabWidget::currentChanged, this, [this](int i) { pclMainChange(i); });
    connect(pclParameters, &QTabWidget::currentChanged, this,
            [this](int i) { pclParametersChange(i); });
    StyleComponents();
    UpdateActions();
}

TfrePanelOracleInfo::~TfrePanelOracleInfo()
{
    SetDestroying();
    for (TfreBrowserGrid *grid :
         {grdMemoryTargetAdvice, grdSharedPoolAdvice, grdSGATargetAdvice, grdPGATargetAdvice}) {
        grid->FreeDataset();
    }
}

void TfrePanelOracleInfo::BuildActions()
{
    altMain = new TActionList(this);
    altMain->setObjectName(QStringLiteral("altMain"));
    const auto make = [this](const char *Name, const QString &Caption, const QString &Hint,
                             void (TfrePanelOracleInfo::*Body)()) {
        QAction *action = BrowserMakeAction(this, nullptr, QString::fromLatin1(Name), Caption, Hint);
        altMain->AddAction(action);
        BrowserConnectAction(this, action, Body);
        return action;
    };
    acSaveParameters = make("acSaveParameters", QStringLiteral("Save ..."),
                            QStringLiteral("Save the parameters to file"),
                            &TfrePanelOracleInfo::SaveParameters);
    acRefreshDataFiles = make("acRefreshDataFiles", QStringLiteral("Refresh"),
                              QStringLiteral("Refresh the list"),
                              &TfrePanelOracleInfo::RefreshDataFiles);
    acAlterDatafile = make("acAlterDatafile", QStringLiteral("Alter datafile ..."), QString(),
                           &TfrePanelOracleInfo::AlterDatafile);
    acRefreshSGA = make("acRefreshSGA", QStringLiteral("Refresh"), QStringLiteral("Refresh"),
                        &TfrePanelOracleInfo::RefreshSGA);
    acFlushSharedPool = make("acFlushSharedPool", QStringLiteral("Flush shared pool  ..."),
                             QStringLiteral("Flush the shared pool"),
                             &TfrePanelOracleInfo::FlushSharedPool);
}

QWidget *TfrePanelOracleInfo::BuildServerConfigurationPage()
{
    auto *page = BrowserNewPage(QStringLiteral("tsServerConfiguration"));
    auto *v = BrowserFlatLayout(page);
    auto *split = new QSplitter(Qt::Vertical, page);
    lvwOptions = BrowserMakeList(split, QStringLiteral("lvwOptions"),
                                 {QStringLiteral("Option description")}, {400});
    lvwVersion = BrowserMakeList(split, QStringLiteral("lvwVersion"),
                                 {QStringLiteral("Component version")}, {400});
    auto *licence = new QWidget(split);
    licence->setObjectName(QStringLiteral("pnlLicence"));
    auto *lv = new QVBoxLayout(licence);
    lv->addWidget(InfoTitle(licence, QStringLiteral("Server licence information")));
    auto *form = new QFormLayout;
    const auto value = [&](const char *Name, const QString &Caption) {
        QLabel *label = BrowserValueLabel(licence, QString::fromLatin1(Name));
        form->addRow(Caption, label);
        return label;
    };
    lblSessionsMax = value("lblSessionsMax", QStringLiteral("Maximum number of concurrent user sessions"));
    lblSessionsWarning =
        value("lblSessionsWarning", QStringLiteral("Warning limit for concurrent user sessions"));
    lblSessionsCurrent =
        value("lblSessionsCurrent", QStringLiteral("Current number of concurrent user sessions"));
    lblSessionsHighwater =
        value("lblSessionsHighwater", QStringLiteral("Highest number of concurrent user sessions"));
    lblUsersMax = value("lblUsersMax", QStringLiteral("Maximum number of named users"));
    lv->addLayout(form);
    lvwCompatibility = BrowserMakeList(split, QStringLiteral("lvwCompatibility"),
                                       {QStringLiteral("Feature"), QStringLiteral("Available since")},
                                       {400, 120});
    v->addWidget(split);
    return page;
}

QWidget *TfrePanelOracleInfo::BuildDataFilesPage()
{
    auto *page = BrowserNewPage(QStringLiteral("tsDataFiles"));
    auto *v = BrowserFlatLayout(page);
    tbrDataFiles = BrowserTextToolBar(page, QStringLiteral("tbrDataFiles"));
    tbrDataFiles->addAction(acRefreshDataFiles);
    tbrDataFiles->addAction(acAlterDatafile);
    v->addWidget(tbrDataFiles);
    sgdDataFiles = new QTableWidget(1, dfcCount, page);
    sgdDataFiles->setObjectName(QStringLiteral("sgdDataFiles"));
    sgdDataFiles->setHorizontalHeaderLabels(
        {QStringLiteral("Tablespace name"), QStringLiteral("File name"), QStringLiteral("Total size"),
         QStringLiteral("Free space"), QStringLiteral("% used"), QStringLiteral("Graph"),
         QStringLiteral("Auto ext."), QStringLiteral("Increment"), QStringLiteral("Max size"),
         QStringLiteral("% used"), QStringLiteral("Graph"), QStringLiteral("Status")});
    const int widths[dfcCount] = {125, 350, 65, 65, 65, 100, 65, 65, 65, 65, 100, 80};
    for (int c = 0; c < dfcCount; ++c) {
        sgdDataFiles->setColumnWidth(c, widths[c]);
    }
    sgdDataFiles->verticalHeader()->setVisible(false);
    sgdDataFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgdDataFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgdDataFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    sgdDataFiles->setItemDelegateForColumn(dfcUsedGraph,
                                           new TDataFileGraphDelegate(dfcUsed, sgdDataFiles));
    sgdDataFiles->setItemDelegateForColumn(
        dfcMaxUsedGraph, new TDataFileGraphDelegate(dfcMaxUsed, sgdDataFiles, QColor(Qt::yellow)));
    connect(sgdDataFiles, &QTableWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(sgdDataFiles, &QTableWidget::cellDoubleClicked, this, [this] {
        if (acAlterDatafile->isEnabled()) {
            acAlterDatafile->trigger();
        }
    });
    v->addWidget(sgdDataFiles, 1);
    return page;
}

QWidget *TfrePanelOracleInfo::BuildParametersPage()
{
    auto *page = BrowserNewPage(QStringLiteral("tsServerParameters"));
    auto *v = BrowserFlatLayout(page);
    tbrParameters = BrowserTextToolBar(page, QStringLiteral("tbrParameters"));
    tbrParameters->addAction(acSaveParameters);
    v->addWidget(tbrParameters);
    pclParameters = new QTabWidget(page);
    pclParameters->setObjectName(QStringLiteral("pclParameters"));
    const auto listPage = [this](const char *Name, const QString &Caption, QTreeWidget *&List,
                                 const QStringList &Captions, const QList<int> &Widths) {
        auto *tab = BrowserNewPage(QString::fromLatin1(Name));
        List = BrowserFillPage(tab, BrowserMakeList(tab, QString(), Captions, Widths));
        pclParameters->addTab(tab, Caption);
    };
    listPage("tsPFile", QStringLiteral("PFile parameters"), lvwPFile,
             {QStringLiteral("Parameter"), QStringLiteral("#"), QStringLiteral("Value"),
              QStringLiteral("Default"), QStringLiteral("Session modifiable"),
              QStringLiteral("System modifiable"), QStringLiteral("Description")},
             {200, 50, 200, 60, 100, 100, 300});
    lvwPFile->setObjectName(QStringLiteral("lvwPFile"));
    listPage("tsSPFile", QStringLiteral("SPFile parameters"), lvwSPFile,
             {QStringLiteral("SID"), QStringLiteral("Parameter"), QStringLiteral("Value"),
              QStringLiteral("Specified"), QStringLiteral("Ordinal"), QStringLiteral("Description")},
             {60, 200, 200, 70, 60, 300});
    lvwSPFile->setObjectName(QStringLiteral("lvwSPFile"));
    listPage("tsNLS", QStringLiteral("NLS parameters"), lvwNLS,
             {QStringLiteral("Name"), QStringLiteral("Value")}, {250, 250});
    lvwNLS->setObjectName(QStringLiteral("lvwNLS"));
    v->addWidget(pclParameters, 1);
    return page;
}

QWidget *TfrePanelOracleInfo::BuildResourceLimitsPage()
{
    auto *page = BrowserNewPage(QStringLiteral("tsResourceLimits"));
    auto *v = BrowserFlatLayout(page);
    lvwResources = BrowserMakeList(
        page, QStringLiteral("lvwResources"),
        {QStringLiteral("Resource name"), QStringLiteral("Current utilization"),
         QStringLiteral("Max. utilization"), QStringLiteral("Initial allocation"),
         QStringLiteral("Limit value")},
        {200, 110, 110, 110, 110}, {1, 2, 3, 4});
    v->addWidget(lvwResources, 1);
    v->addWidget(InfoTitle(page, QStringLiteral("Memory target advice")));
    lblMemoryTargetNote = PartNote(page, QStringLiteral("lblMemoryTargetNote"));
    v->addWidget(lblMemoryTargetNote);
    grdMemoryTargetAdvice = AdviceGrid(page, QStringLiteral("grdMemoryTargetAdvice"));
    v->addWidget(grdMemoryTargetAdvice, 1);
    return page;
}

QWidget *TfrePanelOracleInfo::BuildSharedPoolPage()
{
    auto *page = BrowserNewPage(QStringLiteral("tsSharedPool"));
    auto *v = BrowserFlatLayout(page);
    QString error;
    FAdviceChart = CreateAdviceChart(page, &error);
    if (FAdviceChart) {
        chvDBCacheAdvice = FAdviceChart->View();
        chtDBCacheAdvice = FAdviceChart->Chart();
        srsAdvice = FAdviceChart->Advice();
        srsCurrent = FAdviceChart->Current();
        axsCacheSize = FAdviceChart->CacheSizeAxis();
        axsPhysicalReads = FAdviceChart->PhysicalReadsAxis();
    } else {
        auto *note = new QLabel(error, page);
        note->setWordWrap(true);
        note->setObjectName(QStringLiteral("chvDBCacheAdvice"));
        chvDBCacheAdvice = note;
    }
    v->addWidget(chvDBCacheAdvice, 3);
    v->addWidget(InfoTitle(page, QStringLiteral("Shared pool size advice")));
    grdSharedPoolAdvice = AdviceGrid(page, QStringLiteral("grdSharedPoolAdvice"));
    v->addWidget(grdSharedPoolAdvice, 2);
    return page;
}

QWidget *TfrePanelOracleInfo::BuildSGAPage()
{
    auto *page = BrowserNewPage(QStringLiteral("tsSGA"));
    auto *v = BrowserFlatLayout(page);
    tbrSGA = BrowserTextToolBar(page, QStringLiteral("tbrSGA"));
    tbrSGA->addAction(acRefreshSGA);
    tbrSGA->addAction(acFlushSharedPool);
    v->addWidget(tbrSGA);
    auto *split = new QSplitter(Qt::Horizontal, page);
    vstPool = new QTreeWidget(split);
    vstPool->setObjectName(QStringLiteral("vstPool"));
    vstPool->setHeaderLabels({QStringLiteral("Pool"), QStringLiteral("Size (bytes)"),
                              QStringLiteral("Size (Mb)"), QStringLiteral("%")});
    vstPool->setColumnWidth(0, 220);
    auto *right = new QWidget(split);
    auto *rv = BrowserFlatLayout(right);
    lblSGANote = PartNote(right, QStringLiteral("lblSGANote"));
    rv->addWidget(lblSGANote);
    lvwSGA = BrowserMakeList(right, QStringLiteral("lvwSGA"),
                             {QStringLiteral("Name"), QStringLiteral("Value"),
                              QStringLiteral("Resizable")},
                             {220, 120, 70}, {1});
    rv->addWidget(lvwSGA);
    v->addWidget(split, 2);
    v->addWidget(InfoTitle(page, QStringLiteral("SGA target size advice")));
    lblSGATargetNote = PartNote(page, QStringLiteral("lblSGATargetNote"));
    v->addWidget(lblSGATargetNote);
    grdSGATargetAdvice = AdviceGrid(page, QStringLiteral("grdSGATargetAdvice"));
    v->addWidget(grdSGATargetAdvice, 1);
    return page;
}

QWidget *TfrePanelOracleInfo::BuildPGAPage()
{
    auto *page = BrowserNewPage(QStringLiteral("tsPGA"));
    auto *v = BrowserFlatLayout(page);
    v->addWidget(InfoTitle(page, QStringLiteral("Statistics")));
    lvwPGA = BrowserMakeList(page, QStringLiteral("lvwPGA"),
                             {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Unit")},
                             {260, 140, 80}, {1});
    v->addWidget(lvwPGA, 1);
    v->addWidget(InfoTitle(page, QStringLiteral("PGA target size advice")));
    grdPGATargetAdvice = AdviceGrid(page, QStringLiteral("grdPGATargetAdvice"));
    v->addWidget(grdPGATargetAdvice, 1);
    return page;
}

QWidget *TfrePanelOracleInfo::BuildHealthCheckPage()
{
    auto *page = BrowserNewPage(QStringLiteral("tsHealthCheck"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(InfoTitle(page, QStringLiteral("These objecs cannot allocate their next extent")));
    auto *explanation = new QLabel(
        QStringLiteral("Running the health test will search for tables which cannot allocate their "
                       "next extent. This check can be used to prevent out-of-tablespace errors. "
                       "BEWARE: this check can take several minutes to complete."),
        page);
    explanation->setWordWrap(true);
    v->addWidget(explanation);
    btnRunCheck = new QPushButton(QStringLiteral("Run check"), page);
    btnRunCheck->setObjectName(QStringLiteral("btnRunCheck"));
    v->addWidget(btnRunCheck, 0, Qt::AlignLeft);
    lvwHealth = BrowserMakeList(
        page, QStringLiteral("lvwHealth"),
        {QStringLiteral("Tablespace name"), QStringLiteral("Object type"),
         QStringLiteral("Object owner"), QStringLiteral("Object name"),
         QStringLiteral("Required size (Kb)"), QStringLiteral("Available size (Kb)")},
        {130, 100, 100, 180, 120, 120}, {4, 5});
    v->addWidget(lvwHealth, 1);
    connect(btnRunCheck, &QPushButton::clicked, this,
            [this] { BrowserGuarded(this, [this] { RunHealthCheck(); }); });
    connect(lvwHealth, &QTreeWidget::itemDoubleClicked, this,
            [this] { BrowserGuarded(this, [this] { DescribeHealthRow(); }); });
    return page;
}

bool TfrePanelOracleInfo::PartAvailable(TOracleInfoPart Part) const
{
    TOracleManager *manager = TOracleManager::Instance();
    return manager && OracleInfoPartAvailable(Part, manager->GetOracleVersion(ConnID()));
}

void TfrePanelOracleInfo::SetConnection(TConnID Value)
{
    TfreBasicConnectedModulePanel::SetConnection(Value);
    const bool after90 = PartAvailable(oipSharedPoolPage);
    if (!after90 && (pclMain->currentIndex() == mpSharedPool)) {
        pclMain->setCurrentIndex(mpServerConfiguration);
    }
    if (!after90 && (pclParameters->currentIndex() == ppSPFile)) {
        pclParameters->setCurrentIndex(ppPFile);
    }
    pclMain->setTabVisible(mpSharedPool, after90);
    pclParameters->setTabVisible(ppSPFile, PartAvailable(oipSPFilePage));
    FLoaded.fill(false);
    FParameterLoaded.fill(false);
    BrowserGuarded(this, [this] { pclMainChange(pclMain->currentIndex()); });
    UpdateActions();
}

void TfrePanelOracleInfo::NotifySettingsChanged()
{
    TfreBasicConnectedModulePanel::NotifySettingsChanged();
    for (TfreSourceViewer *viewer : findChildren<TfreSourceViewer *>()) {
        viewer->NotifySettingsChanged();
    }
}

bool TfrePanelOracleInfo::PageLoaded(int Index) const
{
    return FLoaded.value(Index);
}

bool TfrePanelOracleInfo::ParameterPageLoaded(int Index) const
{
    return FParameterLoaded.value(Index);
}

void TfrePanelOracleInfo::pclMainChange(int Index)
{
    if (ConnID() > 0 && Index >= 0 && !FLoaded.value(Index)) {
        BrowserGuarded(this, [this, Index] { LoadPage(Index); });
    }
    UpdateActions();
}

void TfrePanelOracleInfo::pclParametersChange(int Index)
{
    if (ConnID() > 0 && Index >= 0 && !FParameterLoaded.value(Index)) {
        BrowserGuarded(this, [this, Index] { LoadParameterPage(Index); });
    }
    UpdateActions();
}

void TfrePanelOracleInfo::LoadPage(int Index)
{
    switch (Index) {
    case mpServerConfiguration:
        LoadServerConfiguration();
        break;
    case mpDataFiles:
        LoadDataFiles();
        break;
    case mpServerParameters:
        LoadParameterPage(pclParameters->currentIndex());
        break;
    case mpResourceLimits:
        LoadResourceLimits();
        break;
    case mpSharedPool:
        LoadSharedPool();
        break;
    case mpSGA:
        LoadSGA();
        break;
    case mpPGA:
        LoadPGA();
        break;
    case mpHealthCheck:
        break;
    case mpSource:
        LoadSource();
        break;
    default:
        return;
    }
    // A page whose loading failed stays unloaded and loads again when next shown.
    FLoaded[Index] = true;
}

void TfrePanelOracleInfo::LoadParameterPage(int Index)
{
    QTreeWidget *list = Index == ppPFile ? lvwPFile : Index == ppSPFile ? lvwSPFile : lvwNLS;
    list->setUpdatesEnabled(false);
    list->clear();
    const auto restore = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    std::unique_ptr<TBrenvoDataset> ds;
    QList<const char *> fields;
    switch (Index) {
    case ppPFile:
        ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TSQLQueryParameters::Class());
        fields = {"NAME", "NUM", "VALUE", "ISDEFAULT", "ISSES_MODIFIABLE", "ISSYS_MODIFIABLE",
                  "DESCRIPTION"};
        break;
    case ppSPFile:
        ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TSQLQuerySPParameters::Class());
        fields = {"SID", "NAME", "VALUE", "ISSPECIFIED", "ORDINAL", "UPDATE_COMMENT"};
        break;
    case ppNLS:
        ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TSQLQueryNLSParameters::Class());
        fields = {"PARAMETER", "VALUE"};
        break;
    default:
        return;
    }
    for (; !ds->Eof(); ds->Next()) {
        QStringList texts;
        for (const char *field : fields) {
            texts.append(FieldText(*ds, field));
        }
        BrowserAddLine(list, texts);
    }
    FParameterLoaded[Index] = true;
}

void TfrePanelOracleInfo::LoadServerConfiguration()
{
    for (QTreeWidget *list : {lvwOptions, lvwVersion, lvwCompatibility}) {
        list->clear();
    }
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TDDQueryOptions::Class());
        for (; !ds->Eof(); ds->Next()) {
            const bool on =
                FieldText(*ds, "VALUE").compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
            BrowserAddLine(lvwOptions, {FieldText(*ds, "PARAMETER")}, on ? imgBrowserValid : -1);
        }
    }
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TDDQueryVersion::Class());
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(lvwVersion, {FieldText(*ds, "BANNER")});
        }
    }
    const QList<QLabel *> labels{lblSessionsMax, lblSessionsWarning, lblSessionsCurrent,
                                 lblSessionsHighwater, lblUsersMax};
    for (QLabel *label : labels) {
        label->clear();
    }
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TDDQueryLicence::Class());
        if (!ds->Eof()) {
            const char *names[] = {"SESSIONS_MAX", "SESSIONS_WARNING", "SESSIONS_CURRENT",
                                   "SESSIONS_HIGHWATER", "USERS_MAX"};
            for (int i = 0; i < labels.size(); ++i) {
                labels[i]->setText(FieldText(*ds, names[i]));
            }
        }
    }
    if (PartAvailable(oipCompatibility)) {
        auto ds =
            BrowserOpenQuery(this, ConnID(), QString(), QString(), TDDQueryCompatibility::Class());
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(lvwCompatibility,
                           {FieldText(*ds, "DESCRIPTION"), FieldText(*ds, "RELEASE")});
        }
    }
}

void TfrePanelOracleInfo::LoadDataFiles()
{
    sgdDataFiles->clearContents();
    sgdDataFiles->setRowCount(1);
    auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(),
                               TDDQueryFilesPerTablespace::Class(), {QStringLiteral("USE")});
    int row = 0;
    for (; !ds->Eof(); ds->Next()) {
        TDataFileValues values;
        values.Tablespace = FieldText(*ds, "TABLESPACE_NAME");
        values.FileName = FieldText(*ds, "FILE_NAME");
        values.TotalSize = FieldValue(*ds, "TOTALSIZE");
        values.AvailSize = FieldValue(*ds, "AVAILSIZE");
        values.AutoExtensible = FieldText(*ds, "AUTOEXTENSIBLE");
        values.IncBytes = FieldValue(*ds, "INCBYTES");
        values.MaxBytes = FieldValue(*ds, "MAXBYTES");
        values.Status = FieldText(*ds, "STATUS");
        const QStringList texts = DataFileRowTexts(values);
        if (row >= sgdDataFiles->rowCount()) {
            sgdDataFiles->setRowCount(row + 1);
        }
        for (int c = 0; c < dfcCount; ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            if (c >= dfcTotal && c != dfcAutoExtend && c != dfcStatus) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            sgdDataFiles->setItem(row, c, item);
        }
        ++row;
    }
    sgdDataFiles->viewport()->update();
    UpdateActions();
}

void TfrePanelOracleInfo::OpenAdvice(TfreBrowserGrid *Grid, TOracleFactoryQueryClass QueryClass,
                                     const QList<QPair<const char *, const char *>> &Captions)
{
    Grid->FreeDataset();
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID(), QString(), QString(), QueryClass, sql);
    TBrenvoDataset *ds = TOracleManager::Instance()->OpenQuery(ConnID(), Grid, sql);
    SetNumericDisplayFormat(ds);
    for (const auto &[column, caption] : Captions) {
        if (TOraField *field = ds->FindField(QString::fromLatin1(column))) {
            field->SetDisplayLabel(QString::fromUtf8(caption));
        }
    }
    Grid->SetDataset(ds);
}

void TfrePanelOracleInfo::LoadResourceLimits()
{
    lvwResources->clear();
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(),
                                   TSQLQueryResourceLimits::Class());
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(lvwResources,
                           {FieldText(*ds, "RESOURCE_NAME"), FieldText(*ds, "CURRENT_UTILIZATION"),
                            FieldText(*ds, "MAX_UTILIZATION"), FieldText(*ds, "INITIAL_ALLOCATION"),
                            FieldText(*ds, "LIMIT_VALUE")});
        }
    }
    const bool advice = PartAvailable(oipMemoryTargetAdvice);
    lblMemoryTargetNote->setText(advice ? QString() : OracleInfoPartNote(oipMemoryTargetAdvice));
    lblMemoryTargetNote->setVisible(!advice);
    grdMemoryTargetAdvice->FreeDataset();
    if (advice) {
        OpenAdvice(grdMemoryTargetAdvice, TSQLQueryMemoryTargetAdvice::Class(),
                   {{"MEMORY_SIZE", "Memory size (M)"},
                    {"MEMORY_SIZE_FACTOR", "Mem. size factor"},
                    {"ESTD_DB_TIME", "Est. Db time"},
                    {"ESTD_DB_TIME_FACTOR", "Est. DB time factor"},
                    {"VERSION", "Version"}});
    }
}

void TfrePanelOracleInfo::LoadSharedPool()
{
    qint64 current = 0;
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(),
                                   TSQLQueryParameters::Class(), {QStringLiteral("db_cache_size")});
        if (!ds->Eof()) {
            bool ok = false;
            current = FieldText(*ds, "VALUE").trimmed().toLongLong(&ok);
            if (!ok) {
                current = 0;
            }
        }
    }
    if (FAdviceChart) {
        FAdviceChart->ShowAdvice({}, 0);
    }
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(),
                                   TSQLQueryDBCacheAdvice::Class());
        QList<QPointF> points;
        for (; !ds->Eof(); ds->Next()) {
            points.append(QPointF(FieldValue(*ds, "SIZE_FOR_ESTIMATE").toDouble(),
                                  FieldValue(*ds, "ESTD_PHYSICAL_READS").toDouble()));
        }
        if (FAdviceChart) {
            FAdviceChart->ShowAdvice(points, current > 0 ? double(current) / 1048576.0 : 0);
        }
    }
    OpenAdvice(grdSharedPoolAdvice, TSQLQuerySharedPoolAdvice::Class(),
               {{"SHARED_POOL_SIZE_FOR_ESTIMATE", "Pool size (M)"},
                {"SHARED_POOL_SIZE_FACTOR", "Size factor"},
                {"ESTD_LC_SIZE", "Est. LC (M)"},
                {"ESTD_LC_MEMORY_OBJECTS", "Est. LC mem. obj."},
                {"ESTD_LC_TIME_SAVED", "Est. time saved (sec)"},
                {"ESTD_LC_TIME_SAVED_FACTOR", "Est. parse saved factor"},
                {"ESTD_LC_MEMORY_OBJECT_HITS", "Est. object hits"}});
}

void TfrePanelOracleInfo::LoadSGA()
{
    lvwSGA->clear();
    const bool info = PartAvailable(oipSgaInfo);
    lblSGANote->setText(info ? QString() : OracleInfoPartNote(oipSgaInfo));
    lblSGANote->setVisible(!info);
    if (info) {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TDDQuerySGA::Class());
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(lvwSGA, {FieldText(*ds, "NAME"), GroupedBytes(FieldText(*ds, "BYTES")),
                                    FieldText(*ds, "RESIZEABLE")});
        }
    }
    vstPool->clear();
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TDDQuerySGAStats::Class());
        QList<QStringList> rows;
        for (; !ds->Eof(); ds->Next()) {
            rows.append({FieldText(*ds, "POOL"), FieldText(*ds, "NAME"),
                         QString::number(qint64(std::llround(FieldValue(*ds, "BYTES").toDouble())))});
        }
        for (const TSgaPool &pool : GroupSgaPools(rows)) {
            auto *node = new QTreeWidgetItem(vstPool, SgaNodeTexts(pool.Name, pool.Bytes, 0, false));
            for (int c = 1; c <= 3; ++c) {
                node->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            }
            for (const TSgaPart &part : pool.Parts) {
                auto *child =
                    new QTreeWidgetItem(node, SgaNodeTexts(part.Name, part.Bytes, pool.Bytes, true));
                for (int c = 1; c <= 3; ++c) {
                    child->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
                }
            }
        }
    }
    const bool advice = PartAvailable(oipSgaTargetAdvice);
    lblSGATargetNote->setText(advice ? QString() : OracleInfoPartNote(oipSgaTargetAdvice));
    lblSGATargetNote->setVisible(!advice);
    grdSGATargetAdvice->FreeDataset();
    if (advice) {
        OpenAdvice(grdSGATargetAdvice, TSQLQuerySGATargetAdvice::Class(),
                   {{"SGA_SIZE", "Target (M)"},
                    {"SGA_SIZE_FACTOR", "Factor"},
                    {"ESTD_DB_TIME", "Db time"},
                    {"ESTD_DB_TIME_FACTOR", "DB time factor"},
                    {"ESTD_PHYSICAL_READS", "Est. physical reads"}});
    }
}

void TfrePanelOracleInfo::LoadPGA()
{
    lvwPGA->clear();
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(),
                                   TDDQueryPGAStatistics::Class());
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(lvwPGA, {FieldText(*ds, "NAME"), GroupedBytes(FieldText(*ds, "VALUE")),
                                    FieldText(*ds, "UNIT")});
        }
    }
    OpenAdvice(grdPGATargetAdvice, TSQLQueryPGATargetAdvice::Class(),
               {{"PGA_TARGET_FOR_ESTIMATE", "Target (M)"},
                {"PGA_TARGET_FACTOR", "Factor"},
                {"ADVICE_STATUS", "Status"},
                {"BYTES_PROCESSED", "Est. bytes processed"},
                {"ESTD_EXTRA_BYTES_RW", "Est. extra bytes R/W"},
                {"ESTD_PGA_CACHE_HIT_PERCENTAGE", "Est. cache hit %"},
                {"ESTD_OVERALLOC_COUNT", "Est. overalloc. count"}});
}

void TfrePanelOracleInfo::LoadSource()
{
    svrSource->SetConnection(ConnID());
    svrSource->SetSource(QString(), QString(), 0);
    svrSource->SetSource(QStringLiteral("CreateDB"),
                         BrowserGenerateScript(ConnID(),
                                               TScriptGeneratorClass::TScriptDatabaseGenerator,
                                               QString(), QStringLiteral("dummy"),
                                               QStringLiteral("dummy")),
                         0);
}

void TfrePanelOracleInfo::UpdateActions()
{
    if (IsDestroying()) {
        return;
    }
    acSaveParameters->setEnabled(pclParameters->currentIndex() == ppPFile);
    const int row = sgdDataFiles->currentRow();
    const QTableWidgetItem *file = row >= 0 && !sgdDataFiles->selectedItems().isEmpty()
                                       ? sgdDataFiles->item(row, dfcFileName)
                                       : nullptr;
    acAlterDatafile->setEnabled(file && !file->text().isEmpty());
}

void TfrePanelOracleInfo::SaveParameters()
{
    QFileDialog dialog(this, QStringLiteral("Save parameters to pfile"));
    dialog.setObjectName(QStringLiteral("sdgParameters"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("ora"));
    dialog.setNameFilters(
        {QStringLiteral("Oracle init files (*.ora)"), QStringLiteral("All files (*)")});
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString fileName = dialog.selectedFiles().constFirst();
    const bool defaults =
        Dialogs()->MessageDlg(QStringLiteral("Do you want to include parameters that have default values?"),
                              mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                              false) == QMessageBox::Yes;
    QList<TParameterFileRow> rows;
    for (int i = 0; i < lvwPFile->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvwPFile->topLevelItem(i);
        rows.append({item->text(0), item->text(2), item->text(3), item->text(6)});
    }
    WriteParameterFile(fileName, ParameterFileBytes(rows, defaults));
}

void TfrePanelOracleInfo::RefreshDataFiles()
{
    LoadDataFiles();
    FLoaded[mpDataFiles] = true;
}

void TfrePanelOracleInfo::AlterDatafile()
{
    const int row = sgdDataFiles->currentRow();
    const QTableWidgetItem *file = row >= 0 ? sgdDataFiles->item(row, dfcFileName) : nullptr;
    if (!file || file->text().isEmpty()) {
        return;
    }
    if (BrowserRunToolDialog(
            std::make_unique<TfrmToolDatafileResize>(this, ConnID(), QString(), file->text()))) {
        RefreshDataFiles();
    }
}

void TfrePanelOracleInfo::RefreshSGA()
{
    LoadSGA();
    FLoaded[mpSGA] = true;
}

void TfrePanelOracleInfo::FlushSharedPool()
{
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), QString(), QString(), TSQLCommandFlushSharedPool::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            QStringLiteral("Do you want to flush the shared pool?"))) {
        RefreshSGA();
    }
}

void TfrePanelOracleInfo::RunHealthCheck()
{
    lvwHealth->clear();
    auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(),
                               TDDQueryExtentsTooSmall::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvwHealth,
                       {FieldText(*ds, "TABLESPACE_NAME"), FieldText(*ds, "SEGMENT_TYPE"),
                        FieldText(*ds, "OWNER"), FieldText(*ds, "SEGMENT_NAME"),
                        FieldText(*ds, "REQUIRED_AVAIL"), FieldText(*ds, "MAX_AVAIL")});
    }
    if (lvwHealth->topLevelItemCount() == 0) {
        Dialogs()->MessageDlg(
            QStringLiteral("Nothing found: all tables can allocate their next extent."),
            mtInformation, QMessageBox::Ok, false);
    }
}

void TfrePanelOracleInfo::DescribeHealthRow()
{
    const QTreeWidgetItem *item = lvwHealth->currentItem();
    if (!item) {
        return;
    }
    BrowserDescribe(this, ConnID(), QString(), item->text(0), ootTablespace);
}

void RegisterOracleInfoPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelOracleInfo>());
}
