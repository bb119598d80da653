/*
 * Follows SQL statements through the history: into a list in memory, out to an XML file and back,
 * and into the dialog that filters, deletes and pastes them. A THistoryList holds statements
 * newest first up to a maximum, THistoryManager reaches such lists by name, and TdtmHistoryLoader
 * moves one list to or from a file. A list needs its ID, project and description before it is
 * saved or loaded, because they label its element in the file. The dialog works on the caller's
 * list through a pointer, so a deletion there changes that list.
 */
#include "TestRegistry.h"

#include "editors/StatementHistory.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// An existing file is truncated first, which lets a test replace a file that was saved a moment
// before.
void WriteHistFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as empty, so the caller cannot tell it from an empty file.
QByteArray ReadHistFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The SQL editor's list as the editor registers it.
void MakeSqlList(THistoryList &list)
{
    // The ID becomes the element name in the file, the other two its attributes. An element with a
    // different description is skipped on loading, so this text has to agree with the default in
    // Commands().
    list.Description = QStringLiteral("Brenvo SQL Editor history list");
    list.ID = QStringLiteral("brenvosqlhistory");
    list.Project = QStringLiteral("none");
}

// Builds a history file with count numbered statements: Commands(0, 3) holds select 0 to select 2.
// File order is list order, so the first command is the newest.
QByteArray Commands(int from, int count, const QByteArray &description = "Brenvo SQL Editor history list")
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<historylists><brenvosqlhistory project=\"none\" description=\"" +
                     description + "\">";
    for (int i = from; i < from + count; ++i) {
        xml += "<command><sql>select " + QByteArray::number(i) + " from dual</sql></command>";
    }
    return xml + "</brenvosqlhistory></historylists>";
}

} // namespace

class tst_StatementHistory : public QObject
{
    Q_OBJECT
private slots:
    void newest_first_within_the_maximum_data();
    void newest_first_within_the_maximum();
    void add_appends_until_full_and_maxcount_is_checked();
    void manager_knows_its_lists_by_name();
    void file_round_trip_keeps_order_and_text();
    void load_finds_the_list_element_data();
    void load_finds_the_list_element();
    void failed_load_keeps_what_was_read_and_the_file();
    void dialog_filters_deletes_and_pastes_once();
    void item_caption_joins_lines();
    void passwords_never_reach_the_history_data();
    void passwords_never_reach_the_history();
};

void tst_StatementHistory::newest_first_within_the_maximum_data()
{
    QTest::addColumn<QStringList>("start"); // newest first
    QTest::addColumn<QString>("run");
    QTest::addColumn<QStringList>("expected");
    // The test uses a maximum of 3, so D pushes out A. In the next row B is already there: it
    // moves up and nothing is dropped.
    QTest::newRow("a new one drops the oldest") << QStringList{"C", "B", "A"} << "D" << QStringList{"D", "C", "B"};
    QTest::newRow("a known one moves to the top") << QStringList{"D", "C", "B"} << "B" << QStringList{"B", "D", "C"};
    // Outer blanks and case do not count when statements are compared. The new spelling, trimmed,
    // takes the place of the old one.
    QTest::newRow("equal in other case and blanks replaces")
        << QStringList{"select 1 from dual"} << "  SELECT 1 FROM DUAL \n" << QStringList{"SELECT 1 FROM DUAL"};
    QTest::newRow("inner line breaks stay")
        << QStringList{} << "\n select 1\r\nfrom dual;\n\n" << QStringList{"select 1\r\nfrom dual;"};
}

void tst_StatementHistory::newest_first_within_the_maximum()
{
    QFETCH(QStringList, start);
    QFETCH(QString, run);
    QFETCH(QStringList, expected);
    THistoryList list(3);
    // Add() appends, so the start column goes in as it is written, newest first. Insert(0, ...)
    // would reverse it.
    for (const QString &s : start) {
        list.Add(s);
    }
    list.Insert(0, run);
    QCOMPARE(list.Items(), expected);
}

void tst_StatementHistory::add_appends_until_full_and_maxcount_is_checked()
{
    THistoryList list(2);
    QCOMPARE(list.Add("a"), 0);
    QCOMPARE(list.Add("b"), 1);
    // A full list refuses an appended entry with -1 and keeps what it has, whereas Insert() makes
    // room by dropping old entries.
    QCOMPARE(list.Add("c"), -1);
    QCOMPARE(list.Items(), (QStringList{"a", "b"}));
    try {
        list.SetMaxCount(0);
        QFAIL("a maximum of 0 was taken");
    } catch (const EHistoryError &e) {
        QCOMPARE(e.Message(), QStringLiteral("History list maxcount must be > 0"));
    }
    list.SetMaxCount(1); // entries stay until the next insertion
    QCOMPARE(list.Count(), 2);
    // Index 5 lies past the two entries and is still accepted. The maximum of 1 then applies, and
    // it is the new entry that stays, not a or b.
    list.Insert(5, "d");
    QCOMPARE(list.Items(), QStringList{"d"});
}

void tst_StatementHistory::manager_knows_its_lists_by_name()
{
    THistoryManager manager;
    QVERIFY(manager.AddHistoryList("Test", 5));
    // List names are compared without regard to case. The refused second call must not touch the
    // first list, whose maximum stays 5 and does not become 9.
    QVERIFY(!manager.AddHistoryList("TEST", 9));
    QCOMPARE(manager.GetMaxCount("test"), 5);
    manager.AddToHistory("test", "one");
    manager.AddToHistory("test", "two");
    QCOMPARE(manager.GetHistoryList("Test")->Items(), (QStringList{"two", "one"}));
    manager.Delete("test", 0);
    QCOMPARE(manager.GetHistoryList("Test")->Items(), QStringList{"one"});
    try {
        // An unknown name is an error; the manager does not create a list for it.
        manager.AddToHistory("nope", "x");
        QFAIL("an unknown list was used");
    } catch (const EHistoryError &e) {
        QCOMPARE(e.Message(), QStringLiteral("History manager error. Wrong or unknown history list id: nope"));
    }
}

void tst_StatementHistory::file_round_trip_keeps_order_and_text()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("brenvo_sqlhistory.xml");
    THistoryList list(10);
    MakeSqlList(list);
    // These two statements hold what XML could spoil: < and & need escaping, and the line break
    // has to come back as a line break.
    list.Insert(0, "select 'a < b & c' from dual");
    list.Insert(0, "select 2\nfrom dual");
    TdtmHistoryLoader().SaveToFile(path, list);
    const QByteArray xml = ReadHistFile(path);
    // The file starts with the UTF-8 byte order mark, ahead of the XML declaration.
    QVERIFY(xml.startsWith("\xEF\xBB\xBF"));
    QVERIFY(xml.contains("<historylists LastUpdated="));
    QVERIFY(xml.contains("<brenvosqlhistory "));
    QVERIFY(xml.contains(" project=\"none\""));
    QVERIFY(xml.contains(" description=\"Brenvo SQL Editor history list\""));

    THistoryList back(10);
    MakeSqlList(back);
    TdtmHistoryLoader().LoadFromFile(path, back);
    QCOMPARE(back.Items(), list.Items());

    // A second save keeps the first file as the newest backup.
    TdtmHistoryLoader().SaveToFile(path, back);
    QVERIFY(QFile::exists(path + ".~0"));
}

void tst_StatementHistory::load_finds_the_list_element_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected");
    // Statements 0 to 49 stay and 50 to 79 are left out. As the file runs from newest to oldest,
    // the loss falls on the oldest.
    QTest::newRow("80 commands into 50 keep the first 50")
        << Commands(0, 80) << [] {
               QStringList l;
               for (int i = 0; i < 50; ++i) {
                   l << QStringLiteral("select %1 from dual").arg(i);
               }
               return l;
           }();
    // This element has neither project nor description and is still accepted; its statement is
    // trimmed.
    QTest::newRow("the list as root element")
        << QByteArray("<brenvosqlhistory><command><sql> select 1 from dual </sql></command></brenvosqlhistory>")
        << QStringList{"select 1 from dual"};
    QTest::newRow("another description is ignored") << Commands(0, 2, "Other list") << QStringList{};
    // Both elements match, but their commands are not merged: the second element replaces what the
    // first one gave. The empty command adds no entry.
    QTest::newRow("the last matching element, names in any case")
        << QByteArray("<historylists><brenvosqlhistory project=\"none\" description=\"Brenvo SQL Editor history list\">"
                      "<command><sql>first</sql></command></brenvosqlhistory>"
                      "<BRENVOSQLHISTORY project=\"NONE\" description=\"brenvo sql editor history list\">"
                      "<COMMAND><sql>second</sql></COMMAND><command/></BRENVOSQLHISTORY></historylists>")
        << QStringList{"second"};
}

void tst_StatementHistory::load_finds_the_list_element()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("h.xml");
    WriteHistFile(path, xml);
    THistoryList list(50);
    MakeSqlList(list);
    TdtmHistoryLoader().LoadFromFile(path, list);
    QCOMPARE(list.Items(), expected);
    // A missing file is an empty history.
    THistoryList none(5);
    TdtmHistoryLoader().LoadFromFile(dir.filePath("missing.xml"), none);
    QCOMPARE(none.Count(), 0);
}

void tst_StatementHistory::failed_load_keeps_what_was_read_and_the_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("brenvo_sqlhistory.xml");
    QByteArray xml = Commands(0, 3);
    // The bad node stands after the three good commands and before a fourth. Reading stops there,
    // so the list ends up with 3 entries and without "late".
    xml.replace("</brenvosqlhistory>", "<bogus/><command><sql>late</sql></command></brenvosqlhistory>");
    WriteHistFile(path, xml);

    THistoryManager manager;
    manager.AddHistoryList("SQL", 50);
    MakeSqlList(*manager.GetHistoryList("SQL"));
    try {
        manager.LoadHistory("SQL", path);
        QFAIL("a bad node was read");
    } catch (const EHistoryError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Invalid history node encountered: <bogus>"));
    }
    QCOMPARE(manager.GetHistoryList("SQL")->Count(), 3);
    QVERIFY(manager.LoadFailed("SQL"));

    // Saving the part that was read would lose the rest of the file.
    manager.AddToHistory("SQL", "select 99 from dual");
    // The save returns without an exception and writes nothing, because the failed load is
    // remembered for this list. The file must stay the same byte for byte.
    manager.SaveHistory("SQL", path);
    QCOMPARE(ReadHistFile(path), xml);

    // A file that is not XML at all is not replaced either.
    const QString broken = dir.filePath("broken.xml");
    WriteHistFile(broken, "<historylists><brenvosqlhistory");
    manager.AddHistoryList("Other", 5);
    QVERIFY_THROWS_EXCEPTION(EHistoryError, manager.LoadHistory("Other", broken));
    manager.SaveHistory("Other", broken);
    QCOMPARE(ReadHistFile(broken), QByteArray("<historylists><brenvosqlhistory"));
}

void tst_StatementHistory::dialog_filters_deletes_and_pastes_once()
{
    THistoryList list(10);
    list.Insert(0, "select 1 from dual");
    list.Insert(0, "update t set x = 1");
    list.Insert(0, "select 2\n\nFrom dual");
    list.Insert(0, "delete t");

    // Newest first, the list now holds delete t, select 2, update t and select 1, at indexes 0 to
    // 3.
    TfrmHistoryDialog dialog;
    dialog.HistoryList = &list;
    QStringList pasted;
    dialog.OnPasteSelected = [&pasted](QObject *sender) {
        pasted << static_cast<TfrmHistoryDialog *>(sender)->SelectedStatement();
    };
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("SQL statement history"));
    auto *items = dialog.findChild<QListWidget *>("lbxHistory");
    auto *filter = dialog.findChild<QLineEdit *>("edtFilter");
    QVERIFY(items && filter);
    QCOMPARE(items->count(), 4);
    QCOMPARE(dialog.SelectedStatement(), QStringLiteral("delete t"));

    filter->setText("from");
    QCOMPARE(items->count(), 4); // the list follows only after a pause
    // The filter ignores case, so "from" also finds "From dual". The macro keeps the event loop
    // running until the delayed update has happened.
    QTRY_COMPARE(items->count(), 2);
    QCOMPARE(items->item(0)->text(), QStringLiteral("select 2 From dual"));
    // The caption is one line, while the selected statement keeps its line break and loses just
    // the empty line. The list itself still holds both breaks, as the comparison after the
    // deletion shows.
    QCOMPARE(dialog.SelectedStatement(), QStringLiteral("select 2\nFrom dual"));

    // Deleting the second visible item removes the statement it shows.
    items->setCurrentRow(1);
    // Visible row 1 is select 1, which is index 3 in the full list. Taking the row number as a
    // list index would delete select 2 instead.
    dialog.findChild<QAction *>("acDelete")->trigger();
    QCOMPARE(list.Items(), (QStringList{"delete t", "select 2\n\nFrom dual", "update t set x = 1"}));
    QCOMPARE(items->count(), 1);
    // The deleted row was the last visible one, so the selection moves up to row 0 and the dialog
    // still has a current statement.
    QCOMPARE(items->currentRow(), 0);

    filter->clear();
    QTRY_COMPARE(items->count(), 3);
    QCOMPARE(dialog.SelectedStatement(), QStringLiteral("delete t"));
    dialog.findChild<QAction *>("acCopy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("delete t"));

    dialog.findChild<QAction *>("acPasteNow")->trigger();
    // Pasting and then pressing OK must call the callback once in total, or the statement would
    // land in the editor twice.
    dialog.btnOk->click();
    QCOMPARE(pasted, QStringList{"delete t"});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_StatementHistory::item_caption_joins_lines()
{
    // A run of line breaks and the blanks around it becomes one blank. Long statements are cut,
    // here from 300 characters to 200.
    QCOMPARE(TfrmHistoryDialog::ItemCaption("select a,\r\n   b\n\nfrom t"), QStringLiteral("select a, b from t"));
    QCOMPARE(TfrmHistoryDialog::ItemCaption(QString(300, 'x')).size(), 200);
}

void tst_StatementHistory::passwords_never_reach_the_history_data()
{
    // The statement and the secret parts that must appear nowhere.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("secrets");
    QTest::newRow("create user") << "create user clerk identified by Tiger77 quota 1M on users"
                                 << QStringList{"Tiger77"};
    // The REPLACE clause carries the old password, so one statement can hold two secrets.
    QTest::newRow("alter user with replace")
        << "ALTER USER clerk IDENTIFIED BY NewPw9 REPLACE OldPw8;" << QStringList{"NewPw9", "OldPw8"};
    QTest::newRow("alter user, password on the next line")
        << "alter user clerk identified by\n   Lined5\naccount unlock" << QStringList{"Lined5"};
    QTest::newRow("database link")
        << "create database link sales connect to clerk identified by LinkPw3 using 'SALES'"
        << QStringList{"LinkPw3"};
    // A script can hold several connect commands between other lines, in short form and with or
    // without a database after the password.
    QTest::newRow("connect in a script")
        << "prompt loading\nconnect clerk/Script4@SANDBOX\nselect * from emp;\nconn system/Other5"
        << QStringList{"Script4", "Other5"};
    // The doubled quotes belong to the password and do not end it. Stopping at the first of them
    // would leave pass and word readable, and the apostrophe must not be taken for the start of a
    // string.
    QTest::newRow("quoted with blanks and quotes")
        << "create user \"Mixed Case\" identified by \"it's my \"\"pass\"\" word\""
        << QStringList{"it's", "pass", "word"};
    QTest::newRow("quoted in connect") << "CONNEC clerk/\"sp ace's\"@db" << QStringList{"sp ace"};
    QTest::newRow("password hash") << "alter user clerk identified by values 'S:9F0A1B2C3D'"
                                   << QStringList{"9F0A1B2C3D"};
}

void tst_StatementHistory::passwords_never_reach_the_history()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, secrets);
    QTemporaryDir dir;
    const QString path = dir.filePath("brenvo_sqlhistory.xml");
    THistoryManager manager;
    QVERIFY(manager.AddHistoryList("SQL", 10));
    MakeSqlList(*manager.GetHistoryList("SQL"));
    manager.AddToHistory("SQL", statement);
    manager.SaveHistory("SQL", path);
    const QString stored = manager.GetHistoryList("SQL")->Strings(0);
    const QString file = QString::fromUtf8(ReadHistFile(path));
    // The mask must be present: this shows the statement was kept with its password replaced, not
    // thrown away.
    QVERIFY(stored.contains(QStringLiteral("********")));

    // A file of an older version that holds the password in clear is masked as it is read.
    WriteHistFile(path, "<?xml version=\"1.0\"?>\n<historylists><brenvosqlhistory project=\"none\" "
                        "description=\"Brenvo SQL Editor history list\"><command><sql>" +
                            statement.toHtmlEscaped().toUtf8() +
                            "</sql></command></brenvosqlhistory></historylists>");
    THistoryList read(10);
    MakeSqlList(read);
    // The saved file was overwritten with the clear statement, so masking has to happen during
    // loading as well. The list read here also feeds the dialog below.
    TdtmHistoryLoader().LoadFromFile(path, read);
    QCOMPARE(read.Count(), 1);

    // What the dialog shows comes from the list.
    TfrmHistoryDialog dialog;
    dialog.HistoryList = &read;
    dialog.show();
    auto *items = dialog.findChild<QListWidget *>("lbxHistory");
    QVERIFY(items);
    QCOMPARE(items->count(), 1);
    // A secret is looked for in five places: the list, the saved file, the list read back, the
    // caption and the statement the dialog hands out.
    for (const QString &secret : secrets) {
        QVERIFY2(!stored.contains(secret), qPrintable(stored));
        QVERIFY2(!file.contains(secret), qPrintable(file));
        QVERIFY2(!read.Strings(0).contains(secret), qPrintable(read.Strings(0)));
        QVERIFY2(!items->item(0)->text().contains(secret), qPrintable(items->item(0)->text()));
        QVERIFY2(!dialog.SelectedStatement().contains(secret), qPrintable(dialog.SelectedStatement()));
    }
}

BRENVO_TEST(tst_StatementHistory)
#include "tst_StatementHistory.moc"
