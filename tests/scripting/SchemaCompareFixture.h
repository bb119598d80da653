#pragma once

// Two fresh schemas for a schema comparison on one embedded database: CMPA (the reference) and
// CMPB (the target), each with its own login, both allowed to make every compared
// kind, and OTHER with a table either may index. The program's script generator is installed for
// the life of the fixture; the compare switches are the test configuration's own.

#include "ScriptFixture.h"

#include "scripting/DictionaryLoader.h"
#include "scripting/Differences.h"

class TSchemaCompareFixture
{
public:
    TSchemaCompareFixture() : FSaved(OracleScriptGenerator)
    {
        OracleScriptGenerator = &FGenerator;
        Db.MakeSchemas(QStringLiteral("cmpb"));
        const TConnID sys = Db.Login(QStringLiteral("system"));
        Db.Exec(QStringLiteral("create user cmpa identified by cmpa"), sys);
        Db.Exec(QStringLiteral("grant create session, create any index, select any dictionary to "
                               "cmpa"),
                sys);
        Db.Exec(QStringLiteral("grant references, select on other.g_odept to cmpa"), sys);
        for (const QString &user : {QStringLiteral("cmpa"), QStringLiteral("cmpb")}) {
            Db.Exec(QStringLiteral("grant create sequence, create synonym, create trigger, "
                                   "create type, create materialized view, create view, create cluster, "
                                   "create table, create procedure, unlimited tablespace to %1")
                        .arg(user),
                    sys);
        }
        Db.Manager->EndConnection(sys);
        Reference = Db.Login(QStringLiteral("cmpa"));
        Target = Db.Login(QStringLiteral("cmpb"));
    }
    ~TSchemaCompareFixture() { OracleScriptGenerator = FSaved; }

    TSchemaCompareConfig &Switches() { return *ConfigManager->SchemaCompare(); }

    // Runs each statement on the connection, failing the test at the first error.
    void Run(const QStringList &Statements, TConnID Conn)
    {
        for (const QString &sql : Statements) {
            try {
                Db.Exec(sql, Conn);
            } catch (const std::exception &e) {
                QFAIL(qPrintable(sql + QStringLiteral(": ") + QString::fromUtf8(e.what())));
            }
        }
    }

    // Loads every kind of both schemas and compares them: the descriptions of the differences,
    // or the error that ended the load.
    QStringList Compare()
    {
        try {
            return CompareOrRaise();
        } catch (const std::exception &e) {
            return {QStringLiteral("error: ") + QString::fromUtf8(e.what())};
        }
    }
    QStringList CompareOrRaise()
    {
        TdtmDictionaryLoader reference(nullptr, Reference, QStringLiteral("CMPA"));
        TdtmDictionaryLoader target(nullptr, Target, QStringLiteral("CMPB"));
        bool goOn = true;
        QList<TOracleObjectClass> kinds;
        for (const TCompareKind &kind : CompareKinds()) {
            (reference.*kind.Load)({}, goOn);
            (target.*kind.Load)({}, goOn);
            kinds.append(kind.Class());
        }
        TDiffList diffs;
        CompareDictionaries(reference.Dictionary(), target.Dictionary(), kinds, diffs);
        QStringList result;
        for (int i = 0; i < diffs.Count(); ++i) {
            result.append(diffs.Items(i)->Description());
        }
        return result;
    }

    TScriptFixture Db;
    TConnID Reference = NoConnection;
    TConnID Target = NoConnection;

private:
    TOracleScriptGenerator FGenerator;
    TScriptGeneratorSeam *FSaved;
};
