// Takes the diagram builder screenshot under a bare X server (see screenshot-diagram-builder.sh):
// the embedded DEMO schema's DEPT, EMP and PROJECT with their columns, keys and data types,
// joined by their foreign keys (EMP's key to itself included), EMP selected. Writes the PNG file
// into the folder named by its argument.

#include "core/ImageManager.h"
#include "diagram/DiagramBuilderWindow.h"
#include "diagram/DiagramModel.h"
#include "editors/ParameterManager.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    auto database = engine::TDatabase::OpenFile(path);

    ImageManager = new TImageManager();
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    TParameterManager params;
    ParameterManager = &params;
    const TConnID demo =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);

    bool shot = false;
    {
        TfrePanelDiagramBuilder window(nullptr, nullptr);
        window.setWindowTitle(window.GetPanelModuleName());
        window.setGeometry(10, 10, 1260, 660);
        window.SetConnection(demo);
        window.show();
        window.AddTables(QStringLiteral("DEMO"), {QStringLiteral("DEPT"), QStringLiteral("EMP"),
                                                  QStringLiteral("PROJECT")});
        TBrenvoDiagram *d = window.Diagram();
        d->FindTable("DEMO", "DEPT")->Pos = QPoint(40, 150);
        d->FindTable("DEMO", "EMP")->Pos = QPoint(420, 40);
        d->FindTable("DEMO", "PROJECT")->Pos = QPoint(420, 320);
        d->FindTable("DEMO", "PROJECT")->FindColumn("TITLE")->IsChecked = true;
        d->FindTable("DEMO", "EMP")->FindColumn("ENAME")->IsChecked = true;
        Settle();
        window.UpdateDrawingAreaSize();
        // EMP selected by a press on its header, as a user does.
        const QPoint header(430, 48);
        QMouseEvent press(QEvent::MouseButtonPress, header, window.pbxDiagram->mapToGlobal(header),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.pbxDiagram, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, header,
                            window.pbxDiagram->mapToGlobal(header), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(window.pbxDiagram, &release);
        Settle();
        const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1280, 680);
        shot = image.save(out + QStringLiteral("/diagram-builder.png"));
    }
    ParameterManager = nullptr;
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return shot ? 0 : 1;
}
