#include "TestRegistry.h"

#include "oracle/ConnectionDefinitions.h"
#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

QByteArray DefinitionsTestRead(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void DefinitionsTestWrite(const QString &name, const QByteArray &data)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray DefinitionsFile(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Connections Description=\"Connections\">" +
           body + "</Connections>\n";
}

// Folder and definition names in file order, folders as "[name]" with their content after.
void DefinitionsOutline(const QDomElement &node, QStringList &out)
{
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("Folder")) {
            out << u'[' + e.attribute("Description") + u']';
            DefinitionsOutline(e, out);
            out << QStringLiteral("[/]");
        } else {
            out << e.attribute("Description");
        }
    }
}

} // namespace

class tst_ConnectionDefinitions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FHome;

    QString Path(const QString &name) const { return FDir->filePath(name); }
    // One definition written and read back.
    std::unique_ptr<TdtmConnectionManager> RoundTrip(const TConnectionDefinition &source)
    {
        TdtmConnectionManager store;
        *store.AddConnection(nullptr) = source;
        store.RootFolder()->Connections.back()->FParent = store.RootFolder();
        store.SaveToFile(Path("one.xml"));
        auto loaded = std::make_unique<TdtmConnectionManager>();
        loaded->LoadFromFile(Path("one.xml"));
        return loaded;
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // The settings folder lies below the home folder.
        FHome = qgetenv("HOME");
        qputenv("HOME", FDir->path().toUtf8());
        TPasswordKeyStore::Instance().SetKeyFolder(FDir->path());
    }

    void cleanup()
    {
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        qputenv("HOME", FHome);
        FDir.reset();
    }

    void definitions_round_trip_data()
    {
        QTest::addColumn<int>("ConnectAs");
        QTest::addColumn<QString>("Password");
        QTest::addColumn<bool>("Remember");
        QTest::addColumn<int>("Color");
        QTest::addColumn<double>("LastConnected");
        QTest::addColumn<QString>("ReadPassword");
        QTest::addColumn<bool>("ReadRemember");
        QTest::newRow("sysdba, blanks kept")
            << int(ocaSysDBA) << " tiger\t" << true << int(clRed) << 45000.5 << " tiger\t" << true;
        QTest::newRow("syskm, no colour")
            << int(ocaSysKM) << "pw" << true << int(clNone) << -1.0 << "pw" << true;
        QTest::newRow("password not remembered")
            << int(ocaNormal) << "secret" << false << 0x00123456 << 0.0 << "" << false;
        QTest::newRow("remembered but empty")
            << int(ocaSysOper) << "" << true << int(clBtnFace) << 1.0 << "" << false;
    }
    void definitions_round_trip()
    {
        QFETCH(int, ConnectAs);
        QFETCH(QString, Password);
        QFETCH(bool, Remember);
        QFETCH(int, Color);
        QFETCH(double, LastConnected);
        QFETCH(QString, ReadPassword);
        QFETCH(bool, ReadRemember);
        TConnectionDefinition source(nullptr);
        source.ConnectAs = TOracleConnectAs(ConnectAs);
        source.Color = Color;
        source.DatabaseName = QStringLiteral("ORCL");
        source.Description = QStringLiteral("Prod ü");
        source.DirectMode = true;
        source.UserName = QStringLiteral("scott");
        source.Password = Password;
        source.RememberPassword = Remember;
        source.LastConnected = LastConnected;
        auto loaded = RoundTrip(source);
        QCOMPARE(loaded->RootFolder()->Connections.size(), size_t(1));
        const TConnectionDefinition *read = loaded->RootFolder()->Connections.front().get();
        QCOMPARE(read->Parent(), loaded->RootFolder());
        QCOMPARE(int(read->ConnectAs), ConnectAs);
        QCOMPARE(read->Color, Color);
        QCOMPARE(read->DatabaseName, source.DatabaseName);
        QCOMPARE(read->Description, source.Description);
        QVERIFY(read->DirectMode);
        QCOMPARE(read->UserName, source.UserName);
        QCOMPARE(read->Password, ReadPassword);
        QCOMPARE(read->RememberPassword, ReadRemember);
        QCOMPARE(read->LastConnected, LastConnected > 0 ? LastConnected : -1.0);
    }

    void file_format_sorts_folders_before_definitions()
    {
        TdtmConnectionManager store;
        TConnectionFolder *beta = store.AddChildFolder(store.RootFolder(), "beta");
        store.AddChildFolder(store.RootFolder(), "Alpha")->Expanded = true;
        store.AddConnection(nullptr)->Description = "b";
        TConnectionDefinition *a = store.AddConnection(nullptr);
        a->Description = "A";
        a->UserName = "scott";
        a->Password = "tiger";
        a->RememberPassword = true;
        a->Color = clNone;
        store.AddConnection(beta)->Description = "z";
        store.AddConnection(beta)->Description = "Y";
        store.Save();

        const QString name = GetSettingsFolder("Torv") + "/" + TdtmConnectionManager::FileName;
        QVERIFY(name.startsWith(FDir->path()));
        const QByteArray data = DefinitionsTestRead(name);
        QVERIFY(data.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        QDomDocument document;
        QVERIFY(document.setContent(data));
        const QDomElement root = document.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("Connections"));
        QVERIFY(!root.attribute("LastUpdated").isEmpty());
        QVERIFY(!root.hasAttribute("Version"));
        QCOMPARE(root.attribute("Description"), QStringLiteral("Connections"));
        QStringList outline;
        DefinitionsOutline(root, outline);
        QCOMPARE(outline, QStringList({"[Alpha]", "[/]", "[beta]", "Y", "z", "[/]", "A", "b"}));
        QCOMPARE(root.firstChildElement("Folder").attribute("Expanded"), QStringLiteral("true"));

        const QDomElement defA = root.firstChildElement("Connection");
        QCOMPARE(defA.attribute("UserName"), QStringLiteral("scott"));
        QVERIFY(!defA.hasAttribute("Color"));
        QVERIFY(!defA.hasAttribute("ConnectAs"));
        QVERIFY(!defA.hasAttribute("LastConnected"));
        // The password is stored encrypted, neither in clear nor as plain Base64.
        QVERIFY(IsEncryptedPasswordText(defA.attribute("Password")));
        QVERIFY(DecodeBase64Text(defA.attribute("Password")) != QStringLiteral("tiger"));

        store.Save();
        QVERIFY(QFile::exists(name + ".~0"));
        TdtmConnectionManager loaded;
        loaded.Load();
        QCOMPARE(loaded.RootFolder()->ChildFolders.size(), size_t(2));
        QCOMPARE(loaded.RootFolder()->ChildFolders[1]->Connections[0]->Description,
                 QStringLiteral("Y"));
        QCOMPARE(loaded.RootFolder()->ChildFolders[1]->Connections[0]->Parent(),
                 loaded.RootFolder()->ChildFolders[1].get());
        QCOMPARE(loaded.RootFolder()->Connections[0]->Password, QStringLiteral("tiger"));
    }

    void stored_forms_read_data()
    {
        QTest::addColumn<QByteArray>("Attributes");
        QTest::addColumn<QString>("Password");
        QTest::addColumn<int>("Color");
        QTest::addColumn<int>("ConnectAs");
        QTest::newRow("older Base64 password, untrimmed")
            << "Password=\"" + EncodeBase64Text(" old ").toUtf8() + "\""
            << " old " << int(clNone) << int(ocaNormal);
        QTest::newRow("cannot be decrypted")
            << "Password=\"" + EncryptPassword("x").left(8).toUtf8() + "garbage\""
            << "" << int(clNone) << int(ocaNormal);
        QTest::newRow("hexadecimal colour")
            << QByteArray("Color=\"$00FF8000\"") << "" << 0x00FF8000 << int(ocaNormal);
        QTest::newRow("named colour")
            << QByteArray("Color=\"clSkyBlue\" ConnectAs=\"1\"") << ""
            << int(StringToColor("clSkyBlue").value_or(0)) << int(ocaSysDBA);
        QTest::newRow("unknown mode")
            << QByteArray("ConnectAs=\"42\"") << "" << int(clNone) << int(ocaNormal);
    }
    void stored_forms_read()
    {
        QFETCH(QByteArray, Attributes);
        QFETCH(QString, Password);
        QFETCH(int, Color);
        QFETCH(int, ConnectAs);
        const QString name = Path("forms.xml");
        DefinitionsTestWrite(name,
                             DefinitionsFile("<Connection UserName=\"u\" " + Attributes + "/>"));
        TdtmConnectionManager store;
        store.LoadFromFile(name);
        const TConnectionDefinition *read = store.RootFolder()->Connections.at(0).get();
        QCOMPARE(read->Password, Password);
        QCOMPARE(read->RememberPassword, !Password.isEmpty());
        QCOMPARE(read->Color, Color);
        QCOMPARE(int(read->ConnectAs), ConnectAs);
    }

    void bad_files_raise_and_keep_what_was_read_data()
    {
        QTest::addColumn<QByteArray>("Content");
        QTest::addColumn<QString>("Message");
        QTest::addColumn<int>("Kept");
        QTest::newRow("root") << QByteArray("<Definitions/>")
                              << "Invalid root node name, \"Connections\" expected!" << 0;
        QTest::newRow("element")
            << DefinitionsFile("<Connection UserName=\"a\"/><Login/><Connection UserName=\"b\"/>")
            << "Invalid node name: \"Login\"" << 1;
        QTest::newRow("colour") << DefinitionsFile("<Connection UserName=\"a\"/><Connection "
                                                   "UserName=\"b\" Color=\"pinkish\"/>"
                                                   "<Connection UserName=\"c\"/>")
                                << "\"pinkish\" is not a valid colour value" << 2;
    }
    void bad_files_raise_and_keep_what_was_read()
    {
        QFETCH(QByteArray, Content);
        QFETCH(QString, Message);
        QFETCH(int, Kept);
        const QString name = Path("bad.xml");
        DefinitionsTestWrite(name, Content);
        TdtmConnectionManager store;
        try {
            store.LoadFromFile(name);
            QFAIL("no error");
        } catch (const EConnectionDefinitionsError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), Message);
        }
        QCOMPARE(int(store.RootFolder()->Connections.size()), Kept);
    }

    void folders_cannot_move_into_themselves()
    {
        TdtmConnectionManager store;
        TConnectionFolder *root = store.RootFolder();
        TConnectionFolder *outer = store.AddChildFolder(root, "outer");
        TConnectionFolder *inner = store.AddChildFolder(outer, "inner");
        TConnectionFolder *deepest = store.AddChildFolder(inner, "deepest");
        TConnectionFolder *other = store.AddChildFolder(root, "other");

        QVERIFY(!store.MoveFolderIntoFolder(outer, outer));
        QVERIFY(!store.MoveFolderIntoFolder(outer, deepest));
        QVERIFY(!store.MoveFolderIntoFolder(root, other));
        QCOMPARE(outer->Parent(), root);
        QCOMPARE(root->ChildFolders.size(), size_t(2));

        QVERIFY(store.MoveFolderIntoFolder(inner, other));
        QCOMPARE(inner->Parent(), other);
        QVERIFY(outer->ChildFolders.empty());
        QCOMPARE(deepest->Parent(), inner);

        TConnectionDefinition *definition = store.AddConnection(outer);
        store.MoveConnectionIntoFolder(definition, deepest);
        QCOMPARE(definition->Parent(), deepest);
        QVERIFY(outer->Connections.empty());

        store.DeleteFolder(root); // the root stays
        store.DeleteFolder(other);
        QCOMPARE(root->ChildFolders.size(), size_t(1));
        TConnectionDefinition *top = store.AddConnection(nullptr);
        store.DeleteConnection(top);
        QVERIFY(root->Connections.empty());
    }

    void missing_file_loads_an_empty_tree()
    {
        TdtmConnectionManager store;
        store.Load();
        QVERIFY(store.RootFolder()->ChildFolders.empty());
        QVERIFY(store.RootFolder()->Connections.empty());
        QCOMPARE(store.RootFolder()->Description, QStringLiteral("Connections"));
    }
};

BRENVO_TEST(tst_ConnectionDefinitions)
#include "tst_ConnectionDefinitions.moc"
