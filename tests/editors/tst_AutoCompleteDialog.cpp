#include "TestRegistry.h"

#include "DialogScript.h"

#include "editors/AutoCompleteDialog.h"
#include "editors/FileEditorFrame.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>

namespace
{

QList<TAutoCompleteTemplate> Templates()
{
    // The templates' own order groups them by theme; two share a comment.
    return {{QStringLiteral("sf"), QStringLiteral("select from"), QStringLiteral("select * from "), 14},
            {QStringLiteral("cnt"), QStringLiteral("count rows"), QStringLiteral("select count(*) from "), 21},
            {QStringLiteral("ins"), QStringLiteral("insert row"), QStringLiteral("insert into  values ()"), 12},
            {QStringLiteral("dc"), QStringLiteral("count rows"), QStringLiteral("select count(distinct ) from "), 22},
            {QStringLiteral("be"), QStringLiteral("block"), QStringLiteral("begin\n  null;\nend;"), 0}};
}

QStringList Lines(QListWidget *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

} // namespace

class tst_AutoCompleteDialog : public QObject
{
    Q_OBJECT
private slots:
    void grouped_and_sorted_order_with_preview();
    void selection_is_kept_across_the_switch();
    void same_comment_gives_the_first_template();
    void two_columns_above_220_pixels();
    void ok_inserts_the_value_in_the_editor();
};

void tst_AutoCompleteDialog::grouped_and_sorted_order_with_preview()
{
    const QList<TAutoCompleteTemplate> templates = Templates();
    TfrmAutoComplete dialog;
    dialog.SetCompletion(&templates);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Auto complete"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lbItems"));
    auto *grouped = dialog.findChild<QCheckBox *>(QStringLiteral("cbSorted"));
    auto *preview = dialog.findChild<TfreBasicSqlViewer *>(QStringLiteral("bsrSource"));
    QVERIFY(list && grouped && preview);
    QCOMPARE(grouped->text(), QStringLiteral("Group by theme"));
    QVERIFY(grouped->isChecked());
    QCOMPARE(Lines(list), (QStringList{"select from", "count rows", "insert row", "count rows", "block"}));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(preview->CodeEditor()->text(), QStringLiteral("select * from "));
    list->setCurrentRow(4);
    QCOMPARE(dialog.Text(), QStringLiteral("begin\n  null;\nend;"));
    QCOMPARE(preview->CodeEditor()->text(), QStringLiteral("begin\n  null;\nend;"));
    grouped->click();
    QCOMPARE(Lines(list), (QStringList{"block", "count rows", "count rows", "insert row", "select from"}));
    grouped->click();
    QCOMPARE(Lines(list), (QStringList{"select from", "count rows", "insert row", "count rows", "block"}));
}

void tst_AutoCompleteDialog::selection_is_kept_across_the_switch()
{
    const QList<TAutoCompleteTemplate> templates = Templates();
    TfrmAutoComplete dialog;
    dialog.SetCompletion(&templates);
    dialog.show();
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lbItems"));
    auto *grouped = dialog.findChild<QCheckBox *>(QStringLiteral("cbSorted"));
    list->setCurrentRow(2); // the third template
    grouped->click();
    QCOMPARE(list->currentItem()->text(), QStringLiteral("insert row"));
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(dialog.Text(), QStringLiteral("insert into  values ()"));
    QCOMPARE(dialog.SelectedTemplate(), 2);
    grouped->click();
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(dialog.Text(), QStringLiteral("insert into  values ()"));
}

void tst_AutoCompleteDialog::same_comment_gives_the_first_template()
{
    const QList<TAutoCompleteTemplate> templates = Templates();
    TfrmAutoComplete dialog;
    dialog.SetCompletion(&templates);
    dialog.show();
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lbItems"));
    // Grouped, each line is its own template.
    list->setCurrentRow(3);
    QCOMPARE(dialog.Text(), QStringLiteral("select count(distinct ) from "));
    dialog.findChild<QCheckBox *>(QStringLiteral("cbSorted"))->click();
    for (int row : {1, 2}) {
        list->setCurrentRow(row);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("count rows"));
        QCOMPARE(dialog.Text(), QStringLiteral("select count(*) from "));
    }
    list->setCurrentRow(-1);
    QCOMPARE(dialog.Text(), QString());
    TfrmAutoComplete empty;
    empty.show();
    QCOMPARE(empty.Text(), QString());
}

void tst_AutoCompleteDialog::two_columns_above_220_pixels()
{
    const QList<TAutoCompleteTemplate> templates = Templates();
    TfrmAutoComplete dialog;
    dialog.SetCompletion(&templates);
    dialog.resize(700, 400);
    dialog.show();
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("advSplitter1"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lbItems"));
    splitter->setSizes({300, 400});
    QCoreApplication::processEvents();
    dialog.advSplitter1Moved();
    QVERIFY(list->width() > 220);
    QCOMPARE(dialog.ListColumns(), 2);
    QVERIFY(list->isWrapping());
    splitter->setSizes({150, 550});
    QCoreApplication::processEvents();
    dialog.advSplitter1Moved();
    QVERIFY(list->width() <= 220);
    QCOMPARE(dialog.ListColumns(), 1);
    QVERIFY(!list->isWrapping());
}

void tst_AutoCompleteDialog::ok_inserts_the_value_in_the_editor()
{
    TfreStandardFileEdit frame(nullptr, QStringLiteral("sql.dci"));
    QsciScintilla *editor = frame.findChild<QsciScintilla *>(QStringLiteral("seEditor"));
    QVERIFY(editor);
    editor->setText(QStringLiteral("-- q\n"));
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QStringList comments;
    {
        TDialogScript script;
        script.Then([&comments](QDialog *d) {
            auto *list = d->findChild<QListWidget *>(QStringLiteral("lbItems"));
            comments = Lines(list);
            const int row = int(comments.indexOf(
                QRegularExpression(QStringLiteral("select from"), QRegularExpression::CaseInsensitiveOption)));
            if (row >= 0) {
                list->setCurrentRow(row);
            }
            d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        frame.AutoComplete();
    }
    QVERIFY(!comments.isEmpty());
    QVERIFY(comments.contains(QStringLiteral("select from"), Qt::CaseInsensitive));
    // The template's text in the keyword case, the caret where its mark was.
    QCOMPARE(editor->text(), QStringLiteral("-- q\nSELECT \n  FROM "));
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 1);
    QCOMPARE(index, 7);
    // Cancel inserts nothing.
    const QString before = editor->text();
    {
        TDialogScript script;
        script.Then([](QDialog *d) { d->reject(); });
        frame.AutoComplete();
    }
    QCOMPARE(editor->text(), before);
}

BRENVO_TEST(tst_AutoCompleteDialog)
#include "tst_AutoCompleteDialog.moc"
