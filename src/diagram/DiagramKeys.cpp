/*
 * Rebuilds the keys of a diagram from dictionary queries. Table names are grouped by schema, each
 * group is queried in batches, and every result row is matched by name against the diagram and
 * added as one column pair. The tables and columns must therefore be in the diagram beforehand.
 */
#include "diagram/DiagramKeys.h"

#include "diagram/DiagramModel.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OracleManager.h"

#include <QStringList>

#include <memory>

namespace
{

QString KeyField(TBrenvoDataset &Data, const char *Name)
{
    return Data.FieldByName(QString::fromLatin1(Name)).AsString();
}

// A key over several columns arrives as several rows; AddForeignKey joins them by constraint name,
// in row order.
void AddKeysOfRows(TBrenvoDataset &Data, TBrenvoDiagram &Diagram)
{
    for (Data.First(); !Data.Eof(); Data.Next()) {
        TDiagramTable *owner =
            Diagram.FindTable(KeyField(Data, "TABLE_OWNER"), KeyField(Data, "TABLE_NAME"));
        TDiagramTable *referenced =
            Diagram.FindTable(KeyField(Data, "REF_TABLE_OWNER"), KeyField(Data, "REF_TABLE_NAME"));
        if (!owner || !referenced) {
            continue;
        }
        TDiagramTableColumn *from = owner->FindColumn(KeyField(Data, "COLUMN_NAME"));
        TDiagramTableColumn *to = referenced->FindColumn(KeyField(Data, "REF_COLUMN_NAME"));
        if (from && to) {
            owner->AddForeignKey(from, to, KeyField(Data, "CONSTRAINT_NAME"));
        }
    }
}

} // namespace

void LoadDiagramForeignKeys(TConnID ConnID, TBrenvoDiagram &Diagram)
{
    // Must come first: AddForeignKey would otherwise append the pairs again to keys of the same
    // name.
    Diagram.ClearForeignKeys();
    // Schemas in the order they first appear, ignoring case, each with its tables' names.
    QStringList schemas;
    // Runs parallel to schemas: names[i] holds the tables of schemas[i], so both lists grow
    // together.
    QList<QStringList> names;
    for (const auto &table : Diagram.Tables()) {
        qsizetype index = 0;
        while (index < schemas.size() &&
               schemas[index].compare(table->SchemaName, Qt::CaseInsensitive) != 0) {
            ++index;
        }
        if (index == schemas.size()) {
            schemas << table->SchemaName;
            names << QStringList();
        }
        names[index] << table->TableName;
    }
    TOracleManager *manager = TOracleManager::Instance();
    for (qsizetype s = 0; s < schemas.size(); ++s) {
        const QStringList &tables = names[s];
        // With 2500 tables the batches start at 0, 1000 and 2000, and mid() cuts the last one to
        // the 500 names left.
        for (qsizetype first = 0; first < tables.size(); first += DiagramKeyNamesPerQuery) {
            TSQLLines sql;
            OracleQueryFactory().BuildQuery(ConnID, schemas[s], QString(),
                                            TDDQueryForeignKeyColumnsPerSchema::Class(), sql,
                                            tables.mid(first, DiagramKeyNamesPerQuery));
            // Owned by the loop body, so each dataset is freed before the next query is opened.
            std::unique_ptr<TBrenvoDataset> data(manager->OpenQuery(ConnID, nullptr, sql));
            AddKeysOfRows(*data, Diagram);
        }
    }
}
