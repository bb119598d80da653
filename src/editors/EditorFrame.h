#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "editors/EditorTextFile.h"

#include <QDateTime>
#include <QStringList>

class QIODevice;
class QLabel;
class QSplitter;
class QStatusBar;
class QsciScintilla;
class TAdvOracleSQLMemoStyler;

enum TFormatMode { fmDefault, fmStripComment };

// The frame of one editor tab: a styled code editor with a status bar, bound to one connection.
// It finds the statement at the caret, formats, comments, describes and prints, and loads and
// saves its text.
//
// Character positions (ExecuteStart, ExecuteEnd) count from 0 over the whole text with two
// characters for each line break, whatever the text's own line breaks are.
class TfreStandardEdit : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreStandardEdit(QWidget *owner = nullptr);
    ~TfreStandardEdit() override;

    TConnID ConnID() const { return FConnID; }
    int ExecuteStart() const { return FExecuteStart; }
    int ExecuteEnd() const { return FExecuteEnd; }
    int LastExecuteStart() const { return FLastExecuteStart; }
    QDateTime FileAge() const { return FFileAge; }
    // Takes a time stamp read from the file as the known one (after an outside change was seen).
    void SetFileAge(const QDateTime &Value) { FFileAge = Value; }
    QString FileName() const { return FFileName; }
    QString ProposedName() const { return FProposedName; }
    void SetProposedName(const QString &Value) { FProposedName = Value; }
    QStringList &SQL() { return FSQL; }
    // How the text was read, and so how it is written back.
    const TEditorTextFormat &TextFormat() const { return FTextFormat; }
    QsciScintilla *Editor() const { return seEditor; }
    QString StatusPanelText(int Index) const;

    // The modified-line marks of the gutter: lines (from 0) changed since the text was loaded or
    // last saved, and lines changed before a save or a clean compile.
    QList<int> ChangedLines() const;
    QList<int> SavedLines() const;
    // Every changed-line mark becomes a saved-line mark.
    void SaveModifiedLineMarks();
    void ClearModifiedLineMarks();
    // Marker numbers of the two marks.
    static constexpr int ChangedLineMarker = 20;
    static constexpr int SavedLineMarker = 21;

    void NotifySettingsChanged() override;

    virtual bool SourceIsModified() { return true; }
    // Why the tab cannot close now (a statement or script of it runs); empty when nothing runs.
    virtual QString RunningCallMessage() const { return {}; }
    virtual void AfterLoad() {}
    virtual void Activate();
    virtual bool CanBeReUsed();
    virtual void DeActivate();
    virtual void FormatText(TFormatMode Mode);
    virtual int GetCurrentLineNr();
    virtual QString GetDescriptiveCaption();
    virtual QString GetEditorTitle();
    // The statement at the caret (or the selection of more than 8 characters) as lines; iStart
    // gets the 1-based editor line of the first one.
    virtual QStringList GetExecuteText(int &iStart, bool bStripSemicolon);
    virtual void GotoLine(int LineNr);
    virtual void LoadFromStream(QIODevice &Stream);
    virtual void OpenThisFile(const QString &FileName);
    virtual void OpenThisSource(QIODevice &Stream, const QString &AProposedName);
    virtual void Reset();
    virtual void SaveToFile(const QString &FileName);
    virtual void SetConnection(TConnID Value);

    void AddPrePostfixToSelectedText(const QString &Prefix, const QString &Postfix,
                                     bool bPreserveIndentation);
    void CommentSelectedText();
    void Describe();
    bool Print();
    void StripCommentFromSelectedText();

    // The lines of a text without their line breaks (LF, CR LF or a lone CR).
    static QStringList TextLines(const QString &Text);
    // Removes the last line's final ";" (and the blanks after it) unless the text is a PL/SQL
    // block (its first line begins with BEGIN or DECLARE).
    static void StripTrailingSemicolon(QStringList &Lines);

protected:
    void seEditorStatusChange();
    QString LineText(int Line) const;
    // Caret to line Line1 and column Col1 (both from 1; the column counts UTF-16 units of the
    // line), the line made visible.
    void GotoCaret(int Line1, int Col1);
    bool HasSelection() const;
    // The editor's line break, as new lines of this text are written.
    QString LineBreak() const;
    int TwoCharPosOfLine(int Line) const;
    void SetTextFromData(const QByteArray &Data);

    QStatusBar *sbrMain = nullptr;             // child
    QWidget *pnlEditor = nullptr;              // child
    QsciScintilla *seEditor = nullptr;         // child
    TAdvOracleSQLMemoStyler *SynSQLSyn = nullptr; // child
    QList<QLabel *> FStatusPanels;             // children of sbrMain

    TConnID FConnID = -1;
    QString FFileName;
    QDateTime FFileAge;
    QString FProposedName;
    QStringList FSQL;
    int FExecuteStart = 0;
    int FExecuteEnd = 0;
    int FLastExecuteStart = 0;
    TEditorTextFormat FTextFormat;

private:
    QList<int> MarkedLines(int Marker) const;
    void MarkChangedLines(int Position, int ModificationType, int LinesAdded);

    bool FFormatting = false;
    bool FLoadingText = false;
};

// An editor frame with a bottom area below a splitter, where descendants put their output pages.
class TfreStandardSplitEdit : public TfreStandardEdit
{
    Q_OBJECT
public:
    explicit TfreStandardSplitEdit(QWidget *owner = nullptr);

protected:
    QSplitter *strBottom = nullptr; // child
    QWidget *pnlBottom = nullptr;   // child
};
