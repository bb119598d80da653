#pragma once

// The schema browser's Queues tab: the advanced queues of the browsed schema grouped under their
// queue tables, the script of a queue table or queue, and the drop of a queue.

#include "browser/OracleBrowser.h"

class QAction;
class TfreSourceViewer;

class TfreBrowserQueues : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TQueuePage { qpSource };
    // The codes of the list's nodes.
    enum TQueueNode : quintptr { qnQueueTable = 1, qnQueue = 2 };

    explicit TfreBrowserQueues(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    // Queues are there on every server.
    static bool IsAvailable(TConnID AConnID);

    // A queue (not a queue table) of a schema is selected.
    bool QueueSelected() const;

    TfreSourceViewer *svrViewer = nullptr;
    QAction *acNewQueue = nullptr;
    QAction *acDrop = nullptr;

private:
    void UpdateActions();
    void DropExecute();
};

// Makes the frame available to the schema browser under its class name.
void RegisterQueuesBrowserFrame();
