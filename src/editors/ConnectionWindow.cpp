#include "editors/ConnectionWindow.h"

#include "core/FrameConfig.h"
#include "core/Seams.h"

#include <QApplication>
#include <QCloseEvent>
#include <QToolBar>

#include <stdexcept>

TfrmOracleWindow::TfrmOracleWindow(QWidget *AOwner) : TfrmBasic(AOwner, Qt::Window)
{
    setObjectName(QStringLiteral("frmOracleWindow"));
    setWindowTitle(QStringLiteral("frmOracleWindow"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    NotifySettingsChanged();
}

TfrmOracleWindow::~TfrmOracleWindow() = default;

void TfrmOracleWindow::FormCreate()
{
    FOriginalCaption = windowTitle();
    TfrmBasic::FormCreate();
}

void TfrmOracleWindow::NotifySettingsChanged()
{
    // The broadcast stops here: the embedded frames read their settings themselves.
    if (IsDestroying()) {
        return;
    }
    const QColor color = ConfigColor(InterfaceConfig()->ModuleButtonbarColor);
    for (QToolBar *bar : findChildren<QToolBar *>()) {
        if (bar->window() != this) {
            continue;
        }
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Button, color);
        bar->setPalette(palette);
        bar->setAutoFillBackground(true);
    }
}

void TfrmOracleWindow::SetConnection(TConnID Value)
{
    if (Value == FConnID) {
        return;
    }
    FConnID = Value;
    if (FOriginalCaption.isEmpty()) {
        FOriginalCaption = windowTitle();
    }
    setWindowTitle(GetConnectionCaption());
    if (OracleManager) {
        OracleManager->RefreshConnectionMenu(Value);
    }
}

QString TfrmOracleWindow::GetConnectionCaption() const
{
    if (FConnID <= 0) {
        return FOriginalCaption;
    }
    const QString descriptor =
        OracleManager ? OracleManager->ConnectionDescriptor(FConnID) : QString();
    return FOriginalCaption + QStringLiteral(" [") + descriptor + QStringLiteral("]");
}

bool TfrmOracleWindow::UseDBAViews() const
{
    return OracleManager && FConnID > 0 && OracleManager->UseDBAViews(FConnID);
}

void TfrmOracleWindow::FormDeactivate()
{
    QWidget *focus = QApplication::focusWidget();
    FActiveControl = focus && focus->window() == this ? focus : nullptr;
}

void TfrmOracleWindow::FormActivate()
{
    try {
        QWidget *control = FActiveControl;
        // Only a control that still belongs to this window, and can take it, gets the focus.
        if (isVisible() && control && control->parentWidget() && control->isVisible() &&
            control->isEnabled() && control->window() == this) {
            control->setFocus();
            return;
        }
        FActiveControl = nullptr;
    } catch (const std::exception &e) {
        throw std::runtime_error(
            (QStringLiteral("TfrmOracleWindow.FormActivate: \r\r") + QString::fromUtf8(e.what()))
                .toStdString());
    }
}

void TfrmOracleWindow::changeEvent(QEvent *event)
{
    TfrmBasic::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            FormActivate();
        } else {
            FormDeactivate();
        }
    }
}

void TfrmOracleWindow::closeEvent(QCloseEvent *event)
{
    // The position is saved as for every form; WA_DeleteOnClose then frees the window.
    FormClose();
    TfrmBasic::closeEvent(event);
}
