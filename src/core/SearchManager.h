#pragma once

#include <QPointer>
#include <QString>

class QsciScintilla;
class TfrmSearchDialog;
class TfrmReplaceDialog;
class TEditorConfig;

enum TSearchMode { smFind, smReplace };

// The one search engine of the program: keeps the text to find, the replacement and the kind of
// the last operation, reads its options from the editor settings and runs find, find again,
// replace and replace all on an editor or a code frame. Matching is QScintilla's own (plain or,
// with the regular-expression option, ECMAScript); positions are the editor's.
class TSearchManager
{
public:
    TSearchManager() = default;
    ~TSearchManager();

    const QString &FindText() const { return FFindText; }
    void SetFindText(const QString &Value) { FFindText = Value; }
    const QString &ReplaceText() const { return FReplaceText; }
    void SetReplaceText(const QString &Value) { FReplaceText = Value; }
    TSearchMode SearchMode() const { return FSearchMode; }

    // Selects the next occurrence; reports a text that is not found. True when one was found.
    bool FindNext(QsciScintilla *AEditor);
    // Repeats the last operation.
    void Next(QsciScintilla *AEditor);
    // Replaces the selection when it is an occurrence of the find text; 1 when it did, else 0.
    int Replace(QsciScintilla *AEditor);
    // Replaces the next occurrence, or all with the replace-all option, as one undo step; the
    // number of replacements.
    int ReplaceNext(QsciScintilla *AEditor);

    // The single Find dialog, bound to AEditor (made with the main window as owner).
    TfrmSearchDialog *GetSearchDialog(QsciScintilla *AEditor);
    void FreeSearchDialog();
    TfrmReplaceDialog *GetReplaceDialog();

    // The settings the options come from (the defaults when no configuration store exists).
    static TEditorConfig *Options();

private:
    struct TMatch {
        int Start = -1;
        int End = -1;
    };
    // One search between From and To (From > To searches backwards); Start -1 when none.
    TMatch Search(QsciScintilla *AEditor, int From, int To) const;
    // The next occurrence after the cursor by the options, looping once when they say so.
    TMatch FindFromCursor(QsciScintilla *AEditor, bool AllowLoop) const;
    void ScopeOf(QsciScintilla *AEditor, int &Start, int &End) const;
    int SearchFlags() const;
    bool SelectionIsMatch(QsciScintilla *AEditor) const;
    void ShowNotFound() const;
    void SelectMatch(QsciScintilla *AEditor, const TMatch &Match, bool Backward);

    QString FFindText;
    QString FReplaceText;
    TSearchMode FSearchMode = smFind;
    // The occurrence selected last, so a search that starts at the top of its scope goes on
    // from there the next time instead of finding the same one again.
    QPointer<QsciScintilla> FLastEditor;
    TMatch FLastMatch;
    QPointer<TfrmSearchDialog> FSearchDialog;
    QPointer<TfrmReplaceDialog> FReplaceDialog;
};

// The single search manager, made on first use.
TSearchManager *GetSearchManager();
