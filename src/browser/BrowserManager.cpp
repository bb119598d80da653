#include "browser/BrowserManager.h"

#include <QDebug>
#include <QDomElement>
#include <QFileInfo>

#include <algorithm>

namespace
{

// Names of schemas, objects and columns match regardless of ASCII letter case only: other
// letters must be the same.
bool BrowserSameText(const QString &A, const QString &B)
{
    if (A.size() != B.size()) {
        return false;
    }
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode();
        char16_t b = B[i].unicode();
        if (a >= u'a' && a <= u'z') {
            a = char16_t(a - 32);
        }
        if (b >= u'a' && b <= u'z') {
            b = char16_t(b - 32);
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

bool BrowserListHas(const QStringList &List, const QString &Name)
{
    return std::any_of(List.begin(), List.end(),
                       [&Name](const QString &s) { return BrowserSameText(s, Name); });
}

QString BrowserAttribute(const QDomElement &Node, const QString &Name)
{
    return Node.attribute(Name);
}

// A field name in double quotes is a name the filter dialog quoted because it needs the quotes:
// it stays as given. A bare name is stored in lower case.
QString BrowserFilterFieldName(const QString &FieldName)
{
    const QString name = FieldName.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        return name;
    }
    return FieldName.toLower();
}

TdtmBrowserManager *BrowserManagerInstance = nullptr; // not owned

} // namespace

QString FilterOperatorText(TFilterOperator Operator)
{
    return Operator == foOr ? QStringLiteral("or") : QStringLiteral("and");
}

TFieldName *TObjectName::FindField(const QString &FieldID)
{
    for (TFieldName &field : FFields) {
        if (BrowserSameText(field.ID(), FieldID)) {
            return &field;
        }
    }
    return nullptr;
}

bool TObjectName::IsEmpty() const
{
    return FOrderBy.isEmpty() && !FSelectDistinct && FFilter.empty() && FFilterSQL.isEmpty()
           && FFields.empty();
}

TObjectName *TSchemaName::FindTable(const QString &TableID)
{
    for (const auto &table : FTables) {
        if (BrowserSameText(table->ID(), TableID)) {
            return table.get();
        }
    }
    return nullptr;
}

TSchemaName *TConnection::FindSchema(const QString &SchemaID)
{
    for (const auto &schema : FSchemas) {
        if (BrowserSameText(schema->ID(), SchemaID)) {
            return schema.get();
        }
    }
    return nullptr;
}

TdtmBrowserManager::TdtmBrowserManager(QObject *AOwner, bool UseSettingsFile)
    : TdtmXMLSettingsLoader(AOwner), FUseSettingsFile(UseSettingsFile)
{
    if (UseSettingsFile) {
        BrowserManagerInstance = this;
        LoadSettings();
    }
}

TdtmBrowserManager::~TdtmBrowserManager()
{
    try {
        if (FUseSettingsFile) {
            SaveSettings();
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "The schema browser settings could not be saved:" << e.what();
    }
    if (BrowserManagerInstance == this) {
        BrowserManagerInstance = nullptr;
    }
}

QString TdtmBrowserManager::Descriptor(TConnID ConnID) const
{
    return OracleManager ? OracleManager->ConnectionDescriptor(ConnID) : QString();
}

TConnection *TdtmBrowserManager::FindConnection(TConnID ConnID)
{
    const QString id = Descriptor(ConnID);
    for (const auto &connection : FConnections) {
        if (connection->FID == id) {
            return connection.get();
        }
    }
    return nullptr;
}

TSchemaName *TdtmBrowserManager::FindOrCreateSchema(TConnID ConnID, const QString &SchemaName)
{
    TConnection *connection = FindConnection(ConnID);
    if (!connection) {
        FConnections.push_back(std::make_unique<TConnection>());
        connection = FConnections.back().get();
        connection->FID = Descriptor(ConnID);
    }
    TSchemaName *schema = connection->FindSchema(SchemaName);
    if (!schema) {
        connection->FSchemas.push_back(std::make_unique<TSchemaName>());
        schema = connection->FSchemas.back().get();
        schema->FID = SchemaName;
    }
    return schema;
}

TObjectName *TdtmBrowserManager::FindOrCreateObject(TConnID ConnID, const QString &SchemaName,
                                                    const QString &ObjectName)
{
    TSchemaName *schema = FindOrCreateSchema(ConnID, SchemaName);
    TObjectName *object = schema->FindTable(ObjectName);
    if (!object) {
        schema->FTables.push_back(std::make_unique<TObjectName>());
        object = schema->FTables.back().get();
        object->FID = ObjectName;
    }
    return object;
}

TObjectName *TdtmBrowserManager::FindObject(TConnID ConnID, const QString &SchemaName,
                                            const QString &ObjectName)
{
    TConnection *connection = FindConnection(ConnID);
    TSchemaName *schema = connection ? connection->FindSchema(SchemaName) : nullptr;
    return schema ? schema->FindTable(ObjectName) : nullptr;
}

void TdtmBrowserManager::RemoveEmptyEntries()
{
    for (const auto &connection : FConnections) {
        for (const auto &schema : connection->FSchemas) {
            std::erase_if(schema->FTables, [](const auto &t) { return t->IsEmpty(); });
        }
        std::erase_if(connection->FSchemas, [](const auto &s) {
            return s->FTables.empty() && s->FRecompileSchemas.isEmpty();
        });
    }
    std::erase_if(FConnections, [](const auto &c) { return c->FSchemas.empty(); });
}

QString TdtmBrowserManager::GetSortOrder(TConnID ConnID, const QString &SchemaName,
                                         const QString &ObjectName)
{
    const TObjectName *object = FindObject(ConnID, SchemaName, ObjectName);
    return object ? object->FOrderBy : QString();
}

void TdtmBrowserManager::SetSortOrder(TConnID ConnID, const QString &SchemaName,
                                      const QString &ObjectName, const QString &OrderBy)
{
    FindOrCreateObject(ConnID, SchemaName, ObjectName)->FOrderBy = OrderBy;
    Changed();
}

void TdtmBrowserManager::RemoveSortOrder(TConnID ConnID, const QString &SchemaName,
                                         const QString &ObjectName)
{
    if (TObjectName *object = FindObject(ConnID, SchemaName, ObjectName)) {
        object->FOrderBy.clear();
        Changed();
    }
    RemoveEmptyEntries();
}

bool TdtmBrowserManager::GetSelectDistinct(TConnID ConnID, const QString &SchemaName,
                                           const QString &ObjectName)
{
    const TObjectName *object = FindObject(ConnID, SchemaName, ObjectName);
    return object && object->FSelectDistinct;
}

void TdtmBrowserManager::SetSelectDistinct(TConnID ConnID, const QString &SchemaName,
                                           const QString &ObjectName, bool Value)
{
    FindOrCreateObject(ConnID, SchemaName, ObjectName)->FSelectDistinct = Value;
    Changed();
}

QString TdtmBrowserManager::GetFilterSQL(TConnID ConnID, const QString &SchemaName,
                                         const QString &ObjectName)
{
    const TObjectName *object = FindObject(ConnID, SchemaName, ObjectName);
    if (!object) {
        return {};
    }
    QString result;
    if (object->FAdvancedFilter) {
        for (const QString &line : object->FFilterSQL) {
            result += line + u'\n';
        }
        return result;
    }
    for (const TFilterLine &line : object->FFilter) {
        if (!result.isEmpty()) {
            result += u' ' + FilterOperatorText(line.FLogicOperator) + u' ';
        }
        result += u'(' + line.FFieldName + u' ' + line.FOperator + u' ' + line.FData + u')';
    }
    return result;
}

void TdtmBrowserManager::AddFilterSetting(TConnID ConnID, const QString &SchemaName,
                                          const QString &ObjectName, TFilterOperator LogicOperator,
                                          const QString &FieldName, const QString &Operator,
                                          const QString &Data)
{
    TObjectName *object = FindOrCreateObject(ConnID, SchemaName, ObjectName);
    TFilterLine line;
    line.FLogicOperator = LogicOperator;
    line.FFieldName = BrowserFilterFieldName(FieldName);
    line.FOperator = Operator.toLower();
    line.FData = Data;
    object->FFilter.push_back(std::move(line));
    Changed();
}

void TdtmBrowserManager::AddAdvancedFilter(TConnID ConnID, const QString &SchemaName,
                                           const QString &ObjectName, const QStringList &FilterSQL)
{
    TObjectName *object = FindOrCreateObject(ConnID, SchemaName, ObjectName);
    object->FFilter.clear();
    object->FAdvancedFilter = true;
    object->FFilterSQL = FilterSQL;
    Changed();
}

void TdtmBrowserManager::ClearFilterSettings(TConnID ConnID, const QString &SchemaName,
                                             const QString &ObjectName)
{
    if (TObjectName *object = FindObject(ConnID, SchemaName, ObjectName)) {
        object->FAdvancedFilter = false;
        object->FFilter.clear();
        object->FFilterSQL.clear();
        Changed();
    }
    RemoveEmptyEntries();
}

QString TdtmBrowserManager::GetSequence(TConnID ConnID, const QString &SchemaName,
                                        const QString &ObjectName, const QString &FieldName)
{
    TObjectName *object = FindObject(ConnID, SchemaName, ObjectName);
    const TFieldName *field = object ? object->FindField(FieldName) : nullptr;
    return field ? field->FSequence : QString();
}

void TdtmBrowserManager::SetSequence(TConnID ConnID, const QString &SchemaName,
                                     const QString &ObjectName, const QString &FieldName,
                                     const QString &SequenceName)
{
    TObjectName *object = FindOrCreateObject(ConnID, SchemaName, ObjectName);
    TFieldName *field = object->FindField(FieldName);
    if (!field) {
        object->FFields.emplace_back();
        field = &object->FFields.back();
        field->FID = FieldName;
    }
    field->FSequence = SequenceName;
    Changed();
}

void TdtmBrowserManager::RemoveSequence(TConnID ConnID, const QString &SchemaName,
                                        const QString &ObjectName, const QString &FieldName)
{
    if (TObjectName *object = FindObject(ConnID, SchemaName, ObjectName)) {
        auto it = std::find_if(object->FFields.begin(), object->FFields.end(),
                               [&](const TFieldName &f) { return BrowserSameText(f.ID(), FieldName); });
        if (it != object->FFields.end()) {
            object->FFields.erase(it);
            Changed();
        }
    }
    RemoveEmptyEntries();
}

void TdtmBrowserManager::GetSequenceFields(TConnID ConnID, const QString &SchemaName,
                                           const QString &ObjectName, QStringList &List)
{
    if (const TObjectName *object = FindObject(ConnID, SchemaName, ObjectName)) {
        for (const TFieldName &field : object->FFields) {
            List.append(field.FID);
        }
    }
}

void TdtmBrowserManager::AddRecompileSchemas(TConnID ConnID, const QString &SchemaName,
                                             const QString &NewSchema)
{
    FindOrCreateSchema(ConnID, SchemaName)->FRecompileSchemas.append(NewSchema);
    Changed();
}

void TdtmBrowserManager::ClearRecompileSchemas(TConnID ConnID, const QString &SchemaName)
{
    TConnection *connection = FindConnection(ConnID);
    if (TSchemaName *schema = connection ? connection->FindSchema(SchemaName) : nullptr) {
        schema->FRecompileSchemas.clear();
        Changed();
    }
}

bool TdtmBrowserManager::IsSelectedRecompileSchema(TConnID ConnID, const QString &SchemaName,
                                                   const QString &CheckSchema)
{
    TConnection *connection = FindConnection(ConnID);
    const TSchemaName *schema = connection ? connection->FindSchema(SchemaName) : nullptr;
    return schema && BrowserListHas(schema->FRecompileSchemas, CheckSchema);
}

bool TdtmBrowserManager::IsTabActive(const QString &TabName) const
{
    return !BrowserListHas(FInActiveTabs, TabName);
}

void TdtmBrowserManager::SetTabActive(const QString &TabName, bool Active)
{
    if (Active) {
        const auto it = std::find_if(FInActiveTabs.begin(), FInActiveTabs.end(),
                                     [&](const QString &s) { return BrowserSameText(s, TabName); });
        if (it != FInActiveTabs.end()) {
            FInActiveTabs.erase(it);
            Changed();
        }
    } else if (!BrowserListHas(FInActiveTabs, TabName)) {
        FInActiveTabs.append(TabName);
        Changed();
    }
}

// ---------------------------------------------------------------------------------------------
// The file

void TdtmBrowserManager::LoadSettings()
{
    const QString fileName = GetSettingsFileName(QString::fromLatin1(FileName), false);
    if (!QFileInfo::exists(fileName)) {
        return;
    }
    try {
        LoadFromFile(fileName);
    } catch (const std::exception &e) {
        FLoadError = QString::fromUtf8(e.what());
    }
}

void TdtmBrowserManager::LoadFromFile(const QString &AFileName)
{
    if (!LoadXMLDocument(AFileName)) {
        throw EBrowserSettingsError(
            QStringLiteral("The file \"%1\" is not a readable XML file.").arg(AFileName).toStdString());
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != QLatin1String("schemabrowser")) {
        throw EBrowserSettingsError("Invalid root node name, \"schemabrowser\" expected!");
    }
    for (QDomElement node = root.firstChildElement(); !node.isNull();
         node = node.nextSiblingElement()) {
        if (node.tagName() == QLatin1String("connection")) {
            // A connection is kept only when all of it was read.
            auto connection = std::make_unique<TConnection>();
            connection->FID = BrowserAttribute(node, QStringLiteral("id"));
            ReadConnection(node, *connection);
            if (node.hasAttribute(QStringLiteral("id"))) {
                FConnections.push_back(std::move(connection));
            }
        } else if (node.tagName() == QLatin1String("inactivetabs")) {
            for (QDomElement tab = node.firstChildElement(); !tab.isNull();
                 tab = tab.nextSiblingElement()) {
                if (tab.tagName() != QLatin1String("inactivetab")) {
                    throw EBrowserSettingsError("Invalid node name, \"inactivetab\" expected!");
                }
                FInActiveTabs.append(tab.text());
            }
        } else {
            throw EBrowserSettingsError(
                "Invalid node name, \"connection\" or \"inactivetabs\" expected!");
        }
    }
}

void TdtmBrowserManager::ReadConnection(const QDomElement &Node, TConnection &Connection)
{
    for (QDomElement schemaNode = Node.firstChildElement(); !schemaNode.isNull();
         schemaNode = schemaNode.nextSiblingElement()) {
        if (schemaNode.tagName() != QLatin1String("schemaname")) {
            throw EBrowserSettingsError("Invalid node name, \"schemaname\" expected!");
        }
        auto schema = std::make_unique<TSchemaName>();
        schema->FID = BrowserAttribute(schemaNode, QStringLiteral("id"));
        for (QDomElement child = schemaNode.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("recompile")) {
                schema->FRecompileSchemas.append(BrowserAttribute(child, QStringLiteral("schema")));
            } else if (child.tagName() == QLatin1String("objectname")) {
                auto object = std::make_unique<TObjectName>();
                object->FID = BrowserAttribute(child, QStringLiteral("id"));
                ReadObject(child, *object);
                if (child.hasAttribute(QStringLiteral("id"))) {
                    schema->FTables.push_back(std::move(object));
                }
            } else {
                throw EBrowserSettingsError("Invalid node name, \"objectname\" expected!");
            }
        }
        if (schemaNode.hasAttribute(QStringLiteral("id"))) {
            Connection.FSchemas.push_back(std::move(schema));
        }
    }
}

void TdtmBrowserManager::ReadObject(const QDomElement &Node, TObjectName &Object)
{
    const QDomElement orderBy = Node.firstChildElement(QStringLiteral("orderby"));
    if (!orderBy.isNull()) {
        Object.FOrderBy = orderBy.text();
    }
    const QDomElement filter = Node.firstChildElement(QStringLiteral("filter"));
    if (!filter.isNull()) {
        if (filter.hasAttribute(QStringLiteral("advanced"))) {
            Object.FAdvancedFilter = true;
            QString text = filter.text();
            // Every line is written with its line break; the last one ends no further line.
            if (text.endsWith(u'\n')) {
                text.chop(1);
            }
            Object.FFilterSQL = text.split(u'\n');
        } else {
            for (QDomElement line = filter.firstChildElement(QStringLiteral("line")); !line.isNull();
                 line = line.nextSiblingElement(QStringLiteral("line"))) {
                TFilterLine entry;
                entry.FLogicOperator =
                    BrowserAttribute(line, QStringLiteral("logic")).compare(QLatin1String("or"), Qt::CaseInsensitive) == 0
                        ? foOr
                        : foAnd;
                entry.FFieldName = BrowserAttribute(line, QStringLiteral("field"));
                entry.FOperator = BrowserAttribute(line, QStringLiteral("operator"));
                entry.FData = BrowserAttribute(line, QStringLiteral("data"));
                Object.FFilter.push_back(std::move(entry));
            }
        }
    }
    Object.FSelectDistinct = !Node.firstChildElement(QStringLiteral("selectdistinct")).isNull();
    for (QDomElement field = Node.firstChildElement(QStringLiteral("fieldname")); !field.isNull();
         field = field.nextSiblingElement(QStringLiteral("fieldname"))) {
        const QDomElement sequence = field.firstChildElement(QStringLiteral("sequence"));
        if (!field.hasAttribute(QStringLiteral("id")) || sequence.isNull()) {
            continue;
        }
        TFieldName entry;
        entry.FID = BrowserAttribute(field, QStringLiteral("id"));
        entry.FSequence = sequence.text();
        Object.FFields.push_back(std::move(entry));
    }
}

void TdtmBrowserManager::SaveSettings()
{
    if (!FLoadError.isEmpty() && !FChanged) {
        return;
    }
    SaveToFile(GetSettingsFileName(QString::fromLatin1(FileName), true));
}

void TdtmBrowserManager::SaveToFile(const QString &AFileName)
{
    QDomElement root = ResetXMLDocument(QStringLiteral("schemabrowser"));
    QDomDocument &doc = XMLDocument;
    const auto element = [&doc](QDomElement &Parent, const QString &Name) {
        QDomElement e = doc.createElement(Name);
        Parent.appendChild(e);
        return e;
    };
    for (const auto &connection : FConnections) {
        QDomElement c = element(root, QStringLiteral("connection"));
        c.setAttribute(QStringLiteral("id"), connection->FID);
        for (const auto &schema : connection->FSchemas) {
            QDomElement s = element(c, QStringLiteral("schemaname"));
            s.setAttribute(QStringLiteral("id"), schema->FID);
            for (const auto &object : schema->FTables) {
                QDomElement o = element(s, QStringLiteral("objectname"));
                o.setAttribute(QStringLiteral("id"), object->FID);
                if (!object->FOrderBy.isEmpty()) {
                    element(o, QStringLiteral("orderby"))
                        .appendChild(doc.createTextNode(object->FOrderBy));
                }
                if (object->FSelectDistinct) {
                    element(o, QStringLiteral("selectdistinct"));
                }
                for (const TFieldName &field : object->FFields) {
                    QDomElement f = element(o, QStringLiteral("fieldname"));
                    f.setAttribute(QStringLiteral("id"), field.FID);
                    element(f, QStringLiteral("sequence"))
                        .appendChild(doc.createTextNode(field.FSequence));
                }
                const bool advanced = object->FAdvancedFilter && !object->FFilterSQL.isEmpty();
                if (advanced) {
                    QDomElement filter = element(o, QStringLiteral("filter"));
                    filter.setAttribute(QStringLiteral("advanced"), QStringLiteral("true"));
                    QString text;
                    for (const QString &line : object->FFilterSQL) {
                        text += line + u'\n';
                    }
                    filter.appendChild(doc.createTextNode(text));
                } else if (!object->FFilter.empty()) {
                    QDomElement filter = element(o, QStringLiteral("filter"));
                    for (const TFilterLine &line : object->FFilter) {
                        QDomElement l = element(filter, QStringLiteral("line"));
                        l.setAttribute(QStringLiteral("logic"), FilterOperatorText(line.FLogicOperator));
                        l.setAttribute(QStringLiteral("field"), line.FFieldName);
                        l.setAttribute(QStringLiteral("operator"), line.FOperator);
                        l.setAttribute(QStringLiteral("data"), line.FData);
                    }
                }
            }
            for (const QString &name : schema->FRecompileSchemas) {
                element(s, QStringLiteral("recompile")).setAttribute(QStringLiteral("schema"), name);
            }
        }
    }
    QDomElement tabs = element(root, QStringLiteral("inactivetabs"));
    for (const QString &tab : FInActiveTabs) {
        element(tabs, QStringLiteral("inactivetab")).appendChild(doc.createTextNode(tab));
    }
    SaveXMLDocument(AFileName);
}

TdtmBrowserManager *BrowserManager()
{
    return BrowserManagerInstance;
}

void RegisterBrowserManager()
{
    TSeam<TBrowserManagerSeam>::SetFactory([]() -> std::unique_ptr<TBrowserManagerSeam> {
        auto store = std::make_unique<TdtmBrowserManager>();
        if (!store->LoadError().isEmpty()) {
            DialogManager()->ShowError(nullptr, store->LoadError());
        }
        return store;
    });
}
