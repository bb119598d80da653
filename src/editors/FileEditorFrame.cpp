#include "editors/FileEditorFrame.h"

#include "editors/AutoCompleteDialog.h"

#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/TextUtils.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/TableAliases.h"
#include "language/CompletionProposal.h"
#include "language/TextPositions.h"
#include "core/SystemUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>

namespace
{

bool FileEditIsLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool FileEditIsBlankLine(const QString &Line)
{
    for (const QChar c : Line) {
        if (c.unicode() > 32) {
            return false;
        }
    }
    return true;
}

// One part of a split line, laid out: the opening parenthesis of a call ends its line, the
// closing one goes on a line of its own, and a leading comma keeps no blank after it.
QString FileEditShapePart(const QString &Part)
{
    static const QStringList clauseWords{
        QStringLiteral("INSERT"),   QStringLiteral("VALUES"),     QStringLiteral("UPDATE"),
        QStringLiteral("SET"),      QStringLiteral("WHERE"),      QStringLiteral("SELECT"),
        QStringLiteral("FROM"),     QStringLiteral("CONNECT BY"), QStringLiteral("START WITH"),
        QStringLiteral("GROUP BY"), QStringLiteral("ORDER BY"),   QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),    QStringLiteral("DROP")};
    QString p = Part;
    QString lead;
    if (p.startsWith(QLatin1Char(','))) {
        lead = QStringLiteral(",");
        p = p.mid(1).trimmed();
    } else if (p.startsWith(QLatin1Char(' '))) {
        const QString upper = p.trimmed().toUpper();
        bool clause = false;
        for (const QString &w : clauseWords) {
            if (upper.startsWith(w)) {
                clause = true;
                break;
            }
        }
        if (!clause) {
            const QString t = p.trimmed();
            const bool bracket = !t.isEmpty() && QStringLiteral("(),").contains(t.at(0));
            lead = bracket ? QStringLiteral("  ") : QStringLiteral("   ");
        }
        p = p.trimmed();
    }
    const int comma = int(p.indexOf(QLatin1Char(',')));
    const int paren = int(p.indexOf(QLatin1Char('(')));
    if (paren >= 0 && (comma < 0 || paren < comma)) {
        const QString rest = p.mid(paren + 1).trimmed();
        p = p.left(paren + 1) + (rest.isEmpty() ? QString() : QStringLiteral("\n   ") + rest);
    }
    p.replace(QLatin1Char(')'), QStringLiteral("\n  )"));
    return lead + p;
}

} // namespace

TfreStandardFileEdit::TfreStandardFileEdit(QWidget *owner, const QString &CompletionFileName)
    : TfreStandardSplitEdit(owner), FCompletionFileName(CompletionFileName)
{
    setObjectName(QStringLiteral("freStandardFileEdit"));
    FExecuteStart = -1;
    FExecuteEnd = -1;
    FLastExecuteStart = -1;
    seEditor->setCaretLineBackgroundColor(QColor(0xC0, 0xDC, 0xC0));
    acProposalCancel = new QAction(tr("&Cancel proposal"), this);
    acProposalCancel->setObjectName(QStringLiteral("acProposalCancel"));
    acProposalCancel->setToolTip(tr("Cancel proposal action"));
    acProposalCancel->setEnabled(false);

    FCodeProposal = new TCompletionProposal(seEditor);
    FCodeProposal->setObjectName(QStringLiteral("CodeProposal"));
    FCodeProposal->SetCompletionShaper(
        [this](const QString &Value) { return ShapeProposalValue(Value); });
    FParamsProposal = new TCompletionProposal(seEditor);
    FParamsProposal->setObjectName(QStringLiteral("ParamsProposal"));

    FTemplateKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space), seEditor);
    FTemplateKey->setContext(Qt::WidgetShortcut);
    connect(FTemplateKey, &QShortcut::activated, this, [this] { ExpandTemplate(); });
    if (!FCompletionFileName.isEmpty()) {
        const QString path = QDir::isAbsolutePath(FCompletionFileName)
                                 ? FCompletionFileName
                                 : QDir(QCoreApplication::applicationDirPath())
                                       .filePath(FCompletionFileName);
        FAutoComplete.LoadFromFile(path);
    }
    seEditor->installEventFilter(this);
    NotifySettingsChanged();
}

TfreStandardFileEdit::~TfreStandardFileEdit() = default;

void TfreStandardFileEdit::NotifySettingsChanged()
{
    TfreStandardSplitEdit::NotifySettingsChanged();
    if (IsDestroying()) {
        return;
    }
    const TEditorConfig *cfg = StandardEditorConfig();
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                            cfg->EditCursorPastEol ? QsciScintillaBase::SCVS_USERACCESSIBLE
                                                   : QsciScintillaBase::SCVS_RECTANGULARSELECTION);
    seEditor->setIndentationsUseTabs(!cfg->EditTabsToSpaces);
    seEditor->setTabIndents(cfg->EditSmartTabs);
    seEditor->setBackspaceUnindents(cfg->EditSmartTabs);
    seEditor->setCaretLineVisible(cfg->EditShowCurrentLine);
    if (cfg->EditShowCurrentLine) {
        const QColor line = ConfigColor(cfg->EditCurrentLineColor);
        if (line.isValid()) {
            seEditor->setCaretLineBackgroundColor(line);
        }
    }
    ApplyTemplateCase();
}

void TfreStandardFileEdit::ApplyTemplateCase()
{
    FAutoComplete.ApplyCase(StandardEditorConfig()->Formatter->FormatSQLCharcaseKeyWord);
}

void TfreStandardFileEdit::SetConnection(TConnID Value)
{
    TfreStandardSplitEdit::SetConnection(Value);
    FProposalCacheList.clear();
}

void TfreStandardFileEdit::GetTableShortcuts(const QString &Word, QStringList &List,
                                             TProposalType AType, QStringList &AList)
{
    (void)Word;
    (void)AType;
    (void)AList;
    int iStart = 0;
    QStringList sql = GetExecuteText(iStart, true);
    // A select list typed above its FROM block still sees the aliases of that block.
    int after = iStart - 1 + int(sql.size());
    const int count = seEditor->lines();
    if (!sql.isEmpty() && count - after >= 3 && FileEditIsBlankLine(LineText(after))) {
        while (after < count && FileEditIsBlankLine(LineText(after))) {
            ++after;
        }
        while (after < count && !FileEditIsBlankLine(LineText(after))) {
            sql.append(LineText(after));
            ++after;
        }
    }
    ShortcutManager()->GetTableShortcutsFromSQL(sql, List);
}

void TfreStandardFileEdit::Indent()
{
    ShiftLines(false);
}

void TfreStandardFileEdit::Unindent()
{
    ShiftLines(true);
}

void TfreStandardFileEdit::ShiftLines(bool Left)
{
    const TEditorConfig *cfg = StandardEditorConfig();
    seEditor->setIndentationWidth(qMax(1, int(cfg->EditIndentWidth)));
    int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
    seEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom >= 0 && lineFrom != lineTo) {
        seEditor->SendScintilla(Left ? QsciScintillaBase::SCI_BACKTAB : QsciScintillaBase::SCI_TAB);
    } else {
        // Within one line the editor's tab would replace the selected text (or, shifted, only
        // move the caret): the line itself moves, with its selection.
        const bool selected = lineFrom >= 0;
        int line = lineFrom;
        if (!selected) {
            seEditor->getCursorPosition(&line, &indexFrom);
        }
        const int before = seEditor->indentation(line);
        if (Left) {
            seEditor->unindent(line);
        } else {
            seEditor->indent(line);
        }
        // The editor keeps positions inside the old indentation where they were: the selection
        // moves with the text it covered.
        const int shift = seEditor->indentation(line) - before;
        if (selected) {
            seEditor->setSelection(line, qMax(0, indexFrom + shift), line, qMax(0, indexTo + shift));
        } else {
            seEditor->setCursorPosition(line, qMax(0, indexFrom + shift));
        }
    }
    seEditor->setIndentationWidth(0);
}

void TfreStandardFileEdit::AutoComplete()
{
    const int chosen = ChooseAutoCompleteTemplate(this, FAutoComplete.Templates());
    if (chosen < 0 || chosen >= FAutoComplete.Templates().size()) {
        return;
    }
    if (HasSelection()) {
        seEditor->removeSelectedText();
    }
    const int caret = EditorToTextPos(
        seEditor, int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    TAutoCompleteTemplates::Insert(seEditor, FAutoComplete.Templates().at(chosen), caret);
}

bool TfreStandardFileEdit::ExpandTemplate()
{
    return FAutoComplete.Expand(seEditor);
}

void TfreStandardFileEdit::ConvertTabs()
{
    if (Dialogs()->MessageDlg(QStringLiteral("Convert tabs to spaces...\r\r"), mtConfirmation,
                              QMessageBox::Yes | QMessageBox::No, true) == QMessageBox::No) {
        return;
    }
    const QString eol = LineBreak();
    QStringList lines = seEditor->text().split(eol);
    if (!ExpandTabs(lines, StandardEditorConfig()->EditTabWidth)) {
        return;
    }
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    seEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    seEditor->beginUndoAction();
    seEditor->selectAll();
    seEditor->replaceSelectedText(lines.join(eol));
    seEditor->endUndoAction();
    if (lineFrom >= 0) {
        seEditor->setSelection(lineFrom, indexFrom, lineTo, indexTo);
    }
}

void TfreStandardFileEdit::FillBlock()
{
    bool ok = false;
    const QString fill = QInputDialog::getText(this, tr("Fill block"),
                                               tr("Enter string to fill block with"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok) {
        FillBlockWith(fill);
    }
}

void TfreStandardFileEdit::FillBlockWith(const QString &Fill)
{
    if (Fill.isEmpty() || !HasSelection()) {
        return;
    }
    QString text = EditorSelectedText(seEditor);
    int k = 0;
    for (QChar &c : text) {
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            c = Fill.at(k % Fill.size());
            ++k;
        }
    }
    ReplaceSelection(text);
}

void TfreStandardFileEdit::ReplaceSelection(const QString &Text)
{
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    seEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    seEditor->replaceSelectedText(Text);
    // The replaced text stays selected, so commands can follow one another.
    const int start = int(seEditor->positionFromLineIndex(lineFrom, indexFrom));
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(start),
                            long(start + Text.toUtf8().size()));
}

QString TfreStandardFileEdit::InitCapsText(const QString &Text)
{
    QString result = Text.toLower();
    bool quoted = false;
    QChar previous;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && (i == 0 || !FileEditIsLetter(previous))) {
            result[i] = c.toUpper();
        }
        previous = c;
    }
    // Text between quotes keeps its letters as they were.
    quoted = false;
    for (int i = 0; i < result.size(); ++i) {
        if (Text.at(i) == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (quoted) {
            result[i] = Text.at(i);
        }
    }
    return result;
}

void TfreStandardFileEdit::MakeInitCaps()
{
    if (HasSelection()) {
        ReplaceSelection(InitCapsText(EditorSelectedText(seEditor)));
    }
}

void TfreStandardFileEdit::MakeLowerCase()
{
    if (HasSelection()) {
        ReplaceSelection(EditorSelectedText(seEditor).toLower());
    }
}

void TfreStandardFileEdit::MakeUpperCase()
{
    if (HasSelection()) {
        ReplaceSelection(EditorSelectedText(seEditor).toUpper());
    }
}

void TfreStandardFileEdit::MergeSQL()
{
    if (!HasSelection()) {
        return;
    }
    TFormatSQLManager *formatter = FormatSQLManager();
    formatter->SetSQL(EditorSelectedText(seEditor));
    ReplaceSelection(formatter->MergeSQL());
}

QStringList TfreStandardFileEdit::SplitSQLLines(const QStringList &Lines)
{
    QStringList result;
    for (const QString &line : Lines) {
        const QString s = line.trimmed();
        QStringList parts;
        const int firstComma = int(s.indexOf(QLatin1Char(','), 1));
        if (firstComma < 0) {
            parts.append(s);
        } else {
            parts.append(s.left(firstComma));
            QString rest = s.mid(firstComma);
            while (!rest.isEmpty()) {
                const int comma = int(rest.indexOf(QLatin1Char(','), 1));
                const int paren = int(rest.indexOf(QLatin1Char('('), 1));
                if (paren >= 0 && (comma < 0 || paren < comma) && paren + 1 < rest.size()) {
                    parts.append(rest.left(paren + 1));
                    rest = rest.mid(paren + 1);
                } else if (comma >= 0) {
                    parts.append(rest.left(comma));
                    rest = rest.mid(comma);
                } else {
                    parts.append(rest);
                    rest.clear();
                }
            }
        }
        for (const QString &part : parts) {
            const QStringList shaped = FileEditShapePart(part).split(QLatin1Char('\n'));
            for (const QString &l : shaped) {
                if (!l.trimmed().isEmpty()) {
                    result.append(l);
                }
            }
        }
    }
    return result;
}

void TfreStandardFileEdit::SplitSQL()
{
    if (!HasSelection()) {
        return;
    }
    const QString eol = LineBreak();
    ReplaceSelection(SplitSQLLines(TextLines(EditorSelectedText(seEditor))).join(eol));
}

void TfreStandardFileEdit::ToggleColumnBlock()
{
    const long mode = seEditor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE);
    seEditor->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE,
                            mode == QsciScintillaBase::SC_SEL_STREAM
                                ? long(QsciScintillaBase::SC_SEL_RECTANGLE)
                                : long(QsciScintillaBase::SC_SEL_STREAM));
}

void TfreStandardFileEdit::ToggleSpecialChar()
{
    const bool visible = seEditor->whitespaceVisibility() == QsciScintilla::WsInvisible;
    seEditor->setWhitespaceVisibility(visible ? QsciScintilla::WsVisible
                                              : QsciScintilla::WsInvisible);
    seEditor->setEolVisibility(visible);
}

void TfreStandardFileEdit::ToggleWordWrap()
{
    seEditor->setWrapMode(seEditor->wrapMode() == QsciScintilla::WrapNone
                              ? QsciScintilla::WrapWord
                              : QsciScintilla::WrapNone);
}

QString TfreStandardFileEdit::WordAtCursor() const
{
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    const int lineStart = EditorToTextPos(seEditor, seEditor->positionFromLineIndex(line, 0));
    const int caret = EditorToTextPos(
        seEditor, int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    return GetWordAtPos(LineText(line), caret - lineStart + 1);
}

void TfreStandardFileEdit::ShowOracleHelp()
{
    const QString selected = EditorSelectedText(seEditor).trimmed();
    const QString word =
        (!selected.isEmpty() && selected.size() < 50) ? selected : WordAtCursor();
    KeywordHelp()->ShowKeywordHelp(this, word);
}

void TfreStandardFileEdit::ShowColumnDialog()
{
    ColumnPicker()->ShowColumnDialog(this, FConnID, WordAtCursor());
}

QString TfreStandardFileEdit::PasteInLineText(const QString &Text, int CaretColumn)
{
    QStringList lines;
    SplitLines(Text, lines);
    int m = 100;
    for (const QString &line : lines) {
        int blanks = 0;
        while (blanks < line.size() && line.at(blanks).unicode() <= 32) {
            ++blanks;
        }
        m = qMin(m, line.isEmpty() ? 0 : blanks);
    }
    for (int i = 0; i < lines.size(); ++i) {
        lines[i] = lines.at(i).mid(m);
        if (i > 0) {
            lines[i] = QString(CaretColumn, QLatin1Char(' ')) + lines.at(i);
        }
    }
    QString result = lines.join(QLatin1Char('\n'));
    if (Text.endsWith(QLatin1Char('\n')) || Text.endsWith(QLatin1Char('\r'))) {
        result += QLatin1Char('\n');
    }
    return result;
}

void TfreStandardFileEdit::PasteText(const QString &Text)
{
    if (Text.isEmpty()) {
        return;
    }
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    const int lineStart = EditorToTextPos(seEditor, seEditor->positionFromLineIndex(line, 0));
    const int caret = EditorToTextPos(
        seEditor, int(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    const int column = caret - lineStart;
    QString text = Text;
    if (column > 0 && StandardEditorConfig()->PasteInLine) {
        text = PasteInLineText(Text, column);
    }
    seEditor->replaceSelectedText(NormalizeLineBreaks(text, LineBreak()));
}

bool TfreStandardFileEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == seEditor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (StandardEditorConfig()->PasteInLine && key->matches(QKeySequence::Paste)) {
            PasteText(QApplication::clipboard()->text());
            return true;
        }
        // With automatic completion on, the lists open after their trigger characters, once the
        // character is in the text.
        const QString typed = key->text();
        if (StandardEditorConfig()->CompletionProposal && typed.size() == 1 &&
            QStringLiteral(".@%(").contains(typed) && !FCodeProposal->isVisible()) {
            const bool arguments = typed == QLatin1String("(");
            QTimer::singleShot(0, this, [this, arguments] {
                if (!IsDestroying() && seEditor->hasFocus()) {
                    ExecuteCompletionProposal(arguments);
                }
            });
        }
    }
    return TfreStandardSplitEdit::eventFilter(watched, event);
}
