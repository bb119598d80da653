#pragma once

// A fresh embedded database with the SQL and PL/SQL editor windows available through a module
// panel manager, the code templates registered anew, and a hook that drives each modal dialog.

#include "../results/ResultsTestUtil.h"

#include "core/CharCase.h"
#include "core/CodeTemplates.h"
#include "core/DialogManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorFrame.h"
#include "editors/EditorTemplates.h"
#include "editors/FileEditorPanel.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TemplateWizards.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QTimer>

class TTemplateFixture
{
public:
    TTemplateFixture()
    {
        ModulePanelManager = &Panels;
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterSQLEditorPanel();
        RegisterPLSQLEditorPanel();
        TemplateManager()->Clear();
        RegisterCodeTemplates();
        WorkArea.resize(1000, 700);
    }
    ~TTemplateFixture()
    {
        TDialogManager::SetModalHook({});
        SetCharCaseSettingReader({});
        // The texts the templates wrote are changes: drop them so closing asks nothing.
        for (int i = 0; i < Panels.PanelCount(); ++i) {
            if (auto *panel = qobject_cast<TfrePanelStandardEditor *>(Panels.Panels(i))) {
                for (int j = 0; j < panel->FileCount(); ++j) {
                    panel->Files(j)->Editor()->setModified(false);
                }
            }
        }
        Panels.CloseAllPanels();
        ModulePanelManager = nullptr;
        TemplateManager()->Clear();
    }

    TModuleNewWindow *Module(const char *ClassName) const
    {
        return static_cast<TModuleNewWindow *>(
            ModuleManager()->FindModuleByName(QString::fromLatin1(ClassName)));
    }
    // A window of the module for the connection, made current.
    TfrePanelStandardFileEditor *OpenWindow(const char *ClassName)
    {
        TModuleNewWindow *module = Module(ClassName);
        return qobject_cast<TfrePanelStandardFileEditor *>(
            Panels.CreateConnectedModulePanel(module->GetPanelClass(), module, Db.ConnID));
    }
    // Runs the registered template of that class name with the connection.
    bool Run(const char *ClassName)
    {
        const int index = TemplateManager()->IndexOfClass(QString::fromLatin1(ClassName));
        if (index < 0) {
            return false;
        }
        auto instance = TemplateManager()->GetTemplate(index).Create();
        return instance->Execute(Db.ConnID);
    }
    // Each modal dialog of type T is handed to Handler once it shows; any other is rejected.
    template <class T> void OnDialog(std::function<void(T *)> Handler)
    {
        TResultsFixture::OnModal([Handler](QDialog *dialog) {
            if (auto *form = qobject_cast<T *>(dialog)) {
                Handler(form);
            }
        });
    }
    // The text of the active tab of the active window.
    QString ActiveText() const
    {
        auto *panel = qobject_cast<TfrePanelStandardEditor *>(Panels.ActivePanel());
        return panel && panel->GetCurrentFile() ? panel->GetCurrentFile()->Editor()->text()
                                                : QString();
    }
    TfrePanelStandardEditor *ActivePanel() const
    {
        return qobject_cast<TfrePanelStandardEditor *>(Panels.ActivePanel());
    }
    static void KeywordCase(TCharCase Case)
    {
        SetCharCaseSettingReader([Case](TCharCaseSetting Setting) {
            return Setting == ccsKeyWord ? Case : ccUpper;
        });
    }

    TResultsFixture Db;
    QWidget WorkArea;
    QLabel Title;
    TModulePanelManager Panels{&WorkArea, &Title};
};
