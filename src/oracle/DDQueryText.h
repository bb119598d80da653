#pragma once

// Writes the text of a dictionary query in the house layout: "select " with the optimizer hint,
// one select item a line (the first indented by two blanks, the others after " ,"), "from" and
// the views one a line, "where" and then "  and" conditions, "order by" items one a line.

#include "oracle/QueryFactory.h"

class TDDQueryText
{
public:
    TDDQueryText(TSQLLines &ASQL, TOracleFactoryQuery &AQuery)
        : SQL(ASQL)
        , Q(AQuery)
        , Hint(TOracleFactoryQuery::GetOptimizerHint())
    {
    }

    // The prefixed view: V("_tables at") gives "ALL_tables at" or "DBA_tables at".
    QString V(const QString &Rest) const { return Q.OraViewPrefix() + Rest; }

    // "select " + hint (+ Suffix), then the items.
    void Select(const QStringList &Items, const QString &Suffix = QString())
    {
        SQL.Add(QStringLiteral("select ") + Hint + Suffix);
        List(Items);
    }
    // "select" without the hint, as the second part of a union.
    void SelectNoHint(const QStringList &Items)
    {
        SQL.Add(QStringLiteral("select"));
        List(Items);
    }
    void From(const QStringList &Views)
    {
        SQL.Add(QStringLiteral("from"));
        List(Views);
    }
    // "from " and the view on one line.
    void FromLine(const QString &View) { SQL.Add(QStringLiteral("from ") + View); }
    // A condition: "where " for the first, "  and " for the others.
    void Cond(const QString &Condition)
    {
        SQL.Add((FWhere ? QStringLiteral("  and ") : QStringLiteral("where ")) + Condition);
        FWhere = true;
    }
    // Column = bind variable.
    void CondBind(const QString &Column, const QString &BindName, const QString &Value)
    {
        Cond(Column + QStringLiteral(" = "));
        SQL.AddBind(BindName.startsWith(QLatin1Char(':')) ? BindName : QLatin1Char(':') + BindName,
                    Value);
    }
    // Column = 'value' with the quotes of the value doubled.
    void CondLiteral(const QString &Column, const QString &Value)
    {
        Cond(Column + QStringLiteral(" = ") + QuoteSQLLiteral(Value));
    }
    void Line(const QString &Text) { SQL.Add(Text); }
    void ResetWhere() { FWhere = false; }
    void MarkWhere() { FWhere = true; }
    void OrderBy(const QStringList &Items)
    {
        SQL.Add(QStringLiteral("order by"));
        List(Items);
    }
    // From 10.0: leaves out what lies in the recycle bin. Name and Owner are the row's columns;
    // Closing is the last line.
    void RecycleBinTest(const QString &Name, const QString &Owner, const QString &Closing)
    {
        const QString r = Q.OraViewPrefix().toLower().replace(QStringLiteral("all"),
                                                              QStringLiteral("user"));
        SQL.Add(QStringLiteral("  and not exists (select 1"));
        SQL.Add(QStringLiteral("                  from ") + r + QStringLiteral("_recyclebin r"));
        SQL.Add(QStringLiteral("                  where r.object_name = ") + Name);
        if (r == QLatin1String("dba")) {
            SQL.Add(QStringLiteral("                    and r.owner = ") + Owner);
        }
        SQL.Add(Closing);
    }

    TSQLLines &SQL;
    TOracleFactoryQuery &Q;

private:
    void List(const QStringList &Items)
    {
        for (int i = 0; i < Items.size(); ++i) {
            SQL.Add((i == 0 ? QStringLiteral("  ") : QStringLiteral(" ,")) + Items[i]);
        }
    }

    QString Hint;
    bool FWhere = false;
};
