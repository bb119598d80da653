/*
 * Checks the interface, colour, navigator and suppressed message pages against the settings object
 * that InterfaceConfig() returns. A table of controls drives a shared round trip of loading and
 * saving, while separate tests cover what the table cannot: colour schemes and Restore, greyed
 * options, numbers outside a list, and the removal of remembered answers. The settings object is
 * shared by the tests, and cleanup resets just the dialog hook and the suppressed messages. A test
 * therefore sets the values it relies on before it calls LoadSettings, and reads the settings
 * again after SaveSettings.
 */
#include "SettingsPageRoundTrip.h"
#include "TestRegistry.h"

#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "workspace/SettingsInterfacePages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// Turns the item path of a table row into the settings object that holds the property. The pointer
// is borrowed; the navigator object stays owned by the interface settings. Another path gives
// nullptr, so a row for a new item needs a branch here.
TConfigItem *InterfacePagesItem(const QString &path)
{
    if (path == QLatin1String("Interface")) {
        return InterfaceConfig();
    }
    if (path == QLatin1String("Interface.Navigator")) {
        return InterfaceConfig()->Navigator.get();
    }
    return nullptr;
}

// The values are listed in the member order of TSettingsPageRow, so a change of that order has to
// be followed here.
TSettingsPageRow Row(const char *control, const char *item, const char *property,
                     const QVariant &loaded, const QVariant &saved)
{
    return {QString::fromLatin1(control), QString::fromLatin1(item), QString::fromLatin1(property),
            loaded, saved};
}

// Every control of the four pages, with a value loaded and another saved.
const std::vector<TSettingsPageRow> &InterfacePagesRows()
{
    // Built once, on first use. Loaded and saved values differ in every row, so a control that
    // fails to load or to save cannot pass by chance. Enum values are cast to int so that the
    // variants hold plain numbers. Some colours are named system values such as clWindowText, or
    // clNone, and have to come back as the same value.
    static const std::vector<TSettingsPageRow> rows{
        Row("chkQuickLaunch", "Interface", "QuickLaunchVisible", false, true),
        Row("cbxQuickLaunchAlign", "Interface", "QuickLaunchAlign", int(qlaRight), int(qlaLeft)),
        Row("chkNoBorder", "Interface", "NoBorder", true, false),
        Row("chkFullscreenHideTree", "Interface", "FullscreenHideTree", true, false),
        Row("chkFullscreenHideQuickLaunch", "Interface", "FullscreenHideQuickLaunch", false, true),
        Row("chkDescribeWindowStayOnTop", "Interface", "DescribeWindowStayOnTop", false, true),
        Row("chkTaskbar", "Interface", "TaskbarVisible", true, false),
        Row("chkTaskbarStartButton", "Interface", "TaskbarStartButtonVisible", false, true),
        Row("chkShowConnectionInTaskbar", "Interface", "ShowConnectionInTaskbar", true, false),
        Row("chkShowConnectionColorInTaskbar", "Interface", "ShowConnectionColorInTaskbar", false,
            true),
        Row("chkShowConnectionColorInMenu", "Interface", "ShowConnectionColorInMenu", true, false),
        Row("cbxTabStyle", "Interface", "TabStyle", int(tsePyramid), int(tseButton)),
        Row("cbxColorScheme", "Interface", "ColorScheme", 9, 3),
        Row("fraMainScreenColor", "Interface", "MainScreenColor", 0x102030, 0x405060),
        Row("fraMainModuleColor", "Interface", "MainModuleColor", 0x112233, clNavy),
        Row("fraMainModuleCaptionColor", "Interface", "MainCaptionColor", 0x123456, clTeal),
        Row("fraMainTreeFontColor", "Interface", "MainTreeFontColor", 0x010203, clWindowText),
        Row("fraMainTreeGrayFontColor", "Interface", "MainTreeGrayFontColor", clGrayText, 0x0A0B0C),
        Row("fraMainTreeLineColor", "Interface", "MainTreeLineColor", 0x202122, clBtnFace),
        Row("fraMainModuleButtonbarColor", "Interface", "ModuleButtonbarColor", 0x303132, 0x333435),
        Row("fraMainTaskbarColor", "Interface", "MainTaskbarColor", 0x404142, 0x444546),
        Row("fraEditorGutterColor", "Interface", "EditorGutterColor", 0x505152, clNone),
        Row("fraEditorColor", "Interface", "EditorColor", clWindow, 0x606162),
        Row("chkEditorGutterGradient", "Interface", "EditorGutterGradient", false, true),
        Row("chkNavigatorVisible", "Interface.Navigator", "NavigatorVisible", false, true),
        Row("chkUseDoubleClicks", "Interface.Navigator", "UseDoubleClicks", true, false),
        Row("cbxWindowList", "Interface.Navigator", "WindowListCaption", 4, 2),
    };
    return rows;
}

// Builds the three pages and gives the caller the one that holds the control; the other two are
// destroyed on return. For "cbxWindowList" the first two pages are searched in vain and the
// navigator page is handed out. The caller owns the result.
TfreBasicSettingsPage *InterfacePagesPageOf(const QString &control)
{
    std::unique_ptr<TfreBasicSettingsPage> pages[] = {std::make_unique<TfreSettingsInterface>(),
                                                      std::make_unique<TfreSettingsColors>(),
                                                      std::make_unique<TfreSettingsNavigator>()};
    for (auto &page : pages) {
        // findChild searches by object name through all levels, so a control nested in a group box
        // or tab is found as well.
        if (page->findChild<QWidget *>(control)) {
            // Without release() the page would be deleted together with the array, and the caller
            // would get a dangling pointer.
            return page.release();
        }
    }
    // qFatal ends the program, so no return value is needed after it.
    qFatal("no page holds %s", qPrintable(control));
}

// Finds a child by object name and type, and ends the run when there is none, so callers use the
// result without a null check. A child of the right name but another type counts as missing. The
// page keeps ownership.
template <class T> T *PageChild(QWidget *page, const char *name)
{
    T *child = page->findChild<T *>(QString::fromLatin1(name));
    if (!child) {
        qFatal("no %s on the page", name);
    }
    return child;
}

// The order of the frames is what the tests rely on: 0 to 7 are the main window colours, 8 is the
// editor gutter and 9 the editor itself. The expected lists below follow the same order, so a new
// frame has to be added in both places.
QList<TColor> FrameColors(TfreSettingsColors &page)
{
    QList<TColor> colors;
    for (TfraColorSelect *frame :
         {page.fraMainScreenColor, page.fraMainModuleColor, page.fraMainModuleCaptionColor,
          page.fraMainTreeFontColor, page.fraMainTreeGrayFontColor, page.fraMainTreeLineColor,
          page.fraMainModuleButtonbarColor, page.fraMainTaskbarColor, page.fraEditorGutterColor,
          page.fraEditorColor}) {
        colors << frame->SelectionColor();
    }
    return colors;
}

QStringList ListLines(const QListWidget *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

// A stored suppressed message: its text and the answer remembered with it.
QString SuppressedEntry(const QString &text, int answer)
{
    // The character 0x1F separates the text from the number of the button. QMessageBox::Yes is
    // 0x4000, so "Close all windows?" answered with Yes is stored as the text, the separator and
    // "16384".
    return text + QChar(0x1F) + QString::number(answer);
}

} // namespace

class tst_SettingsInterfacePages : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The hook set by a test captures a local variable by reference, so it must not outlast
        // that test. QtTest calls cleanup even when a check has ended the test early.
        TDialogManager::SetModalHook({});
        // A message left in the list would answer the same question in a later test without
        // showing a dialog.
        InterfaceConfig()->SuppressedMessages->clear();
    }

    void every_control_loads_and_saves_its_setting_data()
    {
        // Only the index goes through the data table; the test looks the row up again in the same
        // static list.
        QTest::addColumn<int>("index");
        const auto &rows = InterfacePagesRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Naming the data row after the control makes a failure say which control is wrong.
            QTest::newRow(qPrintable(rows[i].Control)) << int(i);
        }
    }
    void every_control_loads_and_saves_its_setting()
    {
        QFETCH(int, index);
        const QString control = InterfacePagesRows()[std::size_t(index)].Control;
        // The helper gets a function that makes the page, not a page, so it decides itself when
        // one is built. The control name is captured by value and stays valid inside the function.
        SettingsPageRoundTrip([control] { return InterfacePagesPageOf(control); },
                              InterfacePagesItem, InterfacePagesRows(), std::size_t(index));
    }

    // Restore brings back the scheme and the first eight colours as they were loaded. The two
    // editor colours and the gradient box keep what the page shows when the button is pressed.
    void primaries_then_restore_keeps_the_editor_colours()
    {
        TInterfaceConfig *config = InterfaceConfig();
        config->ColorScheme = 7;
        // Colours the user changed after choosing the scheme: they are what Restore returns to.
        const QList<TColor> loaded{0x010101, 0x020202, 0x030303, 0x040404, 0x050505,
                                   0x060606, 0x070707, 0x080808, 0x090909, 0x0A0A0A};
        // The list has the order of FrameColors, so it can be compared with the frames as a whole.
        config->MainScreenColor = loaded[0];
        config->MainModuleColor = loaded[1];
        config->MainCaptionColor = loaded[2];
        config->MainTreeFontColor = loaded[3];
        config->MainTreeGrayFontColor = loaded[4];
        config->MainTreeLineColor = loaded[5];
        config->ModuleButtonbarColor = loaded[6];
        config->MainTaskbarColor = loaded[7];
        config->EditorGutterColor = loaded[8];
        config->EditorColor = loaded[9];
        config->EditorGutterGradient = true;

        TfreSettingsColors page;
        page.LoadSettings();
        auto *schemes = PageChild<QComboBox>(&page, "cbxColorScheme");
        QCOMPARE(schemes->currentText(), QStringLiteral("The Brenvo"));
        // Selecting the stored scheme while loading must not apply that scheme's own colours, or
        // the user's ten changed ones would be lost.
        QCOMPARE(FrameColors(page), loaded);

        // Choosing an entry sets all ten frames, the editor's two among them: clLime for the
        // gutter and clWindow for the editor.
        schemes->setCurrentIndex(schemes->findText(QStringLiteral("Primaries")));
        QCOMPARE(FrameColors(page), QList<TColor>({clRed, clWhite, clBlue, clYellow, clGray, clGray,
                                                   0xE3DFE0, 0xE3DFE0, clLime, clWindow}));
        PageChild<QCheckBox>(&page, "chkEditorGutterGradient")->setChecked(false);

        PageChild<QPushButton>(&page, "btnRestore")->click();
        QCOMPARE(schemes->currentText(), QStringLiteral("The Brenvo"));
        // The first eight values, 0x010101 to 0x080808, come from the loaded colours. The last two
        // are those of Primaries, not 0x090909 and 0x0A0A0A.
        QList<TColor> restored = loaded.mid(0, 8);
        restored << clLime << clWindow;
        QCOMPARE(FrameColors(page), restored);
        // The box was loaded ticked and unticked by hand, and Restore leaves it unticked.
        QVERIFY(!page.chkEditorGutterGradient->isChecked());

        page.SaveSettings();
        // Saving writes the mixture on the page: scheme 7 with its eight restored colours, but the
        // editor colours of Primaries.
        QCOMPARE(config->ColorScheme, 7);
        QCOMPARE(config->MainScreenColor, loaded[0]);
        QCOMPARE(config->MainTaskbarColor, loaded[7]);
        QCOMPARE(config->EditorGutterColor, clLime);
        QCOMPARE(config->EditorColor, clWindow);
        QCOMPARE(config->EditorGutterGradient, false);
    }

    // Four of the ten schemes are checked, including the first and the last. The colours are in
    // the order of FrameColors.
    void every_scheme_sets_its_colours_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<TColor>>("colors");
        QTest::newRow("default") << 0 << "<default>"
                                 << QList<TColor>{0x555555, clGray,   0x9D7B5A, clCream,  0x444444,
                                                  0xE3DFE0, 0xD7D7D7, 0xD7D7D7, 0xDDB399, clWhite};
        QTest::newRow("Dressed to kill")
            << 1 << "Dressed to kill"
            << QList<TColor>{0x442222, 0x664444, 0x664444, clCream,  clSilver,
                             0xE3DFE0, 0xC8D0D4, 0xC8D0D4, 0xC8D0D4, clCream};
        QTest::newRow("Red Vulcan")
            << 5 << "Red Vulcan" << QList<TColor>{0x000062, clMaroon, 0x0000AE, 0x37D3FB, 0x444444,
                                                  0x37D3FB, 0xD7D7D7, 0xD7D7D7, 0xE3DFE0, clWhite};
        QTest::newRow("Velvet") << 9 << "Velvet"
                                << QList<TColor>{0x202020, clSilver, clGray,   clCream,  clSilver,
                                                 clGray,   0xD7D7D7, 0xD7D7D7, 0xA0A0A0, clWhite};
    }
    void every_scheme_sets_its_colours()
    {
        QFETCH(int, scheme);
        QFETCH(QString, name);
        QFETCH(QList<TColor>, colors);
        // The page has to start on another scheme, because a combo box reports no change when its
        // current index is set again. Scheme 0 starts from 1, and the others start from 0.
        InterfaceConfig()->ColorScheme = scheme == 0 ? 1 : 0;
        TfreSettingsColors page;
        page.LoadSettings();
        // The position in the list is the number that is stored, so inserting or moving an entry
        // would change the meaning of saved settings.
        QCOMPARE(page.cbxColorScheme->count(), 10);
        QCOMPARE(page.cbxColorScheme->itemText(scheme), name);
        page.cbxColorScheme->setCurrentIndex(scheme);
        QCOMPARE(FrameColors(page), colors);
        page.SaveSettings();
        QCOMPARE(InterfaceConfig()->ColorScheme, scheme);
        QCOMPARE(InterfaceConfig()->EditorColor, colors[9]);
    }

    void taskbar_options_follow_the_taskbar_box_but_keep_their_values_data()
    {
        QTest::addColumn<bool>("startButton");
        QTest::addColumn<bool>("connection");
        QTest::addColumn<bool>("connectionColor");
        QTest::newRow("all ticked") << true << true << true;
        // Unequal values reveal a box tied to its neighbour's setting, which a row of equal values
        // would hide.
        QTest::newRow("mixed") << false << true << false;
    }
    void taskbar_options_follow_the_taskbar_box_but_keep_their_values()
    {
        QFETCH(bool, startButton);
        QFETCH(bool, connection);
        QFETCH(bool, connectionColor);
        TInterfaceConfig *config = InterfaceConfig();
        config->TaskbarVisible = false;
        config->TaskbarStartButtonVisible = startButton;
        config->ShowConnectionInTaskbar = connection;
        config->ShowConnectionColorInTaskbar = connectionColor;
        // The menu option does not depend on the taskbar, so it serves as the counterexample that
        // must stay enabled throughout.
        config->ShowConnectionColorInMenu = true;
        TfreSettingsInterface page;
        // Shown so that the boxes are laid out before mouse clicks are simulated on them.
        page.show();
        page.LoadSettings();
        auto *taskbar = PageChild<QCheckBox>(&page, "chkTaskbar");
        const QList<QCheckBox *> options{
            PageChild<QCheckBox>(&page, "chkTaskbarStartButton"),
            PageChild<QCheckBox>(&page, "chkShowConnectionInTaskbar"),
            PageChild<QCheckBox>(&page, "chkShowConnectionColorInTaskbar")};
        auto *menuColor = PageChild<QCheckBox>(&page, "chkShowConnectionColorInMenu");
        // Loaded with the taskbar hidden: greyed out from the start.
        for (QCheckBox *box : options) {
            // The object name is added to the message because a failure inside the loop would not
            // tell which box it was.
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
        }
        QVERIFY(menuColor->isEnabled());

        // The taskbar box was loaded unticked, so this click ticks it and the second one unticks
        // it again. Both directions are covered, and the box ends as it began.
        QTest::mouseClick(taskbar, Qt::LeftButton);
        for (QCheckBox *box : options) {
            QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));
        }
        QTest::mouseClick(taskbar, Qt::LeftButton);
        for (QCheckBox *box : options) {
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
        }
        QVERIFY(menuColor->isEnabled());

        // Saved as they stand although greyed out.
        config->TaskbarStartButtonVisible = !startButton;
        // The three settings are turned to the opposite after loading, so that saving has to write
        // them. With startButton true, the setting now holds false and must be true again after
        // SaveSettings; a page that skipped greyed boxes would leave it false.
        config->ShowConnectionInTaskbar = !connection;
        config->ShowConnectionColorInTaskbar = !connectionColor;
        page.SaveSettings();
        QCOMPARE(config->TaskbarVisible, false);
        QCOMPARE(config->TaskbarStartButtonVisible, startButton);
        QCOMPARE(config->ShowConnectionInTaskbar, connection);
        QCOMPARE(config->ShowConnectionColorInTaskbar, connectionColor);
    }

    void window_list_captions_store_their_position_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("stored");
        QTest::newRow("module name") << "Module name" << 0;
        // The blank at the end belongs to the list entry. findText looks for an exact match by
        // default, so without the blank it would return -1.
        QTest::newRow("schema/user") << "Module name + schema/user " << 2;
        QTest::newRow("window menu") << "Window menu caption" << 4;
    }
    void window_list_captions_store_their_position()
    {
        QFETCH(QString, caption);
        QFETCH(int, stored);
        // Position 1 is not the target of any data row, so a choice that was not saved cannot go
        // unnoticed.
        InterfaceConfig()->Navigator->WindowListCaption = 1;
        TfreSettingsNavigator page;
        page.LoadSettings();
        auto *list = PageChild<QComboBox>(&page, "cbxWindowList");
        QCOMPARE(list->currentText(), QStringLiteral("Module name + nr"));
        list->setCurrentIndex(list->findText(caption));
        page.SaveSettings();
        QCOMPARE(InterfaceConfig()->Navigator->WindowListCaption, stored);
    }

    // Numbers beyond either end of a list: 12 and -3 for the ten colour schemes, and 7 for the
    // window list captions.
    void a_stored_number_the_list_does_not_know_is_kept_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("stored");
        QTest::newRow("colour scheme past the list") << "cbxColorScheme"
                                                     << "Interface"
                                                     << "ColorScheme" << 12;
        QTest::newRow("negative colour scheme") << "cbxColorScheme"
                                                << "Interface"
                                                << "ColorScheme" << -3;
        QTest::newRow("window list caption past the list") << "cbxWindowList"
                                                           << "Interface.Navigator"
                                                           << "WindowListCaption" << 7;
    }
    // A stored number without a list entry is shown as no choice and must survive saving. Writing
    // the index -1, or the nearest valid entry, would destroy the stored value.
    void a_stored_number_the_list_does_not_know_is_kept()
    {
        QFETCH(QString, control);
        QFETCH(QString, item);
        QFETCH(QString, property);
        QFETCH(int, stored);
        // Looking the property up by name lets one test body serve both settings objects. The
        // paths in the data have to be ones that InterfacePagesItem knows, as its result is used
        // without a check.
        const TConfigProperty *prop = InterfacePagesItem(item)->FindProperty(property);
        QVERIFY(prop);
        prop->Set(stored);
        // Takes over the page that InterfacePagesPageOf released.
        std::unique_ptr<TfreBasicSettingsPage> page(InterfacePagesPageOf(control));
        page->LoadSettings();
        auto *list = PageChild<QComboBox>(page.get(), qPrintable(control));
        // An index of -1 is how a combo box says that nothing is chosen.
        QCOMPARE(list->currentIndex(), -1);
        page->SaveSettings();
        QCOMPARE(prop->Get().toInt(), stored);
        // Restore on the colour page leaves the list without a choice too.
        if (auto *restore = page->findChild<QPushButton *>(QStringLiteral("btnRestore"))) {
            // A real entry is chosen first, so that Restore has something to undo. The navigator
            // page has no such button and skips this part.
            list->setCurrentIndex(2);
            restore->click();
            QCOMPARE(list->currentIndex(), -1);
        }
    }

    void removing_suppressed_messages_data()
    {
        QTest::addColumn<QList<int>>("remove"); // rows selected and removed in turn; -1: none
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("stored");
        // Two entries with different remembered answers and one without, so that the rows can show
        // that each survivor keeps its own stored form.
        const QString a = SuppressedEntry("Close all windows?", QMessageBox::Yes);
        const QString b = SuppressedEntry("Commit the transaction?", QMessageBox::No);
        const QString c = QStringLiteral("An entry without an answer");
        QTest::newRow("nothing selected removes nothing")
            << QList<int>{-1}
            << QStringList{"Close all windows?", "Commit the transaction?",
                           "An entry without an answer"}
            << QStringList{a, b, c};
        QTest::newRow("the middle one; the others keep their answers")
            << QList<int>{1} << QStringList{"Close all windows?", "An entry without an answer"}
            << QStringList{a, c};
        // Row 0 is removed three times because the remaining rows move up after each removal.
        QTest::newRow("every message: an empty list")
            << QList<int>{0, 0, 0} << QStringList{} << QStringList{};
        // The fourth click comes when the list is already empty and nothing is selected; it must
        // do no harm.
        QTest::newRow("remove on an empty list")
            << QList<int>{0, 0, 0, -1} << QStringList{} << QStringList{};
    }
    void removing_suppressed_messages()
    {
        QFETCH(QList<int>, remove);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, stored);
        *InterfaceConfig()->SuppressedMessages =
            QStringList{SuppressedEntry("Close all windows?", QMessageBox::Yes),
                        SuppressedEntry("Commit the transaction?", QMessageBox::No),
                        QStringLiteral("An entry without an answer")};
        TfreSettingsSuppressedMessages page;
        page.LoadSettings();
        auto *list = PageChild<QListWidget>(&page, "lbxMessages");
        auto *button = PageChild<QPushButton>(&page, "btnRemove");
        for (int row : remove) {
            // Cleared first, so that a row the list may have selected by itself after a removal
            // does not count. With -1 no row is chosen at all.
            list->clearSelection();
            list->setCurrentRow(row);
            button->click();
        }
        // The list shows the bare texts, while the saved entries below still have the separator
        // and the answer.
        QCOMPARE(ListLines(list), shown);
        page.SaveSettings();
        // Copied into a plain QStringList to give both sides of the comparison the same type.
        QCOMPARE(QStringList(*InterfaceConfig()->SuppressedMessages), stored);
    }

    // Follows one message from suppressed to shown. The remembered answer is Yes and the button
    // pressed in the dialog is No, so the result alone tells where an answer came from.
    void a_removed_message_is_shown_again()
    {
        const QString text = QStringLiteral("Discard the changes?");
        *InterfaceConfig()->SuppressedMessages =
            QStringList{SuppressedEntry(text, QMessageBox::Yes)};
        int shown = 0;
        // Counts the dialogs and answers them, so the test does not wait for a user.
        TDialogManager::SetModalHook([&shown](QDialog *dialog) {
            ++shown;
            // The click is queued and happens when the event loop next runs, not inside the hook.
            // With the dialog as context, the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, dialog, [dialog] {
                auto *box = qobject_cast<QMessageBox *>(dialog);
                box->button(QMessageBox::No)->click();
            });
        });
        const auto buttons = QMessageBox::Yes | QMessageBox::No;
        // The stored Yes is returned without a dialog, so the count stays at 0.
        QCOMPARE(Dialogs()->MessageDlg(text, mtConfirmation, buttons, true), int(QMessageBox::Yes));
        QCOMPARE(shown, 0);

        TfreSettingsSuppressedMessages page;
        page.LoadSettings();
        page.lbxMessages->setCurrentRow(0);
        page.btnRemove->click();
        page.SaveSettings();
        // The same call now finds no stored entry; one dialog appears and the No pressed by the
        // hook is returned.
        QCOMPARE(Dialogs()->MessageDlg(text, mtConfirmation, buttons, true), int(QMessageBox::No));
        QCOMPARE(shown, 1);
    }
};

BRENVO_TEST(tst_SettingsInterfacePages)
#include "tst_SettingsInterfacePages.moc"
