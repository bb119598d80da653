#pragma once

#include "core/BasicForms.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TBrenvoDataset;
class TBrenvoQuery;

// Shown while an Oracle call runs longer than the configured delay; Cancel breaks the call.
class TfrmWaitForOracle : public TfrmBasic
{
    Q_OBJECT
public:
    // DelayMs: how long the call had already run when the window came, so the time shown counts
    // from about the start of the call.
    TfrmWaitForOracle(QWidget *AOwner, TBrenvoDataset *ADataset, qint64 DelayMs = 0);
    TfrmWaitForOracle(QWidget *AOwner, TBrenvoQuery *AQuery, qint64 DelayMs = 0);

    // "850 msecs" up to 1999 ms, then whole seconds: "2 seconds".
    static QString ElapsedText(qint64 Msecs);

    QLabel *Label1 = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblElapsedTime = nullptr;
    QTimer *tmrElapsed = nullptr;
    QProgressBar *AdvCircularProgress1 = nullptr;

protected:
    void reject() override;

private:
    void Build(QWidget *AOwner, qint64 DelayMs);
    void tmrElapsedTimer();
    void btnCancelClick();

    QPointer<TBrenvoDataset> FDataset;
    QPointer<TBrenvoQuery> FQuery;
    qint64 FStarted = 0; // milliseconds of a monotonic clock
};
