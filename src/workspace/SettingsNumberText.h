#pragma once

#include <QString>

// The conversions of the settings pages' number boxes. A text that does not convert raises
// ESettingsPageError with the conversion message "'<text>' is not a valid integer value".

// The trimmed text as a whole number with an optional sign.
int SettingsPlainNumber(const QString &Text);
// "0" put in front of the text (trimmed when Trim is set): an empty box gives 0, and anything
// but digits (a sign or a blank left inside included) does not convert.
int SettingsZeroLedNumber(const QString &Text, bool Trim = true);
// The text as it stands, a whole number with an optional sign and no blanks.
int SettingsExactNumber(const QString &Text);
