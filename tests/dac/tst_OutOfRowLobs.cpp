#include "TestRegistry.h"

#include "EmbeddedTestUtil.h"

#include "dac/OraQuery.h"
#include "engine/storage/LobStore.h"

#include <QTest>

// LOBs that a write through a locator moved out of their row reach the data layer with their
// content, read at fetch or on demand.
class tst_OutOfRowLobs : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        engine::SetLobInlineLimit(-1);
        engine::SetLobPieceUnits(-1);
    }

    void fetchedAndReadOnDemand_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::newRow("read at fetch") << false;
        QTest::newRow("read on demand") << true;
    }
    void fetchedAndReadOnDemand()
    {
        QFETCH(bool, deferred);
        // small limits: these LOBs leave their row in pieces of a few units
        engine::SetLobInlineLimit(16);
        engine::SetLobPieceUnits(7);
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        session->ExecSQL("create table lob_t (id number(9) primary key, c clob, b blob)");
        session->ExecSQL("insert into lob_t values (1, 'K', hextoraw('00'))");
        session->ExecSQL(QString::fromUtf8("declare v clob; w blob; begin select c, b into v, w from lob_t where id = 1 for update; "
                                           "dbms_lob.writeappend(v, 28, '\u00f6ln am Rhein, K\u00f6ln am Rhein!'); "
                                           "dbms_lob.writeappend(w, 20, hextoraw('0102030405060708090A0B0C0D0E0F1011121314')); end;"));
        session->Commit();
        TOraQuery query;
        query.SetSession(session.get());
        query.SetSQLText(QStringLiteral("select id, c, b from lob_t"));
        query.Options().DeferredLobRead = deferred;
        query.Options().CacheLobs = false;
        query.SetFetchAll(true);
        query.Open();
        query.First();
        QCOMPARE(query.FieldByName("C").AsString(), QString::fromUtf8("K\u00f6ln am Rhein, K\u00f6ln am Rhein!"));
        QCOMPARE(query.FieldByName("B").AsBytes(), QByteArray::fromHex("000102030405060708090A0B0C0D0E0F1011121314"));
    }
};

BRENVO_TEST(tst_OutOfRowLobs)
#include "tst_OutOfRowLobs.moc"
