#include "TestRegistry.h"

#include "core/BuildInfo.h"
#include "core/FrameConfig.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/SystemUtils.h"
#include "workspace/SettingsGeneralPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace
{

QStringList GeneralPageLines(const QListWidget *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

QList<int> GeneralPageSelectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) {
            rows << i;
        }
    }
    return rows;
}

template <class T> T *PageChild(QWidget *page, const char *name)
{
    T *child = page->findChild<T *>(QString::fromLatin1(name));
    if (!child) {
        qFatal("no %s on the page", name);
    }
    return child;
}

// The four modules the ordering cases work on, in this order.
const QStringList GeneralPageFourModules{
    QStringLiteral("TModuleSQLEditor=1"), QStringLiteral("TModuleSchemaBrowser=2"),
    QStringLiteral("TModuleSessionManager=3"), QStringLiteral("TModuleSQLMonitor=4")};

} // namespace

class tst_SettingsGeneralPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (ModuleManager()->ModuleCount() == 0) {
            RegisterStandardModules(ModuleManager());
        }
    }
    void init()
    {
        FOpened.clear();
        SetShellOpenHandler([this](const QString &file, const QString &verb) {
            FOpened << verb + u' ' + file;
            return seSuccess;
        });
    }
    void cleanup() { SetShellOpenHandler(nullptr); }

    void default_windows_are_read_and_written_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("a FALSE line is not chosen and is dropped")
            << QStringList{"TModuleSQLEditor=TRUE", "TModuleSchemaBrowser=FALSE"}
            << QStringList{"SQL editor"} << QStringList{"TModuleSQLEditor=1"};
        QTest::newRow("FALSE in any letter case")
            << QStringList{"TModuleSchemaBrowser=false", "TModuleSQLMonitor=yes"}
            << QStringList{"SQL monitor"} << QStringList{"TModuleSQLMonitor=1"};
        QTest::newRow("an unknown class is dropped")
            << QStringList{"TModuleNoSuchTool=1", "TModuleSessionManager=2"}
            << QStringList{"Session manager"} << QStringList{"TModuleSessionManager=1"};
        QTest::newRow("class names without regard to case, order kept")
            << QStringList{"tmoduleschemabrowser=1", "TMODULESQLEDITOR=2"}
            << QStringList{"Schema browser", "SQL editor"}
            << QStringList{"TModuleSchemaBrowser=1", "TModuleSQLEditor=2"};
        QTest::newRow("a module named twice is chosen once")
            << QStringList{"TModuleSQLEditor=1", "TModuleSQLEditor=2"} << QStringList{"SQL editor"}
            << QStringList{"TModuleSQLEditor=1"};
        QTest::newRow("a line without a value counts as chosen")
            << QStringList{"TModuleLogMiner"} << QStringList{"Log miner"}
            << QStringList{"TModuleLogMiner=1"};
        QTest::newRow("nothing chosen") << QStringList{} << QStringList{} << QStringList{};
    }
    void default_windows_are_read_and_written()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, saved);
        *GeneralConfig()->DefaultWindows = stored;
        TfreSettingsGeneral page;
        page.LoadSettings();
        auto *selected = PageChild<QListWidget>(&page, "lbxSelected");
        auto *others = PageChild<QListWidget>(&page, "lbxModules");
        QCOMPARE(GeneralPageLines(selected), chosen);

        // Every registered module is in exactly one list; the other list is sorted by name.
        const QStringList rest = GeneralPageLines(others);
        QCOMPARE(rest.size() + chosen.size(), ModuleManager()->ModuleCount());
        for (const QString &name : chosen) {
            QVERIFY2(!rest.contains(name), qPrintable(name));
        }
        QStringList sorted = rest;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(rest, sorted);

        page.SaveSettings();
        QCOMPARE(QStringList(*GeneralConfig()->DefaultWindows), saved);
    }

    void up_and_down_move_the_selected_lines_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("select");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<int>>("selectedAfter");
        const QString e = QStringLiteral("SQL editor"), b = QStringLiteral("Schema browser"),
                      s = QStringLiteral("Session manager"), m = QStringLiteral("SQL monitor");
        QTest::newRow("up: the first line stays")
            << "btnUp" << QList<int>{0} << QStringList{e, b, s, m} << QList<int>{0};
        QTest::newRow("up: a middle line")
            << "btnUp" << QList<int>{2} << QStringList{e, s, b, m} << QList<int>{1};
        QTest::newRow("up: two lines apart")
            << "btnUp" << QList<int>{1, 3} << QStringList{b, e, m, s} << QList<int>{0, 2};
        QTest::newRow("up: a block")
            << "btnUp" << QList<int>{2, 3} << QStringList{e, s, m, b} << QList<int>{1, 2};
        QTest::newRow("up: a block at the top stays, the line below it moves")
            << "btnUp" << QList<int>{0, 1, 3} << QStringList{e, b, m, s} << QList<int>{0, 1, 2};
        QTest::newRow("down: the last line stays")
            << "btnDown" << QList<int>{3} << QStringList{e, b, s, m} << QList<int>{3};
        QTest::newRow("down: two lines apart")
            << "btnDown" << QList<int>{0, 2} << QStringList{b, e, m, s} << QList<int>{1, 3};
        QTest::newRow("down: a block")
            << "btnDown" << QList<int>{0, 1} << QStringList{s, e, b, m} << QList<int>{1, 2};
        QTest::newRow("nothing selected")
            << "btnDown" << QList<int>{} << QStringList{e, b, s, m} << QList<int>{};
    }
    void up_and_down_move_the_selected_lines()
    {
        QFETCH(QString, button);
        QFETCH(QList<int>, select);
        QFETCH(QStringList, order);
        QFETCH(QList<int>, selectedAfter);
        *GeneralConfig()->DefaultWindows = GeneralPageFourModules;
        TfreSettingsGeneral page;
        page.LoadSettings();
        auto *selected = PageChild<QListWidget>(&page, "lbxSelected");
        for (int row : select) {
            selected->item(row)->setSelected(true);
        }
        PageChild<QToolButton>(&page, qPrintable(button))->click();
        QCOMPARE(GeneralPageLines(selected), order);
        QCOMPARE(GeneralPageSelectedRows(selected), selectedAfter);
        // The new order is what is saved.
        page.SaveSettings();
        QStringList saved;
        for (int i = 0; i < order.size(); ++i) {
            for (const QString &line : GeneralPageFourModules) {
                const QString name = line.section(u'=', 0, 0);
                if (ModuleManager()->FindModuleByName(name)->GetModuleName() == order[i]) {
                    saved << name + u'=' + QString::number(i + 1);
                }
            }
        }
        QCOMPARE(QStringList(*GeneralConfig()->DefaultWindows), saved);
    }

    void select_and_deselect_move_lines_between_the_lists()
    {
        *GeneralConfig()->DefaultWindows = QStringList{"TModuleSQLEditor=1"};
        TfreSettingsGeneral page;
        page.LoadSettings();
        auto *selected = PageChild<QListWidget>(&page, "lbxSelected");
        auto *others = PageChild<QListWidget>(&page, "lbxModules");
        const int total = ModuleManager()->ModuleCount();
        const QStringList before = GeneralPageLines(others);

        // Two of the others join the end of the chosen list in their order.
        const int logMiner = int(before.indexOf("Log miner"));
        const int sessions = int(before.indexOf("Session manager"));
        QVERIFY(logMiner >= 0 && sessions >= 0);
        others->item(logMiner)->setSelected(true);
        others->item(sessions)->setSelected(true);
        PageChild<QToolButton>(&page, "btnSelect")->click();
        QCOMPARE(GeneralPageLines(selected),
                 QStringList({"SQL editor", "Log miner", "Session manager"}));
        QCOMPARE(others->count(), total - 3);
        QVERIFY(!GeneralPageLines(others).contains("Log miner"));

        // Back to the others, which stay sorted.
        selected->item(0)->setSelected(true);
        selected->item(2)->setSelected(true);
        PageChild<QToolButton>(&page, "btnDeselect")->click();
        QCOMPARE(GeneralPageLines(selected), QStringList({"Log miner"}));
        QStringList expected = before;
        expected.removeOne("Log miner");
        expected << "SQL editor";
        std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(GeneralPageLines(others), expected);

        // With no module chosen the setting is empty: a new connection opens no window.
        selected->item(0)->setSelected(true);
        PageChild<QToolButton>(&page, "btnDeselect")->click();
        QCOMPARE(selected->count(), 0);
        QCOMPARE(others->count(), total);
        page.SaveSettings();
        QVERIFY(GeneralConfig()->DefaultWindows->isEmpty());
    }

    void start_up_and_new_window_policy_data()
    {
        QTest::addColumn<int>("startType");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("newWindows");
        QTest::newRow("no connection, only one")
            << int(cstNone) << "rbnNoConnection" << int(cnwOnlyOne);
        QTest::newRow("history, one per connection")
            << int(cstLoginHistory) << "rbnConnectionHistory" << int(cnwOnePerConnection);
        QTest::newRow("connection manager, unlimited")
            << int(cstConnectionManager) << "rbnConnectionManager" << int(cnwUnlimited);
    }
    void start_up_and_new_window_policy()
    {
        QFETCH(int, startType);
        QFETCH(QString, radio);
        QFETCH(int, newWindows);
        TGeneralConfig *config = GeneralConfig();
        config->ConnectionStartType = TConnectionStartType(startType);
        config->CreateNewWindows = TCreateNewWindows(newWindows);
        TfreSettingsGeneral page;
        page.LoadSettings();
        QVERIFY(PageChild<QRadioButton>(&page, qPrintable(radio))->isChecked());
        auto *windows = PageChild<QComboBox>(&page, "cbbCreateNewWindows");
        QCOMPARE(windows->currentIndex(), newWindows);

        // Saving gives the same back, and a changed choice is taken over.
        config->ConnectionStartType = TConnectionStartType((startType + 1) % 3);
        config->CreateNewWindows = TCreateNewWindows((newWindows + 1) % 3);
        page.SaveSettings();
        QCOMPARE(int(config->ConnectionStartType), startType);
        QCOMPARE(int(config->CreateNewWindows), newWindows);
        PageChild<QRadioButton>(&page, "rbnConnectionManager")->click();
        windows->setCurrentIndex(int(cnwOnlyOne));
        page.SaveSettings();
        QCOMPARE(config->ConnectionStartType, cstConnectionManager);
        QCOMPARE(config->CreateNewWindows, cnwOnlyOne);
    }

    void updates_page_edits_the_update_settings_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("doNotTrack");
        QTest::newRow("none") << int(dusNone) << false << true;
        QTest::newRow("stable") << int(dusStable) << true << false;
        QTest::newRow("beta") << int(dusBeta) << false << false;
    }
    void updates_page_edits_the_update_settings()
    {
        QFETCH(int, source);
        QFETCH(bool, sound);
        QFETCH(bool, doNotTrack);
        TGeneralConfig *config = GeneralConfig();
        config->UpdateSource = TBrenvoUpdateSource(source);
        config->PlayBrenvoSoundOnUpdate = sound;
        config->DoNotTrack = doNotTrack;
        TfreSettingsUpdates page;
        QCOMPARE(page.GetDescription(), QStringLiteral("Updates"));
        page.LoadSettings();
        auto *sources = PageChild<QComboBox>(&page, "cbxUpdateSource");
        auto *soundBox = PageChild<QCheckBox>(&page, "chkPlayBrenvoSoundOnUpdate");
        auto *trackBox = PageChild<QCheckBox>(&page, "chkDoNotTrack");
        QCOMPARE(sources->currentIndex(), source);
        QCOMPARE(soundBox->isChecked(), sound);
        QCOMPARE(trackBox->isChecked(), doNotTrack);

        sources->setCurrentIndex((source + 1) % 3);
        soundBox->click();
        trackBox->click();
        page.SaveSettings();
        QCOMPARE(int(config->UpdateSource), (source + 1) % 3);
        QCOMPARE(config->PlayBrenvoSoundOnUpdate, !sound);
        QCOMPARE(config->DoNotTrack, !doNotTrack);
    }

    void download_link_shows_the_website_or_nothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("no website") << QString();
        QTest::newRow("a website") << QStringLiteral("https://brenvo.example/download");
    }
    void download_link_shows_the_website_or_nothing()
    {
        QFETCH(QString, address);
        TfreSettingsUpdates page(nullptr, address);
        page.show();
        auto *note = PageChild<QLabel>(&page, "lblDownloadNote");
        auto *link = PageChild<QLabel>(&page, "lblDownloadLink");
        QCOMPARE(note->isVisible(), !address.isEmpty());
        QCOMPARE(link->isVisible(), !address.isEmpty());
        QVERIFY(!page.findChild<QLabel *>(QStringLiteral("lblStoreLink")));
        if (address.isEmpty()) {
            return;
        }
        QCOMPARE(link->text(), address);
        QCOMPARE(link->toolTip(), address);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(link, &enter);
        QVERIFY(link->font().underline());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(link, &leave);
        QVERIFY(!link->font().underline());
        QTest::mouseClick(link, Qt::RightButton);
        QVERIFY(FOpened.isEmpty());
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(FOpened, QStringList{"open " + address});
    }

    void updates_page_links_to_the_builds_website()
    {
        TfreSettingsUpdates page;
        const QString address = QStringLiteral(BRENVO_WEBSITE_URL);
        QCOMPARE(page.findChild<QLabel *>("lblDownloadLink")->isVisibleTo(&page),
                 !address.isEmpty());
        QCOMPARE(page.findChild<QLabel *>("lblDownloadLink")->text(), address);
    }

    void projects_page_edits_the_project_settings_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("autoSave");
        QTest::newRow("remember only") << true << false;
        QTest::newRow("auto save only") << false << true;
    }
    void projects_page_edits_the_project_settings()
    {
        QFETCH(bool, remember);
        QFETCH(bool, autoSave);
        TfreSettingsProjects page;
        QCOMPARE(page.GetDescription(), QStringLiteral("Projects"));
        auto *rememberBox = PageChild<QCheckBox>(&page, "chkRememberLastProject");
        auto *autoSaveBox = PageChild<QCheckBox>(&page, "chkAutoSave");
        rememberBox->setChecked(remember);
        autoSaveBox->setChecked(autoSave);
        page.SaveSettings();
        // A fresh page shows what was saved.
        TfreSettingsProjects again;
        again.LoadSettings();
        QCOMPARE(again.chkRememberLastProject->isChecked(), remember);
        QCOMPARE(again.chkAutoSave->isChecked(), autoSave);
    }

private:
    QStringList FOpened;
};

BRENVO_TEST(tst_SettingsGeneralPages)
#include "tst_SettingsGeneralPages.moc"
