#pragma once

// The program's main window with the workspace's quick-launch bar and taskbar, logged in to the
// embedded engine on demand. The SQL and PL/SQL editors are the real ones; the local Oracle
// information tool (the one tool that needs no connection) opens a stand-in window.

#include "../core/FrameTestSupport.h"
#include "../oracle/OracleManagerTestUtil.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorFrame.h"
#include "editors/ParameterManager.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditorWindow.h"
#include "oracle/ConnectionActions.h"
#include "oracle/OracleManager.h"
#include "workspace/ModuleTaskbar.h"
#include "workspace/ProjectManager.h"
#include "workspace/QuickLaunch.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <Qsci/qsciscintilla.h>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// The stand-in window of the local Oracle information tool.
class TfreBarsLocalPanel : public TfreBasicModulePanel
{
    Q_OBJECT
public:
    TfreBarsLocalPanel(QWidget *owner, TBrenvoModule *module) : TfreBasicModulePanel(owner, module)
    {
    }
    QString GetPanelModuleName() const override { return QStringLiteral("Local Oracle info"); }
};

// Answers each modal dialog with No (a message box) or Cancel, and keeps the texts.
class TBarsDialogAnswerer
{
public:
    TBarsDialogAnswerer()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                return;
            }
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                Seen << box->text();
                if (box->button(QMessageBox::No)) {
                    box->button(QMessageBox::No)->click();
                    return;
                }
            } else {
                Seen << dialog->windowTitle();
            }
            dialog->reject();
        });
        FTimer.start();
    }
    QStringList Seen;

private:
    QTimer FTimer;
};

class TBarsFixture
{
public:
    TBarsFixture()
    {
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterOracleManager();
        RegisterConnectionActions();
        RegisterParameterManager();
        RegisterSQLEditorPanel();
        RegisterPLSQLEditorPanel();
        // The workspace's registration installs the bars with the project manager.
        RegisterProjectManager();
        RegisterModulePanelClass(QStringLiteral("TfrePanelLocalOracleInfo"),
                                 PanelClassOf<TfreBarsLocalPanel>());
        Main = std::make_unique<TfrmMain>();
        GeneralConfig()->ConnectionStartType = cstNone;
        Manager = TOracleManager::Instance();
        Manager->SetWaitWindowDelay(600000);
        Main->resize(1000, 600);
        Main->show();
        QApplication::setActiveWindow(Main.get());
        QTest::qWait(20);
    }
    ~TBarsFixture()
    {
        if (ModulePanelManager) {
            for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
                if (auto *panel =
                        qobject_cast<TfrePanelStandardEditor *>(ModulePanelManager->Panels(i))) {
                    for (int t = 0; t < panel->FileCount(); ++t) {
                        panel->GetFiles(t)->Editor()->setModified(false);
                    }
                }
            }
        }
        Main->close();
        Main.reset();
        FreeOracleManager();
        UnregisterModulePanelClass(QStringLiteral("TfrePanelLocalOracleInfo"));
    }

    TConnID Connect(const QColor &Color = QColor())
    {
        return Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path(),
                                         ocaNormal, false, QString(), Color);
    }
    TBrenvoModule *Module(const char *ClassName) const
    {
        return ModuleManager()->FindModuleByName(QString::fromLatin1(ClassName));
    }
    TfreQuickLaunch *QuickLaunch() const
    {
        return qobject_cast<TfreQuickLaunch *>(Main->QuickLaunch);
    }
    TfreModuleTaskbar *Taskbar() const { return qobject_cast<TfreModuleTaskbar *>(Main->mtbMain); }
    // A tool's button on the quick-launch bar, by the tool's descriptor class.
    QToolButton *Button(const char *ModuleClass) const
    {
        return Main->QuickLaunch->findChild<QToolButton *>(QStringLiteral("btn") +
                                                           QString::fromLatin1(ModuleClass));
    }
    // Whether a user sees the tool's button: shown, inside the bar.
    bool ButtonShown(const char *ModuleClass) const
    {
        QToolButton *button = Button(ModuleClass);
        if (!button || !button->isVisibleTo(Main.get())) {
            return false;
        }
        const QRect inBar(button->mapTo(Main->QuickLaunch, QPoint(0, 0)), button->size());
        return Main->QuickLaunch->rect().contains(inBar);
    }

    TTempSettings Settings;
    TManagerTestDatabase Db;
    TBarsDialogAnswerer Answerer;
    std::unique_ptr<TfrmMain> Main;
    TOracleManager *Manager = nullptr;
};
