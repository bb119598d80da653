#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"
#include "TreeFillTestUtil.h"

#include "browser/BrowserOutlines.h"
#include "browser/SourceViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStandardPaths>
#include <QTest>

namespace
{

// Three outlines in two categories, one in the default category.
class TOutlineFixture : public TTableFixture
{
public:
    TOutlineFixture()
    {
        RegisterOutlineBrowserFrame();
        // The hints are read from the DBA view.
        Exec(QStringLiteral("grant create any outline, alter any outline, drop any outline, "
                            "select any dictionary to demo"),
             Sys);
        for (const char *sql :
             {"create outline OL_DEPT for category OL_REPORTS on select dname from tb_dept "
              "where deptno = 10",
              "create outline OL_CHILD for category OL_REPORTS on select note from tb_child",
              "create outline OL_PARENT for category OL_BATCH on select name from tb_parent",
              "create outline OL_PLAIN on select * from tb_log"}) {
            Exec(QString::fromUtf8(sql));
        }
    }

    std::unique_ptr<TfreBrowserOutlines> Frame(const QString &Schema, const QString &Name,
                                               quintptr Data, int Page)
    {
        auto frame = std::make_unique<TfreBrowserOutlines>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(Schema, Name, Data, QString());
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    int Refills = 0;
};

using TRows = QList<TfreBrowserOutlines::TOutlineRow>;

QStringList Grouped(const TRows &Rows)
{
    TNodeItem root;
    QStringList lines;
    TfreBrowserOutlines::AddOutlineNodes(
        nullptr, Rows,
        [&](TfreBasic *, TNodeItem *Parent, const QString &Caption, int Image, int Expanded,
            quintptr Data, bool HasChilds) {
            TNodeItem *node = (Parent ? Parent : &root)->AddChild();
            TSchemaData data;
            data.Caption = Caption;
            node->SetData(data);
            lines << QStringLiteral("%1%2 [%3/%4/%5]%6")
                         .arg(Parent ? Parent->Data().Caption + u'/' : QString(), Caption)
                         .arg(Image)
                         .arg(Expanded)
                         .arg(Data)
                         .arg(HasChilds ? QStringLiteral(" +") : QString());
            return node;
        });
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(TRows)

class tst_BrowserOutlines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void outlines_are_grouped_by_category_data();
    void outlines_are_grouped_by_category();
    void list_shows_the_categories_of_the_schema();
    void pages_show_ddl_and_hints();
    void list_and_hints_are_the_browsed_schemas_data();
    void list_and_hints_are_the_browsed_schemas();
    void actions_only_for_own_outlines_data();
    void actions_only_for_own_outlines();
    void drop_and_rebuild_ask_first();
};

void tst_BrowserOutlines::outlines_are_grouped_by_category_data()
{
    QTest::addColumn<TRows>("rows");
    QTest::addColumn<QStringList>("nodes");
    QTest::newRow("one category")
        << TRows{{"C1", "A"}, {"C1", "B"}}
        << QStringList{"C1 [-1/-1/1]", "C1/A [-1/-1/0]", "C1/B [-1/-1/0]"};
    QTest::newRow("two categories")
        << TRows{{"C1", "A"}, {"C2", "B"}, {"C2", "C"}}
        << QStringList{"C1 [-1/-1/1]", "C1/A [-1/-1/0]", "C2 [-1/-1/1]", "C2/B [-1/-1/0]",
                       "C2/C [-1/-1/0]"};
    // An empty first category equals the empty text the first row is compared with: its
    // outlines stay at the root until a named category starts.
    QTest::newRow("empty first category")
        << TRows{{"", "A"}, {"", "B"}, {"C1", "C"}}
        << QStringList{"A [-1/-1/0]", "B [-1/-1/0]", "C1 [-1/-1/1]", "C1/C [-1/-1/0]"};
    QTest::newRow("no outlines") << TRows{} << QStringList{};
}

void tst_BrowserOutlines::outlines_are_grouped_by_category()
{
    QFETCH(TRows, rows);
    QFETCH(QStringList, nodes);
    QCOMPARE(Grouped(rows), nodes);
}

void tst_BrowserOutlines::list_shows_the_categories_of_the_schema()
{
    TOutlineFixture f;
    TfreBrowserOutlines frame;
    QStringList captions;
    for (int i = 0; i < frame.pcMain->count(); ++i) {
        captions << frame.pcMain->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Source", "Hints"}));
    frame.SetConnID(f.ConnID);
    TFilledTree tree;
    FillTree(&frame, QStringLiteral("DEMO"), true, tree);
    QCOMPARE(tree.Lines, QStringList({"DEFAULT [-1/-1/1]", "DEFAULT/OL_PLAIN [-1/-1/0]",
                                      "OL_BATCH [-1/-1/1]", "OL_BATCH/OL_PARENT [-1/-1/0]",
                                      "OL_REPORTS [-1/-1/1]", "OL_REPORTS/OL_CHILD [-1/-1/0]",
                                      "OL_REPORTS/OL_DEPT [-1/-1/0]"}));
    QVERIFY(!tree.HasImages);
}

void tst_BrowserOutlines::pages_show_ddl_and_hints()
{
    TOutlineFixture f;
    auto frame = f.Frame(QStringLiteral("DEMO"), QStringLiteral("OL_DEPT"),
                         TfreBrowserOutlines::onOutline, TfreBrowserOutlines::opSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("OUTLINE", Qt::CaseInsensitive) &&
                 source.contains("OL_REPORTS", Qt::CaseInsensitive) &&
                 source.contains("tb_dept", Qt::CaseInsensitive),
             qPrintable(source));
    frame->pcMain->setCurrentIndex(TfreBrowserOutlines::opHints);
    const QStringList hints = ListLines(frame->lvHints);
    QVERIFY2(!hints.isEmpty(), "an outline stores its hints");
    for (const QString &hint : hints) {
        QCOMPARE(hint.split(u'|').size(), 4);
    }

    // A category node shows nothing.
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("OL_REPORTS"),
                        TfreBrowserOutlines::onCategory, QString());
    QCOMPARE(ListLines(frame->lvHints), QStringList());
}

void tst_BrowserOutlines::list_and_hints_are_the_browsed_schemas_data()
{
    QTest::addColumn<QString>("login"); // who browses
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QStringList>("outlines");
    const QStringList demo{"DEFAULT/OL_PLAIN", "OL_BATCH/OL_PARENT", "OL_REPORTS/OL_CHILD",
                           "OL_REPORTS/OL_DEPT"};
    QTest::newRow("SYSTEM browses DEMO") << "system" << "DEMO" << demo;
    QTest::newRow("SYSTEM browses its own") << "system" << "SYSTEM" << QStringList{"OL_SYS/OL_SYS_ONE"};
    QTest::newRow("a plain user browses DEMO") << "tb_user" << "DEMO" << QStringList{};
}

void tst_BrowserOutlines::list_and_hints_are_the_browsed_schemas()
{
    QFETCH(QString, login);
    QFETCH(QString, schema);
    QFETCH(QStringList, outlines);
    TOutlineFixture f;
    f.Exec(QStringLiteral("create outline OL_SYS_ONE for category OL_SYS on select * from dual"),
           f.Sys);
    const TConnID conn = login == u"system" ? f.Sys
                                            : f.Manager->CreateConnection(login, QStringLiteral("tb_pw"),
                                                                          f.DatabasePath());
    TfreBrowserOutlines frame;
    frame.SetConnID(conn);
    TFilledTree tree;
    FillTree(&frame, schema, true, tree);
    QStringList shown;
    for (const QString &line : tree.Lines) {
        if (line.endsWith(QLatin1String("/0]"))) {
            shown << line.section(u' ', 0, 0);
        }
    }
    QCOMPARE(shown, outlines);
    if (outlines.isEmpty()) {
        return;
    }
    // The hints of the first outline listed, as the dictionary holds them for its owner.
    const QString name = outlines.first().section(u'/', 1);
    frame.pcMain->setCurrentIndex(TfreBrowserOutlines::opHints);
    frame.SetSelection(schema, name, TfreBrowserOutlines::onOutline, QString());
    QCOMPARE(QString::number(ListLines(frame.lvHints).size()),
             f.Value(QStringLiteral("select count(*) from dba_outline_hints where owner = '%1' "
                                    "and name = '%2'")
                         .arg(schema, name),
                     f.Sys));
    QVERIFY(!ListLines(frame.lvHints).isEmpty());
}

void tst_BrowserOutlines::actions_only_for_own_outlines_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("data");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("own outline") << "DEMO" << "OL_DEPT" << 0 << true;
    QTest::newRow("own schema in lower case") << "demo" << "OL_DEPT" << 0 << true;
    QTest::newRow("category node") << "DEMO" << "OL_REPORTS" << 1 << false;
    QTest::newRow("another user's schema") << "TB_USER" << "OL_DEPT" << 0 << false;
    QTest::newRow("nothing selected") << "DEMO" << "" << 0 << false;
}

void tst_BrowserOutlines::actions_only_for_own_outlines()
{
    QFETCH(QString, schema);
    QFETCH(QString, node);
    QFETCH(int, data);
    QFETCH(bool, enabled);
    TOutlineFixture f;
    auto frame = f.Frame(schema, node, quintptr(data), TfreBrowserOutlines::opSource);
    QCOMPARE(frame->acDrop->isEnabled(), enabled);
    QCOMPARE(frame->acRebuild->isEnabled(), enabled);
}

void tst_BrowserOutlines::drop_and_rebuild_ask_first()
{
    TOutlineFixture f;
    auto frame = f.Frame(QStringLiteral("DEMO"), QStringLiteral("OL_DEPT"),
                         TfreBrowserOutlines::onOutline, TfreBrowserOutlines::opSource);
    const auto stamp = [&f] {
        return f.Value("select to_char(timestamp, 'yyyymmddhh24miss') from user_outlines "
                       "where name = 'OL_DEPT'");
    };
    const QString made = stamp();
    // The rebuild stamps the outline anew: a second later the stamp differs.
    QTest::qWait(1100);
    f.AnswerConfirmations(false);
    frame->acRebuild->trigger();
    frame->acDrop->trigger();
    QCOMPARE(f.Refills, 0);
    QCOMPARE(f.Value("select count(*) from user_outlines where name = 'OL_DEPT'"), QString("1"));
    QCOMPARE(stamp(), made);

    f.AnswerConfirmations(true);
    frame->acRebuild->trigger();
    QCOMPARE(f.Refills, 1);
    QVERIFY(stamp() != made);
    frame->acDrop->trigger();
    QCOMPARE(f.Confirmations, QStringList({"Are you sure you want to rebuild this outline?",
                                           "Are you sure you want to drop this outline?",
                                           "Are you sure you want to rebuild this outline?",
                                           "Are you sure you want to drop this outline?"}));
    QCOMPARE(f.Value("select count(*) from user_outlines where name = 'OL_DEPT'"), QString("0"));
    QCOMPARE(f.Refills, 2);
}

BRENVO_TEST(tst_BrowserOutlines)
#include "tst_BrowserOutlines.moc"
