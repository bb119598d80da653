// Takes the PL/SQL debugger screenshot under a bare X server (see screenshot-debugger.sh): the
// body of a package stopped at a breakpoint after one step, with two watches and the call stack
// on show. Writes the PNG file into the folder named by its argument.

#include "core/DialogManager.h"
#include "core/Seams.h"
#include "editors/PlsqlDebugFrame.h"
#include "editors/PlsqlDebuggerWindow.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "scripting/ScriptGenerator.h"

#include "ScreenshotUtil.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    engine::TDatabase::OpenFile(path);
    auto manager = std::make_unique<TOracleManager>();
    OracleManager = manager.get();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID demo =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    manager->ExecQuery(demo, nullptr, QStringLiteral("alter session set plsql_debug = true"));
    manager->ExecQuery(demo, nullptr,
                       QStringLiteral("create or replace package orders is\n"
                                      "  g_lines number := 0;\n"
                                      "  procedure add_lines(p_count in number);\n"
                                      "end orders;"));
    manager->ExecQuery(demo, nullptr,
                       QStringLiteral("create or replace package body orders is\n"
                                      "  function line_price(p_line in number) return number is\n"
                                      "  begin\n"
                                      "    return p_line * 2.5;\n"
                                      "  end line_price;\n"
                                      "\n"
                                      "  procedure add_lines(p_count in number) is\n"
                                      "    v_total number := 0;\n"
                                      "  begin\n"
                                      "    for i in 1 .. p_count loop\n"
                                      "      v_total := v_total + line_price(i);\n"
                                      "      g_lines := g_lines + 1;\n"
                                      "    end loop;\n"
                                      "    dbms_output.put_line('total ' || v_total);\n"
                                      "  end add_lines;\n"
                                      "end orders;"));

    int code = 1;
    {
        TDialogManager::SetModalHook([](QDialog *dialog) {
            QTimer::singleShot(0, dialog, [dialog] {
                if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
                    static const QStringList names{QStringLiteral("V_TOTAL"), QStringLiteral("P_COUNT")};
                    static int next = 0;
                    input->setTextValue(names.value(next++));
                    input->accept();
                }
            });
        });
        TfrePanelPLSQLDebugger window(nullptr, nullptr);
        window.SetConnection(demo);
        window.resize(1100, 720);
        window.move(20, 20);
        window.show();
        TfrePLSQLDebug *frame = window.LoadObjectSource(QStringLiteral("DEMO"), QStringLiteral("ORDERS"));
        frame->ToggleBreakpoint(11);
        frame->ToggleBreakpoint(14);
        window.acAddWatch->trigger();
        window.acAddWatch->trigger();
        window.StartDebugger({QStringLiteral("begin"), QStringLiteral("  orders.add_lines(p_count => 3);"),
                              QStringLiteral("end;")});
        window.acStepOver->trigger();
        window.acStepOver->trigger();
        frame->pcDebugger->setCurrentWidget(frame->tsWatches);
        Settle();
        const QRect area = window.frameGeometry().adjusted(-10, -10, 10, 10);
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, std::max(0, area.x()), std::max(0, area.y()), area.width(), area.height());
        code = shot.save(out + QStringLiteral("/debugger-window.png")) ? 0 : 1;
        // The call stack page of the same stop.
        frame->pcDebugger->setCurrentWidget(frame->tsCallStack);
        Settle();
        shot = QGuiApplication::primaryScreen()->grabWindow(
            0, std::max(0, area.x()), std::max(0, area.y()), area.width(), area.height());
        code = (shot.save(out + QStringLiteral("/debugger-call-stack.png")) && code == 0) ? 0 : 1;
        window.StopDebugger();
        TDialogManager::SetModalHook({});
    }
    OracleScriptGenerator = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    OracleManager = nullptr;
    manager.reset();
    return code;
}
