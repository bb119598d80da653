#pragma once

#include "editors/AutoCompleteTemplates.h"
#include "editors/EditorFrame.h"
#include "language/PLSQLAnalyzer.h"

class QAction;
class QShortcut;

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

    QString CompletionFileName() const { return FCompletionFileName; }
    const TAutoCompleteTemplates &AutoCompleteTemplates() const { return FAutoComplete; }
    QAction *acProposalCancel = nullptr; // child

    // The text commands' rules, without an editor.
    static QString InitCapsText(const QString &Text);
    static QStringList SplitSQLLines(const QStringList &Lines);
    static QString PasteInLineText(const QString &Text, int CaretColumn);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString WordAtCursor() const;
    void ReplaceSelection(const QString &Text);
    void ApplyTemplateCase();

    TAutoCompleteTemplates FAutoComplete;
    QString FCompletionFileName;
    // Text behind the last completion list; a new connection makes it stale.
    QStringList FProposalCacheList;
    QShortcut *FTemplateKey = nullptr; // child
};
