// The DDL script generator on a schema of 2,000 tables (12 columns each with a default and a
// comment, a primary key, a unique key, a check, a foreign key to the table before, and two
// indexes, one of them function-based): the DDL of every table, index and constraint through
// GenerateScript, by the own generators (their dictionary rows read in batches of tables, indexes
// and constraints, as the script exporter reads them, twice; then object by object, once) and by
// the metadata path (DBMS_METADATA.GET_DDL), then
// 500 each of sequences, synonyms, triggers and types (the own path, object by object and in
// batches by turns, with the time by dictionary view), then the stored source of a
// 50,000-line package body both ways. Prints objects per second, the
// dictionary queries per table, the peak resident memory of each pass and the resident memory
// after the first tenth and after all objects (a growth per object would show there).
// Goals: own generators < 8 s for the 2,000 tables (about 4 ms a table, queries included), the
// metadata path within twice that, each sequence, synonym, trigger and type < 4 ms, the package
// body < 200 ms, no memory growth per object.
// `bench_script_generator [tables]`

#include "BenchMemory.h"

#include "core/ConfigManager.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogBulkLoad.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptBulkReads.h"
#include "scripting/ScriptGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

using G = TScriptGeneratorClass;

QString BenchTable(int Index)
{
    return QStringLiteral("SG_T%1").arg(Index, 5, 10, QLatin1Char('0'));
}

struct TBenchObject {
    G Generator;
    QString Type;
    QString Name;
};

// Every table, index and constraint of the schema, table by table.
QList<TBenchObject> SchemaObjects(int Tables)
{
    QList<TBenchObject> objects;
    for (int t = 0; t < Tables; ++t) {
        const QString table = BenchTable(t);
        objects.append({G::TScriptTableGenerator, QStringLiteral("TABLE"), table});
        for (const char *index : {"_PK", "_UK", "_IX", "_FX"}) {
            objects.append(
                {G::TScriptIndexGenerator, QStringLiteral("INDEX"), table + QLatin1String(index)});
        }
        for (const char *constraint : {"_PK", "_UK", "_CK", "_FK"}) {
            if (t == 0 && qstrcmp(constraint, "_FK") == 0) {
                continue;
            }
            objects.append({G::TScriptConstraintGenerator, QStringLiteral("CONSTRAINT"),
                            table + QLatin1String(constraint)});
        }
    }
    return objects;
}

void BuildSchema(const QString &Path, int Tables)
{
    auto database = engine::TDatabase::OpenFile(Path);
    auto demo = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
    sqlite3 *conn = demo->Impl()->Conn;
    sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    {
        engine::TCatalog cat(conn);
        engine::BeginBulkLoad(conn);
        for (int t = 0; t < Tables; ++t) {
            const QString table = BenchTable(t);
            std::vector<engine::TCatColumn> cols;
            for (int c = 0; c < 12; ++c) {
                engine::TCatColumn col;
                col.Name = c == 0 ? QStringLiteral("ID")
                                  : QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0'));
                col.Nullable = c != 0;
                if (c % 3 == 0) {
                    col.Type = engine::TOraType::Number(10, 0);
                    col.Default = QString::number(c);
                } else if (c % 3 == 1) {
                    col.Type = engine::TOraType::Varchar2(10 + c);
                    col.Default = QStringLiteral("'v%1'").arg(c);
                } else {
                    col.Type = engine::TOraType::Number(12, 2);
                    col.Default = QStringLiteral("0");
                }
                cols.push_back(col);
            }
            std::vector<engine::TCatConstraint> constraints;
            engine::TCatConstraint pk;
            pk.Name = table + QStringLiteral("_PK");
            pk.Type = QStringLiteral("P");
            pk.Columns = QStringList{QStringLiteral("ID")};
            constraints.push_back(pk);
            engine::TCatConstraint uk;
            uk.Name = table + QStringLiteral("_UK");
            uk.Type = QStringLiteral("U");
            uk.Columns = QStringList{QStringLiteral("C01")};
            constraints.push_back(uk);
            engine::TCatConstraint ck;
            ck.Name = table + QStringLiteral("_CK");
            ck.Type = QStringLiteral("C");
            ck.Columns = QStringList{QStringLiteral("C02")};
            ck.Condition = QStringLiteral("c02 >= 0");
            ck.SqliteCondition = QStringLiteral("\"C02\" >= 0");
            constraints.push_back(ck);
            if (t > 0) {
                engine::TCatConstraint fk;
                fk.Name = table + QStringLiteral("_FK");
                fk.Type = QStringLiteral("R");
                fk.Columns = QStringList{QStringLiteral("C03")};
                fk.RefOwner = QStringLiteral("DEMO");
                fk.RefTable = BenchTable(t - 1);
                fk.RefColumns = QStringList{QStringLiteral("ID")};
                fk.DeleteRule = QStringLiteral("CASCADE");
                constraints.push_back(fk);
            }
            const long long id = cat.CreateTable(QStringLiteral("DEMO"), table, cols, constraints);
            cat.SetComment(id, QString(), QStringLiteral("Table %1 of the bench's schema").arg(t));
            for (const engine::TCatColumn &col : cols) {
                cat.SetComment(id, col.Name,
                               QStringLiteral("Column %1, it's commented").arg(col.Name));
            }
        }
        engine::EndBulkLoad(conn);
    }
    sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    for (int t = 0; t < Tables; ++t) {
        const QString table = BenchTable(t);
        for (const QString &sql :
             {QStringLiteral("CREATE INDEX %1_IX ON %1 (C04, C05)").arg(table),
              QStringLiteral("CREATE INDEX %1_FX ON %1 (UPPER(C07), C06)").arg(table)}) {
            auto statement = demo->Prepare(sql);
            statement->Execute();
        }
    }
}

void BuildPackage(TOracleManager &Manager, TConnID ConnID, int Lines)
{
    Manager.ExecQuery(ConnID, nullptr,
                      QStringLiteral("CREATE OR REPLACE PACKAGE sg_big IS\n"
                                     "  FUNCTION f0 RETURN NUMBER;\nEND sg_big;"));
    QString body = QStringLiteral("CREATE OR REPLACE PACKAGE BODY sg_big IS\n");
    int written = 1;
    int function = 0;
    while (written + 6 < Lines) {
        body += QStringLiteral("  FUNCTION f%1 RETURN NUMBER IS\n"
                               "    v NUMBER := %1;\n"
                               "  BEGIN\n"
                               "    v := v + 1; -- a line of the body\n"
                               "    RETURN v;\n"
                               "  END;\n")
                    .arg(function++);
        written += 6;
    }
    while (written < Lines - 1) {
        body += QStringLiteral("  -- filler\n");
        ++written;
    }
    body += QStringLiteral("END sg_big;");
    Manager.ExecQuery(ConnID, nullptr, body);
}

struct TPass {
    double Ms = 0;
    double TableMs = 0;
    double IndexMs = 0;
    double ConstraintMs = 0;
    int Objects = 0;
    qint64 Chars = 0;
    int Queries = 0;
    qint64 PeakKb = 0;
    qint64 RssTenthKb = 0;
    qint64 RssEndKb = 0;
};

// Where a pass's time goes by dictionary view: the time from a query's start to the next query's
// start (its run, its rows and the generator's work on them), under the first view its text
// reads from.
struct TViewClock {
    QElapsedTimer Timer;
    QString Last;
    qint64 LastNs = 0;
    QMap<QString, double> Ms;
    bool On = false;

    void Start()
    {
        Ms.clear();
        Last.clear();
        Timer.start();
        LastNs = 0;
        On = true;
    }
    void Query(const QStringList &Lines)
    {
        if (!On) {
            return;
        }
        static const QRegularExpression view(QStringLiteral("\\bfrom\\s+([A-Za-z_$#.]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        Stop();
        const QRegularExpressionMatch m = view.match(Lines.join(u' '));
        Last = m.hasMatch() ? m.captured(1).toUpper() : Lines.join(u' ').simplified().left(40);
        On = true;
    }
    void Stop()
    {
        const qint64 now = Timer.nsecsElapsed();
        if (!Last.isEmpty()) {
            Ms[Last] += (now - LastNs) / 1e6;
        }
        LastNs = now;
        On = false;
    }
    QString Top(int Count) const
    {
        QList<std::pair<double, QString>> all;
        for (auto it = Ms.cbegin(); it != Ms.cend(); ++it) {
            all.append({it.value(), it.key()});
        }
        std::sort(all.begin(), all.end(), std::greater<>());
        QStringList parts;
        for (int i = 0; i < Count && i < all.size(); ++i) {
            parts << QStringLiteral("%1 %2 ms").arg(all.at(i).second).arg(all.at(i).first, 0, 'f', 1);
        }
        return parts.join(QStringLiteral(", "));
    }
};
TViewClock ViewClock;

// With Bulk, the objects' dictionary rows are read in batches (as the script exporter reads
// them); without, object by object (as a single object's script is read).
TPass RunPass(TOracleScriptGenerator &Generator, TConnID ConnID, const QList<TBenchObject> &Objects,
              int &QueryCount, bool Bulk = false)
{
    TPass pass;
    BenchResetPeak();
    const qint64 before = QueryCount;
    QElapsedTimer timer;
    timer.start();
    TScriptBulkReads bulk(ConnID, QStringLiteral("DEMO"));
    for (const TBenchObject &o : Objects) {
        bulk.Add(o.Generator, o.Name);
    }
    const TScriptBulkReadsGuard bulkReads(Generator, Bulk ? &bulk : nullptr);
    const int tenth = int(Objects.size()) / 10;
    for (int i = 0; i < Objects.size(); ++i) {
        const TBenchObject &o = Objects[i];
        const qint64 start = timer.nsecsElapsed();
        pass.Chars +=
            Generator.GenerateScript(ConnID, o.Generator, o.Type, o.Name, QStringLiteral("DEMO"))
                .size();
        const double ms = (timer.nsecsElapsed() - start) / 1e6;
        (o.Generator == G::TScriptTableGenerator   ? pass.TableMs
         : o.Generator == G::TScriptIndexGenerator ? pass.IndexMs
                                                   : pass.ConstraintMs) += ms;
        if (i + 1 == tenth) {
            pass.RssTenthKb = BenchStatusKb("VmRSS:");
        }
    }
    pass.Ms = timer.nsecsElapsed() / 1e6;
    pass.Objects = int(Objects.size());
    pass.Queries = int(QueryCount - before);
    pass.PeakKb = BenchStatusKb("VmHWM:");
    pass.RssEndKb = BenchStatusKb("VmRSS:");
    return pass;
}

void ReportPass(const char *What, const TPass &Pass, int Tables, double GoalMs)
{
    std::printf("%-22s %9.1f ms  %8.0f objects/s  %5.2f ms a table  %5.1f queries a table  "
                "%6.1f MB of DDL  peak %6.1f MB  RSS %6.1f -> %6.1f MB  (goal < %.0f ms)%s\n",
                What, Pass.Ms, Pass.Objects / (Pass.Ms / 1000.0), Pass.Ms / Tables,
                double(Pass.Queries) / Tables, Pass.Chars / 1048576.0, Pass.PeakKb / 1024.0,
                Pass.RssTenthKb / 1024.0, Pass.RssEndKb / 1024.0, GoalMs,
                Pass.Ms < GoalMs ? "" : "  MISSED");
    std::printf("%-22s tables %.1f ms, indexes %.1f ms, constraints %.1f ms in all\n", "",
                Pass.TableMs, Pass.IndexMs, Pass.ConstraintMs);
}

// Sequences (each with a grant), synonyms, row triggers with a WHEN clause and types (object
// types with a body and nested tables by turns), Count of each, made by DEMO through SQL.
void BuildSmallObjects(TOracleManager &Manager, TConnID ConnID, int Count)
{
    for (int i = 0; i < Count; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        Manager.ExecQuery(ConnID, nullptr,
                          QStringLiteral("CREATE SEQUENCE SG_SEQ%1 START WITH %2 CACHE 20")
                              .arg(n)
                              .arg(i + 1));
        Manager.ExecQuery(ConnID, nullptr,
                          QStringLiteral("GRANT SELECT ON SG_SEQ%1 TO PUBLIC").arg(n));
        Manager.ExecQuery(ConnID, nullptr,
                          QStringLiteral("CREATE SYNONYM SG_SYN%1 FOR %2").arg(n, BenchTable(i)));
        Manager.ExecQuery(ConnID, nullptr,
                          QStringLiteral("CREATE TRIGGER SG_TRG%1\n  BEFORE INSERT ON %2\n"
                                         "  FOR EACH ROW\n  WHEN (NEW.ID > 0)\nBEGIN\n"
                                         "  :NEW.C01 := 'x';\nEND;")
                              .arg(n, BenchTable(i)));
        if (i % 2 == 0) {
            Manager.ExecQuery(ConnID, nullptr,
                              QStringLiteral("CREATE TYPE SG_TYP%1 AS OBJECT (\n  A NUMBER,\n"
                                             "  B VARCHAR2(20),\n"
                                             "  MEMBER FUNCTION F RETURN NUMBER\n)")
                                  .arg(n));
            Manager.ExecQuery(ConnID, nullptr,
                              QStringLiteral("CREATE TYPE BODY SG_TYP%1 AS\n"
                                             "  MEMBER FUNCTION F RETURN NUMBER IS\n  BEGIN\n"
                                             "    RETURN A;\n  END;\nEND;")
                                  .arg(n));
        } else {
            Manager.ExecQuery(ConnID, nullptr,
                              QStringLiteral("CREATE TYPE SG_TYP%1 AS TABLE OF VARCHAR2(30)").arg(n));
        }
    }
}

double BestOf(int Runs, const std::function<qsizetype()> &Work, qsizetype &Chars)
{
    double best = 1e300;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        Chars = Work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    const int tables = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 10, 100000) : 2000;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-script-generator-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("schema.db"));
    QElapsedTimer build;
    build.start();
    BuildSchema(path, tables);
    std::printf(
        "schema: %d tables of 12 columns, 4 constraints and 4 indexes each, built in %.1f s\n",
        tables, build.elapsed() / 1000.0);

    TConfigManager config;
    ConfigManager = &config;
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    int queries = 0;
    TSQLMonitor *monitor =
        manager.RegisterSQLMonitor(connID, [&queries](TConnID, const QStringList &Lines) {
            ++queries;
            ViewClock.Query(Lines);
        });

    const QList<TBenchObject> objects = SchemaObjects(tables);
    TSourceConfig &source = *config.SchemaBrowser()->Source;
    // Each path runs twice: the first pass as on a fresh connection, the second with the
    // engine's statements kept from the first (the memory figures show what stays).
    source.UseDbmsMetaData = false;
    const TPass own = RunPass(generator, connID, objects, queries, true);
    ReportPass("own generators", own, tables, 8000.0 * tables / 2000);
    const TPass ownAgain = RunPass(generator, connID, objects, queries, true);
    ReportPass("own generators again", ownAgain, tables, 8000.0 * tables / 2000);
    // The same scripts with each object's rows read on its own, as a single object's script is.
    const TPass ownSingly = RunPass(generator, connID, objects, queries);
    ReportPass("own, object by object", ownSingly, tables, 8000.0 * tables / 2000);
    if (ownSingly.Chars != own.Chars || ownAgain.Chars != own.Chars) {
        std::printf("DIFFERENT SCRIPTS: %lld characters in batches, %lld object by object\n",
                    own.Chars, ownSingly.Chars);
    }
    source.UseDbmsMetaData = true;
    // As a caller with a list (the constraints' kinds read in batches), then object by object.
    ViewClock.Start();
    const TPass metadata = RunPass(generator, connID, objects, queries, true);
    ViewClock.Stop();
    ReportPass("metadata path", metadata, tables, 2 * own.Ms);
    std::printf("%-22s by view: %s\n", "", qPrintable(ViewClock.Top(4)));
    ViewClock.Start();
    const TPass metadataSingly = RunPass(generator, connID, objects, queries);
    ViewClock.Stop();
    ReportPass("metadata, object by object", metadataSingly, tables, 2 * own.Ms);
    std::printf("%-22s by view: %s\n", "", qPrintable(ViewClock.Top(4)));
    const TPass metadataAgain = RunPass(generator, connID, objects, queries, true);
    ReportPass("metadata path again", metadataAgain, tables, 2 * own.Ms);
    if (metadata.Chars != metadataSingly.Chars || metadataAgain.Chars != metadata.Chars) {
        std::printf("DIFFERENT SCRIPTS: %lld characters with the list, %lld object by object\n",
                    metadata.Chars, metadataSingly.Chars);
    }
    std::printf("metadata / own: %.2fx, again %.2fx (goal <= 2)\n", metadata.Ms / own.Ms,
                metadataAgain.Ms / ownAgain.Ms);

    // Sequences, synonyms, triggers and types through the same generator, whatever path their
    // classes take (own generators where built; the setting off).
    const int smallCount = std::min(tables, 500);
    QElapsedTimer smallBuild;
    smallBuild.start();
    BuildSmallObjects(manager, connID, smallCount);
    std::printf("%d sequences, synonyms, triggers and types each, built in %.1f s\n", smallCount,
                smallBuild.elapsed() / 1000.0);
    source.UseDbmsMetaData = false;
    struct TKind {
        const char *Label;
        G Generator;
        const char *Type;
        const char *Prefix;
    };
    for (const TKind &kind : {TKind{"sequences", G::TScriptSequenceGenerator, "SEQUENCE", "SG_SEQ"},
                              TKind{"synonyms", G::TScriptSynonymGenerator, "SYNONYM", "SG_SYN"},
                              TKind{"triggers", G::TScriptTriggerGenerator, "TRIGGER", "SG_TRG"},
                              TKind{"types", G::TScriptTypeGenerator, "TYPE", "SG_TYP"}}) {
        QList<TBenchObject> kindObjects;
        for (int i = 0; i < smallCount; ++i) {
            kindObjects.append({kind.Generator, QLatin1String(kind.Type),
                                QLatin1String(kind.Prefix) +
                                    QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))});
        }
        // Object by object (as a single object's script is read) and in batches (as the script
        // exporter reads them), by turns; the time of each by dictionary view.
        qint64 chars = -1;
        for (const char *round : {", singly", ", batches", ", singly again", ", batches again"}) {
            const bool bulk = QByteArray(round).contains("batches");
            ViewClock.Start();
            const TPass pass = RunPass(generator, connID, kindObjects, queries, bulk);
            ViewClock.Stop();
            const double perObject = pass.Ms / pass.Objects;
            std::printf("%-26s %9.1f ms  %5.2f ms an object  %5.2f queries an object  %5.2f MB "
                        "of DDL  RSS %6.1f -> %6.1f MB  (goal < 4 ms an object)%s\n",
                        (QByteArray(kind.Label) + round).constData(), pass.Ms, perObject,
                        double(pass.Queries) / pass.Objects, pass.Chars / 1048576.0,
                        pass.RssTenthKb / 1024.0, pass.RssEndKb / 1024.0,
                        perObject < 4.0 ? "" : "  MISSED");
            std::printf("%-26s by view: %s\n", "", qPrintable(ViewClock.Top(4)));
            if (chars >= 0 && chars != pass.Chars) {
                std::printf("DIFFERENT SCRIPTS: %lld characters, %lld before\n", pass.Chars, chars);
            }
            chars = pass.Chars;
        }
    }

    BuildPackage(manager, connID, 50000);
    qsizetype chars = 0;
    source.UseDbmsMetaData = false;
    const double ownBody = BestOf(
        5,
        [&] {
            return generator
                .GenerateScript(connID, G::TScriptPackageBodyGenerator,
                                QStringLiteral("PACKAGE BODY"), QStringLiteral("SG_BIG"),
                                QStringLiteral("DEMO"))
                .size();
        },
        chars);
    std::printf("50,000-line package body, own: %8.1f ms (%d lines, %.1f MB; goal < 200 ms)%s\n",
                ownBody, int(generator.CurrScript().size()), chars / 1048576.0,
                ownBody < 200 ? "" : "  MISSED");
    source.UseDbmsMetaData = true;
    const double metaBody = BestOf(
        5,
        [&] {
            return generator
                .GenerateScript(connID, G::TScriptPackageBodyGenerator,
                                QStringLiteral("PACKAGE BODY"), QStringLiteral("SG_BIG"),
                                QStringLiteral("DEMO"))
                .size();
        },
        chars);
    std::printf("50,000-line package body, metadata: %8.1f ms (%.1f MB)\n", metaBody,
                chars / 1048576.0);

    manager.UnRegisterSQLMonitor(monitor);
    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    ConfigManager = nullptr;
    return 0;
}
