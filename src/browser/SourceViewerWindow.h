#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

class QTabWidget;
class TfreBasicSqlViewer;
class TfreExplainPlan;

// "Source viewer": shows one statement on a Source page and, for a connection, its execution
// plan on an Explain plan page, explained afresh each time that page is shown.
class TfrmSourceViewer : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmSourceViewer(QWidget *owner = nullptr);

    // Shows Source modally; without a connection (ConnID not above 0) only the Source page.
    void ShowSource(TConnID ConnID, const QString &Source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Prepares the pages for ShowSource; the window is then shown.
    void LoadSource(TConnID ConnID, const QString &Source);
    void pclMainChange(int Index);

    TConnID FConnID = NoConnection;
    QString FSource;

    QTabWidget *pclMain = nullptr;           // child
    QWidget *tsSource = nullptr;             // child
    QWidget *tsExplainPlan = nullptr;        // child
    TfreBasicSqlViewer *svrSource = nullptr; // child
    TfreExplainPlan *eppPlan = nullptr;      // child
};
