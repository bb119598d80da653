#include "dac/OraDriver.h"

#include <QMutex>

namespace {
QMutex &DacDriverMutex()
{
    static QMutex mutex;
    return mutex;
}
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
} // namespace

namespace TOraDrivers {

void SetEmbeddedDriver(std::shared_ptr<TOraDriver> driver)
{
    QMutexLocker lock(&DacDriverMutex());
    DacEmbeddedDriver() = std::move(driver);
}

std::shared_ptr<TOraDriver> EmbeddedDriver()
{
    QMutexLocker lock(&DacDriverMutex());
    return DacEmbeddedDriver();
}

void SetEmbeddedServiceProvider(std::shared_ptr<TOraServiceNameProvider> provider)
{
    QMutexLocker lock(&DacDriverMutex());
    DacEmbeddedProvider() = std::move(provider);
}

QStringList EmbeddedServiceNames()
{
    std::shared_ptr<TOraServiceNameProvider> provider;
    {
        QMutexLocker lock(&DacDriverMutex());
        provider = DacEmbeddedProvider();
    }
    return provider ? provider->ServiceNames()
                    : QStringList{QString::fromLatin1(DefaultEmbeddedServiceName)};
}

bool IsEmbeddedServiceName(const QString &name)
{
    return EmbeddedServiceNames().contains(name.trimmed(), Qt::CaseInsensitive);
}

} // namespace TOraDrivers
