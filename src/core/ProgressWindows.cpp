#include "core/ProgressWindows.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TfrmProgressWindow *frmProgressWindow = nullptr;

TfrmProgressWindow::TfrmProgressWindow(QWidget *owner, const QString &caption)
    : TfrmBasic(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("frmProgressWindow"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *main = new QVBoxLayout(pnlMain);
    lblInfo = new QLabel(tr("Info"), pnlMain);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAutoFillBackground(true);
    pbrProgress = new QProgressBar(pnlMain);
    pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
    main->addWidget(lblInfo);
    main->addWidget(pbrProgress);
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->addStretch(1);
    btnAbort = new QPushButton(tr("Abort"), pnlButtons);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    buttons->addWidget(btnAbort);
    layout->addWidget(pnlMain);
    layout->addWidget(pnlButtons);
    resize(400, 130);
    connect(btnAbort, &QPushButton::clicked, this, &TfrmProgressWindow::btnAbortClick);
    frmProgressWindow = this;
    FormCreate();
    Reset();
}

TfrmProgressWindow::~TfrmProgressWindow()
{
    if (frmProgressWindow == this) {
        frmProgressWindow = nullptr;
    }
}

void TfrmProgressWindow::Reset()
{
    QPalette palette = lblInfo->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    lblInfo->setPalette(palette);
    pbrProgress->setValue(pbrProgress->minimum());
    lblInfo->clear();
}

void TfrmProgressWindow::SetProgressRange(int min, int max)
{
    pbrProgress->setRange(min, std::max(min, max));
    pbrProgress->setValue(min);
}

void TfrmProgressWindow::IncProgress(const QString &info)
{
    lblInfo->setText(info);
    QApplication::processEvents();
}

bool TfrmProgressWindow::InetProgress(int amount)
{
    pbrProgress->setValue(amount);
    return true;
}

void TfrmProgressWindow::SetInfo(const QString &info)
{
    lblInfo->setText(info);
}

void TfrmProgressWindow::btnAbortClick()
{
    FAborted = true;
    QPalette palette = lblInfo->palette();
    palette.setColor(QPalette::Window, Qt::red);
    palette.setColor(QPalette::WindowText, Qt::white);
    lblInfo->setPalette(palette);
}

TfrmWait::TfrmWait(QWidget *owner, bool showProgress, bool allowAbort) : TfrmBasicDialog(owner)
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(tr("Please wait ..."));
    // Fixed places: the dialog is cut below the last control it shows.
    pnlBottom->hide();
    layout()->setContentsMargins(0, 0, 0, 0);
    pnlMain->setContentsMargins(0, 0, 0, 0);
    shpBackground = new QFrame(pnlMain);
    shpBackground->setObjectName(QStringLiteral("shpBackground"));
    shpBackground->setAutoFillBackground(true);
    lblMessage = new QLabel(tr("Working ..."), pnlMain);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(16, 16, 290, 20);
    btnAbort = new QPushButton(tr("Abort"), pnlMain);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnAbort->setGeometry(314, 12, 90, 26);
    pbrProgress = new QProgressBar(pnlMain);
    pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
    pbrProgress->setGeometry(16, 46, 388, 20);
    pbrProgress->setRange(0, 100);
    pbrProgress->setValue(0);
    pbrProgress->setFormat(QStringLiteral("%p %"));
    btnAbort->setVisible(allowAbort);
    int clientHeight = 0;
    if (!showProgress) {
        pbrProgress->hide();
        clientHeight = lblMessage->geometry().bottom() + 1 + 8;
    } else if (!allowAbort) {
        clientHeight = pbrProgress->geometry().bottom() + 1 + 8;
        btnAbort->setEnabled(false);
    } else {
        clientHeight = pbrProgress->geometry().bottom() + 1 + 16;
    }
    setFixedSize(420, clientHeight);
    shpBackground->setGeometry(0, 0, 420, clientHeight);
    shpBackground->lower();
    connect(btnAbort, &QPushButton::clicked, this, &TfrmWait::btnAbortClick);
    FormCreate();
}

void TfrmWait::SetMessage(const QString &message)
{
    lblMessage->setText(message);
}

void TfrmWait::SetProgressMax(int max)
{
    FMax = max;
}

void TfrmWait::SetProgress(int value)
{
    // A maximum of 0 has no meaning; the bar then stays at 0.
    const double percent = FMax > 0 ? double(value) / FMax * 100.0 : 0.0;
    pbrProgress->setValue(std::clamp(int(std::nearbyint(percent)), 0, 100));
    QApplication::processEvents();
}

void TfrmWait::SetProgress(int value, bool &aborted)
{
    SetProgress(value);
    aborted = FAborted;
}

void TfrmWait::LoadingProgress(int position, int size, bool &aborted)
{
    if (!pbrProgress->isHidden()) {
        FMax = size;
        SetProgress(position, aborted);
    } else {
        aborted = FAborted;
    }
}

void TfrmWait::btnAbortClick()
{
    FAborted = true;
}
