/*
 * Runs SQL from an editor tab and shows the outcome on four pages below the text: data, DBMS
 * output, script output and explain plan. Run sends the statement GetExecuteText yields to the
 * Oracle manager, while RunScript hands a whole script to FExecutor and reacts through callbacks
 * before, after and on the failure of an element. Both raise FQueryRunning, which refuses a second
 * run, and restore the frame through local objects whose destructors also run when an exception
 * leaves. Script output is queued and flushed in batches, and FScriptEditor names the tab where
 * the script's position is shown, which may differ from the tab that runs it.
 */
#include "editors/SqlEditFrame.h"

#include "core/DialogManager.h"
#include "core/ErrorMessage.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "core/SystemUtils.h"
#include "core/TextUtils.h"
#include "core/XMLSettingsLoader.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/ExplainPlan.h"
#include "editors/ParameterManager.h"
#include "editors/ParametersDialog.h"
#include "editors/StatementHistory.h"
#include "language/SQLParser.h"
#include "language/TextPositions.h"
#include "oracle/BindVariables.h"
#include "oracle/OracleManager.h"
#include "results/GridNavigator.h"
#include "results/Exporter.h"
#include "results/GridSeams.h"
#include "results/RefCursorOutput.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

constexpr int SqlEditMarkerNumber = 10;

// The pointer is borrowed from the shared configuration. Callers fetch it afresh instead of
// keeping it, so a changed setting takes effect at the next use.
TSQLEditorConfig *SqlEditConfig()
{
    return StandardEditorConfig()->SQLEditor.get();
}

// Callers compare the result with null before using it: Run turns null into an error, while the
// status and output code just skips its work.
TOracleManager *SqlEditManager()
{
    return TOracleManager::Instance();
}

QPlainTextEdit *SqlEditMakeMemo(QWidget *Page, const QString &Name)
{
    auto *memo = new QPlainTextEdit(Page);
    memo->setObjectName(Name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // The style hint lets Qt pick another fixed-width font when the named one is not installed,
    // which keeps columns of output aligned.
    font.setStyleHint(QFont::Monospace);
    memo->setFont(font);
    auto *layout = new QVBoxLayout(Page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    return memo;
}

QAction *SqlEditMakeAction(QObject *Owner, const QString &Name, const QString &Caption,
                           const QString &Hint)
{
    auto *action = new QAction(Caption, Owner);
    action->setObjectName(Name);
    action->setToolTip(Hint);
    return action;
}

// The upper-case words of a text's first tokens, comments and line breaks skipped; a keyword
// token that spans several words ("PACKAGE BODY") gives each of them.
QStringList SqlEditLeadingWords(const QString &Text, int Count)
{
    // Tokens are read until Count words are collected or the parser reports its end. The result
    // can be longer than Count, as a token of several words adds each of them: with four words
    // held and a limit of five, "PACKAGE BODY" makes it six. A short text gives fewer words, so
    // callers must not index blindly.
    TSQLParser parser;
    parser.StartParser(Text);
    QStringList words;
    while (words.size() < Count) {
        const TTokenType type = parser.Next();
        if (type == ttNull) {
            break;
        }
        switch (type) {
        case ttSpace:
        case ttNewLine:
        case ttComment:
        case ttCommentBOL:
        case ttCommentEOL:
        case ttCommentINL:
        case ttCommentL:
            // This continues the while loop, not the switch, so blanks and comments leave the word
            // count unchanged.
            continue;
        default:
            break;
        }
        const QString token = parser.LastToken().toUpper();
        const QStringList parts = token.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A token with nothing but blanks in it is still added as it stands. The list grows with
        // each token that gets this far, which keeps the loop moving towards its limit.
        if (parts.isEmpty()) {
            words.append(token);
        }
        words.append(parts);
    }
    return words;
}

// The first line of an error's text, for the status bar.
QString SqlEditErrorLine(const std::exception_ptr &Error)
{
    // Taking an exception_ptr lets handlers for different exception types share this function
    // through std::current_exception. Blank lines at the top of the message are passed over, and a
    // message with no visible text gives an empty string.
    const QStringList lines = BrenvoErrorText(Error).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty()) {
            return line.trimmed();
        }
    }
    return QString();
}

} // namespace

// Builds the pages, actions and connections in dependency order: the widgets come first because
// the lambdas and the final calls use them. Settings are applied last, when the grid and both
// memos exist.
TfreSQLEdit::TfreSQLEdit(QWidget *owner)
    : TfreStandardFileEdit(owner, QStringLiteral("sql.dci"))
{
    setObjectName(QStringLiteral("freSQLEdit"));
    // The frame starts as its own script editor. CallOpenFile can point this at another tab during
    // a script, and RunScript sets it back when the run ends.
    FScriptEditor = this;
    FExecuteTime = 0;

    // Status bar: caret, modified, insert mode, elapsed time, count or feedback, selection.
    const int widths[] = {75, 75, 90, 120, 200, 50};
    // The list is filled up to six labels, so labels it already holds are kept. Other methods
    // address the panels by index and test for this size first.
    while (FStatusPanels.size() < 6) {
        auto *panel = new QLabel(sbrMain);
        panel->setObjectName(QStringLiteral("sbrMainPanel%1").arg(FStatusPanels.size()));
        sbrMain->addWidget(panel);
        FStatusPanels.append(panel);
    }
    for (int i = 0; i < 6; ++i) {
        FStatusPanels[i]->setMinimumWidth(widths[i]);
    }

    auto *bottom = new QVBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    pcOutput = new QTabWidget(pnlBottom);
    pcOutput->setObjectName(QStringLiteral("pcOutput"));
    pcOutput->setTabPosition(QTabWidget::South);
    bottom->addWidget(pcOutput);
    tsData = new QWidget(pcOutput);
    tsData->setObjectName(QStringLiteral("tsData"));
    tsDBMSOutput = new QWidget(pcOutput);
    tsDBMSOutput->setObjectName(QStringLiteral("tsDBMSOutput"));
    tsScriptOutput = new QWidget(pcOutput);
    tsScriptOutput->setObjectName(QStringLiteral("tsScriptOutput"));
    tsExplainplan = new QWidget(pcOutput);
    tsExplainplan->setObjectName(QStringLiteral("tsExplainplan"));
    // Data has to stay the first tab: RunScript takes a current index below 1 to mean that the
    // data page, or no page, is showing.
    pcOutput->addTab(tsData, QStringLiteral("Data"));
    pcOutput->addTab(tsDBMSOutput, QStringLiteral("DBMS output"));
    pcOutput->addTab(tsScriptOutput, QStringLiteral("Script output"));
    pcOutput->addTab(tsExplainplan, QStringLiteral("Explain plan"));

    auto *dataLayout = new QVBoxLayout(tsData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    bgData = new TfreBrowserGridNavigator(tsData);
    bgData->setObjectName(QStringLiteral("bgData"));
    dataLayout->addWidget(bgData);
    mmoDBMSOutput = SqlEditMakeMemo(tsDBMSOutput, QStringLiteral("mmoDBMSOutput"));
    mmoScriptOutput = SqlEditMakeMemo(tsScriptOutput, QStringLiteral("mmoScriptOutput"));
    auto *planLayout = new QVBoxLayout(tsExplainplan);
    planLayout->setContentsMargins(0, 0, 0, 0);
    eppPlan = new TfreExplainPlan(tsExplainplan);
    eppPlan->setObjectName(QStringLiteral("eppPlan"));
    planLayout->addWidget(eppPlan);
    // The sizes act as a proportion, giving the editor three fifths and the output pages two
    // fifths of the height.
    strBottom->setSizes({300, 200});

    acDBMSOutput = SqlEditMakeAction(this, QStringLiteral("acDBMSOutput"),
                                     QStringLiteral("DBMS output "),
                                     QStringLiteral("Retrieve DBMS output"));
    acDBMSOutput->setCheckable(true);
    acScriptOutput = SqlEditMakeAction(
        this, QStringLiteral("acScriptOutput"), QStringLiteral("Script output"),
        QStringLiteral("Retrieve script output (disables DBMS output if switched off)"));
    acScriptOutput->setCheckable(true);
    acScriptOutput->setChecked(true);
    acCopyDBMSOutput = SqlEditMakeAction(this, QStringLiteral("acCopyDBMSOutput"),
                                         QStringLiteral("Copy"),
                                         QStringLiteral("Copy to clipboard"));
    acCopyScriptOutput = SqlEditMakeAction(this, QStringLiteral("acCopyScriptOutput"),
                                           QStringLiteral("Copy"),
                                           QStringLiteral("Copy to clipboard"));
    acClearDBMSOutput = SqlEditMakeAction(this, QStringLiteral("acClearDBMSOutput"),
                                          QStringLiteral("Clear"), QStringLiteral("Clear"));
    acClearScriptOutput = SqlEditMakeAction(this, QStringLiteral("acClearScriptOutput"),
                                            QStringLiteral("Clear"), QStringLiteral("Clear"));
    acPrintDBMSOutput = SqlEditMakeAction(this, QStringLiteral("acPrintDBMSOutput"),
                                          QStringLiteral("Print"),
                                          QStringLiteral("Print DBMS output"));
    acPrintScriptOutput = SqlEditMakeAction(this, QStringLiteral("acPrintScriptOutput"),
                                            QStringLiteral("Print"),
                                            QStringLiteral("Print script output"));
    acPrintDataset = SqlEditMakeAction(this, QStringLiteral("acPrintDataset"),
                                       QStringLiteral("Print data ..."),
                                       QStringLiteral("Print data ..."));
    connect(acPrintDBMSOutput, &QAction::triggered, this, &TfreSQLEdit::acPrintDBMSOutputExecute);
    connect(acPrintScriptOutput, &QAction::triggered, this,
            &TfreSQLEdit::acPrintScriptOutputExecute);
    connect(acPrintDataset, &QAction::triggered, this, [this] { ExportData(true); });
    // A checkable action has flipped its check mark when it reports the trigger.
    connect(acDBMSOutput, &QAction::triggered, this, &TfreSQLEdit::acDBMSOutputExecute);
    connect(acScriptOutput, &QAction::triggered, this, &TfreSQLEdit::acScriptOutputExecute);
    connect(acCopyDBMSOutput, &QAction::triggered, this, &TfreSQLEdit::acCopyDBMSOutputExecute);
    connect(acCopyScriptOutput, &QAction::triggered, this,
            &TfreSQLEdit::acCopyScriptOutputExecute);
    connect(acClearDBMSOutput, &QAction::triggered, this, &TfreSQLEdit::acClearDBMSOutputExecute);
    connect(acClearScriptOutput, &QAction::triggered, this,
            &TfreSQLEdit::acClearScriptOutputExecute);
    // Copy, clear and print are offered while their memo holds text.
    auto memoActions = [](QPlainTextEdit *memo, QAction *copy, QAction *clear, QAction *print) {
        auto update = [memo, copy, clear, print] {
            const bool has = !memo->document()->isEmpty();
            copy->setEnabled(has);
            clear->setEnabled(has);
            print->setEnabled(has);
        };
        // The copy action is the context of the connection, so the lambda is disconnected when
        // that action is destroyed. The direct call below sets the first state, as no textChanged
        // signal has been sent yet.
        QObject::connect(memo, &QPlainTextEdit::textChanged, copy, update);
        update();
    };
    memoActions(mmoDBMSOutput, acCopyDBMSOutput, acClearDBMSOutput, acPrintDBMSOutput);
    memoActions(mmoScriptOutput, acCopyScriptOutput, acClearScriptOutput, acPrintScriptOutput);
    // Printing the data is offered while the grid holds a dataset.
    auto datasetAction = [this] { acPrintDataset->setEnabled(bgData->Dataset() != nullptr && !FExportRunning); };
    connect(bgData->Model(), &QAbstractItemModel::modelReset, acPrintDataset, datasetAction);
    datasetAction();
    for (QAction *a : {acDBMSOutput, acScriptOutput, acCopyDBMSOutput, acCopyScriptOutput,
                       acClearDBMSOutput, acClearScriptOutput, acPrintDBMSOutput, acPrintScriptOutput,
                       acPrintDataset}) {
        addAction(a);
        // With this context a shortcut works while the focus is in this frame or one of its
        // children, so several open tabs do not compete for the same key.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }

    FOutputTimer = new QTimer(this);
    FOutputTimer->setSingleShot(true);
    // This interval matches the 200 ms limit in QueueOutput. Lines that arrive too soon after a
    // flush wait for the timer, and a single shot is enough because QueueOutput starts it again
    // when needed.
    FOutputTimer->setInterval(200);
    connect(FOutputTimer, &QTimer::timeout, this, &TfreSQLEdit::FlushScriptOutput);

    // The handle returned here, not the requested number, is used for later marker calls.
    FExecuteMarker = seEditor->markerDefine(QsciScintilla::RightArrow, SqlEditMarkerNumber);
    seEditor->setMarkerBackgroundColor(QColor(0x00, 0x80, 0x00), FExecuteMarker);

    connect(seEditor, &QsciScintilla::cursorPositionChanged, this,
            [this](int, int) { UpdateStatusPanels(); });
    connect(seEditor, &QsciScintilla::selectionChanged, this, [this] { UpdateStatusPanels(); });
    connect(bgData->Model(), &QAbstractItemModel::modelReset, this,
            [this] { UpdateStatusPanels(); });
    connect(bgData->Model(), &QAbstractItemModel::rowsInserted, this,
            [this] { UpdateStatusPanels(); });
    connect(strBottom, &QSplitter::splitterMoved, this, [this] { UpdateStatusPanels(); });
    // After Last record the elapsed time is that of the fetch of the remaining rows.
    connect(bgData, &TfreBrowserGridNavigator::FetchToEndFinished, this, [this] {
        // A negative value means there is no time to take over, so the time of the statement
        // itself stays on show. The division turns milliseconds into a fraction of a day, the unit
        // of FExecuteTime.
        if (bgData->LastFetchToEndMs() >= 0) {
            FExecuteTime = double(bgData->LastFetchToEndMs()) / 86400000.0;
        }
        UpdateStatusPanels();
    });
    connect(pcOutput, &QTabWidget::currentChanged, this, [this](int index) {
        // Opening the plan page by hand explains the current statement. While a query or script is
        // running the page change has no such effect, as the session is busy.
        if (index == pcOutput->indexOf(tsExplainplan) && !FQueryRunning) {
            ExplainPlan();
        }
    });

    // The first SQL tab of the process registers the shared history and reads its file.
    TSQLEditorConfig *cfg = SqlEditConfig();
    THistoryManager &history = HistoryManager();
    if (history.AddHistoryList(HistoryListName(), qMax(1, int(cfg->SQLHistorySize)))) {
        THistoryList *list = history.GetHistoryList(HistoryListName());
        list->Description = QStringLiteral("Brenvo SQL Editor history list");
        list->ID = QStringLiteral("brenvosqlhistory");
        list->Project = QStringLiteral("none");
        history.LoadHistory(HistoryListName(), GetSettingsFileName(HistoryFileName(), false));
    }

    pcOutput->setCurrentWidget(tsData);
    // setChecked does not emit triggered, so acDBMSOutputExecute is not run here and no session is
    // touched during construction.
    acDBMSOutput->setChecked(cfg->ScriptOutputDBMSOutput);
    StyleComponents();
    NotifySettingsChanged();
    UpdateStatusPanels();
}

// The destroying flag is raised first because UpdateStatusPanels and NotifySettingsChanged test it
// and return, which keeps late signals away from widgets that are being torn down.
TfreSQLEdit::~TfreSQLEdit()
{
    SetDestroying();
    try {
        HistoryManager().SaveHistory(HistoryListName(),
                                     GetSettingsFileName(HistoryFileName(), true));
    } catch (const std::exception &e) {
        // A destructor must not throw; the history of this session is what is lost.
        qWarning("The statement history was not saved: %s", e.what());
    }
    // The last print page is a temporary file of this frame.
    if (!FPrintFilename.isEmpty()) {
        QFile::remove(FPrintFilename);
    }
}

// ---------------------------------------------------------------------------------------------
// Texts and tests

bool TfreSQLEdit::IsDescribeCommand(const QString &Text)
{
    // The first word must be a prefix of DESCRIBE with four to eight letters, whatever its case.
    // "desc" and "Describ" pass, "des" is too short and "descx" is no prefix. Blanks and tabs end
    // the word but a line break does not, so "desc" with the name on the next line is not taken as
    // the command.
    int i = 0;
    while (i < Text.size() && (Text.at(i) == QLatin1Char(' ') || Text.at(i) == QLatin1Char('\t'))) {
        ++i;
    }
    QString word;
    while (i < Text.size() && Text.at(i) != QLatin1Char(' ') && Text.at(i) != QLatin1Char('\t')) {
        QChar c = Text.at(i);
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 32);
        }
        word += c;
        ++i;
    }
    return word.size() >= 4 && word.size() <= 8 &&
           QStringLiteral("DESCRIBE").startsWith(word);
}

// Cuts off the command word and keeps up to 80 characters from the first blank on. For "desc
// hr.emp" the blank is at index 4, the cut gives " hr.emp" and trimming leaves "hr.emp".
QString TfreSQLEdit::DescribeObjectName(const QString &Text)
{
    const QString text = Text.trimmed();
    // The command word may end at a tab as well as at a blank.
    const int blank = int(text.indexOf(QRegularExpression(QStringLiteral("[ \t]"))));
    return text.mid(blank < 0 ? 0 : blank, 80).trimmed();
}

// Five words are enough for the longest opening accepted here, CREATE OR REPLACE EDITIONABLE
// PACKAGE. value() gives an empty string past the end of the list, so a text that breaks off early
// ends in false without range checks. Run uses the answer to decide whether the final semicolon
// stays.
bool TfreSQLEdit::IsCreatePLSQLUnit(const QString &Text)
{
    const QStringList words = SqlEditLeadingWords(Text, 5);
    int i = 0;
    if (words.value(i) != QLatin1String("CREATE")) {
        return false;
    }
    ++i;
    if (words.value(i) == QLatin1String("OR") && words.value(i + 1) == QLatin1String("REPLACE")) {
        i += 2;
    }
    if (words.value(i) == QLatin1String("EDITIONABLE") ||
        words.value(i) == QLatin1String("NONEDITIONABLE")) {
        ++i;
    }
    static const QStringList units{
        QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE"), QStringLiteral("PACKAGE"),
        QStringLiteral("TRIGGER"),  QStringLiteral("TYPE"),      QStringLiteral("LIBRARY"),
        QStringLiteral("JAVA")};
    return units.contains(words.value(i));
}

// The largest unit that is not zero picks the format, and numbers are not padded. 61005 ms gives
// "1:1:5 min:s:ms ", 1500 ms gives "1:500 s:ms " and 20 ms gives "20 ms ". Minutes are not carried
// over into hours.
QString TfreSQLEdit::ExecuteTimeText(qint64 Msecs)
{
    const qint64 minutes = Msecs / 60000;
    const qint64 seconds = (Msecs / 1000) % 60;
    const qint64 ms = Msecs % 1000;
    if (minutes != 0) {
        return QStringLiteral("%1:%2:%3 min:s:ms ").arg(minutes).arg(seconds).arg(ms);
    }
    if (seconds != 0) {
        return QStringLiteral("%1:%2 s:ms ").arg(seconds).arg(ms);
    }
    return QStringLiteral("%1 ms ").arg(ms);
}

// ---------------------------------------------------------------------------------------------
// Overrides

QStringList TfreSQLEdit::GetExecuteText(int &iStart, bool bStripSemicolon)
{
    // Adds nothing to the inherited behaviour. The start line comes back in iStart, counted from
    // 1, and the flag chooses whether a final semicolon is removed.
    return TfreStandardFileEdit::GetExecuteText(iStart, bStripSemicolon);
}

// The answer comes from a setting and does not depend on the text in this tab.
bool TfreSQLEdit::SourceIsModified()
{
    return SqlEditConfig()->SourceFromDatabaseIsModified;
}

// A statement names the tab while no file does and while that statement can still be found in the
// text. In other cases the inherited caption is used.
QString TfreSQLEdit::GetDescriptiveCaption()
{
    if (!FFileName.isEmpty() || FLastStatement.isEmpty() || !TextHoldsLastStatement()) {
        return TfreStandardFileEdit::GetDescriptiveCaption();
    }
    return FLastStatement.left(40);
}

// Both sides are compared without white space, so "select 1\n from dual" still matches the stored
// "select 1 from dual". The text is masked first because FLastStatement was masked when it was
// stored; unmasked, a statement with a password would not be found. The first 40 characters are
// compared, the same part the caption shows.
bool TfreSQLEdit::TextHoldsLastStatement() const
{
    // A statement run before the text was replaced by another script no longer describes the
    // tab. Blanks and line breaks are left out of the comparison, as the statement lost them.
    const QString text = seEditor->text();
    // Above 1,048,576 characters the search is skipped and the statement is assumed to be there,
    // as masking and copying the whole text each time a caption is needed would be slow.
    if (text.size() > 1024 * 1024) {
        return true;
    }
    const auto solid = [](const QString &S) {
        QString result;
        result.reserve(S.size());
        for (const QChar c : S) {
            if (!c.isSpace()) {
                result += c;
            }
        }
        return result;
    };
    return solid(MaskSQLPasswords(text)).contains(solid(FLastStatement.left(40)));
}

// Empties the output pages before the inherited reset deals with the text. A failure while closing
// the dataset is swallowed, so the rest of the reset still takes place.
void TfreSQLEdit::Reset()
{
    try {
        bgData->CloseDataset();
    } catch (...) {
        // The grid is emptied below whatever closing the dataset did.
    }
    bgData->FreeDataset();
    mmoDBMSOutput->clear();
    mmoScriptOutput->clear();
    eppPlan->Reset();
    TfreStandardFileEdit::Reset();
}

// Rows in the grid belong to the connection they were read from, so they are freed before the
// connection changes. Setting the same connection again keeps them.
void TfreSQLEdit::SetConnection(TConnID Value)
{
    if (Value != FConnID && bgData->Dataset() != nullptr) {
        bgData->FreeDataset();
    }
    TfreStandardFileEdit::SetConnection(Value);
}

void TfreSQLEdit::NotifySettingsChanged()
{
    TfreStandardFileEdit::NotifySettingsChanged();
    // A call can come before the grid has been made or while the frame is being destroyed. The
    // inherited part has run by then, and the colours below need the widgets.
    if (IsDestroying() || bgData == nullptr) {
        return;
    }
    const QColor back = seEditor->paper();
    // The grid and memos take over the editor's background when it is light, with a luminance of
    // at least 192. For a darker one they use the palette's base colour, since their text colour
    // is not changed here.
    const QColor colour = ColorLuminance(back) >= 192
                              ? back
                              : QApplication::palette().color(QPalette::Base);
    for (QWidget *w : {static_cast<QWidget *>(bgData->Grid()),
                       static_cast<QWidget *>(mmoDBMSOutput),
                       static_cast<QWidget *>(mmoScriptOutput)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, colour);
        w->setPalette(p);
    }
}

// Gives the feedback panel the width the other panels leave over, with 200 as the lower limit.
// With a bar of 1000 and 400 used by the first four panels, it gets 1000 - 400 - 120 = 480; the
// 120 is kept free for the selection panel.
void TfreSQLEdit::resizeEvent(QResizeEvent *Event)
{
    TfreStandardFileEdit::resizeEvent(Event);
    if (FStatusPanels.size() >= 6) {
        int used = 0;
        for (int i = 0; i < 4; ++i) {
            used += FStatusPanels[i]->width();
        }
        FStatusPanels[4]->setMinimumWidth(qMax(200, sbrMain->width() - used - 120));
    }
    UpdateStatusPanels();
}

// ---------------------------------------------------------------------------------------------
// Running a statement

void TfreSQLEdit::Run(QAction *CancelAction)
{
    // The steps are: read the statement, store it for the caption and the history, ask for bind
    // values, execute, then collect output and feedback. Errors leave as exceptions after the
    // feedback is set, so the caller has to report them. A call during a running query or script
    // returns at once, which matters because events can be handled while a statement runs.
    if (FQueryRunning) {
        return;
    }
    FQueryRunning = true;
    bool cursorSet = false;
    struct TRunEnd {
        TfreSQLEdit *Frame;
        // This is a reference because the flag changes after the object is built. An error before
        // the wait cursor is set must not restore a cursor that was never pushed, as override
        // cursors form a stack.
        bool &CursorSet;
        ~TRunEnd()
        {
            if (auto *panel = qobject_cast<TfreBasicModulePanel *>(Frame->window());
                panel && ModulePanelManager) {
                ModulePanelManager->PanelCaptionChanged(panel);
            }
            if (CursorSet) {
                QApplication::restoreOverrideCursor();
            }
            Frame->FQueryRunning = false;
        }
    } runEnd{this, cursorSet};

    pcOutput->setCurrentWidget(tsData);
    FExecuteTime = 0;
    // Whatever this run ends with replaces the previous statement's feedback.
    FLastFunctionFeedback.clear();
    // Closing comes early but freeing waits until the next statement is about to execute. A run
    // that ends before that point, for example at a cancelled parameter dialog, leaves the grid
    // with its closed dataset.
    bgData->CloseDataset();

    int iStart = 1;
    QStringList lines = GetExecuteText(iStart, false);
    if (SqlEditConfig()->ForceSemiColon && !lines.isEmpty()) {
        const QString first = lines.first();
        // The first line decides, so the check applies when CREATE or ALTER stands at its very
        // start and is followed by a blank. Case does not matter.
        if (first.left(7).compare(QLatin1String("CREATE "), Qt::CaseInsensitive) == 0 ||
            first.left(6).compare(QLatin1String("ALTER "), Qt::CaseInsensitive) == 0) {
            if (!lines.last().trimmed().endsWith(QLatin1Char(';'))) {
                throw ESqlEditError(
                    QStringLiteral("A semi-column (;) is expected at the end of this statement!"));
            }
        }
    }
    // A stored unit's final semicolon belongs to its code; only plain SQL loses it.
    if (!IsCreatePLSQLUnit(lines.join(QLatin1Char('\n')))) {
        StripTrailingSemicolon(lines);
    }
    const QString text = lines.join(QLatin1Char('\n'));
    // The tab caption shows the statement: never a password in it.
    FLastStatement = RemoveLineBreaks(MaskSQLPasswords(text).left(80)).trimmed();
    const bool plsqlBlock = IsPLSQLBlock(lines);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet = true;
    FExecuteStartLine = iStart;
    FLastExecuteStartLine = iStart;
    // The marker is set before anything is sent, so the user can see which statement is meant even
    // when the run ends in an error.
    MarkExecuteLine(iStart);

    // The describe command is handled by the column picker and does not reach the server as a
    // statement. Returning here also keeps it out of the history.
    if (IsDescribeCommand(text)) {
        DescribeObject(text);
        return;
    }
    if (text.trimmed().isEmpty()) {
        return;
    }
    HistoryManager().AddToHistory(HistoryListName(), text);
    // A cancelled dialog ends the run quietly. The statement is already in the history by then and
    // can be fetched back.
    if (!AskParameterValues(lines)) {
        return;
    }

    TOracleManager *manager = SqlEditManager();
    if (manager == nullptr) {
        throw ESqlEditError(QStringLiteral("Unknown or invalid session specified!"));
    }
    mmoDBMSOutput->clear();
    // The flag records whether this run wrote anything to the DBMS page. Without a dataset it
    // decides if that page is brought to the front.
    FShownDBMSLines = false;
    bool ranOutput = false;
    try {
        // Set for each run because FetchDBMSOutput switches the session's output off again after
        // reading it.
        if (acDBMSOutput->isChecked()) {
            manager->EnableDBMSOutput(FConnID);
        } else {
            manager->DisableDBMSOutput(FConnID);
        }
        // UpdateStatusPanels compares the panel with this exact text to know that it must not
        // overwrite it during a run, so the wording has to be the same in both places and in
        // RunScript.
        FStatusPanels[4]->setText(QStringLiteral("Executing ..."));
        bgData->FreeDataset();
        // The window's Cancel also stops the grid's fetch of every row.
        bgData->SetCancelAction(CancelAction);
        // Blocks and statements that return no rows are executed directly, and the rest are opened
        // as a dataset for the grid. The block test comes first, so a block is never opened as a
        // query.
        if (plsqlBlock || !IsQueryStatement(lines)) {
            manager->ExecQuery(FConnID, this, lines, true, CancelAction);
        } else {
            bgData->SetDataset(manager->OpenQuery(FConnID, this, lines, CancelAction, false));
        }
        ShowParameterValues(lines);
        FStatusPanels[4]->clear();
        // Raised before the fetch, not after it: if the fetch itself fails, the handlers below do
        // not try it a second time.
        ranOutput = true;
        if (acDBMSOutput->isChecked()) {
            FetchDBMSOutput();
        }
    } catch (const EBrenvoOracleError &) {
        // Errors from the database can carry a position, so this handler moves the caret as well.
        // The general handler below does the same work without that step.
        FLastFunctionFeedback = SqlEditErrorLine(std::current_exception());
        FStatusPanels[4]->setText(FLastFunctionFeedback);
        MoveCaretToError(this, iStart);
        if (!ranOutput && acDBMSOutput->isChecked()) {
            // A failed block may have written output before it failed, and those lines often help
            // to find the cause, so they are fetched here too.
            try {
                FetchDBMSOutput();
            } catch (...) {
                // The statement's own error is the one to report.
            }
        }
        throw;
    } catch (...) {
        FLastFunctionFeedback = SqlEditErrorLine(std::current_exception());
        FStatusPanels[4]->setText(FLastFunctionFeedback);
        if (!ranOutput && acDBMSOutput->isChecked()) {
            try {
                FetchDBMSOutput();
            } catch (...) {
                // The statement's own error is the one to report.
            }
        }
        throw;
    }

    if (TBrenvoDataset *ds = bgData->Dataset()) {
        // The viewport is repainted here because the browse mode check can change what the grid
        // has to show.
        if (bgData->ColumnAutoSize && ds->Active()) {
            ds->CheckBrowseMode();
            bgData->Grid()->viewport()->update();
        }
    } else if (FShownDBMSLines) {
        pcOutput->setCurrentWidget(tsDBMSOutput);
    }
    FExecuteTime = manager->ExecuteTime();
    if (TBrenvoSession *session = manager->FindSession(FConnID)) {
        FLastFunctionFeedback = session->LastFunctionFeedback();
    }
    UpdateStatusPanels();
}

void TfreSQLEdit::MoveCaretToError(TfreSQLEdit *Target, int StartLine)
{
    TOracleManager *manager = SqlEditManager();
    if (manager == nullptr || Target == nullptr) {
        return;
    }
    int line = 0;
    int col = 0;
    manager->GetLastErrorPosition(FConnID, line, col);
    // The Oracle manager counts the statement's first line and first column as 2; 1 means the
    // error has no position.
    if (line >= 2) {
        Target->GotoCaret(qMax(1, StartLine + line - 2), col - 1);
    }
}

// Gives the reason why the frame cannot be closed now, or an empty string when it can. The script
// test must come before the query test: a script raises both flags, and the general message would
// otherwise hide the more exact one.
QString TfreSQLEdit::RunningCallMessage() const
{
    if (FExportRunning) {
        return RunningExportCloseMessage();
    }
    if (FScriptRunning) {
        return RunningScriptCloseMessage();
    }
    if (FQueryRunning) {
        return RunningStatementCloseMessage();
    }
    return QString();
}

// Collects the distinct bind names in upper case, so ":id" and ":ID" are asked for once. Names
// without a registry entry get one with an undefined type before the dialog opens. True means the
// run may go on, also when the statement has no variables; false means the user cancelled.
bool TfreSQLEdit::AskParameterValues(const QStringList &Lines)
{
    const std::optional<TBindVariableList> found =
        TOracleManager::FindParameters(Lines.join(QLatin1Char('\n')));
    if (!found || found->isEmpty()) {
        return true;
    }
    QStringList names;
    for (const TBindVariable &v : *found) {
        const QString name = v.Name.toUpper();
        if (!names.contains(name)) {
            names.append(name);
        }
    }
    if (ParameterManager == nullptr) {
        throw ESqlEditError(QStringLiteral("No parameter registry to hold the bind variables."));
    }
    for (const QString &name : names) {
        if (ParameterManager->FindParameter(name) == nullptr) {
            // The shared pointer has a more general type, and adding an entry needs the concrete
            // manager. If the cast fails, a variable that is not registered cannot be given a
            // value, so the run stops with an error.
            auto *registry = dynamic_cast<TParameterManager *>(ParameterManager);
            if (registry == nullptr) {
                throw ESqlEditError(
                    QStringLiteral("The bind variable %1 is not known.").arg(name));
            }
            TParameter *param = registry->AddParameter();
            param->Name = name;
            param->Datatype = ptUndefined;
        }
    }
    TfrmParameterDialog dialog(this);
    dialog.ActualParameters = names;
    return TDialogManager::ExecModal(&dialog) == QDialog::Accepted;
}

// Called after the statement has run, so values returned through bind variables are visible. Plain
// values go to the DBMS page as NAME: 'value', and ref cursors are gathered and shown together in
// their own output. A name that occurs twice is listed once.
void TfreSQLEdit::ShowParameterValues(const QStringList &Lines)
{
    const std::optional<TBindVariableList> found =
        TOracleManager::FindParameters(Lines.join(QLatin1Char('\n')));
    if (!found || ParameterManager == nullptr) {
        return;
    }
    QList<TParameter *> cursors;
    QStringList seen;
    for (const TBindVariable &v : *found) {
        const QString name = v.Name.toUpper();
        if (seen.contains(name)) {
            continue;
        }
        seen.append(name);
        TParameter *param = ParameterManager->FindParameter(name);
        if (param == nullptr) {
            continue;
        }
        if (param->Datatype == ptRefCursor) {
            cursors.append(param);
        } else {
            mmoDBMSOutput->appendPlainText(param->Name + QStringLiteral(": '") +
                                           param->ValueAsString() + QStringLiteral("'"));
            FShownDBMSLines = true;
        }
    }
    if (!cursors.isEmpty()) {
        ShowRefCursorOutput(window(), cursors);
    }
}

// Reads the waiting lines and then turns the server's buffering off for the session.
// FShownDBMSLines is raised when there is at least one line, so an empty result does not bring the
// page to the front.
void TfreSQLEdit::FetchDBMSOutput()
{
    TOracleManager *manager = SqlEditManager();
    if (manager == nullptr) {
        return;
    }
    QStringList lines;
    manager->GetDBMSOutput(FConnID, lines);
    if (!lines.isEmpty()) {
        FShownDBMSLines = true;
    }
    // Only the server's output goes to the page: the error is the error box's and the status
    // bar's to show.
    AppendToMemo(mmoDBMSOutput, lines);
    manager->DisableDBMSOutput(FConnID);
}

// Any text after the command word is passed on as the object name, and the column picker does the
// lookup on this tab's connection.
void TfreSQLEdit::DescribeObject(const QString &Text)
{
    ColumnPicker()->DescribeTable(this, FConnID, DescribeObjectName(Text));
}

// Without a session the new check mark is merely remembered, and Run and RunScript read it when
// they start.
void TfreSQLEdit::acDBMSOutputExecute()
{
    // The check mark has flipped already; the session follows at once.
    if (TOracleManager *manager = SqlEditManager(); manager && manager->FindSession(FConnID)) {
        if (acDBMSOutput->isChecked()) {
            manager->EnableDBMSOutput(FConnID);
        } else {
            manager->DisableDBMSOutput(FConnID);
        }
    }
}

// Refreshes the panels from the present state, so it can be called from any signal and in any
// order. The feedback panel shows the row count of an active dataset first, then the last
// statement's feedback when there is a session, and "Count: n/a" without one.
void TfreSQLEdit::UpdateStatusPanels()
{
    if (IsDestroying() || FStatusPanels.size() < 6) {
        return;
    }
    seEditorStatusChange();
    // A negative time means there is none to show. Otherwise the fraction of a day is turned back
    // into milliseconds and rounded, as the division that made it can leave a value just under the
    // whole number.
    if (FExecuteTime < 0) {
        FStatusPanels[3]->clear();
    } else {
        FStatusPanels[3]->setText(ExecuteTimeText(qRound64(FExecuteTime * 86400000.0)));
    }
    // While a statement runs, "Executing ..." stays in place although caret moves and model resets
    // keep calling this method.
    if (!FQueryRunning || FStatusPanels[4]->text() != QLatin1String("Executing ...")) {
        TBrenvoDataset *ds = bgData->Dataset();
        if (ds != nullptr && ds->Active()) {
            FStatusPanels[4]->setText(QStringLiteral("Count: %1").arg(ds->FetchedCount()));
        } else if (TOracleManager *m = SqlEditManager(); m && m->FindSession(FConnID)) {
            FStatusPanels[4]->setText(FLastFunctionFeedback);
        } else {
            FStatusPanels[4]->setText(QStringLiteral("Count: n/a"));
        }
    }
    if (!seEditor->hasSelectedText()) {
        FStatusPanels[5]->clear();
    } else {
        int lineFrom = 0;
        int indexFrom = 0;
        int lineTo = 0;
        int indexTo = 0;
        seEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        const int length = int(EditorSelectedText(seEditor).size());
        const int lines = lineTo - lineFrom + (indexTo != indexFrom ? 1 : 0);
        FStatusPanels[5]->setText(QStringLiteral("Selected: %1 (%2 lines)")
                                      .arg(FormatThousands(length, false))
                                      .arg(lines));
    }
}

// ---------------------------------------------------------------------------------------------
// Execute position, explain plan, history

int TfreSQLEdit::ExecuteMarkLine() const
{
    // markerFindNext expects a bit mask, so the marker handle is shifted into its bit. The line
    // returned counts from 0, and -1 means that no line is marked.
    const int line = seEditor->markerFindNext(0, 1 << FExecuteMarker);
    return line;
}

// Line1 counts from 1 and the editor from 0. Older marks are removed first, so the target editor
// shows one position at a time. A value below 1 clears the mark without setting a new one.
void TfreSQLEdit::MarkExecuteLine(int Line1)
{
    ClearExecuteMarks();
    TfreSQLEdit *target = FScriptEditor ? FScriptEditor.data() : this;
    if (Line1 >= 1) {
        target->seEditor->markerAdd(Line1 - 1, target->FExecuteMarker);
        target->seEditor->ensureLineVisible(Line1 - 1);
    }
}

// Acts on the script's editor if there is one, like MarkExecuteLine, and removes that editor's own
// marker with its own handle.
void TfreSQLEdit::ClearExecuteMarks()
{
    TfreSQLEdit *target = FScriptEditor ? FScriptEditor.data() : this;
    target->seEditor->markerDeleteAll(target->FExecuteMarker);
}

// Can be called directly or by the user opening the plan page; both end up with that page in
// front.
void TfreSQLEdit::ExplainPlan()
{
    if (pcOutput->currentWidget() != tsExplainplan) {
        // Without the blocker the page change would reach the currentChanged handler, which calls
        // this method, and the statement would be explained twice.
        const QSignalBlocker block(pcOutput);
        pcOutput->setCurrentWidget(tsExplainplan);
    }
    int iStart = 1;
    const QStringList lines = GetExecuteText(iStart, true);
    // An empty text leaves the present mark alone, and the plan panel still receives the lines and
    // decides what to show for them.
    if (!lines.join(QLatin1Char('\n')).trimmed().isEmpty()) {
        MarkExecuteLine(iStart);
    }
    eppPlan->ExplainPlan(FConnID, lines);
}

// The dialog is modal and lives on the stack, so the callback that captures this frame cannot
// outlast the call.
void TfreSQLEdit::RunHistory()
{
    TfrmHistoryDialog dialog(this);
    dialog.HistoryList = HistoryManager().GetHistoryList(HistoryListName());
    dialog.OnPasteSelected = [this](QObject *Sender) { PasteHistoryStatement(Sender); };
    TDialogManager::ExecModal(&dialog);
}

// The text selected in the editor is replaced by the statement chosen in the dialog. A sender of
// another type is ignored.
void TfreSQLEdit::PasteHistoryStatement(QObject *Sender)
{
    if (auto *dialog = qobject_cast<TfrmHistoryDialog *>(Sender)) {
        seEditor->replaceSelectedText(dialog->SelectedStatement());
    }
}

// ---------------------------------------------------------------------------------------------
// Output pages

void TfreSQLEdit::AppendToMemo(QPlainTextEdit *Memo, const QStringList &Lines)
{
    // The lines are joined and added in one call, which costs a single update of the memo.
    // Scrolling to the maximum keeps the newest output in view, even if the user had scrolled up.
    if (Lines.isEmpty() || Memo == nullptr) {
        return;
    }
    Memo->appendPlainText(Lines.join(QLatin1Char('\n')));
    QScrollBar *bar = Memo->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Splits a text with line breaks first, so that it goes through the same path as lists of lines
// do.
void TfreSQLEdit::AppendTextToMemo(QPlainTextEdit *Memo, const QString &Text)
{
    QStringList lines;
    SplitLines(Text, lines);
    AppendToMemo(Memo, lines);
}

// The check mark is the whole state of the switch; ScriptOutput reads it.
void TfreSQLEdit::acScriptOutputExecute() {}

void TfreSQLEdit::acClearDBMSOutputExecute()
{
    mmoDBMSOutput->clear();
}

void TfreSQLEdit::acClearScriptOutputExecute()
{
    mmoScriptOutput->clear();
}

// Copies the selection, or the whole page when nothing is selected. QTextCursor separates the
// lines of a selection with the Unicode paragraph separator, which other programs would not show
// as a line break, so it is replaced.
void TfreSQLEdit::acCopyDBMSOutputExecute()
{
    QString selected = mmoDBMSOutput->textCursor().selectedText();
    QApplication::clipboard()->setText(
        selected.isEmpty() ? mmoDBMSOutput->toPlainText()
                           : selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

namespace {

// Prints the lines of an output memo as an HTML page opened in the desktop's browser.
void PrintMemo(QWidget *Owner, QPlainTextEdit *Memo, const QString &Title, TConnID ConnID, QString &PrintFilename)
{
    TExportParameters params;
    params.ExportFormat = efHTML;
    params.HeaderCommentText = Title;
    // The name of the previous print page is passed in, so the frame keeps track of one file at a
    // time. The destructor deletes the file it knows last.
    params.ExportFileName = PrintFilename;
    params.ConnID = ConnID;
    TExportManager manager(&params);
    try {
        manager.PrintStringList(Memo->toPlainText().split(QLatin1Char('\n')), QString());
        PrintFilename = params.ExportFileName;
    } catch (const std::exception &e) {
        // The name is taken over on failure as well, because the file may exist by then and must
        // still be removed with the frame.
        PrintFilename = params.ExportFileName;
        Dialogs()->ShowError(Owner, QString::fromUtf8(e.what()));
    }
}

} // namespace

void TfreSQLEdit::acPrintDBMSOutputExecute()
{
    PrintMemo(this, mmoDBMSOutput, QStringLiteral("DBMS Output"), FConnID, FPrintFilename);
}

void TfreSQLEdit::acPrintScriptOutputExecute()
{
    PrintMemo(this, mmoScriptOutput, QStringLiteral("Script Output"), FConnID, FPrintFilename);
}

// Works like the copy of the DBMS page, including the change of paragraph separators into line
// breaks.
void TfreSQLEdit::acCopyScriptOutputExecute()
{
    QString selected = mmoScriptOutput->textCursor().selectedText();
    QApplication::clipboard()->setText(
        selected.isEmpty() ? mmoScriptOutput->toPlainText()
                           : selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------------------------
// Script runs

void TfreSQLEdit::RunScript(QAction *CancelAction, const QStringList *slScript,
                            QStringList *slDefines)
{
    // Sets up the flags, runs the script through FExecutor and writes the summary. slScript
    // replaces the editor's text when given. slDefines supplies values for substitution variables
    // and receives those the script ended with. The local objects clean up in reverse order of
    // their declaration: first the executor and output, then FScriptEditor, and last the running
    // flags and the status panels.
    if (FQueryRunning) {
        return;
    }
    FStatusPanels[4]->setText(QStringLiteral("Executing ..."));
    FQueryRunning = true;
    FScriptRunning = true;
    // A cancel left over from the previous run would stop this one at its first element.
    FCancelScript = false;
    FExecuteTime = 0;
    QMetaObject::Connection cancelConnection;
    if (CancelAction != nullptr) {
        // Connected for this run and disconnected by TScriptEnd. Without that, each further run
        // would add a connection, and one click would call the handler several times.
        cancelConnection = connect(CancelAction, &QAction::triggered, this,
                                   &TfreSQLEdit::CancelScriptExecute);
        CancelAction->setEnabled(true);
    }
    struct TScriptEnd {
        TfreSQLEdit *Frame;
        QAction *Cancel;
        QMetaObject::Connection Connection;
        // The flags fall after the other clean-up objects have finished, so no second run can
        // start while output is still being written. The panels are refreshed after the flags, as
        // UpdateStatusPanels looks at FQueryRunning.
        ~TScriptEnd()
        {
            if (auto *panel = qobject_cast<TfreBasicModulePanel *>(Frame->window());
                panel && ModulePanelManager) {
                ModulePanelManager->PanelCaptionChanged(panel);
            }
            if (Cancel != nullptr) {
                QObject::disconnect(Connection);
                Cancel->setEnabled(false);
            }
            Frame->FQueryRunning = false;
            Frame->FScriptRunning = false;
            // The run's summary, or the error that ended it, replaces "Executing ...".
            Frame->FStatusPanels[4]->clear();
            Frame->UpdateStatusPanels();
        }
    } scriptEnd{this, CancelAction, cancelConnection};

    // The data page gives way to the script output, while a user who is already looking at another
    // output page stays there.
    if (pcOutput->currentIndex() < 1) {
        pcOutput->setCurrentWidget(tsScriptOutput);
    }
    mmoDBMSOutput->clear();
    mmoScriptOutput->clear();
    FLastDBMSOutLineCount = 0;
    FLastFunctionFeedback.clear();
    FLastScriptFileName.clear();
    FLastScriptOutLineCount = 0;
    // A copy is kept because ScriptDefineValue reads it during the run, while the caller's list is
    // changed after the script has finished.
    FScriptDefines = slDefines != nullptr ? *slDefines : QStringList();
    FPendingOutput.clear();
    // An invalid clock makes the first queued output appear at once, and the same holds for the
    // first turn of the event loop in ScriptBeforeExecute.
    FOutputClock.invalidate();
    FPumpClock.invalidate();

    const QString editorText = seEditor->text();
    if (slScript == nullptr && editorText.isEmpty()) {
        return;
    }
    const QStringList script = slScript != nullptr ? *slScript : TextLines(editorText);
    // CallOpenFile may have moved FScriptEditor to the tab of an included file. This sets it back
    // to this frame however the run ends.
    struct TScriptEditorBack {
        TfreSQLEdit *Frame;
        ~TScriptEditorBack() { Frame->FScriptEditor = Frame; }
    } scriptEditorBack{this};

    FLastStatement =
        RemoveLineBreaks(MaskSQLPasswords(script.join(QStringLiteral("\r\n"))).left(80));
    bgData->CloseDataset();
    // The answer "Yes to all" holds for one run, so each script asks about its first error again.
    FScriptIgnoreErrors = false;
    FOracleErrorCount = 0;
    FScriptErrorLine = 0;

    TOracleManager *manager = SqlEditManager();
    const QString baseFolder = FExecutor.BaseFolder();
    QStringList dbmsLines;
    struct TScriptCleanUp {
        TfreSQLEdit *Frame;
        TOracleManager *Manager;
        QString BaseFolder;
        QStringList &Lines;
        // Runs before FScriptEditor is set back, so a mark set by the clean-up still goes to the
        // tab where the script stopped. A destructor must not let an exception out while another
        // is on its way, which is why failures are swallowed. The callbacks capture this frame and
        // are taken off the executor afterwards.
        ~TScriptCleanUp()
        {
            try {
                Frame->ScriptCleanUp(Manager, Lines);
            } catch (...) {
                // The run's own failure is the one to report.
            }
            Frame->FExecutor.BeforeExecute = nullptr;
            Frame->FExecutor.AfterExecute = nullptr;
            Frame->FExecutor.OnOracleError = nullptr;
            Frame->FExecutor.SetBaseFolder(BaseFolder);
        }
    } cleanUp{this, manager, baseFolder, dbmsLines};

    // The starting value follows the DBMS output switch.
    FExecutor.SetParameter(QStringLiteral("SERVEROUTPUT"),
                           acDBMSOutput->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
    FExecutor.BeforeExecute = [this](const TOracleScriptElement &, const QString &FileName,
                                     int LineNr, bool &GoOn) {
        ScriptBeforeExecute(FileName, LineNr, GoOn);
    };
    FExecutor.AfterExecute = [this](const TOracleScriptElement &, const QString &, int,
                                    bool &GoOn) { ScriptAfterExecute(GoOn); };
    FExecutor.OnOracleError = [this](int, const QString &Msg, const QString &FileName, int LineNr,
                                     int, int, bool &GoOn) {
        ScriptOracleError(Msg, FileName, LineNr, GoOn);
    };
    // Scripts called with "@" are found beside the edited file.
    const QString folder = FFileName.isEmpty() ? QString() : QFileInfo(FFileName).absolutePath();
    if (!folder.isEmpty()) {
        FExecutor.SetBaseFolder(folder);
    }

    // The error shown when the run ends is one of this run: a run that makes no database call
    // does not show the previous run's error again, nor move the caret to it.
    if (manager != nullptr) {
        if (TBrenvoSession *session = manager->FindSession(FConnID);
            session != nullptr && !session->IsQueryRunning()) {
            session->ResetLastError();
        }
    }

    QElapsedTimer clock;
    clock.start();
    try {
        FExecutor.Execute(
            FConnID, script,
            [this](const QString &Line, TScriptOutputType Type) { ScriptOutput(Line, Type); },
            QString(),
            [this](const QString &AName, QString &AValue, bool &Continue) {
                ScriptDefineValue(AName, AValue, Continue);
            });
    } catch (const EScriptError &e) {
        // The caret goes to the line the script could not be read past (when the clean-up runs)
        // and the status bar names the error the box shows.
        if (e.FileName().isEmpty()) {
            FScriptErrorLine = e.LineNr();
        }
        FLastFunctionFeedback = SqlEditErrorLine(std::current_exception());
        throw;
    } catch (...) {
        FLastFunctionFeedback = SqlEditErrorLine(std::current_exception());
        throw;
    }
    // Reached when the script was not ended by an exception. After one, the time stays at the 0
    // set at the start.
    FExecuteTime = double(clock.elapsed()) / 86400000.0;

    // Merges the values back by name, ignoring case. If the caller passed "dept=10" and the script
    // ends with "DEPT=20", that entry becomes "DEPT=20", and unknown names are added at the end. A
    // line without an equals sign counts as a name with an empty value.
    if (slDefines != nullptr) {
        for (const QString &line : FExecutor.Defines()) {
            const int eq = int(line.indexOf(QLatin1Char('=')));
            const QString name = eq < 0 ? line : line.left(eq);
            bool found = false;
            for (QString &known : *slDefines) {
                const int keq = int(known.indexOf(QLatin1Char('=')));
                if ((keq < 0 ? known : known.left(keq)).compare(name, Qt::CaseInsensitive) == 0) {
                    known = name + QLatin1Char('=') + (eq < 0 ? QString() : line.mid(eq + 1));
                    found = true;
                    break;
                }
            }
            if (!found) {
                slDefines->append(line);
            }
        }
    }

    FStatusPanels[4]->clear();
    // WHENEVER SQLERROR EXIT ends the run at a failing element without asking: that error counts
    // and the summary says where the run stopped.
    const TOracleScriptExecutor::TErrorStop stop = FExecutor.ErrorStop();
    // A stop the user asked for is left out here, so its error is not counted twice and the
    // summary does not blame WHENEVER SQLERROR.
    const bool stopped = stop.LineNr > 0 && !FCancelScript;
    if (stopped) {
        ++FOracleErrorCount;
        // Set after the run so that the common pattern below, and anything that reads the flag
        // later, treats this as an aborted script.
        FCancelScript = true;
    }
    QString pattern = FCancelScript ? QStringLiteral("Script ABORTED with %1 error(s).")
                                    : QStringLiteral("Script executed with %1 error(s).");
    QStringList args{QString::number(FOracleErrorCount)};
    if (stopped) {
        pattern = stop.FileName.isEmpty()
                      ? QStringLiteral("Script ABORTED with %1 error(s): WHENEVER SQLERROR EXIT "
                                       "stopped it on line %2.")
                      : QStringLiteral("Script ABORTED with %1 error(s): WHENEVER SQLERROR EXIT "
                                       "stopped it on line %2 of \"%3\".");
        // The file name is added even when it is empty. That keeps the places fixed: %2 is the
        // line, %3 the file and %4 the error text that the message box adds.
        args << QString::number(stop.LineNr) << stop.FileName;
    }
    // The summary always goes to the status feedback; the message box that follows depends on a
    // setting.
    FLastFunctionFeedback = TDialogManager::FormatMessage(pattern, args);
    if (SqlEditConfig()->ScriptShowExecuteMessage) {
        if (stopped) {
            // The box names the error as well: the run ended on it without a question.
            const QString box = pattern + QStringLiteral("\n\n%4");
            Dialogs()->MessageDlgFmt(box, mtWarning, QMessageBox::Ok,
                                     args << TfrmErrorMessage::SummaryOf(stop.Message), true);
        } else {
            Dialogs()->MessageDlgFmt(pattern, mtInformation, QMessageBox::Ok, args, true);
        }
    }
    UpdateStatusPanels();
}

// Brings output and caret to their final state after a run. The caret goes to the first position
// available in this order: the line the script could not be read past, the position of the last
// database error, then the element that ended the run.
void TfreSQLEdit::ScriptCleanUp(TOracleManager *Manager, QStringList &Lines)
{
    // Queued lines have to reach the memo first, as the error text below is appended directly and
    // would otherwise stand above output that came before it.
    FlushScriptOutput();
    if (Manager == nullptr || Manager->FindSession(FConnID) == nullptr) {
        return;
    }
    const QString error = Manager->GetLastErrorMessage(FConnID);
    if (acDBMSOutput->isChecked()) {
        // The DBMS output page holds the server's output only; errors are in the script output.
        Manager->GetDBMSOutput(FConnID, Lines);
        AppendToMemo(mmoDBMSOutput, Lines);
    }
    if (acScriptOutput->isChecked() && !error.isEmpty()) {
        AppendTextToMemo(mmoScriptOutput, error);
    }
    if (FScriptErrorLine > 0) {
        // The script could not be read past this line: that is where the user looks first.
        GotoCaret(FScriptErrorLine, 1);
        MarkExecuteLine(FScriptErrorLine);
        return;
    }
    int line = 0;
    int col = 0;
    Manager->GetLastErrorPosition(FConnID, line, col);
    const TOracleScriptExecutor::TErrorStop &stop = FExecutor.ErrorStop();
    if (line >= 2 && !error.isEmpty()) {
        // 1 means the error has no position (see MoveCaretToError).
        GotoCaret(qMax(1, FExecuteStartLine + line - 2), col - 1);
    } else if (stop.LineNr > 0 && stop.FileName.isEmpty()) {
        // The error that stopped the run: its element, or the line and column its message names.
        JumpToErrorPosition(stop.Message, stop.LineNr);
    }
}

// The flag must be set before the executor is told: when the broken statement returns, the
// callbacks read it and refuse to go on with the next element.
void TfreSQLEdit::CancelScriptExecute()
{
    FCancelScript = true;
    // The statement running now is broken too, so a long one does not hold the stop up.
    FExecutor.Cancel();
}

// The start line is taken from the target tab, which is why ScriptBeforeExecute stores the line
// there as well as in this frame.
void TfreSQLEdit::ShowExecutePosition()
{
    TfreSQLEdit *target = FScriptEditor ? FScriptEditor.data() : this;
    target->GotoCaret(target->FExecuteStartLine, 1);
    MarkExecuteLine(target->FExecuteStartLine);
    target->seEditor->update();
}

// Asks the owner of the tabs to show the file of the current element and remembers the tab it
// hands back through editor. An empty name stands for this tab's own file. Without an OpenFile
// callback FScriptEditor stays as it is.
void TfreSQLEdit::CallOpenFile(const QString &FileName)
{
    if (!OpenFile) {
        return;
    }
    const QString name = FileName.isEmpty() ? FFileName : FileName;
    if (name.isEmpty()) {
        // An untitled tab has no file to show: it is the script's own tab.
        FScriptEditor = this;
        return;
    }
    TfreSQLEdit *editor = FScriptEditor ? FScriptEditor.data() : this;
    OpenFile(name, editor, false);
    FScriptEditor = editor != nullptr ? editor : this;
}

// Called ahead of each element to follow the script through its files and keep the window alive.
// It may withdraw permission to go on but does not give it: GoOn stays false if it came in false.
void TfreSQLEdit::ScriptBeforeExecute(const QString &FileName, int LineNr, bool &GoOn)
{
    TSQLEditorConfig *cfg = SqlEditConfig();
    // When the script enters an included file or comes back from one, the position in the old tab
    // is shown first and then the other file is opened. This must happen before
    // FLastScriptFileName takes the new name.
    if (OpenFile && cfg->ScriptOpenIncludeFile && FileName != FLastScriptFileName) {
        ShowExecutePosition();
        QCoreApplication::processEvents();
        CallOpenFile(FileName);
    }
    if (FLastScriptFileName.compare(FileName, Qt::CaseInsensitive) != 0) {
        // The count of DBMS lines covers one file, because CopyOutputToScriptEditor uses it to
        // pick out the lines that belong to the file it opens.
        FLastDBMSOutLineCount = 0;
    }
    FLastScriptFileName = FileName;
    FLastFunctionFeedback.clear();
    // This frame needs the line for error positions and the script's tab needs it for
    // ShowExecutePosition, so both are set.
    FExecuteStartLine = LineNr;
    if (FScriptEditor) {
        FScriptEditor->FExecuteStartLine = LineNr;
    }
    FLastExecuteStartLine = LineNr;
    // With included files kept closed, their line numbers match no visible text, so neither the
    // caret nor the mark is moved for their elements.
    if (FileName.isEmpty() || cfg->ScriptOpenIncludeFile) {
        if (cfg->ScriptUpdateExecutePosition) {
            ShowExecutePosition();
        }
        // Every statement's call pumps messages while it waits; pumping here as well keeps the
        // window responsive between short elements, which needs no more than a few turns a second.
        if (!FPumpClock.isValid() || FPumpClock.elapsed() >= 50) {
            QCoreApplication::processEvents();
            FPumpClock.start();
        }
    }
    if (GoOn) {
        GoOn = !FCancelScript;
    }
}

// When the run is about to stop, the caret and the mark are put on the element just finished, so
// the user sees how far the script came. A cancel during the element takes effect here through
// GoOn.
void TfreSQLEdit::ScriptAfterExecute(bool &GoOn)
{
    if (FCancelScript || !GoOn) {
        TfreSQLEdit *target = FScriptEditor ? FScriptEditor.data() : this;
        target->GotoCaret(FLastExecuteStartLine, 1);
        MarkExecuteLine(FLastExecuteStartLine);
        target->seEditor->update();
    }
    if (GoOn) {
        GoOn = !FCancelScript;
    }
}

// Counts the error and asks whether to go on, unless "Yes to all" was chosen earlier in this run.
// After a cancel it returns at once, so breaking the running statement neither counts as an error
// nor opens a question.
void TfreSQLEdit::ScriptOracleError(const QString &Msg, const QString &FileName, int LineNr,
                                    bool &GoOn)
{
    if (FCancelScript) {
        return;
    }
    ++FOracleErrorCount;
    if (LineNr > 0 && !FScriptIgnoreErrors) {
        MoveCaretToError(this, FExecuteStartLine);
    }
    if (FScriptIgnoreErrors) {
        GoOn = true;
    } else {
        // The dialog blocks the run, so the lines leading up to the error are shown first for the
        // user to judge by.
        FlushScriptOutput();
        const int answer = Dialogs()->MessageDlgFmt(
            QStringLiteral("%1\n\nContinue script...\n"), mtError,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, {Msg}, false);
        if (answer == QMessageBox::Yes) {
            GoOn = true;
        } else if (answer == QMessageBox::YesToAll) {
            GoOn = true;
            FScriptIgnoreErrors = true;
        } else {
            GoOn = false;
            FCancelScript = true;
            CallOpenFile(FileName);
            JumpToErrorPosition(Msg, FLastExecuteStartLine);
            TfreSQLEdit *target = FScriptEditor ? FScriptEditor.data() : this;
            target->pcOutput->setCurrentWidget(target->tsScriptOutput);
            if (!FileName.isEmpty()) {
                CopyOutputToScriptEditor();
            }
        }
    }
    if (GoOn) {
        // Opening the failing file may have changed the tab in front, so a script that goes on
        // returns to its own file.
        CallOpenFile(FFileName);
    }
}

bool TfreSQLEdit::ErrorPositionOfMessage(const QString &Msg, int &Line, int &Col)
{
    // The word that ends just before the first Stop of Text, back to the nearest blank.
    auto wordBefore = [](const QString &Text, QChar Stop) {
        const int at = int(Text.indexOf(Stop));
        if (at < 0) {
            return QString();
        }
        int from = at;
        while (from > 0 && !Text.at(from - 1).isSpace()) {
            --from;
        }
        return Text.mid(from, at - from);
    };
    Line = 0;
    Col = 1;
    const QString lineWord = wordBefore(Msg, QLatin1Char(','));
    if (lineWord.isEmpty()) {
        return false;
    }
    bool ok = false;
    Line = lineWord.toInt(&ok);
    if (!ok) {
        Line = 0;
        return false;
    }
    const int colon = int(Msg.indexOf(QLatin1Char(':')));
    // The first colon ends the error code, so the search for the column starts behind it.
    // Searching the whole message would find the code itself.
    const QString colWord = wordBefore(colon < 0 ? QString() : Msg.mid(colon + 1),
                                       QLatin1Char(':'));
    const int col = colWord.toInt(&ok);
    Col = ok && col >= 2 ? col : 1;
    return true;
}

void TfreSQLEdit::JumpToErrorPosition(const QString &Msg, int StartLine)
{
    TfreSQLEdit *target = FScriptEditor ? FScriptEditor.data() : this;
    int line = 0;
    int col = 1;
    if (!ErrorPositionOfMessage(Msg, line, col)) {
        target->GotoCaret(StartLine, 1);
        return;
    }
    target->GotoCaret(StartLine + line - 1, col);
}

// Takes the latest output along to the tab of the included file in which the script stopped.
// Nothing is copied when that tab is this one.
void TfreSQLEdit::CopyOutputToScriptEditor()
{
    // The line counts below are applied to the text in the memos, so lines still in the queue have
    // to be written first.
    FlushScriptOutput();
    TfreSQLEdit *target = FScriptEditor ? FScriptEditor.data() : this;
    if (target == this) {
        return;
    }
    if (!SqlEditConfig()->ScriptOpenIncludeFile) {
        const QStringList script = mmoScriptOutput->toPlainText().split(QLatin1Char('\n'));
        // One line more than the last batch is taken, limited to what the page holds. With 100
        // lines and a last batch of 3, the final 4 lines are copied.
        const int scriptCount =
            qMin(int(script.size()), qMin(FLastScriptOutLineCount, int(script.size())) + 1);
        AppendToMemo(target->mmoScriptOutput, script.mid(script.size() - scriptCount));
        const QStringList dbms = mmoDBMSOutput->toPlainText().split(QLatin1Char('\n'));
        const int dbmsCount = qMin(FLastDBMSOutLineCount, int(dbms.size()));
        AppendToMemo(target->mmoDBMSOutput, dbms.mid(dbms.size() - dbmsCount));
    }
    for (QPlainTextEdit *memo : {target->mmoScriptOutput, target->mmoDBMSOutput}) {
        memo->moveCursor(QTextCursor::End);
        memo->ensureCursorVisible();
    }
}

// Sorts the executor's output onto the pages. The settings decide which kinds reach the script
// page, and server output goes to the DBMS page as well when its switch is on. If the script is
// shown in another tab, that tab receives the same lines.
void TfreSQLEdit::ScriptOutput(const QString &Line, TScriptOutputType OutputType)
{
    QStringList lines;
    SplitLines(Line, lines);
    if (lines.isEmpty()) {
        return;
    }
    const TSQLEditorConfig *cfg = SqlEditConfig();
    bool kindOn = false;
    switch (OutputType) {
    case sotSQL:
        kindOn = cfg->ScriptOutputSQL;
        break;
    case sotNonSQL:
        kindOn = cfg->ScriptOutputNonSQL;
        break;
    case sotData:
        kindOn = cfg->ScriptOutputData;
        break;
    case sotFeedback:
        kindOn = cfg->ScriptOutputFeedback;
        break;
    case sotError:
        kindOn = cfg->ScriptOutputError;
        break;
    case sotDBMSOutput:
        kindOn = cfg->ScriptOutputDBMSOutput;
        break;
    }
    TfreSQLEdit *other = FScriptEditor && FScriptEditor.data() != this ? FScriptEditor.data()
                                                                       : nullptr;
    if (acScriptOutput->isChecked() && kindOn) {
        // Holds the size of the latest batch and is replaced each time, whereas the DBMS count
        // below adds up over a file.
        FLastScriptOutLineCount = int(lines.size());
        QueueOutput(mmoScriptOutput, lines);
        if (other != nullptr) {
            QueueOutput(other->mmoScriptOutput, lines);
        }
    }
    if (acDBMSOutput->isChecked() && OutputType == sotDBMSOutput) {
        FLastDBMSOutLineCount += int(lines.size());
        QueueOutput(mmoDBMSOutput, lines);
        if (other != nullptr) {
            QueueOutput(other->mmoDBMSOutput, lines);
        }
    }
}

// Collects lines per memo, which keeps their order within a page. They are written at once if the
// last flush is 200 ms or more ago; otherwise the timer is left to do it, and a timer already
// running is not started again, as that would keep putting the flush off.
void TfreSQLEdit::QueueOutput(QPlainTextEdit *Memo, const QStringList &Lines)
{
    // A memo repaints after every change, and one repaint costs more than a short statement:
    // the lines of a run reach the pages in batches, five times a second (the timer shows what
    // came before a long statement while it runs).
    bool found = false;
    for (TPendingOutput &pending : FPendingOutput) {
        if (pending.Memo == Memo) {
            pending.Lines += Lines;
            found = true;
            break;
        }
    }
    if (!found) {
        FPendingOutput.append(TPendingOutput{Memo, Lines});
    }
    if (!FOutputClock.isValid() || FOutputClock.elapsed() >= 200) {
        FlushScriptOutput();
    } else if (!FOutputTimer->isActive()) {
        FOutputTimer->start();
    }
}

// Also called before dialogs and at the end of a run, when waiting for the timer would leave lines
// out of sight.
void TfreSQLEdit::FlushScriptOutput()
{
    FOutputTimer->stop();
    // The queue is emptied before the memos are changed, so lines queued in the meantime go into a
    // new list and are neither lost nor written twice.
    const QList<TPendingOutput> pending = std::exchange(FPendingOutput, {});
    for (const TPendingOutput &p : pending) {
        // An entry whose memo is no longer there is dropped.
        if (p.Memo) {
            AppendToMemo(p.Memo, p.Lines);
        }
    }
    FOutputClock.start();
}

// Asks for the value of a substitution variable. A value supplied with the run, in the form
// NAME=value and matched without regard to case, is offered as the default, and the user can still
// change it. Cancelling stops the whole script and makes its summary say ABORTED.
void TfreSQLEdit::ScriptDefineValue(const QString &AName, QString &AValue, bool &Continue)
{
    for (const QString &line : std::as_const(FScriptDefines)) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq >= 0 && line.left(eq).compare(AName, Qt::CaseInsensitive) == 0) {
            AValue = line.mid(eq + 1);
            break;
        }
    }
    FlushScriptOutput();
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgDefineValue"));
    dialog.setWindowTitle(QStringLiteral("Enter value..."));
    dialog.setLabelText(AName);
    dialog.setTextValue(AValue);
    const bool ok = TDialogManager::ExecModal(&dialog) == QDialog::Accepted;
    AValue = dialog.textValue();
    Continue = ok;
    if (!ok) {
        FCancelScript = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Export and host-language code

void TfreSQLEdit::ExportData(bool Print)
{
    // Exports the grid's rows, or prints them when Print is set. Without a dataset, or while
    // another export is running, the call does nothing.
    TBrenvoDataset *ds = bgData->Dataset();
    if (ds == nullptr || FExportRunning) {
        return;
    }
    // The grid's dataset is read by the export: its grid rests, and the frame and its window
    // stay open (RunningCallMessage) until the export has ended.
    FExportRunning = true;
    bgData->setEnabled(false);
    acPrintDataset->setEnabled(false);
    struct TEnd {
        TfreSQLEdit *Frame;
        // Also runs when the export throws, so the grid cannot stay disabled. The dataset is asked
        // for again because the print action depends on the grid's state at this moment.
        ~TEnd()
        {
            Frame->FExportRunning = false;
            Frame->bgData->setEnabled(true);
            Frame->acPrintDataset->setEnabled(Frame->bgData->Dataset() != nullptr);
        }
    } end{this};
    // Printing passes the name of the last print page, so the new file is tracked and later
    // removed by the destructor. A plain export passes null.
    TSeam<TGridExportSeam>::Create()->ExportData(this, ds, Print ? &FPrintFilename : nullptr, SynSQLSyn);
}

// Turns the statement into source code of the language chosen in the settings. The result goes to
// the clipboard and the editor's text is not changed.
void TfreSQLEdit::MakeCodeStatement()
{
    int iStart = 1;
    QStringList lines = GetExecuteText(iStart, true);
    FSourceCodeManager.MakeCode(lines, SqlEditConfig()->CodeLanguage);
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    Dialogs()->MessageDlg(QStringLiteral("Code statement is available on the clipboard."),
                          mtInformation, QMessageBox::Ok, true);
}

// The reverse of MakeCodeStatement, but it works in place: the code in the editor is replaced by
// the SQL found in it.
void TfreSQLEdit::StripCodeStatement()
{
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    int iStart = 1;
    // The code keeps its own final semicolon; the stripper knows the language's syntax.
    QStringList sql = GetExecuteText(iStart, false);
    FSourceCodeManager.StripCode(sql, SqlEditConfig()->CodeLanguage);
    // The stored bounds are converted because the editor's own positions are what the selection
    // message below needs.
    const int from = TwoCharBreakToEditorPos(seEditor, FExecuteStart);
    const int to = TwoCharBreakToEditorPos(seEditor, FExecuteEnd);
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(from), long(to));
    // The executed range of a block runs to the start of the next line: its break stays.
    QString replacement = sql.join(LineBreak());
    const QString replaced = EditorSelectedText(seEditor);
    // If the selected text ends with a line break, one is put back. Without it the next line would
    // be joined to the end of the new statement.
    if (replaced.endsWith(QLatin1Char('\n')) || replaced.endsWith(QLatin1Char('\r'))) {
        replacement += LineBreak();
    }
    seEditor->replaceSelectedText(replacement);
    // The statement can have fewer lines than the code had, so the old caret line is limited to
    // the last one. A caret at line index 12 in a text that now has 10 lines goes to index 9.
    seEditor->setCursorPosition(qMin(line, seEditor->lines() - 1), index);
    // Replacing the text can take the marker with it, so the mark of the statement whose rows are
    // in the grid is set again.
    if (bgData->Dataset() != nullptr) {
        MarkExecuteLine(FLastExecuteStartLine);
    }
}
