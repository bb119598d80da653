#pragma once

#include "core/ModulePanel.h"
#include "scripting/ScriptExport.h"

#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTabWidget;
class QToolButton;
class TfreScriptExporterCompare;
class QTreeView;
class TRefillingComboBox;
class TSearchResultsModel;
struct TSearchNodeData;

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
    void NotifySettingsChanged() override;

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

    // The "Search sources" page (ScriptExporterSearch.cpp).
    void cbbSearchSchemaListDropDown();
    void btnSearchClick();
    void vstSearchResultsDblClick(const QModelIndex &Index);
    void mimSearchExpandAllClick();
    void mimSearchCollapseAllClick();
    QWidget *tsSearch = nullptr;
    TRefillingComboBox *cbbSearchSchemaList = nullptr;
    QLineEdit *edtSearchText = nullptr;
    QToolButton *btnSearch = nullptr;
    QTreeView *vstSearchResults = nullptr;
    TSearchResultsModel *FSearchResults = nullptr; // child
    QMenu *pumSearchResults = nullptr;
    QAction *acSearch = nullptr;
    QAction *mimSearchExpandAll = nullptr;
    QAction *mimSearchCollapseAll = nullptr;

private:
    void UpdateNames();
    void CreateSearchPage();
    void SetSearchSchema(const QString &Schema);
    void ApplySearchFont();
    void SearchSources(const QString &Schema);
    void SearchViewSources(const QString &Schema);
    std::vector<TSearchNodeData> vstSearchResultsInitChildren(const TSearchNodeData &Node);

    QString FPrevPrefix;
    bool FExporting = false;
    QString FSearchText; // the text of the last search, for the marks
};

void RegisterScriptExporterPanel();
