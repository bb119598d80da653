/*
 * Checks the reading of tnsnames.ora files at two levels. The parser turns one text or file into
 * entries in file order, follows includes and keeps repeated names. The enumerator looks for the
 * files in several folders, merges their entries so that the first definition of a name wins, and
 * gives a sorted server list. Bad input costs the entry or file it stands in and raises no error,
 * so the tests mostly compare the names that are left.
 */
#include "TestRegistry.h"

#include "dac/OraServices.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
QString DacTnsFixture(const QString &path)
{
    // Path is appended as it stands, so it is given without a leading slash.
    return TestDataPath(QStringLiteral("/tns/")) + path;
}

QStringList DacNamesOf(const QList<TNetServiceName> &entries)
{
    QStringList names;
    for (const TNetServiceName &entry : entries) {
        names.append(entry.Name);
    }
    return names;
}
} // namespace

class tst_TnsNames : public QObject {
    Q_OBJECT
private slots:
    void entries_comments_aliases_and_includes_are_read()
    {
        const QList<TNetServiceName> entries =
            TTnsNamesParser::ParseFile(DacTnsFixture("admin/tnsnames.ora"));
        // The broken entry, the plain-text value and the commented-out entry are left out; the
        // include is read where it stands, and its loop back to the first file is not followed.
        QCOMPARE(DacNamesOf(entries), (QStringList{"ORCL", "sales", "sales.world", "AFTER_BROKEN",
                                                   "CONTINUED", "EXTRA_DB", "ORCL"}));
        QVERIFY(entries.at(0).Descriptor.contains("db2.example.com"));
        QVERIFY(!entries.at(0).Descriptor.contains("primary"));  // the comment is gone
        // One entry with two names becomes two entries with the same descriptor.
        QCOMPARE(entries.at(1).Descriptor, entries.at(2).Descriptor);
        QVERIFY(entries.at(4).Descriptor.contains("SERVICE_NAME = cont"));
        // An entry from an include carries the name of the included file, not of the file that was
        // parsed.
        QVERIFY(entries.at(5).FileName.endsWith("sub/extra.ora"));
        QVERIFY(entries.at(5).Descriptor.contains("\"extra host\""));
    }

    void text_edge_cases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("crlf") << "A =\r\n (DESCRIPTION = (ADDRESS = (HOST = h)))\r\nB = (X)\r\n"
                              << QStringList{"A", "B"};
        QTest::newRow("closing paren in column one")
            << "A =\n  (DESCRIPTION =\n    (ADDRESS = (HOST = h))\n)\n" << QStringList{"A"};
        // One closing parenthesis too many drops A, yet B on the next line is still read.
        QTest::newRow("too many closing") << "A = (X))\nB = (Y)" << QStringList{"B"};
        // Taken as the start of a comment, the # would cut off the closing quote and parenthesis,
        // and A would be lost as unterminated.
        QTest::newRow("hash inside quotes") << "A = (X = \"a#b\")" << QStringList{"A"};
        QTest::newRow("bad alias") << "A B = (X)\nC = (Y)" << QStringList{"C"};
        QTest::newRow("unterminated at end") << "A = (X)\nB = (Y" << QStringList{"A"};
        // An entry has to start in column one, so the indented A is dropped.
        QTest::newRow("indented first line") << "   A = (X)\nB = (Y)" << QStringList{"B"};
    }
    void text_edge_cases()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(DacNamesOf(TTnsNamesParser::ParseText(text, QString())), names);
    }

    void unreadable_and_missing_files_give_nothing()
    {
        QVERIFY(TTnsNamesParser::ParseFile(DacTnsFixture("admin/broken.ora")).isEmpty());
        QVERIFY(TTnsNamesParser::ParseFile(DacTnsFixture("admin/no-such-file.ora")).isEmpty());
        QVERIFY(TTnsNamesParser::ParseFile(DacTnsFixture("admin")).isEmpty());  // a folder
        QTemporaryDir dir;
        const QString locked = dir.filePath("tnsnames.ora");
        QFile file(locked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("A = (X)\n");
        file.close();
        file.setPermissions(QFileDevice::Permissions());
        if (!QFile(locked).open(QIODevice::ReadOnly)) {  // root can read it anyway
            QVERIFY(TTnsNamesParser::ParseFile(locked).isEmpty());
        }
    }

    void self_include_is_read_once()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("tnsnames.ora"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both includes name the file itself, in two spellings. Following either would list A
        // again; B shows that reading goes on after them.
        file.write("A = (X)\nIFILE = tnsnames.ora\nIFILE = ./tnsnames.ora\nB = (Y)\n");
        file.close();
        QCOMPARE(DacNamesOf(TTnsNamesParser::ParseFile(file.fileName())), (QStringList{"A", "B"}));
    }

    void files_are_searched_in_tns_admin_home_and_user_folder()
    {
        TOraServerEnumerator enumerator;
        enumerator.SetHome(TOraHome{"Fixture", DacTnsFixture("home"), hkClient});
        enumerator.SetSources(TTnsNamesSources{DacTnsFixture("admin"), DacTnsFixture("user")});
        const QStringList files = enumerator.TnsNamesFiles();
        QCOMPARE(files.size(), 3);
        QVERIFY(files.at(0).endsWith("admin/tnsnames.ora"));
        QVERIFY(files.at(1).endsWith("home/network/admin/tnsnames.ora"));
        QVERIFY(files.at(2).endsWith("user/.tnsnames.ora"));

        const QList<TNetServiceName> entries = enumerator.NetServiceNames();
        // ORCL is defined in three places: the first definition wins, whatever its letter case.
        QCOMPARE(DacNamesOf(entries).filter("orcl", Qt::CaseInsensitive), QStringList{"ORCL"});
        QVERIFY(entries.at(0).Descriptor.contains("db1.example.com"));

        const QStringList servers = enumerator.GetServerList();
        // Sorted without regard to letter case: sales.world comes before SANDBOX because l
        // precedes n, while plain character order would put SANDBOX first. ORCL is listed once
        // although several files define it.
        QCOMPARE(servers, (QStringList{"AFTER_BROKEN", "CONTINUED", "EXTRA_DB", "HOME_DB", "ORCL",
                                       "sales", "sales.world", "SANDBOX", "USER_DB"}));
    }

    void missing_search_folders_are_skipped()
    {
        TOraServerEnumerator enumerator;
        enumerator.SetHome(TOraHome{"Fixture", DacTnsFixture("nowhere"), hkClient});
        enumerator.SetSources(TTnsNamesSources{DacTnsFixture("nowhere"), QString()});
        QVERIFY(enumerator.TnsNamesFiles().isEmpty());
        // No file was found and SANDBOX is still listed, so that name does not come from a
        // tnsnames.ora.
        QCOMPARE(enumerator.GetServerList(), QStringList{"SANDBOX"});
    }
};

BRENVO_TEST(tst_TnsNames)
#include "tst_TnsNames.moc"
