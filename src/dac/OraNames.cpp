#include "dac/OraNames.h"

#include "dac/OraError.h"

#include <algorithm>

namespace {

bool OnIsControl(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}

// The name on one line: its control characters as codes.
QString OnShown(const QString &Name)
{
    QString text;
    for (const QChar c : Name) {
        text += OnIsControl(c) ? QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()
                               : QString(c);
    }
    return text;
}

} // namespace

bool OraNameQuotable(const QString &Name)
{
    return !Name.isEmpty() && !Name.contains(u'"') && std::none_of(Name.cbegin(), Name.cend(), OnIsControl);
}

QString OraQuotedName(const QString &Name)
{
    if (!OraNameQuotable(Name)) {
        throw EOraError(0, QStringLiteral("The column \"%1\" cannot be named in SQL: a name is not empty "
                                          "and holds no double quote, line break or other control "
                                          "character. Give it a plain alias.")
                               .arg(OnShown(Name)));
    }
    return u'"' + Name + u'"';
}
