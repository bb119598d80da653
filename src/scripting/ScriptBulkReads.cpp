#include "scripting/ScriptBulkReads.h"

#include "core/TextUtils.h"

#include "dac/OraDriver.h"
#include "dac/OraError.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptGenerator.h"
#include "scripting/ScriptCodeGenerators.h"
#include "scripting/ScriptTableGenerators.h"

#include <QRegularExpression>

#include <utility>

namespace
{

using G = TScriptGeneratorClass;

// The object name the bulk form is derived from: bound, never part of the text, so a text that
// holds it is one this cannot read.
const QString BulkPlaceholder = QStringLiteral("SG$BULK$OBJECT$NAME");
const QString BulkKeyColumn = QStringLiteral("SG_BULK_KEY");

// Rows already read, handed to a dataset as its result.
class TBulkCursor final : public TOraCursor
{
public:
    TBulkCursor(QList<TOraColumnDesc> AColumns, std::shared_ptr<TOraRowStore> ARows)
        : FColumns(std::move(AColumns)), FRows(std::move(ARows))
    {
    }
    void Prepare(const QString &) override {}
    void Execute(TOraParams &) override {}
    bool HasResultSet() const override { return true; }
    QList<TOraColumnDesc> Columns() const override { return FColumns; }
    int Fetch(TOraRowStore &Rows, int MaxRows) override
    {
        int fetched = 0;
        while (fetched < MaxRows && FNext < FRows->RowCount()) {
            Rows.AppendFrom(*FRows, FNext++);
            ++fetched;
        }
        return fetched;
    }
    qint64 RowsProcessed() const override { return FNext; }
    int SQLCommandCode() const override { return 4; }
    int ErrorOffset() const override { return -1; }
    void Close() override {}

private:
    QList<TOraColumnDesc> FColumns;
    std::shared_ptr<TOraRowStore> FRows;
    qsizetype FNext = 0;
};

} // namespace

bool TScriptBulkReads::ReadInBulk(TScriptGeneratorClass Generator)
{
    switch (Generator) {
    case G::TScriptTableGenerator:
    case G::TScriptIndexGenerator:
    case G::TScriptConstraintGenerator:
    case G::TScriptViewGenerator:
    case G::TScriptFunctionGenerator:
    case G::TScriptProcedureGenerator:
    case G::TScriptPackageGenerator:
    case G::TScriptPackageBodyGenerator:
    case G::TScriptSequenceGenerator:
    case G::TScriptSynonymGenerator:
    case G::TScriptTriggerGenerator:
    case G::TScriptTypeGenerator:
        return true;
    default:
        return false;
    }
}

TScriptBulkReads::TScriptBulkReads(TConnID AConnID, const QString &ASchema, int ABatchSize)
    : FConnID(AConnID), FSchema(ASchema), FBatchSize(std::max(1, ABatchSize))
{
}

TScriptBulkReads::~TScriptBulkReads() = default;

void TScriptBulkReads::Add(TScriptGeneratorClass Generator, const QString &Name)
{
    if (!ReadInBulk(Generator)) {
        return;
    }
    TKind &kind = FKinds[int(Generator)];
    if (!kind.Position.contains(Name)) {
        kind.Position.insert(Name, int(kind.Names.size()));
        kind.Names.append(Name);
    }
}

void TScriptBulkReads::Prepare(TScriptGeneratorClass Generator, const QString &Name,
                               const QString &Schema, bool SchemaBrowser, bool Metadata)
{
    if (Schema != FSchema) {
        return;
    }
    const auto found = FKinds.find(int(Generator));
    if (found == FKinds.end()) {
        return;
    }
    TKind &kind = found.value();
    const auto at = kind.Position.constFind(Name);
    if (at == kind.Position.cend() || kind.Loaded.contains(Name)) {
        return;
    }
    // The batch from this object on; the rows of the batch before are let go. Rows read for
    // another kind's batch stay until that kind moves on.
    const QStringList batch = kind.Names.mid(at.value(), FBatchSize);
    for (const QString &query : std::as_const(kind.Queries)) {
        const auto rows = FRows.find(query);
        if (rows == FRows.end()) {
            continue;
        }
        for (const QString &previous : std::as_const(kind.Loaded)) {
            rows->ByName.remove(previous);
        }
    }
    kind.Loaded = batch;
    FLoading = &kind;
    FStopped = false;
    try {
        switch (Generator) {
        case G::TScriptTableGenerator:
            LoadTables(batch, Schema);
            break;
        case G::TScriptIndexGenerator:
            LoadIndexes(batch, Schema);
            break;
        case G::TScriptConstraintGenerator:
            if (Metadata) {
                Read(TDDQueryConstraintInfo::Class(), {}, Schema, batch);
            } else {
                LoadConstraints(batch, Schema);
            }
            break;
        case G::TScriptViewGenerator:
            LoadViews(batch, Schema);
            break;
        case G::TScriptSequenceGenerator:
            Read(TDDQuerySequenceInfo::Class(), {}, Schema, batch);
            if (SchemaBrowser) {
                Read(TDDQueryGrantsPerTable::Class(), {}, Schema, batch);
            }
            break;
        case G::TScriptSynonymGenerator:
            Read(TDDQuerySynonymInfo::Class(), {}, Schema, batch);
            break;
        case G::TScriptTriggerGenerator: {
            Read(TDDQueryTriggerSource::Class(), {}, Schema, batch);
            const TScriptTriggerGenerator trigger(FConnID);
            ReadText(trigger.OwnQuery(TScriptTriggerGenerator::StatusText(), Schema, BulkPlaceholder),
                     Schema, batch);
            break;
        }
        case G::TScriptTypeGenerator:
            LoadTypes(batch, Schema);
            break;
        default:
            // a stored unit's source, by the generator's type word
            Read(TDDQueryObjectSource::Class(),
                 {TOracleScriptGenerator::ObjectTypeOf(Generator).toUpper()}, Schema, batch);
            break;
        }
    } catch (const std::exception &e) {
        FLoading = nullptr;
        // A cancel ends the work that asked for the script, as it does for a single object's
        // query. What could not be read in bulk otherwise is read object by object, where its
        // error, if it has one, is raised for the object's script.
        if (IsCancel(e)) {
            throw;
        }
    }
    FLoading = nullptr;
}

bool TScriptBulkReads::IsCancel(const std::exception &Error)
{
    if (const auto *oracle = dynamic_cast<const EBrenvoOracleError *>(&Error)) {
        return oracle->ErrorCode() == OraErrUserCancel;
    }
    if (const auto *driver = dynamic_cast<const EOraError *>(&Error)) {
        return driver->ErrorCode() == OraErrUserCancel;
    }
    return false;
}

QStringList TScriptBulkReads::NamesWithRow(const QString &Key, const QStringList &Names,
                                           const char *Column, const QStringList &Values) const
{
    // The names of Names whose rows of the query read as Key hold one of Values in Column.
    QStringList found;
    const auto held = FRows.constFind(Key);
    if (Key.isEmpty() || held == FRows.cend()) {
        return found;
    }
    int column = -1;
    for (int i = 0; i < held->Columns.size(); ++i) {
        if (held->Columns.at(i).Name.compare(QLatin1String(Column), Qt::CaseInsensitive) == 0) {
            column = i;
        }
    }
    if (column < 0) {
        return found;
    }
    for (const QString &name : Names) {
        const std::shared_ptr<TOraRowStore> rows = held->ByName.value(name);
        for (qsizetype r = 0; rows && r < rows->RowCount(); ++r) {
            if (Values.contains(rows->Text(r, column))) {
                found << name;
                break;
            }
        }
    }
    return found;
}

void TScriptBulkReads::LoadTables(const QStringList &Names, const QString &Schema)
{
    const QString constraintsKey = Read(TDDQueryConstraintPerTable::Class(), {}, Schema, Names);
    Read(TDDQueryTableInfo::Class(), {}, Schema, Names);
    Read(TDDQueryColumnsPerTable::Class(), {}, Schema, Names);
    Read(TDDQueryTableComment::Class(), {}, Schema, Names);
    Read(TDDQueryColumnComments::Class(), {}, Schema, Names);
    TOracleManager *manager = TOracleManager::Instance();
    if (manager != nullptr &&
        manager->HasPrivilege(FConnID, {opeSelectAnyDictionary, opeSelectAnyTable})) {
        ReadLobs(Names, Schema);
    }
    {
        const TScriptTableGenerator table(FConnID);
        const QString extras =
            ReadText(table.TableExtrasQuery(BulkPlaceholder, Schema), Schema, Names);
        // The partitions and the cluster's key only for the tables whose extras name them (the
        // kinds P and K), as the generator asks for them.
        const QStringList partitioned = NamesWithRow(extras, Names, "KIND", {QStringLiteral("P")});
        if (!partitioned.isEmpty()) {
            const auto read = [&](const QString &Text, const QStringList &Tables) {
                ReadText(table.OwnQuery(Text, Schema, BulkPlaceholder), Schema, Tables);
            };
            read(TScriptTableGenerator::KeyColumnsText(false), partitioned);
            read(TScriptTableGenerator::PartitionsText(), partitioned);
            QStringList composite;
            const auto rows = FRows.constFind(extras);
            int kind = -1;
            int sub = -1;
            for (int i = 0; i < rows->Columns.size(); ++i) {
                const QString column = rows->Columns.at(i).Name.toUpper();
                kind = column == QLatin1String("KIND") ? i : kind;
                sub = column == QLatin1String("V1") ? i : sub;
            }
            for (const QString &name : partitioned) {
                const std::shared_ptr<TOraRowStore> held = rows->ByName.value(name);
                for (qsizetype r = 0; sub >= 0 && held && r < held->RowCount(); ++r) {
                    const QString type = held->Text(r, sub);
                    if (held->Text(r, kind) == QLatin1String("P") && !type.isEmpty() &&
                        type != QLatin1String("NONE")) {
                        composite << name;
                        break;
                    }
                }
            }
            if (!composite.isEmpty()) {
                read(TScriptTableGenerator::KeyColumnsText(true), composite);
                read(TScriptTableGenerator::SubpartitionsText(), composite);
            }
        }
        const QStringList clustered = NamesWithRow(extras, Names, "KIND", {QStringLiteral("K")});
        if (!clustered.isEmpty()) {
            ReadText(table.OwnQuery(table.ClusterColumnsText(), Schema, BulkPlaceholder), Schema,
                     clustered);
        }
    }
    // The primary keys' indexes, by the keys' names (a table without one asks for "").
    QStringList keys{QString()};
    const auto constraintRows = FRows.constFind(constraintsKey);
    if (!constraintsKey.isEmpty() && constraintRows != FRows.cend()) {
        const TRows *constraints = &constraintRows.value();
        int type = -1;
        int name = -1;
        for (int i = 0; i < constraints->Columns.size(); ++i) {
            const QString column = constraints->Columns.at(i).Name.toUpper();
            type = column == QLatin1String("CONSTRAINT_TYPE") ? i : type;
            name = column == QLatin1String("CONSTRAINT_NAME") ? i : name;
        }
        if (type >= 0 && name >= 0) {
            for (const QString &table : Names) {
                const std::shared_ptr<TOraRowStore> rows = constraints->ByName.value(table);
                for (qsizetype r = 0; rows && r < rows->RowCount(); ++r) {
                    if (rows->Text(r, type) == QLatin1String("P") &&
                        !keys.contains(rows->Text(r, name))) {
                        keys << rows->Text(r, name);
                    }
                }
            }
        }
    }
    Read(TDDQueryTablespaceFromIndex::Class(), {}, Schema, keys);
}

void TScriptBulkReads::ReadLobs(const QStringList &Names, const QString &Schema)
{
    // The LOB query joins the segments, which a server (and the engine) makes dear to read:
    // it runs only for the tables that have a LOB column. A table without one in the LOB view
    // the query reads has no rows in it, whatever the segments hold.
    TSQLLines lobs;
    OracleQueryFactory().BuildQuery(FConnID, Schema, BulkPlaceholder, TDDQueryLobsPerTable::Class(),
                                    lobs);
    static const QRegularExpression view(QStringLiteral("\\b(\\w+_lobs) lob\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = view.match(lobs.Text());
    QString owner;
    QString ownerBind;
    int ownerBinds = 0;
    for (const TSQLLines::TBind &b : lobs.Binds()) {
        if (b.Value != BulkPlaceholder) {
            owner = b.Value;
            ownerBind = b.Name;
            ++ownerBinds;
        }
    }
    // (the probe reads the rows the query's own owner and name conditions pick)
    if (!m.hasMatch() || ownerBinds != 1 ||
        !lobs.Text().contains(QLatin1String("lob.owner = \n") + ownerBind + u'\n')) {
        Read(TDDQueryLobsPerTable::Class(), {}, Schema, Names);
        return;
    }
    TSQLLines probe;
    probe.Add(QStringLiteral("select table_name from ") + m.captured(1) +
              QStringLiteral(" where owner = "));
    probe.AddBind(QStringLiteral(":p_owner"), owner);
    probe.Add(QStringLiteral(" and table_name = "));
    probe.AddBind(QStringLiteral(":p_name"), BulkPlaceholder);
    const auto found = FRows.constFind(ReadText(probe, Schema, Names));
    if (found == FRows.cend()) {
        Read(TDDQueryLobsPerTable::Class(), {}, Schema, Names);
        return;
    }
    QStringList with;
    QStringList without;
    for (const QString &name : Names) {
        const std::shared_ptr<TOraRowStore> rows = found->ByName.value(name);
        (rows && rows->RowCount() > 0 ? with : without) << name;
    }
    const QString key = Key(lobs, Schema);
    if (!with.isEmpty() && Read(TDDQueryLobsPerTable::Class(), {}, Schema, with).isEmpty()) {
        return; // all of them object by object
    }
    TRows &held = FRows[key];
    for (const QString &name : std::as_const(without)) {
        held.ByName.insert(name, std::make_shared<TOraRowStore>(int(held.Columns.size())));
    }
    if (FLoading != nullptr) {
        FLoading->Queries.insert(key);
    }
}

void TScriptBulkReads::LoadViews(const QStringList &Names, const QString &Schema)
{
    Read(TDDQueryViewSource::Class(), {}, Schema, Names);
    Read(TDDQueryColumnsPerTable::Class(), {}, Schema, Names);
    Read(TDDQueryConstraintPerView::Class(), {}, Schema, Names);
    Read(TDDQueryTableComment::Class(), {}, Schema, Names);
    Read(TDDQueryColumnComments::Class(), {}, Schema, Names);
}

void TScriptBulkReads::LoadIndexes(const QStringList &Names, const QString &Schema)
{
    const QString info = Read(TDDQueryIndexInfo::Class(), {}, Schema, Names);
    Read(TDDQueryColumnsPerIndex::Class(), {QStringLiteral("SCRIPT")}, Schema, Names);
    Read(TDDQueryExpressionsPerIndex::Class(), {}, Schema, Names);
    // The partitioning only for the partitioned indexes, as the generator asks for it.
    const QStringList partitioned =
        NamesWithRow(info, Names, "PARTITIONED", {QStringLiteral("YES")});
    if (!partitioned.isEmpty()) {
        const TScriptIndexGenerator index(FConnID);
        ReadText(index.OwnQuery(TScriptIndexGenerator::PartitioningText(), Schema, BulkPlaceholder),
                 Schema, partitioned);
        ReadText(index.OwnQuery(TScriptIndexGenerator::PartitionsText(), Schema, BulkPlaceholder),
                 Schema, partitioned);
    }
}

void TScriptBulkReads::LoadTypes(const QStringList &Names, const QString &Schema)
{
    const QString info = Read(TDDQueryTypeInfo::Class(), {}, Schema, Names);
    // A collection is one line from its element; an object type is its stored source.
    const QStringList collections =
        NamesWithRow(info, Names, "TYPECODE", {QStringLiteral("COLLECTION")});
    QStringList others;
    for (const QString &name : Names) {
        if (!collections.contains(name)) {
            others << name;
        }
    }
    if (!collections.isEmpty()) {
        const TScriptTypeGenerator type(FConnID);
        ReadText(type.OwnQuery(TScriptTypeGenerator::CollectionText(), Schema, BulkPlaceholder),
                 Schema, collections);
    }
    if (!others.isEmpty()) {
        Read(TDDQueryObjectSource::Class(), {QStringLiteral("TYPE")}, Schema, others);
        Read(TDDQueryObjectSource::Class(), {QStringLiteral("TYPE BODY")}, Schema, others);
    }
}

void TScriptBulkReads::LoadConstraints(const QStringList &Names, const QString &Schema)
{
    const auto infoRows = FRows.constFind(Read(TDDQueryConstraintInfo::Class(), {}, Schema, Names));
    if (infoRows == FRows.cend()) {
        return;
    }
    const TRows *info = &infoRows.value();
    int tableColumn = -1;
    for (int i = 0; i < info->Columns.size(); ++i) {
        if (info->Columns.at(i).Name.compare(QLatin1String("TABLE_NAME"), Qt::CaseInsensitive) ==
            0) {
            tableColumn = i;
        }
    }
    if (tableColumn < 0) {
        return;
    }
    QStringList tables;
    for (const QString &constraint : Names) {
        const std::shared_ptr<TOraRowStore> rows = info->ByName.value(constraint);
        if (rows && rows->RowCount() > 0 && !tables.contains(rows->Text(0, tableColumn))) {
            tables << rows->Text(0, tableColumn);
        }
    }
    if (!tables.isEmpty()) {
        Read(TDDQueryConstraintPerTable::Class(), {}, Schema, tables);
        // held with the constraints' batch: let go with it
        TKind &kind = FKinds[int(G::TScriptConstraintGenerator)];
        for (const QString &table : std::as_const(tables)) {
            if (!kind.Loaded.contains(table)) {
                kind.Loaded << table;
            }
        }
    }
}

QString TScriptBulkReads::Read(TOracleFactoryQueryClass QueryClass, const QStringList &CustomInfo,
                               const QString &Schema, const QStringList &Names)
{
    TSQLLines placeholder;
    OracleQueryFactory().BuildQuery(FConnID, Schema, BulkPlaceholder, QueryClass, placeholder,
                                    CustomInfo);
    return ReadText(placeholder, Schema, Names);
}

QString TScriptBulkReads::ReadText(const TSQLLines &Placeholder, const QString &Schema,
                                   const QStringList &Names)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr || Names.isEmpty() || FStopped) {
        return QString();
    }
    const QString key = Key(Placeholder, Schema);
    QList<TOraColumnDesc> columns;
    QHash<QString, std::shared_ptr<TOraRowStore>> read;
    // One query a batch of names, as many names as a server's IN list takes.
    constexpr qsizetype ListSize = 500;
    for (qsizetype from = 0; from < Names.size(); from += ListSize) {
        const QStringList names = Names.mid(from, ListSize);
        const TSQLLines bulk = BulkQuery(Placeholder, BulkPlaceholder, names);
        if (bulk.IsEmpty()) {
            FRows.remove(key);
            return QString();
        }
        if (FBeforeRead && !FBeforeRead(names.size())) {
            FStopped = true;
            FRows.remove(key);
            return QString();
        }
        try {
            ++FQueries;
            std::unique_ptr<TBrenvoDataset> ds(
                manager->OpenQuery(FConnID, nullptr, bulk, nullptr, false));
            while (!ds->Eof()) {
                ds->Next();
            }
            const int visible = ds->FieldCount();
            if (visible < 2 ||
                ds->Fields(visible - 1).FieldName().compare(BulkKeyColumn, Qt::CaseInsensitive) !=
                    0) {
                FRows.remove(key);
                return QString();
            }
            const int keyColumn = visible - 1;
            if (columns.isEmpty()) {
                for (int i = 0; i < keyColumn; ++i) {
                    columns.append(ds->Fields(i).Column());
                }
            }
            for (const QString &name : names) {
                read.insert(name, std::make_shared<TOraRowStore>(keyColumn));
            }
            const TOraRowStore &rows = ds->Rows();
            TOraRowBuilder row;
            for (qsizetype r = 0; r < rows.RowCount(); ++r) {
                const auto target = read.constFind(rows.Text(r, keyColumn));
                if (target == read.cend()) {
                    continue;
                }
                row.Clear();
                for (int c = 0; c < keyColumn; ++c) {
                    switch (rows.Kind(r, c)) {
                    case ckNull:
                        row.AddNull();
                        break;
                    case ckInt:
                        row.AddInt(rows.Int(r, c));
                        break;
                    case ckDouble:
                        row.AddDouble(rows.Double(r, c));
                        break;
                    case ckText: {
                        const QByteArrayView raw = rows.Raw(r, c);
                        row.AddUtf8(raw.data(), raw.size());
                        break;
                    }
                    case ckBytes: {
                        const QByteArrayView raw = rows.Raw(r, c);
                        row.AddBytes(raw.data(), raw.size());
                        break;
                    }
                    default:
                        // a value left on the server: the per-object query reads it
                        FRows.remove(key);
                        return QString();
                    }
                }
                target.value()->Append(row);
            }
        } catch (const std::exception &e) {
            // Left to the per-object queries, which report the error where the script is asked
            // for; a cancel ends the work that asked for the script.
            FRows.remove(key);
            if (IsCancel(e)) {
                throw;
            }
            return QString();
        }
    }
    TRows &held = FRows[key];
    held.Columns = columns;
    for (auto it = read.begin(); it != read.end(); ++it) {
        held.ByName.insert(it.key(), it.value());
    }
    if (FLoading != nullptr) {
        FLoading->Queries.insert(key);
    }
    return key;
}

QString TScriptBulkReads::Key(const TSQLLines &SQL, const QString &Schema)
{
    return SQL.Text() + QChar(0x1f) + Schema;
}

TSQLLines TScriptBulkReads::BulkQuery(const TSQLLines &SQL, const QString &ObjectName,
                                      const QStringList &Names)
{
    // The object's binds, and the text with each bind where it stands.
    QStringList objectBinds;
    QHash<QString, QString> otherBinds;
    for (const TSQLLines::TBind &b : SQL.Binds()) {
        if (b.Value == ObjectName) {
            if (!objectBinds.contains(b.Name)) {
                objectBinds << b.Name;
            }
        } else {
            otherBinds.insert(b.Name, b.Value);
        }
    }
    QString text = SQL.Text();
    if (objectBinds.isEmpty() || Names.isEmpty() || text.contains(ObjectName) ||
        text.contains(QLatin1String("distinct"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("group by"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String(" sg_k"), Qt::CaseInsensitive) ||
        text.contains(BulkKeyColumn, Qt::CaseInsensitive)) {
        return {};
    }
    QString list;
    for (qsizetype i = 0; i < Names.size(); ++i) {
        list += (i == 0 ? QString() : QStringLiteral(", ")) + QStringLiteral(":sg_k%1").arg(i);
    }
    // Every use of an object bind is "column = :bind"; each becomes "column in (:sg_k0, ..)".
    struct TUse {
        qsizetype At;
        QString Column;
    };
    QList<TUse> uses;
    for (const QString &bind : std::as_const(objectBinds)) {
        const QRegularExpression use(
            QStringLiteral("([A-Za-z_][\\w$#]*(?:\\.[A-Za-z_][\\w$#]*)?)\\s*=\\s*") +
            QRegularExpression::escape(bind) + QStringLiteral("(?![\\w$#])"));
        const QRegularExpression any(QRegularExpression::escape(bind) +
                                     QStringLiteral("(?![\\w$#])"));
        qsizetype total = 0;
        for (auto it = any.globalMatch(text); it.hasNext(); it.next()) {
            ++total;
        }
        qsizetype matched = 0;
        QString rewritten;
        qsizetype at = 0;
        for (auto it = use.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            ++matched;
            rewritten += text.mid(at, m.capturedStart() - at);
            uses.append({rewritten.size(), m.captured(1)});
            rewritten += m.captured(1) + QStringLiteral(" in (") + list + u')';
            at = m.capturedEnd();
        }
        if (matched != total) {
            return {};
        }
        rewritten += text.mid(at);
        // positions of uses of earlier binds moved: start again from the new text
        if (objectBinds.size() > 1) {
            return {};
        }
        text = rewritten;
    }
    // Each branch of a union has one use; the name it compares goes at the end of the branch's
    // select list, so positional ORDER BY items keep their meaning.
    const QList<TSqlTopWord> words = SqlTopLevelWords(text);
    QList<qsizetype> branchStarts{0};
    for (const TSqlTopWord &w : words) {
        const QString word = w.Word.toLower();
        if (word == QLatin1String("union") || word == QLatin1String("intersect") ||
            word == QLatin1String("minus") || word == QLatin1String("except")) {
            if (word != QLatin1String("union")) {
                return {};
            }
            branchStarts << w.Start;
        }
    }
    QList<std::pair<qsizetype, QString>> inserts; // before the branch's "from"
    for (qsizetype b = 0; b < branchStarts.size(); ++b) {
        const qsizetype start = branchStarts.at(b);
        const qsizetype end = b + 1 < branchStarts.size() ? branchStarts.at(b + 1) : text.size();
        QString column;
        int count = 0;
        for (const TUse &u : std::as_const(uses)) {
            if (u.At >= start && u.At < end) {
                column = u.Column;
                ++count;
            }
        }
        qsizetype from = -1;
        for (const TSqlTopWord &w : words) {
            if (w.Start > start && w.Start < end && w.Word.compare(QLatin1String("from"), Qt::CaseInsensitive) == 0) {
                from = w.Start;
                break;
            }
        }
        if (count != 1 || from < 0) {
            return {};
        }
        inserts.append({from, QStringLiteral(",") + column + u' ' + BulkKeyColumn + u'\n'});
    }
    for (qsizetype i = inserts.size() - 1; i >= 0; --i) {
        text.insert(inserts.at(i).first, inserts.at(i).second);
    }
    // Back into lines with the binds where they stand.
    QStringList bindNames = otherBinds.keys();
    for (qsizetype i = 0; i < Names.size(); ++i) {
        bindNames << QStringLiteral(":sg_k%1").arg(i);
    }
    std::sort(bindNames.begin(), bindNames.end(),
              [](const QString &A, const QString &B) { return A.size() > B.size(); });
    QStringList alternatives;
    for (const QString &name : std::as_const(bindNames)) {
        alternatives << QRegularExpression::escape(name);
    }
    const QRegularExpression bindUse(QStringLiteral("(?:") + alternatives.join(u'|') +
                                     QStringLiteral(")(?![\\w$#])"));
    TSQLLines result;
    qsizetype at = 0;
    for (auto it = bindUse.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result.Add(text.mid(at, m.capturedStart() - at));
        const QString name = m.captured();
        if (name.startsWith(QLatin1String(":sg_k"))) {
            result.AddBind(name, Names.at(name.mid(5).toInt()));
        } else {
            result.AddBind(name, otherBinds.value(name));
        }
        at = m.capturedEnd();
    }
    result.Add(text.mid(at));
    return result;
}

std::unique_ptr<TBrenvoDataset> TScriptBulkReads::Dataset(const QList<TOraColumnDesc> &Columns,
                                                          std::shared_ptr<TOraRowStore> Rows) const
{
    auto ds = std::make_unique<TBrenvoDataset>(nullptr, FConnID);
    // A text holding a line break reads as the session's settings have it (its end-of-line
    // conversion): the dataset is then the session's, as the per-object query's is.
    bool lineBreaks = false;
    for (qsizetype r = 0; !lineBreaks && r < Rows->RowCount(); ++r) {
        for (int c = 0; !lineBreaks && c < Rows->ColumnCount(); ++c) {
            lineBreaks = Rows->Kind(r, c) == ckText && Rows->Raw(r, c).contains('\n');
        }
    }
    if (lineBreaks) {
        if (TOracleManager *manager = TOracleManager::Instance()) {
            ds->SetSession(manager->FindSession(FConnID));
        }
    }
    ds->SetUniDirectional(true);
    ds->SetFetchRows(100);
    ds->Options().DeferredLobRead = false;
    ds->SetCursor(std::make_shared<TBulkCursor>(Columns, std::move(Rows)));
    ds->Open();
    return ds;
}

std::unique_ptr<TBrenvoDataset> TScriptBulkReads::Find(const TSQLLines &SQL, const QString &Schema,
                                                       const QString &Name) const
{
    const auto held = FRows.constFind(Key(SQL, Schema));
    if (held == FRows.cend()) {
        return nullptr;
    }
    const auto rows = held->ByName.constFind(Name);
    if (rows == held->ByName.cend()) {
        return nullptr;
    }
    return Dataset(held->Columns, rows.value());
}

std::unique_ptr<TBrenvoDataset> TScriptBulkReads::FindConstraint(const TSQLLines &TableSQL,
                                                                 const QString &Schema,
                                                                 const QString &Table,
                                                                 const QString &Constraint) const
{
    const auto held = FRows.constFind(Key(TableSQL, Schema));
    if (held == FRows.cend()) {
        return nullptr;
    }
    const auto rows = held->ByName.constFind(Table);
    if (rows == held->ByName.cend()) {
        return nullptr;
    }
    int name = -1;
    for (int i = 0; i < held->Columns.size(); ++i) {
        if (held->Columns.at(i).Name.compare(QLatin1String("CONSTRAINT_NAME"),
                                             Qt::CaseInsensitive) == 0) {
            name = i;
        }
    }
    if (name < 0) {
        return nullptr;
    }
    const TOraRowStore &all = *rows.value();
    auto subset = std::make_shared<TOraRowStore>(all.ColumnCount());
    for (qsizetype r = 0; r < all.RowCount(); ++r) {
        if (all.Text(r, name) == Constraint) {
            subset->AppendFrom(all, r);
        }
    }
    return Dataset(held->Columns, std::move(subset));
}

TScriptBulkReadsGuard::TScriptBulkReadsGuard(TOracleScriptGenerator &Generator,
                                             TScriptBulkReads *Bulk)
    : FGenerator(Generator), FBefore(Generator.BulkReads())
{
    FGenerator.SetBulkReads(Bulk);
}

TScriptBulkReadsGuard::~TScriptBulkReadsGuard()
{
    FGenerator.SetBulkReads(FBefore);
}
