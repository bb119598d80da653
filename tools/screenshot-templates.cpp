// Takes the template screenshots under a bare X server (see screenshot-templates.sh): the
// "Select template" dialog with a connection, on its Database tab with the trigger chosen, and
// the trigger wizard on its DML page filled in for a table. Writes the PNG files into the folder
// named by its argument.

#include "core/CodeTemplates.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/SelectTemplateDialog.h"
#include "editors/EditorTemplates.h"
#include "editors/ParameterManager.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TemplateWizards.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>

namespace
{

bool Grab(QWidget *window, const QString &file)
{
    Settle();
    const QRect frame = window->frameGeometry();
    const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(
        0, frame.x(), frame.y(), frame.width(), frame.height());
    return image.save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    auto database = engine::TDatabase::OpenFile(path);

    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    TParameterManager params;
    ParameterManager = &params;
    const TConnID demo =
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    // A new database comes with the demo schema's EMP and DEPT.

    RegisterStandardModules(ModuleManager());
    RegisterSQLEditorPanel();
    RegisterPLSQLEditorPanel();
    RegisterCodeTemplates();
    QWidget workArea;
    QLabel title;
    TModulePanelManager panels(&workArea, &title);
    ModulePanelManager = &panels;
    auto *module = static_cast<TModuleNewWindow *>(
        ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor")));
    panels.CreateConnectedModulePanel(module->GetPanelClass(), module, demo);

    bool shot = true;
    {
        TfrmSelectTemplate dialog;
        dialog.move(40, 40);
        dialog.show();
        dialog.atsGroups->setCurrentIndex(1);
        QAbstractItemModel *model = dialog.lvTypes->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == QLatin1String("Trigger")) {
                dialog.lvTypes->setCurrentIndex(model->index(i, 0));
            }
        }
        shot = Grab(&dialog, out + QStringLiteral("/select-template-dialog.png")) && shot;
    }
    {
        TfrmNewTriggerWizard wizard(nullptr, demo);
        wizard.move(40, 40);
        wizard.show();
        wizard.btnNext->click();
        wizard.edtTriggerName->setText(QStringLiteral("emp_biu"));
        wizard.btnNext->click();
        wizard.FillTables();
        wizard.cbxTableName->setEditText(QStringLiteral("EMP"));
        for (int i = 0; i < 2; ++i) {
            wizard.clxDMLEvents->item(i)->setCheckState(Qt::Checked);
        }
        wizard.edtRefNewAs->setText(QStringLiteral("new"));
        wizard.edtRefOldAs->setText(QStringLiteral("old"));
        wizard.chkForEachRow->setChecked(true);
        shot = Grab(&wizard, out + QStringLiteral("/trigger-wizard-dml-page.png")) && shot;
    }
    panels.CloseAllPanels();
    ModulePanelManager = nullptr;
    ParameterManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return shot ? 0 : 1;
}
