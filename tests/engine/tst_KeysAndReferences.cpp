#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

#include <map>

using namespace engine;
using namespace enginetest;

// Who may make a foreign key (the owner of the child table needs REFERENCES on the parent, or
// owns it) and which index a primary or unique key added to a table with indexes uses.
class tst_KeysAndReferences : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::map<QString, std::unique_ptr<TSession>> FSessions;

    TSession &As(const QString &user)
    {
        auto &s = FSessions[user];
        if (!s) {
            s = TSession::Logon(FDb, user, user == QLatin1String("system") ? QStringLiteral("manager") : user);
        }
        return *s;
    }

    // Runs "user> statement" lines in order; the ORA code of the first failure, 0 when all pass.
    int Run(const QStringList &lines)
    {
        for (const QString &line : lines) {
            const int mark = int(line.indexOf(QLatin1String("> ")));
            const int code = RunAll(As(line.left(mark)), {line.mid(mark + 2)});
            if (code != 0) {
                return code;
            }
        }
        return 0;
    }

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        QCOMPARE(Run({"system> create user hr2 identified by hr2", "system> grant create session, create table to hr2",
                      "system> create user hr3 identified by hr3", "system> grant create session, create table to hr3",
                      "system> create user builder identified by builder",
                      "system> grant create session, create any table, alter any table to builder",
                      "system> create role ref_role",
                      "hr2> create table regions (region_id number constraint reg_id_pk primary key, region_name varchar2(25))",
                      "system> alter user hr2 quota unlimited on users", "system> alter user hr3 quota unlimited on users"}),
                 0);
    }
    void cleanup()
    {
        FSessions.clear();
        FDb.reset();
    }

    void references_privilege_rules_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("code");
        QTest::newRow("owner of both tables")
            << QStringList{"hr2> create table countries (id char(2), region_id number references regions)"} << 0;
        QTest::newRow("SYSTEM under the owner's CURRENT_SCHEMA")
            << QStringList{"system> alter session set current_schema = hr2",
                           "system> create table countries (id char(2), region_id number references regions (region_id))"}
            << 0;
        QTest::newRow("SYSTEM naming the owner's schema")
            << QStringList{"system> create table hr2.t3 (x number references hr2.regions (region_id))"} << 0;
        QTest::newRow("ALTER TABLE under the owner's CURRENT_SCHEMA")
            << QStringList{"system> alter session set current_schema = hr2", "system> create table t5 (x number)",
                           "system> alter table t5 add constraint t5_fk foreign key (x) references regions"}
            << 0;
        QTest::newRow("CREATE ANY TABLE in the owner's schema")
            << QStringList{"builder> create table hr2.t3 (x number references hr2.regions)"} << 0;
        QTest::newRow("CREATE ANY TABLE in a third schema")
            << QStringList{"builder> create table hr3.t3 (x number references hr2.regions)"} << 1031;
        QTest::newRow("the creator's grant does not serve the owner")
            << QStringList{"hr2> grant references on regions to builder",
                           "builder> create table hr3.t3 (x number references hr2.regions)"}
            << 1031;
        QTest::newRow("REFERENCES granted to the owner")
            << QStringList{"hr2> grant references on regions to hr3", "hr3> create table t3 (x number references hr2.regions)"}
            << 0;
        QTest::newRow("REFERENCES granted to the owner, table made by CREATE ANY")
            << QStringList{"hr2> grant references on regions to hr3",
                           "builder> create table hr3.t3 (x number references hr2.regions (region_id))"}
            << 0;
        QTest::newRow("REFERENCES of the key column")
            << QStringList{"hr2> grant references (region_id) on regions to hr3",
                           "hr3> create table t3 (x number references hr2.regions)"}
            << 0;
        QTest::newRow("REFERENCES of another column")
            << QStringList{"hr2> alter table regions add constraint reg_name_uk unique (region_name)",
                           "hr2> grant references (region_id) on regions to hr3",
                           "hr3> create table t3 (x varchar2(25) references hr2.regions (region_name))"}
            << 1031;
        QTest::newRow("REFERENCES granted to PUBLIC")
            << QStringList{"hr2> grant references on regions to public",
                           "hr3> create table t3 (x number references hr2.regions)"}
            << 0;
        QTest::newRow("SELECT only") << QStringList{"hr2> grant select on regions to hr3",
                                                    "hr3> create table t3 (x number references hr2.regions)"}
                                     << 1031;
        QTest::newRow("no privilege at all") << QStringList{"hr3> create table t3 (x number references hr2.regions)"} << 942;
        QTest::newRow("REFERENCES cannot go to a role")
            << QStringList{"hr2> grant references on regions to ref_role"} << 1931;
    }
    void references_privilege_rules()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, code);
        QCOMPARE(Run(lines), code);
        if (code == 0 && lines.last().contains(QLatin1String("references"))) {
            // the key is there and works
            QCOMPARE(QueryText(As(QStringLiteral("system")),
                               "select count(*) from dba_constraints where constraint_type = 'R' and r_owner = 'HR2'"),
                     QStringLiteral("1"));
        }
    }

    void key_uses_an_existing_index_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("indexColumns");
        QTest::addColumn<QString>("constraintIndex");
        QTest::newRow("unique index then ADD PRIMARY KEY of the same name")
            << QStringList{"create table regions (region_id number not null, region_name varchar2(25))",
                           "create unique index reg_id_pk on regions (region_id)",
                           "alter table regions add (constraint reg_id_pk primary key (region_id))"}
            << "REG_ID_PK|REGION_ID|1" << "REG_ID_PK";
        QTest::newRow("USING INDEX names the index")
            << QStringList{"create table regions (region_id number, region_name varchar2(25))",
                           "create unique index reg_ix on regions (region_id)",
                           "alter table regions add constraint reg_pk primary key (region_id) using index reg_ix"}
            << "REG_IX|REGION_ID|1" << "REG_IX";
        QTest::newRow("a non-unique index leading with the key's columns")
            << QStringList{"create table jh (emp number, start_date date, job varchar2(9))",
                           "create index jh_ix on jh (start_date, emp, job)",
                           "alter table jh add constraint jh_pk primary key (emp, start_date)"}
            << "JH_IX|START_DATE|1\nJH_IX|EMP|2\nJH_IX|JOB|3" << "JH_IX";
        QTest::newRow("no index on the key's columns: the key's own")
            << QStringList{"create table regions (region_id number, region_name varchar2(25))",
                           "create index reg_name_ix on regions (region_name)",
                           "alter table regions add constraint reg_pk primary key (region_id)"}
            << "REG_NAME_IX|REGION_NAME|1\nREG_PK|REGION_ID|1" << "REG_PK";
    }
    void key_uses_an_existing_index()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, indexColumns);
        QFETCH(QString, constraintIndex);
        TSession &hr3 = As(QStringLiteral("hr3"));
        QCOMPARE(RunAll(hr3, lines), 0);
        QCOMPARE(QueryText(hr3, "select index_name, column_name, column_position from user_ind_columns "
                                "order by index_name, column_position"),
                 indexColumns);
        QCOMPARE(QueryText(hr3, "select index_name from user_constraints where constraint_type = 'P'"), constraintIndex);
        // one row per index in USER_INDEXES too
        QCOMPARE(QueryText(hr3, "select count(*) - count(distinct index_name) from user_indexes"), QStringLiteral("0"));
    }

    void key_index_errors()
    {
        TSession &hr2 = As(QStringLiteral("hr2"));
        QCOMPARE(RunAll(hr2, {"create table t (a number, b number)", "create unique index t_b_ix on t (b)",
                              "create table u (a number)", "create unique index u_ix on u (a)"}),
                 0);
        QCOMPARE(RunAll(hr2, {"alter table t add constraint t_pk primary key (a) using index t_b_ix"}), 14196);
        QCOMPARE(RunAll(hr2, {"alter table t add constraint t_pk primary key (a) using index u_ix"}), 14196);
        QCOMPARE(RunAll(hr2, {"alter table t add constraint t_pk primary key (a) using index no_such_ix"}), 1418);
        QCOMPARE(RunAll(hr2, {"alter table t add constraint t_uk unique (b)"}), 0);
        QCOMPARE(RunAll(hr2, {"drop index t_b_ix"}), 2429);
        QCOMPARE(RunAll(hr2, {"insert into t values (1, 1)", "insert into t values (2, 1)"}), 1);
        QCOMPARE(RunAll(hr2, {"alter table t drop constraint t_uk", "drop index t_b_ix"}), 0);
        QCOMPARE(QueryText(hr2, "select count(*) from user_ind_columns where table_name = 'T'"), QStringLiteral("0"));
    }
};

BRENVO_TEST(tst_KeysAndReferences)
#include "tst_KeysAndReferences.moc"
