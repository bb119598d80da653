#include "TestRegistry.h"

#include "language/FormatDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_FormatDialog : public QObject
{
    Q_OBJECT
private slots:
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
};

BRENVO_TEST(tst_FormatDialog)
#include "tst_FormatDialog.moc"
