#pragma once

// The schema browser's Roles, Profiles and Rollback segments tabs: database-wide objects with
// their detail pages. Roles are granted and revoked through the user browser's dialogs and
// revoke commands (the statements are the same for a role as for a user); a profile's limit is
// altered through an input box whose value is checked before anything runs; rollback segments
// are dropped and switched online or offline by name.

#include "browser/OracleBrowser.h"

class QAction;
class QLabel;
class QToolBar;
class QTreeWidget;
class TfreSourceViewer;
class TfreSubBrowserResourceGroups;

class TfreBrowserRoles : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TRolePage { rpRoles, rpPrivileges, rpRights, rpGrantees, rpResourceGroups, rpSource };

    explicit TfreBrowserRoles(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    static bool IsAvailable(TConnID AConnID);

    bool RoleSelected() const;
    void UpdateActions();

    QTreeWidget *lvRoles = nullptr;
    QTreeWidget *lvPrivileges = nullptr;
    QTreeWidget *lvRights = nullptr;
    QTreeWidget *lvwGrantees = nullptr;
    TfreSubBrowserResourceGroups *sbrResourceGroups = nullptr;
    TfreSourceViewer *svrSource = nullptr;
    QAction *acNewRole = nullptr;
    QAction *acDropRole = nullptr;
    QAction *acGrantRole = nullptr;
    QAction *acRevokeRole = nullptr;
    QAction *acGrantPriv = nullptr;
    QAction *acRevokePriv = nullptr;
    QAction *acGrantRight = nullptr;
    QAction *acRevokeRight = nullptr;

private:
    void LoadList(int PageIndex);
    void ReloadPage(int PageIndex);
    void NewRoleExecute();
    void DropRoleExecute();
    void GrantRoleExecute();
    void RevokeRoleExecute();
    void GrantPrivExecute();
    void RevokePrivExecute();
    void GrantRightExecute();
    void RevokeRightExecute();
};

// The limit of a profile resource as ALTER PROFILE takes it, from the text the user typed: a
// whole number, UNLIMITED or DEFAULT (any case); for the password times also a fraction of days
// (1/24, 0.5); for PASSWORD_VERIFY_FUNCTION a function name (typed-name rule), NULL or DEFAULT.
// Anything else is refused with an EOracleNameError that says what the resource takes.
QString ProfileLimitValue(const QString &ResourceName, const QString &Typed);

class TfreBrowserProfiles : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TProfilePage { ppResources, ppUsers, ppSource };

    explicit TfreBrowserProfiles(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    static bool IsAvailable(TConnID AConnID);

    bool ProfileSelected() const;
    void UpdateActions();

    QTreeWidget *lvResources = nullptr;
    QTreeWidget *lvUsers = nullptr;
    TfreSourceViewer *svrSource = nullptr;
    QAction *acDropProfile = nullptr;
    QAction *acnAlterProfileLimit = nullptr;

private:
    void DropProfileExecute();
    void AlterProfileLimitExecute();
};

class TfreBrowserRollbackSegments : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TRollbackSegmentPage { rspInfo, rspSource };

    explicit TfreBrowserRollbackSegments(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    static bool IsAvailable(TConnID AConnID);

    bool SegmentSelected() const;
    void UpdateActions();

    QLabel *lblSegmentName = nullptr;
    QLabel *lblOwner = nullptr;
    QLabel *lblTablespaceName = nullptr;
    QLabel *lblFileName = nullptr;
    QLabel *lblInitialExtent = nullptr;
    QLabel *lblNextExtent = nullptr;
    QLabel *lblMinExtents = nullptr;
    QLabel *lblMaxExtents = nullptr;
    QLabel *lblPctIncrease = nullptr;
    QLabel *lblStatus = nullptr;
    TfreSourceViewer *svrSource = nullptr;
    QAction *acDrop = nullptr;
    QAction *acOnline = nullptr;
    QAction *acOffline = nullptr;

private:
    void LoadInfo();
    void Run(TOracleFactoryQueryClass Command, const QString &ConfirmMessage);
};

// Images of the shared image list for online and offline rollback segments.
inline constexpr int imgRollbackSegmentOnline = 14;
inline constexpr int imgRollbackSegmentOffline = 15;

// Make the frames available to the schema browser under their class names.
void RegisterRolesBrowserFrame();
void RegisterProfilesBrowserFrame();
void RegisterRollbackSegmentsBrowserFrame();
