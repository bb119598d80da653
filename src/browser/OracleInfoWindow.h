#pragma once

#include "browser/OracleInfoData.h"
#include "core/ModulePanel.h"
#include "oracle/QueryFactory.h"

#include <memory>

class QAction;
class QChart;
class QLabel;
class QLineSeries;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QValueAxis;
class TActionList;
class TAdviceChart;
class TfreBrowserGrid;
class TfreSourceViewer;

// "Oracle information": the configuration and health of the instance behind the connection,
// one page at a time, each read when it is first shown.
class TfrePanelOracleInfo : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    enum TMainPage {
        mpServerConfiguration,
        mpDataFiles,
        mpServerParameters,
        mpResourceLimits,
        mpSharedPool,
        mpSGA,
        mpPGA,
        mpHealthCheck,
        mpSource
    };
    enum TParameterPage { ppPFile, ppSPFile, ppNLS };

    TfrePanelOracleInfo(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelOracleInfo() override;

    QString GetPanelModuleName() const override { return QStringLiteral("Oracle information"); }
    void SetConnection(TConnID Value) override;
    void NotifySettingsChanged() override;

    // Whether a page of the main or of the parameter page control is loaded.
    bool PageLoaded(int Index) const;
    bool ParameterPageLoaded(int Index) const;
    // Loads a page now (as showing it the first time does).
    void LoadPage(int Index);
    void LoadParameterPage(int Index);
    void UpdateActions();

    // The action handlers.
    void SaveParameters();
    void RefreshDataFiles();
    void AlterDatafile();
    void RefreshSGA();
    void FlushSharedPool();
    void RunHealthCheck();
    void DescribeHealthRow();

    QTabWidget *pclMain = nullptr;
    QTabWidget *pclParameters = nullptr;
    // Server configuration
    QTreeWidget *lvwOptions = nullptr;
    QTreeWidget *lvwVersion = nullptr;
    QLabel *lblSessionsMax = nullptr;
    QLabel *lblSessionsWarning = nullptr;
    QLabel *lblSessionsCurrent = nullptr;
    QLabel *lblSessionsHighwater = nullptr;
    QLabel *lblUsersMax = nullptr;
    QTreeWidget *lvwCompatibility = nullptr;
    // Data files
    QToolBar *tbrDataFiles = nullptr;
    QTableWidget *sgdDataFiles = nullptr;
    // Server parameters
    QToolBar *tbrParameters = nullptr;
    QTreeWidget *lvwPFile = nullptr;
    QTreeWidget *lvwSPFile = nullptr;
    QTreeWidget *lvwNLS = nullptr;
    // Resource limits
    QTreeWidget *lvwResources = nullptr;
    QLabel *lblMemoryTargetNote = nullptr;
    TfreBrowserGrid *grdMemoryTargetAdvice = nullptr;
    // Shared pool
    // The DB cache advice chart (the charts module's); without the module a note stands in
    // chvDBCacheAdvice's place and the chart's objects are nullptr.
    std::unique_ptr<TAdviceChart> FAdviceChart;
    QWidget *chvDBCacheAdvice = nullptr;
    QChart *chtDBCacheAdvice = nullptr;
    QLineSeries *srsAdvice = nullptr;
    QLineSeries *srsCurrent = nullptr;
    QValueAxis *axsCacheSize = nullptr;
    QValueAxis *axsPhysicalReads = nullptr;
    TfreBrowserGrid *grdSharedPoolAdvice = nullptr;
    // SGA
    QToolBar *tbrSGA = nullptr;
    QTreeWidget *vstPool = nullptr;
    QTreeWidget *lvwSGA = nullptr;
    QLabel *lblSGANote = nullptr;
    QLabel *lblSGATargetNote = nullptr;
    TfreBrowserGrid *grdSGATargetAdvice = nullptr;
    // PGA
    QTreeWidget *lvwPGA = nullptr;
    TfreBrowserGrid *grdPGATargetAdvice = nullptr;
    // Health check
    QPushButton *btnRunCheck = nullptr;
    QTreeWidget *lvwHealth = nullptr;
    // Source
    TfreSourceViewer *svrSource = nullptr;

    TActionList *altMain = nullptr;
    QAction *acSaveParameters = nullptr;
    QAction *acRefreshDataFiles = nullptr;
    QAction *acAlterDatafile = nullptr;
    QAction *acRefreshSGA = nullptr;
    QAction *acFlushSharedPool = nullptr;

private:
    void BuildActions();
    QWidget *BuildServerConfigurationPage();
    QWidget *BuildDataFilesPage();
    QWidget *BuildParametersPage();
    QWidget *BuildResourceLimitsPage();
    QWidget *BuildSharedPoolPage();
    QWidget *BuildSGAPage();
    QWidget *BuildPGAPage();
    QWidget *BuildHealthCheckPage();

    void LoadServerConfiguration();
    void LoadDataFiles();
    void LoadResourceLimits();
    void LoadSharedPool();
    void LoadSGA();
    void LoadPGA();
    void LoadSource();
    // Frees the grid's dataset and binds the query's: numbers in the shared display format, the
    // columns titled by Captions (column name, title).
    void OpenAdvice(TfreBrowserGrid *Grid, TOracleFactoryQueryClass QueryClass,
                    const QList<QPair<const char *, const char *>> &Captions);
    bool PartAvailable(TOracleInfoPart Part) const;
    void pclMainChange(int Index);
    void pclParametersChange(int Index);

    QList<bool> FLoaded;
    QList<bool> FParameterLoaded;
};

void RegisterOracleInfoPanel();
