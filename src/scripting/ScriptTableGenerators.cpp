#include "scripting/ScriptTableGenerators.h"

#include "core/CharCase.h"
#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/OraUtils.h"
#include "oracle/QueryFactory.h"
#include "oracle/OracleManager.h"

#include <algorithm>

namespace
{

const QString TgCrLf = QStringLiteral("\r\n");

struct TTgSourceSettings {
    bool ColumnsInView = false;
    bool ForceCreateViews = false;
    bool StorageOnIndexes = false;
    bool StorageOnTables = false;
};

// The source settings as they stand now (their defaults without a configuration).
TTgSourceSettings TgSourceSettings()
{
    TTgSourceSettings s;
    if (ConfigManager != nullptr && ConfigManager->SchemaBrowser() != nullptr &&
        ConfigManager->SchemaBrowser()->Source) {
        const TSourceConfig &c = *ConfigManager->SchemaBrowser()->Source;
        s.ColumnsInView = c.ColumnsInView;
        s.ForceCreateViews = c.ForceCreateViews;
        s.StorageOnIndexes = c.StorageOnIndexes;
        s.StorageOnTables = c.StorageOnTables;
    }
    return s;
}

QString TgField(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? QString() : field->AsString();
}

QString TgKw(const QString &Text)
{
    return ApplyKeywordCase(Text);
}

QString TgRawName(const QString &Name)
{
    return QuoteScriptName(Name, false);
}

QString TgDataTypeText(TBrenvoDataset &Dataset)
{
    return GetDataTypeText([&Dataset](const QString &Name) -> std::optional<QVariant> {
        TOraField *f = Dataset.FindField(Name);
        if (!f) {
            return std::nullopt;
        }
        return f->IsNull() ? QVariant() : QVariant(f->AsString());
    });
}

// "START WITH: 1, INCREMENT BY: 1, MAX_VALUE: 99, ..." of an identity column as the options of
// its clause.
QString TgIdentityOptions(const QString &Text)
{
    QHash<QString, QString> v;
    for (const QString &part : Text.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QStringLiteral(": "));
        if (colon > 0) {
            v.insert(part.left(colon).trimmed(), part.mid(colon + 2).trimmed());
        }
    }
    QStringList options;
    const auto add = [&](const char *Key, const char *Word) {
        if (v.contains(QLatin1String(Key))) {
            options << TgKw(QLatin1String(Word)) + u' ' + v.value(QLatin1String(Key));
        }
    };
    add("START WITH", "START WITH");
    add("INCREMENT BY", "INCREMENT BY");
    add("MAX_VALUE", "MAXVALUE");
    add("MIN_VALUE", "MINVALUE");
    if (v.contains(QStringLiteral("CYCLE_FLAG"))) {
        options << TgKw(v.value(QStringLiteral("CYCLE_FLAG")) == QLatin1String("Y") ? QStringLiteral("CYCLE")
                                                                                  : QStringLiteral("NOCYCLE"));
    }
    if (v.contains(QStringLiteral("CACHE_SIZE"))) {
        const qint64 cache = v.value(QStringLiteral("CACHE_SIZE")).toLongLong();
        options << (cache > 1 ? TgKw(QStringLiteral("CACHE ")) + QString::number(cache)
                              : TgKw(QStringLiteral("NOCACHE")));
    }
    if (v.contains(QStringLiteral("ORDER_FLAG"))) {
        options << TgKw(v.value(QStringLiteral("ORDER_FLAG")) == QLatin1String("Y") ? QStringLiteral("ORDER")
                                                                                  : QStringLiteral("NOORDER"));
    }
    return options.join(u' ');
}

QString TgTrimRightSpaces(const QString &Line)
{
    qsizetype end = Line.size();
    while (end > 0 && Line[end - 1] == u' ') {
        --end;
    }
    return Line.left(end);
}

} // namespace

bool ViewQueryGivesNames(const QString &Query, const QStringList &Names)
{
    // The query's tokens at the top level: words, quoted names, literals, single characters.
    QStringList tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = Query.size();
    QStringList items;
    QString item;
    bool inSelect = false;
    bool done = false;
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    while (i < n && !done) {
        const QChar c = Query[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && Query[i + 1] == u'-') {
            while (i < n && Query[i] != u'\n') {
                ++i;
            }
            continue;
        }
        if (c == u'/' && i + 1 < n && Query[i + 1] == u'*') {
            const qsizetype end = Query.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        QString token;
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n) {
                if (Query[j] == c) {
                    if (j + 1 < n && Query[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            token = Query.mid(i, j + 1 - i);
            i = j + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(Query[j])) {
                ++j;
            }
            token = Query.mid(i, j - i);
            i = j;
        } else {
            token = c;
            ++i;
        }
        const QString upper = token.toUpper();
        if (!inSelect) {
            if (upper != QLatin1String("SELECT")) {
                return false; // WITH, a parenthesised query: not read here
            }
            inSelect = true;
            continue;
        }
        if (token == u'(') {
            ++depth;
        } else if (token == u')') {
            --depth;
        }
        if (depth == 0 && (token == u',' || upper == QLatin1String("FROM"))) {
            items << item;
            item.clear();
            done = upper == QLatin1String("FROM");
            continue;
        }
        if (item.isEmpty() && tokens.isEmpty() &&
            (upper == QLatin1String("DISTINCT") || upper == QLatin1String("UNIQUE") || upper == QLatin1String("ALL"))) {
            continue;
        }
        item += (item.isEmpty() ? QString() : QStringLiteral("\x01")) + token;
    }
    if (!done || items.size() != Names.size()) {
        return false;
    }
    const auto nameOf = [](const QString &Token) {
        return Token.startsWith(u'"') ? Token.mid(1, Token.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                                      : Token.toUpper();
    };
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QStringList parts = items.at(k).split(u'\x01');
        const QString last = parts.last();
        const bool isName = last.startsWith(u'"') || (!last.isEmpty() && (last[0].isLetter()));
        QString name;
        if (parts.size() == 1 && isName) {
            name = nameOf(last); // a column
        } else if (parts.size() == 3 && parts.at(1) == u'.' && isName) {
            name = nameOf(last); // t.column
        } else if (parts.size() >= 2 && isName && parts.at(parts.size() - 2) != u'.') {
            name = nameOf(last); // an alias, with AS or without
        } else {
            return false;
        }
        if (name != Names.at(k)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Table

QString TScriptTableGenerator::TableExtrasText(bool ForCompare) const
{
    if (!ServerAtLeast(8)) {
        return QString();
    }
    QStringList parts;
    if (ServerAtLeast(12)) {
        // The identity columns' options are read for them alone.
        parts << QStringLiteral(
            "select 'C' kind, c.column_name name, c.virtual_column || case when c.hidden_column = 'YES' "
            "and c.user_generated = 'YES' then '/INVISIBLE' end v1, "
            "(select i.generation_type from %V_tab_identity_cols i where i.owner = c.owner "
            "and i.table_name = c.table_name and i.column_name = c.column_name) v2, "
            "(select i.identity_options from %V_tab_identity_cols i where i.owner = c.owner "
            "and i.table_name = c.table_name and i.column_name = c.column_name) v3, "
            "c.default_on_null v4 from %V_tab_cols c where c.owner = :p_owner and c.table_name = :p_name "
            "and (c.virtual_column = 'YES' or c.identity_column = 'YES' or "
            "(c.hidden_column = 'YES' and c.user_generated = 'YES'))");
    } else if (ServerAtLeast(11)) {
        parts << QStringLiteral("select 'C' kind, column_name name, virtual_column v1, null v2, null v3, null v4 "
                                "from %V_tab_cols where owner = :p_owner and table_name = :p_name "
                                "and virtual_column = 'YES'");
    }
    parts << QStringLiteral("select 'N', parent_table_column, table_name, return_type, null, null "
                            "from %V_nested_tables where owner = :p_owner and parent_table_name = :p_name")
          << QStringLiteral("select 'P', partitioning_type, subpartitioning_type, %1, null, null "
                            "from %V_part_tables where owner = :p_owner and table_name = :p_name")
                 .arg(ServerAtLeast(11) ? QStringLiteral("interval") : QStringLiteral("null"))
          // an index-organized table's key index
          << QStringLiteral("select 'T', index_name, to_char(pct_threshold), null, null, null from %V_indexes "
                            "where table_owner = :p_owner and table_name = :p_name and index_type = 'IOT - TOP'")
          // the cluster that stores the table
          << QStringLiteral("select 'K', cluster_name, null, null, null, null from %V_tables "
                            "where owner = :p_owner and table_name = :p_name and cluster_name is not null");
    if (ForCompare) {
        parts << QStringLiteral("select 'G', grantee, privilege, grantable, null, null from %V_tab_privs "
                                "where %1 = :p_owner and table_name = :p_name")
                     .arg(FUseDBAViews ? QStringLiteral("owner") : QStringLiteral("table_schema"))
              << QStringLiteral("select 'D', nvl(duration, 'SYS$SESSION'), null, null, null, null from %V_tables "
                                "where owner = :p_owner and table_name = :p_name and temporary = 'Y'");
    }
    return parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 1, 2");
}

TSQLLines TScriptTableGenerator::TableExtrasQuery(const QString &ObjectName, const QString &SchemaName) const
{
    const QString text = TableExtrasText(false);
    return text.isEmpty() ? TSQLLines() : OwnQuery(text, SchemaName, ObjectName);
}

TTableExtras TScriptTableGenerator::ReadTableExtras(const QString &SchemaName, const QString &ObjectName,
                                                    bool ForCompare)
{
    // One query for all: rows of kind C (a virtual or identity column), N (a nested-table
    // column's storage), P (the partitioning), T (an index-organized table's key index), K (the
    // table's cluster), G (a grant) and D (a temporary table's duration), as far as the server's
    // version has them.
    TTableExtras extras;
    const QString text = TableExtrasText(ForCompare);
    if (text.isEmpty()) {
        return extras;
    }
    auto ds = OpenOwnQuery(text, SchemaName, ObjectName);
    for (; !ds->Eof(); ds->Next()) {
        const QString kind = TgField(*ds, QStringLiteral("KIND"));
        const QString name = TgField(*ds, QStringLiteral("NAME"));
        if (kind == QLatin1String("P")) {
            extras.PartitioningType = name;
            extras.SubpartitioningType = TgField(*ds, QStringLiteral("V1"));
            extras.Interval = TgField(*ds, QStringLiteral("V2"));
            continue;
        }
        if (kind == QLatin1String("T")) {
            extras.IotThreshold = TgField(*ds, QStringLiteral("V1"));
            continue;
        }
        if (kind == QLatin1String("K")) {
            extras.Cluster = name;
            continue;
        }
        if (kind == QLatin1String("D")) {
            extras.Temporary = name;
            continue;
        }
        if (kind == QLatin1String("G")) {
            extras.Grants << name + u' ' + TgField(*ds, QStringLiteral("V1")) + u' ' + TgField(*ds, QStringLiteral("V2"));
            continue;
        }
        if (kind == QLatin1String("N")) {
            QString line = TgKw(QStringLiteral("NESTED TABLE ")) +
                           (name == QLatin1String("COLUMN_VALUE") ? TgKw(name) : TgRawName(name)) +
                           TgKw(QStringLiteral(" STORE AS ")) + TgRawName(TgField(*ds, QStringLiteral("V1")));
            if (TgField(*ds, QStringLiteral("V2")) == QLatin1String("LOCATOR")) {
                line += TgKw(QStringLiteral(" RETURN AS LOCATOR"));
            }
            extras.NestedTables << line;
            continue;
        }
        TTgColumnKind column;
        column.Virtual = TgField(*ds, QStringLiteral("V1")).startsWith(QLatin1String("YES"));
        column.Invisible = TgField(*ds, QStringLiteral("V1")).endsWith(QLatin1String("/INVISIBLE"));
        const QString generation = TgField(*ds, QStringLiteral("V2"));
        if (!column.Virtual && !generation.isEmpty()) {
            QString clause = TgKw(QStringLiteral("GENERATED ")) + TgKw(generation);
            if (generation == QLatin1String("BY DEFAULT") && TgField(*ds, QStringLiteral("V4")) == QLatin1String("YES")) {
                clause += TgKw(QStringLiteral(" ON NULL"));
            }
            clause += TgKw(QStringLiteral(" AS IDENTITY"));
            const QString options = TgIdentityOptions(TgField(*ds, QStringLiteral("V3")));
            if (!options.isEmpty()) {
                clause += QStringLiteral(" (") + options + u')';
            }
            column.Identity = clause;
        }
        extras.Columns.insert(name, column);
    }
    return extras;
}

void TScriptTableGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                     const TAddLineProc &OutputProc)
{
    const TTgSourceSettings settings = TgSourceSettings();
    bool temporary = false;
    bool indexOrganized = false;
    QString duration;
    QString tablespace;
    QString storage;
    {
        auto ds = OpenQuery(TDDQueryTableInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            temporary = TgField(*ds, QStringLiteral("TEMPORARY")) == QLatin1String("Y");
            indexOrganized = TgField(*ds, QStringLiteral("IOT_TYPE")) == QLatin1String("IOT");
            duration = TgField(*ds, QStringLiteral("DURATION"));
            tablespace = TgField(*ds, QStringLiteral("TABLESPACE_NAME"));
            if (settings.StorageOnTables) {
                storage = GetStorageClause(*ds, QStringLiteral("  "));
            }
        }
    }

    // The constraints first: the NOT NULL ones go with their columns.
    QString pkName;
    QString clauses;
    QList<TNotNullConstraint> notNull;
    {
        auto ds = OpenQuery(TDDQueryConstraintPerTable::Class(), SchemaName, ObjectName);
        clauses = GetConstraintClauses(*ds, pkName, false, false, FSchemaBrowser, &notNull);
    }
    const TTableExtras extras = ReadTableExtras(SchemaName, ObjectName);
    const QHash<QString, TTgColumnKind> &kinds = extras.Columns;

    struct TColumn {
        QString Name;
        QString Type;
        QString Tail; // generation or default, then the NOT NULL constraint or NULL
    };
    QList<TColumn> columns;
    qsizetype nameWidth = 0;
    qsizetype typeWidth = 0;
    {
        auto ds = OpenQuery(TDDQueryColumnsPerTable::Class(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            TColumn c;
            const QString name = TgField(*ds, QStringLiteral("NAME"));
            c.Name = TgRawName(name);
            c.Type = TgDataTypeText(*ds);
            const TTgColumnKind kind = kinds.value(name);
            const QString value = TrimControlChars(TgField(*ds, QStringLiteral("DATA_DEFAULT")));
            if (kind.Virtual) {
                c.Tail = TgKw(QStringLiteral("GENERATED ALWAYS AS")) + QStringLiteral(" (") + value +
                         QStringLiteral(") ") + TgKw(QStringLiteral("VIRTUAL"));
            } else if (!kind.Identity.isEmpty()) {
                c.Tail = kind.Identity;
            } else if (!value.isEmpty()) {
                c.Tail = TgKw(QStringLiteral("DEFAULT ")) + value;
            }
            if (kind.Invisible) {
                // right after the type, before a default or a generation
                c.Tail = TgKw(QStringLiteral("INVISIBLE")) + (c.Tail.isEmpty() ? QString() : u' ' + c.Tail);
            }
            const auto nn = std::find_if(notNull.cbegin(), notNull.cend(), [&name](const TNotNullConstraint &k) {
                return k.Column == name;
            });
            QString nullity;
            if (nn != notNull.cend()) {
                if (nn->UserNamed) {
                    nullity = TgKw(QStringLiteral("CONSTRAINT ")) + TgRawName(nn->Name) + u' ';
                }
                nullity += TgKw(QStringLiteral("NOT NULL")) + nn->States;
            } else if (!kind.Virtual &&
                       TgField(*ds, QStringLiteral("NULLABLE")) != QLatin1String("NOT NULL")) {
                // A column held NOT NULL by its primary key or identity alone gets no word.
                nullity = TgKw(QStringLiteral("NULL"));
            }
            if (!nullity.isEmpty()) {
                c.Tail += (c.Tail.isEmpty() ? QString() : QStringLiteral(" ")) + nullity;
            }
            nameWidth = std::max(nameWidth, c.Name.size());
            typeWidth = std::max(typeWidth, c.Type.size());
            columns.append(c);
        }
    }

    if (columns.isEmpty()) {
        // A table the dictionary does not show: no script, as for every other missing object.
        // "CREATE TABLE x (" with nothing before ");" would be no statement at all.
        return;
    }
    OutputProc(TgKw(temporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ")
                              : QStringLiteral("CREATE TABLE ")) +
               QuoteOracleName(ObjectName) + QStringLiteral(" ("));
    bool firstColumn = true;
    for (const TColumn &c : std::as_const(columns)) {
        QString line = firstColumn ? QStringLiteral("   ") : QStringLiteral("  ,");
        firstColumn = false;
        line += RPad(c.Name, int(nameWidth), u' ') + QStringLiteral("  ") +
                TgKw(RPad(c.Type, int(typeWidth), u' '));
        if (!c.Tail.isEmpty()) {
            line += QStringLiteral("  ") + c.Tail;
        }
        OutputProc(TgTrimRightSpaces(line));
    }
    if (!clauses.isEmpty()) {
        OutputProc(clauses);
    }

    QString closing = QStringLiteral(")");
    if (!temporary) {
        // The primary key's index: its tablespace and storage; an index-organized table's own.
        QString keyTablespace;
        QString keyStorage;
        QString threshold;
        {
            auto ds = OpenQuery(TDDQueryTablespaceFromIndex::Class(), SchemaName, pkName);
            if (!ds->Eof()) {
                keyTablespace = TgField(*ds, QStringLiteral("TABLESPACE_NAME"));
                if (settings.StorageOnIndexes || (indexOrganized && settings.StorageOnTables)) {
                    keyStorage = GetStorageClause(*ds, QStringLiteral("  "));
                }
                threshold = TgField(*ds, QStringLiteral("PCT_THRESHOLD"));
            }
        }
        if (indexOrganized) {
            // The table is its key's index: ORGANIZATION INDEX with the index's tablespace,
            // storage and threshold in place of the table's.
            closing += TgKw(QStringLiteral(" ORGANIZATION INDEX"));
            tablespace = keyTablespace;
            if (settings.StorageOnTables || settings.StorageOnIndexes) {
                storage = keyStorage;
            }
        }
        TOracleManager *manager = TOracleManager::Instance();
        if (manager != nullptr &&
            manager->HasPrivilege(FConnID, {opeSelectAnyDictionary, opeSelectAnyTable})) {
            auto ds = OpenQuery(TDDQueryLobsPerTable::Class(), SchemaName, ObjectName);
            for (; !ds->Eof(); ds->Next()) {
                const QString segment = TgField(*ds, QStringLiteral("SEGMENT_NAME"));
                if (segment.startsWith(QLatin1String("SYS_LOB"))) {
                    continue;
                }
                closing += TgKw(QStringLiteral(" LOB")) + QStringLiteral(" (") +
                           TgRawName(TgField(*ds, QStringLiteral("COLUMN_NAME"))) + u')' +
                           TgKw(QStringLiteral(" STORE AS ")) + TgRawName(segment);
                OutputProc(closing);
                closing = QStringLiteral("   (") + TgKw(QStringLiteral("TABLESPACE ")) +
                          TablespaceName(TgField(*ds, QStringLiteral("SEGMENT_TABLESPACE")));
                const QString index = TgField(*ds, QStringLiteral("INDEX_NAME"));
                if (!index.startsWith(QLatin1String("SYS_IL"))) {
                    closing += TgKw(QStringLiteral(" INDEX ")) + TgRawName(index) +
                               QStringLiteral(" (") + TgKw(QStringLiteral("TABLESPACE ")) +
                               TablespaceName(TgField(*ds, QStringLiteral("INDEX_TABLESPACE"))) +
                               u')';
                }
                closing += u')';
                OutputProc(closing);
                closing = QStringLiteral(" ");
            }
        }
        if (!extras.Cluster.isEmpty()) {
            // stored in its cluster, which has the tablespace
            closing += u' ' + ClusterClause(SchemaName, ObjectName, extras.Cluster);
        } else if (!tablespace.isEmpty()) {
            closing += TgKw(QStringLiteral(" TABLESPACE ")) + TablespaceName(tablespace);
        }
        if (!storage.isEmpty()) {
            closing += u'\r' + storage + u'\r' + u' ';
        }
        if (indexOrganized && !threshold.isEmpty()) {
            closing = TgTrimRightSpaces(closing) + TgKw(QStringLiteral(" PCTTHRESHOLD ")) + threshold;
        }
        // The storage tables of nested-table columns, then the partitioning.
        QStringList partitioning = extras.NestedTables;
        partitioning += PartitionLines(SchemaName, ObjectName, extras);
        if (!partitioning.isEmpty()) {
            OutputProc(TgTrimRightSpaces(closing));
            for (const QString &line : partitioning) {
                OutputProc(line);
            }
            closing.clear();
        }
        if (!pkName.isEmpty() && !indexOrganized) {
            closing += TgKw(QStringLiteral(" ENABLE PRIMARY KEY"));
            if (!keyTablespace.isEmpty()) {
                closing += TgKw(QStringLiteral(" USING INDEX TABLESPACE ")) + TablespaceName(keyTablespace);
                if (settings.StorageOnIndexes) {
                    closing += u'\r' + keyStorage;
                }
            }
        }
    } else if (!duration.isEmpty()) {
        closing += TgKw(QStringLiteral(" ON COMMIT "));
        if (duration == QLatin1String("SYS$SESSION")) {
            closing += TgKw(QStringLiteral("PRESERVE"));
        } else if (duration == QLatin1String("SYS$TRANSACTION")) {
            closing += TgKw(QStringLiteral("DELETE"));
        } else {
            closing += u'?';
        }
        closing += TgKw(QStringLiteral(" ROWS"));
    }
    OutputProc(closing + u';');

    // In both modes: a table file of an export builds the table with its comments.
    AddObjectComments(FConnID, FUseDBAViews, SchemaName, ObjectName, OutputProc, FBulkReads);
}

QString TScriptTableGenerator::ClusterColumnsText() const
{
    return QStringLiteral("select c.tab_column_name from %1 c join %V_tab_columns k on k.owner = :p_owner "
                          "and k.table_name = c.cluster_name and k.column_name = c.clu_column_name "
                          "where c.table_name = :p_name and %2 order by k.column_id")
        .arg(FUseDBAViews ? QStringLiteral("dba_clu_columns") : QStringLiteral("user_clu_columns"),
             FUseDBAViews ? QStringLiteral("c.owner = :p_owner") : QStringLiteral(":p_owner = user"));
}

QString TScriptTableGenerator::KeyColumnsText(bool Subpartitions)
{
    return QStringLiteral("select column_name from %V_") +
           (Subpartitions ? QStringLiteral("subpart_key_columns") : QStringLiteral("part_key_columns")) +
           QStringLiteral(" where owner = :p_owner and name = :p_name "
                          "and object_type = 'TABLE' order by column_position");
}

QString TScriptTableGenerator::PartitionsText()
{
    return QStringLiteral("select partition_name, high_value, tablespace_name, interval "
                          "from %V_tab_partitions where table_owner = :p_owner and table_name = :p_name "
                          "order by partition_position");
}

QString TScriptTableGenerator::SubpartitionsText()
{
    return QStringLiteral("select partition_name, subpartition_name, high_value, tablespace_name "
                          "from %V_tab_subpartitions where table_owner = :p_owner and table_name = :p_name "
                          "order by subpartition_position desc");
}

QString TScriptTableGenerator::ClusterClause(const QString &SchemaName, const QString &ObjectName,
                                             const QString &Cluster)
{
    // Which column of the table goes with which of the cluster's key is told only by the DBA and
    // USER views of CLU_COLUMNS; the ALL views have none.
    QStringList columns;
    try {
        auto ds = OpenOwnQuery(ClusterColumnsText(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            columns << TgRawName(TgField(*ds, QStringLiteral("TAB_COLUMN_NAME")));
        }
    } catch (const std::exception &e) {
        throw std::runtime_error(QStringLiteral("The key columns of table %1 in cluster %2 could not be read:\n%3")
                                     .arg(VisibleOracleName(ObjectName), VisibleOracleName(Cluster),
                                          QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    if (columns.isEmpty()) {
        // another schema's table read without the DBA views: a script without the cluster
        // would build another table
        throw std::runtime_error(QStringLiteral("The key columns of table %1 in cluster %2 can only be read from "
                                                "DBA_CLU_COLUMNS or by the table's owner.")
                                     .arg(VisibleOracleName(ObjectName), VisibleOracleName(Cluster))
                                     .toStdString());
    }
    return TgKw(QStringLiteral("CLUSTER ")) + TgRawName(Cluster) + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + u')';
}

QStringList TScriptTableGenerator::PartitionLines(const QString &SchemaName, const QString &ObjectName,
                                                  const TTableExtras &Extras)
{
    QStringList lines;
    const QString type = Extras.PartitioningType;
    const QString subType = Extras.SubpartitioningType;
    const QString interval = Extras.Interval;
    if (type.isEmpty()) {
        return lines;
    }
    const auto keyColumns = [&](bool Subpartitions) {
        QStringList columns;
        auto ds = OpenOwnQuery(KeyColumnsText(Subpartitions), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            columns << TgRawName(TgField(*ds, QStringLiteral("COLUMN_NAME")));
        }
        return columns.join(QStringLiteral(", "));
    };
    lines << TgKw(QStringLiteral("PARTITION BY ") + type) + QStringLiteral(" (") +
                 keyColumns(false) + u')';
    if (!interval.isEmpty()) {
        lines << TgKw(QStringLiteral("INTERVAL")) + QStringLiteral(" (") + interval + u')';
    }
    const bool composite = !subType.isEmpty() && subType != QLatin1String("NONE");
    if (composite) {
        lines << TgKw(QStringLiteral("SUBPARTITION BY ") + subType) + QStringLiteral(" (") +
                     keyColumns(true) + u')';
    }
    // The bound of a partition by its kind: VALUES LESS THAN (..), VALUES (..), none for HASH.
    const auto bound = [](const QString &Kind, const QString &HighValue) {
        if (Kind == QLatin1String("RANGE")) {
            return TgKw(QStringLiteral(" VALUES LESS THAN")) + QStringLiteral(" (") + HighValue + u')';
        }
        if (Kind == QLatin1String("LIST")) {
            return TgKw(QStringLiteral(" VALUES")) + QStringLiteral(" (") + HighValue + u')';
        }
        return QString();
    };
    QMultiHash<QString, QString> subpartitions;
    if (composite) {
        auto ds = OpenOwnQuery(SubpartitionsText(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            QString sub = TgKw(QStringLiteral("SUBPARTITION ")) +
                          TgRawName(TgField(*ds, QStringLiteral("SUBPARTITION_NAME"))) +
                          bound(subType, TgField(*ds, QStringLiteral("HIGH_VALUE")));
            const QString tablespace = TgField(*ds, QStringLiteral("TABLESPACE_NAME"));
            if (!tablespace.isEmpty()) {
                sub += TgKw(QStringLiteral(" TABLESPACE ")) + TablespaceName(tablespace);
            }
            subpartitions.insert(TgField(*ds, QStringLiteral("PARTITION_NAME")), sub);
        }
    }
    QStringList partitions;
    {
        auto ds = OpenOwnQuery(PartitionsText(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            if (TgField(*ds, QStringLiteral("INTERVAL")) == QLatin1String("YES")) {
                continue; // made by the server as rows came
            }
            const QString name = TgField(*ds, QStringLiteral("PARTITION_NAME"));
            QString partition = TgKw(QStringLiteral("PARTITION ")) + TgRawName(name) +
                                bound(type, TgField(*ds, QStringLiteral("HIGH_VALUE")));
            const QString tablespace = TgField(*ds, QStringLiteral("TABLESPACE_NAME"));
            if (!tablespace.isEmpty()) {
                partition += TgKw(QStringLiteral(" TABLESPACE ")) + TablespaceName(tablespace);
            }
            // QMultiHash::values gives the latest insert first: the positions were read backwards.
            const QStringList subs = subpartitions.values(name);
            if (!subs.isEmpty()) {
                partition += QStringLiteral("\r    (") + subs.join(QStringLiteral(", ")) + u')';
            }
            partitions << partition;
        }
    }
    if (!partitions.isEmpty()) {
        lines << QStringLiteral("(");
        for (qsizetype i = 0; i < partitions.size(); ++i) {
            lines << (i == 0 ? QStringLiteral("   ") : QStringLiteral("  ,")) + partitions.at(i);
        }
        lines << QStringLiteral(")");
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// View

void TScriptViewGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                    const TAddLineProc &OutputProc)
{
    const TTgSourceSettings settings = TgSourceSettings();
    QString text = TgKw(QStringLiteral("CREATE")) + u' ' + TgKw(QStringLiteral("OR")) + u' ' +
                   TgKw(QStringLiteral("REPLACE")) + u' ';
    if (settings.ForceCreateViews || FParams.contains(QStringLiteral("FORCE"))) {
        text += TgKw(QStringLiteral("FORCE")) + u' ';
    }
    text += TgKw(QStringLiteral("VIEW")) + u' ' + QuoteOracleName(ObjectName);
    QString query;
    {
        auto ds = OpenQuery(TDDQueryViewSource::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            query = CarriedText(TgField(*ds, QStringLiteral("TEXT")));
        }
    }
    QStringList names;
    {
        auto ds = OpenQuery(TDDQueryColumnsPerTable::Class(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            names << TgField(*ds, QStringLiteral("NAME"));
        }
    }
    // The list is written whenever the query alone would not give the view's names.
    if (settings.ColumnsInView || !ViewQueryGivesNames(query, names)) {
        text += QStringLiteral(" (") + TgCrLf;
        bool first = true;
        for (const QString &name : std::as_const(names)) {
            text += (first ? QStringLiteral("  ") : QStringLiteral(" ,")) + TgRawName(name) + TgCrLf;
            first = false;
        }
        text += u')';
    }
    text += u' ' + TgKw(QStringLiteral("AS")) + TgCrLf + query;
    {
        auto ds = OpenQuery(TDDQueryConstraintPerView::Class(), SchemaName, ObjectName);
        if (!ds->Eof() && TgField(*ds, QStringLiteral("GENERATED")) == QLatin1String("USER NAME")) {
            text += u' ' + TgKw(QStringLiteral("CONSTRAINT")) + u' ' +
                    TgRawName(TgField(*ds, QStringLiteral("CONSTRAINT_NAME")));
        }
    }
    // A query that holds a line a script reader would end the statement at (a division on a
    // line of its own, a "--" comment ending in ";") goes to the server through a block that
    // carries it in literals, so it comes back as it was written.
    OutputProc(ScriptReaderWouldCut(query) ? StatementAsBlock(TrimRightLineBreaks(text))
                                           : TrimRightLineBreaks(text) + u';');
    AddObjectComments(FConnID, FUseDBAViews, SchemaName, ObjectName, OutputProc, FBulkReads);
}

// ---------------------------------------------------------------------------------------------
// Index

void TScriptIndexGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                     const TAddLineProc &OutputProc)
{
    const TTgSourceSettings settings = TgSourceSettings();
    QString uniqueness;
    QString indexType;
    QString tableRef;
    QString tablespace;
    QString storage;
    QString compress;
    bool partitioned = false;
    bool tablespaceNull = false;
    TIndexState state;
    {
        auto ds = OpenQuery(TDDQueryIndexInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            state.Invisible = TgField(*ds, QStringLiteral("VISIBILITY")) == QLatin1String("INVISIBLE");
            partitioned = TgField(*ds, QStringLiteral("PARTITIONED")) == QLatin1String("YES");
            if (TgField(*ds, QStringLiteral("COMPRESSION")) == QLatin1String("ENABLED")) {
                compress = TgKw(QStringLiteral(" COMPRESS"));
                const QString prefix = TgField(*ds, QStringLiteral("PREFIX_LENGTH"));
                if (!prefix.isEmpty()) {
                    compress += u' ' + prefix;
                }
            }
            state.Unusable = TgField(*ds, QStringLiteral("STATUS")) == QLatin1String("UNUSABLE");
            if (TgField(*ds, QStringLiteral("UNIQUENESS")) == QLatin1String("UNIQUE")) {
                uniqueness = TgKw(QStringLiteral("UNIQUE"));
            }
            indexType = TgField(*ds, QStringLiteral("INDEX_TYPE")).toUpper();
            const QString owner = TgField(*ds, QStringLiteral("TABLE_OWNER"));
            tableRef = QuoteName(TgField(*ds, QStringLiteral("TABLE_NAME")));
            if (owner != EffectiveSchema(SchemaName)) {
                tableRef = QuoteName(owner) + u'.' + tableRef;
            }
            tablespace = TgField(*ds, QStringLiteral("TABLESPACE_NAME"));
            tablespaceNull = tablespace.isEmpty();
            if (settings.StorageOnIndexes) {
                storage = GetStorageClause(*ds, QStringLiteral("  "));
            }
        }
    }
    QStringList entries;
    {
        auto ds = OpenQuery(TDDQueryColumnsPerIndex::Class(), SchemaName, ObjectName,
                            {QStringLiteral("SCRIPT")});
        for (; !ds->Eof(); ds->Next()) {
            entries.append(LPad(TgField(*ds, QStringLiteral("COLUMN_POSITION")), 5, u' ') + u'|' +
                           QuoteName(TgField(*ds, QStringLiteral("COLUMN_NAME"))));
            if (TgField(*ds, QStringLiteral("DESCEND")) == QLatin1String("DESC")) {
                state.Descending.insert(TgField(*ds, QStringLiteral("COLUMN_POSITION")).toInt());
            }
        }
    }
    if (indexType.contains(QLatin1String("FUNCTION-BASED"))) {
        auto ds = OpenQuery(TDDQueryExpressionsPerIndex::Class(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            const QString key =
                LPad(TgField(*ds, QStringLiteral("COLUMN_POSITION")), 5, u' ') + u'|';
            const QString entry = key + TgField(*ds, QStringLiteral("COLUMN_EXPRESSION"));
            const int at = IndexOfLineStartingWith(entries, key);
            if (at >= 0) {
                entries[at] = entry;
            } else {
                entries.append(entry);
            }
        }
    }
    entries.sort();
    QStringList columns;
    for (const QString &entry : std::as_const(entries)) {
        QString column = entry.mid(entry.indexOf(u'|') + 1);
        if (state.Descending.contains(entry.left(entry.indexOf(u'|')).trimmed().toInt())) {
            column += TgKw(QStringLiteral(" DESC"));
        }
        columns.append(column);
    }

    QStringList head{TgKw(QStringLiteral("CREATE"))};
    if (!uniqueness.isEmpty()) {
        head.append(uniqueness);
    }
    if (indexType == QLatin1String("BITMAP")) {
        head.append(TgKw(QStringLiteral("BITMAP")));
    }
    OutputProc(head.join(u' ') + TgKw(QStringLiteral(" INDEX ")) + QuoteName(ObjectName));
    if (indexType == QLatin1String("CLUSTER")) {
        // a cluster's key index: on the cluster (its TABLE_NAME), which has the columns
        OutputProc(TgKw(QStringLiteral("  ON CLUSTER ")) + tableRef);
    } else {
        // A reverse key index: NORMAL/REV, FUNCTION-BASED NORMAL/REV.
        OutputProc(TgKw(QStringLiteral("  ON ")) + tableRef + QStringLiteral(" (") +
                   columns.join(QStringLiteral(", ")) + u')' +
                   (indexType.endsWith(QLatin1String("/REV")) ? TgKw(QStringLiteral(" REVERSE")) : QString()));
    }
    // A bare tablespace name takes the type-name letter case here, as the index's own names do.
    const QString space = TablespaceName(tablespace);
    // (a partitioned index has its tablespaces with its partitions on some servers)
    QString last = partitioned && tablespaceNull
                       ? QStringLiteral(" ") + compress.trimmed()
                       : TgKw(QStringLiteral("  TABLESPACE ")) +
                             (space == tablespace ? QuoteName(tablespace) : space) + compress;
    if (!storage.isEmpty()) {
        last += u'\r' + storage;
    }
    if (state.Invisible) {
        last += TgKw(QStringLiteral(" INVISIBLE"));
    }
    if (partitioned) {
        for (const QString &line : PartitionLines(SchemaName, ObjectName)) {
            if (!last.trimmed().isEmpty()) {
                OutputProc(last);
            }
            last = line;
        }
    }
    OutputProc(last + u';');
    if (state.Unusable) {
        // A statement of its own: the index is made, then marked (CREATE .. UNUSABLE is not
        // read by every server).
        OutputProc(TgKw(QStringLiteral("ALTER INDEX ")) + QuoteName(ObjectName) + TgKw(QStringLiteral(" UNUSABLE")) + u';');
    }
}

QString TScriptIndexGenerator::PartitioningText()
{
    return QStringLiteral("select 0 kind, 0 pos, locality name, partitioning_type ptype "
                          "from %V_part_indexes where owner = :p_owner and index_name = :p_name "
                          "union all select 1, column_position, column_name, null "
                          "from %V_part_key_columns where owner = :p_owner and name = :p_name "
                          "and object_type = 'INDEX' order by 1, 2");
}

QString TScriptIndexGenerator::PartitionsText()
{
    return QStringLiteral("select partition_name, high_value from %V_ind_partitions "
                          "where index_owner = :p_owner and index_name = :p_name "
                          "order by partition_position");
}

QStringList TScriptIndexGenerator::PartitionLines(const QString &SchemaName, const QString &ObjectName)
{
    // The locality and kind, then the key columns in their order (one query); the partitions
    // apart, as their bounds are LONG.
    QString locality;
    QString type;
    QStringList keys;
    {
        auto ds = OpenOwnQuery(PartitioningText(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            if (TgField(*ds, QStringLiteral("KIND")) == QLatin1String("0")) {
                locality = TgField(*ds, QStringLiteral("NAME"));
                type = TgField(*ds, QStringLiteral("PTYPE"));
            } else {
                keys << TgRawName(TgField(*ds, QStringLiteral("NAME")));
            }
        }
    }
    QStringList lines;
    if (locality.isEmpty()) {
        return lines;
    }
    const bool global = locality == QLatin1String("GLOBAL");
    QStringList partitions;
    {
        auto ds = OpenOwnQuery(PartitionsText(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            QString partition = TgKw(QStringLiteral("PARTITION ")) +
                                TgRawName(TgField(*ds, QStringLiteral("PARTITION_NAME")));
            if (global && type == QLatin1String("RANGE")) {
                partition += TgKw(QStringLiteral(" VALUES LESS THAN")) + QStringLiteral(" (") +
                             TgField(*ds, QStringLiteral("HIGH_VALUE")) + u')';
            }
            partitions << partition;
        }
    }
    lines << (global ? QStringLiteral("  ") + TgKw(QStringLiteral("GLOBAL PARTITION BY ") + type) +
                           QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + u')'
                     : QStringLiteral("  ") + TgKw(QStringLiteral("LOCAL")));
    if (!partitions.isEmpty()) {
        lines << QStringLiteral("  (");
        for (qsizetype i = 0; i < partitions.size(); ++i) {
            lines << (i == 0 ? QStringLiteral("     ") : QStringLiteral("    ,")) + partitions.at(i);
        }
        lines << QStringLiteral("  )");
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Constraint

void TScriptConstraintGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                          const TAddLineProc &OutputProc)
{
    QString table;
    {
        auto ds = OpenQuery(TDDQueryConstraintInfo::Class(), SchemaName, ObjectName);
        if (ds->Eof()) {
            return;
        }
        if (TgField(*ds, QStringLiteral("CONSTRAINT_TYPE")) == QLatin1String("V")) {
            return;
        }
        table = TgField(*ds, QStringLiteral("TABLE_NAME"));
    }
    QString pkName;
    auto ds = OpenQuery(TDDQueryConstraintPerTable::Class(), SchemaName, table, {ObjectName});
    const QString clause = GetConstraintClauses(*ds, pkName, true, true, true);
    OutputProc(TgKw(QStringLiteral("ALTER TABLE ")) + TgRawName(table) +
               TgKw(QStringLiteral(" ADD")) + QStringLiteral(" ("));
    OutputProc(clause);
    OutputProc(QStringLiteral(");"));
}
