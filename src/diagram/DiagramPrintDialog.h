#pragma once

#include "core/BasicForms.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What the print dialog prints: a picture of Size, which Paint draws from (0,0) at scale 1 on
// whatever painter it is given (the preview image or the printer, scaled beforehand).
struct TDiagramPicture {
    QSize Size;
    std::function<void(QPainter &Painter)> Paint;

    static TDiagramPicture FromImage(const QImage &Image);
};

// The printable area and the picture's place on the page, in the printer's pixels: the picture
// fills the printable width or height keeping its aspect ratio, from the top-left margin.
struct TDiagramPrintLayout {
    QSize Printable;
    QPoint Origin;
    QSize Target;
};
// PageSize in pixels; margins in percent of the page's width (left, right) and height (top,
// bottom). A picture without width or height gets an empty target.
TDiagramPrintLayout DiagramPrintLayout(QSize PageSize, int Left, int Top, int Right, int Bottom,
                                       QSize Picture);

// The page preview: a white page with its shadow and the picture inside the margins.
class TDiagramPrintPreview : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    QRect PageRect;
    QRect ShadowRect;
    QRect ImageRect; // the area inside the margins
    QImage Image;    // the picture at its preview size, drawn from ImageRect's top-left

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Print model image": printer, orientation and margins with a preview; prints the picture
// scaled into the printable area. Besides the system's printers it offers a PDF file, so it
// prints on a machine without printers.
class TfrmPrintDiagram : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmPrintDiagram(QWidget *AOwner = nullptr);
    ~TfrmPrintDiagram() override;

    // Keeps the picture and the print job's title, and lays out the preview.
    void SetMetaFile(const TDiagramPicture &AMeta, const QString &ATitle);

    // The printer in use.
    QPrinter *Printer() const { return FPrinter.get(); }
    // Lays the preview out again after the printer's page changed.
    void LayoutPreview();
    // Prints and closes with OK; nothing happens when no PDF file is chosen.
    void Print();

    // The file a PDF job writes; when empty, printing asks for one.
    QString PdfFileName;

    TDiagramPrintPreview *pbxPreview = nullptr;
    QLabel *lblPrinter = nullptr;
    QComboBox *cbbPrinter = nullptr;
    QPushButton *btnConfigure = nullptr;
    QLabel *lblOrientation = nullptr;
    QLabel *imgOrientation = nullptr;
    QRadioButton *rbnPortrait = nullptr;
    QRadioButton *rbnLandscape = nullptr;
    QLabel *lblMargins = nullptr;
    QSpinBox *speTop = nullptr;
    QSpinBox *speLeft = nullptr;
    QSpinBox *speBottom = nullptr;
    QSpinBox *speRight = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnCancel = nullptr;

    // The entry of the printer list that writes a PDF file.
    static QString PdfPrinterText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyPrinter();
    void ShowOrientation();
    void SetOrientation(bool Landscape);
    void Configure();
    QSize PageSize() const;

    std::unique_ptr<QPrinter> FPrinter;
    TDiagramPicture FMeta;
    QString FTitle;
};
