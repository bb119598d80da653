#pragma once

#include <QByteArray>
#include <QString>

// How a text file was written, so that saving it again writes it the same way: its encoding,
// whether it opened with a byte-order mark, and its line-end style (of its first line break).
// New texts are UTF-8 without a byte-order mark and end their lines with LF.
struct TEditorTextFormat {
    enum TEncoding { teUtf8, teUtf16LE, teUtf16BE, teLatin1 };
    TEncoding Encoding = teUtf8;
    bool ByteOrderMark = false;
    QString LineBreak = QStringLiteral("\n");
    bool operator==(const TEditorTextFormat &) const = default;
};

// The text of a file's bytes and the format found: a byte-order mark names the encoding; without
// one the bytes are UTF-8 when they are valid UTF-8 and otherwise read one byte per character
// (so saving writes the same bytes back).
QString DecodeEditorText(const QByteArray &Data, TEditorTextFormat &Format);
// The bytes of Text in Format, every line break (LF, CR LF or a lone CR) written in its style.
QByteArray EncodeEditorText(const QString &Text, const TEditorTextFormat &Format);
// Text with every line break in the given style.
QString NormalizeLineBreaks(const QString &Text, const QString &LineBreak);
// Writes Data to FileName through a temporary file renamed over it, so a failed write leaves the
// previous file intact. Throws std::runtime_error with the system's reason.
void WriteEditorFile(const QString &FileName, const QByteArray &Data);
