#include "editors/PlsqlEditorWindow.h"

#include "core/Seams.h"
#include "core/ConfigManager.h"
#include "core/LRUManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/UnbuiltActions.h"
#include "editors/EditorSettings.h"
#include "editors/PlsqlEditFrame.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

TPLSQLEditorConfig *PlsqlWinConfig()
{
    return StandardEditorConfig()->PLSQLEditor.get();
}

QAction *PlsqlWinAction(QWidget *owner, TActionList *list, const char *name,
                        const QString &caption, const QString &hint = QString(),
                        const QList<QKeySequence> &keys = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(u'&') : hint);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    list->AddAction(action);
    return action;
}

} // namespace

void RegisterPLSQLEditorPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelPLSQLEditor>());
    // A file dropped on the tool opens in the current connection's PL/SQL editor window.
    SetDroppedFileHandler(QStringLiteral("TModulePLSQLEditor"), [](TBrenvoModule *Module,
                                                                   const QString &FileName) {
        auto *module = static_cast<TModuleNewWindow *>(Module);
        const TBasicModulePanelClass *panelClass = module->GetPanelClass();
        if (panelClass == nullptr || ModulePanelManager == nullptr) {
            throw std::runtime_error("The PL/SQL editor is not available.");
        }
        auto *window = qobject_cast<TfrePanelPLSQLEditor *>(
            ModulePanelManager->CreateConnectedModulePanel(
                panelClass, module, ModulePanelManager->GetCurrentConnection()));
        if (window == nullptr) {
            throw std::runtime_error("The PL/SQL editor is not available.");
        }
        window->OpenFile(FileName, false);
    });
}

TFileEditorConfig *TfrePanelPLSQLEditor::WindowConfig() const
{
    return PlsqlWinConfig();
}

TfrePanelPLSQLEditor::TfrePanelPLSQLEditor(QWidget *owner, TBrenvoModule *module)
    : TfrePanelStandardFileEditor(owner, module, false)
{
    setObjectName(QStringLiteral("frePanelPLSQLEditor"));
    BuildActions();
    BuildMenus();
    BuildToolbars();
    ApplyFileSettings(pmuLRU);
    acSaveFileAs->setShortcut(QKeySequence(Qt::Key_F12));
    BuildTemplateMenu(module);
    CreateNewEditor();
    DisableUnbuiltActions(this);
    UpdateActions();
}

TfrePanelPLSQLEditor::~TfrePanelPLSQLEditor()
{
    SetDestroying();
    disconnect(pclMain, nullptr, this, nullptr);
}

TfrePLSQLEdit *TfrePanelPLSQLEditor::CurrentPLSQLEdit() const
{
    return qobject_cast<TfrePLSQLEdit *>(GetCurrentFile());
}

void TfrePanelPLSQLEditor::WithFrame(const std::function<void(TfrePLSQLEdit *)> &Proc)
{
    if (TfrePLSQLEdit *frame = CurrentPLSQLEdit()) {
        Proc(frame);
    }
}

TfreStandardEdit *TfrePanelPLSQLEditor::CreateEditorFrame()
{
    auto *frame = new TfrePLSQLEdit(this);
    frame->Editor()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        frame->Editor(), &QWidget::customContextMenuRequested, this,
        [this, frame](const QPoint &pos) { pmuEditor->popup(frame->Editor()->mapToGlobal(pos)); });
    connect(frame->Editor(), &QsciScintilla::selectionChanged, this, [this] { UpdateActions(); });
    return frame;
}

void TfrePanelPLSQLEditor::BuildActions()
{
    auto *alt = new TActionList(this);
    alt->setObjectName(QStringLiteral("alMain"));
    // Ctrl+Enter belongs to "Compile object" alone: Qt runs no action for a shared key.
    acCompileObject = PlsqlWinAction(
        this, alt, "acCompileObject", tr("Compile &object ..."),
        tr("Compile current object in source"),
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    acCompile = PlsqlWinAction(this, alt, "acCompile", tr("&Compile ..."),
                               tr("Compile the current source"), {QKeySequence(Qt::Key_F9)});
    acAutoComplete = PlsqlWinAction(this, alt, "acAutoComplete", tr("&Auto complete ..."),
                                    tr("Invoke auto completion"),
                                    {QKeySequence(Qt::CTRL | Qt::Key_J)});
    acShowColumns = PlsqlWinAction(this, alt, "acShowColumns", tr("&Columns ..."),
                                   tr("Show tables window"),
                                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)});
    acShowSpecialChar = PlsqlWinAction(this, alt, "acShowSpecialChar", tr("Show special chars "),
                                       tr("Show special characters in editor"),
                                       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)});
    acShowSpecialChar->setCheckable(true);
    acWrapText = PlsqlWinAction(this, alt, "acWrapText", tr("&Word wrap"),
                                tr("Toggle word wrapping in current editor"),
                                {QKeySequence(Qt::CTRL | Qt::Key_W)});
    acWrapText->setCheckable(true);
    acFormatSQL = PlsqlWinAction(this, alt, "acFormatSQL", tr("&Format SQL"),
                                 tr("Format current SQL statement"),
                                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
    acIndent = PlsqlWinAction(this, alt, "acIndent", tr("&Indent block"), tr("Indent block"),
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)});
    acUnindent = PlsqlWinAction(this, alt, "acUnindent", tr("&Unindent block"),
                                tr("Unindent block"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)});
    acColumnBlocks = PlsqlWinAction(this, alt, "acColumnBlocks", tr("&Column blocks"),
                                    tr("Use column-wise blocks"));
    acColumnBlocks->setCheckable(true);
    acFillBlock = PlsqlWinAction(this, alt, "acFillBlock", tr("&Fill block"),
                                 tr("Fill selection with a new string value"),
                                 {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B)});
    acUpperCase = PlsqlWinAction(this, alt, "acUpperCase", tr("&Upper case"),
                                 tr("Convert to all uppercase"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_U)});
    acLowerCase = PlsqlWinAction(this, alt, "acLowerCase", tr("&Lower case"),
                                 tr("Convert to all lowercase"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_L)});
    acInitCaps = PlsqlWinAction(this, alt, "acInitCaps", tr("&Init caps"),
                                tr("Convert to init cap"), {QKeySequence(Qt::CTRL | Qt::Key_I)});
    acSplit = PlsqlWinAction(this, alt, "acSplit", tr("&Split text"), tr("Split to multiple lines"),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)});
    acMerge = PlsqlWinAction(this, alt, "acMerge", tr("&Merge text"), tr("Merge to single line"),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)});
    acStripComment = PlsqlWinAction(this, alt, "acStripComment", tr("&Strip comment"),
                                    tr("Strip comment"),
                                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});
    // Ctrl+Shift+T belongs to "Columns" alone.
    acConvertTabs = PlsqlWinAction(this, alt, "acConvertTabs", tr("Convert tabs"),
                                   tr("Convert tabs to spaces"));
    acCompletionProposal = PlsqlWinAction(this, alt, "acCompletionProposal",
                                          tr("&Completion proposal"), tr("Code completion proposal"),
                                          {QKeySequence(Qt::CTRL | Qt::Key_Space)});
    acParamsProposal = PlsqlWinAction(this, alt, "acParamsProposal", tr("&Parameters"), QString(),
                                      {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space)});
    acNext = PlsqlWinAction(this, alt, "acNext", tr("&Next"), QString(),
                            {QKeySequence(Qt::ALT | Qt::Key_Right)});
    acPrev = PlsqlWinAction(this, alt, "acPrev", tr("&Prev"), QString(),
                            {QKeySequence(Qt::ALT | Qt::Key_Left)});
    acSourceCompletion = PlsqlWinAction(this, alt, "acSourceCompletion", tr("Complete source"),
                                        QString(), {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)});
    acSourceJumpDown = PlsqlWinAction(this, alt, "acSourceJumpDown",
                                      tr("Jump to declaration/implementation"), QString(),
                                      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)});
    acSourceJumpUp = PlsqlWinAction(this, alt, "acSourceJumpUp",
                                    tr("Jump to declaration/implementation"), QString(),
                                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)});
    acOracleHelp = PlsqlWinAction(this, alt, "acOracleHelp", tr("&Oracle Help"),
                                  tr("Show Oracle help on selected word(s)"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_F1)});
    acOpenLRU = PlsqlWinAction(this, alt, "acOpenLRU", tr("&Open LRU file"), QString(),
                               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
    acPrint = PlsqlWinAction(this, alt, "acPrint", tr("&Print ..."),
                             tr("Print the current source"), {QKeySequence(Qt::CTRL | Qt::Key_P)});
    connect(pclMain, &QTabWidget::currentChanged, this, [this](int) { UpdateActions(); });
    acAddToProject = PlsqlWinAction(this, alt, "acAddToProject", tr("&Add to project"),
                                    tr("Add file to project"),
                                    {QKeySequence(Qt::SHIFT | Qt::Key_F11)});

    FSelectionActions = {acIndent,    acUnindent, acFillBlock, acUpperCase,   acLowerCase,
                         acInitCaps, acSplit,    acMerge,     acStripComment};

    for (QAction *a : {acCompletionProposal, acParamsProposal}) {
        const bool arguments = a == acParamsProposal;
        connect(a, &QAction::triggered, this, [this, arguments] {
            WithFrame([arguments](TfrePLSQLEdit *f) {
                f->SetProposalFromShortCut(true);
                f->ExecuteCompletionProposal(arguments);
            });
        });
    }
    // Open LRU file shows the recent files to reopen.
    connect(acOpenLRU, &QAction::triggered, this, [this] {
        LRUManager()->OpenLRUPopup(pmuLRU);
        const QWidget *anchor = GetCurrentFile() ? static_cast<QWidget *>(GetCurrentFile()->Editor())
                                                 : static_cast<QWidget *>(this);
        pmuLRU->popup(anchor->mapToGlobal(QPoint(0, 0)));
    });
    connect(acSourceCompletion, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->CompleteSource(); }); });
    for (QAction *a : {acSourceJumpDown, acSourceJumpUp}) {
        connect(a, &QAction::triggered, this,
                [this] { WithFrame([](TfrePLSQLEdit *f) { f->SourceJumpTo(); }); });
    }
    connect(acOracleHelp, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->ShowOracleHelp(); }); });
    connect(acCompileObject, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->CompileSource(true); }); });
    connect(acCompile, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->CompileSource(false); }); });
    connect(acAutoComplete, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->AutoComplete(); }); });
    connect(acShowColumns, &QAction::triggered, this, [this] {
        WithFrame([](TfrePLSQLEdit *f) { f->ShowColumnDialog(); });
        PickerFollowUp();
    });
    connect(acShowSpecialChar, &QAction::triggered, this, [this] {
        WithFrame([](TfrePLSQLEdit *f) { f->ToggleSpecialChar(); });
        UpdateActions();
    });
    connect(acWrapText, &QAction::triggered, this, [this] {
        WithFrame([](TfrePLSQLEdit *f) { f->ToggleWordWrap(); });
        UpdateActions();
    });
    connect(acFormatSQL, &QAction::triggered, this, [this] {
        WithFrame([](TfrePLSQLEdit *f) {
            f->FormatText(fmDefault);
            f->ParseSource();
        });
    });
    connect(acIndent, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->Indent(); }); });
    connect(acUnindent, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->Unindent(); }); });
    connect(acColumnBlocks, &QAction::triggered, this, [this] {
        WithFrame([](TfrePLSQLEdit *f) { f->ToggleColumnBlock(); });
        UpdateActions();
    });
    connect(acFillBlock, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->FillBlock(); }); });
    connect(acUpperCase, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->MakeUpperCase(); }); });
    connect(acLowerCase, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->MakeLowerCase(); }); });
    connect(acInitCaps, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->MakeInitCaps(); }); });
    connect(acSplit, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->SplitSQL(); }); });
    connect(acMerge, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->MergeSQL(); }); });
    connect(acStripComment, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->StripCommentFromSelectedText(); }); });
    connect(acConvertTabs, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->ConvertTabs(); }); });
    connect(acNext, &QAction::triggered, this, [this] { ActivateNextFile(); });
    connect(acPrev, &QAction::triggered, this, [this] { ActivatePreviousFile(); });
    connect(acPrint, &QAction::triggered, this,
            [this] { WithFrame([](TfrePLSQLEdit *f) { f->Print(); }); });
    connect(acAddToProject, &QAction::triggered, this, [this] {
        TfreStandardEdit *f = GetCurrentFile();
        if (f && !f->FileName().isEmpty() && dtmProjectManager) {
            dtmProjectManager->AddFileToProject(f->FileName(), ftPLSQL);
        }
        UpdateActions();
    });
}

void TfrePanelPLSQLEditor::BuildMenus()
{
    auto makeMenu = [this](const char *name) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    pmuRun = makeMenu("pmuRun");
    pmuRun->addActions({acCompileObject, acCompile});
    pmuSearch = makeMenu("pmuSearch");
    pmuSearch->addActions({acFind, acFindNext, acReplace});
    pmuSearch->addSeparator();
    pmuSearch->addAction(acGotoLine);
    pmuTools = makeMenu("pmuTools");
    QMenu *charCase = pmuTools->addMenu(tr("&Char case"));
    charCase->addActions({acInitCaps, acLowerCase, acUpperCase});
    QMenu *block = pmuTools->addMenu(tr("&Block"));
    block->addActions({acIndent, acUnindent, acColumnBlocks, acFillBlock});
    pmuTools->addSeparator();
    pmuTools->addActions({acMerge, acSplit, acStripComment});
    pmuTools->addSeparator();
    pmuTools->addActions({acShowSpecialChar, acWrapText});
    pmuTools->addSeparator();
    pmuTools->addActions({acAutoComplete, acShowColumns, acFormatSQL, acSourceCompletion});
    pmuTools->addSeparator();
    pmuTools->addAction(acOracleHelp);
    pmuEditor = makeMenu("pmuEditor");
    pmuLRU = makeMenu("pmuLRU");
}

void TfrePanelPLSQLEditor::BuildToolbars()
{
    BeginToolbarRows();
    tbrFile = AddToolbar("tbrFile");
    tbrFile->addActions({acCompileObject, acCompile});
    tbrFile->addSeparator();
    acNewFile->setMenu(pmuTemplates);
    acOpenFile->setMenu(pmuLRU);
    tbrFile->addActions({acNewFile, acOpenFile, acCloseFile});
    tbrFile->addSeparator();
    tbrFile->addActions({acSaveFile, acSaveAllFiles, acSaveFileAs, acAddToProject});
    tbrFile->addSeparator();
    tbrFile->addAction(acPrint);
    tbrEdit = AddToolbar("tbrEdit");
    tbrEdit->addActions({acUndo, acRedo});
    tbrEdit->addSeparator();
    tbrEdit->addActions({acCut, acCopy, acPaste});
    tbrEdit->addSeparator();
    tbrEdit->addActions({acFind, acFindNext, acReplace, acGotoLine});
    tbrView = AddToolbar("tbrView");
    tbrView->addActions({acWrapText, acShowSpecialChar});
    tbrView->addSeparator();
    tbrView->addActions({acAutoComplete, acShowColumns, acConvertTabs, acFormatSQL});
    tbrBlock = AddToolbar("tbrBlock");
    tbrBlock->addActions({acIndent, acUnindent, acColumnBlocks, acFillBlock});
    tbrBlock->addSeparator();
    tbrBlock->addActions({acUpperCase, acLowerCase, acInitCaps});
    tbrBlock->addSeparator();
    tbrBlock->addActions({acSplit, acMerge, acStripComment});
    EndToolbarRows();
    StyleComponents();
}

void TfrePanelPLSQLEditor::UpdateActions()
{
    if (IsDestroying()) {
        return;
    }
    TfrePLSQLEdit *frame = CurrentPLSQLEdit();
    const bool hasSelection = frame && frame->Editor()->hasSelectedText();
    for (QAction *action : FSelectionActions) {
        action->setEnabled(hasSelection);
    }
    acCompileObject->setEnabled(frame != nullptr);
    acCompile->setEnabled(frame != nullptr);
    TfreStandardEdit *file = GetCurrentFile();
    acAddToProject->setEnabled(file && !file->FileName().isEmpty() && dtmProjectManager &&
                               dtmProjectManager->ProjectsAvailable() &&
                               !dtmProjectManager->FileInProject(file->FileName()));
    if (frame) {
        QsciScintilla *editor = frame->Editor();
        acWrapText->setChecked(editor->wrapMode() != QsciScintilla::WrapNone);
        acShowSpecialChar->setChecked(editor->whitespaceVisibility() != QsciScintilla::WsInvisible);
        acColumnBlocks->setChecked(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE) ==
                                   QsciScintillaBase::SC_SEL_RECTANGLE);
    }
}

void TfrePanelPLSQLEditor::AfterSaveFile(const QString &FileName)
{
    TfrePanelStandardFileEditor::AfterSaveFile(FileName);
    UpdateActions();
}

void TfrePanelPLSQLEditor::AfterOpenFile(const QString &Folder)
{
    TfrePanelStandardFileEditor::AfterOpenFile(Folder);
    UpdateActions();
}

void TfrePanelPLSQLEditor::RegisterMenus(const TRegisterMenuProc &registerProc)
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

QString TfrePanelPLSQLEditor::RunningCallMessage() const
{
    for (int i = 0; i < FileCount(); ++i) {
        if (TfreStandardEdit *frame = GetFiles(i)) {
            const QString text = frame->RunningCallMessage();
            if (!text.isEmpty()) {
                return text;
            }
        }
    }
    return QString();
}
