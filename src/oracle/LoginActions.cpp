#include "oracle/LoginActions.h"

#include "oracle/ConnectionDialogs.h"
#include "oracle/Login.h"

#include <QApplication>

void TLoginConnectionActions::NewConnection()
{
    TfrmLogin login(QApplication::activeWindow());
    login.SetMultiSelect(true);
    login.FConnectMode = TfrmLogin::cmeNew;
    if (login.ShowModal() == QDialog::Accepted) {
        login.CreateDefaultPanels();
    }
}

void RegisterLoginActions()
{
    TSeam<TConnectionActionsSeam>::SetFactory(
        [] { return std::make_unique<TLoginConnectionActions>(); });
    RegisterManagementPasswordDialog();
}
