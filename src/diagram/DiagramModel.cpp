/*
 * Keeps the diagram's tables, and in each table its columns and foreign keys, as heap objects
 * owned by vectors. The raw pointers handed out stay valid while a list grows or is reordered, and
 * end when the item is removed. Keys only point to tables and columns, so the removing methods
 * drop the affected keys first. Lookups by name ignore case and return the first match, or null.
 */
#include "diagram/DiagramModel.h"

#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>

namespace
{

// Indexes are zero-based, so asking for item 3 in a list of three throws with "item 3 of 3".
template <typename T> T *ItemAt(const std::vector<std::unique_ptr<T>> &List, int Index)
{
    if (Index < 0 || Index >= int(List.size())) {
        throw std::out_of_range(QStringLiteral("Argument out of range: item %1 of %2")
                                    .arg(Index)
                                    .arg(List.size())
                                    .toStdString());
    }
    return List[size_t(Index)].get();
}

// Compares addresses, not names; a null pointer or an item of another list gives -1.
template <typename T> int IndexOfItem(const std::vector<std::unique_ptr<T>> &List, const T *Item)
{
    for (size_t i = 0; i < List.size(); ++i) {
        if (List[i].get() == Item) {
            return int(i);
        }
    }
    return -1;
}

bool SameText(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

TForeignKeyColumnRef *TDiagramTableForeignKey::Column(int Index) const
{
    return ItemAt(FColumns, Index);
}

TDiagramTableColumn *TDiagramTable::Column(int Index) const
{
    return ItemAt(FColumns, Index);
}

TDiagramTableForeignKey *TDiagramTable::ForeignKey(int Index) const
{
    return ItemAt(FForeignKeys, Index);
}

TDiagramTableColumn *TDiagramTable::AddColumn(const QString &AName)
{
    auto column = std::make_unique<TDiagramTableColumn>(this);
    column->Name = AName;
    FColumns.push_back(std::move(column));
    // Taken from the list because the local pointer is empty after the move.
    return FColumns.back().get();
}

TDiagramTableColumn *TDiagramTable::FindColumn(const QString &AName) const
{
    for (const auto &column : FColumns) {
        if (SameText(column->Name, AName)) {
            return column.get();
        }
    }
    return nullptr;
}

int TDiagramTable::IndexOfColumn(const TDiagramTableColumn *AColumn) const
{
    return IndexOfItem(FColumns, AColumn);
}

// Adds one column pair, not necessarily a new key: a constraint name this table already has, in
// whatever case, gets the pair appended. Both columns must be non-null.
TDiagramTableForeignKey *TDiagramTable::AddForeignKey(TDiagramTableColumn *FromColumn,
                                                      TDiagramTableColumn *RefColumn,
                                                      const QString &AConstraintName)
{
    TDiagramTableForeignKey *key = FindForeignKey(AConstraintName);
    if (!key) {
        FForeignKeys.push_back(std::make_unique<TDiagramTableForeignKey>(this, AConstraintName));
        key = FForeignKeys.back().get();
    }
    // Set again with every pair, so all pairs of one constraint have to refer to the same table.
    key->RefTable = RefColumn->Owner();
    key->FColumns.push_back(std::make_unique<TForeignKeyColumnRef>(FromColumn, RefColumn));
    // One nullable column is enough to make the whole key nullable, and a later pair that is not
    // nullable does not undo it.
    if (FromColumn->IsNullable) {
        key->IsNullable = true;
    }
    return key;
}

TDiagramTableForeignKey *TDiagramTable::FindForeignKey(const QString &AConstraintName) const
{
    for (const auto &key : FForeignKeys) {
        if (SameText(key->ConstraintName, AConstraintName)) {
            return key.get();
        }
    }
    return nullptr;
}

TDiagramTable *TBrenvoDiagram::Table(int Index) const
{
    return ItemAt(FTables, Index);
}

TDiagramTable *TBrenvoDiagram::AddTable(const QString &SchemaName, const QString &TableName)
{
    auto table = std::make_unique<TDiagramTable>(this, SchemaName, TableName);
    QRandomGenerator *random = QRandomGenerator::global();
    // A provisional place, x from 0 to 1499 and y from 0 to 749, until the caller sets another.
    table->Pos = QPoint(int(random->bounded(1500)), int(random->bounded(750)));
    FTables.push_back(std::move(table));
    return FTables.back().get();
}

TDiagramTable *TBrenvoDiagram::FindTable(const QString &SchemaName, const QString &TableName) const
{
    for (const auto &table : FTables) {
        if (SameText(table->SchemaName, SchemaName) && SameText(table->TableName, TableName)) {
            return table.get();
        }
    }
    return nullptr;
}

TDiagramTableColumn *TBrenvoDiagram::FindTableColumn(const QString &SchemaName,
                                                     const QString &TableName,
                                                     const QString &ColumnName) const
{
    TDiagramTable *table = FindTable(SchemaName, TableName);
    return table ? table->FindColumn(ColumnName) : nullptr;
}

int TBrenvoDiagram::IndexOfTable(const TDiagramTable *ATable) const
{
    return IndexOfItem(FTables, ATable);
}

void TBrenvoDiagram::BringToFront(TDiagramTable *ATable)
{
    const int index = IndexOfTable(ATable);
    if (index < 0) {
        return;
    }
    auto it = FTables.begin() + index;
    // The front is the end of the list. With A, B, C, D and B chosen, the result is A, C, D, B:
    // the others keep their order and no table is destroyed.
    std::rotate(it, it + 1, FTables.end());
}

void TBrenvoDiagram::RemoveTable(TDiagramTable *ATable)
{
    const int index = IndexOfTable(ATable);
    for (const auto &table : FTables) {
        // Done while ATable still exists, so no key is left pointing to a deleted table. The
        // table's own keys go with it, and the caller's pointer is dead after the erase below.
        std::erase_if(table->FForeignKeys,
                      [ATable](const auto &key) { return key->RefTable == ATable; });
    }
    if (index >= 0) {
        FTables.erase(FTables.begin() + index);
    }
}

void TBrenvoDiagram::Clear()
{
    ClearForeignKeys();
    FTables.clear();
}

void TBrenvoDiagram::ClearForeignKeys()
{
    for (const auto &table : FTables) {
        table->FForeignKeys.clear();
    }
}

void TBrenvoDiagram::ClearTableColumns()
{
    // Keys refer to columns on both ends, so they have to go before the columns are freed.
    ClearForeignKeys();
    for (const auto &table : FTables) {
        table->FColumns.clear();
    }
}

bool TBrenvoDiagram::IsShortNameInUse(const QString &AShortName) const
{
    // Ignores case. An empty name counts as in use as soon as one table has an empty ShortName, as
    // all do after ResetShortNames.
    return std::any_of(FTables.begin(), FTables.end(), [&AShortName](const auto &table) {
        return SameText(table->ShortName, AShortName);
    });
}

void TBrenvoDiagram::ResetShortNames()
{
    for (const auto &table : FTables) {
        table->ShortName.clear();
    }
}
