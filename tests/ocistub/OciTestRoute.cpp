// Sends the logins of a test process through the stand-in client library when the test runs on
// the OCI road: with BRENVO_TEST_OCI_HOME naming the folder that holds it, that folder becomes the
// Instant Client home of the Oracle homes list (so the default home of every login), and a
// database file named by its path is no longer taken by the embedded driver but reached through
// the client, which opens it. The engine's own names (SANDBOX, registered databases) stay with
// the embedded driver.

#include "dac/EmbeddedDriver.h"
#include "dac/OraDriver.h"
#include "dac/OraHomes.h"

#include <QCoreApplication>

namespace {

class TOciRouteProvider : public TOraServiceNameProvider {
public:
    QStringList ServiceNames() const override { return TEmbeddedDatabases::ServiceNames(); }
    bool IsServiceName(const QString &name) const override
    {
        return TEmbeddedDatabases::ServiceNames().contains(name.trimmed(), Qt::CaseInsensitive);
    }
};

void OciTestRoute()
{
    const QString home = qEnvironmentVariable("BRENVO_TEST_OCI_HOME");
    if (home.isEmpty()) {
        return;
    }
    TOraHomes::Instance().AddHome(QString::fromLatin1(TOraHomes::InstantClientHomeName), home, hkInstantClient);
    TOraDrivers::SetEmbeddedServiceProvider(std::make_shared<TOciRouteProvider>());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(OciTestRoute)
