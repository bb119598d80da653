#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "oracle/DDQueryObjectInfo.h"

#include <QTest>

class tst_DDQueryObjectInfo : public QObject
{
    Q_OBJECT
private slots:
    void column_info_versions_and_filter();
    void user_info_account_status();
    void bare_numbers_are_checked();
    void object_info_type_list();
};

void tst_DDQueryObjectInfo::column_info_versions_and_filter()
{
    TFakeConnectionInfo info;
    info.Version = {8, 1, 7};
    QStringList lines = BuildLines(TDDQueryColumnInfo::Class(), "HR", "EMP");
    QCOMPARE(lines.mid(0, 5), (QStringList{"select ", "  cols.nullable", " ,cols.data_type", "        ,0 char_length ",
                                           "        ,cols.data_length length"}));
    QVERIFY(!lines.join('\n').contains("column_name = '"));
    info.Version = OracleVersion90;
    lines = BuildLines(TDDQueryColumnInfo::Class(), "HR", "EMP", {""});
    QCOMPARE(lines[3], QString("        ,cols.char_length"));
    QVERIFY(lines.contains("  and cols.column_name = ''"));
    QVERIFY(!lines.contains("order by"));
}

void tst_DDQueryObjectInfo::user_info_account_status()
{
    TFakeConnectionInfo info;
    QVERIFY(!BuildLines(TDDQueryUserInfo::Class(), {}, "SCOTT").contains(" ,account_status"));
    info.DBAViews = true;
    QVERIFY(BuildLines(TDDQueryUserInfo::Class(), {}, "SCOTT").contains(" ,account_status"));
    info.Version = {8, 1, 7};
    QVERIFY(!BuildLines(TDDQueryUserInfo::Class(), {}, "SCOTT").contains(" ,account_status"));
}

void tst_DDQueryObjectInfo::bare_numbers_are_checked()
{
    TFakeConnectionInfo info;
    QVERIFY(BuildLines(TDDQueryJobInfo::Class(), {}, "42").contains("where job = 42"));
    QVERIFY(BuildLines(TDDQueryDBLogFileInfo::Class(), {}, "3").contains("  and a.group# = 3"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TDDQueryObjectIDInfo::Class(), {}, "1 or 1=1"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TDDQueryDataFileInfo::Class(), {}, ""));
    QVERIFY(BuildLines(TDDQuerySessionConnectInfo::Class(), {}, "27").contains("where sid = '27'"));
}

void tst_DDQueryObjectInfo::object_info_type_list()
{
    TFakeConnectionInfo info;
    QVERIFY(BuildLines(TDDQueryObjectInfo::Class(), "HR", "PKG", {"PACKAGE", "PACKAGE BODY"})
                .contains("  and object_type in ('PACKAGE','PACKAGE BODY')"));
    QVERIFY(!BuildLines(TDDQueryObjectInfo::Class(), "HR", "PKG").join('\n').contains("object_type in"));
    info.DBAViews = true;
    const QStringList lines = BuildLines(TDDQueryOutlineInfo::Class(), "HR", "OL'1");
    QVERIFY(lines.contains("where owner = 'HR'"));
    QVERIFY(lines.contains("  and name= 'OL''1'"));
}

BRENVO_TEST(tst_DDQueryObjectInfo)
#include "tst_DDQueryObjectInfo.moc"
