#pragma once

// The dialogs of the user and role browsers: create a user or a role, grant and revoke the roles
// and system privileges of a user (or role), and change another user's password. Names typed by
// the user follow the typed-name rule; names from the dictionary are written as Oracle reads them
// back; passwords keep their case and are shown masked.

#include "browser/BasicOracleDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

// The checked texts of a check list, in list order.
QStringList CheckedTexts(const QListWidget *List);

// "Create a new user": CREATE USER with its identification, profile, account options and
// tablespaces, then the grants of the checked roles and privileges.
class TfrmToolNewUser : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolNewUser(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                    const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QLineEdit *edtUserName = nullptr;
    QRadioButton *rbnByPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QRadioButton *rbnExternally = nullptr;
    QRadioButton *rbnGlobally = nullptr;
    QLineEdit *edtGlobalName = nullptr;
    QComboBox *cbxProfile = nullptr;
    QComboBox *cbxDefaultTablespace = nullptr;
    QComboBox *cbxTemporaryTablespace = nullptr;
    QCheckBox *chkAccountLocked = nullptr;
    QCheckBox *chkPasswordExpired = nullptr;
    QWidget *tsPrivileges = nullptr;
    QWidget *tsRoles = nullptr;
    QListWidget *lbxPrivileges = nullptr;
    QListWidget *lbxRoles = nullptr;
};

// The grant dialogs' common part: a check list of everything that can be granted, checked where
// the grantee holds it when the dialog opens; the script grants what was checked and revokes what
// was unchecked.
class TfrmToolGrantToUser : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolGrantToUser(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                        const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    // What the grantee held when the dialog opened.
    const QStringList &Current() const { return FCurrent; }
    // The grantee is a role: the title says so.
    void SetGranteeIsRole();

    QListWidget *lbxGrants = nullptr;

protected:
    // Fills the list from the dictionary and checks what is held.
    void Fill(TOracleFactoryQueryClass ListQuery, const QString &ListColumn,
              TOracleFactoryQueryClass HeldQuery, const QString &HeldColumn);
    // How a granted entry is written: a role as a name, a privilege as its keywords.
    virtual QString GrantedText(const QString &Entry) const = 0;
    // Appended to each GRANT.
    virtual QString GrantSuffix() const { return QString(); }
    // "Grant role to" or "Grant privileges to"; the title adds "user" or "role" and the grantee.
    void SetTitle(const QString &Title);

    QStringList FCurrent;
    QString FTitle;
};

// "Grant role to user": roles granted (optionally WITH ADMIN OPTION) and revoked.
class TfrmToolGrantRoleToUser : public TfrmToolGrantToUser
{
    Q_OBJECT
public:
    TfrmToolGrantRoleToUser(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                            const QString &AnObjectName);

    QCheckBox *chkAdminOption = nullptr;

protected:
    QString GrantedText(const QString &Entry) const override;
    QString GrantSuffix() const override;
};

// "Grant privileges to user": system privileges granted and revoked.
class TfrmToolGrantPrivToUser : public TfrmToolGrantToUser
{
    Q_OBJECT
public:
    TfrmToolGrantPrivToUser(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                            const QString &AnObjectName);

protected:
    QString GrantedText(const QString &Entry) const override;
};

// "Create a new role": CREATE ROLE with its identification.
class TfrmToolNewRole : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolNewRole(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                    const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QLineEdit *edtRoleName = nullptr;
    QRadioButton *rbnNotIdentified = nullptr;
    QRadioButton *rbnByPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QRadioButton *rbnExternally = nullptr;
    QRadioButton *rbnGlobally = nullptr;
};

// "Change password": the new password of another user, typed twice. The caller runs the change.
class TfrmChangeUserPassword : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmChangeUserPassword(QWidget *AOwner);

    void SetData(const QString &UserName);
    QString GetNewPassworded() const;

    QLabel *lblUserName = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLineEdit *edtConfirmPassword = nullptr;

private:
    void btnOkClick();
};
