#include "scripting/ScriptExporterWindow.h"

#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/ProgressWindows.h"
#include "core/SystemUtils.h"
#include "core/UnbuiltActions.h"
#include "editors/TabbedEditorPanel.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptExporterCompare.h"
#include "scripting/ScriptGenerator.h"
#include "scripting/SettingsSchemaCompare.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace
{

const char *const SectionCaptions[sesCount] = {
    "Table definitions",       "Index definitions", "Foreign key definitions",
    "Sequence definitions",    "Synonym definitions", "View definitions",
    "Tablespace definitions",  "Schema owner definition", "PL/SQL functions",
    "PL/SQL packages",         "PL/SQL procedures", "Triggers",
    "PL/SQL types"};

QComboBox *NewTargetList(QWidget *Parent, const QString &Name)
{
    auto *list = new QComboBox(Parent);
    list->setObjectName(Name);
    list->addItems({QStringLiteral("File"), QStringLiteral("SQL editor")});
    list->setCurrentIndex(setFile);
    return list;
}

QToolButton *NewButton(QWidget *Parent, const QString &Name, QAction *Action)
{
    auto *button = new QToolButton(Parent);
    button->setObjectName(Name);
    button->setDefaultAction(Action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The progress window as the export run sees it.
class TWindowProgress : public TScriptExportProgress
{
public:
    explicit TWindowProgress(TfrmProgressWindow &Window) : FWindow(Window) {}
    void SetInfo(const QString &Info) override { FWindow.IncProgress(Info); }
    bool Aborted() const override { return FWindow.Aborted(); }

private:
    TfrmProgressWindow &FWindow;
};

void OpenInSQLEditor(TConnID ConnID, const QString &Text, const QString &ProposedName)
{
    auto *module = ModuleManager()->FindModule<TModuleSQLEditor>();
    const TBasicModulePanelClass *panelClass = module ? module->GetPanelClass() : nullptr;
    if (!panelClass || !ModulePanelManager) {
        throw EScriptExportError(QStringLiteral("The SQL editor is not available."));
    }
    auto *editor = qobject_cast<TfrePanelStandardEditor *>(
        ModulePanelManager->CreateConnectedModulePanel(panelClass, module, ConnID));
    if (!editor) {
        throw EScriptExportError(QStringLiteral("The SQL editor is not available."));
    }
    editor->OpenThisSource(Text, ProposedName);
}

} // namespace

TfrePanelScriptExporter::TfrePanelScriptExporter(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelScriptExporter"));
    const auto action = [this](const char *Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    acExport = action("acExport", QStringLiteral("&Export"));
    acOpenFolder = action("acOpenFolder", QStringLiteral("Open folder"));
    acBrowseOutputDir = action("acBrowseOutputDir", QStringLiteral("Browse"));
    acBrowseOutputDir->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    acBrowseOutputDir->setToolTip(QStringLiteral("Browse for directory"));
    acSettings = action("acSettings", QStringLiteral("Settings"));
    connect(acExport, &QAction::triggered, this, [this] { btnExportClick(); });
    connect(acOpenFolder, &QAction::triggered, this, [this] { btnOpenFolderClick(); });
    connect(acBrowseOutputDir, &QAction::triggered, this, [this] { sbnOutputDirClick(); });
    connect(acSettings, &QAction::triggered, this, [this] { btnSettingsClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain);
    tsExports = new QWidget(pcMain);
    tsExports->setObjectName(QStringLiteral("tsExports"));
    pcMain->addTab(tsExports, QStringLiteral("Exports"));

    auto *page = new QVBoxLayout(tsExports);
    auto *form = new QFormLayout;
    cbbSchemaList = new QComboBox(tsExports);
    cbbSchemaList->setObjectName(QStringLiteral("cbbSchemaList"));
    form->addRow(QStringLiteral("Export scripts for this schema"), cbbSchemaList);
    auto *dirRow = new QHBoxLayout;
    edtOutputDir = new QLineEdit(tsExports);
    edtOutputDir->setObjectName(QStringLiteral("edtOutputDir"));
    sbnOutputDir = NewButton(tsExports, QStringLiteral("sbnOutputDir"), acBrowseOutputDir);
    sbnOutputDir->setToolButtonStyle(Qt::ToolButtonIconOnly);
    dirRow->addWidget(edtOutputDir, 1);
    dirRow->addWidget(sbnOutputDir);
    form->addRow(QStringLiteral("Export scripts to this directory"), dirRow);
    edtNamePrefix = new QLineEdit(tsExports);
    edtNamePrefix->setObjectName(QStringLiteral("edtNamePrefix"));
    form->addRow(QStringLiteral("Script name prefix"), edtNamePrefix);
    page->addLayout(form);

    const auto check = [this](const char *Name, const QString &Text, bool Checked) {
        auto *box = new QCheckBox(Text, tsExports);
        box->setObjectName(QString::fromLatin1(Name));
        box->setChecked(Checked);
        return box;
    };
    chkCreateDBSetup = check("chkCreateDBSetup",
                             QStringLiteral("Use DBSetup.sql to define tablespace and user names"), true);
    chkCreateDBCreate = check(
        "chkCreateDBCreate",
        QStringLiteral("Generate DBCreate.sql to call all generated scripts in sequence"), true);
    chkIncludeSpool = check("chkIncludeSpool", QStringLiteral("Spool script output to file"), true);
    chkIncludeScriptRemarks = check(
        "chkIncludeScriptRemarks", QStringLiteral("Include script remarks (for readability)"), true);
    for (QCheckBox *box : {chkCreateDBSetup, chkCreateDBCreate, chkIncludeSpool, chkIncludeScriptRemarks}) {
        page->addWidget(box);
    }
    auto *singleRow = new QHBoxLayout;
    chkExportTarget =
        check("chkExportTarget", QStringLiteral("Use one file for entire database script export"), false);
    edtAllInOneFileName = new QLineEdit(tsExports);
    edtAllInOneFileName->setObjectName(QStringLiteral("edtAllInOneFileName"));
    cbxAllInOneTarget = NewTargetList(tsExports, QStringLiteral("cbxAllInOneTarget"));
    singleRow->addWidget(chkExportTarget);
    singleRow->addWidget(edtAllInOneFileName, 1);
    singleRow->addWidget(cbxAllInOneTarget);
    page->addLayout(singleRow);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("What to export"), tsExports), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Filename"), tsExports), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Export target"), tsExports), 0, 2);
    for (int s = 0; s < sesCount; ++s) {
        const QString word = ScriptExportFileWord(static_cast<TScriptExportSection>(s));
        chkSections[s] = new QCheckBox(QString::fromLatin1(SectionCaptions[s]), tsExports);
        chkSections[s]->setObjectName(QStringLiteral("chkSection") + word);
        edtFileNames[s] = new QLineEdit(tsExports);
        edtFileNames[s]->setObjectName(QStringLiteral("edtFile") + word);
        cbxTargets[s] = NewTargetList(tsExports, QStringLiteral("cbxTarget") + word);
        grid->addWidget(chkSections[s], s + 1, 0);
        grid->addWidget(edtFileNames[s], s + 1, 1);
        grid->addWidget(cbxTargets[s], s + 1, 2);
        connect(edtFileNames[s], &QLineEdit::returnPressed, acExport, &QAction::trigger);
    }
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    btnExport = NewButton(tsExports, QStringLiteral("btnExport"), acExport);
    btnOpenFolder = NewButton(tsExports, QStringLiteral("btnOpenFolder"), acOpenFolder);
    btnSettings = NewButton(tsExports, QStringLiteral("btnSettings"), acSettings);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnOpenFolder);
    buttons->addStretch(1);
    buttons->addWidget(btnSettings);
    page->addLayout(buttons);
    page->addStretch(1);

    tsCompare = new TfreScriptExporterCompare(pcMain);
    pcMain->addTab(tsCompare, QStringLiteral("Compare"));
    // Closing during a load cancelled it; the window goes once the current object is done.
    tsCompare->OnCloseAfterLoad = [this] {
        if (ModulePanelManager) {
            for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
                if (ModulePanelManager->Panels(i) == this) {
                    ModulePanelManager->ClosePanel(this);
                    return;
                }
            }
        }
        close();
    };
    CreateSearchPage();

    // Return in an edit of the page exports, as the page's default button would.
    for (QLineEdit *edit : {edtOutputDir, edtNamePrefix, edtAllInOneFileName}) {
        connect(edit, &QLineEdit::returnPressed, acExport, &QAction::trigger);
    }
    connect(cbbSchemaList, &QComboBox::currentIndexChanged, this, [this] { cbbSchemaListChange(); });
    connect(edtNamePrefix, &QLineEdit::textChanged, this, [this] { edtNamePrefixChange(); });
    connect(chkExportTarget, &QCheckBox::toggled, this, [this] { chkExportTargetClick(); });

    if (ConfigManager) {
        edtOutputDir->setText(ConfigManager->Exporter()->ScriptExport->Directory);
        const int index = ConfigManager->ScriptExporter()->ActivePageIndex;
        if (index >= 0 && index < pcMain->count()) {
            pcMain->setCurrentIndex(index);
        }
    }
    chkExportTargetClick();
    DisableUnbuiltActions(this);
    StyleComponents();
}

TfrePanelScriptExporter::~TfrePanelScriptExporter()
{
    SetDestroying();
}

void TfrePanelScriptExporter::SetConnection(TConnID Value)
{
    // The dictionaries being loaded stay with the connection they were started on.
    if (tsCompare->Loading()) {
        return;
    }
    TfreBasicConnectedModulePanel::SetConnection(Value);
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager || Value == NoConnection) {
        return;
    }
    QStringList schemas;
    {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(Value, QString(), QString(), TDDQuerySchemaList::Class(), sql);
        std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(Value, nullptr, sql, nullptr, true));
        for (; !ds->Eof(); ds->Next()) {
            schemas.append(ds->FieldByName(QStringLiteral("USERNAME")).AsString());
        }
    }
    {
        const QSignalBlocker quiet(cbbSchemaList);
        cbbSchemaList->clear();
        cbbSchemaList->addItems(schemas);
        cbbSchemaList->setCurrentIndex(schemas.indexOf(manager->GetUserName(Value).toUpper()));
    }
    cbbSchemaListChange();
    UpdateNames();
    tsCompare->SetConnection(Value);
    SetSearchSchema(manager->GetUserName(Value).toUpper());
}

bool TfrePanelScriptExporter::CloseQuery()
{
    if (tsCompare->Loading()) {
        tsCompare->CloseAfterLoad();
        return false;
    }
    const bool result = TfreBasicConnectedModulePanel::CloseQuery();
    if (ConfigManager) {
        ConfigManager->ScriptExporter()->ActivePageIndex = pcMain->currentIndex();
        ConfigManager->WriteConfigItem(ConfigManager->ScriptExporter());
    }
    return result;
}

QString TfrePanelScriptExporter::RunningCallMessage() const
{
    return FExporting ? QStringLiteral("The script export is still running: abort it first.")
                      : QString();
}

void TfrePanelScriptExporter::NotifySettingsChanged()
{
    TfreBasicConnectedModulePanel::NotifySettingsChanged();
    ApplySearchFont();
}

void TfrePanelScriptExporter::cbbSchemaListChange()
{
    const QString schema = cbbSchemaList->currentText();
    if (schema.isEmpty() || edtNamePrefix->isModified()) {
        return;
    }
    {
        // The program's text: the file names follow below, once.
        const QSignalBlocker quiet(edtNamePrefix);
        edtNamePrefix->setText(SchemaToPrefix(schema));
    }
    edtNamePrefix->setModified(false);
    UpdateNames();
}

void TfrePanelScriptExporter::edtNamePrefixChange()
{
    UpdateNames();
}

void TfrePanelScriptExporter::UpdateNames()
{
    TScriptExportFileNames names;
    for (int s = 0; s < sesCount; ++s) {
        names.Names[s] = edtFileNames[s]->text();
    }
    names.SingleFileName = edtAllInOneFileName->text();
    names.PrevPrefix = FPrevPrefix;
    UpdateFileNames(names, edtNamePrefix->text(), cbbSchemaList->currentText());
    for (int s = 0; s < sesCount; ++s) {
        edtFileNames[s]->setText(names.Names[s]);
    }
    edtAllInOneFileName->setText(names.SingleFileName);
    FPrevPrefix = names.PrevPrefix;
}

void TfrePanelScriptExporter::chkExportTargetClick()
{
    const bool single = chkExportTarget->isChecked();
    for (int s = 0; s < sesCount; ++s) {
        edtFileNames[s]->setEnabled(!single);
        cbxTargets[s]->setEnabled(!single);
    }
    edtAllInOneFileName->setEnabled(single);
    cbxAllInOneTarget->setEnabled(single);
    chkCreateDBCreate->setEnabled(!single);
}

TScriptExportOptions TfrePanelScriptExporter::Options() const
{
    TScriptExportOptions options;
    options.ConnID = ConnID();
    options.Schema = cbbSchemaList->currentText();
    options.OutputDir = edtOutputDir->text().trimmed();
    options.CreateDBSetup = chkCreateDBSetup->isChecked();
    options.CreateDBCreate = chkCreateDBCreate->isChecked();
    options.IncludeSpool = chkIncludeSpool->isChecked();
    options.IncludeRemarks = chkIncludeScriptRemarks->isChecked();
    options.SingleFile = chkExportTarget->isChecked();
    options.SingleFileName = edtAllInOneFileName->text().trimmed();
    options.SingleFileTarget = cbxAllInOneTarget->currentIndex();
    for (int s = 0; s < sesCount; ++s) {
        options.Sections[s].Checked = chkSections[s]->isChecked();
        options.Sections[s].FileName = edtFileNames[s]->text().trimmed();
        options.Sections[s].Target = cbxTargets[s]->currentIndex();
    }
    return options;
}

void TfrePanelScriptExporter::btnExportClick()
{
    if (FExporting) {
        return;
    }
    try {
        const TScriptExportOptions options = Options();
        ValidateScriptExport(options);
        if (ConfigManager) {
            ConfigManager->Exporter()->ScriptExport->Directory = edtOutputDir->text();
        }
        TOracleScriptGenerator *generator = ProgramScriptGenerator();
        if (!generator) {
            throw EScriptExportError(QStringLiteral("The script generator is not available."));
        }
        bool aborted = false;
        QStringList leftOut;
        {
            FExporting = true;
            const std::unique_ptr<TfrmProgressWindow> progress(
                new TfrmProgressWindow(this, QStringLiteral("Generating scripts")));
            progress->show();
            TWindowProgress report(*progress);
            try {
                ExportScripts(*generator, options, report, &OpenInSQLEditor, &leftOut);
            } catch (...) {
                FExporting = false;
                throw;
            }
            FExporting = false;
            aborted = progress->Aborted();
        }
        if (aborted) {
            Dialogs()->MessageDlg(QStringLiteral("Script export ABORTED!"), mtInformation,
                                  QMessageBox::Ok, false);
        } else if (!leftOut.isEmpty()) {
            Dialogs()->MessageDlg(QStringLiteral("Script export completed, except for:\n\n") +
                                      leftOut.join(QStringLiteral("\n")),
                                  mtWarning, QMessageBox::Ok, true);
        } else {
            Dialogs()->MessageDlg(QStringLiteral("Script export completed successfully!"),
                                  mtInformation, QMessageBox::Ok, true);
        }
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

void TfrePanelScriptExporter::btnOpenFolderClick()
{
    const QString folder = edtOutputDir->text().trimmed();
    if (!folder.isEmpty()) {
        ShellExecuteFile(folder, QStringLiteral("open"));
    }
}

void TfrePanelScriptExporter::sbnOutputDirClick()
{
    QFileDialog dialog(this, QStringLiteral("Script output directory"), edtOutputDir->text());
    dialog.setObjectName(QStringLiteral("dlgOutputDir"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        edtOutputDir->setText(dialog.selectedFiles().constFirst());
    }
}

void TfrePanelScriptExporter::btnSettingsClick()
{
    try {
        ShowSchemaCompareSettings(this);
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

void RegisterScriptExporterPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelScriptExporter>());
}
