#include "browser/LogMinerWindow.h"

#include "browser/BrowserFamily.h"
#include "core/DialogManager.h"
#include "core/ModuleManager.h"
#include "core/TextUtils.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/DynViewQueries.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "results/ResultGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace
{

// A combo box that says when its list is about to drop down.
class TDropDownComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;

    void showPopup() override
    {
        if (OnDropDown) {
            OnDropDown();
        }
        QComboBox::showPopup();
    }
};

} // namespace

QChar LogMinerPathSeparator(const QString &PlatformName)
{
    return PlatformName.contains(QLatin1String("Windows"), Qt::CaseInsensitive) ? QLatin1Char('\\')
                                                                                : QLatin1Char('/');
}

QString LogMinerDictionaryFile(const QString &Folder, const QString &FileName,
                               const QString &PlatformName)
{
    const QChar separator = LogMinerPathSeparator(PlatformName);
    // Windows reads "/" as a separator as well.
    const bool ends = Folder.endsWith(separator) ||
                      (separator == QLatin1Char('\\') && Folder.endsWith(QLatin1Char('/')));
    return ends ? Folder + FileName : Folder + separator + FileName;
}

void LogMinerCheckDictionaryInputs(const QString &FileName, const QString &Folder)
{
    if (FileName.isEmpty()) {
        throw std::runtime_error("Specify a name for the dictionary file first!");
    }
    if (Folder.isEmpty()) {
        throw std::runtime_error("Specify the path name for the dictionary file first!");
    }
}

QStringList LogMinerSplitFolders(const QString &Value)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    const auto flush = [&] {
        if (!current.isEmpty()) {
            parts.append(current);
        }
        current.clear();
    };
    for (const QChar c : Value) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char(',') || c.isSpace())) {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return parts;
}

int LogMinerOptions(bool ColumnMap, bool SkipCorrupt)
{
    return (ColumnMap ? 16 : 0) + (SkipCorrupt ? 32 : 0);
}

double LogMinerScn(const QString &Text)
{
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(Text).toStdString());
    }
    return value;
}

QDateTime LogMinerMoment(const QDate &Date, const QTime &Time)
{
    return QDateTime(Date, Time);
}

TfrmLogMinerAddLogFile::TfrmLogMinerAddLogFile(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmLogMinerAddLogFile"));
    setWindowTitle(QStringLiteral("Add logfile"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->addWidget(new QLabel(QStringLiteral("Specify logfile name to add:"), pnlMain));
    auto *combo = new TDropDownComboBox(pnlMain);
    combo->OnDropDown = [this] { BrowserGuarded(this, [this] { cbxLogFileNameDropDown(); }); };
    cbxLogFileName = combo;
    cbxLogFileName->setObjectName(QStringLiteral("cbxLogFileName"));
    cbxLogFileName->setEditable(true);
    cbxLogFileName->setMinimumWidth(380);
    layout->addWidget(cbxLogFileName);
}

void TfrmLogMinerAddLogFile::cbxLogFileNameDropDown()
{
    if (cbxLogFileName->count() > 0) {
        return;
    }
    const QString typed = cbxLogFileName->currentText();
    auto ds = BrowserOpenQuery(this, FConnID, QString(), QString(),
                               TDDQueryArchiveDestinations::Class());
    for (; !ds->Eof(); ds->Next()) {
        cbxLogFileName->addItem(BrowserFieldText(*ds, QStringLiteral("DESTINATION")));
    }
    cbxLogFileName->setEditText(typed);
}

TfrePanelLogMiner::TfrePanelLogMiner(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelLogMiner"));
    auto *layout = BrowserFlatLayout(this);
    pclMain = new QTabWidget(this);
    pclMain->setObjectName(QStringLiteral("pclMain"));
    layout->addWidget(pclMain);

    auto *parameters = BrowserNewPage(QStringLiteral("tsParameters"));
    auto *pv = new QVBoxLayout(parameters);
    auto *files = new QGroupBox(QStringLiteral("Logfiles to examine:"), parameters);
    auto *fv = new QHBoxLayout(files);
    lvwLogFiles = BrowserMakeList(
        files, QStringLiteral("lvwLogFiles"),
        {QStringLiteral("Filename"), QStringLiteral("Low time"), QStringLiteral("High time"),
         QStringLiteral("DB name"), QStringLiteral("Low SCN"), QStringLiteral("Next SCN"),
         QStringLiteral("Info")},
        {260, 130, 130, 70, 80, 80, 120}, {4, 5});
    fv->addWidget(lvwLogFiles, 1);
    auto *buttons = new QVBoxLayout;
    const auto button = [&](QWidget *Parent, const char *Name, const QString &Caption) {
        auto *b = new QPushButton(Caption, Parent);
        b->setObjectName(QString::fromLatin1(Name));
        return b;
    };
    btnAddLogFile = button(files, "btnAddLogFile", QStringLiteral("&Add"));
    btnDeleteLogFile = button(files, "btnDeleteLogFile", QStringLiteral("&Delete"));
    btnClearAllLogfiles = button(files, "btnClearAllLogfiles", QStringLiteral("&Clear all"));
    for (QPushButton *b : {btnAddLogFile, btnDeleteLogFile, btnClearAllLogfiles}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    fv->addLayout(buttons);
    pv->addWidget(files, 1);

    auto *dictionary = new QGroupBox(QStringLiteral("Specify data dictionary file"), parameters);
    auto *df = new QFormLayout(dictionary);
    edtDDFile = new QLineEdit(dictionary);
    edtDDFile->setObjectName(QStringLiteral("edtDDFile"));
    df->addRow(QStringLiteral("File name"), edtDDFile);
    auto *directory = new TDropDownComboBox(dictionary);
    directory->OnDropDown = [this] { Guarded([this] { cbxDDDirectoryDropDown(); }); };
    cbxDDDirectory = directory;
    cbxDDDirectory->setObjectName(QStringLiteral("cbxDDDirectory"));
    cbxDDDirectory->setEditable(true);
    cbxDDDirectory->setToolTip(
        QStringLiteral("The dictionary file path should be in the UTL_FILE_DIR setting in INIT.ORA"));
    df->addRow(QStringLiteral("Directory"), cbxDDDirectory);
    btnBuildDD = button(dictionary, "btnBuildDD", QStringLiteral("&Build"));
    df->addRow(QString(), btnBuildDD);
    pv->addWidget(dictionary);

    auto *miner = new QGroupBox(QStringLiteral("Log miner parameters"), parameters);
    auto *mf = new QFormLayout(miner);
    edtStartSCN = new QLineEdit(QStringLiteral("0"), miner);
    edtStartSCN->setObjectName(QStringLiteral("edtStartSCN"));
    edtEndSCN = new QLineEdit(QStringLiteral("0"), miner);
    edtEndSCN->setObjectName(QStringLiteral("edtEndSCN"));
    mf->addRow(QStringLiteral("Start SCN"), edtStartSCN);
    mf->addRow(QStringLiteral("End SCN"), edtEndSCN);
    const auto moment = [&](const char *DateName, const char *TimeName, const QDate &Date,
                            QDateEdit *&DateEdit, QTimeEdit *&TimeEdit, const QString &Caption) {
        auto *row = new QHBoxLayout;
        DateEdit = new QDateEdit(Date, miner);
        DateEdit->setObjectName(QString::fromLatin1(DateName));
        DateEdit->setCalendarPopup(true);
        DateEdit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        TimeEdit = new QTimeEdit(QTime(0, 0, 0), miner);
        TimeEdit->setObjectName(QString::fromLatin1(TimeName));
        TimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        row->addWidget(DateEdit);
        row->addWidget(TimeEdit);
        row->addStretch(1);
        mf->addRow(Caption, row);
    };
    moment("dtpStartDate", "dtpStartTime", QDate(1988, 1, 1), dtpStartDate, dtpStartTime,
           QStringLiteral("Start time"));
    moment("dtpEndDate", "dtpEndTime", QDate(2988, 1, 1), dtpEndDate, dtpEndTime,
           QStringLiteral("End time"));
    chkColumnMap = new QCheckBox(QStringLiteral("Use the column map specified in logmnr.opt file"), miner);
    chkColumnMap->setObjectName(QStringLiteral("chkColumnMap"));
    chkSkipCorrupt =
        new QCheckBox(QStringLiteral("Skip corrupt redo blocks and continue processing"), miner);
    chkSkipCorrupt->setObjectName(QStringLiteral("chkSkipCorrupt"));
    mf->addRow(QString(), chkColumnMap);
    mf->addRow(QString(), chkSkipCorrupt);
    btnStart = button(miner, "btnStart", QStringLiteral("&Start Log miner"));
    mf->addRow(QString(), btnStart);
    pv->addWidget(miner);
    pclMain->addTab(parameters, QStringLiteral("Parameters"));

    auto *archive = BrowserNewPage(QStringLiteral("tsArchiveLog"));
    grdMiner = BrowserFillPage(archive, new TfreBrowserGrid(archive));
    grdMiner->setObjectName(QStringLiteral("dseMiner"));
    pclMain->addTab(archive, QStringLiteral("Archive redo log"));
    pclMain->setCurrentIndex(0);

    connect(btnAddLogFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnAddLogFileClick(); }); });
    connect(btnDeleteLogFile, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnDeleteLogFileClick(); }); });
    connect(btnClearAllLogfiles, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnClearAllLogfilesClick(); }); });
    connect(btnBuildDD, &QPushButton::clicked, this, [this] { Guarded([this] { btnBuildDDClick(); }); });
    connect(btnStart, &QPushButton::clicked, this, [this] { Guarded([this] { btnStartClick(); }); });
    StyleComponents();
}

TfrePanelLogMiner::~TfrePanelLogMiner()
{
    SetDestroying();
    try {
        EndLogMiner();
    } catch (...) {
        // The connection may be gone already; the server ends the session with it.
    }
    grdMiner->FreeDataset();
}

void TfrePanelLogMiner::Guarded(const std::function<void()> &Body)
{
    if (IsDestroying()) {
        return;
    }
    BrowserGuarded(this, Body);
}

void TfrePanelLogMiner::SetConnection(TConnID Value)
{
    if (Value != ConnID()) {
        // The mining session belongs to the old connection's server session.
        Guarded([this] { EndLogMiner(); });
    }
    TfreBasicConnectedModulePanel::SetConnection(Value);
    FDirectoriesRead = false;
    cbxDDDirectory->clear();
    grdMiner->FreeDataset();
    if (Value > 0) {
        Guarded([this] { LoadLogFiles(); });
    } else {
        lvwLogFiles->clear();
    }
}

void TfrePanelLogMiner::CallPackage(const QString &Package, const QString &Procedure,
                                    const QList<QPair<QString, QVariant>> &Params)
{
    std::unique_ptr<TBrenvoPackage> package(
        TOracleManager::Instance()->PreparePackage(ConnID(), nullptr, Package));
    package->ExecProcEx(Procedure, Params);
}

void TfrePanelLogMiner::LoadLogFiles()
{
    lvwLogFiles->setUpdatesEnabled(false);
    lvwLogFiles->clear();
    try {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(),
                                   TDDQueryArchiveLogFiles::Class());
        for (; !ds->Eof(); ds->Next()) {
            const auto time = [&](const char *Name) {
                TOraField *f = ds->FindField(QString::fromLatin1(Name));
                return f && !f->IsNull() ? FormatFieldDateTime(f->AsVariant()) : QString();
            };
            BrowserAddLine(lvwLogFiles, {BrowserFieldText(*ds, QStringLiteral("FILENAME")),
                                         time("LOW_TIME"), time("HIGH_TIME"),
                                         BrowserFieldText(*ds, QStringLiteral("DB_NAME")),
                                         BrowserFieldText(*ds, QStringLiteral("LOW_SCN")),
                                         BrowserFieldText(*ds, QStringLiteral("NEXT_SCN")),
                                         BrowserFieldText(*ds, QStringLiteral("INFO"))});
        }
    } catch (...) {
        lvwLogFiles->setUpdatesEnabled(true);
        throw;
    }
    lvwLogFiles->setUpdatesEnabled(true);
}

void TfrePanelLogMiner::EndLogMiner()
{
    if (!FStarted) {
        return;
    }
    // The window no longer counts the session as its own, also when the call fails.
    FStarted = false;
    CallPackage(QStringLiteral("dbms_logmnr"), QStringLiteral("end_logmnr"), {});
}

void TfrePanelLogMiner::btnAddLogFileClick()
{
    TfrmLogMinerAddLogFile dialog(this);
    dialog.FConnID = ConnID();
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    CallPackage(QStringLiteral("dbms_logmnr"), QStringLiteral("add_logfile"),
                {{QStringLiteral("LogFileName"), dialog.cbxLogFileName->currentText()},
                 {QStringLiteral("options"), 3}});
    LoadLogFiles();
}

void TfrePanelLogMiner::btnDeleteLogFileClick()
{
    const QTreeWidgetItem *item = lvwLogFiles->currentItem();
    if (!item) {
        return;
    }
    CallPackage(QStringLiteral("dbms_logmnr"), QStringLiteral("add_logfile"),
                {{QStringLiteral("LogFileName"), item->text(0)}, {QStringLiteral("options"), 2}});
    LoadLogFiles();
}

void TfrePanelLogMiner::btnClearAllLogfilesClick()
{
    // A new list ends the server's mining session: ending it again later would fail.
    FStarted = false;
    CallPackage(QStringLiteral("dbms_logmnr"), QStringLiteral("add_logfile"),
                {{QStringLiteral("LogFileName"), QString()}, {QStringLiteral("options"), 1}});
    LoadLogFiles();
}

void TfrePanelLogMiner::btnBuildDDClick()
{
    LogMinerCheckDictionaryInputs(edtDDFile->text(), cbxDDDirectory->currentText());
    CallPackage(QStringLiteral("dbms_logmnr_d"), QStringLiteral("build"),
                {{QStringLiteral("dictionary_filename"), edtDDFile->text()},
                 {QStringLiteral("dictionary_location"), cbxDDDirectory->currentText()}});
}

void TfrePanelLogMiner::cbxDDDirectoryDropDown()
{
    if (FDirectoriesRead || cbxDDDirectory->count() > 0) {
        return;
    }
    FDirectoriesRead = true;
    const QString typed = cbxDDDirectory->currentText();
    auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(), TSQLQueryParameters::Class(),
                               {QStringLiteral("UTL_FILE_DIR")});
    if (!ds->Eof()) {
        cbxDDDirectory->addItems(LogMinerSplitFolders(BrowserFieldText(*ds, QStringLiteral("VALUE"))));
    }
    cbxDDDirectory->setEditText(typed);
}

QString TfrePanelLogMiner::DictionaryFolder(const QString &Typed)
{
    // Build takes a directory object's name where it takes a folder; Start needs the file's
    // full path, so a name of a directory object the session can see stands for its folder.
    static const QRegularExpression objectName(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9_$#]*$)"));
    if (!objectName.match(Typed.trimmed()).hasMatch()) {
        return Typed;
    }
    std::unique_ptr<TBrenvoDataset> ds(TOracleManager::Instance()->OpenQuery(
        ConnID(), nullptr,
        QStringLiteral("select directory_path from all_directories where directory_name = ") +
            QuoteSQLLiteral(Typed.trimmed().toUpper())));
    return ds->Eof() ? Typed : ds->Fields(0).AsString();
}

QString TfrePanelLogMiner::PlatformName()
{
    TOracleManager *manager = TOracleManager::Instance();
    // Servers before 10.1 name no platform; their port string does.
    const bool named = manager->ServerVersionAtLeast(ConnID(), 10, 1);
    std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(
        ConnID(), nullptr,
        named ? QStringLiteral("select platform_name from v$database")
              : QStringLiteral("select dbms_utility.port_string from dual")));
    const QString name = ds->Eof() ? QString() : ds->Fields(0).AsString();
    return !named && name.contains(QLatin1String("WIN"), Qt::CaseInsensitive)
               ? QStringLiteral("Windows")
               : name;
}

void TfrePanelLogMiner::btnStartClick()
{
    // Every input is checked before anything runs on the server.
    const double startScn = LogMinerScn(edtStartSCN->text());
    const double endScn = LogMinerScn(edtEndSCN->text());
    const bool withDictionary = !edtDDFile->text().isEmpty();
    if (withDictionary) {
        LogMinerCheckDictionaryInputs(edtDDFile->text(), cbxDDDirectory->currentText());
    }
    // A session started here is not ended first: ending it empties the server's list of log
    // files, and a new start over the same list replaces the running session.
    const QString dictionary =
        withDictionary ? LogMinerDictionaryFile(DictionaryFolder(cbxDDDirectory->currentText()),
                                                edtDDFile->text(), PlatformName())
                       : QString();
    CallPackage(QStringLiteral("dbms_logmnr"), QStringLiteral("start_logmnr"),
                {{QStringLiteral("startScn"), startScn},
                 {QStringLiteral("endScn"), endScn},
                 {QStringLiteral("startTime"), LogMinerMoment(dtpStartDate->date(), dtpStartTime->time())},
                 {QStringLiteral("endTime"), LogMinerMoment(dtpEndDate->date(), dtpEndTime->time())},
                 {QStringLiteral("DictFileName"), dictionary},
                 {QStringLiteral("Options"),
                  LogMinerOptions(chkColumnMap->isChecked(), chkSkipCorrupt->isChecked())}});
    FStarted = true;
    pclMain->setCurrentIndex(1);
    grdMiner->FreeDataset();
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID(), QString(), QString(), TSQLQueryLogMinerOutput::Class(),
                                    sql);
    grdMiner->SetDataset(TOracleManager::Instance()->OpenQuery(ConnID(), grdMiner, sql));
}

void RegisterLogMinerPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelLogMiner>());
}
