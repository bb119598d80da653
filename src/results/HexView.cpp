#include "results/HexView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

THexView::THexView(QWidget *AOwner)
    : QAbstractScrollArea(AOwner)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
}

void THexView::SetData(const QByteArray &Value)
{
    FData = Value;
    FCaret = 0;
    FLowNibble = false;
    FModified = false;
    UpdateScrollBar();
    viewport()->update();
}

void THexView::SetCaretPos(qsizetype Pos)
{
    FCaret = std::clamp<qsizetype>(Pos, 0, FData.size());
    FLowNibble = false;
    EnsureCaretVisible();
    viewport()->update();
}

int THexView::LineHeight() const
{
    return fontMetrics().height();
}

int THexView::CharWidth() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

void THexView::UpdateScrollBar()
{
    const int lines = int(FData.size() / BytesPerLine) + 1;
    const int visible = std::max(1, viewport()->height() / std::max(1, LineHeight()));
    verticalScrollBar()->setRange(0, std::max(0, lines - visible));
    verticalScrollBar()->setPageStep(visible);
}

void THexView::EnsureCaretVisible()
{
    const int line = int(FCaret / BytesPerLine);
    const int visible = std::max(1, viewport()->height() / std::max(1, LineHeight()));
    QScrollBar *bar = verticalScrollBar();
    if (line < bar->value()) {
        bar->setValue(line);
    } else if (line >= bar->value() + visible) {
        bar->setValue(line - visible + 1);
    }
}

void THexView::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollBar();
}

void THexView::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    const int lineHeight = LineHeight();
    const int charWidth = CharWidth();
    const int ascent = fontMetrics().ascent();
    const int hexLeft = charWidth * 10;
    const int textLeft = hexLeft + charWidth * (BytesPerLine * 3 + 1);
    const int first = verticalScrollBar()->value();
    const int visible = viewport()->height() / std::max(1, lineHeight) + 1;
    for (int i = 0; i <= visible; ++i) {
        const qsizetype offset = qsizetype(first + i) * BytesPerLine;
        if (offset > FData.size()) {
            break;
        }
        const int y = i * lineHeight;
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(0, y + ascent, QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0')).toUpper());
        for (int b = 0; b < BytesPerLine && offset + b <= FData.size(); ++b) {
            const qsizetype pos = offset + b;
            const int x = hexLeft + b * 3 * charWidth;
            if (pos == FCaret && hasFocus()) {
                painter.fillRect(QRect(x + (FLowNibble ? charWidth : 0), y, charWidth, lineHeight),
                                 palette().highlight());
            }
            if (pos == FData.size()) {
                break;
            }
            const uchar value = uchar(FData.at(pos));
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(x, y + ascent,
                             QStringLiteral("%1").arg(uint(value), 2, 16, QLatin1Char('0')).toUpper());
            const QChar shown = value >= 32 && value < 127 ? QChar(value) : QChar(u'.');
            painter.drawText(textLeft + b * charWidth, y + ascent, QString(shown));
        }
    }
}

void THexView::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Left:
        SetCaretPos(FCaret - 1);
        return;
    case Qt::Key_Right:
        SetCaretPos(FCaret + 1);
        return;
    case Qt::Key_Up:
        SetCaretPos(FCaret - BytesPerLine);
        return;
    case Qt::Key_Down:
        SetCaretPos(FCaret + BytesPerLine);
        return;
    case Qt::Key_Home:
        SetCaretPos(0);
        return;
    case Qt::Key_End:
        SetCaretPos(FData.size());
        return;
    case Qt::Key_Delete:
        if (!FReadOnly && FCaret < FData.size()) {
            FData.remove(FCaret, 1);
            FModified = true;
            UpdateScrollBar();
            viewport()->update();
            emit DataChanged();
        }
        return;
    default:
        break;
    }
    bool ok = false;
    const int digit = Event->text().toInt(&ok, 16);
    if (FReadOnly || Event->text().size() != 1 || !ok) {
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    if (FCaret == FData.size()) {
        FData.append('\0');
        UpdateScrollBar();
    }
    uchar value = uchar(FData.at(FCaret));
    value = FLowNibble ? uchar((value & 0xF0) | digit) : uchar((value & 0x0F) | (digit << 4));
    FData[FCaret] = char(value);
    FModified = true;
    if (FLowNibble) {
        FLowNibble = false;
        ++FCaret;
    } else {
        FLowNibble = true;
    }
    EnsureCaretVisible();
    viewport()->update();
    emit DataChanged();
}

void THexView::mousePressEvent(QMouseEvent *Event)
{
    const int charWidth = CharWidth();
    const int hexLeft = charWidth * 10;
    const int column = (int(Event->position().x()) - hexLeft) / (3 * std::max(1, charWidth));
    const int line = int(Event->position().y()) / std::max(1, LineHeight()) + verticalScrollBar()->value();
    if (column >= 0 && column < BytesPerLine) {
        SetCaretPos(qsizetype(line) * BytesPerLine + column);
    }
    QAbstractScrollArea::mousePressEvent(Event);
}
