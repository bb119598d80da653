#pragma once

// A fresh embedded database per test in a temporary folder, and an Oracle manager that logs in to
// it by path.

#include "core/Seams.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TManagerTestDatabase
{
public:
    TManagerTestDatabase()
    {
        FPath = FDir.filePath(QStringLiteral("oramgr.db"));
        FDatabase = engine::TDatabase::OpenFile(FPath);
    }
    QString Path() const { return FPath; }

private:
    QTemporaryDir FDir;
    QString FPath;
    std::shared_ptr<engine::TDatabase> FDatabase;
};

// An Oracle manager for a test: the wait window never shows, and the query factory asks it about
// its connections.
inline std::unique_ptr<TOracleManager> NewTestOracleManager()
{
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    return manager;
}

// A registry of bind variables for the tests.
class TTestParameterRegistry : public TParameterRegistrySeam
{
public:
    TParameter *FindParameter(const QString &name) override
    {
        for (auto &p : FItems) {
            if (p->Name.compare(name, Qt::CaseInsensitive) == 0) {
                return p.get();
            }
        }
        return nullptr;
    }
    TParameter &Add(const QString &name, TParamType type, const QVariant &value = {})
    {
        FItems.push_back(std::make_unique<TParameter>());
        FItems.back()->Name = name;
        FItems.back()->Datatype = type;
        FItems.back()->Value = value;
        return *FItems.back();
    }

private:
    std::vector<std::unique_ptr<TParameter>> FItems;
};

// Answers questions with a fixed button and counts them.
class TTestDialogs : public TDialogManagerSeam
{
public:
    QMessageBox::StandardButton Confirm(QWidget *, const QString &text,
                                        QMessageBox::StandardButtons) override
    {
        ++Asked;
        LastText = text;
        return Answer;
    }
    void ShowMessage(QWidget *, const QString &) override {}
    void ShowError(QWidget *, const QString &) override {}
    static inline QMessageBox::StandardButton Answer = QMessageBox::Yes;
    static inline int Asked = 0;
    static inline QString LastText;
};

class TTestCompletionCache : public TCompletionCacheSeam
{
public:
    void DropConnection(TConnID connID) override { Dropped.append(connID); }
    static inline QList<TConnID> Dropped;
};
