// Takes the data export screenshot under a bare X server (see screenshot-export.sh): the
// "Export" dialog on its CSV page for the result of a query of EMP. Writes the PNG
// file into the folder named by its argument.

#include "engine/Engine.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "results/ExportDialog.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    engine::TDatabase::OpenFile(path); // a new database holds the demo schema with EMP
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(demo, nullptr, QStringLiteral("select * from emp")));

    TExportParameters params;
    params.Load();
    params.DataSet = ds.get();
    params.ConnID = demo;
    params.SetTableName(QStringLiteral("EMP"));
    params.ExportFormat = efCSV;
    params.ExportTarget = etFile;
    params.ExportFileName = QDir::homePath() + QStringLiteral("/emp.csv");
    TfrmExportOutputDialog dialog(nullptr, &params);
    dialog.move(20, 20);
    dialog.show();
    dialog.pgcPages->setCurrentWidget(dialog.tsCSV);
    Settle();
    const QRect area = dialog.frameGeometry().adjusted(-10, -10, 10, 10);
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, std::max(0, area.x()), std::max(0, area.y()), area.width(),
                                                     area.height());
    const bool saved = shot.save(out + QStringLiteral("/export-dialog-csv.png"));
    dialog.hide();
    ds.reset();
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return saved ? 0 : 1;
}
