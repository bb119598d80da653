#include "editors/PlsqlEditFrame.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/Seams.h"
#include "core/TextUtils.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorSettings.h"
#include "editors/PlsqlNavigator.h"
#include "editors/TableAliases.h"
#include "language/SQLContextParser.h"
#include "language/ScriptStatements.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "oracle/SQLCommandPackageCalls.h"
#include "core/SystemUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

constexpr int PlsqlErrorMarkerNumber = 11;
constexpr int PlsqlBaseLineRole = Qt::UserRole + 1;

enum TPlsqlErrorColumn { pecObject, pecName, pecLine, pecCol, pecMessage };

TPLSQLEditorConfig *PlsqlConfig()
{
    return StandardEditorConfig()->PLSQLEditor.get();
}

// The line (from 1) of the semicolon that closes the unit starting at line Begin, found by
// reading on from there: the last unit of a text need not be followed by "/". 0 when the text
// ends before the unit is closed.
int ClosingSemicolonLine(const QStringList &Lines, int Begin)
{
    TSQLContextParser parser;
    parser.StartParser(Lines.mid(Begin - 1).join(u'\n'));
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        if (kind == ttSemiColon && parser.Level() == 0 && parser.LevelParen() == 0) {
            return Begin - 1 + parser.LineNr();
        }
    }
    return 0;
}

} // namespace

TfrePLSQLEdit::TfrePLSQLEdit(QWidget *owner)
    : TfreStandardFileEdit(owner, QStringLiteral("plsql.dci"))
{
    setObjectName(QStringLiteral("frePLSQLEdit"));

    // Status bar: caret, modified, insert mode, compile state, selection.
    const int widths[] = {75, 75, 75, 200, 50};
    while (FStatusPanels.size() < 5) {
        auto *panel = new QLabel(sbrMain);
        panel->setObjectName(QStringLiteral("sbrMainPanel%1").arg(FStatusPanels.size()));
        sbrMain->addWidget(panel);
        FStatusPanels.append(panel);
    }
    for (int i = 0; i < 5; ++i) {
        FStatusPanels[i]->setMinimumWidth(widths[i]);
    }

    // The outline left of the editor.
    auto *editorLayout = qobject_cast<QVBoxLayout *>(pnlEditor->layout());
    editorLayout->removeWidget(seEditor);
    strVert = new QSplitter(Qt::Horizontal, pnlEditor);
    strVert->setObjectName(QStringLiteral("strVert"));
    pnrSource = new TfrePLSQLNavigator(strVert);
    strVert->addWidget(pnrSource);
    strVert->addWidget(seEditor);
    strVert->setStretchFactor(1, 1);
    const TPLSQLEditorConfig *cfg = PlsqlConfig();
    strVert->setSizes({cfg->VerticalSplitterPosition > 10 ? int(cfg->VerticalSplitterPosition) : 166,
                       600});
    editorLayout->addWidget(strVert);
    pnrSource->SetEditor(seEditor);

    // The compiler options and the error list below the editor.
    auto *bottom = new QVBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    pnlCompilerOptions = new QWidget(pnlBottom);
    pnlCompilerOptions->setObjectName(QStringLiteral("pnlCompilerOptions"));
    pnlCompilerOptions->setFixedHeight(22);
    auto *options = new QHBoxLayout(pnlCompilerOptions);
    options->setContentsMargins(4, 0, 4, 0);
    chkEnableWarnings = new QCheckBox(tr("Enable compiler warnings"), pnlCompilerOptions);
    chkEnableWarnings->setObjectName(QStringLiteral("chkEnableWarnings"));
    options->addWidget(chkEnableWarnings);
    options->addStretch(1);
    bottom->addWidget(pnlCompilerOptions);
    lvErrors = new QTreeWidget(pnlBottom);
    lvErrors->setObjectName(QStringLiteral("lvErrors"));
    lvErrors->setRootIsDecorated(false);
    lvErrors->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvErrors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvErrors->setHeaderLabels({tr("Object"), tr("Name"), tr("Line"), tr("Col"), tr("Message")});
    lvErrors->setColumnWidth(pecObject, 100);
    lvErrors->setColumnWidth(pecName, 180);
    lvErrors->header()->setStretchLastSection(true);
    lvErrors->setContextMenuPolicy(Qt::CustomContextMenu);
    bottom->addWidget(lvErrors);
    strBottom->setSizes({400, cfg->HorizontalSplitterPosition > 10
                                  ? int(cfg->HorizontalSplitterPosition)
                                  : 120});

    acHelpOnError = new QAction(tr("Show &help on error"), this);
    acHelpOnError->setObjectName(QStringLiteral("acHelpOnError"));
    acHelpOnError->setEnabled(false);
    acJumpToError = new QAction(tr("&Jump to error position"), this);
    acJumpToError->setObjectName(QStringLiteral("acJumpToError"));
    acJumpToError->setEnabled(false);
    pmuErrors = new QMenu(this);
    pmuErrors->setObjectName(QStringLiteral("pmuErrors"));
    pmuErrors->addAction(acHelpOnError);
    pmuErrors->addAction(acJumpToError);
    connect(lvErrors, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        pmuErrors->popup(lvErrors->viewport()->mapToGlobal(pos));
    });
    connect(lvErrors, &QTreeWidget::itemSelectionChanged, this, [this] {
        acJumpToError->setEnabled(lvErrors->currentItem() != nullptr);
        // Help needs the documentation lookup; without it the action stays off.
        acHelpOnError->setEnabled(lvErrors->currentItem() != nullptr &&
                                  TSeam<TOracleHelpLookupSeam>::HasFactory());
    });
    connect(acHelpOnError, &QAction::triggered, this, [this] { HelpOnError(); });
    connect(acJumpToError, &QAction::triggered, this,
            [this] { JumpToErrorItem(lvErrors->currentItem()); });
    connect(lvErrors, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { JumpToErrorItem(item); });

    connect(strVert, &QSplitter::splitterMoved, this,
            [this](int, int) { PlsqlConfig()->VerticalSplitterPosition = pnrSource->width(); });
    connect(strBottom, &QSplitter::splitterMoved, this,
            [this](int, int) { PlsqlConfig()->HorizontalSplitterPosition = pnlBottom->height(); });

    FErrorMarker = seEditor->markerDefine(QsciScintilla::Background, PlsqlErrorMarkerNumber);
    seEditor->setMarkerBackgroundColor(QColor(0x80, 0x00, 0x00), FErrorMarker);
    seEditor->setMarkerForegroundColor(QColor(0xFF, 0xFF, 0xFF), FErrorMarker);
    // The error line's text is white on the maroon background.
    FErrorIndicator = seEditor->indicatorDefine(QsciScintilla::TextColorIndicator);
    seEditor->setIndicatorForegroundColor(QColor(0xFF, 0xFF, 0xFF), FErrorIndicator);

    connect(seEditor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
        // Any caret movement ends the error marking.
        if (FErrorLine >= 0 &&
            int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)) != FErrorCaretPos) {
            ClearErrorLine();
        }
    });
    connect(seEditor, &QsciScintilla::selectionChanged, this,
            &TfrePLSQLEdit::UpdateSelectionPanel);
    connect(seEditor, &QsciScintilla::textChanged, this, [this] {
        FStatusPanels[3]->clear();
        // The outline follows the text whenever its line count changes.
        const int lines = seEditor->lines();
        if (lines != FEditorLinesCount) {
            FEditorLinesCount = lines;
            ParseSource();
            seEditor->viewport()->update();
        }
    });
    pnlCompilerOptions->setVisible(false);
    NotifySettingsChanged();
}

void TfrePLSQLEdit::NotifySettingsChanged()
{
    TfreStandardFileEdit::NotifySettingsChanged();
    if (IsDestroying() || pnrSource == nullptr) {
        return;
    }
    FShowElementLineNrs = PlsqlConfig()->ShowElementLineNrs;
    UpdateGutter();
}

namespace
{

TPLSQLObjectType CounterpartKind(TPLSQLObjectType Kind)
{
    switch (Kind) {
    case potPackage:
        return potPackageBody;
    case potPackageBody:
        return potPackage;
    case potType:
        return potTypeBody;
    case potTypeBody:
        return potType;
    default:
        return potUnknown;
    }
}

QString HeaderKey(const TPLSQLItem *Item)
{
    QString text = Item->Header().join(QString());
    text.remove(u' ');
    text.remove(u'\n');
    text.remove(u'\r');
    text.remove(u'\t');
    return text.toUpper();
}

int ItemFirstLine(const TPLSQLItem *Item)
{
    return Item->BeginLineNr() > 0 ? Item->BeginLineNr() : Item->LineNr();
}

} // namespace

TPLSQLItem *TfrePLSQLEdit::FindCounterpart(TPLSQLItem *Item, bool ByNameAndOverload,
                                           TPLSQLItem **Counterpart) const
{
    if (Counterpart) {
        *Counterpart = nullptr;
    }
    if (Item == nullptr) {
        return nullptr;
    }
    TPLSQLItem *top = Item;
    while (top->Parent()) {
        top = top->Parent();
    }
    const TPLSQLObjectType kind = CounterpartKind(top->ObjectType());
    if (kind == potUnknown) {
        return nullptr;
    }
    TPLSQLItem *other = pnrSource->Analyzer().ItemByType(top->ObjectName(), kind);
    if (Counterpart) {
        *Counterpart = other;
    }
    if (other == nullptr || Item == top) {
        return nullptr;
    }
    for (int i = 0; i < other->ItemCount(); ++i) {
        TPLSQLItem *member = other->Items(i);
        if (member->ObjectName().compare(Item->ObjectName(), Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (ByNameAndOverload) {
            if (member->OverloadNr() == Item->OverloadNr()) {
                return member;
            }
            continue;
        }
        if (member->ObjectType() != Item->ObjectType()) {
            continue;
        }
        if (Item->ObjectType() == potFunction || Item->ObjectType() == potProcedure) {
            if (HeaderKey(member) == HeaderKey(Item)) {
                return member;
            }
        } else if (member->OverloadNr() == Item->OverloadNr()) {
            return member;
        }
    }
    return nullptr;
}

void TfrePLSQLEdit::SourceJumpTo()
{
    ParseSource();
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    TPLSQLItem *item = pnrSource->Analyzer().ItemAtLine(line + 1, false);
    if (item == nullptr) {
        return;
    }
    TPLSQLItem *found = FindCounterpart(item, false);
    if (found == nullptr && item->Parent()) {
        found = FindCounterpart(item->Parent(), false);
    }
    if (found == nullptr) {
        found = FindCounterpart(item, true);
    }
    if (found == nullptr && item->Parent()) {
        found = FindCounterpart(item->Parent(), true);
    }
    if (found == nullptr) {
        return;
    }
    TfreStandardFileEdit::GotoLine(ItemFirstLine(found));
}

void TfrePLSQLEdit::CompleteSource()
{
    struct TReparse {
        TfrePLSQLEdit *Self;
        ~TReparse() { Self->ParseSource(); }
    } reparse{this};
    ParseSource();
    int caretLine = 0;
    int caretIndex = 0;
    seEditor->getCursorPosition(&caretLine, &caretIndex);
    TPLSQLItem *item = pnrSource->Analyzer().ItemAtLine(caretLine + 1, false);
    if (item == nullptr) {
        return;
    }
    TPLSQLItem *counterpart = nullptr;
    if (FindCounterpart(item, false, &counterpart) != nullptr || counterpart == nullptr ||
        item->Parent() == nullptr) {
        return;
    }
    const QStringList lines = TextLines(seEditor->text());
    // Insertion point: before the first member that sorts after the item, else before the
    // counterpart's closing END.
    const QString name = item->ObjectName().toUpper();
    int at = -1;
    for (int i = 0; i < counterpart->ItemCount(); ++i) {
        TPLSQLItem *member = counterpart->Items(i);
        if (member->ObjectName().toUpper().compare(name) > 0) {
            at = ItemFirstLine(member) - 1;
            break;
        }
    }
    if (at < 0) {
        int end = counterpart->EndLineNr();
        if (end <= 0) {
            // The text's last unit has no "/" after it: it ends at its closing semicolon.
            end = ClosingSemicolonLine(lines, ItemFirstLine(counterpart));
        }
        if (end > 0) {
            at = end - 1;
            while (at >= 0 && at < lines.size() && lines[at].isEmpty()) {
                --at;
            }
            while (at >= 0 && at < lines.size() &&
                   !lines[at].trimmed().startsWith(QLatin1String("END"), Qt::CaseInsensitive)) {
                --at;
            }
        } else {
            at = int(counterpart->Header().size()) + counterpart->BeginLineNr() + 1;
        }
    }
    if (at <= 0) {
        return;
    }
    const TFormatterConfig *formatter = StandardEditorConfig()->Formatter.get();
    const bool body = counterpart->ObjectType() == potPackageBody ||
                      counterpart->ObjectType() == potTypeBody;
    const bool extraLine = (counterpart->ObjectType() == potPackageBody &&
                            formatter->FormatSQLPackageBodyExtraLineSpace) ||
                           (counterpart->ObjectType() == potPackage &&
                            formatter->FormatSQLPackageExtraLineSpace);
    QStringList text;
    if (extraLine) {
        text.append(QString());
    }
    int caretOffset = 0;
    if (item->ObjectType() == potFunction || item->ObjectType() == potProcedure) {
        QStringList header;
        for (const QString &line : item->Header()) {
            header.append(line.trimmed());
        }
        while (!header.isEmpty() && header.last().trimmed().isEmpty()) {
            header.removeLast();
        }
        if (header.isEmpty()) {
            return;
        }
        QString last = TrimRightBlanks(header.takeLast());
        while (last.endsWith(u';')) {
            last.chop(1);
            last = TrimRightBlanks(last);
        }
        text.append(header);
        if (body) {
            text.append(last + QStringLiteral(" IS"));
            caretOffset = int(text.size()) + 1;
            text.append(QStringLiteral("BEGIN"));
            text.append(QStringLiteral("  Null;"));
            text.append(QStringLiteral("END ") + item->ObjectName() + u';');
            text.append(QString());
        } else {
            text.append(last + u';');
        }
    } else {
        return;
    }
    // Indented into the unit.
    const QString indent(qMax(0, int(formatter->FormatSQLIndent)) * 2, u' ');
    for (QString &line : text) {
        if (!line.isEmpty()) {
            line.prepend(indent);
        }
    }
    if (extraLine && text.last().isEmpty() == false) {
        text.append(QString());
    }
    const QString lineBreak = LineBreak();
    seEditor->beginUndoAction();
    seEditor->insertAt(text.join(lineBreak) + lineBreak, at, 0);
    seEditor->endUndoAction();
    TfreStandardFileEdit::GotoLine(at + caretOffset + 1);
}

QString TfrePLSQLEdit::ErrorCodeOfMessage(const QString &Message)
{
    QString text = Message.trimmed();
    if (text.left(7).compare(QLatin1String("PL/SQL:"), Qt::CaseInsensitive) == 0) {
        text = text.mid(7).trimmed();
    }
    const int blank = int(text.indexOf(u' '));
    text = blank >= 0 ? text.left(blank) : QString();
    if (const int colon = int(text.indexOf(u':')); colon >= 0) {
        text = text.left(colon);
    }
    text = text.trimmed().toUpper();
    // A prefix of three letters, "-" and a number of at most ten digits.
    if (text.size() < 5 || text.at(3) != u'-') {
        return QString();
    }
    bool number = false;
    text.mid(4, 10).toLongLong(&number);
    return number ? text : QString();
}

void TfrePLSQLEdit::HelpOnError()
{
    QTreeWidgetItem *entry = lvErrors->currentItem();
    const QString code = ErrorCodeOfMessage(entry ? entry->text(pecMessage) : QString());
    if (code.isEmpty() || !TSeam<TOracleHelpLookupSeam>::HasFactory()) {
        return;
    }
    std::unique_ptr<TOracleHelpLookupSeam> lookup = TSeam<TOracleHelpLookupSeam>::Create();
    lookup->LookupErrorCode(window(), code);
}

void TfrePLSQLEdit::GetTableShortcuts(const QString &Word, QStringList &List,
                                      TProposalType AType, QStringList &AList)
{
    ParseSource();
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    const TPLSQLAnalyzer &analyzer = pnrSource->Analyzer();
    // The unit that holds the line above the caret line (from 1, so the caret line's index).
    TPLSQLItem *item = analyzer.ItemAtLine(line, false);
    if (AType == ptUnknown) {
        if (Word.isEmpty() || Word == QLatin1String(":=")) {
            analyzer.GetShortcutsFromItem(item, AList, ptParameter);
            analyzer.GetShortcutsFromItem(item, AList, ptVariable);
        }
    } else if (AType == ptParameter || AType == ptVariable) {
        analyzer.GetShortcutsFromItem(item, AList, AType);
    } else {
        analyzer.GetShortcutsFromItem(item, AList, ptCursorColumn);
    }
    if (item == nullptr || AType == ptUnknown) {
        return;
    }
    const QStringList lines = TextLines(seEditor->text());
    const int begin = qMax(1, item->BeginLineNr() > 0 ? item->BeginLineNr() : item->LineNr());
    const int end = item->EndLineNr() >= begin ? qMin(int(lines.size()), item->EndLineNr())
                                                : int(lines.size());
    ShortcutManager()->GetTableShortcutsFromSQL(lines.mid(begin - 1, end - begin + 1), List);
}

int TfrePLSQLEdit::ElementStartLine() const
{
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    const TPLSQLAnalyzer &analyzer = pnrSource->Analyzer();
    TPLSQLItem *item = analyzer.ItemAtLine(line + 1, true);
    if (item == nullptr || analyzer.ItemCount() == 0 || item == analyzer.Items(0)) {
        return 1;
    }
    return item->BeginLineNr() > 0 ? item->BeginLineNr() : item->LineNr();
}

QStringList TfrePLSQLEdit::GutterTexts() const
{
    const int lines = seEditor->lines();
    QStringList texts;
    texts.reserve(lines);
    const TPLSQLAnalyzer &analyzer = pnrSource->Analyzer();
    const int units = analyzer.ItemCount();
    // A line belongs to the last top-level unit whose name line is not below it (the first one
    // for the lines above every unit), as the outline finds a line's unit.
    int unit = 0;
    for (int line = 1; line <= lines; ++line) {
        while (unit + 1 < units && analyzer.Items(unit + 1)->LineNr() <= line) {
            ++unit;
        }
        int number = line;
        bool first = false;
        if (units > 0) {
            TPLSQLItem *item = analyzer.Items(unit);
            const int begin = item->BeginLineNr() > 0 ? item->BeginLineNr() : item->LineNr();
            if (unit > 0) {
                number = line - begin + 1;
            }
            first = line == begin;
            // The first line of the next unit, when its header starts above its name line.
            if (!first && unit + 1 < units) {
                TPLSQLItem *next = analyzer.Items(unit + 1);
                const int nextBegin = next->BeginLineNr() > 0 ? next->BeginLineNr() : next->LineNr();
                if (line == nextBegin) {
                    first = true;
                    number = 1;
                }
            }
        }
        texts.append(first ? QStringLiteral(">> ") + QString::number(number)
                           : QString::number(number));
    }
    return texts;
}

QString TfrePLSQLEdit::GutterText(int Line) const
{
    const QStringList texts = GutterTexts();
    return Line >= 1 && Line <= texts.size() ? texts[Line - 1] : QString();
}

void TfrePLSQLEdit::UpdateGutter()
{
    if (!FShowElementLineNrs) {
        if (seEditor->marginType(0) != QsciScintilla::NumberMargin) {
            seEditor->clearMarginText();
            seEditor->setMarginType(0, QsciScintilla::NumberMargin);
            seEditor->setMarginLineNumbers(0, true);
        }
        return;
    }
    if (seEditor->marginType(0) != QsciScintilla::TextMarginRightJustified) {
        seEditor->setMarginType(0, QsciScintilla::TextMarginRightJustified);
    }
    const QStringList texts = GutterTexts();
    int widest = 5;
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray text = texts[i].toLatin1();
        seEditor->SendScintilla(QsciScintillaBase::SCI_MARGINSETTEXT, long(i), text.constData());
        seEditor->SendScintilla(QsciScintillaBase::SCI_MARGINSETSTYLE, long(i),
                                long(QsciScintillaBase::STYLE_LINENUMBER));
        widest = qMax(widest, int(text.size()));
    }
    seEditor->setMarginWidth(0, QString(widest + 1, u'0'));
}

int TfrePLSQLEdit::GetCurrentLineNr()
{
    const int line = TfreStandardFileEdit::GetCurrentLineNr();
    return FShowElementLineNrs ? line - ElementStartLine() + 1 : line;
}

void TfrePLSQLEdit::GotoLine(int LineNr)
{
    TfreStandardFileEdit::GotoLine(FShowElementLineNrs ? LineNr + ElementStartLine() - 1 : LineNr);
}

void TfrePLSQLEdit::FormatText(TFormatMode Mode)
{
    // The marks other than the modified-line marks, by line.
    QList<QPair<int, unsigned>> marks;
    const unsigned keep = ~((1u << ChangedLineMarker) | (1u << SavedLineMarker));
    for (int line = 0; line < seEditor->lines(); ++line) {
        const unsigned mask = unsigned(seEditor->markersAtLine(line)) & keep;
        if (mask != 0) {
            marks.append({line, mask});
        }
    }
    struct TRestore {
        TfrePLSQLEdit *Self;
        const QList<QPair<int, unsigned>> &Marks;
        unsigned Keep;
        ~TRestore()
        {
            QsciScintilla *editor = Self->seEditor;
            for (int marker = 0; marker < 32; ++marker) {
                if (Keep & (1u << marker)) {
                    editor->markerDeleteAll(marker);
                }
            }
            for (const auto &[line, mask] : Marks) {
                for (int marker = 0; marker < 32; ++marker) {
                    if (mask & (1u << marker)) {
                        editor->markerAdd(line, marker);
                    }
                }
            }
        }
    } restore{this, marks, keep};
    TfreStandardFileEdit::FormatText(Mode);
    ParseSource();
    QCoreApplication::processEvents();
}

TfrePLSQLEdit::~TfrePLSQLEdit()
{
    SetDestroying();
}

void TfrePLSQLEdit::ParseSource()
{
    pnrSource->ParseSource(seEditor->text());
    UpdateGutter();
}

void TfrePLSQLEdit::AfterLoad()
{
    TfreStandardFileEdit::AfterLoad();
    FEditorLinesCount = seEditor->lines();
    ParseSource();
}

void TfrePLSQLEdit::SetConnection(TConnID Value)
{
    TfreStandardFileEdit::SetConnection(Value);
    TOracleManager *manager = TOracleManager::Instance();
    pnlCompilerOptions->setVisible(manager != nullptr && Value > 0 &&
                                   manager->ServerVersionAtLeast(Value, 10, 0));
}

bool TfrePLSQLEdit::SourceIsModified()
{
    return PlsqlConfig()->SourceFromDatabaseIsModified;
}

QString TfrePLSQLEdit::RunningCallMessage() const
{
    return FQueryRunning ? RunningStatementCloseMessage() : QString();
}

QStringList TfrePLSQLEdit::GetExecuteText(int &iStart, bool bStripSemicolon)
{
    QStringList result;
    if (HasSelection() && EditorSelectedText(seEditor).size() > 3) {
        result = TfreStandardFileEdit::GetExecuteText(iStart, bStripSemicolon);
    } else {
        iStart = 1;
        result = TextLines(seEditor->text());
    }
    if (auto *panel = qobject_cast<TfreBasicModulePanel *>(window()); panel && ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(panel);
    }
    return result;
}

void TfrePLSQLEdit::UpdateSelectionPanel()
{
    if (!HasSelection()) {
        FStatusPanels[4]->clear();
        return;
    }
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    seEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    const int lines = lineTo - lineFrom + (indexTo != indexFrom ? 1 : 0);
    FStatusPanels[4]->setText(tr("Selected: %1 (%2 lines)")
                                  .arg(QLocale().toString(qlonglong(EditorSelectedText(seEditor).size())))
                                  .arg(lines));
}

void TfrePLSQLEdit::CompileSource(bool SelectedObject)
{
    if (FQueryRunning) {
        return;
    }
    FStatusPanels[3]->clear();
    struct TRunning {
        TfrePLSQLEdit *Frame;
        TRunning(TfrePLSQLEdit *frame) : Frame(frame)
        {
            Frame->FQueryRunning = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~TRunning()
        {
            QApplication::restoreOverrideCursor();
            Frame->FQueryRunning = false;
        }
    } running(this);

    ParseSource();
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr || FConnID <= 0) {
        throw std::runtime_error("The editor has no connection to compile on.");
    }

    // The unit at the caret, before anything reaches the server.
    QStringList script;
    QString scriptName;
    int offset = 0;
    if (SelectedObject) {
        int line = 0;
        int index = 0;
        seEditor->getCursorPosition(&line, &index);
        TPLSQLItem *item = pnrSource->Analyzer().ItemAtLine(line + 1, true);
        if (item == nullptr) {
            Dialogs()->MessageDlg(tr("No object found at cursor position."), mtError,
                                  QMessageBox::Ok, false);
            return;
        }
        const int begin = item->BeginLineNr() > 0 ? item->BeginLineNr() : item->LineNr();
        const QStringList lines = TextLines(seEditor->text());
        int end = item->EndLineNr();
        if (end < begin) {
            end = ClosingSemicolonLine(lines, begin);
        }
        if (end < begin) {
            Dialogs()->MessageDlg(tr("The end of %1 %2 was not found, so it cannot be compiled "
                                     "alone.")
                                      .arg(CapitalizeFirst(item->ObjectTypeDescription().toLower()),
                                           item->ObjectName()),
                                  mtError, QMessageBox::Ok, false);
            return;
        }
        script = lines.mid(begin - 1, end - begin + 1);
        scriptName = item->ObjectName();
        offset = begin - 1;
    } else {
        script = TextLines(seEditor->text());
        scriptName = FFileName;
    }

    if (manager->ServerVersionAtLeast(FConnID, 10, 0)) {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(
            FConnID, QStringLiteral("SESSION"),
            chkEnableWarnings->isChecked() ? QStringLiteral("ENABLE:ALL")
                                           : QStringLiteral("DISABLE:ALL"),
            TSQLCommandWarningSetting::Class(), sql);
        manager->ExecQuery(FConnID, nullptr, sql.Lines(), true, nullptr);
    }

    lvErrors->clear();
    ClearErrorLine();
    FElementLineNr = 0;
    FScriptLineOffset = offset;
    struct THandlers {
        TfrePLSQLEdit *Frame;
        QString Define;
        ~THandlers()
        {
            Frame->FExecutor.BeforeExecute = nullptr;
            Frame->FExecutor.AfterExecute = nullptr;
            Frame->FExecutor.OnOracleError = nullptr;
            Frame->FExecutor.SetParameter(QStringLiteral("DEFINE"), Define);
        }
    } handlers{this, FExecutor.GetParameter(QStringLiteral("DEFINE"))};
    FExecutor.BeforeExecute = [this](const TOracleScriptElement &, const QString &, int LineNr,
                                     bool &) { FElementLineNr = LineNr; };
    FExecutor.AfterExecute = [](const TOracleScriptElement &, const QString &, int, bool &) {};
    FExecutor.OnOracleError = [this](int ErrorCode, const QString &Msg, const QString &, int,
                                     int Col, int Row, bool &) {
        if (ErrorCode == 24344) {
            LoadObjectErrors(FExecutor.LastObjectOwner(), FExecutor.LastObjectName(),
                             FExecutor.LastObjectType());
        } else {
            AddErrorLines(Row, Col, Msg);
        }
    };
    FStatusPanels[3]->setText(tr("Compiling ..."));
    // The source is compiled as written: no substitution variables.
    FExecutor.SetParameter(QStringLiteral("DEFINE"), QStringLiteral("OFF"));
    QStringList runErrors;
    const bool succeeded = FExecutor.Execute(
        FConnID, script,
        [this, &runErrors](const QString &Line, TScriptOutputType Type) {
            if (Type == sotError && !Line.trimmed().isEmpty()) {
                runErrors.append(Line);
            }
            ScriptOutput(Line, Type);
        },
        scriptName);
    // A run that failed without a compilation error to list (the connection is gone, a statement
    // was refused) is no clean compile: its error goes to the caller.
    if (!succeeded && lvErrors->topLevelItemCount() == 0) {
        throw std::runtime_error(
            (runErrors.isEmpty() ? tr("The compile did not complete.") : runErrors.join(u'\n'))
                .toStdString());
    }

    if (auto *panel = qobject_cast<TfreBasicModulePanel *>(window()); panel && ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(panel);
    }
    if (lvErrors->topLevelItemCount() == 0) {
        FStatusPanels[3]->setText(tr("VALID"));
        SaveModifiedLineMarks();
        return;
    }
    FStatusPanels[3]->setText(tr("Has errors!"));
    QApplication::beep();
    QTreeWidgetItem *first = lvErrors->topLevelItem(0);
    if (PlsqlConfig()->ScriptShowExecuteMessage) {
        Dialogs()->MessageDlg(CapitalizeFirst(first->text(pecObject)) + u' ' +
                                  first->text(pecName) + tr(" has errors."),
                              mtError, QMessageBox::Ok, false);
    }
    JumpToErrorItem(first);
}

void TfrePLSQLEdit::ScriptOutput(const QString &Line, TScriptOutputType OutputType)
{
    if (OutputType != sotFeedback) {
        return;
    }
    if (Line.contains(QLatin1String(" has errors."))) {
        LoadObjectErrors(FExecutor.LastObjectOwner(), FExecutor.LastObjectName(),
                         FExecutor.LastObjectType());
    }
    if (Line.contains(QLatin1String(" not created.")) ||
        Line.contains(QLatin1String(" is invalid."))) {
        AddErrorLines(1, 1, Line);
    }
}

void TfrePLSQLEdit::LoadObjectErrors(const QString &Owner, const QString &Name,
                                     const QString &ObjectType)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr) {
        return;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, Owner.trimmed().toUpper(), Name.trimmed().toUpper(),
                                    TDDQueryObjectErrors::Class(), sql,
                                    ObjectType.trimmed().toUpper());
    std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(FConnID, nullptr, sql));
    while (!ds->Eof()) {
        AddErrorLines(ds->FieldByName(QStringLiteral("LINE")).AsString().toInt(),
                      ds->FieldByName(QStringLiteral("POSITION")).AsString().toInt(),
                      ds->FieldByName(QStringLiteral("TEXT")).AsString());
        ds->Next();
    }
}

void TfrePLSQLEdit::AddErrorLines(int Row, int Col, const QString &Text)
{
    const QStringList lines = TextLines(Text);
    // The unit is looked up at the editor line of the error's row.
    TPLSQLItem *unit = pnrSource->Analyzer().ItemAtLine(
        FScriptLineOffset + FElementLineNr + Row - 1, true);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            continue;
        }
        auto *entry = new QTreeWidgetItem(lvErrors);
        entry->setText(pecMessage, lines[i]);
        entry->setData(0, PlsqlBaseLineRole, 0);
        if (i == 0) {
            if (unit != nullptr) {
                entry->setText(pecObject, unit->ObjectTypeDescription());
                entry->setText(pecName, unit->ObjectName());
                entry->setData(0, PlsqlBaseLineRole,
                               unit->BeginLineNr() > 0 ? unit->BeginLineNr() : unit->LineNr());
            } else {
                // Without a unit the base line is where the compiled element starts.
                entry->setData(0, PlsqlBaseLineRole, -(FScriptLineOffset + FElementLineNr));
            }
            entry->setText(pecLine, QString::number(Row));
            entry->setText(pecCol, QString::number(Col));
        }
    }
}

void TfrePLSQLEdit::JumpToErrorItem(QTreeWidgetItem *Item)
{
    ClearErrorLine();
    int at = Item ? lvErrors->indexOfTopLevelItem(Item) : -1;
    while (at >= 0 && lvErrors->topLevelItem(at)->text(pecLine).isEmpty()) {
        --at;
    }
    if (at < 0) {
        return;
    }
    QTreeWidgetItem *entry = lvErrors->topLevelItem(at);
    int line = entry->text(pecLine).toInt();
    const int base = entry->data(0, PlsqlBaseLineRole).toInt();
    if (base > 0) {
        line += base - 1;
    } else if (base < 0) {
        line += -base - 1;
    }
    GotoErrorPosition(line, entry->text(pecCol).toInt());
    seEditor->setFocus();
}

void TfrePLSQLEdit::GotoErrorPosition(int Line, int Col)
{
    GotoCaret(Line, Col);
    const int line = qBound(0, Line - 1, qMax(0, seEditor->lines() - 1));
    seEditor->setFirstVisibleLine(line > 5 ? line - 5 : 0);
    FErrorLine = line + 1;
    FErrorCaretPos = int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    seEditor->markerAdd(line, FErrorMarker);
    const int start = int(seEditor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line)));
    const int end = int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(line)));
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, long(FErrorIndicator));
    seEditor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, long(start), long(end - start));
    seEditor->viewport()->update();
}

void TfrePLSQLEdit::ClearErrorLine()
{
    if (FErrorLine < 0) {
        return;
    }
    FErrorLine = -1;
    FErrorCaretPos = -1;
    seEditor->markerDeleteAll(FErrorMarker);
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, long(FErrorIndicator));
    seEditor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L,
                            long(seEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
}
