// Takes the new-constraint dialog screenshots under a bare X server (see
// screenshot-dba-dialogs.sh): a foreign key of EMP to DEPT with two columns on the Details page,
// and the same constraint's script on the Source page. Writes the PNG files into the folder
// named by its argument.

#include "browser/ColumnSelector.h"
#include "browser/ToolConstraintDialog.h"
#include "core/DialogManager.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

namespace
{

bool Shoot(QWidget &Dialog, const QString &File)
{
    Settle();
    const QRect area = Dialog.frameGeometry().adjusted(-10, -10, 10, 10);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, std::max(0, area.x()), std::max(0, area.y()), area.width(), area.height());
    return shot.save(File);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    engine::TDatabase::OpenFile(path); // a new database holds the demo schema with EMP and DEPT
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    // A message box (a list the account may not read) is closed and reported, never waited on.
    TDialogManager::SetModalHook([](QDialog *Dialog) {
        QTimer::singleShot(0, Dialog, [Dialog] {
            if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                qWarning("%s", qPrintable(box->text()));
            }
            Dialog->reject();
        });
    });
    bool saved = false;
    {
        TfrmToolNewConstraint dialog(nullptr, demo, QStringLiteral("DEMO"), QStringLiteral("EMP"));
        dialog.resize(620, 520);
        dialog.move(20, 20);
        dialog.edtConstraintName->setText(QStringLiteral("emp_dept_mgr_fk"));
        dialog.rbnForeignKey->setChecked(true);
        QListWidget *columns = dialog.csrForeignKey->clxColumns;
        for (int i = 0; i < columns->count(); ++i) {
            if (columns->item(i)->text() == QLatin1String("DEPTNO")) {
                columns->item(i)->setCheckState(Qt::Checked);
                columns->setCurrentRow(i);
            }
        }
        dialog.cbxFKTableName->setCurrentIndex(dialog.cbxFKTableName->findText(QStringLiteral("DEPT")));
        dialog.cbbDeleteAction->setCurrentIndex(1);
        dialog.show();
        dialog.pcMain->setCurrentWidget(dialog.tsDetails);
        saved = Shoot(dialog, out + QStringLiteral("/new-constraint-details.png"));
        dialog.pcMain->setCurrentWidget(dialog.tsSource);
        saved = Shoot(dialog, out + QStringLiteral("/new-constraint-source.png")) && saved;
        dialog.hide();
    }
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return saved ? 0 : 1;
}
