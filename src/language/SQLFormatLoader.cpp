#include "language/SQLFormatLoader.h"

#include "language/FormatSQLMgr.h"

#include <QFileInfo>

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
    if (!LoadXMLDocument(FileName)) {
        throw std::runtime_error(
            QStringLiteral("Document element is invalid: <>").toStdString());
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != u"brenvoformat") {
        throw std::runtime_error(
            (QStringLiteral("Document element is invalid: <") + root.tagName() + u'>')
                .toStdString());
    }
    list->FormatType = root.attribute(QStringLiteral("format"));
    list->Description = root.attribute(QStringLiteral("description"));
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != u"node") {
            throw std::runtime_error(
                (QStringLiteral("Invalid format node encountered: <") + e.tagName() + u'>')
                    .toStdString());
        }
        auto node = std::make_unique<TFormatNode>();
        node->SQLElementType = TSQLStatementType(
            LoaderToInt(e.firstChildElement(QStringLiteral("elementclass")).text()));
        node->Token = e.firstChildElement(QStringLiteral("token")).text();
        node->TokenType =
            TTokenType(LoaderToInt(e.firstChildElement(QStringLiteral("tokentype")).text()));
        node->Prefix = DecodeCharCodes(e.firstChildElement(QStringLiteral("prefix")).text());
        node->Postfix = DecodeCharCodes(e.firstChildElement(QStringLiteral("postfix")).text());
        list->Add(std::move(node));
    }
    return list;
}
