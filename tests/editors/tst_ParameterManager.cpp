#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "dac/OraDriver.h"
#include "editors/ParameterManager.h"

#include <QDateTime>
#include <QTest>

Q_DECLARE_METATYPE(TParamType)

class tst_ParameterManager : public QObject
{
    Q_OBJECT
private slots:
    void text_to_value_and_back_data();
    void text_to_value_and_back();
    void ref_cursor_always_shows_its_name();
    void value_kinds_match_their_types_data();
    void value_kinds_match_their_types();
    void type_names_by_position_and_name();
    void registry_finds_ignoring_case_and_clears();
    void typed_values_reach_the_engine();
};

void tst_ParameterManager::text_to_value_and_back_data()
{
    QTest::addColumn<TParamType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("integer") << ptInteger << "12" << QVariant(qint64(12)) << "12";
    QTest::newRow("integer beyond 32 bits") << ptInteger << "5000000000"
                                            << QVariant(qint64(5000000000)) << "5000000000";
    QTest::newRow("negative integer") << ptInteger << " -7 " << QVariant(qint64(-7)) << "-7";
    QTest::newRow("integer from letters") << ptInteger << "abc" << QVariant() << "";
    QTest::newRow("long") << ptLong << "-9000000000" << QVariant(qint64(-9000000000)) << "-9000000000";
    QTest::newRow("float") << ptFloat << "2.5" << QVariant(2.5) << "2.5";
    QTest::newRow("float from letters") << ptFloat << "x" << QVariant() << "";
    QTest::newRow("string keeps blanks") << ptString << " a b " << QVariant(QString(" a b ")) << " a b ";
    QTest::newRow("wide string") << ptWideString << "\u00e9t\u00e9" << QVariant(QString("\u00e9t\u00e9"))
                                 << "\u00e9t\u00e9";
    QTest::newRow("date") << ptDate << "2024-03-01T13:05:09"
                          << QVariant(QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9))) << "";
    QTest::newRow("date from letters") << ptDate << "abc" << QVariant() << "";
    QTest::newRow("boolean true") << ptBoolean << "TRUE" << QVariant(true) << "TRUE";
    QTest::newRow("boolean false, any case") << ptBoolean << "false" << QVariant(false) << "FALSE";
    QTest::newRow("boolean from other text") << ptBoolean << "yes" << QVariant() << "";
    QTest::newRow("undefined") << ptUndefined << "12" << QVariant() << "";
}

void tst_ParameterManager::text_to_value_and_back()
{
    QFETCH(TParamType, type);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    TParameter p;
    p.Datatype = type;
    p.SetValueAsString(text);
    QCOMPARE(p.Value.isValid(), value.isValid());
    if (value.isValid()) {
        QCOMPARE(p.Value, value);
        QVERIFY(ParamValueMatchesType(p.Value, type));
        // Whatever the text form is, it reads back as the same value.
        const QString again = p.ValueAsString();
        if (!shown.isEmpty()) {
            QCOMPARE(again, shown);
        }
        QCOMPARE(ParamTextToValue(type, again), value);
    } else {
        QCOMPARE(p.ValueAsString(), QString());
    }
}

void tst_ParameterManager::ref_cursor_always_shows_its_name()
{
    TParameter p;
    p.Datatype = ptRefCursor;
    QCOMPARE(p.ValueAsString(), QStringLiteral("Ref cursor"));
    p.SetValueAsString(QStringLiteral("anything"));
    QCOMPARE(p.Value, QVariant(QString()));
    QCOMPARE(p.ValueAsString(), QStringLiteral("Ref cursor"));
}

void tst_ParameterManager::value_kinds_match_their_types_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<TParamType>("type");
    QTest::addColumn<bool>("matches");
    QTest::newRow("null matches anything") << QVariant() << ptRefCursor << true;
    QTest::newRow("int is integer") << QVariant(int(3)) << ptInteger << true;
    QTest::newRow("uint64 is integer") << QVariant(quint64(3)) << ptInteger << true;
    QTest::newRow("int64 is long") << QVariant(qint64(3)) << ptLong << true;
    QTest::newRow("string is no long") << QVariant(QString("3")) << ptLong << false;
    QTest::newRow("double is float") << QVariant(1.5) << ptFloat << true;
    QTest::newRow("int is no float") << QVariant(1) << ptFloat << false;
    QTest::newRow("string is wide string") << QVariant(QString("x")) << ptWideString << true;
    QTest::newRow("date time is date") << QVariant(QDateTime::currentDateTime()) << ptDate << true;
    QTest::newRow("bool is boolean") << QVariant(true) << ptBoolean << true;
    QTest::newRow("string is no boolean") << QVariant(QString("TRUE")) << ptBoolean << false;
    QTest::newRow("nothing is undefined") << QVariant(1) << ptUndefined << false;
}

void tst_ParameterManager::value_kinds_match_their_types()
{
    QFETCH(QVariant, value);
    QFETCH(TParamType, type);
    QFETCH(bool, matches);
    QCOMPARE(ParamValueMatchesType(value, type), matches);
}

void tst_ParameterManager::type_names_by_position_and_name()
{
    QCOMPARE(ParamTypeNames().size(), 9);
    QCOMPARE(ParamTypeNames().at(ptWideString), QStringLiteral("WideString"));
    QCOMPARE(ParamTypeNames().at(ptRefCursor), QStringLiteral("Ref cursor"));
    QCOMPARE(ParamTypeFromName(QStringLiteral("Integer")), ptInteger);
    QCOMPARE(ParamTypeFromName(QStringLiteral("integer")), ptInteger);
    QCOMPARE(ParamTypeFromName(QStringLiteral("ref CURSOR")), ptRefCursor);
    QCOMPARE(ParamTypeFromName(QStringLiteral("Number")), ptUndefined);
}

void tst_ParameterManager::registry_finds_ignoring_case_and_clears()
{
    TParameterManager registry;
    TParameter *p = registry.AddParameter();
    QCOMPARE(p->Datatype, ptUndefined);
    QVERIFY(!p->Value.isValid());
    QCOMPARE(p->ValueAsString(), QString());
    p->Name = QStringLiteral("EMPNO");
    p->SetDataset(std::make_unique<TParameterDataset>());
    QCOMPARE(registry.FindParameter(QStringLiteral("empno")), p);
    QCOMPARE(registry.FindParameter(QStringLiteral("ename")), nullptr);
    registry.Clear();
    QCOMPARE(registry.ParamCount(), 0);
    QCOMPARE(registry.FindParameter(QStringLiteral("EMPNO")), nullptr);

    // The main window makes the registry through its seam.
    RegisterParameterManager();
    const std::unique_ptr<TParameterRegistrySeam> made = TSeam<TParameterRegistrySeam>::Create();
    TSeam<TParameterRegistrySeam>::SetFactory({});
    QVERIFY(dynamic_cast<TParameterManager *>(made.get()) != nullptr);
}

void tst_ParameterManager::typed_values_reach_the_engine()
{
    TManagerTestDatabase db;
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    TParameterManager registry;
    ParameterManager = &registry;
    struct TRestore {
        ~TRestore() { ParameterManager = nullptr; }
    } restore;
    const TConnID id =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), db.Path());

    // Values as the Parameters dialog writes them: text through the type's rule.
    auto add = [&registry](const QString &name, TParamType type, const QString &text) {
        TParameter *p = registry.AddParameter();
        p->Name = name;
        p->Datatype = type;
        p->SetValueAsString(text);
        return p;
    };
    add(QStringLiteral("I"), ptInteger, QStringLiteral("5000000000"));
    add(QStringLiteral("F"), ptFloat, QStringLiteral("2.5"));
    add(QStringLiteral("S"), ptString, QStringLiteral("abc"));
    add(QStringLiteral("L"), ptLong, QStringLiteral("-12"));
    add(QStringLiteral("D"), ptDate, QStringLiteral("2024-03-01T13:05:00"));
    add(QStringLiteral("SMALL"), ptInteger, QStringLiteral("7"));
    std::unique_ptr<TBrenvoDataset> ds(manager.OpenQuery(
        id, nullptr,
        QStringLiteral("select :i + 1 i, :f * 2 f, :s s, :l l, :d d, :small + 1 small from dual")));
    QCOMPARE(ds->FieldByName(QStringLiteral("I")).AsLargeInt(), qint64(5000000001));
    QCOMPARE(ds->FieldByName(QStringLiteral("F")).AsString(), QStringLiteral("5"));
    QCOMPARE(ds->FieldByName(QStringLiteral("S")).AsString(), QStringLiteral("abc"));
    QCOMPARE(ds->FieldByName(QStringLiteral("L")).AsLargeInt(), qint64(-12));
    const QDateTime d = ds->FieldByName(QStringLiteral("D")).AsDateTime();
    QCOMPARE(d.date(), QDate(2024, 3, 1));
    QCOMPARE(d.time(), QTime(13, 5));
    QCOMPARE(ds->FieldByName(QStringLiteral("SMALL")).AsInteger(), 8);

    // OUT values come back into the registry and show as text again.
    TParameter *r = add(QStringLiteral("R"), ptInteger, QString());
    manager.ExecQuery(id, nullptr, QStringLiteral("begin :r := :small * 6; end;"), true);
    QCOMPARE(r->ValueAsString(), QStringLiteral("42"));
    manager.EndAllConnections();
}

BRENVO_TEST(tst_ParameterManager)
#include "tst_ParameterManager.moc"
