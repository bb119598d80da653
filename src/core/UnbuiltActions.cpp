#include "core/UnbuiltActions.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

namespace
{

const char *const UnbuiltProperty = "brenvoUnbuilt";

} // namespace

const QList<TUnbuiltAction> &UnbuiltActions()
{
    // One line per component; remove a line when the feature behind it is built.
    static const QList<TUnbuiltAction> list{
        // Main window
        {"frmMain", "acHelpSearch", "the help file"},
    };
    return list;
}

bool IsUnbuiltAction(const QString &Owner, const QString &Name)
{
    for (const TUnbuiltAction &entry : UnbuiltActions()) {
        if (Owner == QLatin1String(entry.Owner) && Name == QLatin1String(entry.Name) &&
            !(entry.Available && entry.Available())) {
            return true;
        }
    }
    return false;
}

bool IsUnbuiltAction(const QAction *Action)
{
    return Action && Action->property(UnbuiltProperty).toBool();
}

QString UnbuiltActionHint(const QString &Feature)
{
    return QCoreApplication::translate("UnbuiltActions", "Not available yet: %1 is not built.")
        .arg(Feature);
}

void DisableUnbuiltActions(QWidget *Owner)
{
    if (Owner == nullptr) {
        return;
    }
    QActionGroup *group = nullptr;
    for (const TUnbuiltAction &entry : UnbuiltActions()) {
        if (Owner->objectName() != QLatin1String(entry.Owner) ||
            (entry.Available && entry.Available())) {
            continue;
        }
        const QString name = QString::fromLatin1(entry.Name);
        const QString hint = entry.Hint
                                 ? QCoreApplication::translate("UnbuiltActions", entry.Hint)
                                 : UnbuiltActionHint(QString::fromLatin1(entry.Feature));
        // An owner's own action comes before one of a frame inside it that has the same name.
        auto *action = Owner->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        if (action == nullptr) {
            action = Owner->findChild<QAction *>(name);
        }
        if (action) {
            if (group == nullptr) {
                group = new QActionGroup(Owner);
                group->setObjectName(QStringLiteral("agUnbuilt"));
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
            }
            group->addAction(action);
            action->setToolTip(hint);
            action->setStatusTip(hint);
            action->setProperty(UnbuiltProperty, true);
        } else if (auto *menu = Owner->findChild<QMenu *>(name)) {
            menu->menuAction()->setVisible(false);
            menu->menuAction()->setProperty(UnbuiltProperty, true);
        } else if (auto *button = Owner->findChild<QAbstractButton *>(name)) {
            button->setEnabled(false);
            button->setToolTip(hint);
        }
    }
    if (group) {
        group->setEnabled(false);
    }
}
