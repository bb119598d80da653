#include "browser/BasicOracleDialog.h"

#include "core/CharCase.h"
#include "core/DialogManager.h"
#include "core/ImageManager.h"
#include "language/BasicSqlViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BindVariables.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"
#include "results/Exporter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// The image list index of the marker that shows the running statement.
constexpr int BodRunningStatementImage = 10;

TOracleManager &BodOracleManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    return *manager;
}

QString BodExceptionText(const std::exception &E)
{
    if (const auto *tool = dynamic_cast<const EToolDialogError *>(&E)) {
        return tool->Message();
    }
    if (const auto *oracle = dynamic_cast<const EBrenvoOracleError *>(&E)) {
        return oracle->Message();
    }
    if (const auto *name = dynamic_cast<const EOracleNameError *>(&E)) {
        return name->Message();
    }
    if (const auto *script = dynamic_cast<const EScriptError *>(&E)) {
        return script->Message();
    }
    return QString::fromUtf8(E.what());
}

QFileDialog *BodSaveDialog(QWidget *Owner, const QString &Name, const QString &Title,
                           const QString &Suffix, const QStringList &Filters)
{
    auto *dialog = new QFileDialog(Owner, Title);
    dialog->setObjectName(Name);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(Suffix);
    dialog->setNameFilters(Filters);
    // The overwrite question stays on; the folder must exist (AnyFile names a file only).
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ReadOnly, false);
    return dialog;
}

} // namespace

TfrmBasicOracleDialog::TfrmBasicOracleDialog(QWidget *AOwner, TConnID AConnID,
                                             const QString &ASchemaName,
                                             const QString &AnObjectName)
    : TfrmBasicOkCancelDialog(AOwner), FConnID(AConnID), FObjectName(AnObjectName),
      FSchemaName(ASchemaName)
{
    // Everything a derived dialog's construction may read is set before the form is built.
    if (TOracleManager *manager = TOracleManager::Instance()) {
        FUseDBAViews = manager->UseDBAViews(AConnID);
    }
    // The script is written from names and values, never typed for substitution: an "&" in a
    // name (R&D) is text, not a variable the run would ask for or replace.
    FExecutor.SetParameter(QStringLiteral("SCAN"), QStringLiteral("OFF"));
    setModal(true);
    resize(560, 460);

    acScriptSave = new QAction(tr("Save the script to a file"), this);
    acScriptSave->setObjectName(QStringLiteral("acScriptSave"));
    acScriptCopy = new QAction(tr("Copy the script to the clipboard"), this);
    acScriptCopy->setObjectName(QStringLiteral("acScriptCopy"));
    sdSource = BodSaveDialog(this, QStringLiteral("sdSource"), tr("Save script to a file"),
                             QStringLiteral("sql"), {tr("SQL files (*.sql)"), tr("All files (*)")});

    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    pcMain = new QTabWidget(pnlMain);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    mainLayout->addWidget(pcMain);
    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    tsSource = new QWidget;
    tsSource->setObjectName(QStringLiteral("tsSource"));
    tsOutput = new QWidget;
    tsOutput->setObjectName(QStringLiteral("tsOutput"));
    pcMain->addTab(tsGeneral, tr("General"));
    pcMain->addTab(tsSource, tr("Source"));
    pcMain->addTab(tsOutput, tr("Output"));

    mmoOutput = new QPlainTextEdit(tsOutput);
    mmoOutput->setObjectName(QStringLiteral("mmoOutput"));
    mmoOutput->setReadOnly(true);
    // Output is only ever added: no undo steps are kept for it (each kept step costs a run of
    // short statements as much as the text itself).
    mmoOutput->setUndoRedoEnabled(false);
    mmoOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    acOutputSave = new QAction(tr("Save the output to a file"), this);
    acOutputSave->setObjectName(QStringLiteral("acOutputSave"));
    acOutputCopy = new QAction(tr("Copy the output to the clipboard"), this);
    acOutputCopy->setObjectName(QStringLiteral("acOutputCopy"));
    sdOutput = BodSaveDialog(this, QStringLiteral("sdOutput"), tr("Save output to a file"),
                             QStringLiteral("lst"), {tr("LST files (*.lst)"), tr("All files (*)")});
    acScriptCancel = new QAction(tr("Cancel"), this);
    acScriptCancel->setObjectName(QStringLiteral("acScriptCancel"));
    acScriptCancel->setEnabled(false);
    acOpenInSQLEditor = new QAction(tr("Open the script in the SQL editor"), this);
    acOpenInSQLEditor->setObjectName(QStringLiteral("acOpenInSQLEditor"));

    if (ImageManager != nullptr) {
        acScriptSave->setIcon(ImageManager->ilMain.Icon(7));
        acOutputSave->setIcon(ImageManager->ilMain.Icon(7));
    }

    auto *sourceLayout = new QVBoxLayout(tsSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(0);
    auto *sourceBar = new QToolBar(tsSource);
    sourceBar->setObjectName(QStringLiteral("tbSource"));
    sourceBar->addAction(acScriptSave);
    sourceBar->addAction(acScriptCopy);
    sourceBar->addAction(acOpenInSQLEditor);
    sourceBar->addSeparator();
    sourceBar->addAction(acScriptCancel);
    sourceLayout->addWidget(sourceBar);
    bsrPreview = new TfreBasicSqlViewer(tsSource);
    bsrPreview->setObjectName(QStringLiteral("bsrPreview"));
    sourceLayout->addWidget(bsrPreview, 1);

    auto *outputLayout = new QVBoxLayout(tsOutput);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    outputLayout->setSpacing(0);
    auto *outputBar = new QToolBar(tsOutput);
    outputBar->setObjectName(QStringLiteral("tbOutput"));
    outputBar->addAction(acOutputSave);
    outputBar->addAction(acOutputCopy);
    outputLayout->addWidget(outputBar);
    outputLayout->addWidget(mmoOutput, 1);

    QsciScintilla *memo = bsrPreview->CodeEditor();
    if (ImageManager != nullptr && !ImageManager->ilMain.Image(BodRunningStatementImage).isNull()) {
        FExecuteMarker = memo->markerDefine(ImageManager->ilMain.Image(BodRunningStatementImage));
    } else {
        FExecuteMarker = memo->markerDefine(QsciScintilla::RightArrow);
    }

    // OK runs the script; the dialog closes only after a clean run.
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, [this] { ExecuteScript(); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int) {
        if (pcMain->currentWidget() == tsSource && !FRunning) {
            ShowPreview();
        }
    });
    connect(acScriptCopy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(bsrPreview->CodeEditor()->text()); });
    connect(acScriptSave, &QAction::triggered, this,
            [this] { SaveLines(sdSource, MaskedPreviewText()); });
    connect(acOutputCopy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(mmoOutput->toPlainText()); });
    connect(acOutputSave, &QAction::triggered, this,
            [this] { SaveLines(sdOutput, mmoOutput->toPlainText()); });
    connect(acScriptCancel, &QAction::triggered, this, [this] { CancelScript(); });
    connect(acOpenInSQLEditor, &QAction::triggered, this,
            [this] { Guarded([this] { OpenInSQLEditor(); }); });

    pcMain->setCurrentWidget(tsGeneral);
    pcMain->setTabVisible(pcMain->indexOf(tsOutput), false);
    FormCreate();
}

TfrmBasicOracleDialog::~TfrmBasicOracleDialog()
{
    if (bsrPreview != nullptr) {
        bsrPreview->CodeEditor()->markerDeleteAll(FExecuteMarker);
    }
}

bool TfrmBasicOracleDialog::ConfirmExecute()
{
    return true;
}

void TfrmBasicOracleDialog::BuildSQLStatement(const TAddLineProc &AddProc)
{
    Q_UNUSED(AddProc);
}

namespace
{

void BodAddLines(QStringList &Lines, const QString &Line)
{
    QString text = Line;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines << text.split(QLatin1Char('\n'));
}

} // namespace

void TfrmBasicOracleDialog::AddPreviewLine(const QString &Line)
{
    BodAddLines(FPreviewLines, Line);
}

QStringList TfrmBasicOracleDialog::BuildScript()
{
    QStringList lines;
    BuildSQLStatement([&lines](const QString &Line) { BodAddLines(lines, Line); });
    return lines;
}

void TfrmBasicOracleDialog::RefreshPreview()
{
    // The preview shows what was written also when the options' check stops half-way.
    FPreviewLines.clear();
    FPreviewComplete = false;
    struct TShowWritten {
        TfrmBasicOracleDialog *Dialog;
        ~TShowWritten()
        {
            Dialog->bsrPreview->SetSource(Dialog->FObjectName, Dialog->MaskedPreviewText(), 0);
        }
    } showWritten{this};
    BuildSQLStatement([this](const QString &Line) { AddPreviewLine(Line); });
    FPreviewComplete = true;
}

QString TfrmBasicOracleDialog::MaskedPreviewText() const
{
    // Passwords stay in the lines that run; whatever the user sees, copies or saves has them as
    // asterisks (a password never holds a line break, so the lines keep their numbers for the
    // marker of the running statement).
    return MaskSQLPasswords(FPreviewLines.join(QLatin1Char('\n')));
}

void TfrmBasicOracleDialog::ShowPreview()
{
    Guarded([this] { RefreshPreview(); });
}

bool TfrmBasicOracleDialog::Guarded(const std::function<void()> &Body)
{
    try {
        Body();
        return true;
    } catch (const std::exception &e) {
        Dialogs()->Error(BodExceptionText(e));
    }
    return false;
}

void TfrmBasicOracleDialog::ExecuteScript()
{
    if (FRunning) {
        return;
    }
    // A preview cut short by a failed check is never run: the script is written again.
    if (pcMain->currentWidget() != tsSource || !FPreviewComplete) {
        if (!Guarded([this] { RefreshPreview(); })) {
            return;
        }
    }
    bool emptyScript = true;
    for (const QString &line : FPreviewLines) {
        emptyScript = emptyScript && line.trimmed().isEmpty();
    }
    if (emptyScript) {
        Dialogs()->Error(QStringLiteral("There is nothing to do!"));
        return;
    }
    FScriptIgnoreErrors = false;
    if (!ConfirmExecute()) {
        return;
    }
    Guarded([this] { RunScript(); });
}

void TfrmBasicOracleDialog::RunScript()
{
    acScriptCancel->setEnabled(true);
    mmoOutput->clear();
    pcMain->setTabVisible(pcMain->indexOf(tsOutput), true);
    FRunning = true;
    struct TRunCleanUp {
        TfrmBasicOracleDialog *Dialog;
        ~TRunCleanUp()
        {
            Dialog->FExecutor.BeforeExecute = nullptr;
            Dialog->FExecutor.AfterExecute = nullptr;
            Dialog->FExecutor.OnOracleError = nullptr;
            Dialog->FRunning = false;
            Dialog->ShowExecuteMarker();
            Dialog->FlushOutput();
            Dialog->acScriptCancel->setEnabled(false);
        }
    } cleanUp{this};
    FExecutor.BeforeExecute = [this](const TOracleScriptElement &, const QString &, int LineNr,
                                     bool &GoOn) { ScriptBeforeExecute(LineNr, GoOn); };
    FExecutor.AfterExecute = [this](const TOracleScriptElement &, const QString &, int,
                                    bool &GoOn) { ScriptAfterExecute(GoOn); };
    FExecutor.OnOracleError = [this](int ErrorCode, const QString &Msg, const QString &, int, int,
                                     int, bool &GoOn) { ScriptOracleError(ErrorCode, Msg, GoOn); };
    {
        const QSignalBlocker block(pcMain);
        pcMain->setCurrentWidget(tsSource);
    }
    FCancelScript = false;
    FPendingOutput.clear();
    // The first turn of events comes 50 ms into the run: a short run repaints nothing until it
    // ends (its marker and output then follow at once).
    FPumpClock.start();
    bsrPreview->CodeEditor()->markerDeleteAll(FExecuteMarker);
    FMarkedLine = -1;
    FPendingMarkLine = -1;
    const bool clean = FExecutor.Execute(
        FConnID, FPreviewLines,
        [this](const QString &Line, TScriptOutputType Type) { ScriptOutput(Line, Type); });
    // Stopped after its last statement, the script still ran whole.
    ShowExecuteMarker();
    FlushOutput();
    AfterRun(clean);
    if (clean) {
        FRunning = false;
        bsrPreview->CodeEditor()->markerDeleteAll(FExecuteMarker);
        accept();
        return;
    }
    {
        const QSignalBlocker block(pcMain);
        pcMain->setCurrentWidget(tsOutput);
    }
    QTextCursor cursor = mmoOutput->textCursor();
    cursor.movePosition(QTextCursor::End);
    mmoOutput->setTextCursor(cursor);
    mmoOutput->ensureCursorVisible();
}

void TfrmBasicOracleDialog::ShowExecuteMarker()
{
    if (FPendingMarkLine < 0 || FPendingMarkLine == FMarkedLine) {
        return;
    }
    QsciScintilla *memo = bsrPreview->CodeEditor();
    // One marker at a time: the previous statement's marker goes.
    if (FMarkedLine >= 0) {
        memo->markerDelete(FMarkedLine, FExecuteMarker);
    }
    memo->markerAdd(FPendingMarkLine, FExecuteMarker);
    FMarkedLine = FPendingMarkLine;
}

void TfrmBasicOracleDialog::ScriptBeforeExecute(int LineNr, bool &GoOn)
{
    const int line = qMax(0, LineNr - 1);
    FPendingMarkLine = line;
    // The marker, the caret and the scroll position follow as often as the window is
    // repainted, and before a question or the end of the run.
    if (!FPumpClock.isValid() || FPumpClock.elapsed() >= 50) {
        ShowExecuteMarker();
        QsciScintilla *memo = bsrPreview->CodeEditor();
        memo->setCursorPosition(line, 0);
        memo->ensureLineVisible(line);
    }
    if (GoOn) {
        GoOn = !FCancelScript;
    }
}

void TfrmBasicOracleDialog::ScriptAfterExecute(bool &GoOn)
{
    // Cancel, Escape and repainting work between statements. A stop is taken here, after a
    // statement: the executor runs the statement it has announced whatever the answer before it.
    // A few turns a second keep the window responsive; a turn after every short statement would
    // repaint the preview more often than anyone sees it.
    if (!FPumpClock.isValid() || FPumpClock.elapsed() >= 50) {
        ShowExecuteMarker();
        FlushOutput();
        QCoreApplication::processEvents();
        FPumpClock.start();
    }
    if (GoOn) {
        GoOn = !FCancelScript;
    }
}

void TfrmBasicOracleDialog::ScriptOracleError(int ErrorCode, const QString &Msg, bool &GoOn)
{
    if (FScriptIgnoreErrors) {
        GoOn = true;
        return;
    }
    // Success with compilation errors: the run goes on as the executor decided.
    if (ErrorCode == 24344) {
        return;
    }
    ShowExecuteMarker();
    FlushOutput();
    const int answer = Dialogs()->MessageDlgFmt(
        QStringLiteral("%1\n\nContinue script...\n"), mtError,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, {Msg}, false);
    if (answer == QMessageBox::Yes) {
        GoOn = true;
    } else if (answer == QMessageBox::No) {
        GoOn = false;
    } else if (answer == QMessageBox::YesToAll) {
        GoOn = true;
        FScriptIgnoreErrors = true;
    }
}

void TfrmBasicOracleDialog::ScriptOutput(const QString &Line, TScriptOutputType OutputType)
{
    switch (OutputType) {
    case sotData:
    case sotFeedback:
    case sotError:
    case sotDBMSOutput:
        // Kept and written to the page a few times a second: a memo append per line costs more
        // than a short statement.
        FPendingOutput << Line;
        break;
    case sotSQL:
    case sotNonSQL:
        break;
    }
}

void TfrmBasicOracleDialog::FlushOutput()
{
    if (FPendingOutput.isEmpty()) {
        return;
    }
    // A paragraph of the page's document per line costs more than a short statement; lines go
    // in as paragraphs of up to BodOutputLinesPerBlock lines joined by line separators, shown and
    // copied as the same lines (the page's text reads a line separator as a line end).
    constexpr qsizetype BodOutputLinesPerBlock = 200;
    QString text;
    qsizetype size = 0;
    for (const QString &line : std::as_const(FPendingOutput)) {
        size += line.size() + 1;
    }
    text.reserve(size);
    for (qsizetype i = 0; i < FPendingOutput.size(); ++i) {
        if (i > 0) {
            text += i % BodOutputLinesPerBlock == 0 ? QChar(u'\n') : QChar(QChar::LineSeparator);
        }
        text += FPendingOutput.at(i);
    }
    mmoOutput->appendPlainText(text);
    FPendingOutput.clear();
}

void TfrmBasicOracleDialog::SaveLines(QFileDialog *Dialog, const QString &Text)
{
    if (TDialogManager::ExecModal(Dialog) != QDialog::Accepted ||
        Dialog->selectedFiles().isEmpty()) {
        return;
    }
    const QString fileName = Dialog->selectedFiles().constFirst();
    QSaveFile file(fileName);
    // Written whole or not at all; the text is saved as UTF-8.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(Text.toUtf8()) < 0 ||
        (!Text.isEmpty() && file.write("\n") < 0) || !file.commit()) {
        Dialogs()->Error(QStringLiteral("The file %1 cannot be written: %2")
                             .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
}

void TfrmBasicOracleDialog::OpenInSQLEditor()
{
    auto &target = SqlEditorTarget();
    if (!target) {
        throw EToolDialogError(QStringLiteral("The SQL editor is not available."));
    }
    Guarded([this] { RefreshPreview(); });
    // The editor is the user's own window, where the script is to run: it gets the statements
    // as they run, passwords included; only what is shown, copied or saved here is masked.
    target(FConnID, FPreviewLines.join(QLatin1Char('\n')), FObjectName.toLower());
}

void TfrmBasicOracleDialog::CancelScript()
{
    FCancelScript = true;
    // Statements run in batches: the worker stops after the one that runs now.
    FExecutor.RequestStop();
}

void TfrmBasicOracleDialog::reject()
{
    // Closing now would free the dialog under the running script: the run stops instead.
    if (FRunning) {
        CancelScript();
        return;
    }
    TfrmBasicOkCancelDialog::reject();
}

void TfrmBasicOracleDialog::closeEvent(QCloseEvent *event)
{
    if (FRunning) {
        CancelScript();
        event->ignore();
        return;
    }
    TfrmBasicOkCancelDialog::closeEvent(event);
}

QString TfrmBasicOracleDialog::Kw(const QString &Keywords)
{
    return ApplyKeywordCase(Keywords);
}

QString TfrmBasicOracleDialog::DictName(const QString &Name)
{
    return QuoteOracleNameIfNeeded(Name);
}

QString TfrmBasicOracleDialog::TypedName(const QString &Text, const QString &EmptyMessage)
{
    if (Text.trimmed().isEmpty()) {
        throw EToolDialogError(EmptyMessage);
    }
    return TypedOracleName(Text);
}

std::unique_ptr<TBrenvoDataset>
TfrmBasicOracleDialog::OpenDictionary(TOracleFactoryQueryClass QueryClass,
                                      const QString &ASchemaName, const QString &AnObjectName,
                                      const QStringList &CustomInfo)
{
    FSQL.Clear();
    OracleQueryFactory().BuildQuery(FConnID, ASchemaName, AnObjectName, QueryClass, FSQL,
                                    CustomInfo);
    return std::unique_ptr<TBrenvoDataset>(
        BodOracleManager().OpenQuery(FConnID, this, FSQL, nullptr, true));
}

QStringList TfrmBasicOracleDialog::DictionaryValues(TOracleFactoryQueryClass QueryClass,
                                                    const QString &ASchemaName,
                                                    const QString &AnObjectName,
                                                    const QString &Column,
                                                    const QStringList &CustomInfo)
{
    QStringList values;
    auto dataset = OpenDictionary(QueryClass, ASchemaName, AnObjectName, CustomInfo);
    while (!dataset->Eof()) {
        values << dataset->FieldByName(Column).AsString();
        dataset->Next();
    }
    return values;
}
