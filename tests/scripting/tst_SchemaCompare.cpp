#include "TestRegistry.h"

#include "SchemaCompareFixture.h"

#include "scripting/DataDictionary.h"
#include "scripting/DictionaryLoadingProgress.h"

#include <QListWidget>
#include <QProgressBar>
#include <QTest>

// The compare model against the embedded engine: the equality rules of each kind, the six
// switches on and off, and the dictionary loader's progress, cancelling and kinds list.
class tst_SchemaCompare : public QObject
{
    Q_OBJECT
private slots:
    void compare_two_schemas_data();
    void compare_two_schemas();
    void dictionary_finds_first_of_class_ignoring_case();
    void loader_reports_each_object_and_stops_on_cancel();
    void materialized_view_log_is_named_by_its_master();
    void progress_frame_lists_kinds_alphabetically_and_answers_cancel();
};

namespace
{

const QString PackageHeader = QStringLiteral("create or replace package pk is\n"
                                             "  procedure go;\n"
                                             "end;");

QString PackageBody(const QString &Middle)
{
    return QStringLiteral("create or replace package body pk is\n"
                          "  procedure go is\n"
                          "  begin\n") +
           Middle + QStringLiteral("\n  end;\nend;");
}

const QString Trigger =
    QStringLiteral("create or replace trigger trg before insert on t for each row\n"
                   "begin\n"
                   "  :new.a := 1;\n"
                   "end;");

// "Name=0" / "Name=1" pairs, separated by blanks, set on the switches.
void SetSwitches(TSchemaCompareConfig &Config, const QString &Text)
{
    const QHash<QString, bool *> switches{
        {QStringLiteral("IndexIgnoreLobIndexes"), &Config.IndexIgnoreLobIndexes},
        {QStringLiteral("IndexIgnoreTablespace"), &Config.IndexIgnoreTablespace},
        {QStringLiteral("TableIgnoreColumnComments"), &Config.TableIgnoreColumnComments},
        {QStringLiteral("TableIgnoreColumnOrder"), &Config.TableIgnoreColumnOrder},
        {QStringLiteral("TableIgnoreComment"), &Config.TableIgnoreComment},
        {QStringLiteral("TableIgnoreConstraintOrder"), &Config.TableIgnoreConstraintOrder},
    };
    for (const QString &pair : Text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(u'=');
        QVERIFY2(switches.contains(parts.value(0)), qPrintable(pair));
        *switches.value(parts.value(0)) = parts.value(1) == QLatin1String("1");
    }
}

} // namespace

void tst_SchemaCompare::compare_two_schemas_data()
{
    QTest::addColumn<QStringList>("reference");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QStringList>("expected");

    const QString table = QStringLiteral("create table t (a number, b varchar2(10))");
    QTest::newRow("package: trailing blanks and blank lines with blanks are equal")
        << QStringList{PackageHeader, PackageBody(QStringLiteral("    null;\n\n    null;"))}
        << QStringList{PackageHeader + QStringLiteral("   "),
                       PackageBody(QStringLiteral("    null;   \n   \n    null;"))}
        << QString() << QStringList();
    QTest::newRow("package: letter case differs")
        << QStringList{PackageHeader, PackageBody(QStringLiteral("    null;"))}
        << QStringList{PackageHeader, PackageBody(QStringLiteral("    NULL;"))} << QString()
        << QStringList{QStringLiteral("PACKAGE PK has been altered")};
    QTest::newRow("package: leading blanks differ")
        << QStringList{PackageHeader, PackageBody(QStringLiteral("    null;"))}
        << QStringList{PackageHeader, PackageBody(QStringLiteral("      null;"))} << QString()
        << QStringList{QStringLiteral("PACKAGE PK has been altered")};
    QTest::newRow("trigger: only the owner-qualified first line differs")
        << QStringList{table, Trigger} << QStringList{table, Trigger} << QString() << QStringList();
    QTest::newRow("trigger: another line count differs")
        << QStringList{table, Trigger}
        << QStringList{table, QString(Trigger).replace(QStringLiteral("begin\n"),
                                                       QStringLiteral("begin\n  null;\n"))}
        << QString() << QStringList{QStringLiteral("TRIGGER TRG has been altered")};
    QTest::newRow("index: on the schema's own table compares equal")
        << QStringList{table, QStringLiteral("create index t_i on t (b, a)")}
        << QStringList{table, QStringLiteral("create index t_i on t (b, a)")} << QString()
        << QStringList();
    QTest::newRow("index: on another schema's table keeps its owner")
        << QStringList{QStringLiteral("create index x_i on other.g_odept (dname)")}
        << QStringList{QStringLiteral(
                           "create table g_odept (deptno number(2), dname varchar2(14))"),
                       QStringLiteral("create index x_i on g_odept (dname)")}
        << QString()
        << QStringList{QStringLiteral("INDEX X_I has been altered"),
                       QStringLiteral("TABLE G_ODEPT has been dropped")};
    QTest::newRow("index: column order counts")
        << QStringList{table, QStringLiteral("create index t_i on t (b, a)")}
        << QStringList{table, QStringLiteral("create index t_i on t (a, b)")} << QString()
        << QStringList{QStringLiteral("INDEX T_I has been altered")};
    QTest::newRow("index: uniqueness counts")
        << QStringList{table, QStringLiteral("create index t_i on t (a)")}
        << QStringList{table, QStringLiteral("create unique index t_i on t (a)")} << QString()
        << QStringList{QStringLiteral("INDEX T_I has been altered")};
    const QStringList reordered{QStringLiteral("create table t (b varchar2(10), a number)")};
    QTest::newRow("table: column order counts with the switch off")
        << QStringList{table} << reordered << QStringLiteral("TableIgnoreColumnOrder=0")
        << QStringList{QStringLiteral("TABLE T has been altered")};
    QTest::newRow("table: column order ignored with the switch on")
        << QStringList{table} << reordered << QStringLiteral("TableIgnoreColumnOrder=1")
        << QStringList();
    QTest::newRow("table: a column type differs")
        << QStringList{table}
        << QStringList{QStringLiteral("create table t (a number, b varchar2(11))")} << QString()
        << QStringList{QStringLiteral("TABLE T has been altered")};
    const QStringList constraintsAB{QStringLiteral(
        "create table t (a number constraint t_a_ck check (a > 0), b varchar2(10) constraint "
        "t_b_ck check (b <> 'x'))")};
    const QStringList constraintsBA{QStringLiteral(
        "create table t (b varchar2(10) constraint t_b_ck check (b <> 'x'), a number constraint "
        "t_a_ck check (a > 0))")};
    QTest::newRow("table: constraint order ignored by default")
        << constraintsAB << constraintsBA << QStringLiteral("TableIgnoreColumnOrder=1")
        << QStringList();
    // The dictionary lists constraints by kind and name, so the order they were declared in does
    // not count with the switch off either.
    QTest::newRow("table: constraint declaration order with the switch off")
        << constraintsAB << constraintsBA
        << QStringLiteral("TableIgnoreColumnOrder=1 TableIgnoreConstraintOrder=0") << QStringList();
    QTest::newRow("table: a constraint differs")
        << constraintsAB
        << QStringList{QString(constraintsBA.first())
                           .replace(QStringLiteral("a > 0"), QStringLiteral("a > 1"))}
        << QStringLiteral("TableIgnoreColumnOrder=1")
        << QStringList{QStringLiteral("TABLE T has been altered")};
    const QStringList commentX{table, QStringLiteral("comment on table t is 'x'")};
    const QStringList commentY{table, QStringLiteral("comment on table t is 'y'")};
    QTest::newRow("table: comment ignored with the switch on")
        << commentX << commentY << QStringLiteral("TableIgnoreComment=1") << QStringList();
    QTest::newRow("table: comment counts with the switch off")
        << commentX << commentY << QStringLiteral("TableIgnoreComment=0")
        << QStringList{QStringLiteral("TABLE T has been altered")};
    const QStringList columnX{table, QStringLiteral("comment on column t.a is 'x'")};
    const QStringList columnY{table, QStringLiteral("comment on column t.a is 'y'")};
    QTest::newRow("table: column comments ignored with the switch on")
        << columnX << columnY << QStringLiteral("TableIgnoreColumnComments=1") << QStringList();
    QTest::newRow("table: column comments count with the switch off")
        << columnX << columnY << QStringLiteral("TableIgnoreColumnComments=0")
        << QStringList{QStringLiteral("TABLE T has been altered")};
    const QStringList inUsers{table, QStringLiteral("create index t_i on t (a) tablespace users")};
    const QStringList inSystem{table,
                               QStringLiteral("create index t_i on t (a) tablespace system")};
    QTest::newRow("index: tablespace ignored with the switch on")
        << inUsers << inSystem << QStringLiteral("IndexIgnoreTablespace=1") << QStringList();
    QTest::newRow("index: tablespace counts with the switch off")
        << inUsers << inSystem << QStringLiteral("IndexIgnoreTablespace=0")
        << QStringList{QStringLiteral("INDEX T_I has been altered")};
    // The engine keeps no LOB indexes: both index lists (with and without the LOB filter) run
    // and a CLOB column adds no difference either way.
    const QStringList lob{QStringLiteral("create table tl (a number, c clob)"),
                          QStringLiteral("create index tl_i on tl (a)")};
    QTest::newRow("index: LOB indexes filtered with the switch on")
        << lob << lob << QStringLiteral("IndexIgnoreLobIndexes=1") << QStringList();
    QTest::newRow("index: the full index list with the switch off")
        << lob << lob << QStringLiteral("IndexIgnoreLobIndexes=0") << QStringList();
    QTest::newRow("sequence: increment differs, start value does not count")
        << QStringList{QStringLiteral("create sequence s start with 1 increment by 1"),
                       QStringLiteral("create sequence s2 start with 1")}
        << QStringList{QStringLiteral("create sequence s start with 1 increment by 2"),
                       QStringLiteral("create sequence s2 start with 50")}
        << QString() << QStringList{QStringLiteral("SEQUENCE S has been altered")};
    QTest::newRow("only in one schema: created and dropped, kinds in their fixed order")
        << QStringList{table, QStringLiteral("create view v as select a from t"),
                       QStringLiteral("create synonym sy for t")}
        << QStringList{table,
                       QStringLiteral("create function f return number is begin return 1; end;"),
                       QStringLiteral("create procedure p is begin null; end;")}
        << QString()
        << QStringList{QStringLiteral("FUNCTION F has been dropped"),
                       QStringLiteral("PROCEDURE P has been dropped"),
                       QStringLiteral("A new SYNONYM SY has been created"),
                       QStringLiteral("A new VIEW V has been created")};
    const QString keyed = QStringLiteral("create table t (a number constraint t_pk primary key, "
                                         "b varchar2(10))");
    QTest::newRow("materialized view log: the same log in both schemas is equal")
        << QStringList{keyed, QStringLiteral("create materialized view log on t")}
        << QStringList{keyed, QStringLiteral("create materialized view log on t")} << QString()
        << QStringList();
    QTest::newRow("materialized view log: an option differs")
        << QStringList{keyed, QStringLiteral("create materialized view log on t")}
        << QStringList{keyed, QStringLiteral("create materialized view log on t cache")}
        << QString() << QStringList{QStringLiteral("MVIEWLOG T has been altered")};
    QTest::newRow("materialized view: the same query is equal, another differs")
        << QStringList{keyed, QStringLiteral("create materialized view mv as select a from t"),
                       QStringLiteral("create materialized view mv2 as select a from t")}
        << QStringList{keyed, QStringLiteral("create materialized view mv as select a from t"),
                       QStringLiteral("create materialized view mv2 as select b from t")}
        << QString() << QStringList{QStringLiteral("MVIEW MV2 has been altered")};
    QTest::newRow("view: query differs")
        << QStringList{table, QStringLiteral("create view v as select a from t")}
        << QStringList{table, QStringLiteral("create view v as select b from t")} << QString()
        << QStringList{QStringLiteral("VIEW V has been altered")};
    QTest::newRow("type: attribute differs")
        << QStringList{QStringLiteral("create type ty as object (a number)")}
        << QStringList{QStringLiteral("create type ty as object (a varchar2(5))")} << QString()
        << QStringList{QStringLiteral("TYPE TY has been altered")};
}

void tst_SchemaCompare::compare_two_schemas()
{
    QFETCH(QStringList, reference);
    QFETCH(QStringList, target);
    QFETCH(QString, switches);
    QFETCH(QStringList, expected);
    TSchemaCompareFixture f;
    SetSwitches(f.Switches(), switches);
    f.Run(reference, f.Reference);
    f.Run(target, f.Target);
    QCOMPARE(f.Compare().join(u'\n'), expected.join(u'\n'));
}

void tst_SchemaCompare::dictionary_finds_first_of_class_ignoring_case()
{
    TOracleDataDictionary dictionary;
    const auto add = [&dictionary](TOracleObjectClass Class, const QString &Name) {
        TOracleObject *object = dictionary.AddObject(Class);
        object->SetName(Name);
        return object;
    };
    TOracleObject *table = add(TOracleTable::Class(), QStringLiteral("T"));
    TOracleObject *log = add(TOracleMViewLog::Class(), QStringLiteral("T"));
    add(TOracleTable::Class(), QStringLiteral("t"));
    QCOMPARE(dictionary.FindObject(QStringLiteral("t"), TOracleTable::Class()), table);
    QCOMPARE(dictionary.FindObject(QStringLiteral("T"), TOracleMViewLog::Class()), log);
    QCOMPARE(dictionary.FindObject(QStringLiteral("T"), TOracleView::Class()), nullptr);
    // Added after a look-up: found as well.
    TOracleObject *view = add(TOracleView::Class(), QStringLiteral("T"));
    QCOMPARE(dictionary.FindObject(log), log);
    QCOMPARE(dictionary.FindObject(QStringLiteral("t"), TOracleView::Class()), view);
    QCOMPARE(log->TypeName(), QStringLiteral("MVIEWLOG"));
    // An object without a counterpart is never equal.
    QVERIFY(!table->Equals(nullptr));
    dictionary.Clear();
    QCOMPARE(dictionary.ObjectCount(), 0);
    QCOMPARE(dictionary.FindObject(QStringLiteral("T"), TOracleTable::Class()), nullptr);
}

void tst_SchemaCompare::loader_reports_each_object_and_stops_on_cancel()
{
    TSchemaCompareFixture f;
    f.Run({QStringLiteral("create sequence s1"), QStringLiteral("create sequence s2"),
           QStringLiteral("create sequence s3")},
          f.Reference);
    TdtmDictionaryLoader loader(nullptr, f.Reference, QStringLiteral("CMPA"));
    QCOMPARE(loader.GetDescription(),
             QStringLiteral("CMPA at ") + f.Db.Manager->GetConnDescriptor(f.Reference));
    QStringList calls;
    const TAddObjectEvent record = [&calls](int Count, int Total, const QString &Name, bool &) {
        calls.append(QStringLiteral("%1/%2 %3").arg(Count).arg(Total).arg(Name));
    };
    bool goOn = true;
    loader.LoadFunctions(record, goOn);
    QCOMPARE(calls, QStringList());
    QCOMPARE(loader.Dictionary().ObjectCount(), 0);
    loader.LoadSequences(record, goOn);
    QCOMPARE(calls, (QStringList{QStringLiteral("0/3 S1"), QStringLiteral("1/3 S2"),
                                 QStringLiteral("2/3 S3")}));
    QVERIFY(goOn);

    // Stop answered for the second object: it is still added and loaded, then the load ends.
    TdtmDictionaryLoader cancelled(nullptr, f.Reference, QStringLiteral("CMPA"));
    calls.clear();
    cancelled.LoadSequences(
        [&calls](int Count, int, const QString &Name, bool &GoOn) {
            calls.append(Name);
            GoOn = Count < 1;
        },
        goOn);
    QVERIFY(!goOn);
    QCOMPARE(calls, (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    QCOMPARE(cancelled.Dictionary().ObjectCount(), 2);
    auto *second =
        dynamic_cast<TSequenceDefinitionLoader *>(cancelled.Dictionary().Objects(1)->Definition());
    QVERIFY(second);
    QCOMPARE(second->FIncrementBy, QStringLiteral("1"));
    // Further loads with GoOn false add nothing.
    cancelled.LoadSequences(record, goOn);
    QCOMPARE(cancelled.Dictionary().ObjectCount(), 2);
}

void tst_SchemaCompare::materialized_view_log_is_named_by_its_master()
{
    TSchemaCompareFixture f;
    const QStringList objects{
        QStringLiteral("create table t (a number constraint t_pk primary key)"),
        QStringLiteral("create materialized view log on t")};
    f.Run(objects, f.Reference);
    f.Run(objects, f.Target);
    TdtmDictionaryLoader loader(nullptr, f.Reference, QStringLiteral("CMPA"));
    bool goOn = true;
    loader.LoadTables({}, goOn);
    loader.LoadMViewLogs({}, goOn);
    QStringList loaded;
    for (int i = 0; i < loader.Dictionary().ObjectCount(); ++i) {
        loaded.append(loader.Dictionary().Objects(i)->TypeName() + u' ' +
                      loader.Dictionary().Objects(i)->Name());
    }
    QCOMPARE(loaded.join(u','), QStringLiteral("TABLE RUPD$_T,TABLE T,MVIEWLOG T"));
    TOracleObject *log =
        loader.Dictionary().FindObject(QStringLiteral("T"), TOracleMViewLog::Class());
    QVERIFY(log);
    QCOMPARE(log->Definition()->ObjectType(), QStringLiteral("MATERIALIZED VIEW LOG"));
    QVERIFY(!log->Definition()->LoadedScript().isEmpty());
    QCOMPARE(f.Compare().join(u'\n'), QString());
}

void tst_SchemaCompare::progress_frame_lists_kinds_alphabetically_and_answers_cancel()
{
    TfreDictionaryLoadingProgress frame;
    frame.BeginProgress(QStringLiteral("DEMO at demo@db"), 2);
    QCOMPARE(frame.pnlMessage->text(),
             QStringLiteral("Loading dictionary - DEMO at demo@db (2 of 2)"));
    QObject views;
    QObject functions;
    QObject mviews;
    frame.AddObjectType(QStringLiteral("Views"), &views);
    frame.AddObjectType(QStringLiteral("Functions"), &functions);
    frame.AddObjectType(QStringLiteral("Materialized views"), &mviews);
    QStringList kinds;
    for (int i = 0; i < frame.lbxObjectTypes->count(); ++i) {
        kinds.append(frame.lbxObjectTypes->item(i)->text());
    }
    QCOMPARE(kinds, (QStringList{QStringLiteral("Functions"), QStringLiteral("Materialized views"),
                                 QStringLiteral("Views")}));
    frame.StartObjectType(&views);
    QCOMPARE(frame.lbxObjectTypes->currentItem()->text(), QStringLiteral("Views"));
    bool goOn = true;
    frame.AddObject(0, 4, QStringLiteral("V1"), goOn);
    frame.AddObject(1, 4, QStringLiteral("V2"), goOn);
    QVERIFY(goOn);
    QCOMPARE(frame.lbxObjects->item(0)->text(), QStringLiteral("V2"));
    QCOMPARE(frame.pbrObjects->maximum(), 4);
    QCOMPARE(frame.pbrObjects->value(), 1);
    frame.btnCancel->click();
    frame.AddObject(2, 4, QStringLiteral("V3"), goOn);
    QVERIFY(!goOn);
    // Stays cancelled until the next dictionary begins.
    goOn = true;
    frame.AddObject(3, 4, QStringLiteral("V4"), goOn);
    QVERIFY(!goOn);
    frame.BeginProgress(QStringLiteral("CMPB at cmpb@db"), 2);
    QCOMPARE(frame.lbxObjectTypes->count(), 0);
    frame.AddObject(0, 1, QStringLiteral("X"), goOn);
    QVERIFY(goOn);
    // A kind not listed selects nothing.
    frame.StartObjectType(&views);
    QCOMPARE(frame.lbxObjectTypes->currentRow(), -1);
}

BRENVO_TEST(tst_SchemaCompare)
#include "tst_SchemaCompare.moc"
