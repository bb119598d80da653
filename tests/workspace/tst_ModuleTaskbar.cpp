#include "TestRegistry.h"

#include "WorkspaceBarsFixture.h"

#include "core/SystemUtils.h"
#include "editors/SqlEditFrame.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>

namespace
{

// What the bar shows, left to right: "start", a window button's caption (with "*" when it is
// held down) or "|" for a separator.
QStringList BarContents(TfreModuleTaskbar *bar)
{
    QStringList shown;
    for (QAction *a : bar->atbModules->actions()) {
        if (a->isSeparator()) {
            shown << QStringLiteral("|");
            continue;
        }
        auto *button = qobject_cast<QToolButton *>(bar->atbModules->widgetForAction(a));
        if (!button) {
            continue;
        }
        if (button == bar->StartButton()) {
            shown << button->text();
        } else {
            shown << button->text() + (button->isChecked() ? QStringLiteral("*") : QString());
        }
    }
    return shown;
}

// The entries of a menu as a user reads them, separators as "-".
QStringList MenuCaptions(const QMenu *menu)
{
    QStringList captions;
    for (QAction *a : menu->actions()) {
        captions << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove(u'&'));
    }
    return captions;
}

QMenu *SubMenu(const QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions()) {
        if (a->menu() && QString(a->text()).remove(u'&') == caption) {
            return a->menu();
        }
    }
    return nullptr;
}

// The submenu of a connection in the start menu (both test connections have the same caption).
QMenu *ConnectionMenu(const QMenu *start, TConnID connID)
{
    for (QAction *a : start->actions()) {
        if (a->menu() && a->property("Category").toString() == QLatin1String("Connection") &&
            a->data().toInt() == connID) {
            return a->menu();
        }
    }
    return nullptr;
}

QAction *Entry(const QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions()) {
        if (QString(a->text()).remove(u'&') == caption) {
            return a;
        }
    }
    return nullptr;
}

void OpenSqlEditor(TBarsFixture &f, TConnID connID)
{
    const TCreateNewWindows policy = GeneralConfig()->CreateNewWindows;
    GeneralConfig()->CreateNewWindows = cnwUnlimited;
    f.Module("TModuleSQLEditor")->OpenModule(connID);
    GeneralConfig()->CreateNewWindows = policy;
}

} // namespace

class tst_ModuleTaskbar : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { FreeModuleManager(); }

    void buttons_and_separators_follow_the_windows()
    {
        TBarsFixture f;
        TfreModuleTaskbar *bar = f.Taskbar();
        QVERIFY(bar);
        QCOMPARE(BarContents(bar), QStringList{"start"});
        InterfaceConfig()->TaskbarStartButtonVisible = false;
        f.Main->NotifySettingsChanged();
        QCOMPARE(BarContents(bar), QStringList());
        InterfaceConfig()->TaskbarStartButtonVisible = true;
        f.Main->NotifySettingsChanged();
        const TConnID conn = f.Connect();
        OpenSqlEditor(f, conn);
        QCOMPARE(BarContents(bar), QStringList({"start", "SQL editor*"}));
        OpenSqlEditor(f, conn);
        // Two windows alike, nothing else to tell them apart: numbered.
        QCOMPARE(BarContents(bar), QStringList({"start", "SQL editor 1", "|", "SQL editor 2*"}));
        // A click on a button brings its window to the front and holds only that button down.
        bar->WindowButtons().at(0)->click();
        QCOMPARE(ModulePanelManager->ActivePanel(), ModulePanelManager->Panels(0));
        QCOMPARE(BarContents(bar), QStringList({"start", "SQL editor 1*", "|", "SQL editor 2"}));
        // A click on the button of the active window keeps it held down.
        bar->WindowButtons().at(0)->click();
        QCOMPARE(BarContents(bar), QStringList({"start", "SQL editor 1*", "|", "SQL editor 2"}));
        QVERIFY(ModulePanelManager->ClosePanel(ModulePanelManager->Panels(1)));
        QCOMPARE(BarContents(bar), QStringList({"start", "SQL editor*"}));
        // The hint names the window.
        QCOMPARE(bar->WindowButtons().at(0)->toolTip(),
                 ModulePanelManager->Panels(0)->GetPanelCaption());
    }

    void captions_carry_the_connection_by_setting_data()
    {
        QTest::addColumn<bool>("showConnection");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void captions_carry_the_connection_by_setting()
    {
        QFETCH(bool, showConnection);
        TBarsFixture f;
        InterfaceConfig()->ShowConnectionInTaskbar = showConnection;
        const TConnID conn = f.Connect();
        OpenSqlEditor(f, conn);
        f.Module("TModuleLocalOracleInfo")->OpenModule(NoConnection);
        // Right after the module's caption; never for a window without a connection.
        const QString sql = showConnection
                                ? QStringLiteral("SQL editor[") +
                                      f.Manager->ConnectionDescriptor(conn) + QStringLiteral("]")
                                : QStringLiteral("SQL editor");
        QStringList shown;
        for (QToolButton *button : f.Taskbar()->WindowButtons()) {
            shown << button->text();
        }
        QCOMPARE(shown, QStringList({sql, "Local Oracle info"}));
    }

    void sql_editors_are_told_apart_by_their_file_or_text()
    {
        TBarsFixture f;
        TfreModuleTaskbar *bar = f.Taskbar();
        const TConnID conn = f.Connect();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("payroll.sql"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("select 1 from dual;\n");
        out.close();
        OpenSqlEditor(f, conn);
        auto *first = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
        QVERIFY(first);
        first->OpenThisFile(file);
        OpenSqlEditor(f, conn);
        auto *second = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
        QVERIFY(second && second != first);
        second->CurrentSQLEdit()->Editor()->setText(QStringLiteral("create user scott"));
        QTRY_COMPARE(BarContents(bar), QStringList({"start", "SQL editor - payroll.sql", "|",
                                                    "SQL editor - create user scott*"}));
        // The window's title follows its text as well.
        auto *title = f.Main->findChild<QLabel *>(QStringLiteral("lblCaption"));
        QVERIFY(title);
        QTRY_VERIFY2(title->text().contains(QLatin1String("create user scott")),
                     qPrintable(title->text()));
        second->CurrentSQLEdit()->Editor()->setText(QStringLiteral("select sysdate from dual"));
        QTRY_VERIFY2(title->text().contains(QLatin1String("select sysdate from dual")),
                     qPrintable(title->text()));
        QVERIFY(!title->text().contains(QLatin1String("create user")));
        QCOMPARE(title->text(), second->GetPanelCaption());
    }

    void the_start_menu_offers_tools_and_connections()
    {
        TBarsFixture f;
        QMenu *start = f.Taskbar()->apmStart;
        emit start->aboutToShow();
        const QStringList general{"Exit",
                                  "-",
                                  "Open module",
                                  "-",
                                  "New connection",
                                  "End all connections",
                                  "End connection",
                                  "Reconnect all ...",
                                  "Test connections ...",
                                  "Change module connection",
                                  "Connection Manager"};
        QCOMPARE(MenuCaptions(start), general);
        // At the top only the tools that need no connection.
        QCOMPARE(MenuCaptions(SubMenu(start, QStringLiteral("Open module"))),
                 QStringList{"Local Oracle info"});
        QVERIFY(!Entry(start, QStringLiteral("End all connections"))->isEnabled());
        QVERIFY(Entry(start, QStringLiteral("New connection"))->isEnabled());

        const TConnID first = f.Connect();
        const TConnID second = f.Connect();
        emit start->aboutToShow();
        const QString one = f.Manager->ConnectionDescriptor(first);
        QCOMPARE(MenuCaptions(start),
                 general + QStringList({one, f.Manager->ConnectionDescriptor(second)}));
        QVERIFY(Entry(start, QStringLiteral("End all connections"))->isEnabled());
        QMenu *connection = ConnectionMenu(start, first);
        QVERIFY(connection);
        QCOMPARE(MenuCaptions(connection),
                 QStringList({"Open module", "-", "End this connection", "Reconnect",
                              "Replace connection", "Test connection ...", "Change password..."}));
        // Under a connection only the tools that need one; chosen, they open for it.
        QMenu *tools = SubMenu(connection, QStringLiteral("Open module"));
        QCOMPARE(MenuCaptions(tools), QStringList({"PL/SQL editor", "SQL editor"}));
        Entry(SubMenu(ConnectionMenu(start, second), QStringLiteral("Open module")),
              QStringLiteral("SQL editor"))
            ->trigger();
        auto *opened =
            qobject_cast<TfreBasicConnectedModulePanel *>(ModulePanelManager->ActivePanel());
        QVERIFY(opened);
        QCOMPARE(opened->ConnID(), second);
        // The top tool opens without a connection.
        emit start->aboutToShow();
        Entry(SubMenu(start, QStringLiteral("Open module")), QStringLiteral("Local Oracle info"))
            ->trigger();
        QCOMPARE(ModulePanelManager->ActivePanel()->GetPanelModuleName(),
                 QStringLiteral("Local Oracle info"));
    }

    void end_this_connection_ends_the_connection_of_its_submenu()
    {
        TBarsFixture f;
        const TConnID first = f.Connect();
        const TConnID second = f.Connect();
        // The connection actions point at the second connection, as the main menu left them.
        dtmConnections->SetActionsConnectionId(second);
        QMenu *start = f.Taskbar()->apmStart;
        emit start->aboutToShow();
        Entry(ConnectionMenu(start, first), QStringLiteral("End this connection"))->trigger();
        QVERIFY(!f.Manager->FindSession(first));
        QVERIFY(f.Manager->FindSession(second));
        emit start->aboutToShow();
        QVERIFY(!ConnectionMenu(start, first));
        QVERIFY(ConnectionMenu(start, second));
    }

    void the_window_popup_shows_and_closes_other_windows()
    {
        TBarsFixture f;
        const TConnID conn = f.Connect();
        OpenSqlEditor(f, conn);
        OpenSqlEditor(f, conn);
        TfreModuleTaskbar *bar = f.Taskbar();
        QToolButton *behind = bar->WindowButtons().at(0);
        QToolButton *active = bar->WindowButtons().at(1);
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5),
                                active->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(active, &right);
        QVERIFY(bar->apmModule->isVisible());
        QVERIFY(!bar->acnShowModule->isEnabled());
        bar->apmModule->close();
        bar->PopupForButton(behind, QPoint(5, 5));
        QVERIFY(bar->acnShowModule->isEnabled());
        bar->apmModule->close();
        bar->acnShowModule->trigger();
        QCOMPARE(ModulePanelManager->ActivePanel(), TfreModuleTaskbar::ButtonWindow(behind));
        bar->PopupForButton(bar->WindowButtons().at(1), QPoint(5, 5));
        bar->apmModule->close();
        QPointer<TfreBasicModulePanel> closing =
            TfreModuleTaskbar::ButtonWindow(bar->WindowButtons().at(1));
        bar->acnCloseModule->trigger();
        QTRY_VERIFY(!closing);
        QCOMPARE(ModulePanelManager->PanelCount(), 1);
        QCOMPARE(bar->WindowButtons().size(), 1);
    }

    void connection_colours_paint_buttons_and_start_menu_entries_data()
    {
        QTest::addColumn<QColor>("session");
        QTest::newRow("dark red") << QColor(0x80, 0, 0);
        QTest::newRow("light yellow") << QColor(0xFF, 0xFF, 0x80);
        QTest::newRow("none") << QColor();
    }
    void connection_colours_paint_buttons_and_start_menu_entries()
    {
        QFETCH(QColor, session);
        TBarsFixture f;
        const TConnID conn = f.Connect(session);
        OpenSqlEditor(f, conn);
        f.Module("TModuleLocalOracleInfo")->OpenModule(NoConnection);
        // The window buttons: the session colour lightened by half at the top of a button.
        QToolButton *sqlButton = f.Taskbar()->WindowButtons().at(0);
        QToolButton *plain = f.Taskbar()->WindowButtons().at(1);
        const QImage buttonImage = sqlButton->grab().toImage();
        if (session.isValid()) {
            const QColor top = buttonImage.pixelColor(buttonImage.width() / 2, 1);
            const QColor expected = LightenColor(session, 50);
            QVERIFY2(std::abs(top.red() - expected.red()) < 12 &&
                         std::abs(top.green() - expected.green()) < 12 &&
                         std::abs(top.blue() - expected.blue()) < 12,
                     qPrintable(top.name() + QStringLiteral(" ") + expected.name()));
        }
        // A window without a connection keeps the bar's plain look.
        const QColor plainTop = plain->grab().toImage().pixelColor(plain->width() / 2, 1);
        if (session.isValid()) {
            QVERIFY(plainTop != buttonImage.pixelColor(buttonImage.width() / 2, 1));
        }
        // The start menu's entry of the connection: the strip from the menu colour at the left,
        // the session colour where the gradient begins.
        QMenu *start = f.Taskbar()->apmStart;
        emit start->aboutToShow();
        QAction *entry = Entry(start, f.Manager->ConnectionDescriptor(conn));
        start->adjustSize();
        const QImage menuImage = start->grab().toImage();
        const QRect r = start->actionGeometry(entry);
        QVERIFY(r.height() >= 24);
        const QColor menuColour = start->palette().color(QPalette::Window);
        QCOMPARE(menuImage.pixelColor(r.left(), r.bottom() - 1), menuColour);
        QCOMPARE(menuImage.pixelColor(r.left() + 22, r.bottom() - 1),
                 session.isValid() ? session : menuColour);
    }
};

BRENVO_TEST(tst_ModuleTaskbar)
#include "tst_ModuleTaskbar.moc"
