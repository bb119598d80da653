#include "TestRegistry.h"

#include "core/Seams.h"
#include "editors/EditorFrame.h"
#include "editors/TabbedEditorPanel.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace
{

class TTestCompletionCache : public TCompletionCacheSeam
{
public:
    void DropConnection(TConnID connID) override { Dropped.append(connID); }
    static inline QList<TConnID> Dropped;
};

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

} // namespace

class tst_TabbedEditorPanel : public QObject
{
    Q_OBJECT
private slots:
    void frames_are_named_in_order_and_reused_when_untouched();
    void the_window_always_keeps_one_tab();
    void close_button_needs_shift_and_a_pause();
    void cycling_wraps_around();
    void connection_change_reaches_every_tab();
};

void tst_TabbedEditorPanel::frames_are_named_in_order_and_reused_when_untouched()
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir, "a.sql", "select 1 from dual\n");
    const QString b = WriteFile(dir, "b.sql", "select 2 from dual\n");
    TfrePanelStandardEditor panel(nullptr, nullptr);
    auto *tabs = panel.findChild<QTabWidget *>("pclMain");
    QVERIFY(tabs);
    QCOMPARE(panel.FileCount(), 1);
    QCOMPARE(panel.Files(0)->objectName(), QStringLiteral("BrenvoEditor0"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("(untitled)"));

    TfreStandardEdit *first = panel.OpenThisFile(a);
    QCOMPARE(panel.FileCount(), 1); // the untouched empty tab took the file
    QCOMPARE(first, panel.Files(0));
    QCOMPARE(tabs->tabText(0), QStringLiteral("a.sql"));
    TfreStandardEdit *second = panel.OpenThisFile(b);
    QCOMPARE(panel.FileCount(), 2);
    QCOMPARE(second->objectName(), QStringLiteral("BrenvoEditor1"));
    QCOMPARE(panel.GetCurrentFile(), second);
    QCOMPARE(panel.CurFile(), 1);
    QCOMPARE(panel.IndexOfFile(first), 0);

    TfreStandardEdit *source = panel.OpenThisSource(QStringLiteral("create package p is end;"), QStringLiteral("emp_pkg"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("EMP_PKG.sql"));
    QCOMPARE(source->Editor()->text(), QStringLiteral("create package p is end;"));
}

void tst_TabbedEditorPanel::the_window_always_keeps_one_tab()
{
    TfrePanelStandardEditor panel(nullptr, nullptr);
    TfreStandardEdit *only = panel.Files(0);
    only->Editor()->setText("changed");
    panel.CloseThisFile(only);
    QCOMPARE(panel.FileCount(), 1);
    QCOMPARE(panel.Files(0)->objectName(), QStringLiteral("BrenvoEditor1"));
    QCOMPARE(panel.Files(0)->GetEditorTitle(), QStringLiteral("(untitled)"));

    panel.CreateNewFile();
    panel.CreateNewFile();
    QCOMPARE(panel.FileCount(), 3);
    // An unchanged tab closes without asking; a changed one asks CanCloseFile, which refuses here.
    panel.Files(1)->Editor()->setText("x");
    QVERIFY(!panel.CloseFileIndex(1));
    QVERIFY(panel.CloseFileIndex(2));
    QCOMPARE(panel.FileCount(), 2);
    QCOMPARE(panel.CurFile(), 1); // the last tab closed: the new last one is active
    QVERIFY(!panel.CloseFileIndex(5));
}

void tst_TabbedEditorPanel::close_button_needs_shift_and_a_pause()
{
    TfrePanelStandardEditor panel(nullptr, nullptr);
    panel.CreateNewFile();
    QVERIFY(!panel.TabCanClose(0, true)); // the click that changed the tab cannot close it
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2 + 50);
    QVERIFY(!panel.TabCanClose(0, false)); // the window itself asks nothing and refuses
    QVERIFY(panel.TabCanClose(0, true));
}

void tst_TabbedEditorPanel::cycling_wraps_around()
{
    TfrePanelStandardEditor panel(nullptr, nullptr);
    panel.CreateNewFile();
    panel.CreateNewFile();
    auto *tabs = panel.findChild<QTabWidget *>("pclMain");
    QCOMPARE(tabs->currentIndex(), 2);
    panel.ActivateNextFile();
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(panel.CurFile(), 0);
    panel.ActivatePreviousFile();
    QCOMPARE(tabs->currentIndex(), 2);
    panel.ActivatePreviousFile();
    QCOMPARE(panel.GetCurrentFile(), panel.Files(1));
    QVERIFY(panel.Files(1)->isVisibleTo(&panel) || !panel.isVisible());
}

void tst_TabbedEditorPanel::connection_change_reaches_every_tab()
{
    TSeam<TCompletionCacheSeam>::SetFactory([] { return std::make_unique<TTestCompletionCache>(); });
    FreeCompletionCache();
    TTestCompletionCache::Dropped.clear();
    {
        TfrePanelStandardEditor panel(nullptr, nullptr);
        panel.CreateNewFile();
        panel.SetConnection(3);
        panel.SetConnection(4);
        QCOMPARE(panel.Files(0)->ConnID(), 4);
        QCOMPARE(panel.Files(1)->ConnID(), 4);
        QCOMPARE(TTestCompletionCache::Dropped, QList<TConnID>{3});
        // A new tab gets the window's connection.
        QCOMPARE(panel.CreateNewFile()->ConnID(), 4);
    }
    TSeam<TCompletionCacheSeam>::SetFactory({});
    FreeCompletionCache();
}

BRENVO_TEST(tst_TabbedEditorPanel)
#include "tst_TabbedEditorPanel.moc"
