#include "TestRegistry.h"

#include "oracle/BindVariables.h"

#include <QTest>

class tst_BindVariables : public QObject
{
    Q_OBJECT
private slots:
    void finds_names_outside_literals_and_comments_data();
    void finds_names_outside_literals_and_comments();
    void first_position_wins_and_duplicates_on_request();
    void trigger_ddl_has_no_bind_variables_data();
    void trigger_ddl_has_no_bind_variables();
    void passwords_are_masked_data();
    void passwords_are_masked();
    void masking_keeps_the_lines();
};

void tst_BindVariables::finds_names_outside_literals_and_comments_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << "select * from emp where id = :id and name = :Name"
                           << QStringList{"ID", "NAME"};
    QTest::newRow("assignment to and from") << "begin :x := :y; end;" << QStringList{"X", "Y"};
    QTest::newRow("assignment operator alone") << "begin a := 1; end;" << QStringList{};
    QTest::newRow("in a literal") << "select ':a' from dual where b = :b" << QStringList{"B"};
    QTest::newRow("doubled quote stays in the literal")
        << "select 'it''s :a' from dual where b = :b" << QStringList{"B"};
    QTest::newRow("block comment") << "select /* :a */ :b from dual" << QStringList{"B"};
    // The line comment ends at every kind of line end; the bind after it is found.
    QTest::newRow("line comment LF") << "select 1 -- :a\nfrom t where c = :c" << QStringList{"C"};
    QTest::newRow("line comment CR LF")
        << "select 1 -- :a\r\nfrom t where c = :c" << QStringList{"C"};
    QTest::newRow("line comment lone CR")
        << "select 1 -- :a\rfrom t where c = :c" << QStringList{"C"};
    QTest::newRow("comment at the end") << "select :a from t -- :b" << QStringList{"A"};
    QTest::newRow("q-quote brackets")
        << "select q'[it's :no]' from t where x = :x" << QStringList{"X"};
    QTest::newRow("q-quote braces upper Q")
        << "select Q'{:no}' from t where x = :x" << QStringList{"X"};
    QTest::newRow("nq-quote") << "select nq'!:no!' , :x from t" << QStringList{"X"};
    QTest::newRow("q as a name is no quote")
        << "select q from t where q = :q and s = 'a'" << QStringList{"Q"};
    QTest::newRow("quoted identifier") << "select \":a\" from t where b = :b" << QStringList{"B"};
    QTest::newRow("quote right after a name")
        << "select :a||'x' from t" << QStringList{"A"};
    QTest::newRow("name characters") << "select :a$1#_b from t" << QStringList{"A$1#_B"};
    QTest::newRow("unterminated literal")
        << "select :a from t where s = 'open :b" << QStringList{"A"};
}

void tst_BindVariables::finds_names_outside_literals_and_comments()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QStringList found;
    for (const TBindVariable &v : FindBindVariables(sql, false)) {
        found << v.Name;
    }
    QCOMPARE(found, names);
}

void tst_BindVariables::first_position_wins_and_duplicates_on_request()
{
    const QString sql = QStringLiteral("select :A, :a from t where b = :b");
    const TBindVariableList once = FindBindVariables(sql, false);
    QCOMPARE(once.size(), 2);
    QCOMPARE(once[0].Name, QStringLiteral("A"));
    QCOMPARE(once[0].Position, 8);
    const TBindVariableList all = FindBindVariables(sql, true);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[1].Position, 12);
}

void tst_BindVariables::trigger_ddl_has_no_bind_variables_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("trigger");
    QTest::newRow("create or replace trigger")
        << "CREATE OR REPLACE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW\nBEGIN :new.a := 1; END;"
        << true;
    QTest::newRow("trigger word on its own LF line")
        << "create\ntrigger\ntrg before insert on t for each row begin :new.a := 1; end;" << true;
    QTest::newRow("query of the trigger view")
        << "select * from all_triggers where trigger_name = :o" << false;
    QTest::newRow("create without trigger") << "create table t (a number)" << false;
}

void tst_BindVariables::trigger_ddl_has_no_bind_variables()
{
    QFETCH(QString, sql);
    QFETCH(bool, trigger);
    QCOMPARE(IsTriggerDDL(sql), trigger);
}

void tst_BindVariables::passwords_are_masked_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("masked");
    QTest::newRow("create user") << "create user bob identified by secret1"
                                 << "create user bob identified by ********";
    QTest::newRow("semicolon and quotes") << "ALTER USER bob IDENTIFIED BY \"Se cret\";"
                                          << "ALTER USER bob IDENTIFIED BY ********;";
    QTest::newRow("replace clause")
        << "alter user bob identified by new1 replace old1 account unlock"
        << "alter user bob identified by ******** replace ******** account unlock";
    QTest::newRow("next line") << "create user bob identified by\n  pw2 default tablespace users"
                               << "create user bob identified by\n  ******** default tablespace users";
    QTest::newRow("database link")
        << "create database link l connect to bob identified by pw using 'db'"
        << "create database link l connect to bob identified by ******** using 'db'";
    QTest::newRow("connect string") << "connect demo/demo@SANDBOX" << "connect demo/********@SANDBOX";
    QTest::newRow("conn without database") << "CONN system/manager" << "CONN system/********";
    QTest::newRow("connect by is no login")
        << "select level from dual connect by level/2 < 3"
        << "select level from dual connect by level/2 < 3";
    QTest::newRow("nothing to hide") << "select 1 from dual" << "select 1 from dual";
}

void tst_BindVariables::passwords_are_masked()
{
    QFETCH(QString, sql);
    QFETCH(QString, masked);
    QCOMPARE(MaskSQLPasswords(sql), masked);
}

void tst_BindVariables::masking_keeps_the_lines()
{
    const QStringList lines{"create user bob", "identified by", "topsecret", "quota 1M on users"};
    const QStringList masked = MaskSQLPasswords(lines);
    QCOMPARE(masked.size(), lines.size());
    QCOMPARE(masked[2], QStringLiteral("********"));
    QVERIFY(!masked.join(QLatin1Char('\n')).contains(QLatin1String("topsecret")));
}

BRENVO_TEST(tst_BindVariables)
#include "tst_BindVariables.moc"
