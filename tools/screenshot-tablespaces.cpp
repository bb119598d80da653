// Takes the tablespace browser screenshot under a bare X server (see screenshot-tablespaces.sh):
// the schema browser on the Tablespaces tab, a tablespace of two files on its Map page with the
// mouse over a used block. Writes the PNG file into the folder named by its argument.

#include "browser/BlockMap.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserTableSpaces.h"
#include "browser/OracleList.h"
#include "browser/SchemaBrowserWindow.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "scripting/ScriptGenerator.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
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
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID sys = manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    manager->ExecQuery(sys, nullptr,
                       QStringLiteral("create tablespace app_data datafile 'app_data01.dbf' size 2M, "
                                      "'app_data02.dbf' size 1M autoextend on next 256K maxsize 100M"));
    // Tables and indexes of a few sizes, some dropped again, so the extents leave gaps.
    for (int i = 1; i <= 24; ++i) {
        manager->ExecQuery(sys, nullptr,
                           QStringLiteral("create table demo.t%1 (id number, note varchar2(200)) tablespace app_data "
                                          "storage (initial %2K)")
                               .arg(i)
                               .arg(16 * (1 + i % 5)));
        if (i % 3 == 0) {
            manager->ExecQuery(sys, nullptr,
                               QStringLiteral("create index demo.t%1_ix on demo.t%1 (id) tablespace app_data").arg(i));
        }
    }
    for (int i : {4, 9, 15, 20}) {
        manager->ExecQuery(sys, nullptr, QStringLiteral("drop table demo.t%1 purge").arg(i));
    }
    RegisterTableSpacesBrowserFrame();
    bool saved = true;
    {
        TfrePanelSchemaBrowser window(nullptr, nullptr);
        window.resize(1180, 700);
        window.move(20, 20);
        window.show();
        Settle();
        window.SetConnection(sys);
        Settle();
        window.SwitchToTab(QStringLiteral("Tablespaces"));
        Settle();
        QTreeView *tree = window.oltMain->vstMain;
        QAbstractItemModel *model = tree->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == QLatin1String("APP_DATA")) {
                tree->setCurrentIndex(model->index(i, 0));
            }
        }
        Settle();
        auto *frame = qobject_cast<TfreBrowserTableSpaces *>(window.CurrentBrowser());
        saved = frame != nullptr && saved;
        if (frame) {
            frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpMap);
            Settle();
            // The label under the map names the object of the block under the mouse.
            frame->sgMap->HoverAt(QPoint(14 * TBlockMap::Pitch + 3, 3));
            saved = !frame->lblObject->text().isEmpty() && saved;
            saved = Grab(&window, out + QStringLiteral("/schema-browser-tablespace-map.png")) && saved;
        }
    }
    OracleScriptGenerator = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return saved ? 0 : 1;
}
