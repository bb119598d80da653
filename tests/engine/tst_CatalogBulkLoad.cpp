/*
 * Builds the same three linked tables in two in-memory databases, once with plain CreateTable
 * calls and once between BeginBulkLoad and EndBulkLoad, then compares the foreign-key triggers
 * each build leaves. Both builds go through CbCreateTables, so the table definitions are identical
 * and the load mode is what differs. The bulk-loaded database is then exercised with inserts and
 * deletes from two sessions, one of which had already run a query before the load began.
 */
#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogBulkLoad.h"
#include "engine/storage/SqliteUtil.h"

#include <QTest>

#include <sqlite3.h>

using namespace engine;
using namespace enginetest;

namespace {

// Three tables through the catalogue: a parent, a child referring to it, and a grandchild
// referring to the child with ON DELETE CASCADE.
void CbCreateTables(TCatalog &cat)
{
    const auto column = [](const char *name, bool nullable) {
        TCatColumn c;
        c.Name = QString::fromLatin1(name);
        c.Type = TOraType::Number(10, 0);
        c.Nullable = nullable;
        return c;
    };
    const auto key = [](const char *name, const char *type, const char *col) {
        TCatConstraint k;
        k.Name = QString::fromLatin1(name);
        k.Type = QString::fromLatin1(type);
        k.Columns = QStringList{QString::fromLatin1(col)};
        return k;
    };
    // A foreign key is a key of type R with its target added. It names the parent's table and ID
    // column, not the parent's constraint.
    const auto fk = [&](const char *name, const char *col, const char *parent, const char *rule) {
        TCatConstraint k = key(name, "R", col);
        k.RefOwner = QStringLiteral("DEMO");
        k.RefTable = QString::fromLatin1(parent);
        k.RefColumns = QStringList{QStringLiteral("ID")};
        k.DeleteRule = QString::fromLatin1(rule);
        return k;
    };
    // Parents come first, so each foreign key refers to a table that has already been created.
    cat.CreateTable(QStringLiteral("DEMO"), QStringLiteral("CB_P"), {column("ID", false)}, {key("CB_P_PK", "P", "ID")});
    cat.CreateTable(QStringLiteral("DEMO"), QStringLiteral("CB_C"), {column("ID", false), column("P", true)},
                    {key("CB_C_PK", "P", "ID"), fk("CB_C_FK", "P", "CB_P", "NO ACTION")});
    cat.CreateTable(QStringLiteral("DEMO"), QStringLiteral("CB_G"), {column("ID", false), column("C", true)},
                    {key("CB_G_PK", "P", "ID"), fk("CB_G_FK", "C", "CB_C", "CASCADE")});
}

// Flattens the foreign-key triggers into one string, a "name|table|sql" entry for each. Sorting by
// name keeps the order of creation out of the comparison.
QString CbTriggers(sqlite3 *db)
{
    QStringList rows;
    TSqlStmt stmt(db, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'brv_fk_%' "
                                     "ORDER BY name"));
    while (stmt.Step()) {
        rows << stmt.Text(0) + QLatin1Char('|') + stmt.Text(1) + QLatin1Char('|') + stmt.Text(2);
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

// A bulk load leaves the schema a table-by-table build leaves, and its foreign keys hold at
// once, for this session and for one that was open during the load.
class tst_CatalogBulkLoad : public QObject {
    Q_OBJECT
private slots:
    void bulk_load_keeps_keys()
    {
        auto plainDb = TDatabase::OpenMemory();
        auto plain = DemoSession(plainDb);
        {
            TCatalog cat(plain->Impl()->Conn);
            SqlExec(cat.Db(), QStringLiteral("BEGIN IMMEDIATE"));
            CbCreateTables(cat);
            SqlExec(cat.Db(), QStringLiteral("COMMIT"));
        }
        auto db = TDatabase::OpenMemory();
        auto session = DemoSession(db);
        auto other = DemoSession(db);
        // Makes the second session read the catalogue while the tables do not exist yet, so its
        // later statements also test that it notices the load.
        QCOMPARE(QueryText(*other, QStringLiteral("select count(*) from user_tables where table_name like 'CB%'")),
                 QStringLiteral("0"));
        {
            TCatalog cat(session->Impl()->Conn);
            SqlExec(cat.Db(), QStringLiteral("BEGIN IMMEDIATE"));
            // The load opens and closes inside one transaction, so what EndBulkLoad writes on this
            // connection is committed together with the tables.
            BeginBulkLoad(cat.Db());
            CbCreateTables(cat);
            EndBulkLoad(cat.Db());
            SqlExec(cat.Db(), QStringLiteral("COMMIT"));
        }
        const QString triggers = CbTriggers(session->Impl()->Conn);
        // Two empty strings would compare equal, so the comparison below means something only once
        // triggers are known to exist.
        QVERIFY(!triggers.isEmpty());
        QCOMPARE(triggers, CbTriggers(plain->Impl()->Conn));

        // Valid chain: grandchild 100 points to child 10, which points to parent 1. The commit
        // lets the other session see these rows.
        QCOMPARE(RunAll(*session, {"insert into cb_p values (1)", "insert into cb_c values (10, 1)",
                                   "insert into cb_g values (100, 10)", "commit"}),
                 0);
        // No parent row 2 exists, and below no child row 99, so each session must report a missing
        // parent key.
        QCOMPARE(FirstError(*session, {"insert into cb_c values (11, 2)"}), QStringLiteral("ORA-02291"));
        QCOMPARE(FirstError(*other, {"insert into cb_g values (101, 99)"}), QStringLiteral("ORA-02291"));
        // Child 10 still refers to parent 1 under NO ACTION, so the delete is refused.
        QCOMPARE(FirstError(*other, {"delete from cb_p where id = 1"}), QStringLiteral("ORA-02292"));
        // Deleting child 10 cascades to grandchild 100, leaving cb_g with 0 rows when the first
        // session counts them after the commit.
        QCOMPARE(RunAll(*other, {"delete from cb_c where id = 10", "commit"}), 0);
        QCOMPARE(QueryText(*session, QStringLiteral("select count(*) from cb_g")), QStringLiteral("0"));
        // The referenced constraint name has to be found from the table and column: CB_C_FK was
        // given CB_P and ID, which leads to CB_P_PK.
        QCOMPARE(QueryText(*session, QStringLiteral("select constraint_name, r_constraint_name from user_constraints "
                                                    "where constraint_type = 'R' and table_name like 'CB%' order by 1")),
                 QStringLiteral("CB_C_FK|CB_P_PK\nCB_G_FK|CB_C_PK"));
    }
};

BRENVO_TEST(tst_CatalogBulkLoad)
#include "tst_CatalogBulkLoad.moc"
