// Takes the procedures browser screenshot under a bare X server (see screenshot-proc-browser.sh):
// the schema browser on the Procs tab, a package body selected under its package, its source with
// per-unit line numbers and the compile error list. Writes the PNG file into the folder named by
// its argument.

#include "browser/BrowserPageControl.h"
#include "browser/BrowserProcs.h"
#include "browser/OracleList.h"
#include "browser/SchemaBrowserWindow.h"
#include "core/ConfigManager.h"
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

// The row of the model under Parent whose text is Caption.
QModelIndex Child(QAbstractItemModel *Model, const QModelIndex &Parent, const QString &Caption)
{
    for (int i = 0; i < Model->rowCount(Parent); ++i) {
        const QModelIndex index = Model->index(i, 0, Parent);
        if (index.data().toString() == Caption) {
            return index;
        }
    }
    return {};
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
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    TConfigManager config;
    ConfigManager = &config;
    config.StandardEditor()->PLSQLEditor->ShowElementLineNrs = true;
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    for (const char *sql : {
             "create table orders (id number(10) primary key, status varchar2(1), total number(12,2))",
             "create function order_total(p_id in number) return number is\n  v_total number;\n"
             "begin\n  select total into v_total from orders where id = p_id;\n  return v_total;\nend;",
             "create procedure close_order(p_id in number) is\nbegin\n"
             "  update orders set status = 'C' where id = p_id;\nend;",
             "create package order_api is\n  procedure ship(p_id in number);\n"
             "  procedure ship(p_id in number, p_when in date);\n  function open_count return number;\nend order_api;",
             "create package billing is\n  procedure invoice(p_id in number);\n  function tax(p_amount in number) return number;\nend billing;"}) {
        manager->ExecQuery(demo, nullptr, QString::fromUtf8(sql));
    }
    for (const char *sql : {
             "create package body order_api is\n  procedure ship(p_id in number) is\n  begin\n"
             "    update orders set status = 'S' where id = p_id;\n  end;\n\n"
             "  procedure ship(p_id in number, p_when in date) is\n  begin\n"
             "    update orders set status = 'S', shipped = p_when where id = p_id;\n  end;\n\n"
             "  function open_count return number is\n    v_count number;\n  begin\n"
             "    select count(*) into v_count from orders where status = 'N';\n"
             "    return v_cnt;\n  end;\nend order_api;",
             "create package body billing is\n  procedure invoice(p_id in number) is\n  begin\n    null;\n  end;\n"
             "  function tax(p_amount in number) return number is\n  begin\n    return p_amount * 0.2;\n  end;\nend billing;"}) {
        try {
            manager->ExecQuery(demo, nullptr, QString::fromUtf8(sql));
        } catch (const std::exception &) {
            // A body with compilation errors, on purpose.
        }
    }
    RegisterProcBrowserFrame();
    bool saved = true;
    {
        TfrePanelSchemaBrowser window(nullptr, nullptr);
        window.resize(1180, 700);
        window.move(20, 20);
        window.show();
        Settle();
        window.SetConnection(demo);
        window.SwitchToTab(QStringLiteral("Procs"));
        Settle();
        QTreeView *tree = window.oltMain->vstMain;
        QAbstractItemModel *model = tree->model();
        const QModelIndex packages = Child(model, {}, QStringLiteral("Packages"));
        tree->expand(packages);
        Settle();
        const QModelIndex package = Child(model, packages, QStringLiteral("ORDER_API"));
        tree->expand(package);
        Settle();
        const QModelIndex body = Child(model, package, QStringLiteral("Body"));
        tree->expand(body);
        Settle();
        tree->setCurrentIndex(body);
        Settle();
        auto *frame = qobject_cast<TfreBrowserProcs *>(window.CurrentBrowser());
        if (!frame) {
            return 1;
        }
        frame->pcMain->setCurrentIndex(TfreBrowserProcs::tpSource);
        saved = Grab(&window, out + QStringLiteral("/schema-browser-package-body-errors.png")) && saved;
    }
    ConfigManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    OracleManager = nullptr;
    manager.reset();
    return saved ? 0 : 1;
}
