#include "browser/BrowserPageControl.h"

#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TWrapTabBar::TWrapTabBar(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TWrapTabBar::AddTab(const QString &Text)
{
    auto *button = new QToolButton(this);
    button->setText(Text);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::NoFocus);
    const int index = int(FTabs.size());
    FTabs.append(button);
    connect(button, &QToolButton::clicked, this,
            [this, button] { SetCurrentIndex(int(FTabs.indexOf(button))); });
    button->show();
    if (FCurrent < 0) {
        SetCurrentIndex(index);
    }
    updateGeometry();
    Arrange(width(), true);
    return index;
}

QString TWrapTabBar::TabText(int Index) const
{
    const QToolButton *button = FTabs.value(Index);
    return button ? button->text() : QString();
}

void TWrapTabBar::SetCurrentIndex(int Index)
{
    if (Index < 0 || Index >= Count()) {
        return;
    }
    for (int i = 0; i < Count(); ++i) {
        FTabs[i]->setChecked(i == Index);
    }
    if (Index == FCurrent) {
        return;
    }
    FCurrent = Index;
    emit currentChanged(Index);
}

int TWrapTabBar::Arrange(int Width, bool Move) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int rows = FTabs.isEmpty() ? 0 : 1;
    for (QToolButton *button : FTabs) {
        const QSize size = button->sizeHint();
        if (x > 0 && x + size.width() > Width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
            ++rows;
        }
        if (Move) {
            button->setGeometry(QRect(QPoint(x, y), size));
        }
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    FRows = rows;
    return y + rowHeight;
}

int TWrapTabBar::heightForWidth(int Width) const
{
    const int rows = FRows;
    const int height = Arrange(Width, false);
    FRows = rows;
    return height;
}

QSize TWrapTabBar::sizeHint() const
{
    int width = 0;
    for (QToolButton *button : FTabs) {
        width += button->sizeHint().width();
    }
    return {width, heightForWidth(width)};
}

QSize TWrapTabBar::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

void TWrapTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Arrange(event->size().width(), true);
}

TBrowserPageControl::TBrowserPageControl(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabBar = new QTabBar(this);
    FTabBar->setObjectName(QStringLiteral("tabBar"));
    FTabBar->setExpanding(false);
    FWrapBar = new TWrapTabBar(this);
    FWrapBar->setObjectName(QStringLiteral("wrapTabBar"));
    FWrapBar->hide();
    FPages = new QStackedWidget(this);
    layout->addWidget(FTabBar);
    layout->addWidget(FWrapBar);
    layout->addWidget(FPages, 1);
    connect(FTabBar, &QTabBar::currentChanged, this, [this](int index) { Select(index); });
    connect(FWrapBar, &TWrapTabBar::currentChanged, this, [this](int index) { Select(index); });
}

int TBrowserPageControl::addTab(QWidget *Page, const QString &Caption)
{
    FSelecting = true;
    const int index = FPages->addWidget(Page);
    FTabBar->addTab(Caption);
    FWrapBar->AddTab(Caption);
    FSelecting = false;
    if (FPages->count() == 1) {
        Select(0);
    }
    return index;
}

int TBrowserPageControl::count() const
{
    return FPages->count();
}

QWidget *TBrowserPageControl::widget(int Index) const
{
    return FPages->widget(Index);
}

int TBrowserPageControl::indexOf(QWidget *Page) const
{
    return FPages->indexOf(Page);
}

QString TBrowserPageControl::tabText(int Index) const
{
    return FTabBar->tabText(Index);
}

int TBrowserPageControl::currentIndex() const
{
    return FPages->count() ? FPages->currentIndex() : -1;
}

QWidget *TBrowserPageControl::currentWidget() const
{
    return FPages->currentWidget();
}

void TBrowserPageControl::setCurrentIndex(int Index)
{
    if (Index >= 0 && Index < count()) {
        Select(Index);
    }
}

void TBrowserPageControl::SetMultiLine(bool Value)
{
    FMultiLine = Value;
    FTabBar->setVisible(!Value);
    FWrapBar->setVisible(Value);
}

void TBrowserPageControl::Select(int Index)
{
    if (FSelecting || Index < 0 || Index >= count()) {
        return;
    }
    FSelecting = true;
    const bool changed = FPages->currentIndex() != Index;
    FPages->setCurrentIndex(Index);
    FTabBar->setCurrentIndex(Index);
    FWrapBar->SetCurrentIndex(Index);
    FSelecting = false;
    if (changed) {
        emit currentChanged(Index);
    }
}
