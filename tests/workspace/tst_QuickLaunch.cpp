#include "TestRegistry.h"

#include "WorkspaceBarsFixture.h"

#include "core/ImageManager.h"
#include "core/SystemUtils.h"
#include "platform/TypedSettings.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace
{

// A tool whose availability the test switches; it stands alone on a bar without a main window.
class TSwitchedModule : public TBrenvoModule
{
public:
    explicit TSwitchedModule(QString name) : FName(std::move(name)) {}
    void OpenModule(TConnID) override {}
    bool IsEnabled() const override { return Available; }
    QString GetModuleName() const override { return FName; }
    QString ClassName() const override { return QStringLiteral("TSwitchedModule"); }
    bool Available = false;

private:
    QString FName;
};

// The left edges of the shown buttons, by tool, in the bar's coordinates.
int ButtonLeft(TBarsFixture &f, const char *ModuleClass)
{
    return f.Button(ModuleClass)->mapTo(f.Main->QuickLaunch, QPoint(0, 0)).x();
}

int ButtonRight(TBarsFixture &f, const char *ModuleClass)
{
    return ButtonLeft(f, ModuleClass) + f.Button(ModuleClass)->width();
}

// Sends a drag of Files over the panel and drops them there; true when the panel took the drag.
bool DropFiles(QWidget *Panel, const QList<QUrl> &Files)
{
    QMimeData data;
    data.setUrls(Files);
    const QPointF at(20, 18);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Panel, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Panel, &drop);
    return drop.isAccepted();
}

} // namespace

class tst_QuickLaunch : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { FreeModuleManager(); }

    void buttons_follow_the_connection_and_read_in_category_order_data()
    {
        QTest::addColumn<int>("align");
        QTest::newRow("right") << int(qlaRight);
        QTest::newRow("left") << int(qlaLeft);
    }
    void buttons_follow_the_connection_and_read_in_category_order()
    {
        QFETCH(int, align);
        TBarsFixture f;
        InterfaceConfig()->QuickLaunchAlign = TQuickLaunchAlign(align);
        f.Main->NotifySettingsChanged();
        QVERIFY(f.QuickLaunch());
        // Without a connection only the tool that needs none shows.
        QTRY_VERIFY(f.ButtonShown("TModuleLocalOracleInfo"));
        QVERIFY(!f.ButtonShown("TModuleSQLEditor"));
        QVERIFY(!f.ButtonShown("TModulePLSQLEditor"));
        // A tool without its window is never offered.
        QVERIFY(!f.ButtonShown("TModuleSessionManager"));
        f.Connect();
        // The next idle update brings the connection's tools.
        QTRY_VERIFY_WITH_TIMEOUT(f.ButtonShown("TModuleSQLEditor"), 1000);
        QVERIFY(f.ButtonShown("TModulePLSQLEditor"));
        QVERIFY(!f.ButtonShown("TModuleSessionManager"));
        // Categories in order ("Code" before "Information"), tools by caption inside; a gap of
        // 25 pixels after the last tool of a category only.
        const int plsqlRight = ButtonRight(f, "TModulePLSQLEditor");
        const int sqlLeft = ButtonLeft(f, "TModuleSQLEditor");
        const int sqlRight = ButtonRight(f, "TModuleSQLEditor");
        const int localLeft = ButtonLeft(f, "TModuleLocalOracleInfo");
        QVERIFY(plsqlRight <= sqlLeft && sqlLeft - plsqlRight < 25);
        QVERIFY2(localLeft - sqlRight >= 25, qPrintable(QString::number(localLeft - sqlRight)));
        // The bar keeps to its side of the header.
        const int barWidth = f.Main->QuickLaunch->width();
        if (align == qlaRight) {
            QVERIFY(barWidth - ButtonRight(f, "TModuleLocalOracleInfo") < 10);
        } else {
            QVERIFY(ButtonLeft(f, "TModulePLSQLEditor") < 10);
        }
        // A click opens the tool for the current connection.
        f.Button("TModuleSQLEditor")->click();
        QVERIFY(ModulePanelManager->ActivePanel());
        QCOMPARE(ModulePanelManager->ActivePanel()->GetPanelModuleName(),
                 QStringLiteral("SQL editor"));
    }

    void the_popup_hides_and_shows_a_button_and_writes_the_hidden_keys()
    {
        TBarsFixture f;
        f.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(f.ButtonShown("TModuleSQLEditor"), 1000);
        QMenu *popup = f.QuickLaunch()->bpmQuickLaunch;
        emit popup->aboutToShow();
        auto *entry = popup->findChild<QAction *>(QStringLiteral("mniTModuleSQLEditor"));
        QVERIFY(entry && entry->isVisible() && entry->isChecked());
        QCOMPARE(entry->text(), QStringLiteral("SQL editor"));
        // A tool that cannot be opened now is missing from the popup.
        QVERIFY(
            !popup->findChild<QAction *>(QStringLiteral("mniTModuleSessionManager"))->isVisible());
        const auto stored = [] {
            TConfigStringList list;
            const QString key =
                ConfigManager->Interfac()->Path() + QStringLiteral("\\QuickLaunchModules");
            list.ReadConfiguration(ConfigManager->Store(), key);
            return QStringList(list);
        };
        entry->trigger();
        QVERIFY(!entry->isChecked());
        QVERIFY(!f.ButtonShown("TModuleSQLEditor"));
        QVERIFY(f.ButtonShown("TModulePLSQLEditor"));
        QCOMPARE(QStringList(*InterfaceConfig()->QuickLaunchModules), QStringList{"SQL editor"});
        QCOMPARE(stored(), QStringList{"SQL editor"});
        // The idle updates leave a hidden button hidden.
        QTest::qWait(250);
        QVERIFY(!f.ButtonShown("TModuleSQLEditor"));
        entry->trigger();
        QVERIFY(entry->isChecked());
        QVERIFY(f.ButtonShown("TModuleSQLEditor"));
        QVERIFY(InterfaceConfig()->QuickLaunchModules->isEmpty());
        QCOMPARE(stored(), QStringList());
    }

    void files_dropped_on_a_tool_open_in_it_in_order()
    {
        TBarsFixture f;
        f.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(f.ButtonShown("TModuleSQLEditor"), 1000);
        QTemporaryDir dir;
        QList<QUrl> files;
        for (const char *name : {"b_second.sql", "a_first.sql"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("select '") + name + "' from dual\n");
            files << QUrl::fromLocalFile(file.fileName());
        }
        QWidget *sqlPanel = f.Button("TModuleSQLEditor")->parentWidget();
        // A remote address is no file to open: it is left out, the local files still go.
        QVERIFY(DropFiles(sqlPanel, {files.at(0), QUrl(QStringLiteral("https://example.org/x.sql")),
                                     files.at(1)}));
        auto *editor = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
        QVERIFY(editor);
        QStringList opened;
        for (int i = 0; i < editor->FileCount(); ++i) {
            if (!editor->GetFiles(i)->FileName().isEmpty()) {
                opened << QFileInfo(editor->GetFiles(i)->FileName()).fileName();
            }
        }
        QCOMPARE(opened, QStringList({"b_second.sql", "a_first.sql"}));
        // A tool that takes no files refuses the drag.
        QVERIFY(!DropFiles(f.Button("TModuleLocalOracleInfo")->parentWidget(), files));
    }

    void idle_updates_come_at_most_every_tenth_of_a_second()
    {
        // A bar of its own, with one tool whose availability the test switches: nothing else
        // updates the tool's action in between.
        FreeModuleManager();
        auto owned = std::make_unique<TSwitchedModule>(QStringLiteral("Switched tool"));
        TSwitchedModule *module = owned.get();
        ModuleManager()->RegisterModule(std::move(owned));
        TfreQuickLaunch bar;
        bar.resize(300, 48);
        bar.show();
        bar.InitiateActions();
        auto *button = bar.findChild<QToolButton *>(QStringLiteral("btnTSwitchedModule"));
        QVERIFY(button);
        QVERIFY(!button->isVisibleTo(&bar));
        module->Available = true;
        QElapsedTimer clock;
        clock.start();
        bar.InitiateActions();
        QVERIFY(clock.elapsed() < 50);
        QVERIFY2(!button->isVisibleTo(&bar), "the second update within 50 ms ran");
        QTest::qWait(110);
        bar.InitiateActions();
        QVERIFY(button->isVisibleTo(&bar));
    }

    void button_colours_follow_the_main_screen_colour_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("captionColoredPanel");
        QTest::addColumn<bool>("darkIcons");
        QTest::newRow("white") << int(clWhite) << QColor(Qt::white) << true << true;
        QTest::newRow("silver") << int(clSilver) << QColor(Qt::white) << true << true;
        QTest::newRow("dark grey") << int(0x555555) << QColor(Qt::black) << false << false;
        QTest::newRow("luminance 127") << int(0x7F7F7F) << QColor(Qt::white) << false << true;
        QTest::newRow("luminance 126") << int(0x7E7E7E) << QColor(Qt::black) << false << false;
    }
    void button_colours_follow_the_main_screen_colour()
    {
        QFETCH(int, screen);
        QFETCH(QColor, fill);
        QFETCH(bool, captionColoredPanel);
        QFETCH(bool, darkIcons);
        TBarsFixture f;
        InterfaceConfig()->MainScreenColor = screen;
        f.Main->NotifySettingsChanged();
        QTRY_VERIFY(f.ButtonShown("TModuleLocalOracleInfo"));
        QToolButton *button = f.Button("TModuleLocalOracleInfo");
        const QImage image = button->grab().toImage();
        QCOMPARE(image.pixelColor(2, 2), fill);
        const QColor panel = button->parentWidget()->palette().color(QPalette::Window);
        QCOMPARE(panel, captionColoredPanel ? ConfigColor(InterfaceConfig()->MainCaptionColor)
                                            : ConfigColor(screen));
        const TImageList &icons =
            darkIcons ? ImageManager->pilMain32x32_black : ImageManager->pilMain32x32_white;
        QCOMPARE(button->icon().pixmap(32, 32).toImage(),
                 icons.Icon(TImageManager::imgLocalOracleInfo).pixmap(32, 32).toImage());
    }
};

BRENVO_TEST(tst_QuickLaunch)
#include "tst_QuickLaunch.moc"
