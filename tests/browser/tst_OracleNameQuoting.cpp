#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "oracle/BrenvoDataset.h"
#include "oracle/QueryFactory.h"

#include <QTest>

class tst_OracleNameQuoting : public QObject
{
    Q_OBJECT
private slots:
    void names_are_quoted_only_when_needed_data();
    void names_are_quoted_only_when_needed();
    void a_name_with_a_double_quote_is_refused();
};

void tst_OracleNameQuoting::names_are_quoted_only_when_needed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "EMP"
                           << "EMP";
    QTest::newRow("dollar and digit") << "EMP$1"
                                      << "EMP$1";
    QTest::newRow("hash and underscore") << "NR#_2"
                                         << "NR#_2";
    QTest::newRow("mixed case") << "Emp"
                                << "\"Emp\"";
    QTest::newRow("lower case") << "emp"
                                << "\"emp\"";
    QTest::newRow("blank") << "MY TABLE"
                           << "\"MY TABLE\"";
    QTest::newRow("digit first") << "1ABC"
                                 << "\"1ABC\"";
    QTest::newRow("underscore first") << "_ABC"
                                      << "\"_ABC\"";
    QTest::newRow("reserved SELECT") << "SELECT"
                                     << "\"SELECT\"";
    QTest::newRow("reserved DATE") << "DATE"
                                   << "\"DATE\"";
    QTest::newRow("reserved LEVEL") << "LEVEL"
                                    << "\"LEVEL\"";
    QTest::newRow("keyword that is not reserved") << "NAME"
                                                  << "NAME";
    QTest::newRow("non-ASCII letter") << QStringLiteral("ÄRGER") << QStringLiteral("\"ÄRGER\"");
    QTest::newRow("point") << "A.B"
                           << "\"A.B\"";
}

void tst_OracleNameQuoting::names_are_quoted_only_when_needed()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(QuoteOracleNameIfNeeded(name), written);

    // The written form names the same table and column on the engine.
    TManagerTestDatabase db;
    auto manager = NewTestOracleManager();
    const TConnID id = manager->CreateConnection("demo", "demo", db.Path());
    // The account's sample tables would take some of the names.
    for (const char *table : {"project", "emp", "dept"}) {
        manager->ExecQuery(id, nullptr, QStringLiteral("drop table ") + QLatin1String(table));
    }
    manager->ExecQuery(id, nullptr,
                       QStringLiteral("create table %1 (%1 number)").arg(QuoteOracleName(name)));
    manager->ExecQuery(id, nullptr, QStringLiteral("insert into %1 (%1) values (42)").arg(written));
    std::unique_ptr<TBrenvoDataset> rows(
        manager->OpenQuery(id, nullptr, QStringLiteral("select t.%1 from demo.%1 t").arg(written)));
    QVERIFY(!rows->Eof());
    QCOMPARE(rows->FieldByName(name).AsString(), QStringLiteral("42"));
    rows.reset();
    manager.reset();
    SetQueryFactoryConnectionInfo(nullptr);
}

void tst_OracleNameQuoting::a_name_with_a_double_quote_is_refused()
{
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, QuoteOracleNameIfNeeded("A\"B"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, QuoteOracleNameIfNeeded(QString(QChar(0))));
}

BRENVO_TEST(tst_OracleNameQuoting)
#include "tst_OracleNameQuoting.moc"
