#pragma once

#include "core/ConfigManager.h"
#include "oracle/QueryFactory.h"

#include <QHash>

// A connection as the query factory sees it, with the answers a test chooses.
class TFakeConnectionInfo final : public IQueryFactoryConnectionInfo
{
public:
    TFakeConnectionInfo() { SetQueryFactoryConnectionInfo(this); }
    ~TFakeConnectionInfo() override { SetQueryFactoryConnectionInfo(nullptr); }

    TOracleVersion GetOracleVersion(TConnID) override
    {
        ++VersionReads;
        return Version;
    }
    bool UseDBAViews(TConnID) override { return DBAViews; }
    QString GetUserName(TConnID) override { return UserName; }
    QString GetCurrentSchema(TConnID) override { return CurrentSchema; }

    TOracleVersion Version{19, 3, 0, 0, 0};
    bool DBAViews = false;
    QString UserName = QStringLiteral("SCOTT");
    QString CurrentSchema = QStringLiteral("SCOTT");
    int VersionReads = 0;
};

// Installs a configuration manager for the optimizer hint and takes it away again.
class TScopedConfig
{
public:
    TScopedConfig()
    {
        FOld = ConfigManager;
        ConfigManager = &FMgr;
    }
    ~TScopedConfig() { ConfigManager = FOld; }
    TConfigManager &Mgr() { return FMgr; }

private:
    TConfigManager FMgr;
    TConfigManager *FOld = nullptr;
};

inline QStringList BuildLines(TOracleFactoryQueryClass QueryClass, const QString &Schema = {},
                              const QString &Object = {}, const QStringList &Custom = {})
{
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(1, Schema, Object, QueryClass, sql, Custom);
    return sql.Lines();
}
