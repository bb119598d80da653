/*
 * Checks the cache that keeps finished proposal lists by connection id and key, and above all that
 * a list is gone once its connection ends, reconnects or is left by an editor. The cache is shared
 * by the whole program, so init() and cleanup() empty it around every test. Most tests fill it by
 * hand with LayoutFor(); drop_paths() opens a real database and asks through TablesOf(), which
 * reports whether the answer came from the cache.
 */
#include "TestRegistry.h"

#include "CompletionTestUtil.h"

#include "editors/TabbedEditorPanel.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/CodeCompletion.h"
#include "language/CodeCompletionMgr.h"

#include <QTest>

namespace
{

// The width is fixed at 321 for all layouts; stores_copies_and_finds_the_first() reads that number
// back.
TProposalLayout LayoutFor(const QString &Title, QList<int> Widths)
{
    TProposalLayout l;
    l.Title = Title;
    l.Width = 321;
    l.ColumnWidths = Widths;
    return l;
}

} // namespace

class tst_CodeCompletionMgr : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stores_copies_and_finds_the_first();
    void edge_cases_of_connection_slots();
    void data_type_list();
    void compact_lists_keep_every_text();
    void drop_paths_data();
    void drop_paths();

private:
    // The table list of a connection as an editor gets it: from the cache, else built and stored.
    QStringList TablesOf(TConnID ConnID, bool *FromCache = nullptr);

    // Stays empty except in drop_paths(), the one test that needs connections.
    std::unique_ptr<TCompletionFixture> FFixture;
    TAdvOracleSQLMemoStyler FStyler;
};

// cleanup() leaves the cache seam with an empty factory, so the manager is registered again before
// each test.
void tst_CodeCompletionMgr::init()
{
    RegisterCodeCompletionManager();
    FreeCompletionCache();
}

void tst_CodeCompletionMgr::cleanup()
{
    // The fixture goes first, while the seam is still set up, because ending a connection is one
    // of the paths that drop cached lists.
    FFixture.reset();
    TSeam<TCompletionCacheSeam>::SetFactory({});
    FreeCompletionCache();
}

// Returns the insert texts, so callers can look for a bare table name without markup.
QStringList tst_CodeCompletionMgr::TablesOf(TConnID ConnID, bool *FromCache)
{
    TProposalLayout layout;
    QStringList items;
    QStringList inserts;
    LoadCachedProposalList(layout, &FStyler, ConnID, ptTable, QString(), QString(), QString(),
                           items, inserts, nullptr, FromCache);
    return inserts;
}

void tst_CodeCompletionMgr::stores_copies_and_finds_the_first()
{
    TCodeCompletionManager *cache = GetCodeCompletionManager();
    QVERIFY(cache);
    QStringList items{QStringLiteral("\\color{clOlive}EMP"), QStringLiteral("\\color{clOlive}DEPT")};
    QStringList inserts{QStringLiteral("EMP"), QStringLiteral("DEPT")};
    cache->AddToHistory(items, inserts, 2, QStringLiteral("k"), LayoutFor(QStringLiteral("TABLE"), {120, 80}));
    // Emptying the sources before reading back shows that the cache holds its own copies.
    items.clear();
    inserts.clear();
    const TCodeCompletionList *list = cache->GetList(2, QStringLiteral("k"));
    QVERIFY(list);
    QCOMPARE(list->Lines(), (QStringList{"\\color{clOlive}EMP", "\\color{clOlive}DEPT"}));
    QCOMPARE(list->CacheList(), (QStringList{"EMP", "DEPT"}));
    QCOMPARE(list->Title(), QStringLiteral("TABLE"));
    QCOMPARE(list->Width(), 321);
    QCOMPARE(list->ColCount(), 2);
    QCOMPARE(list->GetColWidth(0), 120);
    QCOMPARE(list->GetColWidth(1), 80);
    // A second list under the same key is kept behind the first, which lookups still find.
    cache->AddToHistory({QStringLiteral("other")}, {}, 2, QStringLiteral("k"), LayoutFor(QStringLiteral("NEW"), {}));
    QCOMPARE(cache->GetList(2, QStringLiteral("k"))->Title(), QStringLiteral("TABLE"));
    QCOMPARE(cache->GetList(2, QStringLiteral("unknown")), nullptr);
}

void tst_CodeCompletionMgr::edge_cases_of_connection_slots()
{
    TCodeCompletionManager *cache = GetCodeCompletionManager();
    QCOMPARE(cache->GetList(4, QStringLiteral("k")), nullptr); // never stored
    QCOMPARE(cache->GetList(0, QStringLiteral("k")), nullptr);
    QCOMPARE(cache->GetList(-1, QStringLiteral("k")), nullptr);
    cache->AddToHistory({QStringLiteral("a")}, {}, 1, QStringLiteral("k"), LayoutFor(QString(), {}));
    cache->AddToHistory({QStringLiteral("b")}, {}, 5, QStringLiteral("k"), LayoutFor(QString(), {}));
    // The slots reach up to the highest id stored: with ids 1 and 5 there are 5, and those between
    // stay empty.
    QCOMPARE(cache->SlotCount(), 5);
    for (TConnID id : {2, 3, 4}) {
        QVERIFY(!cache->HasSlot(id));
    }
    QVERIFY(cache->HasSlot(1) && cache->HasSlot(5));
    cache->AddToHistory({QStringLiteral("c")}, {}, 2, QStringLiteral("k"), LayoutFor(QString(), {}));
    cache->AddToHistory({QStringLiteral("d")}, {}, 3, QStringLiteral("k"), LayoutFor(QString(), {}));
    cache->Clear(3);
    QCOMPARE(cache->GetList(3, QStringLiteral("k")), nullptr);
    QVERIFY(cache->GetList(2, QStringLiteral("k")));
    // Neither id has a slot, so both calls must simply return; without an argument, Clear()
    // empties every connection.
    cache->Clear(0);
    cache->Clear(99);
    cache->Clear();
    QCOMPARE(cache->GetList(1, QStringLiteral("k")), nullptr);
}

void tst_CodeCompletionMgr::data_type_list()
{
    const QStringList &types = GetCodeCompletionManager()->DataTypeList();
    QCOMPARE(types.size(), 34);
    QCOMPARE(types.first(), QStringLiteral("BFILE"));
    // LONG RAW has to remain one entry despite its blank. A type added ahead of it shifts this
    // position.
    QCOMPARE(types.at(13), QStringLiteral("LONG RAW"));
    QCOMPARE(types.last(), QStringLiteral("XMLTYPE"));
}

void tst_CodeCompletionMgr::compact_lists_keep_every_text()
{
    // An empty text, letters of two bytes in UTF-8 and a character of four make lengths in bytes
    // and in characters differ; the last entry shows that the boundaries still fit.
    const QStringList texts{QString(), QStringLiteral("äöü ñ"), QStringLiteral("\\color{clBlue}X"),
                            QString::fromUtf8("\xF0\x9F\x98\x80 smile"), QStringLiteral("last")};
    TCompactStringList compact(texts);
    QCOMPARE(compact.Count(), texts.size());
    QCOMPARE(compact.ToStringList(), texts);
    QCOMPARE(compact.At(-1), QString());
    QCOMPARE(TCompactStringList().Count(), 0);
}

void tst_CodeCompletionMgr::drop_paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("end connection") << "end";
    QTest::newRow("reconnect") << "reconnect";
    QTest::newRow("editor leaves the connection") << "editor";
}

// A list cached for a connection must not serve the connection that reuses its id: each path
// drops it, and the next connection with that id sees a table created meanwhile.
void tst_CodeCompletionMgr::drop_paths()
{
    QFETCH(QString, path);
    FFixture = std::make_unique<TCompletionFixture>();
    TOracleManager &m = FFixture->Manager();
    const TConnID first = FFixture->Demo();
    QCOMPARE(first, 1);
    // Starts as true so that the check below proves the call really set it to false.
    bool fromCache = true;
    QVERIFY(!TablesOf(first, &fromCache).contains(QStringLiteral("LATE_TABLE")));
    QVERIFY(!fromCache);
    TablesOf(first, &fromCache);
    QVERIFY(fromCache);

    TConnID again = first;
    if (path == QLatin1String("end")) {
        // A second connection creates the table, so the cached list of the first is out of date
        // without that session having done anything.
        const TConnID other = FFixture->Demo();
        FFixture->Exec(other, QStringLiteral("create table late_table (id number)"));
        m.EndConnection(first);
        m.EndConnection(other);
        // The lowest free id is handed out again, so the new connection gets the id of the one
        // just ended. A list left behind would be served to it.
        again = FFixture->Demo();
        QCOMPARE(again, first);
    } else if (path == QLatin1String("reconnect")) {
        const TConnID other = FFixture->Demo();
        FFixture->Exec(other, QStringLiteral("create table late_table (id number)"));
        m.ReConnect(first);
    } else {
        const TConnID other = FFixture->Demo();
        {
            TfrePanelStandardEditor panel(nullptr, nullptr);
            panel.SetConnection(first);
            panel.SetConnection(other);
            // Checked before the connections end, because ending the first would drop its list as
            // well and hide a panel that does not.
            QCOMPARE(GetCodeCompletionManager()->GetList(
                         first, ProposalCacheKey(first, ptTable, QString(), QString(), QString())),
                     nullptr);
        }
        FFixture->Exec(other, QStringLiteral("create table late_table (id number)"));
        m.EndConnection(other);
        m.EndConnection(first);
        again = FFixture->Demo();
        QCOMPARE(again, first);
    }
    QVERIFY(TablesOf(again, &fromCache).contains(QStringLiteral("LATE_TABLE")));
    QVERIFY(!fromCache);
}

BRENVO_TEST(tst_CodeCompletionMgr)
#include "tst_CodeCompletionMgr.moc"
