#pragma once

// The schema browser's Outlines tab: the stored outlines of the schema grouped under their
// categories, with their DDL and hints; drop and rebuild of the session user's own outlines.

#include "browser/OracleBrowser.h"

class QAction;
class QTreeWidget;
class TfreSourceViewer;

class TfreBrowserOutlines : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TOutlinePage { opSource, opHints };
    // The codes of the list's nodes.
    enum TOutlineNode : quintptr { onOutline = 0, onCategory = 1 };

    // One row of the outline list, in category order.
    struct TOutlineRow {
        QString Category;
        QString Name;
    };

    explicit TfreBrowserOutlines(QWidget *AOwner = nullptr);

    // Adds the outlines of Rows: a category node wherever the category changes from the row
    // before (the first row compares with an empty category), each outline below the latest
    // category node, at the root while there is none.
    static void AddOutlineNodes(TfreBasic *Sender, const QList<TOutlineRow> &Rows,
                                const TAddNodeProc &AddProc);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;

    // Drop and rebuild name the outline without a schema, so Oracle acts on the session user's
    // outline of that name: they work only on an outline of the session user's own schema.
    bool OutlineActionsAllowed();

    void acDropExecute();
    void acRebuildExecute();

    TfreSourceViewer *svrViewer = nullptr;
    QTreeWidget *lvHints = nullptr;
    QAction *acDrop = nullptr;
    QAction *acRebuild = nullptr;

private:
    void UpdateActions();
    void LoadHints();
    void RunOutlineCommand(TOracleFactoryQueryClass CommandClass, const QString &Question);
};

// Makes the outline frame available to the schema browser by its class name.
void RegisterOutlineBrowserFrame();
