#include "browser/BrowserManager.h"

#include "results/Exporter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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
    return FOrderBy.isEmpty() && !FSelectDistinct && FFilter.empty() && FFilterSQL.isEmpty() &&
           FFields.empty();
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
        auto it =
            std::find_if(object->FFields.begin(), object->FFields.end(),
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

// The file is read and written as a stream: a document tree of a store with thousands of
// objects takes several times as long to build and to walk.
void TdtmBrowserManager::LoadFromFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EBrowserSettingsError(
            QStringLiteral("Cannot open file \"%1\". %2")
                .arg(QDir::toNativeSeparators(AFileName), file.errorString())
                .toStdString());
    }
    QXmlStreamReader reader(&file);
    const auto checkReader = [&reader, &AFileName] {
        if (reader.hasError()) {
            throw EBrowserSettingsError(
                QStringLiteral("The file \"%1\" is not a readable XML file: %2 (line %3).")
                    .arg(QDir::toNativeSeparators(AFileName), reader.errorString())
                    .arg(reader.lineNumber())
                    .toStdString());
        }
    };
    if (!reader.readNextStartElement()) {
        checkReader();
        throw EBrowserSettingsError("Invalid root node name, \"schemabrowser\" expected!");
    }
    if (reader.name() != QLatin1String("schemabrowser")) {
        throw EBrowserSettingsError("Invalid root node name, \"schemabrowser\" expected!");
    }
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("connection")) {
            // A connection is kept only when all of it was read.
            const QXmlStreamAttributes attributes = reader.attributes();
            auto connection = std::make_unique<TConnection>();
            connection->FID = attributes.value(QLatin1String("id")).toString();
            ReadConnection(reader, *connection);
            checkReader();
            if (attributes.hasAttribute(QLatin1String("id"))) {
                FConnections.push_back(std::move(connection));
            }
        } else if (reader.name() == QLatin1String("inactivetabs")) {
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("inactivetab")) {
                    throw EBrowserSettingsError("Invalid node name, \"inactivetab\" expected!");
                }
                FInActiveTabs.append(
                    reader.readElementText(QXmlStreamReader::IncludeChildElements));
            }
        } else {
            throw EBrowserSettingsError(
                "Invalid node name, \"connection\" or \"inactivetabs\" expected!");
        }
    }
    checkReader();
}

void TdtmBrowserManager::ReadConnection(QXmlStreamReader &Reader, TConnection &Connection)
{
    while (Reader.readNextStartElement()) {
        if (Reader.name() != QLatin1String("schemaname")) {
            throw EBrowserSettingsError("Invalid node name, \"schemaname\" expected!");
        }
        const QXmlStreamAttributes schemaAttributes = Reader.attributes();
        auto schema = std::make_unique<TSchemaName>();
        schema->FID = schemaAttributes.value(QLatin1String("id")).toString();
        while (Reader.readNextStartElement()) {
            if (Reader.name() == QLatin1String("recompile")) {
                schema->FRecompileSchemas.append(
                    Reader.attributes().value(QLatin1String("schema")).toString());
                Reader.skipCurrentElement();
            } else if (Reader.name() == QLatin1String("objectname")) {
                const QXmlStreamAttributes attributes = Reader.attributes();
                auto object = std::make_unique<TObjectName>();
                object->FID = attributes.value(QLatin1String("id")).toString();
                ReadObject(Reader, *object);
                if (attributes.hasAttribute(QLatin1String("id"))) {
                    schema->FTables.push_back(std::move(object));
                }
            } else {
                throw EBrowserSettingsError("Invalid node name, \"objectname\" expected!");
            }
        }
        if (schemaAttributes.hasAttribute(QLatin1String("id"))) {
            Connection.FSchemas.push_back(std::move(schema));
        }
    }
}

void TdtmBrowserManager::ReadObject(QXmlStreamReader &Reader, TObjectName &Object)
{
    // The first orderby and the first filter count; other elements are passed over.
    bool haveOrderBy = false;
    bool haveFilter = false;
    while (Reader.readNextStartElement()) {
        const QStringView name = Reader.name();
        if (name == QLatin1String("orderby")) {
            const QString text = Reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!haveOrderBy) {
                Object.FOrderBy = text;
                haveOrderBy = true;
            }
        } else if (name == QLatin1String("filter") && !haveFilter) {
            haveFilter = true;
            if (Reader.attributes().hasAttribute(QLatin1String("advanced"))) {
                Object.FAdvancedFilter = true;
                QString text = Reader.readElementText(QXmlStreamReader::IncludeChildElements);
                // Every line is written with its line break; the last one ends no further line.
                if (text.endsWith(u'\n')) {
                    text.chop(1);
                }
                Object.FFilterSQL = text.split(u'\n');
            } else {
                while (Reader.readNextStartElement()) {
                    if (Reader.name() == QLatin1String("line")) {
                        const QXmlStreamAttributes attributes = Reader.attributes();
                        TFilterLine line;
                        line.FLogicOperator =
                            attributes.value(QLatin1String("logic"))
                                        .compare(QLatin1String("or"), Qt::CaseInsensitive) == 0
                                ? foOr
                                : foAnd;
                        line.FFieldName = attributes.value(QLatin1String("field")).toString();
                        line.FOperator = attributes.value(QLatin1String("operator")).toString();
                        line.FData = attributes.value(QLatin1String("data")).toString();
                        Object.FFilter.push_back(std::move(line));
                    }
                    Reader.skipCurrentElement();
                }
            }
        } else if (name == QLatin1String("selectdistinct")) {
            Object.FSelectDistinct = true;
            Reader.skipCurrentElement();
        } else if (name == QLatin1String("fieldname")) {
            const QXmlStreamAttributes attributes = Reader.attributes();
            QString sequence;
            bool haveSequence = false;
            while (Reader.readNextStartElement()) {
                if (Reader.name() == QLatin1String("sequence") && !haveSequence) {
                    sequence = Reader.readElementText(QXmlStreamReader::IncludeChildElements);
                    haveSequence = true;
                } else {
                    Reader.skipCurrentElement();
                }
            }
            if (attributes.hasAttribute(QLatin1String("id")) && haveSequence) {
                TFieldName field;
                field.FID = attributes.value(QLatin1String("id")).toString();
                field.FSequence = sequence;
                Object.FFields.push_back(std::move(field));
            }
        } else {
            Reader.skipCurrentElement();
        }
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
    QByteArray body;
    {
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(-1); // one tab per level, as the other settings files
        w.writeStartElement(QStringLiteral("schemabrowser"));
        w.writeAttribute(QStringLiteral("LastUpdated"),
                         QDateTime::currentDateTime().toString(Qt::ISODate));
        for (const auto &connection : FConnections) {
            w.writeStartElement(QStringLiteral("connection"));
            w.writeAttribute(QStringLiteral("id"), connection->FID);
            for (const auto &schema : connection->FSchemas) {
                w.writeStartElement(QStringLiteral("schemaname"));
                w.writeAttribute(QStringLiteral("id"), schema->FID);
                for (const auto &object : schema->FTables) {
                    w.writeStartElement(QStringLiteral("objectname"));
                    w.writeAttribute(QStringLiteral("id"), object->FID);
                    if (!object->FOrderBy.isEmpty()) {
                        w.writeTextElement(QStringLiteral("orderby"), object->FOrderBy);
                    }
                    if (object->FSelectDistinct) {
                        w.writeEmptyElement(QStringLiteral("selectdistinct"));
                    }
                    for (const TFieldName &field : object->FFields) {
                        w.writeStartElement(QStringLiteral("fieldname"));
                        w.writeAttribute(QStringLiteral("id"), field.FID);
                        w.writeTextElement(QStringLiteral("sequence"), field.FSequence);
                        w.writeEndElement();
                    }
                    if (object->FAdvancedFilter && !object->FFilterSQL.isEmpty()) {
                        QString text;
                        for (const QString &line : object->FFilterSQL) {
                            text += line + u'\n';
                        }
                        w.writeStartElement(QStringLiteral("filter"));
                        w.writeAttribute(QStringLiteral("advanced"), QStringLiteral("true"));
                        w.writeCharacters(text);
                        w.writeEndElement();
                    } else if (!object->FFilter.empty()) {
                        w.writeStartElement(QStringLiteral("filter"));
                        for (const TFilterLine &line : object->FFilter) {
                            w.writeEmptyElement(QStringLiteral("line"));
                            w.writeAttribute(QStringLiteral("logic"),
                                             FilterOperatorText(line.FLogicOperator));
                            w.writeAttribute(QStringLiteral("field"), line.FFieldName);
                            w.writeAttribute(QStringLiteral("operator"), line.FOperator);
                            w.writeAttribute(QStringLiteral("data"), line.FData);
                        }
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                }
                for (const QString &name : schema->FRecompileSchemas) {
                    w.writeEmptyElement(QStringLiteral("recompile"));
                    w.writeAttribute(QStringLiteral("schema"), name);
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("inactivetabs"));
        for (const QString &tab : FInActiveTabs) {
            w.writeTextElement(QStringLiteral("inactivetab"), tab);
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    while (body.startsWith('\n')) {
        body.remove(0, 1);
    }
    const QByteArray text = QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") +
                            body + (body.endsWith('\n') ? "" : "\n");
    // Ten backups, and the new text goes to a temporary file renamed over the old one, so a
    // failed write leaves the previous file whole.
    RotateBackups(AFileName);
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ESettingsFileError(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(AFileName), file.errorString())
                                     .toStdString());
    }
    if (file.write(text) != text.size() || !file.commit()) {
        throw ESettingsFileError(QStringLiteral("Cannot write file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(AFileName), file.errorString())
                                     .toStdString());
    }
}

TdtmBrowserManager *BrowserManager()
{
    return BrowserManagerInstance;
}

namespace {
// Exports of INSERT statements take column sequences from these settings.
const bool SequenceLookupInstalled = [] {
    ExportSequenceLookup() = [](TConnID ConnID, const QString &SchemaName, const QString &TableName,
                                const QString &FieldName) {
        TdtmBrowserManager *browser = BrowserManager();
        return browser ? browser->GetSequence(ConnID, SchemaName, TableName, FieldName) : QString();
    };
    return true;
}();
} // namespace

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
