#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/BrowserRecycleBin.h"

#include "core/FrameConfig.h"

#include <QAction>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Two dropped tables, one of them dropped twice, one with an index.
class TRecycleBinFixture : public TTableFixture
{
public:
    TRecycleBinFixture()
    {
        RegisterRecycleBinBrowserFrame();
        for (const char *sql :
             {"create table RB_A (n number)", "drop table RB_A", "create table RB_A (n number)",
              "create index RB_A_IX on RB_A (n)", "drop table RB_A",
              "create table RB_B (n number)", "drop table RB_B"}) {
            Exec(QString::fromLatin1(sql));
        }
    }

    QString BinCount() { return Value(QStringLiteral("select count(*) from user_recyclebin")); }
    QString BinName(const QString &Original, const QString &Type = QStringLiteral("TABLE"))
    {
        return Value(QStringLiteral("select min(object_name) from user_recyclebin "
                                    "where original_name = '%1' and type = '%2'")
                         .arg(Original, Type));
    }
};

// Fills the frame's tree as the object list does, every level expanded: "path [data/children]",
// the path of captions joined by "/"; "(always visible)" follows nodes that keep showing.
QStringList BinTree(TfreBrowserRecycleBin *Frame, const QString &Schema)
{
    TNodeItem root;
    QStringList added;
    QList<TNodeItem *> toExpand;
    const TAddNodeProc add = [&](TfreBasic *, TNodeItem *Parent, const QString &Caption, int,
                                 int, quintptr Data, bool HasChilds) {
        TNodeItem *node = (Parent ? Parent : &root)->AddChild();
        TSchemaData data;
        data.Caption = Caption;
        data.Data = Data;
        node->SetData(data);
        if (HasChilds) {
            toExpand << node;
        }
        return node;
    };
    bool hasImages = true;
    Frame->FillBrowseList(nullptr, Schema, add, hasImages);
    while (!toExpand.isEmpty()) {
        Frame->FillBrowseList(toExpand.takeFirst(), Schema, add, hasImages);
    }
    const std::function<void(TNodeItem *, const QString &)> walk = [&](TNodeItem *Node,
                                                                      const QString &Path) {
        for (int i = 0; i < Node->ChildCount(); ++i) {
            TNodeItem *child = Node->GetChildNode(i);
            const QString path = Path.isEmpty() ? child->Data().Caption
                                                : Path + u'/' + child->Data().Caption;
            added << QStringLiteral("%1 [%2]%3")
                         .arg(path)
                         .arg(child->Data().Data)
                         .arg(child->AlwaysVisible() ? QStringLiteral(" (always visible)")
                                                     : QString());
            walk(child, path);
        }
    };
    walk(&root, QString());
    if (hasImages) {
        added << QStringLiteral("(images)");
    }
    return added;
}

} // namespace

class tst_BrowserRecycleBin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tree_has_types_names_and_versions();
    void info_shows_only_a_dropped_object_data();
    void info_shows_only_a_dropped_object();
    void purge_asks_first_and_empties_the_bin();
    void another_schema_unreadable_shows_nothing_and_purges_nothing();
    void purge_of_another_schema_read_through_the_dba_views_data();
    void purge_of_another_schema_read_through_the_dba_views();
    void session_switch_decides_where_a_drop_goes();
    void tab_needs_a_server_from_10_0_data();
    void tab_needs_a_server_from_10_0();
};

void tst_BrowserRecycleBin::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_BrowserRecycleBin::tree_has_types_names_and_versions()
{
    TRecycleBinFixture f;
    TfreBrowserRecycleBin frame;
    frame.SetConnID(f.ConnID);
    const QString firstA = f.Value("select min(object_name) from user_recyclebin "
                                   "where original_name = 'RB_A'");
    const QString secondA = f.Value("select max(object_name) from user_recyclebin "
                                    "where original_name = 'RB_A' and type = 'TABLE'");
    QStringList versions{firstA, secondA};
    versions.sort();
    QCOMPARE(BinTree(&frame, "DEMO"),
             (QStringList{"INDEX [0] (always visible)", "INDEX/RB_A_IX [1]",
                          "INDEX/RB_A_IX/" + f.BinName("RB_A_IX", "INDEX") + " [2]",
                          "TABLE [0] (always visible)", "TABLE/RB_A [1]",
                          "TABLE/RB_A/" + versions[0] + " [2]", "TABLE/RB_A/" + versions[1] + " [2]",
                          "TABLE/RB_B [1]", "TABLE/RB_B/" + f.BinName("RB_B") + " [2]"}));
    QVERIFY(firstA != secondA);
}

void tst_BrowserRecycleBin::info_shows_only_a_dropped_object_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("filled");
    QTest::newRow("type") << 0 << false;
    QTest::newRow("name before the drop") << 1 << false;
    QTest::newRow("recycle-bin name") << 2 << true;
}

void tst_BrowserRecycleBin::info_shows_only_a_dropped_object()
{
    QFETCH(int, level);
    QFETCH(bool, filled);
    TRecycleBinFixture f;
    TfreBrowserRecycleBin frame;
    frame.SetConnID(f.ConnID);
    const QString bin = f.BinName("RB_B");
    const QString caption = level == 0 ? QString("TABLE") : level == 1 ? QString("RB_B") : bin;
    frame.SetSelection("DEMO", caption, quintptr(level), QString());
    const QStringList lines = ListLines(frame.lvwInfo);
    if (!filled) {
        QCOMPARE(lines, QStringList());
        return;
    }
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines[0], "Version name|" + bin);
    QCOMPARE(lines[1], QString("Operation|DROP"));
    QCOMPARE(lines[2], QString("Object type|TABLE"));
    QCOMPARE(lines[3], QString("Original name|RB_B"));
    QVERIFY2(lines[4].startsWith("Creation time|") && lines[4].size() > 14, qPrintable(lines[4]));
    QVERIFY2(lines[5].startsWith("Drop time|") && lines[5].size() > 10, qPrintable(lines[5]));
    QVERIFY(lines[6].startsWith("Tablespace name|"));
    QVERIFY(lines[7].startsWith("Partition name|"));
    QCOMPARE(lines[8], QString("Can undrop|YES"));
    QCOMPARE(lines[9], QString("Can purge|YES"));
}

void tst_BrowserRecycleBin::purge_asks_first_and_empties_the_bin()
{
    TRecycleBinFixture f;
    TfreBrowserRecycleBin frame;
    frame.SetConnID(f.ConnID);
    frame.SetSelection("DEMO", QString(), 0, QString());
    int refreshed = 0;
    frame.OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    const QString before = f.BinCount();
    QVERIFY(before.toInt() >= 4);
    f.AnswerConfirmations(false);
    frame.acPurgeRecycleBin->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Do you want to purge all objects in the recycle bin?"});
    QCOMPARE(f.BinCount(), before);
    QCOMPARE(refreshed, 0);
    f.AnswerConfirmations(true);
    frame.acPurgeRecycleBin->trigger();
    QCOMPARE(f.BinCount(), QString("0"));
    QCOMPARE(refreshed, 1);
    QCOMPARE(BinTree(&frame, "DEMO"), QStringList());
}

void tst_BrowserRecycleBin::another_schema_unreadable_shows_nothing_and_purges_nothing()
{
    TRecycleBinFixture f;
    TfreBrowserRecycleBin frame;
    frame.SetConnID(f.ConnID);
    // DEMO may not read TB_USER's bin: its own bin is not TB_USER's, so nothing shows and
    // nothing is purged.
    QCOMPARE(BinTree(&frame, "TB_USER"), QStringList());
    frame.SetSelection("TB_USER", QString(), 0, QString());
    QCOMPARE(frame.PurgeStatements(), QStringList());
    const QString before = f.BinCount();
    f.AnswerConfirmations(true);
    frame.acPurgeRecycleBin->trigger();
    QCOMPARE(f.BinCount(), before);
}

void tst_BrowserRecycleBin::purge_of_another_schema_read_through_the_dba_views_data()
{
    QTest::addColumn<bool>("dbaSetting");
    QTest::newRow("DBA views setting off") << false;
    QTest::newRow("DBA views setting on") << true;
}

void tst_BrowserRecycleBin::purge_of_another_schema_read_through_the_dba_views()
{
    QFETCH(bool, dbaSetting);
    TRecycleBinFixture f;
    f.Exec(QStringLiteral("grant create table to tb_user"), f.Sys);
    const TConnID other = f.Manager->CreateConnection(QStringLiteral("tb_user"),
                                                      QStringLiteral("tb_pw"), f.DatabasePath());
    for (const char *sql : {"create table RB_OTHER (n number)", "create index RB_OTHER_IX on "
                            "RB_OTHER (n)", "drop table RB_OTHER", "create table RB_OTHER2 (n number)",
                            "drop table RB_OTHER2"}) {
        f.Exec(QString::fromLatin1(sql), other);
    }
    OracleConfig()->UseDBAViews = dbaSetting;
    const auto restore = qScopeGuard([] { OracleConfig()->UseDBAViews = false; });
    const QString count = QStringLiteral("select count(*) from dba_recyclebin where owner = '%1'");
    QCOMPARE(f.Value(count.arg("TB_USER"), f.Sys), QString("3"));
    // SYSTEM reads TB_USER's bin through DBA_RECYCLEBIN, whatever the setting, and purges it
    // table by table by the owner-qualified names; SYSTEM's own bin and DEMO's are left alone.
    TfreBrowserRecycleBin frame;
    frame.SetConnID(f.Sys);
    const QString otherBin =
        f.Value("select object_name from dba_recyclebin where original_name = 'RB_OTHER2'", f.Sys);
    QCOMPARE(BinTree(&frame, "TB_USER"),
             (QStringList{"INDEX [0] (always visible)", "INDEX/RB_OTHER_IX [1]",
                          "INDEX/RB_OTHER_IX/" +
                              f.Value("select object_name from dba_recyclebin "
                                      "where original_name = 'RB_OTHER_IX'",
                                      f.Sys) +
                              " [2]",
                          "TABLE [0] (always visible)", "TABLE/RB_OTHER [1]",
                          "TABLE/RB_OTHER/" +
                              f.Value("select object_name from dba_recyclebin "
                                      "where original_name = 'RB_OTHER'",
                                      f.Sys) +
                              " [2]",
                          "TABLE/RB_OTHER2 [1]", "TABLE/RB_OTHER2/" + otherBin + " [2]"}));
    // The Info page of another schema's dropped table.
    frame.SetSelection("TB_USER", otherBin, TfreBrowserRecycleBin::rnObject, QString());
    QVERIFY(ListLines(frame.lvwInfo).contains("Original name|RB_OTHER2"));
    frame.SetSelection("TB_USER", QString(), 0, QString());
    const QStringList statements = frame.PurgeStatements();
    QCOMPARE(statements.size(), 2);
    for (const QString &statement : statements) {
        QVERIFY2(statement.startsWith("PURGE TABLE \"TB_USER\".\"BIN$"), qPrintable(statement));
    }
    f.AnswerConfirmations(true);
    frame.acPurgeRecycleBin->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Do you want to purge all objects in the recycle bin?"});
    QCOMPARE(f.Value(count.arg("TB_USER"), f.Sys), QString("0"));
    QCOMPARE(f.BinCount(), QString("4"));
}

void tst_BrowserRecycleBin::session_switch_decides_where_a_drop_goes()
{
    TRecycleBinFixture f;
    TfreBrowserRecycleBin frame;
    frame.SetConnID(f.ConnID);
    int refreshed = 0;
    frame.OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    frame.acDisableRecycleBin->trigger();
    QCOMPARE(refreshed, 1);
    f.Exec("create table RB_OFF (n number)");
    f.Exec("drop table RB_OFF");
    QCOMPARE(f.Value("select count(*) from user_recyclebin where original_name = 'RB_OFF'"),
             QString("0"));
    frame.acEnableRecycleBin->trigger();
    QCOMPARE(refreshed, 2);
    f.Exec("create table RB_ON (n number)");
    f.Exec("drop table RB_ON");
    QCOMPARE(f.Value("select count(*) from user_recyclebin where original_name = 'RB_ON'"),
             QString("1"));
}

void tst_BrowserRecycleBin::tab_needs_a_server_from_10_0_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("offered");
    QTest::newRow("9.2") << "9.2.0.8" << false;
    QTest::newRow("10.2") << "10.2.0.5" << true;
}

void tst_BrowserRecycleBin::tab_needs_a_server_from_10_0()
{
    QFETCH(QString, version);
    QFETCH(bool, offered);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    engine::TEngineSettings settings;
    settings.ServerVersion = version;
    const auto database = engine::TDatabase::OpenFile(path, settings);
    auto manager = std::make_unique<TOracleManager>();
    TOracleManagerSeam *saved = OracleManager;
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID id = manager->CreateConnection("demo", "demo", path);
    RegisterRecycleBinBrowserFrame();
    const TBrowserFrameClass *frameClass = FindBrowserFrameClass("TfreBrowserRecycleBin");
    QVERIFY(frameClass);
    QCOMPARE(frameClass->IsAvailable(id), offered);
    TfreBrowserRecycleBin frame;
    QCOMPARE(frame.pcMain->count(), 1);
    QCOMPARE(frame.pcMain->tabText(0), QString("Info"));
    OracleManager = saved;
    manager.reset();
    SetQueryFactoryConnectionInfo(nullptr);
}

BRENVO_TEST(tst_BrowserRecycleBin)
#include "tst_BrowserRecycleBin.moc"
