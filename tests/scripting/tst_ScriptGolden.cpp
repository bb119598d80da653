#include "TestRegistry.h"

#include "ScriptFixture.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

// The generated DDL of the fixture schema, byte for byte (CR LF between lines, lone carriage
// returns inside the clauses), under each source setting, both letter cases and both modes; and
// the round trip: the DDL run into an empty schema gives the same DDL there.
//
// BRENVO_UPDATE_GOLDEN=1 writes the expected files anew instead of comparing.
class tst_ScriptGolden : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void golden_texts_data();
    void golden_texts();
    void round_trip_data();
    void round_trip();

private:
    std::unique_ptr<TScriptFixture> FFixture;
    TConnID FTarget = NoConnection;
    QStringList FTargetErrors;
};

namespace
{

using G = TScriptGeneratorClass;

QString GoldenPath(const QString &File)
{
    return TestDataPath(QStringLiteral("/golden/") + File);
}

// The round trip's objects in the order their scripts run.
struct TRoundTripObject {
    G Generator;
    const char *Type;
    const char *Name;
    const char *EngineGap; // why the embedded engine cannot take the generated DDL yet
};

const TRoundTripObject RoundTripObjects[] = {
    {G::TScriptTableGenerator, "TABLE", "G_GTT_TX", nullptr},
    {G::TScriptTableGenerator, "TABLE", "G_GTT_SESS", nullptr},
    {G::TScriptTableGenerator, "TABLE", "G_DOCS", nullptr},
    {G::TScriptTableGenerator, "TABLE", "G_DEPT", nullptr},
    {G::TScriptTableGenerator, "TABLE", "G_EMP", nullptr},
    {G::TScriptTableGenerator, "TABLE", "g_lower", nullptr},
    {G::TScriptTableGenerator, "TABLE", "SYS$X", nullptr},
    {G::TScriptIndexGenerator, "INDEX", "G_EMP_UPPER_IX", nullptr},
    {G::TScriptIndexGenerator, "INDEX", "G_EMP_DEPT_BIX", nullptr},
    {G::TScriptIndexGenerator, "INDEX", "G_EMP_NAME_UIX", nullptr},
    {G::TScriptIndexGenerator, "INDEX", "G_ODEPT_IX", nullptr},
    {G::TScriptIndexGenerator, "INDEX", "g_lower_ix", nullptr},
    {G::TScriptViewGenerator, "VIEW", "G_EMP_V", nullptr},
    {G::TScriptViewGenerator, "VIEW", "G_EMP_BLANK_V", nullptr},
    {G::TScriptFunctionGenerator, "FUNCTION", "G_TWICE", nullptr},
    {G::TScriptProcedureGenerator, "PROCEDURE", "G_NOTE", nullptr},
    {G::TScriptPackageGenerator, "PACKAGE", "G_PKG", nullptr},
    {G::TScriptPackageBodyGenerator, "PACKAGE BODY", "G_PKG", nullptr},
    // Constraints come with their tables; their own scripts are compared.
    {G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_PK", nullptr},
    {G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_UK", nullptr},
    {G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_SAL_CK", nullptr},
    {G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_DEPT_FK", nullptr},
    {G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_ODEPT_FK", nullptr},
    {G::TScriptConstraintGenerator, "CONSTRAINT", "g_lower_ck", nullptr},
};

// A stored unit's script is run with a "/" after it.
bool IsStoredUnit(G Generator)
{
    return Generator == G::TScriptFunctionGenerator || Generator == G::TScriptProcedureGenerator ||
           Generator == G::TScriptPackageGenerator || Generator == G::TScriptPackageBodyGenerator;
}

} // namespace

void tst_ScriptGolden::initTestCase()
{
    FFixture = std::make_unique<TScriptFixture>();
    FFixture->Build(QStringLiteral("g_rt"));
}

void tst_ScriptGolden::cleanupTestCase()
{
    FFixture.reset();
}

void tst_ScriptGolden::golden_texts_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("settings"); // source switches that are on
    QTest::addColumn<bool>("exportMode");
    QTest::addColumn<bool>("lower"); // keywords and type names in lower case
    QTest::addColumn<QString>("file");

    const auto row = [](const char *Name, G Generator, const char *Type, const char *Object,
                        const char *Settings, bool Export, bool Lower, const char *File) {
        QTest::newRow(Name) << int(Generator) << QString::fromLatin1(Type)
                            << QString::fromLatin1(Object) << QString::fromLatin1(Settings)
                            << Export << Lower << QString::fromLatin1(File);
    };
    // Tables
    row("table, default", G::TScriptTableGenerator, "TABLE", "G_EMP", "", false, false,
        "table_emp.sql");
    row("table, lower case", G::TScriptTableGenerator, "TABLE", "G_EMP", "", false, true,
        "table_emp_lower.sql");
    row("table, export mode", G::TScriptTableGenerator, "TABLE", "G_EMP", "", true, false,
        "table_emp_export.sql");
    row("table, StorageOnTables", G::TScriptTableGenerator, "TABLE", "G_EMP", "StorageOnTables",
        false, false, "table_emp_storage.sql");
    row("table, StorageOnIndexes", G::TScriptTableGenerator, "TABLE", "G_EMP", "StorageOnIndexes",
        false, false, "table_emp_index_storage.sql");
    row("table, PreserveJobNos", G::TScriptTableGenerator, "TABLE", "G_EMP", "PreserveJobNos",
        false, false, "table_emp.sql");
    row("table, ColumnsInView", G::TScriptTableGenerator, "TABLE", "G_EMP", "ColumnsInView", false,
        false, "table_emp.sql");
    row("table, UseDbmsMetaData", G::TScriptTableGenerator, "TABLE", "G_EMP", "UseDbmsMetaData",
        false, false, "table_emp_metadata.sql");
    row("table with storage, both storage switches, export", G::TScriptTableGenerator, "TABLE",
        "G_DEPT", "StorageOnTables,StorageOnIndexes", true, false, "table_dept_storage_export.sql");
    row("temporary, transaction", G::TScriptTableGenerator, "TABLE", "G_GTT_TX", "StorageOnTables",
        false, false, "table_gtt_tx.sql");
    row("temporary, session", G::TScriptTableGenerator, "TABLE", "G_GTT_SESS", "", false, true,
        "table_gtt_sess_lower.sql");
    row("LOB segments", G::TScriptTableGenerator, "TABLE", "G_DOCS", "", false, false,
        "table_docs.sql");
    row("names that need quotes", G::TScriptTableGenerator, "TABLE", "g_lower", "", false, true,
        "table_lower_names.sql");
    row("name holding $", G::TScriptTableGenerator, "TABLE", "SYS$X", "", false, false,
        "table_sys_x.sql");
    // Views
    row("view with check option", G::TScriptViewGenerator, "VIEW", "G_EMP_V", "", false, false,
        "view_emp_v.sql");
    row("view, ColumnsInView", G::TScriptViewGenerator, "VIEW", "G_EMP_BLANK_V", "ColumnsInView",
        false, false, "view_blank_columns.sql");
    row("view, ForceCreateViews, lower", G::TScriptViewGenerator, "VIEW", "G_EMP_BLANK_V",
        "ForceCreateViews,ColumnsInView", false, true, "view_blank_force_lower.sql");
    row("view, export mode", G::TScriptViewGenerator, "VIEW", "G_EMP_BLANK_V", "", true, false,
        "view_blank_export.sql");
    // Indexes
    row("function-based index", G::TScriptIndexGenerator, "INDEX", "G_EMP_UPPER_IX", "", false,
        false, "index_upper.sql");
    row("index, StorageOnIndexes", G::TScriptIndexGenerator, "INDEX", "G_EMP_UPPER_IX",
        "StorageOnIndexes", false, false, "index_upper_storage.sql");
    row("index, export mode", G::TScriptIndexGenerator, "INDEX", "G_EMP_UPPER_IX", "", true, false,
        "index_upper_export.sql");
    row("bitmap index", G::TScriptIndexGenerator, "INDEX", "G_EMP_DEPT_BIX", "", false, false,
        "index_bitmap.sql");
    row("unique index, lower", G::TScriptIndexGenerator, "INDEX", "G_EMP_NAME_UIX", "", false, true,
        "index_unique_lower.sql");
    row("index on another schema's table", G::TScriptIndexGenerator, "INDEX", "G_ODEPT_IX", "",
        false, false, "index_other_schema.sql");
    row("index with quoted names", G::TScriptIndexGenerator, "INDEX", "g_lower_ix", "", false,
        false, "index_lower_names.sql");
    row("unknown index", G::TScriptIndexGenerator, "INDEX", "G_NO_SUCH_IX", "", false, false,
        "index_unknown.sql");
    // Constraints
    row("primary key, deferrable", G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_PK", "",
        false, false, "cons_emp_pk.sql");
    row("unique, disabled, rely", G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_UK", "",
        false, true, "cons_emp_uk_lower.sql");
    row("check, novalidate", G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_SAL_CK", "", false,
        false, "cons_emp_sal_ck.sql");
    row("foreign key, cascade", G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_DEPT_FK", "",
        false, false, "cons_emp_dept_fk.sql");
    row("foreign key, two columns, set null", G::TScriptConstraintGenerator, "CONSTRAINT",
        "G_EMP_MGR_FK", "", false, false, "cons_emp_mgr_fk.sql");
    row("foreign key to another schema", G::TScriptConstraintGenerator, "CONSTRAINT",
        "G_EMP_ODEPT_FK", "", false, false, "cons_emp_odept_fk.sql");
    row("check with quoted names", G::TScriptConstraintGenerator, "CONSTRAINT", "g_lower_ck", "",
        false, false, "cons_lower_ck.sql");
    row("view check option", G::TScriptConstraintGenerator, "CONSTRAINT", "G_EMP_V_CK", "", false,
        false, "empty.sql");
    // Stored source
    row("function", G::TScriptFunctionGenerator, "FUNCTION", "G_TWICE", "", false, false,
        "source_function.sql");
    row("package, lower, export", G::TScriptPackageGenerator, "PACKAGE", "G_PKG", "", true, true,
        "source_package_lower.sql");
    row("package body", G::TScriptPackageBodyGenerator, "PACKAGE BODY", "G_PKG", "", false, false,
        "source_package_body.sql");
    row("package, UseDbmsMetaData", G::TScriptPackageGenerator, "PACKAGE", "G_PKG",
        "UseDbmsMetaData", false, false, "source_package_metadata.sql");
}

void tst_ScriptGolden::golden_texts()
{
    QFETCH(int, generator);
    QFETCH(QString, type);
    QFETCH(QString, object);
    QFETCH(QString, settings);
    QFETCH(bool, exportMode);
    QFETCH(bool, lower);
    QFETCH(QString, file);

    TSourceConfig &source = FFixture->Source();
    source.ColumnsInView = settings.contains(QLatin1String("ColumnsInView"));
    source.ForceCreateViews = settings.contains(QLatin1String("ForceCreateViews"));
    source.PreserveJobNos = settings.contains(QLatin1String("PreserveJobNos"));
    source.StorageOnIndexes = settings.contains(QLatin1String("StorageOnIndexes"));
    source.StorageOnTables = settings.contains(QLatin1String("StorageOnTables"));
    source.UseDbmsMetaData = settings.contains(QLatin1String("UseDbmsMetaData"));
    const auto restore = qScopeGuard([&] {
        source.ColumnsInView = false;
        source.ForceCreateViews = false;
        source.PreserveJobNos = true;
        source.StorageOnIndexes = false;
        source.StorageOnTables = false;
        source.UseDbmsMetaData = false;
        TScriptFixture::SetCase(ccUpper, ccUpper);
    });
    TScriptFixture::SetCase(lower ? ccLower : ccUpper, lower ? ccLower : ccUpper);

    TOracleScriptGenerator gen;
    // The tablespace list of export mode: USERS is &_TABLESPACE_0_.
    gen.SetTablespaces({QStringLiteral("USERS"), QStringLiteral("DATA")});
    QString script;
    if (exportMode) {
        TScriptExportModeGuard guard(gen);
        script = gen.GenerateScript(FFixture->ConnID, G(generator), type, object,
                                    QStringLiteral("DEMO"));
    } else {
        script = gen.GenerateScript(FFixture->ConnID, G(generator), type, object,
                                    QStringLiteral("DEMO"));
    }
    QVERIFY(gen.SchemaBrowser());
    const QByteArray actual = script.toUtf8();
    const QString path = GoldenPath(file);
    if (qEnvironmentVariableIntValue("BRENVO_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual);
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray expected = in.readAll();
    QCOMPARE(actual, expected);
}

void tst_ScriptGolden::round_trip_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("engineGap");
    for (const TRoundTripObject &o : RoundTripObjects) {
        QTest::newRow((QLatin1String(o.Type) + u' ' + QLatin1String(o.Name)).toUtf8().constData())
            << int(o.Generator) << QString::fromLatin1(o.Type) << QString::fromLatin1(o.Name)
            << QString::fromLatin1(o.EngineGap ? o.EngineGap : "");
    }
}

void tst_ScriptGolden::round_trip()
{
    QFETCH(int, generator);
    QFETCH(QString, type);
    QFETCH(QString, object);
    QFETCH(QString, engineGap);

    TOracleScriptGenerator gen;
    if (FTarget == NoConnection) {
        // Every script of the fixture, in order, into the empty schema G_RT.
        FTarget = FFixture->Login(QStringLiteral("g_rt"));
        QString all;
        for (const TRoundTripObject &o : RoundTripObjects) {
            if (o.Generator == G::TScriptConstraintGenerator) {
                continue;
            }
            all += gen.GenerateScript(FFixture->ConnID, o.Generator, QLatin1String(o.Type),
                                      QLatin1String(o.Name), QStringLiteral("DEMO"));
            if (IsStoredUnit(o.Generator)) {
                all += QStringLiteral("/\r\n");
            }
        }
        FFixture->RunScript(all, FTarget, &FTargetErrors);
    }
    const QString original =
        gen.GenerateScript(FFixture->ConnID, G(generator), type, object, QStringLiteral("DEMO"));
    const QString copy =
        gen.GenerateScript(FTarget, G(generator), type, object, QStringLiteral("G_RT"));
    QVERIFY(!original.isEmpty());
    if (!engineGap.isEmpty()) {
        QEXPECT_FAIL("", qPrintable(engineGap), Continue);
    }
    QCOMPARE(copy, original);
}

BRENVO_TEST(tst_ScriptGolden)
#include "tst_ScriptGolden.moc"
