#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"

#include "ToolDialogTestUtil.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/SourceViewer.h"
#include "core/CharCase.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QInputDialog>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QLabel>
#include <QTest>

class tst_TableBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frame_is_registered_and_lists_the_schemas_tables();
    void columns_page_shows_columns_primary_key_and_comment_data();
    void columns_page_shows_columns_primary_key_and_comment();
    void constraints_page_folds_the_rows_of_each_constraint();
    void constraint_rows_fold_data();
    void constraint_rows_fold();
    void referential_lists_both_ways_and_describe_the_table();
    void partitions_page_lists_partitions_and_their_columns();
    void modification_timestamp_follows_the_locale_data();
    void modification_timestamp_follows_the_locale();
    void properties_merge_documented_names_and_append_extra_fields();
    void source_page_shows_the_table_ddl();
    void pages_load_once_per_selection_and_only_when_shown();
    void data_page_dataset_is_open_only_while_it_shows();
    void data_page_shows_the_first_batch_of_rows();
    void rename_refuses_a_name_oracle_cannot_read_data();
    void rename_refuses_a_name_oracle_cannot_read();
};

void tst_TableBrowser::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_TableBrowser::frame_is_registered_and_lists_the_schemas_tables()
{
    TTableFixture f;
    const TBrowserFrameClass *frameClass = FindBrowserFrameClass(QStringLiteral("TfreBrowserTables"));
    QVERIFY(frameClass);
    QVERIFY(frameClass->IsAvailable(f.ConnID));
    std::unique_ptr<TfreOracleBrowser> frame(frameClass->Create(nullptr));
    auto *tables = qobject_cast<TfreBrowserTables *>(frame.get());
    QVERIFY(tables);
    QCOMPARE(tables->GetObjectType(), QString("TABLE"));
    QStringList captions;
    for (int i = 0; i < tables->pcMain->count(); ++i) {
        captions << tables->pcMain->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Columns", "Data", "Indexes", "Constraints", "Referential",
                                    "Triggers", "Grants", "Dependencies", "Partitions",
                                    "Subpartitions", "Modifications", "Properties", "Source"}));
    tables->SetConnID(f.ConnID);
    QStringList added;
    bool hasImages = false;
    tables->FillBrowseList(nullptr, QStringLiteral("DEMO"),
                           [&added](TfreBasic *, TNodeItem *Parent, const QString &Caption,
                                    int Image, int ImageExpanded, quintptr Data, bool HasChilds) {
                               if (!Parent && Image == -1 && ImageExpanded == -1 && Data == 0
                                   && !HasChilds) {
                                   added << Caption;
                               }
                               return nullptr;
                           },
                           hasImages);
    QVERIFY(!hasImages);
    QCOMPARE(tables->SchemaName(), QString("DEMO"));
    for (const char *table : {"TB_CHILD", "TB_DEPT", "TB_LOG", "TB_PARENT"}) {
        QVERIFY2(added.contains(QLatin1String(table)), table);
    }
    QVERIFY(!added.contains(QStringLiteral("TB_CHILD_V")));
    QCOMPARE(tables->TableNames(), added);
}

void tst_TableBrowser::columns_page_shows_columns_primary_key_and_comment_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("underlined");
    QTest::addColumn<QString>("comment");
    QTest::newRow("two-column primary key")
        << "TB_PARENT"
        << QStringList{"A|1|1|NUMBER|NOT NULL||", "B|2|2|NUMBER|NOT NULL||",
                       "NAME|3||VARCHAR2(20 BYTE)|NULL||"}
        << QStringList{"A", "B"} << "";
    QTest::newRow("no primary key, a default and comments")
        << "TB_CHILD"
        << QStringList{"ID|1||NUMBER|NULL||", "PA|2||NUMBER|NULL||", "PB|3||NUMBER|NULL||",
                       "DEPT|4||NUMBER(2, 0)|NULL||", "AMOUNT|5||NUMBER(10, 2)|NOT NULL|0|",
                       "NOTE|6||VARCHAR2(40 BYTE)|NULL||Free text"}
        << QStringList() << "Child rows";
}

void tst_TableBrowser::columns_page_shows_columns_primary_key_and_comment()
{
    QFETCH(QString, table);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, underlined);
    QFETCH(QString, comment);
    TTableFixture f;
    auto frame = f.Frame(table, TfreBrowserTables::tpColumns);
    QCOMPARE(ListLines(frame->lvColumns), lines);
    QStringList shown;
    for (int i = 0; i < frame->lvColumns->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = frame->lvColumns->topLevelItem(i);
        if (item->font(0).underline()) {
            shown << item->text(0);
        }
        for (int c = 1; c < frame->lvColumns->columnCount(); ++c) {
            QVERIFY(!item->font(c).underline());
        }
    }
    QCOMPARE(shown, underlined);
    QCOMPARE(frame->mmoComments->toPlainText(), comment);
}

void tst_TableBrowser::constraints_page_folds_the_rows_of_each_constraint()
{
    TTableFixture f;
    f.Exec(QStringLiteral("alter table TB_CHILD add constraint TB_CHILD_NV check (id > 0) novalidate"));
    f.Exec(QStringLiteral("alter table TB_CHILD disable constraint TB_CHILD_CK"));
    const TKeywordCase lower(ccLower);
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpConstraints);
    QStringList lines;
    for (int i = 0; i < frame->lvConstraints->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = frame->lvConstraints->topLevelItem(i);
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(item->text(0), item->text(1), item->text(2))
                     .arg(BrowserLineImage(item));
    }
    lines.sort();
    // The NOT NULL column is a check constraint of a generated name.
    lines.replaceInStrings(QRegularExpression(QStringLiteral("^SYS_C\\d+")), QStringLiteral("SYS_C"));
    // The constraint query joins ALL_CONS_COLUMNS, which lists the columns a check names.
    QCOMPARE(lines, QStringList({"SYS_C|Check|\"AMOUNT\" IS NOT NULL|194",
                                 "TB_CHILD_CK|Check|amount >= 0 novalidate|195",
                                 "TB_CHILD_DEPT_FK|Foreign key|REFERENCES TB_DEPT (DEPTNO)|194",
                                 "TB_CHILD_FK|Foreign key|REFERENCES TB_PARENT (A, B) ON DELETE CASCADE|194",
                                 "TB_CHILD_NV|Check|id > 0 novalidate|194",
                                 "TB_CHILD_UK|Unique|ID|194"}));
    // The selected constraint's DDL shows below.
    QVERIFY(SelectLine(frame->lvConstraints, QStringLiteral("TB_CHILD_UK")));
    QVERIFY2(frame->bsrConstraintSource->CodeEditor()->text().contains(QStringLiteral("TB_CHILD_UK")),
             qPrintable(frame->bsrConstraintSource->CodeEditor()->text()));
}

void tst_TableBrowser::constraint_rows_fold_data()
{
    QTest::addColumn<QList<TConstraintRow>>("rows");
    QTest::addColumn<QStringList>("lines");
    const auto row = [](const QString &Name, const QString &Type, const QString &Column,
                        const QString &RColumn = QString(), const QString &Rule = QString(),
                        const QString &ROwner = QString(), const QString &Validated = "VALIDATED",
                        const QString &Info = QString()) {
        return TConstraintRow{{"CONSTRAINT_NAME", Name}, {"CONSTRAINT_TYPE", Type},
                              {"CONSTRAINT_STATUS", "ENABLED"}, {"DELETE_RULE", Rule},
                              {"R_OWNER", ROwner}, {"TABLE_NAME", "T_REF"},
                              {"COLUMN_NAME", Column}, {"R_COLUMN_NAME", RColumn},
                              {"CONSTRAINT_INFO", Info}, {"VALIDATED", Validated}};
    };
    QTest::newRow("two-column key on delete cascade")
        << QList<TConstraintRow>{row("FK", "R", "X", "A", "CASCADE", "HR"),
                                 row("FK", "R", "Y", "B", "CASCADE", "HR")}
        << QStringList{"FK|Foreign key|REFERENCES T_REF (A, B) ON DELETE CASCADE"};
    QTest::newRow("no action adds nothing")
        << QList<TConstraintRow>{row("FK", "R", "X", "A", "NO ACTION", "HR")}
        << QStringList{"FK|Foreign key|REFERENCES T_REF (A)"};
    QTest::newRow("another schema's table is named with its owner")
        << QList<TConstraintRow>{row("FK", "R", "X", "A", "SET NULL", "SCOTT")}
        << QStringList{"FK|Foreign key|REFERENCES SCOTT.T_REF (A) ON DELETE SET NULL"};
    QTest::newRow("one row not validated marks the constraint once")
        << QList<TConstraintRow>{row("UK", "U", "X", {}, {}, {}, "not validated"),
                                 row("UK", "U", "Y"), row("PK", "P", "Z")}
        << QStringList{"UK|Unique|X, Y NOVALIDATE", "PK|Primary key|Z"};
    QTest::newRow("a type outside P, R, U and C")
        << QList<TConstraintRow>{row("V1", "V", "X", {}, {}, {}, "VALIDATED", "check option"),
                                 row("CK", "C", "X", {}, {}, {}, "VALIDATED", "x > 0")}
        << QStringList{"V1||check option", "CK|Check|x > 0"};
    QTest::newRow("no rows") << QList<TConstraintRow>() << QStringList();
}

void tst_TableBrowser::constraint_rows_fold()
{
    QFETCH(QList<TConstraintRow>, rows);
    QFETCH(QStringList, lines);
    QStringList folded;
    for (const TConstraintLine &line : TfreBrowserTables::FoldConstraintRows(rows, "hr")) {
        folded << line.Name + QLatin1Char('|') + line.Type + QLatin1Char('|') + line.Info;
    }
    QCOMPARE(folded, lines);
}

void tst_TableBrowser::referential_lists_both_ways_and_describe_the_table()
{
    TTableFixture f;
    auto child = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpReferential);
    QStringList to = ListLines(child->lvRefsTo);
    to.sort();
    QCOMPARE(to, QStringList({"TB_CHILD_DEPT_FK|DEMO|TB_DEPT|NO ACTION",
                              "TB_CHILD_FK|DEMO|TB_PARENT|CASCADE"}));
    QCOMPARE(ListLines(child->lvRefsFrom), QStringList());
    auto parent = f.Frame(QStringLiteral("TB_PARENT"), TfreBrowserTables::tpReferential);
    QCOMPARE(ListLines(parent->lvRefsFrom), QStringList({"TB_CHILD_FK|DEMO|TB_CHILD|CASCADE"}));
    QCOMPARE(BrowserLineImage(parent->lvRefsFrom->topLevelItem(0)), imgBrowserEnabled);

    parent->show();
    QVERIFY(SelectLine(parent->lvRefsFrom, QStringLiteral("TB_CHILD_FK")));
    const QRect rect = parent->lvRefsFrom->visualItemRect(parent->lvRefsFrom->topLevelItem(0));
    QTest::mouseDClick(parent->lvRefsFrom->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(SelectLine(child->lvRefsTo, QStringLiteral("TB_CHILD_FK")));
    child->show();
    const QRect toRect = child->lvRefsTo->visualItemRect(child->lvRefsTo->currentItem());
    QTest::mouseDClick(child->lvRefsTo->viewport(), Qt::LeftButton, {}, toRect.center());
    QCOMPARE(f.Described, QStringList({"DEMO.TB_CHILD:TABLE", "DEMO.TB_PARENT:TABLE"}));
}

void tst_TableBrowser::partitions_page_lists_partitions_and_their_columns()
{
    TTableFixture f;
    f.Exec(QStringLiteral("create table TB_PART (id number, created date) "
                          "partition by range (created) "
                          "(partition P2023 values less than (to_date('2024-01-01', 'yyyy-mm-dd')), "
                          "partition PMAX values less than (maxvalue))"));
    auto frame = f.Frame(QStringLiteral("TB_PART"), TfreBrowserTables::tpPartitions);
    QCOMPARE(ListLines(frame->lvPartColumns), QStringList({"CREATED|1|DATE|NULL||"}));
    QCOMPARE(ListLines(frame->lvPartitions, 2), QStringList({"P2023|1", "PMAX|2"}));
    QCOMPARE(frame->lvPartitions->topLevelItem(1)->text(2), QString("MAXVALUE"));
    // A table without partitions shows empty lists.
    auto plain = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpPartitions);
    QCOMPARE(plain->lvPartitions->topLevelItemCount(), 0);
    QCOMPARE(plain->lvPartColumns->topLevelItemCount(), 0);
}

void tst_TableBrowser::modification_timestamp_follows_the_locale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("slash and colon") << QLocale(QLocale::English, QLocale::UnitedStates)
                                     << "04/03/2024, 14:05:09";
    QTest::newRow("points") << QLocale(QLocale::German, QLocale::Germany) << "04.03.2024, 14:05:09";
}

void tst_TableBrowser::modification_timestamp_follows_the_locale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    const QDateTime stamp(QDate(2024, 4, 3), QTime(14, 5, 9));
    QCOMPARE(TfreBrowserTables::ModificationTimestampText(stamp, locale), text);
    QCOMPARE(TfreBrowserTables::ModificationTimestampText(QDateTime(), locale), QString());
}

void tst_TableBrowser::properties_merge_documented_names_and_append_extra_fields()
{
    TTableFixture f;
    QStringList documented;
    {
        auto ds = f.Open(QStringLiteral("select column_name from all_col_comments where owner = 'SYS' "
                                        "and table_name = 'ALL_TABLES' and comments is not null"));
        for (; !ds->Eof(); ds->Next()) {
            documented << ds->Fields(0).AsString();
        }
    }
    QVERIFY(documented.contains(QStringLiteral("TABLE_NAME")));
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpProperties);
    QTreeWidget *list = frame->lvwProperties;
    // The documented names first, in the dictionary's order, each with its comment.
    for (int i = 0; i < documented.size(); ++i) {
        QCOMPARE(list->topLevelItem(i)->text(0), documented.at(i));
        QVERIFY(!list->topLevelItem(i)->text(2).isEmpty());
    }
    QCOMPARE(ListLine(list, QStringLiteral("TABLE_NAME"))->text(1), QString("TB_CHILD"));
    QCOMPARE(ListLine(list, QStringLiteral("OWNER"))->text(1), QString("DEMO"));
    // The table's other fields follow, without a comment (the engine documents every field of
    // ALL_TABLES, so there may be none).
    QVERIFY(list->topLevelItemCount() >= documented.size());
    for (int i = documented.size(); i < list->topLevelItemCount(); ++i) {
        QVERIFY(!documented.contains(list->topLevelItem(i)->text(0)));
        QCOMPARE(list->topLevelItem(i)->text(2), QString());
    }
    // A table that is gone leaves the documented names without values.
    f.Exec(QStringLiteral("drop table TB_LOG"));
    auto gone = f.Frame(QStringLiteral("TB_LOG"), TfreBrowserTables::tpProperties);
    QCOMPARE(gone->lvwProperties->topLevelItemCount(), documented.size());
    for (int i = 0; i < documented.size(); ++i) {
        QCOMPARE(gone->lvwProperties->topLevelItem(i)->text(1), QString());
    }
}

void tst_TableBrowser::source_page_shows_the_table_ddl()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_PARENT"), TfreBrowserTables::tpSource);
    const QString text = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(text.contains(QStringLiteral("CREATE TABLE")) && text.contains(QStringLiteral("TB_PARENT")),
             qPrintable(text));
    QCOMPARE(frame->svrViewer->ObjectName(), QString("TB_PARENT"));
    frame->ClearSelected();
    QCOMPARE(frame->svrViewer->CodeEditor()->text(), QString());
}

void tst_TableBrowser::pages_load_once_per_selection_and_only_when_shown()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpColumns);
    // Pages not shown read nothing.
    QCOMPARE(frame->lvConstraints->topLevelItemCount(), 0);
    frame->pcMain->setCurrentIndex(TfreBrowserTables::tpConstraints);
    QCOMPARE(frame->lvConstraints->topLevelItemCount(), 5);
    // Coming back does not reload: a line added meanwhile stays.
    new QTreeWidgetItem(frame->lvConstraints, QStringList{"MARK"});
    frame->pcMain->setCurrentIndex(TfreBrowserTables::tpColumns);
    frame->pcMain->setCurrentIndex(TfreBrowserTables::tpConstraints);
    QCOMPARE(frame->lvConstraints->topLevelItemCount(), 6);
    // Another table loads the shown page again.
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("TB_PARENT"), 0, QString());
    QCOMPARE(ListLines(frame->lvConstraints, 1), QStringList({"TB_PARENT_PK"}));
}

void tst_TableBrowser::data_page_dataset_is_open_only_while_it_shows()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_PARENT"), TfreBrowserTables::tpData);
    TBrenvoDataset *ds = frame->bdnData->Dataset();
    QVERIFY(ds);
    QVERIFY(ds->Active());
    QCOMPARE(frame->bdnData->Item(), QString("TB_PARENT"));
    QVERIFY(!frame->bdnData->RowIdColumnVisible);
    frame->pcMain->setCurrentIndex(TfreBrowserTables::tpColumns);
    QVERIFY(!frame->bdnData->Dataset()->Active());
    frame->pcMain->setCurrentIndex(TfreBrowserTables::tpData);
    QVERIFY(frame->bdnData->Dataset()->Active());
    QCOMPARE(frame->bdnData->Dataset()->FieldByName(QStringLiteral("NAME")).AsString(), QString("one"));
}

void tst_TableBrowser::data_page_shows_the_first_batch_of_rows()
{
    TTableFixture f;
    f.Exec(QStringLiteral("create table tb_many (id number primary key, name varchar2(20))"));
    f.Exec(QStringLiteral(
        "insert into tb_many select level, 'row ' || level from dual connect by level <= 107"));
    f.Exec(QStringLiteral("commit"));
    auto frame = f.Frame(QStringLiteral("TB_MANY"), TfreBrowserTables::tpData);
    frame->resize(800, 600);
    frame->show();
    // Every row of the first batch, without Last record; the count says so.
    QTRY_COMPARE(frame->bdnData->Model()->rowCount(), 107);
    QCOMPARE(frame->bdnData->RecordCountLabel()->text(), QStringLiteral("Count: 107"));
}

void tst_TableBrowser::rename_refuses_a_name_oracle_cannot_read_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain name") << "tb_new" << "tb_new" << false;
    QTest::newRow("quoted mixed case") << "\"Tb New\"" << "\"Tb New\"" << false;
    QTest::newRow("leading digit") << "1tb" << "" << true;
    QTest::newRow("hyphen") << "tb-new" << "" << true;
    QTest::newRow("empty") << "" << "" << true;
}

void tst_TableBrowser::rename_refuses_a_name_oracle_cannot_read()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    TTableFixture f;
    TResultsFixture::OnModal([typed](QDialog *Dialog) {
        if (auto *box = qobject_cast<QInputDialog *>(Dialog)) {
            QCOMPARE(box->textValue(), QString("TB_LOG"));
            box->setTextValue(typed);
            box->accept();
        }
    });
    QString newName;
    bool threw = false;
    try {
        QVERIFY(BrowserAskNewName(nullptr, "Rename table", "New name:", "TB_LOG", newName));
    } catch (const EOracleNameError &e) {
        threw = true;
        QVERIFY(!e.Message().isEmpty());
    }
    QCOMPARE(threw, refused);
    QCOMPARE(newName, name);
}

BRENVO_TEST(tst_TableBrowser)
#include "tst_TableBrowser.moc"
