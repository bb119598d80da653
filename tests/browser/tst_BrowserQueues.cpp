#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/BrowserQueues.h"
#include "browser/SourceViewer.h"
#include "browser/ToolLinkQueueDialogs.h"
#include "core/UnbuiltActions.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

namespace
{

// Two queue tables, each holding a queue; the second queue has a mixed-case name.
class TQueueFixture : public TTableFixture
{
public:
    TQueueFixture()
    {
        RegisterQueuesBrowserFrame();
        Exec(QStringLiteral("grant execute on dbms_aqadm to demo"), Sys);
        Exec(QStringLiteral(
            "begin\n"
            "  dbms_aqadm.create_queue_table(queue_table => 'QB_ORDERS_QT', queue_payload_type => 'RAW');\n"
            "  dbms_aqadm.create_queue_table(queue_table => 'QB_AUDIT_QT', queue_payload_type => 'RAW');\n"
            "  dbms_aqadm.create_queue(queue_name => 'QB_ORDERS', queue_table => 'QB_ORDERS_QT');\n"
            "  dbms_aqadm.create_queue(queue_name => 'QB_RETURNS', queue_table => 'QB_ORDERS_QT');\n"
            "  dbms_aqadm.create_queue(queue_name => '\"Audit q\"', queue_table => 'QB_AUDIT_QT');\n"
            "end;"));
    }

    std::unique_ptr<TfreBrowserQueues> Frame(const QString &Name, quintptr Data)
    {
        auto frame = std::make_unique<TfreBrowserQueues>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(TfreBrowserQueues::qpSource);
        frame->SetSelection(QStringLiteral("DEMO"), Name, Data, QString());
        return frame;
    }

    QString QueueCount(const QString &Name)
    {
        return Value(QStringLiteral("select count(*) from user_queues where name = '%1'").arg(Name));
    }
};

// The nodes FillBrowseList adds as "parent > caption [data]", the parent empty for a root.
QStringList QueueTree(TfreBrowserQueues *Frame, const QString &Schema)
{
    TNodeItem root;
    QStringList added;
    bool hasImages = true;
    Frame->FillBrowseList(nullptr, Schema,
                          [&](TfreBasic *, TNodeItem *Parent, const QString &Caption, int Image,
                              int ImageExpanded, quintptr Data, bool HasChilds) {
                              TNodeItem *node = (Parent ? Parent : &root)->AddChild();
                              TSchemaData data;
                              data.Caption = Caption;
                              node->SetData(data);
                              added << QStringLiteral("%1 > %2 [%3/%4/%5/%6]")
                                           .arg(Parent ? Parent->Data().Caption : QString(), Caption)
                                           .arg(Image)
                                           .arg(ImageExpanded)
                                           .arg(Data)
                                           .arg(int(HasChilds));
                              return node;
                          },
                          hasImages);
    if (hasImages) {
        added << QStringLiteral("(images)");
    }
    return added;
}

} // namespace

class tst_BrowserQueues : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frame_registers_with_its_source_page();
    void queues_are_grouped_under_their_queue_tables();
    void source_follows_the_kind_of_node_data();
    void source_follows_the_kind_of_node();
    void only_a_queue_can_be_dropped_and_after_a_yes();
    void new_queue_is_made_through_its_dialog();
};

void tst_BrowserQueues::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_BrowserQueues::frame_registers_with_its_source_page()
{
    TQueueFixture f;
    const TBrowserFrameClass *frameClass = FindBrowserFrameClass(QStringLiteral("TfreBrowserQueues"));
    QVERIFY(frameClass);
    QVERIFY(frameClass->IsAvailable(f.ConnID));
    TfreBrowserQueues frame;
    QCOMPARE(frame.pcMain->count(), 1);
    QCOMPARE(frame.pcMain->tabText(0), QString("Source"));
}

void tst_BrowserQueues::queues_are_grouped_under_their_queue_tables()
{
    TQueueFixture f;
    TfreBrowserQueues frame;
    frame.SetConnID(f.ConnID);
    // Ordered by queue table, then name: a new root each time the queue table changes. Each
    // queue table also holds its exception queue.
    QCOMPARE(QueueTree(&frame, "DEMO"),
             (QStringList{" > QB_AUDIT_QT [-1/-1/1/0]",
                          "QB_AUDIT_QT > AQ$_QB_AUDIT_QT_E [-1/-1/2/0]",
                          "QB_AUDIT_QT > Audit q [-1/-1/2/0]",
                          " > QB_ORDERS_QT [-1/-1/1/0]",
                          "QB_ORDERS_QT > AQ$_QB_ORDERS_QT_E [-1/-1/2/0]",
                          "QB_ORDERS_QT > QB_ORDERS [-1/-1/2/0]",
                          "QB_ORDERS_QT > QB_RETURNS [-1/-1/2/0]"}));
    // A schema without queues gives an empty list.
    QCOMPARE(QueueTree(&frame, "TB_USER"), QStringList());
}

void tst_BrowserQueues::source_follows_the_kind_of_node_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("data");
    QTest::addColumn<QString>("expected"); // a text the script holds; empty for an empty viewer
    QTest::newRow("queue table") << "QB_ORDERS_QT" << 1 << "CREATE_QUEUE_TABLE";
    QTest::newRow("queue") << "QB_ORDERS" << 2 << "CREATE_QUEUE";
    QTest::newRow("mixed-case queue") << "Audit q" << 2 << "Audit q";
    QTest::newRow("other node") << "QB_ORDERS" << 0 << "";
}

void tst_BrowserQueues::source_follows_the_kind_of_node()
{
    QFETCH(QString, name);
    QFETCH(int, data);
    QFETCH(QString, expected);
    TQueueFixture f;
    auto frame = f.Frame(name, quintptr(data));
    const QString source = frame->svrViewer->CodeEditor()->text();
    if (expected.isEmpty()) {
        QVERIFY2(source.isEmpty(), qPrintable(source));
    } else {
        QVERIFY2(source.contains(expected, Qt::CaseInsensitive), qPrintable(source));
    }
    if (data == 1) {
        // The queue table's script, not one of its queues.
        QVERIFY2(!source.contains("CREATE_QUEUE(", Qt::CaseInsensitive), qPrintable(source));
    }
}

void tst_BrowserQueues::only_a_queue_can_be_dropped_and_after_a_yes()
{
    TQueueFixture f;
    auto frame = f.Frame("QB_ORDERS_QT", TfreBrowserQueues::qnQueueTable);
    int refreshed = 0;
    frame->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    QVERIFY(!frame->acDrop->isEnabled());
    frame->SetSelection("DEMO", "QB_ORDERS", TfreBrowserQueues::qnQueue, QString());
    QVERIFY(frame->acDrop->isEnabled());
    f.AnswerConfirmations(false);
    frame->acDrop->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Are you sure you want to drop this queue?"});
    QCOMPARE(f.QueueCount("QB_ORDERS"), QString("1"));
    QCOMPARE(refreshed, 0);
    f.AnswerConfirmations(true);
    frame->acDrop->trigger();
    QCOMPARE(f.QueueCount("QB_ORDERS"), QString("0"));
    QCOMPARE(f.QueueCount("QB_RETURNS"), QString("1"));
    QCOMPARE(refreshed, 1);
    // A mixed-case name is dropped by its exact name.
    frame->SetSelection("DEMO", "Audit q", TfreBrowserQueues::qnQueue, QString());
    frame->acDrop->trigger();
    QCOMPARE(f.QueueCount("Audit q"), QString("0"));
    QCOMPARE(refreshed, 2);
    // Without a schema nothing is selected.
    frame->SetSelection(QString(), "QB_RETURNS", TfreBrowserQueues::qnQueue, QString());
    QVERIFY(!frame->acDrop->isEnabled());
}

void tst_BrowserQueues::new_queue_is_made_through_its_dialog()
{
    TQueueFixture f;
    auto frame = f.Frame("QB_ORDERS", TfreBrowserQueues::qnQueue);
    int refreshed = 0;
    frame->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    QVERIFY(!IsUnbuiltAction(frame->acNewQueue));
    QVERIFY(frame->acNewQueue->isEnabled());
    QString title;
    f.OnDialog = [&title](QDialog *Dialog) {
        auto *dialog = qobject_cast<TfrmToolNewQueue *>(Dialog);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        // The browsed schema's queue tables are offered.
        QCOMPARE(dialog->cbxQueueTable->findText("QB_AUDIT_QT") >= 0, true);
        dialog->cbxQueueTable->setCurrentText("QB_AUDIT_QT");
        dialog->edtQueueName->setText("qb_new");
        dialog->btnOk->click();
    };
    f.AnswerConfirmations(true);
    frame->acNewQueue->trigger();
    QCOMPARE(title, QString("Create new queue"));
    QCOMPARE(f.Value("select queue_table from user_queues where name = 'QB_NEW'"),
             QString("QB_AUDIT_QT"));
    QCOMPARE(refreshed, 1);
    // Cancelled: no refill.
    f.OnDialog = [](QDialog *Dialog) { Dialog->reject(); };
    frame->acNewQueue->trigger();
    QCOMPARE(refreshed, 1);
    // The dialog started the new queue; the browser's drop stops it first and drops it.
    QCOMPARE(f.Value("select trim(enqueue_enabled) || trim(dequeue_enabled) from user_queues where name = 'QB_NEW'"),
             QString("YESYES"));
    frame->SetSelection("DEMO", "QB_NEW", TfreBrowserQueues::qnQueue, QString());
    frame->acDrop->trigger();
    QCOMPARE(f.QueueCount("QB_NEW"), QString("0"));
    QCOMPARE(refreshed, 2);
}

BRENVO_TEST(tst_BrowserQueues)
#include "tst_BrowserQueues.moc"
