#include "TestRegistry.h"

#include "editors/TableAliases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_TableAliases : public QObject
{
    Q_OBJECT
private slots:
    void aliases_from_sql_data();
    void aliases_from_sql();
    void merge_replaces_known_tables_and_appends_others();
    void file_round_trip_keeps_order_and_trims();
    void bad_files_are_rejected_data();
    void bad_files_are_rejected();
    void global_list_reads_the_file_while_empty();
};

void tst_TableAliases::aliases_from_sql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("aliases");
    QTest::newRow("schema-qualified table")
        << "select * from scott.emp e where e.empno = 1" << QStringList{"E=SCOTT.EMP"};
    QTest::newRow("comma list") << "select 1 from a x, b y" << QStringList{"X=A", "Y=B"};
    QTest::newRow("update") << "update emp e set e.sal = 0" << QStringList{"E=EMP"};
    QTest::newRow("left join ends and starts lists")
        << "select * from emp x left join dept d on x.deptno = d.deptno"
        << QStringList{"X=EMP", "D=DEPT"};
    QTest::newRow("join inside a running list reads as a table")
        << "select * from emp x join dept d on x.deptno = d.deptno"
        << QStringList{"X=EMP", "DEPT=JOIN"};
    QTest::newRow("insert into") << "insert into emp e (empno) values (1)" << QStringList{"E=EMP"};
    QTest::newRow("table without alias gives nothing")
        << "select 1 from dual where a = b" << QStringList{};
    QTest::newRow("lines of a text")
        << "select e.ename\nfrom emp e,\n     dept d\nwhere 1 = 1" << QStringList{"E=EMP", "D=DEPT"};
    QTest::newRow("trigger without referencing")
        << "create trigger t before insert on emp for each row\nbegin\n  null;\nend;"
        << QStringList{":NEW=emp", ":OLD=emp"};
    QTest::newRow("trigger with referencing")
        << "create trigger t before insert on emp referencing new as n old as o for each row\n"
           "begin\n  null;\nend;"
        << QStringList{":n=emp", ":o=emp"};
}

void tst_TableAliases::aliases_from_sql()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, aliases);
    TShortcutManager manager;
    QStringList list{"KEEP=ME"};
    manager.GetTableShortcutsFromSQL(sql.split(QLatin1Char('\n')), list);
    QCOMPARE(list.first(), QStringLiteral("KEEP=ME"));
    QCOMPARE(list.mid(1), aliases);
}

void tst_TableAliases::merge_replaces_known_tables_and_appends_others()
{
    QStringList global{"EMP=E", "DEPT=D"};
    TShortcutManager::UpdateShortcutList({"dept=DP", "BONUS=B"}, global);
    QCOMPARE(global, (QStringList{"EMP=E", "DEPT=DP", "BONUS=B"}));
}

void tst_TableAliases::file_round_trip_keeps_order_and_trims()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("brenvo_shortcuts.xml");
    TdtmShortcutLoader saver;
    saver.SaveToFile(file, {"ZEBRA=Z", "EMP=E", "T=tab=x"});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.startsWith("\xEF\xBB\xBF"));
    QVERIFY(text.contains("<brenvotableshortcuts"));
    QVERIFY(text.contains("project=\"none\""));
    QVERIFY(text.contains("description=\"Brenvo SQL Table shortcuts list\""));
    TdtmShortcutLoader loader;
    QCOMPARE(loader.LoadFromFile(file), (QStringList{"ZEBRA=Z", "EMP=E", "T=tab=x"}));

    // Texts are trimmed and a missing child is empty.
    QFile hand(dir.filePath("hand.xml"));
    QVERIFY(hand.open(QIODevice::WriteOnly));
    hand.write("<brenvotableshortcuts><table><name> EMP </name><shortcut> e </shortcut></table>"
               "<table><name>DEPT</name></table></brenvotableshortcuts>");
    hand.close();
    QCOMPARE(loader.LoadFromFile(hand.fileName()), (QStringList{"EMP=e", "DEPT="}));
    QVERIFY(loader.LoadFromFile(dir.filePath("missing.xml")).isEmpty());
}

void tst_TableAliases::bad_files_are_rejected_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("root in other letter case")
        << QByteArray("<BrenvoTableShortcuts/>") << "Document element is invalid: <BrenvoTableShortcuts>";
    QTest::newRow("comment between tables")
        << QByteArray("<brenvotableshortcuts><table><name>A</name></table><!-- x --></brenvotableshortcuts>")
        << "Invalid table shortcut node encountered: <#comment>";
    QTest::newRow("other element")
        << QByteArray("<brenvotableshortcuts><view/></brenvotableshortcuts>")
        << "Invalid table shortcut node encountered: <view>";
    QTest::newRow("not well-formed") << QByteArray("<brenvotableshortcuts><table>") << "";
}

void tst_TableAliases::bad_files_are_rejected()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile f(dir.filePath("s.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    TdtmShortcutLoader loader;
    try {
        loader.LoadFromFile(f.fileName());
        QFAIL("the file was accepted");
    } catch (const ESettingsFileError &e) {
        if (!message.isEmpty()) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
    }
}

void tst_TableAliases::global_list_reads_the_file_while_empty()
{
    // The settings folder of the test mode, so the user's own file is never read or written.
    const QString file = TShortcutManager::ShortcutFileName(true);
    QFile::remove(file);
    TShortcutManager manager;
    QVERIFY(manager.GloShortcutList().isEmpty());
    TdtmShortcutLoader().SaveToFile(file, {"EMP=E"});
    // Still empty, so the file is read again.
    QCOMPARE(manager.GloShortcutList(), QStringList{"EMP=E"});
    manager.GloShortcutList().append("DEPT=D");
    manager.Save();
    QCOMPARE(TdtmShortcutLoader().LoadFromFile(file), (QStringList{"EMP=E", "DEPT=D"}));
    QVERIFY(QFile::exists(file + ".~0"));
    QFile::remove(file);
    for (int i = 0; i < 10; ++i) {
        QFile::remove(file + QStringLiteral(".~%1").arg(i));
    }
}

BRENVO_TEST(tst_TableAliases)
#include "tst_TableAliases.moc"
