#pragma once

// A fresh embedded database with the schema the generator tests read: the fixture script
// (data/fixture.sql) run through the script executor as DEMO, after SYSTEM made the schema OTHER
// that DEMO's foreign key and index reach. A configuration manager and the letter-case settings
// are the test's own.

#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "core/CharCase.h"
#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "language/ScriptExecutor.h"
#include "oracle/BrenvoDataset.h"
#include "scripting/ScriptGenerator.h"

#include <QFile>

#include <vector>

class TScriptFixture
{
public:
    explicit TScriptFixture(const engine::TEngineSettings &Settings = engine::TEngineSettings())
        : FOldConfig(ConfigManager)
    {
        FPath = FDir.filePath(QStringLiteral("script.db"));
        FDatabase = engine::TDatabase::OpenFile(FPath, Settings);
        Manager = NewTestOracleManager();
        FConfig = std::make_unique<TConfigManager>();
        ConfigManager = FConfig.get();
        SetCase(ccUpper, ccUpper);
        ConnID = Login(QStringLiteral("demo"));
    }
    ~TScriptFixture()
    {
        SetCharCaseSettingReader({});
        ConfigManager = FOldConfig;
        SetQueryFactoryConnectionInfo(nullptr);
        Manager.reset();
    }

    TConnID Login(const QString &User)
    {
        return Manager->CreateConnection(
            User, User == QLatin1String("system") ? QStringLiteral("manager") : User, FPath);
    }
    TConnID Login(const QString &User, const QString &Password)
    {
        return Manager->CreateConnection(User, Password, FPath);
    }
    TSourceConfig &Source() { return *FConfig->SchemaBrowser()->Source; }
    // The keyword and type-name letter cases of generated SQL.
    static void SetCase(TCharCase Keyword, TCharCase Type)
    {
        SetCharCaseSettingReader([Keyword, Type](TCharCaseSetting s) {
            return s == ccsKeyWord ? Keyword : s == ccsType ? Type : ccLower;
        });
    }

    void Exec(const QString &SQL, TConnID Conn = NoConnection)
    {
        Manager->ExecQuery(Conn == NoConnection ? ConnID : Conn, nullptr, SQL);
    }
    QString Value(const QString &SQL, TConnID Conn = NoConnection)
    {
        std::unique_ptr<TBrenvoDataset> ds(
            Manager->OpenQuery(Conn == NoConnection ? ConnID : Conn, nullptr, SQL));
        return ds->Eof() ? QString() : ds->Fields(0).AsString();
    }

    // Runs a script as the editor would (lines end at CR LF, a lone CR or LF) through the
    // script executor; the error lines it wrote go to Errors. DefineProc answers the executor's
    // questions for substitution variables.
    bool RunScript(const QString &Text, TConnID Conn, QStringList *Errors = nullptr,
                   const TDefineValueProc &DefineProc = TDefineValueProc())
    {
        QStringList lines;
        SplitLines(Text, lines);
        TOracleScriptExecutor executor;
        executor.SetBaseFolder(FDir.path());
        QStringList errors;
        const bool ok = executor.Execute(
            Conn, lines,
            [&errors](const QString &Line, TScriptOutputType Type) {
                if (Type == sotError) {
                    errors.append(Line);
                }
            },
            QString(), DefineProc);
        if (Errors) {
            *Errors = errors;
        }
        return ok && errors.isEmpty();
    }

    // SYSTEM makes the schema OTHER with a table DEMO refers to and indexes, and the schema
    // Target (when given) with DEMO's rights, for a round trip.
    void MakeSchemas(const QString &Target = QString())
    {
        const TConnID sys = Login(QStringLiteral("system"));
        QStringList users{QStringLiteral("other")};
        if (!Target.isEmpty()) {
            users.append(Target);
        }
        for (const QString &user : users) {
            Exec(QStringLiteral("create user %1 identified by %1").arg(user), sys);
            Exec(
                QStringLiteral("grant create session, create table, create view, create procedure, "
                               "create any index, select any dictionary to %1")
                    .arg(user),
                sys);
        }
        Exec(QStringLiteral("grant create any index, select any dictionary to demo"), sys);
        Exec(QStringLiteral("create table other.g_odept (deptno number(2) constraint g_odept_pk "
                            "primary key, dname varchar2(14))"),
             sys);
        for (const QString &user : QStringList{QStringLiteral("demo")} + users.mid(1)) {
            Exec(QStringLiteral("grant references, select on other.g_odept to %1").arg(user), sys);
        }
        Manager->EndConnection(sys);
    }

    // The fixture schema in DEMO (Target: see MakeSchemas).
    void Build(const QString &Target = QString())
    {
        MakeSchemas(Target);
        QFile f(TestDataPath(QStringLiteral("/fixture.sql")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList errors;
        QVERIFY2(RunScript(QString::fromUtf8(f.readAll()), ConnID, &errors),
                 qPrintable(errors.join(u'\n')));
    }

    // The folder of the database file (a data file named without a folder lies in it).
    QString Folder() const { return FDir.path(); }

    // A further database beside the fixture's (fresh, for a round trip, or of another server
    // version), reached by the same Oracle manager: a connection of User to it.
    TConnID LoginToNewDatabase(const QString &Name, const QString &User,
                               const engine::TEngineSettings &Settings = engine::TEngineSettings())
    {
        const QString path = FDir.filePath(Name + QStringLiteral(".db"));
        FMoreDatabases.push_back(engine::TDatabase::OpenFile(path, Settings));
        return Manager->CreateConnection(
            User, User == QLatin1String("system") ? QStringLiteral("manager") : User, path);
    }

    std::unique_ptr<TOracleManager> Manager;
    TConnID ConnID = NoConnection;

private:
    QTemporaryDir FDir;
    QString FPath;
    std::shared_ptr<engine::TDatabase> FDatabase;
    std::vector<std::shared_ptr<engine::TDatabase>> FMoreDatabases;
    TConfigManager *FOldConfig;
    std::unique_ptr<TConfigManager> FConfig;
};
