#pragma once

// The fixture of the monitor windows' tests: a fresh embedded database, the program's Oracle
// manager with the DEMO login of the results fixture and a second login as SYSTEM (a DBA, which
// reads the dynamic views), the monitor timers on a clock the test moves, and helpers that read
// what a list shows.

#include "../results/ResultsTestUtil.h"

#include "browser/SessionManagerTimer.h"

#include <QAbstractItemModel>
#include <QApplication>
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
