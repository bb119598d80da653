#pragma once

// The schema browser's Users tab: the database users with marks for locked and Oracle-maintained
// accounts, the selected user's account data, roles, privileges, rights, quotas, objects, proxies,
// resource consumer groups and DDL, and actions to create, drop, lock and unlock users, change a
// password and grant and revoke what a user holds. The resource-group list is a sub-browser the
// role browser shows too.

#include "browser/OracleBrowser.h"

class QAction;
class QLabel;
class QToolBar;
class QTreeWidget;
class TfreSourceViewer;

// The resource consumer groups granted to a user or a role.
class TfreSubBrowserResourceGroups : public TfreSubBrowser
{
    Q_OBJECT
public:
    explicit TfreSubBrowserResourceGroups(QWidget *AOwner = nullptr);
    // AObjectType is "USER" or "ROLE".
    void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                  const TSchemaData &ASelected, const QString &AObjectType) override;
    using TfreSubBrowser::LoadData;

    QTreeWidget *lvwResourceGroups = nullptr;
};

// Images of the shared image list for the user list.
inline constexpr int imgUserLocked = 164;
inline constexpr int imgUserMaintained = 206;
inline constexpr int imgUserMaintainedLocked = 207;

// The image of a user row: locked (status holds LOCKED), Oracle-maintained, both, or none (-1).
// An empty status or flag stands for a column the list query did not select.
int UserListImage(const QString &AccountStatus, const QString &OracleMaintained);

// The texts of a quota row after the tablespace: maximum bytes and blocks and the share used,
// then the bytes and blocks used. A negative maximum is unlimited; a maximum of 0 bytes allows
// nothing, so no share is shown ("n/a").
QStringList UserQuotaTexts(const QString &MaxBytes, const QString &MaxBlocks, const QString &Bytes,
                           const QString &Blocks);

class TfreBrowserUsers : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TUserPage {
        upInfo,
        upRoles,
        upPrivileges,
        upRights,
        upQuotas,
        upObjects,
        upProxies,
        upResourceGroups,
        upSource
    };

    explicit TfreBrowserUsers(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    static bool IsAvailable(TConnID AConnID);

    bool UserSelected() const;
    void UpdateActions();

    QLabel *lblUserName = nullptr;
    QLabel *lblPassword = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblLockDate = nullptr;
    QLabel *lblExpiryDate = nullptr;
    QLabel *lblDefaultTablespace = nullptr;
    QLabel *lblTemporaryTablespace = nullptr;
    QLabel *lblCreated = nullptr;
    QLabel *lblProfile = nullptr;
    QLabel *lblExternalName = nullptr;
    QTreeWidget *lvRoles = nullptr;
    QTreeWidget *lvPrivileges = nullptr;
    QTreeWidget *lvRights = nullptr;
    QTreeWidget *lvQuotas = nullptr;
    QTreeWidget *lvObjects = nullptr;
    QTreeWidget *lvwProxies = nullptr;
    TfreSubBrowserResourceGroups *sbrResourceGroups = nullptr;
    TfreSourceViewer *svrSource = nullptr;

    QAction *acNewUser = nullptr;
    QAction *acDropUser = nullptr;
    QAction *acLockUser = nullptr;
    QAction *acnChangeUserPassword = nullptr;
    QAction *acRoleGrant = nullptr;
    QAction *acRoleRevoke = nullptr;
    QAction *acPrivGrant = nullptr;
    QAction *acPrivRevoke = nullptr;
    QAction *acRightGrant = nullptr;
    QAction *acRightRevoke = nullptr;
    QAction *acSetQuota = nullptr;
    QAction *acGrantProxy = nullptr;
    QAction *acRevokeProxy = nullptr;

private:
    void LoadInfo();
    void LoadList(int PageIndex);
    void ReloadPage(int PageIndex);
    void NewUserExecute();
    void DropUserExecute();
    void LockUserExecute();
    void ChangePasswordExecute();
    void RoleGrantExecute();
    void SetQuotaExecute();
    void RoleRevokeExecute();
    void PrivGrantExecute();
    void PrivRevokeExecute();
    void RightGrantExecute();
    void RightRevokeExecute();
    void RevokeProxyExecute();
};

// The grants and revokes the user and role browsers share; Grantee is a user or a role. Each
// returns true when the change was made (the dialog ended with OK, the confirmation with Yes).
bool GranteeGrantRoles(QWidget *Owner, TConnID ConnID, const QString &Grantee, bool IsRole = false);
bool GranteeRevokeRole(QWidget *Owner, TConnID ConnID, const QString &Grantee, const QString &Role);
bool GranteeGrantPrivileges(QWidget *Owner, TConnID ConnID, const QString &Grantee,
                            bool IsRole = false);
bool GranteeRevokePrivilege(QWidget *Owner, TConnID ConnID, const QString &Grantee,
                            const QString &Privilege);
// IsRole preselects the grantee among the roles of the rights dialog, else among the users.
bool GranteeGrantRights(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                        const QString &Grantee, bool IsRole);
// A column right is revoked on the whole object: Oracle revokes it from every column.
bool GranteeRevokeRight(QWidget *Owner, TConnID ConnID, const QString &Grantee,
                        const QString &ObjectOwner, const QString &ObjectName, const QString &Privilege);

// Makes the frame available to the schema browser under its class name.
void RegisterUsersBrowserFrame();
