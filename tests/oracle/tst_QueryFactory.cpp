#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"

#include <QTest>

namespace {

// A dictionary query that shows every input it was given.
class TProbeQuery final : public TOracleDDQuery
{
public:
    using TOracleDDQuery::TOracleDDQuery;
    static bool AskVersion;
    static bool Fail;
    void GenerateSQL(TSQLLines &SQL) override
    {
        SQL.Add("select " + GetOptimizerHint());
        SQL.Add("  x from " + OraViewPrefix() + "_tables");
        SQL.Add("where owner = ");
        AddBindLine(SQL, "p_schemaname", SchemaName());
        if (Fail) {
            throw EOracleNameError("failed");
        }
        SQL.Add("and object = " + ObjectName() + " custom " + CustomInfo().join('|')
                + " dba " + (UseDBAViews() ? "1" : "0"));
        if (AskVersion) {
            SQL.Add(OracleVersionToStr(OraVersion()));
            SQL.Add(VersionAtLeast(OracleVersion120) ? "12+" : "older");
        }
    }
};
bool TProbeQuery::AskVersion = false;
bool TProbeQuery::Fail = false;

const TOracleFactoryQueryClassInfo ProbeClass{
    "TProbeQuery", oqfDictionary,
    [](const QString &s, const QString &o, const QStringList &c) -> std::unique_ptr<TOracleFactoryQuery> {
        return std::make_unique<TProbeQuery>(s, o, c);
    }};

} // namespace

class tst_QueryFactory : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TProbeQuery::AskVersion = false;
        TProbeQuery::Fail = false;
    }
    void empty_schema_means_login_user();
    void dba_views_choose_the_prefix();
    void hint_line_takes_the_setting();
    void bind_line_has_one_colon();
    void version_read_only_when_asked();
    void failing_class_passes_error_on();
    void null_connection_info_answers_as_stale();
    void quoting_helper_data();
    void quoting_helper();
    void quoting_refuses_impossible_names();
    void quoting_refuses_line_ends_and_controls_data();
    void quoting_refuses_line_ends_and_controls();
    void typed_names_data();
    void typed_names();
    void literals_and_numbers();
};

void tst_QueryFactory::empty_schema_means_login_user()
{
    TFakeConnectionInfo info;
    const QStringList lines = BuildLines(&ProbeClass, {}, "EMP", {"a", "b"});
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(1, {}, "EMP", &ProbeClass, sql, QStringList{"a", "b"});
    QCOMPARE(sql.Binds().size(), 1);
    QCOMPARE(sql.Binds()[0].Value, QString("SCOTT"));
    QCOMPARE(lines[4], QString("and object = EMP custom a|b dba 0"));
    OracleQueryFactory().BuildQuery(1, "HR", "EMP", &ProbeClass, sql, QString("one"));
    QCOMPARE(sql.Binds()[0].Value, QString("HR"));
    QCOMPARE(sql[4], QString("and object = EMP custom one dba 0"));
}

void tst_QueryFactory::dba_views_choose_the_prefix()
{
    TFakeConnectionInfo info;
    QCOMPARE(BuildLines(&ProbeClass)[1], QString("  x from ALL_tables"));
    info.DBAViews = true;
    const QStringList lines = BuildLines(&ProbeClass);
    QCOMPARE(lines[1], QString("  x from DBA_tables"));
    QVERIFY(lines[4].endsWith("dba 1"));
}

void tst_QueryFactory::hint_line_takes_the_setting()
{
    TFakeConnectionInfo info;
    TScopedConfig config;
    QCOMPARE(BuildLines(&ProbeClass)[0], QString("select "));
    config.Mgr().Oracle()->DDQueryOptimizer = "/*+RULE */";
    QCOMPARE(BuildLines(&ProbeClass)[0], QString("select /*+RULE */"));
}

void tst_QueryFactory::bind_line_has_one_colon()
{
    TSQLLines sql;
    sql.AddBind(":p_a", "1");
    class TBinder : public TOracleDDQuery
    {
    public:
        using TOracleDDQuery::TOracleDDQuery;
        void GenerateSQL(TSQLLines &SQL) override
        {
            AddBindLine(SQL, "p_x", "1");
            AddBindLine(SQL, ":p_x", "2");
        }
    } binder({}, {}, {});
    TSQLLines lines;
    binder.GenerateSQL(lines);
    QCOMPARE(lines.Lines(), (QStringList{":p_x", ":p_x"}));
    QCOMPARE(lines.Binds()[1].Line, 1);
    QCOMPARE(lines.Binds()[1].Value, QString("2"));
    QCOMPARE(lines.Text(), QString(":p_x\n:p_x"));
}

void tst_QueryFactory::version_read_only_when_asked()
{
    TFakeConnectionInfo info;
    BuildLines(&ProbeClass);
    QCOMPARE(info.VersionReads, 0);
    TProbeQuery::AskVersion = true;
    QStringList lines = BuildLines(&ProbeClass);
    QCOMPARE(info.VersionReads, 1); // asked twice, read once
    QCOMPARE(lines.mid(5), (QStringList{"19.3.0.0.0", "12+"}));
    info.Version = {11, 2, 0, 4, 0};
    lines = BuildLines(&ProbeClass);
    QCOMPARE(lines.mid(5), (QStringList{"11.2.0.4.0", "older"}));
}

void tst_QueryFactory::failing_class_passes_error_on()
{
    TFakeConnectionInfo info;
    TProbeQuery::Fail = true;
    TSQLLines sql;
    sql.Add("old text");
    QVERIFY_THROWS_EXCEPTION(EOracleNameError,
                             OracleQueryFactory().BuildQuery(1, &ProbeClass, sql));
    QCOMPARE(sql.Count(), 4);
    QCOMPARE(sql[0], QString("select "));
}

void tst_QueryFactory::null_connection_info_answers_as_stale()
{
    TProbeQuery::AskVersion = true;
    const QStringList lines = BuildLines(&ProbeClass);
    QCOMPARE(lines[1], QString("  x from ALL_tables"));
    QCOMPARE(lines[5], QString("0.0.0.0.0"));
    QCOMPARE(lines[6], QString("older"));
}

void tst_QueryFactory::quoting_helper_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain upper-cased") << "emp2" << "\"EMP2\"";
    QTest::newRow("plain with $ and #") << "a$b#c_1" << "\"A$B#C_1\"";
    QTest::newRow("quoted keeps case") << "\"Emp 2\"" << "\"Emp 2\"";
    QTest::newRow("surrounding blanks") << "  emp  " << "\"EMP\"";
}

void tst_QueryFactory::quoting_helper()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(QuoteTypedOracleName(typed), expected);
}

void tst_QueryFactory::typed_names_data()
{
    // What a typed name stands for, or the part of the message that refuses it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("plain is folded") << "emp_ix" << "EMP_IX" << "";
    QTest::newRow("blanks around") << "  Emp  " << "EMP" << "";
    QTest::newRow("national letters") << "café" << "CAFÉ" << "";
    QTest::newRow("$ and #") << "a$b#" << "A$B#" << "";
    QTest::newRow("reserved word folded") << "table" << "TABLE" << "";
    QTest::newRow("quoted keeps case") << "\"My Index\"" << "My Index" << "";
    QTest::newRow("quoted digit first") << "\"1st\"" << "1st" << "";
    QTest::newRow("quoted hyphen") << "\"a-b\"" << "a-b" << "";
    QTest::newRow("empty") << "" << "" << "cannot be empty";
    QTest::newRow("only blanks") << "   " << "" << "cannot be empty";
    QTest::newRow("empty quotes") << "\"\"" << "" << "cannot be empty";
    QTest::newRow("blank inside") << "my index" << "" << "starts with a letter";
    QTest::newRow("hyphen") << "a-b" << "" << "starts with a letter";
    QTest::newRow("leading digit") << "1st" << "" << "starts with a letter";
    QTest::newRow("leading underscore") << "_x" << "" << "starts with a letter";
    QTest::newRow("unclosed quote") << "\"abc" << "" << "closing double quote";
    QTest::newRow("quote inside quotes") << "\"a\"b\"" << "" << "double quote";
}

void tst_QueryFactory::typed_names()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    if (refusal.isEmpty()) {
        QCOMPARE(TypedOracleName(typed), name);
        return;
    }
    try {
        TypedOracleName(typed);
        QFAIL("the name was taken");
    } catch (const EOracleNameError &e) {
        QVERIFY2(e.Message().contains(refusal), qPrintable(e.Message()));
    }
}

void tst_QueryFactory::quoting_refuses_impossible_names()
{
    QCOMPARE(QuoteOracleName("Mixed case"), QString("\"Mixed case\""));
    QCOMPARE(QuoteOracleName("emp"), QString("\"emp\""));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, QuoteOracleName("a\"b"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, QuoteOracleName(QString("a") + QChar(0)));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, QuoteTypedOracleName("\"a\"b\""));
    try {
        QuoteOracleName("x\"; drop table t; --");
        QFAIL("no error");
    } catch (const EOracleNameError &e) {
        QVERIFY(e.Message().contains("double quote"));
    }
}

void tst_QueryFactory::quoting_refuses_line_ends_and_controls_data()
{
    // The characters that end a line in a script reader or an editor, and the other control
    // characters; the name's visible form in the message carries none of them.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("line feed") << QString("X\nDROP USER V") << true;
    QTest::newRow("carriage return") << QString("X\rREM") << true;
    QTest::newRow("tab") << QString("X\tY") << true;
    QTest::newRow("delete") << QString("X") + QChar(0x7F) << true;
    QTest::newRow("next line") << QString("X") + QChar(0x85) + "Y" << true;
    QTest::newRow("line separator") << QString("X") + QChar(0x2028) + "Y" << true;
    QTest::newRow("paragraph separator") << QString("X") + QChar(0x2029) + "Y" << true;
    QTest::newRow("escape") << QString("X") + QChar(0x1B) + "[2J" << true;
    QTest::newRow("blank and semicolon") << QString("X ;DROP USER V") << false;
    QTest::newRow("comment marks") << QString("X--/*") << false;
    QTest::newRow("non-ASCII") << QString::fromUtf8("Z\u00FCrich\u20AC") << false;
}

void tst_QueryFactory::quoting_refuses_line_ends_and_controls()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    try {
        const QString quoted = QuoteOracleName(name);
        QVERIFY2(!refused, qPrintable(quoted));
        QCOMPARE(quoted, u'"' + name + u'"');
    } catch (const EOracleNameError &e) {
        QVERIFY2(refused, qPrintable(e.Message()));
        QVERIFY(e.Message().contains(VisibleOracleName(name)));
        for (const QChar c : e.Message()) {
            QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Separator_Line &&
                         c.category() != QChar::Separator_Paragraph,
                     qPrintable(e.Message()));
        }
    }
}

void tst_QueryFactory::literals_and_numbers()
{
    QCOMPARE(QuoteSQLLiteral("O'Brien"), QString("'O''Brien'"));
    QCOMPARE(QuoteSQLLiteral(""), QString("''"));
    QCOMPARE(CheckSQLNumber(" 42 ", "Age"), QString("42"));
    QCOMPARE(CheckSQLNumber("-1", "Age"), QString("-1"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, CheckSQLNumber("1 or 1=1", "Age"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, CheckSQLNumber("", "Age"));
}

BRENVO_TEST(tst_QueryFactory)
#include "tst_QueryFactory.moc"
