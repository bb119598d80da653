#include "editors/EditorTextFile.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

namespace
{

QString TextFileFirstBreak(const QString &Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text.at(i) == QLatin1Char('\n')) {
            return QStringLiteral("\n");
        }
        if (Text.at(i) == QLatin1Char('\r')) {
            return (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n'))
                       ? QStringLiteral("\r\n")
                       : QStringLiteral("\r");
        }
    }
    return QStringLiteral("\n");
}

} // namespace

QString DecodeEditorText(const QByteArray &Data, TEditorTextFormat &Format)
{
    Format = TEditorTextFormat();
    QString text;
    if (Data.startsWith("\xEF\xBB\xBF")) {
        Format.ByteOrderMark = true;
        text = QString::fromUtf8(Data.mid(3));
    } else if (Data.startsWith("\xFF\xFE")) {
        Format.Encoding = TEditorTextFormat::teUtf16LE;
        Format.ByteOrderMark = true;
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        text = decoder.decode(Data.mid(2));
    } else if (Data.startsWith("\xFE\xFF")) {
        Format.Encoding = TEditorTextFormat::teUtf16BE;
        Format.ByteOrderMark = true;
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        text = decoder.decode(Data.mid(2));
    } else {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = decoder.decode(Data);
        if (decoder.hasError()) {
            Format.Encoding = TEditorTextFormat::teLatin1;
            text = QString::fromLatin1(Data);
        }
    }
    Format.LineBreak = TextFileFirstBreak(text);
    return text;
}

QString NormalizeLineBreaks(const QString &Text, const QString &LineBreak)
{
    QString result;
    result.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
            result += LineBreak;
        } else if (c == QLatin1Char('\n')) {
            result += LineBreak;
        } else {
            result += c;
        }
    }
    return result;
}

QByteArray EncodeEditorText(const QString &Text, const TEditorTextFormat &Format)
{
    const QString text = NormalizeLineBreaks(Text, Format.LineBreak);
    switch (Format.Encoding) {
    case TEditorTextFormat::teUtf16LE:
    case TEditorTextFormat::teUtf16BE: {
        const bool le = Format.Encoding == TEditorTextFormat::teUtf16LE;
        QStringEncoder encoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        QByteArray data = Format.ByteOrderMark ? QByteArray(le ? "\xFF\xFE" : "\xFE\xFF", 2)
                                               : QByteArray();
        data += QByteArray(encoder.encode(text));
        return data;
    }
    case TEditorTextFormat::teLatin1: {
        // Characters typed that the file's one-byte encoding cannot hold would be lost: such a
        // text goes out as UTF-8 instead.
        for (const QChar c : text) {
            if (c.unicode() > 0xFF) {
                return text.toUtf8();
            }
        }
        return text.toLatin1();
    }
    case TEditorTextFormat::teUtf8:
        break;
    }
    QByteArray data = Format.ByteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    data += text.toUtf8();
    return data;
}

void WriteEditorFile(const QString &FileName, const QByteArray &Data)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\": %2")
                                     .arg(FileName, file.errorString())
                                     .toStdString());
    }
    if (file.write(Data) != Data.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("Cannot write file \"%1\": %2")
                                     .arg(FileName, file.errorString())
                                     .toStdString());
    }
}
