// Code completion lists against a large schema: 10,000 tables, 2,000 views, 2,000 synonyms and
// 500 packages, a table of 1,000 columns and a package function with 20 overloads, on an
// embedded database on disk reached through the Oracle manager (as the editors reach it).
// Each list is timed cold, as the first list of a new session (nothing in the completion cache,
// no query prepared by the engine, no dictionary view made on the session's connection yet), and
// warm, the same list again in that session but not from the completion cache. Prints: the table
// list; the combined table, view and synonym list, with the builder's own share (markup, widths
// and sort: the list less the same three queries fetched alone, cold as the first work of
// another new session and warm); the column list of the wide table; the overload list of the
// function; the table and the combined list from the completion cache; the time to narrow an
// open 14,000-entry pop-up by one typed character; the bytes a cached 14,000-entry list holds.
// Goals, judged cold: table list < 60 ms, combined < 150 ms with the builder's share < 20 ms,
// column list < 30 ms; any list from the cache < 5 ms, narrowing < 10 ms per character, cached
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

    // "Cold" is the first list of a new session: its queries are neither in the completion cache
    // nor prepared by the engine, and the session has not yet made the dictionary views they name.
    // "Warm" is the same list again in that session, from the engine's prepared queries but not
    // from the completion cache. Each figure is the best of the rounds.
    double tableCold = 1e9, tableWarm = 1e9, combinedCold = 1e9, combinedWarm = 1e9,
           aloneCold = 1e9, aloneWarm = 1e9, shareCold = 1e9, shareWarm = 1e9, cachedTable = 1e9,
           cachedCombined = 1e9, columnsCold = 1e9, columnsWarm = 1e9, columnQueries = 1e9,
           overloadsCold = 1e9, overloadsWarm = 1e9;
    qsizetype combinedBytes = 0;
    int combinedCount = 0, columnCount = 0, overloadLines = 0;
    QStringList combinedItems, combinedInserts;
    auto timed = [](const std::function<void()> &Work) {
        QElapsedTimer t;
        t.start();
        Work();
        return Ms(t);
    };
    auto newSession = [&] {
        return manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    };
    auto tableList = [&](TConnID id, QStringList &items, QStringList &inserts,
                         bool *fromCache = nullptr) {
        TProposalLayout layout;
        items.clear();
        inserts.clear();
        return timed([&] {
            LoadCachedProposalList(layout, &styler, id, ptTable, QString(), QString(), QString(),
                                   items, inserts, nullptr, fromCache);
        });
    };
    // The combined list as the pop-up of a FROM clause builds it, put into the completion cache.
    auto combinedList = [&](TConnID id, QStringList &items, QStringList &inserts) {
        TProposalLayout combined;
        items.clear();
        inserts.clear();
        const QString key = ProposalCacheKey(id, ptTableView, QString(), QString(), QString());
        return timed([&] {
            for (TProposalType kind : {ptTable, ptView, ptSynonym}) {
                BuildProposalList(combined, &styler, id, kind, QString(), QString(), QString(), QString(), items, inserts,
                                  nullptr);
            }
            SortProposalItems(items, inserts);
            combined.Title = QStringLiteral("TABLE / VIEW / SYNONYM");
            GetCodeCompletionManager()->AddToHistory(items, inserts, id, key, combined);
        });
    };
    auto columnList = [&](TConnID id, QStringList &items, QStringList &inserts) {
        TProposalLayout wide;
        items.clear();
        inserts.clear();
        return timed([&] {
            BuildProposalList(wide, &styler, id, ptColumn, QStringLiteral("WIDE_TABLE"), QString(),
                              QString(), QString(), items, inserts, nullptr);
        });
    };
    auto overloadList = [&](TConnID id, QStringList &items, QStringList &inserts) {
        TProposalLayout over;
        items.clear();
        inserts.clear();
        return timed([&] {
            BuildProposalList(over, &styler, id, ptArgument, QStringLiteral("CALC"),
                              QStringLiteral("OVER_PKG"), QString(), QString(), items, inserts,
                              nullptr);
        });
    };
    for (int round = 0; round < rounds; ++round) {
        QStringList items, inserts;

        // The table list: cold on a new session, then warm.
        const TConnID tables = newSession();
        FreeCompletionCache();
        tableCold = qMin(tableCold, tableList(tables, items, inserts));
        FreeCompletionCache();
        tableWarm = qMin(tableWarm, tableList(tables, items, inserts));
        manager->EndConnection(tables);

        // The combined list: cold on a new session, with the three queries fetched alone as the
        // first work of another new session; then both warm on the first session.
        const TConnID id = newSession();
        FreeCompletionCache();
        const double cold = combinedList(id, items, inserts);
        const TConnID other = newSession();
        const double aloneFirst = QueriesAlone(*manager, other);
        manager->EndConnection(other);
        combinedCold = qMin(combinedCold, cold);
        aloneCold = qMin(aloneCold, aloneFirst);
        shareCold = qMin(shareCold, cold - aloneFirst);
        const double alone = QueriesAlone(*manager, id);
        FreeCompletionCache();
        const double warm = combinedList(id, items, inserts);
        combinedWarm = qMin(combinedWarm, warm);
        aloneWarm = qMin(aloneWarm, alone);
        shareWarm = qMin(shareWarm, warm - alone);
        combinedCount = int(items.size());
        combinedItems = items;
        combinedInserts = inserts;
        TCodeCompletionManager *cache = GetCodeCompletionManager();
        const QString key = ProposalCacheKey(id, ptTableView, QString(), QString(), QString());
        combinedBytes = cache->GetList(id, key)->MemoryUsage();

        // Both lists from the completion cache.
        QStringList again, againInserts;
        bool fromCache = false;
        tableList(id, again, againInserts); // puts the table list into the cache
        cachedTable = qMin(cachedTable, tableList(id, again, againInserts, &fromCache));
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
        manager->EndConnection(id);

        // The columns of the wide table: cold on a new session, then its two queries alone and
        // the list warm.
        const TConnID wide = newSession();
        columnsCold = qMin(columnsCold, columnList(wide, items, inserts));
        auto columnQueriesAlone = [&] {
            for (TOracleFactoryQueryClass cls : {TDDQueryConstraintPerTable::Class(), TDDQueryColumnsPerTable::Class()}) {
                TSQLLines sql;
                OracleQueryFactory().BuildQuery(wide, QStringLiteral("DEMO"),
                                                QStringLiteral("WIDE_TABLE"), cls, sql);
                std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(wide, nullptr, sql));
                for (; !ds->Eof(); ds->Next()) {
                    for (int f = 0; f < ds->FieldCount(); ++f) {
                        (void)ds->Fields(f).AsString();
                    }
                }
            }
        };
        columnQueries = qMin(columnQueries, timed(columnQueriesAlone));
        columnsWarm = qMin(columnsWarm, columnList(wide, items, inserts));
        columnCount = int(inserts.size());
        manager->EndConnection(wide);

        // The overloads of a packaged function: cold on a new session, then warm.
        const TConnID over = newSession();
        overloadsCold = qMin(overloadsCold, overloadList(over, items, inserts));
        overloadsWarm = qMin(overloadsWarm, overloadList(over, items, inserts));
        overloadLines = int(items.size());
        manager->EndConnection(over);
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

    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("cold: the first list of a new session; warm: the same list again in that session, "
                "not from\n"
                "the completion cache; best of %d rounds\n",
                rounds);
    std::printf("%-56s %9s %9s %8s  %s\n", "list", "cold ms", "warm ms", "entries", "goal (cold)");
    std::printf("%-56s %9.2f %9.2f %8d  < 60 ms: %s\n", "table list (T)", tableCold, tableWarm,
                kTables + 1, verdict(tableCold < 60));
    std::printf("%-56s %9.2f %9.2f %8d  < 150 ms: %s\n", "tables, views and synonyms", combinedCold,
                combinedWarm, combinedCount, verdict(combinedCold < 150));
    std::printf("%-56s %9.2f %9.2f %8s\n", "  their three queries fetched alone", aloneCold,
                aloneWarm, "");
    std::printf("%-56s %9.2f %9.2f %8s  < 20 ms: %s\n",
                "  the builder's own share (the list less the queries)", shareCold, shareWarm, "",
                verdict(shareCold < 20));
    std::printf("%-56s %9.2f %9.2f %8d  < 30 ms: %s\n", "columns of the 1,000-column table",
                columnsCold, columnsWarm, columnCount, verdict(columnsCold < 30));
    std::printf("%-56s %9s %9.2f %8s\n", "  its two queries fetched alone", "", columnQueries, "");
    std::printf("%-56s %9.2f %9.2f %8d\n", "arguments of a function with 20 overloads",
                overloadsCold, overloadsWarm, overloadLines);
    std::printf("%-56s %9s %9.2f %8d  < 5 ms: %s\n", "table list from the completion cache", "",
                cachedTable, kTables + 1, verdict(cachedTable < 5));
    std::printf("%-56s %9s %9.2f %8d  < 5 ms: %s\n",
                "tables, views and synonyms from the completion cache", "", cachedCombined,
                combinedCount, verdict(cachedCombined < 5));
    std::printf("%-56s %9s %9.2f %8d  < 10 ms: %s\n",
                "narrowing by one character, worst (best of rounds)", "", worstChar,
                remaining.first(), verdict(worstChar < 10));
    std::printf("%-56s %9s %9.2f %8d\n", "narrowing by one character, mean", "",
                sumChar / typed.size(), remaining.last());
    std::printf("cached %d-entry list: %.2f MB (goal < 3 MB: %s)\n", combinedCount,
                double(combinedBytes) / (1024.0 * 1024.0),
                verdict(double(combinedBytes) < 3.0 * 1024 * 1024));
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    TSeam<TCompletionCacheSeam>::SetFactory({});
    FreeCompletionCache();
    return 0;
}
