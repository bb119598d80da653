// Throughput of the language services: the tokenizer and the statement-context parser over a
// 10 MB PL/SQL text, and the outline of a 20,000-line package body, each at 1, 2 and 4 times the
// input so that linear growth shows.
#include "language/PLSQLAnalyzer.h"
#include "language/PLSQLParser.h"
#include "language/SQLContextParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace
{

// One package body member; %1 makes names unique.
QString BenchMember(int n)
{
    return QStringLiteral(
               "  -- Bestellung %1: Prüfung der Positionen\n"
               "  PROCEDURE process_%1 (p_id IN NUMBER, p_name IN OUT NOCOPY VARCHAR2) IS\n"
               "    v_total NUMBER(12, 2) := 0;\n"
               "    CURSOR c_lines IS SELECT l.qty, l.price FROM order_lines l WHERE l.id = p_id;\n"
               "  BEGIN\n"
               "    FOR r IN c_lines LOOP\n"
               "      v_total := v_total + r.qty * r.price * 1e-2;\n"
               "    END LOOP;\n"
               "    IF v_total > 1000 THEN\n"
               "      UPDATE orders SET total = v_total, note = q'[big; 'order']' WHERE id = "
               "p_id;\n"
               "    ELSE\n"
               "      INSERT INTO order_log (id, text) VALUES (p_id, 'small order ' || p_name);\n"
               "    END IF;\n"
               "    /* keep the name */ p_name := UPPER(p_name);\n"
               "  EXCEPTION\n"
               "    WHEN NO_DATA_FOUND THEN NULL;\n"
               "  END process_%1;\n\n")
        .arg(n);
}

QString BenchPackageBody(int minLines, int minUtf8Bytes)
{
    QString text = QStringLiteral("CREATE OR REPLACE PACKAGE BODY shop.bench_pkg AS\n"
                                  "  g_count NUMBER := 0;\n\n");
    int n = 0;
    int lines = 3;
    qsizetype bytes = 0;
    while (lines < minLines || bytes < minUtf8Bytes) {
        const QString member = BenchMember(n++);
        text += member;
        lines += 18;
        bytes += member.toUtf8().size();
    }
    text += QStringLiteral("END bench_pkg;\n/\n");
    return text;
}

template <typename TFunc> double BestMs(TFunc &&run, int rounds = 3)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

long long BenchTokenize(TGenericParser &parser, const QString &text)
{
    parser.StartParser(text);
    long long count = 0;
    while (parser.Next() != ttNull) {
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString base = BenchPackageBody(0, 10 * 1000 * 1000);
    const double baseMB = double(base.toUtf8().size()) / 1e6;

    std::printf("input: %.1f MB of UTF-8 PL/SQL, %lld UTF-16 units\n", baseMB,
                static_cast<long long>(base.size()));
    for (int scale : {1, 2, 4}) {
        const QString text = base.repeated(scale);
        const double mb = baseMB * scale;
        long long tokens = 0;
        TPLSQLParser tokenizer;
        const double tokMs = BestMs([&] { tokens = BenchTokenize(tokenizer, text); });
        TSQLContextParser context;
        const double ctxMs = BestMs([&] { BenchTokenize(context, text); });
        std::printf("%dx  %6.1f MB  %9lld tokens  tokenizer %8.1f ms %7.1f MB/s   context parser "
                    "%8.1f ms %7.1f MB/s\n",
                    scale, mb, tokens, tokMs, mb / (tokMs / 1000.0), ctxMs, mb / (ctxMs / 1000.0));
    }

    for (int scale : {1, 2, 4}) {
        const QString body = BenchPackageBody(20000 * scale, 0);
        const int lines = int(body.count(QLatin1Char('\n')));
        TPLSQLAnalyzer analyzer;
        int items = 0;
        const double ms = BestMs([&] {
            analyzer.ParseSource(body);
            items = analyzer.ItemCount() ? analyzer.Items(0)->ItemCount() : 0;
        });
        std::printf("%dx  outline of %6d lines (%d members)  %7.1f ms\n", scale, lines, items, ms);
    }
    return 0;
}
