#include "TestRegistry.h"

#include "WindowActionsFixture.h"

#include <QWidgetAction>

// The toolbars of the module windows as a user first meets them: every button shows its image
// alone, and at the main window's first size no button is left behind the toolbar's extension.
class tst_WindowToolbars : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { REQUIRE_EMBEDDED_DRIVER(); }

    void toolbars_show_icons_and_fit_the_first_window_size_data()
    {
        QTest::addColumn<QString>("Window");
        for (const char *window : {"SQL editor", "PL/SQL editor", "Schema browser",
                                   "PL/SQL debugger", "PL/SQL unit tester"}) {
            QTest::newRow(window) << QString::fromLatin1(window);
        }
    }
    void toolbars_show_icons_and_fit_the_first_window_size()
    {
        QFETCH(QString, Window);
        TBrowserActionsFixture f;
        if (Window == QLatin1String("PL/SQL editor")) {
            f.OpenPlsqlWindow();
        } else if (Window == QLatin1String("Schema browser")) {
            f.OpenBrowser(QStringLiteral("Tables"), 0);
        } else if (Window == QLatin1String("PL/SQL debugger")) {
            f.OpenDebuggerWindow();
        } else if (Window == QLatin1String("PL/SQL unit tester")) {
            f.OpenUnitTester(false);
        }
        // The size the main window first opens at on a small screen.
        f.Main->resize(1024, 700);
        QWidget *panel = ModulePanelManager->ActivePanel();
        QVERIFY(panel);
        QTest::qWait(50);
        int buttons = 0;
        QStringList faults;
        for (QToolBar *bar : panel->findChildren<QToolBar *>()) {
            if (!bar->isVisible()) {
                continue;
            }
            const QString where = bar->objectName();
            auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
            if (extension != nullptr && extension->isVisible()) {
                faults.append(where + QStringLiteral(" hides buttons"));
            }
            for (QAction *action : bar->actions()) {
                if (action->isSeparator() || !action->isVisible() ||
                    qobject_cast<QWidgetAction *>(action)) {
                    continue;
                }
                const QString what = where + u'/' + action->objectName();
                auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
                if (button == nullptr || !button->isVisible()) {
                    faults.append(what + QStringLiteral(" is hidden"));
                } else if (button->icon().isNull() ||
                           button->toolButtonStyle() != Qt::ToolButtonIconOnly) {
                    faults.append(what + QStringLiteral(" shows no icon alone"));
                }
                ++buttons;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QVERIFY(buttons > 0);
    }
};

BRENVO_TEST(tst_WindowToolbars)
#include "tst_WindowToolbars.moc"
