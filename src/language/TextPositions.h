#pragma once

#include <QByteArrayView>
#include <QStringView>

class QsciScintilla;

// Positions in this program are UTF-16 code units of a text (QString indexes). QScintilla speaks
// UTF-8 byte offsets, and some positions shown to or stored by users count every line break as
// two characters (whatever the file's line-end style is). These helpers convert between the three;
// every unit that talks to an editor goes through them.
//
// Lines end at LF, CR LF or a lone CR alike.

// UTF-8 bytes needed for Text.
int Utf8Length(QStringView text);
// Byte offset of the UTF-16 index Pos of Text. Pos is clamped to the text; an index between the two
// halves of a surrogate pair counts as the start of the pair.
int TextToUtf8Pos(QStringView text, int pos);
// UTF-16 index of the byte offset BytePos of Utf8. BytePos is clamped; an offset inside a
// character's byte sequence counts as the start of that character.
int Utf8ToTextPos(QByteArrayView utf8, int bytePos);

// The position that counts each line break of Text as two characters, for the UTF-16 index Pos.
int TextToTwoCharBreakPos(QStringView text, int pos);
// The UTF-16 index of Text for a position that counts each line break as two characters. A
// position inside a line break gives the start of the break; one beyond the text gives its end.
int TwoCharBreakToTextPos(QStringView text, int pos);

// The same conversions against an editor's own text (QScintilla byte positions).
int EditorToTextPos(QsciScintilla *editor, int bytePos);
int TextToEditorPos(QsciScintilla *editor, int pos);
int EditorToTwoCharBreakPos(QsciScintilla *editor, int bytePos);
int TwoCharBreakToEditorPos(QsciScintilla *editor, int pos);
