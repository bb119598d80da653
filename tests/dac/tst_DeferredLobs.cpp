#include "TestRegistry.h"

#include "EmbeddedTestUtil.h"

#include "dac/OraDriver.h"
#include "dac/OraError.h"
#include "dac/OraQuery.h"

#include <QTest>

namespace {

// Row 1 holds values in every LOB kind, row 2 NULLs, row 3 empty LOBs.
void DeferredLobFixture(TOraSession &session)
{
    session.ExecSQL("create table lob_t (id number(9) primary key, name varchar2(10), c clob, "
                    "n nclob, b blob, x xmltype)");
    session.ExecSQL(QString::fromUtf8(
        "insert into lob_t values (1, 'one', to_clob(rpad('K\u00f6ln ', 5000, 'x')), "
        "to_nclob('\u0436\u0438\u0437\u043d\u044c'), hextoraw('DEADBEEF00FF'), "
        "xmltype('<a><b>1</b></a>'))"));
    session.ExecSQL("insert into lob_t (id, name) values (2, 'two')");
    session.ExecSQL("insert into lob_t values (3, 'three', empty_clob(), empty_clob(), "
                    "empty_blob(), null)");
    session.Commit();
}

void OpenLobs(TOraQuery &query, TOraSession &session, bool deferred, bool cache,
              const QString &sql = QStringLiteral("select * from lob_t order by id"))
{
    query.SetSession(&session);
    query.SetSQLText(sql);
    query.Options().DeferredLobRead = deferred;
    query.Options().CacheLobs = cache;
    query.SetFetchAll(true);
    query.Open();
}

} // namespace

class tst_DeferredLobs : public QObject {
    Q_OBJECT
private slots:
    void values_read_on_demand_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        const QString clob = QString::fromUtf8("K\u00f6ln ") + QString(4995, u'x');
        QTest::newRow("clob") << 1 << "C" << QVariant(clob);
        QTest::newRow("nclob") << 1 << "N" << QVariant(QString::fromUtf8("\u0436\u0438\u0437\u043d\u044c"));
        QTest::newRow("blob") << 1 << "B" << QVariant(QByteArray::fromHex("DEADBEEF00FF"));
        QTest::newRow("xmltype") << 1 << "X" << QVariant(QStringLiteral("<a><b>1</b></a>"));
        QTest::newRow("null clob") << 2 << "C" << QVariant();
        QTest::newRow("null blob") << 2 << "B" << QVariant();
        QTest::newRow("null xmltype") << 2 << "X" << QVariant();
        QTest::newRow("empty clob") << 3 << "C" << QVariant(QString());
        QTest::newRow("empty blob") << 3 << "B" << QVariant(QByteArray());
    }

    void values_read_on_demand()
    {
        QFETCH(int, id);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        DeferredLobFixture(*session);
        TOraQuery query;
        const qint64 before = TOraLobStats::Reads();
        OpenLobs(query, *session, true, false);
        QCOMPARE(TOraLobStats::Reads() - before, qint64(0));  // the fetch read no LOB
        query.SetRecNo(id);
        TOraField &field = query.FieldByName(column);
        const bool stored = expected.isValid() && !(expected.typeId() == QMetaType::QString ? expected.toString().isEmpty()
                                                                                      : expected.toByteArray().isEmpty());
        QCOMPARE(query.Rows().Kind(id - 1, field.Index()) == ckLob, stored);
        if (!stored) {
            QVERIFY(field.IsNull() || field.AsString().isEmpty());
            QCOMPARE(TOraLobStats::Reads() - before, qint64(0));
            return;
        }
        QVERIFY(!field.IsNull());
        if (expected.typeId() == QMetaType::QByteArray) {
            QCOMPARE(field.AsBytes(), expected.toByteArray());
        } else {
            QCOMPARE(field.AsString(), expected.toString());
        }
        QCOMPARE(TOraLobStats::Reads() - before, qint64(1));
    }

    void reads_counted_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::addColumn<bool>("cache");
        QTest::addColumn<int>("atFetch");
        QTest::addColumn<int>("afterTwoAsks");
        // Row 1 holds four stored LOBs; the others none the fetch must copy.
        QTest::newRow("deferred, cached") << true << true << 0 << 1;
        QTest::newRow("deferred, not cached") << true << false << 0 << 2;
        QTest::newRow("whole at fetch") << false << false << 4 << 4;
    }

    void reads_counted()
    {
        QFETCH(bool, deferred);
        QFETCH(bool, cache);
        QFETCH(int, atFetch);
        QFETCH(int, afterTwoAsks);
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        DeferredLobFixture(*session);
        // Row 3's empty LOBs are NULL in the engine, so only row 1 counts.
        TOraQuery query;
        const qint64 before = TOraLobStats::Reads();
        OpenLobs(query, *session, deferred, cache);
        QCOMPARE(TOraLobStats::Reads() - before, qint64(atFetch));
        query.First();
        const QString first = query.FieldByName("C").AsString();
        const QString second = query.FieldByName("C").AsString();
        QCOMPARE(second, first);
        QCOMPARE(TOraLobStats::Reads() - before, qint64(afterTwoAsks));
    }

    void computed_and_joined_lobs_stay_whole()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        DeferredLobFixture(*session);
        // A column computed from a LOB would read another value by ROWID: it is fetched whole.
        TOraQuery query;
        OpenLobs(query, *session, true, false,
                 "select id, to_clob('p:') || c c, b from lob_t where id = 1");
        QCOMPARE(query.Rows().Kind(0, 1), ckText);
        QCOMPARE(query.Rows().Kind(0, 2), ckLob);
        QVERIFY(query.FieldByName("C").AsString().startsWith(QString::fromUtf8("p:K\u00f6ln")));
        QCOMPARE(query.FieldByName("B").AsBytes(), QByteArray::fromHex("DEADBEEF00FF"));
        TOraQuery joined;
        OpenLobs(joined, *session, true, false,
                 "select a.id, b.c from lob_t a, lob_t b where a.id = b.id and a.id = 1");
        QCOMPARE(joined.Rows().Kind(0, 1), ckText);
    }

    void changed_after_the_fetch_is_refused_not_replaced()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        DeferredLobFixture(*session);
        TOraQuery cached;
        OpenLobs(cached, *session, true, true);
        const QString kept = cached.FieldByName("C").AsString();
        TOraQuery query;
        OpenLobs(query, *session, true, false);

        auto other = db.Connect();
        other->ExecSQL("update lob_t set c = to_clob('changed'), b = null where id = 1");
        other->Commit();

        // A value already read and kept stays as fetched.
        QCOMPARE(cached.FieldByName("C").AsString(), kept);
        for (const char *name : {"C", "B"}) {
            try {
                query.FieldByName(name).AsVariant();
                QFAIL("a LOB changed after the fetch was read as another value");
            } catch (const EOraError &e) {
                QCOMPARE(e.ErrorCode(), 22924);
            }
        }
        // An unchanged LOB of the same row still reads.
        QCOMPARE(query.FieldByName("N").AsString(), QString::fromUtf8("\u0436\u0438\u0437\u043d\u044c"));
        // A deleted row too is refused.
        other->ExecSQL("delete from lob_t where id = 1");
        other->Commit();
        try {
            query.FieldByName("N").AsString();
            QFAIL("a LOB of a deleted row was read");
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), 22924);
        }
    }

    void edit_keeps_lobs_unread_and_readable()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        DeferredLobFixture(*session);
        TOraQuery query;
        OpenLobs(query, *session, true, false);
        const qint64 before = TOraLobStats::Reads();
        query.Edit();
        query.FieldByName("NAME").SetAsString("uno");
        query.Post();
        QCOMPARE(TOraLobStats::Reads() - before, qint64(0));
        QCOMPARE(query.Rows().Kind(0, query.FieldByName("C").Index()), ckLob);
        QCOMPARE(query.FieldByName("B").AsBytes(), QByteArray::fromHex("DEADBEEF00FF"));
        // In edit mode an unchanged LOB reads through the field too, and is not written back.
        query.Edit();
        QCOMPARE(query.FieldByName("X").AsString(), QStringLiteral("<a><b>1</b></a>"));
        query.FieldByName("NAME").SetAsString("eins");
        query.Post();
        session->Commit();
        QCOMPARE(EmbeddedColumnTexts(*session, "select name || ':' || dbms_lob.getlength(c) from lob_t where id = 1"),
                 QStringList{"eins:5000"});
    }

    void current_row_replaced_by_a_reread()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        DeferredLobFixture(*session);
        TOraQuery query;
        OpenLobs(query, *session, true, false, "select rowid, id, name, c from lob_t order by id");
        query.SetRecNo(2);
        session->ExecSQL("update lob_t set name = 'zwei', c = to_clob('filled') where id = 2");
        TOraQuery reread;
        OpenLobs(reread, *session, false, false, "select rowid, id, name, c from lob_t where id = 2");
        query.ReplaceCurrentRow(reread.Rows(), 0);
        QCOMPARE(query.RecNo(), qint64(2));
        QCOMPARE(query.FieldByName("NAME").AsString(), QStringLiteral("zwei"));
        QCOMPARE(query.FieldByName("C").AsString(), QStringLiteral("filled"));
        query.SetRecNo(1);
        QCOMPARE(query.FieldByName("NAME").AsString(), QStringLiteral("one"));
        // Deferred cells of another dataset are refused, the row is left as it was.
        TOraQuery deferred;
        OpenLobs(deferred, *session, true, false, "select rowid, id, name, c from lob_t where id = 1");
        QCOMPARE(deferred.Rows().Kind(0, 3), ckLob);
        QVERIFY_THROWS_EXCEPTION(EOraError, query.ReplaceCurrentRow(deferred.Rows(), 0));
        QCOMPARE(query.Rows().Kind(0, 3), ckLob);
        QVERIFY(query.FieldByName("C").AsString().startsWith(QString::fromUtf8("K\u00f6ln")));
    }
};

BRENVO_TEST(tst_DeferredLobs)
#include "tst_DeferredLobs.moc"
