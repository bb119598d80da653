// Code completion lists against a large schema: 10,000 tables, 2,000 views, 2,000 synonyms and
// 500 packages, a table of 1,000 columns and a package function with 20 overloads, on an
// embedded database on disk reached through the Oracle manager (as the editors reach it).
// Prints: the table list cold; the combined table, view and synonym list cold, with the builder's
// own share (markup, widths and sort: the total less the same three queries fetched alone); each
// list again from the cache; the column list of the wide table; the overload list of the
// function; the time to narrow an open 14,000-entry pop-up by one typed character; the bytes a
// cached 14,000-entry list holds.
// Goals: table list cold < 60 ms, combined cold < 150 ms with the builder's share < 20 ms, any
// list from the cache < 5 ms, column list < 30 ms, narrowing < 10 ms per character, cached
// 14,000-entry list < 3 MB. `bench_completion [rounds]`

#include "engine/storage/Catalog.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/CodeCompletion.h"
#include "language/CodeCompletionMgr.h"
#include "language/CompletionProposal.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

using namespace engine;

namespace
{

constexpr int kTables = 10000;
constexpr int kViews = 2000;
constexpr int kSynonyms = 2000;
constexpr int kPackages = 500;
constexpr int kWideColumns = 1000;
constexpr int kOverloads = 20;

void BuildSchema(const QString &Path)
{
    auto db = TDatabase::OpenFile(Path);
    auto demo = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    sqlite3 *conn = demo->Impl()->Conn;
    sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    TCatalog cat(conn);
    auto column = [](const QString &name) {
        TCatColumn c;
        c.Name = name;
        c.Type = TOraType::Number(10, 0);
        return c;
    };
    for (int t = 0; t < kTables; ++t) {
        TCatConstraint pk;
        pk.Type = QStringLiteral("P");
        pk.Columns = QStringList{QStringLiteral("ID")};
        cat.CreateTable(QStringLiteral("DEMO"), QStringLiteral("BENCH_T%1").arg(t, 5, 10, QLatin1Char('0')),
                        {column(QStringLiteral("ID")), column(QStringLiteral("VAL"))}, {pk});
    }
    std::vector<TCatColumn> wide;
    for (int c = 0; c < kWideColumns; ++c) {
        wide.push_back(column(QStringLiteral("COL_%1").arg(c, 4, 10, QLatin1Char('0'))));
    }
    TCatConstraint widePk;
    widePk.Type = QStringLiteral("P");
    widePk.Columns = QStringList{QStringLiteral("COL_0000")};
    cat.CreateTable(QStringLiteral("DEMO"), QStringLiteral("WIDE_TABLE"), wide, {widePk});
    sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    for (int v = 0; v < kViews; ++v) {
        demo->Execute(QStringLiteral("create view bench_v%1 as select id from bench_t%1").arg(v, 5, 10, QLatin1Char('0')));
    }
    for (int s = 0; s < kSynonyms; ++s) {
        demo->Execute(QStringLiteral("create synonym bench_s%1 for bench_t%1").arg(s, 5, 10, QLatin1Char('0')));
    }
    for (int p = 0; p < kPackages; ++p) {
        demo->Execute(QStringLiteral("create package bench_p%1 is procedure run; end;").arg(p, 3, 10, QLatin1Char('0')));
    }
    QString header = QStringLiteral("create package over_pkg is\n");
    for (int o = 1; o <= kOverloads; ++o) {
        QStringList args;
        for (int a = 1; a <= o; ++a) {
            args << QStringLiteral("p%1 number").arg(a);
        }
        header += QStringLiteral("  function calc(%1) return number;\n").arg(args.join(QStringLiteral(", ")));
    }
    header += QStringLiteral("end;");
    demo->Execute(header);
}

double Ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The three list queries fetched alone, reading the fields the builder reads.
double QueriesAlone(TOracleManager &m, TConnID id)
{
    QElapsedTimer t;
    t.start();
    for (TOracleFactoryQueryClass cls :
         {TDDQueryTableList::Class(), TDDQueryViewList::Class(), TDDQuerySynonymList::Class()}) {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(id, QStringLiteral("DEMO"), QString(), cls, sql);
        std::unique_ptr<TBrenvoDataset> ds(m.OpenQuery(id, nullptr, sql));
        const bool synonyms = cls == TDDQuerySynonymList::Class();
        for (; !ds->Eof(); ds->Next()) {
            (void)ds->Fields(synonyms ? 1 : 0).AsString();
            if (synonyms) {
                (void)ds->FieldByName(QStringLiteral("TABLE_OWNER")).AsString();
                (void)ds->FieldByName(QStringLiteral("TABLE_NAME")).AsString();
                (void)ds->FieldByName(QStringLiteral("DB_LINK")).AsString();
            }
        }
    }
    return Ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("completion.db"));
    QElapsedTimer build;
    build.start();
    BuildSchema(path);
    std::printf("schema: %d tables, %d views, %d synonyms, %d packages, a %d-column table, built in %.1f s\n",
                kTables, kViews, kSynonyms, kPackages, kWideColumns, build.elapsed() / 1000.0);

    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    RegisterCodeCompletionManager();
    TAdvOracleSQLMemoStyler styler;

    double tableFirst = 1e9, tableCold = 1e9, combinedCold = 1e9, share = 1e9, cachedTable = 1e9,
           cachedCombined = 1e9, columns = 1e9, columnQueries = 1e9, overloads = 1e9;
    qsizetype combinedBytes = 0;
    int combinedCount = 0, columnCount = 0, overloadLines = 0;
    QStringList combinedItems, combinedInserts;
    auto timed = [](const std::function<void()> &Work) {
        QElapsedTimer t;
        t.start();
        Work();
        return Ms(t);
    };
    for (int round = 0; round < rounds; ++round) {
        // A fresh connection each round. "Cold" is a list the completion cache does not hold; the
        // first list of a new session also pays for the engine preparing its query.
        const TConnID id = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
        FreeCompletionCache();
        TCodeCompletionManager *cache = GetCodeCompletionManager();
        QStringList items, inserts;
        TProposalLayout layout;
        tableFirst = qMin(tableFirst, timed([&] {
            LoadCachedProposalList(layout, &styler, id, ptTable, QString(), QString(), QString(), items, inserts, nullptr);
        }));
        FreeCompletionCache();
        cache = GetCodeCompletionManager();
        items.clear();
        inserts.clear();
        tableCold = qMin(tableCold, timed([&] {
            LoadCachedProposalList(layout, &styler, id, ptTable, QString(), QString(), QString(), items, inserts, nullptr);
        }));

        QueriesAlone(*manager, id); // the engine prepares the view and synonym queries
        const double alone = QueriesAlone(*manager, id);
        items.clear();
        inserts.clear();
        TProposalLayout combined;
        const QString key = ProposalCacheKey(id, ptTableView, QString(), QString(), QString());
        const double total = timed([&] {
            for (TProposalType kind : {ptTable, ptView, ptSynonym}) {
                BuildProposalList(combined, &styler, id, kind, QString(), QString(), QString(), QString(), items, inserts,
                                  nullptr);
            }
            SortProposalItems(items, inserts);
            combined.Title = QStringLiteral("TABLE / VIEW / SYNONYM");
            cache->AddToHistory(items, inserts, id, key, combined);
        });
        combinedCold = qMin(combinedCold, total);
        share = qMin(share, total - alone);
        combinedCount = int(items.size());
        combinedItems = items;
        combinedInserts = inserts;
        combinedBytes = cache->GetList(id, key)->MemoryUsage();

        QStringList again, againInserts;
        TProposalLayout cachedLayout;
        bool fromCache = false;
        cachedTable = qMin(cachedTable, timed([&] {
            LoadCachedProposalList(cachedLayout, &styler, id, ptTable, QString(), QString(), QString(), again,
                                   againInserts, nullptr, &fromCache);
        }));
        if (!fromCache) {
            std::fprintf(stderr, "the table list did not come from the cache\n");
            return 1;
        }
        QStringList lines, cachedInserts;
        cachedCombined = qMin(cachedCombined, timed([&] {
            const TCodeCompletionList *list = cache->GetList(id, key);
            lines = list->Lines();
            cachedInserts = list->CacheList();
        }));
        if (lines != combinedItems || cachedInserts != combinedInserts) {
            std::fprintf(stderr, "the cached combined list differs\n");
            return 1;
        }

        auto columnQueriesAlone = [&] {
            for (TOracleFactoryQueryClass cls : {TDDQueryConstraintPerTable::Class(), TDDQueryColumnsPerTable::Class()}) {
                TSQLLines sql;
                OracleQueryFactory().BuildQuery(id, QStringLiteral("DEMO"), QStringLiteral("WIDE_TABLE"), cls, sql);
                std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(id, nullptr, sql));
                for (; !ds->Eof(); ds->Next()) {
                    for (int f = 0; f < ds->FieldCount(); ++f) {
                        (void)ds->Fields(f).AsString();
                    }
                }
            }
        };
        columnQueriesAlone(); // the engine prepares both queries
        columnQueries = qMin(columnQueries, timed(columnQueriesAlone));
        items.clear();
        inserts.clear();
        TProposalLayout wide;
        columns = qMin(columns, timed([&] {
            BuildProposalList(wide, &styler, id, ptColumn, QStringLiteral("WIDE_TABLE"), QString(), QString(), QString(),
                              items, inserts, nullptr);
        }));
        columnCount = int(inserts.size());
        items.clear();
        inserts.clear();
        TProposalLayout over;
        overloads = qMin(overloads, timed([&] {
            BuildProposalList(over, &styler, id, ptArgument, QStringLiteral("CALC"), QStringLiteral("OVER_PKG"), QString(),
                              QString(), items, inserts, nullptr);
        }));
        overloadLines = int(items.size());
        manager->EndConnection(id);
    }

    // Narrowing an open pop-up of the combined list, one typed character at a time.
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.resize(800, 600);
    editor.show();
    TCompletionProposal proposal(&editor);
    proposal.SetItems(combinedItems, combinedInserts);
    editor.setText(QStringLiteral("select * from "));
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    const QString typed = QStringLiteral("BENCH_T0");
    QList<double> best(typed.size(), 1e9);
    QList<int> remaining(typed.size(), 0);
    for (int round = 0; round < qMax(3, rounds); ++round) {
        editor.setText(QStringLiteral("select * from "));
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        proposal.Execute(int(editor.text().size()));
        QCoreApplication::processEvents();
        for (int i = 0; i < typed.size(); ++i) {
            QElapsedTimer t;
            t.start();
            QTest::keyClicks(&editor, QString(typed.at(i)));
            QCoreApplication::processEvents();
            best[i] = qMin(best[i], Ms(t));
            remaining[i] = proposal.Model()->rowCount();
        }
        proposal.Cancel();
    }
    double worstChar = 0;
    double sumChar = 0;
    for (double ms : best) {
        worstChar = qMax(worstChar, ms);
        sumChar += ms;
    }

    std::printf("%-52s %10s %8s\n", "list", "ms", "entries");
    std::printf("%-52s %10.2f %8d\n", "table list (T), first list of a new session", tableFirst, kTables + 1);
    std::printf("%-52s %10.2f %8d\n", "table list (T), cold", tableCold, kTables + 1);
    std::printf("%-52s %10.2f %8d\n", "tables, views and synonyms, cold", combinedCold, combinedCount);
    std::printf("%-52s %10.2f %8s\n", "  of which the builder's own share", share, "");
    std::printf("%-52s %10.2f %8d\n", "table list from the cache", cachedTable, kTables + 1);
    std::printf("%-52s %10.2f %8d\n", "tables, views and synonyms from the cache", cachedCombined, combinedCount);
    std::printf("%-52s %10.2f %8d\n", "columns of the 1,000-column table", columns, columnCount);
    std::printf("%-52s %10.2f %8s\n", "  its two queries fetched alone", columnQueries, "");
    std::printf("%-52s %10.2f %8d\n", "arguments of a function with 20 overloads", overloads, overloadLines);
    std::printf("%-52s %10.2f %8d\n", "narrowing by one character, worst (best of rounds)", worstChar, remaining.first());
    std::printf("%-52s %10.2f %8d\n", "narrowing by one character, mean", sumChar / typed.size(), remaining.last());
    std::printf("cached %d-entry list: %.2f MB\n", combinedCount, double(combinedBytes) / (1024.0 * 1024.0));
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    TSeam<TCompletionCacheSeam>::SetFactory({});
    FreeCompletionCache();
    return 0;
}
