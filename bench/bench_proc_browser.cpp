// The procedures frame on a large schema: 2,000 packages with a specification and a body, one of
// them with a 5,000-line specification (2,500 procedures) and a 20,000-line body with compile
// errors. Prints the mean and worst time of: the "Packages" group filled (goal < 150 ms), the
// large specification's members listed (< 60 ms) and its package's Source page with the error
// list and per-unit gutter numbers (< 200 ms).
// `bench_proc_browser [packages] [runs]`

#include "browser/BrowserPageControl.h"
#include "browser/BrowserProcs.h"
#include "browser/SourceViewer.h"
#include "core/ConfigManager.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptGenerator.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

constexpr int kLargeProcs = 2500;

void Report(const char *What, const QList<double> &Times, double Goal)
{
    double total = 0;
    double worst = 0;
    for (double ms : Times) {
        total += ms;
        worst = std::max(worst, ms);
    }
    const double mean = Times.isEmpty() ? 0 : total / Times.size();
    std::printf("%-40s mean %8.2f ms  worst %8.2f ms  (goal < %.0f ms)%s\n", What, mean, worst,
                Goal, mean < Goal ? "" : "  MISSED");
}

double Time(const std::function<void()> &Body)
{
    QElapsedTimer timer;
    timer.start();
    Body();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int packages = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, 100000) : 2000;
    const int runs = argc > 2 ? std::clamp(QByteArray(argv[2]).toInt(), 1, 1000) : 10;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-proc-browser-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("procs.db"));
    engine::TDatabase::OpenFile(path);
    TConfigManager config;
    ConfigManager = &config;
    config.StandardEditor()->PLSQLEditor->ShowElementLineNrs = true;
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    const auto exec = [&](const QString &SQL) {
        try {
            manager.ExecQuery(connID, nullptr, SQL);
        } catch (const std::exception &) {
            // Created with compilation errors on purpose.
        }
    };

    QElapsedTimer build;
    build.start();
    for (int p = 1; p < packages; ++p) {
        const QString name = QStringLiteral("BENCH_PKG%1").arg(p, 5, 10, QLatin1Char('0'));
        exec(QStringLiteral("create package %1 is\n  procedure run_it(p_n in number);\n"
                            "  function value_of return number;\nend %1;")
                 .arg(name));
        exec(QStringLiteral("create package body %1 is\n  procedure run_it(p_n in number) is\n"
                            "  begin\n    null;\n  end;\n  function value_of return number is\n"
                            "  begin\n    return 1;\n  end;\nend %1;")
                 .arg(name));
    }
    // The large package: two lines per procedure in the package specification, eight in the body; every
    // hundredth procedure of the body does not compile.
    QString spec = QStringLiteral("create package BENCH_LARGE is\n");
    QString body = QStringLiteral("create package body BENCH_LARGE is\n");
    for (int i = 0; i < kLargeProcs; ++i) {
        spec += QStringLiteral("  procedure proc_%1(p_a in number,\n    p_b in varchar2);\n").arg(i);
        body += QStringLiteral("  procedure proc_%1(p_a in number,\n    p_b in varchar2) is\n"
                               "    v_n number;\n  begin\n    v_n := p_a;\n    %2 := v_n;\n"
                               "    null;\n  end;\n")
                    .arg(i)
                    .arg(i % 100 == 0 ? QStringLiteral("v_missing") : QStringLiteral("v_n"));
    }
    spec += QStringLiteral("end BENCH_LARGE;");
    body += QStringLiteral("end BENCH_LARGE;");
    exec(spec);
    exec(body);
    std::printf("schema: %d packages (specification %lld lines, body %lld lines) built in %.1f s\n",
                packages, spec.count(u'\n') + 1, body.count(u'\n') + 1, build.elapsed() / 1000.0);

    TfreBrowserProcs frame;
    frame.resize(1000, 700);
    frame.show();
    frame.SetConnID(connID);

    // The object list: nodes kept in a tree of their own.
    TNodeItem root;
    const TAddNodeProc add = [&root](TfreBasic *, TNodeItem *Parent, const QString &Caption,
                                     int Image, int ImageExpanded, quintptr Data, bool HasChilds) {
        TNodeItem *node = Parent ? Parent->AddChild() : root.AddChild();
        TSchemaData &record = node->Data();
        record.Caption = Caption;
        record.ImageIndex = Image;
        record.ImageIndexExpanded = ImageExpanded;
        record.Data = Data;
        record.HasChilds = HasChilds;
        record.Item = node;
        return node;
    };
    bool images = false;
    frame.FillBrowseList(nullptr, QStringLiteral("DEMO"), add, images);
    TNodeItem *group = root.GetChildNode(1);

    QList<double> times;
    for (int r = 0; r < runs; ++r) {
        TNodeItem holder;
        TNodeItem *fresh = holder.AddChild();
        fresh->SetData(group->Data());
        times << Time([&] { frame.FillBrowseList(fresh, QStringLiteral("DEMO"), add, images); });
        if (r == runs - 1) {
            std::printf("  (%d package nodes)\n", fresh->ChildCount());
        }
    }
    Report("\"Packages\" group", times, 150);

    // The large package's node and its "Spec" node.
    frame.FillBrowseList(group, QStringLiteral("DEMO"), add, images);
    TNodeItem *large = nullptr;
    for (int i = 0; i < group->ChildCount(); ++i) {
        if (group->GetChildNode(i)->Data().Caption == QLatin1String("BENCH_LARGE")) {
            large = group->GetChildNode(i);
        }
    }
    if (!large) {
        std::printf("BENCH_LARGE is missing\n");
        return 1;
    }
    frame.FillBrowseList(large, QStringLiteral("DEMO"), add, images);
    TNodeItem *specNode = large->GetChildNode(0);
    times.clear();
    for (int r = 0; r < runs; ++r) {
        TNodeItem *fresh = large->AddChild();
        fresh->SetData(specNode->Data());
        times << Time([&] { frame.FillBrowseList(fresh, QStringLiteral("DEMO"), add, images); });
        if (r == runs - 1) {
            std::printf("  (%d members)\n", fresh->ChildCount());
        }
    }
    Report("Large specification's members", times, 60);

    // The Source page of the large package: both texts, the error list, the gutter numbers.
    frame.pcMain->setCurrentIndex(TfreBrowserProcs::tpSource);
    times.clear();
    TSchemaData package = large->Data();
    for (int r = 0; r < runs; ++r) {
        times << Time([&] {
            frame.SetSelectedItem(TSchemaData());
            frame.SetSelectedItem(package);
            QCoreApplication::processEvents();
        });
    }
    std::printf("  (%d lines, %d errors, %lld gutter texts)\n",
                frame.svrViewer->CodeEditor()->lines(), frame.lvErrors->topLevelItemCount(),
                frame.SourceGutterTexts().size());
    Report("Large package's Source page", times, 200);
    ConfigManager = nullptr;
    return 0;
}
