#include "TestRegistry.h"

#include "DialogScript.h"

#include "core/LRUManager.h"
#include "editors/EditorFrame.h"
#include "editors/FileEditorPanel.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace
{

QString WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Moves the file's modification time by Msecs from what it is.
void ShiftFileTime(const QString &path, qint64 Msecs)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QDateTime was = QFileInfo(path).lastModified();
    QVERIFY(f.setFileTime(was.addMSecs(Msecs), QFileDevice::FileModificationTime));
}

QAction *Action(QWidget &w, const char *name)
{
    auto *a = w.findChild<QAction *>(QString::fromLatin1(name));
    if (!a) {
        qFatal("no action %s", name);
    }
    return a;
}

} // namespace

class tst_FileEditorPanel : public QObject
{
    Q_OBJECT
private slots:
    void open_save_and_reopen_through_the_actions();
    void a_file_open_already_is_shown_not_opened_again();
    void closing_the_only_changed_tab_data();
    void closing_the_only_changed_tab();
    void cancelled_save_as_keeps_the_tab_and_stops_save_all();
    void closing_a_window_with_several_files_asks_first();
    void outside_change_asks_once_data();
    void outside_change_asks_once();
    void go_to_line_and_bad_numbers();
};

void tst_FileEditorPanel::open_save_and_reopen_through_the_actions()
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir.filePath("a.sql"), "select 1 from dual\n");
    const QString saved = dir.filePath("new.sql");
    TfrePanelStandardFileEditor panel(nullptr, nullptr);
    panel.show();
    {
        TDialogScript script;
        script.ChooseFile(a);
        Action(panel, "acOpenFile")->trigger();
        QCOMPARE(script.Pending(), 0);
    }
    QCOMPARE(panel.FileCount(), 1);
    QCOMPARE(panel.GetCurrentFile()->FileName(), a);
    QCOMPARE(panel.GetCurrentFile()->Editor()->text(), QStringLiteral("select 1 from dual\n"));
    QCOMPARE(panel.LRUManager()->LRUItems().value(0), a);

    // A new text is saved through Save As and goes to the top of the recent files.
    Action(panel, "acNewFile")->trigger();
    QCOMPARE(panel.FileCount(), 2);
    panel.GetCurrentFile()->Editor()->setText("select 2 from dual");
    QVERIFY(Action(panel, "acSaveAllFiles")->isEnabled());
    {
        TDialogScript script;
        script.ChooseFile(saved);
        Action(panel, "acSaveFile")->trigger();
        QCOMPARE(script.Pending(), 0);
    }
    QCOMPARE(ReadFile(saved), QByteArray("select 2 from dual"));
    QCOMPARE(panel.GetCurrentFile()->FileName(), saved);
    QVERIFY(!panel.GetCurrentFile()->Editor()->isModified());
    QVERIFY(!Action(panel, "acSaveAllFiles")->isEnabled());
    QCOMPARE(panel.LRUManager()->LRUItems().mid(0, 2), (QStringList{saved, a}));
    auto *tabs = panel.findChild<QTabWidget *>("pclMain");
    QCOMPARE(tabs->tabText(1), QStringLiteral("new.sql"));

    // An edit and Save write to the same file without asking.
    panel.GetCurrentFile()->Editor()->append("\nwhere 1 = 1");
    {
        TDialogScript script;
        Action(panel, "acSaveFile")->trigger();
        QVERIFY(script.Seen().isEmpty());
    }
    QCOMPARE(ReadFile(saved), QByteArray("select 2 from dual\nwhere 1 = 1"));

    // Close it and open it again from the recent files.
    Action(panel, "acCloseCurrentFile")->trigger();
    QCOMPARE(panel.FileCount(), 1);
    QMenu reopen;
    panel.BuildReopenMenu(&reopen);
    QAction *entry = nullptr;
    for (QAction *item : reopen.actions()) {
        if (item->text().contains("new.sql")) {
            entry = item;
        }
    }
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(panel.FileCount(), 2);
    QCOMPARE(panel.GetCurrentFile()->FileName(), saved);
    QCOMPARE(panel.GetCurrentFile()->Editor()->text(),
             QStringLiteral("select 2 from dual\nwhere 1 = 1"));
}

void tst_FileEditorPanel::a_file_open_already_is_shown_not_opened_again()
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir.filePath("a.sql"), "a");
    const QString b = WriteFile(dir.filePath("b.sql"), "b");
    TfrePanelStandardFileEditor panel(nullptr, nullptr);
    panel.OpenThisFile(a);
    panel.OpenThisFile(b);
    QCOMPARE(panel.FileCount(), 2);
    TDialogScript script;
    script.Answer(QMessageBox::Ok);
    // Letter case does not make another file.
    QVERIFY(!panel.AllowOpenFile(QString(a).replace("a.sql", "A.SQL")));
    QCOMPARE(panel.FileCount(), 2);
    QCOMPARE(panel.GetCurrentFile()->FileName(), a);
    QVERIFY(script.Seen().value(0).startsWith("File already open: "));
    // A dropped file opens again, wherever it is open.
    panel.OpenFile(a, false);
    QCOMPARE(panel.FileCount(), 3);
}

void tst_FileEditorPanel::closing_the_only_changed_tab_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("tabEmptied");
    QTest::addColumn<bool>("fileWritten");
    QTest::newRow("No empties the tab") << int(QMessageBox::No) << true << false;
    QTest::newRow("Yes saves, then empties") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("Cancel keeps everything") << int(QMessageBox::Cancel) << false << false;
}

void tst_FileEditorPanel::closing_the_only_changed_tab()
{
    QFETCH(int, answer);
    QFETCH(bool, tabEmptied);
    QFETCH(bool, fileWritten);
    QTemporaryDir dir;
    const QString a = WriteFile(dir.filePath("a.sql"), "old");
    TfrePanelStandardFileEditor panel(nullptr, nullptr);
    panel.OpenThisFile(a);
    panel.GetCurrentFile()->Editor()->setText("new");
    TDialogScript script;
    script.Answer(QMessageBox::StandardButton(answer));
    QVERIFY(!panel.CanCloseFile(0)); // the last tab never closes
    QCOMPARE(panel.FileCount(), 1);
    QVERIFY(script.Seen().value(0).contains("The text in the file " + a + " has changed."));
    QCOMPARE(panel.GetCurrentFile()->FileName().isEmpty(), tabEmptied);
    QCOMPARE(panel.GetCurrentFile()->Editor()->text().isEmpty(), tabEmptied);
    QCOMPARE(ReadFile(a), fileWritten ? QByteArray("new") : QByteArray("old"));
}

void tst_FileEditorPanel::cancelled_save_as_keeps_the_tab_and_stops_save_all()
{
    QTemporaryDir dir;
    const QString b = WriteFile(dir.filePath("b.sql"), "b");
    TfrePanelStandardFileEditor panel(nullptr, nullptr);
    panel.GetCurrentFile()->Editor()->setText("untitled text");
    panel.OpenThisFile(b);
    panel.GetCurrentFile()->Editor()->setText("b changed");
    {
        TDialogScript script;
        script.Cancel();
        panel.SaveAllFiles();
        QCOMPARE(script.Seen().size(), 1); // only the Save As of the first tab
    }
    QCOMPARE(ReadFile(b), QByteArray("b")); // the run stopped before the second tab
    QVERIFY(panel.Files(0)->Editor()->isModified());

    // Closing the untitled tab: Yes, then Save As cancelled: the tab stays.
    TDialogScript script;
    script.Answer(QMessageBox::Yes).Cancel();
    QVERIFY(!panel.CloseFileIndex(0));
    QCOMPARE(panel.FileCount(), 2);
    QVERIFY(script.Seen().value(0).contains("'(untitled)'"));
}

void tst_FileEditorPanel::closing_a_window_with_several_files_asks_first()
{
    TfrePanelStandardFileEditor panel(nullptr, nullptr);
    panel.CreateNewFile();
    panel.CreateNewFile();
    QCOMPARE(panel.FileCount(), 3);
    {
        TDialogScript script;
        script.Answer(QMessageBox::No);
        QVERIFY(!panel.CloseQuery());
        QVERIFY(script.Seen().value(0).startsWith("Module "));
        QVERIFY(script.Seen().value(0).contains("has 3 open files."));
    }
    panel.Files(1)->Editor()->setText("changed");
    TDialogScript script;
    script.Answer(QMessageBox::Yes).Answer(QMessageBox::Cancel);
    QVERIFY(!panel.CloseQuery()); // the changed tab refused
    QCOMPARE(script.Seen().size(), 2);
}

void tst_FileEditorPanel::outside_change_asks_once_data()
{
    QTest::addColumn<qint64>("shift");
    QTest::addColumn<bool>("asked");
    QTest::newRow("two seconds later") << qint64(2000) << true;
    QTest::newRow("an hour earlier") << qint64(-3600000) << true;
    QTest::newRow("within half a second") << qint64(400) << false;
}

void tst_FileEditorPanel::outside_change_asks_once()
{
    QFETCH(qint64, shift);
    QFETCH(bool, asked);
    QTemporaryDir dir;
    const QString a = WriteFile(dir.filePath("a.sql"), "first");
    TfrePanelStandardFileEditor panel(nullptr, nullptr);
    panel.OpenThisFile(a);
    ShiftFileTime(a, shift);
    {
        TDialogScript script;
        script.Answer(QMessageBox::No);
        panel.CheckFileAge();
        QCOMPARE(script.Seen().size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(script.Seen().value(0).contains(" has changed. Reload?"));
        }
    }
    {
        // The same change is not reported again.
        TDialogScript script;
        panel.CheckFileAge();
        QVERIFY(script.Seen().isEmpty());
    }
    if (!asked) {
        return;
    }
    // Another change with unsaved edits: the question warns, Yes reloads and drops the edits.
    WriteFile(a, "second");
    ShiftFileTime(a, 5000);
    panel.GetCurrentFile()->Editor()->setText("my edit");
    TDialogScript script;
    script.Answer(QMessageBox::Yes);
    panel.AfterActivate();
    QCOMPARE(script.Seen().size(), 1);
    QVERIFY(script.Seen().value(0).contains("WARNING: Document has been modified."));
    QCOMPARE(panel.GetCurrentFile()->Editor()->text(), QStringLiteral("second"));
    QVERIFY(!panel.GetCurrentFile()->Editor()->isModified());
}

void tst_FileEditorPanel::go_to_line_and_bad_numbers()
{
    TfrePanelStandardFileEditor panel(nullptr, nullptr);
    panel.GetCurrentFile()->Editor()->setText("1\n2\n3\n4\n");
    auto enter = [](const QString &text) {
        return [text](QDialog *d) {
            auto *input = qobject_cast<QInputDialog *>(d);
            input->setTextValue(text);
            input->accept();
        };
    };
    {
        TDialogScript script;
        script.Then(enter("3"));
        Action(panel, "acGotoLine")->trigger();
    }
    QCOMPARE(panel.GetCurrentFile()->GetCurrentLineNr(), 3);
    TDialogScript script;
    script.Then(enter("three"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Action(panel, "acGotoLine")->trigger());
    QCOMPARE(panel.GetCurrentFile()->GetCurrentLineNr(), 3);
}

BRENVO_TEST(tst_FileEditorPanel)
#include "tst_FileEditorPanel.moc"
