// Takes the screenshot of the log miner under a bare X server (see screenshot-log-miner.sh): the
// window on its mined rows after a few transactions of an embedded database, with the database's
// online logs listed and the names read from the online catalogue. Writes the PNG file into the
// folder named by its argument.

#include "browser/LogMinerWindow.h"
#include "dac/OraPackage.h"
#include "engine/Engine.h"
#include "oracle/BrenvoDataset.h"
#include "results/ResultGrid.h"

#include "ScreenshotServices.h"
#include "ScreenshotUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

#include <iostream>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    auto database = engine::TDatabase::OpenFile(path);

    TScreenshotServices manager;
    const TConnID system =
        manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    try {
        for (const char *sql :
             {"create table system.orders (id number, customer varchar2(40), amount number(10,2), "
              "placed date)",
              "insert into system.orders values (1001, 'Harbour Supplies', 1250.00, "
              "date '2026-12-14')",
              "insert into system.orders values (1002, 'Northwind Traders', 89.90, "
              "date '2026-12-15')",
              "commit",
              "update system.orders set amount = 1199.00 where id = 1001",
              "insert into system.orders values (1003, 'Lakeside Bakery', 42.50, "
              "date '2026-12-16')",
              "commit",
              "delete from system.orders where id = 1002",
              "commit"}) {
            manager->ExecQuery(system, nullptr, QString::fromLatin1(sql));
        }
        std::unique_ptr<TBrenvoDataset> logs(manager->OpenQuery(
            system, nullptr,
            QStringLiteral("select f.member from v$logfile f join v$log l on l.group# = f.group# "
                           "where l.status <> 'UNUSED' order by l.sequence#")));
        for (; !logs->Eof(); logs->Next()) {
            manager->ExecQuery(system, nullptr,
                               QStringLiteral("begin dbms_logmnr.add_logfile('%1'); end;")
                                   .arg(logs->Fields(0).AsString()));
        }
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return 1;
    }

    bool shot = false;
    {
        TfrePanelLogMiner miner(nullptr, nullptr);
        miner.setWindowTitle(miner.GetPanelModuleName());
        miner.SetConnection(system);
        miner.chkColumnMap->setChecked(true);
        try {
            miner.btnStartClick();
        } catch (const std::exception &e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        miner.setGeometry(20, 20, 1160, 720);
        // Room for the statements, the column a reader looks at.
        miner.grdMiner->Grid()->setColumnWidth(3, 620);
        miner.show();
        miner.raise();
        miner.activateWindow();
        Settle();
        shot = QGuiApplication::primaryScreen()
                   ->grabWindow(0, 0, 0, 1200, 780)
                   .save(out + QStringLiteral("/log-miner.png"));
        miner.hide();
    }
    return shot ? 0 : 1;
}
