#pragma once

// The fixture of the monitor windows' tests: a fresh embedded database, the program's Oracle
// manager with the DEMO login of the results fixture and a second login as SYSTEM (a DBA, which
// reads the dynamic views), the monitor timers on a clock the test moves, and helpers that read
// what a list shows.

#include "../results/ResultsTestUtil.h"

#include "browser/SessionManagerTimer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QStandardPaths>

class TMonitorFixture : public TResultsFixture
{
public:
    TMonitorFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        FSavedManager = OracleManager;
        OracleManager = Manager.get();
        System = Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                           DatabasePath());
        TMonitorTestClock::Start(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
    }
    ~TMonitorFixture()
    {
        TMonitorTestClock::Stop();
        OracleManager = FSavedManager;
    }

    TConnID System = NoConnection;

private:
    TOracleManagerSeam *FSavedManager = nullptr;
};

// Answers every modal dialog that opens while it lives, however it was opened: Handler sees it
// first, then a dialog still open is rejected. Message boxes' texts are kept.
class TModalWatcher
{
public:
    explicit TModalWatcher(std::function<void(QDialog *)> AHandler = {})
        : Handler(std::move(AHandler))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == FLast) {
                return;
            }
            FLast = dialog;
            ++Dialogs;
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                Messages.append(box->text());
            }
            if (Handler) {
                Handler(dialog);
            }
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        FTimer.start();
    }
    std::function<void(QDialog *)> Handler;
    QStringList Messages;
    int Dialogs = 0; // every dialog answered, error dialogs too

private:
    QTimer FTimer;
    QPointer<QDialog> FLast;
};

// The texts of a column of a model, row by row.
inline QStringList ColumnTexts(const QAbstractItemModel *Model, int Column)
{
    QStringList texts;
    for (int r = 0; r < Model->rowCount(); ++r) {
        texts.append(Model->index(r, Column).data().toString());
    }
    return texts;
}

// The first row whose Column reads Text; -1 for none.
inline int FindRow(const QAbstractItemModel *Model, int Column, const QString &Text)
{
    for (int r = 0; r < Model->rowCount(); ++r) {
        if (Model->index(r, Column).data().toString() == Text) {
            return r;
        }
    }
    return -1;
}
