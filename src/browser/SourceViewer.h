#pragma once

#include "language/BasicSqlViewer.h"

#include <QPointer>

class QAction;
class QToolBar;
class TActionList;

// The "Source" page of the browser frames: the read-only SQL viewer with a toolbar to save, copy,
// find, go to a line, describe the word at the caret and open the text in a SQL editor.
class TfreSourceViewer : public TfreBasicSqlViewer
{
    Q_OBJECT
public:
    explicit TfreSourceViewer(QWidget *owner = nullptr);

    // Takes the connection (-1 for none) and updates the actions that need one.
    void SetConnection(TConnID Value);
    // Enables each action by the state of the view, the connection and the shared find engine.
    void UpdateActions();

    // The caret line to show in the middle of the view: the top line for it.
    static int CenteredTopLine(int CaretLine, int VisibleLines);
    // The word at the caret (letters, digits, "_", "$", "#" and "."), empty between blanks.
    QString WordAtCaret() const;

    QWidget *adlSourceViewer = nullptr;  // child
    QToolBar *tbrSourceViewer = nullptr; // child
    TActionList *acViewer = nullptr;     // child
    QAction *acDescribe = nullptr;        // child
    QAction *acCopyToClipboard = nullptr; // child
    QAction *acFind = nullptr;            // child
    QAction *acFindNext = nullptr;        // child
    QAction *acGoToLine = nullptr;        // child
    QAction *acOpenInEditor = nullptr;    // child
    QAction *acSaveToFile = nullptr;      // child
    QAction *acnSelectAll = nullptr;      // child

    // The action handlers.
    void Describe();
    void CopyToClipboard();
    void Find();
    void FindNext();
    void GoToLine();
    void OpenInEditor();
    void SaveToFile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QAction *AddViewerAction(const QString &Name, const QString &Caption, const QString &Hint,
                             const QList<QKeySequence> &Keys, int ImageIndex);
    bool HasLines() const;
};
