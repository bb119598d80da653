// DBMS_METADATA: the DDL of every kind of object the engine keeps (tables, indexes, views,
// sequences, synonyms, constraints, stored code, types, users and roles, comments and grants),
// written from the catalogue in the layout Oracle's metadata API uses, shaped by the session's
// transform parameters.

#include "engine/dict/DictSecurityDdl.h"
#include "engine/dict/Dictionary.h"
#include "engine/dict/DictMetadataStorage.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/storage/StorageCatalog.h"
#include "engine/sql/Lexer.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace engine {

namespace {

// Doubles every quote inside the name, so a"b becomes "a""b" and stays one identifier when the DDL
// is read back. The copy made by QString(name) is needed because replace changes the string it is
// called on.
QString MdQuote(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The transform in force for the DDL being written (one call at a time on a thread).
thread_local const TMetadataTransform *tMdTransform = nullptr;
// Set together with tMdTransform by TMdScope and read only in MdName. It is empty while granted
// DDL is written, so names in grants keep their owner even under EMIT_SCHEMA false.
thread_local QString tMdSchema; // the schema of the object asked for

// Falls back to a default-constructed transform when no TMdScope is active, so the writers never
// follow a null pointer. The reference may lead to the caller's own transform, so it must not be
// kept beyond the scope.
const TMetadataTransform &MdT()
{
    static const TMetadataTransform defaults;
    return tMdTransform != nullptr ? *tMdTransform : defaults;
}

// "OWNER"."NAME", or "NAME" alone for the asked object's own schema under EMIT_SCHEMA false.
QString MdName(const QString &owner, const QString &name)
{
    // Only the owner asked for is dropped. With HR asked and EMIT_SCHEMA false, "HR"."EMP" becomes
    // "EMP", while a foreign key to "SALES"."ORDERS" keeps its owner, since the name alone would
    // resolve to a different object.
    if (!MdT().EmitSchema && owner == tMdSchema) {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    return QLatin1Char('"') + QString(owner).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\".\"") +
           QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Quotes each name on its own and then joins, so a comma inside a name stays within its quotes. An
// empty list gives an empty string, and it is the caller who decides whether to write the
// parentheses.
QString MdQuoteList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names) {
        quoted << MdQuote(n);
    }
    return quoted.join(QStringLiteral(", "));
}

// Also raised where the caller lacks the privilege to see an object, so a hidden object and an
// absent one give the same error.
[[noreturn]] void MdNotFound(const QString &type, const QString &name, const QString &schema)
{
    throw EEngineError(31603, QStringLiteral("object \"%1\" of type %2 not found in schema \"%3\"").arg(name, type, schema));
}

// The column type as the metadata API writes it: NUMBER keeps a zero scale, NUMBER(4,0).
QString MdColumnType(const QString &oraType)
{
    const TOraType t = DeserializeOraType(oraType);
    // This test comes before the one on Precision, so a type that would pass both is written with
    // the star. A scale of 2 with no dictionary precision gives NUMBER(*,2).
    if (t.Code == TOraTypeCode::otNumber && t.DictionaryPrecision() < 0 && t.Scale >= 0) {
        // a scale without a precision: NUMBER(*,2), INTEGER as NUMBER(*,0)
        return QStringLiteral("NUMBER(*,%1)").arg(t.Scale);
    }
    // A precision with no scale gets an explicit zero: precision 4 becomes NUMBER(4,0), not
    // NUMBER(4).
    if (t.Code == TOraTypeCode::otNumber && t.Precision >= 0) {
        return QStringLiteral("NUMBER(%1,%2)").arg(t.Precision).arg(t.Scale < 0 ? 0 : t.Scale);
    }
    // Everything else takes its ordinary declaration text, including a bare NUMBER, which has
    // neither a precision nor a scale.
    return t.DeclarationText();
}

// Serves constraints and triggers alike. Only the exact text ENABLED gives ENABLE; any other
// status, an empty one included, is written as DISABLE.
QString MdState(const QString &status)
{
    return status == QLatin1String("ENABLED") ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE");
}

// The tablespace clause and, under the STORAGE transform, the storage clause before it.
QString MdSegmentClauses(sqlite3 *db, long long objectId, const QString &lead)
{
    // The lead goes in front of each clause that is written, not once for the whole. With both
    // transforms off the result is empty, without even the lead, and MdTable allows for that.
    QString out;
    if (MdT().Storage) {
        out += lead + MetadataStorageClause(db, objectId);
    }
    if (MdT().Tablespace) {
        // The trailing space matters to MdIndex, which looks at the last character of its text
        // before adding UNUSABLE or INVISIBLE.
        out += lead + QStringLiteral("  TABLESPACE %1 ").arg(MdQuote(SegmentTablespace(db, objectId)));
    }
    return out;
}

// The PARALLEL clause of a table or index kept with a degree other than 1: " PARALLEL 4", or
// " PARALLEL" for the default degree; nothing for NOPARALLEL, which Oracle does not write.
QString MdParallelClause(sqlite3 *db, long long objectId)
{
    // An object with no row here gets no clause, and a null degree or instances counts as 1, which
    // is the value that is not written.
    TSqlStmt ss(db, QStringLiteral("SELECT coalesce(degree, '1'), coalesce(instances, '1') FROM brv_seg_storage WHERE obj_id = ?"));
    ss.Bind(1, objectId);
    if (!ss.Step()) {
        return {};
    }
    const QString degree = ss.Text(0);
    const QString instances = ss.Text(1);
    // Instances are tested before the degree, so a degree of 1 with 2 instances still gives
    // PARALLEL (DEGREE 1 INSTANCES 2) instead of being dropped by the next test as NOPARALLEL.
    if (instances != QLatin1String("1")) {
        return QStringLiteral(" PARALLEL (DEGREE %1 INSTANCES %2)").arg(degree, instances);
    }
    if (degree == QLatin1String("1")) {
        return {};
    }
    return degree == QLatin1String("DEFAULT") ? QStringLiteral(" PARALLEL") : QStringLiteral(" PARALLEL %1").arg(degree);
}

// The state of a constraint beside ENABLE / DISABLE.
struct TMdConstraintState {
    bool Deferrable = false;
    bool InitiallyDeferred = false;
    // Starts as true so that an untouched state beside ENABLE adds no extra word. MdStateOf
    // overwrites all four fields from the catalogue row.
    bool Validated = true;
    bool Rely = false;
};

// The body of a constraint as a table's column list or ALTER TABLE .. ADD writes it.
QString MdConstraintBody(sqlite3 *db, long long conId, const QString &type, const QString &condition,
                         const QString &deleteRule, const QString &status, const QString &refOwner,
                         const QString &refTable, long long refConId, const TMdConstraintState &more)
{
    // [DEFERRABLE [INITIALLY DEFERRED]] [RELY] ENABLE|DISABLE [NOVALIDATE|VALIDATE]: the
    // validation is written where it is not what ENABLE or DISABLE implies.
    const bool enabled = status == QLatin1String("ENABLED");
    // An enabled constraint that is validated gives ENABLE, and one that is not gives ENABLE
    // NOVALIDATE. A disabled one that is still validated gives DISABLE VALIDATE. RELY goes in
    // front, as in RELY DISABLE.
    QString state = MdState(status);
    if (more.Rely) {
        state = QStringLiteral("RELY ") + state;
    }
    if (enabled && !more.Validated) {
        state += QStringLiteral(" NOVALIDATE");
    } else if (!enabled && more.Validated) {
        state += QStringLiteral(" VALIDATE");
    }
    // The text carries its own leading space, so a constraint that is not deferrable leaves no
    // gap. InitiallyDeferred counts only together with Deferrable.
    const QString defer = !more.Deferrable ? QString()
                          : more.InitiallyDeferred ? QStringLiteral(" DEFERRABLE INITIALLY DEFERRED")
                                                   : QStringLiteral(" DEFERRABLE");
    const QStringList columns = ConstraintColumns(db, conId);
    if (type == QLatin1String("C")) {
        // All values go into a single arg call, which replaces the markers in one pass. Chained
        // calls would also replace a text such as %2 that happens to stand inside the condition.
        return QStringLiteral("CHECK (%1)%2 %3").arg(condition, defer, state);
    }
    if (type == QLatin1String("P") || type == QLatin1String("U")) {
        // MdTable searches for the exact text "\n  USING INDEX " to take it out for
        // index-organized tables, so a change to the spacing here has to be made there too.
        return QStringLiteral("%1 (%2)%3\n  USING INDEX %4")
            .arg(type == QLatin1String("P") ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE"), MdQuoteList(columns), defer,
                 state);
    }
    // Any type other than C, P and U ends up here and is written as a foreign key. Callers
    // therefore have to filter the types first, as a view's O and V constraints have no referenced
    // table.
    QString item = QStringLiteral("FOREIGN KEY (%1)\n\t  REFERENCES %2 (%3)")
                       .arg(MdQuoteList(columns), MdName(refOwner, refTable), MdQuoteList(ConstraintColumns(db, refConId)));
    // Only these two rules have a clause in the DDL. Any other rule, such as NO ACTION, is the
    // default and is left unwritten.
    if (deleteRule == QLatin1String("CASCADE") || deleteRule == QLatin1String("SET NULL")) {
        item += QStringLiteral(" ON DELETE ") + deleteRule;
    }
    return item + defer + QLatin1Char(' ') + state;
}

// Reads columns 13 to 16 of kMdConstraintSelect from the row the statement stands on, so it needs
// a successful Step first, and a change to the order of that select list must be matched here.
TMdConstraintState MdStateOf(TSqlStmt &cons)
{
    TMdConstraintState more;
    more.Deferrable = cons.Text(13) == QLatin1String("DEFERRABLE");
    more.InitiallyDeferred = cons.Text(14) == QLatin1String("DEFERRED");
    more.Validated = cons.Text(15) != QLatin1String("NOT VALIDATED");
    more.Rely = cons.Text(16) == QLatin1String("RELY");
    return more;
}

// The partitioning of a table: PARTITION BY .. [INTERVAL (..)] [SUBPARTITION BY ..] and each
// partition with its bound, tablespace and subpartitions; the partitions the server added for an
// interval are not written. Empty for a table that is not partitioned.
QString MdPartitioning(sqlite3 *db, long long objectId)
{
    // The key columns are kept as JSON arrays. The coalesce hands json_each an empty array instead
    // of null for a table that has no subpartition key.
    TSqlStmt po(db, QStringLiteral("SELECT partitioning_type, subpartitioning_type, part_key, coalesce(subpart_key, '[]'), interval "
                                   "FROM brv_part_objects WHERE obj_id = ?"));
    po.Bind(1, objectId);
    if (!po.Step()) {
        return {};
    }
    const QString type = po.Text(0);
    const QString subType = po.Text(1);
    const QString key = po.Text(2);
    const QString subKey = po.Text(3);
    const QString interval = po.Text(4);
    // The values were copied into strings above, because the columns of a SQLite row can no longer
    // be read once its statement is reset.
    po.Reset();
    // The key of json_each is the position in the array, so ordering by it keeps the columns in
    // partition key order: ["REGION","DAY"] gives "REGION", "DAY". Another order would define a
    // different partitioning.
    const auto keyList = [db](const QString &json) {
        QStringList columns;
        TSqlStmt k(db, QStringLiteral("SELECT value FROM json_each(?) ORDER BY key"));
        k.Bind(1, json);
        while (k.Step()) {
            columns << MdQuote(k.Text(0));
        }
        return columns.join(QStringLiteral(", "));
    };
    // The bound is inserted as the catalogue holds it, without quoting. A RANGE bound of 100 gives
    // VALUES LESS THAN (100), a LIST bound of 1, 2 gives VALUES (1, 2), and other kinds such as
    // HASH have no bound and add nothing.
    const auto bound = [](const QString &kind, const QString &highValue) {
        if (kind == QLatin1String("RANGE")) {
            return QStringLiteral(" VALUES LESS THAN (%1)").arg(highValue);
        }
        if (kind == QLatin1String("LIST")) {
            return QStringLiteral(" VALUES (%1)").arg(highValue);
        }
        return QString();
    };
    QString ddl = QStringLiteral("\n  PARTITION BY %1 (%2) ").arg(type, keyList(key));
    if (!interval.isEmpty() && interval != QLatin1String("AUTOMATIC")) {
        ddl += QStringLiteral("INTERVAL (%1) ").arg(interval);
    }
    // Both NONE and an empty type mean there is no second level. The flag also decides below
    // whether subpartitions are looked up at all.
    const bool composite = subType != QLatin1String("NONE") && !subType.isEmpty();
    if (composite) {
        ddl += QStringLiteral("\n  SUBPARTITION BY %1 (%2) ").arg(subType, keyList(subKey));
    }
    QStringList partitions;
    // Subpartitions share this table and are told apart by parent_id, so the null test keeps them
    // off the top level. Ordering by position matters for ranges, whose bounds must rise from one
    // partition to the next.
    TSqlStmt p(db, QStringLiteral("SELECT part_id, partition_name, high_value, tablespace_name FROM brv_partitions "
                                  "WHERE obj_id = ? AND parent_id IS NULL AND is_interval = 'NO' ORDER BY position"));
    p.Bind(1, objectId);
    while (p.Step()) {
        QString partition = QStringLiteral("PARTITION %1%2").arg(MdQuote(p.Text(1)), bound(type, p.Text(2)));
        if (!p.IsNull(3)) {
            partition += QStringLiteral(" TABLESPACE %1").arg(MdQuote(p.Text(3)));
        }
        // The subpartitions use the bound form of the subpartitioning type, not of the table's
        // type. In a range-list table the partition reads VALUES LESS THAN (..) and its
        // subpartitions read VALUES (..).
        if (composite) {
            QStringList subs;
            TSqlStmt sp(db, QStringLiteral("SELECT partition_name, high_value, tablespace_name FROM brv_partitions "
                                           "WHERE parent_id = ? ORDER BY position"));
            sp.Bind(1, p.Int(0));
            while (sp.Step()) {
                QString sub = QStringLiteral("SUBPARTITION %1%2").arg(MdQuote(sp.Text(0)), bound(subType, sp.Text(1)));
                if (!sp.IsNull(2)) {
                    sub += QStringLiteral(" TABLESPACE %1").arg(MdQuote(sp.Text(2)));
                }
                subs << sub;
            }
            // The parentheses are written only around at least one subpartition, since an empty
            // pair would not be valid DDL. The list of partitions below follows the same rule.
            if (!subs.isEmpty()) {
                partition += QStringLiteral(" \n ( ") + subs.join(QStringLiteral(", \n  ")) + QStringLiteral(")");
            }
        }
        partitions << partition;
    }
    if (!partitions.isEmpty()) {
        ddl += QStringLiteral("\n (") + partitions.join(QStringLiteral(", \n ")) + QStringLiteral(") ");
    }
    return ddl;
}

// NESTED TABLE .. STORE AS .. of each nested-table column.
QString MdNestedTables(sqlite3 *db, long long objectId)
{
    QString ddl;
    TSqlStmt n(db, QStringLiteral("SELECT column_name, storage_table, return_type FROM brv_nested_tables WHERE obj_id = ? "
                                  "ORDER BY column_name"));
    n.Bind(1, objectId);
    while (n.Step()) {
        // COLUMN_VALUE is Oracle's keyword for a collection element that has no column name of its
        // own, so it goes out bare. In quotes it would be taken for an ordinary column name.
        const QString column = n.Text(0) == QLatin1String("SYS_NC_ROWINFO$") ? QStringLiteral("COLUMN_VALUE") : MdQuote(n.Text(0));
        ddl += QStringLiteral("\n NESTED TABLE %1 STORE AS %2").arg(column, MdQuote(n.Text(1)));
        if (n.Text(2) == QLatin1String("LOCATOR")) {
            ddl += QStringLiteral(" RETURN AS LOCATOR");
        }
    }
    return ddl;
}

// The readers address these columns by number, so the order is a contract: 0 to 5 are the
// constraint, 6 to 8 what a foreign key refers to, 9 the kind of name, 10 the NOT NULL column, 11
// and 12 the table, 13 to 16 the state. The left joins keep constraints that refer to nothing. The
// quoted names are SQLite keywords, and the closing space lets callers append their WHERE.
const char *const kMdConstraintSelect =
    "SELECT k.con_id, k.constraint_name, k.constraint_type, k.search_condition, k.delete_rule, k.status, "
    "r.owner, t.object_name, r.con_id, k.generated, k.not_null_column, o.owner, o.object_name, k.\"deferrable\", "
    "k.\"deferred\", k.validated, k.rely FROM brv_constraints k "
    "JOIN brv_objects o ON o.obj_id = k.obj_id LEFT JOIN brv_constraints r ON r.con_id = k.r_con_id "
    "LEFT JOIN brv_objects t ON t.obj_id = r.obj_id ";

// Builds one list of items, columns first and table constraints after them, then adds a single
// tail: the special clauses of MetadataTableClauses, or else those of a temporary, an
// index-organized or an ordinary table. The result still has to pass through MdFinish.
QString MdTable(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    const TMetadataTransform &tr = MdT();
    QStringList items;
    const bool temporary =
        SqlScalar(db, QStringLiteral("SELECT temporary FROM brv_objects WHERE obj_id = ?"), {objectId}).toString()
        == QLatin1String("Y");
    // an index-organized table: its threshold
    const QVariant iotThreshold =
        SqlScalar(db, QStringLiteral("SELECT coalesce(pct_threshold, 50) FROM brv_tables WHERE obj_id = ? AND iot_type = 'IOT'"),
                  {objectId});
    {
        // The NOT NULL constraint of a column is joined to it here, so that it can be written
        // inline, and an identity column brings its sequence along. Hidden columns are left out,
        // as the DDL must not declare them.
        TSqlStmt cols(db, QStringLiteral(
            "SELECT c.column_name, c.ora_type, c.data_default, c.identity_generation, k.constraint_name, "
            "k.generated, c.virtual_column, s.min_value, s.max_value, s.increment_by, s.last_number, s.cache_size, "
            "s.order_flag, s.cycle_flag, k.status, c.invisible FROM brv_columns c LEFT JOIN brv_constraints k ON k.obj_id = c.obj_id AND "
            "k.constraint_type = 'C' AND k.not_null_column = c.column_name LEFT JOIN brv_sequences s ON s.obj_id = "
            "c.identity_seq WHERE c.obj_id = ? AND c.hidden_column = 'NO' ORDER BY c.column_id"));
        cols.Bind(1, objectId);
        while (cols.Step()) {
            QString item = QStringLiteral("\t%1 %2").arg(MdQuote(cols.Text(0)), MdColumnType(cols.Text(1)));
            if (cols.Text(15) == QLatin1String("YES")) {
                item += QStringLiteral(" INVISIBLE");
            }
            // The order of the tests matters, as a virtual column keeps its expression in
            // data_default. Tested later, it would be written as a DEFAULT. Identity comes next
            // for the same reason, so any default text on such a column is not written either.
            if (cols.Text(6) == QLatin1String("YES")) {
                item += QStringLiteral(" GENERATED ALWAYS AS (%1) VIRTUAL").arg(cols.Text(2));
            } else if (!cols.IsNull(3)) {
                // The sequence's options, so that the DDL run again counts on from where this one is.
                item += QStringLiteral(" GENERATED %1 AS IDENTITY").arg(cols.Text(3));
                // These options come from the left join to the sequence. When there is no sequence
                // row the minimum is null, and the identity clause stays without options.
                if (!cols.IsNull(7)) {
                    const long long cache = cols.Int(11);
                    // START WITH takes last_number, not the original start. The limits are passed
                    // as text because Oracle's usual 28-digit maximum would not fit in a long
                    // long.
                    item += QStringLiteral(" MINVALUE %1 MAXVALUE %2 INCREMENT BY %3 START WITH %4 %5 %6  %7  NOKEEP  NOSCALE ")
                                .arg(cols.Text(7), cols.Text(8), cols.Text(9), cols.Text(10),
                                     cache > 1 ? QStringLiteral("CACHE %1").arg(cache) : QStringLiteral("NOCACHE"),
                                     cols.Text(12) == QLatin1String("Y") ? QStringLiteral("ORDER") : QStringLiteral("NOORDER"),
                                     cols.Text(13) == QLatin1String("Y") ? QStringLiteral("CYCLE") : QStringLiteral("NOCYCLE"));
                }
            } else if (!cols.IsNull(2)) {
                item += QStringLiteral(" DEFAULT ") + cols.Text(2);
            }
            // A name the system generated is left out here as well, so a plain column reads NOT
            // NULL ENABLE. The Constraints transform is not consulted, so NOT NULL is written even
            // when that is off.
            if (!cols.IsNull(4)) {
                if (cols.Text(5) == QLatin1String("USER NAME")) {
                    item += QStringLiteral(" CONSTRAINT ") + MdQuote(cols.Text(4));
                }
                item += QStringLiteral(" NOT NULL ") + MdState(cols.Text(14));
            }
            items << item;
        }
    }
    {
        // NOT NULL constraints are skipped because the column list already holds them, and a
        // second copy would declare them twice. The CASE puts checks first, then the primary key,
        // unique keys and foreign keys, with con_id settling the order within each kind.
        TSqlStmt cons(db, QString::fromLatin1(kMdConstraintSelect) + QStringLiteral(
            "WHERE k.obj_id = ? AND k.not_null_column IS NULL "
            "ORDER BY CASE k.constraint_type WHEN 'C' THEN 0 WHEN 'P' THEN 1 WHEN 'U' THEN 2 ELSE 3 END, k.con_id"));
        cons.Bind(1, objectId);
        while (cons.Step()) {
            const QString type = cons.Text(2);
            // MdConstraintBody would write any other type as a foreign key, so those types have to
            // be stopped here.
            if (type != QLatin1String("C") && type != QLatin1String("P") && type != QLatin1String("U") &&
                type != QLatin1String("R")) {
                continue;
            }
            // The two transforms are independent: RefConstraints governs the foreign keys alone
            // and Constraints the other three types. With Constraints off and RefConstraints on,
            // only the foreign keys remain.
            if ((type == QLatin1String("R") && !tr.RefConstraints) || (type != QLatin1String("R") && !tr.Constraints)) {
                continue;
            }
            // A name the system generated is not written: a new table gets a new one.
            const QString lead = cons.Text(9) == QLatin1String("GENERATED NAME")
                                     ? QStringLiteral("\t ")
                                     : QStringLiteral("\t CONSTRAINT %1 ").arg(MdQuote(cons.Text(1)));
            // Columns 6 to 8 are null for all but foreign keys, which is harmless, because
            // MdConstraintBody reads those arguments only on its foreign key path.
            QString body = MdConstraintBody(db, cons.Int(0), type, cons.Text(3), cons.Text(4), cons.Text(5), cons.Text(6),
                                            cons.Text(7), cons.Int(8), MdStateOf(cons));
            if (iotThreshold.isValid() && type == QLatin1String("P")) {
                // Removes the index clause that MdConstraintBody wrote and keeps the state behind
                // it: the text PRIMARY KEY ("ID"), USING INDEX, ENABLE becomes PRIMARY KEY ("ID")
                // ENABLE.
                body.replace(QStringLiteral("\n  USING INDEX "), QStringLiteral(" ")); // the key is the table
            }
            items << lead + body;
        }
    }
    // The items are passed in the same arg call as the name, so a percent marker inside a default
    // or a check condition is left alone.
    QString ddl = QStringLiteral("\n  CREATE %1TABLE %2 \n   (%3\n   ) ")
                      .arg(temporary ? QStringLiteral("GLOBAL TEMPORARY ") : QString(), MdName(owner, name),
                           items.join(QStringLiteral(", \n")));
    // Fetched before the branches because each of them ends with it, whatever kind of table it
    // writes.
    const QString parallel = MdParallelClause(db, objectId);
    // When this returns text it stands in for the whole tail below, so neither the segment
    // attributes nor the partitioning written here are added to it.
    if (const QString clauses = MetadataTableClauses(db, objectId, owner, tr); !clauses.isEmpty()) {
        return ddl + clauses + parallel;
    }
    if (temporary) {
        const QString duration = SqlScalar(db, QStringLiteral("SELECT duration FROM brv_tables WHERE obj_id = ?"),
                                           {objectId}).toString();
        // Only SYS$SESSION keeps the rows over a commit. Any other duration, a missing one
        // included, gives DELETE ROWS, which is also Oracle's default for a temporary table.
        ddl += duration == QLatin1String("SYS$SESSION") ? QStringLiteral("ON COMMIT PRESERVE ROWS ")
                                                         : QStringLiteral("ON COMMIT DELETE ROWS ");
        ddl += parallel;
    } else if (iotThreshold.isValid()) {
        ddl += QStringLiteral("ORGANIZATION INDEX ");
        if (tr.SegmentAttributes) {
            // These attributes are fixed text and not read from the catalogue. Only the storage
            // and tablespace clauses added after them depend on the table.
            ddl += QStringLiteral("NOCOMPRESS PCTFREE 10 INITRANS 2 MAXTRANS 255 LOGGING");
            ddl += MdSegmentClauses(db, objectId, QStringLiteral("\n"));
        }
        // Written outside the test on SegmentAttributes, so the threshold and the partitioning
        // remain in the DDL when the physical attributes are switched off.
        ddl += QStringLiteral("\n PCTTHRESHOLD %1").arg(iotThreshold.toLongLong());
        ddl += MdPartitioning(db, objectId) + parallel;
    } else if (tr.SegmentAttributes) {
        ddl += QStringLiteral("SEGMENT CREATION IMMEDIATE \n  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n"
                              " NOCOMPRESS LOGGING");
        ddl += MdSegmentClauses(db, objectId, QStringLiteral("\n"));
        ddl += MdNestedTables(db, objectId) + MdPartitioning(db, objectId);
        ddl += parallel;
        // With both transforms off MdSegmentClauses returns nothing, not even its leading line
        // break, so the line is closed here instead.
        if (!tr.Storage && !tr.Tablespace) {
            ddl += QLatin1Char('\n');
        }
    } else {
        // Nested table storage and partitioning are part of what the table is, so they are written
        // even without the segment attributes.
        ddl += MdNestedTables(db, objectId) + MdPartitioning(db, objectId);
        ddl += parallel;
    }
    return ddl;
}

QString MdIndex(sqlite3 *db, const QString &owner, const QString &name)
{
    // An index may have no object of its own. Column 4 then falls back to the table's id, whose
    // storage is shown for the index, while column 5 becomes 0 and switches off the lookups that
    // need the index's own id.
    TSqlStmt idx(db, QStringLiteral("SELECT table_owner, table_name, uniqueness, index_type, coalesce(obj_id, table_obj_id), "
                                    "coalesce(obj_id, 0), compress_prefix, status FROM brv_dict_indexes WHERE owner = ? AND index_name = ?"));
    idx.Bind(1, owner).Bind(2, name);
    if (!idx.Step()) {
        MdNotFound(QStringLiteral("INDEX"), name, owner);
    }
    const QString tableOwner = idx.Text(0);
    const QString table = idx.Text(1);
    const QString uniqueness = idx.Text(2);
    const long long segment = idx.Int(4);
    const bool clusterIndex = idx.Text(3) == QLatin1String("CLUSTER");
    // The type may begin with BITMAP or carry it as a later word, as in FUNCTION-BASED BITMAP. The
    // space in the second test makes sure that a whole word begins there.
    const bool bitmap = idx.Text(3).startsWith(QLatin1String("BITMAP")) || idx.Text(3).contains(QLatin1String(" BITMAP"));
    const long long ownSegment = idx.Int(5);  // 0 for an index the table's own segment stands for
    // A reverse key index is marked by a suffix on its type, as in NORMAL/REV.
    const bool reverse = idx.Text(3).endsWith(QLatin1String("/REV"));
    // Null means the index is not compressed and leaves the text empty, which the tests below rely
    // on. A prefix of 2 gives COMPRESS 2.
    const QString compress = idx.IsNull(6) ? QString() : QStringLiteral("COMPRESS %1").arg(idx.Int(6));
    const bool unusable = idx.Text(7) == QLatin1String("UNUSABLE");
    idx.Reset();
    // Leaves before the columns are read, because the key of a cluster index is that of the
    // cluster and the syntax has no place for a column list.
    if (clusterIndex) {
        // an index of a cluster's key: ON CLUSTER, with no column list
        QString ddl = QStringLiteral("\n  CREATE INDEX %1 ON CLUSTER %2 ").arg(MdName(owner, name), MdName(tableOwner, table));
        if (MdT().SegmentAttributes) {
            ddl += QStringLiteral("\n  PCTFREE 10 INITRANS 2 MAXTRANS 255 ");
            ddl += MdSegmentClauses(db, segment, QStringLiteral("\n"));
        }
        return ddl + MdParallelClause(db, ownSegment);
    }
    QStringList columns;
    TSqlStmt cols(db, QStringLiteral("SELECT column_name, column_expression, descend FROM brv_dict_ind_columns "
                                     "WHERE index_owner = ? AND index_name = ? ORDER BY column_position"));
    cols.Bind(1, owner).Bind(2, name);
    while (cols.Step()) {
        // A key made from an expression is inserted as it is kept, since quoting would turn it
        // into a column name. Only plain columns are quoted.
        QString column = cols.IsNull(1) ? MdQuote(cols.Text(0)) : cols.Text(1);
        if (cols.Text(2) == QLatin1String("DESC")) {
            column += QStringLiteral(" DESC");
        }
        columns << column;
    }
    // UNIQUE is tested first and BITMAP second, as the syntax takes at most one of them. The
    // bitmap flag from the index type serves where the uniqueness column does not say BITMAP
    // itself.
    QString ddl = QStringLiteral("\n  CREATE %1INDEX %2 ON %3 (%4) ")
                      .arg(uniqueness == QLatin1String("UNIQUE") ? QStringLiteral("UNIQUE ")
                           : uniqueness == QLatin1String("BITMAP") || bitmap ? QStringLiteral("BITMAP ")
                                                                             : QString(),
                           MdName(owner, name), MdName(tableOwner, table), columns.join(QStringLiteral(", ")));
    if (reverse) {
        ddl += QStringLiteral("REVERSE ");
    }
    // a domain index: its index type and parameters, no segment of its own
    TSqlStmt domain(db, QStringLiteral("SELECT d.ityp_owner, d.ityp_name, d.parameters FROM brv_domain_indexes d JOIN brv_objects o "
                                       "ON o.obj_id = d.obj_id WHERE o.owner = ? AND o.object_name = ? AND o.object_type = 'INDEX'"));
    domain.Bind(1, owner).Bind(2, name);
    // A row here marks a domain index, and the early return keeps the physical attributes,
    // compression and partition clauses out of its DDL.
    if (domain.Step()) {
        ddl += QStringLiteral("\n   INDEXTYPE IS %1").arg(MdName(domain.Text(0), domain.Text(1)));
        if (!domain.IsNull(2)) {
            // The parameters go into a string literal, so each single quote in them is doubled.
            // Otherwise the first one would end the literal early.
            ddl += QStringLiteral(" PARAMETERS ('%1')").arg(QString(domain.Text(2)).replace(QLatin1Char('\''), QStringLiteral("''")));
        }
        return ddl;
    }
    if (MdT().SegmentAttributes) {
        ddl += QStringLiteral("\n  PCTFREE 10 INITRANS 2 MAXTRANS 255 ");
        // Compression is a property of the key and is written with or without the segment
        // attributes. With them it has to stand here, between MAXTRANS and the storage clause.
        if (!compress.isEmpty()) {
            ddl += compress + QLatin1Char(' ');
        }
        ddl += MdSegmentClauses(db, segment, QStringLiteral("\n"));
    } else if (!compress.isEmpty()) {
        ddl += compress + QLatin1Char(' ');
    }
    // LOCAL (its partitions are the table's), or GLOBAL PARTITION BY with its own partitions
    const QString locality = ownSegment == 0 ? QString()
        : SqlScalar(db, QStringLiteral("SELECT locality FROM brv_part_objects WHERE obj_id = ?"), {ownSegment}).toString();
    if (locality == QLatin1String("LOCAL")) {
        // No partitions are listed for a local index, while a global one has a partitioning of its
        // own, written by MdPartitioning from the index's id instead of the table's.
        ddl += QStringLiteral(" LOCAL");
    } else if (locality == QLatin1String("GLOBAL")) {
        ddl += QStringLiteral(" GLOBAL") + MdPartitioning(db, ownSegment);
    }
    ddl += MdParallelClause(db, ownSegment);
    if (unusable) {
        // The text so far ends in a space after some clauses and not after others, TABLESPACE
        // against LOCAL for example. The test adds one only where it is missing, and the line for
        // INVISIBLE does the same.
        ddl += ddl.endsWith(QLatin1Char(' ')) ? QStringLiteral("UNUSABLE") : QStringLiteral(" UNUSABLE");
    }
    if (SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_invisible_indexes WHERE obj_id = ?"), {segment}).isValid()) {
        ddl += ddl.endsWith(QLatin1Char(' ')) ? QStringLiteral("INVISIBLE") : QStringLiteral(" INVISIBLE");
    }
    return ddl;
}

QString MdView(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    TSqlStmt view(db, QStringLiteral("SELECT text, read_only FROM brv_views WHERE obj_id = ?"));
    view.Bind(1, objectId);
    if (!view.Step()) {
        MdNotFound(QStringLiteral("VIEW"), name, owner);
    }
    QString text = view.Text(0);
    const bool readOnly = view.Text(1) == QLatin1String("Y");
    view.Reset();
    QStringList columns;
    // The names are listed explicitly because the query may give its columns other names, or none
    // at all for an expression.
    TSqlStmt cols(db, QStringLiteral("SELECT column_name FROM brv_columns WHERE obj_id = ? ORDER BY column_id"));
    cols.Bind(1, objectId);
    while (cols.Step()) {
        columns << cols.Text(0);
    }
    QString ddl = QStringLiteral("\n  CREATE OR REPLACE FORCE EDITIONABLE VIEW %1 ").arg(MdName(owner, name));
    if (!columns.isEmpty()) {
        ddl += QStringLiteral("(%1) ").arg(MdQuoteList(columns));
    }
    // The query is appended instead of being passed through arg, so a pattern such as LIKE '%1' in
    // it is not taken for a marker.
    ddl += QStringLiteral("AS \n  ") + text;
    // WITH READ ONLY and WITH CHECK OPTION, each with its name where the user gave one
    TSqlStmt cons(db, QStringLiteral("SELECT constraint_type, constraint_name, generated FROM brv_constraints "
                                     "WHERE obj_id = ? AND constraint_type IN ('O', 'V') ORDER BY con_id"));
    cons.Bind(1, objectId);
    // Read-only state is kept in two places, as a constraint of type O and as a flag on the view.
    // This remembers whether the constraint has written the clause, so that the flag does not
    // write it a second time.
    bool readOnlyWritten = false;
    while (cons.Step()) {
        const bool option = cons.Text(0) == QLatin1String("V");
        readOnlyWritten = readOnlyWritten || !option;
        ddl += option ? QStringLiteral(" WITH CHECK OPTION") : QStringLiteral(" WITH READ ONLY");
        if (cons.Text(2) == QLatin1String("USER NAME")) {
            ddl += QStringLiteral(" CONSTRAINT ") + MdQuote(cons.Text(1));
        }
    }
    // Covers a view that is flagged read-only but has no constraint row, which would otherwise
    // lose the clause.
    if (readOnly && !readOnlyWritten) {
        ddl += QStringLiteral(" WITH READ ONLY");
    }
    return ddl;
}

QString MdSequence(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    TSqlStmt seq(db, QStringLiteral("SELECT min_value, max_value, increment_by, cycle_flag, order_flag, cache_size, "
                                    "last_number FROM brv_sequences WHERE obj_id = ?"));
    seq.Bind(1, objectId);
    if (!seq.Step()) {
        MdNotFound(QStringLiteral("SEQUENCE"), name, owner);
    }
    const long long cache = seq.Int(5);
    // START WITH is last_number, so a sequence created from this DDL goes on from there and does
    // not begin again at its first value. The limits stay text, as a 28-digit maximum would
    // overflow a long long. A cache size of 0 or 1 becomes NOCACHE, because Oracle accepts no
    // CACHE below 2.
    return QStringLiteral("\n   CREATE SEQUENCE  %1  MINVALUE %2 MAXVALUE %3 INCREMENT BY %4 START WITH %5 %6 %7 "
                          " %8  NOKEEP  NOSCALE  GLOBAL")
        .arg(MdName(owner, name), seq.Text(0), seq.Text(1), seq.Text(2), seq.Text(6),
             cache > 1 ? QStringLiteral("CACHE %1").arg(cache) : QStringLiteral("NOCACHE"),
             seq.Text(4) == QLatin1String("Y") ? QStringLiteral("ORDER") : QStringLiteral("NOORDER"),
             seq.Text(3) == QLatin1String("Y") ? QStringLiteral("CYCLE") : QStringLiteral("NOCYCLE"));
}

QString MdSynonym(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    TSqlStmt syn(db, QStringLiteral("SELECT table_owner, table_name, db_link FROM brv_synonyms WHERE obj_id = ?"));
    syn.Bind(1, objectId);
    if (!syn.Step()) {
        MdNotFound(QStringLiteral("SYNONYM"), name, owner);
    }
    // Without a stored owner the target is written as a bare name and no owner is made up for it.
    // That leaves the name to be resolved where the synonym is used, or in the remote database
    // when a link follows.
    QString target = syn.IsNull(0) ? MdQuote(syn.Text(1)) : MdName(syn.Text(0), syn.Text(1));
    if (!syn.IsNull(2)) {
        target += QLatin1Char('@') + syn.Text(2);
    }
    // A public synonym belongs to no schema, so its name is written without PUBLIC as an owner,
    // and whatever EMIT_SCHEMA says.
    if (owner == QLatin1String("PUBLIC")) {
        return QStringLiteral("\n  CREATE OR REPLACE PUBLIC SYNONYM %1 FOR %2").arg(MdQuote(name), target);
    }
    return QStringLiteral("\n  CREATE OR REPLACE EDITIONABLE SYNONYM %1 FOR %2").arg(MdName(owner, name), target);
}

// A type of an operator's signature: built-in names bare, user-defined ones as "OWNER"."NAME".
QString MdOperatorType(const QString &text)
{
    // A dot tells a user-defined type from a built-in one: HR.SHAPE_T becomes "HR"."SHAPE_T",
    // while VARCHAR2 stays as it is, since in quotes it would no longer name the built-in type.
    const int dot = int(text.indexOf(QLatin1Char('.')));
    return dot < 0 ? text : MdName(text.left(dot), text.mid(dot + 1));
}

QString MdOperatorSignature(sqlite3 *db, long long objectId, long long binding)
{
    // The order of the arguments is part of the signature, hence the sort by position. A binding
    // without any arguments gives an empty pair of parentheses.
    TSqlStmt args(db, QStringLiteral("SELECT argument_type FROM brv_oparguments WHERE obj_id = ? AND binding_no = ? ORDER BY position"));
    args.Bind(1, objectId).Bind(2, binding);
    QStringList types;
    while (args.Step()) {
        types << MdOperatorType(args.Text(0));
    }
    return QLatin1Char('(') + types.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// CREATE OR REPLACE OPERATOR with every binding, one per line.
QString MdOperator(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    TSqlStmt bindings(db, QStringLiteral("SELECT binding_no, function_name, return_schema, return_type, impl_schema, impl_type, "
                                         "property FROM brv_opbindings WHERE obj_id = ? ORDER BY binding_no"));
    bindings.Bind(1, objectId);
    QStringList parts;
    while (bindings.Step()) {
        const long long number = bindings.Int(0);
        // A null return schema means a built-in type, which must stay bare. Only a type that has a
        // schema is qualified and quoted.
        QString line = QStringLiteral("  ") + MdOperatorSignature(db, objectId, number) + QStringLiteral(" RETURN ") +
                       (bindings.IsNull(2) ? bindings.Text(3) : MdName(bindings.Text(2), bindings.Text(3)));
        const QString property = bindings.Text(6);
        if (property == QLatin1String("ANCILLARY TO")) {
            // An ancillary binding names the primary bindings it serves, each with its signature.
            // The left join keeps a primary operator that is no longer in the catalogue, and it is
            // then written with empty parentheses because its arguments cannot be looked up.
            TSqlStmt prim(db, QStringLiteral("SELECT a.primop_owner, a.primop_name, a.primop_bind_no, o.obj_id FROM brv_opancillary a "
                                             "LEFT JOIN brv_objects o ON o.owner = a.primop_owner AND o.object_name = a.primop_name "
                                             "AND o.object_type = 'OPERATOR' WHERE a.obj_id = ? AND a.binding_no = ? "
                                             "ORDER BY a.primop_owner, a.primop_name, a.primop_bind_no"));
            prim.Bind(1, objectId).Bind(2, number);
            QStringList primaries;
            while (prim.Step()) {
                primaries << MdName(prim.Text(0), prim.Text(1)) +
                                 (prim.IsNull(3) ? QStringLiteral("()") : MdOperatorSignature(db, prim.Int(3), prim.Int(2)));
            }
            line += QStringLiteral(" ANCILLARY TO ") + primaries.join(QStringLiteral(", "));
        } else {
            if (!bindings.IsNull(5)) {
                line += QStringLiteral(" WITH INDEX CONTEXT, SCAN CONTEXT ") + MdName(bindings.Text(4), bindings.Text(5));
            }
            // One property text can carry both features, so the first is looked for at its start
            // and the second at its end, and a binding may get both clauses.
            if (property.startsWith(QLatin1String("COMPUTE ANCILLARY DATA"))) {
                line += QStringLiteral(" COMPUTE ANCILLARY DATA");
            }
            if (property.endsWith(QLatin1String("COLUMN CONTEXT"))) {
                line += QStringLiteral(" WITH COLUMN CONTEXT");
            }
        }
        // The name may have several parts, so each is quoted by itself: PKG.FN becomes "PKG"."FN".
        // Quoted as a whole it would be a single identifier with a dot in it.
        QStringList function;
        for (const QString &part : bindings.Text(1).split(QLatin1Char('.'))) {
            function << MdQuote(part);
        }
        line += QStringLiteral("\n  USING ") + function.join(QLatin1Char('.'));
        parts << line;
    }
    return QStringLiteral("\n  CREATE OR REPLACE OPERATOR %1 BINDING\n").arg(MdName(owner, name)) +
           parts.join(QStringLiteral(",\n"));
}

// CREATE DATABASE LINK: the password never leaves the catalogue, which keeps only its hash;
// the DDL shows Oracle's placeholder in its place.
QString MdDbLink(sqlite3 *db, const QString &owner, const QString &name)
{
    TSqlStmt link(db, QStringLiteral("SELECT username, password_hash, host, auth_username, shared, current_user_link FROM "
                                     "brv_db_links WHERE owner = ? AND db_link = ?"));
    link.Bind(1, owner).Bind(2, name);
    if (!link.Step()) {
        MdNotFound(QStringLiteral("DB_LINK"), name, owner);
    }
    // The link name stands without an owner, since Oracle does not accept a schema there. A public
    // link is marked by the keyword PUBLIC instead.
    QString ddl = QStringLiteral("\n  CREATE %1%2DATABASE LINK %3")
                      .arg(link.Text(4) == QLatin1String("YES") ? QStringLiteral("SHARED ") : QString(),
                           owner == QLatin1String("PUBLIC") ? QStringLiteral("PUBLIC ") : QString(), MdQuote(name));
    // CURRENT_USER is tested first and excludes a stored user name, because a link has just one
    // CONNECT TO clause.
    if (link.Text(5) == QLatin1String("YES")) {
        ddl += QStringLiteral("\n   CONNECT TO CURRENT_USER");
    } else if (!link.IsNull(0)) {
        ddl += QStringLiteral("\n   CONNECT TO %1 IDENTIFIED BY VALUES ':1'").arg(MdQuote(link.Text(0)));
    }
    if (!link.IsNull(3)) {
        ddl += QStringLiteral("\n   AUTHENTICATED BY %1 IDENTIFIED BY VALUES ':1'").arg(MdQuote(link.Text(3)));
    }
    if (!link.IsNull(2)) {
        ddl += QStringLiteral("\n   USING ") + (QLatin1Char('\'') + link.Text(2).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
    }
    return ddl;
}

// ALTER TABLE .. ADD CONSTRAINT (MODIFY for a NOT NULL constraint), one constraint by its id.
QString MdConstraint(sqlite3 *db, TSqlStmt &cons)
{
    // Works on the row the statement already stands on and does not step it, so callers can use it
    // both for a single constraint and inside a loop. The rows must come from kMdConstraintSelect.
    const QString type = cons.Text(2);
    const QString table = MdName(cons.Text(11), cons.Text(12));
    // A NOT NULL constraint has no ADD CONSTRAINT form and can only be set by modifying its
    // column, so it leaves before MdConstraintBody is called.
    if (!cons.IsNull(10)) {
        return QStringLiteral("\n  ALTER TABLE %1 MODIFY (%2 CONSTRAINT %3 NOT NULL %4)")
            .arg(table, MdQuote(cons.Text(10)), MdQuote(cons.Text(1)), MdState(cons.Text(5)));
    }
    return QStringLiteral("\n  ALTER TABLE %1 ADD CONSTRAINT %2 %3")
        .arg(table, MdQuote(cons.Text(1)),
             MdConstraintBody(db, cons.Int(0), type, cons.Text(3), cons.Text(4), cons.Text(5), cons.Text(6), cons.Text(7),
                              cons.Int(8), MdStateOf(cons)));
}

// Stored code: the source as kept, behind CREATE OR REPLACE and the qualified name.
QString MdSource(sqlite3 *db, long long objectId, const QString &owner, const QString &name, const QString &type)
{
    // The rows are joined with nothing between them, so a line break has to be part of the stored
    // text. The order by line is what puts the unit back together.
    TSqlStmt src(db, QStringLiteral("SELECT text FROM brv_source WHERE obj_id = ? ORDER BY line"));
    src.Bind(1, objectId);
    QString text;
    while (src.Step()) {
        text += src.Text(0);
    }
    // The source starts with the kind of unit and its name as written: the name is replaced by
    // the qualified one, what follows is kept as it is.
    const TLexResult lex = LexSql(text.left(4000));
    const std::vector<TToken> &t = lex.Tokens;
    size_t i = 0;
    // Steps over the words before the name. For "procedure hr.raise_pay(p number) is" this passes
    // one word and leaves i at hr.
    while (i < t.size() && t[i].Kind == TTokenKind::tkIdentifier &&
           (t[i].IsWord("OR") || t[i].IsWord("REPLACE") || t[i].IsWord("EDITIONABLE") || t[i].IsWord("NONEDITIONABLE") ||
            t[i].IsWord("PROCEDURE") || t[i].IsWord("FUNCTION") || t[i].IsWord("PACKAGE") || t[i].IsWord("TYPE") ||
            t[i].IsWord("BODY") || t[i].IsWord("TRIGGER"))) {
        ++i;
    }
    // Stays 0 when no name follows the keywords, and then the whole source is kept as the tail.
    int rest = 0;
    if (i < t.size() && t[i].IsIdent()) {
        rest = t[i].End();
        // Takes in an owner written in the source, so that it does not remain behind the new name.
        // In hr.raise_pay(p number) the end moves from after hr to after raise_pay, and the tail
        // starts at the parenthesis.
        if (i + 2 < t.size() && t[i + 1].IsOp(".") && t[i + 2].IsIdent()) {
            rest = t[i + 2].End();
        }
    }
    QString tail = text.mid(rest);
    // Trailing blanks and line breaks are cut so that the "/" follows directly on the last line of
    // the code, however the source ended.
    while (tail.endsWith(QLatin1Char('\n')) || tail.endsWith(QLatin1Char(' '))) {
        tail.chop(1);
    }
    // Keeps the new name apart from what follows: the tail "(p number) is" gets a space in front,
    // while one that already begins with a space or a line break is left alone.
    if (!tail.isEmpty() && !tail.at(0).isSpace()) {
        tail.prepend(QLatin1Char(' '));
    }
    // One arg call for all three values, so a marker such as %1 inside the stored code survives.
    // The tail is put in exactly as it was written.
    QString ddl = QStringLiteral("\n  CREATE OR REPLACE EDITIONABLE %1 %2%3").arg(type, MdName(owner, name), tail);
    if (MdT().SqlTerminator) {
        ddl += QStringLiteral("\n/\n");
    }
    if (type == QLatin1String("TRIGGER")) {
        const QString status =
            SqlScalar(db, QStringLiteral("SELECT status FROM brv_triggers WHERE obj_id = ?"), {objectId}).toString();
        // the unit ends at its "/"; the ALTER after it is a statement of its own
        ddl += QStringLiteral("%1\nALTER TRIGGER %2 %3")
                   .arg(MdT().SqlTerminator ? QString() : QStringLiteral("\n/"), MdName(owner, name), MdState(status));
        if (MdT().SqlTerminator) {
            ddl += QLatin1Char(';');
        }
    }
    return ddl;
}

QString MdLiteral(const QString &text);

QString MdUser(sqlite3 *db, const QString &name)
{
    TSqlStmt u(db, QStringLiteral("SELECT password, default_tablespace, temporary_tablespace, account_status FROM brv_users WHERE name = ?"));
    u.Bind(1, name);
    if (!u.Step()) {
        MdNotFound(QStringLiteral("USER"), name, name);
    }
    QString ddl = QStringLiteral("\n   CREATE USER %1").arg(MdQuote(name));
    TSqlStmt auth(db, QStringLiteral("SELECT authentication_type, external_name FROM brv_user_auth WHERE name = ?"));
    auth.Bind(1, name);
    // A user without a row here counts as a password user. EXTERNAL and GLOBAL can only come from
    // a row, so the read of the external name below always has one to stand on.
    const QString authType = auth.Step() ? auth.Text(0) : QStringLiteral("PASSWORD");
    if (authType == QLatin1String("EXTERNAL") || authType == QLatin1String("GLOBAL")) {
        ddl += authType == QLatin1String("EXTERNAL") ? QStringLiteral(" IDENTIFIED EXTERNALLY") : QStringLiteral(" IDENTIFIED GLOBALLY");
        if (!auth.IsNull(1)) {
            ddl += QStringLiteral(" AS ") + MdLiteral(auth.Text(1));
        }
    } else if (!u.IsNull(0)) {
        // BY VALUES passes the stored value on as it is, where a plain IDENTIFIED BY would take it
        // for a new password. A user with no stored value gets no clause.
        ddl += QStringLiteral(" IDENTIFIED BY VALUES '%1'").arg(u.Text(0));
    }
    ddl += QStringLiteral("\n      DEFAULT TABLESPACE %1\n      TEMPORARY TABLESPACE %2").arg(MdQuote(u.Text(1)), MdQuote(u.Text(2)));
    ddl += MdUserSecurity(db, name);
    // A search and not a comparison, because the status can be combined, as in EXPIRED & LOCKED or
    // LOCKED(TIMED).
    if (u.Text(3).contains(QLatin1String("LOCKED"))) {
        ddl += QStringLiteral("\n      ACCOUNT LOCK");
    }
    return ddl;
}

QString MdRole(sqlite3 *db, const QString &name)
{
    if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_roles WHERE name = ?"), {name}).isValid()) {
        MdNotFound(QStringLiteral("ROLE"), name, QString());
    }
    return QStringLiteral("\n   CREATE ROLE %1").arg(MdQuote(name)) + MdRoleIdentification(db, name);
}

// Doubles single quotes, so O'Neil becomes 'O''Neil' and the text cannot end its literal early.
// Works on a copy, as replace changes the string in place.
QString MdLiteral(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The comments of a table or view and its columns.
QStringList MdComments(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    QStringList out;
    // The comment on the object itself has an empty column name. The first sort term is 0 for it
    // and 1 for the rest, so it leads, and the columns follow in table order.
    TSqlStmt c(db, QStringLiteral("SELECT m.column_name, m.comments FROM brv_comments m LEFT JOIN brv_columns c ON "
                                  "c.obj_id = m.obj_id AND c.column_name = m.column_name WHERE m.obj_id = ? AND "
                                  "m.comments IS NOT NULL ORDER BY m.column_name <> '', c.column_id"));
    c.Bind(1, objectId);
    while (c.Step()) {
        if (c.Text(0).isEmpty()) {
            // Views go through this too, as Oracle has no COMMENT ON VIEW and uses the TABLE form
            // for both.
            out << QStringLiteral("\n   COMMENT ON TABLE %1  IS %2\n").arg(MdName(owner, name), MdLiteral(c.Text(1)));
        } else {
            out << QStringLiteral("\n   COMMENT ON COLUMN %1.%2 IS %3\n").arg(MdName(owner, name), MdQuote(c.Text(0)), MdLiteral(c.Text(1)));
        }
    }
    return out;
}

// Object grants on an object (all grantees), or made to a grantee (all objects).
QStringList MdObjectGrants(sqlite3 *db, const QString &where, const QVariantList &binds)
{
    QStringList out;
    // The condition is put into the SQL as text, so it must come from the code and never from user
    // input. The values belong in binds, in the order of their question marks.
    TSqlStmt g(db, QStringLiteral("SELECT p.privilege, o.owner, o.object_name, p.grantee, p.grantable, p.column_name, o.object_type "
                                  "FROM brv_tab_privs p JOIN brv_objects o ON o.obj_id = p.obj_id WHERE %1 "
                                  "ORDER BY o.owner, o.object_name, p.grantee, p.column_name, p.privilege").arg(where));
    g.BindAll(binds);
    while (g.Step()) {
        // A grant on one column names it after the privilege, as in UPDATE ("SAL"). Null means the
        // grant covers the whole object.
        const QString privilege = g.IsNull(5) ? g.Text(0) : QStringLiteral("%1 (%2)").arg(g.Text(0), MdQuote(g.Text(5)));
        // a directory is named as such and without its owner (SYS), as GRANT takes it
        const QString object = g.Text(6) == QLatin1String("DIRECTORY") ? QStringLiteral("DIRECTORY ") + MdQuote(g.Text(2))
                                                                        : MdName(g.Text(1), g.Text(2));
        QString line = QStringLiteral("\n  GRANT %1 ON %2 TO %3").arg(privilege, object, MdQuote(g.Text(3)));
        if (g.Text(4) == QLatin1String("YES")) {
            line += QStringLiteral(" WITH GRANT OPTION");
        }
        out << line + QLatin1Char('\n');
    }
    return out;
}

// What SQLTERMINATOR and PRETTY make of one SQL statement (stored code handles its own).
QString MdFinish(QString ddl)
{
    if (!MdT().Pretty) {
        // A run of line breaks, with the blanks around it, becomes one space, so "TABLE \"T\" \n
        // (" turns into "TABLE \"T\" (". The leading space is put back afterwards because trimmed
        // has removed it.
        static const QRegularExpression breaks(QStringLiteral("[ \\t]*\\n[ \\t\\n]*"));
        ddl = ddl.replace(breaks, QStringLiteral(" ")).replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed();
        ddl.prepend(QLatin1Char(' '));
    }
    if (MdT().SqlTerminator) {
        // Every statement must pass through here exactly once, since a second pass would add a
        // second semicolon. Callers with several statements therefore finish each one before
        // joining them.
        ddl += QLatin1Char(';');
    }
    return ddl;
}

// A unit SQL*Plus reads up to a "/" line (LIBRARY, JAVA SOURCE): under SQLTERMINATOR it ends with
// that line, as stored code does, since a ';' would not end it; a Java source keeps its lines.
QString MdFinishUnit(QString ddl, bool keepLines)
{
    // Java lines must not be joined, because a // comment would then swallow all the code that
    // followed it.
    if (!MdT().Pretty && !keepLines) {
        static const QRegularExpression breaks(QStringLiteral("[ \\t]*\\n[ \\t\\n]*"));
        ddl = ddl.replace(breaks, QStringLiteral(" ")).replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed();
        ddl.prepend(QLatin1Char(' '));
    }
    if (MdT().SqlTerminator) {
        ddl += QStringLiteral("\n/\n");
    }
    return ddl;
}

// Puts the transform and the schema in force for the length of one call. The destructor clears the
// pointer also when an EEngineError leaves the call, so a later one does not meet a dangling
// pointer. The transform is not copied and has to outlive the scope. Scopes must not be nested, as
// the inner one resets the pointer to null and not to the outer transform.
struct TMdScope {
    TMdScope(const TMetadataTransform &t, const QString &schema)
    {
        tMdTransform = &t;
        tMdSchema = schema;
    }
    ~TMdScope() { tMdTransform = nullptr; }
    TMdScope(const TMdScope &) = delete;
    TMdScope &operator=(const TMdScope &) = delete;
};

// Matches the name exactly, in the case given. Rows with a subobject name are passed over, so a
// part of an object is not taken for the object. Returns -1 when nothing is found.
long long MdFindObject(sqlite3 *db, const QString &type, const QString &name, const QString &schema)
{
    TSqlStmt find(db, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type = ? "
                                     "AND subobject_name IS NULL"));
    find.Bind(1, schema).Bind(2, name).Bind(3, type);
    if (!find.Step()) {
        return -1;
    }
    return find.Int(0);
}

[[noreturn]] void MdBadValue(const QString &value, const QString &parameter, const QString &function)
{
    throw EEngineError(31600, QStringLiteral("invalid input value %1 for parameter %2 in function %3").arg(value, parameter, function));
}

} // namespace

// Checks the kind first, then the name, then the right to see the object, and only then looks it
// up. Kinds that belong to no schema leave before the schema test, because their access rules
// differ. Each writer returns bare text that MdFinish or MdFinishUnit ends; stored code ends its
// own.
QString MetadataDdl(sqlite3 *db, const QString &user, bool mayReadAll, const QString &objectTypeIn,
                    const QString &name, const QString &schema, const TMetadataTransform &transform)
{
    // Only the kind is trimmed and put in upper case. The name and the schema are used as passed
    // in, because quoted names may be in mixed case.
    const QString type = objectTypeIn.trimmed().toUpper();
    static const QStringList kinds = {
        QStringLiteral("TABLE"),        QStringLiteral("INDEX"),          QStringLiteral("VIEW"),
        QStringLiteral("SEQUENCE"),     QStringLiteral("SYNONYM"),        QStringLiteral("CONSTRAINT"),
        QStringLiteral("REF_CONSTRAINT"), QStringLiteral("TRIGGER"),      QStringLiteral("PROCEDURE"),
        QStringLiteral("FUNCTION"),     QStringLiteral("PACKAGE"),        QStringLiteral("PACKAGE_SPEC"),
        QStringLiteral("PACKAGE_BODY"), QStringLiteral("TYPE"),           QStringLiteral("TYPE_SPEC"),
        QStringLiteral("TYPE_BODY"),    QStringLiteral("USER"),           QStringLiteral("ROLE"),
        QStringLiteral("DB_LINK"),      QStringLiteral("COMMENT"),       QStringLiteral("OPERATOR"),
        QStringLiteral("PROFILE"),      QStringLiteral("LIBRARY"),       QStringLiteral("INDEXTYPE"),
        QStringLiteral("DIMENSION"),    QStringLiteral("JAVA_SOURCE"),   QStringLiteral("DIRECTORY"),
        QStringLiteral("TABLESPACE"),   QStringLiteral("ROLLBACK_SEGMENT")};
    if (!kinds.contains(type) && !IsMViewMetadataKind(type)) {
        MdBadValue(objectTypeIn, QStringLiteral("OBJECT_TYPE"), QStringLiteral("GET_DDL"));
    }
    if (name.isEmpty()) {
        MdBadValue(QStringLiteral("NULL"), QStringLiteral("NAME"), QStringLiteral("GET_DDL"));
    }
    // Has to stand before the first writer is called, since they all take the transform and schema
    // from here, and it stays in force until the function returns.
    const TMdScope scope(transform, schema);
    // Users and roles belong to no schema: they need the dictionary privileges, except for
    // the user's own.
    if (type == QLatin1String("USER")) {
        if (name != user && !mayReadAll) {
            MdNotFound(type, name, schema);
        }
        return MdFinish(MdUser(db, name));
    }
    if (type == QLatin1String("ROLE")) {
        if (!mayReadAll) {
            MdNotFound(type, name, schema);
        }
        return MdFinish(MdRole(db, name));
    }
    if (type == QLatin1String("PROFILE")) {
        if (!mayReadAll || !SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_profiles WHERE profile = ?"), {name}).isValid()) {
            MdNotFound(type, name, schema);
        }
        return MdFinish(MdProfile(db, name));
    }
    if (type == QLatin1String("DIRECTORY")) {
        // directories belong to SYS: the dictionary privileges or a grant on the directory
        const long long id = MdFindObject(db, type, name, QStringLiteral("SYS"));
        // The id is tested first, so the grant is looked up only for a directory that exists.
        // Missing and not permitted lead to the same error.
        if (id < 0 || (!mayReadAll && !SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_tab_privs WHERE obj_id = ? AND grantee IN (?, 'PUBLIC')"),
                                                 {id, user}).isValid())) {
            MdNotFound(type, name, schema);
        }
        // SYS is passed as the owner whatever schema was asked for. MdName goes along as a
        // function, so that names written there follow the same EMIT_SCHEMA rule.
        return MdFinish(MetadataSchemaKindDdl(db, type, id, QStringLiteral("SYS"), name, MdName));
    }
    // Tablespaces and rollback segments belong to no schema either.
    if (type == QLatin1String("TABLESPACE") || type == QLatin1String("ROLLBACK_SEGMENT")) {
        // Without the privilege the text is left empty and nothing is read, so the caller gets the
        // same error as for a name that does not exist.
        const QString ddl = !mayReadAll ? QString()
                            : type == QLatin1String("TABLESPACE")
                                ? MetadataTablespace(db, name)
                                : MetadataRollbackSegment(db, name, SqlScalar(db, QStringLiteral("SELECT brv_undo_auto()")).toInt() == 1);
        if (ddl.isEmpty()) {
            MdNotFound(type, name, schema);
        }
        return MdFinish(ddl);
    }
    // Another schema's objects need the dictionary privileges, as with Oracle's metadata API.
    if (schema != user && !mayReadAll) {
        MdNotFound(type, name, schema);
    }
    if (type == QLatin1String("LIBRARY") || type == QLatin1String("INDEXTYPE") || type == QLatin1String("DIMENSION") ||
        type == QLatin1String("JAVA_SOURCE")) {
        // The metadata kind is spelled with an underscore, while the catalogue stores JAVA SOURCE
        // with a space.
        const long long id = MdFindObject(db, type == QLatin1String("JAVA_SOURCE") ? QStringLiteral("JAVA SOURCE") : type, name, schema);
        if (id < 0) {
            MdNotFound(type, name, schema);
        }
        const QString ddl = MetadataSchemaKindDdl(db, type, id, schema, name, MdName);
        if (type == QLatin1String("LIBRARY") || type == QLatin1String("JAVA_SOURCE")) {
            return MdFinishUnit(ddl, type == QLatin1String("JAVA_SOURCE"));
        }
        return MdFinish(ddl);
    }
    if (type == QLatin1String("DB_LINK")) {
        return MdFinish(MdDbLink(db, schema, name));
    }
    if (IsMViewMetadataKind(type)) {
        return MdFinish(MetadataMViewKindDdl(db, type, name, schema, transform));
    }
    if (type == QLatin1String("INDEX")) {
        return MdFinish(MdIndex(db, schema, name));
    }
    if (type == QLatin1String("CONSTRAINT") || type == QLatin1String("REF_CONSTRAINT")) {
        TSqlStmt cons(db, QString::fromLatin1(kMdConstraintSelect) + QStringLiteral("WHERE k.owner = ? AND k.constraint_name = ?"));
        cons.Bind(1, schema).Bind(2, name);
        // Step has to come first, as the other tests read its row. The kind asked for must agree
        // with the type, so a foreign key is found only as REF_CONSTRAINT and the others only as
        // CONSTRAINT. The last test rejects types that MdConstraintBody cannot write.
        if (!cons.Step() || (cons.Text(2) == QLatin1String("R")) != (type == QLatin1String("REF_CONSTRAINT")) ||
            !QStringLiteral("CPUR").contains(cons.Text(2))) {
            MdNotFound(type, name, schema);
        }
        return MdFinish(MdConstraint(db, cons));
    }
    if (type == QLatin1String("COMMENT")) {
        long long id = MdFindObject(db, QStringLiteral("TABLE"), name, schema);
        // A view is tried only when there is no table of that name. The two share one namespace in
        // Oracle, so there is no more than one match.
        if (id < 0) {
            id = MdFindObject(db, QStringLiteral("VIEW"), name, schema);
        }
        const QStringList comments = id < 0 ? QStringList() : MdComments(db, id, schema, name);
        if (comments.isEmpty()) {
            MdNotFound(type, name, schema);
        }
        QString out;
        for (const QString &c : comments) {
            out += MdFinish(c);
        }
        return out;
    }
    // Stored code: PACKAGE and TYPE are the header followed by the body.
    struct TPart {
        QString Stored;  // brv_objects.object_type
        QString Written; // after CREATE OR REPLACE EDITIONABLE
    };
    // Holds two entries for PACKAGE and TYPE and one for each other kind of stored code. It stays
    // empty for everything else, which then goes on to the lookup further down.
    std::vector<TPart> parts;
    if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") || type == QLatin1String("TRIGGER")) {
        parts.push_back({type, type});
    } else if (type == QLatin1String("PACKAGE") || type == QLatin1String("PACKAGE_SPEC")) {
        parts.push_back({QStringLiteral("PACKAGE"), QStringLiteral("PACKAGE")});
    } else if (type == QLatin1String("TYPE") || type == QLatin1String("TYPE_SPEC")) {
        parts.push_back({QStringLiteral("TYPE"), QStringLiteral("TYPE")});
    }
    // A separate chain from the one above, so that PACKAGE and TYPE match in both and get their
    // header and then their body. PACKAGE_BODY matches only here and has the body as its single
    // part.
    if (type == QLatin1String("PACKAGE") || type == QLatin1String("PACKAGE_BODY")) {
        parts.push_back({QStringLiteral("PACKAGE BODY"), QStringLiteral("PACKAGE BODY")});
    } else if (type == QLatin1String("TYPE") || type == QLatin1String("TYPE_BODY")) {
        parts.push_back({QStringLiteral("TYPE BODY"), QStringLiteral("TYPE BODY")});
    }
    if (!parts.empty()) {
        QString out;
        for (size_t i = 0; i < parts.size(); ++i) {
            const long long id = MdFindObject(db, parts[i].Stored, name, schema);
            if (id < 0) {
                // the body of PACKAGE or TYPE is optional; the header and a body asked for alone are not
                if (i > 0 && parts.size() > 1) {
                    break;
                }
                MdNotFound(type, name, schema);
            }
            // Not passed through MdFinish: a semicolon does not end stored code, and joining its
            // lines would let a -- comment hide what follows. MdSource adds the "/" itself.
            out += MdSource(db, id, schema, name, parts[i].Written);
        }
        return out;
    }
    // Of the accepted kinds only TABLE, VIEW, SEQUENCE, OPERATOR and SYNONYM get this far, which
    // is why the last return can write a synonym without testing for it. A new kind has to be
    // handled before that return.
    const long long id = MdFindObject(db, type, name, schema);
    if (id < 0) {
        MdNotFound(type, name, schema);
    }
    if (type == QLatin1String("TABLE")) {
        return MdFinish(MdTable(db, id, schema, name));
    }
    if (type == QLatin1String("VIEW")) {
        return MdFinish(MdView(db, id, schema, name));
    }
    if (type == QLatin1String("SEQUENCE")) {
        return MdFinish(MdSequence(db, id, schema, name));
    }
    if (type == QLatin1String("OPERATOR")) {
        return MdFinish(MdOperator(db, id, schema, name));
    }
    return MdFinish(MdSynonym(db, id, schema, name));
}

QString MetadataDependentDdl(sqlite3 *db, const QString &user, bool mayReadAll, const QString &objectTypeIn,
                             const QString &baseName, const QString &baseSchema, const TMetadataTransform &transform)
{
    const QString type = objectTypeIn.trimmed().toUpper();
    static const QStringList kinds = {QStringLiteral("CONSTRAINT"), QStringLiteral("REF_CONSTRAINT"), QStringLiteral("INDEX"),
                                      QStringLiteral("TRIGGER"), QStringLiteral("COMMENT"), QStringLiteral("OBJECT_GRANT")};
    if (!kinds.contains(type)) {
        MdBadValue(objectTypeIn, QStringLiteral("OBJECT_TYPE"), QStringLiteral("GET_DEPENDENT_DDL"));
    }
    if (baseName.isEmpty()) {
        MdBadValue(QStringLiteral("NULL"), QStringLiteral("BASE_OBJECT_NAME"), QStringLiteral("GET_DEPENDENT_DDL"));
    }
    const TMdScope scope(transform, baseSchema);
    const auto none = [&]() {
        throw EEngineError(31608, QStringLiteral("specified object of type %1 not found").arg(type));
    };
    long long id = -1;
    // Without the right to read the schema the id stays at -1, so the caller sees the same error
    // as for a missing object.
    if (baseSchema == user || mayReadAll) {
        id = MdFindObject(db, QStringLiteral("TABLE"), baseName, baseSchema);
        // A view can have comments, grants and triggers, so it is accepted for these. For
        // constraints and indexes the base has to be a table.
        if (id < 0 && (type == QLatin1String("COMMENT") || type == QLatin1String("OBJECT_GRANT") || type == QLatin1String("TRIGGER"))) {
            id = MdFindObject(db, QStringLiteral("VIEW"), baseName, baseSchema);
        }
        if (id < 0 && type == QLatin1String("OBJECT_GRANT")) {
            // Grants may also stand on sequences, stored code and other kinds. Bodies are excluded
            // because they share the name of their header, which is what grants refer to, and
            // indexes because they may share a name with another object and take no grants.
            TSqlStmt any(db, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                            "subobject_name IS NULL AND object_type NOT IN ('PACKAGE BODY', 'TYPE BODY', 'INDEX')"));
            any.Bind(1, baseSchema).Bind(2, baseName);
            if (any.Step()) {
                id = any.Int(0);
            }
        }
    }
    if (id < 0) {
        MdNotFound(type == QLatin1String("OBJECT_GRANT") ? QStringLiteral("OBJECT") : QStringLiteral("TABLE"), baseName, baseSchema);
    }
    QString out;
    if (type == QLatin1String("CONSTRAINT") || type == QLatin1String("REF_CONSTRAINT")) {
        const bool ref = type == QLatin1String("REF_CONSTRAINT");
        // NOT NULL constraints are left out, as the DDL of the table already carries them in its
        // columns. The order matches MdTable, with keys ahead of foreign keys.
        TSqlStmt cons(db, QString::fromLatin1(kMdConstraintSelect) + QStringLiteral(
            "WHERE k.obj_id = ? AND k.not_null_column IS NULL AND k.constraint_type IN (%1) "
            "ORDER BY CASE k.constraint_type WHEN 'C' THEN 0 WHEN 'P' THEN 1 WHEN 'U' THEN 2 ELSE 3 END, k.con_id")
                              .arg(ref ? QStringLiteral("'R'") : QStringLiteral("'C', 'P', 'U'")));
        cons.Bind(1, id);
        while (cons.Step()) {
            out += MdFinish(MdConstraint(db, cons));
        }
    } else if (type == QLatin1String("INDEX")) {
        // the indexes of the table that no constraint made
        QStringList names;
        TSqlStmt idx(db, QStringLiteral("SELECT owner, index_name FROM brv_dict_indexes WHERE table_obj_id = ? AND "
                                        "constraint_index = 'NO' ORDER BY index_name"));
        idx.Bind(1, id);
        // The names are collected and the statement reset before MdIndex runs its own queries, so
        // no cursor stays open over the same view meanwhile. The owner is kept as well, since an
        // index can belong to another schema than its table.
        std::vector<std::pair<QString, QString>> found;
        while (idx.Step()) {
            found.emplace_back(idx.Text(0), idx.Text(1));
        }
        idx.Reset();
        for (const auto &[owner, index] : found) {
            out += MdFinish(MdIndex(db, owner, index));
        }
    } else if (type == QLatin1String("TRIGGER")) {
        std::vector<std::tuple<long long, QString, QString>> found;
        TSqlStmt trg(db, QStringLiteral("SELECT obj_id, owner, trigger_name FROM brv_triggers WHERE table_obj_id = ? ORDER BY trigger_name"));
        trg.Bind(1, id);
        while (trg.Step()) {
            found.emplace_back(trg.Int(0), trg.Text(1), trg.Text(2));
        }
        trg.Reset();
        for (const auto &[trigger, owner, trigName] : found) {
            // The owner comes from the trigger and may differ from the table's. MdSource adds the
            // terminator and the ALTER TRIGGER itself, so MdFinish is not applied.
            out += MdSource(db, trigger, owner, trigName, QStringLiteral("TRIGGER"));
        }
    } else if (type == QLatin1String("COMMENT")) {
        for (const QString &c : MdComments(db, id, baseSchema, baseName)) {
            out += MdFinish(c);
        }
    } else {
        for (const QString &g : MdObjectGrants(db, QStringLiteral("p.obj_id = ?"), {id})) {
            out += MdFinish(g);
        }
    }
    // The base object exists but has nothing of the kind asked for, which is error 31608, as
    // opposed to 31603 for a missing base object.
    if (out.isEmpty()) {
        none();
    }
    return out;
}

QString MetadataGrantedDdl(sqlite3 *db, const QString &user, bool mayReadAll, const QString &objectTypeIn,
                           const QString &grantee, const TMetadataTransform &transform)
{
    const QString type = objectTypeIn.trimmed().toUpper();
    if (type != QLatin1String("SYSTEM_GRANT") && type != QLatin1String("ROLE_GRANT") && type != QLatin1String("OBJECT_GRANT") &&
        type != QLatin1String("TABLESPACE_QUOTA")) {
        MdBadValue(objectTypeIn, QStringLiteral("OBJECT_TYPE"), QStringLiteral("GET_GRANTED_DDL"));
    }
    // The empty schema matches no owner, so EMIT_SCHEMA false does not shorten any object name in
    // the grants.
    const TMdScope scope(transform, QString());
    QString out;
    // A caller who may not see the grantee's grants leaves the text empty and gets the same 31608
    // as for a grantee that has none.
    if (grantee == user || mayReadAll) {
        if (type == QLatin1String("SYSTEM_GRANT")) {
            TSqlStmt g(db, QStringLiteral("SELECT privilege, admin_option FROM brv_sys_privs WHERE grantee = ? ORDER BY privilege"));
            g.Bind(1, grantee);
            while (g.Step()) {
                // The privilege goes out unquoted, because CREATE TABLE and the like are keywords.
                // The role name in the branch below is an identifier and has to be quoted.
                out += MdFinish(QStringLiteral("\n  GRANT %1 TO %2%3\n")
                                    .arg(g.Text(0), MdQuote(grantee),
                                         g.Text(1) == QLatin1String("YES") ? QStringLiteral(" WITH ADMIN OPTION") : QString()));
            }
        } else if (type == QLatin1String("ROLE_GRANT")) {
            TSqlStmt g(db, QStringLiteral("SELECT granted_role, admin_option FROM brv_role_privs WHERE grantee = ? ORDER BY granted_role"));
            g.Bind(1, grantee);
            while (g.Step()) {
                out += MdFinish(QStringLiteral("\n   GRANT %1 TO %2%3\n")
                                    .arg(MdQuote(g.Text(0)), MdQuote(grantee),
                                         g.Text(1) == QLatin1String("YES") ? QStringLiteral(" WITH ADMIN OPTION") : QString()));
            }
        } else if (type == QLatin1String("TABLESPACE_QUOTA")) {
            // one block per quota, as the metadata API writes them (already ending in "/")
            out += MdUserQuotas(db, grantee);
        } else {
            // Shares MdObjectGrants with the dependent DDL and changes only the filter, here by
            // grantee over all objects. Each grant is finished by itself so that it gets its own
            // terminator.
            for (const QString &g : MdObjectGrants(db, QStringLiteral("p.grantee = ?"), {grantee})) {
                out += MdFinish(g);
            }
        }
    }
    if (out.isEmpty()) {
        throw EEngineError(31608, QStringLiteral("specified object of type %1 not found").arg(type));
    }
    return out;
}

} // namespace engine
