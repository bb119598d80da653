#include "core/WindowShortcuts.h"

#include "core/UnbuiltActions.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace
{

enum TShortcutOwner { soNone, soEnabled, soUnbuilt };

// The key combinations a press may stand for: the keypad and back-tab forms of the same key.
QList<QKeySequence> WindowShortcutKeys(const QKeyEvent *Key)
{
    const Qt::KeyboardModifiers modifiers = Key->modifiers() & ~Qt::KeypadModifier;
    QList<QKeySequence> keys{QKeySequence(QKeyCombination(modifiers, Qt::Key(Key->key())))};
    if (Key->key() == Qt::Key_Backtab) {
        keys.append(QKeySequence(QKeyCombination(modifiers, Qt::Key_Tab)));
        keys.append(
            QKeySequence(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key_Backtab)));
    }
    return keys;
}

bool WindowShortcutInContext(const QAction *Action, const QWidget *Holder, const QWidget *Editor)
{
    switch (Action->shortcutContext()) {
    case Qt::WidgetShortcut:
        return Holder == Editor;
    case Qt::WidgetWithChildrenShortcut:
    case Qt::WindowShortcut:
    case Qt::ApplicationShortcut:
        return true;
    }
    return false;
}

TShortcutOwner WindowShortcutOwner(QWidget *Editor, const QKeyEvent *Key)
{
    if (Key->key() == 0 || Key->key() == Qt::Key_unknown) {
        return soNone;
    }
    const QList<QKeySequence> keys = WindowShortcutKeys(Key);
    TShortcutOwner owner = soNone;
    for (QWidget *holder = Editor; holder; holder = holder->parentWidget()) {
        for (QAction *action : holder->actions()) {
            if (!action->isVisible() || !WindowShortcutInContext(action, holder, Editor)) {
                continue;
            }
            bool held = false;
            for (const QKeySequence &shortcut : action->shortcuts()) {
                held = held || keys.contains(shortcut);
            }
            if (!held) {
                continue;
            }
            if (action->isEnabled()) {
                return soEnabled;
            }
            if (IsUnbuiltAction(action)) {
                owner = soUnbuilt;
            }
        }
        if (holder->isWindow()) {
            break;
        }
    }
    return owner;
}

class TWindowShortcutRouter : public QObject
{
public:
    explicit TWindowShortcutRouter(QWidget *Editor) : QObject(Editor), FEditor(Editor) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != FEditor) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Left unaccepted, the press goes to the shortcut of the window.
            return WindowShortcutOwner(FEditor, static_cast<QKeyEvent *>(event)) != soNone;
        }
        if (event->type() == QEvent::KeyPress) {
            // Only the key of a feature that is not built reaches here; it must do nothing.
            return WindowShortcutOwner(FEditor, static_cast<QKeyEvent *>(event)) == soUnbuilt;
        }
        return false;
    }

private:
    QWidget *FEditor; // not owned: the router is its child
};

} // namespace

void RouteWindowShortcuts(QWidget *Editor)
{
    if (Editor) {
        Editor->installEventFilter(new TWindowShortcutRouter(Editor));
    }
}
