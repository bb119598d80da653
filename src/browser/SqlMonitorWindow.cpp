#include "browser/SqlMonitorWindow.h"

#include "browser/SessionManagerTimer.h"
#include "browser/SourceViewerWindow.h"
#include "browser/SqlMonitorLog.h"
#include "core/DialogManager.h"
#include "core/ModuleManager.h"
#include "oracle/OracleManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

TfrePanelSQLMonitor::TfrePanelSQLMonitor(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelSQLMonitor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout();
    lblConnection = new QLabel(QStringLiteral("Connection to monitor"), this);
    lblConnection->setObjectName(QStringLiteral("lblConnection"));
    top->addWidget(lblConnection);
    cbxConnection = new QComboBox(this);
    cbxConnection->setObjectName(QStringLiteral("cbxConnection"));
    cbxConnection->setMinimumWidth(240);
    top->addWidget(cbxConnection);
    top->addStretch(1);
    layout->addLayout(top);

    FModel = new TSQLMonitorListModel(this);
    FFlushTimer = new QTimer(this);
    FFlushTimer->setSingleShot(true);
    FFlushTimer->setInterval(100);
    connect(FFlushTimer, &QTimer::timeout, this, &TfrePanelSQLMonitor::FlushPending);
    lbxSQL = new QListView(this);
    lbxSQL->setObjectName(QStringLiteral("lbxSQL"));
    lbxSQL->setModel(FModel);
    lbxSQL->setUniformItemSizes(true);
    lbxSQL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(lbxSQL, 1);

    auto *bottom = new QHBoxLayout();
    chkSpool = new QCheckBox(QStringLiteral("Spool statements to file"), this);
    chkSpool->setObjectName(QStringLiteral("chkSpool"));
    bottom->addWidget(chkSpool);
    edtSpoolFileName = new QLineEdit(this);
    edtSpoolFileName->setObjectName(QStringLiteral("edtSpoolFileName"));
    bottom->addWidget(edtSpoolFileName, 1);
    sbnBrowseSpoolFile = new QToolButton(this);
    sbnBrowseSpoolFile->setObjectName(QStringLiteral("sbnBrowseSpoolFile"));
    sbnBrowseSpoolFile->setText(QStringLiteral("..."));
    sbnBrowseSpoolFile->setToolTip(QStringLiteral("Browse for filename to spool to"));
    bottom->addWidget(sbnBrowseSpoolFile);
    layout->addLayout(bottom);

    connect(cbxConnection, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) {
            cbxConnectionChange();
        }
    });
    connect(lbxSQL, &QListView::doubleClicked, this, [this] { lbxSQLDblClick(); });
    connect(sbnBrowseSpoolFile, &QToolButton::clicked, this, [this] { sbnBrowseSpoolFileClick(); });
    connect(edtSpoolFileName, &QLineEdit::editingFinished, this,
            [this] { edtSpoolFileNameExit(); });
    StyleComponents();
}

TfrePanelSQLMonitor::~TfrePanelSQLMonitor()
{
    UnRegister();
}

void TfrePanelSQLMonitor::UnRegister()
{
    if (FSQLMonitor) {
        if (TOracleManager *manager = TOracleManager::Instance()) {
            manager->UnRegisterSQLMonitor(FSQLMonitor);
        }
        FSQLMonitor = nullptr;
    }
}

void TfrePanelSQLMonitor::Register(TConnID Value)
{
    UnRegister();
    FMonitoredConnID = Value;
    if (TOracleManager *manager = TOracleManager::Instance()) {
        FSQLMonitor = manager->RegisterSQLMonitor(
            Value, [this](TConnID AConnID, const QStringList &SQL) { ExecuteSQL(AConnID, SQL); });
    }
}

void TfrePanelSQLMonitor::SetConnection(TConnID Value)
{
    TfreBasicConnectedModulePanel::SetConnection(Value);
    UnRegister();
    FFilling = true;
    cbxConnection->clear();
    cbxConnection->addItem(QStringLiteral("All connections"), NoConnection);
    if (TOracleManager *manager = TOracleManager::Instance()) {
        QStringList names;
        QList<TConnID> ids;
        manager->GetConnectionList(names, &ids);
        for (int i = 0; i < names.size() && i < ids.size(); ++i) {
            cbxConnection->addItem(names.at(i), ids.at(i));
        }
    }
    cbxConnection->setCurrentIndex(cbxConnection->findData(Value));
    FFilling = false;
    Register(Value);
}

void TfrePanelSQLMonitor::cbxConnectionChange()
{
    if (cbxConnection->currentIndex() < 0) {
        return;
    }
    Register(cbxConnection->currentData().toInt());
}

void TfrePanelSQLMonitor::ExecuteSQL(TConnID AConnID, const QStringList &SQL)
{
    const QString text = SQLMonitorStatementText(SQL);
    FPending.append({AConnID, text});
    if (FPending.size() > TSQLMonitorListModel::MaxLines) {
        FPending.removeFirst();
    }
    if (!FFlushTimer->isActive()) {
        FFlushTimer->start();
    }
    // Spooling follows the file name alone; the box only shows it.
    const QString fileName = edtSpoolFileName->text();
    if (fileName.isEmpty()) {
        return;
    }
    try {
        TOracleManager *manager = TOracleManager::Instance();
        const QString descriptor = manager ? manager->GetConnDescriptor(AConnID) : QString();
        SQLMonitorAppendToFile(fileName,
                               SQLMonitorSpoolText(TMonitorTimer::Now(), descriptor, text));
    } catch (const std::exception &e) {
        // The statement runs all the same: the notice comes before it.
        Dialogs()->ErrorFmt(QStringLiteral("SQL monitor failed to spool to file:\r%1"),
                            {QString::fromUtf8(e.what())});
    }
}

TSQLMonitorListModel *TfrePanelSQLMonitor::Model()
{
    FlushPending();
    return FModel;
}

void TfrePanelSQLMonitor::FlushPending()
{
    FFlushTimer->stop();
    FModel->InsertBatch(std::exchange(FPending, {}));
}

void TfrePanelSQLMonitor::lbxSQLDblClick()
{
    const QModelIndex current = lbxSQL->currentIndex();
    if (!current.isValid()) {
        return;
    }
    TfrmSourceViewer viewer(this);
    viewer.ShowSource(FModel->ConnID(current.row()), FModel->Text(current.row()));
}

void TfrePanelSQLMonitor::sbnBrowseSpoolFileClick()
{
    QFileDialog dialog(this, QStringLiteral("Spool to file"));
    dialog.setObjectName(QStringLiteral("dlgSpoolFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setNameFilters({QStringLiteral("SQL files (*.sql)"), QStringLiteral("All files (*)")});
    const QString current = edtSpoolFileName->text().trimmed();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString chosen = dialog.selectedFiles().first();
    if (!QFileInfo(QFileInfo(chosen).absolutePath()).isDir()) {
        Dialogs()->Error(QStringLiteral("The folder \"%1\" does not exist.")
                             .arg(QFileInfo(chosen).absolutePath()));
        return;
    }
    edtSpoolFileName->setText(chosen);
    chkSpool->setChecked(true);
}

void TfrePanelSQLMonitor::edtSpoolFileNameExit()
{
    if (edtSpoolFileName->text().trimmed().isEmpty()) {
        chkSpool->setChecked(false);
    }
}

void RegisterSQLMonitorPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelSQLMonitor>());
}
