#pragma once

// The schema browser's Tablespaces tab: the database's tablespaces with, for the selected one,
// the segments stored in it, its data and temporary files with a usage bar, a block map of the
// used extents, the users' quotas, the extents, the space each schema uses and the DDL. The
// toolbar creates, renames, drops and coalesces tablespaces and adds or resizes files.

#include "browser/OracleBrowser.h"

#include <QStringList>

class QAction;
class QLabel;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class TBlockMap;
class TfreSourceViewer;

// The size, free and "% used" texts of a file of Total bytes with Free bytes free: whole
// mebibytes as "100M" (free "50.0M"), whole kibibytes as "1025K", else plain byte counts.
QStringList TablespaceFileSizeTexts(double Total, double Free);
// The "% used" of a quota: "n/a" without a limit (negative maximum) or with a maximum of 0 bytes.
QString TablespaceQuotaUsedText(double Bytes, double MaxBytes);

class TfreBrowserTableSpaces : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TTablespacePage { tpObjects, tpFiles, tpMap, tpQuotas, tpExtents, tpSchemas, tpSource };
    enum TFileColumn {
        fcFileName, fcTotal, fcFree, fcUsed, fcGraph, fcAutoExtend, fcIncrement, fcMaxSize, fcStatus
    };

    explicit TfreBrowserTableSpaces(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    void SetConnID(TConnID Value) override;
    static bool IsAvailable(TConnID AConnID);

    // The selected tablespace; empty without one.
    QString Tablespace() const;
    // The file name of the Files grid's current row; empty on an empty row.
    QString SelectedFile() const;
    void UpdateActions();

    QTreeWidget *lvObjects = nullptr;
    QTableWidget *sgFiles = nullptr;
    TBlockMap *sgMap = nullptr;
    QLabel *lblObject = nullptr;
    QTreeWidget *lvQuotas = nullptr;
    QTreeWidget *lvExtents = nullptr;
    QTreeWidget *lvSchemas = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QToolBar *tbrQuotas = nullptr;

    QAction *acnNewTablespace = nullptr;
    QAction *acnRenameTablespace = nullptr;
    QAction *acDropTablespace = nullptr;
    QAction *acNewDatafile = nullptr;
    QAction *acAlterDatafile = nullptr;
    QAction *acCoalesce = nullptr;
    QAction *acSetQuota = nullptr;

private:
    void LoadObjects();
    void LoadFiles();
    void LoadMap();
    void LoadQuotas();
    void LoadExtents();
    void LoadSchemas();
    void LoadSource();
    void NewTablespaceExecute();
    void RenameExecute();
    void DropExecute();
    void NewDatafileExecute();
    void AlterDatafileExecute();
    void CoalesceExecute();
    void SetQuotaExecute();
    std::unique_ptr<TBrenvoDataset> Open(TOracleFactoryQueryClass QueryClass,
                                         const QStringList &CustomInfo = {});
};

// Makes the frame available to the schema browser under its class name.
void RegisterTableSpacesBrowserFrame();
