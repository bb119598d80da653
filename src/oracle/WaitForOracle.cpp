#include "oracle/WaitForOracle.h"

#include "oracle/BrenvoDataset.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace
{

qint64 WaitFormNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TfrmWaitForOracle::TfrmWaitForOracle(QWidget *AOwner, TBrenvoDataset *ADataset, qint64 DelayMs)
    : TfrmBasic(AOwner, Qt::Tool)
    , FDataset(ADataset)
{
    Build(AOwner, DelayMs);
}

TfrmWaitForOracle::TfrmWaitForOracle(QWidget *AOwner, TBrenvoQuery *AQuery, qint64 DelayMs)
    : TfrmBasic(AOwner, Qt::Tool)
    , FQuery(AQuery)
{
    Build(AOwner, DelayMs);
}

void TfrmWaitForOracle::Build(QWidget *AOwner, qint64 DelayMs)
{
    setObjectName(QStringLiteral("frmWaitForOracle"));
    setWindowTitle(tr("Please wait ..."));
    setWindowOpacity(200.0 / 255.0);
    auto *layout = new QGridLayout(this);
    Label1 = new QLabel(tr("The Oracle query is running ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    AdvCircularProgress1 = new QProgressBar(this);
    AdvCircularProgress1->setObjectName(QStringLiteral("AdvCircularProgress1"));
    AdvCircularProgress1->setRange(0, 0); // spins without a known end
    AdvCircularProgress1->setTextVisible(false);
    Label2 = new QLabel(tr("Elapsed time:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    lblElapsedTime = new QLabel(QStringLiteral("0"), this);
    lblElapsedTime->setObjectName(QStringLiteral("lblElapsedTime"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(AdvCircularProgress1, 1, 0, 1, 2);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(lblElapsedTime, 2, 1);
    layout->addWidget(btnCancel, 3, 0, 1, 2, Qt::AlignCenter);
    tmrElapsed = new QTimer(this);
    tmrElapsed->setObjectName(QStringLiteral("tmrElapsed"));
    tmrElapsed->setInterval(200);
    connect(tmrElapsed, &QTimer::timeout, this, [this] { tmrElapsedTimer(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    FormCreate();
    if (AOwner) {
        const QRect owner = AOwner->window()->geometry();
        adjustSize();
        move(owner.center() - rect().center());
    }
    FStarted = WaitFormNowMs() - DelayMs;
    tmrElapsed->start();
    tmrElapsedTimer();
}

QString TfrmWaitForOracle::ElapsedText(qint64 Msecs)
{
    if (Msecs > 1999) {
        return QStringLiteral("%1 seconds").arg(Msecs / 1000);
    }
    return QStringLiteral("%1 msecs").arg(Msecs);
}

void TfrmWaitForOracle::tmrElapsedTimer()
{
    const qint64 elapsed = WaitFormNowMs() - FStarted;
    if (elapsed > 1999 && tmrElapsed->interval() != 1000) {
        tmrElapsed->setInterval(1000);
    }
    lblElapsedTime->setText(ElapsedText(elapsed));
}

void TfrmWaitForOracle::btnCancelClick()
{
    if (FDataset) {
        FDataset->BreakExec();
    } else if (FQuery) {
        FQuery->BreakExec();
    }
}

void TfrmWaitForOracle::reject()
{
    // Escape cancels the call; the window itself goes when the call has ended.
    btnCancelClick();
}
