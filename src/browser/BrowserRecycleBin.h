#pragma once

// The schema browser's Recyclebin tab: the dropped objects of the browsed schema as a tree of
// object types, names before the drop and recycle-bin names, each level read when its parent is
// first expanded; the details of one dropped object; purging the bin and switching it on or off
// for the session.

#include "browser/OracleBrowser.h"

#include "oracle/QueryFactory.h"

#include <memory>

class QAction;
class QTreeWidget;
class TBrenvoDataset;

class TfreBrowserRecycleBin : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TRecycleBinPage { rpInfo };
    // The codes of the tree's levels.
    enum TRecycleBinNode : quintptr { rnType = 0, rnOriginal = 1, rnObject = 2 };

    explicit TfreBrowserRecycleBin(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    // The recycle bin came with Oracle 10.0.
    static bool IsAvailable(TConnID AConnID);

    // The purge statements for the browsed schema: the session user's own bin is purged whole;
    // another schema's tables are purged one by one by their owner-qualified bin names (their
    // indexes go with them).
    QStringList PurgeStatements();

    QTreeWidget *lvwInfo = nullptr;
    QAction *acPurgeRecycleBin = nullptr;
    QAction *acEnableRecycleBin = nullptr;
    QAction *acDisableRecycleBin = nullptr;

private:
    void LoadInfo();
    bool OwnSchema() const;
    // A query of the browsed schema's bin; null when the session cannot read that bin.
    std::unique_ptr<TBrenvoDataset> OpenBinQuery(const QString &ObjectName,
                                                 TOracleFactoryQueryClass QueryClass,
                                                 const QStringList &CustomInfo = {});
    void PurgeExecute();
    void SwitchExecute(bool On);
};

// Makes the frame available to the schema browser under its class name.
void RegisterRecycleBinBrowserFrame();
