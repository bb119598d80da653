// Takes the screenshot of the script exporter on its Exports page under a bare X server (see
// screenshot-script-exporter.sh): the window on an embedded database whose schema APPL_SALES owns
// a few tables, with the sections ticked. Writes the PNG file into the folder named by its
// argument.

#include "core/ConfigManager.h"
#include "engine/Engine.h"
#include "scripting/ScriptExporterWindow.h"

#include "ScreenshotServices.h"
#include "ScreenshotUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>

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
        setup->Execute(QStringLiteral("create user appl_sales identified by sales"));
        setup->Execute(QStringLiteral("create table appl_sales.orders (id number(6) primary key, "
                                      "customer varchar2(30), amount number(9,2))"));
        setup->Execute(QStringLiteral("create sequence appl_sales.orders_seq"));
        setup->Commit();
    }

    TConfigManager config;
    ConfigManager = &config;
    TScreenshotServices manager;
    const TConnID system =
        manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);

    bool shot = false;
    {
        TfrePanelScriptExporter window(nullptr, nullptr);
        window.setWindowTitle(window.GetPanelModuleName());
        window.SetConnection(system);
        window.cbbSchemaList->setCurrentIndex(
            window.cbbSchemaList->findText(QStringLiteral("APPL_SALES")));
        window.edtOutputDir->setText(QStringLiteral("/home/user/scripts/sales"));
        for (int s : {sesTables, sesIndexes, sesForeignKeys, sesSequences, sesViews, sesFunctions,
                      sesPackages, sesProcedures}) {
            window.chkSections[s]->setChecked(true);
        }
        window.setGeometry(20, 20, 760, 740);
        window.show();
        window.raise();
        window.activateWindow();
        Settle();
        const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 800, 780);
        shot = image.save(out + QStringLiteral("/script-exporter.png"));
    }
    ConfigManager = nullptr;
    return shot ? 0 : 1;
}
