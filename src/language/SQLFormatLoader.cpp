#include "language/SQLFormatLoader.h"

#include "language/FormatSQLMgr.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <stdexcept>

namespace
{

int LoaderToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    }
    return value;
}

QDomElement LoaderTextElement(QDomDocument &doc, const QString &name, const QString &text)
{
    QDomElement e = doc.createElement(name);
    if (!text.isEmpty()) {
        e.appendChild(doc.createTextNode(text));
    }
    return e;
}

} // namespace

TdtmSQLFormatLoader::TdtmSQLFormatLoader(QObject *AOwner)
    : TdtmXMLSettingsLoader(AOwner)
{
}

QString TdtmSQLFormatLoader::EncodeCharCodes(const QString &Text)
{
    QString result;
    for (QChar c : Text) {
        result += u'#' + QString::number(c.unicode());
    }
    return result;
}

QString TdtmSQLFormatLoader::DecodeCharCodes(const QString &Text)
{
    QString result;
    QString rest = Text + u'#';
    while (rest != u"#") {
        rest.remove(0, 1);
        const int next = int(rest.indexOf(u'#'));
        result += QChar(char16_t(LoaderToInt(rest.left(next))));
        rest = rest.mid(next);
    }
    return result;
}

void TdtmSQLFormatLoader::WriteXMLText(QIODevice &Device, const QByteArray &Data)
{
    QByteArray data = Data;
    data.replace("\r", "&#13;");
    TdtmXMLSettingsLoader::WriteXMLText(Device, data);
}

void TdtmSQLFormatLoader::SaveToFile(const QString &FileName, const TFormatList &FormatList)
{
    QDomElement root = ResetXMLDocument(QStringLiteral("brenvoformat"));
    root.removeAttribute(QStringLiteral("LastUpdated"));
    root.setAttribute(QStringLiteral("format"), FormatList.FormatType);
    root.setAttribute(QStringLiteral("description"), FormatList.Description);
    for (int i = 0; i < FormatList.Count(); ++i) {
        const TFormatNode *node = FormatList.Node(i);
        QDomElement e = XMLDocument.createElement(QStringLiteral("node"));
        e.appendChild(LoaderTextElement(XMLDocument, QStringLiteral("elementclass"),
                                        QString::number(int(node->SQLElementType))));
        e.appendChild(LoaderTextElement(XMLDocument, QStringLiteral("token"), node->Token));
        e.appendChild(LoaderTextElement(XMLDocument, QStringLiteral("tokentype"),
                                        QString::number(int(node->TokenType))));
        e.appendChild(
            LoaderTextElement(XMLDocument, QStringLiteral("prefix"), node->PrefixAsText()));
        e.appendChild(
            LoaderTextElement(XMLDocument, QStringLiteral("postfix"), node->PostfixAsText()));
        root.appendChild(e);
    }
    SaveXMLDocument(FileName);
}

std::unique_ptr<TFormatList> TdtmSQLFormatLoader::LoadFromFile(const QString &FileName)
{
    auto list = std::make_unique<TFormatList>();
    if (!QFileInfo::exists(FileName)) {
        return list;
    }
    // Read with a stream reader: a token of blanks only must come back as it was saved.
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            (QStringLiteral("Cannot open file ") + FileName).toStdString());
    }
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement()) {
        throw std::runtime_error(
            (QStringLiteral("Document element is invalid: <") + xml.name().toString() + u'>')
                .toStdString());
    }
    if (xml.name() != u"brenvoformat") {
        throw std::runtime_error(
            (QStringLiteral("Document element is invalid: <") + xml.name().toString() + u'>')
                .toStdString());
    }
    list->FormatType = xml.attributes().value(QStringLiteral("format")).toString();
    list->Description = xml.attributes().value(QStringLiteral("description")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() != u"node") {
            throw std::runtime_error(
                (QStringLiteral("Invalid format node encountered: <") + xml.name().toString() +
                 u'>')
                    .toStdString());
        }
        auto node = std::make_unique<TFormatNode>();
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            const QString text = xml.readElementText();
            if (name == u"elementclass") {
                node->SQLElementType = TSQLStatementType(LoaderToInt(text));
            } else if (name == u"token") {
                node->Token = text;
            } else if (name == u"tokentype") {
                node->TokenType = TTokenType(LoaderToInt(text));
            } else if (name == u"prefix") {
                node->Prefix = DecodeCharCodes(text);
            } else if (name == u"postfix") {
                node->Postfix = DecodeCharCodes(text);
            }
        }
        list->Add(std::move(node));
    }
    if (xml.hasError()) {
        throw std::runtime_error(xml.errorString().toStdString());
    }
    return list;
}
