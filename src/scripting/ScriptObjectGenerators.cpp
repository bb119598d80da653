#include "scripting/ScriptObjectGenerators.h"

#include "core/CharCase.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OraUtils.h"
#include "oracle/QueryFactory.h"

#include <stdexcept>

namespace
{

QString OgKw(const QString &Text)
{
    return ApplyKeywordCase(Text);
}

// A column's value trimmed of blanks and control characters at both ends; empty for null or a
// column the row lacks.
QString OgField(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? QString() : TrimControlChars(field->AsString());
}

// A name of the dictionary as it is stored: a blank at either end is part of it (trimmed, a
// grantee "X " became the user X).
QString OgNameField(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? QString() : field->AsString();
}

// A dictionary name written as it is stored: bare when Oracle reads it back so, else quoted.
QString OgRawName(const QString &Name)
{
    return QuoteScriptName(Name, false);
}

// A name column's value as the dictionary stores it, not trimmed (OgField trims).
QString OgStoredName(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? QString() : field->AsString();
}

// A database link's name as a reference writes it: each part of NAME.DOMAIN@QUALIFIER as any
// name goes into SQL, so that a part no bare name can be is quoted (and one no script can carry
// is refused).
QString OgLinkName(const QString &Link)
{
    QString written;
    QString part;
    for (const QChar c : Link) {
        if (c == u'.' || c == u'@') {
            written += OgRawName(part) + c;
            part.clear();
        } else {
            part += c;
        }
    }
    return written + OgRawName(part);
}

// A name the keyword case applies to (a sequence and its grantee in a GRANT): quoted names stay
// as they are.
QString OgKwName(const QString &Name)
{
    if (Name == QLatin1String("PUBLIC")) {
        return OgKw(Name);
    }
    const QString raw = OgRawName(Name);
    return raw.startsWith(u'"') ? raw : OgKw(Name);
}

QString OgDataTypeText(TBrenvoDataset &Dataset)
{
    return GetDataTypeText([&Dataset](const QString &Name) -> std::optional<QVariant> {
        TOraField *f = Dataset.FindField(Name);
        if (!f) {
            return std::nullopt;
        }
        return f->IsNull() ? QVariant() : QVariant(f->AsString());
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Materialized view

void TScriptMViewGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                     const TAddLineProc &OutputProc)
{
    {
        auto ds = OpenQuery(TDDQueryMViewInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            const auto value = [&ds](const char *Column) {
                return OgField(*ds, QLatin1String(Column));
            };
            OutputProc(OgKw(QStringLiteral("CREATE MATERIALIZED VIEW ")) + OgRawName(ObjectName));
            // A view over a table made before it names that table, whose own attributes stay
            // as they are; BUILD takes IMMEDIATE or DEFERRED only.
            const bool prebuilt = value("BUILD_MODE") == QLatin1String("PREBUILT");
            if (prebuilt) {
                OutputProc(OgKw(QStringLiteral("  ON PREBUILT TABLE")));
            } else {
                OutputProc(OgKw(QStringLiteral("  BUILD ") + value("BUILD_MODE")));
                if (value("CACHE") == QLatin1String("Y")) {
                    OutputProc(OgKw(QStringLiteral("  CACHE")));
                }
                // Logging and degree before USING INDEX, which would read them as the index's.
                OutputProc(OgKw(value("LOGGING") != QLatin1String("YES")
                                    ? QStringLiteral("  NOLOGGING")
                                    : QStringLiteral("  LOGGING")));
                OutputProc(OgKw(QStringLiteral("  PARALLEL ")) + OgKw(value("DEGREE")));
            }
            if (value("USE_NO_INDEX") != QLatin1String("Y")) {
                OutputProc(OgKw(QStringLiteral("  USING INDEX")));
                OutputProc(OgKw(QStringLiteral("  TABLESPACE ")) +
                           TablespaceName(value("TABLESPACE_NAME")));
            } else {
                OutputProc(OgKw(QStringLiteral("  USING NO INDEX")));
            }
            if (value("UPDATABLE") == QLatin1String("Y")) {
                OutputProc(OgKw(QStringLiteral("  FOR UPDATE")));
            }
            if (value("REWRITE_ENABLED") == QLatin1String("Y")) {
                OutputProc(OgKw(QStringLiteral("  ENABLE QUERY REWRITE")));
            }
            const QString method = value("REFRESH_METHOD");
            OutputProc(method == QLatin1String("NEVER")
                           ? OgKw(QStringLiteral("  NEVER REFRESH"))
                           : OgKw(QStringLiteral("  REFRESH ") + method + QStringLiteral(" ON ") +
                                  value("REFRESH_MODE")));
            OutputProc(OgKw(QStringLiteral("AS")));
            OutputProc(CarriedText(value("QUERY")));
            OutputProc(QStringLiteral("/"));
        }
    }
    if (FSchemaBrowser) {
        AddObjectComments(FConnID, FUseDBAViews, SchemaName, ObjectName, OutputProc);
    }
}

// ---------------------------------------------------------------------------------------------
// Materialized-view log

void TScriptMViewLogGenerator::AddWithOption(QString &Line, const QString &Option)
{
    Line += Line.isEmpty() ? OgKw(QStringLiteral("  WITH ")) : QStringLiteral(", ");
    Line += OgKw(Option);
}

void TScriptMViewLogGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                        const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryMViewLogInfo::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    const auto value = [&ds](const char *Column) { return OgField(*ds, QLatin1String(Column)); };
    OutputProc(OgKw(QStringLiteral("CREATE MATERIALIZED VIEW LOG ON ")) +
               OgRawName(EffectiveSchema(SchemaName)) + u'.' + OgRawName(ObjectName));
    if (value("CACHE") == QLatin1String("Y")) {
        OutputProc(OgKw(QStringLiteral("  CACHE")));
    }
    OutputProc(OgKw(QStringLiteral("  TABLESPACE ")) + TablespaceName(value("TABLESPACE_NAME")));
    OutputProc(OgKw(value("LOGGING") != QLatin1String("YES") ? QStringLiteral("  NOLOGGING")
                                                             : QStringLiteral("  LOGGING")));
    OutputProc(OgKw(QStringLiteral("  PARALLEL ") + value("DEGREE")));
    QString with;
    const struct {
        const char *Column;
        const char *Option;
    } options[] = {{"OBJECT_ID", "OBJECT ID"},
                   {"PRIMARY_KEY", "PRIMARY KEY"},
                   {"ROWIDS", "ROWID"},
                   {"SEQUENCE", "SEQUENCE"}};
    for (const auto &option : options) {
        if (value(option.Column) == QLatin1String("YES")) {
            AddWithOption(with, QLatin1String(option.Option));
        }
    }
    // The columns the log records beside the key: a log made again without them no longer
    // serves the fast refresh of a view that filters on them. Only the DBA view lists them.
    if (value("FILTER_COLUMNS") == QLatin1String("YES")) {
        QStringList columns;
        try {
            auto cols = OpenOwnQuery(
                QStringLiteral("select column_name from dba_mview_log_filter_cols "
                               "where owner = :p_owner and name = :p_name order by column_name"),
                SchemaName, ObjectName);
            for (; !cols->Eof(); cols->Next()) {
                columns.append(QuoteName(OgField(*cols, QStringLiteral("COLUMN_NAME"))));
            }
        } catch (const std::exception &e) {
            throw std::runtime_error(
                QStringLiteral(
                    "The columns the materialized view log on %1 records can only be read from "
                    "DBA_MVIEW_LOG_FILTER_COLS:\n%2")
                    .arg(VisibleOracleName(ObjectName), QString::fromUtf8(e.what()))
                    .toStdString());
        }
        if (!columns.isEmpty()) {
            with += (with.isEmpty() ? OgKw(QStringLiteral("  WITH ")) : QStringLiteral(" ")) +
                    u'(' + columns.join(QStringLiteral(", ")) + u')';
        }
    }
    if (!with.isEmpty()) {
        OutputProc(with);
    }
    OutputProc(OgKw(value("INCLUDE_NEW_VALUES") != QLatin1String("YES")
                        ? QStringLiteral("  EXCLUDING NEW VALUES")
                        : QStringLiteral("  INCLUDING NEW VALUES")));
    OutputProc(QStringLiteral("/"));
}

// ---------------------------------------------------------------------------------------------
// Cluster

void TScriptClusterGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                       const TAddLineProc &OutputProc)
{
    QStringList columns;
    {
        auto ds = OpenQuery(TDDQueryColumnsPerTable::Class(), SchemaName, ObjectName,
                            {QStringLiteral("CLUSTER")});
        for (; !ds->Eof(); ds->Next()) {
            columns.append(QStringLiteral("  ") + QuoteName(OgNameField(*ds, QStringLiteral("NAME"))) +
                           u' ' + OgKw(OgDataTypeText(*ds)));
        }
    }
    OutputProc(OgKw(QStringLiteral("CREATE CLUSTER ")) + OgRawName(ObjectName) + u'(');
    for (qsizetype i = 0; i < columns.size(); ++i) {
        OutputProc(i + 1 < columns.size() ? columns[i] + u',' : columns[i]);
    }
    // Its size per key and, for a hash cluster, the number of hash keys: without them the
    // cluster made again is another one.
    QString options;
    auto ds = OpenOwnQuery(QStringLiteral("select key_size, cluster_type, hashkeys, single_table, function from %V_clusters "
                                          "where owner = :p_owner and cluster_name = :p_name"),
                           SchemaName, ObjectName);
    if (!ds->Eof()) {
        // a hash function of the user's: its text (LONG) read apart, for such a cluster alone
        QString hashIs;
        if (OgField(*ds, QStringLiteral("FUNCTION")) == QLatin1String("HASH EXPRESSION")) {
            auto expr = OpenOwnQuery(QStringLiteral("select hash_expression from %V_cluster_hash_expressions "
                                                    "where owner = :p_owner and cluster_name = :p_name"),
                                     SchemaName, ObjectName);
            if (!expr->Eof()) {
                hashIs = OgKw(QStringLiteral(" HASH IS ")) + OgField(*expr, QStringLiteral("HASH_EXPRESSION")).trimmed();
            }
        }
        const QString size = OgField(*ds, QStringLiteral("KEY_SIZE"));
        if (!size.isEmpty()) {
            options += OgKw(QStringLiteral(" SIZE ")) + size;
        }
        if (OgField(*ds, QStringLiteral("CLUSTER_TYPE")) == QLatin1String("HASH")) {
            if (OgField(*ds, QStringLiteral("SINGLE_TABLE")).trimmed() == QLatin1String("Y")) {
                options += OgKw(QStringLiteral(" SINGLE TABLE"));
            }
            options += OgKw(QStringLiteral(" HASHKEYS ")) + OgField(*ds, QStringLiteral("HASHKEYS")) + hashIs;
        }
    }
    OutputProc(u')' + options + u';');
}

// ---------------------------------------------------------------------------------------------
// Sequence

QStringList TScriptSequenceGenerator::StatementLines(const QString &Name, const TValues &Values,
                                                     bool SchemaBrowser)
{
    QStringList lines;
    lines.append(OgKw(QStringLiteral("CREATE SEQUENCE ")) + QuoteOracleName(Name));
    lines.append(OgKw(QStringLiteral("  INCREMENT BY ")) + Values.IncrementBy);
    if (SchemaBrowser) {
        lines.append(OgKw(QStringLiteral("  START WITH ")) + Values.LastNumber);
    }
    lines.append(Values.MinValue != QLatin1String("1")
                     ? OgKw(QStringLiteral("  MINVALUE ")) + Values.MinValue
                     : OgKw(QStringLiteral("  NOMINVALUE")));
    lines.append(Values.MaxValue != QLatin1String("1E27")
                     ? OgKw(QStringLiteral("  MAXVALUE ")) + Values.MaxValue
                     : OgKw(QStringLiteral("  NOMAXVALUE")));
    lines.append(OgKw(Values.CycleFlag == QLatin1String("Y") ? QStringLiteral("  CYCLE")
                                                             : QStringLiteral("  NOCYCLE")));
    bool numeric = false;
    const double cache = Values.CacheSize.toDouble(&numeric);
    lines.append(!numeric || cache <= 0 ? OgKw(QStringLiteral("  NOCACHE"))
                                        : OgKw(QStringLiteral("  CACHE ")) + Values.CacheSize);
    lines.append(OgKw(Values.OrderFlag == QLatin1String("Y") ? QStringLiteral("  ORDER;")
                                                             : QStringLiteral("  NOORDER;")));
    return lines;
}

void TScriptSequenceGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                        const TAddLineProc &OutputProc)
{
    {
        auto ds = OpenQuery(TDDQuerySequenceInfo::Class(), SchemaName, ObjectName);
        if (ds->Eof()) {
            return;
        }
        TValues values;
        values.MinValue = OgField(*ds, QStringLiteral("MIN_VALUE"));
        values.MaxValue = OgField(*ds, QStringLiteral("MAX_VALUE"));
        values.IncrementBy = OgField(*ds, QStringLiteral("INCREMENT_BY"));
        values.CycleFlag = OgField(*ds, QStringLiteral("CYCLE_FLAG"));
        values.OrderFlag = OgField(*ds, QStringLiteral("ORDER_FLAG"));
        values.CacheSize = OgField(*ds, QStringLiteral("CACHE_SIZE"));
        values.LastNumber = OgField(*ds, QStringLiteral("LAST_NUMBER"));
        for (const QString &line : StatementLines(ObjectName, values, FSchemaBrowser)) {
            OutputProc(line);
        }
    }
    if (!FSchemaBrowser) {
        return;
    }
    auto ds = OpenQuery(TDDQueryGrantsPerTable::Class(), SchemaName, ObjectName);
    if (!ds->Eof()) {
        OutputProc(QString());
    }
    for (; !ds->Eof(); ds->Next()) {
        QString line = OgKw(QStringLiteral("GRANT ") + OgField(*ds, QStringLiteral("PRIVILEGE")) +
                            QStringLiteral(" ON ")) +
                       OgKwName(ObjectName) + OgKw(QStringLiteral(" TO ")) +
                       OgKwName(OgNameField(*ds, QStringLiteral("GRANTEE")));
        if (OgField(*ds, QStringLiteral("GRANTABLE")) == QLatin1String("YES")) {
            line += OgKw(QStringLiteral(" WITH GRANT OPTION"));
        }
        OutputProc(line + u';');
    }
}

// ---------------------------------------------------------------------------------------------
// Synonym

void TScriptSynonymGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                       const TAddLineProc &OutputProc)
{
    QString first = OgKw(QStringLiteral("CREATE "));
    if (SchemaName == QLatin1String("PUBLIC")) {
        first += OgKw(QStringLiteral("PUBLIC "));
    }
    OutputProc(first + OgKw(QStringLiteral("SYNONYM ")) + QuoteName(ObjectName));
    QString second = OgKw(QStringLiteral("  FOR "));
    auto ds = OpenQuery(TDDQuerySynonymInfo::Class(), SchemaName, ObjectName);
    if (!ds->Eof()) {
        // An object of the synonym's own schema is named without it, so that the script made
        // in another schema points at that schema's object (as an index names its table).
        // the names as stored: a blank or line break at the end of one is part of it
        const QString owner = OgStoredName(*ds, QStringLiteral("TABLE_OWNER"));
        if (!owner.isEmpty() && (SchemaName == QLatin1String("PUBLIC") || owner != EffectiveSchema(SchemaName))) {
            second += OgRawName(owner) + u'.';
        }
        second += QuoteName(OgStoredName(*ds, QStringLiteral("TABLE_NAME")));
        const QString link = OgStoredName(*ds, QStringLiteral("DB_LINK"));
        if (!link.isEmpty()) {
            second += u'@' + OgLinkName(link);
        }
    }
    OutputProc(second + u';');
}
