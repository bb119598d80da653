#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace engine;
using namespace enginetest;

namespace {


// A DEMO schema holding one object of each kind the engine creates.
void BuildFixture(TSession &demo)
{
    const QStringList ddl = {
        "create table dict_parent (id number(6) constraint dict_parent_pk primary key, code varchar2(10 char) not null, "
        "constraint dict_parent_code_uk unique (code))",
        "create table dict_child (id number(6) primary key, parent_id number(6) constraint dict_child_fk "
        "references dict_parent (id) on delete cascade, qty number(8,2) default 0 constraint dict_child_qty_ck "
        "check (qty >= 0), note clob, picture blob, created date)",
        "create index dict_child_parent_ix on dict_child (parent_id, created desc)",
        "create view dict_child_v as select id, qty from dict_child",
        "create sequence dict_seq start with 5 increment by 5 maxvalue 1000 cache 10",
        "create synonym dict_syn for dict_child",
        "comment on table dict_child is 'Child rows'",
        "comment on column dict_child.qty is 'Quantity'",
        "insert into dict_parent values (1, 'A')",
        "commit",
    };
    QCOMPARE(RunAll(demo, ddl), 0);
}

} // namespace

class tst_Dictionary : public QObject {
    Q_OBJECT
private slots:
    // Columns as Oracle's dictionary declares them: name, type, nullability.
    void view_columns_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("nullable");
        const struct {
            const char *View, *Column, *Type;
            bool Nullable;
        } rows[] = {
            {"ALL_TABLES", "OWNER", "VARCHAR2(128)", false},
            {"ALL_TABLES", "TABLE_NAME", "VARCHAR2(128)", false},
            {"ALL_TABLES", "TABLESPACE_NAME", "VARCHAR2(30)", true},
            {"ALL_TABLES", "INITIAL_EXTENT", "NUMBER", true},
            {"ALL_TABLES", "LAST_ANALYZED", "DATE", true},
            {"ALL_TABLES", "IOT_TYPE", "VARCHAR2(12)", true},
            {"ALL_TABLES", "DURATION", "VARCHAR2(15)", true},
            {"ALL_TABLES", "DEFAULT_COLLATION", "VARCHAR2(100)", true},
            {"DBA_TABLES", "LOGICAL_REPLICATION", "VARCHAR2(8)", true},
            {"USER_TABLES", "TABLE_NAME", "VARCHAR2(128)", false},
            {"ALL_TAB_COLUMNS", "DATA_TYPE", "VARCHAR2(128)", true},
            {"ALL_TAB_COLUMNS", "DATA_LENGTH", "NUMBER", false},
            {"ALL_TAB_COLUMNS", "DATA_DEFAULT", "LONG", true},
            {"ALL_TAB_COLUMNS", "CHAR_COL_DECL_LENGTH", "NUMBER", true},
            {"ALL_TAB_COLUMNS", "CHAR_USED", "VARCHAR2(1)", true},
            {"ALL_TAB_COLUMNS", "DATA_TYPE_OWNER", "VARCHAR2(128)", true},
            {"ALL_TAB_COLUMNS", "LOW_VALUE", "RAW(1000)", true},
            {"ALL_TAB_COLS", "INTERNAL_COLUMN_ID", "NUMBER", false},
            {"ALL_TAB_COMMENTS", "TABLE_TYPE", "VARCHAR2(11)", true},
            {"ALL_COL_COMMENTS", "COMMENTS", "VARCHAR2(4000)", true},
            {"ALL_CONSTRAINTS", "SEARCH_CONDITION", "LONG", true},
            {"ALL_CONSTRAINTS", "DELETE_RULE", "VARCHAR2(9)", true},
            {"ALL_CONSTRAINTS", "LAST_CHANGE", "DATE", true},
            {"ALL_CONS_COLUMNS", "COLUMN_NAME", "VARCHAR2(4000)", true},
            {"ALL_INDEXES", "UNIQUENESS", "VARCHAR2(9)", true},
            {"ALL_INDEXES", "DEGREE", "VARCHAR2(40)", true},
            {"ALL_INDEXES", "CONSTRAINT_INDEX", "VARCHAR2(3)", true},
            {"ALL_IND_COLUMNS", "COLUMN_POSITION", "NUMBER", false},
            {"ALL_IND_EXPRESSIONS", "COLUMN_EXPRESSION", "LONG", true},
            {"ALL_LOBS", "SEGMENT_NAME", "VARCHAR2(128)", true},
            {"ALL_TAB_PRIVS", "TABLE_SCHEMA", "VARCHAR2(128)", true},
            {"DBA_TAB_PRIVS", "OWNER", "VARCHAR2(128)", true},
            {"ALL_COL_PRIVS", "COLUMN_NAME", "VARCHAR2(128)", true},
            {"ALL_TAB_MODIFICATIONS", "TIMESTAMP", "DATE", true},
            {"ALL_TAB_PARTITIONS", "HIGH_VALUE", "LONG", true},
            {"ALL_PART_KEY_COLUMNS", "OBJECT_TYPE", "CHAR(5)", true},
            {"ALL_MVIEWS", "QUERY", "LONG", true},
            {"ALL_VIEWS", "TEXT", "LONG", true},
            {"ALL_VIEWS", "TEXT_VC", "VARCHAR2(4000)", true},
            {"ALL_SEQUENCES", "LAST_NUMBER", "NUMBER", false},
            {"ALL_SYNONYMS", "TABLE_OWNER", "VARCHAR2(128)", true},
            {"USER_RECYCLEBIN", "CREATETIME", "VARCHAR2(19)", true},
            {"DBA_RECYCLEBIN", "OWNER", "VARCHAR2(128)", false},
            {"ALL_JOBS", "MISC_ENV", "RAW(32)", true},
            {"ALL_OUTLINES", "SQL_TEXT", "LONG", true},
            {"ALL_SCHEDULER_JOBS", "START_DATE", "TIMESTAMP(6) WITH TIME ZONE", true},
            {"ALL_SCHEDULER_JOBS", "LAST_RUN_DURATION", "INTERVAL DAY(9) TO SECOND(6)", true},
            {"ALL_SCHEDULER_WINDOWS", "DURATION", "INTERVAL DAY(3) TO SECOND(0)", true},
            {"DBA_USERS", "USERNAME", "VARCHAR2(128)", false},
            {"DBA_USERS", "ACCOUNT_STATUS", "VARCHAR2(32)", false},
            {"DBA_USERS", "LAST_LOGIN", "TIMESTAMP(9) WITH TIME ZONE", true},
            {"DBA_USERS", "PROFILE", "VARCHAR2(128)", false},
            {"SYSTEM_PRIVILEGE_MAP", "NAME", "VARCHAR2(40)", false},
            {"DBA_ROLES", "ROLE", "VARCHAR2(128)", false},
            {"DBA_SYS_PRIVS", "PRIVILEGE", "VARCHAR2(40)", true},
            {"DBA_PROFILES", "RESOURCE_NAME", "VARCHAR2(32)", false},
            {"DBA_TABLESPACES", "BLOCK_SIZE", "NUMBER", false},
            {"DBA_DATA_FILES", "FILE_NAME", "VARCHAR2(513)", true},
            {"DBA_TEMP_FILES", "STATUS", "CHAR(9)", true},
            {"DBA_SEGMENTS", "SEGMENT_TYPE", "VARCHAR2(18)", true},
            {"DBA_EXTENTS", "EXTENT_ID", "NUMBER", true},
            {"DBA_ROLLBACK_SEGS", "SEGMENT_NAME", "VARCHAR2(30)", false},
            {"DBA_TS_QUOTAS", "MAX_BYTES", "NUMBER", true},
            {"ALL_IND_PARTITIONS", "AVG_DATA_BLOCKS_PER_KEY", "NUMBER", true},
            {"DBA_IND_SUBPARTITIONS", "AVG_LEAF_BLOCKS_PER_KEY", "NUMBER", true},
        };
        for (const auto &r : rows) {
            QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(r.View), QLatin1String(r.Column))))
                << QString::fromLatin1(r.View) << QString::fromLatin1(r.Column) << QString::fromLatin1(r.Type) << r.Nullable;
        }
    }
    void view_columns()
    {
        QFETCH(QString, view);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(bool, nullable);
        auto db = TDatabase::OpenMemory();
        auto sys = SystemSession(db);
        auto stmt = sys->Prepare(QStringLiteral("select * from %1 where 1 = 0").arg(view));
        const TColumnInfo *found = nullptr;
        for (const TColumnInfo &c : stmt->Columns()) {
            if (c.Name == column) {
                found = &c;
            }
        }
        QVERIFY2(found != nullptr, qPrintable(column));
        QCOMPARE(found->Type.DeclarationText(), type);
        QCOMPARE(found->Nullable, nullable);
    }

    // Every dictionary view runs and the full-set views carry Oracle's column count.
    void every_view_runs()
    {
        auto db = TDatabase::OpenMemory();
        auto sys = SystemSession(db);
        const QStringList views = QueryText(*sys, QStringLiteral(
            "select view_name from dba_views where owner = 'SYS' and (view_name like 'ALL\\_%' escape '\\' or "
            "view_name like 'DBA\\_%' escape '\\' or view_name like 'USER\\_%' escape '\\') order by 1")).split(QLatin1Char('\n'));
        QVERIFY(views.size() > 150);
        for (const QString &view : views) {
            try {
                QueryText(*sys, QStringLiteral("select * from %1").arg(view));
            } catch (const EEngineError &e) {
                QFAIL(qPrintable(view + QStringLiteral(": ") + e.Message()));
            }
        }
        QCOMPARE(sys->Prepare(QStringLiteral("select * from all_tables"))->Columns().size(), size_t(84));
        QCOMPARE(sys->Prepare(QStringLiteral("select * from dba_indexes"))->Columns().size(), size_t(62));
        QCOMPARE(sys->Prepare(QStringLiteral("select * from dba_users"))->Columns().size(), size_t(25));
        QCOMPARE(sys->Prepare(QStringLiteral("select * from user_tables"))->Columns().size(), size_t(83));
    }

    void rows_of_the_fixture_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tables") << "select table_name, tablespace_name, temporary, dropped from user_tables where table_name like 'DICT%' order by 1"
                                << "DICT_CHILD|USERS|N|NO\nDICT_PARENT|USERS|N|NO";
        QTest::newRow("all_tables of the schema") << "select count(*) from all_tables where owner = 'DEMO'" << "5";
        QTest::newRow("columns") << "select column_name, data_type, data_length, data_precision, data_scale, nullable, column_id, data_default, char_used, char_length "
                                    "from user_tab_columns where table_name in ('DICT_PARENT', 'DICT_CHILD') order by table_name, column_id"
                                 << "ID|NUMBER|22|6|0|N|1|||0\nPARENT_ID|NUMBER|22|6|0|Y|2|||0\nQTY|NUMBER|22|8|2|Y|3|0||0\n"
                                    "NOTE|CLOB|4000|||Y|4|||0\nPICTURE|BLOB|4000|||Y|5|||0\nCREATED|DATE|7|||Y|6|||0\n"
                                    "ID|NUMBER|22|6|0|N|1|||0\nCODE|VARCHAR2|40|||N|2||C|10";
        QTest::newRow("view columns") << "select column_name, data_type from all_tab_columns where owner = 'DEMO' and table_name = 'DICT_CHILD_V' order by column_id"
                                      << "ID|NUMBER\nQTY|NUMBER";
        QTest::newRow("constraints") << "select constraint_name, constraint_type, r_constraint_name, delete_rule, status, index_name from user_constraints "
                                        "where table_name = 'DICT_CHILD' and constraint_name not like 'SYS%' order by 1"
                                     << "DICT_CHILD_FK|R|DICT_PARENT_PK|CASCADE|ENABLED|\nDICT_CHILD_QTY_CK|C|||ENABLED|";
        QTest::newRow("check condition") << "select search_condition from user_constraints where constraint_name = 'DICT_CHILD_QTY_CK'" << "qty >= 0";
        QTest::newRow("generated names") << "select constraint_type, generated from user_constraints where table_name = 'DICT_CHILD' and constraint_type = 'P'"
                                         << "P|GENERATED NAME";
        QTest::newRow("cons columns") << "select c.constraint_name, c.column_name, c.position from user_cons_columns c where c.table_name = 'DICT_PARENT' order by 1"
                                      << "DICT_PARENT_CODE_UK|CODE|1\nDICT_PARENT_PK|ID|1\nSYS_C010003|CODE|";
        QTest::newRow("indexes with key indexes") << "select index_name, uniqueness, constraint_index, tablespace_name from user_indexes where table_name = 'DICT_PARENT' order by 1"
                                                  << "DICT_PARENT_CODE_UK|UNIQUE|YES|USERS\nDICT_PARENT_PK|UNIQUE|YES|USERS";
        QTest::newRow("index columns") << "select column_name, column_position, descend from user_ind_columns where index_name = 'DICT_CHILD_PARENT_IX' order by 2"
                                       << "PARENT_ID|1|ASC\nCREATED|2|DESC";
        QTest::newRow("lobs") << "select column_name, substr(segment_name, 1, 7), in_row from user_lobs where table_name = 'DICT_CHILD' order by 1"
                              << "NOTE|SYS_LOB|YES\nPICTURE|SYS_LOB|YES";
        QTest::newRow("lob segments") << "select s.segment_type, s.tablespace_name from user_lobs l, user_segments s where l.table_name = 'DICT_CHILD' "
                                         "and l.column_name = 'NOTE' and s.segment_name in (l.segment_name, l.index_name) order by 1"
                                      << "LOBINDEX|USERS\nLOBSEGMENT|USERS";
        QTest::newRow("views") << "select view_name, text from user_views where view_name = 'DICT_CHILD_V'"
                               << "DICT_CHILD_V|select id, qty from dict_child";
        QTest::newRow("sequences") << "select sequence_name, min_value, max_value, increment_by, cycle_flag, cache_size from user_sequences where sequence_name = 'DICT_SEQ'"
                                   << "DICT_SEQ|1|1000|5|N|10";
        QTest::newRow("synonyms") << "select synonym_name, table_owner, table_name from user_synonyms" << "DICT_SYN|DEMO|DICT_CHILD";
        QTest::newRow("public synonyms visible") << "select count(*) from all_synonyms where owner = 'PUBLIC' and synonym_name = 'DUAL'" << "1";
        QTest::newRow("public synonyms among all_objects") << "select object_type, status from all_objects where owner = 'PUBLIC' and object_name = 'DUAL'"
                                                           << "SYNONYM|VALID";
        QTest::newRow("catalog") << "select table_name, table_type from user_catalog where table_name like 'DICT%' order by 1"
                                 << "DICT_CHILD|TABLE\nDICT_CHILD_V|VIEW\nDICT_PARENT|TABLE\nDICT_SEQ|SEQUENCE\nDICT_SYN|SYNONYM";
        QTest::newRow("table comments") << "select comments from user_tab_comments where table_name = 'DICT_CHILD'" << "Child rows";
        QTest::newRow("column comments") << "select column_name, comments from user_col_comments where table_name = 'DICT_CHILD' and comments is not null"
                                         << "QTY|Quantity";
        QTest::newRow("comments of dictionary columns") << "select comments from all_col_comments where owner = 'SYS' and table_name = 'ALL_TABLES' and column_name = 'OWNER'"
                                                        << "Owner of the table";
        QTest::newRow("dictionary table comment") << "select comments from all_tab_comments where owner = 'SYS' and table_name = 'ALL_CONSTRAINTS'"
                                                  << "Constraint definitions on accessible tables";
        QTest::newRow("updatable columns") << "select column_name, updatable from user_updatable_columns where table_name = 'DICT_CHILD_V' order by 1"
                                           << "ID|YES\nQTY|YES";
        QTest::newRow("empty kinds") << "select (select count(*) from user_mviews) + (select count(*) from all_scheduler_jobs) + (select count(*) from user_tab_partitions) from dual"
                                     << "0";
        QTest::newRow("user_sys_privs") << "select privilege from user_sys_privs order by 1" << "CREATE JOB\nCREATE SYNONYM\nCREATE VIEW\nDEBUG CONNECT SESSION\nUNLIMITED TABLESPACE";
        QTest::newRow("user_role_privs") << "select granted_role from user_role_privs order by 1" << "CONNECT\nRESOURCE";
        QTest::newRow("recyclebin synonym") << "select count(*) from recyclebin" << "0";
        QTest::newRow("get_ddl of a sequence") << "select dbms_metadata.get_ddl('SEQUENCE', 'DICT_SEQ') from dual"
                                               << "\n   CREATE SEQUENCE  \"DEMO\".\"DICT_SEQ\"  MINVALUE 1 MAXVALUE 1000 INCREMENT BY 5 START WITH 5 CACHE 10 NOORDER  NOCYCLE  NOKEEP  NOSCALE  GLOBAL";
        QTest::newRow("get_ddl of a synonym") << "select dbms_metadata.get_ddl('SYNONYM', 'DICT_SYN', 'DEMO') from dual"
                                              << "\n  CREATE OR REPLACE EDITIONABLE SYNONYM \"DEMO\".\"DICT_SYN\" FOR \"DEMO\".\"DICT_CHILD\"";
        QTest::newRow("get_ddl of an index") << "select dbms_metadata.get_ddl('INDEX', 'DICT_CHILD_PARENT_IX') from dual"
                                             << "\n  CREATE INDEX \"DEMO\".\"DICT_CHILD_PARENT_IX\" ON \"DEMO\".\"DICT_CHILD\" (\"PARENT_ID\", \"CREATED\" DESC) \n"
                                                "  PCTFREE 10 INITRANS 2 MAXTRANS 255 \n"
                                                "  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n"
                                                "  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n"
                                                "  TABLESPACE \"USERS\" ";
        QTest::newRow("java long name") << "select dbms_java.longname('a/b/C') from dual" << "a/b/C";
    }
    void rows_of_the_fixture()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildFixture(*demo);
        QCOMPARE(QueryText(*demo, query), expected);
    }

    // A column's COLLATE shows in the column views; other character columns use the session's
    // comparison, and non-character columns have none.
    void column_collation()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        // The name written shows, also where it compares as another name does (BINARY,
        // USING_NLS_SORT_CI); a column given none shows the table's default, USING_NLS_COMP.
        QCOMPARE(RunAll(*demo, {"create table coll_t (ci varchar2(10) collate binary_ci, ai nvarchar2(10) collate binary_ai, "
                                "plain varchar2(10), bin char(3) collate binary, n number, "
                                "sort_ci varchar2(5) collate using_nls_sort_ci, comp varchar2(5) collate \"USING_NLS_COMP\")",
                                "alter table coll_t add (later varchar2(5) collate binary_ci)",
                                // a rebuild keeps the names
                                "alter table coll_t add constraint coll_t_ck check (n > 0)",
                                "create view coll_v as select ci, bin, plain collate binary_ai pai from coll_t"}),
                 0);
        const QString expected = QStringLiteral("CI|BINARY_CI\nAI|BINARY_AI\nPLAIN|USING_NLS_COMP\nBIN|BINARY\nN|\n"
                                                "SORT_CI|USING_NLS_SORT_CI\nCOMP|USING_NLS_COMP\nLATER|BINARY_CI");
        for (const char *view : {"user_tab_columns", "all_tab_columns", "user_tab_cols", "all_tab_cols"}) {
            QCOMPARE(QueryText(*demo, QStringLiteral("select column_name, collation from %1 where table_name = 'COLL_T' "
                                                     "order by column_id").arg(QLatin1String(view))),
                     expected);
        }
        auto sys = SystemSession(db);
        QCOMPARE(QueryText(*sys, "select column_name, collation from dba_tab_columns where owner = 'DEMO' and table_name = 'COLL_T' "
                                 "order by column_id"),
                 expected);
        // A view's columns carry the collation of what they select.
        QCOMPARE(QueryText(*demo, "select column_name, collation from user_tab_columns where table_name = 'COLL_V' order by column_id"),
                 QStringLiteral("CI|BINARY_CI\nBIN|BINARY\nPAI|BINARY_AI"));
        // The name written does not change how the column compares.
        QCOMPARE(RunAll(*demo, {"insert into coll_t (ci, bin, sort_ci, comp) values ('Ab', 'Ab', 'Ab', 'Ab')"}), 0);
        QCOMPARE(QueryText(*demo, "select count(*) from coll_t where ci = 'AB' and bin = 'Ab' and sort_ci = 'aB' and comp = 'Ab'"),
                 QStringLiteral("1"));
        QCOMPARE(QueryText(*demo, "select count(*) from coll_t where bin = 'AB' or comp = 'AB'"), QStringLiteral("0"));
    }

    // The column views of a file made before they showed the collation written are made again
    // when the file is opened; the file's tables and their rows are untouched.
    void column_collation_in_older_file()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        {
            auto s = DemoSession(TDatabase::OpenFile(path));
            QCOMPARE(RunAll(*s, {"create table c_old (a varchar2(5) collate binary_ci, b varchar2(5))",
                                 "insert into c_old values ('x', 'y')", "commit"}),
                     0);
        }
        {
            // As an older version wrote them (COLLATION always USING_NLS_COMP), and stored as
            // SQLite views in the file, as older versions stored every dictionary view.
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            sqlite3_stmt *st = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db, "SELECT o.sqlite_name, v.sqlite_text, o.obj_id FROM brv_objects o JOIN brv_views v "
                                            "ON v.obj_id = o.obj_id WHERE o.owner = 'SYS' AND o.object_name LIKE '%TAB_COL%'",
                                        -1, &st, nullptr),
                     SQLITE_OK);
            QStringList rewrite;
            while (sqlite3_step(st) == SQLITE_ROW) {
                QString sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
                const int at = int(sql.indexOf(QLatin1String("CASE WHEN c.char_used IS NULL THEN NULL WHEN c.ora_type LIKE '%,%,%,%,%,%,%,%,%'")));
                if (at < 0) {
                    continue;
                }
                sql = sql.left(at) + QStringLiteral("'USING_NLS_COMP'") + sql.mid(sql.indexOf(QLatin1String(" END"), at) + 4);
                const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                rewrite << QStringLiteral("DROP VIEW IF EXISTS \"%1\"; CREATE VIEW \"%1\" AS %2; UPDATE brv_views SET sqlite_text = '%3' "
                                          "WHERE obj_id = %4;")
                               .arg(name, sql, QString(sql).replace(QLatin1Char('\''), QStringLiteral("''")),
                                    QString::number(sqlite3_column_int64(st, 2)));
            }
            sqlite3_finalize(st);
            QVERIFY(rewrite.size() >= 6);
            QCOMPARE(sqlite3_exec(db, rewrite.join(QLatin1Char(' ')).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        auto s = DemoSession(TDatabase::OpenFile(path));
        QCOMPARE(QueryText(*s, "select column_name, collation from user_tab_cols where table_name = 'C_OLD' order by column_id"),
                 QStringLiteral("A|BINARY_CI\nB|USING_NLS_COMP"));
        QCOMPARE(QueryText(*s, "select a, b from c_old where a = 'X'"), QStringLiteral("x|y"));
    }

    // The index behind a primary or unique key is an object of its own, as in Oracle.
    void key_indexes_are_objects()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create table pk_t (id number constraint pk_t_pk primary key, code varchar2(10) constraint "
                                "pk_t_uk unique)"}),
                 0);
        QCOMPARE(QueryText(*demo, "select object_name, object_type, status from user_objects where object_type = 'INDEX' "
                                  "and object_name like 'PK\\_T%' escape '\\' order by 1"),
                 QStringLiteral("PK_T_PK|INDEX|VALID\nPK_T_UK|INDEX|VALID"));
        QCOMPARE(QueryText(*demo, "select count(*) from user_indexes i where not exists (select 1 from user_objects o "
                                  "where o.object_name = i.index_name and o.object_type = 'INDEX')"),
                 QStringLiteral("0"));
        QCOMPARE(RunAll(*demo, {"drop table pk_t purge"}), 0);
        QCOMPARE(QueryText(*demo, "select count(*) from user_objects where object_name like 'PK\\_T%' escape '\\'"),
                 QStringLiteral("0"));
    }

    void drop_index_leaves_the_table()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildFixture(*demo);
        QCOMPARE(RunAll(*demo, {"drop index dict_child_parent_ix"}), 0);
        QCOMPARE(QueryText(*demo, "select count(*) from user_indexes where index_name = 'DICT_CHILD_PARENT_IX'"),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*demo, "select count(*) from dict_child"), QStringLiteral("0"));
    }

    void recyclebin_lists_dropped_tables()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildFixture(*demo);
        QCOMPARE(RunAll(*demo, {"drop table dict_child"}), 0);
        // the table's index goes with it
        QCOMPARE(QueryText(*demo, "select original_name, operation, type, can_undrop from user_recyclebin order by type desc"),
                 QStringLiteral("DICT_CHILD|DROP|TABLE|YES\nDICT_CHILD_PARENT_IX|DROP|INDEX|NO"));
        QCOMPARE(QueryText(*demo, "select dropped from user_tables where table_name like 'BIN$%'"), QStringLiteral("YES"));
        auto sys = SystemSession(db);
        QCOMPARE(QueryText(*sys, "select owner, original_name from dba_recyclebin where type = 'TABLE'"), QStringLiteral("DEMO|DICT_CHILD"));
    }

    void get_ddl_of_a_table_with_constraints()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildFixture(*demo);
        const QString ddl = QueryText(*demo, "select dbms_metadata.get_ddl('TABLE', 'DICT_CHILD', 'DEMO') from dual");
        const QString expected = QStringLiteral(
            "\n  CREATE TABLE \"DEMO\".\"DICT_CHILD\" \n"
            "   (\t\"ID\" NUMBER(6,0), \n"
            "\t\"PARENT_ID\" NUMBER(6,0), \n"
            "\t\"QTY\" NUMBER(8,2) DEFAULT 0, \n"
            "\t\"NOTE\" CLOB, \n"
            "\t\"PICTURE\" BLOB, \n"
            "\t\"CREATED\" DATE, \n"
            "\t CONSTRAINT \"DICT_CHILD_QTY_CK\" CHECK (qty >= 0) ENABLE, \n"
            "\t PRIMARY KEY (\"ID\")\n  USING INDEX ENABLE, \n"
            "\t CONSTRAINT \"DICT_CHILD_FK\" FOREIGN KEY (\"PARENT_ID\")\n"
            "\t  REFERENCES \"DEMO\".\"DICT_PARENT\" (\"ID\") ON DELETE CASCADE ENABLE\n"
            "   ) SEGMENT CREATION IMMEDIATE \n  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS LOGGING\n"
            "  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n"
            "  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n"
            "  TABLESPACE \"USERS\" ");
        QCOMPARE(ddl, expected);
        // NOT NULL columns and a named primary key.
        const QString parent = QueryText(*demo, "select dbms_metadata.get_ddl('TABLE', 'DICT_PARENT') from dual");
        QVERIFY2(parent.contains(QLatin1String("\"CODE\" VARCHAR2(10 CHAR) NOT NULL ENABLE")), qPrintable(parent));
        QVERIFY2(parent.contains(QLatin1String("CONSTRAINT \"DICT_PARENT_PK\" PRIMARY KEY (\"ID\")")), qPrintable(parent));
        QVERIFY2(parent.contains(QLatin1String("CONSTRAINT \"DICT_PARENT_CODE_UK\" UNIQUE (\"CODE\")")), qPrintable(parent));
        const QString view = QueryText(*demo, "select dbms_metadata.get_ddl('VIEW', 'DICT_CHILD_V') from dual");
        QCOMPARE(view, QStringLiteral("\n  CREATE OR REPLACE FORCE EDITIONABLE VIEW \"DEMO\".\"DICT_CHILD_V\" (\"ID\", \"QTY\") AS \n  select id, qty from dict_child"));
        // Unknown objects, other schemas without the dictionary privilege, unknown types.
        QString message;
        QCOMPARE(RunAll(*demo, {"select dbms_metadata.get_ddl('TABLE', 'NOPE') from dual"}, nullptr, &message), 31603);
        QCOMPARE(message, QStringLiteral("ORA-31603: object \"NOPE\" of type TABLE not found in schema \"DEMO\""));
        QCOMPARE(RunAll(*demo, {"select dbms_metadata.get_ddl('TABLE', 'DUAL', 'SYS') from dual"}), 31603);
        QCOMPARE(RunAll(*demo, {"select dbms_metadata.get_ddl('WIDGET', 'EMP') from dual"}), 31600);
        auto sys = SystemSession(db);
        QVERIFY(QueryText(*sys, "select dbms_metadata.get_ddl('TABLE', 'EMP', 'DEMO') from dual").contains(QLatin1String("CONSTRAINT \"EMP_MGR_FK\"")));
    }

    void visibility_follows_privileges()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(RunAll(*system, {"create user scott identified by tiger", "grant create session, create table, unlimited tablespace to scott"}), 0);
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"grant select on emp to scott"}), 0);
        auto scott = TSession::Logon(db, QStringLiteral("scott"), QStringLiteral("tiger"));
        QCOMPARE(RunAll(*scott, {"create table mine (x number)"}), 0);
        QCOMPARE(QueryText(*scott, "select owner, table_name from all_tables where owner in ('DEMO', 'SCOTT') order by 1, 2"),
                 QStringLiteral("DEMO|EMP\nSCOTT|MINE"));
        QCOMPARE(QueryText(*scott, "select count(*) from all_tab_columns where owner = 'DEMO' and table_name = 'DEPT'"), QStringLiteral("0"));
        QCOMPARE(QueryText(*scott, "select count(*) from all_constraints where owner = 'DEMO' and table_name = 'EMP'"), QStringLiteral("5"));
        QCOMPARE(QueryText(*scott, "select table_schema, table_name, privilege from all_tab_privs where grantee = 'SCOTT'"),
                 QStringLiteral("DEMO|EMP|SELECT"));
        // DBA_ views and the V$ family: ORA-00942 without SELECT ANY DICTIONARY, even for a user
        // with SELECT ANY TABLE.
        for (const char *query : {"select count(*) from dba_tables", "select count(*) from sys.dba_users",
                                  "select count(*) from dba_segments"}) {
            QCOMPARE(RunAll(*scott, {QString::fromLatin1(query)}), 942);
        }
        QCOMPARE(RunAll(*system, {"grant select any table to scott"}), 0);
        QCOMPARE(RunAll(*scott, {"select count(*) from dba_tables"}), 942);
        QCOMPARE(QueryText(*scott, "select count(*) from all_tables where owner = 'DEMO'"), QStringLiteral("3"));
        // An object grant opens one view; SELECT ANY DICTIONARY opens them all.
        QCOMPARE(RunAll(*system, {"revoke select any table from scott"}), 0);
        auto sys = TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"), TConnectMode::cmSysDba);
        QCOMPARE(RunAll(*sys, {"grant select on dba_users to scott"}), 0);
        QCOMPARE(QueryText(*scott, "select count(*) from dba_users where username = 'SCOTT'"), QStringLiteral("1"));
        QCOMPARE(RunAll(*scott, {"select count(*) from dba_tables"}), 942);
        QCOMPARE(RunAll(*system, {"grant select any dictionary to scott"}), 0);
        QCOMPARE(QueryText(*scott, "select count(*) from dba_tables where owner = 'DEMO'"), QStringLiteral("3"));
        // SYSTEM holds it through DBA.
        QCOMPARE(QueryText(*system, "select count(*) from dba_tables where owner = 'SCOTT'"), QStringLiteral("1"));
        QCOMPARE(QueryText(*system, "select account_status, profile, default_tablespace from dba_users where username = 'SCOTT'"),
                 QStringLiteral("OPEN|DEFAULT|USERS"));
    }

    // A table's owner sees another schema's index on the table; USER_INDEXES stays the owner's
    // own. A check constraint lists the columns its condition names.
    void indexes_and_check_columns_of_a_table()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create table ic (a number, \"Mixed b\" varchar2(5), c number, constraint ic_ck check "
                                "(\"Mixed b\" <> 'a' and upper(c) < 10 and a > 0))"}),
                 0);
        QCOMPARE(RunAll(*system, {"create index system.ic_other on demo.ic (c)"}), 0);
        QCOMPARE(QueryText(*demo, "select owner, index_name from all_indexes where table_name = 'IC'"),
                 QStringLiteral("SYSTEM|IC_OTHER"));
        QCOMPARE(QueryText(*demo, "select index_owner, column_name from all_ind_columns where table_name = 'IC'"),
                 QStringLiteral("SYSTEM|C"));
        QCOMPARE(QueryText(*demo, "select count(*) from user_indexes where table_name = 'IC'"), QStringLiteral("0"));
        QCOMPARE(QueryText(*demo, "select column_name, position from user_cons_columns where constraint_name = 'IC_CK' "
                                  "order by column_name"),
                 QStringLiteral("A|\nC|\nMixed b|"));
        QCOMPARE(RunAll(*demo, {"alter table ic add constraint ic_ck2 check (c between a and 5)"}), 0);
        QCOMPARE(QueryText(*demo, "select column_name from user_cons_columns where constraint_name = 'IC_CK2' order by 1"),
                 QStringLiteral("A\nC"));
    }

    void storage_grows_with_the_data()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        auto system = SystemSession(db);
        QCOMPARE(RunAll(*demo, {"create table big (id number primary key, filler varchar2(400))"}), 0);
        const QString segments = "select segment_type, bytes, blocks, extents from user_segments where segment_name = 'BIG'";
        const QString before = QueryText(*demo, segments);
        const QString usersBefore = QueryText(*system, "select bytes from dba_data_files where tablespace_name = 'USERS'");
        QCOMPARE(before.section(QLatin1Char('|'), 0, 0), QStringLiteral("TABLE"));
        QCOMPARE(RunAll(*demo, {"insert into big select level, rpad('x', 400, 'y') from dual connect by level <= 3000", "commit"}), 0);
        const QString after = QueryText(*demo, segments);
        QVERIFY2(after.section(QLatin1Char('|'), 1, 1).toLongLong() > before.section(QLatin1Char('|'), 1, 1).toLongLong() + 1000000,
                 qPrintable(before + QStringLiteral(" -> ") + after));
        QVERIFY(after.section(QLatin1Char('|'), 3, 3).toInt() > 1);
        QVERIFY(QueryText(*system, "select bytes from dba_data_files where tablespace_name = 'USERS'").toLongLong() > usersBefore.toLongLong());
        // The primary key's index is a segment of its own; its extents add up to the segment.
        QCOMPARE(QueryText(*system, "select count(*) from dba_segments where owner = 'DEMO' and segment_type = 'INDEX' and bytes > 0 "
                                    "and segment_name in (select index_name from dba_indexes where table_name = 'BIG')"),
                 QStringLiteral("1"));
        QCOMPARE(QueryText(*system, "select sum(e.blocks) - max(s.blocks) from dba_extents e, dba_segments s where e.owner = 'DEMO' "
                                    "and e.segment_name = 'BIG' and s.owner = e.owner and s.segment_name = e.segment_name"),
                 QStringLiteral("0"));
        // Monitoring counts the changes.
        QCOMPARE(QueryText(*demo, "select inserts, updates, deletes from user_tab_modifications where table_name = 'BIG'"),
                 QStringLiteral("3000|0|0"));
        QVERIFY(QueryText(*system, "select count(*) from dba_tablespaces").toInt() == 5);
        QVERIFY(QueryText(*system, "select count(*) from dba_free_space").toInt() >= 1);
    }
};

BRENVO_TEST(tst_Dictionary)
#include "tst_Dictionary.moc"
