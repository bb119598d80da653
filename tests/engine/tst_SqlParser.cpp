#include "TestRegistry.h"

#include "AstDump.h"

#include "engine/sql/Parser.h"

#include <QTest>

using namespace engine;

namespace {

QString ParseDump(const QString &sql)
{
    const TParseResult r = ParseStatement(sql);
    if (!r.Ok()) {
        return QStringLiteral("error %1 at %2: %3").arg(r.Error->OraCode).arg(r.Error->Offset).arg(r.Error->Message);
    }
    return DumpNode(r.Statement.get());
}

int ExprDepth(const TExprNode *e)
{
    const auto *b = e ? e->As<TBinaryExpr>() : nullptr;
    return b ? 1 + std::max(ExprDepth(b->Left.get()), ExprDepth(b->Right.get())) : 0;
}

template <class T> const T *ParseAs(const QString &sql, TParseResult &holder)
{
    holder = ParseStatement(sql);
    if (!holder.Ok()) {
        qWarning() << holder.Error->Text();
        return nullptr;
    }
    return holder.Statement->As<T>();
}

}  // namespace

class tst_SqlParser : public QObject {
    Q_OBJECT
private slots:
    void expressions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("precedence") << "1 + 2 * 3 - 4 / 5" << "(- (+ (num 1) (* (num 2) (num 3))) (/ (num 4) (num 5)))";
        QTest::newRow("concat shares additive level") << "'a' || 1 + 2" << "(+ (|| (str 'a') (num 1)) (num 2))";
        QTest::newRow("and binds tighter than or") << "a = 1 or b = 2 and not c = 3"
                                                   << "(or (= (col A) (num 1)) (and (= (col B) (num 2)) (not (= (col C) (num 3)))))";
        QTest::newRow("parentheses") << "(a + b) * c" << "(* (+ (col A) (col B)) (col C))";
        QTest::newRow("unary minus") << "-a * -1" << "(* (neg (col A)) (neg (num 1)))";
        QTest::newRow("literals") << "null || n'x' || date '2020-01-02' || timestamp '2020-01-02 10:00:00'"
                                  << "(|| (|| (|| (null) (nstr 'x')) (date '2020-01-02')) (timestamp '2020-01-02 10:00:00'))";
        QTest::newRow("number suffix") << "1.5d + 2f" << "(+ (num 1.5D) (num 2F))";
        QTest::newRow("interval day to second") << "interval '1 02:03:04.5' day to second(3)"
                                                << "(interval '1 02:03:04.5' DAY SECOND)";
        QTest::newRow("interval single field") << "sysdate + interval '5' day(3)" << "(+ (col SYSDATE) (interval '5' DAY))";
        QTest::newRow("interval year to month") << "interval '1-6' year to month" << "(interval '1-6' YEAR MONTH)";
        QTest::newRow("column refs") << "a + t.b + s.t.c + \"Quoted\"" << "(+ (+ (+ (col A) (col T.B)) (col S.T.C)) (col \"Quoted\"))";
        QTest::newRow("outer join marker") << "e.dept_id = d.id(+)" << "(= (col E.DEPT_ID) (col D.ID (+)))";
        QTest::newRow("sequence and rowid") << "s.seq.nextval + seq.currval + t.rowid" << "(+ (+ (col S.SEQ.NEXTVAL) (col SEQ.CURRVAL)) (col T.ROWID))";
        QTest::newRow("binds") << ":a + :1 + :\"b\" + :new.x" << "(+ (+ (+ (bind :A) (bind :1)) (bind :\"b\")) (bind :NEW.X))";
        QTest::newRow("is null") << "a is not null and b is null" << "(and (is-not-null (col A)) (is-null (col B)))";
        QTest::newRow("between") << "a not between 1 and 2 + 3" << "(not-between (col A) (num 1) (+ (num 2) (num 3)))";
        QTest::newRow("in list") << "a in (1, 2)" << "(in (col A) (list (num 1) (num 2)))";
        QTest::newRow("not in subquery") << "a not in (select b from t)" << "(not-in (col A) (select (items (col B)) (from (table T))))";
        QTest::newRow("row in subquery") << "(a, b) in (select x, y from t)" << "(in (row (col A) (col B)) (select (items (col X) (col Y)) (from (table T))))";
        QTest::newRow("row in list of rows") << "(a, b) in ((1, 2), (3, 4))" << "(in (row (col A) (col B)) (list (row (num 1) (num 2)) (row (num 3) (num 4))))";
        QTest::newRow("like escape") << "a not like 'x\\_%' escape '\\'" << "(not-like (col A) (str 'x\\_%') (escape (str '\\')))";
        QTest::newRow("exists") << "not exists (select 1 from dual)" << "(not (exists (select (items (num 1)) (from (table DUAL)))))";
        QTest::newRow("scalar subquery") << "(select max(a) from t) + 1" << "(+ (subquery (select (items (call MAX (col A))) (from (table T)))) (num 1))";
        QTest::newRow("quantified") << "a > all (select b from t) or a = any (1, 2)"
                                    << "(or (>-all (col A) (select (items (col B)) (from (table T)))) (=-any (col A) (list (num 1) (num 2))))";
        QTest::newRow("function calls") << "nvl(a, 0) + pkg.f(x => 1, y => 'a') + s.pkg.g()"
                                        << "(+ (+ (call NVL (col A) (num 0)) (call PKG.F (=> X (num 1)) (=> Y (str 'a')))) (call S.PKG.G))";
        QTest::newRow("method on call result") << "xmltype.createxml('<a/>').getstringval() || x.doc.getclobval()"
                                               << "(|| (call (call XMLTYPE.CREATEXML (str '<a/>')) .GETSTRINGVAL) (call X.DOC.GETCLOBVAL))";
        QTest::newRow("aggregates") << "count(*) + count(distinct a) + sum(all b)" << "(+ (+ (call COUNT *) (call COUNT distinct (col A))) (call SUM all (col B)))";
        QTest::newRow("analytic") << "row_number() over (partition by a, b order by c desc nulls last)"
                                  << "(call ROW_NUMBER (over (partition-by (col A) (col B)) (order-by (col C) desc nulls-last)))";
        QTest::newRow("window frame") << "sum(x) over (order by d rows between unbounded preceding and current row)"
                                      << "(call SUM (col X) (over (order-by (col D)) (rows unbounded-preceding and current-row)))";
        QTest::newRow("range frame") << "avg(x) over (order by d range 3 preceding)"
                                     << "(call AVG (col X) (over (order-by (col D)) (range (num 3) preceding)))";
        QTest::newRow("listagg") << "listagg(name, ', ') within group (order by name)"
                                 << "(call LISTAGG (col NAME) (str ', ') (within-group (col NAME)))";
        QTest::newRow("keep") << "max(sal) keep (dense_rank first order by hired) over (partition by dept)"
                              << "(call MAX (col SAL) (keep-first (order-by (col HIRED))) (over (partition-by (col DEPT))))";
        QTest::newRow("ignore nulls") << "lag(x) ignore nulls over (order by d)" << "(call LAG (col X) ignore-nulls (over (order-by (col D))))";
        QTest::newRow("searched case") << "case when a = 1 then 'x' when a = 2 then 'y' else 'z' end"
                                       << "(case (when (= (col A) (num 1)) (str 'x')) (when (= (col A) (num 2)) (str 'y')) (else (str 'z')))";
        QTest::newRow("simple case") << "case a when 1 then 'x' end" << "(case (col A) (when (num 1) (str 'x')))";
        QTest::newRow("cast") << "cast(a as varchar2(10 char)) || cast(b as number(*,2))"
                              << "(|| (cast (col A) VARCHAR2(10_CHAR)) (cast (col B) NUMBER(*,2)))";
        QTest::newRow("cast timestamp tz") << "cast(a as timestamp(3) with local time zone)"
                                           << "(cast (col A) TIMESTAMP_WITH_LOCAL_TIME_ZONE(f3))";
        QTest::newRow("extract") << "extract(year from hired)" << "(extract YEAR (col HIRED))";
        QTest::newRow("trim forms") << "trim(a) || trim(leading 'x' from a) || trim(both from a)"
                                    << "(|| (|| (trim (col A)) (trim leading (str 'x') from (col A))) (trim both (col A)))";
        QTest::newRow("pseudo-columns") << "rownum + level + uid" << "(+ (+ (col ROWNUM) (col LEVEL)) (col UID))";
        QTest::newRow("prior and connect_by_root") << "prior id = parent_id and connect_by_root name is not null"
                                                   << "(and (= (prior (col ID)) (col PARENT_ID)) (is-not-null (connect_by_root (col NAME))))";
        QTest::newRow("comparison operators") << "a <> b and c ^= d and e ~= f and g != h"
                                              << "(and (and (and (!= (col A) (col B)) (!= (col C) (col D))) (!= (col E) (col F))) (!= (col G) (col H)))";
    }
    void expressions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        const TExprParseResult r = ParseExpression(expr);
        QVERIFY2(r.Expr, r.Error ? qPrintable(r.Error->Text()) : "no expression");
        QCOMPARE(DumpNode(r.Expr.get()), expected);
    }

    void queries_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("simple") << "select a, b x, c as \"Y\", t.* from t where a = 1;"
                                << "(select (items (col A) (as (col B) X) (as (col C) \"Y\") (col T.*)) (from (table T)) (where (= (col A) (num 1))))";
        QTest::newRow("star and hint") << "select /*+ FULL(t) */ distinct * from s.t@lnk x"
                                       << "(select distinct (items (col *)) (from (table S.T@LNK X)))";
        QTest::newRow("comma and ansi joins")
            << "select * from a, b join c on b.id = c.id left outer join d using (k) cross join e natural join f"
            << "(select (items (col *)) (from (table A) (join natural inner (join cross (join left (join inner (table B) (table C) (on (= (col B.ID) (col C.ID)))) (table D) (using K)) (table E)) (table F))))";
        QTest::newRow("full and right joins") << "select 1 from a full join b on 1=1 right join c on 1=1"
                                              << "(select (items (num 1)) (from (join right (join full (table A) (table B) (on (= (num 1) (num 1)))) (table C) (on (= (num 1) (num 1))))))";
        QTest::newRow("derived table") << "select v.a from (select a from t) v"
                                       << "(select (items (col V.A)) (from (derived (select (items (col A)) (from (table T))) V)))";
        QTest::newRow("parenthesised join") << "select * from (a join b on a.x = b.x)"
                                            << "(select (items (col *)) (from (join inner (table A) (table B) (on (= (col A.X) (col B.X))))))";
        QTest::newRow("connect by") << "select level, name from emp start with mgr is null connect by nocycle prior id = mgr order siblings by name"
                                    << "(select (items (col LEVEL) (col NAME)) (from (table EMP)) (start-with (is-null (col MGR))) (connect-by-nocycle (= (prior (col ID)) (col MGR))) (order-siblings-by (col NAME)))";
        QTest::newRow("connect by first") << "select 1 from t connect by prior a = b start with a = 1"
                                          << "(select (items (num 1)) (from (table T)) (connect-by (= (prior (col A)) (col B))) (start-with (= (col A) (num 1))))";
        QTest::newRow("group by rollup") << "select a, b, sum(c) from t group by rollup(a, b) having sum(c) > 0"
                                         << "(select (items (col A) (col B) (call SUM (col C))) (from (table T)) (group-by (rollup (col A) (col B))) (having (> (call SUM (col C)) (num 0))))";
        QTest::newRow("grouping sets") << "select 1 from t group by grouping sets ((a, b), a, ()), cube(c)"
                                       << "(select (items (num 1)) (from (table T)) (group-by (grouping-sets (row (col A) (col B)) (col A) ()) (cube (col C))))";
        QTest::newRow("set operators left to right") << "select a from t union all select a from u minus select a from v intersect select a from w"
                                                     << "(intersect (minus (union-all (select (items (col A)) (from (table T))) (select (items (col A)) (from (table U)))) (select (items (col A)) (from (table V)))) (select (items (col A)) (from (table W))))";
        QTest::newRow("parenthesised set operand") << "select a from t union (select a from u union select a from v) order by 1"
                                                   << "(union (select (items (col A)) (from (table T))) (union (select (items (col A)) (from (table U))) (select (items (col A)) (from (table V)))) (order-by (num 1)))";
        QTest::newRow("order by positions nulls") << "select a, b from t order by 2 desc, a asc nulls first"
                                                  << "(select (items (col A) (col B)) (from (table T)) (order-by (num 2) desc (col A) nulls-first))";
        QTest::newRow("offset fetch") << "select a from t order by a offset 10 rows fetch next 5 rows only"
                                      << "(select (items (col A)) (from (table T)) (order-by (col A)) (offset (num 10)) (fetch (num 5)))";
        QTest::newRow("fetch with ties percent") << "select a from t fetch first 10 percent rows with ties"
                                                 << "(select (items (col A)) (from (table T)) (fetch (num 10) percent with-ties))";
        QTest::newRow("fetch first row") << "select a from t fetch first row only" << "(select (items (col A)) (from (table T)) (fetch))";
        QTest::newRow("for update") << "select a from t for update of t.a, b wait 5"
                                    << "(select (items (col A)) (from (table T)) (for-update (col T.A) (col B) wait (num 5)))";
        QTest::newRow("for update nowait") << "select a from t for update nowait" << "(select (items (col A)) (from (table T)) (for-update nowait))";
        QTest::newRow("for update skip locked") << "select a from t for update skip locked" << "(select (items (col A)) (from (table T)) (for-update skip-locked))";
        QTest::newRow("with clause") << "with x (a) as (select 1 from dual), y as (select a from x) select * from y"
                                     << "(select (with (cte X (cols A) (select (items (num 1)) (from (table DUAL)))) (cte Y (select (items (col A)) (from (table X))))) (items (col *)) (from (table Y)))";
        QTest::newRow("parenthesised query with own order by")
            << "(select a from t order by a) order by b"
            << "(select (items (col *)) (from (derived (select (items (col A)) (from (table T)) (order-by (col A))))) (order-by (col B)))";
        QTest::newRow("table collection") << "select * from table(f(1)) x" << "(select (items (col *)) (from (table-collection (call F (num 1)) X)))";
        QTest::newRow("unique") << "select unique a from t" << "(select distinct (items (col A)) (from (table T)))";
        QTest::newRow("alias keywords are not aliases") << "select a from t left join u on 1 = 1"
                                                        << "(select (items (col A)) (from (join left (table T) (table U) (on (= (num 1) (num 1))))))";
    }
    void queries()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(ParseDump(sql), expected);
    }

    void dml_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("insert values") << "insert into s.t (a, b) values (1, default)"
                                       << "(insert (table S.T) (cols A B) (values (num 1) (default)))";
        QTest::newRow("insert select") << "insert into t select * from u" << "(insert (table T) (select (items (col *)) (from (table U))))";
        QTest::newRow("insert cols select") << "insert into t (a) (select 1 from dual)" << "(insert (table T) (cols A) (select (items (num 1)) (from (table DUAL))))";
        QTest::newRow("insert returning") << "insert into t (a) values (s.nextval) returning a, rowid into :x, :y"
                                          << "(insert (table T) (cols A) (values (col S.NEXTVAL)) (returning (col A) (col ROWID) (into (bind :X) (bind :Y))))";
        QTest::newRow("insert all") << "insert all into a values (1) into b (x) values (2) select * from dual"
                                    << "(insert-all (always (into (table A) (values (num 1))) (into (table B) (cols X) (values (num 2)))) (select (items (col *)) (from (table DUAL))))";
        QTest::newRow("insert first when") << "insert first when x > 1 then into a when x > 0 then into b else into c select x from t"
                                           << "(insert-first (when (> (col X) (num 1)) (into (table A))) (when (> (col X) (num 0)) (into (table B))) (else (into (table C))) (select (items (col X)) (from (table T))))";
        QTest::newRow("update") << "update t x set x.a = 1, b = default where c = 2 return a into :r"
                                << "(update (table T X) (set (= X.A (num 1)) (= B (default))) (where (= (col C) (num 2))) (returning (col A) (into (bind :R))))";
        QTest::newRow("update row subquery") << "update t set (a, b) = (select 1, 2 from dual)"
                                             << "(update (table T) (set (= (row A B) (subquery (select (items (num 1) (num 2)) (from (table DUAL)))))))";
        QTest::newRow("delete") << "delete from t where a = :1" << "(delete (table T) (where (= (col A) (bind :1))))";
        QTest::newRow("delete without from") << "delete t x" << "(delete (table T X))";
        QTest::newRow("merge")
            << "merge into t d using (select * from s) src on (d.id = src.id) "
               "when matched then update set d.v = src.v where d.v <> src.v delete where src.gone = 1 "
               "when not matched then insert (id, v) values (src.id, src.v) where src.v is not null"
            << "(merge (table T D) (using (derived (select (items (col *)) (from (table S))) SRC)) (on (= (col D.ID) (col SRC.ID))) "
               "(matched (set (= D.V (col SRC.V))) (where (!= (col D.V) (col SRC.V))) (delete-where (= (col SRC.GONE) (num 1)))) "
               "(not-matched (cols ID V) (values (col SRC.ID) (col SRC.V)) (where (is-not-null (col SRC.V)))))";
        QTest::newRow("lock table") << "lock table t, u in share row exclusive mode nowait" << "(lock-table T U mode=SHARE_ROW_EXCLUSIVE nowait)";
        QTest::newRow("commit") << "commit work" << "(commit)";
        QTest::newRow("rollback to savepoint") << "rollback to savepoint sp1" << "(rollback SP1)";
        QTest::newRow("rollback to") << "rollback work to sp1" << "(rollback SP1)";
        QTest::newRow("savepoint") << "savepoint sp1" << "(savepoint SP1)";
        QTest::newRow("set transaction") << "set transaction read only" << "(set-transaction read-only)";
        QTest::newRow("set transaction isolation") << "set transaction isolation level serializable" << "(set-transaction SERIALIZABLE)";
        QTest::newRow("alter session") << "alter session set nls_date_format = 'YYYY-MM-DD' current_schema = demo \"_hidden\" = true"
                                       << "(alter-session NLS_DATE_FORMAT= 'YYYY-MM-DD' CURRENT_SCHEMA= DEMO _hidden= TRUE)";
        QTest::newRow("alter session row archival") << "alter session set row archival visibility = all nls_sort = binary"
                                                    << "(alter-session ROW ARCHIVAL VISIBILITY= ALL NLS_SORT= BINARY)";
        QTest::newRow("explain plan") << "explain plan set statement_id = 'x' into plan_table for select * from dual"
                                      << "(explain 'x' into=PLAN_TABLE (select (items (col *)) (from (table DUAL))))";
        QTest::newRow("call") << "call pkg.proc(1, 'a') into :r" << "(call-stmt (call PKG.PROC (num 1) (str 'a')) (into (bind :R)))";
    }
    void dml()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(ParseDump(sql), expected);
    }

    void ddl_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("create table types")
            << "create table s.t (a varchar2(10 byte), b number(10,2), c number(*,0), d timestamp(6) with time zone, "
               "e interval day(2) to second(6), f interval year(3) to month, g raw(16), h long raw, i xmltype, j my.obj_t, "
               "k nvarchar2(5), l char(1 char), m float(53), n date, o clob, p binary_double, q number)"
            << "(create-table S.T (column A VARCHAR2(10_BYTE)) (column B NUMBER(10,2)) (column C NUMBER(*,0)) "
               "(column D TIMESTAMP_WITH_TIME_ZONE(f6)) (column E INTERVAL_DAY_TO_SECOND(2,f6)) (column F INTERVAL_YEAR_TO_MONTH(3)) "
               "(column G RAW(16)) (column H LONG_RAW) (column I XMLTYPE) (column J MY.OBJ_T) (column K NVARCHAR2(5)) "
               "(column L CHAR(1_CHAR)) (column M FLOAT(53)) (column N DATE) (column O CLOB) (column P BINARY_DOUBLE) (column Q NUMBER))";
        QTest::newRow("column attributes")
            << "create table t (id number generated by default on null as identity (start with 10 increment by 5 nocache) primary key, "
               "a varchar2(5) default on null 'x' constraint a_nn not null, b number default 0 check (b >= 0) disable, "
               "c number constraint c_fk references p (id) on delete cascade deferrable initially deferred, "
               "d number generated always as (b * 2) virtual, e number unique using index tablespace users)"
            << "(create-table T (column ID NUMBER (identity by-default on-null start=10 increment=5 nocache) (primary-key)) "
               "(column A VARCHAR2(5) (default-on-null (str 'x')) (not-null name=A_NN)) "
               "(column B NUMBER (default (num 0)) (check (>= (col B) (num 0)) disable)) "
               "(column C NUMBER (foreign-key name=C_FK ref=P (ref-cols ID) on-delete-cascade deferrable initially-deferred)) "
               "(column D NUMBER (virtual (* (col B) (num 2)))) (column E NUMBER (unique using-index=[tablespace users])))";
        QTest::newRow("out-of-line constraints")
            << "create table t (a number, b number, constraint t_pk primary key (a, b) using index (create index t_pk on t (a, b)), "
               "unique (b), foreign key (a) references p on delete set null, constraint t_ck check (a > b) enable novalidate)"
            << "(create-table T (column A NUMBER) (column B NUMBER) (primary-key name=T_PK (cols A B) using-index=[(create index t_pk on t (a, b))]) "
               "(unique (cols B)) (foreign-key (cols A) ref=P on-delete-set-null) (check name=T_CK (> (col A) (col B)) enable novalidate))";
        QTest::newRow("global temporary")
            << "create global temporary table g (a number) on commit preserve rows"
            << "(create-table G global-temporary on-commit-preserve-rows (column A NUMBER))";
        QTest::newRow("physical clauses")
            << "create table t (a number, b clob) segment creation immediate pctfree 10 pctused 40 initrans 1 maxtrans 255 "
               "nocompress logging storage (initial 64K next 1M minextents 1 maxextents unlimited buffer_pool default) "
               "tablespace users lob (b) store as securefile (tablespace users enable storage in row chunk 8192 nocache logging) "
               "parallel 4 enable row movement monitoring"
            << "(create-table T (column A NUMBER) (column B CLOB) tablespace=USERS (physical [segment creation immediate] [pctfree 10] "
               "[pctused 40] [initrans 1] [maxtrans 255] [nocompress] [logging] "
               "[storage (initial 64K next 1M minextents 1 maxextents unlimited buffer_pool default)] [tablespace users] "
               "[lob (b) store as securefile (tablespace users enable storage in row chunk 8192 nocache logging)] [parallel 4] "
               "[enable row movement] [monitoring]))";
        QTest::newRow("index organized")
            << "create table t (a number primary key) organization index compress 1 overflow tablespace x"
            << "(create-table T (column A NUMBER (primary-key)) organization=INDEX tablespace=X (physical [organization index] [compress 1] [overflow] [tablespace x]))";
        QTest::newRow("range partitions")
            << "create table t (a number, d date) partition by range (d) interval (numtoyminterval(1, 'MONTH')) "
               "(partition p1 values less than (to_date('2020-01-01', 'YYYY-MM-DD')) tablespace users, "
               "partition p2 values less than (maxvalue))"
            << "(create-table T (column A NUMBER) (column D DATE) (physical [partition by range (d) interval (numtoyminterval(1, 'MONTH')) "
               "(partition p1 values less than (to_date('2020-01-01', 'YYYY-MM-DD')) tablespace users, partition p2 values less than (maxvalue))]) "
               "(partition-by RANGE (cols D) interval=[numtoyminterval(1, 'MONTH')] "
               "(partition P1 less-than [to_date('2020-01-01', 'YYYY-MM-DD')]) (partition P2 less-than [maxvalue])))";
        QTest::newRow("list with subpartitions")
            << "create table t (a number, b varchar2(1)) partition by list (b) subpartition by hash (a) subpartitions 2 "
               "(partition p_x values ('X', 'Y') (subpartition sp1, subpartition sp2), partition p_def values (default))"
            << "(create-table T (column A NUMBER) (column B VARCHAR2(1)) (physical [partition by list (b) subpartition by hash (a) subpartitions 2 "
               "(partition p_x values ('X', 'Y') (subpartition sp1, subpartition sp2), partition p_def values (default))]) "
               "(partition-by LIST (cols B) sub=HASH (subcols A) (partition P_X values ['X', 'Y'] (partition SP1) (partition SP2)) "
               "(partition P_DEF values [default])))";
        QTest::newRow("hash partitions count") << "create table t (a number) partition by hash (a) partitions 4"
                                               << "(create-table T (column A NUMBER) (physical [partition by hash (a) partitions 4]) (partition-by HASH (cols A) count=4))";
        QTest::newRow("create table as select") << "create table t2 (x, y) nologging as select a, b from t"
                                                << "(create-table T2 (column X) (column Y) (physical [nologging]) (as (select (items (col A) (col B)) (from (table T)))))";
        QTest::newRow("alter table add") << "alter table t add (c number default 1 not null, constraint t_uk unique (c))"
                                         << "(alter-table T (add-columns (column C NUMBER (default (num 1)) (not-null)) (unique name=T_UK (cols C))))";
        QTest::newRow("alter table add column") << "alter table t add c date" << "(alter-table T (add-columns (column C DATE)))";
        QTest::newRow("alter table add constraint") << "alter table t add constraint fk foreign key (a) references p (id)"
                                                    << "(alter-table T (add-constraints (foreign-key name=FK (cols A) ref=P (ref-cols ID))))";
        QTest::newRow("alter table modify") << "alter table t modify (a varchar2(20) null, b default sysdate)"
                                            << "(alter-table T (modify-columns (column A VARCHAR2(20) (null)) (column B (default (col SYSDATE)))))";
        QTest::newRow("alter table modify single") << "alter table t modify a not null"
                                                   << "(alter-table T (modify-columns (column A (not-null))))";
        QTest::newRow("alter table drop column") << "alter table t drop column a cascade constraints"
                                                 << "(alter-table T (drop-columns A cascade-constraints))";
        QTest::newRow("alter table drop columns") << "alter table t drop (a, b)" << "(alter-table T (drop-columns A B))";
        QTest::newRow("alter table set unused") << "alter table t set unused column a" << "(alter-table T (set-unused A))";
        QTest::newRow("alter table rename column") << "alter table t rename column a to b" << "(alter-table T (rename-column A to=B))";
        QTest::newRow("alter table rename constraint") << "alter table t rename constraint c1 to c2" << "(alter-table T (rename-constraint C1 to=C2))";
        QTest::newRow("alter table rename to") << "alter table t rename to u" << "(alter-table T (rename-table to=U))";
        QTest::newRow("alter table drop constraint") << "alter table t drop constraint c1 cascade drop index"
                                                     << "(alter-table T (drop-constraint C1 cascade drop-index))";
        QTest::newRow("alter table drop primary key") << "alter table t drop primary key keep index" << "(alter-table T (drop-primary-key keep-index))";
        QTest::newRow("alter table drop unique") << "alter table t drop unique (a, b)" << "(alter-table T (drop-unique A B))";
        QTest::newRow("alter table enable") << "alter table t enable novalidate constraint c1" << "(alter-table T (enable-constraint C1 novalidate))";
        QTest::newRow("alter table disable pk") << "alter table t disable primary key cascade" << "(alter-table T (disable-constraint primary-key cascade))";
        QTest::newRow("alter table modify constraint") << "alter table t modify constraint c1 disable"
                                                       << "(alter-table T (modify-constraint C1 (not-null disable)))";
        QTest::newRow("alter table physical") << "alter table t pctfree 20 nologging" << "(alter-table T (physical (physical [pctfree 20] [nologging])))";
        QTest::newRow("alter table move") << "alter table t move tablespace x" << "(alter-table T (move tablespace=X (physical [tablespace x])))";
        QTest::newRow("alter table row movement") << "alter table t enable row movement" << "(alter-table T (enable-row-movement))";
        QTest::newRow("alter table row archival") << "alter table t row archival" << "(alter-table T (row-archival))";
        QTest::newRow("alter table no row archival") << "alter table t no row archival" << "(alter-table T (no-row-archival))";
        QTest::newRow("drop table") << "drop table s.t cascade constraints purge" << "(drop TABLE S.T cascade-constraints purge)";
        QTest::newRow("drop public synonym") << "drop public synonym x force" << "(drop public SYNONYM X force)";
        QTest::newRow("drop user cascade") << "drop user scott cascade" << "(drop USER SCOTT cascade)";
        QTest::newRow("drop package body") << "drop package body p" << "(drop PACKAGE_BODY P)";
        QTest::newRow("create index") << "create unique index s.i on s.t (a desc, upper(b)) tablespace x compute statistics"
                                      << "(create-index unique S.I on=S.T (col A) desc (call UPPER (col B)) tablespace=X (physical [tablespace x] [compute statistics]))";
        QTest::newRow("create bitmap index") << "create bitmap index i on t (a) local" << "(create-index bitmap I on=T (col A) (physical [local]))";
        QTest::newRow("drop index") << "drop index i" << "(drop INDEX I)";
        QTest::newRow("alter index rebuild") << "alter index i rebuild tablespace y online" << "(alter-index I rebuild tablespace=Y (physical [tablespace y] [online]))";
        QTest::newRow("alter index rename") << "alter index i rename to j" << "(alter-index I rename J)";
        QTest::newRow("create view") << "create or replace force editionable view v (x, y) as select a, b from t with read only"
                                     << "(create-view or-replace force V (cols X Y) (select (items (col A) (col B)) (from (table T))) read-only)";
        QTest::newRow("create view check option") << "create view v as select * from t where a > 0 with check option constraint v_ck"
                                                  << "(create-view V (select (items (col *)) (from (table T)) (where (> (col A) (num 0)))) check-option)";
        QTest::newRow("drop view") << "drop view v" << "(drop VIEW V)";
        QTest::newRow("create sequence") << "create sequence s start with -5 increment by -1 minvalue -100 maxvalue 10 cycle cache 20 order"
                                         << "(create-sequence S start=-5 increment=-1 minvalue=-100 maxvalue=10 cycle cache=20 order)";
        QTest::newRow("create sequence defaults") << "create sequence s nominvalue nomaxvalue nocycle nocache noorder"
                                                  << "(create-sequence S nominvalue nomaxvalue nocycle nocache noorder)";
        QTest::newRow("alter sequence") << "alter sequence s increment by 10 restart" << "(alter-sequence S increment=10 restart)";
        QTest::newRow("drop sequence") << "drop sequence s" << "(drop SEQUENCE S)";
        QTest::newRow("create public synonym") << "create or replace public synonym x for s.t@lnk"
                                               << "(create-synonym or-replace public X for=S.T@LNK)";
        QTest::newRow("create synonym") << "create synonym x for t" << "(create-synonym X for=T)";
        QTest::newRow("comment on table") << "comment on table s.t is 'It''s a table'" << "(comment table S.T 'It''s a table')";
        QTest::newRow("comment on column") << "comment on column t.c is ''" << "(comment column T.C '')";
        QTest::newRow("comment on mview") << "comment on materialized view mv is 'x'" << "(comment materialized-view MV 'x')";
        QTest::newRow("truncate") << "truncate table t reuse storage" << "(truncate T reuse-storage)";
        QTest::newRow("rename") << "rename a to b" << "(rename A B)";
        QTest::newRow("create user")
            << "create user scott identified by Tiger default tablespace users temporary tablespace temp "
               "quota 10M on users quota unlimited on data profile default password expire account lock"
            << "(create-user SCOTT password=Tiger default-tablespace=USERS temporary-tablespace=TEMP quota=10M@USERS quota=UNLIMITED@DATA profile=DEFAULT password-expire lock)";
        QTest::newRow("alter user replace") << "alter user scott identified by \"New Pw\" replace Tiger account unlock"
                                            << "(alter-user SCOTT password=New Pw replace=Tiger unlock)";
        QTest::newRow("alter user default role") << "alter user scott default role all except dba"
                                                 << "(alter-user SCOTT default-role=[all except dba])";
        QTest::newRow("create role") << "create role r not identified" << "(create-role R not-identified)";
        QTest::newRow("alter role") << "alter role r identified by pw" << "(alter-role R password=pw)";
        QTest::newRow("drop role") << "drop role r" << "(drop ROLE R)";
        QTest::newRow("grant system") << "grant create session, create any table, unlimited tablespace to scott, r with admin option"
                                      << "(grant CREATE_SESSION CREATE_ANY_TABLE UNLIMITED_TABLESPACE (to SCOTT R) with-admin-option)";
        QTest::newRow("grant object") << "grant select, update (a, b), references on s.t to public with grant option"
                                      << "(grant SELECT UPDATE(A,B) REFERENCES on=S.T (to PUBLIC) with-grant-option)";
        QTest::newRow("grant all") << "grant all privileges on t to u" << "(grant ALL_PRIVILEGES on=T (to U))";
        QTest::newRow("grant role") << "grant dba, \"MyRole\" to u" << "(grant DBA \"MyRole\" (to U))";
        QTest::newRow("grant directory") << "grant read on directory d to u" << "(grant READ on=DIRECTORY:D (to U))";
        QTest::newRow("revoke") << "revoke references on t from u cascade constraints" << "(revoke REFERENCES on=T (to U) cascade-constraints)";
        QTest::newRow("revoke system") << "revoke create table from u" << "(revoke CREATE_TABLE (to U))";
        QTest::newRow("purge recyclebin") << "purge recyclebin" << "(purge RECYCLEBIN)";
        QTest::newRow("purge table") << "purge table \"BIN$abc==$0\"" << "(purge TABLE \"BIN$abc==$0\")";
        QTest::newRow("flashback") << "flashback table t to before drop rename to t2" << "(flashback-table T to-before-drop rename=T2)";
        QTest::newRow("procedure") << "create or replace procedure p (a number) is begin null; end;" << "(plsql PROCEDURE or-replace P)";
        QTest::newRow("package body") << "create package body s.pk as end pk;" << "(plsql PACKAGE_BODY S.PK)";
        QTest::newRow("trigger") << "create or replace editionable trigger trg before insert on t for each row begin :new.a := 1; end;"
                                 << "(plsql TRIGGER or-replace TRG)";
        QTest::newRow("type") << "create type t_obj as object (a number)" << "(plsql TYPE T_OBJ)";
        QTest::newRow("anonymous block") << "declare x number; begin null; end;" << "(plsql BLOCK)";
        QTest::newRow("begin block") << "begin dbms_output.put_line('x'); end;" << "(plsql BLOCK)";
        QTest::newRow("conditional compilation") << "create procedure p is begin $IF DBMS_DB_VERSION.VER_LE_10 $THEN null; $END end;"
                                                 << "(plsql PROCEDURE P)";
        QTest::newRow("java source") << "create or replace and compile java source named \"Hello\" as public class Hello { }"
                                     << "(plsql JAVA or-replace \"Hello\")";
    }
    void ddl()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(ParseDump(sql), expected);
    }

    void ddl_errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::newRow("reserved column name") << "create table t (select number)" << 904 << 16;
        QTest::newRow("missing left paren") << "create table t" << 906 << 14;
        QTest::newRow("missing right paren") << "create table t (a number" << 907 << 24;
        QTest::newRow("bad datatype") << "create table t (a from)" << 902 << 18;
        QTest::newRow("invalid create") << "create foo x" << 901 << 7;
        QTest::newRow("invalid alter") << "alter foo x" << 940 << 6;
        QTest::newRow("invalid drop") << "drop foo x" << 950 << 5;
        QTest::newRow("index without on") << "create index i t (a)" << 969 << 15;
        QTest::newRow("comment needs string") << "comment on table t is 1" << 1780 << 22;
        QTest::newRow("grant without to") << "grant select on t" << 905 << 17;
        QTest::newRow("view without select") << "create view v as x" << 928 << 17;
        QTest::newRow("sequence bad option") << "create sequence s foo" << 922 << 18;
        QTest::newRow("alter session end") << "alter session set" << 921 << 17;
        QTest::newRow("drop table junk") << "drop table t restrict" << 933 << 13;
        QTest::newRow("unique table") << "create unique table t (a number)" << 901 << 14;
        QTest::newRow("public view") << "create public view v as select 1 from dual" << 901 << 14;
        QTest::newRow("or replace table") << "create or replace table t (a number)" << 901 << 18;
        QTest::newRow("varchar2 without length") << "create table t (a varchar2, b number)" << 906 << 26;
        QTest::newRow("cast to raw without length") << "select cast(a as raw) from t" << 906 << 20;
    }
    void ddl_errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        const TParseResult r = ParseStatement(sql);
        QVERIFY2(!r.Ok(), qPrintable(DumpNode(r.Statement.get())));
        QCOMPARE(r.Error->OraCode, code);
        QCOMPARE(r.Error->Offset, offset);
    }

    void exported_ddl_runs_again_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("table") << QStringLiteral(
            "CREATE TABLE \"DEMO\".\"EMP\" \n   (\t\"ID\" NUMBER(*,0) NOT NULL ENABLE, \n\t\"NAME\" VARCHAR2(100 BYTE) COLLATE \"USING_NLS_COMP\", \n"
            "\t\"DEPT_ID\" NUMBER, \n\t CONSTRAINT \"EMP_PK\" PRIMARY KEY (\"ID\")\n  USING INDEX PCTFREE 10 INITRANS 2 MAXTRANS 255 COMPUTE STATISTICS \n"
            "  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n"
            "  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n  TABLESPACE \"USERS\"  ENABLE\n   ) DEFAULT COLLATION \"USING_NLS_COMP\" SEGMENT CREATION IMMEDIATE \n"
            "  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS LOGGING\n  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n"
            "  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n  TABLESPACE \"USERS\" ;")
            << "(create-table \"DEMO\".\"EMP\" (column \"ID\" NUMBER(*,0) (not-null enable)) (column \"NAME\" VARCHAR2(100_BYTE)) (column \"DEPT_ID\" NUMBER) "
               "(primary-key name=\"EMP_PK\" (cols \"ID\") enable using-index=[PCTFREE 10 INITRANS 2 MAXTRANS 255 COMPUTE STATISTICS \n  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n"
               "  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n  TABLESPACE \"USERS\"]) tablespace=USERS "
               "(physical [DEFAULT COLLATION \"USING_NLS_COMP\"] [SEGMENT CREATION IMMEDIATE] [PCTFREE 10] [PCTUSED 40] [INITRANS 1] [MAXTRANS 255] [NOCOMPRESS] [LOGGING] "
               "[STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)] "
               "[TABLESPACE \"USERS\"]))";
        QTest::newRow("index") << "CREATE UNIQUE INDEX \"DEMO\".\"EMP_PK\" ON \"DEMO\".\"EMP\" (\"ID\") \n  PCTFREE 10 INITRANS 2 MAXTRANS 255 COMPUTE STATISTICS NOLOGGING PARALLEL 2 TABLESPACE \"USERS\""
                               << "(create-index unique \"DEMO\".\"EMP_PK\" on=\"DEMO\".\"EMP\" (col \"ID\") tablespace=USERS (physical [PCTFREE 10] [INITRANS 2] [MAXTRANS 255] [COMPUTE STATISTICS] [NOLOGGING] [PARALLEL 2] [TABLESPACE \"USERS\"]))";
        QTest::newRow("foreign key") << "ALTER TABLE \"DEMO\".\"EMP\" ADD CONSTRAINT \"EMP_FK\" FOREIGN KEY (\"DEPT_ID\")\n\t  REFERENCES \"DEMO\".\"DEPT\" (\"ID\") ON DELETE CASCADE ENABLE;"
                                     << "(alter-table \"DEMO\".\"EMP\" (add-constraints (foreign-key name=\"EMP_FK\" (cols \"DEPT_ID\") ref=\"DEMO\".\"DEPT\" (ref-cols \"ID\") on-delete-cascade enable)))";
        QTest::newRow("sequence") << "CREATE SEQUENCE  \"DEMO\".\"EMP_SEQ\"  MINVALUE 1 MAXVALUE 9999999999999999999999999999 INCREMENT BY 1 START WITH 21 CACHE 20 NOORDER  NOCYCLE  NOKEEP  NOSCALE  GLOBAL ;"
                                  << "(create-sequence \"DEMO\".\"EMP_SEQ\" start=21 increment=1 minvalue=1 maxvalue=9999999999999999999999999999 nocycle cache=20 noorder nokeep noscale global)";
        QTest::newRow("view") << "CREATE OR REPLACE FORCE NONEDITIONABLE VIEW \"DEMO\".\"EMP_V\" (\"ID\", \"NAME\") AS \n  select id, name from emp"
                              << "(create-view or-replace force \"DEMO\".\"EMP_V\" (cols \"ID\" \"NAME\") (select (items (col ID) (col NAME)) (from (table EMP))))";
        QTest::newRow("partitioned") << "CREATE TABLE \"DEMO\".\"SALES\" (\"D\" DATE) PARTITION BY RANGE (\"D\") INTERVAL (NUMTOYMINTERVAL(1,'MONTH')) \n"
                                        " (PARTITION \"P1\"  VALUES LESS THAN (TO_DATE(' 2020-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')) SEGMENT CREATION IMMEDIATE \n"
                                        "  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS LOGGING \n  STORAGE(INITIAL 8388608) TABLESPACE \"USERS\" ) ROW STORE COMPRESS ADVANCED NO INMEMORY"
                                     << "(create-table \"DEMO\".\"SALES\" (column \"D\" DATE) (physical [PARTITION BY RANGE (\"D\") INTERVAL (NUMTOYMINTERVAL(1,'MONTH')) \n"
                                        " (PARTITION \"P1\"  VALUES LESS THAN (TO_DATE(' 2020-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')) SEGMENT CREATION IMMEDIATE \n"
                                        "  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS LOGGING \n  STORAGE(INITIAL 8388608) TABLESPACE \"USERS\" )] [ROW STORE COMPRESS ADVANCED] [NO INMEMORY]) "
                                        "(partition-by RANGE (cols \"D\") interval=[NUMTOYMINTERVAL(1,'MONTH')] (partition \"P1\" less-than [TO_DATE(' 2020-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')])))";
    }
    void exported_ddl_runs_again()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(ParseDump(sql), expected);
    }

    void view_keeps_query_text()
    {
        const QString query = QStringLiteral("select a \"Col\",  -- note\n b from t");
        TParseResult holder;
        const auto *view = ParseAs<TCreateViewStmt>(QStringLiteral("create view v as ") + query + QStringLiteral(" with read only"), holder);
        QVERIFY(view);
        QCOMPARE(view->QueryText, query);
        QCOMPARE(view->QueryOffset, 17);
    }

    void column_default_keeps_text()
    {
        TParseResult holder;
        const auto *ct = ParseAs<TCreateTableStmt>("create table t (a date default  sysdate + 1 not null)", holder);
        QVERIFY(ct);
        QCOMPARE(ct->Columns[0].DefaultText, QStringLiteral("sysdate + 1"));
        QCOMPARE(ct->Columns[0].Constraints[0].Kind, TConstraintKind::ckNotNull);
    }

    void plsql_unit_keeps_whole_text()
    {
        const QString sql = QStringLiteral("create or replace function f return number is begin return 1; end;\n");
        TParseResult holder;
        const auto *unit = ParseAs<TPlsqlUnitStmt>(sql, holder);
        QVERIFY(unit);
        QCOMPARE(unit->Text, sql.trimmed());
        QCOMPARE(unit->Name.Name.Name, QStringLiteral("F"));
        QCOMPARE(unit->UnitType, QStringLiteral("FUNCTION"));
    }

    void explain_keeps_statement_text()
    {
        TParseResult holder;
        const auto *e = ParseAs<TExplainPlanStmt>("explain plan for update t set a = 1", holder);
        QVERIFY(e);
        QCOMPARE(e->StatementText, QStringLiteral("update t set a = 1"));
        QCOMPARE(e->Statement->Kind, TNodeKind::nkUpdate);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::newRow("not a statement") << "hello world" << 900 << 0;
        QTest::newRow("empty") << "" << 900 << 0;
        QTest::newRow("missing from") << "select a b c from t" << 923 << 11;
        QTest::newRow("no from at all") << "select 1" << 923 << 8;
        QTest::newRow("trailing junk") << "select a from t x y" << 933 << 18;
        QTest::newRow("two semicolons") << "select a from t;;" << 933 << 16;
        QTest::newRow("missing expression") << "select a from t where" << 936 << 21;
        QTest::newRow("missing expression operator") << "select a + from t" << 936 << 11;
        QTest::newRow("missing right paren") << "select (a + 1 from t" << 907 << 14;
        QTest::newRow("missing left paren in") << "select a from t where a in 1" << 906 << 27;
        QTest::newRow("missing comma") << "insert into t values (1 2)" << 917 << 24;
        QTest::newRow("reserved word after dot") << "select t.from from t" << 1747 << 9;
        QTest::newRow("too many name parts") << "select a.b.c.d from t" << 1747 << 13;
        QTest::newRow("missing keyword") << "select case when a then 1 from t" << 905 << 26;
        QTest::newRow("invalid table name") << "select * from" << 903 << 13;
        QTest::newRow("set operator without query") << "select a from t, (select 1 from dual) union" << 928 << 43;
        QTest::newRow("lexical error passes through") << "select 'x from dual" << 1756 << 7;
        QTest::newRow("join without on") << "select * from a join b where 1 = 1" << 905 << 23;
        QTest::newRow("missing by") << "select a from t order a" << 924 << 22;
        QTest::newRow("update without equal") << "update t set a 1" << 927 << 15;
        QTest::newRow("insert without values") << "insert into t (a) 1" << 926 << 18;
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        const TParseResult r = ParseStatement(sql);
        QVERIFY2(!r.Ok(), qPrintable(DumpNode(r.Statement.get())));
        QCOMPARE(r.Error->OraCode, code);
        QCOMPARE(r.Error->Offset, offset);
    }

    void error_texts_are_oracles()
    {
        TParseResult r = ParseStatement("select t.from from t");
        QCOMPARE(r.Error->Text(), QStringLiteral("ORA-01747: invalid user.table.column, table.column, or column specification"));
        r = ParseStatement("select a b c from t");
        QCOMPARE(r.Error->Text(), QStringLiteral("ORA-00923: FROM keyword not found where expected"));
        r = ParseStatement("create table t (select number)");
        QCOMPARE(r.Error->Text(), QStringLiteral("ORA-00904: \"SELECT\": invalid identifier"));
    }

    void select_into_only_in_plsql_mode()
    {
        const QString sql = QStringLiteral("select a, b into :x, :y from t");
        TParseResult r = ParseStatement(sql);
        QVERIFY(!r.Ok());
        QCOMPARE(r.Error->OraCode, 923);
        TLexResult lex = LexSql(sql);
        TSqlParser parser(sql, std::move(lex.Tokens));
        parser.SetAllowSelectInto(true);
        TQueryPtr q = parser.ParseQuery();
        QVERIFY(parser.AtEnd());
        const auto *sel = q->As<TSelectNode>();
        QCOMPARE(sel->Into.size(), size_t(2));
        QCOMPARE(DumpNode(sel->Into[1].get()), QStringLiteral("(bind :Y)"));
    }

    void visit_tree_reaches_every_expression()
    {
        const QString sql = QStringLiteral(
            "with w as (select :a x from dual) select (select max(y) from u where u.z = :b) s, "
            "case when t.c in (select :c from dual) then 1 end from t join w on w.x = t.x "
            "where exists (select 1 from v where v.k = nvl(:d, 0)) order by :e");
        TParseResult holder;
        const auto *stmt = ParseAs<TSelectStmt>(sql, holder);
        QVERIFY(stmt);
        QStringList binds;
        int columns = 0;
        VisitTree(stmt, [&](const TNode *n) {
            if (const auto *b = n->As<TBindExpr>()) {
                binds << b->Name;
            }
            columns += n->Is(TNodeKind::nkColumnRef) ? 1 : 0;
        });
        QCOMPARE(binds, QStringList({"A", "B", "C", "D", "E"}));
        QCOMPARE(columns, 6);

        TParseResult ddl = ParseStatement("create table t (a number default s.nextval check (a > :x))");
        QVERIFY(ddl.Ok());
        int seen = 0;
        VisitTree(ddl.Statement.get(), [&](const TNode *n) { seen += n->Is(TNodeKind::nkBind) || n->Is(TNodeKind::nkColumnRef); });
        QCOMPARE(seen, 3);
    }

    void nodes_carry_offsets()
    {
        const QString sql = QStringLiteral("select \u00e9t\u00e9, x + 1 from t where y = :b");
        TParseResult holder;
        const auto *stmt = ParseAs<TSelectStmt>(sql, holder);
        QVERIFY(stmt);
        const auto *sel = stmt->Query->As<TSelectNode>();
        QVERIFY(sel);
        const TSelectItem &second = sel->Items[1];
        QCOMPARE(sql.mid(second.Expr->Offset, second.Expr->Length), QStringLiteral("x + 1"));
        const auto *where = sel->Where->As<TBinaryExpr>();
        QCOMPARE(sql.mid(where->Right->Offset, where->Right->Length), QStringLiteral(":b"));
        QCOMPARE(sql.mid(sel->From[0]->Offset, sel->From[0]->Length), QStringLiteral("t"));
        QCOMPARE(stmt->Offset, 0);
        QCOMPARE(stmt->Length, sql.size());
    }

    void binds_are_numbered_in_order()
    {
        TParseResult holder;
        const auto *ins = ParseAs<TInsertStmt>("insert into t values (:b, :a, :b)", holder);
        QVERIFY(ins);
        const TExprList &row = ins->Values[0];
        QCOMPARE(row[0]->As<TBindExpr>()->Position, 0);
        QCOMPARE(row[1]->As<TBindExpr>()->Position, 1);
        QCOMPARE(row[2]->As<TBindExpr>()->Position, 2);
        QCOMPARE(row[2]->As<TBindExpr>()->Name, QStringLiteral("B"));
        QCOMPARE(holder.Binds.size(), size_t(3));
        QCOMPARE(holder.Binds[1], row[1].get());
    }

    void pseudo_columns_are_marked()
    {
        TParseResult holder;
        const auto *stmt = ParseAs<TSelectStmt>("select rownum, t.rowid, s.nextval, \"ROWNUM\", sysdate from t", holder);
        QVERIFY(stmt);
        const auto *sel = stmt->Query->As<TSelectNode>();
        QCOMPARE(sel->Items[0].Expr->As<TColumnRefExpr>()->Pseudo, TPseudoColumn::pcRownum);
        QCOMPARE(sel->Items[1].Expr->As<TColumnRefExpr>()->Pseudo, TPseudoColumn::pcRowid);
        QCOMPARE(sel->Items[2].Expr->As<TColumnRefExpr>()->Pseudo, TPseudoColumn::pcNextval);
        QCOMPARE(sel->Items[3].Expr->As<TColumnRefExpr>()->Pseudo, TPseudoColumn::pcNone);
        QCOMPARE(sel->Items[4].Expr->As<TColumnRefExpr>()->Pseudo, TPseudoColumn::pcSysdate);
    }

    void every_prefix_parses_or_fails_at_a_valid_offset()
    {
        const QStringList statements = {
            QStringLiteral("with x (a) as (select 1 from dual) select /*+ x */ t.a, count(*) over (partition by b order by c rows "
                           "between 1 preceding and current row) n, case when a in (1, 2) then q'[x]' else 'y' end z "
                           "from s.t@l t left join x on x.a = t.a(+) where not exists (select 1 from u where u.id = :id) "
                           "start with a is null connect by nocycle prior a = b group by rollup(a, b) having sum(c) > 0 "
                           "union all select 1, 2, 3 from dual order by 1 desc nulls last offset 2 rows fetch next 3 rows only"),
            QStringLiteral("create global temporary table s.t (id number generated always as identity (start with 1), "
                           "v varchar2(10 char) default 'x' constraint v_ck check (v <> 'y') not null, "
                           "constraint t_fk foreign key (id) references p (id) on delete cascade deferrable) "
                           "on commit preserve rows partition by range (id) (partition p1 values less than (10)) tablespace users"),
            QStringLiteral("merge into t d using (select * from s) x on (d.id = x.id) when matched then update set d.v = x.v "
                           "delete where x.v is null when not matched then insert (id, v) values (x.id, x.v)"),
        };
        for (const QString &sql : statements) {
            QVERIFY2(ParseStatement(sql).Ok(), qPrintable(sql));
            for (int i = 0; i < sql.size(); ++i) {
                const TParseResult r = ParseStatement(sql.left(i));
                if (!r.Ok()) {
                    QVERIFY(r.Error->Offset >= 0 && r.Error->Offset <= i);
                    QVERIFY(!r.Error->Message.isEmpty());
                }
            }
        }
    }

    void in_list_is_limited_to_1000_values()
    {
        QStringList values;
        for (int i = 0; i < 1001; ++i) {
            values << QString::number(i);
        }
        QString sql = QStringLiteral("select 1 from t where a in (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
        TParseResult r = ParseStatement(sql);
        QVERIFY(!r.Ok());
        QCOMPARE(r.Error->Text(), QStringLiteral("ORA-01795: maximum number of expressions in a list is 1000"));
        QCOMPARE(r.Error->Offset, int(sql.indexOf(QStringLiteral(",1000)")) + 1));
        values.removeLast();
        QVERIFY(ParseStatement(QStringLiteral("select 1 from t where a in (") + values.join(QLatin1Char(',')) + QLatin1Char(')')).Ok());
        QStringList rows;
        for (int i = 0; i < 1500; ++i) {
            rows << QStringLiteral("(%1, %1)").arg(i);
        }
        QVERIFY(ParseStatement(QStringLiteral("select 1 from t where (a, b) in (") + rows.join(QLatin1Char(',')) + QLatin1Char(')')).Ok());
    }

    void long_flat_chains_stay_shallow()
    {
        QStringList terms;
        for (int i = 0; i < 20000; ++i) {
            terms << QStringLiteral("a = %1").arg(i);
        }
        TExprParseResult e = ParseExpression(terms.join(QStringLiteral(" or ")));
        QVERIFY(e.Expr);
        QVERIFY(ExprDepth(e.Expr.get()) < 100);
        const auto *top = e.Expr->As<TBinaryExpr>();
        QCOMPARE(top->Op, TBinaryOp::boOr);
        QCOMPARE(top->Offset, 0);
        QCOMPARE(top->End(), int(terms.join(QStringLiteral(" or ")).size()));

        e = ParseExpression(QStringList(QList<QString>(20000, QStringLiteral("'x'"))).join(QStringLiteral(" || ")));
        QVERIFY(e.Expr);
        QVERIFY(ExprDepth(e.Expr.get()) < 100);

        QStringList selects;
        for (int i = 0; i < 3000; ++i) {
            selects << QStringLiteral("select %1 from dual").arg(i);
        }
        TParseResult r = ParseStatement(selects.join(QStringLiteral(" union all ")));
        QVERIFY(r.Ok());

        // a long chain of '-' cannot be regrouped: it stops at the nesting limit
        e = ParseExpression(QStringList(QList<QString>(5000, QStringLiteral("1"))).join(QStringLiteral(" - ")));
        QVERIFY(e.Error);
        QCOMPARE(e.Error->OraCode, int(ora::NestedTooDeeply));
    }

    void deep_nesting_fails_cleanly()
    {
        const int depth = 5000;
        const QString expr = QString(depth, QLatin1Char('(')) + QStringLiteral("1") + QString(depth, QLatin1Char(')'));
        TParseResult r = ParseStatement(QStringLiteral("select ") + expr + QStringLiteral(" from dual"));
        QVERIFY(!r.Ok());
        QCOMPARE(r.Error->Text(), QStringLiteral("ORA-00036: maximum number of recursive SQL levels (1000) exceeded"));
        QString nots;
        for (int i = 0; i < depth; ++i) {
            nots += QStringLiteral("not ");
        }
        r = ParseStatement(QStringLiteral("select 1 from dual where ") + nots + QStringLiteral("1 = 1"));
        QCOMPARE(r.Error->OraCode, int(ora::NestedTooDeeply));
        QString queries = QStringLiteral("select 1 from dual");
        for (int i = 0; i < depth; ++i) {
            queries = QStringLiteral("select * from (") + queries + QStringLiteral(")");
        }
        r = ParseStatement(queries);
        QCOMPARE(r.Error->OraCode, int(ora::NestedTooDeeply));
        // a moderate depth is fine
        r = ParseStatement(QStringLiteral("select ") + QString(200, QLatin1Char('(')) + QStringLiteral("1") +
                           QString(200, QLatin1Char(')')) + QStringLiteral(" from dual"));
        QVERIFY(r.Ok());
    }
};

BRENVO_TEST(tst_SqlParser)
#include "tst_SqlParser.moc"
