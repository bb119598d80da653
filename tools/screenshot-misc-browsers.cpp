// Takes the synonym browser screenshot under a bare X server (see screenshot-misc-browsers.sh):
// the schema browser on the Synonyms tab, a synonym's Details page with the frame of its table.
// Writes the PNG file into the folder named by its argument.

#include "browser/BrowserMisc.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserTables.h"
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
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    for (const char *sql : {
             "create table customers (id number(8) constraint customers_pk primary key, name varchar2(60) not null, "
             "country varchar2(2), created date default sysdate not null, "
             "constraint customers_name_uk unique (name))",
             "comment on column customers.country is 'ISO 3166 country code'",
             "create synonym clients for customers",
             "create synonym orders_remote for sales.orders@hq_link",
             "create sequence customers_seq"}) {
        manager->ExecQuery(demo, nullptr, QString::fromUtf8(sql));
    }
    RegisterTableBrowserFrame();
    RegisterMiscBrowserFrames();
    bool saved = true;
    {
        TfrePanelSchemaBrowser window(nullptr, nullptr);
        window.resize(1180, 700);
        window.move(20, 20);
        window.show();
        Settle();
        window.SetConnection(demo);
        Settle();
        window.SwitchToTab(QStringLiteral("Synonyms"));
        Settle();
        QTreeView *tree = window.oltMain->vstMain;
        QAbstractItemModel *model = tree->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == QLatin1String("CLIENTS")) {
                tree->setCurrentIndex(model->index(i, 0));
            }
        }
        Settle();
        auto *frame = qobject_cast<TfreBrowserSynonyms *>(window.CurrentBrowser());
        saved = frame != nullptr && saved;
        if (frame) {
            frame->pcMain->setCurrentIndex(TfreBrowserSynonyms::ypDetails);
            saved = qobject_cast<TfreBrowserTables *>(frame->SynBrowser()) != nullptr && saved;
            saved = Grab(&window, out + QStringLiteral("/schema-browser-synonym-details.png")) && saved;
        }
    }
    OracleScriptGenerator = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return saved ? 0 : 1;
}
