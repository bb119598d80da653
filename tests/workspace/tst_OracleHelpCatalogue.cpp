#include "TestRegistry.h"

#include "workspace/OracleHelpFiles.h"
#include "workspace/OracleHelpMgr.h"
#include "workspace/OracleHelpModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

void WriteText(const QString &FileName, const QByteArray &Text)
{
    QFile file(FileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text);
}

QString LoadError(const std::function<void()> &Load)
{
    try {
        Load();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

QStringList BookmarksOf(const TOracleHelpVersion *Version)
{
    QStringList result;
    for (int i = 0; i < Version->BookmarkCount(); ++i) {
        const TOracleHelpBookmark *b = Version->GetBookmarkByIndex(i);
        result << b->Category() + u'|' + b->Id() + u'|' + b->Path();
    }
    return result;
}

QByteArray ReadData(const QString &Name)
{
    QFile file(TestDataPath(QStringLiteral("/oraclehelp/") + Name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray CatalogueText()
{
    return ReadData(QStringLiteral("catalogue.xml"));
}

} // namespace

class tst_OracleHelpCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void find_version_data();
    void find_version();
    void bookmarks_are_kept_once_by_category_and_name();
    void error_pages_data();
    void error_pages();
    void error_number_that_is_not_a_number_raises();
    void keyword_pages_by_order();
    void catalogue_fills_the_model();
    void load_errors_data();
    void load_errors();
    void settings_errors_data();
    void settings_errors();
    void settings_default_flag_and_round_trip();
    void shipped_catalogue_loads();
    void manager_default_files_and_failed_load();
    void manager_asks_the_server_version_once_per_connection();

private:
    QTemporaryDir FDir;
};

void tst_OracleHelpCatalogue::find_version_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    const QStringList three{"11.2", "12.1", "12.2"};
    QTest::newRow("server version, ascending") << three << "12.2.0.1.0"
                                               << "12.2";
    QTest::newRow("server version, 12.2 listed before 12.1")
        << QStringList{"12.2", "12.1"} << "12.2.0.1.0"
        << "12.2";
    QTest::newRow("entry without a dot") << QStringList{"18", "19", "21"} << "19.3.0.0.0"
                                         << "19";
    QTest::newRow("longest leading match")
        << QStringList{"12.2.0.2", "12", "12.2.0.1"} << "12.2.0.1.0"
        << "12.2.0.1";
    QTest::newRow("other major only") << QStringList{"10.2"} << "12.2.0.1.0"
                                      << "";
    QTest::newRow("no prefix of characters") << QStringList{"1", "12.20"} << "12.2.0.1.0"
                                             << "";
    QTest::newRow("exact name ignoring case") << QStringList{"19", "XE"} << "xe"
                                              << "XE";
    QTest::newRow("exact name wins over parts") << QStringList{"19", "19.3"} << "19.3"
                                                << "19.3";
    QTest::newRow("empty catalogue") << QStringList{} << "19.0.0.0.0"
                                     << "";
}

void tst_OracleHelpCatalogue::find_version()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    TOracleHelpVersionList list;
    for (const QString &entry : entries) {
        list.AddVersion(entry);
    }
    const TOracleHelpVersion *found = list.FindVersion(query);
    QCOMPARE(found ? found->Version() : QString(), expected);
}

void tst_OracleHelpCatalogue::bookmarks_are_kept_once_by_category_and_name()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    QVERIFY(version.AddBookmark(QStringLiteral(" SQL "), QStringLiteral("Select\t"),
                                QStringLiteral(" a.htm ")) != nullptr);
    QVERIFY(version.AddBookmark(QStringLiteral("sql"), QStringLiteral("SELECT"),
                                QStringLiteral("b.htm")) == nullptr);
    QVERIFY(version.AddBookmark(QStringLiteral("PL/SQL"), QStringLiteral("Select"),
                                QStringLiteral("c.htm")) != nullptr);
    QCOMPARE(BookmarksOf(&version), (QStringList{"SQL|Select|a.htm", "PL/SQL|Select|c.htm"}));
    version.ClearBookmarks();
    QCOMPARE(version.BookmarkCount(), 0);
}

void tst_OracleHelpCatalogue::error_pages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("page");
    QTest::newRow("first range") << "ORA-00942"
                                 << "e0.htm";
    QTest::newRow("overlap: the later range wins") << "ORA-01000"
                                                   << "e1000.htm";
    QTest::newRow("upper end included") << "ORA-01999"
                                        << "e1000.htm";
    QTest::newRow("prefix trimmed, any case") << " ora -01555"
                                              << "e1000.htm";
    QTest::newRow("prefix of the catalogue in lower case") << "PLS-00201"
                                                           << "pls.htm";
    QTest::newRow("no range covers it") << "ORA-06550"
                                        << "";
    QTest::newRow("no dash") << "ORA00942"
                             << "";
    QTest::newRow("other prefix") << "TNS-12154"
                                  << "";
}

void tst_OracleHelpCatalogue::error_pages()
{
    QFETCH(QString, code);
    QFETCH(QString, page);
    const QString file = FDir.filePath(QStringLiteral("catalogue.xml"));
    WriteText(file, CatalogueText());
    TdtmOracleHelpLoader loader;
    auto versions = loader.LoadFromFile(file);
    QCOMPARE(versions->FindVersion(QStringLiteral("19"))->FindErrorMessageFileName(code), page);
}

void tst_OracleHelpCatalogue::error_number_that_is_not_a_number_raises()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    TOracleHelpErrorMessage *range = version.AddErrorMessage(QStringLiteral("ORA"));
    range->SetNrTo(100);
    QVERIFY_THROWS_EXCEPTION(EOracleHelpConvertError, version.FindErrorMessageFileName("ORA-12x"));
    // The number is read only once the prefix matched.
    QCOMPARE(version.FindErrorMessageFileName(QStringLiteral("PLS-12x")), QString());
}

void tst_OracleHelpCatalogue::keyword_pages_by_order()
{
    TOracleHelpVersion version(QStringLiteral("19"));
    version.AddKeywordLocation(QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("first5"));
    version.AddKeywordLocation(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("one"));
    version.AddKeywordLocation(QStringLiteral("C"), QStringLiteral("5"), QStringLiteral("second5"));
    version.AddKeywordLocation(QStringLiteral(" D "), QStringLiteral("many"),
                               QStringLiteral(" x "));
    QCOMPARE(version.GetKeywordHelpURLs(), (QStringList{"B=one", "A=first5", "C=second5", "D=x"}));
}

void tst_OracleHelpCatalogue::catalogue_fills_the_model()
{
    const QString file = FDir.filePath(QStringLiteral("catalogue.xml"));
    WriteText(file, CatalogueText());
    TdtmOracleHelpLoader loader;
    auto versions = loader.LoadFromFile(file);
    QCOMPARE(versions->Count(), 2);
    const TOracleHelpVersion *v19 = versions->GetVersion(1);
    QCOMPARE(v19->FirstAvailableLocation(), QStringLiteral("/doc/19/index.htm"));
    // A bookmark without a path is not taken.
    QCOMPARE(BookmarksOf(v19), QStringList{"|Home|index.htm"});
    QCOMPARE(v19->Topic_ErrorMessages(), QStringLiteral("errors/index.htm"));
    QCOMPARE(v19->GetKeywordPostfix(QStringLiteral("K1")), QStringLiteral("-a"));
    QCOMPARE(v19->GetKeywordPostfix(QStringLiteral("K3")), QStringLiteral("-c"));
    QCOMPARE(v19->GetKeywordPostfix(QStringLiteral("K2")), QString());
    QCOMPARE(v19->GetKeywordHelpURLs().last(), QStringLiteral("N=k100.htm"));

    // A missing file is an empty catalogue.
    QCOMPARE(loader.LoadFromFile(FDir.filePath(QStringLiteral("none.xml")))->Count(), 0);
}

void tst_OracleHelpCatalogue::load_errors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("versionsRead");
    QTest::newRow("root") << QByteArray("<help/>") << "Document element is invalid: <help>" << 0;
    QTest::newRow("root child") << QByteArray(
                                       "<oraclehelp><server version=\"1\"/><version/></oraclehelp>")
                                << "Invalid Oracle Help node encountered: <version>" << 1;
    QTest::newRow("comment inside the root")
        << QByteArray("<oraclehelp><!-- x --></oraclehelp>")
        << "Invalid Oracle Help node encountered: <#comment>" << 0;
    QTest::newRow("server child")
        << QByteArray("<oraclehelp><server version=\"1\"><links/></server></oraclehelp>")
        << "Invalid Oracle Help node encountered: <links>" << 1;
    QTest::newRow("errormessages child")
        << QByteArray("<oraclehelp><server version=\"1\"><errormessages><range/></errormessages>"
                      "</server></oraclehelp>")
        << "Invalid Oracle Help node encountered: <range>" << 1;
    QTest::newRow("prefix child")
        << QByteArray("<oraclehelp><server version=\"1\"><errormessages><prefix id=\"ORA\"><topic/>"
                      "</prefix></errormessages></server></oraclehelp>")
        << "Invalid Oracle Help node encountered: <topic>" << 1;
    QTest::newRow("range from")
        << QByteArray("<oraclehelp><server version=\"1\"><errormessages><prefix id=\"ORA\">"
                      "<range from=\"a\" to=\"2\">x</range></prefix></errormessages></server>"
                      "</oraclehelp>")
        << "'a' is not a valid integer value\n\nInvalid Oracle Help node / attribute "
           "encountered: <range from>"
        << 1;
    QTest::newRow("range to")
        << QByteArray("<oraclehelp><server version=\"1\"><errormessages><prefix id=\"ORA\">"
                      "<range from=\"1\" to=\"\">x</range></prefix></errormessages></server>"
                      "</oraclehelp>")
        << "'' is not a valid integer value\n\nInvalid Oracle Help node / attribute "
           "encountered: <range to>"
        << 1;
    QTest::newRow("required attribute")
        << QByteArray("<oraclehelp><server/></oraclehelp>")
        << "Required attribute \"version\" is missing in <server>" << 0;
}

void tst_OracleHelpCatalogue::load_errors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(int, versionsRead);
    const QString file = FDir.filePath(QStringLiteral("bad.xml"));
    WriteText(file, text);
    TOracleHelpVersionList versions;
    TdtmOracleHelpLoader loader;
    QCOMPARE(LoadError([&] { loader.LoadInto(file, versions); }), message);
    QCOMPARE(versions.Count(), versionsRead);
}

void tst_OracleHelpCatalogue::settings_errors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("root") << QByteArray("<settings/>")
                          << "Oracle Help settings, document element is invalid: <settings>";
    QTest::newRow("version mismatch")
        << QByteArray("<oraclehelp><server version=\"8.0\"/></oraclehelp>")
        << "Oracle Help settings, version mismatch: <8.0>";
    QTest::newRow("root child") << QByteArray("<oraclehelp><bookmarks/></oraclehelp>")
                                << "Oracle Help settings, invalid Oracle Help node encountered: "
                                   "<bookmarks>";
    QTest::newRow("server child")
        << QByteArray("<oraclehelp><server version=\"19\"><keywords/></server></oraclehelp>")
        << "Oracle Help settings, invalid Oracle Help node encountered: <keywords>";
    QTest::newRow("not XML") << QByteArray("<oraclehelp>") << "";
}

void tst_OracleHelpCatalogue::settings_errors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const QString catalogue = FDir.filePath(QStringLiteral("catalogue.xml"));
    WriteText(catalogue, CatalogueText());
    const QString settings = FDir.filePath(QStringLiteral("settings.xml"));
    WriteText(settings, text);
    auto versions = TdtmOracleHelpLoader().LoadFromFile(catalogue);
    const QString error =
        LoadError([&] { TdtmOracleHelpSettingsLoader().LoadFromFile(settings, *versions); });
    if (message.isEmpty()) {
        QVERIFY2(error.contains(QLatin1String("is not valid XML")), qPrintable(error));
    } else {
        QCOMPARE(error, message);
    }
}

void tst_OracleHelpCatalogue::settings_default_flag_and_round_trip()
{
    const QString catalogue = FDir.filePath(QStringLiteral("catalogue.xml"));
    WriteText(catalogue, CatalogueText());
    const QString settings = FDir.filePath(QStringLiteral("settings.xml"));
    // The second element for 19 clears the flag the first one set; 12.2 keeps its flag when the
    // attribute is absent.
    WriteText(settings, ReadData(QStringLiteral("settings.xml")));
    auto versions = TdtmOracleHelpLoader().LoadFromFile(catalogue);
    TdtmOracleHelpSettingsLoader().LoadFromFile(settings, *versions);
    TOracleHelpVersion *v19 = versions->FindVersion(QStringLiteral("19"));
    QVERIFY(!v19->DefaultVersion());
    QCOMPARE(versions->GetDefaultVersion()->Version(), QStringLiteral("12.2"));
    QCOMPARE(v19->LocationCount(), 2);
    QCOMPARE(BookmarksOf(v19), (QStringList{"|Home|index.htm", "Mine|Joins|sql/joins.htm"}));

    // Saved and read again: each bookmark and location once, catalogue ones included.
    const QString saved = FDir.filePath(QStringLiteral("saved.xml"));
    TdtmOracleHelpSettingsLoader().SaveToFile(saved, *versions);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QCOMPARE(text.count("default=\"Y\""), 1);
    QVERIFY(!text.contains("example.test"));
    QCOMPARE(text.count("https://mirror.test/19/"), 1);
    for (int round = 0; round < 2; ++round) {
        auto again = TdtmOracleHelpLoader().LoadFromFile(catalogue);
        TdtmOracleHelpSettingsLoader().LoadFromFile(saved, *again);
        TOracleHelpVersion *v = again->FindVersion(QStringLiteral("19"));
        QCOMPARE(BookmarksOf(v), BookmarksOf(v19));
        QCOMPARE(v->LocationCount(), 2);
        QCOMPARE(BookmarksOf(again->FindVersion(QStringLiteral("12.2"))),
                 QStringList{"SQL|Select|sql/select.htm"});
        QCOMPARE(again->GetDefaultVersion()->Version(), QStringLiteral("12.2"));
        TdtmOracleHelpSettingsLoader().SaveToFile(saved, *again);
    }
}

void tst_OracleHelpCatalogue::shipped_catalogue_loads()
{
    TdtmOracleHelpLoader loader;
    auto versions = loader.LoadFromFile(TestPath("HELP_CATALOGUE"));
    QVERIFY(versions->Count() >= 2);
    for (int i = 0; i < versions->Count(); ++i) {
        const TOracleHelpVersion *version = versions->GetVersion(i);
        QVERIFY(version->LocationCount() > 0);
        QVERIFY2(
            version->FirstAvailableLocation().startsWith(QLatin1String("https://docs.oracle.com/")),
            qPrintable(version->FirstAvailableLocation()));
    }
    QCOMPARE(versions->FindVersion(QStringLiteral("19.3.0.0.0"))->Version(), QStringLiteral("19"));
    QCOMPARE(versions->FindVersion(QStringLiteral("21.0.0.0.0"))
                 ->FindErrorMessageFileName(QStringLiteral("ORA-41005")),
             QStringLiteral("ORA-41001.html"));
}

void tst_OracleHelpCatalogue::manager_default_files_and_failed_load()
{
    const QString catalogue = FDir.filePath(QStringLiteral("catalogue.xml"));
    WriteText(catalogue, CatalogueText());
    TOracleHelpManager::SetDefaultCatalogueFileName(catalogue);
    TOracleHelpManager manager([](TConnID) { return QString(); });
    manager.LoadOracleHelpVersions(QStringLiteral("  "));
    manager.LoadOracleHelpSettings(QString());
    QCOMPARE(manager.Count(), 2);
    QCOMPARE(manager.GetVersion(1), QStringLiteral("19"));

    // Saved to the per-user settings folder and read from there on the next load.
    manager.GetOracleHelpVersion(1)->AddBookmark(QStringLiteral("Mine"), QStringLiteral("Joins"),
                                                 QStringLiteral("joins.htm"));
    manager.GetOracleHelpVersion(1)->SetDefaultVersion(true);
    manager.SaveOracleHelpSettings(QString());
    QVERIFY(QFile::exists(TOracleHelpManager::DefaultSettingsFileName(false)));
    manager.LoadOracleHelpVersions(QString());
    QCOMPARE(manager.GetOracleHelpDefaultVersion(), nullptr);
    manager.LoadOracleHelpSettings(QString());
    QCOMPARE(manager.GetOracleHelpDefaultVersion()->Version(), QStringLiteral("19"));
    QCOMPARE(manager.GetOracleHelpVersion(1)->BookmarkCount(), 2);

    // A catalogue that fails leaves none.
    const QString bad = FDir.filePath(QStringLiteral("bad-root.xml"));
    WriteText(bad, "<help/>");
    QVERIFY_THROWS_EXCEPTION(EOracleHelpFileError, manager.LoadOracleHelpVersions(bad));
    QCOMPARE(manager.Count(), 0);
    QCOMPARE(manager.FindOracleHelpVersion(QStringLiteral("19")), nullptr);
    QFile::remove(TOracleHelpManager::DefaultSettingsFileName(false));
    TOracleHelpManager::SetDefaultCatalogueFileName(QString());
}

void tst_OracleHelpCatalogue::manager_asks_the_server_version_once_per_connection()
{
    QMap<TConnID, QString> servers{
        {1, QStringLiteral(" Oracle Database 19c Release 19.0.0.0.0\r\n")},
        {2, QStringLiteral("12.2.0.1.0")}};
    QList<TConnID> asked;
    TOracleHelpManager manager([&](TConnID id) {
        asked << id;
        return servers.value(id);
    });
    QCOMPARE(manager.ConnId(), 0);
    manager.SetConnId(1);
    QCOMPARE(manager.OracleServerVersion(), QStringLiteral("19.0.0.0.0"));
    servers[1] = QStringLiteral("21.0.0.0.0"); // reconnected meanwhile: not asked again
    manager.SetConnId(1);
    QCOMPARE(manager.OracleServerVersion(), QStringLiteral("19.0.0.0.0"));
    manager.SetConnId(2);
    QCOMPARE(manager.OracleServerVersion(), QStringLiteral("12.2.0.1.0"));
    manager.SetConnId(-1);
    QCOMPARE(manager.OracleServerVersion(), QString());
    QCOMPARE(manager.ConnId(), -1);
    manager.SetConnId(-5); // below -1: only the id is stored
    QCOMPARE(manager.ConnId(), -5);
    QCOMPARE(asked, (QList<TConnID>{1, 2}));
}

BRENVO_TEST(tst_OracleHelpCatalogue)
#include "tst_OracleHelpCatalogue.moc"
