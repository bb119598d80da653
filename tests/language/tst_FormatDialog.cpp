#include "TestRegistry.h"

#include "language/BasicCodeEditor.h"
#include "language/FormatDialog.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_FormatDialog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FFrame = std::make_unique<TfreBasicCodeEditor>();
        FEditor = FFrame->CodeEditor();
    }
    void cleanup() { FFrame.reset(); }

    void format_text_wraps_selected_lines_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("postfix");
        QTest::addColumn<bool>("preserve");
        QTest::addColumn<QString>("result");
        QTest::newRow("nothing to add") << "" << "" << false << "a\n    b\n\nc";
        QTest::newRow("plain") << "'" << "'," << false << "'a',\n'    b',\n'',\nc";
        QTest::newRow("indentation kept") << "-- " << "" << true << "-- a\n    -- b\n-- \nc";
    }

    void format_text_wraps_selected_lines()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, postfix);
        QFETCH(bool, preserve);
        QFETCH(QString, result);
        FEditor->setText(QStringLiteral("a\n    b\n\nc"));
        FEditor->setSelection(0, 0, 3, 0);
        AddPrePostfixToSelectedText(FEditor, prefix, postfix, preserve);
        QCOMPARE(FEditor->text(), result);
        FEditor->undo();
        QCOMPARE(FEditor->text(), QStringLiteral("a\n    b\n\nc"));
    }

    void format_dialog_remembers_cancelled_values()
    {
        {
            TfrmFormatDialog dialog;
            dialog.findChild<QLineEdit *>(QStringLiteral("edtPrefix"))->setText(QStringLiteral("<"));
            dialog.findChild<QLineEdit *>(QStringLiteral("edtPostfix"))->setText(QStringLiteral(">"));
            dialog.findChild<QCheckBox *>(QStringLiteral("cbPreserve"))->setChecked(true);
            dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        TfrmFormatDialog again;
        QCOMPARE(again.edtPrefix->text(), QStringLiteral("<"));
        QCOMPARE(again.edtPostfix->text(), QStringLiteral(">"));
        QVERIFY(again.cbPreserve->isChecked());
        QCOMPARE(again.windowTitle(), QStringLiteral("Format text"));
    }

private:
    std::unique_ptr<TfreBasicCodeEditor> FFrame;
    QsciScintilla *FEditor = nullptr;
};

BRENVO_TEST(tst_FormatDialog)
#include "tst_FormatDialog.moc"
