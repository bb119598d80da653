#pragma once

#include <QStringList>

class TBrenvoDiagram;
class TDiagramTable;

// Turns a diagram into one SELECT: the checked columns (all columns when none is checked), the
// first table as the FROM source and every further table left-joined on its foreign keys to the
// tables joined before it (or on the key of a joined table that references it). Table aliases
// are left in the tables' ShortName until the next build.
class TDiagramSqlBuilder
{
public:
    explicit TDiagramSqlBuilder(TBrenvoDiagram *ADiagram) : FDiagram(ADiagram) {}

    // Appends the statement's lines to AQuery; an empty diagram appends nothing. Names that
    // cannot be written in SQL (a double quote in an edited file) raise EOracleNameError.
    void BuildSelectQuery(QStringList &AQuery);

private:
    // A table of the FROM clause with its join conditions (none for the first table and for a
    // table no key relates to the tables before it).
    struct TJoin {
        const TDiagramTable *Table = nullptr;
        QStringList Conditions;
    };

    void AssignShortNames();
    // The tables in the order they are joined.
    QList<TJoin> JoinOrder() const;

    TBrenvoDiagram *FDiagram = nullptr; // not owned
};
