#include "dac/OraError.h"

EOraError EOraError::Ora(int errorCode, const QString &text, int errorOffset)
{
    return EOraError(errorCode,
                     QStringLiteral("ORA-%1: %2").arg(errorCode, 5, 10, QLatin1Char('0')).arg(text),
                     errorOffset);
}

void OraErrorLineCol(const QString &text, int offset, int &line, int &column)
{
    line = 0;
    column = 0;
    if (text.isEmpty() || offset <= 0) {
        return;
    }
    line = 1;
    qsizetype lineStart = 0;
    qsizetype i = 0;
    while (i < offset && i < text.size() && text.at(i) != u'\0') {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            i += 2;
        } else if (c == u'\r' || c == u'\n') {
            ++i;
        } else {
            ++i;
            continue;
        }
        ++line;
        lineStart = i;
    }
    column = int(i - lineStart) + 1;
}
