// Parses one long Oracle statement at 1x, 2x and 4x its size and prints the throughput, to show
// that lexing and parsing stay linear in the statement's length.

#include "engine/sql/Parser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// A query with a wide select list, joins, CASE, analytic calls, IN lists and a long WHERE;
// `parts` repeats every list, so the text grows in proportion.
QString BuildStatement(int parts)
{
    QStringList items;
    QStringList joins;
    QStringList conditions;
    for (int i = 0; i < parts; ++i) {
        items << QStringLiteral("nvl(t%1.amount, 0) * 1.5 + t%1.qty as a%1").arg(i)
              << QStringLiteral("case when t%1.kind = 'A' then 'alpha' when t%1.kind = 'B' then q'[be'ta]' "
                                "else upper(substr(t%1.name, 1, 10)) end k%1").arg(i)
              << QStringLiteral("sum(t%1.qty) over (partition by t%1.grp order by t%1.d rows between "
                                "unbounded preceding and current row) s%1").arg(i)
              << QStringLiteral("to_char(t%1.created, 'YYYY-MM-DD HH24:MI:SS') /* created */ c%1").arg(i);
        // joins nest one level each: keep their number below the parser's nesting limit
        if (i % 16 == 0) {
            joins << QStringLiteral("left outer join demo.detail t%1 on t%1.master_id = m.id and t%1.flag = :f%1").arg(i);
        }
        conditions << QStringLiteral("(t%1.status in ('OPEN', 'HOLD', 'WAIT') or t%1.due < sysdate - %1)").arg(i)
                   << QStringLiteral("t%1.name like 'X%%' escape '\\' -- line comment %1\n").arg(i);
    }
    return QStringLiteral("select /*+ ordered */ m.id, ") + items.join(QStringLiteral(",\n  ")) +
           QStringLiteral("\nfrom demo.master m\n") + joins.join(QLatin1Char('\n')) +
           QStringLiteral("\nwhere ") + conditions.join(QStringLiteral(" and ")) +
           QStringLiteral("\norder by m.id desc nulls last fetch first 100 rows only");
}

}  // namespace

template <class TFn> double MsPerRun(int runs, TFn fn)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        fn();
    }
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baseParts = 200;
    std::printf("%-5s %10s %6s %10s %10s %12s %10s\n", "size", "chars", "runs", "lex ms", "lex MB/s",
                "parse ms", "parse MB/s");
    for (int scale : {1, 2, 4}) {
        const QString sql = BuildStatement(baseParts * scale);
        const engine::TParseResult check = engine::ParseStatement(sql);
        if (!check.Ok()) {
            std::printf("parse failed: %s\n", qPrintable(check.Error->Text()));
            return 1;
        }
        // warm up: the first runs mostly measure the allocator fetching fresh pages
        for (int i = 0; i < 3; ++i) {
            engine::ParseStatement(sql);
        }
        const int runs = std::max(5, 40 / scale);
        bool ok = true;
        const double lexMs = MsPerRun(runs, [&] { ok = ok && !engine::LexSql(sql).Error; });
        const double parseMs = MsPerRun(runs, [&] { ok = ok && engine::ParseStatement(sql).Ok(); });
        if (!ok) {
            return 1;
        }
        // MB of statement text (one byte per character: the text is ASCII)
        const double mb = double(sql.size()) / (1024.0 * 1024.0);
        std::printf("%-5s %10lld %6d %10.2f %10.1f %12.2f %10.1f\n",
                    qPrintable(QStringLiteral("%1x").arg(scale)), static_cast<long long>(sql.size()),
                    runs, lexMs, mb / (lexMs / 1000.0), parseMs, mb / (parseMs / 1000.0));
    }
    return 0;
}
