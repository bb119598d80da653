#include "core/BasicForms.h"

#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/TabStyling.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// Visits the controls that belong to root itself: the walk does not enter a nested frame (the
// frame is handed to the visitor and looks after its own controls).
template <class TVisit> void BasicFormsWalk(QWidget *root, TVisit &&visit)
{
    for (QObject *child : root->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget) {
            continue;
        }
        if (auto *frame = qobject_cast<TfreBasic *>(widget)) {
            visit(frame);
            continue;
        }
        visit(widget);
        BasicFormsWalk(widget, visit);
    }
}

bool BasicFormsIsTabSet(QWidget *widget)
{
    // The tab bar inside a page control is styled with its page control.
    return qobject_cast<QTabBar *>(widget) && !qobject_cast<QTabWidget *>(widget->parentWidget());
}

QList<TActionList *> BasicFormsActionLists(QWidget *frame)
{
    return frame->findChildren<TActionList *>(Qt::FindDirectChildrenOnly);
}

QList<TfreBasic *> BasicFormsChildFrames(QWidget *frame)
{
    QList<TfreBasic *> frames;
    BasicFormsWalk(frame, [&frames](QWidget *w) {
        if (auto *f = qobject_cast<TfreBasic *>(w)) {
            frames.append(f);
        }
    });
    return frames;
}

} // namespace

TActionList::TActionList(QObject *owner) : QObject(owner) {}

void TActionList::AddAction(QAction *action)
{
    FActions.append(action);
}

QList<QAction *> TActionList::Actions() const
{
    QList<QAction *> result;
    for (const auto &a : FActions) {
        if (a) {
            result.append(a);
        }
    }
    return result;
}

void TActionList::SetState(TActionListState state)
{
    if (state == FState) {
        return;
    }
    const bool wasActive = FState == asNormal;
    FState = state;
    if (wasActive && state != asNormal) {
        for (QAction *a : Actions()) {
            FSuspendedShortcuts.insert(a, a->shortcuts());
            a->setShortcuts({});
        }
    } else if (!wasActive && state == asNormal) {
        for (QAction *a : Actions()) {
            if (FSuspendedShortcuts.contains(a)) {
                a->setShortcuts(FSuspendedShortcuts.value(a));
            }
        }
        FSuspendedShortcuts.clear();
    }
}

void StyleOwnedComponents(QWidget *root)
{
    // Menu entries show the images too, also those of actions on no toolbar.
    for (QAction *action : root->findChildren<QAction *>()) {
        ApplyActionImage(action);
    }
    const TBrenvoTabStyle style = InterfaceConfig()->TabStyle;
    BasicFormsWalk(root, [style](QWidget *w) {
        if (auto *pages = qobject_cast<QTabWidget *>(w)) {
            StylePageControl(pages, style, ComponentTag(pages));
        } else if (BasicFormsIsTabSet(w)) {
            StyleTabSet(static_cast<QTabBar *>(w), style);
        } else if (auto *bar = qobject_cast<QToolBar *>(w)) {
            StyleToolBar(bar);
        } else if (qobject_cast<QDockWidget *>(w)) {
            StyleDockPanel(w);
        }
    });
}

void BroadcastSettingsChanged(QWidget *root)
{
    const TBrenvoTabStyle style = InterfaceConfig()->TabStyle;
    BasicFormsWalk(root, [style](QWidget *w) {
        if (auto *frame = qobject_cast<TfreBasic *>(w)) {
            frame->NotifySettingsChanged();
        } else if (auto *pages = qobject_cast<QTabWidget *>(w)) {
            StylePageControl(pages, style, 0);
        } else if (BasicFormsIsTabSet(w)) {
            StyleTabSet(static_cast<QTabBar *>(w), style);
        }
    });
}

int TitleBarWidth(const QString &Title)
{
    // The window system adds the application's name ("Title \u2014 Name"), writes the title in a
    // bold face and puts the window's icon and its buttons beside it.
    QString shown = Title;
    const QString application = QGuiApplication::applicationDisplayName();
    if (!application.isEmpty() && !Title.contains(application)) {
        shown += QStringLiteral(" \u2014 ") + application;
    }
    QFont font = QApplication::font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(shown);
    constexpr int Chrome = 160; // icon, minimize, maximize, close and the margins
    return text + text / 10 + Chrome;
}

TfrmBasic::TfrmBasic(QWidget *owner, Qt::WindowFlags flags) : QDialog(owner, flags)
{
    setObjectName(QStringLiteral("frmBasic"));
    setWindowTitle(QStringLiteral("frmBasic"));
}

TfrmBasic::~TfrmBasic()
{
    FDestroying = true;
}

void TfrmBasic::FormCreate()
{
    ReadFormPos(this);
    StyleOwnedComponents(this);
}

void TfrmBasic::FormClose()
{
    WriteFormPos(this);
}

void TfrmBasic::FormShow()
{
    NotifySettingsChanged();
}

void TfrmBasic::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmBasicDialog::showEvent(QShowEvent *event)
{
    TfrmBasic::showEvent(event);
    FitTitle();
}

void TfrmBasicDialog::changeEvent(QEvent *event)
{
    TfrmBasic::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && isVisible()) {
        FitTitle();
    }
}

void TfrmBasicDialog::FitTitle()
{
    if (!isWindow() || windowTitle().isEmpty() || isMaximized() || isFullScreen()) {
        return;
    }
    int needed = TitleBarWidth(windowTitle());
    if (const QScreen *screen = this->screen()) {
        needed = qMin(needed, screen->availableGeometry().width());
    }
    if (width() >= needed) {
        return;
    }
    if (maximumWidth() < needed) {
        setMaximumWidth(needed);
    }
    resize(needed, height());
}

void TfrmBasic::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmBasic::NotifySettingsChanged()
{
    if (FDestroying) {
        return;
    }
    BroadcastSettingsChanged(this);
}

TfrmBasicDialog::TfrmBasicDialog(QWidget *owner) : TfrmBasic(owner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setContentsMargins(8, 8, 8, 8);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(34);
    layout->addWidget(pnlMain, 1);
    layout->addWidget(pnlBottom);
}

TfrmBasicOkCancelDialog::TfrmBasicOkCancelDialog(QWidget *owner) : TfrmBasicDialog(owner)
{
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    pnlOkCancel = new QWidget(pnlBottom);
    pnlOkCancel->setObjectName(QStringLiteral("pnlOkCancel"));
    pnlOkCancel->setFixedWidth(216);
    bottom->addWidget(pnlOkCancel);
    auto *buttons = new QHBoxLayout(pnlOkCancel);
    buttons->setContentsMargins(0, 4, 8, 4);
    btnOk = new QPushButton(tr("OK"), pnlOkCancel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setFixedSize(100, 26);
    btnCancel = new QPushButton(tr("Cancel"), pnlOkCancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(100, 26);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmBasicStandalone::TfrmBasicStandalone(QWidget *owner)
    : TfrmBasic(nullptr, Qt::Window), FOwner(owner)
{
    // No parent window: the window is not kept above the main window and not hidden with it.
    // It still goes with its owner.
    if (owner) {
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
    }
}

TfreBasic::TfreBasic(QWidget *owner) : QFrame(owner)
{
    StyleComponents();
}

TfreBasic::~TfreBasic()
{
    FDestroying = true;
}

void TfreBasic::StyleComponents()
{
    StyleOwnedComponents(this);
}

void TfreBasic::NotifySettingsChanged()
{
    if (FDestroying) {
        return;
    }
    BroadcastSettingsChanged(this);
}

void TfreBasic::ResumeActionLists()
{
    if (FDestroying) {
        return;
    }
    for (TActionList *list : BasicFormsActionLists(this)) {
        if (list->State() == TActionList::asSuspended) {
            list->SetState(TActionList::asNormal);
        }
    }
    for (TfreBasic *frame : BasicFormsChildFrames(this)) {
        frame->ResumeActionLists();
    }
}

void TfreBasic::SuspendActionLists()
{
    if (FDestroying) {
        return;
    }
    for (TActionList *list : BasicFormsActionLists(this)) {
        if (list->State() == TActionList::asNormal) {
            list->SetState(TActionList::asSuspended);
        }
    }
    for (TfreBasic *frame : BasicFormsChildFrames(this)) {
        frame->SuspendActionLists();
    }
}

void TfreBasic::ResumeFrameActionLists(TfreBasic *frame)
{
    frame->ResumeActionLists();
}

void TfreBasic::SuspendFrameActionLists(TfreBasic *frame)
{
    frame->SuspendActionLists();
}
