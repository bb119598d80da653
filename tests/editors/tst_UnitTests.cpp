#include "TestRegistry.h"

#include "editors/ParameterManager.h"
#include "editors/UnitTestLoader.h"
#include "editors/UnitTests.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace
{

// A group with two variables, two tests and one assertion, at its save point.
struct TModelFixture {
    TModelFixture()
    {
        V = Group.AddVariable(QStringLiteral("V"));
        V->SetDataType(ptInteger);
        V->SetInitValue(qint64(1));
        W = Group.AddVariable(QStringLiteral("W"));
        W->SetDataType(ptString);
        T = Group.AddTest(QStringLiteral("T1"));
        T->SetScript(QStringLiteral("begin :v := 2; end;"));
        A = T->AddAssert(V);
        A->SetValue(qint64(2));
        T2 = Group.AddTest(QStringLiteral("T2"));
        Group.SetSavePoint();
    }
    TUnitTestGroup Group{QStringLiteral("G")};
    TUnitTestGroupVariable *V = nullptr;
    TUnitTestGroupVariable *W = nullptr;
    TUnitTest *T = nullptr;
    TUnitTest *T2 = nullptr;
    TUnitTestAssert *A = nullptr;
};

using TChange = std::function<void(TModelFixture &)>;

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &Path, const QByteArray &Data)
{
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

// Restores the default locale at the end of a test.
struct TLocaleBack {
    QLocale Saved;
    ~TLocaleBack() { QLocale::setDefault(Saved); }
};

} // namespace

Q_DECLARE_METATYPE(TChange)

class tst_UnitTests : public QObject
{
    Q_OBJECT
private slots:
    void modified_flags_follow_each_change_data();
    void modified_flags_follow_each_change();
    void removing_a_variable_removes_the_assertions_that_use_it();
    void tests_move_up_and_down_within_their_group();
    void save_and_load_leave_every_item_unmodified();
    void every_type_and_operator_survive_save_and_load();
    void values_in_the_file_do_not_depend_on_the_locale();
    void old_locale_texts_are_still_read();
    void the_file_has_its_documented_layout();
    void load_errors_name_the_wrong_node_data();
    void load_errors_name_the_wrong_node();
    void names_and_operators_read_ignoring_letter_case();
    void a_missing_file_reads_nothing();
    void comparisons_of_every_operator_data();
    void comparisons_of_every_operator();
};

void tst_UnitTests::modified_flags_follow_each_change_data()
{
    QTest::addColumn<TChange>("change");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("test");
    QTest::addColumn<bool>("variable");
    auto row = [](const char *name, TChange c, bool g, bool t, bool v) {
        QTest::newRow(name) << c << g << t << v;
    };
    row(
        "group name", [](TModelFixture &f) { f.Group.SetName(QStringLiteral("G2")); }, true, false,
        false);
    row(
        "same group name", [](TModelFixture &f) { f.Group.SetName(QStringLiteral("G")); }, false,
        false, false);
    row(
        "test name", [](TModelFixture &f) { f.T->SetName(QStringLiteral("X")); }, true, true,
        false);
    row(
        "script", [](TModelFixture &f) { f.T->SetScript(QStringLiteral("null;")); }, true, true,
        false);
    row(
        "same script", [](TModelFixture &f) { f.T->SetScript(f.T->Script()); }, false, false,
        false);
    row(
        "variable name", [](TModelFixture &f) { f.V->SetName(QStringLiteral("N")); }, true, false,
        true);
    row(
        "data type", [](TModelFixture &f) { f.V->SetDataType(ptFloat); }, true, false, true);
    row(
        "same data type", [](TModelFixture &f) { f.V->SetDataType(ptInteger); }, false, false,
        false);
    row(
        "initial value", [](TModelFixture &f) { f.V->SetInitValue(qint64(7)); }, true, false, true);
    row(
        "same initial value", [](TModelFixture &f) { f.V->SetInitValue(qint64(1)); }, false, false,
        false);
    row(
        "same value of another kind", [](TModelFixture &f) { f.V->SetInitValue(int(1)); }, true,
        false, true);
    row(
        "initial value to NULL", [](TModelFixture &f) { f.V->SetInitValue(QVariant()); }, true,
        false, true);
    row(
        "assertion operator", [](TModelFixture &f) { f.A->SetAssertOperator(aoGreaterThen); }, true,
        true, false);
    row(
        "same assertion operator", [](TModelFixture &f) { f.A->SetAssertOperator(aoEquals); },
        false, false, false);
    row(
        "assertion text", [](TModelFixture &f) { f.A->SetAssertText(QStringLiteral("why")); }, true,
        true, false);
    row(
        "assertion value", [](TModelFixture &f) { f.A->SetValue(qint64(3)); }, true, true, false);
    row(
        "same assertion value", [](TModelFixture &f) { f.A->SetValue(qint64(2)); }, false, false,
        false);
    row(
        "assertion variable", [](TModelFixture &f) { f.A->SetVariable(f.W); }, true, true, false);
    row(
        "add assertion", [](TModelFixture &f) { f.T->AddAssert(f.W); }, true, true, false);
    row(
        "remove assertion", [](TModelFixture &f) { f.T->RemoveAssert(f.A); }, true, true, false);
    row(
        "add test", [](TModelFixture &f) { f.Group.AddTest(QStringLiteral("T3")); }, true, false,
        false);
    row(
        "remove test", [](TModelFixture &f) { f.Group.RemoveTest(f.T2); }, true, false, false);
    row(
        "move test", [](TModelFixture &f) { f.T2->MoveUp(); }, true, false, false);
    row(
        "add variable", [](TModelFixture &f) { f.Group.AddVariable(QStringLiteral("Z")); }, true,
        false, false);
    row(
        "remove unused variable", [](TModelFixture &f) { f.Group.RemoveVariable(f.W); }, true,
        false, false);
    row(
        "test results",
        [](TModelFixture &f) {
            f.T->SetTestResult(trFailed);
            f.T->SetTestOutput(QStringLiteral("x"));
            f.T->DbmsOutput().append(QStringLiteral("line"));
            f.T->ClearTestResults();
        },
        false, false, false);
}

void tst_UnitTests::modified_flags_follow_each_change()
{
    QFETCH(TChange, change);
    QFETCH(bool, group);
    QFETCH(bool, test);
    QFETCH(bool, variable);
    TModelFixture f;
    QVERIFY(!f.Group.AnyModified());
    change(f);
    QCOMPARE(f.Group.Modified(), group);
    QCOMPARE(f.T->Modified(), test);
    if (f.Group.VariableCount() > 0) {
        QCOMPARE(f.V->Modified(), variable);
    }
}

void tst_UnitTests::removing_a_variable_removes_the_assertions_that_use_it()
{
    TModelFixture f;
    f.T->AddAssert(f.W);
    TUnitTestAssert *last = f.T->AddAssert(f.V); // the last assertion uses V
    f.T2->AddAssert(f.V);
    f.T2->AddAssert(f.W);
    QVERIFY(last);
    f.Group.SetSavePoint();
    f.Group.RemoveVariable(f.V);
    QCOMPARE(f.Group.VariableCount(), 1);
    QVERIFY(!f.Group.HasVariable(QStringLiteral("v")));
    QCOMPARE(f.T->AssertCount(), 1);
    QCOMPARE(f.T->GetAssert(0)->Variable(), f.W);
    QCOMPARE(f.T2->AssertCount(), 1);
    QCOMPARE(f.T2->GetAssert(0)->Variable(), f.W);
    QVERIFY(f.Group.Modified());
    QVERIFY(f.T->Modified());
}

void tst_UnitTests::tests_move_up_and_down_within_their_group()
{
    TModelFixture f;
    TUnitTest *t3 = f.Group.AddTest(QStringLiteral("T3"));
    auto names = [&f] {
        QStringList list;
        for (int i = 0; i < f.Group.TestCount(); ++i) {
            list.append(f.Group.GetTest(i)->Name());
        }
        return list.join(u',');
    };
    QVERIFY(f.T->IsFirstInGroup());
    QVERIFY(t3->IsLastInGroup());
    QVERIFY(!f.T2->IsFirstInGroup() && !f.T2->IsLastInGroup());
    f.Group.SetSavePoint();
    f.T->MoveUp(); // already first: nothing moves
    QCOMPARE(names(), QStringLiteral("T1,T2,T3"));
    QVERIFY(!f.Group.Modified());
    t3->MoveUp();
    QCOMPARE(names(), QStringLiteral("T1,T3,T2"));
    QVERIFY(f.Group.Modified());
    f.T->MoveDown();
    QCOMPARE(names(), QStringLiteral("T3,T1,T2"));
    QVERIFY(t3->IsFirstInGroup());
    QVERIFY(f.T2->IsLastInGroup());
    f.T2->MoveDown();
    QCOMPARE(names(), QStringLiteral("T3,T1,T2"));
}

void tst_UnitTests::save_and_load_leave_every_item_unmodified()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.butx"));
    TUnitTestGroupList groups;
    TUnitTestGroup *g = groups.Add(QStringLiteral("G"));
    g->AddVariable(QStringLiteral("V"))->SetDataType(ptInteger);
    TUnitTest *t = g->AddTest(QStringLiteral("T"));
    t->AddAssert(g->GetVariable(0));
    QVERIFY(g->AnyModified());
    TdtmUnitTestLoader loader;
    loader.SaveToFile(path, groups);
    QVERIFY(!g->AnyModified());
    TUnitTestGroupList loaded;
    loader.LoadFromFile(path, loaded);
    QCOMPARE(loaded.Count(), 1);
    TUnitTestGroup *l = loaded.Get(0);
    QVERIFY(!l->Modified());
    QVERIFY(!l->GetVariable(0)->Modified());
    QVERIFY(!l->GetTest(0)->Modified());
    // Backups are kept of the file that a save replaces.
    loader.SaveToFile(path, groups);
    QVERIFY(QFile::exists(path + QStringLiteral(".~0")));
}

void tst_UnitTests::every_type_and_operator_survive_save_and_load()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.butx"));
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 7));
    const QList<QPair<TParamType, QVariant>> values{
        {ptUndefined, QVariant()},
        {ptInteger, qint64(9007199254740993LL)},
        {ptFloat, 0.1 + 0.2},
        {ptString, QStringLiteral("Ünïcode <&> \"quoted\"")},
        {ptWideString, QStringLiteral("wide")},
        {ptLong, qint64(-5)},
        {ptDate, when},
        {ptBoolean, true},
        {ptRefCursor, QVariant()},
    };
    TUnitTestGroupList groups;
    TUnitTestGroup *g = groups.Add(QStringLiteral("All types"));
    TUnitTest *t = g->AddTest(QStringLiteral("All operators"));
    t->SetScript(QStringLiteral("begin\n  :v1 := 1;\nend;"));
    for (int i = 0; i < values.size(); ++i) {
        TUnitTestGroupVariable *v = g->AddVariable(QStringLiteral("V%1").arg(i));
        v->SetDataType(values[i].first);
        v->SetInitValue(values[i].second);
        TUnitTestAssert *a = t->AddAssert(v);
        a->SetAssertOperator(TUnitTestAssertOperator(i % 6));
        a->SetAssertText(QStringLiteral("check %1").arg(i));
        a->SetValue(values[i].second);
    }
    // A Boolean FALSE is a value too, not NULL.
    TUnitTestAssert *falseCheck = t->AddAssert(g->GetVariable(int(ptBoolean)));
    falseCheck->SetValue(false);
    TdtmUnitTestLoader loader;
    loader.SaveToFile(path, groups);
    TUnitTestGroupList loaded;
    loader.LoadFromFile(path, loaded);
    QCOMPARE(loaded.Count(), 1);
    TUnitTestGroup *l = loaded.Get(0);
    QCOMPARE(l->Name(), QStringLiteral("All types"));
    QCOMPARE(l->VariableCount(), values.size());
    TUnitTest *lt = l->GetTest(0);
    QCOMPARE(lt->Script(), t->Script());
    QCOMPARE(lt->AssertCount(), values.size() + 1);
    for (int i = 0; i < values.size(); ++i) {
        TUnitTestGroupVariable *v = l->GetVariable(i);
        QCOMPARE(v->DataType(), values[i].first);
        QCOMPARE(v->InitValue(), values[i].second);
        TUnitTestAssert *a = lt->GetAssert(i);
        QCOMPARE(a->Variable(), v);
        QCOMPARE(int(a->AssertOperator()), i % 6);
        QCOMPARE(a->AssertText(), QStringLiteral("check %1").arg(i));
        QCOMPARE(a->Value(), values[i].second);
    }
    QCOMPARE(lt->GetAssert(values.size())->Value(), QVariant(false));
}

void tst_UnitTests::values_in_the_file_do_not_depend_on_the_locale()
{
    TLocaleBack back;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locale.butx"));
    const QDateTime when(QDate(2023, 12, 31), QTime(23, 59, 58));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        TUnitTestGroupList groups;
        TUnitTestGroup *g = groups.Add(QStringLiteral("G"));
        TUnitTestGroupVariable *f = g->AddVariable(QStringLiteral("F"));
        f->SetDataType(ptFloat);
        f->SetInitValue(1234.5678);
        TUnitTestGroupVariable *d = g->AddVariable(QStringLiteral("D"));
        d->SetDataType(ptDate);
        d->SetInitValue(when);
        TdtmUnitTestLoader().SaveToFile(path, groups);
    }
    const QByteArray text = ReadAll(path);
    QVERIFY2(text.contains("value=\"1234.5678\""), text.constData());
    QVERIFY2(text.contains("value=\"2023-12-31T23:59:58\""), text.constData());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TUnitTestGroupList loaded;
    TdtmUnitTestLoader().LoadFromFile(path, loaded);
    QCOMPARE(loaded.Get(0)->GetVariable(0)->InitValue(), QVariant(1234.5678));
    QCOMPARE(loaded.Get(0)->GetVariable(1)->InitValue(), QVariant(when));
}

void tst_UnitTests::old_locale_texts_are_still_read()
{
    TLocaleBack back;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.butx"));
    // A float written the old way in a decimal-comma locale.
    WriteAll(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<unittests Version=\"1\">"
                   "<group name=\"G\"><variable name=\"F\" datatype=\"Float\" value=\"2,5\"/>"
                   "</group></unittests>");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TUnitTestGroupList loaded;
    TdtmUnitTestLoader().LoadFromFile(path, loaded);
    QCOMPARE(loaded.Get(0)->GetVariable(0)->InitValue(), QVariant(2.5));
}

void tst_UnitTests::the_file_has_its_documented_layout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.butx"));
    TUnitTestGroupList groups;
    TUnitTestGroup *g = groups.Add(QStringLiteral("G"));
    TUnitTest *t = g->AddTest(QStringLiteral("T"));
    TUnitTestGroupVariable *v = g->AddVariable(QStringLiteral("N"));
    v->SetDataType(ptRefCursor);
    t->SetScript(QStringLiteral("open :n for select 1 from dual;"));
    TUnitTestAssert *a = t->AddAssert(v);
    a->SetAssertOperator(aoGreaterThenOrEqual);
    TdtmUnitTestLoader().SaveToFile(path, groups);
    const QByteArray text = ReadAll(path);
    QVERIFY(text.startsWith("\xEF\xBB\xBF<?xml"));
    QVERIFY(text.contains("<unittests LastUpdated=\""));
    QVERIFY(text.contains("Version=\"1\""));
    // Variables come before the tests, the script before the assertions.
    const qsizetype variable = text.indexOf("<variable datatype=\"Ref cursor\" name=\"N\" "
                                            "value=\"Ref cursor\"/>");
    const qsizetype test = text.indexOf("<test name=\"T\">");
    const qsizetype script = text.indexOf("<script>open :n for select 1 from dual;</script>");
    const qsizetype assert =
        text.indexOf("<assert operator=\"gte\" text=\"\" value=\"Ref cursor\" variable=\"N\"/>");
    QVERIFY2(variable > 0 && test > variable && script > test && assert > script, text.constData());
}

void tst_UnitTests::load_errors_name_the_wrong_node_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");
    QTest::newRow("root") << QByteArray("<tests/>") << "Unexpected root node name: 'tests'";
    QTest::newRow("group") << QByteArray("<unittests><group name=\"a\"/><grp/></unittests>")
                           << "Unexpected group node name: 'grp'";
    QTest::newRow("test") << QByteArray("<unittests><group name=\"a\"><tst/></group></unittests>")
                          << "Unexpected test node name: 'tst'";
    QTest::newRow("test details")
        << QByteArray("<unittests><group name=\"a\"><test name=\"t\"><script>x</script><check/>"
                      "</test></group></unittests>")
        << "Unexpected test details node name: 'check'";
    QTest::newRow("test before its variables")
        << QByteArray("<unittests><group name=\"a\"><test name=\"t\"><assert variable=\"Late\" "
                      "operator=\"eq\"/></test><variable name=\"Late\" datatype=\"String\"/>"
                      "</group></unittests>")
        << "Assertion found for undefined variable: Late";
    QTest::newRow("variable of another group")
        << QByteArray("<unittests><group name=\"a\"><variable name=\"X\" datatype=\"String\"/>"
                      "</group><group name=\"b\"><test name=\"t\"><assert variable=\"x\"/></test>"
                      "</group></unittests>")
        << "Assertion found for undefined variable: x";
    QTest::newRow("not well-formed") << QByteArray("<unittests><group></unittests>") << QString();
}

void tst_UnitTests::load_errors_name_the_wrong_node()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.butx"));
    WriteAll(path, xml);
    TUnitTestGroupList groups;
    groups.Add(QStringLiteral("Kept"));
    QString message;
    try {
        TdtmUnitTestLoader().LoadFromFile(path, groups);
    } catch (const EUnitTestFileError &e) {
        message = QString::fromUtf8(e.what());
    }
    if (error.isEmpty()) {
        QVERIFY2(!message.isEmpty(), "a syntax error is reported");
    } else {
        QCOMPARE(message, error);
    }
    // Nothing of the failed file joins the list.
    QCOMPARE(groups.Count(), 1);
    QCOMPARE(groups.Get(0)->Name(), QStringLiteral("Kept"));
}

void tst_UnitTests::names_and_operators_read_ignoring_letter_case()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.butx"));
    WriteAll(path, "<unittests><group name=\"a\">"
                   "<variable name=\"I\" datatype=\"integer\" value=\"42\"/>"
                   "<variable name=\"N\" datatype=\"Number\" value=\"42\"/>"
                   "<variable name=\"R\" datatype=\"REF CURSOR\" value=\"\"/>"
                   "<test name=\"t\"><assert variable=\"i\" operator=\"LT\" value=\"x\"/>"
                   "<assert variable=\"I\" operator=\"bogus\" value=\"7\"/>"
                   "<assert variable=\"I\" operator=\"Gte\" value=\"8\"/></test>"
                   "</group></unittests>");
    TUnitTestGroupList groups;
    TdtmUnitTestLoader().LoadFromFile(path, groups);
    TUnitTestGroup *g = groups.Get(0);
    QCOMPARE(g->GetVariable(0)->DataType(), ptInteger);
    QCOMPARE(g->GetVariable(0)->InitValue(), QVariant(qint64(42)));
    QCOMPARE(g->GetVariable(1)->DataType(), ptUndefined);
    QVERIFY(g->GetVariable(1)->InitValue().isNull());
    QCOMPARE(g->GetVariable(2)->DataType(), ptRefCursor);
    TUnitTest *t = g->GetTest(0);
    QCOMPARE(t->GetAssert(0)->AssertOperator(), aoLessThen);
    // A text that is no integer gives NULL.
    QVERIFY(t->GetAssert(0)->Value().isNull());
    QCOMPARE(t->GetAssert(1)->AssertOperator(), aoEquals);
    QCOMPARE(t->GetAssert(1)->Value(), QVariant(qint64(7)));
    QCOMPARE(t->GetAssert(2)->AssertOperator(), aoGreaterThenOrEqual);
}

void tst_UnitTests::a_missing_file_reads_nothing()
{
    QTemporaryDir dir;
    TUnitTestGroupList groups;
    TdtmUnitTestLoader().LoadFromFile(dir.filePath(QStringLiteral("none.butx")), groups);
    QCOMPARE(groups.Count(), 0);
}

void tst_UnitTests::comparisons_of_every_operator_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("holds");
    const QVariant null;
    const QDateTime d1(QDate(2020, 1, 1), QTime(10, 0));
    const QDateTime d2(QDate(2020, 1, 1), QTime(10, 0, 1));
    struct TRow {
        const char *Name;
        TUnitTestAssertOperator Op;
        QVariant Actual, Expected;
        bool Holds;
    };
    const TRow rows[] = {
        {"5 = 5 (int and int64)", aoEquals, int(5), qint64(5), true},
        {"5.0 = 5", aoEquals, 5.0, qint64(5), true},
        {"large integers differ", aoEquals, qint64(9007199254740993LL), qint64(9007199254740992LL),
         false},
        {"NULL = NULL", aoEquals, null, null, true},
        {"NULL = 5", aoEquals, null, qint64(5), false},
        {"5 = NULL", aoEquals, qint64(5), null, false},
        {"empty text = NULL", aoEquals, QString(QLatin1String("")), null, true},
        {"NULL <> NULL", aoNotEquals, null, null, false},
        {"NULL <> 5", aoNotEquals, null, qint64(5), true},
        {"4 <> 5", aoNotEquals, qint64(4), qint64(5), true},
        {"4 < 5", aoLessThen, qint64(4), qint64(5), true},
        {"5 < 5", aoLessThen, qint64(5), qint64(5), false},
        {"NULL < 5", aoLessThen, null, qint64(5), false},
        {"5 <= NULL", aoLessThenOrEqual, qint64(5), null, false},
        {"5 <= 5", aoLessThenOrEqual, qint64(5), qint64(5), true},
        {"6 > 5.5", aoGreaterThen, qint64(6), 5.5, true},
        {"NULL >= NULL", aoGreaterThenOrEqual, null, null, false},
        {"5 >= 6", aoGreaterThenOrEqual, qint64(5), qint64(6), false},
        {"texts exactly", aoEquals, QStringLiteral("abc"), QStringLiteral("ABC"), false},
        {"texts ordered", aoLessThen, QStringLiteral("abc"), QStringLiteral("abd"), true},
        {"numbers not as texts", aoLessThen, qint64(9), qint64(10), true},
        {"dates by value", aoLessThen, d1, d2, true},
        {"same date", aoEquals, d1, d1, true},
        {"Booleans", aoEquals, true, true, true},
        {"Boolean differs", aoNotEquals, true, false, true},
    };
    for (const TRow &r : rows) {
        QTest::newRow(r.Name) << int(r.Op) << r.Actual << r.Expected << r.Holds;
    }
}

void tst_UnitTests::comparisons_of_every_operator()
{
    QFETCH(int, op);
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    QFETCH(bool, holds);
    QCOMPARE(UnitTestCompare(TUnitTestAssertOperator(op), actual, expected), holds);
}

BRENVO_TEST(tst_UnitTests)
#include "tst_UnitTests.moc"
