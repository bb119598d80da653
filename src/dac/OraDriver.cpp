#include "dac/OraDriver.h"

#include "dac/EmbeddedDriver.h"
#include "dac/OraError.h"

#include <QMutex>

#include <atomic>

namespace {
QMutex &DacDriverMutex()
{
    static QMutex mutex;
    return mutex;
}
// Null until first asked for: then the embedded driver, unless a caller set another.
std::shared_ptr<TOraDriver> &DacEmbeddedDriver()
{
    static std::shared_ptr<TOraDriver> driver;
    return driver;
}
std::shared_ptr<TOraServiceNameProvider> &DacEmbeddedProvider()
{
    static std::shared_ptr<TOraServiceNameProvider> provider;
    return provider;
}
bool DacDriverChosen = false;
bool DacProviderChosen = false;
} // namespace

namespace TOraLobStats {
namespace {
std::atomic<qint64> LobReads{0};
}
qint64 Reads()
{
    return LobReads.load();
}
void CountRead()
{
    ++LobReads;
}
} // namespace TOraLobStats

namespace TOraDrivers {

void SetEmbeddedDriver(std::shared_ptr<TOraDriver> driver)
{
    QMutexLocker lock(&DacDriverMutex());
    DacEmbeddedDriver() = std::move(driver);
    DacDriverChosen = true;
}

std::shared_ptr<TOraDriver> EmbeddedDriver()
{
    QMutexLocker lock(&DacDriverMutex());
    if (!DacDriverChosen) {
        DacEmbeddedDriver() = TEmbeddedDriver::Create();
        DacDriverChosen = true;
    }
    return DacEmbeddedDriver();
}

void SetEmbeddedServiceProvider(std::shared_ptr<TOraServiceNameProvider> provider)
{
    QMutexLocker lock(&DacDriverMutex());
    DacEmbeddedProvider() = std::move(provider);
    DacProviderChosen = true;
}

namespace {
std::shared_ptr<TOraServiceNameProvider> DacCurrentProvider()
{
    QMutexLocker lock(&DacDriverMutex());
    if (!DacProviderChosen) {
        DacEmbeddedProvider() = TEmbeddedDatabases::ServiceNameProvider();
        DacProviderChosen = true;
    }
    return DacEmbeddedProvider();
}
} // namespace

QStringList EmbeddedServiceNames()
{
    const std::shared_ptr<TOraServiceNameProvider> provider = DacCurrentProvider();
    return provider ? provider->ServiceNames()
                    : QStringList{QString::fromLatin1(DefaultEmbeddedServiceName)};
}

bool IsEmbeddedServiceName(const QString &name)
{
    const std::shared_ptr<TOraServiceNameProvider> provider = DacCurrentProvider();
    return provider ? provider->IsServiceName(name)
                    : name.trimmed().compare(QLatin1String(DefaultEmbeddedServiceName),
                                             Qt::CaseInsensitive) == 0;
}

} // namespace TOraDrivers

void OraExecuteCursor(TOraCursor &cursor, TOraParams &params, QObject *component, int &sqlType, int &errorOffset)
{
    try {
        cursor.Execute(params);
    } catch (EOraError &e) {
        errorOffset = e.ErrorOffset();
        sqlType = cursor.SQLCommandCode();
        e.SetComponent(component);
        throw;
    }
    sqlType = cursor.SQLCommandCode();
}
