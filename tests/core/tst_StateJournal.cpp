#include "TestRegistry.h"

#include "FrameTestSupport.h"
#include "core/StateJournal.h"
#include "platform/PasswordCrypt.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// Sessions with a user, a connect string and a colour.
class TJournalOracleManager : public TFakeOracleManager
{
public:
    std::map<TConnID, QColor> Colors;
    QString UserName(TConnID connID) const override { return QStringLiteral("user%1").arg(connID); }
    QColor SessionColor(TConnID connID) const override
    {
        auto it = Colors.find(connID);
        return it == Colors.end() ? QColor() : it->second;
    }
};

} // namespace

class tst_StateJournal : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FHome;
    std::unique_ptr<TJournalOracleManager> FOracle;
    std::unique_ptr<TTestModule> FEditor;
    std::unique_ptr<TTestModule> FLocal;

    QString JournalFile() const
    {
        return GetSettingsFolder(QStringLiteral("Torv")) + u'/' + TdtmBrenvoState::FileName;
    }
    QDomElement JournalRoot() const
    {
        QFile file(JournalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        static QDomDocument document;
        document.setContent(file.readAll());
        return document.documentElement();
    }
    // "tag:attr=value,attr=value" per child element of the root, attributes sorted.
    QStringList JournalLines() const
    {
        QStringList lines;
        const QDomElement root = JournalRoot();
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            QStringList attributes;
            for (int i = 0; i < e.attributes().count(); ++i) {
                const QDomNode a = e.attributes().item(i);
                attributes << a.nodeName() + u'=' +
                                  (a.nodeName() == QLatin1String("EncodedPassword")
                                       ? DecryptPassword(a.nodeValue()).Password
                                       : a.nodeValue());
            }
            attributes.sort();
            lines << e.tagName() + u':' + attributes.join(u',');
        }
        return lines;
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
        FOracle = std::make_unique<TJournalOracleManager>();
        FOracle->Connections = {{1, QStringLiteral("ORCL")}, {2, QStringLiteral("XE")}};
        OracleManager = FOracle.get();
        FEditor = std::make_unique<TTestModule>(QStringLiteral("Test editor"),
                                                PanelClassOf<TfreTestConnectedPanel>());
        FLocal = std::make_unique<TTestModule>(QStringLiteral("Local Oracle info"),
                                               PanelClassOf<TfreTestPlainPanel>());
    }

    void cleanup()
    {
        OracleManager = nullptr;
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        qputenv("HOME", FHome);
        FDir.reset();
    }

    void connections_and_windows_are_journalled()
    {
        TdtmBrenvoState journal;
        FOracle->Colors[2] = QColor(Qt::red);
        journal.RememberConnection(1, ocaSysDBA, false, QStringLiteral(" pw "));
        journal.RememberConnection(2, ocaSysOper, true);
        journal.RememberConnection(7); // no such session: nothing
        TfreTestConnectedPanel editor(nullptr, FEditor.get());
        editor.SetConnection(2);
        journal.PanelCreated(&editor);
        TfreTestPlainPanel local(nullptr, FLocal.get());
        journal.PanelCreated(&local);

        const QDomElement root = JournalRoot();
        QCOMPARE(root.tagName(), QStringLiteral("state"));
        QCOMPARE(root.attribute("Version"), QStringLiteral("1"));
        QVERIFY(!root.attribute("LastUpdated").isEmpty());
        QCOMPARE(JournalLines(),
                 QStringList({"connection:ConnID=1,ConnectAs=1,Database=ORCL,"
                              "EncodedPassword= pw ,UserName=user1",
                              "connection:Color=255,ConnID=2,ConnectAs=2,Database=XE,Direct=true,"
                              "UserName=user2",
                              "module:ConnID=2,Module=TTestModule", "module:Module=TTestModule"}));
        QVERIFY(IsEncryptedPasswordText(
            JournalRoot().firstChildElement().attribute("EncodedPassword")));

        QFile file(JournalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(
            file.readAll().startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        QVERIFY(QFile::exists(JournalFile() + ".~0"));

        // A window switched to another connection, then a connection ended.
        editor.SetConnection(1);
        journal.PanelConnectionChanged(&editor);
        journal.ForgetConnection(2);
        QCOMPARE(JournalLines().mid(1),
                 QStringList({"module:ConnID=1,Module=TTestModule", "module:Module=TTestModule"}));
        journal.PanelDestroyed(&local);
        QCOMPARE(journal.ActiveModules().size(), size_t(1));
        QCOMPARE(journal.ActiveConnections().size(), size_t(1));

        journal.Clear();
        QCOMPARE(JournalLines(), QStringList());
        QVERIFY(JournalRoot().hasAttribute("Version"));
    }

    void a_window_without_its_connection_counts_as_zero()
    {
        TdtmBrenvoState journal;
        TfreTestConnectedPanel editor(nullptr, FEditor.get());
        journal.RememberModulePanel(&editor);
        QCOMPARE(JournalLines(), QStringList({"module:ConnID=0,Module=TTestModule"}));
    }

    void without_remembered_passwords_none_is_written()
    {
        TTempSettings settings;
        TConfigManager config;
        ConfigManager = &config;
        config.Oracle()->RememberPasswords = false;
        TdtmBrenvoState journal;
        journal.RememberConnection(1, ocaNormal, false, QStringLiteral("secret"));
        ConfigManager = nullptr;
        QCOMPARE(JournalLines(), QStringList({"connection:ConnID=1,Database=ORCL,UserName=user1"}));
    }

    void a_journal_that_cannot_be_written_never_throws()
    {
        // A file where the settings folder should be.
        const QString folder = GetSettingsFolder("Torv");
        QVERIFY(folder.startsWith(FDir->path()));
        QDir().mkpath(QFileInfo(folder).path());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!QFileInfo(GetSettingsFolder("Torv")).isDir());
        TdtmBrenvoState journal;
        journal.RememberConnection(1);
        journal.ForgetConnection(1);
        journal.Clear();
        QVERIFY(journal.ActiveConnections().empty());
    }

    void the_main_window_makes_this_journal()
    {
        RegisterStateJournal();
        std::unique_ptr<TStateJournalSeam> made = TSeam<TStateJournalSeam>::Create();
        QVERIFY(dynamic_cast<TdtmBrenvoState *>(made.get()));
        TSeam<TStateJournalSeam>::SetFactory({});
    }
};

BRENVO_TEST(tst_StateJournal)
#include "tst_StateJournal.moc"
