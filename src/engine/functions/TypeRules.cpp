#include "engine/functions/TypeRules.h"

#include "engine/types/OraError.h"

namespace engine {

QString TSqlCall::ErrorText() const
{
    return OraErrorText(ErrorCode, ErrorMessage);
}

QString TSqlCall::Render(const QStringList &operands) const
{
    QString out;
    out.reserve(Template.size() + 16 * operands.size());
    for (int i = 0; i < Template.size(); ++i) {
        const QChar c = Template[i];
        if (c == QLatin1Char('%') && i + 1 < Template.size()) {
            const QChar n = Template[i + 1];
            if (n == QLatin1Char('*')) {
                out += operands.join(QStringLiteral(", "));
                ++i;
                continue;
            }
            if (n.isDigit()) {
                int j = i + 1;
                int index = 0;
                while (j < Template.size() && Template[j].isDigit() && j < i + 3) {
                    index = index * 10 + (Template[j].unicode() - '0');
                    ++j;
                }
                if (index >= 1 && index <= operands.size()) {
                    out += operands[index - 1];
                } else {
                    out += QStringLiteral("NULL");
                }
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace engine
