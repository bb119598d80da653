#pragma once

#include "core/ModulePanel.h"

#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QTimer;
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

    // The statement list, with the statements that came since the list was last shown.
    TSQLMonitorListModel *Model();
    // Puts the statements that came meanwhile into the list.
    void FlushPending();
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
    // Statements not yet in the list, oldest first. A script sends thousands a second; the list
    // takes them in batches, so its view lays itself out a few times a second, not per statement.
    QList<QPair<TConnID, QString>> FPending;
    QTimer *FFlushTimer = nullptr;
    TConnID FMonitoredConnID = NoConnection;
    bool FFilling = false;
};

void RegisterSQLMonitorPanel();
