#include "core/XMLSettingsLoader.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <algorithm>

namespace
{

QString XMLSettingsBackupName(const QString &fileName, int generation)
{
    return fileName + QStringLiteral(".~") + QString::number(generation);
}

void XMLSettingsWriteNode(QXmlStreamWriter &writer, const QDomNode &node)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        writer.writeStartElement(element.tagName());
        // The DOM keeps attributes in hash order; sorted by name, a file that did not change
        // is saved with the same text.
        const QDomNamedNodeMap attributes = element.attributes();
        QList<QDomAttr> sorted;
        for (int i = 0; i < attributes.count(); ++i) {
            sorted.append(attributes.item(i).toAttr());
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const QDomAttr &a, const QDomAttr &b) { return a.name() < b.name(); });
        for (const QDomAttr &attribute : sorted) {
            writer.writeAttribute(attribute.name(), attribute.value());
        }
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            XMLSettingsWriteNode(writer, child);
        }
        writer.writeEndElement();
        break;
    }
    case QDomNode::TextNode:
        writer.writeCharacters(node.nodeValue());
        break;
    case QDomNode::CDATASectionNode:
        writer.writeCDATA(node.nodeValue());
        break;
    case QDomNode::CommentNode:
        writer.writeComment(node.nodeValue());
        break;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        // The declaration is written by the saver itself.
        if (pi.target().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0) {
            writer.writeProcessingInstruction(pi.target(), pi.data());
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

QString GetSettingsFolder(const QString &Maker)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data + u'/' + Maker + QStringLiteral("/Brenvo");
}

QString GetSettingsFileName(const QString &FileName, bool ForWrite)
{
    QString folder = GetSettingsFolder(QStringLiteral("Torv"));
    if (!ForWrite && !QFileInfo::exists(folder + u'/' + FileName)) {
        folder = GetSettingsFolder(QStringLiteral("Norvat"));
    }
    if (ForWrite && !QDir().mkpath(folder)) {
        throw ESettingsFileError(
            QStringLiteral("Cannot create the folder \"%1\".").arg(folder).toStdString());
    }
    return folder + u'/' + FileName;
}

TdtmXMLSettingsLoader::TdtmXMLSettingsLoader(QObject *AOwner) : QObject(AOwner) {}

TdtmXMLSettingsLoader::~TdtmXMLSettingsLoader() = default;

QDomElement TdtmXMLSettingsLoader::ResetXMLDocument(const QString &RootName)
{
    XMLDocument = QDomDocument();
    XMLDocument.appendChild(XMLDocument.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = XMLDocument.createElement(RootName);
    root.setAttribute(QStringLiteral("LastUpdated"),
                      QDateTime::currentDateTime().toString(Qt::ISODate));
    XMLDocument.appendChild(root);
    return root;
}

bool TdtmXMLSettingsLoader::LoadXMLDocument(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDomDocument document;
    if (!document.setContent(&file)) {
        return false;
    }
    XMLDocument = document;
    return true;
}

QString TdtmXMLSettingsLoader::ReadAttribute(const QDomNode &Node, const QString &Name,
                                             const QString &Default)
{
    const QDomElement element = Node.toElement();
    if (element.isNull() || !element.hasAttribute(Name)) {
        return Default;
    }
    return element.attribute(Name);
}

bool TdtmXMLSettingsLoader::ReadBoolAttribute(const QDomNode &Node, const QString &Name,
                                              bool Default)
{
    const QDomElement element = Node.toElement();
    if (element.isNull() || !element.hasAttribute(Name)) {
        return Default;
    }
    const QString text = element.attribute(Name).trimmed();
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    if (isNumber) {
        return number != 0;
    }
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return Default;
}

void TdtmXMLSettingsLoader::RotateBackups(const QString &FileName)
{
    QFile::remove(XMLSettingsBackupName(FileName, 9));
    for (int n = 8; n >= 0; --n) {
        QFile::rename(XMLSettingsBackupName(FileName, n), XMLSettingsBackupName(FileName, n + 1));
    }
    // A copy, not a rename: the live file must exist at every instant.
    QFile::copy(FileName, XMLSettingsBackupName(FileName, 0));
}

QByteArray TdtmXMLSettingsLoader::XMLText() const
{
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1); // one tab per level
    for (QDomNode child = XMLDocument.firstChild(); !child.isNull(); child = child.nextSibling()) {
        XMLSettingsWriteNode(writer, child);
    }
    buffer.close();
    // Auto-formatting starts the first element on a new line; the declaration takes that place.
    while (body.startsWith('\n')) {
        body.remove(0, 1);
    }
    return QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body +
           (body.endsWith('\n') ? "" : "\n");
}

void TdtmXMLSettingsLoader::WriteXMLText(QIODevice &Device, const QByteArray &Data)
{
    if (Device.write(Data) != Data.size()) {
        throw ESettingsFileError(Device.errorString().toStdString());
    }
}

void TdtmXMLSettingsLoader::SaveXMLDocument(const QString &FileName)
{
    RotateBackups(FileName);
    const QByteArray text = XMLText();
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ESettingsFileError(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(FileName), file.errorString())
                                     .toStdString());
    }
    // Until commit() the text goes to a temporary file; leaving early discards it.
    WriteXMLText(file, text);
    if (!file.commit()) {
        throw ESettingsFileError(QStringLiteral("Cannot write file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(FileName), file.errorString())
                                     .toStdString());
    }
}
