#include "dac/OraError.h"

EOraError EOraError::Ora(int errorCode, const QString &text, int errorOffset)
{
    return EOraError(errorCode,
                     QStringLiteral("ORA-%1: %2").arg(errorCode, 5, 10, QLatin1Char('0')).arg(text),
                     errorOffset);
}
