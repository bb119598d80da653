#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QRegularExpression>
#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{


// Two schemas: MDSRC holds the objects, MDDST is where their DDL runs again.
std::pair<std::unique_ptr<TSession>, std::unique_ptr<TSession>>
SourceAndTarget(const std::shared_ptr<TDatabase> &db)
{
    auto system = SystemSession(db);
    for (const char *user : {"mdsrc", "mddst"}) {
        const QString grant =
            QStringLiteral("grant create session, create table, create view, create sequence, "
                           "create synonym, create procedure, create cluster, "
                           "create trigger, create type, unlimited tablespace to %1")
                .arg(QLatin1String(user));
        if (RunAll(*system,
                   {QStringLiteral("create user %1 identified by pw").arg(QLatin1String(user)),
                    grant}) != 0) {
            return {};
        }
    }
    return {TSession::Logon(db, QStringLiteral("mdsrc"), QStringLiteral("pw")),
            TSession::Logon(db, QStringLiteral("mddst"), QStringLiteral("pw"))};
}

// GET_DDL called from PL/SQL; "ORA-nnnnn" when it fails.
QString PlsqlDdl(TSession &s, const QString &kind, const QString &name,
                 const QString &function = QStringLiteral("get_ddl"))
{
    try {
        auto stmt =
            s.Prepare(QStringLiteral("begin :d := dbms_metadata.%1(:k, :n); end;").arg(function));
        stmt->Bind(QStringLiteral("D"), QVariant(QString()));
        stmt->Bind(QStringLiteral("K"), QVariant(kind));
        stmt->Bind(QStringLiteral("N"), QVariant(name));
        stmt->Execute();
        return stmt->BindValue(QStringLiteral("D")).Value.toString();
    } catch (const EEngineError &e) {
        return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
    }
}

// The statements of a DDL text: each starts on a line of its own with CREATE, ALTER, COMMENT
// or GRANT.
QStringList SplitDdl(const QString &ddl)
{
    static const QRegularExpression start(
        QStringLiteral("\\n(?=\\s*(CREATE |ALTER TABLE |ALTER TRIGGER |COMMENT ON |GRANT ))"));
    QStringList out;
    for (QString part : ddl.split(start)) {
        part = part.trimmed();
        if (!part.isEmpty()) {
            out << part;
        }
    }
    return out;
}

void SetTransform(TSession &s, const char *name, bool value)
{
    QCOMPARE(
        RunAll(s, {QStringLiteral(
                       "begin dbms_metadata.set_transform_param(dbms_metadata.session_transform, "
                       "'%1', %2); end;")
                       .arg(QLatin1String(name),
                            value ? QStringLiteral("true") : QStringLiteral("false"))}),
        0);
}

} // namespace

// DBMS_METADATA writes DDL that re-creates each kind of object, shaped by the session transform.
class tst_Metadata : public QObject
{
    Q_OBJECT
private slots:
    void ddl_recreates_the_object_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("source");   // run in MDSRC
        QTest::addColumn<QStringList>("target");   // run in MDDST before the DDL
        QTest::addColumn<QStringList>("exercise"); // run in both after it
        QTest::addColumn<QString>("compare");      // the same rows in both

        QTest::newRow("TABLE") << "TABLE"
                               << "MD_T"
                               << QStringList{"create table md_t (id number(6) constraint md_t_pk "
                                              "primary key, code varchar2(10 char) constraint "
                                              "md_t_nn not null, qty number(8,2) default 0 "
                                              "constraint md_t_ck check (qty >= 0), note clob, "
                                              "made date, constraint md_t_uk unique (code))"}
                               << QStringList{} << QStringList{}
                               << "select column_name, data_type, data_length, data_precision, "
                                  "data_scale, nullable, data_default from "
                                  "user_tab_columns where table_name = 'MD_T' order by column_id";
        QTest::newRow("TABLE constraints")
            << "TABLE"
            << "MD_T"
            << QStringList{"create table md_t (id number(6) constraint md_t_pk primary key, code "
                           "varchar2(10 char) constraint "
                           "md_t_nn not null, qty number(8,2) constraint md_t_ck check (qty >= 0), "
                           "constraint md_t_uk unique (code))"}
            << QStringList{} << QStringList{}
            << "select constraint_name, constraint_type, search_condition, status from "
               "user_constraints "
               "where table_name = 'MD_T' order by 1";
        QTest::newRow("TABLE with a foreign key")
            << "TABLE"
            << "MD_C"
            << QStringList{"create table md_p (id number constraint md_p_pk primary key)",
                           "create table md_c (id number, p_id number constraint md_c_fk "
                           "references md_p on delete cascade)"}
            << QStringList{"create table md_p (id number constraint md_p_pk primary key)"}
            << QStringList{}
            << "select c.constraint_name, c.constraint_type, c.delete_rule, c.r_constraint_name "
               "from user_constraints c "
               "where c.table_name = 'MD_C'";
        // identity options written out: the table made again counts on as the original does
        QTest::newRow("TABLE with an identity column")
            << "TABLE"
            << "MD_I"
            << QStringList{"create table md_i (id number generated always as identity (start with 100 increment by 5 "
                           "maxvalue 100000 cache 10), v varchar2(5))",
                           "alter table md_i modify (id generated by default on null as identity (increment by 7 nocycle))"}
            << QStringList{} << QStringList{"insert into md_i (v) values ('a')", "insert into md_i values (null, 'b')"}
            << "select id, v, (select generation_type || ' ' || identity_options from user_tab_identity_cols), "
               "(select default_on_null from user_tab_columns where table_name = 'MD_I' and column_name = 'ID') "
               "from md_i order by id";
        QTest::newRow("TABLE with a descending identity column")
            << "TABLE"
            << "MD_D"
            << QStringList{"create table md_d (id number generated by default as identity (start with -10 increment by -3 "
                           "nocache order), v varchar2(5))"}
            << QStringList{} << QStringList{"insert into md_d (v) values ('a')", "insert into md_d (v) values ('b')"}
            << "select id, v, (select identity_options from user_tab_identity_cols) from md_d order by id";
        QTest::newRow("TABLE temporary")
            << "TABLE"
            << "MD_G"
            << QStringList{"create global temporary table md_g (x number) on commit preserve rows"}
            << QStringList{} << QStringList{}
            << "select temporary, duration from user_tables where table_name = 'MD_G'";
        QTest::newRow("INDEX")
            << "INDEX"
            << "MD_I_IX"
            << QStringList{"create table md_i (a number, b varchar2(5))",
                           "create index md_i_ix on md_i(b desc, a)"}
            << QStringList{"create table md_i (a number, b varchar2(5))"} << QStringList{}
            << "select i.index_name, i.uniqueness, c.column_position, c.descend from user_indexes "
               "i join user_ind_columns c "
               "on c.index_name = i.index_name where i.table_name = 'MD_I' order by 3";
        QTest::newRow("TABLE with PARALLEL n")
            << "TABLE"
            << "MD_PAR"
            << QStringList{"create table md_par (id number, amount number(10,2)) parallel 4"}
            << QStringList{} << QStringList{}
            << "select degree, instances from user_tables where table_name = 'MD_PAR'";
        QTest::newRow("TABLE with PARALLEL by default")
            << "TABLE"
            << "MD_PARD"
            << QStringList{"create table md_pard (id number)", "alter table md_pard parallel"}
            << QStringList{} << QStringList{}
            << "select degree, instances from user_tables where table_name = 'MD_PARD'";
        QTest::newRow("INDEX with PARALLEL n")
            << "INDEX"
            << "MD_PI_IX"
            << QStringList{"create table md_pi (a number, b varchar2(5))", "create index md_pi_ix on md_pi(b) parallel 6"}
            << QStringList{"create table md_pi (a number, b varchar2(5))"} << QStringList{}
            << "select index_name, degree, instances from user_indexes where table_name = 'MD_PI'";
        QTest::newRow("INDEX unique")
            << "INDEX"
            << "MD_U_IX"
            << QStringList{"create table md_u (a number)", "create unique index md_u_ix on md_u(a)"}
            << QStringList{"create table md_u (a number)"} << QStringList{}
            << "select index_name, uniqueness from user_indexes where table_name = 'MD_U'";
        QTest::newRow("VIEW")
            << "VIEW"
            << "MD_V"
            << QStringList{"create table md_vt (a number, b number)",
                           "create view md_v (x, y) as select a, b from md_vt where a > 0"}
            << QStringList{"create table md_vt (a number, b number)"}
            << QStringList{"insert into md_vt values (1, 2)"}
            << "select text, (select count(*) from md_v) from user_views where view_name = 'MD_V'";
        QTest::newRow("SEQUENCE") << "SEQUENCE"
                                  << "MD_S"
                                  << QStringList{"create sequence md_s start with 10 increment by "
                                                 "5 maxvalue 1000 cycle cache 5"}
                                  << QStringList{} << QStringList{}
                                  << "select min_value, max_value, increment_by, cycle_flag, "
                                     "cache_size, last_number from user_sequences";
        // the default MAXVALUE (28 nines) written beside an explicit MINVALUE
        QTest::newRow("SEQUENCE ascending to the default")
            << "SEQUENCE"
            << "MD_S2" << QStringList{"create sequence md_s2 minvalue 5 increment by 3"} << QStringList{} << QStringList{}
            << "select min_value, max_value, increment_by, last_number from user_sequences";
        // a descending sequence: MINVALUE -(10^27 - 1), MAXVALUE -1
        QTest::newRow("SEQUENCE descending by default")
            << "SEQUENCE"
            << "MD_S3" << QStringList{"create sequence md_s3 increment by -1"} << QStringList{} << QStringList{}
            << "select to_char(min_value), max_value, increment_by, last_number from user_sequences";
        QTest::newRow("INDEX of a cluster")
            << "INDEX"
            << "MD_C_IX" << QStringList{"create cluster md_c (k number(4)) size 256", "create index md_c_ix on cluster md_c"}
            << QStringList{"create cluster md_c (k number(4)) size 256"} << QStringList{}
            << "select index_name, index_type, table_name, table_type, uniqueness from user_indexes";
        QTest::newRow("SYNONYM")
            << "SYNONYM"
            << "MD_SYN"
            << QStringList{"create table md_st (x number)", "create synonym md_syn for md_st"}
            << QStringList{"create table md_st (x number)"}
            << QStringList{"insert into md_syn values (7)"}
            << "select synonym_name, table_name, (select sum(x) from md_syn) from user_synonyms";
        QTest::newRow("CONSTRAINT check")
            << "CONSTRAINT"
            << "MD_K_CK"
            << QStringList{"create table md_k (a number, b number, constraint md_k_ck check (a < "
                           "b))"}
            << QStringList{"create table md_k (a number, b number)"} << QStringList{}
            << "select constraint_name, constraint_type, search_condition from user_constraints "
               "where table_name = 'MD_K'";
        QTest::newRow("CONSTRAINT primary key")
            << "CONSTRAINT"
            << "MD_K2_PK"
            << QStringList{"create table md_k2 (a number constraint md_k2_pk primary key)"}
            << QStringList{"create table md_k2 (a number)"} << QStringList{}
            << "select constraint_name, constraint_type, status from user_constraints where "
               "table_name = 'MD_K2'";
        QTest::newRow("CONSTRAINT not null")
            << "CONSTRAINT"
            << "MD_K3_NN"
            << QStringList{"create table md_k3 (a number constraint md_k3_nn not null)"}
            << QStringList{"create table md_k3 (a number)"} << QStringList{}
            << "select c.constraint_name, c.search_condition, t.nullable from user_constraints c "
               "join user_tab_columns t "
               "on t.table_name = c.table_name where c.table_name = 'MD_K3'";
        QTest::newRow("REF_CONSTRAINT")
            << "REF_CONSTRAINT"
            << "MD_RC_FK"
            << QStringList{"create table md_rp (id number constraint md_rp_pk primary key)",
                           "create table md_rc (p number, constraint md_rc_fk foreign key (p) "
                           "references md_rp)"}
            << QStringList{"create table md_rp (id number constraint md_rp_pk primary key)",
                           "create table md_rc (p number)"}
            << QStringList{}
            << "select constraint_name, constraint_type, delete_rule, r_constraint_name from "
               "user_constraints where table_name = 'MD_RC'";
        QTest::newRow("TRIGGER") << "TRIGGER"
                                 << "MD_TRG"
                                 << QStringList{"create table md_tt (x number, y number)",
                                                "create trigger md_trg before insert on md_tt for "
                                                "each row\nbegin\n  :new.y := :new.x * 2;\nend;"}
                                 << QStringList{"create table md_tt (x number, y number)"}
                                 << QStringList{"insert into md_tt (x) values (3)"}
                                 << "select trigger_name, trigger_type, triggering_event, "
                                    "table_name, status, (select y from md_tt) from user_triggers";
        QTest::newRow("TRIGGER disabled")
            << "TRIGGER"
            << "MD_TRG"
            << QStringList{"create table md_tt (x number, y number)",
                           "create trigger md_trg before insert on md_tt for each row\nbegin\n  "
                           ":new.y := :new.x * 2;\nend;",
                           "alter trigger md_trg disable"}
            << QStringList{"create table md_tt (x number, y number)"}
            << QStringList{"insert into md_tt (x) values (3)"}
            << "select trigger_name, status, (select nvl(y, -1) from md_tt) from user_triggers";
        QTest::newRow("PROCEDURE") << "PROCEDURE"
                                   << "MD_PROC"
                                   << QStringList{"create procedure md_proc(p_x in number, p_y out "
                                                  "number) is\nbegin\n  p_y := p_x + 1;\nend;"}
                                   << QStringList{} << QStringList{}
                                   << "select o.status, a.argument_name, a.position, a.data_type, "
                                      "a.in_out from user_objects o join user_arguments a "
                                      "on a.object_name = o.object_name where o.object_name = "
                                      "'MD_PROC' order by a.position";
        QTest::newRow("FUNCTION")
            << "FUNCTION"
            << "MD_FN"
            << QStringList{"create function md_fn(p number) return number is begin return p * 3; "
                           "end;"}
            << QStringList{} << QStringList{}
            << "select status, md_fn(2) from user_objects where object_name = 'MD_FN'";
        QTest::newRow("PACKAGE")
            << "PACKAGE"
            << "MD_PKG"
            << QStringList{"create package md_pkg as\n  function f return number;\nend md_pkg;",
                           "create package body md_pkg as\n  function f return number is begin "
                           "return 42; end;\nend md_pkg;"}
            << QStringList{} << QStringList{}
            << "select object_type, status, md_pkg.f from user_objects where object_name = "
               "'MD_PKG' order by 1";
        QTest::newRow("PACKAGE_SPEC")
            << "PACKAGE_SPEC"
            << "MD_PKG" << QStringList{"create package md_pkg as\n  c constant number := 5;\nend;"}
            << QStringList{} << QStringList{}
            << "select object_type, status from user_objects where object_name = 'MD_PKG' order by "
               "1";
        QTest::newRow("PACKAGE_BODY")
            << "PACKAGE_BODY"
            << "MD_PKG"
            << QStringList{"create package md_pkg as function f return number; end;",
                           "create package body md_pkg as function f return number is begin return "
                           "7; end; end;"}
            << QStringList{"create package md_pkg as function f return number; end;"}
            << QStringList{}
            << "select object_type, status, md_pkg.f from user_objects where object_name = "
               "'MD_PKG' order by 1";
        QTest::newRow("TYPE")
            << "TYPE"
            << "MD_TYP"
            << QStringList{"create type md_typ as object (a number, member function twice return "
                           "number)",
                           "create type body md_typ as member function twice return number is "
                           "begin return a * 2; end; end;"}
            << QStringList{} << QStringList{}
            << "select o.object_type, o.status, t.attr_name, t.attr_type_name from user_objects o "
               "join user_type_attrs t "
               "on t.type_name = o.object_name where o.object_name = 'MD_TYP' order by 1";
        QTest::newRow("TYPE_SPEC")
            << "TYPE_SPEC"
            << "MD_LIST" << QStringList{"create type md_list as table of varchar2(20)"}
            << QStringList{} << QStringList{}
            << "select type_name, coll_type, elem_type_name, length from user_coll_types";
        QTest::newRow("TYPE_BODY")
            << "TYPE_BODY"
            << "MD_TYP"
            << QStringList{"create type md_typ as object (a number, member function twice return "
                           "number)",
                           "create type body md_typ as member function twice return number is "
                           "begin return a * 2; end; end;"}
            << QStringList{"create type md_typ as object (a number, member function twice return "
                           "number)"}
            << QStringList{}
            << "select object_type, status from user_objects where object_name = 'MD_TYP' order by "
               "1";
        QTest::newRow("COMMENT") << "COMMENT"
                                 << "MD_CT"
                                 << QStringList{"create table md_ct (a number)",
                                                "comment on table md_ct is 'It''s a table'",
                                                "comment on column md_ct.a is 'column a'"}
                                 << QStringList{"create table md_ct (a number)"} << QStringList{}
                                 << "select t.comments, c.column_name, c.comments from "
                                    "user_tab_comments t join user_col_comments c "
                                    "on c.table_name = t.table_name where t.table_name = 'MD_CT'";
    }

    void ddl_recreates_the_object()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QStringList, source);
        QFETCH(QStringList, target);
        QFETCH(QStringList, exercise);
        QFETCH(QString, compare);
        auto db = TDatabase::OpenMemory();
        auto [src, dst] = SourceAndTarget(db);
        QVERIFY(src && dst);
        QCOMPARE(FirstError(*src, source), QString());
        SetTransform(*src, "EMIT_SCHEMA", false);
        const QString ddl = PlsqlDdl(*src, kind, name);
        QVERIFY2(!ddl.startsWith(QLatin1String("ORA-")), qPrintable(ddl));
        QVERIFY2(!ddl.contains(QLatin1String("MDSRC")), qPrintable(ddl));
        // SQL and PL/SQL write the same text
        {
            auto sql =
                src->Prepare(QStringLiteral("select dbms_metadata.get_ddl(:k, :n) from dual"));
            sql->Bind(1, QVariant(kind));
            sql->Bind(2, QVariant(name));
            sql->Execute();
            QVERIFY(sql->Next());
            QCOMPARE(sql->Row().value(0).toString(), ddl);
            QVERIFY(!sql->Next());
        }
        QCOMPARE(FirstError(*dst, target), QString());
        QString message;
        const int code = RunAll(*dst, SplitDdl(ddl), nullptr, &message);
        QVERIFY2(code == 0, qPrintable(message + QLatin1Char('\n') + ddl));
        // one writer at a time: each side commits what it did
        QCOMPARE(FirstError(*src, exercise + QStringList{"commit"}), QString());
        QCOMPARE(FirstError(*dst, exercise + QStringList{"commit"}), QString());
        const QString expected = QueryText(*src, compare);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(QueryText(*dst, compare), expected);
    }

    void users_roles_and_grants_are_recreated()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto [src, dst] = SourceAndTarget(db);
        QVERIFY(src && dst);
        QCOMPARE(FirstError(*system,
                            {"create role md_role",
                             "create user mdg identified by \"Secret1\" default tablespace users",
                             "grant create session, create table to mdg",
                             "grant create view to mdg with admin option",
                             "grant md_role, connect to mdg"}),
                 QString());
        QCOMPARE(FirstError(
                     *src, {"create table md_t (a number)", "grant select, insert on md_t to mdg"}),
                 QString());
        const QString user = PlsqlDdl(*system, QStringLiteral("USER"), QStringLiteral("MDG"));
        const QString role = PlsqlDdl(*system, QStringLiteral("ROLE"), QStringLiteral("MD_ROLE"));
        const QString sysGrants =
            PlsqlDdl(*system, QStringLiteral("SYSTEM_GRANT"), QStringLiteral("MDG"),
                     QStringLiteral("get_granted_ddl"));
        const QString roleGrants =
            PlsqlDdl(*system, QStringLiteral("ROLE_GRANT"), QStringLiteral("MDG"),
                     QStringLiteral("get_granted_ddl"));
        const QString objGrants =
            PlsqlDdl(*system, QStringLiteral("OBJECT_GRANT"), QStringLiteral("MDG"),
                     QStringLiteral("get_granted_ddl"));
        for (const QString &ddl : {user, role, sysGrants, roleGrants, objGrants}) {
            QVERIFY2(!ddl.startsWith(QLatin1String("ORA-")), qPrintable(ddl));
        }
        QVERIFY2(
            sysGrants.contains(QLatin1String("GRANT CREATE VIEW TO \"MDG\" WITH ADMIN OPTION")),
            qPrintable(sysGrants));
        const QString privs = QStringLiteral(
            "select privilege, admin_option from dba_sys_privs where grantee = 'MDG' order by 1");
        const QString roles = QStringLiteral(
            "select granted_role from dba_role_privs where grantee = 'MDG' order by 1");
        const QString tabPrivs = QStringLiteral("select owner, table_name, privilege from "
                                                "dba_tab_privs where grantee = 'MDG' order by 3");
        const QString userRow = QStringLiteral("select default_tablespace, temporary_tablespace "
                                               "from dba_users where username = 'MDG'");
        const QString before = QueryText(*system, privs) + QueryText(*system, roles) +
                               QueryText(*system, tabPrivs) + QueryText(*system, userRow);
        QCOMPARE(FirstError(*system, {"drop user mdg cascade", "drop role md_role"}), QString());
        QStringList statements =
            SplitDdl(role) + SplitDdl(user) + SplitDdl(sysGrants) + SplitDdl(roleGrants);
        QCOMPARE(RunAll(*system, statements), 0);
        QCOMPARE(RunAll(*src, SplitDdl(objGrants)), 0);
        QCOMPARE(QueryText(*system, privs) + QueryText(*system, roles) +
                     QueryText(*system, tabPrivs) + QueryText(*system, userRow),
                 before);
        // the password came over as its stored hash
        auto mdg = TSession::Logon(db, QStringLiteral("mdg"), QStringLiteral("Secret1"));
        QCOMPARE(QueryText(*mdg, "select count(*) from mdsrc.md_t"), QStringLiteral("0"));
        // a hash that is no stored hash is refused
        QCOMPARE(RunAll(*system, {"create user mdh identified by values 'plain'"}), 2153);
    }

    void dependent_ddl_recreates_what_hangs_on_a_table_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("compare");
        QTest::newRow("INDEX")
            << "INDEX"
            << "select index_name, uniqueness from user_indexes where table_name = 'MD_D' "
               "and index_name like '%IX' order by 1";
        QTest::newRow("CONSTRAINT") << "CONSTRAINT"
                                    << "select constraint_name, constraint_type from "
                                       "user_constraints where table_name = 'MD_D' "
                                       "and constraint_type <> 'R' order by 1";
        QTest::newRow("REF_CONSTRAINT") << "REF_CONSTRAINT"
                                        << "select constraint_name, r_constraint_name from "
                                           "user_constraints where table_name = 'MD_D' "
                                           "and constraint_type = 'R'";
        QTest::newRow("TRIGGER") << "TRIGGER"
                                 << "select trigger_name, status from user_triggers order by 1";
        QTest::newRow("COMMENT")
            << "COMMENT"
            << "select column_name, comments from user_col_comments where table_name = 'MD_D' "
               "and comments is not null";
        QTest::newRow("OBJECT_GRANT")
            << "OBJECT_GRANT"
            << "select grantee, privilege from user_tab_privs where table_name = 'MD_D'";
    }

    void dependent_ddl_recreates_what_hangs_on_a_table()
    {
        QFETCH(QString, kind);
        QFETCH(QString, compare);
        auto db = TDatabase::OpenMemory();
        auto [src, dst] = SourceAndTarget(db);
        QVERIFY(src && dst);
        const QStringList table = {"create table md_p (id number constraint md_p_pk primary key)",
                                   "create table md_d (a number, b varchar2(10), p number)"};
        QCOMPARE(
            FirstError(
                *src,
                table +
                    QStringList{
                        "alter table md_d add constraint md_d_uk unique (a)",
                        "alter table md_d add constraint md_d_ck check (a > 0)",
                        "alter table md_d add constraint md_d_fk foreign key (p) references md_p",
                        "create index md_d_b_ix on md_d(b)", "create index md_d_p_ix on md_d(p, b)",
                        "create trigger md_d_trg before insert on md_d for each row begin :new.b "
                        ":= upper(:new.b); end;",
                        "create trigger md_d_trg2 after delete on md_d begin null; end;",
                        "alter trigger md_d_trg2 disable", "comment on column md_d.a is 'the key'",
                        "comment on column md_d.b is 'a label'", "grant select on md_d to public",
                        "grant update on md_d to public"}),
            QString());
        SetTransform(*src, "EMIT_SCHEMA", false);
        const QString ddl =
            PlsqlDdl(*src, kind, QStringLiteral("MD_D"), QStringLiteral("get_dependent_ddl"));
        QVERIFY2(!ddl.startsWith(QLatin1String("ORA-")), qPrintable(ddl));
        QCOMPARE(FirstError(*dst, table), QString());
        QCOMPARE(RunAll(*dst, SplitDdl(ddl)), 0);
        const QString expected = QueryText(*src, compare);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(QueryText(*dst, compare), expected);
    }

    void transform_parameters_shape_the_ddl_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("SQLTERMINATOR")
            << "SQLTERMINATOR" << true << QStringList{"TABLESPACE \"USERS\" ;"} << QStringList{};
        QTest::newRow("SEGMENT_ATTRIBUTES")
            << "SEGMENT_ATTRIBUTES" << false << QStringList{"CONSTRAINT \"EMP_PK\""}
            << QStringList{"SEGMENT CREATION", "PCTFREE", "TABLESPACE"};
        QTest::newRow("TABLESPACE")
            << "TABLESPACE" << false << QStringList{"SEGMENT CREATION IMMEDIATE"}
            << QStringList{"TABLESPACE"};
        QTest::newRow("CONSTRAINTS")
            << "CONSTRAINTS" << false << QStringList{"FOREIGN KEY", "NOT NULL ENABLE"}
            << QStringList{"PRIMARY KEY", "CHECK ("};
        QTest::newRow("REF_CONSTRAINTS") << "REF_CONSTRAINTS" << false << QStringList{"PRIMARY KEY"}
                                         << QStringList{"FOREIGN KEY"};
        QTest::newRow("EMIT_SCHEMA")
            << "EMIT_SCHEMA" << false << QStringList{"CREATE TABLE \"EMP\""}
            << QStringList{"\"DEMO\"."};
        QTest::newRow("PRETTY") << "PRETTY" << false << QStringList{"CREATE TABLE \"DEMO\".\"EMP\""}
                                << QStringList{"\n", "\t"};
    }

    void transform_parameters_shape_the_ddl()
    {
        QFETCH(QString, parameter);
        QFETCH(bool, value);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        const QString query =
            QStringLiteral("select dbms_metadata.get_ddl('TABLE', 'EMP') from dual");
        const QString plain = QueryText(*demo, query);
        SetTransform(*demo, parameter.toLatin1().constData(), value);
        // set in PL/SQL, seen by SQL's GET_DDL of the same session
        const QString shaped = QueryText(*demo, query);
        QCOMPARE(PlsqlDdl(*demo, QStringLiteral("TABLE"), QStringLiteral("EMP")), shaped);
        for (const QString &text : present) {
            QVERIFY2(shaped.contains(text), qPrintable(shaped));
        }
        for (const QString &text : absent) {
            QVERIFY2(!shaped.contains(text), qPrintable(shaped));
        }
        auto other = DemoSession(db);
        QCOMPARE(QueryText(*other, query), plain);
        SetTransform(*demo, "DEFAULT", true);
        QCOMPARE(QueryText(*demo, query), plain);
    }

    void stored_code_keeps_its_source()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create or replace procedure show_it(p varchar2) is\nbegin\n  "
                                "null; -- nothing\nend;"}),
                 0);
        QCOMPARE(PlsqlDdl(*demo, QStringLiteral("PROCEDURE"), QStringLiteral("SHOW_IT")),
                 QStringLiteral("\n  CREATE OR REPLACE EDITIONABLE PROCEDURE \"DEMO\".\"SHOW_IT\" "
                                "(p varchar2) is\nbegin\n  null; -- nothing\nend;"));
        SetTransform(*demo, "SQLTERMINATOR", true);
        QVERIFY(PlsqlDdl(*demo, QStringLiteral("PROCEDURE"), QStringLiteral("SHOW_IT"))
                    .endsWith(QLatin1String("end;\n/\n")));
        QCOMPARE(PlsqlDdl(*demo, QStringLiteral("CONSTRAINT"), QStringLiteral("EMP_SAL_CK")),
                 QStringLiteral("\n  ALTER TABLE \"DEMO\".\"EMP\" ADD CONSTRAINT \"EMP_SAL_CK\" "
                                "CHECK (sal > 0) ENABLE;"));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing table") << "get_ddl"
                                       << "TABLE"
                                       << "NOPE"
                                       << "ORA-31603";
        QTest::newRow("missing procedure") << "get_ddl"
                                           << "PROCEDURE"
                                           << "NOPE"
                                           << "ORA-31603";
        QTest::newRow("body of a package without one") << "get_ddl"
                                                       << "PACKAGE_BODY"
                                                       << "HDR_ONLY"
                                                       << "ORA-31603";
        QTest::newRow("a foreign key as CONSTRAINT") << "get_ddl"
                                                     << "CONSTRAINT"
                                                     << "EMP_MGR_FK"
                                                     << "ORA-31603";
        QTest::newRow("a check as REF_CONSTRAINT") << "get_ddl"
                                                   << "REF_CONSTRAINT"
                                                   << "EMP_SAL_CK"
                                                   << "ORA-31603";
        QTest::newRow("no database links") << "get_ddl"
                                           << "DB_LINK"
                                           << "FAR"
                                           << "ORA-31603";
        QTest::newRow("another user") << "get_ddl"
                                      << "USER"
                                      << "SYSTEM"
                                      << "ORA-31603";
        QTest::newRow("a role without the dictionary") << "get_ddl"
                                                       << "ROLE"
                                                       << "CONNECT"
                                                       << "ORA-31603";
        QTest::newRow("unknown kind") << "get_ddl"
                                      << "WIDGET"
                                      << "EMP"
                                      << "ORA-31600";
        QTest::newRow("no indexes of its own") << "get_dependent_ddl"
                                               << "INDEX"
                                               << "DEPT"
                                               << "ORA-31608";
        QTest::newRow("dependent of a missing table") << "get_dependent_ddl"
                                                      << "INDEX"
                                                      << "NOPE"
                                                      << "ORA-31603";
        QTest::newRow("no object grants") << "get_granted_ddl"
                                          << "OBJECT_GRANT"
                                          << "NOGRANTS_U"
                                          << "ORA-31608";
        QTest::newRow("unknown grant kind") << "get_granted_ddl"
                                            << "TABLE"
                                            << "DEMO"
                                            << "ORA-31600";
    }

    void errors()
    {
        QFETCH(QString, function);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create package hdr_only as x number; end;"}), 0);
        // DEMO holds grants of its own (EXECUTE on DBMS_LOCK): a user without any is read by SYSTEM
        auto system = SystemSession(db);
        QCOMPARE(RunAll(*system, {"create user nogrants_u identified by p"}), 0);
        QCOMPARE(PlsqlDdl(name == QLatin1String("NOGRANTS_U") ? *system : *demo, kind, name, function), expected);
        QCOMPARE(RunAll(*demo,
                        {"begin dbms_metadata.set_transform_param(dbms_metadata.session_transform, "
                         "'NOPE', true); end;"}),
                 31600);
        QCOMPARE(
            RunAll(*demo, {"begin dbms_metadata.set_transform_param(5, 'PRETTY', true); end;"}),
            31600);
        QCOMPARE(RunAll(*demo, {"select dbms_metadata.get_ddl('USER', 'DEMO') from dual"}), 0);
    }
};

BRENVO_TEST(tst_Metadata)
#include "tst_Metadata.moc"
