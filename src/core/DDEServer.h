#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// Open-file requests of later program starts (they reach us through the single-instance guard as
// [FileOpen("path")] lines). Requests that arrive before the main window is ready wait in the
// queue; the main window registers once it has started and the queue runs.
class TdtmDDEServer : public QObject
{
    Q_OBJECT
public:
    // Opens one file by its kind; may throw, which stops the run (the rest stays queued).
    using TFileOpenHandler = std::function<void(const QString &FileName)>;
    // Shows "Invalid DDE Macro command: ..." to the user.
    using TErrorReporter = std::function<void(const QString &Message)>;

    explicit TdtmDDEServer(QObject *AOwner = nullptr);
    ~TdtmDDEServer() override;

    // Every line of Msg joins the queue; when the main window has registered, the queue runs.
    void BrenvoDDEExecuteMacro(const QStringList &Msg);

    // Called once by the main window when it has finished starting; runs what is queued.
    void RegisterMainWindow(QObject *AWindow, TFileOpenHandler OpenFile);

    // Replaces the error box (tests record the message instead).
    void SetErrorReporter(TErrorReporter Reporter) { FErrorReporter = std::move(Reporter); }

    QStringList CommandQueue() const { return FCommandQueue; }

    // Command before the first "(", the arguments in the parentheses split at commas. A single
    // double-quoted argument ("...", inner quotes doubled) is taken whole without its quotes.
    static bool ParseMacro(const QString &Macro, QString &Command, QStringList &Params);

private:
    void RunQueue();
    void ExecuteCommand(const QString &Macro, const QString &Command, const QStringList &Params);

    QStringList FCommandQueue;
    QPointer<QObject> FMainWindow; // not owned
    TFileOpenHandler FOpenFile;
    TErrorReporter FErrorReporter;
};
