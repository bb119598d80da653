#include "core/Application.h"

#include "core/ErrorFollowUp.h"
#include "core/ErrorMessage.h"
#include "core/MainForm.h"
#include "core/Seams.h"

#include <QWidget>

#include <stdexcept>

TBrenvoApplication::TBrenvoApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Torv"));
    setApplicationName(QStringLiteral("Brenvo"));
    setApplicationDisplayName(QStringLiteral("Brenvo"));
    setApplicationVersion(ProgramFileVersion());
}

bool TBrenvoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        DisplayErrorMessage(activeWindow(), e);
    } catch (...) {
        DisplayErrorMessage(activeWindow(), std::runtime_error("Unknown error"));
    }
    return false;
}

void DisplayErrorMessage(QWidget *owner, const std::exception &error)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowFlags() & Qt::WindowStaysOnTopHint) {
            const bool visible = w->isVisible();
            w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
            if (visible) {
                w->show();
            }
        }
    }
    // Oracle errors get the error dialog with their code and details; anything else a plain box.
    if (!ShowOracleErrorDialog(owner, error)) {
        DialogManager()->ShowError(owner, QString::fromUtf8(error.what()));
    }
    if (const TErrorFollowUp followUp = ErrorFollowUp()) {
        followUp(owner, error);
    }
}

TErrorFollowUp &ErrorFollowUp()
{
    static TErrorFollowUp followUp;
    return followUp;
}
