#include "../core/FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/XMLSettingsLoader.h"
#include "oracle/ConnectionHistory.h"
#include "oracle/SettingsOracleConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_SettingsOracleConnection : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FSettings = std::make_unique<TTempSettings>();
        CreateConfigStore();
        QFile::remove(GetSettingsFileName(QString::fromLatin1(TdtmConnectionHistory::FileName), true));
    }
    void cleanup()
    {
        TfreSettingsOracleConnection::SetManagementPasswordDialog({});
        FreeConfigStore();
        FSettings.reset();
    }

    void home_choice_round_trips_and_a_missing_home_reads_as_auto_detect()
    {
        TOracleConnectionConfig *config = OracleConfig()->Connection.get();
        config->ForceOraHome = QStringLiteral("Embedded");
        config->UseInstantClient = true;
        config->InstantClientFolder = QStringLiteral("/opt/instantclient");
        TfreSettingsOracleConnection page;
        page.LoadSettings();
        auto *homes = page.findChild<QComboBox *>(QStringLiteral("cbxOracleHomeName"));
        QCOMPARE(homes->itemText(0), QStringLiteral("Auto detect"));
        QVERIFY(homes->currentText().startsWith(QStringLiteral("Embedded=")));
        QCOMPARE(page.findChild<QLineEdit *>(QStringLiteral("edtInstantClientPath"))->text(),
                 QStringLiteral("/opt/instantclient"));
        QVERIFY(page.findChild<QCheckBox *>(QStringLiteral("chkUseInstantClient"))->isChecked());
        page.SaveSettings();
        QCOMPARE(config->ForceOraHome, QStringLiteral("Embedded"));

        config->ForceOraHome = QStringLiteral("GoneHome");
        page.LoadSettings();
        QCOMPARE(homes->currentIndex(), 0);
        page.SaveSettings();
        QCOMPARE(config->ForceOraHome, QString());
        QVERIFY(!page.GetDescription().isEmpty());
    }

    void management_password_is_kept_until_the_settings_are_saved()
    {
        OracleConfig()->Connection->ManagementPassword = QStringLiteral("old");
        QString offered;
        TfreSettingsOracleConnection::SetManagementPasswordDialog(
            [&offered](QWidget *, QString &password) {
                offered = password;
                password = QStringLiteral("n\u00e9w \u20ac");
                return true;
            });
        TfreSettingsOracleConnection page;
        page.LoadSettings();
        page.findChild<QPushButton *>(QStringLiteral("btnSetManagementPassword"))->click();
        QCOMPARE(offered, QStringLiteral("old"));
        QCOMPARE(OracleConfig()->Connection->ManagementPassword, QStringLiteral("old"));
        page.SaveSettings();
        QCOMPARE(OracleConfig()->Connection->ManagementPassword, QStringLiteral("n\u00e9w \u20ac"));
    }

    void history_exports_and_imports()
    {
        QTemporaryDir dir;
        {
            TdtmConnectionHistory history;
            history.Load();
            THistoricConnection *entry = history.Add();
            entry->FUserName = QStringLiteral("DEMO");
            entry->FDatabase = QStringLiteral("SANDBOX");
            history.Save();
        }
        TfreSettingsOracleConnection page;
        const QString exported = dir.filePath(QStringLiteral("oracle_connections.xml"));
        page.ExportConnectionHistory(exported);
        QFile::remove(GetSettingsFileName(QString::fromLatin1(TdtmConnectionHistory::FileName), true));
        page.ImportConnectionHistory(exported);
        TdtmConnectionHistory reread;
        reread.Load();
        QCOMPARE(reread.Count(), 1);
        QCOMPARE(reread.GetItem(0)->FUserName, QStringLiteral("DEMO"));

        // A file that is no login history is refused and the history stays as it was.
        const QString wrong = dir.filePath(QStringLiteral("wrong.xml"));
        QFile f(wrong);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><other/>");
        f.close();
        QVERIFY_THROWS_EXCEPTION(EConnectionHistoryError, page.ImportConnectionHistory(wrong));
        TdtmConnectionHistory after;
        after.Load();
        QCOMPARE(after.Count(), 1);
    }

private:
    std::unique_ptr<TTempSettings> FSettings;
};

BRENVO_TEST(tst_SettingsOracleConnection)
#include "tst_SettingsOracleConnection.moc"
