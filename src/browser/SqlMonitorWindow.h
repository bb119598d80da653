#pragma once

#include "core/ModulePanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class TSQLMonitor;
class TSQLMonitorListModel;

// "SQL monitor": every statement the Oracle manager is about to run on the chosen connection
// (or on all of them), newest first, and, while a spool file is named, appended to that file.
class TfrePanelSQLMonitor : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfrePanelSQLMonitor(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelSQLMonitor() override;

    QString GetPanelModuleName() const override { return QStringLiteral("SQL monitor"); }
    void SetConnection(TConnID Value) override;

    TSQLMonitorListModel *Model() const { return FModel; }
    // The connection observed now (NoConnection: all of them).
    TConnID MonitoredConnection() const { return FMonitoredConnID; }

    QLabel *lblConnection = nullptr;
    QComboBox *cbxConnection = nullptr;
    QListView *lbxSQL = nullptr;
    QCheckBox *chkSpool = nullptr;
    QLineEdit *edtSpoolFileName = nullptr;
    QToolButton *sbnBrowseSpoolFile = nullptr;

private:
    void Register(TConnID Value);
    void UnRegister();
    void cbxConnectionChange();
    void lbxSQLDblClick();
    void sbnBrowseSpoolFileClick();
    void edtSpoolFileNameExit();
    void ExecuteSQL(TConnID AConnID, const QStringList &SQL);

    TSQLMonitor *FSQLMonitor = nullptr; // owned by the Oracle manager
    TSQLMonitorListModel *FModel = nullptr;
    TConnID FMonitoredConnID = NoConnection;
    bool FFilling = false;
};

void RegisterSQLMonitorPanel();
