#pragma once

// The diagram tests' database: the embedded DEMO schema with an Oracle manager logged in, and a
// diagram table filled with its columns as the dictionary lists them.

#include "../results/ResultsTestUtil.h"

#include "core/CharCase.h"
#include "diagram/DiagramModel.h"
#include "oracle/QueryFactory.h"

// A table of the diagram with the dictionary's columns of DEMO.Name (nullable as declared).
inline TDiagramTable *AddDictionaryTable(TResultsFixture &Db, TBrenvoDiagram &Diagram,
                                         const QString &Name)
{
    TDiagramTable *table = Diagram.AddTable(QStringLiteral("DEMO"), Name);
    auto columns = Db.Open(QStringLiteral("select column_name, nullable from all_tab_columns "
                                          "where owner = 'DEMO' and table_name = %1 "
                                          "order by column_id")
                               .arg(QuoteSQLLiteral(Name)));
    for (columns->First(); !columns->Eof(); columns->Next()) {
        TDiagramTableColumn *column = table->AddColumn(columns->Fields(0).AsString());
        column->IsNullable = columns->Fields(1).AsString() == QLatin1String("Y");
    }
    return table;
}

// Keyword letter case of generated SQL for the life of the object.
class TDiagramKeywordCase
{
public:
    explicit TDiagramKeywordCase(TCharCase Case)
    {
        SetCharCaseSettingReader(
            [Case](TCharCaseSetting Setting) { return Setting == ccsKeyWord ? Case : ccLower; });
    }
    ~TDiagramKeywordCase() { SetCharCaseSettingReader({}); }
};
