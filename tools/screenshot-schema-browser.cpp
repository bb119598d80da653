// Takes the schema browser screenshots under a bare X server (see screenshot-schema-browser.sh):
// the window on a table's Columns page and on its Constraints page, with every kind's tab wrapped
// over rows of the tab strip, and the describe window on the same table and on a package. Writes
// the PNG files into the folder named by its argument.

#include "app/StartUp.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserTables.h"
#include "browser/DescribeWindow.h"
#include "browser/OracleList.h"
#include "browser/SchemaBrowserWindow.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "scripting/ScriptGenerator.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

bool Grab(QWidget *window, const QString &file)
{
    Settle();
    const QRect area = window->frameGeometry().adjusted(-10, -10, 10, 10);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, std::max(0, area.x()), std::max(0, area.y()),
                                                                      area.width(), area.height());
    return shot.save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    engine::TDatabase::OpenFile(path);
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    for (const char *sql : {
             "create table customers (id number(8) constraint customers_pk primary key, name varchar2(60) not null, "
             "country varchar2(2), constraint customers_name_uk unique (name))",
             "create table orders (id number(10) constraint orders_pk primary key, "
             "customer_id number(8) not null constraint orders_customer_fk references customers on delete cascade, "
             "ordered date default sysdate not null, status varchar2(1) default 'N' "
             "constraint orders_status_ck check (status in ('N', 'S', 'C')), "
             "total number(12,2), note varchar2(400), "
             "constraint orders_total_ck check (total >= 0) novalidate)",
             "comment on table orders is 'Orders of the customers, one row each'",
             "comment on column orders.status is 'N new, S shipped, C cancelled'",
             "create index orders_customer_ix on orders (customer_id)",
             "create table order_lines (order_id number(10) references orders, line_no number(3), item varchar2(30), "
             "primary key (order_id, line_no))",
             "create or replace trigger orders_bi before insert on orders for each row "
             "begin :new.ordered := sysdate; end;",
             "create view open_orders as select * from orders where status = 'N'",
             "create or replace package order_api as\n"
             "  procedure ship(p_order_id in number);\n"
             "  function open_total(p_customer_id in number) return number;\n"
             "end order_api;",
             "create or replace package body order_api as\n"
             "  procedure ship(p_order_id in number) is\n"
             "  begin\n"
             "    update orders set status = 'S' where id = p_order_id;\n"
             "  end ship;\n\n"
             "  function open_total(p_customer_id in number) return number is\n"
             "    l_total number;\n"
             "  begin\n"
             "    select nvl(sum(total), 0) into l_total from orders\n"
             "     where customer_id = p_customer_id and status = 'N';\n"
             "    return l_total;\n"
             "  end open_total;\n"
             "end order_api;",
             "insert into customers values (1, 'Ana', 'PT')", "insert into orders (id, customer_id, total) values (1, 1, 12.5)",
             "commit"}) {
        manager->ExecQuery(demo, nullptr, QString::fromUtf8(sql));
    }
    RegisterProgramUnits();
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    bool saved = true;
    {
        TfrePanelSchemaBrowser window(nullptr, nullptr);
        window.resize(1180, 700);
        window.move(20, 20);
        window.show();
        Settle();
        window.SetConnection(demo);
        Settle();
        QTreeView *tree = window.oltMain->vstMain;
        QAbstractItemModel *model = tree->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == QLatin1String("ORDERS")) {
                tree->setCurrentIndex(model->index(i, 0));
            }
        }
        Settle();
        auto *frame = static_cast<TfreBrowserTables *>(window.CurrentBrowser());
        frame->pcMain->setCurrentIndex(TfreBrowserTables::tpColumns);
        saved = Grab(&window, out + QStringLiteral("/schema-browser-columns.png")) && saved;
        frame->pcMain->setCurrentIndex(TfreBrowserTables::tpConstraints);
        saved = Grab(&window, out + QStringLiteral("/schema-browser-constraints.png")) && saved;

        TfrmDescribeDialog *describe = RequireDescribeDialog(&window);
        describe->Describe(demo, QStringLiteral("DEMO"), QStringLiteral("ORDERS"), ootTable);
        ShowDescribeDialog();
        describe->move(60, 60);
        saved = Grab(describe, out + QStringLiteral("/describe-table.png")) && saved;
        describe->Describe(demo, QStringLiteral("DEMO"), QStringLiteral("ORDER_API"), ootPackage);
        ShowDescribeDialog();
        describe->resize(900, 600);
        describe->move(60, 60);
        saved = Grab(describe, out + QStringLiteral("/describe-package.png")) && saved;
        describe->close();
        Settle();
    }
    OracleScriptGenerator = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return saved ? 0 : 1;
}
