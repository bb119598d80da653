/*
 * Checks the DDL text that TOracleScriptGenerator produces for database objects by comparing it
 * with the dictionary, replaying it, or matching its first words. Tests that need a database build
 * their own TScriptFixture, create objects through it, set UseDbmsMetaData when the server's DDL
 * is wanted, and then call GenerateScript with a generator, a type word, a name and a schema. That
 * setting splits the tests into two groups, one for the generator's own layout and one for text
 * fetched through DBMS_METADATA.GET_DDL. Table-driven tests take their rows from the slot of the
 * same name ending in _data. Two pieces of state reach beyond a single call: the global
 * OracleScriptGenerator that the source page uses, and the export mode of a generator, and both
 * are put back by scope guards.
 */
#include "TestRegistry.h"

#include "ScriptFixture.h"

#include "browser/BrowserFamily.h"
#include "language/BasicSqlViewer.h"
#include "oracle/BrenvoSession.h"

#include <QScopeGuard>
#include <QTest>

#include <tuple>

#include <Qsci/qsciscintilla.h>

// The script generator against the embedded engine: stored source line for line, the choice
// between the own generators and DBMS_METADATA, the names GET_DDL is asked for, its errors, the
// empty item, export mode and the source page that shows the text.
class tst_ScriptGenerator : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs private slots as test functions and does not run a slot ending in _data by
    // itself; it calls that slot first to fill the rows for its partner. The two names must
    // therefore stay in step, or QFETCH finds no data.
    void stored_source_keeps_line_count_data();
    void stored_source_keeps_line_count();
    void missing_objects_give_empty_or_partial_scripts();
    void empty_item_reads_nothing();
    void tablespace_names_are_written_as_sql_takes_them_data();
    void tablespace_names_are_written_as_sql_takes_them();
    void metadata_path_taken_or_not_data();
    void metadata_path_taken_or_not();
    void metadata_names_data();
    void metadata_names();
    void metadata_names_reach_the_server_data();
    void metadata_names_reach_the_server();
    void other_kinds_reach_the_server_by_their_names_data();
    void other_kinds_reach_the_server_by_their_names();
    void metadata_reads_a_large_body_whole();
    void failing_metadata_call_raises_and_the_source_page_shows_it();
    void export_mode_writes_rem_and_the_guard_restores();
    void the_null_generator_raises();
};

namespace
{

using G = TScriptGeneratorClass;

// The declaration of g_count with its initial value stands in the header and not in the body. The
// metadata tests rely on this to tell whether header text has leaked into a body script.
const char *const PackageSpec = "CREATE OR REPLACE PACKAGE sg_pkg IS\n  g_count NUMBER := 0;\n"
                                "  FUNCTION next_value RETURN NUMBER;\nEND sg_pkg;";
// The empty second and eighth lines are deliberate: a generator that dropped blank lines would
// return seven lines here instead of nine and fail the line count test.
const char *const PackageBody = "CREATE OR REPLACE PACKAGE BODY sg_pkg IS\n"
                                "\n"
                                "  FUNCTION next_value RETURN NUMBER IS\n"
                                "  BEGIN\n"
                                "    g_count := g_count + 1;\n"
                                "    RETURN g_count;\n"
                                "  END next_value;\n"
                                "\n"
                                "END sg_pkg;";
const char *const TypeSpec =
    "CREATE OR REPLACE TYPE sg_point AS OBJECT (\n  x NUMBER,\n  y NUMBER,\n"
    "  MEMBER FUNCTION len RETURN NUMBER\n);";
const char *const TypeBody = "CREATE OR REPLACE TYPE BODY sg_point AS\n"
                             "  MEMBER FUNCTION len RETURN NUMBER IS\n"
                             "  BEGIN\n"
                             "    RETURN sqrt(x * x + y * y);\n"
                             "  END;\n"
                             "END;";

// Counts the statements the Oracle manager runs on a connection.
class TStatementCounter
{
public:
    // The callback captures this, so the counter must stay at one address for as long as the
    // monitor is registered. Lines of one statement are joined, so each callback adds one entry to
    // Statements.
    TStatementCounter(TOracleManager &Manager, TConnID ConnID) : FManager(Manager)
    {
        FMonitor = Manager.RegisterSQLMonitor(ConnID, [this](TConnID, const QStringList &SQL) {
            Statements.append(SQL.join(u'\n'));
        });
    }
    // Unregistering here ends the callbacks before the captured this becomes invalid. The manager
    // is held by reference and must still exist, so a counter has to be declared after the fixture
    // that owns the connection.
    ~TStatementCounter() { FManager.UnRegisterSQLMonitor(FMonitor); }
    QStringList Statements;

private:
    TOracleManager &FManager;
    // Handle from RegisterSQLMonitor, kept because UnRegisterSQLMonitor needs it to find the
    // registration.
    TSQLMonitor *FMonitor = nullptr;
};

} // namespace

void tst_ScriptGenerator::stored_source_keeps_line_count_data()
{
    // The enum travels as an int, which needs no metatype of its own, and is turned back with
    // G(generator) in the test.
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("create");

    // The CREATE text has no OR REPLACE and writes the name in lower case. The script must still
    // begin with CREATE OR REPLACE, and the lookup uses SG_TWICE because Oracle stores unquoted
    // names in upper case.
    QTest::newRow("function") << int(G::TScriptFunctionGenerator) << "FUNCTION"
                              << "SG_TWICE"
                              << "CREATE FUNCTION sg_twice(p_n NUMBER)\n"
                                 "  RETURN NUMBER\n"
                                 "IS\n"
                                 "BEGIN\n"
                                 "  RETURN p_n * 2;\n"
                                 "END sg_twice;";
    QTest::newRow("procedure") << int(G::TScriptProcedureGenerator) << "PROCEDURE"
                               << "SG_NOTE"
                               << "CREATE OR REPLACE PROCEDURE sg_note(p_text VARCHAR2) IS\n"
                                  "  v_len PLS_INTEGER;\n"
                                  "BEGIN\n"
                                  "  v_len := length(p_text);\n"
                                  "  dbms_output.put_line(p_text || ' (' || v_len || ')');\n"
                                  "END;";
    QTest::newRow("package") << int(G::TScriptPackageGenerator) << "PACKAGE"
                             << "SG_PKG" << PackageSpec;
    QTest::newRow("package body") << int(G::TScriptPackageBodyGenerator) << "PACKAGE BODY"
                                  << "SG_PKG" << PackageBody;
}

void tst_ScriptGenerator::stored_source_keeps_line_count()
{
    QFETCH(int, generator);
    QFETCH(QString, typeName);
    QFETCH(QString, name);
    QFETCH(QString, create);

    TScriptFixture db;
    TOracleScriptGenerator gen;
    db.Exec("CREATE TABLE sg_audit (id NUMBER, created DATE)");
    // A body needs its header first, otherwise it cannot compile to the valid status checked at
    // the end. For PACKAGE BODY the first word selects PackageSpec.
    if (typeName.endsWith(QLatin1String(" BODY"))) {
        db.Exec(typeName.startsWith(QLatin1String("PACKAGE")) ? PackageSpec : TypeSpec);
    }
    db.Exec(create);

    // The dictionary gives the expected line count, so the rows need no hand-written numbers. A
    // count of zero means the unit was not found under this name and type, and the test stops
    // before it compares anything.
    const int stored = db.Value(QStringLiteral("SELECT COUNT(*) FROM all_source WHERE owner = USER "
                                               "AND name = '%1' AND type = '%2'")
                                    .arg(name, typeName))
                           .toInt();
    QVERIFY(stored > 0);
    const QString script =
        gen.GenerateScript(db.ConnID, G(generator), typeName, name, QStringLiteral("DEMO"));
    // Lines end with CR LF, the last one too.
    QVERIFY2(script.endsWith(QLatin1String("\r\n")), qPrintable(script));
    // Splitting text that ends with CR LF leaves an empty last element: "a\r\nb\r\n" gives "a",
    // "b" and "". Taking it off makes the list size equal to the number of lines.
    QStringList lines = script.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), stored);
    QVERIFY2(lines.first().startsWith(QLatin1String("CREATE OR REPLACE ")),
             qPrintable(lines.first()));
    // Guards against the prefix being put before text that already starts with CREATE, which the
    // check above would let through.
    QVERIFY(!lines.first().contains(QLatin1String("CREATE OR REPLACE CREATE")));
    // Line N of the script is line N of the stored unit.
    auto ds = std::unique_ptr<TBrenvoDataset>(
        db.Manager->OpenQuery(db.ConnID, nullptr,
                              QStringLiteral("SELECT line, text FROM all_source WHERE owner = USER "
                                             "AND name = '%1' AND type = '%2' ORDER BY line")
                                  .arg(name, typeName)));
    for (; !ds->Eof(); ds->Next()) {
        const int line = ds->Fields(0).AsString().toInt();
        if (line > 1) {
            QCOMPARE(lines[line - 1], ds->Fields(1).AsString().remove(u'\n').remove(u'\r'));
        }
    }
    // The script compiles again to a valid unit.
    db.Exec(script);
    // Oracle creates a unit even when its source has compile errors and marks it INVALID, so a
    // script that runs without an exception proves too little. The status has to be read as well.
    QCOMPARE(db.Value(QStringLiteral("SELECT status FROM user_objects WHERE object_name = '%1' "
                                     "AND object_type = '%2'")
                          .arg(name, typeName)),
             QStringLiteral("VALID"));
}

void tst_ScriptGenerator::missing_objects_give_empty_or_partial_scripts()
{
    TScriptFixture db;
    TOracleScriptGenerator gen;
    // Fixes the connection and schema so that the cases below differ only in generator, type word
    // and name.
    const auto script = [&](G Generator, const char *Type, const QString &Name) {
        return gen.GenerateScript(db.ConnID, Generator, QLatin1String(Type), Name,
                                  QStringLiteral("DEMO"));
    };
    QCOMPARE(script(G::TScriptPackageBodyGenerator, "PACKAGE BODY", "SG_NOWHERE"), QString());
    QCOMPARE(script(G::TScriptFunctionGenerator, "FUNCTION", "SG_NOWHERE"), QString());
    QCOMPARE(script(G::TScriptConstraintGenerator, "CONSTRAINT", "SG_NOWHERE"), QString());
    QCOMPARE(script(G::TScriptTriggerGenerator, "TRIGGER", "SG_NOWHERE"), QString());
    // A table without columns: no script, never a statement without its column list.
    QCOMPARE(script(G::TScriptTableGenerator, "TABLE", "SG_NOWHERE"), QString());
    // A name that tries to reach other SQL stays a name.
    QCOMPARE(script(G::TScriptFunctionGenerator, "FUNCTION", "X' OR '1'='1"), QString());
    // A name no script can hold is refused with a clear error.
    QVERIFY_THROWS_EXCEPTION(EOracleNameError,
                             script(G::TScriptTableGenerator, "TABLE", QStringLiteral("A\"B")));
}

void tst_ScriptGenerator::tablespace_names_are_written_as_sql_takes_them_data()
{
    // The first column is the name as the dictionary holds it, the second the same name as SQL
    // must spell it. Unquoted names are folded to upper case, so ts_low without quotes would mean
    // TS_LOW, a different tablespace, while TS_PLAIN survives the folding and needs no quotes.
    QTest::addColumn<QString>("tablespace");
    QTest::addColumn<QString>("written");
    QTest::newRow("blank and mixed case") << "Ts Two" << "\"Ts Two\"";
    QTest::newRow("lower case") << "ts_low" << "\"ts_low\"";
    QTest::newRow("plain") << "TS_PLAIN" << "TS_PLAIN";
}

// The table and index generators name the tablespace so that the script puts the objects back
// where they were; the engine keeps a partition's and a subpartition's tablespace as written.
void tst_ScriptGenerator::tablespace_names_are_written_as_sql_takes_them()
{
    QFETCH(QString, tablespace);
    QFETCH(QString, written);
    TScriptFixture db;
    // Creating the tablespace and granting quota are done by SYSTEM, and both must come before the
    // owner's CREATE TABLE statements, which place their segments there.
    const TConnID sys = db.Login(QStringLiteral("system"));
    db.Exec(QStringLiteral("create tablespace %1 datafile '/d/sg_ts.dbf' size 1M").arg(written), sys);
    db.Exec(QStringLiteral("alter user demo quota unlimited on %1").arg(written), sys);
    db.Exec(QStringLiteral("create table sg_ts (a number) tablespace %1").arg(written));
    db.Exec(QStringLiteral("create index sg_ts_a on sg_ts (a) tablespace %1").arg(written));
    // partitions and subpartitions in it: named, inherited from their partition, or not
    db.Exec(QStringLiteral("create table sg_tp (a number) partition by range (a) "
                           "(partition p1 values less than (10) tablespace %1, "
                           "partition p2 values less than (maxvalue))")
                .arg(written));
    // Covers three ways a subpartition gets its tablespace: P1_A and P1_B inherit it from P1, P2_A
    // names it itself, and P2_B has neither and falls back to the user's default, USERS.
    db.Exec(QStringLiteral("create table sg_tc (a number, b number) partition by range (a) "
                           "subpartition by hash (b) "
                           "(partition p1 values less than (10) tablespace %1 (subpartition p1_a, "
                           "subpartition p1_b), "
                           "partition p2 values less than (maxvalue) "
                           "(subpartition p2_a tablespace %1, subpartition p2_b))")
                .arg(written));
    // Puts the placement of the partitions and subpartitions into one string, so that one
    // comparison covers both tables. The ordering inside listagg keeps the string stable between
    // the call before the drop and the call after the replay.
    const auto placed = [&db] {
        return db.Value(QStringLiteral("select listagg(partition_name || '=' || tablespace_name, "
                                       "',') within group (order by partition_position) "
                                       "from user_tab_partitions where table_name = 'SG_TP'")) +
               u';' +
               db.Value(
                   QStringLiteral("select listagg(subpartition_name || '=' || tablespace_name, "
                                  "',') within group (order by subpartition_name) "
                                  "from user_tab_subpartitions where table_name = 'SG_TC'"));
    };
    // One arg call fills each %1. For the tablespace Ts Two the text starts with P1=Ts
    // Two,P2=USERS and has no quotes, because the dictionary views return the bare name.
    const QString expectedPlaces =
        QStringLiteral("P1=%1,P2=USERS;P1_A=%1,P1_B=%1,P2_A=%1,P2_B=USERS").arg(tablespace);
    // Confirms the starting placement, so that a later mismatch can be put down to the generated
    // script and not to the setup.
    QCOMPARE(placed(), expectedPlaces);
    TOracleScriptGenerator gen;
    QString script;
    // The order matters because the texts are joined and replayed as one script: table SG_TS must
    // come before its index SG_TS_A. Deduction makes the string literals const char pointers,
    // which gives the tuples one common type despite the different lengths.
    for (const auto &[generator, type, name] :
         {std::tuple{G::TScriptTableGenerator, "TABLE", "SG_TS"},
          std::tuple{G::TScriptIndexGenerator, "INDEX", "SG_TS_A"},
          std::tuple{G::TScriptTableGenerator, "TABLE", "SG_TP"},
          std::tuple{G::TScriptTableGenerator, "TABLE", "SG_TC"}}) {
        const QString text = gen.GenerateScript(db.ConnID, generator, QLatin1String(type),
                                                QLatin1String(name), QStringLiteral("DEMO"));
        // Looks for the spelling SQL needs, for example TABLESPACE "Ts Two" with its quotes. It is
        // checked for each object, so a missing clause is reported with the script that lacks it.
        QVERIFY2(text.contains(QStringLiteral("TABLESPACE ") + written), qPrintable(text));
        script += text + QStringLiteral("\r\n");
    }
    // The tables must go before the replay, or their CREATE statements would meet names already in
    // use. Dropping sg_ts also drops the index on it.
    db.Exec(QStringLiteral("drop table sg_ts"));
    db.Exec(QStringLiteral("drop table sg_tp"));
    db.Exec(QStringLiteral("drop table sg_tc"));
    QStringList errors;
    QVERIFY2(db.RunScript(script, db.ConnID, &errors), qPrintable(errors.join(u'\n')));
    QCOMPARE(db.Value(QStringLiteral("select tablespace_name from user_tables where table_name = 'SG_TS'")),
             tablespace);
    QCOMPARE(db.Value(QStringLiteral("select tablespace_name from user_indexes where index_name = 'SG_TS_A'")),
             tablespace);
    // The same string as before the drop shows that the script restored the named, the inherited
    // and the default placements alike.
    QCOMPARE(placed(), expectedPlaces);
}

void tst_ScriptGenerator::empty_item_reads_nothing()
{
    TScriptFixture db;
    // With the setting on, the empty name has to be caught before the metadata path as well as
    // before the own generators.
    db.Source().UseDbmsMetaData = true;
    TOracleScriptGenerator gen;
    // Registered after the fixture has logged in, so that statements from the setup are not
    // counted.
    TStatementCounter counter(*db.Manager, db.ConnID);
    for (G generator : {G::TScriptTableGenerator, G::TScriptPackageGenerator,
                        G::TScriptSequenceGenerator, G::TScriptTriggerGenerator}) {
        QCOMPARE(gen.GenerateScript(db.ConnID, generator, QStringLiteral("TABLE"), QString(),
                                    QStringLiteral("DEMO")),
                 QString());
    }
    // Comparing with an empty list instead of a count prints a differing statement when the test
    // fails.
    QCOMPARE(counter.Statements, QStringList());
}

void tst_ScriptGenerator::metadata_path_taken_or_not_data()
{
    // The row with the setting on, a type word and a 19.3 server is the base case. The three rows
    // expecting false each change one condition of it, and the two old versions mark the border:
    // 9.2 still uses the own generator, 10.0 already uses DBMS_METADATA.
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("metadata");
    QTest::newRow("setting off") << false << "TABLE"
                                 << "19.3.0.0.0" << false;
    QTest::newRow("setting on") << true << "TABLE"
                                << "19.3.0.0.0" << true;
    QTest::newRow("on, no type word") << true << ""
                                      << "19.3.0.0.0" << false;
    QTest::newRow("on, 9.2 server") << true << "TABLE"
                                    << "9.2.0.1.0" << false;
    QTest::newRow("on, 10.0 server") << true << "TABLE"
                                     << "10.0.0.0.0" << true;
}

void tst_ScriptGenerator::metadata_path_taken_or_not()
{
    QFETCH(bool, setting);
    QFETCH(QString, typeName);
    QFETCH(QString, version);
    QFETCH(bool, metadata);
    // The server version is handed over when the fixture is built, so the settings have to be
    // complete before that.
    engine::TEngineSettings settings;
    settings.ServerVersion = version;
    TScriptFixture db(settings);
    db.Exec("CREATE TABLE sg_t (id NUMBER)");
    db.Source().UseDbmsMetaData = setting;
    TOracleScriptGenerator gen;
    const QString script = gen.GenerateScript(db.ConnID, G::TScriptTableGenerator, typeName,
                                              QStringLiteral("SG_T"), QStringLiteral("DEMO"));
    // The two sources are told apart by their opening. The server qualifies the table as
    // "DEMO"."SG_T", while the own generator writes "SG_T" without a schema and puts each column
    // on its own line ending with CR LF.
    if (metadata) {
        QVERIFY2(script.startsWith(QLatin1String("CREATE TABLE \"DEMO\".\"SG_T\"")),
                 qPrintable(script));
    } else {
        QVERIFY2(
            script.startsWith(QLatin1String("CREATE TABLE \"SG_T\" (\r\n   ID  NUMBER  NULL\r\n")),
            qPrintable(script));
    }
}

void tst_ScriptGenerator::metadata_names_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("foreignKey");
    QTest::addColumn<QString>("expected");
    // For Oracle's GET_DDL the type PACKAGE means header and body together, so asking for the
    // header alone takes PACKAGE_SPEC. TYPE and TYPE_SPEC differ in the same way.
    QTest::newRow("package header")
        << int(G::TScriptPackageGenerator) << "PACKAGE" << false << "PACKAGE_SPEC";
    // The type word here is the same as in the header row, so the generator has to decide between
    // PACKAGE_SPEC and PACKAGE_BODY.
    QTest::newRow("body with the package word")
        << int(G::TScriptPackageBodyGenerator) << "PACKAGE" << false << "PACKAGE_BODY";
    QTest::newRow("body with its own word")
        << int(G::TScriptPackageBodyGenerator) << "PACKAGE BODY" << false << "PACKAGE_BODY";
    QTest::newRow("type") << int(G::TScriptTypeGenerator) << "TYPE" << false << "TYPE_SPEC";
    QTest::newRow("type body, type word")
        << int(G::TScriptTypeBodyGenerator) << "TYPE" << false << "TYPE_BODY";
    QTest::newRow("type body") << int(G::TScriptTypeBodyGenerator) << "TYPE BODY" << false
                               << "TYPE_BODY";
    QTest::newRow("materialized view")
        << int(G::TScriptMViewGenerator) << "MATERIALIZED VIEW" << false << "MATERIALIZED_VIEW";
    QTest::newRow("materialized view log")
        << int(G::TScriptMViewLogGenerator) << "MATERIALIZED VIEW LOG" << false
        << "MATERIALIZED_VIEW_LOG";
    // Replacing blanks with underscores gives the right name for a materialized view, but not
    // here: INDEXTYPE is one word, and the database link below becomes DB_LINK. Such names need
    // cases of their own.
    QTest::newRow("index type") << int(G::TScriptIndexTypeGenerator) << "INDEX TYPE" << false
                                << "INDEXTYPE";
    QTest::newRow("database link")
        << int(G::TScriptDBLinkGenerator) << "DATABASE LINK" << false << "DB_LINK";
    QTest::newRow("rollback segment") << int(G::TScriptRollbackSegmentGenerator)
                                      << "ROLLBACK SEGMENT" << false << "ROLLBACK_SEGMENT";
    // The foreign key flag is what separates this row from the next one; generator and type word
    // are identical.
    QTest::newRow("foreign key") << int(G::TScriptConstraintGenerator) << "CONSTRAINT" << true
                                 << "REF_CONSTRAINT";
    QTest::newRow("other constraint")
        << int(G::TScriptConstraintGenerator) << "CONSTRAINT" << false << "CONSTRAINT";
    QTest::newRow("table, any case")
        << int(G::TScriptTableGenerator) << "table" << false << "TABLE";
    QTest::newRow("function") << int(G::TScriptFunctionGenerator) << "FUNCTION" << false
                              << "FUNCTION";
}

void tst_ScriptGenerator::metadata_names()
{
    QFETCH(int, generator);
    QFETCH(QString, typeName);
    QFETCH(bool, foreignKey);
    QFETCH(QString, expected);
    // The mapping is a static function of its three arguments, so these rows need neither a
    // fixture nor a generator object.
    QCOMPARE(TOracleScriptGenerator::MetadataObjectType(G(generator), typeName, foreignKey),
             expected);
}

void tst_ScriptGenerator::metadata_names_reach_the_server_data()
{
    // The column starts holds the required beginning of the script and absent a text that must not
    // occur in it. An empty absent means there is nothing to exclude.
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<QString>("absent");
    QTest::newRow("package: its header once, no body")
        << int(G::TScriptPackageGenerator) << "PACKAGE"
        << "SG_PKG"
        << "CREATE OR REPLACE EDITIONABLE PACKAGE \"DEMO\".\"SG_PKG\""
        << "PACKAGE BODY";
    // The excluded text is the declaration in the header. The body does mention g_count, but in an
    // assignment, so the longer text with NUMBER is needed to tell the two apart.
    QTest::newRow("package body by the package word")
        << int(G::TScriptPackageBodyGenerator) << "PACKAGE"
        << "SG_PKG"
        << "CREATE OR REPLACE EDITIONABLE PACKAGE BODY \"DEMO\".\"SG_PKG\""
        << "g_count NUMBER := 0";
    QTest::newRow("package body by its word")
        << int(G::TScriptPackageBodyGenerator) << "PACKAGE BODY"
        << "SG_PKG"
        << "CREATE OR REPLACE EDITIONABLE PACKAGE BODY \"DEMO\".\"SG_PKG\""
        << "g_count NUMBER := 0";
    // GenerateScript has no foreign key parameter, so the generator must find out the kind of
    // constraint itself before it can ask for REF_CONSTRAINT. The primary key row covers the other
    // outcome with the same type word.
    QTest::newRow("foreign key")
        << int(G::TScriptConstraintGenerator) << "CONSTRAINT"
        << "SG_C_FK"
        << "ALTER TABLE \"DEMO\".\"SG_C\" ADD CONSTRAINT \"SG_C_FK\" FOREIGN KEY"
        << "";
    QTest::newRow("primary key")
        << int(G::TScriptConstraintGenerator) << "CONSTRAINT"
        << "SG_P_PK"
        << "ALTER TABLE \"DEMO\".\"SG_P\" ADD CONSTRAINT \"SG_P_PK\" PRIMARY KEY"
        << "";
    // A type's header alone, by the setting.
    QTest::newRow("type header by the setting")
        << int(G::TScriptTypeGenerator) << "TYPE"
        << "SG_POINT"
        << "CREATE OR REPLACE EDITIONABLE TYPE \"DEMO\".\"SG_POINT\""
        << "TYPE BODY";
    // A sequence and a database link reach the server by the setting.
    QTest::newRow("sequence") << int(G::TScriptSequenceGenerator) << "SEQUENCE"
                              << "SG_SEQ"
                              << "CREATE SEQUENCE  \"DEMO\".\"SG_SEQ\""
                              << "";
    // The link is expected without a schema in front, although the test passes DEMO as for the
    // other rows.
    QTest::newRow("database link by the setting")
                                   << int(G::TScriptDBLinkGenerator) << "DATABASE LINK"
                                   << "SG_LINK"
                                   << "CREATE DATABASE LINK \"SG_LINK\""
                                   << "";
}

void tst_ScriptGenerator::metadata_names_reach_the_server()
{
    QFETCH(int, generator);
    QFETCH(QString, typeName);
    QFETCH(QString, name);
    QFETCH(QString, starts);
    QFETCH(QString, absent);
    TScriptFixture db;
    // The same objects are created for each row, in order of dependence: headers before bodies,
    // and sg_p before sg_c, whose foreign key refers to it.
    db.Exec(PackageSpec);
    db.Exec(PackageBody);
    db.Exec("CREATE TABLE sg_p (id NUMBER CONSTRAINT sg_p_pk PRIMARY KEY)");
    db.Exec("CREATE TABLE sg_c (pid NUMBER CONSTRAINT sg_c_fk REFERENCES sg_p)");
    db.Exec("CREATE SEQUENCE sg_seq");
    db.Exec(TypeSpec);
    db.Exec(TypeBody);
    // DEMO needs the right to create a link, and that is granted from a SYSTEM session before the
    // statement runs.
    const TConnID sys = db.Login(QStringLiteral("system"));
    db.Exec(QStringLiteral("grant create database link to demo"), sys);
    db.Exec("CREATE DATABASE LINK sg_link CONNECT TO scott IDENTIFIED BY tiger USING 'remote'");
    // Switched on only after the objects exist and before the generator is used, so the script
    // below comes from the server.
    db.Source().UseDbmsMetaData = true;
    TOracleScriptGenerator gen;
    const QString script =
        gen.GenerateScript(db.ConnID, G(generator), typeName, name, QStringLiteral("DEMO"));
    QVERIFY2(script.startsWith(starts), qPrintable(script));
    // The check is skipped for an empty text because contains returns true for an empty string,
    // which would fail those rows.
    if (!absent.isEmpty()) {
        QVERIFY2(!script.contains(absent), qPrintable(script));
    }
    // The server's text, trimmed: no line break or blank at either end.
    QCOMPARE(script, script.trimmed());
}

void tst_ScriptGenerator::other_kinds_reach_the_server_by_their_names_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("grants"); // run by SYSTEM
    QTest::addColumn<QStringList>("create"); // run by the owner
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("starts");
    // Shared by the two materialized view rows, which both need a table with a primary key to
    // build on.
    const QStringList master{QStringLiteral("create table sg_master (id number primary key, v varchar2(10))")};
    QTest::newRow("materialized view")
        << "19.3.0.0.0" << QStringList{"grant create materialized view to demo"}
        << master + QStringList{"create materialized view sg_mv as select id, v from sg_master"}
        << "DEMO" << int(G::TScriptMViewGenerator) << "MATERIALIZED VIEW" << "SG_MV"
        << "CREATE MATERIALIZED VIEW \"DEMO\".\"SG_MV\" (\"ID\", \"V\")";
    // A log is looked up by its master table, so the item name is SG_MASTER and not a name of the
    // log itself.
    QTest::newRow("materialized view log")
        << "19.3.0.0.0" << QStringList()
        << master + QStringList{"create materialized view log on sg_master"} << "DEMO"
        << int(G::TScriptMViewLogGenerator) << "MATERIALIZED VIEW LOG" << "SG_MASTER"
        << "CREATE MATERIALIZED VIEW LOG ON \"DEMO\".\"SG_MASTER\"";
    // The statements run in list order and each builds on earlier ones: the operator binds to the
    // function, and the index type names both the operator and the object type.
    QTest::newRow("index type")
        << "19.3.0.0.0" << QStringList()
        << QStringList{"create function sg_contains_f(doc varchar2, key varchar2) return number is\n"
                       "begin\n  return instr(doc, key);\nend;",
                       "create operator sg_contains binding (varchar2, varchar2) return number "
                       "using sg_contains_f",
                       "create type sg_methods as object (dummy number)",
                       "create indextype sg_it for sg_contains(varchar2, varchar2) using sg_methods"}
        << "DEMO" << int(G::TScriptIndexTypeGenerator) << "INDEX TYPE" << "SG_IT"
        << "CREATE OR REPLACE INDEXTYPE \"DEMO\".\"SG_IT\"";
    // Rollback segments have their own generator: the server's DDL comes by the setting, of the
    // SYSTEM segment every database has.
    QTest::newRow("rollback segment")
        << "19.3.0.0.0" << QStringList() << QStringList() << "SYSTEM"
        << int(G::TScriptRollbackSegmentGenerator) << "ROLLBACK SEGMENT" << "SYSTEM"
        << "CREATE ROLLBACK SEGMENT \"SYSTEM\"";
}

void tst_ScriptGenerator::other_kinds_reach_the_server_by_their_names()
{
    QFETCH(QString, version);
    QFETCH(QStringList, grants);
    QFETCH(QStringList, create);
    QFETCH(QString, owner);
    QFETCH(int, generator);
    QFETCH(QString, typeName);
    QFETCH(QString, name);
    QFETCH(QString, starts);
    engine::TEngineSettings settings;
    settings.ServerVersion = version;
    TScriptFixture db(settings);
    const TConnID sys = db.Login(QStringLiteral("system"));
    // Grants run on the SYSTEM connection before the owner's statements, which may depend on them.
    // Rows without special rights pass an empty list, and the loop does nothing.
    for (const QString &grant : grants) {
        db.Exec(grant, sys);
    }
    // The owner decides the connection, and the generator later runs on the same one. A row owned
    // by SYSTEM uses the administrator's login, the others the fixture's own.
    const TConnID conn = owner == QLatin1String("SYSTEM") ? sys : db.ConnID;
    for (const QString &statement : create) {
        db.Exec(statement, conn);
    }
    db.Source().UseDbmsMetaData = true;
    TOracleScriptGenerator gen;
    // For SYSTEM the schema is passed empty, for other owners it is the owner's name.
    const QString schema = owner == QLatin1String("SYSTEM") ? QString() : owner;
    const QString script = gen.GenerateScript(conn, G(generator), typeName, name, schema);
    QVERIFY2(script.startsWith(starts), qPrintable(script));
}

void tst_ScriptGenerator::metadata_reads_a_large_body_whole()
{
    TScriptFixture db;
    db.Exec(PackageSpec);
    QString body = QStringLiteral("CREATE OR REPLACE PACKAGE BODY sg_pkg IS\n");
    // Each pass adds at least 55 characters, so 3000 passes give at least 165000. That is far
    // above the 32767 bytes a PL/SQL VARCHAR2 can hold, so the text cannot come back through one
    // string value. The numbers make a lost piece visible.
    for (int i = 0; i < 3000; ++i) {
        body += QStringLiteral("  -- line %1 of a body longer than any string parameter\n").arg(i);
    }
    body +=
        QStringLiteral("  FUNCTION next_value RETURN NUMBER IS BEGIN RETURN 1; END;\nEND sg_pkg;");
    QVERIFY(body.size() > 100000);
    db.Exec(body);
    db.Source().UseDbmsMetaData = true;
    TOracleScriptGenerator gen;
    const QString script = gen.GenerateScript(db.ConnID, G::TScriptPackageBodyGenerator,
                                              QStringLiteral("PACKAGE BODY"),
                                              QStringLiteral("SG_PKG"), QStringLiteral("DEMO"));
    // Looks for the last numbered comment, since reading that stopped after a first piece would
    // lose it. The failure message shows only the final 200 characters, because the whole script
    // would flood the log.
    QVERIFY2(script.contains(QLatin1String("-- line 2999 of a body")),
             qPrintable(script.right(200)));
    // The closing words must be the very end, which rules out a cut after the last comment as well
    // as extra characters behind the unit.
    QVERIFY(script.endsWith(QLatin1String("END sg_pkg;")));
}

void tst_ScriptGenerator::failing_metadata_call_raises_and_the_source_page_shows_it()
{
    TScriptFixture db;
    db.Source().UseDbmsMetaData = true;
    TOracleScriptGenerator gen;
    // Stays empty when nothing is thrown, so the check on the beginning of the message also fails
    // if the call wrongly succeeds.
    QString message;
    try {
        gen.GenerateScript(db.ConnID, G::TScriptTableGenerator, QStringLiteral("TABLE"),
                           QStringLiteral("SG_NO_TABLE"), QStringLiteral("DEMO"));
    } catch (const EBrenvoOracleError &e) {
        message = e.Message();
    }
    // The message joins a fixed heading, a CR LF and the server's own error. ORA-31603 is Oracle's
    // code for an object that was not found. The line break is what later puts the two parts on
    // separate lines of the source page.
    QVERIFY2(message.startsWith(
                 QLatin1String("Error while calling DBMS_METADATA.GET_DDL: \r\nORA-31603")),
             qPrintable(message));
    QVERIFY(message.contains(QLatin1String("SG_NO_TABLE")));

    // The source page shows the error in place of the script.
    TScriptGeneratorSeam *saved = OracleScriptGenerator;
    // BrowserLoadSource receives no generator, so the test puts its own one into the global that
    // the page works through.
    OracleScriptGenerator = &gen;
    // A failing check returns from the function at once, and gen is a local object. Without the
    // guard the global would then keep pointing at a destroyed generator and disturb later tests.
    const auto restore = qScopeGuard([saved] { OracleScriptGenerator = saved; });
    TfreBasicSqlViewer viewer;
    BrowserLoadSource(&viewer, db.ConnID, G::TScriptTableGenerator, QStringLiteral("TABLE"),
                      QStringLiteral("DEMO"), QStringLiteral("SG_NO_TABLE"));
    QCOMPARE(viewer.CodeEditor()->text(0).trimmed(),
             QStringLiteral("Error while calling DBMS_METADATA.GET_DDL:"));
    QVERIFY(viewer.CodeEditor()->text(1).startsWith(QLatin1String("ORA-31603")));

    // The page shows an own script line for line, CR LF and lone carriage returns alike.
    db.Source().UseDbmsMetaData = false;
    db.Exec(
        "CREATE TABLE sg_shown (id NUMBER CONSTRAINT sg_shown_pk PRIMARY KEY, name VARCHAR2(5))");
    // Uses the same viewer again, so the checks below also require that the new script replaces
    // the error text from the first load.
    BrowserLoadSource(&viewer, db.ConnID, G::TScriptTableGenerator, QStringLiteral("TABLE"),
                      QStringLiteral("DEMO"), QStringLiteral("SG_SHOWN"));
    QsciScintilla *editor = viewer.CodeEditor();
    QCOMPARE(editor->text(0).trimmed(), QStringLiteral("CREATE TABLE \"SG_SHOWN\" ("));
    QCOMPARE(editor->text(3).trimmed(), QStringLiteral(",CONSTRAINT SG_SHOWN_PK PRIMARY KEY"));
    QCOMPARE(editor->text(4).trimmed(), QStringLiteral("(ID)"));
    QCOMPARE(viewer.LineData(4), 0);
}

void tst_ScriptGenerator::export_mode_writes_rem_and_the_guard_restores()
{
    TScriptFixture db;
    TOracleScriptGenerator gen;
    // Outside export mode an empty line is added unchanged, which gives the first entry of the
    // list compared below.
    gen.AddLine(QString());
    QCOMPARE(gen.CurrScript(), QStringList{QString()});
    {
        // The guard switches the generator to export mode for this block only. Inside it an empty
        // line becomes REM, the SQL*Plus comment word, while a line of two blanks is not empty and
        // passes through as it is.
        TScriptExportModeGuard guard(gen);
        QVERIFY(!gen.SchemaBrowser());
        gen.AddLine(QString());
        gen.AddLine(QStringLiteral("  "));
        // Changing the case between two empty lines shows that the setting is read for each added
        // line: the earlier REM stays in upper case and the next one is written as rem.
        TScriptFixture::SetCase(ccLower, ccUpper);
        gen.AddLine(QString());
    }
    // Four AddLine calls give four entries: the empty line from before the guard, REM, the two
    // blanks, and rem after the change of case.
    QCOMPARE(gen.CurrScript(), QStringList({QString(), QStringLiteral("REM"), QStringLiteral("  "),
                                            QStringLiteral("rem")}));
    QVERIFY(gen.SchemaBrowser());
    // A generation that fails still ends in browser mode.
    db.Source().UseDbmsMetaData = true;
    // The guard lives inside the try block, so unwinding destroys it before the handler runs. The
    // final check therefore sees the mode after an exception and not after a normal end of scope.
    try {
        TScriptExportModeGuard guard(gen);
        gen.GenerateScript(db.ConnID, G::TScriptSequenceGenerator, QStringLiteral("SEQUENCE"),
                           QStringLiteral("SG_NO_SEQ"), QStringLiteral("DEMO"));
        QFAIL("the missing sequence raised nothing");
    } catch (const EBrenvoOracleError &) {
    }
    QVERIFY(gen.SchemaBrowser());
}

void tst_ScriptGenerator::the_null_generator_raises()
{
    TScriptFixture db;
    auto null = TScriptGeneratorSeam::CreateNull();
    // The null generator must throw and not return an empty script, because an empty script is the
    // normal answer for a missing object and the caller could not tell the two apart.
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        null->GenerateScript(db.ConnID, G::TScriptTableGenerator, "TABLE", "SG_DEPT", QString()));
}

// The moc output is included after this line because the Q_OBJECT class is declared in a source
// file and not in a header; without it the class would lack its meta-object code and fail to link.
BRENVO_TEST(tst_ScriptGenerator)
#include "tst_ScriptGenerator.moc"
