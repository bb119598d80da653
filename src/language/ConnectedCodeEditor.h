#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "language/BasicCodeEditor.h"

#include <QStringList>

class TAdvOracleSQLMemoStyler;
class TCompletionProposal;

// Answers the completion requests of a connected code frame: the proposal shortcut help for the
// token "?" and the tables of the logged-in user for "t".
class TdtmBrenvoIntelliSense : public TdtmBasic
{
    Q_OBJECT
public:
    explicit TdtmBrenvoIntelliSense(QObject *AOwner = nullptr);

    TConnID ConnID() const { return FConnID; }
    const QString &UserName() const { return FUserName; }
    // Takes the connection and its login user.
    void SetConnection(TConnID Value);
    // "?" appends the shortcut help lines, "t" or "T" the user's tables; any other token nothing.
    void GetAutoCompletionList(const QString &AToken, QStringList &AList);
    // No parameter hints: always false.
    bool GetParameterHint(const QString &AToken, QString &AParameterHint);

    // The shortcut help lines, in order.
    static QStringList ShortcutHelpLines();

private:
    TConnID FConnID = -1;
    QStringList FSQL;
    QString FUserName;
};

// A code frame bound to an Oracle connection: it colours the connection's table and PL/SQL unit
// names, folds code, and offers completion lists through its IntelliSense module (Ctrl+Space
// hands the word before the caret to it).
class TfreConnectedCodeEditor : public TfreBasicCodeEditor
{
    Q_OBJECT
public:
    explicit TfreConnectedCodeEditor(QWidget *owner = nullptr);
    ~TfreConnectedCodeEditor() override;

    TConnID ConnID() const { return FConnID; }
    TdtmBrenvoIntelliSense *IntelliSense() const { return FIntelliSense; }
    TAdvOracleSQLMemoStyler *Styler();
    QsciLexer *GetStyler() override;
    TCompletionProposal *Proposal() const { return FProposal; }

    void SetConnection(TConnID Value);
    void ScrollSourceToTop();
    // Opens the completion list for the word before the caret (Ctrl+Space).
    void ShowCompletionList();
    // The word before the caret: letters, digits, "_", "$", "#", or a lone "?".
    QString WordBeforeCaret(int *Start = nullptr) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mmoEditorGetAutoCompletionList(const QString &AToken, QStringList &AList);
    bool mmoEditorGetParameterHint(const QString &AToken, QString &AParameterHint);
    void UpdateFoldLevels();

    TConnID FConnID = -1;
    TdtmBrenvoIntelliSense *FIntelliSense = nullptr; // child
    TAdvOracleSQLMemoStyler *FStyler = nullptr;      // child
    TCompletionProposal *FProposal = nullptr;        // child of the memo
};

// Makes connected code frames available to the application core (the SQL confirmation dialog
// shows its statement in one).
void RegisterConnectedCodeFrame();
