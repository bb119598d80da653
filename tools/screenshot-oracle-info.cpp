// Takes the screenshots of the Oracle information window and of the local Oracle configuration
// window under a bare X server (see screenshot-oracle-info.sh): the information window on its
// Data files page with a few tablespaces of an embedded database and on its Shared pool page,
// and the local configuration window on a client home with both network files, made for the run.
// Writes the PNG files into the folder named by its argument.

#include "browser/LocalOracleInfoWindow.h"
#include "browser/OracleInfoWindow.h"
#include "dac/OraHomes.h"
#include "engine/Engine.h"

#include "ScreenshotServices.h"
#include "ScreenshotUtil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

namespace
{

bool Shoot(QWidget &Window, const QString &File)
{
    Window.setGeometry(20, 20, 1160, 720);
    Window.show();
    Window.raise();
    Window.activateWindow();
    Settle();
    const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1200, 780);
    const bool ok = image.save(File);
    Window.hide();
    return ok;
}

void WriteFile(const QString &Path, const QByteArray &Text)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(Text);
    }
}

} // namespace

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
    const QString files = QStringLiteral("/u01/oradata/ORCL");
    for (const auto &[name, size, more] :
         {std::tuple{"USERS_DATA", "200M", "autoextend on next 10M maxsize 2G"},
          std::tuple{"APP_INDEX", "64M", "autoextend on next 8M maxsize unlimited"},
          std::tuple{"ARCHIVE", "1500K", ""}}) {
        manager->ExecQuery(system, nullptr,
                           QStringLiteral("create tablespace %1 datafile '%2/%3_01.dbf' size %4 %5")
                               .arg(QLatin1String(name), files,
                                    QString::fromLatin1(name).toLower(), QLatin1String(size),
                                    QLatin1String(more)));
    }
    manager->ExecQuery(system, nullptr,
                       QStringLiteral("create table system.sales (id number, note varchar2(400)) "
                                      "tablespace archive"));
    manager->ExecQuery(system, nullptr,
                       QStringLiteral("insert into system.sales select level, rpad('n', 400, 'n') "
                                      "from dual connect by level <= 1500"));
    manager->CommitTransaction(system);

    bool shot = true;
    {
        TfrePanelOracleInfo info(nullptr, nullptr);
        info.setWindowTitle(info.GetPanelModuleName());
        info.SetConnection(system);
        info.pclMain->setCurrentIndex(TfrePanelOracleInfo::mpDataFiles);
        shot = Shoot(info, out + QStringLiteral("/oracle-info-data-files.png")) && shot;
        info.pclMain->setCurrentIndex(TfrePanelOracleInfo::mpSharedPool);
        shot = Shoot(info, out + QStringLiteral("/oracle-info-shared-pool.png")) && shot;
    }
    {
        // A client home of its own, listed only while the window reads the homes.
        const QString home = dir.filePath(QStringLiteral("product/19.0.0/client_1"));
        WriteFile(home + QStringLiteral("/network/admin/tnsnames.ora"),
                  "# Connect descriptors of the sales databases\n"
                  "ORCL =\n"
                  "  (DESCRIPTION =\n"
                  "    (ADDRESS = (PROTOCOL = TCP)(HOST = db1.example.com)(PORT = 1521))\n"
                  "    (CONNECT_DATA =\n"
                  "      (SERVER = DEDICATED)\n"
                  "      (SERVICE_NAME = orcl.example.com)\n"
                  "    )\n"
                  "  )\n\n"
                  "SALESDW =\n"
                  "  (DESCRIPTION =\n"
                  "    (ADDRESS = (PROTOCOL = TCP)(HOST = dw.example.com)(PORT = 1522))\n"
                  "    (CONNECT_DATA = (SERVICE_NAME = salesdw))\n"
                  "  )\n");
        WriteFile(home + QStringLiteral("/network/admin/sqlnet.ora"),
                  "NAMES.DIRECTORY_PATH = (TNSNAMES, EZCONNECT)\nSQLNET.EXPIRE_TIME = 10\n");
        qunsetenv("TNS_ADMIN");
        TOraHomeSources sources;
        sources.OracleHome = home;
        TOraHomes::Instance().Discover(sources);
        TfrePanelLocalOracleInfo local(nullptr, nullptr);
        TOraHomes::Instance().Discover(TOraHomeSources::FromEnvironment());
        local.setWindowTitle(local.GetPanelModuleName());
        shot = Shoot(local, out + QStringLiteral("/local-oracle-info.png")) && shot;
    }
    return shot ? 0 : 1;
}
