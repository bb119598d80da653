// The Triggers tab and the export-source dialog on an embedded schema.
// 1. The object list of the trigger frame over 5,000 triggers: the whole fill (the frame's list
//    query, the status images, the nodes of the tree and its paint), the list query alone (opened
//    and every row fetched), and the list fill after the query returned: the same nodes the frame
//    gave, with their images, filled into the tree again from rows held in memory, and painted;
//    best of the runs. Goal: the fill after the query < 200 ms.
// 2. The export-source dialog writing the sources of 2,000 stored units (procedures, packages
//    with bodies, types, triggers and views, 400 of each) into a folder, through its widgets, by
//    the own generators and by the metadata path. Goal: < 10 s.
// `bench_trigger_browser [triggers] [units] [runs]`

#include "browser/BrowserTriggers.h"
#include "browser/OracleList.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "engine/Engine.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OracleManager.h"
#include "scripting/ExportSourceDialog.h"
#include "scripting/ScriptGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

constexpr int kTables = 50;

// The trigger frame that, once it has filled the list from the dictionary, can fill it again from
// the nodes it gave then, without the query.
class TBenchTriggers : public TfreBrowserTriggers
{
public:
    struct TRow {
        QString Caption;
        int Image;
        int Expanded;
        quintptr Data;
    };
    bool Replay = false;
    QList<TRow> Rows;

    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override
    {
        if (!Replay) {
            Rows.clear();
            TfreBrowserTriggers::FillBrowseList(
                Parent, ASchemaName,
                [this, &AddProc](TfreBasic *Sender, TNodeItem *Node, const QString &Caption,
                                 int Image, int Expanded, quintptr Data, bool HasChilds) {
                    Rows.append({Caption, Image, Expanded, Data});
                    return AddProc(Sender, Node, Caption, Image, Expanded, Data, HasChilds);
                },
                HasImages);
            return;
        }
        TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
        HasImages = true;
        for (const TRow &row : std::as_const(Rows)) {
            AddProc(this, nullptr, row.Caption, row.Image, row.Expanded, row.Data, false);
        }
    }
};

double BestMs(int Runs, const std::function<void()> &Work)
{
    double best = 1e18;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        Work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void Report(const char *What, double Ms, double Goal)
{
    if (Goal <= 0) {
        std::printf("%-52s %10.2f ms\n", What, Ms);
        return;
    }
    std::printf("%-52s %10.2f ms  (goal < %.0f ms)%s\n", What, Ms, Goal,
                Ms < Goal ? "" : "  MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // A box would wait for an answer nobody gives: it is printed and closed.
    TDialogManager::SetModalHook([](QDialog *Dialog) {
        QTimer::singleShot(0, Dialog, [Dialog] {
            std::printf("dialog shown: %s\n", qPrintable(Dialog->windowTitle()));
            Dialog->reject();
        });
    });
    const int triggers = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 10, 100000) : 5000;
    const int units = argc > 2 ? std::clamp(QByteArray(argv[2]).toInt(), 5, 100000) : 2000;
    const int runs = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 5;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-trigger-browser-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("triggers.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
    }
    TConfigManager config;
    ConfigManager = &config;
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    const auto exec = [&](const QString &SQL) { manager.ExecQuery(connID, nullptr, SQL); };

    QElapsedTimer build;
    build.start();
    for (int t = 0; t < kTables; ++t) {
        exec(QStringLiteral("create table BENCH_T%1 (id number(10), note varchar2(40), "
                            "amount number(10, 2))")
                 .arg(t));
    }
    // Every 20th trigger disabled.
    for (int i = 0; i < triggers; ++i) {
        exec(QStringLiteral("create trigger BENCH_TRG%1 before insert on BENCH_T%2 for each row\n"
                            "begin\n  :new.note := 'trigger %1';\nend;")
                 .arg(i, 5, 10, QLatin1Char('0'))
                 .arg(i % kTables));
        if (i % 20 == 0) {
            exec(QStringLiteral("alter trigger BENCH_TRG%1 disable")
                     .arg(i, 5, 10, QLatin1Char('0')));
        }
    }
    std::printf("schema: %d triggers on %d tables built in %.1f s\n", triggers, kTables,
                build.elapsed() / 1000.0);

    {
        TBenchTriggers frame;
        frame.SetConnID(connID);
        TfreOracleList list;
        list.resize(300, 800);
        list.show();
        list.SetSchemaName(QStringLiteral("DEMO"));
        list.SetBrowser(&frame);
        const double whole = BestMs(runs, [&list] {
            list.ForceRefresh();
            list.vstMain->repaint();
        });
        int rows = 0;
        const double query = BestMs(runs, [&] {
            TSQLLines sql;
            OracleQueryFactory().BuildQuery(connID, QStringLiteral("DEMO"), QString(),
                                            TDDQueryTriggerList::Class(), sql);
            std::unique_ptr<TBrenvoDataset> ds(
                manager.OpenQuery(connID, nullptr, sql, nullptr, true));
            rows = 0;
            for (; !ds->Eof(); ds->Next()) {
                ++rows;
            }
        });
        frame.Replay = true;
        const double after = BestMs(runs, [&list] {
            list.ForceRefresh();
            list.vstMain->repaint();
        });
        std::printf(
            "Triggers list of %d triggers (%d nodes, %d disabled), best of %d runs\n", rows,
            int(list.Nodes().size()),
            int(std::count_if(frame.Rows.cbegin(), frame.Rows.cend(),
                              [](const TBenchTriggers::TRow &Row) { return Row.Image == 195; })),
            runs);
        Report("whole fill (query, images, tree, paint)", whole, 0);
        Report("the list query alone (open, fetch every row)", query, 0);
        Report("list fill after the query returned (tree, paint)", after, 200);
    }

    // The units of the export: the triggers above stay, so the export's own trigger count is
    // what the schema holds; the other kinds are made here.
    exec(QStringLiteral("drop table BENCH_T0"));
    for (int t = 1; t < kTables; ++t) {
        exec(QStringLiteral("drop table BENCH_T%1").arg(t));
    }
    const int each = std::max(1, units / 5);
    build.restart();
    exec(QStringLiteral("create table BENCH_SRC (id number(10), note varchar2(40))"));
    for (int i = 0; i < each; ++i) {
        const QString n = QString::number(i);
        exec(QStringLiteral("create procedure BENCH_PROC%1(p_id number) is\n  v number;\n"
                            "begin\n  select count(*) into v from BENCH_SRC where id = p_id;\n"
                            "  if v = 0 then\n    insert into BENCH_SRC values (p_id, 'p%1');\n"
                            "  end if;\nend;")
                 .arg(n));
        exec(QStringLiteral("create package BENCH_PKG%1 is\n  procedure run(p_id number);\n"
                            "  function total return number;\nend;")
                 .arg(n));
        exec(QStringLiteral(
                 "create package body BENCH_PKG%1 is\n"
                 "  procedure run(p_id number) is\n  begin\n"
                 "    delete from BENCH_SRC where id = p_id;\n  end;\n"
                 "  function total return number is\n    v number;\n  begin\n"
                 "    select count(*) into v from BENCH_SRC;\n    return v;\n  end;\nend;")
                 .arg(n));
        exec(QStringLiteral("create type BENCH_TYPE%1 as object (id number, note varchar2(40))")
                 .arg(n));
        exec(QStringLiteral("create trigger BENCH_STRG%1 before update on BENCH_SRC for each row\n"
                            "begin\n  :new.note := 'u%1';\nend;")
                 .arg(n));
        exec(QStringLiteral(
                 "create view BENCH_VIEW%1 as select id, note from BENCH_SRC where id > %1")
                 .arg(n));
    }
    // The triggers of the first part went with their tables.
    std::printf("export schema: %d units (%d procedures, packages with bodies, types, triggers, "
                "views) built in %.1f s\n",
                each * 5, each, build.elapsed() / 1000.0);

    for (bool metadata : {false, true}) {
        config.SchemaBrowser()->Source->UseDbmsMetaData = metadata;
        double best = 1e18;
        int files = 0;
        for (int r = 0; r < std::min(runs, 3); ++r) {
            QTemporaryDir out(dir.filePath(QStringLiteral("out-XXXXXX")));
            TfrmExportSourceDialog dialog(nullptr, connID, QString(), QStringLiteral("DEMO"));
            dialog.findChild<QLineEdit *>(QStringLiteral("edtOutputDir"))->setText(out.path());
            QElapsedTimer timer;
            timer.start();
            dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            best = std::min(best, timer.nsecsElapsed() / 1e6);
            files = int(QDir(out.path()).entryList(QDir::Files).size());
            if (dialog.result() != QDialog::Accepted) {
                std::printf("the export did not finish\n");
                return 1;
            }
        }
        std::printf("export of %d files, %s, best of %d runs\n", files,
                    metadata ? "metadata path" : "own generators", std::min(runs, 3));
        Report(metadata ? "export (DBMS_METADATA)" : "export (own generators)", best, 10000);
    }

    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    ConfigManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    return 0;
}
