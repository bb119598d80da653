#include "TestRegistry.h"

#include "DataNavigatorTestUtil.h"

#include "browser/BrowserDataNavigator.h"
#include "core/ConfigManager.h"
#include "results/Exporter.h"
#include "dac/OraField.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(TDuplicateRowIncludePK)

class tst_DataRowExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void row_export_texts_data();
    void row_export_texts();
    void duplicate_row_key_choice_data();
    void duplicate_row_key_choice();
    void duplicate_copies_stored_lob_xml_and_collection_values();
    void export_data_proposes_the_table_file_and_keeps_the_header_choice_data();
    void export_data_proposes_the_table_file_and_keeps_the_header_choice();
    void row_export_keeps_a_dot_in_the_table_name();

private:
    void Load(TfreBrowserDataNavigator &Nav, const QString &Table);
    std::unique_ptr<TDataFixture> F;
    TDuplicateRowIncludePK FSavedChoice = ipNo;
};

void tst_DataRowExport::init()
{
    F = std::make_unique<TDataFixture>();
    FSavedChoice = BrowserGridConfig()->DuplicateRowIncludePK;
    F->Exec(QStringLiteral("create table dup_t (id number(10) primary key, name varchar2(30), "
                           "born date, amount number(8,2))"));
    F->Exec(QStringLiteral("insert into dup_t values (1, 'O''Hara', date '2024-03-05', 12.5)"));
    F->Exec(QStringLiteral("commit"));
}

void tst_DataRowExport::cleanup()
{
    BrowserGridConfig()->DuplicateRowIncludePK = FSavedChoice;
    F.reset();
}

void tst_DataRowExport::Load(TfreBrowserDataNavigator &Nav, const QString &Table)
{
    Nav.show();
    Nav.SetDataSource(F->ConnID, "DEMO", Table, true);
    QTRY_VERIFY(Nav.Model()->rowCount() > 0);
    Nav.Grid()->setCurrentIndex(Nav.Model()->index(0, 1));
}

void tst_DataRowExport::row_export_texts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("insert")
        << "acExportRowSqlInsert"
        << "INSERT INTO DUP_T (id, name, born, amount) \r\nVALUES (1, 'O''Hara', "
           "to_date('20240305 00:00:00', 'SYYYYMMDD HH24:MI:SS'), 12.5);\r\n\r\n";
    QTest::newRow("update")
        << "acExportRowSqlUpdate"
        << "UPDATE DUP_T\r\nSET\r\n  name = 'O''Hara',\r\n  born = "
           "to_date('20240305 00:00:00', 'SYYYYMMDD HH24:MI:SS'),\r\n  amount = "
           "12.5\r\nWHERE id = 1;\r\n\r\n";
    QTest::newRow("delete") << "acExportRowSqlDelete"
                            << "DELETE FROM DUP_T\r\nWHERE id = 1;\r\n\r\n";
    // Every field, the ROWID first; %1 and %2 stand for its column name and value.
    QTest::newRow("csv")
        << "acExportRowCSV"
        << "\"%1\",\"ID\",\"NAME\",\"BORN\",\"AMOUNT\"\r\n\"%2\",1,\"O'Hara\",05-03-2024,12.5\r\n";
}

void tst_DataRowExport::row_export_texts()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    F->Exec(QStringLiteral("insert into dup_t values (2, 'other', null, null)"));
    TfreBrowserDataNavigator nav;
    Load(nav, "DUP_T");
    QTRY_COMPARE(nav.Model()->rowCount(), 2);
    // The current row is the one exported, not the dataset's first.
    const int row = nav.Model()->CellText(0, 1) == u"1" ? 0 : 1;
    nav.Grid()->setCurrentIndex(nav.Model()->index(1 - row, 1));
    nav.Grid()->setCurrentIndex(nav.Model()->index(row, 1));
    if (text.contains(u'%')) {
        text = text.arg(nav.Dataset()->Fields(0).FieldName(), nav.Model()->CellText(row, 0));
    }
    QGuiApplication::clipboard()->clear();
    auto *act = nav.findChild<QAction *>(action);
    QVERIFY(act->isEnabled());
    act->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void tst_DataRowExport::duplicate_row_key_choice_data()
{
    QTest::addColumn<TDuplicateRowIncludePK>("choice");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("keyKept");
    QTest::newRow("yes") << ipYes << int(QMessageBox::NoButton) << true;
    QTest::newRow("no") << ipNo << int(QMessageBox::NoButton) << false;
    QTest::newRow("asked, yes") << ipPrompt << int(QMessageBox::Yes) << true;
    QTest::newRow("asked, no") << ipPrompt << int(QMessageBox::No) << false;
}

void tst_DataRowExport::duplicate_row_key_choice()
{
    QFETCH(TDuplicateRowIncludePK, choice);
    QFETCH(int, answer);
    QFETCH(bool, keyKept);
    BrowserGridConfig()->DuplicateRowIncludePK = choice;
    F->Exec(QStringLiteral("create sequence dup_seq start with 50"));
    F->Browser->SetSequence(F->ConnID, "DEMO", "DUP_T", "ID", "DUP_SEQ");
    TfreBrowserDataNavigator nav;
    Load(nav, "DUP_T");
    QString asked;
    int errors = 0;
    TResultsFixture::OnModal([&](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        if (box && box->text().startsWith(QLatin1String("Do you want"))) {
            asked = box->text();
            box->button(QMessageBox::StandardButton(answer))->click();
        } else {
            ++errors;
        }
    });
    QVERIFY(nav.acDuplicateRow->isEnabled());
    nav.acDuplicateRow->trigger();
    QCOMPARE(asked.isEmpty(), choice != ipPrompt);
    if (choice == ipPrompt) {
        QCOMPARE(asked, QStringLiteral("Do you want to copy the primary key values as well?"));
    }
    TBrenvoDataset *ds = nav.Dataset();
    QCOMPARE(ds->State(), dsInsert);
    QCOMPARE(nav.Model()->rowCount(), 2);
    QCOMPARE(ds->FieldByName("NAME").AsString(), QStringLiteral("O'Hara"));
    QCOMPARE(ds->FieldByName("AMOUNT").AsString(), QStringLiteral("12.5"));
    QCOMPARE(ds->FieldByName("ID").IsNull(), !keyKept);
    // Nothing is written before the post.
    QCOMPARE(F->Value("select count(*) from dup_t"), QStringLiteral("1"));
    nav.findChild<QAction *>("nbPost")->trigger();
    if (keyKept) {
        // The copy breaks the key: the post fails with the server's error and nothing is lost.
        QCOMPARE(errors, 1);
        QCOMPARE(ds->State(), dsInsert);
        QCOMPARE(F->Value("select count(*) from dup_t"), QStringLiteral("1"));
    } else {
        QCOMPARE(errors, 0);
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(F->Value("select id || ' ' || name || ' ' || to_char(born, 'YYYY-MM-DD') "
                          "from dup_t where id <> 1"),
                 QStringLiteral("50 O'Hara 2024-03-05"));
    }
}

void tst_DataRowExport::duplicate_copies_stored_lob_xml_and_collection_values()
{
    BrowserGridConfig()->DuplicateRowIncludePK = ipNo;
    F->Exec(QStringLiteral("create type names_t as table of varchar2(20)"));
    F->Exec(QStringLiteral("create table lob_t (id number primary key, c clob, n nclob, b blob, "
                           "x xmltype, names names_t) nested table names store as lob_t_names"));
    F->Exec(QStringLiteral("create sequence lob_seq start with 10"));
    F->Exec(QStringLiteral("insert into lob_t values (1, rpad('c', 5000, 'c'), 'ñ text', "
                           "hextoraw('00FF10'), xmltype('<a><b>1</b></a>'), names_t('p', 'q'))"));
    F->Exec(QStringLiteral("commit"));
    F->Browser->SetSequence(F->ConnID, "DEMO", "LOB_T", "ID", "LOB_SEQ");
    TfreBrowserDataNavigator nav;
    Load(nav, "LOB_T");
    // The grid holds placeholders only.
    QCOMPARE(nav.Dataset()->FieldByName("C").AsString(), QStringLiteral("X"));
    QSignalSpy copied(&nav, &TfreBrowserDataNavigator::DuplicateCopied);
    nav.acDuplicateRow->trigger();
    nav.findChild<QAction *>("nbPost")->trigger();
    QCOMPARE(nav.Dataset()->State(), dsBrowse);
    QTRY_COMPARE(copied.count(), 1);
    // The new row is read again: its grid cells name the copied values, not empty ones.
    QCOMPARE(nav.Dataset()->FieldByName("ID").AsString(), QStringLiteral("10"));
    const int copy = int(nav.Dataset()->RecNo() - 1);
    QCOMPARE(nav.Model()->CellText(copy, nav.Dataset()->FieldByName("C").Index()), QStringLiteral("(ORACLOB)"));
    QCOMPARE(nav.Model()->CellText(copy, nav.Dataset()->FieldByName("B").Index()), QStringLiteral("(ORABLOB)"));
    QCOMPARE(nav.Dataset()->FieldByName("C").AsString(), QStringLiteral("X"));
    const QString same =
        QStringLiteral("select count(*) from lob_t s, lob_t d where s.id = 1 and d.id = 10 "
                       "and dbms_lob.compare(s.c, d.c) = 0 and to_char(s.n) = to_char(d.n) "
                       "and dbms_lob.substr(s.b, 10, 1) = dbms_lob.substr(d.b, 10, 1) "
                       "and d.x.getclobval() = s.x.getclobval()");
    QCOMPARE(F->Value(same), QStringLiteral("1"));
    QCOMPARE(F->Value("select count(*) from lob_t d, table(d.names) u where d.id = 10"),
             QStringLiteral("2"));
    QCOMPARE(F->Value("select dbms_lob.getlength(c) from lob_t where id = 10"),
             QStringLiteral("5000"));
    // Still the grid's transaction: a rollback takes the copy away.
    nav.findChild<QAction *>("acRollback")->trigger();
    QCOMPARE(F->Value("select count(*) from lob_t"), QStringLiteral("1"));
}

void tst_DataRowExport::export_data_proposes_the_table_file_and_keeps_the_header_choice_data()
{
    QTest::addColumn<QString>("table"); // as the dictionary lists it
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "DUP_T" << "DUP_T.csv";
    // A quoted name may hold a dot or a path: the proposal stays a file of the chosen folder.
    QTest::newRow("dot") << "a.b" << "a_b.csv";
    QTest::newRow("parent folder") << "../x" << "___x.csv";
}

void tst_DataRowExport::export_data_proposes_the_table_file_and_keeps_the_header_choice()
{
    QFETCH(QString, table);
    QFETCH(QString, file);
    if (table != u"DUP_T") {
        F->Exec(QStringLiteral("create table \"%1\" (id number)").arg(table));
        F->Exec(QStringLiteral("insert into \"%1\" values (1)").arg(table));
        F->Exec(QStringLiteral("commit"));
    }
    TConfigManager *saved = ConfigManager;
    auto config = std::make_unique<TConfigManager>();
    ConfigManager = config.get();
    const auto restore = qScopeGuard([saved] { ConfigManager = saved; });
    QTemporaryDir dir;
    {
        TExportParameters previous;
        previous.Load();
        previous.ExportFileName = dir.filePath("dept.csv");
        previous.ExportFormat = efCSV;
        previous.HeaderSQL = true;
        previous.Save();
    }
    TfreBrowserDataNavigator nav;
    Load(nav, table);
    auto *export_ = nav.findChild<QAction *>("acExportData");
    QVERIFY(export_->isEnabled());
    QString proposed;
    bool headerShown = true;
    TResultsFixture::OnModal([&](QDialog *d) {
        proposed = d->findChild<QLineEdit *>("edtFilename")->text();
        headerShown = d->findChild<QCheckBox *>("chkSQL")->isChecked();
        d->reject();
    });
    export_->trigger();
    QCOMPARE(QDir::cleanPath(proposed), QDir::cleanPath(dir.filePath(file)));
    QVERIFY(!headerShown);
    TExportParameters after;
    after.Load();
    QVERIFY(after.HeaderSQL);
}

// The dictionary lists the table as a.b; its rows go back into "a.b", not into a table b.
void tst_DataRowExport::row_export_keeps_a_dot_in_the_table_name()
{
    F->Exec(QStringLiteral("create table \"a.b\" (id number)"));
    F->Exec(QStringLiteral("insert into \"a.b\" values (7)"));
    F->Exec(QStringLiteral("commit"));
    TfreBrowserDataNavigator nav;
    Load(nav, QStringLiteral("a.b"));
    QGuiApplication::clipboard()->clear();
    auto *act = nav.findChild<QAction *>("acExportRowSqlInsert");
    QVERIFY(act->isEnabled());
    act->trigger();
    QVERIFY2(QGuiApplication::clipboard()->text().startsWith(u"INSERT INTO \"a.b\" (id)"),
             qPrintable(QGuiApplication::clipboard()->text()));
}

BRENVO_TEST(tst_DataRowExport)
#include "tst_DataRowExport.moc"
