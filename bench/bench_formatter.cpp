// Formatting speed: a text of mixed SQL statements and PL/SQL units at 1,000, 15,000 and
// 100,000 lines, formatted in one run each, so that linear growth shows.
#include "language/FormatSQLMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <ctime>

namespace
{

// 25 lines: a query, DML and a procedure; %1 makes names unique.
QString BenchFormatterUnit(int n)
{
    return QStringLiteral(
               "select o.order_id, o.customer_id, sum(l.qty * l.price) as total\n"
               "  from orders o join order_lines l on l.order_id = o.order_id\n"
               " where o.status = 'OPEN' and o.created_at between sysdate - 30 and sysdate\n"
               "   and o.customer_id in (select c.id from customers c where c.vip = 'Y')\n"
               " group by o.order_id, o.customer_id\n"
               " order by total desc;\n"
               "update orders set status = 'DONE', changed_at = sysdate where order_id = %1;\n"
               "insert into order_log (id, text) values (%1, 'closed ' || user);\n"
               "create or replace procedure process_%1 (p_id in number, p_name in out varchar2) is\n"
               "  v_total number(12, 2) := 0;\n"
               "  v_count pls_integer;\n"
               "begin\n"
               "  for r in (select qty, price from order_lines where order_id = p_id) loop\n"
               "    v_total := v_total + r.qty * r.price / 100;\n"
               "  end loop;\n"
               "  if v_total > 1000 then\n"
               "    update orders set total = v_total where order_id = p_id;\n"
               "  else\n"
               "    log_small(p_order => p_id, p_text => 'small order ' || p_name);\n"
               "  end if;\n"
               "  p_name := upper(p_name);\n"
               "exception\n"
               "  when no_data_found then null;\n"
               "end process_%1;\n"
               "/\n")
        .arg(n);
}

QString BenchFormatterText(int lines)
{
    QString text;
    for (int n = 0; n * 25 < lines; ++n) {
        text += BenchFormatterUnit(n);
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TFormatSQLManager manager;
    manager.UseOwnSettings = true;
    // CPU time beside wall time: on a shared machine the wall time also counts other processes.
    std::printf("%-10s %12s %12s %12s %14s\n", "lines", "ms", "ms/1k lines", "cpu ms",
                "output chars");
    // The last size runs twice: the first run of a size also pays for fresh memory pages.
    for (const int lines : {1000, 15000, 100000, 100000}) {
        const QString text = BenchFormatterText(lines);
        QElapsedTimer timer;
        const std::clock_t cpuStart = std::clock();
        timer.start();
        manager.SetSQL(text);
        manager.FormatSQL();
        const qint64 ms = timer.elapsed();
        const double cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
        const QString result = manager.SQL();
        std::printf("%-10d %12lld %12.2f %12.0f %14lld%s\n", lines, static_cast<long long>(ms),
                    double(ms) * 1000.0 / lines, cpuMs, static_cast<long long>(result.size()),
                    result == text ? "  (unchanged!)" : "");
    }
    return 0;
}
