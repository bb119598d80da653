#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "editors/ExplainPlanManager.h"

#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;

// Shows the execution plan of one statement as a tree of plan steps, and lets the user switch
// the session's optimizer goal (then the statement is explained again) and print the tree.
class TfreExplainPlan : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreExplainPlan(QWidget *owner = nullptr);
    ~TfreExplainPlan() override;

    TConnID ConnID() const { return FConnID; }
    // Made on first use; its connection is the frame's on every use.
    TExplainplanManager &ExplainPlanManager();

    // Explains the statement given as lines on the connection. Oracle errors propagate to the
    // caller; the tree then shows that no plan is available.
    void ExplainPlan(TConnID AConnID, const QStringList &SQL);
    // The same for a text; nothing for a connection id below 1.
    void ExplainPlan(TConnID AConnID, const QString &SQL);
    // Fills the tree; no rows show "[Explain plan not available]".
    void ShowExplainPlan(const QList<TPlanTreeRow> &Rows);
    void Reset();
    void NotifySettingsChanged() override;

    // The HTML page of the last tree as it is printed, and the file it was last printed to.
    const QStringList &PrintTree() const { return FPrintTree; }
    const QString &PrintFilename() const { return FPrintFilename; }

private:
    void SetOptimizer(TOptimizerMode Mode);
    void UpdateActions();
    void acnOptimizePrintExecute();
    void RemovePrintFile();

    TConnID FConnID = NoConnection;
    std::unique_ptr<TExplainplanManager> FExplainPlanManager;
    QStringList FSQL;
    QStringList FPrintTree;
    QString FStyles;
    QString FPrintFilename;

    QToolBar *tbrExplainPlan = nullptr;     // child
    QTreeWidget *vstExplainplan = nullptr;  // child
    QMenu *pmuExplainPlan = nullptr;        // child
    QAction *acOptimizeChoose = nullptr;    // child
    QAction *acOptimizeCostFirst = nullptr; // child
    QAction *acOptimizeCostAll = nullptr;   // child
    QAction *acOptimizeRule = nullptr;      // child
    QAction *acnOptimizePrint = nullptr;    // child
    TActionList *altExplainPlan = nullptr;  // child
};
