#include "browser/SourceViewer.h"

#include "browser/DescribeWindow.h"
#include "core/DialogManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/SearchDialogs.h"
#include "core/SearchManager.h"
#include "core/TextUtils.h"
#include "editors/SqlEditorWindow.h"
#include "language/TextPositions.h"
#include "oracle/OracleManager.h"
#include "core/SystemUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

TfreSourceViewer::TfreSourceViewer(QWidget *owner) : TfreBasicSqlViewer(owner)
{
    setObjectName(QStringLiteral("freSourceViewer"));
    acViewer = new TActionList(this);
    acViewer->setObjectName(QStringLiteral("acViewer"));
    acDescribe = AddViewerAction(QStringLiteral("acDescribe"), tr("&Describe"), QString(),
                                 {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Return)},
                                 -1);
    acCopyToClipboard = AddViewerAction(QStringLiteral("acCopyToClipboard"),
                                        tr("&Copy to clipboard"), tr("Copy source to clipboard"),
                                        {}, 45);
    acFind = AddViewerAction(QStringLiteral("acFind"), tr("&Find ..."), tr("Find"),
                             {QKeySequence(Qt::CTRL | Qt::Key_F)}, 51);
    acFindNext = AddViewerAction(QStringLiteral("acFindNext"), tr("Find &Next ..."),
                                 tr("Find next"), {QKeySequence(Qt::Key_F3)}, 52);
    acGoToLine = AddViewerAction(QStringLiteral("acGoToLine"), tr("&Go to line nr."),
                                 tr("Go to line nr."), {QKeySequence(Qt::CTRL | Qt::Key_G)}, 56);
    acOpenInEditor = AddViewerAction(QStringLiteral("acOpenInEditor"), tr("&Open in editor"),
                                     tr("Open in SQL editor"),
                                     {QKeySequence(Qt::CTRL | Qt::Key_O)}, 7);
    acSaveToFile = AddViewerAction(QStringLiteral("acSaveToFile"), tr("&Save ..."),
                                   tr("Save source to sql file"), {}, 22);
    acnSelectAll = AddViewerAction(QStringLiteral("acnSelectAll"), tr("Select all"), QString(),
                                   {QKeySequence(Qt::CTRL | Qt::Key_A)}, -1);

    connect(acDescribe, &QAction::triggered, this, &TfreSourceViewer::Describe);
    connect(acCopyToClipboard, &QAction::triggered, this, &TfreSourceViewer::CopyToClipboard);
    connect(acFind, &QAction::triggered, this, &TfreSourceViewer::Find);
    connect(acFindNext, &QAction::triggered, this, &TfreSourceViewer::FindNext);
    connect(acGoToLine, &QAction::triggered, this, &TfreSourceViewer::GoToLine);
    connect(acOpenInEditor, &QAction::triggered, this, &TfreSourceViewer::OpenInEditor);
    connect(acSaveToFile, &QAction::triggered, this, &TfreSourceViewer::SaveToFile);
    connect(acnSelectAll, &QAction::triggered, this, [this] { mmoEditor->selectAll(true); });

    adlSourceViewer = new QWidget(this);
    adlSourceViewer->setObjectName(QStringLiteral("adlSourceViewer"));
    auto *dock = new QVBoxLayout(adlSourceViewer);
    dock->setContentsMargins(0, 0, 0, 0);
    tbrSourceViewer = new QToolBar(adlSourceViewer);
    tbrSourceViewer->setObjectName(QStringLiteral("tbrSourceViewer"));
    tbrSourceViewer->addAction(acSaveToFile);
    tbrSourceViewer->addAction(acCopyToClipboard);
    tbrSourceViewer->addSeparator();
    tbrSourceViewer->addAction(acFind);
    tbrSourceViewer->addAction(acFindNext);
    tbrSourceViewer->addAction(acGoToLine);
    tbrSourceViewer->addSeparator();
    tbrSourceViewer->addAction(acOpenInEditor);
    dock->addWidget(tbrSourceViewer);
    qobject_cast<QVBoxLayout *>(layout())->insertWidget(0, adlSourceViewer);

    connect(mmoEditor, &QsciScintilla::textChanged, this, &TfreSourceViewer::UpdateActions);
    connect(mmoEditor, &QsciScintilla::cursorPositionChanged, this,
            &TfreSourceViewer::UpdateActions);
    mmoEditor->installEventFilter(this);
    StyleComponents();
    UpdateActions();
}

QAction *TfreSourceViewer::AddViewerAction(const QString &Name, const QString &Caption,
                                           const QString &Hint, const QList<QKeySequence> &Keys,
                                           int ImageIndex)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(Name);
    action->setToolTip(Hint.isEmpty() ? Caption : Hint);
    action->setStatusTip(Hint);
    action->setShortcuts(Keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (ImageIndex >= 0) {
        action->setProperty("ImageIndex", ImageIndex);
    }
    acViewer->AddAction(action);
    addAction(action);
    return action;
}

void TfreSourceViewer::SetConnection(TConnID Value)
{
    TfreBasicSqlViewer::SetConnection(Value);
    UpdateActions();
}

bool TfreSourceViewer::HasLines() const
{
    return mmoEditor->length() > 0;
}

void TfreSourceViewer::UpdateActions()
{
    const bool lines = HasLines();
    const bool connected = ConnID() != -1;
    acDescribe->setEnabled(connected && !WordAtCaret().isEmpty());
    acCopyToClipboard->setEnabled(lines);
    acFindNext->setEnabled(!GetSearchManager()->FindText().isEmpty());
    acOpenInEditor->setEnabled(connected && lines);
    acSaveToFile->setEnabled(lines);
    acnSelectAll->setEnabled(lines);
}

bool TfreSourceViewer::eventFilter(QObject *watched, QEvent *event)
{
    // The find text is the shared engine's: it may have changed in another window.
    if (watched == mmoEditor && event->type() == QEvent::FocusIn) {
        UpdateActions();
    }
    return TfreBasicSqlViewer::eventFilter(watched, event);
}

void TfreSourceViewer::showEvent(QShowEvent *event)
{
    TfreBasicSqlViewer::showEvent(event);
    UpdateActions();
}

int TfreSourceViewer::CenteredTopLine(int CaretLine, int VisibleLines)
{
    return CaretLine - VisibleLines / 2;
}

QString TfreSourceViewer::WordAtCaret() const
{
    int line = 0;
    int index = 0;
    mmoEditor->getCursorPosition(&line, &index);
    if (line < 0 || line >= mmoEditor->lines()) {
        return {};
    }
    QString lineText = mmoEditor->text(line);
    while (lineText.endsWith(QLatin1Char('\n')) || lineText.endsWith(QLatin1Char('\r'))) {
        lineText.chop(1);
    }
    const int lineStart =
        EditorToTextPos(mmoEditor, int(mmoEditor->positionFromLineIndex(line, 0)));
    const int caret = EditorToTextPos(
        mmoEditor, int(mmoEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    return GetWordAtPos(lineText, caret - lineStart + 1).trimmed();
}

void TfreSourceViewer::Describe()
{
    // An attribute (%TYPE, %ROWTYPE) is no part of the name.
    QString word = WordAtCaret().section(QLatin1Char('%'), 0, 0);
    if (ConnID() == -1 || word.isEmpty()) {
        return;
    }
    // A column (table.column) or a package member names its object in front of the last dot.
    if (TOracleManager *manager = TOracleManager::Instance()) {
        QString schema;
        QString name;
        while (word.contains(QLatin1Char('.')) &&
               manager->ResolveOraObject(ConnID(), word, schema, name) == ootUnknown) {
            word = word.section(QLatin1Char('.'), 0, -2);
        }
    }
    TfrmDescribeDialog *dialog = RequireDescribeDialog(this);
    dialog->Describe(ConnID(), word);
    ShowDescribeDialog();
}

void TfreSourceViewer::CopyToClipboard()
{
    const QString text = HasSelection() ? EditorSelectedText(mmoEditor) : mmoEditor->text();
    QApplication::clipboard()->setText(text);
}

void TfreSourceViewer::Find()
{
    TDialogManager::ExecModal(GetSearchManager()->GetSearchDialog(mmoEditor));
    UpdateActions();
}

void TfreSourceViewer::FindNext()
{
    GetSearchManager()->FindNext(mmoEditor);
}

void TfreSourceViewer::GoToLine()
{
    int line = 0;
    int index = 0;
    mmoEditor->getCursorPosition(&line, &index);
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("dlgGoToLine"));
    input.setWindowTitle(tr("Go to line number"));
    input.setLabelText(tr("Enter new line number"));
    input.setInputMode(QInputDialog::TextInput);
    input.setTextValue(QString::number(line));
    if (TDialogManager::ExecModal(&input) != QDialog::Accepted) {
        return;
    }
    bool ok = false;
    const QString entry = input.textValue().trimmed();
    const int target = entry.toInt(&ok);
    if (!ok) {
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid integer value").arg(input.textValue()).toStdString());
    }
    mmoEditor->setCursorPosition(target, 0);
    const int visible =
        int(mmoEditor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    mmoEditor->setFirstVisibleLine(std::max(CenteredTopLine(target, visible), 0));
}

void TfreSourceViewer::OpenInEditor()
{
    if (ConnID() == -1 || !HasLines()) {
        return;
    }
    TBrenvoModule *module = ModuleManager()->FindModule<TModuleSQLEditor>();
    const TBasicModulePanelClass *panelClass =
        module ? static_cast<TModuleSQLEditor *>(module)->GetPanelClass() : nullptr;
    auto *editor = panelClass && ModulePanelManager
                       ? qobject_cast<TfrePanelSQLEditor *>(
                             ModulePanelManager->CreateConnectedModulePanel(panelClass, module,
                                                                            ConnID()))
                       : nullptr;
    if (!editor) {
        throw std::runtime_error("The SQL editor is not available.");
    }
    editor->OpenThisSource(mmoEditor->text(), ObjectName().toLower());
}

void TfreSourceViewer::SaveToFile()
{
    QFileDialog dialog(this, tr("Save SQL file"));
    dialog.setObjectName(QStringLiteral("sdgSaveSource"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("SQL files (*.sql)"), tr("All files (*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!ObjectName().isEmpty()) {
        dialog.selectFile(ObjectName().toLower() + QStringLiteral(".sql"));
    }
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString fileName = dialog.selectedFiles().constFirst();
    QString text = mmoEditor->text();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    // Written whole or not at all.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text.toUtf8()) < 0 ||
        !file.commit()) {
        throw std::runtime_error(QStringLiteral("The file %1 cannot be written: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                     .toStdString());
    }
}
