#include "dac/OciDriver.h"

#include "dac/OraError.h"

std::shared_ptr<TOraDriver> TOciDriver::ForHome(const TOraHome &home)
{
    throw EOraError(0, QStringLiteral("No Oracle client library has been found in %1").arg(home.Path));
}
