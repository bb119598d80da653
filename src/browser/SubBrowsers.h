#pragma once

// The detail frames of grants, indexes and columns that the browser frames put on their pages.

#include "browser/OracleBrowser.h"

class QAction;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TfreBasicSqlViewer;

// The object privileges granted on the object, table-wide and per column, with Grant and Revoke.
class TfreSubBrowserGrants : public TfreSubBrowser
{
    Q_OBJECT
public:
    explicit TfreSubBrowserGrants(QWidget *AOwner = nullptr);

    void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                  const TSchemaData &ASelected, const QString &AObjectType) override;
    using TfreSubBrowser::LoadData;
    void UpdateActions();

    QTreeWidget *lvGrants = nullptr;
    QToolBar *tbrGrants = nullptr;
    TActionList *alGrants = nullptr;
    QAction *acGrant = nullptr;
    QAction *acRevoke = nullptr;

private:
    void acGrantExecute();
    void acRevokeExecute();
};

// The indexes of a table, one line per index, with the DDL of the selected one.
class TfreSubBrowserIndexes : public TfreSubBrowser
{
    Q_OBJECT
public:
    explicit TfreSubBrowserIndexes(QWidget *AOwner = nullptr);

    void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                  const TSchemaData &ASelected, const QString &AObjectType) override;
    using TfreSubBrowser::LoadData;
    void UpdateActions();

    QTreeWidget *lvIndexes = nullptr;
    TfreBasicSqlViewer *bsrIndexSource = nullptr;
    QToolBar *tbrIndexes = nullptr;
    TActionList *alIndexes = nullptr;
    QAction *acnNewIndex = nullptr;
    QAction *acnDropIndex = nullptr;
    QAction *acnRebuildIndexes = nullptr;
    QAction *acnIndexOpenInSQL = nullptr;
    QAction *acnIndexOpenAllInSQL = nullptr;

    // The DDL of every index of the table (LOB indexes left out), each under its owner.
    QString AllIndexesSource();

private:
    void lvIndexesSelect();
    void acnNewIndexExecute();
    void acnDropIndexExecute();
    void acnRebuildIndexesExecute();
    void acnIndexOpenInSQLExecute();
    void acnIndexOpenAllInSQLExecute();
    bool HasTable() const;
};

// The columns of a table or view with the table comment below.
class TfreSubBrowserColumns : public TfreSubBrowser
{
    Q_OBJECT
public:
    explicit TfreSubBrowserColumns(QWidget *AOwner = nullptr);

    void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                  const TSchemaData &ASelected, const QString &AObjectType) override;
    using TfreSubBrowser::LoadData;
    // Reads the table comment into the memo again.
    void LoadComments();
    void UpdateActions();

    QTreeWidget *lvColumns = nullptr;
    QToolBar *tbrColumns = nullptr;
    TActionList *alColumns = nullptr;
    QAction *acnSetComments = nullptr;
    QPlainTextEdit *mmoComments = nullptr;

    // The table-comments dialog for the object, preset with the memo; OK reloads the memo only.
    void acnSetCommentsExecute();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// Fills Memo with the table comment of Schema.Object, one line per row.
void LoadTableCommentMemo(QObject *Owner, TConnID ConnID, const QString &SchemaName,
                          const QString &ObjectName, QPlainTextEdit *Memo);
// The table-comments dialog, preset with the memo's lines; true when it closed with OK.
bool RunTableCommentsDialog(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                            const QString &ObjectName, QPlainTextEdit *Memo);
