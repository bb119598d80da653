#include "TestRegistry.h"

#include "ScriptFixture.h"

#include <QScopeGuard>
#include <QTest>

// The DDL of triggers, types, operators, index types, dimensions, libraries, outlines,
// directories and database links, byte for byte against the expected files; and the round trip:
// the script, run through the script executor after the object was dropped, makes it again and
// gives the same script. A database link's password is asked for when its script runs and never
// shows in the echo or a SQL monitor.
//
// BRENVO_UPDATE_GOLDEN=1 writes the expected files anew instead of comparing.
class tst_ScriptCode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void golden_texts_data();
    void golden_texts();
    void round_trip_data();
    void round_trip();
    void link_password_is_asked_once_and_masked_data();
    void link_password_is_asked_once_and_masked();
    void user_password_is_asked_once_and_masked();

private:
    std::unique_ptr<TScriptFixture> FFixture;
    TConnID FSys = NoConnection;
};

namespace
{

using G = TScriptGeneratorClass;

struct TObjectRef {
    G Generator;
    const char *Type;
    const char *Schema;
    const char *Name;
};

QString Generate(TConnID Conn, const TObjectRef &Object)
{
    TOracleScriptGenerator gen;
    return gen.GenerateScript(Conn, Object.Generator, QLatin1String(Object.Type),
                              QLatin1String(Object.Name), QLatin1String(Object.Schema));
}

// What one run of a script through the executor showed and asked.
struct TScriptRun {
    bool Ok = false;
    QStringList Echo;   // the statements as echoed
    QStringList Errors; // error lines
    QStringList Asked;  // the substitution variables asked for
    QStringList Monitored;
};

TScriptRun RunScript(TScriptFixture &Fixture, TConnID Conn, const QString &Text,
                     const QString &Password)
{
    TScriptRun run;
    QStringList lines;
    SplitLines(Text, lines);
    TSQLMonitor *monitor = Fixture.Manager->RegisterSQLMonitor(
        Conn, [&run](TConnID, const QStringList &SQL) { run.Monitored << SQL.join(u'\n'); });
    const auto unregister =
        qScopeGuard([&] { Fixture.Manager->UnRegisterSQLMonitor(monitor); });
    TOracleScriptExecutor executor;
    const bool ok = executor.Execute(
        Conn, lines,
        [&run](const QString &Line, TScriptOutputType Type) {
            if (Type == sotError) {
                run.Errors << Line;
            } else if (Type == sotSQL || Type == sotNonSQL) {
                run.Echo << Line;
            }
        },
        QString(),
        [&run, Password](const QString &Name, QString &Value, bool &Continue) {
            run.Asked << Name;
            Value = Password;
            Continue = true;
        });
    run.Ok = ok && run.Errors.isEmpty();
    return run;
}

} // namespace

void tst_ScriptCode::initTestCase()
{
    FFixture = std::make_unique<TScriptFixture>();
    FSys = FFixture->Login(QStringLiteral("system"));
    FFixture->Exec(QStringLiteral(
                       "grant create trigger, create type, create operator, create indextype, "
                       "create dimension, create library, create any outline, alter any outline, "
                       "drop any outline, create any directory, drop any directory, "
                       "create database link to demo"),
                   FSys);
    QFile f(TestDataPath(QStringLiteral("/fixture-code.sql")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList errors;
    QVERIFY2(FFixture->RunScript(QString::fromUtf8(f.readAll()), FFixture->ConnID, &errors),
             qPrintable(errors.join(u'\n')));
    FFixture->Exec(QStringLiteral("create public database link c_pub_link using 'far.example'"),
                   FSys);
}

void tst_ScriptCode::cleanupTestCase()
{
    FFixture.reset();
}

void tst_ScriptCode::golden_texts_data()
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
                            << QString::fromLatin1(Schema) << QString::fromLatin1(Object)
                            << Export << Lower << QStringLiteral("code_%1.sql").arg(File);
    };
    // Triggers
    row("row trigger with WHEN", G::TScriptTriggerGenerator, "TRIGGER", "DEMO", "C_SALES_TRG",
        false, false, "trigger_when");
    row("trigger named with its quoted schema", G::TScriptTriggerGenerator, "TRIGGER", "DEMO",
        "c_log_trg", false, false, "trigger_quoted_schema");
    row("unknown trigger", G::TScriptTriggerGenerator, "TRIGGER", "DEMO", "C_NO_SUCH_TRG", false,
        false, "empty");
    // Types
    row("object type with body", G::TScriptTypeGenerator, "TYPE", "DEMO", "C_SHAPE", false, false,
        "type_shape");
    row("object type with body, lower", G::TScriptTypeGenerator, "TYPE", "DEMO", "C_SHAPE", false,
        true, "type_shape_lower");
    row("object type with body, export", G::TScriptTypeGenerator, "TYPE", "DEMO", "C_SHAPE", true,
        false, "type_shape_export");
    row("type body alone", G::TScriptTypeBodyGenerator, "TYPE BODY", "DEMO", "C_SHAPE", false,
        false, "type_body_shape");
    row("object type without body", G::TScriptTypeGenerator, "TYPE", "DEMO", "C_POINT", false,
        false, "type_point");
    row("nested table", G::TScriptTypeGenerator, "TYPE", "DEMO", "C_NAMES", false, false,
        "type_names");
    row("varray", G::TScriptTypeGenerator, "TYPE", "DEMO", "C_NUMS", false, false, "type_nums");
    row("table of an object type", G::TScriptTypeGenerator, "TYPE", "DEMO", "C_POINTS", false,
        true, "type_points_lower");
    // Operators and index types
    row("operator, two bindings, index context", G::TScriptOperatorGenerator, "OPERATOR", "DEMO",
        "C_CONTAINS", false, false, "operator_contains");
    row("ancillary operator", G::TScriptOperatorGenerator, "OPERATOR", "DEMO", "C_SCORE", false,
        false, "operator_score");
    row("index type", G::TScriptIndexTypeGenerator, "INDEXTYPE", "DEMO", "C_TEXT_IT", false,
        false, "indextype");
    row("index type, lower, export", G::TScriptIndexTypeGenerator, "INDEXTYPE", "DEMO",
        "C_TEXT_IT", true, true, "indextype_lower_export");
    // Dimensions
    row("dimension, two hierarchies", G::TScriptDimensionGenerator, "DIMENSION", "DEMO",
        "C_GEO_DIM", false, false, "dimension");
    row("dimension, lower", G::TScriptDimensionGenerator, "DIMENSION", "DEMO", "C_GEO_DIM", false,
        true, "dimension_lower");
    row("unknown dimension", G::TScriptDimensionGenerator, "DIMENSION", "DEMO", "C_NO_DIM", false,
        false, "dimension_unknown");
    // Library, outline, directory
    row("library", G::TScriptLibraryGenerator, "LIBRARY", "DEMO", "C_LIB", false, false,
        "library");
    row("library, lower", G::TScriptLibraryGenerator, "LIBRARY", "DEMO", "C_LIB", false, true,
        "library_lower");
    row("unknown library", G::TScriptLibraryGenerator, "LIBRARY", "DEMO", "C_NO_LIB", false, false,
        "empty");
    row("outline", G::TScriptOutlineGenerator, "OUTLINE", "DEMO", "C_OL", false, false, "outline");
    row("directory", G::TScriptDirectoryGenerator, "DIRECTORY", "SYS", "C_DIR", false, false,
        "directory");
    row("directory, lower", G::TScriptDirectoryGenerator, "DIRECTORY", "SYS", "C_DIR", false, true,
        "directory_lower");
    // Database links
    row("link with a user", G::TScriptDBLinkGenerator, "DATABASE LINK", "DEMO", "C_USER_LINK",
        false, false, "link_user");
    row("link with a user, lower", G::TScriptDBLinkGenerator, "DATABASE LINK", "DEMO",
        "C_USER_LINK", false, true, "link_user_lower");
    row("CURRENT_USER link", G::TScriptDBLinkGenerator, "DATABASE LINK", "DEMO", "C_CUR_LINK",
        false, false, "link_current_user");
    row("link without user and host", G::TScriptDBLinkGenerator, "DATABASE LINK", "DEMO",
        "C_BARE_LINK", false, false, "link_bare");
    row("public link", G::TScriptDBLinkGenerator, "DATABASE LINK", "PUBLIC", "C_PUB_LINK", false,
        false, "link_public");
    row("unknown link", G::TScriptDBLinkGenerator, "DATABASE LINK", "DEMO", "C_NO_LINK", false,
        false, "empty");
}

void tst_ScriptCode::golden_texts()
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
    // DEMO reads its own objects; SYSTEM the directory and the public link.
    const TConnID conn = schema == QLatin1String("DEMO") ? FFixture->ConnID : FSys;
    TOracleScriptGenerator gen;
    QString script;
    if (exportMode) {
        TScriptExportModeGuard guard(gen);
        script = gen.GenerateScript(conn, G(generator), type, object, schema);
    } else {
        script = gen.GenerateScript(conn, G(generator), type, object, schema);
    }
    const QByteArray actual = script.toUtf8();
    const QString path = TestDataPath(QStringLiteral("/golden/") + file);
    if (qEnvironmentVariableIntValue("BRENVO_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual);
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(actual, in.readAll());
}

void tst_ScriptCode::round_trip_data()
{
    QTest::addColumn<QList<int>>("objects"); // indexes into the table below, in creation order
    QTest::addColumn<QStringList>("drops");
    QTest::addColumn<bool>("asSystem");

    QTest::newRow("row trigger") << QList<int>{0} << QStringList{"drop trigger c_sales_trg"}
                                 << false;
    QTest::newRow("statement trigger, quoted name")
        << QList<int>{1} << QStringList{"drop trigger \"c_log_trg\""} << false;
    QTest::newRow("object type and body")
        << QList<int>{2} << QStringList{"drop type c_shape"} << false;
    QTest::newRow("object type") << QList<int>{3} << QStringList{"drop type c_point"} << false;
    QTest::newRow("collections") << QList<int>{4, 5, 6}
                                 << QStringList{"drop type c_names", "drop type c_nums",
                                                "drop type c_points"}
                                 << false;
    QTest::newRow("operators and index type")
        << QList<int>{7, 8, 9}
        << QStringList{"drop indextype c_text_it", "drop operator c_score",
                       "drop operator c_contains"}
        << false;
    QTest::newRow("dimension") << QList<int>{10} << QStringList{"drop dimension c_geo_dim"}
                               << false;
    QTest::newRow("library") << QList<int>{11} << QStringList{"drop library c_lib"} << false;
    QTest::newRow("outline") << QList<int>{12} << QStringList{"drop outline c_ol"} << false;
    QTest::newRow("directory") << QList<int>{13} << QStringList{"drop directory c_dir"} << true;
    QTest::newRow("links of DEMO")
        << QList<int>{14, 15, 16}
        << QStringList{"drop database link c_user_link", "drop database link c_cur_link",
                       "drop database link c_bare_link"}
        << false;
    QTest::newRow("public link") << QList<int>{17}
                                 << QStringList{"drop public database link c_pub_link"} << true;
}

namespace
{

const TObjectRef RoundTripObjects[] = {
    {G::TScriptTriggerGenerator, "TRIGGER", "DEMO", "C_SALES_TRG"},
    {G::TScriptTriggerGenerator, "TRIGGER", "DEMO", "c_log_trg"},
    {G::TScriptTypeGenerator, "TYPE", "DEMO", "C_SHAPE"},
    {G::TScriptTypeGenerator, "TYPE", "DEMO", "C_POINT"},
    {G::TScriptTypeGenerator, "TYPE", "DEMO", "C_NAMES"},
    {G::TScriptTypeGenerator, "TYPE", "DEMO", "C_NUMS"},
    {G::TScriptTypeGenerator, "TYPE", "DEMO", "C_POINTS"},
    {G::TScriptOperatorGenerator, "OPERATOR", "DEMO", "C_CONTAINS"},
    {G::TScriptOperatorGenerator, "OPERATOR", "DEMO", "C_SCORE"},
    {G::TScriptIndexTypeGenerator, "INDEXTYPE", "DEMO", "C_TEXT_IT"},
    {G::TScriptDimensionGenerator, "DIMENSION", "DEMO", "C_GEO_DIM"},
    {G::TScriptLibraryGenerator, "LIBRARY", "DEMO", "C_LIB"},
    {G::TScriptOutlineGenerator, "OUTLINE", "DEMO", "C_OL"},
    {G::TScriptDirectoryGenerator, "DIRECTORY", "SYS", "C_DIR"},
    {G::TScriptDBLinkGenerator, "DATABASE LINK", "DEMO", "C_USER_LINK"},
    {G::TScriptDBLinkGenerator, "DATABASE LINK", "DEMO", "C_CUR_LINK"},
    {G::TScriptDBLinkGenerator, "DATABASE LINK", "DEMO", "C_BARE_LINK"},
    {G::TScriptDBLinkGenerator, "DATABASE LINK", "PUBLIC", "C_PUB_LINK"},
};

} // namespace

void tst_ScriptCode::round_trip()
{
    QFETCH(QList<int>, objects);
    QFETCH(QStringList, drops);
    QFETCH(bool, asSystem);

    const TConnID conn = asSystem ? FSys : FFixture->ConnID;
    QStringList before;
    QString all;
    for (int i : objects) {
        before << Generate(conn, RoundTripObjects[i]);
        QVERIFY2(!before.last().isEmpty(), RoundTripObjects[i].Name);
        all += before.last();
    }
    for (const QString &drop : drops) {
        FFixture->Exec(drop, conn);
    }
    for (qsizetype k = 0; k < objects.size(); ++k) {
        QVERIFY(Generate(conn, RoundTripObjects[objects[k]]) != before[k]);
    }
    const TScriptRun run = RunScript(*FFixture, conn, all, QStringLiteral("tiger"));
    QVERIFY2(run.Ok, qPrintable(run.Errors.join(u'\n') + u'\n' + all));
    for (qsizetype k = 0; k < objects.size(); ++k) {
        QCOMPARE(Generate(conn, RoundTripObjects[objects[k]]), before[k]);
    }
}

void tst_ScriptCode::link_password_is_asked_once_and_masked_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "s3cretPw";
    QTest::newRow("with blanks and a quote") << "my pass'word";
}

void tst_ScriptCode::link_password_is_asked_once_and_masked()
{
    QFETCH(QString, password);

    TOracleScriptGenerator gen;
    QString script;
    for (const char *link : {"C_PW_A", "C_PW_B"}) {
        FFixture->Exec(QStringLiteral("create database link %1 connect to scott identified by "
                                      "tiger using 'remote'")
                           .arg(QLatin1String(link)));
        script += gen.GenerateScript(FFixture->ConnID, G::TScriptDBLinkGenerator,
                                     QStringLiteral("DATABASE LINK"), QLatin1String(link),
                                     QStringLiteral("DEMO"));
        FFixture->Exec(QStringLiteral("drop database link %1").arg(QLatin1String(link)));
    }
    QVERIFY(!script.contains(QLatin1String("SCOTT\r\n  IDENTIFIED BY SCOTT")));
    const TScriptRun run = RunScript(*FFixture, FFixture->ConnID, script, password);
    QVERIFY2(run.Ok, qPrintable(run.Errors.join(u'\n')));
    // One question for both links; both made.
    QCOMPARE(run.Asked, QStringList{QStringLiteral("_LINK_PASSWORD_")});
    QCOMPARE(FFixture->Value(QStringLiteral(
                 "select count(*) from user_db_links where db_link in ('C_PW_A', 'C_PW_B')")),
             QStringLiteral("2"));
    // The echo and the monitor saw the statements, never the password.
    QCOMPARE(run.Echo.size(), 2);
    QVERIFY(!run.Monitored.isEmpty());
    for (const QString &text : run.Echo + run.Monitored) {
        QVERIFY2(!text.contains(password), qPrintable(text));
    }
    QVERIFY2(run.Echo[0].contains(QLatin1String("CONNECT TO SCOTT")), qPrintable(run.Echo[0]));
    QVERIFY(run.Monitored.join(u'\n').contains(QLatin1String("C_PW_B")));
    for (const char *link : {"C_PW_A", "C_PW_B"}) {
        FFixture->Exec(QStringLiteral("drop database link %1").arg(QLatin1String(link)));
    }
}

// A user's script on a server that keeps no password hash asks for the password once when it
// runs; the executor's echo and the SQL monitor never show it.
void tst_ScriptCode::user_password_is_asked_once_and_masked()
{
    const QString password = QStringLiteral("Us3r pass'word");
    FFixture->Exec(QStringLiteral("create user c_pw_user identified by first_pw"), FSys);
    FFixture->Exec(QStringLiteral("grant create session to c_pw_user"), FSys);
    TOracleScriptGenerator gen;
    const QString script = gen.GenerateScript(FSys, G::TScriptUserGenerator, QString(),
                                              QStringLiteral("C_PW_USER"), QString());
    QVERIFY2(script.contains(QLatin1String("IDENTIFIED BY \"&&_PASSWORD_\"")), qPrintable(script));
    FFixture->Exec(QStringLiteral("drop user c_pw_user"), FSys);
    const TScriptRun run = RunScript(*FFixture, FSys, script, password);
    QVERIFY2(run.Ok, qPrintable(run.Errors.join(u'\n')));
    QCOMPARE(run.Asked, QStringList{QStringLiteral("_PASSWORD_")});
    QVERIFY(!run.Echo.isEmpty());
    QVERIFY(!run.Monitored.isEmpty());
    for (const QString &text : run.Echo + run.Monitored) {
        QVERIFY2(!text.contains(password), qPrintable(text));
    }
    QVERIFY(run.Monitored.join(u'\n').contains(QLatin1String("C_PW_USER")));
    // The typed password is the user's password now.
    QVERIFY(FFixture->Login(QStringLiteral("c_pw_user"), password) != NoConnection);
}

BRENVO_TEST(tst_ScriptCode)
#include "tst_ScriptCode.moc"
