// Takes the run-procedure dialog screenshot under a bare X server (see
// screenshot-run-procedure.sh): the dialog on the packaged function ORDERS.ADD_LINE with 17 and
// abc typed for its input arguments. Writes the PNG file into the folder named by its argument.

#include "editors/RunProcedureDialog.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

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
    const TConnID demo =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    manager->ExecQuery(demo, nullptr,
                       QStringLiteral("create or replace package orders is\n"
                                      "  function add_line(p_order in number, p_text in varchar2,\n"
                                      "                    p_id out number) return number;\n"
                                      "end orders;"));

    int code = 1;
    {
        TfrmRunProcedure dialog;
        dialog.SetObject(demo, QStringLiteral("DEMO"), QStringLiteral("ORDERS"),
                         QStringLiteral("PACKAGE"));
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("sgdArguments"));
        grid->item(1, TfrmRunProcedure::colValue)->setText(QStringLiteral("17"));
        grid->item(2, TfrmRunProcedure::colValue)->setText(QStringLiteral("abc"));
        grid->setCurrentCell(2, TfrmRunProcedure::colValue);
        dialog.resize(620, 600);
        dialog.move(20, 20);
        dialog.show();
        Settle();
        const QRect area = dialog.frameGeometry().adjusted(-10, -10, 10, 10);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, std::max(0, area.x()), std::max(0, area.y()), area.width(), area.height());
        code = shot.save(out + QStringLiteral("/run-procedure-dialog.png")) ? 0 : 1;
    }
    SetQueryFactoryConnectionInfo(nullptr);
    OracleManager = nullptr;
    manager.reset();
    return code;
}
