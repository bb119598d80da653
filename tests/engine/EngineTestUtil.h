#pragma once

// Helpers shared by the engine tests: run statements and render query results as text.

#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QThread>

namespace enginetest {

// A value as the shell prints it: NULL empty, dates as YYYY-MM-DD HH24:MI:SS.
inline QString ValueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        return {};
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::Double) {
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

// Rows of a query, one line each, values separated by '|'.
inline QString QueryText(engine::TSession &session, const QString &sql, const QVariantList &binds = {})
{
    auto stmt = session.Prepare(sql);
    for (int i = 0; i < binds.size(); ++i) {
        stmt->Bind(i + 1, binds[i]);
    }
    stmt->Execute();
    QStringList lines;
    while (stmt->Next()) {
        QStringList values;
        for (const QVariant &v : stmt->Row()) {
            values << ValueText(v);
        }
        lines << values.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Runs statements; returns the ORA code of the first failure (0 when all succeed) and its offset.
inline int RunAll(engine::TSession &session, const QStringList &statements, int *offset = nullptr, QString *message = nullptr)
{
    for (const QString &sql : statements) {
        try {
            session.Execute(sql);
        } catch (const engine::EEngineError &e) {
            if (offset) {
                *offset = e.Offset();
            }
            if (message) {
                *message = e.Message();
            }
            return e.Code();
        }
    }
    return 0;
}

// Runs statements in order; "" when all succeed, otherwise "ORA-nnnnn" of the first failure.
inline QString FirstError(engine::TSession &session, const QStringList &statements)
{
    const int code = RunAll(session, statements);
    return code ? QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0')) : QString();
}

inline std::unique_ptr<engine::TSession> DemoSession(const std::shared_ptr<engine::TDatabase> &db)
{
    return engine::TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
}

inline std::unique_ptr<engine::TSession> SystemSession(const std::shared_ptr<engine::TDatabase> &db)
{
    return engine::TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
}

// Polls a query of the watching session until it answers want (a wait for another thread, not a
// measure of time: the deadline only keeps a broken engine from hanging the run).
inline bool WaitFor(engine::TSession &watcher, const QString &sql, const QString &want)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (QueryText(watcher, sql) == want) {
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

// The columns of a table of statement rows run by RunStatementRow.
inline void StatementRowColumns()
{
    QTest::addColumn<QStringList>("grants");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("rows");
}

// Runs Fixture as DEMO, the row's grants as SYSTEM, then its statements as DEMO: the last one
// fails with the row's error ("" when it succeeds, and every one before it must), then the row's
// query gives its rows.
inline void RunStatementRow(const QStringList &Fixture)
{
    QFETCH(QStringList, grants);
    QFETCH(QStringList, statements);
    QFETCH(QString, error);
    QFETCH(QString, query);
    QFETCH(QString, rows);
    auto db = engine::TDatabase::OpenMemory();
    auto demo = DemoSession(db);
    auto system = engine::TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
    QCOMPARE(FirstError(*demo, Fixture), QString());
    QCOMPARE(FirstError(*system, grants), QString());
    QCOMPARE(FirstError(*demo, statements.mid(0, statements.size() - 1)), QString());
    QCOMPARE(FirstError(*demo, {statements.last()}), error);
    QCOMPARE(QueryText(*demo, query), rows);
}

// Runs a block with server output on; returns its lines joined with '|', or "ORA-nnnnn" when it
// fails.
inline QString BlockOutput(engine::TSession &session, const QString &block)
{
    engine::TPlsqlOutput &out = engine::PlsqlServerOutput(*session.Impl());
    out.Disable();
    out.Enable(0);
    try {
        session.Execute(block);
    } catch (const engine::EEngineError &e) {
        return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
    }
    return out.Lines.join(QLatin1Char('|'));
}

// The lines the session's server output holds, joined with '|'; the buffer is emptied.
// The statements of a script file whose statements end with a line holding only "/".
inline QStringList ScriptStatements(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList statements;
    QString current;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("/")) {
            statements << current.trimmed();
            current.clear();
        } else if (!line.startsWith(QLatin1String("--"))) {
            current += line + QLatin1Char('\n');
        }
    }
    return statements;
}

inline QString TakeOutput(engine::TSession &session)
{
    engine::TPlsqlOutput &out = engine::PlsqlServerOutput(*session.Impl());
    const QString text = out.Lines.join(QLatin1Char('|'));
    out.Lines.clear();
    out.Used = 0;
    return text;
}

} // namespace enginetest
