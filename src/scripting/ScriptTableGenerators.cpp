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

} // namespace

// ---------------------------------------------------------------------------------------------
// Table

void TScriptTableGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                     const TAddLineProc &OutputProc)
{
    const TTgSourceSettings settings = TgSourceSettings();
    bool temporary = false;
    QString duration;
    QString tablespace;
    QString storage;
    {
        auto ds = OpenQuery(TDDQueryTableInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            temporary = TgField(*ds, QStringLiteral("TEMPORARY")) == QLatin1String("Y");
            duration = TgField(*ds, QStringLiteral("DURATION"));
            tablespace = TgField(*ds, QStringLiteral("TABLESPACE_NAME"));
            if (settings.StorageOnTables) {
                storage = GetStorageClause(*ds, QStringLiteral("  "));
            }
        }
    }

    struct TColumn {
        QString Name;
        QString Type;
        QString Nullable;
        QString Default;
    };
    QList<TColumn> columns;
    qsizetype nameWidth = 0;
    qsizetype typeWidth = 0;
    {
        auto ds = OpenQuery(TDDQueryColumnsPerTable::Class(), SchemaName, ObjectName);
        for (; !ds->Eof(); ds->Next()) {
            TColumn c;
            c.Name = TgRawName(TgField(*ds, QStringLiteral("NAME")));
            c.Type = TgDataTypeText(*ds);
            c.Nullable = TgField(*ds, QStringLiteral("NULLABLE"));
            c.Default = TrimControlChars(TgField(*ds, QStringLiteral("DATA_DEFAULT")));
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
                TgKw(RPad(c.Type, int(typeWidth), u' ')) + QStringLiteral("  ");
        if (!c.Default.isEmpty()) {
            line += TgKw(QStringLiteral("DEFAULT ")) + c.Default + u' ';
        }
        line += TgKw(c.Nullable);
        OutputProc(line);
    }

    QString pkName;
    {
        auto ds = OpenQuery(TDDQueryConstraintPerTable::Class(), SchemaName, ObjectName);
        const QString clauses = GetConstraintClauses(*ds, pkName, false, false, FSchemaBrowser);
        if (!clauses.isEmpty()) {
            OutputProc(clauses);
        }
    }

    QString closing = QStringLiteral(")");
    if (!temporary) {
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
        if (!tablespace.isEmpty()) {
            closing += TgKw(QStringLiteral(" TABLESPACE ")) + TablespaceName(tablespace);
        }
        if (!storage.isEmpty()) {
            closing += u'\r' + storage + u'\r' + u' ';
        }
        if (!pkName.isEmpty()) {
            closing += TgKw(QStringLiteral(" ENABLE PRIMARY KEY"));
        }
        auto ds = OpenQuery(TDDQueryTablespaceFromIndex::Class(), SchemaName, pkName);
        if (!ds->Eof()) {
            closing += TgKw(QStringLiteral(" USING INDEX TABLESPACE ")) +
                       TablespaceName(TgField(*ds, QStringLiteral("TABLESPACE_NAME")));
            if (settings.StorageOnIndexes) {
                closing += u'\r' + GetStorageClause(*ds, QStringLiteral("  "));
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

    if (FSchemaBrowser) {
        AddObjectComments(FConnID, FUseDBAViews, SchemaName, ObjectName, OutputProc);
    }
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
    if (settings.ColumnsInView) {
        text += QStringLiteral(" (") + TgCrLf;
        auto ds = OpenQuery(TDDQueryColumnsPerTable::Class(), SchemaName, ObjectName);
        bool first = true;
        for (; !ds->Eof(); ds->Next()) {
            text += (first ? QStringLiteral("  ") : QStringLiteral(" ,")) +
                    TgRawName(TgField(*ds, QStringLiteral("NAME"))) + TgCrLf;
            first = false;
        }
        text += u')';
    }
    text += u' ' + TgKw(QStringLiteral("AS")) + TgCrLf;
    {
        auto ds = OpenQuery(TDDQueryViewSource::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            text += TgField(*ds, QStringLiteral("TEXT"));
        }
    }
    {
        auto ds = OpenQuery(TDDQueryConstraintPerView::Class(), SchemaName, ObjectName);
        if (!ds->Eof() && TgField(*ds, QStringLiteral("GENERATED")) == QLatin1String("USER NAME")) {
            text += u' ' + TgKw(QStringLiteral("CONSTRAINT")) + u' ' +
                    TgRawName(TgField(*ds, QStringLiteral("CONSTRAINT_NAME")));
        }
    }
    OutputProc(TrimRightLineBreaks(text) + u';');
    if (FSchemaBrowser) {
        AddObjectComments(FConnID, FUseDBAViews, SchemaName, ObjectName, OutputProc);
    }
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
    {
        auto ds = OpenQuery(TDDQueryIndexInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            if (TgField(*ds, QStringLiteral("UNIQUENESS")) == QLatin1String("UNIQUE")) {
                uniqueness = TgKw(QStringLiteral("UNIQUE"));
            }
            indexType = TgField(*ds, QStringLiteral("INDEX_TYPE")).toUpper();
            const QString owner = TgField(*ds, QStringLiteral("TABLE_OWNER"));
            tableRef = QuoteName(TgField(*ds, QStringLiteral("TABLE_NAME")));
            if (owner != EffectiveSchema(SchemaName)) {
                tableRef = QuoteName(owner) + u'.' + tableRef;
            }
            tablespace = QuoteName(TgField(*ds, QStringLiteral("TABLESPACE_NAME")));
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
        columns.append(entry.mid(entry.indexOf(u'|') + 1));
    }

    QStringList head{TgKw(QStringLiteral("CREATE"))};
    if (!uniqueness.isEmpty()) {
        head.append(uniqueness);
    }
    if (indexType == QLatin1String("BITMAP")) {
        head.append(TgKw(QStringLiteral("BITMAP")));
    }
    OutputProc(head.join(u' ') + TgKw(QStringLiteral(" INDEX ")) + QuoteName(ObjectName));
    OutputProc(TgKw(QStringLiteral("  ON ")) + tableRef + QStringLiteral(" (") +
               columns.join(QStringLiteral(", ")) + u')');
    QString last = TgKw(QStringLiteral("  TABLESPACE ")) + TablespaceName(tablespace);
    if (!storage.isEmpty()) {
        last += u'\r' + storage;
    }
    OutputProc(last + u';');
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
