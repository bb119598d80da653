#pragma once

#include <QFlags>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QMimeData;
class QWidget;

// What a drop may do with the dragged files, and what it did.
enum TBrenvoDragType { dtCopy = 1, dtMove = 2, dtLink = 4 };
Q_DECLARE_FLAGS(TBrenvoDragTypes, TBrenvoDragType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBrenvoDragTypes)

enum TBrenvoDragResult { drDropCopy, drDropMove, drDropLink, drCancel, drOutMemory, drUnknown };

// A drag of data out of the program to other programs (the desktop, a file manager). The caller
// makes one for a drag, fills it, runs Execute and frees it afterwards.
class TBrenvoDropSource : public QObject
{
    Q_OBJECT
public:
    explicit TBrenvoDropSource(QObject *owner = nullptr);
    ~TBrenvoDropSource() override;

    // The effects the source allows; copy only after creation.
    TBrenvoDragTypes DragTypes() const { return FDragTypes; }
    void SetDragTypes(TBrenvoDragTypes Value) { FDragTypes = Value; }

    // The data offered; null when there is nothing to offer. The caller owns it.
    virtual QMimeData *CreateMimeData() const = 0;
    // Puts the same data on the clipboard; false when there is nothing to put there.
    virtual bool CopyToClipboard();
    // Runs the drag from Source (modal, in the GUI thread) and tells how it ended.
    TBrenvoDragResult Execute(QWidget *Source);

    // The drop actions the allowed effects stand for.
    static Qt::DropActions DropActionsOf(TBrenvoDragTypes Types);
    // What a drag that ended with Action means for a source that allows Types: a drop whose effect
    // the source does not allow counts as cancelled.
    static TBrenvoDragResult DragResultOf(Qt::DropAction Action, TBrenvoDragTypes Types);

    // Runs a drag; Execute calls it. Tests put in a target of their own.
    using TDragRunner =
        std::function<Qt::DropAction(QWidget *Source, QMimeData *Data, Qt::DropActions Allowed)>;
    static void SetDragRunner(TDragRunner Runner);

private:
    TBrenvoDragTypes FDragTypes = dtCopy;
};

// Files offered to other programs: each as its URL (text/uri-list) and all their paths as text,
// one a line.
class TBrenvoDropFilesSource : public TBrenvoDropSource
{
    Q_OBJECT
public:
    explicit TBrenvoDropFilesSource(QObject *owner = nullptr);

    // The full name of every file offered.
    QStringList Files;

    QMimeData *CreateMimeData() const override;
    bool CopyToClipboard() override;
};
