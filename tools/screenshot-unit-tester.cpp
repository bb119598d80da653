// Takes the PL/SQL unit tester screenshot under a bare X server (see screenshot-unit-tester.sh):
// the unit tester window after a group run of three tests, one failed and two successful, with
// the failed test selected and its results page in front. Writes the PNG file into the folder
// named by its argument.

#include "editors/UnitTestFrames.h"
#include "editors/UnitTesterWindow.h"
#include "editors/UnitTests.h"
#include "engine/Engine.h"

#include "ScreenshotServices.h"
#include "ScreenshotUtil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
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
            engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        setup->Execute(QStringLiteral("create table staff (empno number(4) primary key, "
                                      "ename varchar2(10), sal number(7,2))"));
        setup->Execute(QStringLiteral("insert into staff values (7839, 'KING', 5000)"));
        setup->Execute(QStringLiteral("insert into staff values (7788, 'SCOTT', 3000)"));
        setup->Execute(
            QStringLiteral("create or replace package payroll is\n"
                           "  function bonus(p_empno number) return number;\n"
                           "  procedure raise_salary(p_empno number, p_percent number);\n"
                           "end payroll;"));
        setup->Execute(QStringLiteral(
            "create or replace package body payroll is\n"
            "  function bonus(p_empno number) return number is\n"
            "    v_sal staff.sal%type;\n"
            "  begin\n"
            "    select sal into v_sal from staff where empno = p_empno;\n"
            "    return v_sal * 0.1;\n"
            "  end bonus;\n"
            "  procedure raise_salary(p_empno number, p_percent number) is\n"
            "  begin\n"
            "    update staff set sal = sal * (1 + p_percent / 100) where empno = p_empno;\n"
            "  end raise_salary;\n"
            "end payroll;"));
        setup->Commit();
    }

    TScreenshotServices manager;
    const TConnID demo =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);

    bool shot = false;
    {
        TfrePanelUnitTester window(nullptr, nullptr);
        window.setWindowTitle(window.GetPanelModuleName());
        window.setGeometry(20, 20, 1160, 720);
        window.SetConnection(demo);
        window.show();
        TUnitTestGroup *group = window.Groups().Add(QStringLiteral("Payroll"));
        const struct {
            const char *Name;
            TParamType Type;
            QVariant Value;
        } variables[] = {{"EMPNO", ptInteger, qint64(7839)},
                         {"BONUS", ptFloat, QVariant()},
                         {"SAL", ptFloat, QVariant()}};
        for (const auto &v : variables) {
            TUnitTestGroupVariable *variable = group->AddVariable(QString::fromLatin1(v.Name));
            variable->SetDataType(v.Type);
            variable->SetInitValue(v.Value);
        }
        TUnitTest *bonus = group->AddTest(QStringLiteral("Bonus of KING"));
        bonus->SetScript(QStringLiteral("BEGIN\n  :bonus := payroll.bonus(:empno);\n"
                                        "  DBMS_OUTPUT.PUT_LINE('Bonus: ' || :bonus);\nEND;"));
        bonus->AddAssert(group->GetVariable(1))->SetValue(500.0);
        TUnitTest *raise = group->AddTest(QStringLiteral("Raise salary by 10%"));
        raise->SetScript(QStringLiteral("BEGIN\n  payroll.raise_salary(:empno, 10);\n"
                                        "  SELECT sal INTO :sal FROM staff WHERE empno = :empno;\n"
                                        "END;"));
        TUnitTestAssert *raised = raise->AddAssert(group->GetVariable(2));
        raised->SetAssertOperator(aoGreaterThenOrEqual);
        raised->SetValue(5500.0);
        TUnitTest *unknown = group->AddTest(QStringLiteral("Bonus of unknown employee"));
        unknown->SetScript(
            QStringLiteral("BEGIN\n  DBMS_OUTPUT.PUT_LINE('Looking up employee 1234');\n"
                           "  :bonus := payroll.bonus(1234);\nEND;"));
        unknown->AddAssert(group->GetVariable(1))->SetValue(0.0);
        window.TreeModel()->Reset();
        window.vstUnitTests->expandAll();
        window.SelectItem(group);
        Settle();
        window.acnRunTestGroup->trigger();
        window.SelectItem(unknown);
        window.freTestDetails->ShowResults();
        Settle();
        const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1200, 780);
        shot = image.save(out + QStringLiteral("/unit-tester-group-run.png"));
    }
    return shot ? 0 : 1;
}
