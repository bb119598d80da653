#pragma once

#include "core/CoreTypes.h"
#include "core/Seams.h"
#include "results/GridNavigator.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TOraField;

// The grid that shows and edits the rows of one table or view: it builds the SELECT itself
// (ROWID, cheap placeholders for LOB, XMLTYPE and collection values, the stored filter, sort order
// and DISTINCT choice), fills numeric columns from their sequences on insert and offers filter,
// sort, sequence, bookmark, find-column, show-SQL, row export and duplicate-row actions.
class TfreBrowserDataNavigator : public TfreBrowserGridNavigator
{
    Q_OBJECT
public:
    explicit TfreBrowserDataNavigator(QWidget *AOwner = nullptr);
    ~TfreBrowserDataNavigator() override;

    // Loads (or reloads) the rows of Schema.Item. WhereClause replaces the stored filter; its
    // bind variables take their values from WhereValues (by name, without the colon).
    void SetDataSource(TConnID ConnID, const QString &Schema, const QString &Item, bool IncRowID,
                       const QString &WhereClause = QString(),
                       const QVariantMap &WhereValues = QVariantMap());

    QColor GetCellColor(int Column, bool Selected) const override;
    bool IsLookupField(const QString &FieldName) const override;
    void LookupField(const QString &FieldName) override;

    TConnID ConnID() const { return FConnID; }
    QString SchemaName() const { return FSchemaName; }
    QString Item() const { return FItem; }
    // The SELECT of the last load.
    const QStringList &SQL() const { return FSQL; }
    const QStringList &NestedTables() const { return FNestedTables; }
    const QStringList &SequenceColumns() const { return FSequenceColumns; }
    QLabel *RecordCountLabel() const { return lblRecordCount; }
    QMenu *GridMenu() const { return pumGrid; }

    // Opens the grid's context menu as a right click at the column would (for the sequence
    // action, which acts on that column).
    void SetMenuColumn(int Column) { FMenuColumn = Column; }

    // Tests: whether a Shift key is held (else read from the keyboard).
    static void SetShiftStateHook(std::function<bool()> Hook);

    QAction *acFilter = nullptr;
    QAction *acSetBookmark = nullptr;
    QAction *acGotobookmark = nullptr;
    QAction *acCancel = nullptr;
    QAction *acExportData = nullptr;
    QAction *acEditDialog = nullptr;
    QAction *acDefineSequence = nullptr;
    QAction *acShowSQL = nullptr;
    QAction *acDuplicateRow = nullptr;
    QAction *acExportRowSqlInsert = nullptr;
    QAction *acExportRowSqlUpdate = nullptr;
    QAction *acExportRowSqlDelete = nullptr;
    QAction *acExportRowCSV = nullptr;
    QAction *acSetSortOrder = nullptr;
    QAction *acFindColumn = nullptr;

    void acFilterExecute();
    void acSetBookmarkExecute();
    void acGotobookmarkExecute();
    void acExportDataExecute();
    void acEditDialogExecute();
    void acDefineSequenceExecute();
    void acShowSQLExecute();
    void acDuplicateRowExecute();
    void acSetSortOrderExecute();
    void acFindColumnExecute();
    void ExportRow(int Format);

    // Opens the sort dialog, PreselectedField proposed (empty: none), and reloads on OK.
    void ChangeSortOrder(const QString &PreselectedField);

signals:
    // A posted duplicate received its source row's LOB, XML and collection values.
    void DuplicateCopied();

protected:
    void UpdateDataActions();

private:
    void BuildSelectList(bool IncRowID, bool Distinct);
    void LoadCollectionColumns(QSet<QString> &Columns);
    void Reload();
    void UpdateFilterState();
    // Reads the current record again (after the server filled its copied LOB values).
    void RereadCurrentRow();
    void UpdateRecordCount();
    void DatasetBeforePost(TBrenvoDataset *ds);
    void CopyServerValues();

    QToolBar *AdvToolBar2 = nullptr;
    QToolButton *tbnFilter = nullptr;
    QWidget *pnlBottom = nullptr;
    QLabel *lblRecordCount = nullptr;
    QMenu *pumGrid = nullptr;
    QMenu *mnuExportRow = nullptr;

    QByteArray FBookmark;
    bool FColumnMoved = false;
    TConnID FConnID = -1;
    QStringList FNestedTables;
    QString FSchemaName;
    QStringList FSequenceColumns;
    QString FItem;
    bool FIncRowID = false;
    QString FSearchColumnName;
    QStringList FSQL;
    int FMenuColumn = -1;
    // Columns the select list reads as placeholders (LOB, XMLTYPE, collections), as stored.
    QStringList FPlaceholderColumns;
    // The duplicate-row snapshot: the values of the source row by field name.
    QVariantMap cdtDuplicateRow;
    // Columns a posted duplicate still has to receive from its source row on the server.
    QStringList FPendingCopyColumns;
    QString FPendingCopySource;
    bool FPostStarted = false;
    qsizetype FRowsBeforePost = 0;
};

// Makes the record dialogs' "Where used" page and lookup dialog show their rows in the table-data
// navigator.
void RegisterTableDataNavigator();
