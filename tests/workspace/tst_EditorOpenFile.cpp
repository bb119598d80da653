#include "TestRegistry.h"

#include "../editors/WindowActionsFixture.h"

#include "editors/FileEditorPanel.h"

#include <QCompleter>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QWindow>

namespace
{

// A key pressed as the window system delivers it: to the window that has the keyboard (an open
// popup has it), never straight to a chosen widget.
void PressKey(const QKeySequence &Key)
{
    QWindow *window = QGuiApplication::focusWindow();
    QVERIFY(window);
    const QKeyCombination combination = Key[0];
    QTest::keyClick(window, combination.key(), combination.keyboardModifiers());
    QTest::qWait(20);
}

} // namespace

class tst_EditorOpenFile : public QObject
{
    Q_OBJECT

private slots:
    void init() { REQUIRE_EMBEDDED_DRIVER(); }

    void the_run_keys_work_right_after_file_open()
    {
        TActionsFixture f;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("keys_open.sql"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("select ename from wemp where empno = 2;\n");
        out.close();
        TfrePanelSQLEditor *editor = f.Editor;
        QVERIFY(editor);
        ModulePanelManager->ActivatePanel(editor);

        // The Open dialog: the name typed letter by letter, so that its completion list shows,
        // then Enter.
        bool typed = false;
        f.Answerer.Custom = [&](QDialog *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            if (!dialog) {
                return false;
            }
            dialog->setDirectory(dir.path());
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                return false;
            }
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("keys"));
            // The folder is read in the background; the list shows once it is.
            QCompleter *completer = name->completer();
            (void)QTest::qWaitFor(
                [completer] { return completer && completer->popup()->isVisible(); }, 2000);
            QTest::keyClicks(name, QStringLiteral("_open.sql"));
            QTest::keyClick(name, Qt::Key_Return);
            typed = true;
            return true;
        };
        editor->acOpenFile->trigger();
        QVERIFY(typed);
        QTRY_COMPARE(editor->GetCurrentFile()->FileName(), file);
        // Whatever the folder reading still brings comes now.
        QTest::qWait(300);
        for (QCompleter *c : editor->odgMain->findChildren<QCompleter *>()) {
            QVERIFY2(!c->popup()->isVisible(), "the completion list stayed on screen");
        }
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        f.Answerer.Custom = nullptr;

        // Each key of the Run menu, as pressed right away.
        f.Statements.clear();
        PressKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
        QTRY_VERIFY2(f.Statements.join(u'|').contains("where empno = 2"),
                     qPrintable(f.Statements.join(u'|')));
        // F5 runs the query of the rows shown again as soon as the run has shown them.
        QAbstractItemModel *rows = editor->CurrentSQLEdit()->bgData->Model();
        QTRY_COMPARE(rows->index(0, 0).data().toString(), QStringLiteral("SCOTT"));
        QTRY_VERIFY(editor->acRefresh->isEnabled());
        f.Manager->ExecQuery(f.ConnID, nullptr,
                             QStringLiteral("update wemp set ename = 'SMITH' where empno = 2"));
        f.Manager->CommitTransaction(f.ConnID);
        PressKey(QKeySequence(Qt::Key_F5));
        QTRY_COMPARE(rows->index(0, 0).data().toString(), QStringLiteral("SMITH"));
        f.Statements.clear();
        PressKey(QKeySequence(Qt::Key_F9));
        QTRY_VERIFY2(f.Statements.join(u'|').contains("where empno = 2"),
                     qPrintable(f.Statements.join(u'|')));
        const int starts = f.ClientStarts;
        PressKey(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F9));
        QTRY_COMPARE(f.ClientStarts, starts + 1);
        QStringList errors;
        for (const TSeenDialog &d : f.Answerer.Seen) {
            if (d.Error) {
                errors << SeenDialogText(d);
            }
        }
        QCOMPARE(errors, QStringList());
    }
};

BRENVO_TEST(tst_EditorOpenFile)
#include "tst_EditorOpenFile.moc"
