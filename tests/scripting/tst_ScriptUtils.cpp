#include "TestRegistry.h"

#include "ScriptFixture.h"

#include "oracle/QueryFactory.h"

#include <QScopeGuard>
#include <QTest>

// The small text routines and the clause builders the generators share. The clause builders
// read canned rows: a query of literals from DUAL gives the dataset they would get from the
// dictionary.
class tst_ScriptUtils : public QObject
{
    Q_OBJECT
private slots:
    void capitalize_first_data();
    void capitalize_first();
    void is_integer_data();
    void is_integer();
    void back_pos_text_data();
    void back_pos_text();
    void remove_and_double_chars();
    void format_storage_size_data();
    void format_storage_size();
    void storage_clause_data();
    void storage_clause();
    void constraint_clauses_data();
    void constraint_clauses();
    void quote_name_data();
    void quote_name();
    void table_name_in_export_mode();
};

void tst_ScriptUtils::capitalize_first_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper word") << "TABLE"
                                << "Table";
    QTest::newRow("two words") << "PACKAGE BODY created."
                               << "Package body created.";
    QTest::newRow("digit first") << "1ST ROW"
                                 << "1st row";
    QTest::newRow("blank first") << " VIEW"
                                 << " view";
    QTest::newRow("non-ASCII first stays")
        << QString::fromUtf8("ÄRGER") << QString::fromUtf8("Ärger");
    QTest::newRow("empty") << ""
                           << "";
}

void tst_ScriptUtils::capitalize_first()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(CapitalizeFirst(input), expected);
}

void tst_ScriptUtils::is_integer_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain") << "42" << true;
    QTest::newRow("negative") << "-7" << true;
    QTest::newRow("plus sign") << "+7" << true;
    QTest::newRow("blanks around") << " 12 " << true;
    QTest::newRow("largest 64-bit") << "9223372036854775807" << true;
    QTest::newRow("smallest 64-bit") << "-9223372036854775808" << true;
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << false;
    QTest::newRow("decimal") << "1.5" << false;
    QTest::newRow("trailing letter") << "12a" << false;
    QTest::newRow("sign alone") << "-" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("inner blank") << "1 2" << false;
}

void tst_ScriptUtils::is_integer()
{
    QFETCH(QString, input);
    QFETCH(bool, expected);
    QCOMPARE(IsInteger(input), expected);
}

void tst_ScriptUtils::back_pos_text_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("last occurrence, any case") << "ab"
                                               << "xabyAB" << -1 << 5;
    QTest::newRow("start before the last") << "ab"
                                           << "xabyAB" << 4 << 2;
    QTest::newRow("start on an occurrence") << "ab"
                                            << "xabyAB" << 5 << 5;
    QTest::newRow("start beyond the end") << "ab"
                                          << "xabyAB" << 99 << 5;
    QTest::newRow("start before every occurrence") << "ab"
                                                   << "xabyAB" << 1 << 0;
    QTest::newRow("none") << "zz"
                          << "xabyAB" << -1 << 0;
    QTest::newRow("longer than the text") << "abcdefg"
                                          << "abc" << -1 << 0;
    QTest::newRow("empty sub") << ""
                               << "abc" << -1 << 0;
    QTest::newRow("whole text") << "ABC"
                                << "abc" << -1 << 1;
}

void tst_ScriptUtils::back_pos_text()
{
    QFETCH(QString, sub);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, expected);
    QCOMPARE(BackPosText(sub, text, start), expected);
}

void tst_ScriptUtils::remove_and_double_chars()
{
    const struct {
        const char *Input;
        const char *Chars;
        const char *Removed;
    } removes[] = {{"a-b_c-d", "-_", "abcd"}, {"abc", "", "abc"}, {"", "x", ""}, {"xxx", "x", ""}};
    for (const auto &r : removes) {
        QCOMPARE(RemoveChars(QLatin1String(r.Input), QLatin1String(r.Chars)),
                 QLatin1String(r.Removed));
    }
    const struct {
        const char *Input;
        char C;
        const char *Doubled;
    } doubles[] = {
        {"It's", '\'', "It''s"}, {"''", '\'', "''''"}, {"none", '\'', "none"}, {"", '\'', ""}};
    for (const auto &d : doubles) {
        QCOMPARE(DoubleChar(QLatin1String(d.Input), QLatin1Char(d.C)), QLatin1String(d.Doubled));
    }
}

void tst_ScriptUtils::format_storage_size_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("64 KB") << qint64(65536) << "64K";
    QTest::newRow("2 MB") << qint64(2097152) << "2M";
    QTest::newRow("plain") << qint64(1000) << "1000";
    QTest::newRow("zero") << qint64(0) << "0M";
    QTest::newRow("1 KB") << qint64(1024) << "1K";
    QTest::newRow("1536 KB") << qint64(1572864) << "1536K";
    QTest::newRow("beyond 32 bits") << qint64(8) * 1073741824 << "8192M";
}

void tst_ScriptUtils::format_storage_size()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(FormatStorageSize(bytes), expected);
}

void tst_ScriptUtils::storage_clause_data()
{
    QTest::addColumn<QString>("row"); // the select list of a row from DUAL
    QTest::addColumn<QString>("indent");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    const QString allNull =
        QStringLiteral("null initial_extent, null next_extent, null min_extents, null max_extents, "
                       "null pct_increase, null freelists, null freelist_groups, null buffer_pool");
    QTest::newRow("all values null") << allNull << "  " << false << "  STORAGE ()";
    QTest::newRow("64K initial, unlimited extents")
        << "65536 initial_extent, 1048576 next_extent, 1 min_extents, 2147483645 max_extents, "
           "null pct_increase, null freelists, null freelist_groups, null buffer_pool"
        << "  " << false
        << "  STORAGE (\r    INITIAL 64K\r    NEXT 1M\r    MINEXTENTS 1\r    MAXEXTENTS UNLIMITED)";
    QTest::newRow("every value, lower case, no indent")
        << "1000 initial_extent, 2048 next_extent, 2 min_extents, 300 max_extents, "
           "50 pct_increase, 4 freelists, 3 freelist_groups, 'KEEP' buffer_pool"
        << "" << true
        << "storage (\r  initial 1000\r  next 2K\r  minextents 2\r  maxextents 300\r"
           "  pctincrease 50\r  freelists 4\r  freelist groups 3\r  buffer_pool KEEP)";
    QTest::newRow("columns missing count as null")
        << "131072 initial_extent"
        << "  " << false << "  STORAGE (\r    INITIAL 128K)";
}

void tst_ScriptUtils::storage_clause()
{
    QFETCH(QString, row);
    QFETCH(QString, indent);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TScriptFixture f;
    TScriptFixture::SetCase(lower ? ccLower : ccUpper, ccUpper);
    auto ds = std::unique_ptr<TBrenvoDataset>(f.Manager->OpenQuery(
        f.ConnID, nullptr, QStringLiteral("select ") + row + QStringLiteral(" from dual")));
    QCOMPARE(GetStorageClause(*ds, indent), expected);
}

namespace
{

// One canned row of the constraint query, in its column order.
struct TConsRow {
    const char *Type;
    const char *Name;
    const char *Info;
    const char *Generated;
    const char *RefOwner;
    const char *RefTable;
    const char *DeleteRule;
    const char *Column;
    const char *RefColumn;
    const char *Deferrable;
    const char *Deferred;
    const char *Status;
    const char *Validated;
    const char *Rely;
};

QString Lit(const char *Value)
{
    return Value == nullptr ? QStringLiteral("null") : QuoteSQLLiteral(QString::fromUtf8(Value));
}

QString ConsRowsQuery(const QList<TConsRow> &Rows)
{
    QStringList selects;
    for (const TConsRow &r : Rows) {
        selects.append(
            QStringLiteral("select %1 constraint_type, %2 constraint_name, %3 constraint_info, "
                           "%4 generated, 'DEMO' owner, %5 r_owner, %6 table_name, %7 delete_rule, "
                           "%8 column_name, %9 r_column_name, %10 deferrable, %11 deferred, "
                           "%12 constraint_status, %13 validated, %14 rely from dual")
                .arg(Lit(r.Type), Lit(r.Name), Lit(r.Info), Lit(r.Generated), Lit(r.RefOwner),
                     Lit(r.RefTable), Lit(r.DeleteRule), Lit(r.Column), Lit(r.RefColumn))
                .arg(Lit(r.Deferrable), Lit(r.Deferred), Lit(r.Status), Lit(r.Validated),
                     Lit(r.Rely)));
    }
    return selects.join(QStringLiteral(" union all "));
}

const TConsRow PkEmp1{"P",         "PK_EMP",  nullptr,     "USER NAME", nullptr,
                      nullptr,     nullptr,   "EMPNO",     nullptr,     "NOT DEFERRABLE",
                      "IMMEDIATE", "ENABLED", "VALIDATED", nullptr};
const TConsRow PkEmp2{"P",         "PK_EMP",  nullptr,     "USER NAME", nullptr,
                      nullptr,     nullptr,   "DEPTNO",    nullptr,     "NOT DEFERRABLE",
                      "IMMEDIATE", "ENABLED", "VALIDATED", nullptr};
const TConsRow FkOther{"R",        "FK_DEPT", nullptr,     "USER NAME", "SCOTT",
                       "DEPT",     "CASCADE", "DEPTNO",    "DEPTNO",    "DEFERRABLE",
                       "DEFERRED", "ENABLED", "VALIDATED", nullptr};
const TConsRow FkSame{"R",         "FK_MGR",    nullptr,     "GENERATED NAME", "DEMO",
                      "EMP",       "NO ACTION", "MGR",       "EMPNO",          "NOT DEFERRABLE",
                      "IMMEDIATE", "ENABLED",   "VALIDATED", nullptr};
const TConsRow CheckNotNull{"C",
                            "SYS_C001",
                            "\"ENAME\" IS NOT NULL",
                            "GENERATED NAME",
                            nullptr,
                            nullptr,
                            nullptr,
                            "ENAME",
                            nullptr,
                            "NOT DEFERRABLE",
                            "IMMEDIATE",
                            "ENABLED",
                            "VALIDATED",
                            nullptr};
const TConsRow CheckUser{"C",         "CK_SAL",  "sal > 0",       "USER NAME", nullptr,
                         nullptr,     nullptr,   "SAL",           nullptr,     "NOT DEFERRABLE",
                         "IMMEDIATE", "ENABLED", "NOT VALIDATED", nullptr};
const TConsRow CheckUser2{"C",         "CK_SAL",  "sal > 0",       "USER NAME", nullptr,
                          nullptr,     nullptr,   "COMM",          nullptr,     "NOT DEFERRABLE",
                          "IMMEDIATE", "ENABLED", "NOT VALIDATED", nullptr};
const TConsRow CheckSystem{
    "C",   "SYS_C002", "sal < 9999",     "GENERATED NAME", nullptr,   nullptr,     nullptr,
    "SAL", nullptr,    "NOT DEFERRABLE", "IMMEDIATE",      "ENABLED", "VALIDATED", nullptr};
const TConsRow UniqueRely{"U",         "uk_lower", nullptr,         "USER NAME", nullptr,
                          nullptr,     nullptr,    "lower col",     nullptr,     "NOT DEFERRABLE",
                          "IMMEDIATE", "DISABLED", "NOT VALIDATED", "RELY"};

} // namespace

void tst_ScriptUtils::constraint_clauses_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("notNull");
    QTest::addColumn<bool>("foreignKeys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("pkName");

    QTest::newRow("two-column primary key")
        << ConsRowsQuery({PkEmp1, PkEmp2}) << false << false << true
        << "  ,CONSTRAINT PK_EMP PRIMARY KEY\r    (EMPNO, DEPTNO)"
        << "PK_EMP";
    QTest::newRow("first clause without comma")
        << ConsRowsQuery({PkEmp1, FkSame}) << true << false << true
        << "  CONSTRAINT PK_EMP PRIMARY KEY\r    (EMPNO)\r\n"
           "  ,FOREIGN KEY\r    (MGR)\r\n"
           "    REFERENCES EMP (EMPNO)"
        << "PK_EMP";
    QTest::newRow("foreign key to another owner, deferrable")
        << ConsRowsQuery({FkOther}) << true << true << true
        << "  CONSTRAINT FK_DEPT FOREIGN KEY\r    (DEPTNO)\r\n"
           "    REFERENCES SCOTT.DEPT (DEPTNO) ON DELETE CASCADE INITIALLY DEFERRED DEFERRABLE"
        << "";
    QTest::newRow("foreign keys left out")
        << ConsRowsQuery({PkEmp1, FkOther, CheckSystem}) << false << false << false
        << "  ,CONSTRAINT PK_EMP PRIMARY KEY\r    (EMPNO)\r\n  ,CHECK (sal < 9999)"
        << "PK_EMP";
    QTest::newRow("NOT NULL check left out") << ConsRowsQuery({CheckNotNull, CheckSystem}) << false
                                             << false << true << "  ,CHECK (sal < 9999)"
                                             << "";
    QTest::newRow("NOT NULL check kept") << ConsRowsQuery({CheckNotNull}) << true << true << true
                                         << "  CHECK (\"ENAME\" IS NOT NULL)"
                                         << "";
    QTest::newRow("user-named check over two columns, novalidate")
        << ConsRowsQuery({CheckUser, CheckUser2, CheckSystem}) << false << false << true
        << "  ,CONSTRAINT CK_SAL \r\n    CHECK (sal > 0)\r\n     NOVALIDATE\r\n  ,CHECK (sal < "
           "9999)"
        << "";
    QTest::newRow("disabled unique with rely, quoted names")
        << ConsRowsQuery({UniqueRely}) << true << true << true
        << "  CONSTRAINT \"uk_lower\" UNIQUE\r    (\"lower col\")\r\n    DISABLE RELY"
        << "";
    QTest::newRow("no rows") << QStringLiteral("select null constraint_type from dual where 1 = 0")
                             << false << false << true << ""
                             << "";
}

void tst_ScriptUtils::constraint_clauses()
{
    QFETCH(QString, query);
    QFETCH(bool, first);
    QFETCH(bool, notNull);
    QFETCH(bool, foreignKeys);
    QFETCH(QString, expected);
    QFETCH(QString, pkName);
    TScriptFixture f;
    auto ds = std::unique_ptr<TBrenvoDataset>(f.Manager->OpenQuery(f.ConnID, nullptr, query));
    QString pk;
    QCOMPARE(GetConstraintClauses(*ds, pk, first, notNull, foreignKeys), expected);
    QCOMPARE(pk, pkName);
}

void tst_ScriptUtils::quote_name_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lowerTypes");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("raw"); // without the type-name case
    QTest::newRow("ordinary") << "EMP" << false << "EMP"
                              << "EMP";
    QTest::newRow("ordinary, lower type case") << "EMP_2" << true << "emp_2"
                                               << "EMP_2";
    QTest::newRow("stored in lower case") << "emp" << false << "\"emp\""
                                          << "\"emp\"";
    QTest::newRow("underscore first") << "_X" << false << "\"_X\""
                                      << "\"_X\"";
    QTest::newRow("reserved word") << "ORDER" << true << "\"ORDER\""
                                   << "\"ORDER\"";
    QTest::newRow("dollar") << "SYS$X" << false << "\"SYS$X\""
                            << "\"SYS$X\"";
    QTest::newRow("hash") << "A#B" << false << "\"A#B\""
                          << "\"A#B\"";
    QTest::newRow("blank") << "Emp No" << false << "\"Emp No\""
                           << "\"Emp No\"";
    QTest::newRow("point") << "A.B" << false << "\"A.B\""
                           << "\"A.B\"";
    QTest::newRow("digit first") << "1A" << false << "\"1A\""
                                 << "\"1A\"";
    QTest::newRow("128 characters")
        << QString(128, u'A') << false << QString(128, u'A') << QString(128, u'A');
    QTest::newRow("129 characters")
        << QString(129, u'A') << false << u'"' + QString(129, u'A') + u'"'
        << u'"' + QString(129, u'A') + u'"';
}

void tst_ScriptUtils::quote_name()
{
    QFETCH(QString, name);
    QFETCH(bool, lowerTypes);
    QFETCH(QString, quoted);
    QFETCH(QString, raw);
    TScriptFixture::SetCase(ccUpper, lowerTypes ? ccLower : ccUpper);
    const auto reset = qScopeGuard([] { SetCharCaseSettingReader({}); });
    QCOMPARE(TOracleItemGenerator::QuoteName(name), quoted);
    QCOMPARE(QuoteScriptName(name, false), raw);
}

void tst_ScriptUtils::table_name_in_export_mode()
{
    // TablespaceName: only export mode with a list replaces, names compared ignoring case.
    TOracleItemGenerator gen(NoConnection);
    const QStringList list{QStringLiteral("USERS"), QStringLiteral("DATA")};
    QCOMPARE(gen.TablespaceName(QStringLiteral("DATA")), QStringLiteral("DATA"));
    gen.SetTablespaces(&list);
    QCOMPARE(gen.TablespaceName(QStringLiteral("DATA")), QStringLiteral("DATA"));
    gen.SetSchemaBrowser(false);
    QCOMPARE(gen.TablespaceName(QStringLiteral("data")), QStringLiteral("&_TABLESPACE_1_"));
    QCOMPARE(gen.TablespaceName(QStringLiteral("USERS")), QStringLiteral("&_TABLESPACE_0_"));
    QCOMPARE(gen.TablespaceName(QStringLiteral("TEMP")), QStringLiteral("TEMP"));
    gen.SetTablespaces(nullptr);
    QCOMPARE(gen.TablespaceName(QStringLiteral("DATA")), QStringLiteral("DATA"));
}

BRENVO_TEST(tst_ScriptUtils)
#include "tst_ScriptUtils.moc"
