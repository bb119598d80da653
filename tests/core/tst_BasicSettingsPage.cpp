#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/BasicSettingsPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace
{

QStringList *SettingsPageLog = nullptr;
QString SettingsPageStored;

class TfreTestSettingsPage : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreTestSettingsPage(QWidget *owner) : TfreBasicSettingsPage(owner)
    {
        setFixedSize(320, 180);
        edtValue = new QLineEdit(this);
        edtValue->setObjectName(QStringLiteral("edtValue"));
    }
    QString GetDescription() const override { return QStringLiteral("Test page"); }
    void LoadSettings() override
    {
        SettingsPageLog->append(QStringLiteral("load"));
        edtValue->setText(SettingsPageStored);
    }
    void SaveSettings() override
    {
        SettingsPageLog->append(QStringLiteral("save"));
        if (edtValue->text().isEmpty()) {
            throw ESettingsPageError(QStringLiteral("A value is needed"));
        }
        SettingsPageStored = edtValue->text();
    }
    QLineEdit *edtValue = nullptr;
};

class TfreFailingSettingsPage : public TfreTestSettingsPage
{
    Q_OBJECT
public:
    using TfreTestSettingsPage::TfreTestSettingsPage;
    void LoadSettings() override { throw ESettingsPageError(QStringLiteral("cannot load")); }
};

class TSettingsPageDialogs : public TDialogManagerSeam
{
public:
    void ShowError(QWidget *, const QString &text) override
    {
        SettingsPageLog->append(QStringLiteral("error ") + text);
    }
};

} // namespace

class tst_BasicSettingsPage : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FLog.clear();
        SettingsPageLog = &FLog;
        SettingsPageStored = QStringLiteral("first");
        TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TSettingsPageDialogs>(); });
        FreeDialogManager();
    }
    void cleanup()
    {
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
    }

    void single_page_dialog_hosts_loads_and_saves_the_page()
    {
        TfrmSinglePageSettings dialog(nullptr, &SettingsPageClassOf<TfreTestSettingsPage>);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Test page"));
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edtValue"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("first"));
        // Exactly the page plus the borders and the button panel.
        QCOMPARE(dialog.size(), QSize(320 + 2 * 8, 180 + 2 * 8 + dialog.pnlBottom->height()));
        QCOMPARE(dialog.Page()->parentWidget(), dialog.pnlContainer);
        QCOMPARE(dialog.Page()->pos(), QPoint(0, 0));

        // A refused value keeps the dialog open.
        dialog.show();
        edit->clear();
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(FLog, QStringList({QStringLiteral("load"), QStringLiteral("save"),
                                    QStringLiteral("error A value is needed")}));
        edit->setText(QStringLiteral("second"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(SettingsPageStored, QStringLiteral("second"));
    }

    void cancel_keeps_the_settings()
    {
        TfrmSinglePageSettings dialog(nullptr, &SettingsPageClassOf<TfreTestSettingsPage>);
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("x"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(SettingsPageStored, QStringLiteral("first"));
        QVERIFY(!FLog.contains(QStringLiteral("save")));
    }

    void a_page_that_cannot_load_reaches_the_caller()
    {
        QVERIFY_THROWS_EXCEPTION(
            ESettingsPageError,
            TfrmSinglePageSettings(nullptr, &SettingsPageClassOf<TfreFailingSettingsPage>));
    }

private:
    QStringList FLog;
};

BRENVO_TEST(tst_BasicSettingsPage)
#include "tst_BasicSettingsPage.moc"
