#pragma once

// The schema browser's Index types tab: the index types of the schema with the operators they
// support, the domain indexes built on them and their DDL.

#include "browser/OracleBrowser.h"

class QAction;
class QTreeWidget;
class TfreSourceViewer;

class TfreBrowserIndexTypes : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TIndexTypePage { ipOperators, ipIndexes, ipSource };

    explicit TfreBrowserIndexTypes(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    // Index types came with Oracle 8.1.5.
    static bool IsAvailable(TConnID AConnID);

    void acnDropIndextypeExecute();

    QTreeWidget *lvwOperators = nullptr;
    QTreeWidget *lvwIndexes = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acnDropIndextype = nullptr;

private:
    void UpdateActions();
    void LoadList(QTreeWidget *List, TOracleFactoryQueryClass QueryClass,
                  const QStringList &Fields);
};

// Makes the index type frame available to the schema browser by its class name.
void RegisterIndexTypeBrowserFrame();
