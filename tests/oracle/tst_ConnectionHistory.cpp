#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "oracle/ConnectionHistory.h"
#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"
#include "platform/TypedSettings.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

QByteArray HistoryTestRead(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void HistoryTestWrite(const QString &name, const QByteArray &data)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray HistoryFile(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<connections Version=\"1\">" + body +
           "</connections>\n";
}

QDomElement HistoryTestFirstEntry(const QString &name)
{
    static QDomDocument document;
    document.setContent(HistoryTestRead(name));
    return document.documentElement().firstChildElement();
}

} // namespace

class tst_ConnectionHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FHome;

    QString Path(const QString &name) const { return FDir->filePath(name); }
    // A configuration store in the temporary folder, made the program's one.
    std::unique_ptr<TConfigManager> MakeConfig()
    {
        auto config = std::make_unique<TConfigManager>();
        ConfigManager = config.get();
        return config;
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // The settings folder lies below the home folder.
        FHome = qgetenv("HOME");
        qputenv("HOME", FDir->path().toUtf8());
        QSettings::setPath(BrenvoSettingsFormat(), QSettings::UserScope, FDir->path());
        TPasswordKeyStore::Instance().SetKeyFolder(FDir->path());
    }

    void cleanup()
    {
        SetUnreadableReportHook({});
        ConfigManager = nullptr;
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        qputenv("HOME", FHome);
        FDir.reset();
    }

    void entries_round_trip_through_the_file()
    {
        TdtmConnectionHistory store;
        THistoricConnection *full = store.Add();
        QVERIFY(full->FChanged);
        full->FUserName = QStringLiteral("scott");
        full->FDatabase = QStringLiteral("ORCL");
        full->FDescription = QStringLiteral("Prüfung");
        // Characters outside any single-byte code page, and one outside the BMP.
        full->FPassword = QStringLiteral(" tïger \u20ac\u4e2d\U0001F600 ");
        full->FConnectAs = ocaSysDBA;
        full->FDirect = true;
        full->FColor = clRed;
        full->FProjectFile = QStringLiteral("/p/x.bpx");
        full->FWhen = QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30));
        THistoricConnection *plain = store.Add();
        plain->FUserName = QStringLiteral("hr");
        plain->FDatabase = QStringLiteral("XE");
        const QString name = Path("h.xml");
        store.SaveToFile(name);
        QVERIFY(!full->FChanged);

        TdtmConnectionHistory loaded;
        loaded.LoadFromFile(name);
        QCOMPARE(loaded.Count(), 2);
        const THistoricConnection *a = loaded.GetItem(0);
        QVERIFY(!a->FChanged);
        QCOMPARE(a->FUserName, full->FUserName);
        QCOMPARE(a->FDatabase, full->FDatabase);
        QCOMPARE(a->FDescription, full->FDescription);
        QCOMPARE(a->FPassword, full->FPassword); // every character, not trimmed
        QCOMPARE(a->FConnectAs, ocaSysDBA);
        QVERIFY(a->FDirect);
        QCOMPARE(a->FColor, clRed);
        QCOMPARE(a->FProjectFile, full->FProjectFile);
        QCOMPARE(a->FWhen, full->FWhen);
        const THistoricConnection *b = loaded.GetItem(1);
        QCOMPARE(b->FConnectAs, ocaNormal);
        QCOMPARE(b->FColor, clNone);
        QVERIFY(!b->FDirect);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, loaded.GetItem(2));
    }

    void file_format_and_attributes_written()
    {
        TdtmConnectionHistory store;
        THistoricConnection *entry = store.Add();
        entry->FUserName = QStringLiteral("scott");
        entry->FDatabase = QStringLiteral("ORCL");
        entry->FPassword = QStringLiteral("tiger");
        entry->FWhen = QDateTime(QDate(1899, 12, 31), QTime(6, 0));
        const QString name = Path("f.xml");
        store.SaveToFile(name);

        const QByteArray data = HistoryTestRead(name);
        QVERIFY(data.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        QDomDocument document;
        QVERIFY(document.setContent(data));
        const QDomElement root = document.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("connections"));
        QCOMPARE(root.attribute("Version"), QStringLiteral("1"));
        QVERIFY(!root.attribute("LastUpdated").isEmpty());
        const QDomElement node = root.firstChildElement();
        QCOMPARE(node.tagName(), QStringLiteral("connection"));
        QStringList names;
        for (int i = 0; i < node.attributes().count(); ++i) {
            names << node.attributes().item(i).nodeName();
        }
        names.sort();
        QCOMPARE(names, QStringList(
                            {"Database", "EncodedPassword", "LastConnection", "UserName", "When"}));
        QCOMPARE(node.attribute("When"), QStringLiteral("1.25"));
        // The password is stored encrypted, neither in clear nor as plain Base64.
        const QString stored = node.attribute("EncodedPassword");
        QVERIFY(IsEncryptedPasswordText(stored));
        QVERIFY(!stored.contains("tiger"));
        QVERIFY(DecodeBase64Text(stored) != QStringLiteral("tiger"));
    }

    void stored_passwords_data()
    {
        QTest::addColumn<QByteArray>("Attributes");
        QTest::addColumn<QString>("Password");
        const QByteArray base64 = EncodeBase64Text(QStringLiteral("  old pass ")).toUtf8();
        QTest::newRow("older Base64 form")
            << "EncodedPassword=\"" + base64 + "\"" << QStringLiteral("  old pass ");
        QTest::newRow("scrambled form wins")
            << "Password=\"" + ScrambleText("secret") + "\" EncodedPassword=\"" + base64 + "\""
            << QStringLiteral("secret");
        QTest::newRow("cannot be decrypted")
            << QByteArray("EncodedPassword=\"") +
                   EncryptPassword(QStringLiteral("x")).left(8).toUtf8() + "garbage\""
            << QString();
        QTest::newRow("none") << QByteArray() << QString();
    }
    void stored_passwords()
    {
        QFETCH(QByteArray, Attributes);
        QFETCH(QString, Password);
        const QString name = Path("p.xml");
        HistoryTestWrite(
            name, HistoryFile("<connection UserName=\"u\" Database=\"d\" " + Attributes + "/>"));
        TdtmConnectionHistory store;
        store.LoadFromFile(name);
        QCOMPARE(store.Count(), 1);
        QCOMPARE(store.GetItem(0)->FPassword, Password);
    }

    void unreadable_values_keep_defaults()
    {
        const QString name = Path("d.xml");
        HistoryTestWrite(name, HistoryFile("<connection UserName=\"u\" Database=\"d\" "
                                           "Color=\"abc\" ConnectAs=\"9\" Direct=\"1\"/>"));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        TdtmConnectionHistory store;
        store.LoadFromFile(name);
        const THistoricConnection *entry = store.GetItem(0);
        QCOMPARE(entry->FColor, clNone);
        QCOMPARE(entry->FConnectAs, ocaNormal);
        QVERIFY(entry->FDirect);
        QVERIFY(entry->FWhen >= before);
    }

    void later_duplicates_replace_earlier_ones()
    {
        const QString name = Path("dup.xml");
        HistoryTestWrite(name, HistoryFile("<connection UserName=\"Scott\" Database=\"orcl\" "
                                           "Description=\"first\"/>"
                                           "<connection UserName=\"hr\" Database=\"xe\"/>"
                                           "<connection UserName=\"SCOTT\" Database=\"ORCL\" "
                                           "Description=\"second\"/>"));
        TdtmConnectionHistory store;
        store.LoadFromFile(name);
        store.LoadFromFile(name);
        QCOMPARE(store.Count(), 2);
        QCOMPARE(store.GetItem(0)->FUserName, QStringLiteral("hr"));
        QCOMPARE(store.GetItem(1)->FDescription, QStringLiteral("second"));

        store.SetConnectionColorForAll(QStringLiteral("XE"), clLime);
        QCOMPARE(store.GetItem(0)->FColor, clLime);
        QCOMPARE(store.GetItem(1)->FColor, clNone);
    }

    void bad_files_raise_and_keep_what_was_read_data()
    {
        QTest::addColumn<QByteArray>("Content");
        QTest::addColumn<QString>("Message");
        QTest::addColumn<int>("Kept");
        QTest::newRow("root") << QByteArray("<history/>")
                              << "Invalid root node name, \"connections\" expected!" << 0;
        QTest::newRow("element") << HistoryFile(
                                        "<connection UserName=\"a\" Database=\"d\"/><login/>"
                                        "<connection UserName=\"b\" Database=\"d\"/>")
                                 << "Invalid node name, \"connection\" expected!" << 1;
    }
    void bad_files_raise_and_keep_what_was_read()
    {
        QFETCH(QByteArray, Content);
        QFETCH(QString, Message);
        QFETCH(int, Kept);
        const QString name = Path("bad.xml");
        HistoryTestWrite(name, Content);
        TdtmConnectionHistory store;
        try {
            store.LoadFromFile(name);
            QFAIL("no error");
        } catch (const EConnectionHistoryError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), Message);
        }
        QCOMPARE(store.Count(), Kept);
    }

    void contains_and_delete()
    {
        TdtmConnectionHistory store;
        THistoricConnection *entry = store.Add();
        entry->FUserName = QStringLiteral("Scott");
        entry->FPassword = QStringLiteral("Tiger");
        entry->FConnectAs = ocaSysOper;
        QVERIFY(store.Contains(QStringLiteral("SCOTT"), QStringLiteral("tiger"), ocaSysOper));
        QVERIFY(!store.Contains(QStringLiteral("scott"), QStringLiteral("tiger"), ocaNormal));
        THistoricConnection stranger;
        store.Delete(&stranger);
        QCOMPARE(store.Count(), 1);
        store.Delete(entry);
        QCOMPARE(store.Count(), 0);
    }

    void without_remembered_passwords_none_are_read_or_written()
    {
        auto config = MakeConfig();
        config->Oracle()->RememberPasswords = false;
        const QString name = Path("r.xml");
        HistoryTestWrite(name,
                         HistoryFile("<connection UserName=\"u\" Database=\"d\" "
                                     "EncodedPassword=\"" +
                                     EncryptPassword(QStringLiteral("pw")).toUtf8() + "\"/>"));
        TdtmConnectionHistory store;
        store.LoadFromFile(name);
        QCOMPARE(store.GetItem(0)->FPassword, QString());
        store.GetItem(0)->FPassword = QStringLiteral("pw");
        store.SaveToFile(name);
        QVERIFY(!HistoryTestFirstEntry(name).hasAttribute("EncodedPassword"));
    }

    void load_imports_the_older_history_and_save_moves_it_to_the_file()
    {
        auto config = MakeConfig();
        TOracleConnectionHistoryConfig *old = config->Oracle()->ConnectionHistory->AddConfigItem();
        old->UserName = QStringLiteral("scott");
        old->Database = QStringLiteral("orcl");
        old->Password = QStringLiteral("tiger");
        old->ConnectAs = ocaSysDBA;
        config->WriteConfigItem(config->Oracle());

        TdtmConnectionHistory store;
        store.Load();
        QCOMPARE(store.Count(), 1);
        QCOMPARE(store.GetItem(0)->FPassword, QStringLiteral("tiger"));
        QCOMPARE(store.GetItem(0)->FConnectAs, ocaSysDBA);
        store.Save();
        store.Save();
        QCOMPARE(config->Oracle()->ConnectionHistory->ConfigItemCount(), 0);
        const QString fileName = GetSettingsFileName(TdtmConnectionHistory::FileName, false);
        QVERIFY(fileName.startsWith(FDir->path()));
        QVERIFY(QFile::exists(fileName + ".~0"));

        // The next start finds the entry in the file only, once.
        TConfigManager reread;
        ConfigManager = &reread;
        QCOMPARE(reread.Oracle()->ConnectionHistory->ConfigItemCount(), 0);
        TdtmConnectionHistory next;
        next.Load();
        QCOMPARE(next.Count(), 1);
        QCOMPARE(next.GetItem(0)->FUserName, QStringLiteral("scott"));
        QCOMPARE(next.GetItem(0)->FPassword, QStringLiteral("tiger"));
    }

    void damaged_values_survive_a_load_and_a_save_with_one_report()
    {
        QStringList reports;
        SetUnreadableReportHook([&reports](const QString &Message) { reports << Message; });
        const QString name = Path("damaged.xml");
        const QByteArray undecryptable =
            EncryptPassword(QStringLiteral("x")).left(8).toUtf8() + "garbage";
        HistoryTestWrite(name, HistoryFile("<connection UserName=\"scott\" Database=\"orcl\" "
                                           "Color=\"12abc\" When=\"soon\" ConnectAs=\"9\" "
                                           "Direct=\"maybe\" EncodedPassword=\"" +
                                           undecryptable +
                                           "\" Future=\"from a newer version\"/>"
                                           "<connection UserName=\"hr\" Database=\"xe\" "
                                           "Color=\"255\"/>"));
        TdtmConnectionHistory store;
        store.LoadFromFile(name);
        store.LoadFromFile(name); // read again: its entries replace the first ones, no report
        QCOMPARE(store.Count(), 2);
        THistoricConnection *damaged = store.GetItem(0);
        QCOMPARE(damaged->FUserName, QStringLiteral("scott"));
        QCOMPARE(damaged->FColor, clNone);
        QCOMPARE(damaged->FConnectAs, ocaNormal);
        QVERIFY(damaged->FPassword.isEmpty());

        const QString saved = Path("saved.xml");
        store.SaveToFile(saved);
        QDomElement entry = HistoryTestFirstEntry(saved);
        QCOMPARE(entry.attribute("UserName"), QStringLiteral("scott"));
        QCOMPARE(entry.attribute("Color"), QStringLiteral("12abc"));
        QCOMPARE(entry.attribute("When"), QStringLiteral("soon"));
        QCOMPARE(entry.attribute("ConnectAs"), QStringLiteral("9"));
        QCOMPARE(entry.attribute("Direct"), QStringLiteral("maybe"));
        QCOMPARE(entry.attribute("EncodedPassword"), QString::fromUtf8(undecryptable));
        QCOMPARE(entry.attribute("Future"), QStringLiteral("from a newer version"));
        QCOMPARE(entry.nextSiblingElement().attribute("Color"), QStringLiteral("255"));

        // A value the user sets afterwards is written as it is now; the rest stays kept.
        damaged->FColor = clRed;
        damaged->FPassword = QStringLiteral("new pw");
        store.SaveToFile(saved);
        entry = HistoryTestFirstEntry(saved);
        QCOMPARE(entry.attribute("Color"), QString::number(clRed));
        QVERIFY(IsEncryptedPasswordText(entry.attribute("EncodedPassword")));
        QVERIFY(entry.attribute("EncodedPassword") != QString::fromUtf8(undecryptable));
        QCOMPARE(entry.attribute("When"), QStringLiteral("soon"));

        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().contains(name), qPrintable(reports.first()));
    }

    void missing_file_loads_nothing()
    {
        TdtmConnectionHistory store;
        store.Load();
        QCOMPARE(store.Count(), 0);
    }
};

BRENVO_TEST(tst_ConnectionHistory)
#include "tst_ConnectionHistory.moc"
