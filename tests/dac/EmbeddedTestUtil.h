#pragma once

// A fresh embedded database per test, in a temporary folder, reached through the layer by its
// path; sessions log in as DEMO unless told otherwise.

#include "dac/OraSQL.h"
#include "dac/OraSession.h"

#include "engine/Engine.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TEmbeddedTestDatabase {
public:
    TEmbeddedTestDatabase()
    {
        FPath = FDir.filePath(QStringLiteral("test.db"));
        // Made by the engine itself: the layer never creates a database file but the sandbox.
        FDatabase = engine::TDatabase::OpenFile(FPath);
    }

    QString Path() const { return FPath; }

    std::unique_ptr<TOraSession> Connect(const QString &user = QStringLiteral("demo"),
                                         const QString &password = QStringLiteral("demo"),
                                         TConnectMode mode = cmNormal) const
    {
        auto session = std::make_unique<TOraSession>();
        session->SetUsername(user);
        session->SetPassword(password);
        session->SetServer(FPath);
        session->SetConnectMode(mode);
        session->Connect();
        return session;
    }

    // Runs statements as SYSTEM (users, grants and the like).
    void AsSystem(const QStringList &statements) const
    {
        auto session = Connect(QStringLiteral("system"), QStringLiteral("manager"));
        for (const QString &sql : statements) {
            session->ExecSQL(sql);
        }
        session->Commit();
    }

private:
    QTemporaryDir FDir;
    QString FPath;
    std::shared_ptr<engine::TDatabase> FDatabase;
};

// Runs a statement with no parameters and returns the first column of its rows as text.
QStringList EmbeddedColumnTexts(TOraSession &session, const QString &sql);
