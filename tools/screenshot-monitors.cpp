// Takes the screenshots of the three monitor windows under a bare X server (see
// screenshot-monitors.sh): the session manager with the sessions of an embedded database and the
// locks of a session that another one waits for, the SQL monitor after a short script, and the
// event monitor after 30 samples of the instance's wait events. Writes the PNG files into the
// folder named by its argument.

#include "browser/EventMonitorWindow.h"
#include "browser/SessionManagerTimer.h"
#include "browser/SessionManagerWindow.h"
#include "browser/SqlMonitorWindow.h"
#include "core/DialogManager.h"
#include "core/ImageManager.h"
#include "editors/ParameterManager.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include "ScreenshotUtil.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    auto database = engine::TDatabase::OpenFile(path);
    {
        auto setup =
            engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        setup->Execute(QStringLiteral("create table orders (id number(6) primary key, "
                                      "customer varchar2(30), amount number(9,2))"));
        for (int i = 1; i <= 20; ++i) {
            setup->Execute(QStringLiteral("insert into orders values (%1, 'Customer %1', %2)")
                               .arg(i)
                               .arg(i * 12.5));
        }
        setup->Commit();
    }

    ImageManager = new TImageManager();
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    TParameterManager params;
    ParameterManager = &params;
    const TConnID system =
        manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    const TConnID demo =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    const TConnID clerk =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);

    bool shot = true;
    TMonitorTestClock::Start(QDateTime::currentDateTime());
    {
        TfrePanelSQLMonitor sqlMonitor(nullptr, nullptr);
        sqlMonitor.setWindowTitle(sqlMonitor.GetPanelModuleName());
        sqlMonitor.SetConnection(demo);
        sqlMonitor.cbxConnection->setCurrentIndex(0);
        TfrePanelEventMonitor events(nullptr, nullptr);
        events.setWindowTitle(events.GetPanelModuleName());
        events.SetConnection(system);
        TDialogManager::SetModalHook([](QDialog *d) {
            QTimer::singleShot(0, d, [d] {
                if (auto *ok = d->findChild<QPushButton *>(QStringLiteral("btnOk"))) {
                    ok->click();
                }
            });
        });
        events.acAddEvents->trigger();
        TDialogManager::SetModalHook({});

        for (int round = 0; round < 30; ++round) {
            manager->ExecQuery(demo, nullptr,
                               QStringLiteral("update orders set amount = amount + 1\n"
                                              " where id = %1")
                                   .arg(round % 20 + 1));
            std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(
                clerk, nullptr,
                QStringLiteral("select customer, amount\n  from orders\n where amount > %1")
                    .arg(round * 5)));
            // Uneven work from second to second.
            for (int extra = 0; extra < (round * 7) % 5; ++extra) {
                std::unique_ptr<TBrenvoDataset> more(manager->OpenQuery(
                    clerk, nullptr, QStringLiteral("select count(*) from orders")));
            }
            if (round % 3 == 0) {
                manager->CommitTransaction(demo);
            }
            TMonitorTestClock::Advance(1000);
        }
        // DEMO keeps a row; the clerk waits for it.
        manager->ExecQuery(demo, nullptr,
                           QStringLiteral("update orders set customer = 'Held' where id = 7"));
        bool finished = false;
        manager->ExecThreadedQuery(clerk,
                                   {QStringLiteral("update orders\n   set amount = 0\n where id = 7")},
                                   [&finished](const QString &) { finished = true; });
        QTest::qWait(300);

        TfrePanelSessionManager sessions(nullptr, nullptr);
        sessions.setWindowTitle(sessions.GetPanelModuleName());
        sessions.SetConnection(system);
        QAbstractItemModel *model = sessions.lvSessions->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const auto s = sessions.SessionModel()->Session(r);
            if (s->DBUser == u"DEMO" && s->SQLHashValue == u"0") {
                sessions.lvSessions->setCurrentIndex(model->index(r, 0));
                break;
            }
        }
        sessions.pcSession->setCurrentIndex(TfrePanelSessionManager::spLocks);
        QAbstractItemModel *locks = sessions.lvSessionLocks->model();
        for (int r = 0; r < locks->rowCount(); ++r) {
            if (locks->index(r, 0).data().toString() == u"TM") {
                sessions.lvSessionLocks->setCurrentIndex(locks->index(r, 0));
            }
        }
        shot = Shoot(sessions, out + QStringLiteral("/session-manager.png")) && shot;
        shot = Shoot(sqlMonitor, out + QStringLiteral("/sql-monitor.png")) && shot;
        shot = Shoot(events, out + QStringLiteral("/event-monitor.png")) && shot;
        manager->RollbackTransaction(demo);
        for (int i = 0; i < 500 && !finished; ++i) {
            QTest::qWait(10);
        }
        manager->RollbackTransaction(clerk);
    }
    TMonitorTestClock::Stop();
    ParameterManager = nullptr;
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    delete ImageManager;
    ImageManager = nullptr;
    return shot ? 0 : 1;
}
