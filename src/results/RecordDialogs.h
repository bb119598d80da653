#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "dac/OraTypes.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class TBrenvoDataset;
class TOraField;
class TOraQuery;
class TfreBrowserGridNavigator;
class TfreFieldEditEnumeration;
class TfreFieldEditForeignKey;
class TfreStandardFieldEdit;

// The values a CHECK condition of the form "column IN (value, ...)" allows, read with the SQL
// tokenizer: a quoted value keeps its commas and doubled quotes. Empty for any other condition
// (NOT IN, further terms, another column).
QStringList CheckConstraintEnumeration(const QString &Condition, const QString &Column);

struct TForeignKeyDef {
    QString Column;
    QString Constraint;
    QString RefOwner;
    QString RefTable;
    QString RefColumn;
    TfreFieldEditForeignKey *Editor = nullptr; // not owned
};

class TCheckConstraintDef
{
public:
    QString Column;
    QString Constraint;
    QString Condition;
    TfreFieldEditEnumeration *Editor = nullptr; // not owned
    bool IsEnumeration();
    QStringList GetEnumeration();

private:
    QStringList FEnumeration;
    bool FParsed = false;
};

// One referring constraint of the "Where used" page: the referring rows are those whose key
// columns equal the record's key, the values bound as :brenvo__k1, :brenvo__k2, ...
struct TAllItsDef {
    QString Where;
    QString TableName;
    QString Owner;
    QList<QVariant> Values;
};

// The rows of one table in a grid, for the "Where used" page and the lookup dialog. The schema
// browser installs its table-data navigator (stored filter and sort order, placeholders for large
// values, the row actions); without it a plain grid shows every column.
class TTableRowsGrid
{
public:
    virtual ~TTableRowsGrid() = default;
    virtual TfreBrowserGridNavigator *Grid() const = 0;
    // Loads the rows of Schema.Item, with ROWID; Where (over the alias "o") replaces any stored
    // filter, its bind variables taking Values by name (without the colon).
    virtual void Load(TConnID ConnID, const QString &Schema, const QString &Item,
                      const QString &Where = QString(), const QVariantMap &Values = QVariantMap()) = 0;
    // Closes and frees the rows shown.
    virtual void Close() = 0;
    // The rows shown, nullptr when closed.
    virtual TBrenvoDataset *Dataset() const = 0;
};

// The parameter kind that binds a key value as it is: a date stays a date, a number a number,
// bytes RAW; anything else binds as text.
TFieldType FieldTypeOfValue(const QVariant &Value);

using TTableRowsGridFactory = std::function<std::unique_ptr<TTableRowsGrid>(QWidget *Parent)>;
void SetTableRowsGridFactory(TTableRowsGridFactory Factory);
// The installed grid, or the plain one.
std::unique_ptr<TTableRowsGrid> MakeTableRowsGrid(QWidget *Parent);

// Stacks one field editor frame per field of a record in a scroll box, the editors lined up
// behind the widest name label.
class TRecordEditors
{
public:
    void Add(TfreStandardFieldEdit *Frame) { FEditors.append(Frame); }
    void AlignLabels();
    const QList<TfreStandardFieldEdit *> &List() const { return FEditors; }

private:
    QList<TfreStandardFieldEdit *> FEditors; // owned by the dialog
};

// The record of a table shown by the table-data navigator, one typed editor per column, and the
// rows of other tables that refer to it.
class TfrmEditRecordDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    // The sequence the browser settings bind to a column of the table, empty when none.
    using TSequenceLookup = std::function<QString(const QString &FieldName)>;

    explicit TfrmEditRecordDialog(QWidget *AOwner = nullptr);
    ~TfrmEditRecordDialog() override;

    void SetSequenceLookup(TSequenceLookup Value) { FSequenceOf = std::move(Value); }
    void SetData(TConnID ConnID, TBrenvoDataset *DS, const QString &Owner, const QString &TableName,
                 TOraField *ActiveField);
    void UpdateFKFields(const QString &Constraint, TOraQuery *DS);
    const QList<TfreStandardFieldEdit *> &Editors() const { return FEditors.List(); }
    QStringList SQL() const { return FSQL; }
    const std::vector<TAllItsDef> &AllIts() const { return FAllIts; }
    TfreBrowserGridNavigator *WhereUsedGrid() const { return bdnAllIts; }
    // The referring rows shown, nullptr when none.
    TBrenvoDataset *WhereUsedDataset() const { return FWhereUsed->Dataset(); }
    // Loads the referring rows of the list's entry.
    void ShowWhereUsed(int Index);

protected:
    void btnOkClick();
    // The grid of the referring rows writes an edit of its own before the dialog goes.
    void done(int Result) override;

private:
    void ReadDictionary();
    TfreStandardFieldEdit *MakeEditor(TOraField *Field);
    void FillWhereUsed();
    void PageChanged(int Index);

    QTabWidget *pclMain = nullptr;
    QWidget *tsData = nullptr;
    QScrollArea *sbxControls = nullptr;
    QVBoxLayout *FControlsLayout = nullptr;
    QWidget *tsWhereUsed = nullptr;
    QWidget *pnlTableSelect = nullptr;
    QComboBox *cbxTableName = nullptr;
    TfreBrowserGridNavigator *bdnAllIts = nullptr;

    std::vector<TAllItsDef> FAllIts;
    std::vector<TCheckConstraintDef> FCheckConstraints;
    TConnID FConnID = NoConnection;
    QPointer<TBrenvoDataset> FDataSet; // not owned
    TRecordEditors FEditors;
    std::vector<TForeignKeyDef> FForeignKeys;
    QString FOwner;
    QStringList FPKList;
    QStringList FSQL;
    QString FTableName;
    TSequenceLookup FSequenceOf;
    std::unique_ptr<TTableRowsGrid> FWhereUsed;
};

// The current record of any result grid, read-only.
class TfrmViewRecordDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmViewRecordDialog(QWidget *AOwner = nullptr);
    void SetData(TBrenvoDataset *DS, TOraField *ActiveField);
    const QList<TfreStandardFieldEdit *> &Editors() const { return FEditors.List(); }

private:
    QScrollArea *sbxControls = nullptr;
    QVBoxLayout *FControlsLayout = nullptr;
    QPointer<TBrenvoDataset> FDataSet; // not owned
    TRecordEditors FEditors;
};

// Browses the table a foreign key refers to, so that the user picks the referenced row.
class TfrmLookupRecordDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmLookupRecordDialog(QWidget *AOwner = nullptr);
    ~TfrmLookupRecordDialog() override;
    void SetDataSource(TConnID ConnID, const QString &Schema, const QString &Item);
    // The rows shown; its current row is the one picked.
    TBrenvoDataset *Dataset() const { return FData->Dataset(); }
    TfreBrowserGridNavigator *Grid() const { return bdnData; }

protected:
    // The grid writes an edit of its own before the dialog goes.
    void done(int Result) override;

private:
    QWidget *pnlContainer = nullptr;
    TfreBrowserGridNavigator *bdnData = nullptr;
    std::unique_ptr<TTableRowsGrid> FData;
};

// The view-record dialog over the grid's current row, Field selected.
void ShowViewRecordDialog(QWidget *Owner, TBrenvoDataset *Dataset, TOraField *Field);
