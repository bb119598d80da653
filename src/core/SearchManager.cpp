/*
 * Runs find and replace on a Scintilla editor, driven by a stored find and replace text and by
 * options read afresh for each operation. Searches go through Search, which leaves Scintilla's
 * target range on the match; the replacing methods use that target or set it themselves.
 * FLastEditor and FLastMatch remember the last occurrence that was selected, so that a repeated
 * search moves on past it. Positions are byte offsets throughout. The single manager instance also
 * creates and hands out the Find and Replace dialogs.
 */
#include "core/SearchManager.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/SearchDialogs.h"
#include "core/SystemUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>

#include <algorithm>

namespace
{

using TSci = QsciScintillaBase;

int SearchSci(QsciScintilla *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return int(editor->SendScintilla(message, wParam, lParam));
}

// Finds the main window by its object name to serve as the dialogs' parent. With no such window
// the result is null and a dialog is created without a parent.
QWidget *SearchMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmMain")) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

// The dialogs belong to the main window (or, without one, are freed by whoever made them).
TSearchManager::~TSearchManager() = default;

// Without a configuration, a default set is built on first use and kept until exit, so values a
// dialog saves there are still seen by the next search.
TEditorConfig *TSearchManager::Options()
{
    if (ConfigManager != nullptr) {
        return ConfigManager->StandardEditor();
    }
    static const std::unique_ptr<TEditorConfig> defaults =
        TConfigItem::Make<TEditorConfig>(nullptr, QStringLiteral("StandardEditor"));
    return defaults.get();
}

int TSearchManager::SearchFlags() const
{
    const TEditorConfig *o = Options();
    int flags = 0;
    if (o->SearchOptionsCaseSensitive) {
        flags |= TSci::SCFIND_MATCHCASE;
    }
    if (o->SearchOptionsWholeWordsOnly) {
        flags |= TSci::SCFIND_WHOLEWORD;
    }
    if (o->SearchOptionsRegularExpressions) {
        // The C++11 flag only takes effect together with SCFIND_REGEXP, so both are set.
        flags |= TSci::SCFIND_REGEXP | TSci::SCFIND_CXX11REGEX;
    }
    return flags;
}

// A From greater than To makes Scintilla search backwards. On success the target is the match,
// ready for a replace call; callers recognise a failure by a negative Start.
TSearchManager::TMatch TSearchManager::Search(QsciScintilla *AEditor, int From, int To) const
{
    const QByteArray needle = FFindText.toUtf8();
    // Flags and range must be in place before SCI_SEARCHINTARGET, which uses both.
    SearchSci(AEditor, TSci::SCI_SETSEARCHFLAGS, SearchFlags());
    SearchSci(AEditor, TSci::SCI_SETTARGETRANGE, From, To);
    const int found = int(AEditor->SendScintilla(TSci::SCI_SEARCHINTARGET,
                                                 static_cast<unsigned long>(needle.size()),
                                                 needle.constData()));
    if (found < 0) {
        return {};
    }
    return {SearchSci(AEditor, TSci::SCI_GETTARGETSTART), SearchSci(AEditor, TSci::SCI_GETTARGETEND)};
}

// Falls back to the whole document when the option is off or nothing is selected, so a bare cursor
// does not yield an empty scope.
void TSearchManager::ScopeOf(QsciScintilla *AEditor, int &Start, int &End) const
{
    Start = 0;
    End = SearchSci(AEditor, TSci::SCI_GETLENGTH);
    if (Options()->SearchOptionsSelectedText) {
        const int selStart = SearchSci(AEditor, TSci::SCI_GETSELECTIONSTART);
        const int selEnd = SearchSci(AEditor, TSci::SCI_GETSELECTIONEND);
        if (selStart != selEnd) {
            Start = selStart;
            End = selEnd;
        }
    }
}

// Holds while the selection is still exactly the last occurrence in the same editor. Once the user
// selects something else, the next search counts as a new one. Scintilla reports the lower end as
// the start, so a backward selection fits too.
bool TSearchManager::SelectionIsMatch(QsciScintilla *AEditor) const
{
    return FLastEditor == AEditor &&
           FLastMatch.Start == SearchSci(AEditor, TSci::SCI_GETSELECTIONSTART) &&
           FLastMatch.End == SearchSci(AEditor, TSci::SCI_GETSELECTIONEND);
}

// Returns the match and leaves it as the target; selecting it is up to the caller. Only the
// wrap-around moves the caret.
TSearchManager::TMatch TSearchManager::FindFromCursor(QsciScintilla *AEditor, bool AllowLoop) const
{
    const TEditorConfig *o = Options();
    const bool backward = o->SearchOptionsDirection == 1;
    int scopeStart = 0;
    int scopeEnd = 0;
    ScopeOf(AEditor, scopeStart, scopeEnd);
    // The entire scope is searched from its start the first time; a search that selected an
    // occurrence goes on after it.
    // A selection as the scope is searched whole: the cursor stands at its edge.
    const bool inSelection = scopeStart != 0 || scopeEnd != SearchSci(AEditor, TSci::SCI_GETLENGTH);
    const bool entire =
        (o->SearchOptionsOrigin == 1 || inSelection) && !SelectionIsMatch(AEditor);
    const int selStart = SearchSci(AEditor, TSci::SCI_GETSELECTIONSTART);
    const int selEnd = SearchSci(AEditor, TSci::SCI_GETSELECTIONEND);
    // With a match at 10 to 13 selected, a forward search goes on at 13 and a backward one at 10.
    // A new search of the entire scope begins at the scope's start going forward and at its end
    // going backward.
    int from = backward ? (entire ? scopeEnd : selStart) : (entire ? scopeStart : selEnd);
    from = std::clamp(from, scopeStart, scopeEnd);
    const int to = backward ? scopeStart : scopeEnd;
    TMatch match = Search(AEditor, from, to);
    // An empty match where the last one ended would be found forever: step over it.
    if (match.Start >= 0 && match.Start == match.End && match.Start == from &&
        SelectionIsMatch(AEditor)) {
        const int next = backward ? SearchSci(AEditor, TSci::SCI_POSITIONBEFORE, from)
                                  : SearchSci(AEditor, TSci::SCI_POSITIONAFTER, from);
        // At the edge of the document there is no further position and next equals from; that
        // counts as no match, so the wrap-around below can still apply.
        match = next == from ? TMatch() : Search(AEditor, next, to);
    }
    if (match.Start < 0 && AllowLoop && o->SearchOptionsLoopFile) {
        // Once more from the other end of the scope.
        const int restart = backward ? scopeEnd : scopeStart;
        // The caret moves and the selection is dropped even if the second search fails too. That
        // search covers the whole scope, so a lone occurrence is found again.
        AEditor->SendScintilla(TSci::SCI_GOTOPOS, static_cast<unsigned long>(restart));
        if (backward) {
            AEditor->ensureLineVisible(AEditor->lines() - 1);
        } else {
            AEditor->setFirstVisibleLine(0);
        }
        match = Search(AEditor, restart, to);
    }
    return match;
}

// SCI_SETSEL takes the anchor first and the caret second, so the caret ends on the side the search
// is heading for. Recording the match here lets SelectionIsMatch recognise it later.
void TSearchManager::SelectMatch(QsciScintilla *AEditor, const TMatch &Match, bool Backward)
{
    if (Backward) {
        AEditor->SendScintilla(TSci::SCI_SETSEL, static_cast<unsigned long>(Match.End),
                               static_cast<long>(Match.Start));
    } else {
        AEditor->SendScintilla(TSci::SCI_SETSEL, static_cast<unsigned long>(Match.Start),
                               static_cast<long>(Match.End));
    }
    AEditor->SendScintilla(TSci::SCI_SCROLLCARET);
    FLastEditor = AEditor;
    FLastMatch = Match;
}

void TSearchManager::ShowNotFound() const
{
    Dialogs()->MessageDlgFmt(QStringLiteral("Search text \"%1\" was not found."), mtError,
                             QMessageBox::Ok, {FFindText}, true);
}

// An empty text or null editor returns silently and leaves the search mode as it was. When the
// message appears, any wrap-around has already been tried.
bool TSearchManager::FindNext(QsciScintilla *AEditor)
{
    if (!AEditor || FFindText.isEmpty()) {
        return false;
    }
    FSearchMode = smFind;
    const TMatch match = FindFromCursor(AEditor, true);
    if (match.Start < 0) {
        ShowNotFound();
        return false;
    }
    SelectMatch(AEditor, match, Options()->SearchOptionsDirection == 1);
    return true;
}

// Repeats the kind of operation that ran last, as FindNext, Replace and ReplaceNext record it in
// FSearchMode.
void TSearchManager::Next(QsciScintilla *AEditor)
{
    if (FSearchMode == smReplace) {
        ReplaceNext(AEditor);
    } else {
        FindNext(AEditor);
    }
}

// Replaces the selection if it is an occurrence and returns 1, otherwise returns 0 without a
// message. It does not search onwards.
int TSearchManager::Replace(QsciScintilla *AEditor)
{
    FSearchMode = smReplace;
    if (!AEditor || FFindText.isEmpty()) {
        return 0;
    }
    const int selStart = SearchSci(AEditor, TSci::SCI_GETSELECTIONSTART);
    const int selEnd = SearchSci(AEditor, TSci::SCI_GETSELECTIONEND);
    if (selStart == selEnd) {
        return 0;
    }
    const QByteArray replacement = FReplaceText.toUtf8();
    int length = 0;
    if (Options()->SearchOptionsRegularExpressions) {
        // The selection must be one whole match, so the replacement's groups can be expanded.
        const TMatch match = Search(AEditor, selStart, selEnd);
        if (match.Start != selStart || match.End != selEnd) {
            return 0;
        }
        // The returned length is that of the expanded text, which can differ from the size of the
        // replacement pattern.
        length = int(AEditor->SendScintilla(TSci::SCI_REPLACETARGETRE,
                                            static_cast<unsigned long>(replacement.size()),
                                            replacement.constData()));
    } else {
        // Literal text must equal the selection exactly, case included.
        if (EditorSelectedText(AEditor) != FFindText) {
            return 0;
        }
        SearchSci(AEditor, TSci::SCI_SETTARGETRANGE, selStart, selEnd);
        length = int(AEditor->SendScintilla(TSci::SCI_REPLACETARGET,
                                            static_cast<unsigned long>(replacement.size()),
                                            replacement.constData()));
    }
    // The new text is selected and recorded as the last match, so a following forward find starts
    // behind it. Replacing foo at 10 to 13 by quux selects 10 to 14, and the search goes on from
    // 14.
    AEditor->SendScintilla(TSci::SCI_SETSEL, static_cast<unsigned long>(selStart),
                           static_cast<long>(selStart + length));
    FLastEditor = AEditor;
    FLastMatch = {selStart, selStart + length};
    return 1;
}

// Replaces either every occurrence in the range or just the next one, depending on
// SearchOptionsReplaceAll, and returns the number replaced.
int TSearchManager::ReplaceNext(QsciScintilla *AEditor)
{
    FSearchMode = smReplace;
    if (!AEditor || FFindText.isEmpty()) {
        return 0;
    }
    const TEditorConfig *o = Options();
    const bool regex = o->SearchOptionsRegularExpressions;
    const QByteArray replacement = FReplaceText.toUtf8();
    const auto replaceTarget = [&]() {
        return int(AEditor->SendScintilla(
            regex ? TSci::SCI_REPLACETARGETRE : TSci::SCI_REPLACETARGET,
            static_cast<unsigned long>(replacement.size()), replacement.constData()));
    };
    int count = 0;
    // Groups the changes into one undo step. A return placed between here and endUndoAction would
    // leave the group open.
    AEditor->beginUndoAction();
    if (o->SearchOptionsReplaceAll) {
        int scopeStart = 0;
        int scopeEnd = 0;
        ScopeOf(AEditor, scopeStart, scopeEnd);
        const bool backward = o->SearchOptionsDirection == 1;
        const int selStart = SearchSci(AEditor, TSci::SCI_GETSELECTIONSTART);
        const int selEnd = SearchSci(AEditor, TSci::SCI_GETSELECTIONEND);
        int pos = scopeStart;
        int end = scopeEnd;
        const bool inSelection = scopeStart != 0 || scopeEnd != SearchSci(AEditor, TSci::SCI_GETLENGTH);
        if (o->SearchOptionsOrigin != 1 && !inSelection) {
            // From the cursor to the end of the scope, or from its start up to the cursor.
            if (backward) {
                end = std::clamp(selStart, scopeStart, scopeEnd);
            } else {
                pos = std::clamp(selEnd, scopeStart, scopeEnd);
            }
        }
        int lastEnd = -1;
        // Runs from low to high positions in either direction; the direction only chose the side
        // of the cursor. pos may equal end to allow an empty match there, but must not pass it,
        // since Search would then run backwards.
        while (pos <= end) {
            const TMatch match = Search(AEditor, pos, end);
            if (match.Start < 0) {
                break;
            }
            const int length = replaceTarget();
            ++count;
            // The end follows the changed length, and pos skips the inserted text so that it is
            // not searched again. With an end of 20, replacing foo at 2 to 5 by quux gives an end
            // of 21 and a pos of 6.
            end += length - (match.End - match.Start);
            pos = match.Start + length;
            lastEnd = pos;
            if (match.Start == match.End) {
                // An empty match: go on after the next character, or stop at the end.
                const int next = SearchSci(AEditor, TSci::SCI_POSITIONAFTER, pos);
                if (next == pos) {
                    break;
                }
                pos = next;
            }
        }
        if (lastEnd >= 0) {
            AEditor->SendScintilla(TSci::SCI_GOTOPOS, static_cast<unsigned long>(lastEnd));
        }
    } else {
        // Searches without wrap-around. The match is still the target, so replaceTarget can run at
        // once.
        const TMatch match = FindFromCursor(AEditor, false);
        if (match.Start >= 0) {
            const int length = replaceTarget();
            ++count;
            AEditor->SendScintilla(TSci::SCI_SETSEL, static_cast<unsigned long>(match.Start),
                                   static_cast<long>(match.Start + length));
            FLastEditor = AEditor;
            FLastMatch = {match.Start, match.Start + length};
        }
    }
    AEditor->endUndoAction();
    if (count == 0) {
        ShowNotFound();
        // With looping on, the caret goes to the start of the document so that a further call can
        // begin there.
        if (o->SearchOptionsLoopFile) {
            AEditor->SendScintilla(TSci::SCI_GOTOPOS, 0UL);
        }
    }
    return count;
}

// Reuses an existing dialog or makes a new one. The editor is assigned on each call and has to be
// set before the dialog is shown, as FormShow reads it.
TfrmSearchDialog *TSearchManager::GetSearchDialog(QsciScintilla *AEditor)
{
    if (!FSearchDialog) {
        FSearchDialog = new TfrmSearchDialog(SearchMainWindow());
    }
    FSearchDialog->FEditor = AEditor;
    return FSearchDialog;
}

void TSearchManager::FreeSearchDialog()
{
    delete FSearchDialog.data();
    FSearchDialog = nullptr;
}

// Takes no editor, so FEditor keeps its value; ReplaceExecute does nothing while that is null.
TfrmReplaceDialog *TSearchManager::GetReplaceDialog()
{
    if (!FReplaceDialog) {
        FReplaceDialog = new TfrmReplaceDialog(SearchMainWindow());
    }
    return FReplaceDialog;
}

// The instance is built on the first call and lasts until exit. Its texts, search mode and last
// match are therefore shared by all editors.
TSearchManager *GetSearchManager()
{
    static TSearchManager instance;
    return &instance;
}
