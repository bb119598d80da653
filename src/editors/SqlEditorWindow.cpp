#include "editors/SqlEditorWindow.h"

#include "core/Seams.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/LRUManager.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "results/Exporter.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/SystemUtils.h"
#include "core/UnbuiltActions.h"
#include "dac/EmbeddedDriver.h"
#include "dac/OraHomes.h"
#include "editors/EditorSettings.h"
#include "editors/SqlEditFrame.h"
#include "editors/TablesColumnsPicker.h"
#include "language/FormatDialog.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"
#include "results/GridNavigator.h"
#include "results/GridSeams.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace
{

TSQLEditorConfig *SqlWinConfig()
{
    return StandardEditorConfig()->SQLEditor.get();
}

QAction *SqlWinAction(QWidget *owner, TActionList *list, const char *name, const QString &caption,
                      const QList<QKeySequence> &keys = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    list->AddAction(action);
    return action;
}

// The task dialog that asks whether to run the current script or only start the client.
TfrePanelSQLEditor::TSQLPlusChoice SqlWinAskSQLPlusChoice(QWidget *owner)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("tdgRunSqlPlus"));
    dialog.setWindowTitle(QObject::tr("Run SQL*Plus"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QObject::tr("Execute SQL*Plus for this connection"), &dialog));
    auto *run = new QCommandLinkButton(QObject::tr("Run current script in SQL*Plus"), &dialog);
    run->setObjectName(QStringLiteral("btnRunScript"));
    auto *start = new QCommandLinkButton(QObject::tr("Start SQL*Plus"), &dialog);
    start->setObjectName(QStringLiteral("btnStart"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(run);
    layout->addWidget(start);
    layout->addWidget(buttons);
    QObject::connect(run, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(TfrePanelSQLEditor::spcRunScript); });
    QObject::connect(start, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(TfrePanelSQLEditor::spcStart); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const int result = TDialogManager::ExecModal(&dialog);
    if (result == TfrePanelSQLEditor::spcRunScript || result == TfrePanelSQLEditor::spcStart) {
        return TfrePanelSQLEditor::TSQLPlusChoice(result);
    }
    return TfrePanelSQLEditor::spcCancel;
}

} // namespace

void RegisterSQLEditorPanel()
{
    SqlEditorTarget() = [](TConnID ConnID, const QString &Text, const QString &ProposedName) {
        TBrenvoModule *module = ModuleManager()->FindModule<TModuleSQLEditor>();
        const TBasicModulePanelClass *panelClass =
            module ? static_cast<TModuleSQLEditor *>(module)->GetPanelClass() : nullptr;
        auto *editor = panelClass && ModulePanelManager
                           ? qobject_cast<TfrePanelSQLEditor *>(
                                 ModulePanelManager->CreateConnectedModulePanel(panelClass, module, ConnID))
                           : nullptr;
        if (!editor) {
            throw EExportError(QStringLiteral("The SQL editor is not available."));
        }
        try {
            editor->OpenThisSource(Text, ProposedName);
        } catch (...) {
            delete editor;
            throw;
        }
    };
    RegisterModulePanelClass(PanelClassOf<TfrePanelSQLEditor>());
    RegisterColumnPicker();
    SetFileOpenHandler(QStringLiteral(".sql"), &OpenSQLFileInEditor);
    // A file dropped on the tool opens in the current connection's SQL editor window.
    SetDroppedFileHandler(
        QStringLiteral("TModuleSQLEditor"), [](TBrenvoModule *, const QString &FileName) {
            OpenSQLFileInEditor(FileName, ModulePanelManager
                                              ? ModulePanelManager->GetCurrentConnection()
                                              : NoConnection);
        });
}

void OpenSQLFileInEditor(const QString &FileName, TConnID ConnID)
{
    TBrenvoModule *module = ModuleManager()->FindModule<TModuleSQLEditor>();
    const TBasicModulePanelClass *panelClass =
        module ? static_cast<TModuleSQLEditor *>(module)->GetPanelClass() : nullptr;
    if (!panelClass || !ModulePanelManager) {
        throw std::runtime_error("The SQL editor is not available.");
    }
    auto *editor = qobject_cast<TfrePanelSQLEditor *>(
        ModulePanelManager->CreateConnectedModulePanel(panelClass, module, ConnID));
    if (!editor) {
        throw std::runtime_error("The SQL editor is not available.");
    }
    editor->OpenFile(FileName, false);
}

QStringList TfrePanelSQLEditor::CodeLanguageNames()
{
    return {QStringLiteral("C++"),
            QStringLiteral("C++ Builder"),
            QStringLiteral("C#"),
            QStringLiteral("C# (StringBuilder)"),
            QStringLiteral("C# (multi string)"),
            QStringLiteral("Delphi"),
            QStringLiteral("Java"),
            QStringLiteral("Java (StringBuffer)"),
            QStringLiteral("Oracle Dynamic SQL"),
            QStringLiteral("PHP"),
            QStringLiteral("Visual Basic")};
}

TFileEditorConfig *TfrePanelSQLEditor::WindowConfig() const
{
    return SqlWinConfig();
}

TfrePanelSQLEditor::TfrePanelSQLEditor(QWidget *owner, TBrenvoModule *module)
    : TfrePanelStandardFileEditor(owner, module, false)
{
    setObjectName(QStringLiteral("frePanelSQLEditor"));
    BuildActions();
    BuildMenus();
    BuildToolbars();
    ApplyFileSettings(pmuLRU);
    BuildCodeLanguageMenus();
    BuildTemplateMenu(module);
    CreateNewEditor();
    DisableUnbuiltActions(this);
    UpdateActions();
}

TfrePanelSQLEditor::~TfrePanelSQLEditor()
{
    // The tabs go in the base class; their changes must not reach this part of the window.
    SetDestroying();
    disconnect(pclMain, nullptr, this, nullptr);
}

TfreSQLEdit *TfrePanelSQLEditor::CurrentSQLEdit() const
{
    return qobject_cast<TfreSQLEdit *>(GetCurrentFile());
}

void TfrePanelSQLEditor::WithSQLEdit(const std::function<void(TfreSQLEdit *)> &Proc)
{
    if (TfreSQLEdit *frame = CurrentSQLEdit()) {
        Proc(frame);
    }
}

void TfrePanelSQLEditor::WithFileEdit(const std::function<void(TfreStandardFileEdit *)> &Proc)
{
    if (auto *frame = qobject_cast<TfreStandardFileEdit *>(GetCurrentFile())) {
        Proc(frame);
    }
}

TfreStandardEdit *TfrePanelSQLEditor::CreateEditorFrame()
{
    auto *frame = new TfreSQLEdit(this);
    frame->OpenFile = [this](const QString &FileName, TfreSQLEdit *&Editor, bool PreserveCurrent) {
        CheckAndOpenFile(FileName, Editor, PreserveCurrent);
    };
    if (frame->pcOutput) {
        frame->pcOutput->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(frame->pcOutput, &QWidget::customContextMenuRequested, this,
                [this, frame](const QPoint &pos) {
                    pmuData->popup(frame->pcOutput->mapToGlobal(pos));
                });
    }
    frame->Editor()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        frame->Editor(), &QWidget::customContextMenuRequested, this,
        [this, frame](const QPoint &pos) { pmuEditor->popup(frame->Editor()->mapToGlobal(pos)); });
    connect(frame->Editor(), &QsciScintilla::selectionChanged, this, [this] { UpdateActions(); });
    return frame;
}

void TfrePanelSQLEditor::BuildActions()
{
    auto *alt = new TActionList(this);
    alt->setObjectName(QStringLiteral("altSQLEditor"));
    acRun = SqlWinAction(
        this, alt, "acRun", tr("&Run"),
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    acCancel = SqlWinAction(this, alt, "acCancel", tr("&Cancel"), {QKeySequence(Qt::Key_Escape)});
    acRunScript =
        SqlWinAction(this, alt, "acRunScript", tr("Run as &script"), {QKeySequence(Qt::Key_F9)});
    actRunScriptInSQLplus =
        SqlWinAction(this, alt, "actRunScriptInSQLplus", tr("Run script in SQL plus ..."),
                     {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F9)});
    acRefresh = SqlWinAction(this, alt, "acRefresh", tr("Refresh dataset (execute again)"),
                             {QKeySequence(Qt::Key_F5)});
    acShowRecordCount = SqlWinAction(this, alt, "acShowRecordCount", tr("Record count"));
    acCommit = SqlWinAction(this, alt, "acCommit", tr("C&ommit"));
    acRollback = SqlWinAction(this, alt, "acRollback", tr("Roll&back"));
    acRunHistory = SqlWinAction(this, alt, "acRunHistory", tr("Run &history ..."),
                                {QKeySequence(Qt::CTRL | Qt::Key_H)});
    acExplainPlan = SqlWinAction(this, alt, "acExplainPlan", tr("&Explain plan"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_E)});
    acDataExport = SqlWinAction(this, alt, "acDataExport", tr("&Export"),
                                {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)});
    acPrint =
        SqlWinAction(this, alt, "acPrint", tr("&Print ..."), {QKeySequence(Qt::CTRL | Qt::Key_P)});
    acAddToProject = SqlWinAction(this, alt, "acAddToProject", tr("&Add to project"),
                                  {QKeySequence(Qt::SHIFT | Qt::Key_F11)});
    acShowColumns = SqlWinAction(this, alt, "acShowColumns", tr("&Columns ..."),
                                 {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_T)});
    // The same key belongs to the columns window, which comes first.
    acConvertTabs = SqlWinAction(this, alt, "acConvertTabs", tr("&Convert tabs"));
    acMakeCode = SqlWinAction(this, alt, "acMakeCode", tr("&Make code statement"),
                              {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M)});
    acStripCode = SqlWinAction(this, alt, "acStripCode", tr("&Strip code statement"),
                               {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)});
    acUpperCase = SqlWinAction(this, alt, "acUpperCase", tr("&Upper case"),
                               {QKeySequence(Qt::CTRL | Qt::Key_U)});
    acLowerCase = SqlWinAction(this, alt, "acLowerCase", tr("&Lower case"),
                               {QKeySequence(Qt::CTRL | Qt::Key_L)});
    acInitCaps = SqlWinAction(this, alt, "acInitCaps", tr("&Init caps"),
                              {QKeySequence(Qt::CTRL | Qt::Key_I)});
    acIndent = SqlWinAction(this, alt, "acIndent", tr("Indent block"),
                            {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I)});
    acUnindent = SqlWinAction(this, alt, "acUnindent", tr("Unindent block"),
                              {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_U)});
    acSplit = SqlWinAction(this, alt, "acSplit", tr("&Split"),
                           {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_B)});
    acMerge = SqlWinAction(this, alt, "acMerge", tr("&Merge"),
                           {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_M)});
    acFormatText = SqlWinAction(this, alt, "acFormatText", tr("&Format text"),
                                {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F)});
    acStripComment = SqlWinAction(this, alt, "acStripComment", tr("Strip &comment"),
                                  {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_E)});
    acFormatSQL = SqlWinAction(this, alt, "acFormatSQL", tr("&Format SQL"),
                               {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R)});
    acFormatSQLTemplate = SqlWinAction(this, alt, "acFormatSQLTemplate", tr("Format &template"));
    acFormatSQLTemplate->setVisible(false);
    acAutoComplete = SqlWinAction(this, alt, "acAutoComplete", tr("&Auto complete ..."),
                                  {QKeySequence(Qt::CTRL | Qt::Key_J)});
    acColumnBlocks = SqlWinAction(this, alt, "acColumnBlocks", tr("Use column-wise &blocks"),
                                  {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B)});
    acFillBlock = SqlWinAction(this, alt, "acFillBlock", tr("&Fill block"),
                               {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)});
    acShowSpecialChar = SqlWinAction(this, alt, "acShowSpecialChar", tr("&Show special chars"),
                                     {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A)});
    acWrapText = SqlWinAction(this, alt, "acWrapText", tr("&Word wrap"),
                              {QKeySequence(Qt::CTRL | Qt::Key_W)});
    acOpenLRU = SqlWinAction(this, alt, "acOpenLRU", tr("&Reopen"),
                             {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O)});
    acNext =
        SqlWinAction(this, alt, "acNext", tr("Next file"), {QKeySequence(Qt::ALT | Qt::Key_Right)});
    acPrev = SqlWinAction(this, alt, "acPrev", tr("Previous file"),
                          {QKeySequence(Qt::ALT | Qt::Key_Left)});
    acOracleHelp = SqlWinAction(this, alt, "acOracleHelp", tr("&Oracle Help"),
                                {QKeySequence(Qt::CTRL | Qt::Key_F1)});
    acCodeLanguage = SqlWinAction(this, alt, "acCodeLanguage", tr("Code language"));
    acCompletionProposal =
        SqlWinAction(this, alt, "acCompletionProposal", tr("&Completion proposal"),
                     {QKeySequence(Qt::CTRL | Qt::Key_Space)});
    acParamsProposal = SqlWinAction(this, alt, "acParamsProposal", tr("&Parameters"),
                                    {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space)});
    for (QAction *a : {acCompletionProposal, acParamsProposal}) {
        const bool arguments = a == acParamsProposal;
        connect(a, &QAction::triggered, this, [this, arguments] {
            if (TfreSQLEdit *frame = CurrentSQLEdit()) {
                frame->SetProposalFromShortCut(true);
                frame->ExecuteCompletionProposal(arguments);
            }
        });
    }
    acPasteNew = SqlWinAction(this, alt, "acPasteNew", tr("Paste as new file"),
                              {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V)});
    acSaveFileAs->setShortcut(QKeySequence(Qt::Key_F12));
    for (QAction *a : {acColumnBlocks, acShowSpecialChar, acWrapText}) {
        a->setCheckable(true);
    }
    FSelectionActions = {acMakeCode, acStripCode,  acUpperCase,   acLowerCase,
                         acInitCaps, acIndent,     acUnindent,    acSplit,
                         acMerge,    acFormatText, acStripComment};
    acCancel->setEnabled(false);
    // The run actions are offered exactly while nothing can be cancelled.
    connect(acCancel, &QAction::changed, this, [this] {
        acRun->setEnabled(!acCancel->isEnabled());
        acRunScript->setEnabled(!acCancel->isEnabled());
    });

    connect(acRun, &QAction::triggered, this, [this] {
        // The caption shows the statement run last.
        RefreshCaptionSoon();
        // The actions on the rows the run opened (F5, record count, export) follow at once,
        // also when the run fails; the window may be gone when it returns.
        const auto update = qScopeGuard([self = QPointer<TfrePanelSQLEditor>(this)] {
            if (self) {
                self->UpdateActions();
            }
        });
        WithSQLEdit([this](TfreSQLEdit *f) { f->Run(acCancel); });
    });
    connect(acRunScript, &QAction::triggered, this, [this] {
        TfreSQLEdit *frame = CurrentSQLEdit();
        if (frame == nullptr) {
            return;
        }
        struct TRestore {
            TfrePanelSQLEditor *Panel;
            ~TRestore()
            {
                Panel->acCancel->setEnabled(false);
                Panel->acRun->setEnabled(true);
                Panel->acRunScript->setEnabled(true);
            }
        } restore{this};
        RefreshCaptionSoon();
        frame->RunScript(acCancel, nullptr, &FScriptDefines);
    });
    connect(actRunScriptInSQLplus, &QAction::triggered, this,
            [this] { actRunScriptInSQLplusExecute(); });
    connect(acRefresh, &QAction::triggered, this, [this] {
        WithSQLEdit([](TfreSQLEdit *f) {
            if (f->bgData && f->bgData->Dataset()) {
                f->bgData->acRefreshExecute();
            }
        });
    });
    connect(acShowRecordCount, &QAction::triggered, this, [this] { acShowRecordCountExecute(); });
    connect(acCommit, &QAction::triggered, this, [this] {
        if (TfreSQLEdit *f = CurrentSQLEdit(); f && f->bgData && f->bgData->Dataset()) {
            // With what the grid's open cell editor holds.
            if (!f->bgData->PostPendingEdit()) {
                return;
            }
        }
        if (TOracleManager *manager = TOracleManager::Instance(); manager && ConnID() > 0) {
            manager->CommitTransaction(ConnID());
        }
        UpdateActions();
    });
    connect(acRollback, &QAction::triggered, this, [this] {
        if (TOracleManager *manager = TOracleManager::Instance(); manager && ConnID() > 0) {
            manager->RollbackTransaction(ConnID());
        }
        UpdateActions();
    });
    connect(acRunHistory, &QAction::triggered, this,
            [this] { WithSQLEdit([](TfreSQLEdit *f) { f->RunHistory(); }); });
    connect(acExplainPlan, &QAction::triggered, this,
            [this] { WithSQLEdit([](TfreSQLEdit *f) { f->ExplainPlan(); }); });
    connect(acDataExport, &QAction::triggered, this, [this] {
        if (TfreSQLEdit *f = CurrentSQLEdit(); f && f->bgData && f->bgData->Dataset()) {
            f->ExportData(false);
        }
    });
    connect(acPrint, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *f = GetCurrentFile()) {
            f->Print();
        }
    });
    connect(acAddToProject, &QAction::triggered, this, [this] {
        TfreStandardEdit *f = GetCurrentFile();
        if (f && !f->FileName().isEmpty() && dtmProjectManager) {
            dtmProjectManager->AddFileToProject(f->FileName(), ftSQL);
        }
        UpdateActions();
    });
    connect(acShowColumns, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->ShowColumnDialog(); }); });
    connect(acConvertTabs, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->ConvertTabs(); }); });
    connect(acMakeCode, &QAction::triggered, this,
            [this] { WithSQLEdit([](TfreSQLEdit *f) { f->MakeCodeStatement(); }); });
    connect(acStripCode, &QAction::triggered, this,
            [this] { WithSQLEdit([](TfreSQLEdit *f) { f->StripCodeStatement(); }); });
    connect(acUpperCase, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->MakeUpperCase(); }); });
    connect(acLowerCase, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->MakeLowerCase(); }); });
    connect(acInitCaps, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->MakeInitCaps(); }); });
    connect(acIndent, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->Indent(); }); });
    connect(acUnindent, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->Unindent(); }); });
    connect(acSplit, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->SplitSQL(); }); });
    connect(acMerge, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->MergeSQL(); }); });
    connect(acFormatText, &QAction::triggered, this, [this] {
        TfreStandardEdit *f = GetCurrentFile();
        if (f == nullptr) {
            return;
        }
        TfrmFormatDialog dialog(this);
        if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
            f->AddPrePostfixToSelectedText(dialog.edtPrefix->text(), dialog.edtPostfix->text(),
                                           dialog.cbPreserve->isChecked());
        }
    });
    connect(acStripComment, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *f = GetCurrentFile()) {
            f->StripCommentFromSelectedText();
        }
    });
    connect(acFormatSQL, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *f = GetCurrentFile()) {
            f->FormatText(fmDefault);
        }
    });
    connect(acFormatSQLTemplate, &QAction::triggered, this,
            [this] { WithSQLEdit([](TfreSQLEdit *f) { f->FormatSQLTemplate(); }); });
    connect(acAutoComplete, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->AutoComplete(); }); });
    connect(acColumnBlocks, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->ToggleColumnBlock(); }); });
    connect(acFillBlock, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->FillBlock(); }); });
    connect(acShowSpecialChar, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->ToggleSpecialChar(); }); });
    connect(acWrapText, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->ToggleWordWrap(); }); });
    connect(acNext, &QAction::triggered, this, [this] { ActivateNextFile(); });
    connect(acPrev, &QAction::triggered, this, [this] { ActivatePreviousFile(); });
    connect(acOracleHelp, &QAction::triggered, this,
            [this] { WithFileEdit([](TfreStandardFileEdit *f) { f->ShowOracleHelp(); }); });
    connect(acPasteNew, &QAction::triggered, this, [this] { acPasteNewExecute(); });
    connect(pclMain, &QTabWidget::currentChanged, this, [this](int) { UpdateActions(); });
}

void TfrePanelSQLEditor::BuildMenus()
{
    auto makeMenu = [this](const char *name, const QString &title = QString()) {
        auto *menu = new QMenu(title, this);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    pmuRun = makeMenu("pmuRun");
    pmuRun->addActions({acRun, acCancel, acRunScript});
    pmuRun->addSeparator();
    pmuRun->addAction(acRunHistory);
    pmuRun->addSeparator();
    pmuRun->addActions({acCommit, acRollback});
    pmuRun->addSeparator();
    pmuRun->addAction(acExplainPlan);

    pmuSearch = makeMenu("pmuSearch");
    pmuSearch->addActions({acFind, acFindNext, acReplace});
    pmuSearch->addSeparator();
    pmuSearch->addAction(acGotoLine);

    pmuMakeCode = makeMenu("pmuMakeCode");
    pmuTools = makeMenu("pmuTools");
    QMenu *charCase = pmuTools->addMenu(tr("&Char case"));
    charCase->addActions({acInitCaps, acLowerCase, acUpperCase});
    QMenu *code = pmuTools->addMenu(tr("Code"));
    code->addActions({acMakeCode, acStripCode});
    code->addSeparator();
    mimLanguage = code->addMenu(tr("Language"));
    mimLanguage->setObjectName(QStringLiteral("mimLanguage"));
    QMenu *block = pmuTools->addMenu(tr("&Block"));
    block->addActions({acIndent, acUnindent, acColumnBlocks, acFillBlock});
    pmuTools->addSeparator();
    pmuTools->addActions({acFormatText, acMerge, acSplit, acStripComment});
    pmuTools->addSeparator();
    pmuTools->addActions({acWrapText, acShowSpecialChar});
    pmuTools->addSeparator();
    pmuTools->addActions({acAutoComplete, acShowColumns, acFormatSQL});
    pmuTools->addSeparator();
    pmuTools->addAction(acOracleHelp);

    pmuData = makeMenu("pmuData");
    pmuData->addActions({acDataExport, acPrint, acRefresh, acShowRecordCount});
    pmuEdit->addAction(acPasteNew);
    pmuEdit->addAction(acSelectAll);
    pmuEdit->addSeparator();
    pmuEdit->addActions({acDataExport, acPrint});
    pmuEditor = makeMenu("pmuEditor");

    pmuLRU = makeMenu("pmuLRU");
    acOpenLRU->setMenu(pmuLRU);
    pmuTCMain = makeMenu("pmuTCMain");
    pmuTCMain->addActions({acCloseFile, acCloseOtherFiles, acNewFile, acOpenFile, acOpenLRU,
                           acSaveFile, acSaveFileAs, acSaveAllFiles, acAddToProject});
    pclMain->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pclMain->tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                FStoredMousePos = pclMain->tabBar()->mapToGlobal(pos);
                pmuTCMain->exec(FStoredMousePos);
                FStoredMousePos = QPoint(-1, -1);
            });
}

void TfrePanelSQLEditor::BuildToolbars()
{
    BeginToolbarRows();
    tbrRun = AddToolbar("tbrRun");
    tbrRun->addActions({acRun, acCancel, acRunScript, actRunScriptInSQLplus, acRefresh});
    tbrRun->addSeparator();
    tbrRun->addActions({acCommit, acRollback});
    tbrRun->addSeparator();
    tbrRun->addActions({acRunHistory, acExplainPlan});
    tbrFile = AddToolbar("tbrFile");
    acNewFile->setMenu(pmuTemplates);
    acOpenFile->setMenu(pmuLRU);
    tbrFile->addActions({acNewFile, acOpenFile, acCloseFile});
    tbrFile->addSeparator();
    tbrFile->addActions({acSaveFile, acSaveAllFiles, acSaveFileAs, acAddToProject});
    tbrFile->addSeparator();
    tbrFile->addActions({acPrint, acDataExport});
    tbrEdit = AddToolbar("tbrEdit");
    tbrEdit->addActions({acUndo, acRedo});
    tbrEdit->addSeparator();
    tbrEdit->addActions({acCut, acCopy, acPaste});
    tbrEdit->addSeparator();
    tbrEdit->addActions({acFind, acFindNext, acReplace, acGotoLine});
    tbrTools = AddToolbar("tbrTools");
    tbrTools->addActions({acWrapText, acShowSpecialChar});
    tbrTools->addSeparator();
    tbrTools->addActions({acAutoComplete, acShowColumns, acConvertTabs, acFormatSQL});
    tbrTools->addActions({acColumnBlocks, acFillBlock, acIndent, acUnindent});
    tbrTools->addSeparator();
    tbrTools->addActions({acUpperCase, acLowerCase, acInitCaps, acSplit});
    tbrTools->addSeparator();
    tbrTools->addActions({acMerge, acFormatText, acStripComment});
    tbrTools->addSeparator();
    acMakeCode->setMenu(pmuMakeCode);
    tbrTools->addActions({acStripCode, acMakeCode});
    EndToolbarRows();
    StyleComponents();
}

void TfrePanelSQLEditor::BuildCodeLanguageMenus()
{
    pmuMakeCode->clear();
    mimLanguage->clear();
    qDeleteAll(FCodeLanguageActions);
    FCodeLanguageActions.clear();
    const QStringList names = CodeLanguageNames();
    for (int i = 0; i < names.size(); ++i) {
        QAction *item = pmuMakeCode->addAction(names.at(i));
        item->setObjectName(QStringLiteral("tbiCode%1").arg(i));
        item->setCheckable(true);
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] {
            SqlWinConfig()->CodeLanguage = TEditorCodeLanguage(i);
            UpdateActions();
        });
        auto *action = new QAction(names.at(i), this);
        action->setObjectName(QStringLiteral("mimCode%1").arg(i));
        action->setCheckable(true);
        action->setData(i);
        connect(action, &QAction::triggered, this, [this, i] {
            SqlWinConfig()->CodeLanguage = TEditorCodeLanguage(i);
            UpdateActions();
        });
        mimLanguage->addAction(action);
        FCodeLanguageActions.append(action);
    }
    connect(pmuMakeCode, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

void TfrePanelSQLEditor::UpdateActions()
{
    if (IsDestroying() || acRun == nullptr) {
        return;
    }
    TfreSQLEdit *frame = CurrentSQLEdit();
    QsciScintilla *editor = frame ? frame->Editor() : nullptr;
    const bool selection = editor && editor->hasSelectedText();
    for (QAction *a : FSelectionActions) {
        a->setEnabled(selection);
    }
    acFillBlock->setEnabled(selection);
    acPasteNew->setEnabled(selection);
    actRunScriptInSQLplus->setEnabled(frame != nullptr);
    acPrint->setEnabled(frame != nullptr);
    TOracleManager *manager = TOracleManager::Instance();
    const bool hasDataset = frame && frame->bgData && frame->bgData->Dataset();
    const bool inTransaction = manager && ConnID() > 0 && manager->FindSession(ConnID()) &&
                               manager->HasRunningTransactions(ConnID());
    acRefresh->setEnabled(hasDataset && !inTransaction);
    acShowRecordCount->setEnabled(hasDataset && !inTransaction);
    acDataExport->setEnabled(hasDataset);
    acRun->setEnabled(!acCancel->isEnabled());
    acRunScript->setEnabled(!acCancel->isEnabled());
    if (editor) {
        acWrapText->setChecked(editor->wrapMode() != QsciScintilla::WrapNone);
        acShowSpecialChar->setChecked(editor->whitespaceVisibility() != QsciScintilla::WsInvisible);
        acColumnBlocks->setChecked(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE) ==
                                   QsciScintillaBase::SC_SEL_RECTANGLE);
    }
    const int language = int(SqlWinConfig()->CodeLanguage);
    for (QAction *item : pmuMakeCode->actions()) {
        item->setChecked(item->data().toInt() == language);
    }
    for (QAction *item : FCodeLanguageActions) {
        item->setChecked(item->data().toInt() == language);
    }
    acCodeLanguage->setChecked(false);
    TfreStandardEdit *file = GetCurrentFile();
    acAddToProject->setEnabled(file && !file->FileName().isEmpty() && dtmProjectManager &&
                               dtmProjectManager->ProjectsAvailable() &&
                               !dtmProjectManager->FileInProject(file->FileName()));
}

void TfrePanelSQLEditor::AfterSaveFile(const QString &FileName)
{
    TfrePanelStandardFileEditor::AfterSaveFile(FileName);
    UpdateActions();
}

void TfrePanelSQLEditor::AfterOpenFile(const QString &Folder)
{
    TfrePanelStandardFileEditor::AfterOpenFile(Folder);
    UpdateActions();
}

void TfrePanelSQLEditor::RegisterMenus(const TRegisterMenuProc &registerProc)
{
    TfrePanelStandardFileEditor::RegisterMenus(registerProc);
    if (registerProc) {
        registerProc(tr("&Run"), pmuRun, -1, 0);
        registerProc(tr("&Search"), pmuSearch, 2, 0);
        registerProc(tr("&Tools"), pmuTools, -1, 0);
    }
    if (pmuEditor->isEmpty()) {
        pmuEditor->addActions(pmuEdit->actions());
        pmuEditor->addSeparator();
        pmuEditor->addActions(pmuTools->actions());
    }
}

void TfrePanelSQLEditor::WriteSettings()
{
    FLRUManager->SaveToConfiguration();
    WriteEditorConfigItem(SqlWinConfig());
}

QString TfrePanelSQLEditor::RunningCallMessage() const
{
    for (int i = 0; i < FileCount(); ++i) {
        if (TfreStandardEdit *frame = GetFiles(i)) {
            const QString text = frame->RunningCallMessage();
            if (!text.isEmpty()) {
                return text;
            }
        }
    }
    // Record count, explain plan and a grid refresh refuse through the base rule: they are
    // calls the window started.
    return QString();
}

void TfrePanelSQLEditor::BeforeSaveFileAs(int Index)
{
    TfrePanelStandardFileEditor::BeforeSaveFileAs(Index);
    const QString savePath = SqlWinConfig()->SavePath;
    QStringList history = sdgMain->history();
    if (!savePath.isEmpty()) {
        history.removeAll(savePath);
        history.prepend(savePath);
    }
    sdgMain->setHistory(history);
    if (!savePath.isEmpty()) {
        sdgMain->setDirectory(savePath);
    }
}

void TfrePanelSQLEditor::CheckAndOpenFile(const QString &FileName, TfreSQLEdit *&AEditor,
                                          bool PreserveCurrent)
{
    if (FileName.isEmpty()) {
        return;
    }
    const int before = pclMain->currentIndex();
    int found = -1;
    for (int i = 0; i < FileCount(); ++i) {
        if (GetFiles(i) && GetFiles(i)->FileName().compare(FileName, Qt::CaseInsensitive) == 0) {
            found = i;
        }
    }
    if (found < 0) {
        OpenThisFile(FileName);
    } else {
        ShowFileIndex(found);
    }
    AEditor = CurrentSQLEdit();
    if (PreserveCurrent && before >= 0 && before < FileCount()) {
        ShowFileIndex(before);
    }
}

QString TfrePanelSQLEditor::DetectedSQLPlusClient() const
{
    TOracleManager *manager = TOracleManager::Instance();
    TBrenvoSession *session = manager && ConnID() > 0 ? manager->FindSession(ConnID()) : nullptr;
    if (session == nullptr || session->DirectConnection()) {
        return QString();
    }
    if (session->HomeName() == QLatin1String(TOraHomes::EmbeddedHomeName)) {
        // The engine's shell is built next to the program; a build tree keeps it one folder over.
        const QDir programDir(QCoreApplication::applicationDirPath());
        for (const QString &candidate :
             {programDir.filePath(QStringLiteral("brenvo-sql")),
              programDir.filePath(QStringLiteral("../engine/brenvo-sql"))}) {
            if (QFileInfo(candidate).isFile()) {
                return QFileInfo(candidate).canonicalFilePath();
            }
        }
        return QStandardPaths::findExecutable(QStringLiteral("brenvo-sql"));
    }
    if (const TOraHome *home = TOraHomes::Instance().FindHome(session->HomeName())) {
        const QString path = home->Kind == hkInstantClient
                                 ? QDir(home->Path).filePath(QStringLiteral("sqlplus"))
                                 : QDir(home->Path).filePath(QStringLiteral("bin/sqlplus"));
        return QFileInfo(path).isFile() ? path : QString();
    }
    return QString();
}

bool TfrePanelSQLEditor::PrepareSQLPlusStart(TSQLPlusStart &Start)
{
    TfreStandardEdit *frame = GetCurrentFile();
    TOracleManager *manager = TOracleManager::Instance();
    if (frame == nullptr || manager == nullptr || !manager->FindSession(ConnID())) {
        return false;
    }
    const bool modified = frame->Editor()->isModified();
    TSQLPlusChoice choice = spcStart;
    if (!frame->FileName().isEmpty() || modified) {
        choice = OnAskSQLPlusChoice ? OnAskSQLPlusChoice() : SqlWinAskSQLPlusChoice(this);
    }
    if (choice == spcCancel) {
        return false;
    }
    if (choice == spcRunScript) {
        if (modified) {
            const int answer = Dialogs()->MessageDlg(
                QStringLiteral("Since the current file has been modified, it will be saved first. "
                               "Do you want to continue?"),
                mtConfirmation, QMessageBox::Yes | QMessageBox::No, false);
            if (answer != QMessageBox::Yes) {
                return false;
            }
            // A save that fails raises; one that is cancelled starts nothing either: the client
            // must not run a stale file.
            if (!SaveFile(IndexOfFile(frame))) {
                return false;
            }
        }
        Start.ScriptFile = frame->FileName();
    }
    Start.ClientPath =
        TSQLPlusStart::ResolveClient(OracleConfig()->Tools->SQLPlusPath, DetectedSQLPlusClient());
    TBrenvoSession *session = manager->FindSession(ConnID());
    Start.UserName = manager->GetUserName(ConnID());
    Start.Password = manager->GetPassword(ConnID());
    Start.Server = manager->GetDatabase(ConnID());
    const TOracleConnectAs connectAs = ConnectAsOf(session->ConnectMode());
    Start.ConnectMode =
        connectAs == ocaNormal ? QString() : OracleConnectAsName(connectAs).toUpper();
    if (Start.IsEngineShell() &&
        session->HomeName() == QLatin1String(TOraHomes::EmbeddedHomeName)) {
        Start.DatabaseFile = TEmbeddedDatabases::Resolve(Start.Server).Path;
    }
    Start.WorkingFolder = frame->FileName().isEmpty() ? GetMyDocumentsFolder()
                                                      : QFileInfo(frame->FileName()).absolutePath();
    Start.NLSLanguage = OracleConfig()->Tools->NLSLanguage;
    Start.Title = QStringLiteral("SQL*Plus - ") + manager->GetConnDescriptor(ConnID());
    return true;
}

void TfrePanelSQLEditor::actRunScriptInSQLplusExecute()
{
    TSQLPlusStart start;
    if (!PrepareSQLPlusStart(start)) {
        return;
    }
    const auto find = OnFindExecutable ? OnFindExecutable : [](const QString &Name) {
        return QStandardPaths::findExecutable(Name);
    };
    const QString terminal = TSQLPlusStart::FindTerminal(find);
    const QString credentials = TSQLPlusStart::WriteCredentialFile(start.Password);
    const QStringList command = start.TerminalCommand(terminal, credentials);
    const QProcessEnvironment environment =
        start.ChildEnvironment(QProcessEnvironment::systemEnvironment());
    bool started = false;
    if (OnStartProcess) {
        started = OnStartProcess(command, start.WorkingFolder, environment);
    } else {
        QProcess process;
        process.setProgram(command.constFirst());
        process.setArguments(command.mid(1));
        process.setWorkingDirectory(start.WorkingFolder);
        process.setProcessEnvironment(environment);
        started = process.startDetached();
        if (!started) {
            QFile::remove(credentials);
            throw ESQLPlusStartError(process.errorString());
        }
    }
    if (!started) {
        QFile::remove(credentials);
        return;
    }
    // The launched shell removes the file at once; should the terminal never run it, it goes
    // after a while all the same.
    QTimer::singleShot(60000, qApp, [credentials] { QFile::remove(credentials); });
}

void TfrePanelSQLEditor::acShowRecordCountExecute()
{
    TfreSQLEdit *frame = CurrentSQLEdit();
    if (frame == nullptr || !frame->bgData || !frame->bgData->Dataset()) {
        return;
    }
    // The grid's count, cancelled by the window's Cancel.
    if (const std::optional<qint64> n =
            TfreBrowserGridNavigator::CountRecords(*frame->bgData->Dataset(), nullptr, acCancel)) {
        Dialogs()->ShowMessage(QStringLiteral(" Total record count: ") + QLocale().toString(*n) +
                               QStringLiteral(" "));
    }
}

void TfrePanelSQLEditor::acPasteNewExecute()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString kept = clipboard->text();
    TfreStandardEdit *frame = GetCurrentFile();
    if (frame == nullptr || !frame->Editor()->hasSelectedText()) {
        return;
    }
    frame->Editor()->copy();
    QCoreApplication::processEvents();
    acNewFile->trigger();
    if (TfreStandardEdit *fresh = GetCurrentFile(); fresh && fresh != frame) {
        fresh->Editor()->paste();
    }
    clipboard->setText(kept);
}
