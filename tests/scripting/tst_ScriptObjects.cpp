#include "TestRegistry.h"

#include "ScriptFixture.h"

#include "scripting/ScriptObjectGenerators.h"

#include <QScopeGuard>
#include <QTest>

// The DDL of materialized views and their logs, clusters, sequences and synonyms, byte for byte,
// in both letter cases and both modes; the sequence's own decisions on a row of values; and the
// round trip: each script, run after its object was dropped, makes an object whose script is the
// same again.
//
// BRENVO_UPDATE_GOLDEN=1 writes the expected files anew instead of comparing.
class tst_ScriptObjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void golden_texts_data();
    void golden_texts();
    void sequence_statement_data();
    void sequence_statement();
    void sequence_without_maximum_as_older_servers_give_it();
    void with_line_of_a_log_data();
    void with_line_of_a_log();
    void round_trip_data();
    void round_trip();
    void log_filter_columns_are_read_or_the_script_refused();
    void cluster_key_columns_are_read_or_the_script_refused();

private:
    std::unique_ptr<TScriptFixture> FFixture;
};

namespace
{

using G = TScriptGeneratorClass;

QString GoldenPath(const QString &File)
{
    return TestDataPath(QStringLiteral("/golden/") + File);
}

// Compares Actual with the golden file, or writes the file with BRENVO_UPDATE_GOLDEN=1.
void CompareGolden(const QString &File, const QByteArray &Actual)
{
    const QString path = GoldenPath(File);
    if (qEnvironmentVariableIntValue("BRENVO_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(Actual);
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(Actual, in.readAll());
}

QString JoinScript(const QStringList &Lines)
{
    QString text;
    for (const QString &line : Lines) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace

void tst_ScriptObjects::initTestCase()
{
    FFixture = std::make_unique<TScriptFixture>();
    FFixture->MakeSchemas();
    const TConnID sys = FFixture->Login(QStringLiteral("system"));
    FFixture->Exec(
        QStringLiteral("grant create materialized view, create cluster, create sequence, "
                       "create synonym, create public synonym, drop public synonym, "
                       "query rewrite to demo"),
        sys);
    FFixture->Exec(QStringLiteral("create public database link far_link using 'far'"), sys);
    FFixture->Manager->EndConnection(sys);
    QFile f(TestDataPath(QStringLiteral("/fixture-objects.sql")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList errors;
    QVERIFY2(FFixture->RunScript(QString::fromUtf8(f.readAll()), FFixture->ConnID, &errors),
             qPrintable(errors.join(u'\n')));
}

void tst_ScriptObjects::cleanupTestCase()
{
    FFixture.reset();
}

void tst_ScriptObjects::golden_texts_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("exportMode");
    QTest::addColumn<bool>("lower"); // keywords and type names in lower case
    QTest::addColumn<QString>("file");

    const auto row = [](const char *Name, G Generator, const char *Type, const char *Schema,
                        const char *Object, bool Export, bool Lower, const char *File) {
        QTest::newRow(Name) << int(Generator) << QString::fromLatin1(Type)
                            << QString::fromLatin1(Schema) << QString::fromLatin1(Object) << Export
                            << Lower << QString::fromLatin1(File);
    };
    const char *mv = "MATERIALIZED VIEW";
    const char *log = "MATERIALIZED VIEW LOG";
    // Materialized views
    row("mview with index, cache, update, rewrite", G::TScriptMViewGenerator, mv, "DEMO",
        "O_DEPT_MV", false, false, "obj_mview_dept.sql");
    row("mview, lower case", G::TScriptMViewGenerator, mv, "DEMO", "O_DEPT_MV", false, true,
        "obj_mview_dept_lower.sql");
    row("mview, export mode, listed tablespace", G::TScriptMViewGenerator, mv, "DEMO", "O_DEPT_MV",
        true, false, "obj_mview_dept_export.sql");
    row("mview without index, deferred, with comments", G::TScriptMViewGenerator, mv, "DEMO",
        "O_ROWS_MV", false, false, "obj_mview_rows.sql");
    row("mview without index, export: no comments", G::TScriptMViewGenerator, mv, "DEMO",
        "O_ROWS_MV", true, false, "obj_mview_rows_export.sql");
    row("mview on a prebuilt table, never refreshed", G::TScriptMViewGenerator, mv, "DEMO",
        "O_PRE_MV", false, false, "obj_mview_prebuilt.sql");
    row("unknown mview", G::TScriptMViewGenerator, mv, "DEMO", "O_NO_SUCH_MV", false, false,
        "obj_empty.sql");
    // Materialized-view logs
    row("log with primary key and rowid", G::TScriptMViewLogGenerator, log, "DEMO", "O_MASTER",
        false, false, "obj_mvlog_master.sql");
    row("log, cache, nologging, rowid and sequence, lower", G::TScriptMViewLogGenerator, log,
        "DEMO", "O_ROWS", false, true, "obj_mvlog_rows_lower.sql");
    row("log, export mode", G::TScriptMViewLogGenerator, log, "DEMO", "O_ROWS", true, false,
        "obj_mvlog_rows_export.sql");
    row("log on a mixed-case master", G::TScriptMViewLogGenerator, log, "DEMO", "o_Lower", false,
        false, "obj_mvlog_lower_name.sql");
    row("table without a log", G::TScriptMViewLogGenerator, log, "DEMO", "O_DEPT", false, false,
        "obj_empty.sql");
    // Clusters
    row("cluster with two key columns", G::TScriptClusterGenerator, "CLUSTER", "DEMO", "O_EMP_CLU",
        false, false, "obj_cluster_emp.sql");
    row("cluster, lower", G::TScriptClusterGenerator, "CLUSTER", "DEMO", "O_EMP_CLU", false, true,
        "obj_cluster_emp_lower.sql");
    row("hash cluster with quoted names", G::TScriptClusterGenerator, "CLUSTER", "DEMO",
        "o_Hash_Clu", false, false, "obj_cluster_hash.sql");
    // Sequences
    row("sequence with grants", G::TScriptSequenceGenerator, "SEQUENCE", "DEMO", "O_SEQ", false,
        false, "obj_seq.sql");
    row("sequence with grants, lower", G::TScriptSequenceGenerator, "SEQUENCE", "DEMO", "O_SEQ",
        false, true, "obj_seq_lower.sql");
    row("sequence, export mode: no START WITH, no grants", G::TScriptSequenceGenerator, "SEQUENCE",
        "DEMO", "O_SEQ", true, false, "obj_seq_export.sql");
    row("descending, cycle, nocache, order", G::TScriptSequenceGenerator, "SEQUENCE", "DEMO",
        "O_DOWN_SEQ", false, false, "obj_seq_down.sql");
    row("mixed-case sequence with a grant, lower", G::TScriptSequenceGenerator, "SEQUENCE", "DEMO",
        "o_Seq", false, true, "obj_seq_mixed_lower.sql");
    row("unknown sequence", G::TScriptSequenceGenerator, "SEQUENCE", "DEMO", "O_NO_SUCH_SEQ", false,
        false, "obj_empty.sql");
    // Synonyms
    row("synonym", G::TScriptSynonymGenerator, "SYNONYM", "DEMO", "O_DEPT_SYN", false, false,
        "obj_syn_dept.sql");
    row("synonym, lower, export", G::TScriptSynonymGenerator, "SYNONYM", "DEMO", "O_DEPT_SYN", true,
        true, "obj_syn_dept_lower.sql");
    row("mixed-case synonym and target", G::TScriptSynonymGenerator, "SYNONYM", "DEMO",
        "o_Lower_Syn", false, false, "obj_syn_lower_name.sql");
    row("synonym for another schema's table", G::TScriptSynonymGenerator, "SYNONYM", "DEMO",
        "O_OTHER_SYN", false, false, "obj_syn_other.sql");
    row("synonym over a link", G::TScriptSynonymGenerator, "SYNONYM", "DEMO", "O_LINK_SYN", false,
        false, "obj_syn_link.sql");
    row("public synonym", G::TScriptSynonymGenerator, "SYNONYM", "PUBLIC", "O_PUB_SYN", false,
        false, "obj_syn_public.sql");
    row("public synonym over a link", G::TScriptSynonymGenerator, "SYNONYM", "PUBLIC",
        "O_PUB_LINK_SYN", false, false, "obj_syn_public_link.sql");
    row("unknown synonym", G::TScriptSynonymGenerator, "SYNONYM", "DEMO", "O_NO_SUCH_SYN", false,
        false, "obj_syn_unknown.sql");
}

void tst_ScriptObjects::golden_texts()
{
    QFETCH(int, generator);
    QFETCH(QString, type);
    QFETCH(QString, schema);
    QFETCH(QString, object);
    QFETCH(bool, exportMode);
    QFETCH(bool, lower);
    QFETCH(QString, file);

    const auto restore = qScopeGuard([] { TScriptFixture::SetCase(ccUpper, ccUpper); });
    TScriptFixture::SetCase(lower ? ccLower : ccUpper, lower ? ccLower : ccUpper);
    TOracleScriptGenerator gen;
    // The tablespace list of export mode: USERS is &_TABLESPACE_0_.
    gen.SetTablespaces({QStringLiteral("USERS"), QStringLiteral("DATA")});
    QString script;
    if (exportMode) {
        TScriptExportModeGuard guard(gen);
        script = gen.GenerateScript(FFixture->ConnID, G(generator), type, object, schema);
    } else {
        script = gen.GenerateScript(FFixture->ConnID, G(generator), type, object, schema);
    }
    CompareGolden(file, script.toUtf8());
}

void tst_ScriptObjects::sequence_statement_data()
{
    QTest::addColumn<QStringList>("values"); // min, max, increment, cycle, order, cache, last
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QStringList>("expected");
    const QString nines = QStringLiteral("9999999999999999999999999999");
    QTest::newRow("older server's maximum")
        << QStringList{"1", "1E27", "1", "N", "N", "20", "1"} << true
        << QStringList{
               "CREATE SEQUENCE \"S\"", "  INCREMENT BY 1", "  START WITH 1", "  NOMINVALUE",
               "  NOMAXVALUE",          "  NOCYCLE",        "  CACHE 20",     "  NOORDER;"};
    QTest::newRow("newer server's maximum")
        << QStringList{"1", nines, "1", "N", "N", "20", "21"} << true
        << QStringList{
               "CREATE SEQUENCE \"S\"", "  INCREMENT BY 1", "  START WITH 21", "  NOMINVALUE",
               "  MAXVALUE " + nines,   "  NOCYCLE",        "  CACHE 20",      "  NOORDER;"};
    QTest::newRow("export mode, cache 0, cycle, order")
        << QStringList{"-1000", "100", "-5", "Y", "Y", "0", "100"} << false
        << QStringList{"CREATE SEQUENCE \"S\"",
                       "  INCREMENT BY -5",
                       "  MINVALUE -1000",
                       "  MAXVALUE 100",
                       "  CYCLE",
                       "  NOCACHE",
                       "  ORDER;"};
    // A cache size below zero is no cache either; a minimum of 0 is written.
    QTest::newRow("negative cache, minimum 0")
        << QStringList{"0", "10", "1", "N", "N", "-1", "3"} << true
        << QStringList{
               "CREATE SEQUENCE \"S\"", "  INCREMENT BY 1", "  START WITH 3", "  MINVALUE 0",
               "  MAXVALUE 10",         "  NOCYCLE",        "  NOCACHE",      "  NOORDER;"};
}

void tst_ScriptObjects::sequence_statement()
{
    QFETCH(QStringList, values);
    QFETCH(bool, browser);
    QFETCH(QStringList, expected);
    TScriptSequenceGenerator::TValues v;
    v.MinValue = values[0];
    v.MaxValue = values[1];
    v.IncrementBy = values[2];
    v.CycleFlag = values[3];
    v.OrderFlag = values[4];
    v.CacheSize = values[5];
    v.LastNumber = values[6];
    QCOMPARE(TScriptSequenceGenerator::StatementLines(QStringLiteral("S"), v, browser), expected);
}

void tst_ScriptObjects::sequence_without_maximum_as_older_servers_give_it()
{
    // The statement of O_SEQ as a server that reports "1E27" gives it: NOMAXVALUE where the
    // engine's 28 nines give MAXVALUE (obj_seq.sql); both make the same sequence.
    TScriptSequenceGenerator::TValues v;
    v.MinValue = QStringLiteral("1");
    v.MaxValue = QStringLiteral("1E27");
    v.IncrementBy = QStringLiteral("1");
    v.CycleFlag = QStringLiteral("N");
    v.OrderFlag = QStringLiteral("N");
    v.CacheSize = QStringLiteral("20");
    v.LastNumber = QStringLiteral("21");
    const QStringList lines =
        TScriptSequenceGenerator::StatementLines(QStringLiteral("O_SEQ"), v, true);
    CompareGolden(QStringLiteral("obj_seq_1e27.sql"), JoinScript(lines).toUtf8());
    // The NOMAXVALUE statement runs and gives the engine's maximum.
    QStringList errors;
    QVERIFY2(FFixture->RunScript(
                 JoinScript(lines).replace(QLatin1String("O_SEQ"), QLatin1String("O_SEQ_1E27")),
                 FFixture->ConnID, &errors),
             qPrintable(errors.join(u'\n')));
    QCOMPARE(FFixture->Value(QStringLiteral("select to_char(max_value) from user_sequences "
                                            "where sequence_name = 'O_SEQ_1E27'")),
             QStringLiteral("9999999999999999999999999999"));
    FFixture->Exec(QStringLiteral("drop sequence o_seq_1e27"));
}

void tst_ScriptObjects::with_line_of_a_log_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << false << QString();
    QTest::newRow("one") << QStringList{"ROWID"} << false << "  WITH ROWID";
    QTest::newRow("two") << QStringList{"PRIMARY KEY", "ROWID"} << false
                         << "  WITH PRIMARY KEY, ROWID";
    QTest::newRow("all four, lower") << QStringList{"OBJECT ID", "PRIMARY KEY", "ROWID", "SEQUENCE"}
                                     << true << "  with object id, primary key, rowid, sequence";
}

void tst_ScriptObjects::with_line_of_a_log()
{
    QFETCH(QStringList, options);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    const auto restore = qScopeGuard([] { TScriptFixture::SetCase(ccUpper, ccUpper); });
    TScriptFixture::SetCase(lower ? ccLower : ccUpper, ccUpper);
    QString line;
    for (const QString &option : options) {
        TScriptMViewLogGenerator::AddWithOption(line, option);
    }
    QCOMPARE(line, expected);
}

void tst_ScriptObjects::round_trip_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("drop");
    const auto row = [](G Generator, const char *Type, const char *Schema, const char *Object,
                        const char *Drop) {
        QTest::newRow((QLatin1String(Type) + u' ' + QLatin1String(Object)).toUtf8().constData())
            << int(Generator) << QString::fromLatin1(Type) << QString::fromLatin1(Schema)
            << QString::fromLatin1(Object) << QString::fromLatin1(Drop);
    };
    const char *mv = "MATERIALIZED VIEW";
    const char *log = "MATERIALIZED VIEW LOG";
    row(G::TScriptMViewGenerator, mv, "DEMO", "O_DEPT_MV", "drop materialized view o_dept_mv");
    row(G::TScriptMViewGenerator, mv, "DEMO", "O_ROWS_MV", "drop materialized view o_rows_mv");
    row(G::TScriptMViewGenerator, mv, "DEMO", "O_PRE_MV", "drop materialized view o_pre_mv");
    row(G::TScriptMViewLogGenerator, log, "DEMO", "O_MASTER",
        "drop materialized view log on o_master");
    row(G::TScriptMViewLogGenerator, log, "DEMO", "O_ROWS", "drop materialized view log on o_rows");
    row(G::TScriptMViewLogGenerator, log, "DEMO", "o_Lower",
        "drop materialized view log on \"o_Lower\"");
    row(G::TScriptClusterGenerator, "CLUSTER", "DEMO", "O_EMP_CLU",
        "drop cluster o_emp_clu including tables");
    row(G::TScriptClusterGenerator, "CLUSTER", "DEMO", "o_Hash_Clu", "drop cluster \"o_Hash_Clu\"");
    row(G::TScriptSequenceGenerator, "SEQUENCE", "DEMO", "O_SEQ", "drop sequence o_seq");
    row(G::TScriptSequenceGenerator, "SEQUENCE", "DEMO", "O_DOWN_SEQ", "drop sequence o_down_seq");
    row(G::TScriptSequenceGenerator, "SEQUENCE", "DEMO", "o_Seq", "drop sequence \"o_Seq\"");
    row(G::TScriptSynonymGenerator, "SYNONYM", "DEMO", "O_DEPT_SYN", "drop synonym o_dept_syn");
    row(G::TScriptSynonymGenerator, "SYNONYM", "DEMO", "o_Lower_Syn",
        "drop synonym \"o_Lower_Syn\"");
    row(G::TScriptSynonymGenerator, "SYNONYM", "DEMO", "O_OTHER_SYN", "drop synonym o_other_syn");
    row(G::TScriptSynonymGenerator, "SYNONYM", "DEMO", "O_LINK_SYN", "drop synonym o_link_syn");
    row(G::TScriptSynonymGenerator, "SYNONYM", "PUBLIC", "O_PUB_SYN",
        "drop public synonym o_pub_syn");
    row(G::TScriptSynonymGenerator, "SYNONYM", "PUBLIC", "O_PUB_LINK_SYN",
        "drop public synonym o_pub_link_syn");
}

void tst_ScriptObjects::round_trip()
{
    QFETCH(int, generator);
    QFETCH(QString, type);
    QFETCH(QString, schema);
    QFETCH(QString, object);
    QFETCH(QString, drop);

    TOracleScriptGenerator gen;
    const QString original =
        gen.GenerateScript(FFixture->ConnID, G(generator), type, object, schema);
    QVERIFY(!original.isEmpty());
    FFixture->Exec(drop);
    QVERIFY(gen.GenerateScript(FFixture->ConnID, G(generator), type, object, schema) != original);
    QStringList errors;
    QVERIFY2(FFixture->RunScript(original, FFixture->ConnID, &errors),
             qPrintable(errors.join(u'\n') + u'\n' + original));
    QCOMPARE(gen.GenerateScript(FFixture->ConnID, G(generator), type, object, schema), original);
}

// A log's filter columns are listed by DBA_MVIEW_LOG_FILTER_COLS alone: a user who may not read
// it gets an error that says so, not a script whose log records less.
void tst_ScriptObjects::log_filter_columns_are_read_or_the_script_refused()
{
    const TConnID sys = FFixture->Login(QStringLiteral("system"));
    FFixture->Exec(QStringLiteral("create user plain_log identified by plain_log"), sys);
    FFixture->Exec(QStringLiteral("grant create session, create table, create materialized view, "
                                  "unlimited tablespace to plain_log"),
                   sys);
    FFixture->Manager->EndConnection(sys);
    const TConnID plain = FFixture->Login(QStringLiteral("plain_log"));
    const auto end = qScopeGuard([&] { FFixture->Manager->EndConnection(plain); });
    FFixture->Exec(QStringLiteral("create table pl_master (id number primary key, v varchar2(10))"),
                   plain);
    FFixture->Exec(QStringLiteral("create materialized view log on pl_master with primary key (v)"),
                   plain);
    TOracleScriptGenerator gen;
    // read by a user with the dictionary privileges
    QVERIFY(gen.GenerateScript(FFixture->ConnID, G::TScriptMViewLogGenerator, QString(),
                               QStringLiteral("PL_MASTER"), QStringLiteral("PLAIN_LOG"))
                .contains(QLatin1String("WITH PRIMARY KEY (V)")));
    try {
        const QString script =
            gen.GenerateScript(plain, G::TScriptMViewLogGenerator, QString(),
                               QStringLiteral("PL_MASTER"), QStringLiteral("PLAIN_LOG"));
        QFAIL(qPrintable(QStringLiteral("a script without the filter columns:\n") + script));
    } catch (const std::runtime_error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("DBA_MVIEW_LOG_FILTER_COLS")),
                 e.what());
    }
}

// A table stored in a cluster is written with its CLUSTER clause, its columns in the order of the
// cluster's key; only the DBA and USER views tell them, so another user without the DBA views
// gets an error that says so, not a script that builds a table outside the cluster.
void tst_ScriptObjects::cluster_key_columns_are_read_or_the_script_refused()
{
    FFixture->Exec(QStringLiteral("create cluster o_key_clu (k1 number(2), k2 varchar2(13)) size 256"));
    FFixture->Exec(QStringLiteral("create table o_clu_emp2 (empno number(4), loc varchar2(13), deptno number(2)) "
                                  "cluster o_key_clu (deptno, loc)"));
    TOracleScriptGenerator gen;
    const QString script = gen.GenerateScript(FFixture->ConnID, G::TScriptTableGenerator, QString(),
                                              QStringLiteral("O_CLU_EMP2"), QStringLiteral("DEMO"));
    QVERIFY2(script.contains(QLatin1String(") CLUSTER O_KEY_CLU (DEPTNO, LOC);")), qPrintable(script));
    QVERIFY2(!script.contains(QLatin1String("TABLESPACE")), qPrintable(script));

    const TConnID sys = FFixture->Login(QStringLiteral("system"));
    FFixture->Exec(QStringLiteral("create user clu_reader identified by clu_reader"), sys);
    FFixture->Exec(QStringLiteral("grant create session to clu_reader"), sys);
    FFixture->Exec(QStringLiteral("grant select on demo.o_clu_emp2 to clu_reader"), sys);
    FFixture->Manager->EndConnection(sys);
    const TConnID reader = FFixture->Login(QStringLiteral("clu_reader"));
    const auto end = qScopeGuard([&] { FFixture->Manager->EndConnection(reader); });
    try {
        const QString partial = gen.GenerateScript(reader, G::TScriptTableGenerator, QString(),
                                                   QStringLiteral("O_CLU_EMP2"), QStringLiteral("DEMO"));
        QFAIL(qPrintable(QStringLiteral("a script without the cluster's key:\n") + partial));
    } catch (const std::runtime_error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("DBA_CLU_COLUMNS")), e.what());
    }
}

BRENVO_TEST(tst_ScriptObjects)
#include "tst_ScriptObjects.moc"
