#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;

Q_DECLARE_METATYPE(engine::TOraType)

// Values a client binds into anonymous blocks and reads back: scalars of every type the
// client's bind registry uses, index-by tables of strings and ref cursors.
class tst_PlsqlBinds : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TSession> FSession;

private slots:
    void init() { FSession = enginetest::DemoSession(TDatabase::OpenMemory()); }
    void cleanup() { FSession.reset(); }

    void scalarInOut_data()
    {
        QTest::addColumn<TOraType>("type");
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("out");
        const QString longText(5000, QLatin1Char('L'));
        const QDateTime day(QDate(2024, 2, 28), QTime(23, 30, 5));
        QTest::newRow("integer") << TOraType::Integer() << QVariant(41) << ":v + 1"
                                 << QVariant(42LL);
        QTest::newRow("64-bit integer") << TOraType::Integer() << QVariant(9000000000000000000LL)
                                        << ":v - 1" << QVariant(8999999999999999999LL);
        QTest::newRow("float") << TOraType::Float() << QVariant(1.25) << ":v * 2" << QVariant(2.5);
        QTest::newRow("string") << TOraType::Varchar2(100) << QVariant(QStringLiteral("abc"))
                                << ":v || 'd'" << QVariant(QStringLiteral("abcd"));
        QTest::newRow("wide string") << TOraType::NVarchar2(100) << QVariant(QStringLiteral("Ä€語"))
                                     << ":v || 'ü'" << QVariant(QStringLiteral("Ä€語ü"));
        QTest::newRow("long string") << TOraType::Simple(TOraTypeCode::otLong) << QVariant(longText)
                                     << ":v || 'x'" << QVariant(longText + QLatin1Char('x'));
        QTest::newRow("date-time") << TOraType::Simple(TOraTypeCode::otDate) << QVariant(day)
                                   << ":v + 1" << QVariant(day.addDays(1));
        QTest::newRow("boolean") << TOraType::Simple(TOraTypeCode::otBoolean) << QVariant(true)
                                 << "not :v" << QVariant(false);
        QTest::newRow("null in") << TOraType::Integer() << QVariant() << "nvl(:v, 7)"
                                 << QVariant(7LL);
        QTest::newRow("null out") << TOraType::Varchar2(10) << QVariant(QStringLiteral("x"))
                                  << "null" << QVariant();
        QTest::newRow("number into a string bind")
            << TOraType::Varchar2(10) << QVariant(QStringLiteral("4")) << ":v * 10"
            << QVariant(QStringLiteral("40"));
        QTest::newRow("text into a number bind")
            << TOraType::Number() << QVariant(QStringLiteral("2.5")) << ":v + 1" << QVariant(3.5);
    }
    void scalarInOut()
    {
        QFETCH(TOraType, type);
        QFETCH(QVariant, in);
        QFETCH(QString, expression);
        QFETCH(QVariant, out);
        auto stmt = FSession->Prepare(QStringLiteral("begin :v := %1; end;").arg(expression));
        TBindValue b;
        b.Type = type;
        b.Value = in;
        b.IsOut = true;
        stmt->Bind(QStringLiteral("V"), b);
        try {
            stmt->Execute();
        } catch (const EEngineError &e) {
            QFAIL(qPrintable(e.Message()));
        }
        const QVariant got = stmt->BindValue(QStringLiteral("V")).Value;
        QCOMPARE(got.isNull(), out.isNull());
        if (!out.isNull()) {
            QCOMPARE(got.typeId(), out.typeId());
            QCOMPARE(got, out);
        }
    }

    // A PL/SQL table of 50 strings goes in, the block changes it, the client reads what it left.
    void stringTableInAndOut()
    {
        auto stmt = FSession->Prepare(QStringLiteral(
            "declare\n"
            "  type lines_t is table of varchar2(100) index by binary_integer;\n"
            "  procedure shout(lines in out lines_t, n out pls_integer) is\n"
            "  begin\n"
            "    for i in 1 .. lines.count loop lines(i) := upper(lines(i)); end loop;\n"
            "    n := lines.count;\n"
            "  end;\n"
            "begin\n"
            "  shout(:lines, :n);\n"
            "  :lines(:n + 1) := 'extra';\n"
            "end;"));
        TBindValue lines;
        lines.IsArray = true;
        lines.Type = TOraType::Varchar2(100);
        for (int i = 1; i <= 50; ++i) {
            lines.Elements << QStringLiteral("line %1").arg(i);
        }
        stmt->Bind(QStringLiteral("LINES"), lines);
        stmt->Bind(QStringLiteral("N"), QVariant());
        stmt->Execute();
        QCOMPARE(stmt->BindValue(QStringLiteral("N")).Value.toLongLong(), 50LL);
        const TBindValue out = stmt->BindValue(QStringLiteral("LINES"));
        QVERIFY(out.IsArray);
        QCOMPARE(out.Elements.size(), 51);
        QCOMPARE(out.Elements.at(0).toString(), QStringLiteral("LINE 1"));
        QCOMPARE(out.Elements.at(49).toString(), QStringLiteral("LINE 50"));
        QCOMPARE(out.Elements.at(50).toString(), QStringLiteral("extra"));
    }

    // A table the block reads element by element, and an element that is not there.
    void stringTableElements()
    {
        auto stmt =
            FSession->Prepare(QStringLiteral("begin :s := :t(2) || :t.count; :e := :t(9); end;"));
        TBindValue t;
        t.IsArray = true;
        t.Elements = {QStringLiteral("a"), QStringLiteral("b")};
        stmt->Bind(QStringLiteral("T"), t);
        stmt->Bind(QStringLiteral("S"), QVariant());
        stmt->Bind(QStringLiteral("E"), QVariant());
        try {
            stmt->Execute();
            QFAIL("reading a missing element must fail");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 1403);
        }
    }

    // A ref cursor the block opens comes back as a statement the client fetches from.
    void refCursorOut()
    {
        FSession->Execute(QStringLiteral("create table pb_t (id number, name varchar2(10))"));
        FSession->Execute(QStringLiteral("insert into pb_t values (1, 'one')"));
        FSession->Execute(QStringLiteral("insert into pb_t values (2, 'two')"));
        FSession->Execute(QStringLiteral("insert into pb_t values (3, 'three')"));
        auto stmt = FSession->Prepare(
            QStringLiteral("declare\n"
                           "  procedure get(p_min number, p_rows out sys_refcursor) is\n"
                           "  begin open p_rows for select id, name from pb_t where id >= p_min "
                           "order by id; end;\n"
                           "begin\n"
                           "  open :c for select name from pb_t order by id desc;\n"
                           "  get(2, :d);\n"
                           "end;"));
        TBindValue c;
        c.Type.Code = TOraTypeCode::otRefCursor;
        stmt->Bind(QStringLiteral("C"), c);
        stmt->Bind(QStringLiteral("D"), c);
        stmt->Execute();
        std::shared_ptr<TStatement> cursor = stmt->BindValue(QStringLiteral("C")).Cursor;
        QVERIFY(cursor);
        QCOMPARE(int(cursor->Columns().size()), 1);
        QCOMPARE(cursor->Columns().at(0).Name, QStringLiteral("NAME"));
        QStringList names;
        while (cursor->Next()) {
            names << cursor->Value(0).toString();
        }
        QCOMPARE(names, (QStringList{"three", "two", "one"}));
        std::shared_ptr<TStatement> d = stmt->BindValue(QStringLiteral("D")).Cursor;
        QVERIFY(d);
        QStringList rows;
        while (d->Next()) {
            rows << QStringLiteral("%1=%2")
                        .arg(d->Value(0).toLongLong())
                        .arg(d->Value(1).toString());
        }
        QCOMPARE(rows, (QStringList{"2=two", "3=three"}));
    }

    // A ref cursor the block closed, or never opened, comes back null.
    void refCursorClosed()
    {
        auto stmt = FSession->Prepare(
            QStringLiteral("begin open :c for select 1 from dual; close :c; end;"));
        TBindValue c;
        c.Type.Code = TOraTypeCode::otRefCursor;
        stmt->Bind(QStringLiteral("C"), c);
        stmt->Execute();
        QVERIFY(!stmt->BindValue(QStringLiteral("C")).Cursor);
    }
};

BRENVO_TEST(tst_PlsqlBinds)
#include "tst_PlsqlBinds.moc"
