#pragma once

#include "core/BasicForms.h"

#include <QList>

class QsciLexer;
class QsciPrinter;
class QsciScintilla;

// The light code frame that panels and dialogs embed to show SQL and PL/SQL: a styled memo with
// highlighted lines, printing and the user's editor settings. Line numbers are the memo's own,
// counted from 0.
class TfreBasicCodeEditor : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreBasicCodeEditor(QWidget *owner = nullptr);
    ~TfreBasicCodeEditor() override;

    QsciScintilla *CodeEditor() const { return mmoEditor; }

    void Clear();
    bool HasSelection() const;
    // LineNo becomes the only highlighted line.
    void SetHighlightedLine(int LineNo);
    void ClearHighlightedLines();
    const QList<int> &HighlightedLines() const { return FHighLightList; }

    void NotifySettingsChanged() override;
    // The styler the memo uses; a descendant may return its own.
    virtual QsciLexer *GetStyler();

    // The whole text, the pages FromPage to ToPage, or the selection, printed under the job name
    // "Brenvo: " + AJobName. False when no printer is available or the job failed.
    bool Print(const QString &AJobName);
    bool PrintRange(const QString &AJobName, int FromPage, int ToPage);
    bool PrintSelection(const QString &AJobName);
    // The whole text in a print preview window.
    void PrintPreview(const QString &AJobName);
    // Sends print jobs to this PDF file instead of the printer (empty: the printer).
    void SetPrintOutputFileName(const QString &FileName) { FPrintOutputFileName = FileName; }

protected:
    // Sets the memo's styler; a descendant whose GetStyler differs calls it once its styler exists.
    void Loaded();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QsciScintilla *mmoEditor = nullptr; // child

private:
    bool PrintLines(const QString &AJobName, int FromLine, int ToLine, int FromPage, int ToPage);
    std::unique_ptr<QsciPrinter> MakePrinter(const QString &AJobName) const;
    void mmoEditorMouseDown(bool AltHeld);

    QList<int> FHighLightList;
    QsciLexer *FStyler = nullptr; // child
    QString FPrintOutputFileName;
};
