#pragma once

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class TBrenvoDiagram;
class TDiagramTable;

// One column of a table box. IsChecked puts the column into the generated SELECT.
class TDiagramTableColumn
{
public:
    explicit TDiagramTableColumn(TDiagramTable *AOwner) : FOwner(AOwner) {}
    TDiagramTableColumn(const TDiagramTableColumn &) = delete;
    TDiagramTableColumn &operator=(const TDiagramTableColumn &) = delete;

    TDiagramTable *Owner() const { return FOwner; }

    QString Name;
    // The type as shown in the box, such as NUMBER(10) or VARCHAR2(30 BYTE); may be empty.
    QString DataType;
    bool IsNullable = false;
    bool IsPrimaryKey = false;
    bool IsChecked = false;

private:
    TDiagramTable *FOwner = nullptr; // not owned
};

// One column pair of a foreign key; both point into the tables' column lists.
class TForeignKeyColumnRef
{
public:
    TForeignKeyColumnRef(TDiagramTableColumn *AFromColumn, TDiagramTableColumn *ARefColumn)
        : FromColumn(AFromColumn), RefColumn(ARefColumn)
    {
    }

    TDiagramTableColumn *FromColumn = nullptr; // not owned: a column of the owner table
    TDiagramTableColumn *RefColumn = nullptr;  // not owned: a column of the referenced table
};

// A foreign-key constraint, owned by its referencing table.
class TDiagramTableForeignKey
{
public:
    TDiagramTableForeignKey(TDiagramTable *AOwner, const QString &AConstraintName)
        : ConstraintName(AConstraintName), FOwner(AOwner)
    {
    }
    TDiagramTableForeignKey(const TDiagramTableForeignKey &) = delete;
    TDiagramTableForeignKey &operator=(const TDiagramTableForeignKey &) = delete;

    TDiagramTable *Owner() const { return FOwner; }

    QString ConstraintName;
    // The referenced table, possibly the owner itself; null until the first pair is added.
    TDiagramTable *RefTable = nullptr; // not owned
    // True once any "from" column is nullable; the connector is then drawn dashed.
    bool IsNullable = false;

    int ColumnCount() const { return int(FColumns.size()); }
    // Throws std::out_of_range for an index outside the list.
    TForeignKeyColumnRef *Column(int Index) const;
    const std::vector<std::unique_ptr<TForeignKeyColumnRef>> &Columns() const { return FColumns; }

private:
    friend class TDiagramTable;
    TDiagramTable *FOwner = nullptr; // not owned
    std::vector<std::unique_ptr<TForeignKeyColumnRef>> FColumns;
};

// One table box: the table's columns in dictionary order and the foreign keys it owns.
class TDiagramTable
{
public:
    TDiagramTable(TBrenvoDiagram *ADiagram, const QString &ASchemaName, const QString &ATableName)
        : SchemaName(ASchemaName), TableName(ATableName), FDiagram(ADiagram)
    {
    }
    TDiagramTable(const TDiagramTable &) = delete;
    TDiagramTable &operator=(const TDiagramTable &) = delete;

    TBrenvoDiagram *Diagram() const { return FDiagram; }

    QString SchemaName;
    QString TableName;
    // Top-left corner in diagram units (pixels at zoom 1.0).
    QPoint Pos;
    // The size last drawn; the drawer writes it back on every paint (0 before the first).
    int Width = 0;
    int Height = 0;
    // The alias the SELECT builder gave the table at its last build.
    QString ShortName;

    int ColumnCount() const { return int(FColumns.size()); }
    // Throws std::out_of_range for an index outside the list.
    TDiagramTableColumn *Column(int Index) const;
    const std::vector<std::unique_ptr<TDiagramTableColumn>> &Columns() const { return FColumns; }

    int ForeignKeyCount() const { return int(FForeignKeys.size()); }
    // Throws std::out_of_range for an index outside the list.
    TDiagramTableForeignKey *ForeignKey(int Index) const;
    const std::vector<std::unique_ptr<TDiagramTableForeignKey>> &ForeignKeys() const
    {
        return FForeignKeys;
    }

    // Appends an unchecked, not nullable, non-key column with an empty data type.
    TDiagramTableColumn *AddColumn(const QString &AName);
    // The first column of that name, ignoring letter case; null when none.
    TDiagramTableColumn *FindColumn(const QString &AName) const;
    int IndexOfColumn(const TDiagramTableColumn *AColumn) const;

    // Adds one column pair to the key of that constraint name (ignoring letter case), creating
    // the key on its first pair. A multi-column key is one call per pair, in pair order.
    TDiagramTableForeignKey *AddForeignKey(TDiagramTableColumn *FromColumn,
                                           TDiagramTableColumn *RefColumn,
                                           const QString &AConstraintName);
    // The key of that constraint name, ignoring letter case; null when none.
    TDiagramTableForeignKey *FindForeignKey(const QString &AConstraintName) const;

private:
    friend class TBrenvoDiagram;
    TBrenvoDiagram *FDiagram = nullptr; // not owned
    std::vector<std::unique_ptr<TDiagramTableColumn>> FColumns;
    std::vector<std::unique_ptr<TDiagramTableForeignKey>> FForeignKeys;
};

struct TDiagramOptions {
    bool ShowConstraintNames = true;
    bool ShowDataTypes = true;
};

// One ER diagram: plain data without knowledge of the database, the screen or the file. The
// table order is the drawing order (later over earlier), the reverse hit-test order, the order
// of the generated SELECT and the order in the file.
class TBrenvoDiagram
{
public:
    TBrenvoDiagram() = default;
    TBrenvoDiagram(const TBrenvoDiagram &) = delete;
    TBrenvoDiagram &operator=(const TBrenvoDiagram &) = delete;

    QString ConnectionDescription;
    // The login user of the window's connection; tables of other schemas show their schema.
    QString DefaultSchemaName;
    TDiagramOptions Options;

    int TableCount() const { return int(FTables.size()); }
    // Throws std::out_of_range for an index outside the list.
    TDiagramTable *Table(int Index) const;
    const std::vector<std::unique_ptr<TDiagramTable>> &Tables() const { return FTables; }

    // Appends a table at a random position (X 0..1499, Y 0..749) without looking for an
    // existing one of that name: callers ask FindTable first.
    TDiagramTable *AddTable(const QString &SchemaName, const QString &TableName);
    // The first table of that schema and name, ignoring letter case; null when none.
    TDiagramTable *FindTable(const QString &SchemaName, const QString &TableName) const;
    TDiagramTableColumn *FindTableColumn(const QString &SchemaName, const QString &TableName,
                                         const QString &ColumnName) const;
    int IndexOfTable(const TDiagramTable *ATable) const;
    // Moves the table to the end of the list: drawn last, hit first.
    void BringToFront(TDiagramTable *ATable);
    // Frees every key that references the table, then the table with its own keys.
    void RemoveTable(TDiagramTable *ATable);
    void Clear();
    void ClearForeignKeys();
    // Drops every column and key; tables and positions stay.
    void ClearTableColumns();

    bool IsShortNameInUse(const QString &AShortName) const;
    void ResetShortNames();

private:
    std::vector<std::unique_ptr<TDiagramTable>> FTables;
};
