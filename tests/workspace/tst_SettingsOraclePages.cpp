#include "../core/FrameTestSupport.h"
#include "../oracle/OracleManagerTestUtil.h"
#include "SettingsControlTestUtil.h"
#include "TestRegistry.h"

#include "browser/SourceViewerWindow.h"
#include "dac/OraHomes.h"
#include "language/BasicSqlViewer.h"
#include "language/ScriptExecutor.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/QueryFactory.h"
#include "workspace/SettingsOracle.h"
#include "workspace/SettingsOracleTools.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

namespace
{

std::unique_ptr<TfreBasicSettingsPage> MakeOraclePage(const QString &pageClass)
{
    if (pageClass == QLatin1String("Oracle")) {
        return std::make_unique<TfreSettingsOracle>();
    }
    return std::make_unique<TfreSettingsOracleTools>();
}

// Writes a file below Dir, made executable or not.
void WriteTool(const QString &path, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) {
        p |= QFile::ExeOwner;
    }
    QVERIFY(file.setPermissions(p));
}

} // namespace

class tst_SettingsOraclePages : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FSettings = std::make_unique<TTempSettings>();
        CreateConfigStore();
        FHomes = TOraHomes::Instance();
    }
    void cleanup()
    {
        TfreSettingsOracle::SetPlanTableScriptFileName(QString());
        // The fixture homes go again, so no later test connects through them.
        TOraHomes::Instance() = FHomes;
        FreeConfigStore();
        FSettings.reset();
    }

    // Each control to its setting on save, and the setting back to the control on load.
    void controls_round_trip_through_their_settings_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QVariant>("stored");
        const auto row = [](const char *page, const char *control, const QVariant &shown,
                            const char *setting, const QVariant &stored) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(control), shown.toString())))
                << QString::fromLatin1(page) << QString::fromLatin1(control) << shown
                << QString::fromLatin1(setting) << stored;
        };
        row("Oracle", "cbbDDQueryOptimizer", "/*+RULE */", "Oracle.DDQueryOptimizer", "/*+RULE */");
        row("Oracle", "cbbDDQueryOptimizer", "/*+CHOOSE */", "Oracle.DDQueryOptimizer",
            "/*+CHOOSE */");
        row("Oracle", "cbbDDQueryOptimizer", "/*+FIRST_ROWS*/", "Oracle.DDQueryOptimizer",
            "/*+FIRST_ROWS*/");
        // The item's trailing blank is part of the hint.
        row("Oracle", "cbbDDQueryOptimizer", "/*+ALL_ROWS*/ ", "Oracle.DDQueryOptimizer",
            "/*+ALL_ROWS*/ ");
        row("Oracle", "cbbDDQueryOptimizer", "default", "Oracle.DDQueryOptimizer", "");
        row("Oracle", "edtExplainPlanTable", "my_plan", "Oracle.PlanTableName", "my_plan");
        row("Oracle", "edtExplainPlanTable", "\"Plan Rows\"", "Oracle.PlanTableName",
            "\"Plan Rows\"");
        row("Oracle", "chkUseDBAViews", true, "Oracle.UseDBAViews", true);
        row("Oracle", "chkConvertEOL", false, "Oracle.ConvertEOL", false);
        row("Oracle", "chkCheckForRunningTransactions", false, "Oracle.CheckForRunningTransactions",
            false);
        row("Oracle", "spnQueryProgressDelay", 32767, "Oracle.QueryProgressDelay", 32767u);
        row("Oracle", "spnQueryProgressDelay", 0, "Oracle.QueryProgressDelay", 0u);
        row("Oracle", "chkRememberPasswords", false, "Oracle.RememberPasswords", false);
        row("Oracle", "chkAssumeUserNameAsPassword", true, "Oracle.AssumeUserNameAsPassword", true);
        row("Oracle", "chkCaseSensitivePassword", false, "Oracle.CaseSensitivePassword", false);
        row("Oracle", "chkClearConnectionColorOnChange", false,
            "Oracle.ClearConnectionColorOnChange", false);
        row("Oracle", "chkWarnPasswordExpiration", false, "Oracle.WarnPasswordExpiration", false);
        row("Oracle", "spnWarnPasswordExpirationDays", 7, "Oracle.WarnPasswordExpirationDays", 7.0);
        row("Tools", "edtNLSLanguage", "GERMAN_GERMANY.WE8ISO8859P1", "Oracle.Tools.NLSLanguage",
            "GERMAN_GERMANY.WE8ISO8859P1");
        row("Tools", "edtExpDpPath", "/opt/oracle/bin/expdp", "Oracle.Tools.ExpDpPath",
            "/opt/oracle/bin/expdp");
        row("Tools", "edtImpDpPath", "/opt/oracle/bin/impdp", "Oracle.Tools.ImpDpPath",
            "/opt/oracle/bin/impdp");
        row("Tools", "edtLoadJavaPath", "/u01/bin/loadjava", "Oracle.Tools.LoadJavaPath",
            "/u01/bin/loadjava");
        row("Tools", "edtSQLLdrPath", "/u01/bin/sqlldr", "Oracle.Tools.SQLLdrPath",
            "/u01/bin/sqlldr");
        row("Tools", "edtSQLPlusPath", "/u01/my tools/sqlplus", "Oracle.Tools.SQLPlusPath",
            "/u01/my tools/sqlplus");
        row("Tools", "edtTkProfPath", "", "Oracle.Tools.TkProfPath", "");
    }
    void controls_round_trip_through_their_settings()
    {
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(QVariant, shown);
        QFETCH(QString, setting);
        QFETCH(QVariant, stored);
        {
            auto p = MakeOraclePage(page);
            p->LoadSettings();
            SetControlValue(SettingsChild<QWidget>(p.get(), control), shown);
            p->SaveSettings();
            QCOMPARE(SettingValue(setting), stored);
        }
        // Back: another value first, so that the load has something to change.
        {
            auto p = MakeOraclePage(page);
            p->LoadSettings();
            p->SaveSettings();
            QCOMPARE(SettingValue(setting), stored);
            auto *widget = SettingsChild<QWidget>(p.get(), control);
            if (qobject_cast<QCheckBox *>(widget)) {
                SetSettingValue(setting, !stored.toBool());
                p->LoadSettings();
                QCOMPARE(ControlValue(widget), QVariant(!stored.toBool()));
            }
            SetSettingValue(setting, stored);
            p->LoadSettings();
            QCOMPARE(ControlValue(widget), shown);
        }
    }

    void an_unknown_stored_hint_shows_default_and_saves_no_hint()
    {
        OracleConfig()->DDQueryOptimizer = QStringLiteral("/*+ INDEX(e) */");
        TfreSettingsOracle page;
        page.LoadSettings();
        QCOMPARE(page.cbbDDQueryOptimizer->currentText(), QStringLiteral("default"));
        QCOMPARE(page.cbbDDQueryOptimizer->count(), 5);
        page.SaveSettings();
        QCOMPARE(OracleConfig()->DDQueryOptimizer, QString());
    }

    void a_plan_table_that_is_no_name_is_refused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
        QTest::newRow("two words") << "plan table";
        QTest::newRow("a hyphen") << "plan-table";
        QTest::newRow("a leading digit") << "1plan";
        QTest::newRow("an open quote") << "\"plan";
    }
    void a_plan_table_that_is_no_name_is_refused()
    {
        QFETCH(QString, typed);
        QString rule;
        try {
            TypedOracleName(typed);
        } catch (const EOracleNameError &e) {
            rule = e.Message();
        }
        QVERIFY2(!rule.isEmpty(), "the name rule accepts the text");

        OracleConfig()->PlanTableName = QStringLiteral("BRENVO_PLAN_TABLE");
        OracleConfig()->UseDBAViews = false;
        TfreSettingsOracle page;
        page.LoadSettings();
        page.edtExplainPlanTable->setText(typed);
        page.chkUseDBAViews->setChecked(true);
        QString message;
        try {
            page.SaveSettings();
        } catch (const ESettingsPageError &e) {
            message = QString::fromUtf8(e.what());
        }
        QCOMPARE(message, rule);
        // Nothing of the page reached the configuration.
        QCOMPARE(OracleConfig()->PlanTableName, QStringLiteral("BRENVO_PLAN_TABLE"));
        QVERIFY(!OracleConfig()->UseDBAViews);
        // The text stays for the user to correct.
        QCOMPARE(page.edtExplainPlanTable->text(), typed);
    }

    void auto_detect_takes_the_executable_tools_of_the_home_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("folder"); // where the tools lie, below the home
        QTest::addColumn<bool>("forced");
        QTest::newRow("client home: its bin folder") << int(hkClient) << "bin" << true;
        QTest::newRow("instant client: the folder itself") << int(hkInstantClient) << "" << true;
        QTest::newRow("client home with the tools outside bin") << int(hkClient) << "" << true;
        QTest::newRow("instant client with the tools in bin")
            << int(hkInstantClient) << "bin" << true;
        QTest::newRow("a forced home that is not installed") << int(hkClient) << "bin" << false;
    }
    void auto_detect_takes_the_executable_tools_of_the_home()
    {
        QFETCH(int, kind);
        QFETCH(QString, folder);
        QFETCH(bool, forced);
        QTemporaryDir home;
        const QDir tools(QDir(home.path()).filePath(folder));
        WriteTool(tools.filePath(QStringLiteral("expdp")), true);
        WriteTool(tools.filePath(QStringLiteral("sqlplus")), true);
        WriteTool(tools.filePath(QStringLiteral("loadjava")), false);  // not executable
        WriteTool(tools.filePath(QStringLiteral("sqlldr.exe")), true); // not this platform's name
        QVERIFY(QDir().mkpath(tools.filePath(QStringLiteral("tkprof")))); // a folder
        // impdp is missing.
        const QString name = QStringLiteral("FixtureHome%1").arg(QTest::currentDataTag());
        TOraHomes::Instance().AddHome(name, home.path(), TOraHomeKind(kind));
        OracleConfig()->Connection->ForceOraHome = forced ? name : QStringLiteral("NoSuchHome");

        const QString kept = QStringLiteral("/kept/path");
        OracleConfig()->Tools->ExpDpPath = kept;
        OracleConfig()->Tools->ImpDpPath = kept;
        OracleConfig()->Tools->LoadJavaPath = kept;
        OracleConfig()->Tools->SQLLdrPath = kept;
        OracleConfig()->Tools->SQLPlusPath = kept;
        OracleConfig()->Tools->TkProfPath = kept;
        TfreSettingsOracleTools page;
        page.LoadSettings();
        page.btnAutoDetect->click();

        const bool found =
            forced && (kind == hkClient ? folder == QLatin1String("bin") : folder.isEmpty());
        const auto expected = [&](const char *tool) {
            return found ? tools.filePath(QString::fromLatin1(tool)) : kept;
        };
        QCOMPARE(page.edtExpDpPath->text(), expected("expdp"));
        QCOMPARE(page.edtSQLPlusPath->text(), expected("sqlplus"));
        QCOMPARE(page.edtImpDpPath->text(), kept);
        QCOMPARE(page.edtLoadJavaPath->text(), kept);
        QCOMPARE(page.edtSQLLdrPath->text(), kept);
        QCOMPARE(page.edtTkProfPath->text(), kept);
        // Found paths reach the settings only on save.
        QCOMPARE(OracleConfig()->Tools->ExpDpPath, kept);
        page.SaveSettings();
        QCOMPARE(OracleConfig()->Tools->SQLPlusPath, expected("sqlplus"));
    }

    void the_plan_table_link_shows_the_shipped_script()
    {
        TfreSettingsOracle::SetPlanTableScriptFileName(TestPath("PLAN_TABLE_SCRIPT"));
        TfreSettingsOracle page;
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto *viewer = qobject_cast<TfrmSourceViewer *>(QApplication::activeModalWidget());
            if (viewer) {
                auto *text = viewer->findChild<QsciScintilla *>(QStringLiteral("mmoEditor"));
                shown = text ? text->text() : QString();
                viewer->reject();
            }
        });
        page.ShowPlanTableScript();
        QVERIFY(shown.contains(QStringLiteral("create table brenvo_plan_table")));

        // Without the script nothing opens.
        TfreSettingsOracle::SetPlanTableScriptFileName(QStringLiteral("/no/such/install.sql"));
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                opened = true;
                static_cast<QDialog *>(w)->reject();
            }
        });
        page.ShowPlanTableScript();
        QCoreApplication::processEvents();
        QVERIFY(!opened);
    }

    // The shipped script creates a plan table in the user's schema that EXPLAIN PLAN fills.
    void the_shipped_script_creates_a_plan_table_explain_plan_fills()
    {
        TManagerTestDatabase db;
        auto manager = NewTestOracleManager();
        const TConnID conn =
            manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), db.Path());
        QFile script(TestPath("PLAN_TABLE_SCRIPT"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(script.readAll()).split(u'\n');
        QStringList errors;
        TOracleScriptExecutor executor;
        const bool ok =
            executor.Execute(conn, lines, [&errors](const QString &line, TScriptOutputType type) {
                if (type == sotError) {
                    errors.append(line);
                }
            });
        QVERIFY2(ok, qPrintable(errors.join(u'\n')));
        const auto value = [&](const char *sql) {
            std::unique_ptr<TBrenvoDataset> ds(
                manager->OpenQuery(conn, nullptr, QString::fromLatin1(sql)));
            return ds->Fields(0).AsString();
        };
        // A server error fails the test with its message.
        try {
            QCOMPARE(value("select count(*) from user_tables where table_name = "
                           "'BRENVO_PLAN_TABLE'"),
                     QStringLiteral("1"));
            manager->ExecQuery(conn, nullptr,
                               QStringLiteral("explain plan set statement_id = 'S1' into "
                                              "brenvo_plan_table for select * from emp where "
                                              "deptno = 10"));
            QVERIFY(value("select count(*) from demo.brenvo_plan_table where statement_id = 'S1'")
                        .toInt() > 0);
            QCOMPARE(value("select operation from demo.brenvo_plan_table where statement_id = "
                           "'S1' and id = 0"),
                     QStringLiteral("SELECT STATEMENT"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

private:
    std::unique_ptr<TTempSettings> FSettings;
    TOraHomes FHomes;
};

BRENVO_TEST(tst_SettingsOraclePages)
#include "tst_SettingsOraclePages.moc"
