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

// The pairs of the keys as "alias.column = alias.column" conditions, keys and pairs in order.
QStringList KeyConditions(const QList<const TDiagramTableForeignKey *> &Keys)
{
    QStringList conditions;
    for (const TDiagramTableForeignKey *key : Keys) {
        for (const auto &pair : key->Columns()) {
            conditions << PairCondition(key, pair.get());
        }
    }
    return conditions;
}

// A key that joins two different tables of the diagram. A key of a table to itself filters the
// table against itself, and a key to a table the diagram does not hold names nothing a join can
// reach: neither ever serves as a join condition.
bool JoinsTables(const TBrenvoDiagram &Diagram, const TDiagramTableForeignKey *Key)
{
    return Key->RefTable != nullptr && Key->RefTable != Key->Owner() &&
           Diagram.IndexOfTable(Key->RefTable) >= 0 && !Key->Columns().empty();
}

} // namespace

void TDiagramSqlBuilder::AssignShortNames()
{
    FDiagram->ResetShortNames();
    for (const auto &table : FDiagram->Tables()) {
        table->ShortName = FreeShortName(*FDiagram, table->TableName);
    }
}

QList<TDiagramSqlBuilder::TJoin> TDiagramSqlBuilder::JoinOrder() const
{
    // The first table is the FROM source. Each further table is joined on its own keys to the
    // tables already joined (all of them, ANDed); a table that owns none gets the key of the
    // first joined table that references it. A condition may only name tables joined before,
    // so a table that no key relates to them waits until a table it is related to has been
    // joined: the tables keep the diagram's order otherwise, and only tables that no key relates
    // at all are crossed.
    QList<TJoin> joins;
    QList<const TDiagramTable *> waiting;
    for (const auto &table : FDiagram->Tables()) {
        waiting << table.get();
    }
    QList<const TDiagramTable *> joined;
    auto isJoined = [&joined](const TDiagramTable *Table) { return joined.contains(Table); };
    while (!waiting.isEmpty()) {
        const TDiagramTable *next = nullptr;
        QList<const TDiagramTableForeignKey *> keys;
        for (const TDiagramTable *candidate : std::as_const(waiting)) {
            keys.clear();
            for (const auto &key : candidate->ForeignKeys()) {
                if (JoinsTables(*FDiagram, key.get()) && isJoined(key->RefTable)) {
                    keys << key.get();
                }
            }
            if (keys.isEmpty()) {
                // The key of the first joined table that references this one.
                for (const TDiagramTable *earlier : std::as_const(joined)) {
                    for (const auto &key : earlier->ForeignKeys()) {
                        if (JoinsTables(*FDiagram, key.get()) && key->RefTable == candidate) {
                            keys << key.get();
                            break;
                        }
                    }
                    if (!keys.isEmpty()) {
                        break;
                    }
                }
            }
            if (!keys.isEmpty() || joined.isEmpty()) {
                next = candidate;
                break;
            }
        }
        if (next == nullptr) {
            // Nothing left is related to the joined tables.
            next = waiting.constFirst();
        }
        waiting.removeOne(next);
        joined << next;
        joins << TJoin{next, KeyConditions(keys)};
    }
    return joins;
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
    const QList<TJoin> joins = JoinOrder();
    for (qsizetype i = 0; i < joins.size(); ++i) {
        const TJoin &join = joins.at(i);
        const QString source = QualifiedName(join.Table) + QLatin1Char(' ') + Alias(join.Table);
        if (i == 0) {
            lines << ApplyKeywordCase(QStringLiteral("from ")) + source;
        } else if (join.Conditions.isEmpty()) {
            lines << ApplyKeywordCase(QStringLiteral("cross join ")) + source;
        } else {
            lines << ApplyKeywordCase(QStringLiteral("left join ")) + source +
                         ApplyKeywordCase(QStringLiteral(" on ")) +
                         join.Conditions.join(ApplyKeywordCase(QStringLiteral(" and ")));
        }
    }
    AQuery << lines;
}
