#pragma once

// The database link and advanced queue dialogs of the link and queue browsers.

#include "browser/BasicOracleDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// "New database link": CREATE [SHARED] [PUBLIC] DATABASE LINK with the remote user, the
// authentication and the connect string. Names follow the typed-name rule, passwords are written
// in double quotes with their case kept, the connect string as a string literal.
class TfrmToolNewDBLink : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolNewDBLink(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                      const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QLineEdit *edtLinkName = nullptr;
    QCheckBox *chkPublic = nullptr;
    QCheckBox *chkShared = nullptr;
    QRadioButton *rbtSpecificUser = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QRadioButton *rbtCurrentUser = nullptr;
    QRadioButton *rbtAuthOSUser = nullptr;
    QLineEdit *edtAuthUserName = nullptr;
    QLineEdit *edtAuthPassword = nullptr;
    QRadioButton *rbtSystemAuth = nullptr;
    QLineEdit *edtConnectString = nullptr;
};

// "Create new queue": a PL/SQL block that creates an advanced queue in the browsed schema through
// DBMS_AQADM and starts it.
class TfrmToolNewQueue : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolNewQueue(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                     const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QComboBox *cbxQueueTable = nullptr;
    QLineEdit *edtQueueName = nullptr;
    QComboBox *cbxQueueType = nullptr;
    QLineEdit *edtMaxRetries = nullptr;
    QLineEdit *edtRetryDelay = nullptr;
    QLineEdit *edtRetentionTime = nullptr;
    QLineEdit *edtComment = nullptr;
    QCheckBox *chkDependencyTracking = nullptr;
    QCheckBox *chkAutoCommit = nullptr;
    QCheckBox *chkStartEnqueue = nullptr;
    QCheckBox *chkStartDequeue = nullptr;
};
