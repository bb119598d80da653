// Compile tests of the trigger wizard's DDL and database-event triggers. They need the engine's
// support for those trigger kinds: once it is in, move this file up into tests/editors (the
// folder's test list picks up every tst_*.cpp there) and it runs as editors/tst_WizardsSystemTriggers.

#include "TestRegistry.h"

#include "TemplateTestUtil.h"

#include "editors/PlsqlEditFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class tst_WizardsSystemTriggers : public QObject
{
    Q_OBJECT
private slots:
    void ddl_and_database_event_triggers_compile_data();
    void ddl_and_database_event_triggers_compile();
};

void tst_WizardsSystemTriggers::ddl_and_database_event_triggers_compile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("onSchema");
    QTest::addColumn<bool>("autonomous");
    QTest::newRow("DDL on SCHEMA") << "wz_ddl_log" << "rbnDDLEvent"
                                   << QStringList{"ALTER", "CREATE"} << true << false;
    QTest::newRow("DDL on DATABASE") << "wz_ddl_db" << "rbnDDLEvent" << QStringList{"DROP"}
                                     << false << false;
    QTest::newRow("logon on DATABASE, autonomous")
        << "wz_logon" << "rbnDatabaseEvent" << QStringList{"LOGON"} << false << true;
    QTest::newRow("server error on SCHEMA")
        << "wz_err" << "rbnDatabaseEvent" << QStringList{"SERVERERROR"} << true << false;
}

void tst_WizardsSystemTriggers::ddl_and_database_event_triggers_compile()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QStringList, events);
    QFETCH(bool, onSchema);
    QFETCH(bool, autonomous);
    TTemplateFixture f;
    // ON DATABASE needs ADMINISTER DATABASE TRIGGER.
    if (!onSchema) {
        const TConnID system = f.Db.Manager->CreateConnection(
            QStringLiteral("system"), QStringLiteral("manager"), f.Db.DatabasePath());
        f.Db.Exec(QStringLiteral("grant administer database trigger to demo"), system);
    }
    f.OnDialog<TfrmNewTriggerWizard>([&](TfrmNewTriggerWizard *w) {
        w->btnNext->click();
        w->edtTriggerName->setText(name);
        w->rbnAfter->setChecked(true);
        w->findChild<QRadioButton *>(kind)->setChecked(true);
        w->chkAutonomousTransaction->setChecked(autonomous);
        w->btnNext->click();
        const bool ddl = kind == QLatin1String("rbnDDLEvent");
        QListWidget *list = ddl ? w->clxDDLEvents : w->clxDatabaseEvents;
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setCheckState(events.contains(list->item(i)->text()) ? Qt::Checked
                                                                                : Qt::Unchecked);
        }
        QRadioButton *schema = ddl ? w->rbnDDLOnSchema : w->rbnDBEventOnSchema;
        QRadioButton *database = ddl ? w->rbnDDLOnDatabase : w->rbnDBEventOnDatabase;
        (onSchema ? schema : database)->setChecked(true);
        w->btnNext->click();
        w->btnFinish->click();
    });
    QVERIFY(f.Run("TTemplateTrigger"));
    auto *window = qobject_cast<TfrePanelPLSQLEditor *>(f.ActivePanel());
    QVERIFY(window);
    window->CurrentPLSQLEdit()->CompileSource(false);
    QCOMPARE(f.Db.Value(QStringLiteral("select status from user_objects where object_name = '%1' "
                                       "and object_type = 'TRIGGER'")
                            .arg(name.toUpper())),
             QStringLiteral("VALID"));
}

BRENVO_TEST(tst_WizardsSystemTriggers)
#include "tst_WizardsSystemTriggers.moc"
