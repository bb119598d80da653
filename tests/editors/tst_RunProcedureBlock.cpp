#include "TestRegistry.h"

#include "editors/RunProcedureBlock.h"

#include <QTest>

// The block builder on its own: names, literals and output expressions.
class tst_RunProcedureBlock : public QObject
{
    Q_OBJECT
private slots:
    void value_literal_data();
    void value_literal();
    void argument_type_data();
    void argument_type();
    void variable_names_stay_distinct_within_the_limit_data();
    void variable_names_stay_distinct_within_the_limit();
};

void tst_RunProcedureBlock::value_literal_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("literal");
    QTest::newRow("varchar2") << "VARCHAR2(4000)"
                              << "it's"
                              << "'it''s'";
    QTest::newRow("char") << "CHAR"
                          << "x"
                          << "'x'";
    QTest::newRow("nchar") << "NCHAR(3)"
                           << "abc"
                           << "'abc'";
    QTest::newRow("nvarchar2") << "NVARCHAR2(4000)"
                               << "abc"
                               << "'abc'";
    QTest::newRow("clob") << "CLOB"
                          << "abc"
                          << "'abc'";
    QTest::newRow("nclob") << "NCLOB"
                           << "abc"
                           << "'abc'";
    QTest::newRow("long") << "LONG"
                          << "abc"
                          << "'abc'";
    QTest::newRow("special characters") << "VARCHAR2(4000)"
                                        << "a&b\n"
                                        << "'a' || nchr(38) || 'b' || nchr(10)";
    QTest::newRow("long raw as typed") << "LONG RAW"
                                       << "hextoraw('FF')"
                                       << "hextoraw('FF')";
    QTest::newRow("number as typed") << "NUMBER"
                                     << "17"
                                     << "17";
    QTest::newRow("date as typed") << "DATE"
                                   << "sysdate - 1"
                                   << "sysdate - 1";
    QTest::newRow("empty string is NULL") << "VARCHAR2(4000)"
                                          << ""
                                          << "NULL";
    QTest::newRow("empty number is NULL") << "NUMBER"
                                          << ""
                                          << "NULL";
}

void tst_RunProcedureBlock::value_literal()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, literal);
    QCOMPARE(RunProcedureValueLiteral(type, value), literal);
}

void tst_RunProcedureBlock::argument_type_data()
{
    QTest::addColumn<QStringList>("row"); // data-type text, owner, name, subname, link
    QTest::addColumn<QString>("type");
    QTest::newRow("number") << QStringList{"NUMBER(10,2)", "", "", "", ""} << "NUMBER(10,2)";
    QTest::newRow("varchar2 without length")
        << QStringList{"VARCHAR2", "", "", "", ""} << "VARCHAR2(4000)";
    QTest::newRow("nvarchar2 without length")
        << QStringList{"NVARCHAR2", "", "", "", ""} << "NVARCHAR2(4000)";
    QTest::newRow("varchar2 with length")
        << QStringList{"VARCHAR2(20)", "", "", "", ""} << "VARCHAR2(20)";
    QTest::newRow("pl/sql boolean") << QStringList{"PL/SQL BOOLEAN", "", "", "", ""} << "BOOLEAN";
    QTest::newRow("object type") << QStringList{"OBJECT", "DEMO", "T_POINT", "", ""}
                                 << "DEMO.T_POINT";
    QTest::newRow("package record over a link")
        << QStringList{"PL/SQL RECORD", "DEMO", "PKG", "R_LINE", "REMOTE"}
        << "DEMO.PKG.R_LINE@REMOTE";
}

void tst_RunProcedureBlock::argument_type()
{
    QFETCH(QStringList, row);
    QFETCH(QString, type);
    QCOMPARE(RunProcedureArgumentType(row[0], row[1], row[2], row[3], row[4]), type);
}

void tst_RunProcedureBlock::variable_names_stay_distinct_within_the_limit_data()
{
    QTest::addColumn<QStringList>("names"); // "" is a function's result
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("variables");
    const QString a29 = QString(29, QLatin1Char('A'));
    QTest::newRow("short names") << QStringList{"", "P_ORDER", "P_ID"} << 128
                                 << QStringList{"V_Result", "V_P_ORDER", "V_P_ID"};
    QTest::newRow("cut to the limit")
        << QStringList{a29 + "X"} << 30 << QStringList{"V_" + a29.left(28)};
    QTest::newRow("cut names repeat")
        << QStringList{a29 + "1", a29 + "2", a29 + "3"} << 30
        << QStringList{"V_" + a29.left(28), "V_" + a29.left(27) + "2", "V_" + a29.left(27) + "3"};
    QTest::newRow("argument called RESULT")
        << QStringList{"", "RESULT"} << 30 << QStringList{"V_Result", "V_RESULT2"};
    QTest::newRow("letter case does not make names distinct")
        << QStringList{"p", "P"} << 30 << QStringList{"V_p", "V_P2"};
}

void tst_RunProcedureBlock::variable_names_stay_distinct_within_the_limit()
{
    QFETCH(QStringList, names);
    QFETCH(int, limit);
    QFETCH(QStringList, variables);
    QList<TRunProcedureArgument> arguments;
    for (const QString &name : names) {
        TRunProcedureArgument a;
        a.IsResult = name.isEmpty();
        a.Name = a.IsResult ? QStringLiteral("Result") : name;
        a.InOut = a.IsResult ? QStringLiteral("OUT") : QStringLiteral("IN");
        arguments.append(a);
    }
    const QStringList result = RunProcedureVariableNames(arguments, limit);
    QCOMPARE(result, variables);
    for (const QString &v : result) {
        QVERIFY(v.size() <= limit);
    }
}

BRENVO_TEST(tst_RunProcedureBlock)
#include "tst_RunProcedureBlock.moc"
