#include "dac/EmbeddedDriver.h"

#include "dac/EmbeddedCursor.h"
#include "dac/OraError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

using namespace embedded;

namespace {

// Where the engine keeps its own settings (the registered database files); read only here.
std::unique_ptr<QSettings> EmbeddedSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Torv"), QStringLiteral("BrenvoEngine"));
}

const QString &EmbeddedFilesKey()
{
    static const QString key = QStringLiteral("Databases/Files");
    return key;
}

EOraError EmbeddedUnknownName()
{
    return EOraError::Ora(12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
}

// A server text that names a file rather than a service: absolute, home-relative or explicitly
// relative. "//host:port/service" is an Easy Connect text for a real client.
bool EmbeddedIsPathText(const QString &text)
{
    if (text.startsWith(QLatin1String("//"))) {
        return false;
    }
    return text.startsWith(u'/') || text.startsWith(QLatin1String("~/")) ||
           text.startsWith(QLatin1String("./")) || text.startsWith(QLatin1String("../"));
}

QString EmbeddedAbsolutePath(const QString &text)
{
    QString path = text;
    if (path.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath() + path.mid(1);
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

engine::TConnectMode EmbeddedConnectMode(TConnectMode mode)
{
    // By name: the two enumerations order SYSOPER and SYSDBA differently.
    switch (mode) {
    case cmNormal: return engine::TConnectMode::cmNormal;
    case cmSysOper: return engine::TConnectMode::cmSysOper;
    case cmSysDBA: return engine::TConnectMode::cmSysDba;
    case cmSysASM: return engine::TConnectMode::cmSysAsm;
    case cmSysBackup: return engine::TConnectMode::cmSysBackup;
    case cmSysDG: return engine::TConnectMode::cmSysDg;
    case cmSysKM: return engine::TConnectMode::cmSysKm;
    }
    return engine::TConnectMode::cmNormal;
}

class TEmbeddedProvider : public TOraServiceNameProvider {
public:
    QStringList ServiceNames() const override { return TEmbeddedDatabases::ServiceNames(); }
    bool IsServiceName(const QString &name) const override
    {
        return TEmbeddedDatabases::IsServiceName(name);
    }
};

class TEmbeddedConnection : public TOraConnection {
public:
    explicit TEmbeddedConnection(std::shared_ptr<TEmbeddedConnState> state)
        : FState(std::move(state))
    {
    }
    ~TEmbeddedConnection() override { Disconnect(); }

    QString ServerVersion() override
    {
        TEmbeddedCall call(*FState);
        return FState->Session->ServerVersion();
    }
    void Commit() override
    {
        TEmbeddedCall call(*FState);
        EmbeddedGuard([&] { FState->Session->Commit(); });
    }
    void Rollback() override
    {
        TEmbeddedCall call(*FState);
        EmbeddedGuard([&] { FState->Session->Rollback(); });
    }
    bool InTransaction() override
    {
        TEmbeddedCall call(*FState);
        return FState->Session->InTransaction();
    }
    void Break() override { FState->Break(); }
    std::unique_ptr<TOraCursor> CreateCursor() override
    {
        TEmbeddedCall call(*FState);
        return std::make_unique<TEmbeddedCursor>(FState);
    }
    void Disconnect() override { FState->Logoff(); }

private:
    std::shared_ptr<TEmbeddedConnState> FState;
};

class TEmbeddedDriverImpl : public TOraDriver {
public:
    std::unique_ptr<TOraConnection> Connect(const TOraLogin &login) override
    {
        const TEmbeddedDatabase target = TEmbeddedDatabases::Resolve(login.Server);
        if (!QFileInfo::exists(target.Path)) {
            // Only the sandbox is ever made here (Resolve refuses any other missing file).
            QDir().mkpath(QFileInfo(target.Path).absolutePath());
        }
        auto state = std::make_shared<TEmbeddedConnState>();
        EmbeddedGuard([&] {
            const std::shared_ptr<engine::TDatabase> database =
                engine::TDatabase::OpenFile(target.Path);
            state->Session = engine::TSession::Logon(database, login.UserName, login.Password,
                                                     EmbeddedConnectMode(login.ConnectMode));
        });
        return std::make_unique<TEmbeddedConnection>(std::move(state));
    }
};

} // namespace

QString TEmbeddedDatabases::SandboxPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/sandbox.db");
}

QStringList TEmbeddedDatabases::RegisteredFiles()
{
    return EmbeddedSettings()->value(EmbeddedFilesKey()).toStringList();
}

void TEmbeddedDatabases::SetRegisteredFiles(const QStringList &files)
{
    const std::unique_ptr<QSettings> settings = EmbeddedSettings();
    settings->setValue(EmbeddedFilesKey(), files);
    settings->sync();
}

QList<TEmbeddedDatabase> TEmbeddedDatabases::Databases()
{
    QList<TEmbeddedDatabase> result{
        {QString::fromLatin1(DefaultEmbeddedServiceName), SandboxPath()}};
    for (const QString &file : RegisteredFiles()) {
        if (file.trimmed().isEmpty()) {
            continue;
        }
        const QString path = EmbeddedAbsolutePath(file.trimmed());
        const QString name = QFileInfo(path).completeBaseName().toUpper();
        const bool taken = std::any_of(result.cbegin(), result.cend(), [&](const TEmbeddedDatabase &db) {
            return db.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!name.isEmpty() && !taken) {
            result.append({name, path});
        }
    }
    return result;
}

QStringList TEmbeddedDatabases::ServiceNames()
{
    QStringList names;
    for (const TEmbeddedDatabase &db : Databases()) {
        names.append(db.Name);
    }
    return names;
}

bool TEmbeddedDatabases::IsServiceName(const QString &server)
{
    const QString text = server.trimmed();
    return EmbeddedIsPathText(text) || ServiceNames().contains(text, Qt::CaseInsensitive);
}

TEmbeddedDatabase TEmbeddedDatabases::Resolve(const QString &server)
{
    const QString text = server.trimmed();
    if (text.isEmpty()) {
        throw EmbeddedUnknownName();
    }
    const QList<TEmbeddedDatabase> databases = Databases();
    if (EmbeddedIsPathText(text)) {
        const QString path = EmbeddedAbsolutePath(text);
        const QFileInfo info(path);
        if (path == QDir::cleanPath(SandboxPath())) {
            return databases.first();
        }
        if (!info.exists()) {
            throw EOraError::Ora(12154, QStringLiteral("TNS:could not resolve the connect identifier "
                                                       "specified (there is no database file %1)")
                                            .arg(path));
        }
        if (!info.isFile()) {
            throw EOraError::Ora(12154, QStringLiteral("TNS:could not resolve the connect identifier "
                                                       "specified (%1 is not a database file)")
                                            .arg(path));
        }
        return {text, info.canonicalFilePath()};
    }
    for (const TEmbeddedDatabase &db : databases) {
        if (db.Name.compare(text, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (db.Name != QLatin1String(DefaultEmbeddedServiceName) && !QFileInfo(db.Path).isFile()) {
            // A registered file that went away is reported, not made again empty.
            throw EOraError::Ora(1157, QStringLiteral("cannot identify/lock data file %1 - the "
                                                      "database file of %2 does not exist")
                                           .arg(db.Path, db.Name));
        }
        return db;
    }
    throw EmbeddedUnknownName();
}

std::shared_ptr<TOraServiceNameProvider> TEmbeddedDatabases::ServiceNameProvider()
{
    return std::make_shared<TEmbeddedProvider>();
}

std::shared_ptr<TOraDriver> TEmbeddedDriver::Create()
{
    return std::make_shared<TEmbeddedDriverImpl>();
}
