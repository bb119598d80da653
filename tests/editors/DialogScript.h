#pragma once

// Answers the modal dialogs of a test in order: each dialog that the dialog manager runs is
// handed to the next step of the script once it shows; a dialog left open is rejected.

#include "core/DialogManager.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class TDialogScript
{
public:
    using TStep = std::function<void(QDialog *)>;

    TDialogScript()
    {
        auto steps = FSteps;
        auto seen = FSeen;
        TDialogManager::SetModalHook([steps, seen](QDialog *dialog) {
            seen->append(DialogText(dialog));
            TStep step = steps->isEmpty() ? TStep() : steps->takeFirst();
            QTimer::singleShot(0, dialog, [dialog, step] {
                if (step) {
                    step(dialog);
                }
                if (dialog->isVisible()) {
                    dialog->reject();
                }
            });
        });
    }
    ~TDialogScript() { TDialogManager::SetModalHook({}); }

    TDialogScript &Then(TStep step)
    {
        FSteps->append(std::move(step));
        return *this;
    }
    // A message box answered with Button.
    TDialogScript &Answer(QMessageBox::StandardButton Button)
    {
        return Then([Button](QDialog *d) {
            if (auto *box = qobject_cast<QMessageBox *>(d); box && box->button(Button)) {
                box->button(Button)->click();
            }
        });
    }
    // A file dialog that picks Path.
    TDialogScript &ChooseFile(const QString &Path)
    {
        return Then([Path](QDialog *d) {
            if (auto *files = qobject_cast<QFileDialog *>(d)) {
                files->selectFile(Path);
                QMetaObject::invokeMethod(files, "accept");
            }
        });
    }
    TDialogScript &Cancel()
    {
        return Then([](QDialog *d) { d->reject(); });
    }
    // What each dialog said (a message box's text, else its title), in order.
    QStringList Seen() const { return *FSeen; }
    int Pending() const { return int(FSteps->size()); }

private:
    static QString DialogText(QDialog *dialog)
    {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            return box->text();
        }
        return dialog->windowTitle();
    }
    std::shared_ptr<QList<TStep>> FSteps = std::make_shared<QList<TStep>>();
    std::shared_ptr<QStringList> FSeen = std::make_shared<QStringList>();
};
