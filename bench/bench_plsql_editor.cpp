// The PL/SQL editor tab, offscreen, on a generated package of a 2,000-line package header and a
// 20,000-line body, against an embedded database on disk:
//  1. opening the text with its outline (and the gutter numbered per unit);
//  2. the outline rebuild after a line is inserted (tree and gutter included), which runs on
//     every Enter;
//  3. a whole compile with 100 errors on the embedded engine, error list included;
//  4. the proposal at the caret: the columns of a 1,000-column table, cold (the first proposal
//     of a new session), warm (again in that session, the completion cache cleared) and from the
//     completion cache.
//
//   bench_plsql_editor [rounds]
//
// Goals: open < 150 ms, outline rebuild < 50 ms, compile with the error list < 500 ms, proposal
// from the cache < 10 ms and cold < 50 ms.

#include "core/Seams.h"
#include "editors/EditorSettings.h"
#include "editors/ParameterManager.h"
#include "editors/PlsqlEditFrame.h"
#include "editors/PlsqlNavigator.h"
#include "engine/Engine.h"
#include "language/CodeCompletionMgr.h"
#include "language/CompletionProposal.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace
{

constexpr int kProcedures = 1000;
constexpr int kErrors = 100;
constexpr int kWideColumns = 1000;

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0.0 : Values[Values.size() / 2];
}

// The package: two lines per procedure in the package header, twenty in the body; every tenth
// procedure refers to a variable that does not exist.
QString PackageText(int &SpecLines, int &BodyLines)
{
    QStringList spec{QStringLiteral("CREATE OR REPLACE PACKAGE bench_pkg IS")};
    for (int i = 0; i < kProcedures; ++i) {
        spec << QStringLiteral("  -- p%1 adds its argument twice").arg(i)
             << QStringLiteral("  PROCEDURE p%1(p_a NUMBER);").arg(i);
    }
    spec << QStringLiteral("END bench_pkg;") << QStringLiteral("/");
    QStringList body{QStringLiteral("CREATE OR REPLACE PACKAGE BODY bench_pkg IS")};
    for (int i = 0; i < kProcedures; ++i) {
        body << QStringLiteral("  PROCEDURE p%1(p_a NUMBER) IS").arg(i)
             << QStringLiteral("    v_total NUMBER := 0;")
             << QStringLiteral("    v_name VARCHAR2(30);")
             << QStringLiteral("  BEGIN");
        body << (i % (kProcedures / kErrors) == 0
                     ? QStringLiteral("    v_total := p_a * no_such_%1;").arg(i)
                     : QStringLiteral("    v_total := p_a * 2;"));
        for (int k = 0; k < 13; ++k) {
            body << QStringLiteral("    v_total := v_total + %1;").arg(k);
        }
        body << QStringLiteral("    v_name := 'p%1';").arg(i) << QStringLiteral("  END p%1;").arg(i);
    }
    body << QStringLiteral("END bench_pkg;") << QStringLiteral("/");
    SpecLines = int(spec.size());
    BodyLines = int(body.size());
    return spec.join(u'\n') + u'\n' + body.join(u'\n') + u'\n';
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    QTextStream out(stdout);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-plsqledit-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("plsqledit.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto setup = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        QStringList columns;
        for (int i = 0; i < kWideColumns; ++i) {
            columns << QStringLiteral("c%1 number").arg(i);
        }
        setup->Execute(QStringLiteral("create table wide (%1)").arg(columns.join(u',')));
        setup->Commit();
    }

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    const TConnID conn = manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    TParameterManager params;
    ParameterManager = &params;
    RegisterCodeCompletionManager();
    StandardEditorConfig()->PLSQLEditor->ScriptShowExecuteMessage = false;
    StandardEditorConfig()->PLSQLEditor->ShowElementLineNrs = true;

    int specLines = 0;
    int bodyLines = 0;
    const QString text = PackageText(specLines, bodyLines);
    const QByteArray data = text.toUtf8();

    auto frame = std::make_unique<TfrePLSQLEdit>();
    frame->resize(1200, 800);
    frame->show();
    frame->SetConnection(conn);
    QCoreApplication::processEvents();

    // 1. Opening with the outline.
    std::vector<double> openMs;
    for (int r = 0; r < rounds; ++r) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QElapsedTimer clock;
        clock.start();
        frame->OpenThisSource(buffer, QStringLiteral("bench_pkg"));
        QCoreApplication::processEvents();
        openMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    out << QStringLiteral("open (%1-line header, %2-line body) with the outline: %3 ms "
                          "(median of %4; goal < 150 ms), %5 units\n")
               .arg(specLines)
               .arg(bodyLines)
               .arg(Median(openMs), 0, 'f', 1)
               .arg(rounds)
               .arg(frame->Navigator()->Analyzer().ItemCount());
    out.flush();

    // 2. The outline rebuild after a line is inserted in the body.
    std::vector<double> rebuildMs;
    const int bodyLine = specLines + bodyLines / 2;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        frame->Editor()->insertAt(QStringLiteral("\n"), bodyLine, 0);
        QCoreApplication::processEvents();
        rebuildMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    out << QStringLiteral("outline and gutter rebuilt after a line is inserted: %1 ms "
                          "(median of %2; goal < 50 ms), gutter of line %3: \"%4\"\n")
               .arg(Median(rebuildMs), 0, 'f', 1)
               .arg(rounds)
               .arg(bodyLine + 1)
               .arg(frame->GutterText(bodyLine + 1));
    out.flush();

    // 3. A whole compile with 100 errors.
    std::vector<double> compileMs;
    int entries = 0;
    for (int r = 0; r < qMin(rounds, 3); ++r) {
        QElapsedTimer clock;
        clock.start();
        frame->CompileSource(false);
        QCoreApplication::processEvents();
        compileMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        entries = frame->lvErrors->topLevelItemCount();
    }
    out << QStringLiteral("whole compile with %1 errors and the error list: %2 ms (median of %3; "
                          "goal < 500 ms), %4 entries, status \"%5\"\n")
               .arg(kErrors)
               .arg(Median(compileMs), 0, 'f', 1)
               .arg(qMin(rounds, 3))
               .arg(entries)
               .arg(frame->StatusPanelText(3));
    out.flush();

    // The engine's own share: the body compiled straight through the Oracle manager.
    {
        const QString bodyText = text.section(QStringLiteral("CREATE OR REPLACE PACKAGE BODY"), 1)
                                     .prepend(QStringLiteral("CREATE OR REPLACE PACKAGE BODY"));
        QString statement = bodyText.trimmed();
        if (statement.endsWith(u'/')) {
            statement.chop(1);
        }
        QElapsedTimer clock;
        clock.start();
        try {
            manager.ExecQuery(conn, nullptr, statement.trimmed());
        } catch (const std::exception &) {
            // The body compiles with errors, as in the editor.
        }
        out << QStringLiteral("  of which the engine compiling the body alone: %1 ms\n")
                   .arg(double(clock.nsecsElapsed()) / 1e6, 0, 'f', 1);
        out.flush();
    }

    // 4. The columns of the 1,000-column table at the caret: cold, the first proposal of a new
    // session (nothing in the completion cache, no query prepared by the engine, no dictionary
    // view made on the session's connection); warm, the same again in that session with the
    // completion cache cleared; and from the completion cache.
    const QString query = QStringLiteral(
        "CREATE OR REPLACE PROCEDURE bench_q IS\nBEGIN\n  FOR r IN (SELECT w. FROM wide w) LOOP\n"
        "    NULL;\n  END LOOP;\nEND;\n");
    frame->Editor()->setText(query);
    std::vector<double> proposalMs[3]; // cold, warm, cached
    int shown = 0;
    for (int r = 0; r < rounds; ++r) {
        const TConnID fresh =
            manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
        frame->SetConnection(fresh);
        QCoreApplication::processEvents();
        for (int kind = 0; kind < 3; ++kind) {
            if (kind < 2) {
                GetCodeCompletionManager()->Clear();
            }
            frame->Editor()->setCursorPosition(2, 21);
            QElapsedTimer clock;
            clock.start();
            frame->SetProposalFromShortCut(true);
            frame->ExecuteCompletionProposal(false);
            proposalMs[kind].push_back(double(clock.nsecsElapsed()) / 1e6);
            shown = frame->CodeProposal()->Model()->rowCount();
            frame->CodeProposal()->Cancel();
        }
        frame->SetConnection(conn);
        manager.EndConnection(fresh);
    }
    out << QStringLiteral(
               "proposal of the columns of a %1-column table, medians of %2, %3 entries:\n"
               "  cold (the first of a new session) %4 ms (goal < 50 ms)\n"
               "  warm (again in that session, the completion cache cleared) %5 ms\n"
               "  from the completion cache %6 ms (goal < 10 ms)\n")
               .arg(kWideColumns)
               .arg(rounds)
               .arg(shown)
               .arg(Median(proposalMs[0]), 0, 'f', 1)
               .arg(Median(proposalMs[1]), 0, 'f', 1)
               .arg(Median(proposalMs[2]), 0, 'f', 2);
    out.flush();
    frame.reset();
    ParameterManager = nullptr;
    return 0;
}
