#pragma once

#include "core/ModulePanel.h"
#include "scripting/ScriptExport.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TfreScriptExporterCompare;

// "Script exporter": writes the DDL of a schema as ordered SQL*Plus scripts (the Exports page)
// and compares two schemas (the Compare page).
class TfrePanelScriptExporter : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfrePanelScriptExporter(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelScriptExporter() override;

    QString GetPanelModuleName() const override { return QStringLiteral("Script exporter"); }
    void SetConnection(TConnID Value) override;
    bool CloseQuery() override;
    QString RunningCallMessage() const override;

    // The export options as the page shows them.
    TScriptExportOptions Options() const;

    // Handlers, public for the tests.
    void cbbSchemaListChange();
    void edtNamePrefixChange();
    void chkExportTargetClick();
    void btnExportClick();
    void btnOpenFolderClick();
    void sbnOutputDirClick();
    void btnSettingsClick();

    QTabWidget *pcMain = nullptr;
    QWidget *tsExports = nullptr;
    QComboBox *cbbSchemaList = nullptr;
    QLineEdit *edtOutputDir = nullptr;
    QToolButton *sbnOutputDir = nullptr;
    QLineEdit *edtNamePrefix = nullptr;
    QCheckBox *chkCreateDBSetup = nullptr;
    QCheckBox *chkCreateDBCreate = nullptr;
    QCheckBox *chkIncludeSpool = nullptr;
    QCheckBox *chkIncludeScriptRemarks = nullptr;
    QCheckBox *chkExportTarget = nullptr;
    QLineEdit *edtAllInOneFileName = nullptr;
    QComboBox *cbxAllInOneTarget = nullptr;
    // The section grid, in the export's section order: chkSection<Word>, edtFile<Word> and
    // cbxTarget<Word> ("Table", "ForeignKey", ...).
    std::array<QCheckBox *, sesCount> chkSections{};
    std::array<QLineEdit *, sesCount> edtFileNames{};
    std::array<QComboBox *, sesCount> cbxTargets{};
    QToolButton *btnExport = nullptr;
    QToolButton *btnOpenFolder = nullptr;
    QToolButton *btnSettings = nullptr;
    QAction *acExport = nullptr;
    QAction *acOpenFolder = nullptr;
    QAction *acBrowseOutputDir = nullptr;
    QAction *acSettings = nullptr;
    TfreScriptExporterCompare *tsCompare = nullptr;

private:
    void UpdateNames();

    QString FPrevPrefix;
    bool FExporting = false;
};

void RegisterScriptExporterPanel();
