#pragma once

#include "core/Seams.h"

// The connection actions until the connection manager and its actions take over: "New
// connection" (also run at start-up) opens the login dialog and the default windows of the new
// connection. Everything else stays as the null actions have it.
class TLoginConnectionActions : public TConnectionActionsSeam
{
public:
    void NewConnection() override;
};

// Makes TLoginConnectionActions the connection actions the main window creates, and
// TfrmSetManagementPassword the dialog of the connection settings page.
void RegisterLoginActions();
