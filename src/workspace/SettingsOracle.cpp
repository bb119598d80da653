/*
 * Edits the Oracle session and login options held in the Oracle config, and offers a link that
 * opens the plan table script. LoadSettings fits stored values to what the widgets can show, and
 * SaveSettings checks the plan table name before it changes anything in the config. The script's
 * path is looked up afresh at each use, and a process-wide override takes precedence over the
 * lookup.
 */
#include "workspace/SettingsOracle.h"

#include "browser/SourceViewerWindow.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/ModulePanelManager.h"
#include "oracle/QueryFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Holds the override in a function-local static and hands out a reference, so the setter assigns
// through the call. An empty string means that no override is set.
QString &PlanTableScriptOverride()
{
    static QString name;
    return name;
}

// The hint texts as the list shows and stores them; the first item stands for no hint.
const char *const SettingsOptimizerHints[] = {"default", "/*+CHOOSE */", "/*+RULE */",
                                              "/*+FIRST_ROWS*/", "/*+ALL_ROWS*/ "};

// Only creates and names the box; the caller must add it to a layout.
QCheckBox *SettingsOracleCheck(QWidget *parent, const QString &caption, const char *name)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TfreSettingsOracle::TfreSettingsOracle(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsOracle"));
    auto *layout = new QVBoxLayout(this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Optimize mode for DDL queries"), this), 0, 0);
    cbbDDQueryOptimizer = new QComboBox(this);
    cbbDDQueryOptimizer->setObjectName(QStringLiteral("cbbDDQueryOptimizer"));
    // The hints are shown untranslated because the item text itself is what gets stored.
    for (const char *hint : SettingsOptimizerHints) {
        cbbDDQueryOptimizer->addItem(QString::fromLatin1(hint));
    }
    grid->addWidget(cbbDDQueryOptimizer, 0, 1);
    grid->addWidget(new QLabel(tr("Table for explain plan"), this), 1, 0);
    edtExplainPlanTable = new QLineEdit(this);
    edtExplainPlanTable->setObjectName(QStringLiteral("edtExplainPlanTable"));
    grid->addWidget(edtExplainPlanTable, 1, 1);
    // The link target is only a marker: the handler ignores it and always shows the script. The
    // caption is escaped because the label text is read as HTML.
    lblPlanTableScript =
        new QLabel(QStringLiteral("<a href=\"script\">%1</a>")
                       .arg(tr("Script to create default Brenvo plan table").toHtmlEscaped()),
                   this);
    lblPlanTableScript->setObjectName(QStringLiteral("lblPlanTableScript"));
    // These flags make the label report a click through linkActivated, and the keyboard flag lets
    // the link be reached without a mouse.
    lblPlanTableScript->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                                Qt::LinksAccessibleByKeyboard);
    connect(lblPlanTableScript, &QLabel::linkActivated, this, [this] { ShowPlanTableScript(); });
    grid->addWidget(lblPlanTableScript, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    chkUseDBAViews =
        SettingsOracleCheck(this, tr("Use DBA views whenever possible"), "chkUseDBAViews");
    chkConvertEOL =
        SettingsOracleCheck(this, tr("Convert EOL characters when reading data"), "chkConvertEOL");
    chkCheckForRunningTransactions =
        SettingsOracleCheck(this, tr("Check for running transactions on end connection"),
                            "chkCheckForRunningTransactions");
    for (QCheckBox *box : {chkUseDBAViews, chkConvertEOL, chkCheckForRunningTransactions}) {
        layout->addWidget(box);
    }
    auto *progress = new QHBoxLayout;
    progress->addWidget(new QLabel(tr("Display query progress dialog after"), this));
    spnQueryProgressDelay = new QSpinBox(this);
    spnQueryProgressDelay->setObjectName(QStringLiteral("spnQueryProgressDelay"));
    // The upper limit is repeated in LoadSettings, so the two must be changed together.
    spnQueryProgressDelay->setRange(0, 32767);
    progress->addWidget(spnQueryProgressDelay);
    progress->addWidget(new QLabel(tr("seconds"), this));
    progress->addStretch(1);
    layout->addLayout(progress);

    auto *login = new QGroupBox(tr("Login options"), this);
    login->setObjectName(QStringLiteral("grpLoginOptions"));
    auto *loginLayout = new QVBoxLayout(login);
    chkRememberPasswords = SettingsOracleCheck(login, tr("Remember passwords for login history"),
                                               "chkRememberPasswords");
    chkAssumeUserNameAsPassword = SettingsOracleCheck(
        login, tr("Assume password equals username, when no password is specified"),
        "chkAssumeUserNameAsPassword");
    chkCaseSensitivePassword =
        SettingsOracleCheck(login, tr("Password is case sensitive"), "chkCaseSensitivePassword");
    chkClearConnectionColorOnChange =
        SettingsOracleCheck(login, tr("Clear connection color when changing connection properties"),
                            "chkClearConnectionColorOnChange");
    for (QCheckBox *box : {chkRememberPasswords, chkAssumeUserNameAsPassword,
                           chkCaseSensitivePassword, chkClearConnectionColorOnChange}) {
        loginLayout->addWidget(box);
    }
    auto *expiry = new QHBoxLayout;
    chkWarnPasswordExpiration = SettingsOracleCheck(login, tr("Warn for password expiration in"),
                                                    "chkWarnPasswordExpiration");
    spnWarnPasswordExpirationDays = new QSpinBox(login);
    spnWarnPasswordExpirationDays->setObjectName(QStringLiteral("spnWarnPasswordExpirationDays"));
    spnWarnPasswordExpirationDays->setRange(0, 9999);
    expiry->addWidget(chkWarnPasswordExpiration);
    expiry->addWidget(spnWarnPasswordExpirationDays);
    expiry->addWidget(new QLabel(tr("days"), login));
    expiry->addStretch(1);
    loginLayout->addLayout(expiry);
    layout->addWidget(login);
    layout->addStretch(1);
}

// Copies the config into the widgets and adjusts values that a widget cannot hold, so a later save
// may write an adjusted value back.
void TfreSettingsOracle::LoadSettings()
{
    const TOracleConfig *config = OracleConfig();
    // The match is exact, so blanks inside and at the end of a hint count, as in the last list
    // item.
    const int hint = cbbDDQueryOptimizer->findText(config->DDQueryOptimizer, Qt::MatchExactly);
    // findText gives -1 when nothing matches, for example for the empty text that stands for no
    // hint. That case and index 0 both show the first item, "default".
    cbbDDQueryOptimizer->setCurrentIndex(hint > 0 ? hint : 0);
    edtExplainPlanTable->setText(config->PlanTableName);
    chkUseDBAViews->setChecked(config->UseDBAViews);
    chkConvertEOL->setChecked(config->ConvertEOL);
    chkCheckForRunningTransactions->setChecked(config->CheckForRunningTransactions);
    // The limit is applied while the value is still unsigned, because a very large number cast to
    // int first could turn negative and show as 0. A stored 40000 shows as 32767.
    spnQueryProgressDelay->setValue(int(qMin<quint32>(config->QueryProgressDelay, 32767)));
    chkRememberPasswords->setChecked(config->RememberPasswords);
    chkAssumeUserNameAsPassword->setChecked(config->AssumeUserNameAsPassword);
    chkCaseSensitivePassword->setChecked(config->CaseSensitivePassword);
    chkClearConnectionColorOnChange->setChecked(config->ClearConnectionColorOnChange);
    chkWarnPasswordExpiration->setChecked(config->WarnPasswordExpiration);
    // The spin box takes whole days, so a stored 2.5 shows as 3. Results outside 0 to 9999 are
    // then clamped by the box's range.
    spnWarnPasswordExpirationDays->setValue(int(std::lround(config->WarnPasswordExpirationDays)));
}

// Either saves all the fields or, when the plan table name is refused, throws before the config
// has been touched.
void TfreSettingsOracle::SaveSettings()
{
    const QString planTable = edtExplainPlanTable->text();
    try {
        // Called only for its check: the result is dropped and the text is stored just as it was
        // typed.
        TypedOracleName(planTable);
    } catch (const EOracleNameError &e) {
        // Puts the cursor in the faulty field before the error leaves the page, then rethrows it
        // as the error type of settings pages.
        edtExplainPlanTable->setFocus();
        throw ESettingsPageError(e.Message());
    }
    TOracleConfig *config = OracleConfig();
    // The first item is saved as an empty string and not as the word "default", which mirrors how
    // LoadSettings treats an empty text.
    config->DDQueryOptimizer =
        cbbDDQueryOptimizer->currentIndex() > 0 ? cbbDDQueryOptimizer->currentText() : QString();
    config->PlanTableName = planTable;
    config->UseDBAViews = chkUseDBAViews->isChecked();
    config->ConvertEOL = chkConvertEOL->isChecked();
    config->CheckForRunningTransactions = chkCheckForRunningTransactions->isChecked();
    config->QueryProgressDelay = quint32(spnQueryProgressDelay->value());
    config->RememberPasswords = chkRememberPasswords->isChecked();
    config->AssumeUserNameAsPassword = chkAssumeUserNameAsPassword->isChecked();
    config->CaseSensitivePassword = chkCaseSensitivePassword->isChecked();
    config->ClearConnectionColorOnChange = chkClearConnectionColorOnChange->isChecked();
    config->WarnPasswordExpiration = chkWarnPasswordExpiration->isChecked();
    config->WarnPasswordExpirationDays = spnWarnPasswordExpirationDays->value();
}

// Tries the override, then the folder of the program, then the shared data folder. The override is
// returned without checking that the file exists.
QString TfreSettingsOracle::PlanTableScriptFileName()
{
    if (!PlanTableScriptOverride().isEmpty()) {
        return PlanTableScriptOverride();
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = QDir(dir).filePath(QStringLiteral("Scripts/install.sql"));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    // The path goes up one level from the program: with the program in /opt/app/bin it becomes
    // /opt/app/share/brenvo/Scripts/install.sql. cleanPath removes the ".." from the result.
    const QString shared =
        QDir::cleanPath(QDir(dir).filePath(QStringLiteral("../share/brenvo/Scripts/install.sql")));
    // When neither file exists the path beside the program is still returned, so callers have to
    // check for the file themselves.
    return QFileInfo::exists(shared) ? shared : beside;
}

// Stays in force for the whole process and for every page object; passing an empty name brings
// back the normal lookup.
void TfreSettingsOracle::SetPlanTableScriptFileName(const QString &FileName)
{
    PlanTableScriptOverride() = FileName;
}

void TfreSettingsOracle::ShowPlanTableScript()
{
    QFile file(PlanTableScriptFileName());
    // A file that exists but cannot be opened is treated like a missing one, with no message.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString source = QString::fromUtf8(file.readAll());
    // The manager pointer can be null, and then the script is shown without a connection.
    const TConnID conn =
        ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : NoConnection;
    // The viewer is a local object and is destroyed when this method returns, so it is usable only
    // for the duration of ShowSource.
    TfrmSourceViewer viewer(this);
    viewer.ShowSource(conn, source);
}
