#include "browser/LocalOracleInfoWindow.h"

#include "core/BasicForms.h"
#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/ModuleManager.h"
#include "core/SearchDialogs.h"
#include "core/SearchManager.h"
#include "core/TabStyling.h"
#include "dac/OraHomes.h"
#include "editors/EditorTextFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <stdexcept>

namespace
{

[[noreturn]] void SaveFailed(const QString &FileName, const QString &Reason)
{
    throw std::runtime_error(
        QStringLiteral("Cannot write file \"%1\": %2").arg(FileName, Reason).toStdString());
}

QAction *LocalAction(QWidget *Owner, TActionList *List, const char *Name, const QString &Caption,
                     const QString &Hint, const QList<QKeySequence> &Keys = {})
{
    auto *action = new QAction(Caption, Owner);
    action->setObjectName(QString::fromLatin1(Name));
    action->setToolTip(Hint.isEmpty() ? Caption : Hint);
    action->setStatusTip(Hint);
    action->setShortcuts(Keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Owner->addAction(action);
    List->AddAction(action);
    return action;
}

} // namespace

void SaveLocalConfigFile(const QString &FileName, const QByteArray &Data,
                         const QString &BackupFolder)
{
    // A link is written through to the file it names, so the link stays a link.
    QString target = FileName;
    const QFileInfo link(FileName);
    if (link.isSymLink()) {
        target = link.canonicalFilePath();
        if (target.isEmpty()) {
            SaveFailed(FileName, QStringLiteral("the link's target does not exist"));
        }
    }
    const QFileInfo info(target);
    const bool exists = info.exists();
    const QFileDevice::Permissions permissions = exists ? QFile::permissions(target)
                                                        : QFileDevice::Permissions();
    // A read-only file stays read-only: it is not replaced by a new one.
    if (exists && !info.isWritable()) {
        SaveFailed(FileName, QStringLiteral("the file is read-only"));
    }
    {
        QSaveFile file(target);
        if (file.open(QIODevice::WriteOnly)) {
            if (file.write(Data) != Data.size() || !file.commit()) {
                SaveFailed(FileName, file.errorString());
            }
            if (exists) {
                QFile::setPermissions(target, permissions);
            }
            return;
        }
        // No new file can be made in the folder: only the file itself may still be written.
        if (!exists) {
            SaveFailed(FileName, file.errorString());
        }
    }
    // Only the file may be written: the old text is kept first, then the file is rewritten.
    QFile old(target);
    if (!old.open(QIODevice::ReadOnly)) {
        SaveFailed(FileName, old.errorString());
    }
    const QByteArray oldText = old.readAll();
    old.close();
    if (!QDir().mkpath(BackupFolder)) {
        SaveFailed(FileName, QStringLiteral("the folder %1 for the copy of the old text cannot be made")
                                 .arg(BackupFolder));
    }
    const QString copyName =
        QDir(BackupFolder)
            .filePath(info.fileName() + QLatin1Char('.') +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) +
                      QStringLiteral(".bak"));
    QSaveFile copy(copyName);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(oldText) != oldText.size() ||
        !copy.commit()) {
        SaveFailed(FileName, QStringLiteral("the copy of the old text cannot be written: %1")
                                 .arg(copy.errorString()));
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        SaveFailed(FileName, file.errorString());
    }
    if (file.write(Data) != Data.size() || !file.flush()) {
        const QString reason = file.errorString();
        // Put the old text back as well as can be done.
        file.resize(0);
        file.seek(0);
        file.write(oldText);
        file.close();
        SaveFailed(FileName, reason + QStringLiteral(" (the old text is kept in %1)").arg(copyName));
    }
    file.close();
}

QStringList LocalOracleConfigFolders(const TOraHomes &Homes, const QString &TnsAdmin)
{
    QStringList result;
    const auto configFolder = [](const QString &Home) {
        if (Home.isEmpty()) {
            return QString();
        }
        for (const char *sub : {"/network/admin", "/net80/admin"}) {
            const QString folder = QDir::cleanPath(Home + QString::fromLatin1(sub));
            if (QFileInfo(folder).isDir()) {
                return folder;
            }
        }
        return QString();
    };
    for (const TOraHome &home : Homes.Homes()) {
        if (!home.IsClient()) {
            continue;
        }
        const QString folder = configFolder(home.Path);
        if (!folder.isEmpty()) {
            result.append(home.Name + QLatin1Char('=') + folder);
        }
    }
    if (!TnsAdmin.trimmed().isEmpty() && QFileInfo(TnsAdmin).isDir()) {
        result.append(QStringLiteral("TNS_ADMIN=") + QDir::cleanPath(TnsAdmin));
    }
    result.sort(Qt::CaseInsensitive);
    return result;
}

TfreLocalOracleInfoEdit::TfreLocalOracleInfoEdit(QWidget *owner) : TfreStandardFileEdit(owner)
{
    // The bottom area of the file editor has no use here.
    if (pnlBottom) {
        pnlBottom->hide();
    }
    if (strBottom) {
        strBottom->setHandleWidth(0);
    }
}

void TfreLocalOracleInfoEdit::SaveToFile(const QString &FileName)
{
    SaveLocalConfigFile(FileName, EncodeEditorText(seEditor->text(), FTextFormat),
                        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                            QStringLiteral("/network-config-copies"));
    seEditor->setModified(false);
    SaveModifiedLineMarks();
    FFileName = FileName;
    FFileAge = QFileInfo(FileName).lastModified();
    seEditorStatusChange();
}

TfrePanelLocalOracleInfo::TfrePanelLocalOracleInfo(QWidget *owner, TBrenvoModule *module)
    : TfreBasicModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelLocalOracleInfo"));
    BuildActions();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbrMain = new QToolBar(this);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    for (QAction *a : {acSave, acSaveAll, acSaveAs}) {
        tbrMain->addAction(a);
    }
    tbrMain->addSeparator();
    for (QAction *a : {acUndo, acRedo}) {
        tbrMain->addAction(a);
    }
    tbrMain->addSeparator();
    for (QAction *a : {acCut, acCopy, acPaste}) {
        tbrMain->addAction(a);
    }
    tbrMain->addSeparator();
    for (QAction *a : {acFind, acFindNext, acReplace}) {
        tbrMain->addAction(a);
    }
    tbrMain->addSeparator();
    tbrMain->addAction(acGotoLine);
    layout->addWidget(tbrMain);
    pclMain = new QTabWidget(this);
    pclMain->setObjectName(QStringLiteral("pclMain"));
    SetComponentTag(pclMain, 1);
    pclMain->tabBar()->installEventFilter(this);
    layout->addWidget(pclMain, 1);

    slOraHomes = LocalOracleConfigFolders(TOraHomes::Instance(), qEnvironmentVariable("TNS_ADMIN"));
    for (const QString &line : slOraHomes) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq);
        const QString folder = line.mid(eq + 1);
        OpenFile(name, folder + QStringLiteral("/tnsnames.ora"));
        OpenFile(name, folder + QStringLiteral("/sqlnet.ora"));
    }
    if (pclMain->count() > 0) {
        pclMain->setCurrentIndex(0);
    } else {
        // Nothing found: the window says where it looked and what makes the files appear.
        lblNothingFound = new QLabel(
            tr("No Oracle client configuration was found: no Oracle client home with a "
               "network/admin folder holding tnsnames.ora or sqlnet.ora, and no TNS_ADMIN.\n\n"
               "Set ORACLE_HOME to the Oracle client's folder, or TNS_ADMIN to the folder that "
               "holds tnsnames.ora and sqlnet.ora, then open this window again."),
            this);
        lblNothingFound->setObjectName(QStringLiteral("lblNothingFound"));
        lblNothingFound->setWordWrap(true);
        lblNothingFound->setAlignment(Qt::AlignCenter);
        lblNothingFound->setMargin(24);
        pclMain->hide();
        layout->addWidget(lblNothingFound, 1);
    }
    connect(pclMain, &QTabWidget::currentChanged, this, [this] { pclMainChange(); });
    StyleComponents();
    pclMainChange();
}

TfrePanelLocalOracleInfo::~TfrePanelLocalOracleInfo()
{
    SetDestroying();
}

void TfrePanelLocalOracleInfo::BuildActions()
{
    altStandardFile = new TActionList(this);
    altStandardFile->setObjectName(QStringLiteral("altStandardFile"));
    TActionList *alt = altStandardFile;
    acSave = LocalAction(this, alt, "acSave", tr("&Save"), tr("Save the file to disk"),
                         {QKeySequence(Qt::CTRL | Qt::Key_S)});
    acSaveAs = LocalAction(this, alt, "acSaveAs", tr("Save &as ..."),
                           tr("Save the file to disk with another file name"),
                           {QKeySequence(Qt::Key_F12)});
    acSaveAll = LocalAction(this, alt, "acSaveAll", tr("Save a&ll"), tr("Save all files"),
                            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    acUndo = LocalAction(this, alt, "acUndo", tr("&Undo"), tr("Undo the last editor action"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    acRedo = LocalAction(this, alt, "acRedo", tr("&Redo"), tr("Redo the last undo action"),
                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                          QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace)});
    acCut = LocalAction(this, alt, "acCut", tr("Cu&t"), tr("Cut the selected text to the clipboard"),
                        {QKeySequence(Qt::CTRL | Qt::Key_X)});
    acCopy = LocalAction(this, alt, "acCopy", tr("&Copy"),
                         tr("Copy the selected text to the clipboard"),
                         {QKeySequence(Qt::CTRL | Qt::Key_C)});
    acPaste = LocalAction(this, alt, "acPaste", tr("&Paste"), tr("Paste text from clipboard"),
                          {QKeySequence(Qt::CTRL | Qt::Key_V)});
    acSelectAll = LocalAction(this, alt, "acSelectAll", tr("Select &All"), QString(),
                              {QKeySequence(Qt::CTRL | Qt::Key_A)});
    acFind = LocalAction(this, alt, "acFind", tr("&Find ..."), tr("Find text"),
                         {QKeySequence(Qt::CTRL | Qt::Key_F)});
    acFindNext = LocalAction(this, alt, "acFindNext", tr("Find &next"),
                             tr("Find the next occurance of the search text"),
                             {QKeySequence(Qt::Key_F3)});
    acReplace = LocalAction(this, alt, "acReplace", tr("&Replace ..."), tr("Replace"),
                            {QKeySequence(Qt::CTRL | Qt::Key_R)});
    acGotoLine = LocalAction(this, alt, "acGotoLine", tr("&Goto line number ..."),
                             tr("Jump to a specific line number"),
                             {QKeySequence(Qt::CTRL | Qt::Key_G)});
    acNext = LocalAction(this, alt, "acNext", tr("&Next"), tr("Show the next file"),
                         {QKeySequence(Qt::ALT | Qt::Key_Right)});
    acPrev = LocalAction(this, alt, "acPrev", tr("&Prev"), tr("Show the previous file"),
                         {QKeySequence(Qt::ALT | Qt::Key_Left)});
    acCopyFileName = LocalAction(this, alt, "acCopyFileName", QString(),
                                 tr("Copy the file name to the clipboard"));

    pmuFile = new QMenu(this);
    pmuFile->setObjectName(QStringLiteral("pmuFile"));
    pmuFile->addActions({acSave, acSaveAs, acSaveAll});
    pmuFile->addSeparator();
    pmuSearch = new QMenu(this);
    pmuSearch->setObjectName(QStringLiteral("pmuSearch"));
    pmuSearch->addActions({acFind, acFindNext, acReplace});
    pmuSearch->addSeparator();
    pmuSearch->addAction(acGotoLine);
    pmuEdit = new QMenu(this);
    pmuEdit->setObjectName(QStringLiteral("pmuEdit"));
    pmuEdit->addActions({acUndo, acRedo});
    pmuEdit->addSeparator();
    pmuEdit->addActions({acCut, acCopy, acPaste, acSelectAll});
    pmuEdit->addSeparator();
    pmuEditor = new QMenu(this);
    pmuEditor->setObjectName(QStringLiteral("pmuEditor"));

    const auto on = [this](QAction *Action, void (TfrePanelLocalOracleInfo::*Body)()) {
        connect(Action, &QAction::triggered, this, [this, Body] {
            Guarded([this, Body] { (this->*Body)(); });
        });
    };
    on(acSave, &TfrePanelLocalOracleInfo::Save);
    on(acSaveAs, &TfrePanelLocalOracleInfo::SaveAs);
    on(acSaveAll, &TfrePanelLocalOracleInfo::SaveAll);
    on(acGotoLine, &TfrePanelLocalOracleInfo::GotoLine);
    on(acNext, &TfrePanelLocalOracleInfo::NextTab);
    on(acPrev, &TfrePanelLocalOracleInfo::PrevTab);
    on(acCopyFileName, &TfrePanelLocalOracleInfo::CopyFileName);
    const auto onEditor = [this](QAction *Action, void (QsciScintilla::*Command)()) {
        connect(Action, &QAction::triggered, this, [this, Command] {
            if (TfreLocalOracleInfoEdit *editor = CurrentEditor()) {
                (editor->Editor()->*Command)();
            }
            UpdateActions();
        });
    };
    onEditor(acUndo, &QsciScintilla::undo);
    onEditor(acRedo, &QsciScintilla::redo);
    onEditor(acCut, &QsciScintilla::cut);
    onEditor(acCopy, &QsciScintilla::copy);
    onEditor(acPaste, &QsciScintilla::paste);
    connect(acSelectAll, &QAction::triggered, this, [this] {
        if (TfreLocalOracleInfoEdit *editor = CurrentEditor()) {
            editor->Editor()->selectAll(true);
        }
        UpdateActions();
    });
    connect(acFind, &QAction::triggered, this, [this] {
        if (TfreLocalOracleInfoEdit *editor = CurrentEditor()) {
            TDialogManager::ExecModal(GetSearchManager()->GetSearchDialog(editor->Editor()));
        }
        UpdateActions();
    });
    connect(acFindNext, &QAction::triggered, this, [this] {
        if (TfreLocalOracleInfoEdit *editor = CurrentEditor()) {
            GetSearchManager()->FindNext(editor->Editor());
        }
    });
    connect(acReplace, &QAction::triggered, this, [this] {
        if (TfreLocalOracleInfoEdit *editor = CurrentEditor()) {
            TfrmReplaceDialog *dialog = GetSearchManager()->GetReplaceDialog();
            dialog->FEditor = editor->Editor();
            TDialogManager::ExecModal(dialog);
        }
        UpdateActions();
    });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
}

void TfrePanelLocalOracleInfo::Guarded(const std::function<void()> &Body)
{
    if (IsDestroying()) {
        return;
    }
    try {
        Body();
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
    UpdateActions();
}

void TfrePanelLocalOracleInfo::OpenFile(const QString &HomeName, const QString &FileName)
{
    if (!QFileInfo(FileName).isFile()) {
        return;
    }
    auto *editor = new TfreLocalOracleInfoEdit(pclMain);
    editor->setObjectName(QStringLiteral("fre%1").arg(pclMain->count() + 1));
    try {
        editor->OpenThisFile(FileName);
    } catch (...) {
        delete editor;
        throw;
    }
    editor->Editor()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor->Editor(), &QWidget::customContextMenuRequested, this,
            [this, editor](const QPoint &pos) {
                pmuEditor->popup(editor->Editor()->mapToGlobal(pos));
            });
    connect(editor->Editor(), &QsciScintilla::selectionChanged, this, [this] { UpdateActions(); });
    connect(editor->Editor(), &QsciScintilla::textChanged, this, [this] { UpdateActions(); });
    pclMain->addTab(editor, HomeName + QStringLiteral(" - ") + QFileInfo(FileName).fileName());
    slFiles.append(FileName);
}

TfreLocalOracleInfoEdit *TfrePanelLocalOracleInfo::EditorOf(int Tab) const
{
    return qobject_cast<TfreLocalOracleInfoEdit *>(pclMain->widget(Tab));
}

TfreLocalOracleInfoEdit *TfrePanelLocalOracleInfo::CurrentEditor() const
{
    return EditorOf(pclMain->currentIndex());
}

void TfrePanelLocalOracleInfo::NotifySettingsChanged()
{
    TfreBasicModulePanel::NotifySettingsChanged();
    if (ConfigManager && ConfigManager->StandardEditor()) {
        StylePageControl(pclMain, ConfigManager->StandardEditor()->TabStyle, ComponentTag(pclMain));
    }
    for (int i = 0; i < pclMain->count(); ++i) {
        if (TfreLocalOracleInfoEdit *editor = EditorOf(i)) {
            editor->NotifySettingsChanged();
        }
    }
}

void TfrePanelLocalOracleInfo::RegisterMenus(const TRegisterMenuProc &registerProc)
{
    TfreBasicModulePanel::RegisterMenus(registerProc);
    if (registerProc) {
        registerProc(QStringLiteral("&File"), pmuFile, -1, 1);
        registerProc(QStringLiteral("&Search"), pmuSearch, 2, 0);
    }
    if (pmuEditor->isEmpty()) {
        for (QMenu *menu : {pmuFile, pmuEdit, pmuSearch}) {
            pmuEditor->addActions(menu->actions());
        }
    }
}

void TfrePanelLocalOracleInfo::pclMainChange()
{
    // Each tab's editor keeps its own status bar, so it follows the tab by itself.
    UpdateActions();
}

void TfrePanelLocalOracleInfo::UpdateActions()
{
    if (IsDestroying() || acSave == nullptr) {
        return;
    }
    TfreLocalOracleInfoEdit *editor = CurrentEditor();
    QsciScintilla *text = editor ? editor->Editor() : nullptr;
    for (QAction *a : {acSave, acSaveAs, acSaveAll, acSelectAll, acFind, acGotoLine, acCopyFileName}) {
        a->setEnabled(editor != nullptr);
    }
    acUndo->setEnabled(text && text->isUndoAvailable());
    acRedo->setEnabled(text && text->isRedoAvailable());
    acCut->setEnabled(text && text->hasSelectedText());
    acCopy->setEnabled(text && text->hasSelectedText());
    acPaste->setEnabled(text && !QApplication::clipboard()->text().isEmpty());
    const bool search = text && !GetSearchManager()->FindText().isEmpty();
    acFindNext->setEnabled(search);
    acReplace->setEnabled(search);
}

void TfrePanelLocalOracleInfo::Save()
{
    if (TfreLocalOracleInfoEdit *editor = CurrentEditor()) {
        editor->SaveToFile(editor->FileName());
    }
}

void TfrePanelLocalOracleInfo::SaveAs()
{
    TfreLocalOracleInfoEdit *editor = CurrentEditor();
    if (!editor) {
        return;
    }
    QFileDialog dialog(this, tr("Save file"));
    dialog.setObjectName(QStringLiteral("sdgMain"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setNameFilters({tr("ORA files (*.ora)"), tr("INI files (*.ini)"), tr("All files (*)")});
    dialog.selectFile(editor->FileName());
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString fileName = dialog.selectedFiles().constFirst();
    editor->SaveToFile(fileName);
    const int index = pclMain->currentIndex();
    pclMain->setTabText(index, QFileInfo(fileName).fileName());
    if (index >= 0 && index < slFiles.size()) {
        slFiles[index] = fileName;
    }
}

void TfrePanelLocalOracleInfo::SaveAll()
{
    for (int i = 0; i < pclMain->count() && i < slFiles.size(); ++i) {
        if (TfreLocalOracleInfoEdit *editor = EditorOf(i)) {
            editor->SaveToFile(slFiles.at(i));
        }
    }
}

void TfrePanelLocalOracleInfo::GotoLine()
{
    TfreLocalOracleInfoEdit *editor = CurrentEditor();
    if (!editor) {
        return;
    }
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgGotoLine"));
    dialog.setWindowTitle(tr("Go to line number"));
    dialog.setLabelText(tr("Enter new line number"));
    dialog.setTextValue(QString::number(editor->GetCurrentLineNr()));
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    bool ok = false;
    const int line = dialog.textValue().trimmed().toInt(&ok);
    if (!ok) {
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid integer value").arg(dialog.textValue()).toStdString());
    }
    editor->GotoLine(line);
}

void TfrePanelLocalOracleInfo::NextTab()
{
    if (pclMain->count() > 0) {
        pclMain->setCurrentIndex((pclMain->currentIndex() + 1) % pclMain->count());
    }
}

void TfrePanelLocalOracleInfo::PrevTab()
{
    if (pclMain->count() > 0) {
        const int index = pclMain->currentIndex() - 1;
        pclMain->setCurrentIndex(index < 0 ? pclMain->count() - 1 : index);
    }
}

void TfrePanelLocalOracleInfo::CopyFileName()
{
    if (TfreLocalOracleInfoEdit *editor = CurrentEditor()) {
        QApplication::clipboard()->setText(editor->FileName());
    }
}

bool TfrePanelLocalOracleInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pclMain->tabBar() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        acCopyFileName->trigger();
        return true;
    }
    return TfreBasicModulePanel::eventFilter(watched, event);
}

void RegisterLocalOracleInfoPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelLocalOracleInfo>());
}
