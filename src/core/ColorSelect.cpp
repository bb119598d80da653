#include "core/ColorSelect.h"

#include "core/DialogManager.h"
#include "core/Seams.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

std::function<void(QDialog *)> &ColorSelectDialogHook()
{
    static std::function<void(QDialog *)> hook;
    return hook;
}

int ColorSelectExec(QDialog *dialog)
{
    if (ColorSelectDialogHook()) {
        ColorSelectDialogHook()(dialog);
    }
    return dialog->exec();
}

QString ColorSelectCodeText(TColor color)
{
    return color == clNone ? QStringLiteral("clNone") : ColorToString(color);
}

// The palette's rows of swatches, top to bottom; 0 marks an empty place.
const char *const ColorSelectRows[][8] = {
    {"clRed", "clYellow", "clBlue", "clGreen", "clOlive", "clLime", "clFuchsia", "clAqua"},
    {"clMaroon", "clPurple", "clGray", "clTeal", "clSilver", "$000080FF", "clBlack", "clWhite"},
    {"clActiveBorder", "clActiveCaption", "clAppWorkSpace", "clBackground", "clBtnFace",
     "clBtnHighlight", "clBtnShadow", "clBtnText"},
    {"clCaptionText", "clDefault", "clGradientActiveCaption", "clGradientInactiveCaption",
     "clGrayText", "clHighlight", "clHighlightText", "clHotLight"},
    {"clInactiveBorder", "clInactiveCaption", "clInactiveCaptionText", "clInfoBk", "clInfoText",
     "clMenu", "clMenuBar", "clMenuHighlight"},
    {"clMenuText", "clNone", "clScrollBar", "cl3DDkShadow", "cl3DLight", "clWindow",
     "clWindowFrame", "clWindowText"},
    {"clHotLight", "clMoneyGreen", "clSkyBlue", "clCream", "clMedGray", nullptr, nullptr, nullptr},
};

} // namespace

QString ColorHintText(TColor color)
{
    if (color == clNone) {
        return QStringLiteral("None");
    }
    if (color == TColor(0x0080FF)) {
        return QStringLiteral("Orange");
    }
    QString text = ColorToString(color);
    if (text.startsWith(QLatin1String("cl"))) {
        text.remove(0, 2);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

TColorSwatch::TColorSwatch(QWidget *owner) : QWidget(owner)
{
    setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(TColor value)
{
    FColor = value;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box = rect().adjusted(0, 0, -1, -1);
    if (FColor == clNone) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::SolidLine));
        QColor color = TColorToQColor(FColor);
        painter.setBrush(color.isValid() ? color : palette().color(QPalette::Window));
    }
    painter.drawRect(box);
}

void TColorSwatch::mousePressEvent(QMouseEvent *event)
{
    emit Pressed(event->button(), event->modifiers(), false);
}

void TColorSwatch::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit Pressed(event->button(), event->modifiers(), true);
}

// ---------------------------------------------------------------------------------------------

TfrmSystemColors::TfrmSystemColors(QWidget *owner)
    : TfrmBasic(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSystemColors"));
    setWindowTitle(tr("System Colors"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    pnlNoFill = new QWidget(this);
    pnlNoFill->setObjectName(QStringLiteral("pnlNoFill"));
    pnlNoFill->setCursor(Qt::PointingHandCursor);
    auto *noFill = new QHBoxLayout(pnlNoFill);
    noFill->setContentsMargins(0, 0, 0, 0);
    auto *noFillSwatch = new TColorSwatch(pnlNoFill);
    noFillSwatch->setFixedSize(15, 15);
    auto *noFillLabel = new QLabel(tr("No fill (use default color)"), pnlNoFill);
    QFont bold = noFillLabel->font();
    bold.setBold(true);
    noFillLabel->setFont(bold);
    noFill->addWidget(noFillSwatch);
    noFill->addWidget(noFillLabel, 1);
    for (QWidget *w : {static_cast<QWidget *>(pnlNoFill), static_cast<QWidget *>(noFillSwatch),
                       static_cast<QWidget *>(noFillLabel)}) {
        w->installEventFilter(this);
    }
    layout->addWidget(pnlNoFill);

    const auto addRow = [this, layout](const char *const names[8]) {
        auto *row = new QHBoxLayout();
        row->setSpacing(1);
        for (int i = 0; i < 8; ++i) {
            if (!names[i]) {
                row->addSpacing(26);
                continue;
            }
            const std::optional<TColor> color = StringToColor(QString::fromLatin1(names[i]));
            auto *swatch = new TColorSwatch(this);
            swatch->setFixedSize(25, 25);
            swatch->SetColor(color.value_or(clNone));
            swatch->setToolTip(ColorHintText(swatch->Color()));
            connect(swatch, &TColorSwatch::Pressed, this,
                    [this, swatch](Qt::MouseButton button, Qt::KeyboardModifiers, bool) {
                        if (button == Qt::LeftButton) {
                            FSelectionColor = swatch->Color();
                            done(QDialog::Accepted);
                        }
                    });
            FSwatches.append(swatch);
            row->addWidget(swatch);
        }
        return row;
    };
    layout->addWidget(new QLabel(tr("Standard colors"), this));
    layout->addLayout(addRow(ColorSelectRows[0]));
    layout->addLayout(addRow(ColorSelectRows[1]));
    layout->addWidget(new QLabel(tr("Windows system colors"), this));
    for (int r = 2; r < 6; ++r) {
        layout->addLayout(addRow(ColorSelectRows[r]));
    }
    QHBoxLayout *last = addRow(ColorSelectRows[6]);
    btnCustomColors = new QToolButton(this);
    btnCustomColors->setObjectName(QStringLiteral("btnCustomColors"));
    btnCustomColors->setAutoRaise(true);
    btnCustomColors->setText(QStringLiteral("\u2026"));
    btnCustomColors->setToolTip(tr("Custom colors"));
    btnCancel = new QToolButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoRaise(true);
    btnCancel->setText(QStringLiteral("\u2715"));
    btnCancel->setToolTip(tr("Cancel"));
    last->addWidget(btnCustomColors);
    last->addWidget(btnCancel);
    layout->addLayout(last);
    connect(btnCustomColors, &QToolButton::clicked, this, [this] { CustomColors(); });
    connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TColorSwatch *TfrmSystemColors::SwatchOf(TColor color) const
{
    for (TColorSwatch *swatch : FSwatches) {
        if (swatch->Color() == color) {
            return swatch;
        }
    }
    return nullptr;
}

bool TfrmSystemColors::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        FSelectionColor = clNone;
        done(QDialog::Accepted);
        return true;
    }
    return TfrmBasic::eventFilter(watched, event);
}

void TfrmSystemColors::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    TfrmBasic::keyPressEvent(event);
}

void TfrmSystemColors::CustomColors()
{
    hide();
    QColorDialog cdgOtherColor(this);
    cdgOtherColor.setObjectName(QStringLiteral("cdgOtherColor"));
    const QColor current = TColorToQColor(FSelectionColor);
    if (current.isValid()) {
        cdgOtherColor.setCurrentColor(current);
    }
    if (ColorSelectExec(&cdgOtherColor) == QDialog::Accepted) {
        FSelectionColor = QColorToTColor(cdgOtherColor.currentColor());
        done(QDialog::Accepted);
    } else {
        show();
        done(QDialog::Rejected);
    }
}

// ---------------------------------------------------------------------------------------------

TfraColorSelect::TfraColorSelect(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("fraColorSelect"));
    setFixedSize(115, 25);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    static_cast<QFrame *>(pnlMain)->setFrameShape(QFrame::Box);
    pnlMain->setFixedWidth(100);
    auto *inner = new QHBoxLayout(pnlMain);
    inner->setContentsMargins(3, 3, 3, 3);
    shpColor = new TColorSwatch(pnlMain);
    shpColor->setObjectName(QStringLiteral("shpColor"));
    inner->addWidget(shpColor);
    btnSystemColors = new QToolButton(this);
    btnSystemColors->setObjectName(QStringLiteral("btnSystemColors"));
    btnSystemColors->setFixedWidth(15);
    btnSystemColors->setArrowType(Qt::DownArrow);
    btnSystemColors->setToolTip(tr("System colors"));
    layout->addWidget(pnlMain);
    layout->addWidget(btnSystemColors);
    connect(shpColor, &TColorSwatch::Pressed, this, &TfraColorSelect::SwatchPressed);
    connect(btnSystemColors, &QToolButton::clicked, this, [this] { ShowSystemColors(); });
    SetSelectionColor(clNone);
}

void TfraColorSelect::SetDialogHook(std::function<void(QDialog *)> hook)
{
    ColorSelectDialogHook() = std::move(hook);
}

void TfraColorSelect::SetSelectionColor(TColor value)
{
    FSelectionColor = value;
    shpColor->SetColor(value);
    pnlMain->setToolTip(ColorHintText(value));
    shpColor->setToolTip(pnlMain->toolTip());
    if (isVisible() && FOnClick) {
        FOnClick(this);
    }
}

void TfraColorSelect::SetColor(TColor AColor, bool SetAsDefault)
{
    SetSelectionColor(AColor);
    if (SetAsDefault) {
        FDefaultColor = AColor;
    }
}

void TfraColorSelect::RestoreDefault()
{
    SetSelectionColor(FDefaultColor);
}

void TfraColorSelect::SwatchPressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                    bool doubleClick)
{
    if (button == Qt::LeftButton) {
        if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0 &&
            !doubleClick && !FfrmSystemColors) {
            PickColor();
        }
    } else if (button == Qt::RightButton) {
        EnterColorCode();
    }
}

void TfraColorSelect::PickColor()
{
    QColorDialog ColorDialog(this);
    ColorDialog.setObjectName(QStringLiteral("ColorDialog"));
    const QColor current = TColorToQColor(FSelectionColor);
    if (FSelectionColor != clNone && current.isValid()) {
        ColorDialog.setCurrentColor(current);
    }
    if (ColorSelectExec(&ColorDialog) == QDialog::Accepted) {
        SetSelectionColor(QColorToTColor(ColorDialog.currentColor()));
    }
}

void TfraColorSelect::EnterColorCode()
{
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("dlgColorCode"));
    input.setWindowTitle(tr("Enter color code"));
    input.setLabelText(tr("Color"));
    input.setTextValue(ColorSelectCodeText(FSelectionColor));
    if (ColorSelectExec(&input) != QDialog::Accepted) {
        return;
    }
    const QString text = input.textValue();
    const std::optional<TColor> color = text.trimmed().compare(QLatin1String("clNone"),
                                                               Qt::CaseInsensitive) == 0
                                            ? std::optional<TColor>(clNone)
                                            : StringToColor(text);
    if (!color) {
        DialogManager()->ShowError(this, tr("'%1' is not a valid color value").arg(text));
        return;
    }
    SetSelectionColor(*color);
}

QPoint TfraColorSelect::PalettePosition(QPoint BottomLeft, int FrameHeight, int WindowHeight,
                                        int ScreenHeight)
{
    QPoint position = BottomLeft;
    if (position.y() > ScreenHeight - WindowHeight - 25) {
        position.setY(BottomLeft.y() - WindowHeight - FrameHeight - 1);
    }
    return position;
}

void TfraColorSelect::ShowSystemColors()
{
    FfrmSystemColors = new TfrmSystemColors(this);
    FfrmSystemColors->SetSelectionColor(FSelectionColor);
    FfrmSystemColors->adjustSize();
    const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = this->screen();
    const int screenHeight = screen ? screen->geometry().height() : 768;
    FfrmSystemColors->move(
        PalettePosition(bottomLeft, height(), FfrmSystemColors->height(), screenHeight));
    const int result = ColorSelectExec(FfrmSystemColors);
    const TColor chosen = FfrmSystemColors->SelectionColor();
    delete FfrmSystemColors.data();
    FfrmSystemColors = nullptr;
    if (result == QDialog::Accepted) {
        SetSelectionColor(chosen);
    }
}
