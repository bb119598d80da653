#include "TestRegistry.h"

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
        QTest::newRow("alter session") << "alter session set nls_date_format = 'YYYY-MM-DD' current_schema = demo"
                                       << "(alter-session NLS_DATE_FORMAT= 'YYYY-MM-DD' CURRENT_SCHEMA= DEMO)";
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

    void deep_nesting_fails_cleanly()
    {
        const int depth = 5000;
        const QString expr = QString(depth, QLatin1Char('(')) + QStringLiteral("1") + QString(depth, QLatin1Char(')'));
        TParseResult r = ParseStatement(QStringLiteral("select ") + expr + QStringLiteral(" from dual"));
        QVERIFY(!r.Ok());
        QCOMPARE(r.Error->OraCode, int(ora::NestedTooDeeply));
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
