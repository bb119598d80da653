// The OCI road against the embedded driver on the same database: 1,000,000 rows of 10 mixed
// columns fetched through TOraQuery by the embedded driver and by the OCI driver over the stand-in
// client library of the tests (tests/ocistub), and the first rows a grid shows (Open of a query:
// its first batch), each road by turns.
//
//   bench_oci_fetch [rows] [fetch rows] [repetitions]
//
// The stand-in's own cost is stated apart: a plain OCI program's array fetch of the same query
// (the types the OCI driver defines: NUMBER as SQLT_VNU, text as SQLT_CHR, DATE as SQLT_DAT,
// TIMESTAMP by descriptor; fetch rows per call), beside the engine's own raw-cell fetch. What the
// OCI road costs beyond the embedded one, less the stand-in's part, is the driver's.
//
// Times are CPU seconds of the process (the dataset's calls run on its session's worker, which
// the process time includes), best of the repetitions (3 by default); the first rows are wall
// milliseconds, median of 20 opens.

#include "dac/EmbeddedDriver.h"
#include "dac/OraDriver.h"
#include "dac/OraHomes.h"
#include "dac/OraQuery.h"
#include "dac/OraSession.h"

#include "engine/Engine.h"
#include "BenchRows.h"

#include "ocidefs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#ifndef BRENVO_OCI_STANDIN_HOME
#define BRENVO_OCI_STANDIN_HOME ""
#endif

namespace {

double BenchCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Database files named by their path go to the client of the session's home.
class TBenchPathsToClient : public TOraServiceNameProvider {
public:
    QStringList ServiceNames() const override { return {}; }
    bool IsServiceName(const QString &) const override { return false; }
};

// A plain OCI program's fetch of every row; -1 on a failure.
double StandInFetch(const QString &path, int fetchRows, qint64 &rowsSeen)
{
    OCIEnv *env = nullptr;
    OCIError *err = nullptr;
    OCIServer *srv = nullptr;
    OCISvcCtx *svc = nullptr;
    OCISession *ses = nullptr;
    if (OCIEnvNlsCreate(&env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, OCI_CHARSET_AL32UTF8,
                        OCI_CHARSET_AL32UTF8) != OCI_SUCCESS) {
        return -1;
    }
    OCIHandleAlloc(env, reinterpret_cast<void **>(&err), OCI_HTYPE_ERROR, 0, nullptr);
    OCIHandleAlloc(env, reinterpret_cast<void **>(&srv), OCI_HTYPE_SERVER, 0, nullptr);
    OCIHandleAlloc(env, reinterpret_cast<void **>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
    OCIHandleAlloc(env, reinterpret_cast<void **>(&ses), OCI_HTYPE_SESSION, 0, nullptr);
    const QByteArray db = path.toUtf8();
    OCIServerAttach(srv, err, reinterpret_cast<const OraText *>(db.constData()), sb4(db.size()), OCI_DEFAULT);
    OCIAttrSet(svc, OCI_HTYPE_SVCCTX, srv, 0, OCI_ATTR_SERVER, err);
    OCIAttrSet(ses, OCI_HTYPE_SESSION, const_cast<char *>("demo"), 4, OCI_ATTR_USERNAME, err);
    OCIAttrSet(ses, OCI_HTYPE_SESSION, const_cast<char *>("demo"), 4, OCI_ATTR_PASSWORD, err);
    if (OCISessionBegin(svc, err, ses, OCI_CRED_RDBMS, OCI_DEFAULT) != OCI_SUCCESS) {
        return -1;
    }
    OCIAttrSet(svc, OCI_HTYPE_SVCCTX, ses, 0, OCI_ATTR_SESSION, err);

    const double start = BenchCpuSeconds();
    const char *sql = "select * from fetch_bench";
    OCIStmt *stmt = nullptr;
    OCIStmtPrepare2(svc, &stmt, err, reinterpret_cast<const OraText *>(sql), ub4(std::strlen(sql)), nullptr, 0,
                    OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (OCIStmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, OCI_DEFAULT) != OCI_SUCCESS) {
        return -1;
    }
    // id, qty, price, name, code, descr, created, stamp, flag, note
    const ub2 types[10] = {SQLT_VNU, SQLT_VNU, SQLT_VNU, SQLT_CHR, SQLT_CHR, SQLT_CHR, SQLT_DAT, SQLT_TIMESTAMP,
                           SQLT_VNU, SQLT_CHR};
    const sb4 sizes[10] = {22, 22, 22, 120, 32, 400, 7, sizeof(void *), 22, 80};
    const size_t n = size_t(fetchRows);
    std::vector<std::vector<char>> buffers(10);
    std::vector<std::vector<sb2>> inds(10, std::vector<sb2>(n));
    std::vector<std::vector<ub2>> lens(10, std::vector<ub2>(n));
    std::vector<void *> stamps(n);
    for (size_t r = 0; r < n; ++r) {
        OCIDescriptorAlloc(env, &stamps[r], OCI_DTYPE_TIMESTAMP, 0, nullptr);
    }
    for (int c = 0; c < 10; ++c) {
        void *value = nullptr;
        if (types[c] == SQLT_TIMESTAMP) {
            value = stamps.data();
        } else {
            buffers[size_t(c)].resize(size_t(sizes[c]) * n);
            value = buffers[size_t(c)].data();
        }
        OCIDefine *define = nullptr;
        OCIDefineByPos(stmt, &define, err, ub4(c + 1), value, sizes[c], types[c], inds[size_t(c)].data(),
                       lens[size_t(c)].data(), nullptr, OCI_DEFAULT);
    }
    rowsSeen = 0;
    for (;;) {
        const sword rc = OCIStmtFetch2(stmt, err, ub4(n), OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        ub4 fetched = 0;
        OCIAttrGet(stmt, OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, err);
        rowsSeen += fetched;
        if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) {
            break;
        }
    }
    const double seconds = BenchCpuSeconds() - start;
    OCIStmtRelease(stmt, err, nullptr, 0, OCI_DEFAULT);
    OCISessionEnd(svc, err, ses, OCI_DEFAULT);
    OCIServerDetach(srv, err, OCI_DEFAULT);
    OCIHandleFree(env, OCI_HTYPE_ENV);
    return seconds;
}

double EngineRawFetch(engine::TSession &session, qint64 &rowsSeen)
{
    const double start = BenchCpuSeconds();
    auto statement = session.Prepare(QStringLiteral("select * from fetch_bench"));
    statement->Execute();
    const int columns = int(statement->Columns().size());
    std::vector<engine::TRawCell> cells(static_cast<size_t>(columns));
    rowsSeen = 0;
    const engine::TStatementHold hold(*statement);
    while (statement->Next()) {
        statement->RawRow(cells.data());
        ++rowsSeen;
    }
    return BenchCpuSeconds() - start;
}

double QueryFetch(TOraSession &session, int fetchRows, qint64 &rowsSeen)
{
    TOraQuery query;
    query.SetSession(&session);
    query.SetFetchRows(fetchRows);
    query.SetSQLText(QStringLiteral("select * from fetch_bench"));
    const double start = BenchCpuSeconds();
    query.Open();
    rowsSeen = 0;
    while (!query.Eof()) {
        ++rowsSeen;
        query.Next();
    }
    return BenchCpuSeconds() - start;
}

// Wall milliseconds from Open to the first batch in hand, as a grid opens its query.
double FirstRows(TOraSession &session, int fetchRows)
{
    TOraQuery query;
    query.SetSession(&session);
    query.SetFetchRows(fetchRows);
    query.SetSQLText(QStringLiteral("select * from fetch_bench"));
    QElapsedTimer timer;
    timer.start();
    query.Open();
    return double(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int fetchRows = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const int repetitions = std::max(1, argc > 3 ? QByteArray(argv[3]).toInt() : 3);
    QTextStream out(stdout);
    const QString home = QStringLiteral(BRENVO_OCI_STANDIN_HOME);
    if (home.isEmpty()) {
        out << "the stand-in client library was not built\n";
        return 1;
    }

    const auto dir = QFile::exists(QStringLiteral("/dev/shm"))
                         ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/bench-XXXXXX"))
                         : std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("oci.db"));
    auto database = engine::TDatabase::OpenFile(path);
    auto setup = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
    BenchCreateMixedRows(*setup, QStringLiteral("fetch_bench"), rows);
    setup->Commit();

    TOraHomes::Instance().AddHome(QStringLiteral("StandIn"), home, hkInstantClient);
    auto login = [&](TOraSession &session, bool oci) {
        session.SetUsername(QStringLiteral("demo"));
        session.SetPassword(QStringLiteral("demo"));
        session.SetServer(path);
        session.SetHomeName(oci ? QStringLiteral("StandIn") : QString::fromLatin1(TOraHomes::EmbeddedHomeName));
        session.Connect();
    };
    TOraSession embedded;
    login(embedded, false);
    TOraDrivers::SetEmbeddedServiceProvider(std::make_shared<TBenchPathsToClient>());
    TOraSession oci;
    login(oci, true);
    TOraDrivers::SetEmbeddedServiceProvider(TEmbeddedDatabases::ServiceNameProvider());

    double best[4] = {-1, -1, -1, -1};  // engine raw, stand-in raw, embedded query, OCI query
    qint64 seen[4] = {0, 0, 0, 0};
    auto keep = [&](int i, double seconds) { best[i] = best[i] < 0 ? seconds : std::min(best[i], seconds); };
    for (int i = 0; i < repetitions; ++i) {
        keep(0, EngineRawFetch(*setup, seen[0]));
        keep(1, StandInFetch(path, fetchRows, seen[1]));
        keep(2, QueryFetch(embedded, fetchRows, seen[2]));
        keep(3, QueryFetch(oci, fetchRows, seen[3]));
    }
    std::vector<double> first[2];
    for (int i = 0; i < 20; ++i) {
        first[0].push_back(FirstRows(embedded, 100));
        first[1].push_back(FirstRows(oci, 100));
    }
    out << QStringLiteral("rows %1, 10 columns, fetch size %2, best of %3, CPU seconds\n")
               .arg(rows).arg(fetchRows).arg(repetitions);
    const char *labels[4] = {"engine raw-cell fetch           ", "stand-in: plain OCI array fetch ",
                             "TOraQuery, embedded driver      ", "TOraQuery, OCI driver (stand-in)"};
    for (int i = 0; i < 4; ++i) {
        out << QStringLiteral("%1 %2 s, %3 rows/s (%4 rows)\n")
                   .arg(QLatin1String(labels[i]))
                   .arg(best[i], 0, 'f', 3)
                   .arg(best[i] > 0 ? rows / best[i] : 0, 0, 'f', 0)
                   .arg(seen[i]);
    }
    const double standIn = best[1] - best[0];
    const double road = best[3] - best[2];
    out << QStringLiteral("the stand-in's own cost beyond the engine: %1 s\n").arg(standIn, 0, 'f', 3);
    out << QStringLiteral("the OCI road beyond the embedded one: %1 s; less the stand-in's part, the OCI "
                          "driver's: %2 s (%3x the embedded dataset)\n")
               .arg(road, 0, 'f', 3)
               .arg(road - standIn, 0, 'f', 3)
               .arg((best[3] - standIn) / best[2], 0, 'f', 2);
    out << QStringLiteral("grid's first rows (Open, first 100 rows), median of 20, wall ms: embedded %1, "
                          "OCI %2\n")
               .arg(Median(first[0]), 0, 'f', 2)
               .arg(Median(first[1]), 0, 'f', 2);
    embedded.Disconnect();
    oci.Disconnect();
    const bool ok = seen[0] == rows && seen[1] == rows && seen[2] == rows && seen[3] == rows;
    return ok ? 0 : 1;
}
