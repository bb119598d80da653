#pragma once

#include "core/BasicForms.h"
#include "core/ConfigStore.h"

#include <QPointer>

#include <functional>

class QColorDialog;
class QInputDialog;
class QToolButton;

// The swatch the colour frame and the palette window draw: a colour, or clNone drawn as an
// empty box with a dotted outline.
class TColorSwatch : public QWidget
{
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget *owner = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

signals:
    void Pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TColor FColor = clNone;
};

// The palette of named and system colours the colour frame opens beside itself.
class TfrmSystemColors : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmSystemColors(QWidget *owner = nullptr);

    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor value) { FSelectionColor = value; }
    // The swatch of a colour, for tests.
    TColorSwatch *SwatchOf(TColor color) const;

    QToolButton *btnCustomColors = nullptr;
    QToolButton *btnCancel = nullptr;
    QWidget *pnlNoFill = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CustomColors();

    TColor FSelectionColor = clNone;
    QList<TColorSwatch *> FSwatches;
};

// The small frame through which a colour is picked: a swatch (left click: the colour dialog,
// right click: a colour code) and a button that opens the palette of named and system colours.
class TfraColorSelect : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfraColorSelect(QWidget *owner = nullptr);

    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor value);
    void SetColor(TColor AColor, bool SetAsDefault);
    void RestoreDefault();
    // Runs after every change of the colour while the frame is visible.
    void SetOnClick(std::function<void(TfraColorSelect *)> handler) { FOnClick = std::move(handler); }

    // The chooser dialogs run through this hook before they are shown (tests answer them).
    static void SetDialogHook(std::function<void(QDialog *)> hook);

    QWidget *pnlMain = nullptr;
    TColorSwatch *shpColor = nullptr;
    QToolButton *btnSystemColors = nullptr;

    // Where the palette window opens for a frame whose bottom-left corner is at BottomLeft on a
    // screen of ScreenHeight, the frame FrameHeight high and the window WindowHeight high.
    static QPoint PalettePosition(QPoint BottomLeft, int FrameHeight, int WindowHeight,
                                  int ScreenHeight);

private:
    void SwatchPressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick);
    void ShowSystemColors();
    void EnterColorCode();
    void PickColor();

    TColor FSelectionColor = clNone;
    TColor FDefaultColor = clBlack;
    QPointer<TfrmSystemColors> FfrmSystemColors;
    std::function<void(TfraColorSelect *)> FOnClick;
};

// A colour as text for hints: its name without the "cl" prefix, or "$" and eight hex digits.
QString ColorHintText(TColor color);
