// The line diff, the diff window and the source search.
// 1. The diff of two 100,000-line PL/SQL-like texts that differ in 1,000 changed lines, and of two
//    unrelated 100,000-line texts (their own statements, sharing only the usual BEGIN, END;,
//    blank and NULL; lines), best of the runs; then the peak memory the changed-lines diff adds
//    at 25,000 to 200,000 lines, per line of input (it must stay flat: memory linear).
// 2. The diff window ("Compare sources") made and shown on the 100,000-line pair with its 1,000
//    changed lines: from its construction until it is exposed and the events are processed.
// 3. The "Search sources" page of the script exporter on a schema of 1,000,000 stored source
//    lines (1,000 procedures of 1,000 lines, one in a hundred lines a hit) and 500 views: the
//    search from the click to the filled tree (the regular expression over the stored sources,
//    the plain text over the view texts), then the lines of the first 100 hits read.
// Goals: changed-lines diff < 100 ms, unrelated diff < 1 s, memory linear, window shown < 1 s,
// search < 2 s.
// `bench_line_diff [runs]`

#include "BenchMemory.h"

#include "core/ConfigManager.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "scripting/DiffViewer.h"
#include "scripting/LineDiff.h"
#include "scripting/ScriptExporterSearch.h"
#include "scripting/ScriptExporterWindow.h"
#include "scripting/ScriptGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace
{

const char *const Boilerplate[] = {"BEGIN", "END;", "", "  NULL;", "  RETURN;", "END IF;"};

// A statement of its own, or (one line in six) a line every PL/SQL text has.
QString CodeLine(QRandomGenerator &Random, const QString &Prefix)
{
    if (Random.bounded(6) == 0) {
        return QString::fromLatin1(Boilerplate[Random.bounded(6)]);
    }
    return QStringLiteral("  %1_%2 := %1_%3 + %4;")
        .arg(Prefix)
        .arg(Random.bounded(50000))
        .arg(Random.bounded(50000))
        .arg(Random.bounded(1000));
}

QStringList CodeText(quint32 Seed, int Lines, const QString &Prefix)
{
    QRandomGenerator random(Seed);
    QStringList text;
    text.reserve(Lines);
    for (int i = 0; i < Lines; ++i) {
        text << CodeLine(random, Prefix);
    }
    return text;
}

QStringList Changed(QStringList Text, int Changes)
{
    QRandomGenerator random(99);
    for (int c = 0; c < Changes; ++c) {
        const int at = random.bounded(int(Text.size()));
        Text[at] = QStringLiteral("  changed_%1 := %2;").arg(c).arg(at);
    }
    return Text;
}

double BestDiffMs(const QStringList &A, const QStringList &B, int Runs, int *Records)
{
    double best = 1e18;
    for (int r = 0; r < Runs; ++r) {
        TLineDiff diff;
        QElapsedTimer clock;
        clock.start();
        diff.Execute(A, B);
        best = std::min(best, clock.nsecsElapsed() / 1e6);
        *Records = diff.Count();
    }
    return best;
}

int Paired(const QStringList &A, const QStringList &B)
{
    TLineDiff diff;
    diff.Execute(A, B);
    return int(std::count_if(diff.Compares().begin(), diff.Compares().end(),
                             [](const TCompareRec &r) { return r.Kind == ckNone; }));
}

void BuildSourceSchema(const QString &Path, int Units, int LinesPerUnit, int Views)
{
    auto database = engine::TDatabase::OpenFile(Path);
    auto demo = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
    const auto run = [&demo](const QString &SQL) { demo->Prepare(SQL)->Execute(); };
    QRandomGenerator random(7);
    for (int u = 0; u < Units; ++u) {
        QString text =
            QStringLiteral("CREATE PROCEDURE SRC_P%1 IS\n  v NUMBER := 0;\nBEGIN\n").arg(u);
        for (int l = 3; l < LinesPerUnit - 1; ++l) {
            if (l % 100 == 50) {
                text += QStringLiteral("  v := v + %1; -- needle_%2 here\n").arg(l).arg(u);
            } else {
                text += QStringLiteral("  v := v + %1;\n").arg(random.bounded(1000));
            }
        }
        text += QStringLiteral("END;");
        run(text);
    }
    for (int v = 0; v < Views; ++v) {
        run(QStringLiteral("CREATE VIEW SRC_V%1 AS\nSELECT 'needle_%1' AS n,\n       %1 AS id\n"
                           "FROM dual")
                .arg(v));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    // 1. The diffs.
    const QStringList base = CodeText(1, 100000, QStringLiteral("v"));
    const QStringList changed = Changed(base, 1000);
    const QStringList unrelated = CodeText(2, 100000, QStringLiteral("w"));
    int records = 0;
    const double changedMs = BestDiffMs(base, changed, runs, &records);
    std::printf("diff, 100,000 lines, 1,000 changed   %8.1f ms  %6d records, %6d lines paired  "
                "(goal < 100 ms)%s\n",
                changedMs, records, Paired(base, changed), changedMs < 100 ? "" : "  MISSED");
    const double unrelatedMs = BestDiffMs(base, unrelated, runs, &records);
    std::printf("diff, 100,000 lines, unrelated       %8.1f ms  %6d records, %6d lines paired  "
                "(goal < 1000 ms)%s\n",
                unrelatedMs, records, Paired(base, unrelated),
                unrelatedMs < 1000 ? "" : "  MISSED");
    for (int lines : {25000, 50000, 100000, 200000}) {
        const QStringList a = CodeText(3, lines, QStringLiteral("v"));
        const QStringList b = Changed(a, lines / 100);
        const QStringList c = CodeText(4, lines, QStringLiteral("w"));
        for (const auto &[label, second] : {std::pair{"changed", &b}, std::pair{"unrelated", &c}}) {
            const qint64 before = BenchStatusKb("VmRSS:");
            BenchResetPeak();
            {
                TLineDiff diff;
                diff.Execute(a, *second);
            }
            const qint64 added = BenchStatusKb("VmHWM:") - before;
            std::printf("diff memory, %6d lines, %-9s %8lld kB peak added  %6.1f bytes a line\n",
                        lines, label, static_cast<long long>(added),
                        added * 1024.0 / (2.0 * lines));
        }
    }

    // 2. The diff window.
    {
        QElapsedTimer clock;
        clock.start();
        TfrmDiffViewer window(nullptr, QStringLiteral("DEMO at bench"),
                              QStringLiteral("OTHER at bench"), base, changed);
        const double madeMs = clock.nsecsElapsed() / 1e6;
        window.show();
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        QApplication::processEvents();
        const double shownMs = clock.nsecsElapsed() / 1e6;
        std::printf("diff window, 100,000 lines           %8.1f ms shown (%.1f ms made)  "
                    "(goal < 1000 ms)%s\n",
                    shownMs, madeMs, exposed && shownMs < 1000 ? "" : "  MISSED");
    }

    // 3. The search.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-line-diff-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("sources.db"));
    QElapsedTimer build;
    build.start();
    const int units = 1000;
    const int linesPerUnit = 1000;
    BuildSourceSchema(path, units, linesPerUnit, 500);
    std::printf("schema: %d procedures of %d lines, 500 views; built in %.1f s\n", units,
                linesPerUnit, build.elapsed() / 1000.0);

    TConfigManager config;
    ConfigManager = &config;
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID demo =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    {
        TfrePanelScriptExporter window(nullptr, nullptr);
        window.SetConnection(demo);
        window.resize(800, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::printf("the exporter window was not shown\n");
        }
        QAbstractItemModel *model = window.vstSearchResults->model();
        double best = 1e18;
        int objects = 0;
        for (int r = 0; r < std::min(runs, 3); ++r) {
            window.edtSearchText->setText(QStringLiteral("needle_[0-9]+ here"));
            QElapsedTimer clock;
            clock.start();
            window.btnSearchClick();
            QApplication::processEvents();
            best = std::min(best, clock.nsecsElapsed() / 1e6);
            objects = model->rowCount(model->index(0, 0));
        }
        std::printf("search, 1,000,000 source lines      %8.1f ms  %d groups, %d procedures with "
                    "hits  (goal < 2000 ms)%s\n",
                    best, model->rowCount(), objects,
                    objects == units && best < 2000 ? "" : "  MISSED");
        // A plain text, found in the view texts too.
        window.edtSearchText->setText(QStringLiteral("needle_1"));
        QElapsedTimer clock;
        clock.start();
        window.btnSearchClick();
        QApplication::processEvents();
        const double plainMs = clock.nsecsElapsed() / 1e6;
        const int views = model->rowCount() > 1 ? model->rowCount(model->index(1, 0)) : 0;
        std::printf("search, plain text, with views      %8.1f ms  %d groups, %d views with hits  "
                    "(goal < 2000 ms)%s\n",
                    plainMs, model->rowCount(), views, plainMs < 2000 ? "" : "  MISSED");

        window.edtSearchText->setText(QStringLiteral("needle_[0-9]+ here"));
        window.btnSearchClick();
        const QModelIndex group = model->index(0, 0);
        window.vstSearchResults->expand(group);
        clock.restart();
        int lines = 0;
        for (int o = 0; o < 100; ++o) {
            const QModelIndex object = model->index(o, 0, group);
            model->fetchMore(object);
            lines += model->rowCount(object);
        }
        std::printf("hit lines of 100 procedures read     %8.1f ms  %d lines\n",
                    clock.nsecsElapsed() / 1e6, lines);
    }
    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    ConfigManager = nullptr;
    return 0;
}
