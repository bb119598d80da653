/*
 * Checks the dimension browser frame against a live Oracle DEMO schema. Each test builds its own
 * fixture, which creates tables and dimensions, drives a frame through its actions, and then reads
 * the outcome back from the tree, the source editor or user_dimensions. Frames made by the fixture
 * report refresh requests into its shared Refills counter, which is how a test sees whether the
 * list would be reloaded. The answer to a confirmation has to be set before the action that asks
 * is triggered.
 */
#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"
#include "TreeFillTestUtil.h"

#include "browser/BrowserDimensions.h"
#include "browser/SourceViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStandardPaths>
#include <QTest>

namespace
{

// A dimension over a table that stays, and one over a table that is dropped afterwards.
class TDimensionFixture : public TTableFixture
{
public:
    // The statements are plain creates without replace, so none of these names may still exist in
    // the schema when the fixture is built.
    TDimensionFixture()
    {
        RegisterDimensionBrowserFrame();
        // Creating a dimension needs a privilege of its own, so this grant has to run before the
        // loop.
        Exec(QStringLiteral("grant create dimension to demo"), Sys);
        // Order matters: a dimension can only name tables and columns that already exist.
        for (const char *sql : {
                 "create table DM_CITY (city varchar2(20) primary key, country varchar2(20))",
                 "create table DM_GONE (a number primary key, b number)",
                 "create dimension DM_GEO level CITY is (DM_CITY.CITY) level COUNTRY is "
                 "(DM_CITY.COUNTRY) hierarchy GEO_H (CITY child of COUNTRY)",
                 "create dimension DM_BROKEN level A is (DM_GONE.A) level B is (DM_GONE.B) "
                 "hierarchy AB_H (A child of B)",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    // The counter is hooked up after the frame is shown, so a refresh during the first load is not
    // counted. The callback captures the fixture, which must therefore outlive the frame; the
    // tests declare the fixture first.
    std::unique_ptr<TfreBrowserDimensions> Frame(const QString &Name)
    {
        auto frame = ShownFrame<TfreBrowserDimensions>(ConnID, QStringLiteral("DEMO"), Name,
                                                      TfreBrowserDimensions::dpSource);
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    // Returns the exception text, or an empty string when the action throws nothing.
    QString ErrorOf(const std::function<void()> &Action)
    {
        try {
            Action();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // The name is put into the literal unchanged, so pass it in upper case, as the dictionary
    // stores it.
    QString State(const char *Name)
    {
        return Value(QStringLiteral("select compile_state from user_dimensions "
                                    "where dimension_name = '%1'")
                         .arg(QLatin1String(Name)));
    }

    int Refills = 0;
};

} // namespace

// Since the Q_OBJECT class is defined in a .cpp file, the .moc include at the end has to stay.
class tst_BrowserDimensions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void lists_the_dimensions_by_compile_state();
    void source_shows_the_levels();
    void compile_refills_the_list_even_when_it_fails();
    void drop_asks_and_refills_only_on_yes();
};

void tst_BrowserDimensions::lists_the_dimensions_by_compile_state()
{
    TDimensionFixture f;
    TfreBrowserDimensions frame;
    frame.SetConnID(f.ConnID);
    // Starts as the opposite of the expected value, so the check proves that the fill has set it.
    bool hasImages = false;
    QCOMPARE(FilledNodes(&frame, QStringLiteral("DEMO"), &hasImages),
             QStringList({"DM_BROKEN [17/-1/0]", "DM_GEO [17/-1/0]"}));
    QVERIFY(hasImages);
    // Nothing is selected yet; SetSelection further down is what enables both actions.
    QVERIFY(!frame.acDrop->isEnabled());
    QVERIFY(!frame.acCompile->isEnabled());
    // A dimension whose table is gone needs compiling: no image.
    f.Exec(QStringLiteral("drop table DM_GONE"));
    QCOMPARE(FilledNodes(&frame, QStringLiteral("DEMO")),
             QStringList({QString("DM_BROKEN [-1/-1/0]"), QString("DM_GEO [17/-1/0]")}));
    frame.SetSelection(QStringLiteral("DEMO"), QStringLiteral("DM_GEO"), 0, QString());
    QVERIFY(frame.acDrop->isEnabled());
    QVERIFY(frame.acCompile->isEnabled());
}

void tst_BrowserDimensions::source_shows_the_levels()
{
    TDimensionFixture f;
    auto frame = f.Frame(QStringLiteral("DM_GEO"));
    const QString source = frame->svrViewer->CodeEditor()->text();
    // Only fragments are compared, ignoring case, but the column must appear as DM_CITY.COUNTRY
    // without quotes between its parts.
    QVERIFY2(source.contains("DIMENSION", Qt::CaseInsensitive) &&
                 source.contains("DM_CITY.COUNTRY", Qt::CaseInsensitive) &&
                 source.contains("GEO_H", Qt::CaseInsensitive),
             qPrintable(source));
}

void tst_BrowserDimensions::compile_refills_the_list_even_when_it_fails()
{
    TDimensionFixture f;
    auto good = f.Frame(QStringLiteral("DM_GEO"));
    good->acCompile->trigger();
    QCOMPARE(f.Refills, 1);
    QCOMPARE(f.State("DM_GEO"), QString("VALID"));

    // Without its table the compile ends in the error state, which the list shows.
    f.Exec(QStringLiteral("drop table DM_GONE"));
    auto broken = f.Frame(QStringLiteral("DM_BROKEN"));
    broken->acCompile->trigger();
    QCOMPARE(f.Refills, 2);
    QCOMPARE(f.State("DM_BROKEN"), QString("ERROR"));
    QCOMPARE(FilledNodes(broken.get(), QStringLiteral("DEMO")),
             QStringList({QString("DM_BROKEN [16/-1/0]"), QString("DM_GEO [17/-1/0]")}));

    // A statement that fails (the dimension was dropped meanwhile): the list refills all the
    // same, and the error reaches the user.
    f.Exec(QStringLiteral("drop dimension DM_BROKEN"));
    // Called directly and not through trigger(), because Qt does not support exceptions that leave
    // a slot during signal delivery.
    const QString error = f.ErrorOf([&] { broken->acCompileExecute(); });
    QVERIFY2(error.contains("ORA-30333"), qPrintable(error));
    QCOMPARE(f.Refills, 3);
}

void tst_BrowserDimensions::drop_asks_and_refills_only_on_yes()
{
    TDimensionFixture f;
    auto frame = f.Frame(QStringLiteral("DM_GEO"));
    f.AnswerConfirmations(false);
    frame->acDrop->trigger();
    QCOMPARE(f.Value("select count(*) from user_dimensions where dimension_name = 'DM_GEO'"),
             QString("1"));
    QCOMPARE(f.Refills, 0);
    f.AnswerConfirmations(true);
    frame->acDrop->trigger();
    // Both questions are recorded, the declined one too, hence two entries but one refill.
    QCOMPARE(f.Confirmations, QStringList({"Are you sure you want to drop this dimension?",
                                           "Are you sure you want to drop this dimension?"}));
    QCOMPARE(f.Value("select count(*) from user_dimensions where dimension_name = 'DM_GEO'"),
             QString("0"));
    QCOMPARE(f.Refills, 1);
}

BRENVO_TEST(tst_BrowserDimensions)
#include "tst_BrowserDimensions.moc"
