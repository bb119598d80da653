#pragma once

#include "core/BasicForms.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// Progress window of a long operation (exports); nested steps report to the current one.
class TfrmProgressWindow : public TfrmBasic
{
    Q_OBJECT
public:
    TfrmProgressWindow(QWidget *owner, const QString &caption);
    ~TfrmProgressWindow() override;

    void Reset();
    void SetProgressRange(int min, int max);
    // Shows info and lets pending events run, so Abort can be pressed.
    void IncProgress(const QString &info);
    // Download progress: moves the bar; true means go on.
    bool InetProgress(int amount);
    void SetInfo(const QString &info);
    bool Aborted() const { return FAborted; }
    void btnAbortClick();

    QWidget *pnlMain = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *btnAbort = nullptr;
    QLabel *lblInfo = nullptr;
    QProgressBar *pbrProgress = nullptr;

private:
    bool FAborted = false;
};

// The current progress window, or null.
extern TfrmProgressWindow *frmProgressWindow;

// Wait dialog for downloads and long loads.
class TfrmWait : public TfrmBasicDialog
{
    Q_OBJECT
public:
    TfrmWait(QWidget *owner, bool showProgress, bool allowAbort);

    void SetMessage(const QString &message);
    void SetProgressMax(int max);
    void SetProgress(int value);
    void SetProgress(int value, bool &aborted);
    void LoadingProgress(int position, int size, bool &aborted);
    bool IsAborted() const { return FAborted; }
    bool Aborted() const { return FAborted; }
    void btnAbortClick();

    QLabel *lblMessage = nullptr;
    QPushButton *btnAbort = nullptr;
    QProgressBar *pbrProgress = nullptr;
    QFrame *shpBackground = nullptr;

private:
    bool FAborted = false;
    int FMax = 100;
};
