#pragma once

// An embedded database with the demo schema plus the objects the completion lists are tested on,
// and an Oracle manager logged in to it as DEMO.

#include "../oracle/OracleManagerTestUtil.h"

#include "core/FrameConfig.h"
#include "language/FormatSQLMgr.h"

class TCompletionFixture
{
public:
    TCompletionFixture()
    {
        FDb = std::make_unique<TManagerTestDatabase>();
        FManager = NewTestOracleManager();
        TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TTestDialogs>(); });
        FreeDialogManager();
        OracleConfig()->UseDBAViews = false;
    }
    ~TCompletionFixture()
    {
        SetQueryFactoryConnectionInfo(nullptr);
        FManager.reset();
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
        FDb.reset();
    }

    TOracleManager &Manager() { return *FManager; }
    QString Path() const { return FDb->Path(); }
    TConnID Demo()
    {
        return FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
    }
    TConnID System()
    {
        return FManager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), FDb->Path());
    }
    void Exec(TConnID id, const QString &sql) { FManager->ExecQuery(id, nullptr, sql); }

    // The objects of the list tests, made through the given DEMO connection.
    void CreateObjects(TConnID demo)
    {
        Exec(demo, QStringLiteral("create table \"Emp$Hist\" (id number(6) primary key)"));
        Exec(demo, QStringLiteral("create table emp_notes (note_id number(6) primary key, \"My Col\" varchar2(10) not null, "
                                  "emp_ref number(4) references emp(empno))"));
        Exec(demo, QStringLiteral("create or replace procedure raise_sal(p_empno in number, p_pct in number) is\n"
                                  "begin\n  null;\nend;"));
        Exec(demo, QStringLiteral("create or replace function emp_count(p_deptno in number) return number is\n"
                                  "begin\n  return 0;\nend;"));
        Exec(demo, QStringLiteral("create or replace package pay_pkg is\n"
                                  "  cursor c_emp is select empno from emp;\n"
                                  "  type t_ids is table of number;\n"
                                  "  g_rate number := 1;\n"
                                  "  function calc(p_a in number) return number;\n"
                                  "  function calc(p_a in number, p_b in number) return number;\n"
                                  "  function calc(p_a in varchar2, p_b in number, p_c in date) return number;\n"
                                  "  procedure seven(a1 number, a2 number, a3 number, a4 number, a5 number, a6 number, a7 number);\n"
                                  "end pay_pkg;"));
        Exec(demo, QStringLiteral("create synonym emps for emp"));
        Exec(demo, QStringLiteral("create sequence notes_seq"));
        Exec(demo, QStringLiteral("create view emp_names as select empno, ename from emp"));
        Exec(demo, QStringLiteral("create or replace trigger emp_notes_bi before insert on emp_notes for each row\n"
                                  "begin\n  null;\nend;"));
    }

private:
    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
};
