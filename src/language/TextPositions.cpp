#include "language/TextPositions.h"

#include <Qsci/qsciscintilla.h>

#include <QString>

namespace
{

int TextPosUtf8Units(char16_t c)
{
    if (c < 0x80) {
        return 1;
    }
    if (c < 0x800) {
        return 2;
    }
    return 3;
}

bool TextPosIsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool TextPosIsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

QByteArrayView TextPosEditorBytes(QsciScintilla *editor)
{
    const auto length = int(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto *chars = static_cast<const char *>(
        editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (chars == nullptr) {
        return {};
    }
    return QByteArrayView(chars, length);
}

} // namespace

int Utf8Length(QStringView text)
{
    return TextToUtf8Pos(text, int(text.size()));
}

int TextToUtf8Pos(QStringView text, int pos)
{
    const int end = qBound(0, pos, int(text.size()));
    int bytes = 0;
    for (int i = 0; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (TextPosIsHighSurrogate(c) && i + 1 < int(text.size()) &&
            TextPosIsLowSurrogate(text[i + 1].unicode())) {
            if (i + 1 == end) {
                // Pos lies between the halves of the pair: the pair starts here.
                break;
            }
            bytes += 4;
            ++i;
            continue;
        }
        bytes += TextPosUtf8Units(c);
    }
    return bytes;
}

int Utf8ToTextPos(QByteArrayView utf8, int bytePos)
{
    const int end = qBound(0, bytePos, int(utf8.size()));
    int units = 0;
    int i = 0;
    while (i < end) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int len = 1;
        if (b >= 0xF0) {
            len = 4;
        } else if (b >= 0xE0) {
            len = 3;
        } else if (b >= 0xC0) {
            len = 2;
        }
        if (i + len > end) {
            // An offset inside the character's bytes: stop at the character's start.
            break;
        }
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

int TextToTwoCharBreakPos(QStringView text, int pos)
{
    const int end = qBound(0, pos, int(text.size()));
    int result = 0;
    for (int i = 0; i < end; ++i) {
        const QChar c = text[i];
        if ((c == u'\r' && i + 1 < int(text.size()) && text[i + 1] == u'\n') ||
            (c == u'\n' && i > 0 && text[i - 1] == u'\r')) {
            // CR LF already takes two characters.
            ++result;
        } else if (c == u'\r' || c == u'\n') {
            result += 2;
        } else {
            ++result;
        }
    }
    return result;
}

int TwoCharBreakToTextPos(QStringView text, int pos)
{
    const int size = int(text.size());
    int counted = 0;
    int i = 0;
    while (i < size) {
        if (counted >= pos) {
            return i;
        }
        const QChar c = text[i];
        int units = 1;
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
            units = 2;
        }
        if (c == u'\r' || c == u'\n') {
            if (counted + 2 > pos) {
                // Inside the break: its start.
                return i;
            }
            counted += 2;
        } else {
            ++counted;
        }
        i += units;
    }
    return size;
}

int EditorToTextPos(QsciScintilla *editor, int bytePos)
{
    return Utf8ToTextPos(TextPosEditorBytes(editor), bytePos);
}

int TextToEditorPos(QsciScintilla *editor, int pos)
{
    return TextToUtf8Pos(editor->text(), pos);
}

int EditorToTwoCharBreakPos(QsciScintilla *editor, int bytePos)
{
    const QByteArrayView bytes = TextPosEditorBytes(editor);
    const QString text = QString::fromUtf8(bytes);
    return TextToTwoCharBreakPos(text, Utf8ToTextPos(bytes, bytePos));
}

int TwoCharBreakToEditorPos(QsciScintilla *editor, int pos)
{
    const QString text = editor->text();
    return TextToUtf8Pos(text, TwoCharBreakToTextPos(text, pos));
}
