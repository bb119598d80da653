#pragma once

#include "editors/AutoCompleteTemplates.h"
#include "editors/EditorFrame.h"
#include "language/CodeCompletion.h"
#include "language/PLSQLAnalyzer.h"

class QAction;
class QShortcut;
class TCompletionProposal;

// What the caret's surroundings say about the list to propose: the separator just before the
// caret (".", "(", "@", "%" or empty), the word, the qualifier before it and a schema.
struct TProposalContext {
    QString Separator;
    QString Word;
    QString Qualifier;
    QString Schema;
    // Column (from 1) of the opening parenthesis of the call the caret is in, 0 for none.
    int LParenPos = 0;
};

// The editor frame of the SQL and PL/SQL editor tabs: the split editor frame with code templates,
// the table aliases at the caret and the text commands the editor windows bind to their actions
// (letter case, indent, split and merge of column lists, fill block, tabs to spaces, toggles,
// paste re-indented to the caret column, documentation and the tables-and-columns picker).
class TfreStandardFileEdit : public TfreStandardSplitEdit
{
    Q_OBJECT
public:
    // CompletionFileName: the template file (sql.dci, plsql.dci); empty for no templates.
    explicit TfreStandardFileEdit(QWidget *owner = nullptr,
                                  const QString &CompletionFileName = QString());
    ~TfreStandardFileEdit() override;

    void NotifySettingsChanged() override;
    void SetConnection(TConnID Value) override;

    // List gets alias=table lines of the SQL around the caret.
    virtual void GetTableShortcuts(const QString &Word, QStringList &List, TProposalType AType,
                                   QStringList &AList);
    virtual void Indent();
    virtual void Unindent();

    // The template chooser; the chosen template replaces the selection.
    void AutoComplete();
    // Expands the word before the caret into its template (Ctrl+Shift+Space).
    bool ExpandTemplate();
    void ConvertTabs();
    void FillBlock();
    // Every character of the selection except line breaks becomes the next one of Fill, cycling.
    void FillBlockWith(const QString &Fill);
    void MakeInitCaps();
    void MakeLowerCase();
    void MakeUpperCase();
    void MergeSQL();
    void ShowColumnDialog();
    void ShowOracleHelp();
    void SplitSQL();
    void ToggleColumnBlock();
    void ToggleSpecialChar();
    void ToggleWordWrap();
    // Pastes Text at the caret; with StandardEditor.PasteInLine and the caret beyond column 1 the
    // lines lose their common indentation and later lines take the caret column.
    void PasteText(const QString &Text);

    // Opens the code proposal (Arguments false) or the parameter hint at the caret; it opens
    // when asked through the window's action (SetProposalFromShortCut) or when
    // StandardEditor.CompletionProposal is on, and never while a query of the frame runs.
    void ExecuteCompletionProposal(bool Arguments);
    void SetProposalFromShortCut(bool Value) { FProposalFromShortCut = Value; }
    // The context of a proposal at the caret (Word: the input typed so far); Column (from 0)
    // stands for the caret's column on its line when it is not negative.
    TProposalContext ProposalContext(const QString &Word, bool Arguments, int Column = -1);
    TCompletionProposal *CodeProposal() const { return FCodeProposal; }
    TCompletionProposal *ParamsProposal() const { return FParamsProposal; }
    TProposalType ProposalType() const { return FProposalType; }
    const QStringList &ProposalCacheList() const { return FProposalCacheList; }
    // A statement, compile or completion query of this frame runs.
    bool QueryRunning() const { return FQueryRunning; }
    // The text a chosen entry inserts (Value: the entry's insert text).
    QString ShapeProposalValue(const QString &Value);
    // Word before column X (from 1) of Line: the word a proposal completes or qualifies.
    static QString ProposalWordBefore(const QString &Line, int X);
    // The column of the opening parenthesis around column X of Line (see ProposalContext).
    static int FindProposalLParen(const QString &Line, int X, bool *InParens = nullptr);

    QString CompletionFileName() const { return FCompletionFileName; }
    const TAutoCompleteTemplates &AutoCompleteTemplates() const { return FAutoComplete; }
    QAction *acProposalCancel = nullptr; // child

    // The text commands' rules, without an editor.
    static QString InitCapsText(const QString &Text);
    static QStringList SplitSQLLines(const QStringList &Lines);
    static QString PasteInLineText(const QString &Text, int CaretColumn);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool FQueryRunning = false;

private:
    // Indents (or, Left, unindents) the selected lines by the configured width; a selection
    // within one line moves that line.
    void ShiftLines(bool Left);
    QString WordAtCursor() const;
    void ReplaceSelection(const QString &Text);
    void ApplyTemplateCase();

    TAutoCompleteTemplates FAutoComplete;
    QString FCompletionFileName;
    // Text behind the last completion list; a new connection makes it stale.
    QStringList FProposalCacheList;
    QShortcut *FTemplateKey = nullptr; // child

    bool CodeProposalExecute(const QString &CurrentInput, int &TokenStart);
    bool ParamsProposalExecute();
    QString CaretLineText(int *Column = nullptr) const;

    TCompletionProposal *FCodeProposal = nullptr;   // child
    TCompletionProposal *FParamsProposal = nullptr; // child
    QString FProposalCacheName;
    int FProposalLParenPos = 0;
    bool FProposalFromShortCut = false;
    TProposalType FProposalType = ptUnknown;
    // Where the chosen entry goes (a UTF-16 position of the text).
    int FProposalTokenStart = 0;
    // The argument names of the last argument list with their overloads.
    QList<TProposalArgument> FProposalArguments;
};
