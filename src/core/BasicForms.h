#pragma once

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QPushButton;

// A named group of actions that a window can switch off as a whole: while suspended its actions
// stop reacting to their shortcuts (an inactive module window must not catch keys).
class TActionList : public QObject
{
    Q_OBJECT
public:
    enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

    explicit TActionList(QObject *owner = nullptr);
    void AddAction(QAction *action);
    QList<QAction *> Actions() const;
    TActionListState State() const { return FState; }
    void SetState(TActionListState state);

private:
    QList<QPointer<QAction>> FActions;
    QHash<QAction *, QList<QKeySequence>> FSuspendedShortcuts;
    TActionListState FState = asNormal;
};

// Base of every form: restores its position when made, saves it when closed, styles its tabbed
// controls and toolbars, and re-applies the settings on every show and on the settings broadcast.
class TfrmBasic : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBasic(QWidget *owner = nullptr, Qt::WindowFlags flags = {});
    ~TfrmBasic() override;

    // Re-applies the configuration to the form and every frame it holds.
    virtual void NotifySettingsChanged();
    void done(int result) override;

protected:
    // The creation step; a form calls it once its controls exist.
    void FormCreate();
    virtual void FormClose();
    virtual void FormShow();
    void showEvent(QShowEvent *event) override;
    bool IsDestroying() const { return FDestroying; }

private:
    bool FDestroying = false;
};

// The width a window needs for its title bar to show Title whole, with the application's name
// the window system adds, the window's icon and its buttons.
int TitleBarWidth(const QString &Title);

// A dialog centred on its owner with a main panel and a bottom panel for buttons. It is at least
// as wide as its title bar needs to show the whole title.
class TfrmBasicDialog : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmBasicDialog(QWidget *owner = nullptr);

    QWidget *pnlMain = nullptr;
    QWidget *pnlBottom = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Widens the dialog so that the title bar shows the whole title.
    void FitTitle();
};

class TfrmBasicOkCancelDialog : public TfrmBasicDialog
{
    Q_OBJECT
public:
    explicit TfrmBasicOkCancelDialog(QWidget *owner = nullptr);

    QWidget *pnlOkCancel = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

// A window that lives beside the main window: a top-level window of its own, neither kept above
// the main window nor hidden with it.
class TfrmBasicStandalone : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmBasicStandalone(QWidget *owner = nullptr);

private:
    QPointer<QWidget> FOwner; // not owned
};

// Base of the non-visual modules that the main window owns.
class TdtmBasic : public QObject
{
    Q_OBJECT
public:
    explicit TdtmBasic(QObject *owner = nullptr) : QObject(owner) {}
};

// Base of every frame.
class TfreBasic : public QFrame
{
    Q_OBJECT
public:
    explicit TfreBasic(QWidget *owner = nullptr);
    ~TfreBasic() override;

    virtual void NotifySettingsChanged();
    void ResumeActionLists();
    void SuspendActionLists();
    static void ResumeFrameActionLists(TfreBasic *frame);
    static void SuspendFrameActionLists(TfreBasic *frame);

protected:
    // Styles the frame's tabbed controls and toolbars; a frame calls it once its controls exist.
    void StyleComponents();
    bool IsDestroying() const { return FDestroying; }
    void SetDestroying() { FDestroying = true; }

private:
    bool FDestroying = false;
};

// The styling loop of form and frame creation, over the controls of root (nested frames style
// their own).
void StyleOwnedComponents(QWidget *root);
// The settings broadcast over the controls of root.
void BroadcastSettingsChanged(QWidget *root);
