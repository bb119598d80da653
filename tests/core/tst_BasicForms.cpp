#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/BasicForms.h"
#include "core/FrameConfig.h"
#include "core/TabStyling.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// A frame that counts the broadcasts it receives.
class TfreCounting : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreCounting(QWidget *owner) : TfreBasic(owner) {}
    void NotifySettingsChanged() override
    {
        ++Notified;
        TfreBasic::NotifySettingsChanged();
    }
    int Notified = 0;
};

class TfrmPlaced : public TfrmBasic
{
    Q_OBJECT
public:
    TfrmPlaced()
    {
        setObjectName(QStringLiteral("frmPlaced"));
        FormCreate();
    }
};

} // namespace

class tst_BasicForms : public QObject
{
    Q_OBJECT
private slots:
    void init() { InterfaceConfig()->TabStyle = tseDefault; }
    void cleanup() { InterfaceConfig()->TabStyle = tseDefault; }

    void broadcast_reaches_nested_frames_and_untagged_page_controls()
    {
        TfrmBasic form;
        auto *layout = new QVBoxLayout(&form);
        auto *outer = new TfreCounting(&form);
        auto *holder = new QWidget(outer); // frames nest through plain widgets too
        auto *middle = new TfreCounting(holder);
        auto *inner = new TfreCounting(middle);
        layout->addWidget(outer);
        auto *pages = new QTabWidget(inner);
        pages->addTab(new QWidget, QStringLiteral("one"));
        auto *special = new QTabWidget(&form);
        special->addTab(new QWidget, QStringLiteral("two"));
        SetComponentTag(special, 5);
        StylePageControl(special, tseButton, 5);

        InterfaceConfig()->TabStyle = tsePyramid;
        form.NotifySettingsChanged();
        QCOMPARE(outer->Notified, 1);
        QCOMPARE(middle->Notified, 1);
        QCOMPARE(inner->Notified, 1);
        QCOMPARE(pages->property("brenvoTabStyle").toInt(), int(tsePyramid));
        QCOMPARE(special->property("brenvoTabStyle").toInt(), int(tseButton));
    }

    void showing_a_form_runs_the_broadcast()
    {
        TfrmBasic form;
        auto *frame = new TfreCounting(&form);
        form.show();
        QCOMPARE(frame->Notified, 1);
        form.hide();
        form.show();
        QCOMPARE(frame->Notified, 2);
    }

    void action_lists_follow_suspend_and_resume()
    {
        TfreBasic frame;
        auto *normal = new TActionList(&frame);
        auto *action = new QAction(&frame);
        action->setShortcut(QKeySequence(Qt::Key_F9));
        normal->AddAction(action);
        auto *kept = new TActionList(&frame);
        kept->SetState(TActionList::asSuspendedEnabled);
        auto *child = new TfreBasic(&frame);
        auto *childList = new TActionList(child);

        frame.SuspendActionLists();
        frame.SuspendActionLists();
        QCOMPARE(normal->State(), TActionList::asSuspended);
        QCOMPARE(childList->State(), TActionList::asSuspended);
        QVERIFY(action->shortcut().isEmpty()); // a hidden window takes no keys
        frame.ResumeActionLists();
        QCOMPARE(normal->State(), TActionList::asNormal);
        QCOMPARE(childList->State(), TActionList::asNormal);
        QCOMPARE(kept->State(), TActionList::asSuspendedEnabled);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F9));
    }

    void a_form_opens_where_it_was_closed()
    {
        TTempSettings settings;
        TConfigManager store;
        ConfigManager = &store;
        QPoint closedAt;
        {
            TfrmPlaced form;
            form.show();
            form.setGeometry(30, 40, 320, 200);
            closedAt = form.pos();
            form.close();
        }
        TfrmPlaced again;
        again.show();
        ConfigManager = nullptr;
        QCOMPARE(again.pos(), closedAt);
        QCOMPARE(again.size(), QSize(320, 200));
    }

    void ok_cancel_dialog_has_its_buttons()
    {
        TfrmBasicOkCancelDialog dialog;
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btnOk"));
        auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"));
        QVERIFY(ok && cancel);
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.pnlBottom->height(), 34);
        dialog.show();
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void a_dialog_is_as_wide_as_its_title_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("designWidth");
        QTest::addColumn<bool>("fixedWidth");
        QTest::newRow("long title, small content")
            << "Move indexes to another tablespace" << 0 << false;
        QTest::newRow("long title, fixed width") << "Create a new synonym" << 250 << true;
        QTest::newRow("short title keeps a wider design") << "Credits" << 700 << false;
    }
    void a_dialog_is_as_wide_as_its_title()
    {
        QFETCH(QString, title);
        QFETCH(int, designWidth);
        QFETCH(bool, fixedWidth);
        TfrmBasicOkCancelDialog dialog;
        dialog.setWindowTitle(title);
        if (fixedWidth) {
            dialog.setFixedWidth(designWidth);
        } else if (designWidth > 0) {
            dialog.resize(designWidth, 200);
        }
        dialog.show();
        const int needed = TitleBarWidth(title);
        // The title bar holds the title in bold with the application's name after it.
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY(needed >
                QFontMetrics(bold).horizontalAdvance(title + QStringLiteral(" \u2014 ") +
                                                     QGuiApplication::applicationDisplayName()));
        QCOMPARE(dialog.width(), qMax(needed, designWidth));
        // A title set while the dialog shows widens it too.
        const QString longer = title + QStringLiteral(" and a good deal more of it");
        dialog.setWindowTitle(longer);
        QCOMPARE(dialog.width(), qMax(TitleBarWidth(longer), designWidth));
    }

    void a_standalone_window_is_not_kept_above_its_owner()
    {
        QWidget owner;
        auto *standalone = new TfrmBasicStandalone(&owner);
        QCOMPARE(standalone->parentWidget(), nullptr);
        QVERIFY(standalone->isWindow());
        QVERIFY(!(standalone->windowFlags() & Qt::WindowStaysOnTopHint));
        owner.show();
        standalone->show();
        owner.hide();
        QVERIFY(standalone->isVisible());
        QPointer<TfrmBasicStandalone> guard(standalone);
        delete standalone;
    }
};

BRENVO_TEST(tst_BasicForms)
#include "tst_BasicForms.moc"
