/*
 * Edits the language setting and the paths of the Oracle command line tools, one text box for
 * each. A single table describes the boxes: the constructor builds the rows from it, and
 * AutoDetect walks it again to fill in the programs it finds. Detection and browsing change only
 * the text boxes, and the config receives the values when SaveSettings runs.
 */
#include "workspace/SettingsOracleTools.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "dac/OraHomes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Describes one row of the page. The pointer to member lets the table name the field to set or
// read without having a page object.
struct TSettingsToolBox {
    QLineEdit *TfreSettingsOracleTools::*Edit;
    const char *Name;
    const char *Caption;
    const char *File; // the program's file name on this platform; none for the language
};

// The order here is the order of the rows on screen. A new entry also needs a line in both
// LoadSettings and SaveSettings, which name the fields one by one.
const TSettingsToolBox SettingsToolBoxes[] = {
    {&TfreSettingsOracleTools::edtNLSLanguage, "edtNLSLanguage", "NLS language for tools", nullptr},
    {&TfreSettingsOracleTools::edtExpDpPath, "edtExpDpPath",
     "Path to data pump export utility (expdp)", "expdp"},
    {&TfreSettingsOracleTools::edtImpDpPath, "edtImpDpPath",
     "Path to data pump import utility (impdp)", "impdp"},
    {&TfreSettingsOracleTools::edtLoadJavaPath, "edtLoadJavaPath", "Path to LoadJava utility",
     "loadjava"},
    {&TfreSettingsOracleTools::edtSQLLdrPath, "edtSQLLdrPath", "Path to SQL*Loader utility",
     "sqlldr"},
    {&TfreSettingsOracleTools::edtSQLPlusPath, "edtSQLPlusPath", "Path to SQL*Plus utility",
     "sqlplus"},
    {&TfreSettingsOracleTools::edtTkProfPath, "edtTkProfPath", "Path to TkProf utility", "tkprof"},
};

} // namespace

TfreSettingsOracleTools::TfreSettingsOracleTools(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsOracleTools"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    int row = 0;
    for (const TSettingsToolBox &box : SettingsToolBoxes) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(box.Name));
        // Stores the new box in the page's own field that this table entry points to.
        this->*box.Edit = edit;
        // The caption spans both columns, and the increment moves on to the next row, where the
        // box and its button go. Each entry therefore takes two grid rows.
        grid->addWidget(new QLabel(tr(box.Caption), this), row++, 0, 1, 2);
        grid->addWidget(edit, row, 0);
        // The language entry has no file name and so gets no browse button.
        if (box.File) {
            auto *browse = new QToolButton(this);
            // Skips the three letters "edt" of the box's name: "edtExpDpPath" gives
            // "btnBrowseExpDpPath". Every name in the table must keep a prefix of that length.
            browse->setObjectName(QStringLiteral("btnBrowse") + QString::fromLatin1(box.Name + 3));
            browse->setText(QStringLiteral("..."));
            browse->setToolTip(tr("Select program"));
            // The box pointer is captured by value, so each button keeps its own box after the
            // loop has moved on.
            connect(browse, &QToolButton::clicked, this, [this, edit] { Browse(edit); });
            grid->addWidget(browse, row, 1);
        }
        ++row;
    }
    layout->addLayout(grid);
    btnAutoDetect = new QPushButton(tr("Auto detect"), this);
    btnAutoDetect->setObjectName(QStringLiteral("btnAutoDetect"));
    connect(btnAutoDetect, &QPushButton::clicked, this, [this] { AutoDetect(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAutoDetect);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TfreSettingsOracleTools::LoadSettings()
{
    const TOracleToolsConfig *tools = OracleConfig()->Tools.get();
    edtNLSLanguage->setText(tools->NLSLanguage);
    edtExpDpPath->setText(tools->ExpDpPath);
    edtImpDpPath->setText(tools->ImpDpPath);
    edtLoadJavaPath->setText(tools->LoadJavaPath);
    edtSQLLdrPath->setText(tools->SQLLdrPath);
    edtSQLPlusPath->setText(tools->SQLPlusPath);
    edtTkProfPath->setText(tools->TkProfPath);
}

// Stores the texts as they stand, without checking that a path exists or can be run.
void TfreSettingsOracleTools::SaveSettings()
{
    TOracleToolsConfig *tools = OracleConfig()->Tools.get();
    tools->NLSLanguage = edtNLSLanguage->text();
    tools->ExpDpPath = edtExpDpPath->text();
    tools->ImpDpPath = edtImpDpPath->text();
    tools->LoadJavaPath = edtLoadJavaPath->text();
    tools->SQLLdrPath = edtSQLLdrPath->text();
    tools->SQLPlusPath = edtSQLPlusPath->text();
    tools->TkProfPath = edtTkProfPath->text();
}

// Gives the folders to search for a home. An embedded home has none, an instant client keeps its
// programs directly in its path, and a full client keeps them in "bin" below it.
QStringList TfreSettingsOracleTools::ToolFolders(const TOraHome &Home)
{
    switch (Home.Kind) {
    case hkEmbedded:
        return {};
    case hkInstantClient:
        return {Home.Path};
    case hkClient:
        break;
    }
    return {QDir(Home.Path).filePath(QStringLiteral("bin"))};
}

// Searches one Oracle home for each tool and fills in the boxes of those it finds. A box whose
// tool is not found keeps its text.
void TfreSettingsOracleTools::AutoDetect()
{
    const TOraHomes &homes = TOraHomes::Instance();
    const QString forced = OracleConfig()->Connection->ForceOraHome;
    // A home forced in the connection settings replaces the default one; if it cannot be found,
    // the default is not tried and nothing changes.
    const TOraHome *home = forced.isEmpty() ? homes.DefaultHome() : homes.FindHome(forced);
    if (home == nullptr) {
        return;
    }
    const QStringList folders = ToolFolders(*home);
    for (const TSettingsToolBox &box : SettingsToolBoxes) {
        if (box.File == nullptr) {
            continue;
        }
        for (const QString &folder : folders) {
            const QFileInfo file(QDir(folder).filePath(QString::fromLatin1(box.File)));
            // The file must be a regular one that the current user may execute, so a folder of the
            // same name is passed over. The first folder with a match wins.
            if (file.isFile() && file.isExecutable()) {
                (this->*box.Edit)->setText(QDir::toNativeSeparators(file.absoluteFilePath()));
                break;
            }
        }
    }
}

// Lets the user pick a file for the given box and leaves its text alone when the dialog is
// cancelled.
void TfreSettingsOracleTools::Browse(QLineEdit *Edit)
{
    QFileDialog dialog(this, tr("Select program"), Edit->text());
    dialog.setObjectName(QStringLiteral("odgSelectProgram"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(tr("All files (*)"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Preselects the current path; an empty box has nothing to preselect.
    if (!Edit->text().isEmpty()) {
        dialog.selectFile(Edit->text());
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // Qt returns paths with forward slashes, so the path is converted to the platform's own
        // form, as AutoDetect does.
        Edit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    }
}
