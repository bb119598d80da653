#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/BrowserDBLinks.h"
#include "browser/BrowserDirectories.h"
#include "browser/SourceViewer.h"
#include "browser/ToolLinkQueueDialogs.h"
#include "core/ErrorMessage.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

namespace
{

// A private link of DEMO, one of TB_USER, a public link; a directory with two external tables of
// DEMO reading from it.
class TLinkFixture : public TTableFixture
{
public:
    TLinkFixture()
    {
        RegisterDBLinksBrowserFrame();
        RegisterDirectoriesBrowserFrame();
        Exec(QStringLiteral("grant create database link to demo, tb_user"), Sys);
        Exec(QStringLiteral("create database link dl_own connect to scott identified by tiger "
                            "using 'own'"));
        Exec(QStringLiteral("create public database link dl_pub using 'pub'"), Sys);
        Other = Manager->CreateConnection(QStringLiteral("tb_user"), QStringLiteral("tb_pw"),
                                          DatabasePath());
        // The same name as DEMO's link: a statement from DEMO's session would mean DEMO's own.
        Exec(QStringLiteral("create database link dl_own using 'other'"), Other);
        Exec(QStringLiteral("create database link dl_other using 'other'"), Other);
        Exec(QStringLiteral("create directory DL_DIR as '/tmp/dl_dir'"), Sys);
        Exec(QStringLiteral("grant read on directory DL_DIR to demo"), Sys);
        for (const char *table : {"DL_EXT_B", "DL_EXT_A"}) {
            Exec(QStringLiteral("create table %1 (a varchar2(10)) organization external "
                                "(type oracle_loader default directory DL_DIR "
                                "location ('%2.txt'))")
                     .arg(QString::fromLatin1(table), QString::fromLatin1(table).toLower()));
        }
    }

    QString Links(const QString &Owner)
    {
        return Value(QStringLiteral("select listagg(db_link, ',') within group (order by db_link) "
                                    "from dba_db_links where owner = '%1'")
                         .arg(Owner),
                     Sys);
    }

    // Message boxes are recorded and closed; confirmations answered as AnswerConfirmations says.
    void RecordMessages(bool Yes)
    {
        OnModal([this, Yes](QDialog *Dialog) {
            if (auto *confirm = qobject_cast<TfrmConfirmSQL *>(Dialog)) {
                Confirmations << confirm->lblMessage->text().trimmed();
                (Yes ? confirm->btnOk : confirm->btnCancel)->click();
            } else if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                Messages << box->text();
            } else if (auto *error = qobject_cast<TfrmErrorMessage *>(Dialog)) {
                Messages << error->lblMessage->text();
            } else if (OnDialog) {
                OnDialog(Dialog);
            }
        });
    }

    template <class TFrame>
    std::unique_ptr<TFrame> LinkFrame(const QString &Schema, const QString &Name, int Page,
                                      TConnID Conn = NoConnection)
    {
        auto frame = std::make_unique<TFrame>();
        frame->SetConnID(Conn == NoConnection ? ConnID : Conn);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(Schema, Name, 0, QString());
        return frame;
    }

    TConnID Other = NoConnection;
    QStringList Messages;
};

// The captions FillBrowseList gives for a schema.
QStringList ListOf(TfreOracleBrowser *Frame, const QString &Schema)
{
    QStringList captions;
    TNodeItem root;
    bool hasImages = true;
    Frame->FillBrowseList(nullptr, Schema,
                          [&](TfreBasic *, TNodeItem *Parent, const QString &Caption, int Image,
                              int, quintptr, bool HasChilds) {
                              captions << Caption + (Image >= 0 || HasChilds || Parent
                                                         ? QStringLiteral(" (image/children)")
                                                         : QString());
                              return root.AddChild();
                          },
                          hasImages);
    if (hasImages) {
        captions << QStringLiteral("(images)");
    }
    return captions;
}

} // namespace

class tst_BrowserLinksDirectories : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_register_with_their_pages();
    void links_are_listed_per_owner();
    void link_source_is_its_script();
    void drop_and_close_follow_the_owner_data();
    void drop_and_close_follow_the_owner();
    void own_link_is_dropped_after_a_yes_only();
    void public_link_is_dropped_as_public();
    void closing_a_link_that_is_not_open_shows_the_server_error();
    void new_link_is_made_through_its_dialog();
    void directory_lists_its_external_tables_and_source();
    void directory_is_dropped_after_a_yes_only();
};

void tst_BrowserLinksDirectories::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_BrowserLinksDirectories::frames_register_with_their_pages()
{
    TLinkFixture f;
    for (const char *name : {"TfreBrowserDBLinks", "TfreBrowserDirectories"}) {
        const TBrowserFrameClass *frameClass = FindBrowserFrameClass(QString::fromLatin1(name));
        QVERIFY2(frameClass, name);
        QVERIFY(frameClass->IsAvailable(f.ConnID));
    }
    TfreBrowserDBLinks links;
    QCOMPARE(links.pcMain->count(), 1);
    QCOMPARE(links.pcMain->tabText(0), QString("Source"));
    TfreBrowserDirectories directories;
    QCOMPARE(directories.pcMain->count(), 2);
    QCOMPARE(directories.pcMain->tabText(0), QString("External tables"));
    QCOMPARE(directories.pcMain->tabText(1), QString("Source"));
}

void tst_BrowserLinksDirectories::links_are_listed_per_owner()
{
    TLinkFixture f;
    TfreBrowserDBLinks frame;
    frame.SetConnID(f.Sys);
    QCOMPARE(ListOf(&frame, "DEMO"), QStringList{"DL_OWN"});
    QCOMPARE(ListOf(&frame, "TB_USER"), (QStringList{"DL_OTHER", "DL_OWN"}));
    QVERIFY(ListOf(&frame, "PUBLIC").contains("DL_PUB"));
    QCOMPARE(ListOf(&frame, "SCOTT"), QStringList());
    // Directories belong to SYS.
    TfreBrowserDirectories directories;
    directories.SetConnID(f.Sys);
    QVERIFY(ListOf(&directories, "SYS").contains("DL_DIR"));
    QCOMPARE(ListOf(&directories, "DEMO"), QStringList());
}

void tst_BrowserLinksDirectories::link_source_is_its_script()
{
    TLinkFixture f;
    auto frame = f.LinkFrame<TfreBrowserDBLinks>("DEMO", "DL_OWN", TfreBrowserDBLinks::lpSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("DATABASE LINK", Qt::CaseInsensitive)
                 && source.contains("DL_OWN") && source.contains("'own'"),
             qPrintable(source));
    QVERIFY2(!source.contains("tiger", Qt::CaseInsensitive), qPrintable(source));
    frame->SetSelection("DEMO", QString(), 0, QString());
    QVERIFY(frame->svrViewer->CodeEditor()->text().isEmpty());
}

void tst_BrowserLinksDirectories::drop_and_close_follow_the_owner_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("hint"); // the drop action's hint
    QTest::newRow("own link") << "DEMO" << "DL_OWN" << true << "Drop the selected database link";
    QTest::newRow("own link, lower-case schema")
        << "demo" << "DL_OWN" << true << "Drop the selected database link";
    QTest::newRow("public link") << "PUBLIC" << "DL_PUB" << true
                                 << "Drop the selected database link";
    // Named like DEMO's own: dropping it from here would drop DEMO's link.
    QTest::newRow("another user's private link of the same name")
        << "TB_USER" << "DL_OWN" << false
        << "Only its owner TB_USER can drop or close this private database link.";
    QTest::newRow("another user's private link")
        << "TB_USER" << "DL_OTHER" << false
        << "Only its owner TB_USER can drop or close this private database link.";
    QTest::newRow("no selection") << "DEMO" << "" << false << "Drop the selected database link";
}

void tst_BrowserLinksDirectories::drop_and_close_follow_the_owner()
{
    QFETCH(QString, schema);
    QFETCH(QString, link);
    QFETCH(bool, enabled);
    QFETCH(QString, hint);
    TLinkFixture f;
    auto frame = f.LinkFrame<TfreBrowserDBLinks>(schema, link, TfreBrowserDBLinks::lpSource);
    QCOMPARE(frame->acDropDBLink->isEnabled(), enabled);
    QCOMPARE(frame->acCloseDBLink->isEnabled(), enabled);
    QVERIFY(frame->acNewDBLink->isEnabled());
    QCOMPARE(frame->acDropDBLink->toolTip(), hint);
    if (hint.startsWith("Only")) {
        QCOMPARE(frame->acCloseDBLink->toolTip(), hint);
    }
    // Triggered anyway (a shortcut): nothing is asked and nothing is dropped.
    const QString before = f.Links("DEMO") + '|' + f.Links("TB_USER");
    f.RecordMessages(true);
    frame->acDropDBLink->trigger();
    if (!enabled) {
        QCOMPARE(f.Confirmations, QStringList());
        QCOMPARE(f.Links("DEMO") + '|' + f.Links("TB_USER"), before);
    }
}

void tst_BrowserLinksDirectories::own_link_is_dropped_after_a_yes_only()
{
    TLinkFixture f;
    auto frame = f.LinkFrame<TfreBrowserDBLinks>("DEMO", "DL_OWN", TfreBrowserDBLinks::lpSource);
    int refreshed = 0;
    frame->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    f.RecordMessages(false);
    frame->acDropDBLink->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Are you sure you want to drop this database link?"});
    QCOMPARE(f.Links("DEMO"), QString("DL_OWN"));
    QCOMPARE(refreshed, 0);
    f.RecordMessages(true);
    frame->acDropDBLink->trigger();
    QCOMPARE(f.Links("DEMO"), QString());
    // TB_USER's link of the same name stays.
    QCOMPARE(f.Links("TB_USER"), QString("DL_OTHER,DL_OWN"));
    QCOMPARE(refreshed, 1);
    QCOMPARE(f.Messages, QStringList());
}

void tst_BrowserLinksDirectories::public_link_is_dropped_as_public()
{
    TLinkFixture f;
    auto frame = f.LinkFrame<TfreBrowserDBLinks>("PUBLIC", "DL_PUB", TfreBrowserDBLinks::lpSource,
                                                 f.Sys);
    f.RecordMessages(true);
    frame->acDropDBLink->trigger();
    QCOMPARE(f.Messages, QStringList());
    QVERIFY(!f.Links("PUBLIC").split(',').contains("DL_PUB"));
}

void tst_BrowserLinksDirectories::closing_a_link_that_is_not_open_shows_the_server_error()
{
    TLinkFixture f;
    auto frame = f.LinkFrame<TfreBrowserDBLinks>("DEMO", "DL_OWN", TfreBrowserDBLinks::lpSource);
    f.RecordMessages(false);
    frame->acCloseDBLink->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Are you sure you want to close this database link?"});
    QCOMPARE(f.Messages, QStringList());
    f.RecordMessages(true);
    frame->acCloseDBLink->trigger();
    QCOMPARE(f.Messages.size(), 1);
    QVERIFY2(f.Messages[0].contains("ORA-02081"), qPrintable(f.Messages[0]));
    QCOMPARE(f.Links("DEMO"), QString("DL_OWN"));
}

void tst_BrowserLinksDirectories::new_link_is_made_through_its_dialog()
{
    TLinkFixture f;
    auto frame = f.LinkFrame<TfreBrowserDBLinks>("DEMO", "DL_OWN", TfreBrowserDBLinks::lpSource);
    int refreshed = 0;
    frame->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    QString title;
    f.OnDialog = [&title](QDialog *Dialog) {
        auto *dialog = qobject_cast<TfrmToolNewDBLink *>(Dialog);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        QVERIFY(dialog->edtLinkName->text().isEmpty());
        dialog->edtLinkName->setText("dl_new");
        dialog->rbtCurrentUser->setChecked(true);
        dialog->edtConnectString->setText("NEW");
        dialog->btnOk->click();
    };
    f.RecordMessages(true);
    frame->acNewDBLink->trigger();
    QCOMPARE(title, QString("New database link"));
    QCOMPARE(f.Links("DEMO"), QString("DL_NEW,DL_OWN"));
    QCOMPARE(refreshed, 1);
    // Cancelled: nothing made, no refill.
    f.OnDialog = [](QDialog *Dialog) { Dialog->reject(); };
    frame->acNewDBLink->trigger();
    QCOMPARE(refreshed, 1);
}

void tst_BrowserLinksDirectories::directory_lists_its_external_tables_and_source()
{
    TLinkFixture f;
    auto frame = f.LinkFrame<TfreBrowserDirectories>("SYS", "DL_DIR",
                                                     TfreBrowserDirectories::dpExternalTables, f.Sys);
    QStringList rows;
    for (int i = 0; i < frame->lvwExternalTables->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = frame->lvwExternalTables->topLevelItem(i);
        rows << item->text(0) + ' ' + item->text(1) + ' ' + item->text(2);
    }
    QCOMPARE(rows, (QStringList{"DEMO DL_EXT_A dl_ext_a.txt", "DEMO DL_EXT_B dl_ext_b.txt"}));
    QVERIFY(frame->acDrop->isEnabled());
    frame->pcMain->setCurrentIndex(TfreBrowserDirectories::dpSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("DIRECTORY", Qt::CaseInsensitive) && source.contains("/tmp/dl_dir"),
             qPrintable(source));
    // Another selection empties the list.
    frame->pcMain->setCurrentIndex(TfreBrowserDirectories::dpExternalTables);
    frame->SetSelection("SYS", QString(), 0, QString());
    QCOMPARE(frame->lvwExternalTables->topLevelItemCount(), 0);
    QVERIFY(!frame->acDrop->isEnabled());
}

void tst_BrowserLinksDirectories::directory_is_dropped_after_a_yes_only()
{
    TLinkFixture f;
    auto frame = f.LinkFrame<TfreBrowserDirectories>("SYS", "DL_DIR",
                                                     TfreBrowserDirectories::dpSource, f.Sys);
    int refreshed = 0;
    frame->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    const QString count = QStringLiteral(
        "select count(*) from all_directories where directory_name = 'DL_DIR'");
    f.RecordMessages(false);
    frame->acDrop->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Are you sure you want to drop this directory?"});
    QCOMPARE(f.Value(count, f.Sys), QString("1"));
    QCOMPARE(refreshed, 0);
    f.RecordMessages(true);
    frame->acDrop->trigger();
    QCOMPARE(f.Messages, QStringList());
    QCOMPARE(f.Value(count, f.Sys), QString("0"));
    QCOMPARE(refreshed, 1);
}

BRENVO_TEST(tst_BrowserLinksDirectories)
#include "tst_BrowserLinksDirectories.moc"
