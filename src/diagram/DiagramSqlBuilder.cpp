#include "diagram/DiagramSqlBuilder.h"

#include "core/CharCase.h"
#include "diagram/DiagramModel.h"
#include "engine/sql/Lexer.h"
#include "oracle/QueryFactory.h"

namespace
{

// A reserved word cannot stand as an alias without quotes, so it counts as taken.
bool ShortNameTaken(const TBrenvoDiagram &Diagram, const QString &Candidate)
{
    return Diagram.IsShortNameInUse(Candidate) || engine::IsReservedWord(Candidate.toUpper());
}

QString FreeShortName(const TBrenvoDiagram &Diagram, const QString &TableName)
{
    // A table without a name (only from an edited file) is named after the word "table".
    const QString name = TableName.isEmpty() ? QStringLiteral("T") : TableName;
    QStringList candidates{name.left(1)};
    if (name.size() > 1) {
        candidates << name.left(1) + name.right(1);
    }
    if (name.size() > 2) {
        candidates << name.left(2) + name.right(1);
    }
    for (const QString &candidate : candidates) {
        if (!ShortNameTaken(Diagram, candidate)) {
            return candidate;
        }
    }
    for (int number = 0;; ++number) {
        const QString candidate = name.left(1) + QString::number(number);
        if (!ShortNameTaken(Diagram, candidate)) {
            return candidate;
        }
    }
}

QString Alias(const TDiagramTable *Table)
{
    return QuoteOracleNameIfNeeded(Table->ShortName);
}

QString QualifiedName(const TDiagramTable *Table)
{
    const QString name = QuoteOracleNameIfNeeded(Table->TableName);
    return Table->SchemaName.isEmpty()
               ? name
               : QuoteOracleNameIfNeeded(Table->SchemaName) + QLatin1Char('.') + name;
}

QString PairCondition(const TDiagramTableForeignKey *Key, const TForeignKeyColumnRef *Pair)
{
    return Alias(Key->Owner()) + QLatin1Char('.') +
           QuoteOracleNameIfNeeded(Pair->FromColumn->Name) + QStringLiteral(" = ") +
           Alias(Key->RefTable) + QLatin1Char('.') + QuoteOracleNameIfNeeded(Pair->RefColumn->Name);
}

} // namespace

void TDiagramSqlBuilder::AssignShortNames()
{
    FDiagram->ResetShortNames();
    for (const auto &table : FDiagram->Tables()) {
        table->ShortName = FreeShortName(*FDiagram, table->TableName);
    }
}

// The keys between the table at TableIndex and the tables before it: its own keys first, then
// the earlier tables' keys that reference it, each key's pairs in order. A key to a later table
// serves on that table's line, and a key of a table to itself joins nothing.
QString TDiagramSqlBuilder::JoinCondition(int TableIndex) const
{
    const TDiagramTable *table = FDiagram->Table(TableIndex);
    auto isEarlier = [this, TableIndex](const TDiagramTable *Other) {
        const int index = FDiagram->IndexOfTable(Other);
        return index >= 0 && index < TableIndex;
    };
    QStringList conditions;
    for (const auto &key : table->ForeignKeys()) {
        if (isEarlier(key->RefTable)) {
            for (const auto &pair : key->Columns()) {
                conditions << PairCondition(key.get(), pair.get());
            }
        }
    }
    for (int i = 0; i < TableIndex; ++i) {
        for (const auto &key : FDiagram->Table(i)->ForeignKeys()) {
            if (key->RefTable == table) {
                for (const auto &pair : key->Columns()) {
                    conditions << PairCondition(key.get(), pair.get());
                }
            }
        }
    }
    return conditions.join(ApplyKeywordCase(QStringLiteral(" and ")));
}

void TDiagramSqlBuilder::BuildSelectQuery(QStringList &AQuery)
{
    if (FDiagram->TableCount() == 0) {
        return;
    }
    AssignShortNames();
    QStringList lines{ApplyKeywordCase(QStringLiteral("select"))};
    for (const auto &table : FDiagram->Tables()) {
        for (const auto &column : table->Columns()) {
            if (column->IsChecked) {
                lines << (lines.size() == 1 ? QStringLiteral("  ") : QStringLiteral(" ,")) +
                             Alias(table.get()) + QLatin1Char('.') +
                             QuoteOracleNameIfNeeded(column->Name);
            }
        }
    }
    if (lines.size() == 1) {
        lines << QStringLiteral("  *");
    }
    for (int i = 0; i < FDiagram->TableCount(); ++i) {
        const TDiagramTable *table = FDiagram->Table(i);
        const QString source = QualifiedName(table) + QLatin1Char(' ') + Alias(table);
        if (i == 0) {
            lines << ApplyKeywordCase(QStringLiteral("from ")) + source;
            continue;
        }
        const QString condition = JoinCondition(i);
        if (condition.isEmpty()) {
            lines << ApplyKeywordCase(QStringLiteral("cross join ")) + source;
        } else {
            lines << ApplyKeywordCase(QStringLiteral("left join ")) + source +
                         ApplyKeywordCase(QStringLiteral(" on ")) + condition;
        }
    }
    AQuery << lines;
}
