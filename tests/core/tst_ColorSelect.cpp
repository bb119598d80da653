#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/ColorSelect.h"

#include <QColorDialog>
#include <QInputDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

class TColorTestDialogs : public TDialogManagerSeam
{
public:
    QStringList *Errors = nullptr;
    void ShowError(QWidget *, const QString &text) override { Errors->append(text); }
};

} // namespace

class tst_ColorSelect : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FErrors.clear();
        FDialogs = 0;
        FNotified = 0;
        TSeam<TDialogManagerSeam>::SetFactory([this] {
            auto d = std::make_unique<TColorTestDialogs>();
            d->Errors = &FErrors;
            return d;
        });
        FreeDialogManager();
        FFrame = std::make_unique<TfraColorSelect>();
        FFrame->SetOnClick([this](TfraColorSelect *) { ++FNotified; });
        FFrame->show();
    }
    void cleanup()
    {
        TfraColorSelect::SetDialogHook({});
        FFrame.reset();
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
    }

    void swatch_and_hint_follow_the_colour_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("hint");
        QTest::newRow("none") << int(clNone) << "None";
        QTest::newRow("named") << int(clRed) << "Red";
        QTest::newRow("system") << int(clBtnFace) << "BtnFace";
        QTest::newRow("unnamed") << int(0x00E3DFE0) << "$00E3DFE0";
    }

    void swatch_and_hint_follow_the_colour()
    {
        QFETCH(int, color);
        QFETCH(QString, hint);
        FFrame->SetSelectionColor(color);
        QCOMPARE(FFrame->SelectionColor(), color);
        QCOMPARE(FFrame->findChild<TColorSwatch *>(QStringLiteral("shpColor"))->Color(), color);
        QCOMPARE(FFrame->findChild<QWidget *>(QStringLiteral("pnlMain"))->toolTip(), hint);
        QCOMPARE(FNotified, 1);
    }

    void right_click_takes_a_colour_code()
    {
        FFrame->SetSelectionColor(0x00E3DFE0);
        QString offered;
        Answer([&offered](QDialog *d) {
            auto *input = qobject_cast<QInputDialog *>(d);
            offered = input->textValue();
            input->setTextValue(QStringLiteral("clRed"));
            input->accept();
        });
        QTest::mouseClick(Swatch(), Qt::RightButton);
        QCOMPARE(offered, QStringLiteral("$00E3DFE0"));
        QCOMPARE(FFrame->SelectionColor(), clRed);
        QCOMPARE(FNotified, 2);

        // A code that is no colour is reported and changes nothing.
        Answer([](QDialog *d) {
            auto *input = qobject_cast<QInputDialog *>(d);
            input->setTextValue(QStringLiteral("reddish"));
            input->accept();
        });
        QTest::mouseClick(Swatch(), Qt::RightButton);
        QCOMPARE(FFrame->SelectionColor(), clRed);
        QCOMPARE(FErrors.size(), 1);
        // Cancel changes nothing and tells nobody.
        Answer([](QDialog *d) { d->reject(); });
        QTest::mouseClick(Swatch(), Qt::RightButton);
        QCOMPARE(FFrame->SelectionColor(), clRed);
        QCOMPARE(FNotified, 2);
    }

    void left_click_opens_the_colour_dialog_without_modifiers()
    {
        Answer([](QDialog *d) {
            auto *dialog = qobject_cast<QColorDialog *>(d);
            dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
            dialog->accept();
        });
        QTest::mouseClick(Swatch(), Qt::LeftButton, Qt::ControlModifier);
        QTest::mouseClick(Swatch(), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(FDialogs, 0);
        QTest::mouseClick(Swatch(), Qt::LeftButton);
        QCOMPARE(FDialogs, 1);
        QCOMPARE(FFrame->SelectionColor(), TColor(0x563412));
    }

    void palette_window_picks_named_colours_and_no_fill()
    {
        Answer([](QDialog *d) {
            auto *palette = qobject_cast<TfrmSystemColors *>(d);
            QVERIFY(palette);
            QTest::mouseClick(palette->SwatchOf(clTeal), Qt::LeftButton);
        });
        QTest::mouseClick(FFrame->findChild<QToolButton *>(QStringLiteral("btnSystemColors")),
                          Qt::LeftButton);
        QCOMPARE(FFrame->SelectionColor(), clTeal);
        Answer([](QDialog *d) {
            auto *palette = qobject_cast<TfrmSystemColors *>(d);
            QCOMPARE(palette->SwatchOf(TColor(0x0080FF))->toolTip(), QStringLiteral("Orange"));
            QTest::mouseClick(palette->pnlNoFill, Qt::LeftButton);
        });
        QTest::mouseClick(FFrame->btnSystemColors, Qt::LeftButton);
        QCOMPARE(FFrame->SelectionColor(), clNone);
        Answer([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        QTest::mouseClick(FFrame->btnSystemColors, Qt::LeftButton);
        QCOMPARE(FFrame->SelectionColor(), clNone);
        QCOMPARE(FNotified, 2);
    }

    void palette_opens_above_a_frame_near_the_bottom()
    {
        QCOMPARE(TfraColorSelect::PalettePosition(QPoint(10, 100), 25, 274, 768), QPoint(10, 100));
        QCOMPARE(TfraColorSelect::PalettePosition(QPoint(10, 700), 25, 274, 768),
                 QPoint(10, 700 - 274 - 25 - 1));
    }

    void default_colour_and_hidden_frame()
    {
        FFrame->SetSelectionColor(clRed);
        FFrame->RestoreDefault();
        QCOMPARE(FFrame->SelectionColor(), clBlack);
        FFrame->SetColor(clBlue, true);
        FFrame->SetSelectionColor(clRed);
        FFrame->RestoreDefault();
        QCOMPARE(FFrame->SelectionColor(), clBlue);
        FFrame->hide();
        const int before = FNotified;
        FFrame->SetSelectionColor(clLime);
        QCOMPARE(FNotified, before);
    }

private:
    QWidget *Swatch() const { return FFrame->findChild<QWidget *>(QStringLiteral("shpColor")); }
    void Answer(std::function<void(QDialog *)> answer)
    {
        TfraColorSelect::SetDialogHook([this, answer](QDialog *d) {
            ++FDialogs;
            QTimer::singleShot(0, d, [d, answer] { answer(d); });
        });
    }

    std::unique_ptr<TfraColorSelect> FFrame;
    QStringList FErrors;
    int FDialogs = 0;
    int FNotified = 0;
};

BRENVO_TEST(tst_ColorSelect)
#include "tst_ColorSelect.moc"
