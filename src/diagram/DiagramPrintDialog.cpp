#include "diagram/DiagramPrintDialog.h"

#include "core/DialogManager.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

// The preview page is fitted into 393 x 257 around this point of the preview area.
constexpr int PreviewMaxWidth = 393;
constexpr int PreviewMaxHeight = 257;
constexpr QPoint PreviewCentre(204, 146);
constexpr QSize PreviewAreaSize(408, 292);

QPixmap OrientationPicture(bool Landscape)
{
    QPixmap picture(36, 36);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect page = Landscape ? QRect(2, 8, 32, 22) : QRect(7, 2, 22, 32);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(page);
    painter.setPen(Qt::gray);
    for (int y = page.top() + 5; y < page.bottom() - 3; y += 4) {
        painter.drawLine(page.left() + 4, y, page.right() - 4, y);
    }
    return picture;
}

QSpinBox *MarginEdit(QWidget *Owner, const QString &Name)
{
    auto *edit = new QSpinBox(Owner);
    edit->setObjectName(Name);
    edit->setRange(0, 50);
    edit->setValue(5);
    return edit;
}

} // namespace

TDiagramPicture TDiagramPicture::FromImage(const QImage &Image)
{
    return {Image.size(), [Image](QPainter &Painter) { Painter.drawImage(0, 0, Image); }};
}

TDiagramPrintLayout DiagramPrintLayout(QSize PageSize, int Left, int Top, int Right, int Bottom,
                                       QSize Picture)
{
    const int pw = PageSize.width();
    const int ph = PageSize.height();
    TDiagramPrintLayout layout;
    layout.Printable =
        QSize(pw - int(qint64(Left + Right) * pw / 100), ph - int(qint64(Top + Bottom) * ph / 100));
    layout.Origin = QPoint(int(qint64(pw) * Left / 100), int(qint64(ph) * Top / 100));
    if (Picture.width() <= 0 || Picture.height() <= 0) {
        return layout;
    }
    const double ratio = double(Picture.width()) / Picture.height();
    int width = layout.Printable.width();
    int height = int(width / ratio);
    if (height > layout.Printable.height()) {
        height = layout.Printable.height();
        width = int(height * ratio);
    }
    layout.Target = QSize(width, height);
    return layout;
}

void TDiagramPrintPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(ShadowRect, Qt::gray);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(PageRect.adjusted(0, 0, -1, -1));
    if (!Image.isNull()) {
        painter.setClipRect(ImageRect);
        painter.drawImage(ImageRect.topLeft(), Image);
    }
}

TfrmPrintDiagram::TfrmPrintDiagram(QWidget *AOwner)
    : TfrmBasic(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmPrintDiagram"));
    setWindowTitle(QStringLiteral("Print model image"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    pbxPreview = new TDiagramPrintPreview(this);
    pbxPreview->setObjectName(QStringLiteral("pbxPreview"));
    pbxPreview->setFixedSize(PreviewAreaSize);
    top->addWidget(pbxPreview);

    auto *controls = new QVBoxLayout;
    lblPrinter = new QLabel(QStringLiteral("Printer"), this);
    lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
    cbbPrinter = new QComboBox(this);
    cbbPrinter->setObjectName(QStringLiteral("cbbPrinter"));
    lblPrinter->setBuddy(cbbPrinter);
    btnConfigure = new QPushButton(QStringLiteral("&Configure"), this);
    btnConfigure->setObjectName(QStringLiteral("btnConfigure"));
    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(cbbPrinter, 1);
    printerRow->addWidget(btnConfigure);
    controls->addWidget(lblPrinter);
    controls->addLayout(printerRow);

    lblOrientation = new QLabel(QStringLiteral("Orientation"), this);
    lblOrientation->setObjectName(QStringLiteral("lblOrientation"));
    imgOrientation = new QLabel(this);
    imgOrientation->setObjectName(QStringLiteral("imgOrientation"));
    rbnPortrait = new QRadioButton(QStringLiteral("Portrait"), this);
    rbnPortrait->setObjectName(QStringLiteral("rbnPortrait"));
    rbnLandscape = new QRadioButton(QStringLiteral("Landscape"), this);
    rbnLandscape->setObjectName(QStringLiteral("rbnLandscape"));
    auto *orientationRow = new QHBoxLayout;
    auto *orientationButtons = new QVBoxLayout;
    orientationButtons->addWidget(rbnPortrait);
    orientationButtons->addWidget(rbnLandscape);
    orientationRow->addWidget(imgOrientation);
    orientationRow->addLayout(orientationButtons, 1);
    controls->addWidget(lblOrientation);
    controls->addLayout(orientationRow);

    lblMargins = new QLabel(QStringLiteral("Margins (in %)"), this);
    lblMargins->setObjectName(QStringLiteral("lblMargins"));
    speTop = MarginEdit(this, QStringLiteral("speTop"));
    speLeft = MarginEdit(this, QStringLiteral("speLeft"));
    speBottom = MarginEdit(this, QStringLiteral("speBottom"));
    speRight = MarginEdit(this, QStringLiteral("speRight"));
    auto *margins = new QGridLayout;
    margins->addWidget(new QLabel(QStringLiteral("Top"), this), 0, 0);
    margins->addWidget(speTop, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("Left"), this), 0, 2);
    margins->addWidget(speLeft, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("Bottom"), this), 1, 0);
    margins->addWidget(speBottom, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("Right"), this), 1, 2);
    margins->addWidget(speRight, 1, 3);
    controls->addWidget(lblMargins);
    controls->addLayout(margins);
    controls->addStretch(1);
    top->addLayout(controls);
    main->addLayout(top);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The system's printers, the first one in use, then the PDF file.
    cbbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    cbbPrinter->addItem(PdfPrinterText());
    cbbPrinter->setCurrentIndex(0);
    ApplyPrinter();

    connect(cbbPrinter, &QComboBox::currentIndexChanged, this, [this] { ApplyPrinter(); });
    connect(btnConfigure, &QPushButton::clicked, this, [this] { Configure(); });
    connect(rbnPortrait, &QRadioButton::clicked, this, [this] { SetOrientation(false); });
    connect(rbnLandscape, &QRadioButton::clicked, this, [this] { SetOrientation(true); });
    for (QSpinBox *edit : {speTop, speLeft, speBottom, speRight}) {
        connect(edit, &QSpinBox::valueChanged, this, [this] { LayoutPreview(); });
    }
    connect(btnPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TfrmPrintDiagram::~TfrmPrintDiagram() = default;

QString TfrmPrintDiagram::PdfPrinterText()
{
    return QStringLiteral("Print to PDF file");
}

void TfrmPrintDiagram::SetMetaFile(const TDiagramPicture &AMeta, const QString &ATitle)
{
    FMeta = AMeta;
    FTitle = ATitle;
    LayoutPreview();
}

void TfrmPrintDiagram::showEvent(QShowEvent *event)
{
    TfrmBasic::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    LayoutPreview();
}

void TfrmPrintDiagram::ApplyPrinter()
{
    if (cbbPrinter->currentText() == PdfPrinterText()) {
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        // The margins of the dialog are the only ones a file has.
        FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0));
    } else {
        FPrinter->setOutputFormat(QPrinter::NativeFormat);
        FPrinter->setPrinterName(cbbPrinter->currentText());
    }
    ShowOrientation();
    LayoutPreview();
}

void TfrmPrintDiagram::ShowOrientation()
{
    const bool landscape = FPrinter->pageLayout().orientation() == QPageLayout::Landscape;
    rbnLandscape->setChecked(landscape);
    rbnPortrait->setChecked(!landscape);
    imgOrientation->setPixmap(OrientationPicture(landscape));
}

void TfrmPrintDiagram::SetOrientation(bool Landscape)
{
    FPrinter->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    ShowOrientation();
    LayoutPreview();
}

void TfrmPrintDiagram::Configure()
{
    QPageSetupDialog setup(FPrinter.get(), this);
    if (TDialogManager::ExecModal(&setup) == QDialog::Accepted) {
        ShowOrientation();
        LayoutPreview();
    }
}

QSize TfrmPrintDiagram::PageSize() const
{
    return QSize(FPrinter->width(), FPrinter->height());
}

void TfrmPrintDiagram::LayoutPreview()
{
    const QSize page = PageSize();
    if (page.width() <= 0 || page.height() <= 0) {
        return;
    }
    const double ratio = double(page.width()) / page.height();
    int width = 0;
    int height = 0;
    if (page.width() > page.height()) {
        width = PreviewMaxWidth;
        height = int(PreviewMaxWidth / ratio);
    } else {
        height = PreviewMaxHeight;
        width = int(PreviewMaxHeight * ratio);
    }
    if (width > PreviewMaxWidth) {
        width = PreviewMaxWidth;
        height = int(PreviewMaxWidth / ratio);
    }
    if (height > PreviewMaxHeight) {
        height = PreviewMaxHeight;
        width = int(PreviewMaxHeight * ratio);
    }
    const int left = PreviewCentre.x() - width / 2;
    const int top = PreviewCentre.y() - height / 2;
    pbxPreview->PageRect = QRect(left, top, width, height);
    pbxPreview->ShadowRect = pbxPreview->PageRect.translated(8, 8);
    const int l = speLeft->value();
    const int t = speTop->value();
    const int r = speRight->value();
    const int b = speBottom->value();
    pbxPreview->ImageRect =
        QRect(left + 1 + l * width / 100, top + 1 + t * height / 100,
              width - (l + r) * width / 100 - 2, height - (t + b) * height / 100 - 2);

    // The picture, reduced to fit the area when it is larger; one without height as it is.
    QSize shown = FMeta.Size;
    const QSize area = pbxPreview->ImageRect.size();
    if (shown.height() > 0 && shown.width() > 0 &&
        (shown.width() > area.width() || shown.height() > area.height())) {
        shown = shown.scaled(area.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    }
    pbxPreview->Image = QImage();
    if (FMeta.Paint && shown.width() > 0 && shown.height() > 0) {
        QImage image(shown, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(double(shown.width()) / FMeta.Size.width(),
                      double(shown.height()) / FMeta.Size.height());
        FMeta.Paint(painter);
        painter.end();
        pbxPreview->Image = image;
    }
    pbxPreview->update();
}

void TfrmPrintDiagram::Print()
{
    if (FPrinter->outputFormat() == QPrinter::PdfFormat) {
        QString fileName = PdfFileName;
        if (fileName.isEmpty()) {
            fileName = QFileDialog::getSaveFileName(this, PdfPrinterText(), QString(),
                                                    QStringLiteral("PDF files (*.pdf)"));
        }
        if (fileName.isEmpty()) {
            return;
        }
        FPrinter->setOutputFileName(fileName);
    }
    FPrinter->setDocName(FTitle);
    const TDiagramPrintLayout layout =
        DiagramPrintLayout(PageSize(), speLeft->value(), speTop->value(), speRight->value(),
                           speBottom->value(), FMeta.Size);
    QPainter painter;
    if (!painter.begin(FPrinter.get())) {
        Dialogs()->Error(QStringLiteral("The print job could not be started."));
        return;
    }
    if (FMeta.Paint && !layout.Target.isEmpty()) {
        painter.translate(layout.Origin);
        painter.scale(double(layout.Target.width()) / FMeta.Size.width(),
                      double(layout.Target.height()) / FMeta.Size.height());
        FMeta.Paint(painter);
    }
    if (!painter.end()) {
        Dialogs()->Error(QStringLiteral("The print job could not be completed."));
        return;
    }
    accept();
}
