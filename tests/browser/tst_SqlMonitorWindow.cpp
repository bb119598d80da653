#include "TestRegistry.h"

#include "MonitorTestUtil.h"

#include "browser/SqlMonitorLog.h"
#include "browser/SqlMonitorWindow.h"
#include "language/BasicSqlViewer.h"
#include "oracle/SQLCommandDDL.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>

namespace
{

QByteArray FileBytes(const QString &Name)
{
    QFile file(Name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

QStringList ListTexts(const TSQLMonitorListModel *Model)
{
    QStringList texts;
    for (int r = 0; r < Model->rowCount(); ++r) {
        texts.append(Model->Text(r));
    }
    return texts;
}

} // namespace

class tst_SqlMonitorWindow : public QObject
{
    Q_OBJECT
private slots:
    void lists_the_connections_statements_newest_first_up_to_500();
    void all_connections_tags_each_statement_with_its_connection();
    void spools_a_statement_of_three_lines_exactly();
    void passwords_are_masked_in_the_list_the_file_and_the_sql_area();
    void missing_spool_folder_shows_the_error_and_the_statement_runs();
    void the_file_name_alone_governs_spooling();
    void double_click_shows_the_statement();
};

void tst_SqlMonitorWindow::lists_the_connections_statements_newest_first_up_to_500()
{
    TMonitorFixture f;
    TfrePanelSQLMonitor w(nullptr, nullptr);
    w.SetConnection(f.ConnID);
    QCOMPARE(w.cbxConnection->currentText(), f.Manager->GetConnDescriptor(f.ConnID));
    QCOMPARE(w.cbxConnection->itemText(0), QString("All connections"));
    QCOMPARE(w.cbxConnection->count(), 3);
    f.Exec(QStringLiteral("create table mon_t (id number)"));
    for (int i = 1; i <= 500; ++i) {
        f.Exec(QStringLiteral("insert into mon_t values (%1)").arg(i));
    }
    // Another connection's statements are not this window's.
    f.Manager->ExecQuery(f.System, nullptr, QStringLiteral("select 1 from dual"));
    TSQLMonitorListModel *model = w.Model();
    QCOMPARE(model->rowCount(), 500);
    QCOMPARE(model->Text(0), QString("insert into mon_t values (500)"));
    // The 501st statement pushed out the oldest, the create.
    QCOMPARE(model->Text(499), QString("insert into mon_t values (1)"));
    QCOMPARE(w.lbxSQL->model()->rowCount(), 500);
    // Statements that come while the list is not read go in on the next turn of the event loop
    // after a short delay, in one batch.
    f.Exec(QStringLiteral("insert into mon_t values (501)"));
    QTRY_COMPARE(w.lbxSQL->model()->index(0, 0).data().toString(),
                 QString("insert into mon_t values (501)"));
}

void tst_SqlMonitorWindow::all_connections_tags_each_statement_with_its_connection()
{
    TMonitorFixture f;
    QTemporaryDir dir;
    TfrePanelSQLMonitor w(nullptr, nullptr);
    w.SetConnection(f.ConnID);
    w.cbxConnection->setCurrentIndex(0);
    QCOMPARE(w.MonitoredConnection(), NoConnection);
    const QString spool = dir.filePath(QStringLiteral("all.sql"));
    w.edtSpoolFileName->setText(spool);
    f.Exec(QStringLiteral("select 'demo' from dual"));
    f.Manager->ExecQuery(f.System, nullptr, QStringLiteral("select 'system' from dual"));
    TSQLMonitorListModel *model = w.Model();
    QCOMPARE(ListTexts(model), (QStringList{"select 'system' from dual", "select 'demo' from dual"}));
    QCOMPARE(model->ConnID(0), f.System);
    QCOMPARE(model->ConnID(1), f.ConnID);
    const QByteArray file = FileBytes(spool);
    QVERIFY2(file.contains(" " + f.Manager->GetConnDescriptor(f.ConnID).toUtf8() +
                           "\n  select 'demo' from dual\n"),
             file.constData());
    QVERIFY2(file.contains(" " + f.Manager->GetConnDescriptor(f.System).toUtf8() +
                           "\n  select 'system' from dual\n"),
             file.constData());
    // Back to the window's own connection.
    w.cbxConnection->setCurrentIndex(w.cbxConnection->findData(f.ConnID));
    f.Manager->ExecQuery(f.System, nullptr, QStringLiteral("select 'not seen' from dual"));
    QCOMPARE(w.Model()->rowCount(), 2);
}

void tst_SqlMonitorWindow::spools_a_statement_of_three_lines_exactly()
{
    TMonitorFixture f;
    QTemporaryDir dir;
    TfrePanelSQLMonitor w(nullptr, nullptr);
    w.SetConnection(f.ConnID);
    const QString spool = dir.filePath(QStringLiteral("spool.sql"));
    w.edtSpoolFileName->setText(spool);
    f.Value(QStringLiteral("select 'Ä' x\n  from dual\n where 1 = 1"));
    const QByteArray rem = "REM 2026/03/01 10:00:00 " +
                           f.Manager->GetConnDescriptor(f.ConnID).toUtf8() + "\n";
    const QByteArray expected = rem + "  select '\xC3\x84' x\n    from dual\n   where 1 = 1\n  /\n\n";
    QCOMPARE(FileBytes(spool), expected);
    // The list shows it in one line.
    QCOMPARE(w.Model()->index(0, 0).data().toString(),
             QString("select 'Ä' x   from dual  where 1 = 1"));
    // The next statement is appended.
    TMonitorTestClock::Advance(61000);
    f.Value(QStringLiteral("select 2 from dual"));
    QCOMPARE(FileBytes(spool),
             expected + "REM 2026/03/01 10:01:01 " +
                 f.Manager->GetConnDescriptor(f.ConnID).toUtf8() +
                 "\n  select 2 from dual\n  /\n\n");
}

void tst_SqlMonitorWindow::passwords_are_masked_in_the_list_the_file_and_the_sql_area()
{
    TMonitorFixture f;
    QTemporaryDir dir;
    TfrePanelSQLMonitor w(nullptr, nullptr);
    w.SetConnection(f.System);
    w.cbxConnection->setCurrentIndex(0);
    const QString spool = dir.filePath(QStringLiteral("pw.sql"));
    w.edtSpoolFileName->setText(spool);
    // The password change of the user dialogs, and the other statements that carry passwords.
    TSQLLines change;
    OracleQueryFactory().BuildQuery(f.ConnID, QStringLiteral("DEMO"), QString(),
                                    TSQLCommandChangePassword::Class(), change,
                                    QStringList{QStringLiteral("demo"), QStringLiteral("Secret1x")});
    f.Manager->ExecQuery(f.ConnID, nullptr, change.Lines());
    f.Manager->ExecQuery(f.System, nullptr,
                         QStringLiteral("create user mon_u identified by \"Secret2x\""));
    f.Manager->ExecQuery(f.System, nullptr,
                         QStringLiteral("create role mon_r identified by Secret3x"));
    f.Manager->ExecQuery(f.System, nullptr,
                         QStringLiteral("create database link mon_l connect to scott identified "
                                        "by Secret4x using 'orcl'"));
    const QString listed = ListTexts(w.Model()).join(u'\n');
    const QByteArray file = FileBytes(spool);
    QCOMPARE(w.Model()->rowCount(), 4);
    QVERIFY2(listed.contains(QLatin1String("********")), qPrintable(listed));
    QVERIFY2(!listed.contains(QLatin1String("Secret"), Qt::CaseInsensitive), qPrintable(listed));
    QVERIFY2(!file.toLower().contains("secret"), file.constData());
    QVERIFY(file.contains("********"));
    // The server keeps the statements masked too: the SQL area shows no password.
    const QString found =
        f.Value(QStringLiteral("select count(*) from v$sqlarea where upper(sql_fulltext) like "
                               "'%' || 'SEC' || 'RET' || '%'"),
                f.System);
    QCOMPARE(found, QString("0"));
}

void tst_SqlMonitorWindow::missing_spool_folder_shows_the_error_and_the_statement_runs()
{
    TMonitorFixture f;
    QTemporaryDir dir;
    TfrePanelSQLMonitor w(nullptr, nullptr);
    w.SetConnection(f.ConnID);
    const QString spool = dir.filePath(QStringLiteral("missing/spool.sql"));
    w.edtSpoolFileName->setText(spool);
    TModalWatcher watcher;
    f.Exec(QStringLiteral("create table sp_t (id number)"));
    f.Exec(QStringLiteral("insert into sp_t values (1)"));
    const QStringList errors = watcher.Messages;
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[0].startsWith(QLatin1String("SQL monitor failed to spool to file:\r")) &&
                 errors[0].contains(spool),
             qPrintable(errors[0]));
    QCOMPARE(f.Value(QStringLiteral("select count(*) from sp_t")), QString("1"));
    QCOMPARE(w.Model()->rowCount(), 3);
}

void tst_SqlMonitorWindow::the_file_name_alone_governs_spooling()
{
    TMonitorFixture f;
    QTemporaryDir dir;
    TfrePanelSQLMonitor w(nullptr, nullptr);
    w.SetConnection(f.ConnID);
    const QString spool = dir.filePath(QStringLiteral("g.sql"));
    w.edtSpoolFileName->setText(spool);
    w.chkSpool->setChecked(true);
    // Unticking the box with a name still spools.
    w.chkSpool->setChecked(false);
    f.Value(QStringLiteral("select 1 from dual"));
    QVERIFY(FileBytes(spool).contains("select 1 from dual"));
    // A name cleared and left: the box unticks and spooling stops.
    w.chkSpool->setChecked(true);
    w.edtSpoolFileName->setText(QStringLiteral("  "));
    emit w.edtSpoolFileName->editingFinished();
    QVERIFY(!w.chkSpool->isChecked());
    w.edtSpoolFileName->clear();
    QFile::remove(spool);
    f.Value(QStringLiteral("select 2 from dual"));
    QVERIFY(!QFile::exists(spool));
}

void tst_SqlMonitorWindow::double_click_shows_the_statement()
{
    TMonitorFixture f;
    TfrePanelSQLMonitor w(nullptr, nullptr);
    w.show();
    w.SetConnection(f.ConnID);
    f.Value(QStringLiteral("select 'shown'\nfrom dual"));
    QString shown;
    TModalWatcher watcher([&](QDialog *d) {
        if (auto *viewer = d->findChild<TfreBasicSqlViewer *>(QStringLiteral("svrSource"))) {
            shown = viewer->CodeEditor()->text();
        }
    });
    w.lbxSQL->setCurrentIndex(w.Model()->index(0, 0));
    emit w.lbxSQL->doubleClicked(w.lbxSQL->currentIndex());
    QCOMPARE(shown, QString("select 'shown'\nfrom dual"));
}

BRENVO_TEST(tst_SqlMonitorWindow)
#include "tst_SqlMonitorWindow.moc"
