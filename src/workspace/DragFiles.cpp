#include "workspace/DragFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace
{

TBrenvoDropSource::TDragRunner &DragRunner()
{
    static TBrenvoDropSource::TDragRunner runner;
    return runner;
}

} // namespace

TBrenvoDropSource::TBrenvoDropSource(QObject *owner) : QObject(owner) {}

TBrenvoDropSource::~TBrenvoDropSource() = default;

bool TBrenvoDropSource::CopyToClipboard()
{
    return false;
}

Qt::DropActions TBrenvoDropSource::DropActionsOf(TBrenvoDragTypes Types)
{
    Qt::DropActions actions;
    if (Types.testFlag(dtCopy)) {
        actions |= Qt::CopyAction;
    }
    if (Types.testFlag(dtMove)) {
        actions |= Qt::MoveAction;
    }
    if (Types.testFlag(dtLink)) {
        actions |= Qt::LinkAction;
    }
    return actions;
}

TBrenvoDragResult TBrenvoDropSource::DragResultOf(Qt::DropAction Action, TBrenvoDragTypes Types)
{
    switch (Action) {
    case Qt::IgnoreAction:
        return drCancel;
    case Qt::CopyAction:
        return Types.testFlag(dtCopy) ? drDropCopy : drCancel;
    case Qt::MoveAction:
    case Qt::TargetMoveAction: // the target moved the data itself
        return Types.testFlag(dtMove) ? drDropMove : drCancel;
    case Qt::LinkAction:
        return Types.testFlag(dtLink) ? drDropLink : drCancel;
    default:
        return drUnknown;
    }
}

void TBrenvoDropSource::SetDragRunner(TDragRunner Runner)
{
    DragRunner() = std::move(Runner);
}

TBrenvoDragResult TBrenvoDropSource::Execute(QWidget *Source)
{
    QMimeData *data = CreateMimeData();
    if (data == nullptr) {
        return drCancel;
    }
    const Qt::DropActions allowed = DropActionsOf(FDragTypes);
    if (DragRunner()) {
        std::unique_ptr<QMimeData> owned(data);
        return DragResultOf(DragRunner()(Source, owned.get(), allowed), FDragTypes);
    }
    auto *drag = new QDrag(Source);
    drag->setMimeData(data);
    const Qt::DropAction preferred =
        FDragTypes.testFlag(dtCopy)
            ? Qt::CopyAction
            : (FDragTypes.testFlag(dtMove) ? Qt::MoveAction : Qt::LinkAction);
    return DragResultOf(drag->exec(allowed, preferred), FDragTypes);
}

TBrenvoDropFilesSource::TBrenvoDropFilesSource(QObject *owner) : TBrenvoDropSource(owner) {}

QMimeData *TBrenvoDropFilesSource::CreateMimeData() const
{
    if (Files.isEmpty()) {
        return nullptr;
    }
    QList<QUrl> urls;
    QStringList paths;
    for (const QString &file : Files) {
        const QString path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
        urls.append(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        paths.append(path);
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    data->setText(paths.join(u'\n'));
    return data;
}

bool TBrenvoDropFilesSource::CopyToClipboard()
{
    QMimeData *data = CreateMimeData();
    if (data == nullptr) {
        return false;
    }
    QApplication::clipboard()->setMimeData(data);
    return true;
}
