#include "editors/FileEditorPanel.h"

#include "core/CodeTemplates.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/LRUManager.h"
#include "core/ModulePanelManager.h"
#include "core/SearchDialogs.h"
#include "editors/EditorFrame.h"
#include "editors/EditorSettings.h"
#include "editors/TablesColumnsPicker.h"
#include "core/SearchManager.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace
{

const QString kFileEditorFilter = QStringLiteral("SQL files (*.sql);;All files (*.*)");

QAction *FileEditorMakeAction(QWidget *owner, TActionList *list, const char *name,
                              const QString &caption, const QString &hint,
                              const QList<QKeySequence> &keys = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    list->AddAction(action);
    return action;
}

bool FileEditorSameFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool FileEditorShiftHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace

TfrePanelStandardFileEditor::TfrePanelStandardFileEditor(QWidget *owner, TBrenvoModule *module)
    : TfrePanelStandardFileEditor(owner, module, true)
{
}

TfrePanelStandardFileEditor::TfrePanelStandardFileEditor(QWidget *owner, TBrenvoModule *module,
                                                         bool CreateFirstEditor)
    : TfrePanelStandardEditor(owner, module, false)
{
    setObjectName(QStringLiteral("frePanelStandardFileEditor"));
    FLRUManager = new TLRUManager(this);
    FLRUManager->SetOnOpenFile(
        [this](QObject *, const QString &FileName) { OpenFromLRU(FileName); });
    BuildFileActions();
    FCaptionRefresh = new QTimer(this);
    FCaptionRefresh->setSingleShot(true);
    FCaptionRefresh->setInterval(300);
    connect(FCaptionRefresh, &QTimer::timeout, this, [this] {
        if (ModulePanelManager && !IsDestroying()) {
            ModulePanelManager->PanelCaptionChanged(this);
        }
    });
    setAcceptDrops(true);
    pclMain->tabBar()->installEventFilter(this);
    connect(pclMain, &QTabWidget::currentChanged, this, [this](int) {
        PickerFollowUp();
        UpdateFileActions();
    });
    if (CreateFirstEditor) {
        CreateNewEditor();
    }
}

TfrePanelStandardFileEditor::~TfrePanelStandardFileEditor()
{
    SetDestroying();
    disconnect(pclMain, nullptr, this, nullptr);
    setAcceptDrops(false);
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
}

void TfrePanelStandardFileEditor::BuildFileActions()
{
    auto *alt = new TActionList(this);
    alt->setObjectName(QStringLiteral("altStandardFile"));
    acNewFile =
        FileEditorMakeAction(this, alt, "acNewFile", tr("&New ..."), tr("Create a new file "),
                             {QKeySequence(Qt::CTRL | Qt::Key_N)});
    acOpenFile =
        FileEditorMakeAction(this, alt, "acOpenFile", tr("&Open ..."), tr("Load a file from disk"),
                             {QKeySequence(Qt::CTRL | Qt::Key_O)});
    acSaveFile =
        FileEditorMakeAction(this, alt, "acSaveFile", tr("&Save"), tr("Save the file to disk"),
                             {QKeySequence(Qt::CTRL | Qt::Key_S)});
    acSaveFileAs = FileEditorMakeAction(this, alt, "acSaveFileAs", tr("Save &as ..."),
                                        tr("Save the file to disk with another file name"));
    acCloseFile =
        FileEditorMakeAction(this, alt, "acCloseFile", tr("&Close file"), tr("Close this file"));
    acCloseCurrentFile =
        FileEditorMakeAction(this, alt, "acCloseCurrentFile", tr("&Close file"),
                             tr("Close this file"), {QKeySequence(Qt::SHIFT | Qt::Key_F4)});
    acSaveAllFiles = FileEditorMakeAction(this, alt, "acSaveAllFiles", tr("Save a&ll"),
                                          tr("Save all modified files"),
                                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    acCloseOtherFiles =
        FileEditorMakeAction(this, alt, "acCloseOtherFiles", tr("Close other files"),
                             tr("Close all files except the current file"));
    acFind = FileEditorMakeAction(this, alt, "acFind", tr("&Find ..."), tr("Find text"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_F)});
    acFindNext = FileEditorMakeAction(this, alt, "acFindNext", tr("Find &next"),
                                      tr("Find the next occurance of the search text"),
                                      {QKeySequence(Qt::Key_F3)});
    acReplace = FileEditorMakeAction(this, alt, "acReplace", tr("&Replace ..."), tr("Replace"),
                                     {QKeySequence(Qt::CTRL | Qt::Key_R)});
    acGotoLine = FileEditorMakeAction(this, alt, "acGotoLine", tr("&Goto line number ..."),
                                      tr("Jump to a specific line number"),
                                      {QKeySequence(Qt::CTRL | Qt::Key_G)});
    acUndo = FileEditorMakeAction(
        this, alt, "acUndo", tr("&Undo"), tr("Undo the last editor action"),
        {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    acRedo = FileEditorMakeAction(this, alt, "acRedo", tr("&Redo"), tr("Redo the last undo action"),
                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace)});
    acCut = FileEditorMakeAction(
        this, alt, "acCut", tr("Cu&t"), tr("Cut the selected text to the clipboard"),
        {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    acCopy = FileEditorMakeAction(
        this, alt, "acCopy", tr("&Copy"), tr("Copy the selected text to the clipboard"),
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    acPaste = FileEditorMakeAction(
        this, alt, "acPaste", tr("&Paste"), tr("Paste text from clipboard"),
        {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    acSelectAll = FileEditorMakeAction(this, alt, "acSelectAll", tr("Select &All"), QString(),
                                       {QKeySequence(Qt::CTRL | Qt::Key_A)});
    acCopyFilename = FileEditorMakeAction(this, alt, "acCopyFilename",
                                          tr("Copy filename to clipboard"), QString());
    acCommentSelectedText = FileEditorMakeAction(this, altStandard, "acCommentSelectedText",
                                                 tr("Commect text"), tr("Comment selected text"),
                                                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});

    pmuEdit = new QMenu(this);
    pmuEdit->setObjectName(QStringLiteral("pmuEdit"));
    pmuEdit->addAction(acCut);
    pmuEdit->addAction(acCopy);
    pmuEdit->addAction(acPaste);
    pmuEdit->addSeparator();
    pmuEdit->addAction(acUndo);
    pmuEdit->addAction(acRedo);
    pmuTemplates = new QMenu(this);
    pmuTemplates->setObjectName(QStringLiteral("pmuTemplates"));

    odgMain = new QFileDialog(this, tr("Open file"));
    odgMain->setObjectName(QStringLiteral("odgMain"));
    odgMain->setOption(QFileDialog::DontUseNativeDialog);
    odgMain->setOption(QFileDialog::ReadOnly, false);
    odgMain->setAcceptMode(QFileDialog::AcceptOpen);
    odgMain->setFileMode(QFileDialog::ExistingFiles);
    odgMain->setDefaultSuffix(QStringLiteral("sql"));
    odgMain->setNameFilter(kFileEditorFilter);
    sdgMain = new QFileDialog(this, tr("Save file"));
    sdgMain->setObjectName(QStringLiteral("sdgMain"));
    sdgMain->setOption(QFileDialog::DontUseNativeDialog);
    sdgMain->setAcceptMode(QFileDialog::AcceptSave);
    sdgMain->setFileMode(QFileDialog::AnyFile);
    sdgMain->setDefaultSuffix(QStringLiteral("sql"));
    sdgMain->setNameFilter(kFileEditorFilter);

    connect(acNewFile, &QAction::triggered, this, [this] {
        CreateNewFile();
        PickerFollowUp();
    });
    connect(acOpenFile, &QAction::triggered, this, [this] { acOpenFileExecute(); });
    connect(acSaveFile, &QAction::triggered, this, [this] { SaveFile(pclMain->currentIndex()); });
    connect(acSaveFileAs, &QAction::triggered, this,
            [this] { SaveFileAs(pclMain->currentIndex()); });
    connect(acSaveAllFiles, &QAction::triggered, this, [this] { SaveAllFiles(); });
    connect(acCloseCurrentFile, &QAction::triggered, this,
            [this] { CloseFileIndex(pclMain->currentIndex()); });
    connect(acCloseFile, &QAction::triggered, this, [this] {
        const int index = TabAtStoredMousePos();
        if (index >= 0) {
            CloseFileIndex(index);
        } else {
            acCloseCurrentFile->trigger();
        }
    });
    connect(acCloseOtherFiles, &QAction::triggered, this, [this] { CloseOtherFiles(); });
    connect(acFind, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *frame = GetCurrentFile()) {
            TDialogManager::ExecModal(GetSearchManager()->GetSearchDialog(frame->Editor()));
        }
    });
    connect(acFindNext, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *frame = GetCurrentFile()) {
            GetSearchManager()->FindNext(frame->Editor());
        }
    });
    connect(acReplace, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *frame = GetCurrentFile()) {
            TfrmReplaceDialog *dialog = GetSearchManager()->GetReplaceDialog();
            dialog->FEditor = frame->Editor();
            TDialogManager::ExecModal(dialog);
        }
    });
    connect(acGotoLine, &QAction::triggered, this, [this] { acGotoLineExecute(); });
    connect(acUndo, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *frame = GetCurrentFile()) {
            frame->Editor()->undo();
        }
    });
    connect(acRedo, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *frame = GetCurrentFile()) {
            frame->Editor()->redo();
        }
    });
    for (QAction *a : {acCut, acCopy, acPaste, acSelectAll}) {
        connect(a, &QAction::triggered, this, [this, a] { EditCommand(a); });
    }
    connect(acCopyFilename, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *frame = GetCurrentFile(); frame && !frame->FileName().isEmpty()) {
            QGuiApplication::clipboard()->setText(frame->FileName());
        }
    });
    connect(acCommentSelectedText, &QAction::triggered, this, [this] {
        if (TfreStandardEdit *frame = GetCurrentFile()) {
            frame->CommentSelectedText();
        }
    });
    UpdateFileActions();
}

TStandardFileEditorMenus::TFileActions TfrePanelStandardFileEditor::FileActions() const
{
    TFileActions actions;
    actions.acOpenFile = acOpenFile;
    actions.acSaveFile = acSaveFile;
    actions.acSaveFileAs = acSaveFileAs;
    actions.acSaveAllFiles = acSaveAllFiles;
    actions.acCloseFile = acCloseFile;
    return actions;
}

void TfrePanelStandardFileEditor::BuildReopenMenu(QMenu *menu)
{
    FLRUManager->RegisterActionClient(menu);
}

void TfrePanelStandardFileEditor::ApplyFileSettings(QMenu *ReopenMenu)
{
    TFileEditorConfig *config = WindowConfig();
    FLRUManager->SetLRUItems(config->LRUFiles.get());
    FLRUManager->RegisterMenus(nullptr, ReopenMenu);
    if (!odgMain->directory().path().isEmpty()) {
        sdgMain->setHistory(QStringList{odgMain->directory().absolutePath()} + sdgMain->history());
    }
    if (!config->SavePath.isEmpty()) {
        sdgMain->setDirectory(config->SavePath);
    }
}

void TfrePanelStandardFileEditor::UpdateFileActions()
{
    if (IsDestroying() || acNewFile == nullptr) {
        return;
    }
    TfreStandardEdit *frame = GetCurrentFile();
    QsciScintilla *editor = frame ? frame->Editor() : nullptr;
    const bool hasFrame = frame != nullptr;
    for (QAction *a : {acSaveFile, acSaveFileAs, acCloseFile, acCloseCurrentFile, acFind, acReplace,
                       acGotoLine, acSelectAll}) {
        a->setEnabled(hasFrame);
    }
    bool anyModified = false;
    for (int i = 0; i < FileCount(); ++i) {
        if (TfreStandardEdit *f = GetFiles(i); f && f->Editor()->isModified()) {
            anyModified = true;
        }
    }
    acSaveAllFiles->setEnabled(anyModified);
    acCloseOtherFiles->setEnabled(hasFrame && FileCount() > 1);
    acFindNext->setEnabled(editor && !GetSearchManager()->FindText().isEmpty());
    acUndo->setEnabled(editor && editor->isUndoAvailable());
    acRedo->setEnabled(editor && editor->isRedoAvailable());
    const bool selection = editor && editor->hasSelectedText();
    acCut->setEnabled(selection);
    acCopy->setEnabled(selection);
    acPaste->setEnabled(editor && !editor->isReadOnly());
    acCopyFilename->setEnabled(frame && !frame->FileName().isEmpty());
}

QString TfrePanelStandardFileEditor::GetPanelCaption() const
{
    QString caption = TfrePanelStandardEditor::GetPanelCaption();
    if (TfreStandardEdit *frame = GetCurrentFile()) {
        caption += QLatin1Char(' ') + frame->GetDescriptiveCaption();
    }
    return caption;
}

TfreStandardEdit *TfrePanelStandardFileEditor::CreateNewEditor()
{
    TfreStandardEdit *frame = TfrePanelStandardEditor::CreateNewEditor();
    QsciScintilla *editor = frame->Editor();
    editor->viewport()->installEventFilter(this);
    editor->viewport()->setAcceptDrops(true);
    connect(editor, &QsciScintilla::selectionChanged, this, [this] { UpdateFileActions(); });
    connect(editor, &QsciScintilla::modificationChanged, this, [this] { UpdateFileActions(); });
    connect(editor, &QsciScintilla::textChanged, this, [this] {
        UpdateFileActions();
        RefreshCaptionSoon();
    });
    UpdateFileActions();
    return frame;
}

void TfrePanelStandardFileEditor::RefreshCaptionSoon()
{
    FCaptionRefresh->start();
}

void TfrePanelStandardFileEditor::Activate()
{
    TfrePanelStandardEditor::Activate();
    PickerFollowUp();
    UpdateFileActions();
}

void TfrePanelStandardFileEditor::AfterActivate()
{
    TfrePanelStandardEditor::AfterActivate();
    QCoreApplication::processEvents();
    CheckFileAge();
}

void TfrePanelStandardFileEditor::ApplicationActivate()
{
    TfrePanelStandardEditor::ApplicationActivate();
    if (ModulePanelManager && ModulePanelManager->ActivePanel() == this) {
        CheckFileAge();
    }
}

bool TfrePanelStandardFileEditor::AllowOpenFile(const QString &FileName)
{
    for (int i = 0; i < FileCount(); ++i) {
        TfreStandardEdit *frame = GetFiles(i);
        if (frame && FileEditorSameFile(frame->FileName(), FileName)) {
            Dialogs()->MessageDlgFmt(QStringLiteral("File already open: \r\r%1\r\r"), mtInformation,
                                     QMessageBox::Ok, {FileName}, true);
            ShowFileIndex(i);
            return false;
        }
    }
    return true;
}

TfreStandardEdit *TfrePanelStandardFileEditor::OpenThisFile(const QString &FileName)
{
    TfreStandardEdit *frame = TfrePanelStandardEditor::OpenThisFile(FileName);
    FLRUManager->NotifyFileOpened(FileName);
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
    UpdateFileActions();
    return frame;
}

void TfrePanelStandardFileEditor::OpenFile(const QString &FileName, bool PreserveCurrent)
{
    const int before = pclMain->currentIndex();
    OpenThisFile(FileName);
    if (PreserveCurrent && before >= 0 && before < FileCount()) {
        ShowFileIndex(before);
    }
}

void TfrePanelStandardFileEditor::OpenFromLRU(const QString &FileName)
{
    if (!QFileInfo::exists(FileName)) {
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(FileName).toStdString());
    }
    if (AllowOpenFile(FileName)) {
        OpenThisFile(FileName);
    }
    PickerFollowUp();
}

void TfrePanelStandardFileEditor::acOpenFileExecute()
{
    BeforeOpenFile();
    if (TfreStandardEdit *frame = GetCurrentFile(); frame && !frame->FileName().isEmpty()) {
        const QString folder = QFileInfo(frame->FileName()).absolutePath();
        if (QDir(folder).exists()) {
            odgMain->setDirectory(folder);
        }
    }
    odgMain->selectFile(QString());
    if (TDialogManager::ExecModal(odgMain) != QDialog::Accepted) {
        return;
    }
    for (const QString &file : odgMain->selectedFiles()) {
        if (AllowOpenFile(file)) {
            OpenThisFile(file);
        }
        AfterOpenFile(QFileInfo(file).absolutePath());
    }
    PickerFollowUp();
}

bool TfrePanelStandardFileEditor::SaveFile(int Index)
{
    TfreStandardEdit *frame = GetFiles(Index);
    if (frame == nullptr || frame->FileName().isEmpty()) {
        return SaveFileAs(Index);
    }
    frame->SaveToFile(frame->FileName());
    FLRUManager->NotifyFileOpened(frame->FileName());
    UpdateFileActions();
    return true;
}

bool TfrePanelStandardFileEditor::SaveFileAs(int Index)
{
    TfreStandardEdit *frame = GetFiles(Index);
    if (frame == nullptr) {
        return false;
    }
    BeforeSaveFileAs(Index);
    const QString start = frame->FileName().isEmpty() ? frame->ProposedName() : frame->FileName();
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        if (info.isAbsolute()) {
            sdgMain->setDirectory(info.absolutePath());
        }
        sdgMain->selectFile(info.fileName());
    } else {
        sdgMain->selectFile(QString());
    }
    if (TDialogManager::ExecModal(sdgMain) != QDialog::Accepted ||
        sdgMain->selectedFiles().isEmpty()) {
        return false;
    }
    const QString fileName = sdgMain->selectedFiles().constFirst();
    frame->SaveToFile(fileName);
    FLRUManager->NotifyFileOpened(fileName);
    AfterSaveFile(fileName);
    UpdateTabCaptions();
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
    UpdateFileActions();
    return true;
}

void TfrePanelStandardFileEditor::SaveAllFiles()
{
    for (int i = 0; i < FileCount(); ++i) {
        TfreStandardEdit *frame = GetFiles(i);
        if (frame && frame->Editor()->isModified() && !SaveFile(i)) {
            break;
        }
    }
    UpdateTabCaptions();
}

void TfrePanelStandardFileEditor::CloseOtherFiles()
{
    int keepIndex = TabAtStoredMousePos();
    if (keepIndex < 0) {
        keepIndex = pclMain->currentIndex();
    }
    TfreStandardEdit *keep = GetFiles(keepIndex);
    if (keep == nullptr) {
        return;
    }
    QList<TfreStandardEdit *> others;
    for (int i = 0; i < FileCount(); ++i) {
        if (GetFiles(i) != keep) {
            others.append(GetFiles(i));
        }
    }
    for (TfreStandardEdit *frame : others) {
        const int index = IndexOfFile(frame);
        if (index >= 0) {
            CloseFileIndex(index);
        }
    }
    ActivateFile(keep);
}

int TfrePanelStandardFileEditor::TabAtStoredMousePos() const
{
    if (FStoredMousePos.x() < 0) {
        return -1;
    }
    QTabBar *bar = pclMain->tabBar();
    return bar->tabAt(bar->mapFromGlobal(FStoredMousePos));
}

bool TfrePanelStandardFileEditor::FileAgeDiffers(const QDateTime &Stored, const QDateTime &OnDisk)
{
    if (!Stored.isValid() || !OnDisk.isValid()) {
        return Stored.isValid() != OnDisk.isValid();
    }
    return qAbs(Stored.msecsTo(OnDisk)) > FileAgeToleranceMsecs;
}

bool TfrePanelStandardFileEditor::CanCloseFile(int Index)
{
    TfreStandardEdit *frame = GetFiles(Index);
    if (frame == nullptr) {
        return false;
    }
    QsciScintilla *editor = frame->Editor();
    const bool modified = editor->isModified();
    if (!modified &&
        frame->GetEditorTitle().compare(QStringLiteral("(untitled)"), Qt::CaseInsensitive) == 0 &&
        editor->length() == 0) {
        return FileCount() > 1;
    }
    bool result = true;
    if (!modified) {
        if (FileCount() > 1) {
            return true;
        }
    } else {
        const QString name = frame->FileName().isEmpty()
                                 ? QStringLiteral("'%1'").arg(frame->GetEditorTitle())
                                 : frame->FileName();
        QString text = QStringLiteral(
            "The text in the file %1 has changed.\r\rDo you want to save the changes?");
        TMsgDlgType type = mtConfirmation;
        if (!frame->FileName().isEmpty() && QFileInfo::exists(frame->FileName()) &&
            FileAgeDiffers(frame->FileAge(), QFileInfo(frame->FileName()).lastModified())) {
            text += QStringLiteral("\r\rWARNING: Timestamp of file has changed!");
            type = mtWarning;
        }
        const int answer = Dialogs()->MessageDlgFmt(
            text, type, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, {name}, true);
        if (answer == QMessageBox::Yes) {
            result = SaveFile(Index);
        } else if (answer == QMessageBox::No) {
            result = true;
        } else {
            result = false;
        }
    }
    if (result && FileCount() == 1) {
        // The last tab stays: it becomes an empty text instead.
        frame->Reset();
        pclMain->setTabText(Index, frame->GetEditorTitle());
        result = false;
    }
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
    UpdateFileActions();
    return result;
}

void TfrePanelStandardFileEditor::CloseThisFile(TfreStandardEdit *Edit)
{
    TfrePanelStandardEditor::CloseThisFile(Edit);
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
    UpdateFileActions();
}

bool TfrePanelStandardFileEditor::CloseQuery()
{
    if (FileEditorShiftHeld()) {
        return true;
    }
    if (!TfrePanelStandardEditor::CloseQuery()) {
        return false;
    }
    if (FileCount() > 1) {
        // Named with its connection ("SQL editor [DEMO@SANDBOX]"): at the program's exit every
        // window asks, and each must say which it is.
        const int answer = Dialogs()->MessageDlgFmt(
            QStringLiteral("Module %1 has %2 open files.\r\rDo you want to close anyway...\r"),
            mtConfirmation, QMessageBox::Yes | QMessageBox::No,
            {TfreBasicConnectedModulePanel::GetPanelCaption(), QString::number(FileCount())}, true);
        if (answer != QMessageBox::Yes) {
            return false;
        }
    }
    QList<TfreStandardEdit *> frames;
    for (int i = 0; i < FileCount(); ++i) {
        frames.append(GetFiles(i));
    }
    bool result = true;
    for (TfreStandardEdit *frame : frames) {
        const int index = IndexOfFile(frame);
        if (index < 0 || !frame->Editor()->isModified()) {
            continue;
        }
        if (!CanCloseFile(index)) {
            result = false;
            break;
        }
    }
    if (!result && FileCount() == 1 && GetFiles(0) && !GetFiles(0)->Editor()->isModified()) {
        result = true;
    }
    if (result) {
        FLRUManager->SaveToConfiguration();
        SaveSettings();
    }
    return result;
}

void TfrePanelStandardFileEditor::AfterSaveFile(const QString &FileName)
{
    if (TFileEditorConfig *config = WindowConfig()) {
        config->SavePath = QFileInfo(FileName).absolutePath();
        sdgMain->setDirectory(config->SavePath);
    }
}

void TfrePanelStandardFileEditor::BeforeOpenFile()
{
    TFileEditorConfig *config = WindowConfig();
    if (config && !config->SavePath.isEmpty()) {
        odgMain->setDirectory(config->SavePath);
    }
}

void TfrePanelStandardFileEditor::AfterOpenFile(const QString &Folder)
{
    if (TFileEditorConfig *config = WindowConfig()) {
        config->SavePath = Folder;
    }
}

void TfrePanelStandardFileEditor::SaveSettings()
{
    if (TFileEditorConfig *config = WindowConfig()) {
        WriteEditorConfigItem(config);
    }
}

void TfrePanelStandardFileEditor::CheckFileAge()
{
    if (FInCheckFileAge) {
        return;
    }
    FInCheckFileAge = true;
    try {
        for (int i = 0; i < FileCount(); ++i) {
            TfreStandardEdit *frame = GetFiles(i);
            if (frame == nullptr || frame->FileName().isEmpty() ||
                !QFileInfo::exists(frame->FileName())) {
                continue;
            }
            const QDateTime onDisk = QFileInfo(frame->FileName()).lastModified();
            if (!FileAgeDiffers(frame->FileAge(), onDisk)) {
                continue;
            }
            QString text = QStringLiteral("Timestamp of file \r\r%1\r\r has changed. Reload?");
            if (frame->Editor()->isModified()) {
                text += QStringLiteral("\rWARNING: Document has been modified.");
            }
            const int answer = Dialogs()->MessageDlgFmt(
                text, mtWarning, QMessageBox::Yes | QMessageBox::No, {frame->FileName()}, true);
            if (answer == QMessageBox::Yes) {
                frame->OpenThisFile(frame->FileName());
            } else {
                // The same change is not reported again.
                frame->SetFileAge(onDisk);
            }
        }
    } catch (...) {
        FInCheckFileAge = false;
        throw;
    }
    FInCheckFileAge = false;
    UpdateTabCaptions();
}

void TfrePanelStandardFileEditor::acGotoLineExecute()
{
    TfreStandardEdit *frame = GetCurrentFile();
    if (frame == nullptr) {
        return;
    }
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgGotoLine"));
    dialog.setWindowTitle(tr("Go to line number"));
    dialog.setLabelText(tr("Enter new line number"));
    dialog.setTextValue(QString::number(frame->GetCurrentLineNr()));
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    bool ok = false;
    const int line = dialog.textValue().trimmed().toInt(&ok);
    if (!ok) {
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value")
                                     .arg(dialog.textValue())
                                     .toStdString());
    }
    frame->GotoLine(line);
}

void TfrePanelStandardFileEditor::EditCommand(QAction *Action)
{
    TfreStandardEdit *frame = GetCurrentFile();
    QsciScintilla *editor = frame ? frame->Editor() : nullptr;
    QWidget *focus = QApplication::focusWidget();
    const bool otherControl =
        focus && focus != editor && !(editor && editor->isAncestorOf(focus)) && isAncestorOf(focus);
    if (editor && !otherControl) {
        if (Action == acCut) {
            editor->cut();
        } else if (Action == acCopy) {
            editor->copy();
        } else if (Action == acPaste) {
            editor->paste();
        } else {
            editor->selectAll();
        }
        return;
    }
    if (focus) {
        // Any other edit field of the window takes the same command.
        const char *slot = Action == acCut     ? "cut"
                           : Action == acCopy  ? "copy"
                           : Action == acPaste ? "paste"
                                               : "selectAll";
        QMetaObject::invokeMethod(focus, slot);
    }
}

void TfrePanelStandardFileEditor::BuildTemplateMenu(TBrenvoModule *AModule)
{
    pmuTemplates->clear();
    TTemplateManager *manager = TemplateManager();
    for (int i = 0; i < manager->TemplateCount(); ++i) {
        const TBrenvoCodeTemplateClass &templateClass = manager->GetTemplate(i);
        // Only the templates that write into this window's module.
        if (!templateClass.NeedsModule(AModule)) {
            continue;
        }
        QAction *item = pmuTemplates->addAction(templateClass.Description);
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] {
            const TBrenvoCodeTemplateClass &chosen = TemplateManager()->GetTemplate(i);
            if (chosen.Create) {
                std::unique_ptr<TBrenvoCodeTemplate> instance = chosen.Create();
                instance->Execute(ConnID());
            }
        });
    }
}

void TfrePanelStandardFileEditor::PickerFollowUp()
{
    if (TfrmColumnDialog *picker = TfrmColumnDialog::Instance()) {
        picker->SetEditor(GetCurrentFile());
    }
}

QStringList TfrePanelStandardFileEditor::DroppedFiles(const QMimeData *Data)
{
    QStringList files;
    if (Data == nullptr) {
        return files;
    }
    for (const QUrl &url : Data->urls()) {
        if (url.isLocalFile()) {
            files.append(QFileInfo(url.toLocalFile()).absoluteFilePath());
        }
    }
    return files;
}

void TfrePanelStandardFileEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TfrePanelStandardFileEditor::dropEvent(QDropEvent *event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    for (const QString &file : files) {
        OpenFile(file, false);
    }
    event->acceptProposedAction();
    UpdateTabCaptions();
}

bool TfrePanelStandardFileEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pclMain->tabBar() && event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            pclMain->tabBar()->tabAt(mouse->position().toPoint()) >= 0) {
            acCopyFilename->trigger();
            return true;
        }
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = DroppedFiles(drop->mimeData());
        if (!files.isEmpty()) {
            if (event->type() == QEvent::Drop) {
                // Files dropped on a text open unless a tab shows them already.
                for (const QString &file : files) {
                    bool open = false;
                    for (int i = 0; i < FileCount(); ++i) {
                        open = open || FileEditorSameFile(GetFiles(i)->FileName(), file);
                    }
                    if (!open) {
                        OpenThisFile(file);
                    }
                }
                UpdateTabCaptions();
            }
            drop->acceptProposedAction();
            return true;
        }
    }
    return TfrePanelStandardEditor::eventFilter(watched, event);
}

void TfrePanelStandardFileEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int y = pclMain->mapFrom(this, event->position().toPoint()).y();
    if (event->button() == Qt::LeftButton && y >= 0 && y <= pclMain->tabBar()->height()) {
        acNewFile->trigger();
        return;
    }
    TfrePanelStandardEditor::mouseDoubleClickEvent(event);
}

QWidget *TfrePanelStandardFileEditor::BeginToolbarRows()
{
    FToolbarArea = new QWidget(this);
    FToolbarArea->setObjectName(QStringLiteral("pnlToolbars"));
    auto *barsLayout = new QVBoxLayout(FToolbarArea);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    barsLayout->setSpacing(0);
    for (QHBoxLayout *&row : FToolbarRows) {
        row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        barsLayout->addLayout(row);
    }
    FToolbarCount = 0;
    return FToolbarArea;
}

QToolBar *TfrePanelStandardFileEditor::AddToolbar(const char *name)
{
    auto *bar = new QToolBar(FToolbarArea);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FToolbarRows[qMin(FToolbarCount++ / 2, 1)]->addWidget(bar);
    return bar;
}

void TfrePanelStandardFileEditor::EndToolbarRows()
{
    for (QHBoxLayout *row : FToolbarRows) {
        row->addStretch(1);
    }
    if (auto *dockLayout = dplMain->layout()) {
        dockLayout->addWidget(FToolbarArea);
    }
}
