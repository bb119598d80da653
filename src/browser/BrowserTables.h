#pragma once

// The browser frame of the schema browser's Tables tab: the tables of the schema in the object
// list and thirteen detail pages for the selected table.

#include "browser/OracleBrowser.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>

class QAction;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class TfreBasicSqlViewer;
class TfreSourceViewer;
class TfreBrowserDataNavigator;
class TfreSubBrowserDependencies;
class TfreSubBrowserGrants;
class TfreSubBrowserIndexes;
class TfreSubBrowserTriggers;
class TTableActions;

// One row of the constraint query: field name to text.
using TConstraintRow = QHash<QString, QString>;
// One line of the constraint list.
struct TConstraintLine {
    QString Name;
    QString Type;
    QString Info;
    int ImageIndex = -1;
    bool operator==(const TConstraintLine &Other) const = default;
};

class TfreBrowserTables : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TTablePage {
        tpColumns,
        tpData,
        tpIndexes,
        tpConstraints,
        tpReferential,
        tpTriggers,
        tpGrants,
        tpDependencies,
        tpPartitions,
        tpSubPartitions,
        tpModifications,
        tpProperties,
        tpSource
    };

    explicit TfreBrowserTables(QWidget *AOwner = nullptr);
    ~TfreBrowserTables() override;

    void ReactivatePage(int PageIndex) override;
    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    QString GetObjectType() override;
    static bool IsAvailable(TConnID AConnID);

    // The table, column and constraint actions and the statement templates (TableActions.h).
    TTableActions *TableActions() const { return FTableActions; }

    // The table names of the last list fill, in list order.
    const QStringList &TableNames() const { return FTableNames; }

    // Folds the rows of the constraint query (one per constraint column, the rows of a constraint
    // adjacent) into one line per constraint.
    static QList<TConstraintLine> FoldConstraintRows(const QList<TConstraintRow> &Rows,
                                                     const QString &SchemaName);

    // The Modifications page's time stamp: month/day/year, hours:minutes:seconds, with the date
    // and time separators of the locale.
    static QString ModificationTimestampText(const QDateTime &Timestamp,
                                             const QLocale &Locale = QLocale());

    QWidget *tsColumns = nullptr;
    QWidget *tsData = nullptr;
    QWidget *tsIndexes = nullptr;
    QWidget *tsConstraints = nullptr;
    QWidget *tsReferential = nullptr;
    QWidget *tsTriggers = nullptr;
    QWidget *tsGrants = nullptr;
    QWidget *tsDependencies = nullptr;
    QWidget *tsPartitions = nullptr;
    QWidget *tsSubPartitions = nullptr;
    QWidget *tsModifications = nullptr;
    QWidget *tsProperties = nullptr;
    QWidget *tsSource = nullptr;

    QTreeWidget *lvColumns = nullptr;
    QToolBar *tbrColumns = nullptr;
    QAction *acnSetComments = nullptr;
    QPlainTextEdit *mmoComments = nullptr;
    TfreBrowserDataNavigator *bdnData = nullptr;
    TfreSubBrowserIndexes *sbrIndexes = nullptr;
    QTreeWidget *lvConstraints = nullptr;
    TfreBasicSqlViewer *bsrConstraintSource = nullptr;
    QTreeWidget *lvRefsTo = nullptr;
    QTreeWidget *lvRefsFrom = nullptr;
    TfreSubBrowserTriggers *sbrTriggers = nullptr;
    TfreSubBrowserGrants *sbrGrants = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    QTreeWidget *lvPartColumns = nullptr;
    QTreeWidget *lvPartitions = nullptr;
    QTreeWidget *lvSubPartColumns = nullptr;
    QTreeWidget *lvSubPartitions = nullptr;
    QTreeWidget *lvModifications = nullptr;
    QTreeWidget *lvwProperties = nullptr;
    TfreSourceViewer *svrViewer = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Puts the source viewer on the Source page.
    TfreSourceViewer *AddSourcePage(QWidget *Page);
    bool ObjectSelected() const;
    void LoadColumns();
    void LoadComments();
    void LoadData();
    void LoadConstraints();
    void LoadReferential();
    void LoadPartitions(bool Sub);
    void LoadModifications();
    void LoadProperties();
    void LoadSource();
    void ShowConstraintSource();
    void DescribeReference(QTreeWidget *List);
    void SetCommentsExecute();

    friend class TTableActions;
    TTableActions *FTableActions = nullptr;
    QStringList FTableNames;
    bool FDataLoading = false;
};

// Makes the table frame available to the schema browser and the frame factory by its name.
void RegisterTableBrowserFrame();
