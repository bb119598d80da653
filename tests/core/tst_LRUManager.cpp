#include "TestRegistry.h"

#include "core/ConfigStore.h"
#include "core/LRUManager.h"
#include "core/Seams.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace
{

class TRecErrors : public TDialogManagerSeam
{
public:
    static inline QStringList Errors;
    void ShowError(QWidget *, const QString &text) override { Errors.append(text); }
};

QStringList LRUTestCaptions(const QMenu &menu)
{
    QStringList captions;
    for (QAction *action : menu.actions()) {
        captions.append(action->text());
    }
    return captions;
}

} // namespace

class tst_LRUManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TRecErrors::Errors.clear();
        TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRecErrors>(); });
        FreeDialogManager();
    }
    void cleanup()
    {
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
    }

    void opened_files_go_to_the_top_once()
    {
        QObject owner;
        TLRUManager lru(&owner);
        lru.SetLRUItems(QStringList{QStringLiteral("/a.sql"), QStringLiteral("/b.sql"),
                                    QStringLiteral("/c.sql")});
        lru.NotifyFileOpened(QStringLiteral("/C.SQL"));
        QCOMPARE(lru.LRUItems(), QStringList({QStringLiteral("/C.SQL"), QStringLiteral("/a.sql"),
                                              QStringLiteral("/b.sql")}));
    }

    void the_list_keeps_at_most_ten_names()
    {
        TLRUManager lru;
        for (int i = 0; i < 11; ++i) {
            lru.NotifyFileOpened(QStringLiteral("/f%1.sql").arg(i));
        }
        QCOMPARE(lru.LRUItems().size(), 10);
        QCOMPARE(lru.LRUItems().first(), QStringLiteral("/f10.sql"));
        QVERIFY(!lru.LRUItems().contains(QStringLiteral("/f0.sql")));
    }

    void entry_captions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::newRow("0") << 0 << "&0 x.sql";
        QTest::newRow("9") << 9 << "&9 x.sql";
        QTest::newRow("10") << 10 << "&A x.sql";
        QTest::newRow("35") << 35 << "&Z x.sql";
        QTest::newRow("36") << 36 << "&36 x.sql";
    }
    void entry_captions()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QCOMPARE(TLRUManager::EntryCaption(index, QStringLiteral("x.sql")), caption);
    }

    void menus_list_the_files_in_order()
    {
        QObject owner;
        TLRUManager lru(&owner);
        QMenu reopen, popup, client;
        lru.RegisterMenus(&reopen, &popup);
        lru.RegisterActionClient(&client);
        QVERIFY(!reopen.menuAction()->isVisible());
        lru.NotifyFileOpened(QStringLiteral("/one.sql"));
        lru.NotifyFileOpened(QStringLiteral("/two.sql"));
        const QStringList expected = {QStringLiteral("&0 /two.sql"), QStringLiteral("&1 /one.sql")};
        QCOMPARE(LRUTestCaptions(reopen), expected);
        QCOMPARE(LRUTestCaptions(popup), expected);
        QCOMPARE(LRUTestCaptions(client), expected);
        QVERIFY(reopen.menuAction()->isVisible());
        // The main-menu entry's actions belong to the owner.
        QCOMPARE(client.actions().first()->parent(), &owner);

        QMenu toolbarDrop;
        QToolButton button;
        button.setMenu(&toolbarDrop);
        lru.OpenLRUPopup(&button);
        QCOMPARE(LRUTestCaptions(toolbarDrop), expected);
        lru.OpenLRUPopup(&button);
        QCOMPARE(LRUTestCaptions(toolbarDrop), expected);
    }

    void choosing_an_entry_opens_it_and_a_missing_file_leaves_every_menu()
    {
        TLRUManager lru;
        QMenu reopen, popup, client;
        lru.RegisterMenus(&reopen, &popup);
        lru.RegisterActionClient(&client);
        // Without a handler nothing happens.
        lru.SetLRUItems(QStringList{QStringLiteral("/gone.sql"), QStringLiteral("/here.sql")});
        reopen.actions().at(1)->trigger();

        QStringList opened;
        lru.SetOnOpenFile([&](QObject *, const QString &fileName) {
            if (fileName == QStringLiteral("/gone.sql")) {
                throw EFOpenError("Cannot open file \"/gone.sql\"");
            }
            opened.append(fileName);
        });
        reopen.actions().at(1)->trigger();
        QCOMPARE(opened, QStringList{QStringLiteral("/here.sql")});
        QVERIFY(TRecErrors::Errors.isEmpty());

        client.actions().at(0)->trigger();
        QCOMPARE(TRecErrors::Errors, QStringList{QStringLiteral("Cannot open file \"/gone.sql\"")});
        QCOMPARE(lru.LRUItems(), QStringList{QStringLiteral("/here.sql")});
        const QStringList left = {QStringLiteral("&0 /here.sql")};
        QCOMPARE(LRUTestCaptions(reopen), left);
        QCOMPARE(LRUTestCaptions(popup), left);
        QCOMPARE(LRUTestCaptions(client), left);

        // Other failures are the caller's.
        lru.SetOnOpenFile([](QObject *, const QString &) { throw std::logic_error("bug"); });
        QVERIFY_THROWS_EXCEPTION(std::logic_error, reopen.actions().at(0)->trigger());
        QCOMPARE(lru.LRUItems().size(), 1);
    }

    void saving_merges_into_the_stored_list()
    {
        TConfigStringList stored;
        stored = QStringList{QStringLiteral("X"), QStringLiteral("A"), QStringLiteral("B")};
        TLRUManager first;
        first.SetLRUItems(&stored);
        TLRUManager second;
        second.SetLRUItems(&stored);
        first.SetLRUItems(QStringList{QStringLiteral("A"), QStringLiteral("B")});
        first.SaveToConfiguration();
        QCOMPARE(QStringList(stored),
                 QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X")}));

        // The window closed last puts its names on top; a name in both is listed once.
        second.NotifyFileOpened(QStringLiteral("Y"));
        second.NotifyFileOpened(QStringLiteral("b"));
        second.SaveToConfiguration();
        QCOMPARE(QStringList(stored), QStringList({QStringLiteral("b"), QStringLiteral("Y"),
                                                   QStringLiteral("X"), QStringLiteral("A")}));
    }
};

BRENVO_TEST(tst_LRUManager)
#include "tst_LRUManager.moc"
