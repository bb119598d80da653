#pragma once

#include <QStringList>

class TBrenvoDiagram;
class TDiagramTable;

// Turns a diagram into one SELECT: the checked columns (all columns when none is checked), the
// first table as the FROM source and each later table joined by the foreign keys between it and
// the tables before it. Table aliases are left in the tables' ShortName until the next build.
class TDiagramSqlBuilder
{
public:
    explicit TDiagramSqlBuilder(TBrenvoDiagram *ADiagram) : FDiagram(ADiagram) {}

    // Appends the statement's lines to AQuery; an empty diagram appends nothing. Names that
    // cannot be written in SQL (a double quote in an edited file) raise EOracleNameError.
    void BuildSelectQuery(QStringList &AQuery);

private:
    void AssignShortNames();
    QString JoinCondition(int TableIndex) const;

    TBrenvoDiagram *FDiagram = nullptr; // not owned
};
