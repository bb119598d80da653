#include "TestRegistry.h"

#include "core/DialogManager.h"
#include "diagram/DiagramPrintDialog.h"

#include <QComboBox>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

// Chooses the PDF file and gives it a page of 4960 x 7016 pixels: 620 x 877 points at 576 dots
// per inch.
void UsePdfPage(TfrmPrintDiagram &Dialog)
{
    auto *printers = Dialog.findChild<QComboBox *>("cbbPrinter");
    printers->setCurrentIndex(printers->findText(TfrmPrintDiagram::PdfPrinterText()));
    QPrinter *printer = Dialog.Printer();
    printer->setResolution(576);
    printer->setPageSize(QPageSize(QSize(620, 877), QString(), QPageSize::ExactMatch));
    Dialog.LayoutPreview();
    QCOMPARE(QSize(printer->width(), printer->height()), QSize(4960, 7016));
}

} // namespace

class tst_DiagramPrintDialog : public QObject
{
    Q_OBJECT

private slots:
    void print_layout_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("printable");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<QSize>("target");
        QTest::newRow("wide picture fills the width")
            << QSize(4960, 7016) << QSize(600, 300) << QSize(4464, 6315) << QPoint(248, 350)
            << QSize(4464, 2232);
        QTest::newRow("tall picture fills the height")
            << QSize(4960, 7016) << QSize(100, 400) << QSize(4464, 6315) << QPoint(248, 350)
            << QSize(1578, 6315);
        QTest::newRow("picture without height") << QSize(4960, 7016) << QSize(600, 0)
                                                << QSize(4464, 6315) << QPoint(248, 350) << QSize();
    }
    void print_layout()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, picture);
        QFETCH(QSize, printable);
        QFETCH(QPoint, origin);
        QFETCH(QSize, target);
        const TDiagramPrintLayout layout = DiagramPrintLayout(page, 5, 5, 5, 5, picture);
        QCOMPARE(layout.Printable, printable);
        QCOMPARE(layout.Origin, origin);
        QCOMPARE(layout.Target, target);
    }

    void preview_follows_page_orientation_and_margins()
    {
        TfrmPrintDiagram dialog;
        QImage image(600, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        dialog.SetMetaFile(TDiagramPicture::FromImage(image), "d.bdx");
        UsePdfPage(dialog);
        QCOMPARE(dialog.windowTitle(), QString("Print model image"));
        for (const char *name : {"speTop", "speLeft", "speBottom", "speRight"}) {
            auto *margin = dialog.findChild<QSpinBox *>(name);
            QCOMPARE(margin->value(), 5);
            QCOMPARE(margin->maximum(), 50);
        }
        TDiagramPrintPreview *preview = dialog.pbxPreview;
        // 257 high, 181 wide around (204, 146); the margins take 9 and 12 of it.
        QCOMPARE(preview->PageRect, QRect(114, 18, 181, 257));
        QCOMPARE(preview->ShadowRect, QRect(122, 26, 181, 257));
        QCOMPARE(preview->ImageRect, QRect(124, 31, 161, 230));
        QCOMPARE(preview->Image.size(), QSize(161, 80));

        dialog.findChild<QRadioButton *>("rbnLandscape")->click();
        QCOMPARE(dialog.Printer()->pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(preview->PageRect, QRect(23, 18, 363, 257));
        dialog.findChild<QSpinBox *>("speLeft")->setValue(0);
        QCOMPARE(preview->ImageRect, QRect(24, 31, 343, 230));
        dialog.findChild<QRadioButton *>("rbnPortrait")->click();
        QCOMPARE(preview->PageRect, QRect(114, 18, 181, 257));

        // What a user sees: the shadow, the white page and the picture in its corner.
        const QImage shown = preview->grab().toImage();
        QCOMPARE(shown.pixelColor(300, 270), QColor(Qt::gray));
        QCOMPARE(shown.pixelColor(280, 250), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(120, 35), QColor(Qt::red));
    }

    void small_picture_is_previewed_as_it_is()
    {
        TfrmPrintDiagram dialog;
        dialog.SetMetaFile(TDiagramPicture::FromImage(QImage(50, 20, QImage::Format_RGB32)), "");
        UsePdfPage(dialog);
        QCOMPARE(dialog.pbxPreview->Image.size(), QSize(50, 20));
    }

    void printing_to_a_pdf_file_fills_the_printable_width()
    {
        QTemporaryDir dir;
        TfrmPrintDiagram dialog;
        QTransform transform;
        int paints = 0;
        TDiagramPicture picture{QSize(600, 300), [&](QPainter &Painter) {
                                    ++paints;
                                    transform = Painter.transform();
                                    Painter.fillRect(0, 0, 600, 300, Qt::blue);
                                }};
        dialog.SetMetaFile(picture, "model.bdx");
        UsePdfPage(dialog);
        dialog.PdfFileName = dir.filePath("out.pdf");
        paints = 0;
        dialog.findChild<QPushButton *>("btnPrint")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(paints, 1);
        QCOMPARE(transform.map(QPointF(0, 0)), QPointF(248, 350));
        QCOMPARE(transform.map(QPointF(600, 300)), QPointF(248 + 4464, 350 + 2232));
        QCOMPARE(dialog.Printer()->docName(), QString("model.bdx"));
        QFile pdf(dir.filePath("out.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
    }

    void configure_opens_the_page_setup()
    {
        TfrmPrintDiagram dialog;
        UsePdfPage(dialog);
        QString shown;
        TDialogManager::SetModalHook([&shown](QDialog *Setup) {
            shown = Setup->metaObject()->className();
            QTimer::singleShot(0, Setup, [Setup] { Setup->reject(); });
        });
        dialog.findChild<QPushButton *>("btnConfigure")->click();
        TDialogManager::SetModalHook({});
        QCOMPARE(shown, QString("QPageSetupDialog"));
        QCOMPARE(dialog.pbxPreview->PageRect, QRect(114, 18, 181, 257));
    }

    void cancel_prints_nothing()
    {
        QTemporaryDir dir;
        TfrmPrintDiagram dialog;
        dialog.SetMetaFile(TDiagramPicture::FromImage(QImage(60, 30, QImage::Format_RGB32)), "");
        UsePdfPage(dialog);
        dialog.PdfFileName = dir.filePath("out.pdf");
        dialog.findChild<QPushButton *>("btnCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(dir.filePath("out.pdf")));
    }
};

BRENVO_TEST(tst_DiagramPrintDialog)
#include "tst_DiagramPrintDialog.moc"
