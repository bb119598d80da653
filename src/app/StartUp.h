#pragma once

#include "platform/SingleInstance.h"

#include <QString>
#include <QStringList>

#include <functional>

class TfrmMain;

// What a run of the program lets a caller watch or replace; the program itself sets none. A test
// that runs the program in a process of its own reports through them.
struct TStartUpHooks {
    // Shows the message of a start that cannot hand over to the running instance, in place of
    // the message box.
    std::function<void(const QString &Message)> ShowMessage;
    // The main window is shown; the event loop starts next.
    std::function<void(TfrmMain *MainWindow)> MainWindowShown;
    // The main window was brought forward for a later start.
    std::function<void(TfrmMain *MainWindow)> Activated;
};

// Registers the program's tools, window classes, frames and services, as the program does before
// anything else; a test that opens the program's windows calls it to get every one of them.
void RegisterProgramUnits();

// The program: one instance per user. A later start hands its files to the running instance and
// ends with 0 once that instance has taken them and shows its window, else with 1 after a
// message that names the running process. The first start opens its own files after the login.
int BrenvoMain(int argc, char **argv, const TStartUpHooks &Hooks = {});

// [FileOpen("path")] lines for the files named on the command line, made absolute against the
// current folder.
QStringList CommandLineFileRequests(const QStringList &FileNames);

// The message of a later start that does not get through to the running instance (Result is
// hoHidden or hoFailed).
QString HandOverFailureMessage(const TSingleInstanceGuard &Guard, THandOverResult Result);
