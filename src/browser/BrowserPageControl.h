#pragma once

#include <QList>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class QToolButton;

// A tab strip that puts its tabs in as many rows as its width needs (QTabBar keeps one row and
// scrolls). One tab is current at a time.
class TWrapTabBar : public QWidget
{
    Q_OBJECT
public:
    explicit TWrapTabBar(QWidget *parent = nullptr);

    int AddTab(const QString &Text);
    int Count() const { return int(FTabs.size()); }
    QString TabText(int Index) const;
    int CurrentIndex() const { return FCurrent; }
    void SetCurrentIndex(int Index);
    // The tab's button, for tests and styling.
    QToolButton *TabButton(int Index) const { return FTabs.value(Index); }
    // The number of rows the tabs take at the present width.
    int RowCount() const { return FRows; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int Index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the buttons for the width; returns the height they take.
    int Arrange(int Width, bool Move) const;
    QList<QToolButton *> FTabs;
    int FCurrent = -1;
    mutable int FRows = 0;
};

// The page control of the browser frames: a stack of pages under a tab strip that shows its tabs
// in one row, or, in multi-line mode, in as many rows as they need.
class TBrowserPageControl : public QWidget
{
    Q_OBJECT
public:
    explicit TBrowserPageControl(QWidget *parent = nullptr);

    int addTab(QWidget *Page, const QString &Caption);
    int count() const;
    QWidget *widget(int Index) const;
    int indexOf(QWidget *Page) const;
    QString tabText(int Index) const;
    int currentIndex() const;
    QWidget *currentWidget() const;
    void setCurrentIndex(int Index);

    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    QTabBar *TabBar() const { return FTabBar; }
    TWrapTabBar *WrapTabBar() const { return FWrapBar; }

signals:
    void currentChanged(int Index);

private:
    void Select(int Index);
    QTabBar *FTabBar = nullptr;       // child
    TWrapTabBar *FWrapBar = nullptr;  // child
    QStackedWidget *FPages = nullptr; // child
    bool FMultiLine = false;
    bool FSelecting = false;
};
