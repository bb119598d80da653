#pragma once

// Answers the modal dialogs of the connection dialogs and actions: message boxes with a queue of
// buttons (a default when the queue is empty), the Oracle error dialog by closing it, and every
// other dialog with the next scripted step. Each answer runs once the dialog's loop is running.

#include "core/DialogManager.h"
#include "core/ErrorMessage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

class TConnectionModalScript
{
public:
    using TStep = std::function<void(QDialog *)>;

    void Install()
    {
        TDialogManager::SetModalHook([this](QDialog *dialog) { OnModal(dialog); });
    }
    static void Uninstall() { TDialogManager::SetModalHook({}); }

    // Texts of the message boxes and error dialogs shown, in order.
    QStringList Shown;
    // Answers for message boxes, first in first out; then DefaultAnswer.
    QList<QMessageBox::StandardButton> Answers;
    QMessageBox::StandardButton DefaultAnswer = QMessageBox::Yes;
    // Tick "Don't show this message again" on the next suppressible box.
    bool SuppressNext = false;
    // Steps for the other dialogs, first in first out; a dialog without a step is cancelled.
    QList<TStep> Steps;
    int Unscripted = 0;

private:
    void OnModal(QDialog *dialog)
    {
        QPointer<QDialog> guard(dialog);
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            Shown << box->text();
            const QMessageBox::StandardButton answer =
                Answers.isEmpty() ? DefaultAnswer : Answers.takeFirst();
            const bool suppress = SuppressNext;
            SuppressNext = false;
            QTimer::singleShot(0, box, [box, answer, suppress] {
                if (suppress && box->checkBox()) {
                    box->checkBox()->setChecked(true);
                }
                QAbstractButton *button = box->button(answer);
                if (!button) {
                    button = box->button(QMessageBox::Ok);
                }
                if (button) {
                    button->click();
                } else {
                    box->reject();
                }
            });
            return;
        }
        if (auto *error = qobject_cast<TfrmErrorMessage *>(dialog)) {
            Shown << error->lblMessage->text();
            QTimer::singleShot(0, error, [error] { error->reject(); });
            return;
        }
        if (Steps.isEmpty()) {
            ++Unscripted;
            QTimer::singleShot(0, dialog, [guard] {
                if (guard) {
                    guard->reject();
                }
            });
            return;
        }
        TStep step = Steps.takeFirst();
        QTimer::singleShot(0, dialog, [guard, step] {
            if (guard) {
                step(guard.data());
            }
        });
    }
};
