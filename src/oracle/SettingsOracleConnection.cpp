#include "oracle/SettingsOracleConnection.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/Seams.h"
#include "core/SystemUtils.h"
#include "dac/OraHomes.h"
#include "oracle/ConnectionHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace
{

TfreSettingsOracleConnection::TSetPasswordDialog &SettingsConnPasswordDialog()
{
    static TfreSettingsOracleConnection::TSetPasswordDialog dialog;
    return dialog;
}

const char SettingsConnInstantClientAddress[] =
    "https://www.oracle.com/database/technologies/instant-client.html";

TOracleConnectionConfig *SettingsConnConfig()
{
    return OracleConfig()->Connection.get();
}

QString SettingsConnHomeName(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

} // namespace

void TfreSettingsOracleConnection::SetManagementPasswordDialog(TSetPasswordDialog dialog)
{
    SettingsConnPasswordDialog() = std::move(dialog);
}

TfreSettingsOracleConnection::TfreSettingsOracleConnection(QWidget *owner)
    : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsOracleConnection"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel(tr("Use this Oracle home"), this), row, 0);
    cbxOracleHomeName = new QComboBox(this);
    cbxOracleHomeName->setObjectName(QStringLiteral("cbxOracleHomeName"));
    grid->addWidget(cbxOracleHomeName, row++, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Current:"), this), row, 0);
    lblCurrentHomeName = new QLabel(this);
    lblCurrentHomeName->setObjectName(QStringLiteral("lblCurrentHomeName"));
    grid->addWidget(lblCurrentHomeName, row++, 1, 1, 2);
    chkUseInstantClient = new QCheckBox(tr("Use instant client"), this);
    chkUseInstantClient->setObjectName(QStringLiteral("chkUseInstantClient"));
    grid->addWidget(chkUseInstantClient, row++, 0, 1, 3);
    edtInstantClientPath = new QLineEdit(this);
    edtInstantClientPath->setObjectName(QStringLiteral("edtInstantClientPath"));
    btnInstantClientPath = new QToolButton(this);
    btnInstantClientPath->setObjectName(QStringLiteral("btnInstantClientPath"));
    btnInstantClientPath->setText(QStringLiteral("..."));
    btnInstantClientPath->setToolTip(tr("Browse for instant client path"));
    grid->addWidget(edtInstantClientPath, row, 0, 1, 2);
    grid->addWidget(btnInstantClientPath, row++, 2);
    grid->addWidget(
        new QLabel(tr("Oracle instance client can be downloaded from the Oracle Technology Network"),
                   this),
        row++, 0, 1, 3);
    const QString address = QString::fromLatin1(SettingsConnInstantClientAddress);
    lblDownloadInstantClient =
        new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), this);
    lblDownloadInstantClient->setObjectName(QStringLiteral("lblDownloadInstantClient"));
    lblDownloadInstantClient->setToolTip(address);
    grid->addWidget(lblDownloadInstantClient, row++, 0, 1, 3);
    btnSetManagementPassword = new QPushButton(tr("Set management password"), this);
    btnSetManagementPassword->setObjectName(QStringLiteral("btnSetManagementPassword"));
    grid->addWidget(btnSetManagementPassword, row, 0);
    auto *note = new QLabel(tr("Setting a management password allows you to reveal stored "
                               "passwords in the login screen"),
                            this);
    note->setWordWrap(true);
    grid->addWidget(note, row++, 1, 1, 2);
    btnExportHistory = new QPushButton(tr("Export connection history"), this);
    btnExportHistory->setObjectName(QStringLiteral("btnExportHistory"));
    btnImportHistory = new QPushButton(tr("Import connection history"), this);
    btnImportHistory->setObjectName(QStringLiteral("btnImportHistory"));
    grid->addWidget(btnExportHistory, row, 0);
    grid->addWidget(btnImportHistory, row++, 1);
    grid->setRowStretch(row, 1);

    connect(btnInstantClientPath, &QToolButton::clicked, this, [this] {
        QString folder = edtInstantClientPath->text();
        if (SelectFolder(this, tr("Select Oracle instant client folder"), folder)) {
            edtInstantClientPath->setText(folder);
        }
    });
    connect(lblDownloadInstantClient, &QLabel::linkActivated, this,
            [](const QString &link) { ShellExecuteFile(link, QStringLiteral("open")); });
    connect(btnSetManagementPassword, &QPushButton::clicked, this,
            [this] { SetManagementPasswordClick(); });
    connect(btnExportHistory, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(btnImportHistory, &QPushButton::clicked, this, [this] { ImportClick(); });
    btnSetManagementPassword->setEnabled(bool(SettingsConnPasswordDialog()));
}

void TfreSettingsOracleConnection::LoadSettings()
{
    const TOracleConnectionConfig *config = SettingsConnConfig();
    const TOraHomes &homes = TOraHomes::Instance();
    cbxOracleHomeName->clear();
    cbxOracleHomeName->addItem(tr("Auto detect"));
    for (const TOraHome &home : homes.Homes()) {
        cbxOracleHomeName->addItem(home.Name + QLatin1Char('=') + home.Path);
    }
    const TOraHome *current =
        config->ForceOraHome.isEmpty() ? nullptr : homes.FindHome(config->ForceOraHome);
    if (!current) {
        current = homes.DefaultHome();
    }
    lblCurrentHomeName->setText(current ? current->Name : QString());
    int selected = 0;
    if (!config->ForceOraHome.isEmpty()) {
        for (int i = 1; i < cbxOracleHomeName->count(); ++i) {
            if (SettingsConnHomeName(cbxOracleHomeName->itemText(i)) == config->ForceOraHome) {
                selected = i;
                break;
            }
        }
    }
    cbxOracleHomeName->setCurrentIndex(selected);
    chkUseInstantClient->setChecked(config->UseInstantClient);
    edtInstantClientPath->setText(config->InstantClientFolder);
    FManagementPassword = config->ManagementPassword;
}

void TfreSettingsOracleConnection::SaveSettings()
{
    TOracleConnectionConfig *config = SettingsConnConfig();
    config->ForceOraHome = cbxOracleHomeName->currentIndex() <= 0
                               ? QString()
                               : SettingsConnHomeName(cbxOracleHomeName->currentText());
    config->UseInstantClient = chkUseInstantClient->isChecked();
    config->InstantClientFolder = edtInstantClientPath->text();
    // Kept whole: a password may hold any character.
    config->ManagementPassword = FManagementPassword;
}

void TfreSettingsOracleConnection::SetManagementPasswordClick()
{
    if (!SettingsConnPasswordDialog()) {
        return;
    }
    QString password = FManagementPassword;
    if (SettingsConnPasswordDialog()(this, password)) {
        FManagementPassword = password;
    }
}

void TfreSettingsOracleConnection::ExportConnectionHistory(const QString &FileName)
{
    TdtmConnectionHistory history;
    history.Load();
    history.SaveToFile(FileName);
}

void TfreSettingsOracleConnection::ImportConnectionHistory(const QString &FileName)
{
    TdtmConnectionHistory history;
    // A history that cannot be read is not rewritten: Load and LoadFromFile raise before Save.
    history.Load();
    history.LoadFromFile(FileName);
    history.Save();
}

void TfreSettingsOracleConnection::ExportClick()
{
    QFileDialog dialog(this, tr("Export connection history"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QStringLiteral("oracle_connections.xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    try {
        ExportConnectionHistory(dialog.selectedFiles().constFirst());
    } catch (const std::exception &e) {
        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
    }
}

void TfreSettingsOracleConnection::ImportClick()
{
    QFileDialog dialog(this, tr("Import connection history"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(QStringLiteral("oracle_connections.xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    try {
        ImportConnectionHistory(dialog.selectedFiles().constFirst());
    } catch (const std::exception &e) {
        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
    }
}
