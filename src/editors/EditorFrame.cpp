#include "editors/EditorFrame.h"

#include "core/FrameConfig.h"
#include "core/TextUtils.h"
#include "core/WindowShortcuts.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/FormatSQLMgr.h"
#include "language/TextPositions.h"
#include "oracle/OracleManager.h"
#include "core/SystemUtils.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace
{

bool EditFrameIsBlank(const QString &Line)
{
    for (const QChar c : Line) {
        if (c.unicode() > 32) {
            return false;
        }
    }
    return true;
}

QString EditFrameStripBreaks(QString Text)
{
    while (Text.endsWith(QLatin1Char('\n')) || Text.endsWith(QLatin1Char('\r'))) {
        Text.chop(1);
    }
    return Text;
}

QsciScintilla::EolMode EditFrameEolMode(const QString &LineBreak)
{
    if (LineBreak == QLatin1String("\r\n")) {
        return QsciScintilla::EolWindows;
    }
    if (LineBreak == QLatin1String("\r")) {
        return QsciScintilla::EolMac;
    }
    return QsciScintilla::EolUnix;
}

constexpr int ModifiedLinesMargin = 2;

} // namespace

TfreStandardEdit::TfreStandardEdit(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("freStandardEdit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlEditor = new QWidget(this);
    pnlEditor->setObjectName(QStringLiteral("pnlEditor"));
    auto *editorLayout = new QVBoxLayout(pnlEditor);
    editorLayout->setContentsMargins(1, 1, 1, 1);
    seEditor = new QsciScintilla(pnlEditor);
    seEditor->setObjectName(QStringLiteral("seEditor"));
    // The window's keys go to its actions, not to the editor's own key map.
    RouteWindowShortcuts(seEditor);
    seEditor->setUtf8(true);
    seEditor->setEolMode(QsciScintilla::EolUnix);
    seEditor->setFolding(QsciScintilla::NoFoldStyle);
    seEditor->setMarginLineNumbers(0, true);
    seEditor->setMarginWidth(0, QStringLiteral("00000"));
    seEditor->setAutoIndent(true);
    seEditor->setIndentationsUseTabs(false);
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONMODIFIER,
                            QsciScintillaBase::SCMOD_ALT);
    SynSQLSyn = new TAdvOracleSQLMemoStyler(this);
    SynSQLSyn->setObjectName(QStringLiteral("SynSQLSyn"));
    seEditor->setLexer(SynSQLSyn);
    editorLayout->addWidget(seEditor);
    layout->addWidget(pnlEditor, 1);

    sbrMain = new QStatusBar(this);
    sbrMain->setObjectName(QStringLiteral("sbrMain"));
    sbrMain->setSizeGripEnabled(false);
    const int widths[] = {75, 75, 75, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(sbrMain);
        panel->setObjectName(QStringLiteral("sbrMainPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        sbrMain->addWidget(panel);
        FStatusPanels.append(panel);
    }
    layout->addWidget(sbrMain);

    connect(seEditor, &QsciScintilla::cursorPositionChanged, this,
            [this](int, int) { seEditorStatusChange(); });
    connect(seEditor, &QsciScintilla::modificationChanged, this,
            [this](bool) { seEditorStatusChange(); });

    // The modified-line marks have a narrow margin of their own.
    seEditor->setMarginType(ModifiedLinesMargin, QsciScintilla::SymbolMargin);
    seEditor->setMarginMarkerMask(ModifiedLinesMargin,
                                  (1 << ChangedLineMarker) | (1 << SavedLineMarker));
    seEditor->setMarginMarkerMask(1, seEditor->marginMarkerMask(1) &
                                         ~((1 << ChangedLineMarker) | (1 << SavedLineMarker)));
    seEditor->markerDefine(QsciScintilla::FullRectangle, ChangedLineMarker);
    seEditor->setMarkerBackgroundColor(QColor(0xFF, 0xD7, 0x00), ChangedLineMarker);
    seEditor->setMarkerForegroundColor(QColor(0xFF, 0xD7, 0x00), ChangedLineMarker);
    seEditor->markerDefine(QsciScintilla::FullRectangle, SavedLineMarker);
    seEditor->setMarkerBackgroundColor(QColor(0x00, 0xA0, 0x00), SavedLineMarker);
    seEditor->setMarkerForegroundColor(QColor(0x00, 0xA0, 0x00), SavedLineMarker);
    connect(seEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int modificationType, const char *, int, int linesAdded, int,
                   int, int, int, int) {
                MarkChangedLines(position, modificationType, linesAdded);
            });

    NotifySettingsChanged();
    Reset();
}

TfreStandardEdit::~TfreStandardEdit()
{
    SetDestroying();
}

QString TfreStandardEdit::StatusPanelText(int Index) const
{
    return FStatusPanels.value(Index) ? FStatusPanels.at(Index)->text() : QString();
}

void TfreStandardEdit::NotifySettingsChanged()
{
    TfreBasic::NotifySettingsChanged();
    if (IsDestroying()) {
        return;
    }
    SynSQLSyn->ReadSettings();
    const TInterfaceConfig *ui = InterfaceConfig();
    const TEditorConfig *cfg = StandardEditorConfig();
    const QColor paper = ConfigColor(ui->EditorColor);
    if (paper.isValid()) {
        seEditor->setPaper(paper);
        SynSQLSyn->setPaper(paper, 0);
    }
    const QColor gutter = ConfigColor(ui->EditorGutterColor);
    if (gutter.isValid()) {
        seEditor->setMarginsBackgroundColor(gutter);
    }
    seEditor->setMarginWidth(ModifiedLinesMargin, cfg->GutterShowModifiedLines ? 4 : 0);
    seEditor->setTabWidth(qMax(1, int(cfg->EditTabWidth)));
    const QFont font = FixedWidthFont(cfg->EditFontName, cfg->EditFontSize);
    SynSQLSyn->SetBaseFont(font);
    seEditor->setMarginsFont(font);
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETEXTRADESCENT, long(cfg->EditLineSpacing));
    if (cfg->EditRightMargin > 0) {
        seEditor->setEdgeMode(QsciScintilla::EdgeLine);
        seEditor->setEdgeColumn(cfg->EditRightMargin);
        seEditor->setEdgeColor(ConfigColor(cfg->EditRightMarginColor));
    } else {
        seEditor->setEdgeMode(QsciScintilla::EdgeNone);
    }
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                            cfg->ScrollPastEol ? QsciScintillaBase::SCVS_USERACCESSIBLE
                                               : QsciScintillaBase::SCVS_RECTANGULARSELECTION);
    const TMatchingBracketsConfig *brackets = cfg->MatchingBrackets.get();
    if (brackets->Enabled) {
        seEditor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
        const QColor fg = ConfigColor(brackets->FGColor);
        const QColor bg = ConfigColor(brackets->BGColor);
        if (fg.isValid()) {
            seEditor->setMatchedBraceForegroundColor(fg);
        }
        if (bg.isValid()) {
            seEditor->setMatchedBraceBackgroundColor(bg);
        }
    } else {
        seEditor->setBraceMatching(QsciScintilla::NoBraceMatch);
    }
}

void TfreStandardEdit::Activate()
{
    show();
}

void TfreStandardEdit::DeActivate()
{
    hide();
}

bool TfreStandardEdit::CanBeReUsed()
{
    return FFileName.isEmpty() && !seEditor->isModified() && seEditor->length() == 0;
}

QString TfreStandardEdit::LineText(int Line) const
{
    return EditFrameStripBreaks(seEditor->text(Line));
}

bool TfreStandardEdit::HasSelection() const
{
    return seEditor->hasSelectedText();
}

QString TfreStandardEdit::LineBreak() const
{
    switch (seEditor->eolMode()) {
    case QsciScintilla::EolWindows:
        return QStringLiteral("\r\n");
    case QsciScintilla::EolMac:
        return QStringLiteral("\r");
    case QsciScintilla::EolUnix:
        break;
    }
    return QStringLiteral("\n");
}

int TfreStandardEdit::TwoCharPosOfLine(int Line) const
{
    return EditorToTwoCharBreakPos(seEditor, seEditor->positionFromLineIndex(Line, 0));
}

QStringList TfreStandardEdit::TextLines(const QString &Text)
{
    QStringList lines;
    SplitLines(Text, lines);
    return lines;
}

void TfreStandardEdit::StripTrailingSemicolon(QStringList &Lines)
{
    if (Lines.isEmpty()) {
        return;
    }
    const QString first = Lines.first().trimmed();
    if (first.left(5).compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0 ||
        first.left(7).compare(QLatin1String("DECLARE"), Qt::CaseInsensitive) == 0) {
        return;
    }
    QString last = Lines.last();
    while (!last.isEmpty() && last.back().unicode() <= 32) {
        last.chop(1);
    }
    if (last.endsWith(QLatin1Char(';'))) {
        last.chop(1);
        Lines.last() = last;
    }
}

QStringList TfreStandardEdit::GetExecuteText(int &iStart, bool bStripSemicolon)
{
    FExecuteStart = 0;
    FExecuteEnd = 0;
    FLastExecuteStart = 0;
    QStringList list;
    int first = 0;
    int last = 0;
    bool fromSelection = false;
    if (HasSelection() && EditorSelectedText(seEditor).size() > 8) {
        int lineFrom = 0;
        int indexFrom = 0;
        int lineTo = 0;
        int indexTo = 0;
        seEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        list = TextLines(EditorSelectedText(seEditor));
        FExecuteStart =
            EditorToTwoCharBreakPos(seEditor, seEditor->positionFromLineIndex(lineFrom, indexFrom));
        FExecuteEnd =
            EditorToTwoCharBreakPos(seEditor, seEditor->positionFromLineIndex(lineTo, indexTo));
        first = lineFrom;
        last = lineFrom + int(list.size()) - 1;
        fromSelection = true;
    } else {
        const int count = seEditor->lines();
        int caretLine = 0;
        int caretIndex = 0;
        seEditor->getCursorPosition(&caretLine, &caretIndex);
        int s = caretLine;
        if (s > 0 && EditFrameIsBlank(LineText(s)) && !EditFrameIsBlank(LineText(s - 1))) {
            s = s - 1;
        }
        if (EditFrameIsBlank(LineText(s))) {
            first = 0;
            last = count - 1;
        } else {
            first = s;
            while (first > 0 && !EditFrameIsBlank(LineText(first - 1))) {
                --first;
            }
            last = s;
            while (last < count - 1 && !EditFrameIsBlank(LineText(last + 1))) {
                ++last;
            }
        }
        for (int i = first; i <= last; ++i) {
            list.append(LineText(i));
        }
    }
    while (!list.isEmpty() && list.first().isEmpty()) {
        list.removeFirst();
        ++first;
    }
    while (!list.isEmpty() && list.last().isEmpty()) {
        list.removeLast();
        --last;
    }
    iStart = first + 1;
    if (!list.isEmpty() && bStripSemicolon) {
        StripTrailingSemicolon(list);
    }
    if (!fromSelection && !list.isEmpty()) {
        FExecuteStart = TwoCharPosOfLine(first);
        FExecuteEnd = last >= seEditor->lines() - 1
                          ? EditorToTwoCharBreakPos(seEditor, seEditor->length())
                          : TwoCharPosOfLine(last + 1);
    }
    FLastExecuteStart = FExecuteStart;
    return list;
}

void TfreStandardEdit::FormatText(TFormatMode Mode)
{
    if (FFormatting) {
        return;
    }
    FFormatting = true;
    const int selectionMode = int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE));
    int caretLine = 0;
    int caretIndex = 0;
    seEditor->getCursorPosition(&caretLine, &caretIndex);
    const int firstVisible = seEditor->firstVisibleLine();
    struct TRestore {
        TfreStandardEdit *Self;
        int Mode;
        int Line;
        int Index;
        int FirstVisible;
        ~TRestore()
        {
            QApplication::restoreOverrideCursor();
            const int lastLine = Self->seEditor->lines() - 1;
            Self->seEditor->setCursorPosition(qMin(Line, lastLine), Index);
            Self->seEditor->setFirstVisibleLine(FirstVisible);
            Self->seEditor->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE, long(Mode));
            Self->FFormatting = false;
        }
    };
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE,
                            long(QsciScintillaBase::SC_SEL_STREAM));
    const bool selection = HasSelection();
    if (!selection) {
        const int lastLine = seEditor->lines() - 1;
        seEditor->setCursorPosition(qMin(caretLine, lastLine), 0);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TRestore restore{this, selectionMode, caretLine, caretIndex, firstVisible};

    int iStart = 0;
    const QStringList statement = GetExecuteText(iStart, false);
    if (statement.isEmpty()) {
        return;
    }
    TFormatSQLManager *formatter = FormatSQLManager();
    formatter->SetSQL(statement.join(QLatin1Char('\n')));
    QString result;
    if (Mode == fmDefault) {
        formatter->FormatSQL();
        result = formatter->SQL();
    } else {
        result = formatter->StripCommentSQL();
    }
    result = NormalizeLineBreaks(result, LineBreak());
    while (!result.isEmpty() && (result.back().unicode() <= 32)) {
        result.chop(1);
    }
    if (selection && EditorSelectedText(seEditor).size() > 8) {
        seEditor->replaceSelectedText(result);
        return;
    }
    // The statement's lines are replaced as one change; the lines around it keep their place.
    const int firstLine = iStart - 1;
    const int lastLine = firstLine + int(statement.size()) - 1;
    const int from = seEditor->positionFromLineIndex(firstLine, 0);
    int to = 0;
    if (lastLine >= seEditor->lines() - 1) {
        to = seEditor->length();
    } else {
        to = seEditor->positionFromLineIndex(lastLine + 1, 0);
        result += LineBreak();
    }
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, long(from));
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, long(to));
    const QByteArray utf8 = result.toUtf8();
    seEditor->beginUndoAction();
    seEditor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, long(utf8.size()),
                            utf8.constData());
    seEditor->endUndoAction();
}

void TfreStandardEdit::StripCommentFromSelectedText()
{
    FormatText(fmStripComment);
}

int TfreStandardEdit::GetCurrentLineNr()
{
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    return line + 1;
}

QString TfreStandardEdit::GetDescriptiveCaption()
{
    if (!FFileName.isEmpty()) {
        return QString();
    }
    QString result;
    for (int i = 0; i < seEditor->lines() && result.size() < 40; ++i) {
        result += QLatin1Char(' ') + LineText(i).trimmed();
    }
    return result;
}

QString TfreStandardEdit::GetEditorTitle()
{
    if (!FFileName.isEmpty()) {
        return QFileInfo(FFileName).fileName();
    }
    if (!FProposedName.isEmpty()) {
        return QFileInfo(FProposedName).fileName();
    }
    return QStringLiteral("(untitled)");
}

void TfreStandardEdit::GotoLine(int LineNr)
{
    const int line = qBound(0, LineNr - 1, qMax(0, seEditor->lines() - 1));
    seEditor->setCursorPosition(line, 0);
    const int onScreen =
        int(seEditor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    seEditor->setFirstVisibleLine(qMax(0, line - onScreen / 2));
}

void TfreStandardEdit::SetTextFromData(const QByteArray &Data)
{
    const QString text = DecodeEditorText(Data, FTextFormat);
    seEditor->setEolMode(EditFrameEolMode(FTextFormat.LineBreak));
    FLoadingText = true;
    seEditor->setText(text);
    FLoadingText = false;
    ClearModifiedLineMarks();
}

QList<int> TfreStandardEdit::MarkedLines(int Marker) const
{
    QList<int> lines;
    for (int line = seEditor->markerFindNext(0, 1 << Marker); line >= 0;
         line = seEditor->markerFindNext(line + 1, 1 << Marker)) {
        lines.append(line);
    }
    return lines;
}

QList<int> TfreStandardEdit::ChangedLines() const
{
    return MarkedLines(ChangedLineMarker);
}

QList<int> TfreStandardEdit::SavedLines() const
{
    return MarkedLines(SavedLineMarker);
}

void TfreStandardEdit::SaveModifiedLineMarks()
{
    for (int line : ChangedLines()) {
        seEditor->markerDelete(line, ChangedLineMarker);
        if ((seEditor->markersAtLine(line) & (1 << SavedLineMarker)) == 0) {
            seEditor->markerAdd(line, SavedLineMarker);
        }
    }
}

void TfreStandardEdit::ClearModifiedLineMarks()
{
    seEditor->markerDeleteAll(ChangedLineMarker);
    seEditor->markerDeleteAll(SavedLineMarker);
}

void TfreStandardEdit::MarkChangedLines(int Position, int ModificationType, int LinesAdded)
{
    if (FLoadingText ||
        (ModificationType & (QsciScintillaBase::SC_MOD_INSERTTEXT |
                             QsciScintillaBase::SC_MOD_DELETETEXT)) == 0) {
        return;
    }
    const int first = int(seEditor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                  long(Position)));
    const int last = first + qMax(0, LinesAdded);
    for (int line = first; line <= last && line < seEditor->lines(); ++line) {
        const unsigned marks = unsigned(seEditor->markersAtLine(line));
        if (marks & (1u << SavedLineMarker)) {
            seEditor->markerDelete(line, SavedLineMarker);
        }
        if ((marks & (1u << ChangedLineMarker)) == 0) {
            seEditor->markerAdd(line, ChangedLineMarker);
        }
    }
}

void TfreStandardEdit::LoadFromStream(QIODevice &Stream)
{
    SetTextFromData(Stream.readAll());
    AfterLoad();
}

void TfreStandardEdit::OpenThisFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\": %2")
                                     .arg(FileName, file.errorString())
                                     .toStdString());
    }
    SetTextFromData(file.readAll());
    seEditor->setModified(false);
    FFileName = FileName;
    FFileAge = QFileInfo(FileName).lastModified();
    AfterLoad();
    seEditorStatusChange();
}

void TfreStandardEdit::OpenThisSource(QIODevice &Stream, const QString &AProposedName)
{
    SetTextFromData(Stream.readAll());
    // Loading made the text modified; a source that counts as saved clears that.
    if (!SourceIsModified()) {
        seEditor->setModified(false);
    }
    FProposedName = AProposedName;
    if (!FProposedName.isEmpty() && QFileInfo(FProposedName).suffix().isEmpty()) {
        FProposedName += QStringLiteral(".sql");
    }
    AfterLoad();
    seEditorStatusChange();
}

void TfreStandardEdit::SaveToFile(const QString &FileName)
{
    WriteEditorFile(FileName, EncodeEditorText(seEditor->text(), FTextFormat));
    seEditor->setModified(false);
    SaveModifiedLineMarks();
    FFileName = FileName;
    FFileAge = QFileInfo(FileName).lastModified();
    seEditorStatusChange();
}

void TfreStandardEdit::Reset()
{
    FFileName.clear();
    FProposedName.clear();
    FSQL.clear();
    FTextFormat = TEditorTextFormat();
    seEditor->setEolMode(QsciScintilla::EolUnix);
    seEditor->clear();
    seEditor->setModified(false);
    ClearModifiedLineMarks();
    AfterLoad();
    for (QLabel *panel : FStatusPanels) {
        panel->clear();
    }
    seEditorStatusChange();
}

void TfreStandardEdit::SetConnection(TConnID Value)
{
    FConnID = Value;
    if (Value == -1) {
        return;
    }
    if (auto *manager = dynamic_cast<TOracleManager *>(OracleManager)) {
        QStringList names;
        manager->GetCatalogList(Value, names);
        SynSQLSyn->AddObjectNames(names);
        names.clear();
        manager->GetPLSQLList(Value, names);
        SynSQLSyn->AddPLSQLNames(names);
    }
}

void TfreStandardEdit::seEditorStatusChange()
{
    if (IsDestroying() || FStatusPanels.size() < 4) {
        return;
    }
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    FStatusPanels[0]->setText(QStringLiteral("%1:%2").arg(line + 1, 6).arg(index + 1, 3));
    if (seEditor->isModified()) {
        FStatusPanels[1]->setText(tr("Modified"));
    } else if (seEditor->isReadOnly()) {
        FStatusPanels[1]->setText(tr("Read only"));
    } else {
        FStatusPanels[1]->clear();
    }
    FStatusPanels[2]->setText(seEditor->overwriteMode() ? tr("Overwrite") : tr("Insert"));
}

void TfreStandardEdit::CommentSelectedText()
{
    const QString eol = LineBreak();
    if (HasSelection()) {
        const QStringList lines = TextLines(EditorSelectedText(seEditor));
        seEditor->replaceSelectedText(QStringLiteral("/*") + eol + lines.join(eol) + eol +
                                      QStringLiteral("*/") + eol);
        return;
    }
    seEditor->beginUndoAction();
    seEditor->insertAt(QStringLiteral("/*") + eol, 0, 0);
    const QString text = seEditor->text();
    const bool endsWithBreak = text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'));
    // QsciScintilla::append would empty the undo history.
    const QByteArray tail = ((endsWithBreak ? QString() : eol) + QStringLiteral("*/") + eol).toUtf8();
    seEditor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, long(tail.size()), tail.constData());
    seEditor->endUndoAction();
}

void TfreStandardEdit::AddPrePostfixToSelectedText(const QString &Prefix, const QString &Postfix,
                                                   bool bPreserveIndentation)
{
    if (!HasSelection()) {
        return;
    }
    int caretLine = 0;
    int caretIndex = 0;
    seEditor->getCursorPosition(&caretLine, &caretIndex);
    const int firstVisible = seEditor->firstVisibleLine();
    const QString eol = LineBreak();
    QString result;
    for (const QString &line : TextLines(EditorSelectedText(seEditor))) {
        if (bPreserveIndentation && !EditFrameIsBlank(line)) {
            int blanks = 0;
            while (blanks < line.size() && line.at(blanks) == QLatin1Char(' ')) {
                ++blanks;
            }
            result += line.left(blanks) + Prefix + line.mid(blanks) + Postfix + eol;
        } else {
            result += Prefix + line + Postfix + eol;
        }
    }
    seEditor->replaceSelectedText(result);
    seEditor->setCursorPosition(caretLine, caretIndex);
    seEditor->setFirstVisibleLine(firstVisible);
}

void TfreStandardEdit::Describe()
{
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    const QString lineText = LineText(line);
    const int lineStart = EditorToTextPos(seEditor, seEditor->positionFromLineIndex(line, 0));
    const int caret = EditorToTextPos(seEditor, seEditor->SendScintilla(
                                                    QsciScintillaBase::SCI_GETCURRENTPOS));
    QString word = GetWordAtPos(lineText, caret - lineStart + 1);
    while (word.endsWith(QLatin1Char('.')) || word.endsWith(QLatin1Char(';'))) {
        word.chop(1);
    }
    QString schema;
    QString prefix;
    QString name = word;
    int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        prefix = name.left(dot).toUpper();
        name = name.mid(dot + 1);
        dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            schema = prefix;
            prefix = name.left(dot).toUpper();
            name = name.mid(dot + 1);
        }
    }
    if (name.trimmed().isEmpty()) {
        return;
    }
    TEditorDescribeSeam *describer = EditorDescriber();
    TOraObjectType type = describer->ResolveObjectType(FConnID, name, prefix, schema);
    // "pkg.member": the package is described, positioned on its member.
    QString member;
    if (type == ootUnknown) {
        member = name;
        name = prefix;
        prefix.clear();
        type = describer->ResolveObjectType(FConnID, name, prefix, schema);
        if (type != ootPackage && type != ootPackageBody) {
            member.clear();
        }
    }
    if (type == ootUnknown) {
        throw std::runtime_error("Unable to describe: object does not exist or has unsupported type!");
    }
    if (schema.isEmpty()) {
        if (auto *manager = dynamic_cast<TOracleManager *>(OracleManager)) {
            schema = manager->GetCurrentSchema(FConnID);
        }
    }
    if (prefix.isEmpty() || prefix.compare(schema, Qt::CaseInsensitive) == 0) {
        describer->Describe(this, FConnID, schema, name, member, type);
    } else {
        describer->Describe(this, FConnID, schema, prefix, name, type);
    }
}

bool TfreStandardEdit::Print()
{
    QsciPrinter printer;
    printer.setDocName(FFileName.isEmpty() ? GetEditorTitle() : FFileName);
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("pdgPrinter"));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, HasSelection());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    if (dialog.printRange() == QAbstractPrintDialog::Selection && HasSelection()) {
        int lineFrom = 0;
        int indexFrom = 0;
        int lineTo = 0;
        int indexTo = 0;
        seEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        return printer.printRange(seEditor, lineFrom, lineTo) > 0;
    }
    return printer.printRange(seEditor) > 0;
}

TfreStandardSplitEdit::TfreStandardSplitEdit(QWidget *owner) : TfreStandardEdit(owner)
{
    setObjectName(QStringLiteral("freStandardSplitEdit"));
    auto *frameLayout = qobject_cast<QVBoxLayout *>(layout());
    frameLayout->removeWidget(pnlEditor);
    strBottom = new QSplitter(Qt::Vertical, this);
    strBottom->setObjectName(QStringLiteral("strBottom"));
    strBottom->setChildrenCollapsible(true);
    pnlBottom = new QWidget(strBottom);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setMinimumHeight(10);
    strBottom->addWidget(pnlEditor);
    strBottom->addWidget(pnlBottom);
    strBottom->setSizes({400, 88});
    frameLayout->insertWidget(0, strBottom, 1);
}

void TfreStandardEdit::GotoCaret(int Line1, int Col1)
{
    // Line and column count from 1; the column counts UTF-16 units of the line.
    const int line = qBound(0, Line1 - 1, qMax(0, seEditor->lines() - 1));
    const QString text = LineText(line);
    const int col = qBound(0, Col1 - 1, int(text.size()));
    const int lineStart = int(seEditor->positionFromLineIndex(line, 0));
    seEditor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                            long(lineStart + TextToUtf8Pos(text, col)));
    seEditor->ensureLineVisible(line);
}
