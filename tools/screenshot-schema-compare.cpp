// Takes the screenshot of the script exporter's Compare page with the result of a comparison
// under a bare X server (see screenshot-schema-compare.sh): two schemas of an embedded database,
// APPL_SALES (the reference) and APPL_SALES_TEST (the target), with objects only in one of them
// and objects that differ. Writes the PNG file into the folder named by its argument.

#include "core/ConfigManager.h"
#include "engine/Engine.h"
#include "scripting/ScriptExporterCompare.h"
#include "scripting/ScriptExporterWindow.h"
#include "scripting/ScriptGenerator.h"

#include "ScreenshotServices.h"
#include "ScreenshotUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    auto database = engine::TDatabase::OpenFile(path);
    {
        auto setup =
            engine::TSession::Logon(database, QStringLiteral("system"), QStringLiteral("manager"));
        for (const QString &owner :
             {QStringLiteral("appl_sales"), QStringLiteral("appl_sales_test")}) {
            const bool test = owner.endsWith(QLatin1String("test"));
            setup->Execute(QStringLiteral("create user %1 identified by sales").arg(owner));
            setup->Execute(
                QStringLiteral(
                    "create table %1.orders (id number(6) constraint orders_pk primary key, "
                    "customer varchar2(30), amount number(9,2)%2)")
                    .arg(owner, test ? QStringLiteral(", status varchar2(1)") : QString()));
            setup->Execute(
                QStringLiteral(
                    "create table %1.customers (id number(6) constraint customers_pk primary key, "
                    "name varchar2(60))")
                    .arg(owner));
            setup->Execute(
                QStringLiteral("create index %1.orders_customer_ix on %1.orders (customer)")
                    .arg(owner));
            setup->Execute(QStringLiteral("create sequence %1.orders_seq%2")
                               .arg(owner, test ? QStringLiteral(" increment by 10") : QString()));
            setup->Execute(QStringLiteral("create or replace package %1.order_api is\n"
                                          "  procedure place(p_customer varchar2);\nend;")
                               .arg(owner));
            setup->Execute(QStringLiteral("create or replace package body %1.order_api is\n"
                                          "  procedure place(p_customer varchar2) is\n  begin\n"
                                          "    insert into orders (id, customer) values "
                                          "(orders_seq.nextval, p_customer);\n%2  end;\nend;")
                               .arg(owner, test ? QStringLiteral("    commit;\n") : QString()));
        }
        setup->Execute(QStringLiteral("create view appl_sales.big_orders as select * from "
                                      "appl_sales.orders where amount > 1000"));
        setup->Execute(QStringLiteral("create sequence appl_sales.customers_seq"));
        setup->Execute(QStringLiteral("create table appl_sales_test.order_log (id number, "
                                      "logged date)"));
        setup->Execute(QStringLiteral("create or replace function appl_sales_test.order_total(p_id "
                                      "number) return number is begin return 0; end;"));
        setup->Commit();
    }

    TConfigManager config;
    ConfigManager = &config;
    TScreenshotServices manager;
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID system =
        manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);

    bool shot = false;
    {
        TfrePanelScriptExporter window(nullptr, nullptr);
        window.setWindowTitle(window.GetPanelModuleName());
        window.SetConnection(system);
        TfreScriptExporterCompare *page = window.tsCompare;
        window.pcMain->setCurrentWidget(page);
        page->cbxRefSchema->setCurrentIndex(
            page->cbxRefSchema->findText(QStringLiteral("APPL_SALES")));
        page->cbxTargetSchema->setCurrentIndex(
            page->cbxTargetSchema->findText(QStringLiteral("APPL_SALES_TEST")));
        window.setGeometry(20, 20, 820, 740);
        window.show();
        window.raise();
        window.activateWindow();
        Settle();
        page->btnCompare->click();
        page->vstDifferences->expandAll();
        QAbstractItemModel *model = page->vstDifferences->model();
        page->vstDifferences->setCurrentIndex(
            model->index(0, 0, model->index(model->rowCount() - 1, 0)));
        page->vstDifferences->setFocus();
        Settle();
        const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 860, 780);
        shot = image.save(out + QStringLiteral("/schema-compare.png"));
    }
    OracleScriptGenerator = nullptr;
    ConfigManager = nullptr;
    return shot ? 0 : 1;
}
