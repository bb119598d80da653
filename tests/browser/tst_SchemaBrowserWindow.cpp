#include "TestRegistry.h"

#include "BrowserTestFrames.h"

#include "browser/BrowserManager.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/OracleList.h"
#include "browser/SchemaBrowserWindow.h"
#include "core/DialogManager.h"
#include "core/XMLSettingsLoader.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace
{

// The frame classes the window offers in these tests: three kinds over the table list.
void RegisterTestFrames()
{
    for (const char *name : {"TfreBrowserTables", "TfreBrowserViews", "TfreBrowserSequences"}) {
        RegisterBrowserFrameClass(BrowserFrameClassOf<TTestTableBrowser>(QString::fromLatin1(name)));
    }
}

QString SettingsFile()
{
    return GetSettingsFileName(QString::fromLatin1(TdtmBrowserManager::FileName), true);
}

// A schema browser window on the fixture's connection, with the browser settings store.
class TWindowFixture
{
public:
    explicit TWindowFixture(const QStringList &Tables = {"EMP", "DEPT_EMP", "EMPLOYEES", "DEPT",
                                                          "BONUS"})
        : Db(Tables)
    {
        RegisterTestFrames();
        Store = std::make_unique<TdtmBrowserManager>();
        Open();
    }
    ~TWindowFixture()
    {
        Window.reset();
        Store.reset();
    }
    void Open()
    {
        Window = std::make_unique<TfrePanelSchemaBrowser>(nullptr, nullptr);
        Window->resize(900, 600);
        Window->show();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        Window->SetConnection(Db.ConnID);
    }
    QTreeView *Tree() const { return Window->oltMain->vstMain; }
    QStringList Visible() const
    {
        QStringList names;
        QAbstractItemModel *model = Tree()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            names << model->index(i, 0).data().toString();
        }
        return names;
    }
    QModelIndex Find(const QString &Caption) const
    {
        QAbstractItemModel *model = Tree()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == Caption) {
                return model->index(i, 0);
            }
        }
        return {};
    }
    QString Current() const { return Tree()->currentIndex().data().toString(); }
    TTestTableBrowser *Frame() const
    {
        return static_cast<TTestTableBrowser *>(Window->CurrentBrowser());
    }
    // Runs Customize, leaving checked only the kinds in Active.
    void Customize(const QStringList &Active, QStringList *Listed = nullptr)
    {
        TDialogManager::SetModalHook([&](QDialog *dialog) {
            QTimer::singleShot(0, dialog, [dialog, Active, Listed] {
                QCOMPARE(dialog->objectName(), QStringLiteral("frmCheckboxList"));
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Select options"));
                auto *list = dialog->findChild<QListWidget *>(QStringLiteral("clxOptions"));
                QVERIFY(list);
                for (int i = 0; i < list->count(); ++i) {
                    if (Listed) {
                        Listed->append(list->item(i)->text());
                    }
                    list->item(i)->setCheckState(Active.contains(list->item(i)->text())
                                                     ? Qt::Checked
                                                     : Qt::Unchecked);
                }
                dialog->accept();
            });
        });
        Window->acnCustomize->trigger();
        TDialogManager::SetModalHook({});
    }
    int VisibleFrames() const
    {
        int shown = 0;
        for (const auto &def : Window->TabList()) {
            shown += def->Browser && def->Browser->isVisible() ? 1 : 0;
        }
        return shown;
    }

    TScopedBrowserConfig Config;
    TBrowserFixture Db;
    std::unique_ptr<TdtmBrowserManager> Store;
    std::unique_ptr<TfrePanelSchemaBrowser> Window;
};

} // namespace

class tst_SchemaBrowserWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void the_window_is_offered_as_the_schema_browser_module();
    void registered_kinds_are_offered_and_frames_made_when_shown();
    void next_and_prior_browser_wrap_and_keep_the_page();
    void name_filter_wraps_the_text_in_asterisks_data();
    void name_filter_wraps_the_text_in_asterisks();
    void next_and_prior_item_wrap();
    void the_title_names_the_object_clicked();
    void schema_list_loads_on_first_drop_down_and_a_change_refills();
    void object_line_shows_the_times_of_an_existing_object();
    void hidden_kinds_stay_hidden_after_a_restart();
    void hiding_the_shown_kind_falls_back_data();
    void hiding_the_shown_kind_falls_back();
};

void tst_SchemaBrowserWindow::cleanup()
{
    QFile::remove(SettingsFile());
}

void tst_SchemaBrowserWindow::the_window_is_offered_as_the_schema_browser_module()
{
    if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSchemaBrowser"))) {
        RegisterStandardModules(ModuleManager());
    }
    auto *module = ModuleManager()->FindModule<TModuleSchemaBrowser>();
    QVERIFY(module);
    UnregisterModulePanelClass(QStringLiteral("TfrePanelSchemaBrowser"));
    QVERIFY(!module->IsOffered());
    RegisterSchemaBrowserPanel();
    QVERIFY(module->IsOffered());
    QCOMPARE(module->GetModuleName(), QStringLiteral("Schema browser"));
    QVERIFY(module->GetPanelClass()->IsConnected());
}

void tst_SchemaBrowserWindow::registered_kinds_are_offered_and_frames_made_when_shown()
{
    TWindowFixture f;
    TfrePanelSchemaBrowser *w = f.Window.get();
    QCOMPARE(int(w->TabList().size()), 29);
    QCOMPARE(w->TabList().front()->TabName, QStringLiteral("Tables"));
    QCOMPARE(w->TabList().back()->TabName, QStringLiteral("Recyclebin"));
    QCOMPARE(w->OfferedTabs(), (QStringList{"Tables", "Views", "Sequences"}));
    QCOMPARE(w->ShownTabName(), QStringLiteral("Tables"));
    QCOMPARE(w->GetPanelModuleName(), QStringLiteral("Schema browser"));
    // Thirteen kinds have a quick-navigation button, named after the first word of the tab.
    QStringList buttons;
    for (QToolButton *button : w->tbrQuickNav->findChildren<QToolButton *>()) {
        if (button->objectName().startsWith(QLatin1String("itm"))) {
            buttons << button->objectName();
        }
    }
    QCOMPARE(buttons.size(), 13);
    QVERIFY(buttons.contains(QStringLiteral("itmMaterialized")));
    QAction *tables = w->findChild<QAction *>(QStringLiteral("acnTables"));
    QAction *views = w->findChild<QAction *>(QStringLiteral("acnViews"));
    QAction *users = w->findChild<QAction *>(QStringLiteral("acnUsers"));
    QVERIFY(tables->isChecked() && tables->isEnabled());
    QVERIFY(!users->isEnabled() && !users->isVisible());
    // The menu lists the kinds alphabetically; only the offered are visible.
    QStringList menu;
    for (QAction *item : w->pmuTabs->actions()) {
        if (item->isVisible() && !item->isSeparator()) {
            menu << item->text();
        }
    }
    QCOMPARE(menu, (QStringList{"Sequences", "Tables", "Views", "Customize ..."}));
    // The Tables frame was made for the first showing; Views only when chosen.
    QVERIFY(w->TabList().at(0)->Browser);
    QVERIFY(!w->TabList().at(1)->Browser);
    QCOMPARE(f.Visible().size(), 5);
    views->trigger();
    QCOMPARE(w->ShownTabName(), QStringLiteral("Views"));
    QVERIFY(w->TabList().at(1)->Browser);
    QVERIFY(w->TabList().at(1)->Browser->isVisible());
    QVERIFY(!w->TabList().at(0)->Browser->isVisible());
    QCOMPARE(w->TabList().at(1)->Browser->PageName(), QStringLiteral("Views"));
    QVERIFY(views->isChecked() && !tables->isChecked());
    QCOMPARE(w->cbbNavigator->currentText(), QStringLiteral("Views"));
    QCOMPARE(w->pclMain->CurrentIndex(), 1);
    QCOMPARE(w->oltMain->Browser(), w->TabList().at(1)->Browser.data());
}

void tst_SchemaBrowserWindow::next_and_prior_browser_wrap_and_keep_the_page()
{
    TWindowFixture f;
    TfrePanelSchemaBrowser *w = f.Window.get();
    f.Frame()->SetActivePageByCaption(QStringLiteral("Grants"));
    f.Tree()->setFocus();
    QTest::keyClick(f.Tree(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(w->ShownTabName(), QStringLiteral("Sequences"));
    QCOMPARE(w->cbbNavigator->currentText(), QStringLiteral("Sequences"));
    QCOMPARE(w->pclMain->CurrentIndex(), 2);
    QCOMPARE(f.Frame()->GetActivePageCaption(), QStringLiteral("Grants"));
    QTest::keyClick(f.Tree(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(w->ShownTabName(), QStringLiteral("Tables"));
    QCOMPARE(w->cbbNavigator->currentText(), QStringLiteral("Tables"));
    QCOMPARE(w->pclMain->CurrentIndex(), 0);
    QTest::keyClick(f.Tree(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(w->ShownTabName(), QStringLiteral("Views"));
    // The caption names the schema, the kind and the selected object.
    f.Tree()->setCurrentIndex(f.Find(QStringLiteral("DEPT")));
    QVERIFY2(w->GetPanelCaption().endsWith(QLatin1String(" - Views: DEPT")),
             qPrintable(w->GetPanelCaption()));
}

void tst_SchemaBrowserWindow::name_filter_wraps_the_text_in_asterisks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("empty") << "" << ""
                           << QStringList{"BONUS", "DEPT", "DEPT_EMP", "EMP", "EMPLOYEES"};
    QTest::newRow("any case, anywhere")
        << "emp" << "*emp*" << QStringList{"DEPT_EMP", "EMP", "EMPLOYEES"};
    QTest::newRow("invalid ones named so") << "!EMP" << "!*EMP*" << QStringList{"EMPLOYEES"};
    QTest::newRow("all invalid ones") << "!" << "!**" << QStringList{"BONUS", "EMPLOYEES"};
}

void tst_SchemaBrowserWindow::name_filter_wraps_the_text_in_asterisks()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    QFETCH(QStringList, visible);
    TWindowFixture f;
    f.Frame()->Invalid = {"EMPLOYEES", "BONUS"};
    f.Frame()->acGeneralRefresh->trigger();
    f.Window->edtFilter->setText(text);
    QCOMPARE(f.Window->CurrentFilter(), mask);
    QStringList shown = f.Visible();
    shown.sort();
    QCOMPARE(shown, visible);
    QCOMPARE(f.Window->acnClearFilter->isEnabled(), !text.isEmpty());
    f.Window->acnClearFilter->trigger();
    QCOMPARE(f.Visible().size(), 5);
}

void tst_SchemaBrowserWindow::next_and_prior_item_wrap()
{
    TWindowFixture f;
    const QStringList order = f.Visible();
    f.Tree()->setFocus();
    f.Tree()->setCurrentIndex(f.Find(order.last()));
    QTest::keyClick(f.Tree(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(f.Current(), order.first());
    QCOMPARE(QString(f.Frame()->Selected().Caption), order.first());
    QTest::keyClick(f.Tree(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(f.Current(), order.last());
    QTest::keyClick(f.Tree(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(f.Current(), order.at(order.size() - 2));
}

void tst_SchemaBrowserWindow::the_title_names_the_object_clicked()
{
    // The title the main window shows, set whenever the window reports a new caption.
    QWidget workArea;
    QLabel title;
    TModulePanelManager panels(&workArea, &title);
    ModulePanelManager = &panels;
    const auto restore = qScopeGuard([] { ModulePanelManager = nullptr; });
    TWindowFixture f;
    const auto click = [&f](const QString &Caption) {
        const QModelIndex index = f.Find(Caption);
        QTest::mouseClick(f.Tree()->viewport(), Qt::LeftButton, {},
                          f.Tree()->visualRect(index).center());
    };
    // Each click is checked against the one before: the title must follow the click itself.
    for (const QString &object :
         {QStringLiteral("EMP"), QStringLiteral("DEPT"), QStringLiteral("BONUS")}) {
        click(object);
        QCOMPARE(f.Current(), object);
        QVERIFY2(title.text().endsWith(QStringLiteral(" - Tables: ") + object),
                 qPrintable(title.text()));
    }
    // Keys move the title as well.
    QTest::keyClick(f.Tree(), Qt::Key_Up);
    QVERIFY2(title.text().endsWith(QStringLiteral(" - Tables: ") + f.Current()),
             qPrintable(title.text()));
    // The object shown is dropped: after the refill the title names no object.
    click(QStringLiteral("BONUS"));
    f.Db.Exec(QStringLiteral("drop table bonus"));
    f.Frame()->RefreshList(true);
    QVERIFY2(title.text().endsWith(QStringLiteral(" - Tables")), qPrintable(title.text()));
}

void tst_SchemaBrowserWindow::schema_list_loads_on_first_drop_down_and_a_change_refills()
{
    TWindowFixture f;
    TfrePanelSchemaBrowser *w = f.Window.get();
    QCOMPARE(w->cbbSchemaList->count(), 1);
    QCOMPARE(w->cbbSchemaList->currentText(), QStringLiteral("DEMO"));
    f.Tree()->setCurrentIndex(f.Find(QStringLiteral("EMP")));
    QCOMPARE(QString(f.Frame()->Selected().Caption), QStringLiteral("EMP"));

    w->cbbSchemaList->showPopup();
    w->cbbSchemaList->hidePopup();
    QStringList first;
    for (int i = 0; i < w->cbbSchemaList->count(); ++i) {
        first << w->cbbSchemaList->itemText(i);
    }
    QVERIFY(first.contains(QStringLiteral("PUBLIC")));
    QVERIFY(first.contains(QStringLiteral("SYS")));
    QCOMPARE(w->cbbSchemaList->currentText(), QStringLiteral("DEMO"));
    QCOMPARE(f.Current(), QStringLiteral("EMP")); // loading the list changes no schema
    // A second drop-down keeps the list as it is; F5 in the list loads it again.
    w->cbbSchemaList->addItem(QStringLiteral("NOT_LOADED"));
    w->cbbSchemaList->showPopup();
    w->cbbSchemaList->hidePopup();
    QCOMPARE(w->cbbSchemaList->count(), first.size() + 1);
    w->cbbSchemaList->setFocus();
    QTest::keyClick(w->cbbSchemaList, Qt::Key_F5);
    QCOMPARE(w->cbbSchemaList->count(), first.size());
    QCOMPARE(w->cbbSchemaList->currentText(), QStringLiteral("DEMO"));

    // Another schema refills the list without the selection.
    w->cbbSchemaList->setCurrentIndex(w->cbbSchemaList->findText(QStringLiteral("PUBLIC")));
    QCOMPARE(w->oltMain->SchemaName(), QStringLiteral("PUBLIC"));
    QCOMPARE(QString(f.Frame()->Selected().Caption), QString());
    QCOMPARE(w->GetCurrentSchemaName().toUpper(), QStringLiteral("DEMO"));
    w->tbnHomeSchema->click();
    QCOMPARE(w->cbbSchemaList->currentText(), QStringLiteral("DEMO"));
    QCOMPARE(f.Visible().size(), 5);
}

void tst_SchemaBrowserWindow::object_line_shows_the_times_of_an_existing_object()
{
    TWindowFixture f;
    TfrePanelSchemaBrowser *w = f.Window.get();
    QVERIFY(w->pnlObjectInfo->isVisible());
    QCOMPARE(w->lblCreated->text(), QString());
    f.Tree()->setCurrentIndex(f.Find(QStringLiteral("EMP")));
    const QRegularExpression format(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}, \\d\\d:\\d\\d:\\d\\d$"));
    QVERIFY2(format.match(w->lblCreated->text()).hasMatch(), qPrintable(w->lblCreated->text()));
    QVERIFY2(format.match(w->lblModified->text()).hasMatch(), qPrintable(w->lblModified->text()));
    const QDateTime created =
        QDateTime::fromString(w->lblCreated->text(), QStringLiteral("MM/dd/yyyy, hh:mm:ss"));
    QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 600);
    // Another kind shown: the times of the table do not stay behind.
    f.Tree()->setFocus();
    QTest::keyClick(f.Tree(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(w->ShownTabName(), QStringLiteral("Views"));
    QCOMPARE(w->lblCreated->text(), QString());
    QTest::keyClick(f.Tree(), Qt::Key_Up, Qt::ControlModifier);
    f.Tree()->setCurrentIndex(f.Find(QStringLiteral("EMP")));
    QVERIFY(format.match(w->lblCreated->text()).hasMatch());
    // A table dropped behind the list's back has no times.
    f.Db.Exec(QStringLiteral("drop table bonus"));
    f.Tree()->setCurrentIndex(f.Find(QStringLiteral("BONUS")));
    QCOMPARE(QString(f.Frame()->Selected().Caption), QStringLiteral("BONUS"));
    QCOMPARE(w->lblCreated->text(), QString());
    QCOMPARE(w->lblModified->text(), QString());
}

void tst_SchemaBrowserWindow::hidden_kinds_stay_hidden_after_a_restart()
{
    TWindowFixture f;
    f.Config.SchemaBrowser()->DefaultObjectType = QStringLiteral("Sequences");
    f.Window->findChild<QAction *>(QStringLiteral("acnViews"))->trigger();
    QStringList listed;
    f.Customize({"Tables", "Sequences"}, &listed);
    QCOMPARE(listed, (QStringList{"Sequences", "Tables", "Views"}));
    QCOMPARE(f.Window->OfferedTabs(), (QStringList{"Tables", "Sequences"}));
    // The hidden kind was shown: the default kind takes its place, and no other frame shows.
    QCOMPARE(f.Window->ShownTabName(), QStringLiteral("Sequences"));
    QCOMPARE(f.Window->cbbNavigator->currentText(), QStringLiteral("Sequences"));
    QCOMPARE(f.Window->pclMain->CurrentIndex(), 1);
    int shown = 0;
    for (const auto &def : f.Window->TabList()) {
        shown += def->Browser && def->Browser->isVisible() ? 1 : 0;
    }
    QCOMPARE(shown, 1);
    QAction *viewsItem = f.Window->pmuTabs->findChild<QAction *>(QStringLiteral("mnuViews"));
    QVERIFY(viewsItem && !viewsItem->isEnabled());
    // Cancel changes nothing.
    TDialogManager::SetModalHook([](QDialog *dialog) {
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    });
    f.Window->acnCustomize->trigger();
    TDialogManager::SetModalHook({});
    QCOMPARE(f.Window->OfferedTabs(), (QStringList{"Tables", "Sequences"}));

    // A restart: the store is read again from its file.
    f.Window.reset();
    f.Store.reset();
    f.Store = std::make_unique<TdtmBrowserManager>();
    QVERIFY(!f.Store->IsTabActive(QStringLiteral("Views")));
    f.Open();
    QCOMPARE(f.Window->OfferedTabs(), (QStringList{"Tables", "Sequences"}));
    f.Customize({"Tables", "Views", "Sequences"});
    QCOMPARE(f.Window->OfferedTabs(), (QStringList{"Tables", "Views", "Sequences"}));
}

void tst_SchemaBrowserWindow::hiding_the_shown_kind_falls_back_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<QString>("defaultType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("to the default kind") << "Views" << QStringList{"Tables", "Sequences"}
                                         << "Sequences" << "Sequences";
    QTest::newRow("default hidden too: the first offered")
        << "Views" << QStringList{"Sequences"} << "Views" << "Sequences";
    QTest::newRow("default not offered: the first offered")
        << "Sequences" << QStringList{"Views", "Tables"} << "Users" << "Tables";
    QTest::newRow("the shown kind stays when kept")
        << "Sequences" << QStringList{"Views", "Sequences"} << "Views" << "Sequences";
    QTest::newRow("every kind hidden") << "Views" << QStringList{} << "Tables" << "";
}

// Customize hiding the kind shown: the kind shown next, its tab and combo entry, one frame (none
// with every kind hidden, then a line says how to get them back).
void tst_SchemaBrowserWindow::hiding_the_shown_kind_falls_back()
{
    QFETCH(QString, shown);
    QFETCH(QStringList, active);
    QFETCH(QString, defaultType);
    QFETCH(QString, expected);
    TWindowFixture f;
    TfrePanelSchemaBrowser *w = f.Window.get();
    f.Config.SchemaBrowser()->DefaultObjectType = defaultType;
    w->findChild<QAction *>(QStringLiteral("acn") + shown)->trigger();
    QCOMPARE(w->ShownTabName(), shown);
    QVERIFY(!w->lblAllHidden->isVisible());
    f.Customize(active);
    QCOMPARE(w->ShownTabName(), expected);
    if (expected.isEmpty()) {
        QCOMPARE(w->OfferedTabs(), QStringList());
        QCOMPARE(f.VisibleFrames(), 0);
        QVERIFY(w->lblAllHidden->isVisible());
        QCOMPARE(w->lblAllHidden->text(),
                 QStringLiteral("All object types are hidden. Use Customize ... to show them."));
        QCOMPARE(w->oltMain->Browser(), nullptr);
        QCOMPARE(w->pclMain->Count(), 0);
        // Showing a kind again takes the line away.
        f.Customize({"Views"});
        QCOMPARE(w->ShownTabName(), QStringLiteral("Views"));
        QVERIFY(!w->lblAllHidden->isVisible());
        QCOMPARE(f.VisibleFrames(), 1);
        return;
    }
    QVERIFY(!w->lblAllHidden->isVisible());
    QCOMPARE(w->cbbNavigator->currentText(), expected);
    QCOMPARE(w->pclMain->TabText(w->pclMain->CurrentIndex()), expected);
    QCOMPARE(f.VisibleFrames(), 1);
    QCOMPARE(w->oltMain->Browser(), w->CurrentBrowser());
    QVERIFY(w->CurrentBrowser()->isVisible());
}

BRENVO_TEST(tst_SchemaBrowserWindow)
#include "tst_SchemaBrowserWindow.moc"
