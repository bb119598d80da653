/*
 * Turns typed text into a 32-bit int through one strict parser, with three entry points that
 * differ in what they do to the text first. Failure is reported by an exception, never by a
 * special value.
 */
#include "workspace/SettingsNumberText.h"

#include "core/BasicSettingsPage.h"

#include <limits>

namespace
{

[[noreturn]] void SettingsNotANumber(const QString &Text)
{
    throw ESettingsPageError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
}

// Optional sign then at least one ASCII digit, nothing else; the value must fit 32 bits. The
// message names Shown, the text as the user typed it.
int SettingsParseNumber(const QString &Text, const QString &Shown)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < Text.size() && (Text[i] == u'-' || Text[i] == u'+')) {
        negative = Text[i] == u'-';
        ++i;
    }
    // Catches both an empty text and a lone sign.
    if (i >= Text.size()) {
        SettingsNotANumber(Shown);
    }
    qint64 value = 0;
    for (; i < Text.size(); ++i) {
        const char16_t c = Text[i].unicode();
        if (c < u'0' || c > u'9') {
            SettingsNotANumber(Shown);
        }
        value = value * 10 + (c - u'0');
        // Lets 2147483648 through for now, since with a minus sign it is the smallest int.
        // Checking after each digit also keeps the 64-bit value from overflowing on long input.
        if (value > qint64(std::numeric_limits<int>::max()) + 1) {
            SettingsNotANumber(Shown);
        }
    }
    if (negative) {
        value = -value;
    }
    // Refuses 2147483648 without a minus sign.
    if (value > std::numeric_limits<int>::max()) {
        SettingsNotANumber(Shown);
    }
    return int(value);
}

} // namespace

int SettingsPlainNumber(const QString &Text)
{
    const QString trimmed = Text.trimmed();
    return SettingsParseNumber(trimmed, trimmed);
}

int SettingsZeroLedNumber(const QString &Text, bool Trim)
{
    const QString typed = Trim ? Text.trimmed() : Text;
    // "12" becomes "012" and gives 12, while "-5" becomes "0-5" and fails at the sign.
    return SettingsParseNumber(QStringLiteral("0") + typed, typed);
}

int SettingsExactNumber(const QString &Text)
{
    return SettingsParseNumber(Text, Text);
}
