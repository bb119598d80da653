#pragma once

// The fixture of the Oracle information and log miner windows: an embedded database that calls
// itself a server of a chosen version, the program's Oracle manager logged in as SYSTEM (who reads
// the dynamic views), and every modal dialog answered by the test.

#include "MonitorTestUtil.h"

#include "core/ConfirmSQL.h"
#include "engine/Engine.h"
#include "scripting/ScriptGenerator.h"

#include <QTemporaryDir>
#include <QTreeWidget>

class TInfoFixture
{
public:
    explicit TInfoFixture(const QString &Version = QStringLiteral("19.3.0.0.0"))
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString path = FDir.filePath(QStringLiteral("info.db"));
        engine::TEngineSettings settings;
        settings.ServerVersion = Version;
        FDatabase = engine::TDatabase::OpenFile(path, settings);
        Manager = std::make_unique<TOracleManager>();
        Manager->SetWaitWindowDelay(600000);
        FSavedManager = OracleManager;
        OracleManager = Manager.get();
        SetQueryFactoryConnectionInfo(Manager.get());
        ParameterManager = &Registry;
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        System = Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
        Statements.clear();
        FMonitor = Manager->RegisterSQLMonitor(System, [this](TConnID, const QStringList &SQL) {
            Statements.append(SQL.join(u' ').simplified());
        });
    }
    ~TInfoFixture()
    {
        TDialogManager::SetModalHook({});
        OracleScriptGenerator = FSavedGenerator;
        Manager.reset();
        SetQueryFactoryConnectionInfo(nullptr);
        OracleManager = FSavedManager;
        ParameterManager = nullptr;
    }
    void Exec(const QString &SQL) { Manager->ExecQuery(System, nullptr, SQL); }
    QString Value(const QString &SQL)
    {
        std::unique_ptr<TBrenvoDataset> ds(Manager->OpenQuery(System, nullptr, SQL));
        return ds->IsEmpty() ? QStringLiteral("<no row>") : ds->Fields(0).AsString();
    }
    // The statements run on the connection since the last call, and forgets them.
    QStringList TakeStatements()
    {
        QStringList taken = Statements;
        Statements.clear();
        return taken;
    }
    QString Folder() const { return FDir.path(); }
    engine::TDatabase &Database() const { return *FDatabase; }

    std::unique_ptr<TOracleManager> Manager;
    TTestParameterRegistry Registry;
    TOracleScriptGenerator Generator;
    TConnID System = NoConnection;
    QStringList Statements;

private:
    QTemporaryDir FDir;
    std::shared_ptr<engine::TDatabase> FDatabase;
    TOracleManagerSeam *FSavedManager = nullptr;
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
    TSQLMonitor *FMonitor = nullptr;
};

// The texts of a column of a tree or list widget's top-level rows.
inline QStringList ListColumn(const QTreeWidget *List, int Column)
{
    QStringList texts;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        texts.append(List->topLevelItem(i)->text(Column));
    }
    return texts;
}
