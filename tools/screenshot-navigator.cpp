// Takes the screenshot of the main window with its side parts, under a bare X server (see
// screenshot-navigator.sh): the program starts as a user starts it, logs in twice to embedded
// databases (each connection with its colour), opens a project with folders, files and a
// connection, and three module windows; the navigator shows every branch. Writes
// main-window-navigator.png into the folder named by its argument.

#include "app/StartUp.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "editors/PlsqlEditFrame.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "workspace/Navigator.h"
#include "workspace/ProjectManager.h"
#include "workspace/ProjectModel.h"

#include "ScreenshotUtil.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace
{

bool Grab(QWidget *window, const QString &file)
{
    Settle();
    const QRect area = window->frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, std::max(0, area.x()), std::max(0, area.y()), area.width(), area.height());
    return shot.save(file);
}

void Shoot(TfrmMain *Main, const QString &Out, const QString &First, const QString &Second,
           const QString &Scripts)
{
    TOracleManager *manager = TOracleManager::Instance();
    manager->SetWaitWindowDelay(600000);
    const TConnID hr =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), First, ocaNormal,
                                  false, QStringLiteral("HR"), QColor(0x2e, 0x7d, 0x32));
    const TConnID sales =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Second, ocaNormal,
                                  false, QStringLiteral("Sales"), QColor(0xff, 0xd5, 0x4f));
    ModulePanelManager->CreateDefaultPanels(hr);
    if (auto *sql = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel())) {
        sql->CurrentSQLEdit()->Editor()->setText(
            QStringLiteral("select table_name, num_rows\n  from user_tables\n order by 1"));
    }
    ModuleManager()->FindModuleByName(QStringLiteral("TModulePLSQLEditor"))->OpenModule(hr);
    if (auto *plsql = qobject_cast<TfrePanelPLSQLEditor *>(ModulePanelManager->ActivePanel())) {
        plsql->CurrentPLSQLEdit()->Editor()->setText(QStringLiteral(
            "create or replace procedure touch_all is\nbegin\n  null;\nend touch_all;\n"));
    }
    ModulePanelManager->CreateDefaultPanels(sales);

    auto *projects = dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
    TProjectFolder *root = projects->ProjectRoot();
    projects->SetDescription(QStringLiteral("Payroll"));
    auto folder = std::make_unique<TProjectFolder>(root);
    folder->Name = QStringLiteral("Scripts");
    TProjectFolder *scripts = folder.get();
    root->AddItem(std::move(folder));
    for (const char *name : {"monthly_run.sql", "salary_pkg.pkb", "checks.butx"}) {
        const QString file = QDir(Scripts).filePath(QString::fromLatin1(name));
        QFile(file).open(QIODevice::WriteOnly);
        auto item = std::make_unique<TProjectFile>(scripts);
        item->FileName = file;
        item->SetFileType(TdtmProjectManager::FileTypeOfName(file));
        scripts->AddItem(std::move(item));
    }
    auto connection = std::make_unique<TProjectConnection>(root);
    connection->UserName = QStringLiteral("demo");
    connection->DatabaseName = First;
    connection->Color = 0x327d2e;
    root->AddItem(std::move(connection));
    auto *navigator = Main->findChild<TfreNavigator *>(QStringLiteral("nvrMain"));
    if (navigator) {
        navigator->BuildProject();
        navigator->vstNavigator->expandAll();
        navigator->vstNavigator->collapse(
            navigator->Model()->IndexOf(navigator->Model()->Root(nntModuleRoot)));
    }
    ModulePanelManager->ActivatePanel(ModulePanelManager->Panels(0));
    const bool saved = Grab(Main, QDir(Out).filePath(QStringLiteral("main-window-navigator.png")));
    std::fflush(nullptr);
    std::_Exit(saved ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("hr.db"));
    const QString second = dir.filePath(QStringLiteral("sales.db"));
    engine::TDatabase::OpenFile(first);
    engine::TDatabase::OpenFile(second);
    QDir().mkpath(dir.filePath(QStringLiteral("scripts")));
    const QString scripts = dir.filePath(QStringLiteral("scripts"));
    TStartUpHooks hooks;
    hooks.MainWindowShown = [out, first, second, scripts](TfrmMain *Main) {
        GeneralConfig()->ConnectionStartType = cstNone;
        QTimer::singleShot(1500, Main, [=] { Shoot(Main, out, first, second, scripts); });
    };
    int count = 1;
    return BrenvoMain(count, argv, hooks);
}
