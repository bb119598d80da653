/*
 * Turns a diagram into an XML tree and back. Saving builds the whole tree in memory from the
 * tables and their keys and hands it to the base class to write. Loading parses the whole file and
 * checks its root before the diagram is touched, then adds tables, then keys, then options. That
 * order matters because keys are stored by name and are resolved against tables and columns
 * already in the diagram. Nodes with an unexpected name in these lists end the load with an
 * exception, while keys whose ends cannot be found are passed over.
 */
#include "diagram/DiagramFile.h"

#include "diagram/DiagramModel.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace
{

// Spells a flag the way SaveToFile stores it; BoolAttr has to be able to read the same two words
// back.
QString BoolText(bool Value)
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

// The text is stored as UTF-8, so a handler turning what() back into a QString has to decode it as
// such. LoadFromFile relies on this never returning: the lines after a failed check assume that
// the check passed.
[[noreturn]] void DiagramFileFail(const QString &Message)
{
    throw EDiagramFileError(Message.toStdString());
}

// Passes an empty string as the default for a missing attribute, which is why SaveToFile can leave
// out an empty DataType.
QString Attr(const QDomNode &Node, const char *Name)
{
    return TdtmXMLSettingsLoader::ReadAttribute(Node, QString::fromLatin1(Name), QString());
}

bool BoolAttr(const QDomNode &Node, const char *Name, bool Default)
{
    return TdtmXMLSettingsLoader::ReadBoolAttribute(Node, QString::fromLatin1(Name), Default);
}

} // namespace

TdtmDiagramLoader::TdtmDiagramLoader(QObject *AOwner) : TdtmXMLSettingsLoader(AOwner) {}

void TdtmDiagramLoader::SaveToFile(const QString &AFileName, const TBrenvoDiagram &Diagram)
{
    QDomElement root = ResetXMLDocument(QStringLiteral("Diagram"));
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    root.setAttribute(QStringLiteral("ConnectionDescription"), Diagram.ConnectionDescription);

    QDomElement options = XMLDocument.createElement(QStringLiteral("Options"));
    options.setAttribute(QStringLiteral("ShowConstraintNames"),
                         BoolText(Diagram.Options.ShowConstraintNames));
    options.setAttribute(QStringLiteral("ShowDataTypes"), BoolText(Diagram.Options.ShowDataTypes));
    root.appendChild(options);

    QDomElement tables = XMLDocument.createElement(QStringLiteral("Tables"));
    // Written in list order. Loading appends in file order, so the stacking left by BringToFront
    // survives a save and a load.
    for (const auto &table : Diagram.Tables()) {
        QDomElement node = XMLDocument.createElement(QStringLiteral("Table"));
        node.setAttribute(QStringLiteral("SchemaName"), table->SchemaName);
        node.setAttribute(QStringLiteral("Name"), table->TableName);
        node.setAttribute(QStringLiteral("PosX"), QString::number(table->Pos.x()));
        node.setAttribute(QStringLiteral("PosY"), QString::number(table->Pos.y()));
        for (const auto &column : table->Columns()) {
            QDomElement c = XMLDocument.createElement(QStringLiteral("Column"));
            c.setAttribute(QStringLiteral("Name"), column->Name);
            if (!column->DataType.isEmpty()) {
                c.setAttribute(QStringLiteral("DataType"), column->DataType);
            }
            c.setAttribute(QStringLiteral("IsNullable"), BoolText(column->IsNullable));
            c.setAttribute(QStringLiteral("IsPrimaryKey"), BoolText(column->IsPrimaryKey));
            c.setAttribute(QStringLiteral("IsChecked"), BoolText(column->IsChecked));
            node.appendChild(c);
        }
        tables.appendChild(node);
    }
    root.appendChild(tables);

    QDomElement keys = XMLDocument.createElement(QStringLiteral("ForeignKeys"));
    // Keys get a section of their own instead of sitting inside their table, because a key may
    // refer to a table that comes later in the list. When this section is read, both ends can
    // already be looked up.
    for (const auto &table : Diagram.Tables()) {
        for (const auto &key : table->ForeignKeys()) {
            QDomElement node = XMLDocument.createElement(QStringLiteral("ForeignKey"));
            node.setAttribute(QStringLiteral("ConstraintName"), key->ConstraintName);
            node.setAttribute(QStringLiteral("FromSchemaName"), table->SchemaName);
            node.setAttribute(QStringLiteral("FromTableName"), table->TableName);
            // RefTable must not be null here. AddForeignKey sets it when it makes the key, and
            // RemoveTable drops the keys that point to the table it removes.
            node.setAttribute(QStringLiteral("RefSchemaName"), key->RefTable->SchemaName);
            node.setAttribute(QStringLiteral("RefTableName"), key->RefTable->TableName);
            // One child per column pair, in key order: a key over two columns becomes one
            // ForeignKey node with two Column nodes.
            for (const auto &pair : key->Columns()) {
                QDomElement c = XMLDocument.createElement(QStringLiteral("Column"));
                c.setAttribute(QStringLiteral("FromColumnName"), pair->FromColumn->Name);
                c.setAttribute(QStringLiteral("RefColumnName"), pair->RefColumn->Name);
                node.appendChild(c);
            }
            keys.appendChild(node);
        }
    }
    root.appendChild(keys);

    // The target name is used only now, when the tree is complete.
    SaveXMLDocument(AFileName);
}

void TdtmDiagramLoader::LoadFromFile(const QString &AFileName, TBrenvoDiagram &Diagram)
{
    // Lets go of the tree left by an earlier load or save, so a file that cannot be opened leaves
    // no stale document behind.
    XMLDocument = QDomDocument();
    QFile file(AFileName);
    // A path that is not a regular file is turned down before open() is tried. A missing file
    // therefore needs its own wording, as errorString() would have no failure to report.
    if (!QFileInfo(AFileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        DiagramFileFail(QStringLiteral("Cannot open the diagram file \"%1\". %2")
                            .arg(AFileName, QFileInfo::exists(AFileName)
                                                ? file.errorString()
                                                : QStringLiteral("The file does not exist.")));
    }
    QString error;
    int line = 0;
    int column = 0;
    if (!XMLDocument.setContent(&file, &error, &line, &column)) {
        DiagramFileFail(QStringLiteral("\"%1\" is not a valid XML file: %2 (line %3, column %4)")
                            .arg(AFileName, error)
                            .arg(line)
                            .arg(column));
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != QLatin1String("Diagram")) {
        DiagramFileFail(QStringLiteral("Invalid root node name, \"Diagram\" expected!"));
    }
    // A missing section is no error: a file holding just the root adds nothing and leaves the
    // options as they were.
    const QDomElement tables = root.firstChildElement(QStringLiteral("Tables"));
    if (!tables.isNull()) {
        ReadTables(tables, Diagram);
    }
    const QDomElement keys = root.firstChildElement(QStringLiteral("ForeignKeys"));
    if (!keys.isNull()) {
        ReadForeignKeys(keys, Diagram);
    }
    // Read last, so a fault in the tables or keys leaves the diagram's options unchanged. Without
    // an Options node they also stay; with one, an option whose attribute is missing is asked for
    // with true as its default.
    const QDomElement options = root.firstChildElement(QStringLiteral("Options"));
    if (!options.isNull()) {
        Diagram.Options.ShowConstraintNames = BoolAttr(options, "ShowConstraintNames", true);
        Diagram.Options.ShowDataTypes = BoolAttr(options, "ShowDataTypes", true);
    }
}

void TdtmDiagramLoader::ReadTables(const QDomElement &Tables, TBrenvoDiagram &Diagram)
{
    // Walks all child nodes, not just elements, so even an XML comment between two tables counts
    // as an invalid node.
    for (QDomNode node = Tables.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() != QLatin1String("Table")) {
            DiagramFileFail(
                QStringLiteral("Invalid node name: \"Diagram\\Tables\\%1\"!").arg(node.nodeName()));
        }
        TDiagramTable *table = Diagram.AddTable(Attr(node, "SchemaName"), Attr(node, "Name"));
        bool xValid = false;
        const int x = Attr(node, "PosX").toInt(&xValid);
        // The position is taken only when both numbers parse. With PosX "40" and no PosY, the
        // table keeps the random place AddTable gave it instead of getting half of a stored one.
        if (xValid) {
            bool yValid = false;
            const int y = Attr(node, "PosY").toInt(&yValid);
            if (yValid) {
                table->Pos = QPoint(x, y);
            }
        }
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.nodeName() != QLatin1String("Column")) {
                DiagramFileFail(QStringLiteral("Invalid node name: \"Diagram\\Table\\%1\"!")
                                    .arg(child.nodeName()));
            }
            TDiagramTableColumn *column = table->AddColumn(Attr(child, "Name"));
            column->DataType = Attr(child, "DataType");
            // Has to be set before the keys are read, since AddForeignKey looks at the column's
            // IsNullable at the moment a pair is added.
            column->IsNullable = BoolAttr(child, "IsNullable", false);
            column->IsPrimaryKey = BoolAttr(child, "IsPrimaryKey", false);
            column->IsChecked = BoolAttr(child, "IsChecked", false);
        }
    }
}

void TdtmDiagramLoader::ReadForeignKeys(const QDomElement &ForeignKeys, TBrenvoDiagram &Diagram)
{
    for (QDomNode node = ForeignKeys.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() != QLatin1String("ForeignKey")) {
            DiagramFileFail(QStringLiteral("Invalid node name: \"Diagram\\ForeignKeys\\%1\"!")
                                .arg(node.nodeName()));
        }
        TDiagramTable *owner =
            Diagram.FindTable(Attr(node, "FromSchemaName"), Attr(node, "FromTableName"));
        TDiagramTable *referenced =
            Diagram.FindTable(Attr(node, "RefSchemaName"), Attr(node, "RefTableName"));
        // A key with an end outside the diagram is skipped without an error, and its child nodes
        // are not checked either.
        if (!owner || !referenced) {
            continue;
        }
        const QString constraint = Attr(node, "ConstraintName");
        // Each pair is added under the same constraint name. The first one found makes the key and
        // the next ones join it, so two Column nodes give one key with two pairs. If no pair
        // resolves, no key is made.
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.nodeName() != QLatin1String("Column")) {
                DiagramFileFail(QStringLiteral("Invalid node name: \"%1\" in foreign key.")
                                    .arg(child.nodeName()));
            }
            TDiagramTableColumn *from = owner->FindColumn(Attr(child, "FromColumnName"));
            TDiagramTableColumn *to = referenced->FindColumn(Attr(child, "RefColumnName"));
            if (from && to) {
                owner->AddForeignKey(from, to, constraint);
            }
        }
    }
}
