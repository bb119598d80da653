// Takes screenshots of the program's main windows with their toolbar and tree icons, under a bare
// X server (see screenshot-main-windows.sh): the program starts as a user starts it, connects to
// an embedded database and shows the SQL editor with a query's rows, the PL/SQL editor with a
// package body and its outline, and the schema browser on that package. The main window keeps
// the size it first opens at. Writes the PNG files into the folder named by its argument.

#include "app/StartUp.h"
#include "browser/OracleList.h"
#include "browser/SchemaBrowserWindow.h"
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

#include "ScreenshotUtil.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

namespace {

bool Grab(QWidget *window, const QString &file)
{
    Settle();
    const QRect area = window->frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, std::max(0, area.x()), std::max(0, area.y()), area.width(), area.height());
    return shot.save(file);
}

const char *const PackageHeader =
    "create or replace package staff_pay is\n"
    "  procedure raise_salary(p_emp number, p_pct number);\n"
    "  function yearly(p_emp number) return number;\n"
    "end staff_pay;";
const char *const PackageBody =
    "create or replace package body staff_pay is\n"
    "  cursor c_emps is select empno, sal from staff;\n"
    "  procedure raise_salary(p_emp number, p_pct number) is\n"
    "  begin\n"
    "    update staff set sal = sal * (1 + p_pct / 100) where empno = p_emp;\n"
    "  end raise_salary;\n"
    "  function yearly(p_emp number) return number is\n"
    "    v_sal number;\n"
    "  begin\n"
    "    select sal * 12 into v_sal from staff where empno = p_emp;\n"
    "    return v_sal;\n"
    "  end yearly;\n"
    "end staff_pay;";

void Shoot(TfrmMain *Main, const QString &Out, const QString &Path)
{
    bool saved = true;
    TOracleManager *manager = TOracleManager::Instance();
    manager->SetWaitWindowDelay(600000);
    const TConnID conn = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Path);
    for (const char *sql :
         {"create table teams (deptno number(2) primary key, dname varchar2(14), loc varchar2(13))",
          "create table staff (empno number(4) primary key, ename varchar2(10), job varchar2(9), "
          "sal number(7,2), deptno number(2) references teams)",
          "insert into teams values (10, 'ACCOUNTING', 'NEW YORK')",
          "insert into teams values (20, 'RESEARCH', 'DALLAS')",
          "insert into staff values (7839, 'KING', 'PRESIDENT', 5000, 10)",
          "insert into staff values (7782, 'CLARK', 'MANAGER', 2450, 10)",
          "insert into staff values (7566, 'JONES', 'MANAGER', 2975, 20)",
          "insert into staff values (7788, 'SCOTT', 'ANALYST', 3000, 20)", "commit", PackageHeader,
          PackageBody,
          "create or replace function staff_count return number is n number; begin "
          "select count(*) into n from staff; return n; end;"}) {
        try {
            manager->ExecQuery(conn, nullptr, QString::fromUtf8(sql));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", sql, e.what());
            std::_Exit(1);
        }
    }
    ModulePanelManager->CreateDefaultPanels(conn);
    auto *sql = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
    if (sql != nullptr) {
        sql->CurrentSQLEdit()->Editor()->setText(
            QStringLiteral("select e.empno, e.ename, e.job, e.sal, d.dname\n"
                           "  from staff e join teams d on d.deptno = e.deptno\n"
                           " order by e.sal desc"));
        sql->acRun->trigger();
        saved = Grab(Main, QDir(Out).filePath(QStringLiteral("sql-editor-icons.png"))) && saved;
    }

    ModuleManager()->FindModuleByName(QStringLiteral("TModulePLSQLEditor"))->OpenModule(conn);
    if (auto *plsql = qobject_cast<TfrePanelPLSQLEditor *>(ModulePanelManager->ActivePanel())) {
        TfrePLSQLEdit *frame = plsql->CurrentPLSQLEdit();
        frame->Editor()->setText(QString::fromUtf8(PackageBody));
        frame->ParseSource();
        saved = Grab(Main, QDir(Out).filePath(QStringLiteral("plsql-editor-icons.png"))) && saved;
    }

    ModuleManager()->FindModuleByName(QStringLiteral("TModuleSchemaBrowser"))->OpenModule(conn);
    if (auto *browser = qobject_cast<TfrePanelSchemaBrowser *>(ModulePanelManager->ActivePanel())) {
        browser->SwitchToTab(QStringLiteral("Procs"));
        Settle();
        QTreeView *tree = browser->oltMain->vstMain;
        QAbstractItemModel *model = tree->model();
        // Every group open, and the package with its header and body.
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex group = model->index(i, 0);
            tree->expand(group);
            Settle();
            for (int j = 0; j < model->rowCount(group); ++j) {
                const QModelIndex item = model->index(j, 0, group);
                if (item.data().toString() == QLatin1String("STAFF_PAY")) {
                    tree->expand(item);
                    Settle();
                    for (int k = 0; k < model->rowCount(item); ++k) {
                        tree->expand(model->index(k, 0, item));
                    }
                    tree->setCurrentIndex(item);
                }
            }
        }
        saved = Grab(Main, QDir(Out).filePath(QStringLiteral("schema-browser-icons.png"))) && saved;
    }
    std::fflush(nullptr);
    // The shots are taken: the program ends here, without the questions of a close.
    std::_Exit(saved ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    engine::TDatabase::OpenFile(path);
    TStartUpHooks hooks;
    hooks.MainWindowShown = [out, path](TfrmMain *Main) {
        GeneralConfig()->ConnectionStartType = cstNone;
        QTimer::singleShot(1500, Main, [Main, out, path] { Shoot(Main, out, path); });
    };
    int count = 1;
    return BrenvoMain(count, argv, hooks);
}
