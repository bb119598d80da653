#include "TestRegistry.h"

#include "../results/ResultsTestUtil.h"

#include "scripting/ScriptGenerator.h"

#include <QTest>

// The script generator against the embedded engine: a stored unit comes back line for line with
// "CREATE OR REPLACE " in front, the other kinds through DBMS_METADATA, and a clear error when
// there is nothing to give.
class tst_ScriptGenerator : public QObject
{
    Q_OBJECT
private slots:
    void stored_source_keeps_line_count_data();
    void stored_source_keeps_line_count();
    void other_kinds_come_from_metadata();
    void missing_objects_raise_clear_errors();
};

void tst_ScriptGenerator::stored_source_keeps_line_count_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("create");

    QTest::newRow("function") << int(TScriptGeneratorClass::TScriptFunctionGenerator)
                              << "FUNCTION" << "SG_TWICE"
                              << "CREATE FUNCTION sg_twice(p_n NUMBER)\n"
                                 "  RETURN NUMBER\n"
                                 "IS\n"
                                 "BEGIN\n"
                                 "  RETURN p_n * 2;\n"
                                 "END sg_twice;";
    QTest::newRow("procedure") << int(TScriptGeneratorClass::TScriptProcedureGenerator)
                               << "PROCEDURE" << "SG_NOTE"
                               << "CREATE OR REPLACE PROCEDURE sg_note(p_text VARCHAR2) IS\n"
                                  "  v_len PLS_INTEGER;\n"
                                  "BEGIN\n"
                                  "  v_len := length(p_text);\n"
                                  "  dbms_output.put_line(p_text || ' (' || v_len || ')');\n"
                                  "END;";
    QTest::newRow("package") << int(TScriptGeneratorClass::TScriptPackageGenerator) << "PACKAGE"
                             << "SG_PKG"
                             << "CREATE OR REPLACE PACKAGE sg_pkg IS\n"
                                "  g_count NUMBER := 0;\n"
                                "  FUNCTION next_value RETURN NUMBER;\n"
                                "END sg_pkg;";
    QTest::newRow("package body") << int(TScriptGeneratorClass::TScriptPackageBodyGenerator)
                                  << "PACKAGE BODY" << "SG_PKG"
                                  << "CREATE OR REPLACE PACKAGE BODY sg_pkg IS\n"
                                     "\n"
                                     "  FUNCTION next_value RETURN NUMBER IS\n"
                                     "  BEGIN\n"
                                     "    g_count := g_count + 1;\n"
                                     "    RETURN g_count;\n"
                                     "  END next_value;\n"
                                     "\n"
                                     "END sg_pkg;";
    QTest::newRow("type") << int(TScriptGeneratorClass::TScriptTypeGenerator) << "TYPE"
                          << "SG_POINT"
                          << "CREATE OR REPLACE TYPE sg_point AS OBJECT (\n"
                             "  x NUMBER,\n"
                             "  y NUMBER,\n"
                             "  MEMBER FUNCTION len RETURN NUMBER\n"
                             ");";
    QTest::newRow("type body") << int(TScriptGeneratorClass::TScriptTypeBodyGenerator)
                               << "TYPE BODY" << "SG_POINT"
                               << "CREATE OR REPLACE TYPE BODY sg_point AS\n"
                                  "  MEMBER FUNCTION len RETURN NUMBER IS\n"
                                  "  BEGIN\n"
                                  "    RETURN sqrt(x * x + y * y);\n"
                                  "  END;\n"
                                  "END;";
    QTest::newRow("trigger") << int(TScriptGeneratorClass::TScriptTriggerGenerator) << "TRIGGER"
                             << "SG_AUDIT_TRG"
                             << "CREATE OR REPLACE TRIGGER sg_audit_trg\n"
                                "  BEFORE INSERT ON sg_audit\n"
                                "  FOR EACH ROW\n"
                                "BEGIN\n"
                                "  :new.created := SYSDATE;\n"
                                "END;";
}

void tst_ScriptGenerator::stored_source_keeps_line_count()
{
    QFETCH(int, generator);
    QFETCH(QString, typeName);
    QFETCH(QString, name);
    QFETCH(QString, create);

    TResultsFixture db;
    TOracleScriptGenerator gen;
    db.Exec("CREATE TABLE sg_audit (id NUMBER, created DATE)");
    if (typeName.endsWith(QLatin1String(" BODY"))) {
        // A body needs its specification first.
        const bool package = typeName.startsWith(QLatin1String("PACKAGE"));
        db.Exec(package ? "CREATE OR REPLACE PACKAGE sg_pkg IS\n  g_count NUMBER := 0;\n"
                          "  FUNCTION next_value RETURN NUMBER;\nEND sg_pkg;"
                        : "CREATE OR REPLACE TYPE sg_point AS OBJECT (\n  x NUMBER,\n  y NUMBER,\n"
                          "  MEMBER FUNCTION len RETURN NUMBER\n);");
    }
    db.Exec(create);

    const int stored = db.Value(QStringLiteral("SELECT COUNT(*) FROM all_source WHERE owner = USER "
                                               "AND name = '%1' AND type = '%2'")
                                    .arg(name, typeName))
                           .toInt();
    QVERIFY(stored > 0);
    const QString script = gen.GenerateScript(db.ConnID, TScriptGeneratorClass(generator),
                                              typeName, name, QString());
    const QStringList lines = script.split(u'\n');
    QCOMPARE(lines.size(), stored);
    QVERIFY2(lines.first().startsWith(QLatin1String("CREATE OR REPLACE ")), qPrintable(lines.first()));
    QVERIFY(!lines.first().contains(QLatin1String("CREATE OR REPLACE CREATE")));
    // Line N of the script is line N of the stored unit.
    auto ds = db.Open(QStringLiteral("SELECT line, text FROM all_source WHERE owner = USER "
                                     "AND name = '%1' AND type = '%2' ORDER BY line")
                          .arg(name, typeName));
    for (; !ds->Eof(); ds->Next()) {
        const int line = ds->Fields(0).AsString().toInt();
        if (line > 1) {
            QCOMPARE(lines[line - 1], ds->Fields(1).AsString().remove(u'\n').remove(u'\r'));
        }
    }
    // The script compiles again to a valid unit.
    db.Exec(script);
    QCOMPARE(db.Value(QStringLiteral("SELECT status FROM user_objects WHERE object_name = '%1' "
                                     "AND object_type = '%2'")
                          .arg(name, typeName)),
             QStringLiteral("VALID"));
}

void tst_ScriptGenerator::other_kinds_come_from_metadata()
{
    TResultsFixture db;
    TOracleScriptGenerator gen;
    db.Exec("CREATE TABLE sg_dept (deptno NUMBER(2) PRIMARY KEY, dname VARCHAR2(14))");
    db.Exec("CREATE INDEX sg_dept_name_idx ON sg_dept (dname)");
    db.Exec("CREATE VIEW sg_dept_v AS SELECT deptno, dname FROM sg_dept");
    db.Exec("CREATE SEQUENCE sg_dept_seq START WITH 10");

    const struct {
        TScriptGeneratorClass Generator;
        const char *Type;
        const char *Name;
    } cases[] = {
        {TScriptGeneratorClass::TScriptTableGenerator, "TABLE", "SG_DEPT"},
        {TScriptGeneratorClass::TScriptIndexGenerator, "INDEX", "SG_DEPT_NAME_IDX"},
        {TScriptGeneratorClass::TScriptViewGenerator, "VIEW", "SG_DEPT_V"},
        {TScriptGeneratorClass::TScriptSequenceGenerator, "SEQUENCE", "SG_DEPT_SEQ"},
    };
    for (const auto &c : cases) {
        const QString ddl = gen.GenerateScript(db.ConnID, c.Generator, c.Type, c.Name, QString());
        QVERIFY2(ddl.contains(QLatin1String("CREATE"), Qt::CaseInsensitive), qPrintable(ddl));
        QVERIFY2(ddl.contains(QLatin1String(c.Name), Qt::CaseInsensitive), qPrintable(ddl));
    }
    // Without a type name the generator class gives it.
    QVERIFY(gen.GenerateScript(db.ConnID, TScriptGeneratorClass::TScriptTableGenerator, QString(),
                               "SG_DEPT", QString())
                .contains(QLatin1String("DNAME"), Qt::CaseInsensitive));
}

void tst_ScriptGenerator::missing_objects_raise_clear_errors()
{
    TResultsFixture db;
    TOracleScriptGenerator gen;
    const auto messageOf = [&](TScriptGeneratorClass generator, const QString &type,
                               const QString &name) {
        try {
            gen.GenerateScript(db.ConnID, generator, type, name, QString());
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    QString msg = messageOf(TScriptGeneratorClass::TScriptPackageBodyGenerator, "PACKAGE BODY",
                            "SG_NOWHERE");
    QVERIFY2(msg.contains(QLatin1String("SG_NOWHERE")) && msg.contains(QLatin1String("not found")),
             qPrintable(msg));
    msg = messageOf(TScriptGeneratorClass::TScriptTableGenerator, "TABLE", "SG_NO_TABLE");
    QVERIFY2(msg.contains(QLatin1String("SG_NO_TABLE")), qPrintable(msg));
    // A name that tries to reach other SQL stays a name.
    msg = messageOf(TScriptGeneratorClass::TScriptFunctionGenerator, "FUNCTION",
                    "X' OR '1'='1");
    QVERIFY2(msg.contains(QLatin1String("not found")), qPrintable(msg));
    // The null generator says that there is none.
    auto null = TScriptGeneratorSeam::CreateNull();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             null->GenerateScript(db.ConnID,
                                                  TScriptGeneratorClass::TScriptTableGenerator,
                                                  "TABLE", "SG_DEPT", QString()));
}

BRENVO_TEST(tst_ScriptGenerator)
#include "tst_ScriptGenerator.moc"
