#pragma once

#include <QByteArrayView>

class TOraField;

// The UTF-8 of the text TOraField::AsString gives, without making that text: a view of the
// current fetched row's stored cell (valid while the dataset's rows stay as they are), or the
// digits of a number written into buffer; empty for NULL. False where the text has to be made
// (an edited row, a boolean, a double that needs 17 digits, a timestamp, bytes, a LOB left on the
// server, a DATE or a text not in its stored form, line ends converted): AsString gives it then.
bool OraFieldStoredUtf8(const TOraField &field, QByteArrayView &utf8, char (&buffer)[48]);
