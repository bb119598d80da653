#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "language/FormatSQLMgr.h"
#include "oracle/SQLCommandDDL.h"
#include "oracle/SQLCommandPackageCalls.h"

#include <QTest>

namespace {

// Keyword case for the duration of a test.
class TScopedKeywordCase
{
public:
    explicit TScopedKeywordCase(TCharCase Case)
    {
        SetCharCaseSettingReader([Case](TCharCaseSetting s) {
            return s == ccsKeyWord ? Case : ccLower;
        });
    }
    ~TScopedKeywordCase() { SetCharCaseSettingReader({}); }
};

} // namespace

class tst_SQLCommands : public QObject
{
    Q_OBJECT
private slots:
    void keyword_case_where_the_class_applies_it_data();
    void keyword_case_where_the_class_applies_it();
    void names_are_quoted();
    void typed_new_names_follow_oracle_rules_data();
    void typed_new_names_follow_oracle_rules();
    void impossible_names_are_refused();
    void public_forms();
    void other_schema_is_refused_where_oracle_cannot_act();
    void drop_dimension_has_no_semicolon();
    void package_calls_double_quotes_in_values();
    void numbers_and_flags_are_checked();
    void password_commands_need_their_elements();
    void every_command_is_registered();
};

void tst_SQLCommands::keyword_case_where_the_class_applies_it_data()
{
    QTest::addColumn<int>("keywordCase");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("custom");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("drop index lower") << int(ccLower) << "TSQLCommandDropIndex" << QStringList()
        << QStringList{"drop index \"SCOTT\".\"Emp_i\""};
    QTest::newRow("drop table fixed words") << int(ccUpper) << "TSQLCommandDropTable" << QStringList()
        << QStringList{"drop table \"SCOTT\".\"Emp_i\"", "cascade constraints"};
    QTest::newRow("drop column") << int(ccLower) << "TSQLCommandDropColumn" << QStringList{"Col"}
        << QStringList{"alter table \"SCOTT\".\"Emp_i\"", "  drop column \"Col\"", "  cascade constraints"};
    QTest::newRow("drop constraint without custom") << int(ccUpper) << "TSQLCommandDropConstraint" << QStringList()
        << QStringList{"ALTER TABLE \"SCOTT\".\"Emp_i\""};
    QTest::newRow("compile view") << int(ccInitCap) << "TSQLCommandCompileView" << QStringList()
        << QStringList{"Alter View \"SCOTT\".\"Emp_i\" Compile"};
    QTest::newRow("compile trigger quotes only where needed") << int(ccLower) << "TSQLCommandCompileTrigger"
        << QStringList() << QStringList{"alter trigger SCOTT.\"Emp_i\" compile"};
    QTest::newRow("alert register upper") << int(ccUpper) << "TSQLCommandAlertRegister" << QStringList()
        << QStringList{"BEGIN", "  dbms_alert.register(name => 'SCOTT');", "END;"};
    QTest::newRow("alert signal keeps lower") << int(ccUpper) << "TSQLCommandAlertSignal" << QStringList()
        << QStringList{"begin", "  dbms_alert.signal(name => :name", QString(19, ' ') + ",message => :message);", "end;"};
    QTest::newRow("scheduler job") << int(ccUpper) << "TSQLCommandDropSchedulerJob" << QStringList()
        << QStringList{"BEGIN", "  dbms_scheduler.drop_job(job_name => 'SCOTT.Emp_i'", QString(25, ' ') + ",force => true);", "END;"};
    QTest::newRow("scheduler group") << int(ccUpper) << "TSQLCommandDropSchedulerGroup" << QStringList()
        << QStringList{"begin", "  dbms_scheduler.drop_group(group_name => 'SCOTT.Emp_i'", QString(27, ' ') + ",force => true);", "end;"};
    QTest::newRow("close db link") << int(ccLower) << "TSQLCommandCloseDBLink" << QStringList()
        << QStringList{"alter session", "  close database link \"Emp_i\""};
    QTest::newRow("drop queue") << int(ccUpper) << "TSQLCommandDropQueue" << QStringList()
        << QStringList{"BEGIN", "  dbms_aqadm.stop_queue(", "    queue_name => 'SCOTT.\"Emp_i\"'", "   ,wait => true);",
                       "  dbms_aqadm.drop_queue(", "    queue_name => 'SCOTT.\"Emp_i\"'", "   ,auto_commit => true);", "END;"};
}

void tst_SQLCommands::keyword_case_where_the_class_applies_it()
{
    QFETCH(int, keywordCase);
    QFETCH(QString, className);
    QFETCH(QStringList, custom);
    QFETCH(QStringList, expected);
    TFakeConnectionInfo info;
    TScopedKeywordCase kc{TCharCase(keywordCase)};
    TOracleFactoryQueryClass cls = FindQueryClass(className);
    QVERIFY(cls);
    QCOMPARE(BuildLines(cls, "SCOTT", "Emp_i", custom), expected);
}

void tst_SQLCommands::names_are_quoted()
{
    TFakeConnectionInfo info;
    TScopedKeywordCase kc(ccUpper);
    QCOMPARE(BuildLines(TSQLCommandDisableConstraint::Class(), "SCOTT", "EMP", {"Pk_Emp"})[1],
             QString("  DISABLE CONSTRAINT \"Pk_Emp\""));
    QCOMPARE(BuildLines(TSQLCommandEnableConstraint::Class(), "SCOTT", "EMP", {"Pk_Emp"})[1],
             QString("  ENABLE CONSTRAINT \"Pk_Emp\""));
    QCOMPARE(BuildLines(TSQLCommandTruncateTable::Class(), "SCOTT", "Emp"),
             QStringList{"truncate table \"SCOTT\".\"Emp\""});
    QCOMPARE(BuildLines(TSQLCommandSetUnusedColumn::Class(), "SCOTT", "EMP", {"Sal"}),
             (QStringList{"ALTER TABLE \"SCOTT\".\"EMP\"", "  SET UNUSED COLUMN \"Sal\"", "  CASCADE CONSTRAINTS"}));
    QCOMPARE(BuildLines(TSQLCommandLockUser::Class(), "", "Joe", {"lock"}),
             QStringList{"ALTER USER \"Joe\" ACCOUNT lock"});
    QCOMPARE(BuildLines(TSQLCommandRevokeFromObject::Class(), "SCOTT", "EMP", {"HR", "SELECT"}),
             (QStringList{"REVOKE SELECT", "  ON \"SCOTT\".\"EMP\"", "  FROM \"HR\""}));
    QCOMPARE(BuildLines(TSQLCommandRevokeRole::Class(), "PUBLIC", "DBA"),
             (QStringList{"REVOKE \"DBA\"", "  FROM PUBLIC"}));
    QCOMPARE(BuildLines(TSQLCommandRevokePriv::Class(), "HR", "CREATE SESSION"),
             (QStringList{"REVOKE CREATE SESSION", "  FROM \"HR\""}));
    QCOMPARE(BuildLines(TSQLCommandSetCurrentSchema::Class(), "", "Hr Test"),
             (QStringList{"ALTER SESSION", "  SET CURRENT_SCHEMA = \"Hr Test\""}));
}

void tst_SQLCommands::typed_new_names_follow_oracle_rules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "emp2" << "  RENAME TO \"EMP2\"";
    QTest::newRow("quoted") << "\"Emp2\"" << "  RENAME TO \"Emp2\"";
}

void tst_SQLCommands::typed_new_names_follow_oracle_rules()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    TFakeConnectionInfo info;
    const QStringList lines = BuildLines(TSQLCommandRenameTable::Class(), "HR", "Emp", {typed});
    QCOMPARE(lines, (QStringList{"ALTER TABLE \"HR\".\"Emp\"", expected}));
    const QStringList column = BuildLines(TSQLCommandRenameColumn::Class(), "HR", "EMP", {"Sal", typed});
    QCOMPARE(column[1], "  RENAME COLUMN \"Sal\" TO " + expected.mid(QString("  RENAME TO ").size()));
}

void tst_SQLCommands::impossible_names_are_refused()
{
    TFakeConnectionInfo info;
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandDropTable::Class(), "SCOTT", "a\"; drop user x"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandRenameTable::Class(), "SCOTT", "EMP", {"x\" y"}));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandRevokePriv::Class(), "HR", "DBA; drop"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandDropJava::Class(), "HR", "X", {"TABLE"}));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandLockUser::Class(), "", "JOE", {"lock; drop"}));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandSetCurrentSchema::Class(), "", "A\"B"));
}

void tst_SQLCommands::public_forms()
{
    TFakeConnectionInfo info;
    TScopedKeywordCase kc(ccUpper);
    QCOMPARE(BuildLines(TSQLCommandDropSynonym::Class(), "PUBLIC", "S1"), QStringList{"drop public synonym \"S1\""});
    QCOMPARE(BuildLines(TSQLCommandDropSynonym::Class(), "HR", "S1"), QStringList{"drop synonym \"HR\".\"S1\""});
    QCOMPARE(BuildLines(TSQLCommandDropDBLink::Class(), "PUBLIC", "L1"), QStringList{"drop public database link \"L1\""});
    QCOMPARE(BuildLines(TSQLCommandDropRS::Class(), "public", "R1"), QStringList{"DROP ROLLBACK SEGMENT \"R1\""});
    QCOMPARE(BuildLines(TSQLCommandOfflineRS::Class(), "public", "R1"), QStringList{"alter rollback segment \"R1\" offline"});
    QCOMPARE(BuildLines(TSQLCommandOnlineRS::Class(), "PUBLIC", "R1"), QStringList{"alter rollback segment \"R1\" online"});
}

void tst_SQLCommands::other_schema_is_refused_where_oracle_cannot_act()
{
    TFakeConnectionInfo info; // login user SCOTT
    QCOMPARE(BuildLines(TSQLCommandDropDBLink::Class(), "", "L1"), QStringList{"drop database link \"L1\""});
    QCOMPARE(BuildLines(TSQLCommandRename::Class(), "SCOTT", "V1", {"v2"}),
             (QStringList{"RENAME \"V1\"", "  TO \"V2\""}));
    try {
        BuildLines(TSQLCommandDropDBLink::Class(), "HR", "L1");
        QFAIL("dropped another schema's link");
    } catch (const EOracleNameError &e) {
        QVERIFY2(e.Message().contains("HR") && e.Message().contains("SCOTT"), qPrintable(e.Message()));
    }
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandRename::Class(), "HR", "V1", {"V2"}));
}

void tst_SQLCommands::drop_dimension_has_no_semicolon()
{
    TFakeConnectionInfo info;
    TScopedKeywordCase kc(ccUpper);
    QCOMPARE(BuildLines(TSQLCommandDropDimension::Class(), "HR", "D1"),
             QStringList{"DROP DIMENSION  \"HR\".\"D1\""});
}

void tst_SQLCommands::package_calls_double_quotes_in_values()
{
    TFakeConnectionInfo info;
    QCOMPARE(BuildLines(TSQLCommandAlertRegister::Class(), "it's", "")[1],
             QString("  dbms_alert.register(name => 'it''s');"));
    QCOMPARE(BuildLines(TSQLCommandApplicationInfoSetModule::Class(), "Brenvo", "O'Neil"),
             (QStringList{"begin", "  dbms_application_info.set_module(module_name => 'Brenvo'",
                          QString(34, ' ') + ",action_name => 'O''Neil');", "end;"}));
    QCOMPARE(BuildLines(TSQLCommandRemoveWindowFromGroup::Class(), "SYS", "G1", {"W1"})[2],
             QString(43, ' ') + ",window_list => 'SYS.W1');");
}

void tst_SQLCommands::numbers_and_flags_are_checked()
{
    TFakeConnectionInfo info;
    QCOMPARE(BuildLines(TSQLCommandKillSession::Class(), "27", "3101"),
             QStringList{"ALTER SYSTEM KILL SESSION '27, 3101' IMMEDIATE"});
    QCOMPARE(BuildLines(TSQLCommandSetJobBroken::Class(), "", "12", {"False"})[2],
             QString(17, ' ') + ",broken => False");
    QCOMPARE(BuildLines(TSQLCommandSetSqlTraceInSession::Class(), "27", "3101", {"true"})[1],
             QString("  dbms_system.set_sql_trace_in_session(27, 3101, true);"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandKillSession::Class(), "27", "1' x"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandRemoveJob::Class(), "", "abc"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLCommandSetJobBroken::Class(), "", "12", {"maybe"}));
}

void tst_SQLCommands::password_commands_need_their_elements()
{
    TFakeConnectionInfo info;
    TScopedKeywordCase kc(ccLower);
    QVERIFY(BuildLines(TSQLCommandChangePassword::Class(), "SCOTT", "", {"old"}).isEmpty());
    QVERIFY(BuildLines(TSQLCommandChangePassword::Class(), "SCOTT", "", {"a", "b", "c"}).isEmpty());
    QCOMPARE(BuildLines(TSQLCommandChangePassword::Class(), "SCOTT", "", {"old", "new"}),
             (QStringList{"alter user \"SCOTT\"", "identified by \"new\"", "replace \"old\""}));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError,
                             BuildLines(TSQLCommandChangeUserPassword::Class(), "SCOTT", "", {"a\"b"}));
}

void tst_SQLCommands::every_command_is_registered()
{
    int commands = 0;
    for (TOracleFactoryQueryClass c : RegisteredQueryClasses()) {
        if (c->Family == oqfCommand) {
            ++commands;
            QVERIFY(QByteArray(c->Name).startsWith("TSQLCommand"));
        }
    }
    QCOMPARE(commands, 56 + 33);
    QCOMPARE(FindQueryClass("TSQLCommandDropTable"), TSQLCommandDropTable::Class());
}

BRENVO_TEST(tst_SQLCommands)
#include "tst_SQLCommands.moc"
