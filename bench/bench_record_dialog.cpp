// The record edit dialog of a wide table: 300 columns, of which 30 carry single-column foreign
// keys to a parent table and 30 a CHECK ... IN list, on an embedded database on disk. Each round
// builds the dialog over the table's one row (dictionary reads, one typed editor per column, the
// labels lined up) and shows it offscreen.
//
//   bench_record_dialog [rounds]
//
// Prints the time of each step of the best round and the median of the rounds.
//
// Goal: the dialog open in under 300 ms.

#include "engine/Engine.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "results/RecordDialogs.h"
#include "results/ResultGridModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

// Generates a column list and a matching value list, turns them into one table with one row, and
// opens that row once as a dataset in edit mode. Every round binds a new dialog to this same
// dataset, so the rounds differ in the dialog and not in the data. The edit is cancelled only
// after the last round, and then dataset, query factory link and manager are released in that
// order.
int main(int argc, char **argv)
{
    // Read by Qt while QApplication is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // An argument that is not a number converts to 0 and is raised to 1; the summary needs at
    // least one total.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    QTextStream out(stdout);

    // The directory lies under the current one and is removed with its contents when dir is
    // destroyed, after the manager has been reset.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-record-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("record.db"));
    engine::TDatabase::OpenFile(path);
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);

    constexpr int Columns = 300;
    constexpr int ForeignKeys = 30;
    constexpr int Checks = 30;
    manager->ExecQuery(demo, nullptr, QStringLiteral("create table bench_parent (id number(10) primary key, name varchar2(30))"));
    manager->ExecQuery(demo, nullptr, QStringLiteral("insert into bench_parent values (1, 'one')"));
    // Both lists grow by one entry per column and must stay in step, as the INSERT names no
    // columns. The id is entry 0, so the loop starts at 1.
    QStringList columns{QStringLiteral("id number(10) primary key")};
    QStringList values{QStringLiteral("1")};
    for (int i = 1; i < Columns; ++i) {
        // Pads to three digits: c001 to c299.
        const QString name = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i <= ForeignKeys) {
            // Without a column list the reference goes to the parent's primary key. The value 1
            // below matches the one parent row.
            columns << name + QStringLiteral(" number(10) references bench_parent");
            values << QStringLiteral("1");
        } else if (i <= ForeignKeys + Checks) {
            // Columns 31 to 60. The literal 'B,C' contains a comma, so the list has three values
            // although splitting at commas would give four pieces.
            columns << name + QStringLiteral(" varchar2(5) check (") + name.toUpper() +
                           QStringLiteral(" in ('A', 'B,C', 'D'))");
            values << QStringLiteral("'A'");
        } else if (i % 4 == 0) {
            columns << name + QStringLiteral(" date");
            values << QStringLiteral("sysdate");
        } else if (i % 4 == 1) {
            columns << name + QStringLiteral(" number(12,2) check (") + name.toUpper() + QStringLiteral(" >= 0)");
            // The column's own number satisfies its >= 0 check.
            values << QString::number(i);
        } else {
            columns << name + QStringLiteral(" varchar2(40)");
            values << QStringLiteral("'value %1'").arg(i);
        }
    }
    manager->ExecQuery(demo, nullptr, QStringLiteral("create table bench_wide (") + columns.join(QStringLiteral(", ")) + u')');
    manager->ExecQuery(demo, nullptr, QStringLiteral("insert into bench_wide values (") + values.join(QStringLiteral(", ")) + u')');
    manager->ExecQuery(demo, nullptr, QStringLiteral("commit"));

    // The rowid comes first, which makes it field 0 and the table's id field 1.
    std::unique_ptr<TBrenvoDataset> ds(
        manager->OpenQuery(demo, nullptr, QStringLiteral("select rowid, t.* from bench_wide t")));
    // Puts the row in edit mode once, on the dataset's session; it stays so for all rounds.
    RunOnSession(ds.get(), [&ds] { ds->Edit(); });

    std::vector<double> totals;
    double bestSetData = 0;
    double bestShow = 0;
    int editors = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto dialog = std::make_unique<TfrmEditRecordDialog>();
        // Passes field 1, the first real column, not the rowid.
        dialog->SetData(demo, ds.get(), QStringLiteral("DEMO"), QStringLiteral("BENCH_WIDE"),
                        &ds->Fields(1));
        const double setData = double(timer.nsecsElapsed()) / 1e6;
        dialog->show();
        // Delivers the events that show() queued, so their handling counts towards the total.
        QCoreApplication::processEvents();
        const double total = double(timer.nsecsElapsed()) / 1e6;
        editors = int(dialog->Editors().size());
        // Compared before the total is stored, and the empty test guards min_element in the first
        // round. The two parts kept belong to the same round as the best total.
        if (totals.empty() || total < *std::min_element(totals.begin(), totals.end())) {
            bestSetData = setData;
            bestShow = total - setData;
        }
        totals.push_back(total);
        dialog->hide();
    }
    // Sorting puts the best total in front and allows the median by index: with 10 rounds that is
    // index 5, the sixth smallest.
    std::sort(totals.begin(), totals.end());
    out << "record dialog, " << Columns << " columns (" << ForeignKeys << " foreign keys, " << Checks
        << " CHECK lists), " << editors << " editors, " << rounds << " rounds\n";
    out << QStringLiteral("  best:   %1 ms (dictionary and editors %2 ms, show %3 ms)\n")
               .arg(totals.front(), 0, 'f', 1)
               .arg(bestSetData, 0, 'f', 1)
               .arg(bestShow, 0, 'f', 1);
    // The goal is judged by the median, not by the best round.
    out << QStringLiteral("  median: %1 ms   goal < 300 ms: %2\n")
               .arg(totals[totals.size() / 2], 0, 'f', 1)
               .arg(totals[totals.size() / 2] < 300 ? QStringLiteral("met") : QStringLiteral("missed"));
    RunOnSession(ds.get(), [&ds] { ds->Cancel(); });
    ds.reset();
    // The factory was given a plain pointer to the manager, so it is cleared before the manager is
    // destroyed.
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return 0;
}
