#pragma once

#include "core/XMLSettingsLoader.h"

#include <memory>

class TFormatList;

// Reads and writes a formatter node list as XML: per node its statement kind, token, token kind
// and the exact text before and after it.
class TdtmSQLFormatLoader : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    explicit TdtmSQLFormatLoader(QObject *AOwner = nullptr);

    void SaveToFile(const QString &FileName, const TFormatList &FormatList);
    // A new list the caller owns; empty when the file does not exist. Throws on a bad file.
    std::unique_ptr<TFormatList> LoadFromFile(const QString &FileName);

    // "#13#10" form of a text and back.
    static QString EncodeCharCodes(const QString &Text);
    static QString DecodeCharCodes(const QString &Text);

protected:
    // A carriage return in a token is written as a character reference, so that reading the
    // file back (which turns raw CR LF into LF) gives the token unchanged.
    void WriteXMLText(QIODevice &Device, const QByteArray &Data) override;
};
