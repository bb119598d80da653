// GET_DDL of tablespaces and rollback segments, and the STORAGE clause of tables and indexes.

#include "engine/dict/DictMetadataStorage.h"

#include "engine/storage/SqliteUtil.h"

#include <QStringList>

namespace engine {

namespace {

QString MdsQuote(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A MAXSIZE as Oracle writes it: whole mebibytes (the unlimited size is 32767M), else kibibytes,
// else bytes.
QString MdsMaxSize(long long bytes)
{
    if (bytes >= 34359721984LL) {
        return QStringLiteral("32767M");
    }
    if (bytes % 1048576 == 0) {
        return QStringLiteral("%1M").arg(bytes / 1048576);
    }
    if (bytes % 1024 == 0) {
        return QStringLiteral("%1K").arg(bytes / 1024);
    }
    return QString::number(bytes);
}

} // namespace

QString MetadataTablespace(sqlite3 *db, const QString &name)
{
    TSqlStmt ts(db, QStringLiteral("SELECT contents, status, logging, force_logging, extent_management, allocation_type, "
                                   "uniform_size, segment_space, bigfile, retention FROM brv_tablespaces WHERE tablespace_name = ?"));
    ts.BindAll({name});
    if (!ts.Step()) {
        return {};
    }
    const QString contents = ts.Text(0);
    const QString status = ts.Text(1);
    const QString logging = ts.Text(2);
    const bool forceLogging = ts.Text(3) == QLatin1String("YES");
    const QString management = ts.Text(4);
    const QString allocation = ts.Text(5);
    const long long uniform = ts.Int(6);
    const QString segmentSpace = ts.Text(7);
    const bool bigfile = ts.Text(8) == QLatin1String("YES");
    const QString retention = ts.Text(9);
    ts.Reset();
    const bool temp = contents == QLatin1String("TEMPORARY");
    const bool undo = contents == QLatin1String("UNDO");
    QStringList files;
    TSqlStmt f(db, QStringLiteral("SELECT d.file_name, f.bytes, f.autoextensible, f.increment_bytes, f.maxbytes FROM brv_files f "
                                  "JOIN brv_dict_files d ON d.temp = f.temp AND d.file_id = f.file_id WHERE f.tablespace_name = ? "
                                  "ORDER BY f.file_id"));
    f.BindAll({name});
    while (f.Step()) {
        QString file = QStringLiteral("  '%1' SIZE %2").arg(QString(f.Text(0)).replace(QLatin1Char('\''), QStringLiteral("''")))
                           .arg(f.Int(1));
        if (f.Text(2) == QLatin1String("YES")) {
            file += QStringLiteral("\n  AUTOEXTEND ON NEXT %1 MAXSIZE %2").arg(f.Int(3)).arg(MdsMaxSize(f.Int(4)));
        }
        files << file;
    }
    QString ddl = QStringLiteral("\n  CREATE %1%2TABLESPACE %3 %4 \n%5")
                      .arg(bigfile ? QStringLiteral("BIGFILE ") : QString(),
                           temp ? QStringLiteral("TEMPORARY ") : undo ? QStringLiteral("UNDO ") : QString(), MdsQuote(name),
                           temp ? QStringLiteral("TEMPFILE") : QStringLiteral("DATAFILE"), files.join(QStringLiteral(",\n")));
    const int blockSize = SqlScalar(db, QStringLiteral("PRAGMA page_size")).toInt();
    const QString extents = allocation == QLatin1String("UNIFORM")
                                ? QStringLiteral("EXTENT MANAGEMENT LOCAL UNIFORM SIZE %1").arg(uniform)
                                : management == QLatin1String("DICTIONARY") ? QStringLiteral("EXTENT MANAGEMENT DICTIONARY")
                                                                            : QStringLiteral("EXTENT MANAGEMENT LOCAL AUTOALLOCATE");
    if (temp) {
        ddl += QStringLiteral("\n  ") + extents;
    } else if (undo) {
        ddl += QStringLiteral("\n  BLOCKSIZE %1\n  %2").arg(blockSize).arg(extents);
        if (retention == QLatin1String("GUARANTEE")) {
            ddl += QStringLiteral("\n  RETENTION GUARANTEE");
        }
    } else {
        ddl += QStringLiteral("\n  %1%2 %3 PERMANENT BLOCKSIZE %4\n  %5 DEFAULT \n NOCOMPRESS  SEGMENT SPACE MANAGEMENT %6")
                   .arg(logging, forceLogging ? QStringLiteral(" FORCE LOGGING") : QString(),
                        status == QLatin1String("OFFLINE") ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE"))
                   .arg(blockSize)
                   .arg(extents, segmentSpace);
    }
    return ddl;
}

QString MetadataRollbackSegment(sqlite3 *db, const QString &name, bool automaticUndo)
{
    if (name == QLatin1String("SYSTEM") || (automaticUndo && name.startsWith(QLatin1String("_SYSSMU")))) {
        // the segments of the database itself
        const bool system = name == QLatin1String("SYSTEM");
        if (!system && name != QLatin1String("_SYSSMU1_1261223759$") && name != QLatin1String("_SYSSMU2_27624015$")) {
            return {};
        }
        return QStringLiteral("\n  CREATE %1ROLLBACK SEGMENT %2 \n  TABLESPACE %3 \n  STORAGE(INITIAL %4 NEXT %5 MINEXTENTS %6 MAXEXTENTS 32765)")
            .arg(system ? QString() : QStringLiteral("PUBLIC "), MdsQuote(name),
                 MdsQuote(system ? QStringLiteral("SYSTEM") : QStringLiteral("UNDOTBS1")))
            .arg(system ? 114688 : 131072)
            .arg(system ? 57344 : 65536)
            .arg(system ? 1 : 2);
    }
    TSqlStmt r(db, QStringLiteral("SELECT owner, tablespace_name, initial_extent, next_extent, min_extents, max_extents, optimal "
                                  "FROM brv_rollback_segs WHERE segment_name = ?"));
    r.BindAll({name});
    if (!r.Step()) {
        return {};
    }
    QString ddl = QStringLiteral("\n  CREATE %1ROLLBACK SEGMENT %2 \n  TABLESPACE %3 \n  STORAGE(INITIAL %4 NEXT %5 MINEXTENTS %6 MAXEXTENTS %7")
                      .arg(r.Text(0) == QLatin1String("PUBLIC") ? QStringLiteral("PUBLIC ") : QString(), MdsQuote(name),
                           MdsQuote(r.Text(1)))
                      .arg(r.Int(2))
                      .arg(r.Int(3))
                      .arg(r.Int(4))
                      .arg(r.Int(5));
    if (!r.IsNull(6)) {
        ddl += QStringLiteral(" OPTIMAL %1").arg(r.Int(6));
    }
    return ddl + QLatin1Char(')');
}

QString MetadataStorageClause(sqlite3 *db, long long objectId)
{
    TSqlStmt q(db, QStringLiteral("SELECT coalesce(initial_extent, 65536), coalesce(next_extent, 1048576), coalesce(min_extents, 1), "
                                  "coalesce(max_extents, 2147483645), coalesce(pct_increase, 0), coalesce(freelists, 1), "
                                  "coalesce(freelist_groups, 1), coalesce(buffer_pool, 'DEFAULT') FROM (SELECT 1) LEFT JOIN "
                                  "brv_seg_storage ON obj_id = ?"));
    q.BindAll({objectId});
    q.Step();
    return QStringLiteral("  STORAGE(INITIAL %1 NEXT %2 MINEXTENTS %3 MAXEXTENTS %4\n  PCTINCREASE %5 FREELISTS %6 FREELIST GROUPS %7\n"
                          "  BUFFER_POOL %8 FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)")
        .arg(q.Int(0))
        .arg(q.Int(1))
        .arg(q.Int(2))
        .arg(q.Int(3))
        .arg(q.Int(4))
        .arg(q.Int(5))
        .arg(q.Int(6))
        .arg(q.Text(7));
}

} // namespace engine
