// Takes the screenshot of the diff window under a bare X server (see screenshot-diff-viewer.sh):
// the body of a package as two schemas hold it, one with a changed line, a line only in the
// reference and lines only in the target. Writes the PNG file into the folder named by its
// argument.

#include "core/ConfigManager.h"
#include "scripting/DiffViewer.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TConfigManager config;
    ConfigManager = &config;

    const QStringList reference{
        "CREATE OR REPLACE PACKAGE BODY ORDERS_API IS",
        "",
        "  FUNCTION order_total(p_order_id IN NUMBER) RETURN NUMBER IS",
        "    v_total NUMBER;",
        "  BEGIN",
        "    SELECT SUM(amount * quantity)",
        "      INTO v_total",
        "      FROM order_lines",
        "     WHERE order_id = p_order_id;",
        "    RETURN NVL(v_total, 0);",
        "  END order_total;",
        "",
        "  PROCEDURE close_order(p_order_id IN NUMBER) IS",
        "  BEGIN",
        "    UPDATE orders SET status = 'CLOSED' WHERE id = p_order_id;",
        "    log_event('close', p_order_id);",
        "  END close_order;",
        "",
        "END ORDERS_API;",
        "/",
    };
    const QStringList target{
        "CREATE OR REPLACE PACKAGE BODY ORDERS_API IS",
        "",
        "  FUNCTION order_total(p_order_id IN NUMBER) RETURN NUMBER IS",
        "    v_total NUMBER;",
        "  BEGIN",
        "    SELECT SUM(amount * quantity * (1 - discount))",
        "      INTO v_total",
        "      FROM order_lines",
        "     WHERE order_id = p_order_id;",
        "    RETURN NVL(v_total, 0);",
        "  END order_total;",
        "",
        "  PROCEDURE close_order(p_order_id IN NUMBER) IS",
        "  BEGIN",
        "    UPDATE orders SET status = 'CLOSED' WHERE id = p_order_id;",
        "  END close_order;",
        "",
        "  PROCEDURE reopen_order(p_order_id IN NUMBER) IS",
        "  BEGIN",
        "    UPDATE orders SET status = 'OPEN' WHERE id = p_order_id;",
        "  END reopen_order;",
        "",
        "END ORDERS_API;",
        "/",
    };
    bool shot = false;
    {
        TfrmDiffViewer window(nullptr, QStringLiteral("APPL_SALES at SALESDB"),
                              QStringLiteral("APPL_SALES at SALESTEST"), reference, target);
        window.setGeometry(20, 20, 1180, 560);
        window.show();
        window.raise();
        window.activateWindow();
        Settle();
        const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1220, 600);
        shot = image.save(out + QStringLiteral("/diff-viewer-package.png"));
    }
    ConfigManager = nullptr;
    return shot ? 0 : 1;
}
