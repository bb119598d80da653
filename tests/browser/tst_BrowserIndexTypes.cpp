/*
 * Checks the index type browser frame against a live Oracle DEMO schema. The fixture builds a
 * chain from functions through an operator to two index types and a domain index, and the tests
 * compare the tree, the operator and index lists, the source text and the dictionary with it. One
 * frame is moved between pages and selections to show that its lists follow the current index
 * type. Dropping is tried with both answers, with the fixture's Refills counter showing whether a
 * list refresh was requested.
 */
#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"
#include "TreeFillTestUtil.h"

#include "browser/BrowserIndexTypes.h"
#include "browser/SourceViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStandardPaths>
#include <QTest>

namespace
{

// An index type over an operator with two bindings, with a domain index on a table; a second
// index type nothing uses.
class TIndexTypeFixture : public TTableFixture
{
public:
    TIndexTypeFixture()
    {
        RegisterIndexTypeBrowserFrame();
        // Each statement builds on earlier ones: the operator binds the functions, the index types
        // need the operator and IT_IMPL, and the index needs IT_TEXT. Changing the order makes a
        // create fail.
        for (const char *sql : {
                 "create table IT_DOC (id number primary key, txt varchar2(100))",
                 "create function IT_MATCH_F(a varchar2, b varchar2) return number is\nbegin\n"
                 "  return instr(a, b);\nend;",
                 "create function IT_MATCH_N(a number, b varchar2) return number is\nbegin\n"
                 "  return instr(to_char(a), b);\nend;",
                 "create operator IT_MATCH binding (varchar2, varchar2) return number using "
                 "IT_MATCH_F, (number, varchar2) return number using IT_MATCH_N",
                 "create type IT_IMPL as object (dummy number)",
                 "create indextype IT_TEXT for IT_MATCH(varchar2, varchar2), "
                 "IT_MATCH(number, varchar2) using IT_IMPL",
                 "create indextype IT_SPARE for IT_MATCH(varchar2, varchar2) using IT_IMPL",
                 "create index IT_DOC_TXT on IT_DOC (txt) indextype is IT_TEXT",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    // Page is the tab the frame is shown with. Refreshes are counted only from the moment the
    // callback is set, after that first display.
    std::unique_ptr<TfreBrowserIndexTypes> Frame(const QString &Name, int Page)
    {
        auto frame = ShownFrame<TfreBrowserIndexTypes>(ConnID, QStringLiteral("DEMO"), Name, Page);
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    int Refills = 0;
};

} // namespace

class tst_BrowserIndexTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void lists_the_index_types_without_images();
    void pages_show_operators_indexes_and_ddl();
    void drop_asks_and_refills_only_on_yes();
};

void tst_BrowserIndexTypes::lists_the_index_types_without_images()
{
    TIndexTypeFixture f;
    TfreBrowserIndexTypes frame;
    frame.SetConnID(f.ConnID);
    // Starts as true, so the later check fails unless the fill really reports that there are no
    // images.
    bool hasImages = true;
    QCOMPARE(FilledNodes(&frame, QStringLiteral("DEMO"), &hasImages),
             QStringList({"IT_SPARE [-1/-1/0]", "IT_TEXT [-1/-1/0]"}));
    QVERIFY(!hasImages);
    QVERIFY(!frame.acnDropIndextype->isEnabled());
}

void tst_BrowserIndexTypes::pages_show_operators_indexes_and_ddl()
{
    TIndexTypeFixture f;
    auto frame = f.Frame(QStringLiteral("IT_TEXT"), TfreBrowserIndexTypes::ipOperators);
    // The last column tells the bindings apart: IT_TEXT supports both the varchar2 and the number
    // form of IT_MATCH, so the operator is listed twice, as 1 and 2.
    QCOMPARE(ListLines(frame->lvwOperators),
             QStringList({"DEMO|IT_MATCH|1", "DEMO|IT_MATCH|2"}));
    frame->pcMain->setCurrentIndex(TfreBrowserIndexTypes::ipIndexes);
    // Owner and name of the index come first, then owner and name of its table, then the
    // uniqueness.
    QCOMPARE(ListLines(frame->lvwIndexes), QStringList({"DEMO|IT_DOC_TXT|DEMO|IT_DOC|NONUNIQUE"}));
    frame->pcMain->setCurrentIndex(TfreBrowserIndexTypes::ipSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("INDEXTYPE", Qt::CaseInsensitive) &&
                 source.contains("IT_IMPL", Qt::CaseInsensitive),
             qPrintable(source));

    // The unused index type: its lists are emptied, not left from the previous one.
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("IT_SPARE"), 0, QString());
    // The selection changed while the source page was in front, so both lists are visited only
    // afterwards. A page that kept its IT_TEXT content would still show IT_DOC_TXT here.
    frame->pcMain->setCurrentIndex(TfreBrowserIndexTypes::ipIndexes);
    QCOMPARE(ListLines(frame->lvwIndexes), QStringList());
    frame->pcMain->setCurrentIndex(TfreBrowserIndexTypes::ipOperators);
    // IT_SPARE was created for the varchar2 binding alone, so binding 2 must be gone.
    QCOMPARE(ListLines(frame->lvwOperators), QStringList({"DEMO|IT_MATCH|1"}));
}

void tst_BrowserIndexTypes::drop_asks_and_refills_only_on_yes()
{
    TIndexTypeFixture f;
    auto frame = f.Frame(QStringLiteral("IT_TEXT"), TfreBrowserIndexTypes::ipOperators);
    QVERIFY(frame->acnDropIndextype->isEnabled());
    // The answer must be set before the trigger, since the question is asked while the action
    // runs.
    f.AnswerConfirmations(false);
    frame->acnDropIndextype->trigger();
    QCOMPARE(f.Value("select count(*) from user_indextypes where indextype_name = 'IT_TEXT'"),
             QString("1"));
    // A declined question must leave both the dictionary and the list alone.
    QCOMPARE(f.Refills, 0);
    f.AnswerConfirmations(true);
    frame->acnDropIndextype->trigger();
    QCOMPARE(f.Confirmations, QStringList({"Are you sure you want to drop this index type?",
                                           "Are you sure you want to drop this index type?"}));
    // Dropped with FORCE although a domain index uses it.
    QCOMPARE(f.Value("select count(*) from user_indextypes where indextype_name = 'IT_TEXT'"),
             QString("0"));
    QCOMPARE(f.Refills, 1);
}

BRENVO_TEST(tst_BrowserIndexTypes)
#include "tst_BrowserIndexTypes.moc"
