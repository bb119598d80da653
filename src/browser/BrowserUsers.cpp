#include "browser/BrowserUsers.h"

#include "browser/BrowserFamily.h"
#include "browser/SourceViewer.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/ToolStorageDialogs.h"
#include "browser/ToolUserDialogs.h"
#include "core/DialogManager.h"
#include "core/UnbuiltActions.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryUserRoleProfile.h"
#include "oracle/OracleManager.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace
{

const QString UsDateFormat = QStringLiteral("MM/dd/yyyy, hh:mm:ss");

QString UsDate(TBrenvoDataset &Dataset, const QString &Field)
{
    const TOraField &field = Dataset.FieldByName(Field);
    return field.IsNull() ? QString() : field.AsDateTime().toString(UsDateFormat);
}

QString UsColumnText(TBrenvoDataset &Dataset, const QString &Field)
{
    return Dataset.FindField(Field) ? BrowserFieldText(Dataset, Field) : QString();
}

} // namespace

QStringList UserQuotaTexts(const QString &MaxBytes, const QString &MaxBlocks, const QString &Bytes,
                           const QString &Blocks)
{
    const double maxBytes = MaxBytes.toDouble();
    QStringList texts;
    if (maxBytes < 0) {
        texts << QStringLiteral("unlimited") << QStringLiteral("unlimited") << QStringLiteral("n/a");
    } else {
        texts << MaxBytes << MaxBlocks
              << (maxBytes == 0 ? QStringLiteral("n/a")
                                : QString::number(Bytes.toDouble() / maxBytes * 100.0, 'f', 1));
    }
    return texts << Bytes << Blocks;
}

int UserListImage(const QString &AccountStatus, const QString &OracleMaintained)
{
    int image = AccountStatus.contains(QLatin1String("LOCKED")) ? imgUserLocked : -1;
    if (OracleMaintained == QLatin1String("Y")) {
        image = image == imgUserLocked ? imgUserMaintainedLocked : imgUserMaintained;
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// Shared grants and revokes

bool GranteeGrantRoles(QWidget *Owner, TConnID ConnID, const QString &Grantee, bool IsRole)
{
    auto dialog = std::make_unique<TfrmToolGrantRoleToUser>(Owner, ConnID, Grantee, QString());
    if (IsRole) {
        dialog->SetGranteeIsRole();
    }
    return BrowserRunToolDialog(std::move(dialog));
}

bool GranteeRevokeRole(QWidget *Owner, TConnID ConnID, const QString &Grantee, const QString &Role)
{
    TSQLLines sql;
    BrowserBuildStatement(ConnID, Grantee, Role, TSQLCommandRevokeRole::Class(), sql);
    return BrowserRunStatement(Owner, ConnID, sql,
                               QObject::tr("Are you sure you want to revoke this role?"));
}

bool GranteeGrantPrivileges(QWidget *Owner, TConnID ConnID, const QString &Grantee, bool IsRole)
{
    auto dialog = std::make_unique<TfrmToolGrantPrivToUser>(Owner, ConnID, Grantee, QString());
    if (IsRole) {
        dialog->SetGranteeIsRole();
    }
    return BrowserRunToolDialog(std::move(dialog));
}

bool GranteeRevokePrivilege(QWidget *Owner, TConnID ConnID, const QString &Grantee,
                            const QString &Privilege)
{
    TSQLLines sql;
    BrowserBuildStatement(ConnID, Grantee, Privilege, TSQLCommandRevokePriv::Class(), sql);
    return BrowserRunStatement(Owner, ConnID, sql,
                               QObject::tr("Are you sure you want to revoke this privilege?"));
}

bool GranteeGrantRights(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                        const QString &Grantee, bool IsRole)
{
    auto dialog = std::make_unique<TfrmToolGrantRightsOnObject>(Owner, ConnID, SchemaName, QString());
    dialog->SetObjectType(QString());
    if (IsRole) {
        dialog->SetRole(Grantee);
    } else {
        dialog->SetUser(Grantee);
    }
    return BrowserRunToolDialog(std::move(dialog));
}

bool GranteeRevokeRight(QWidget *Owner, TConnID ConnID, const QString &Grantee,
                        const QString &ObjectOwner, const QString &ObjectName,
                        const QString &Privilege)
{
    TSQLLines sql;
    BrowserBuildStatement(ConnID, ObjectOwner, ObjectName, TSQLCommandRevokeFromObject::Class(), sql,
                          {Grantee, Privilege});
    return BrowserRunStatement(Owner, ConnID, sql,
                               QObject::tr("Are you sure you want to revoke this right?"));
}

// ---------------------------------------------------------------------------------------------
// Resource groups

TfreSubBrowserResourceGroups::TfreSubBrowserResourceGroups(QWidget *AOwner) : TfreSubBrowser(AOwner)
{
    setObjectName(QStringLiteral("sbrResourceGroups"));
    lvwResourceGroups = BrowserMakeList(
        this, QStringLiteral("lvwResourceGroups"),
        {tr("Grantee"), tr("Granted group"), tr("Grant option"), tr("Initial group")},
        {150, 200, 80, 80});
    BrowserFlatLayout(this)->addWidget(lvwResourceGroups);
    Loaded();
}

void TfreSubBrowserResourceGroups::LoadData(TConnID AConnID, bool AUseDBAViews,
                                            const QString &ASchemaName,
                                            const TSchemaData &ASelected,
                                            const QString &AObjectType)
{
    TfreSubBrowser::LoadData(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
    lvwResourceGroups->setUpdatesEnabled(false);
    lvwResourceGroups->clear();
    const auto done = qScopeGuard([this] { lvwResourceGroups->setUpdatesEnabled(true); });
    if (FSchemaName.isEmpty() || FSelected.Caption.isEmpty()) {
        return;
    }
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FSelected.Caption,
                               TDDQueryAssignedResourceGroups::Class(), {FObjectType});
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvwResourceGroups,
                       {BrowserFieldText(*ds, QStringLiteral("GRANTEE")),
                        BrowserFieldText(*ds, QStringLiteral("GRANTED_GROUP")),
                        BrowserFieldText(*ds, QStringLiteral("GRANT_OPTION")),
                        BrowserFieldText(*ds, QStringLiteral("INITIAL_GROUP"))});
    }
}

// ---------------------------------------------------------------------------------------------
// Users

TfreBrowserUsers::TfreBrowserUsers(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserUsers"));

    QWidget *info = BrowserNewPage(QStringLiteral("tsInfo"));
    {
        auto *form = new QFormLayout(info);
        const auto row = [&](QLabel *&Label, const char *Name, const QString &Caption) {
            Label = BrowserValueLabel(info, QString::fromLatin1(Name));
            form->addRow(Caption, Label);
        };
        row(lblUserName, "lblUserName", tr("User name"));
        row(lblPassword, "lblPassword", tr("Password"));
        row(lblStatus, "lblStatus", tr("Status"));
        row(lblLockDate, "lblLockDate", tr("Lock date"));
        row(lblExpiryDate, "lblExpiryDate", tr("Password expiry date"));
        row(lblDefaultTablespace, "lblDefaultTablespace", tr("Default tablespace"));
        row(lblTemporaryTablespace, "lblTemporaryTablespace", tr("Temporary tablespace"));
        row(lblCreated, "lblCreated", tr("Creation date"));
        row(lblProfile, "lblProfile", tr("Profile"));
        row(lblExternalName, "lblExternalName", tr("External name"));
    }
    AddPage(info, tr("Info"));

    QToolBar *bar = nullptr;
    QWidget *roles = BrowserListPage(QStringLiteral("tsRoles"), QStringLiteral("tbrRoles"), bar);
    acRoleGrant = BrowserMakeAction(this, bar, QStringLiteral("acRoleGrant"), tr("&Grant ..."),
                                    tr("Grant a role to the user"));
    acRoleRevoke = BrowserMakeAction(this, bar, QStringLiteral("acRoleRevoke"), tr("&Revoke ..."),
                                     tr("Revoke a role from the user"));
    lvRoles = BrowserMakeList(roles, QStringLiteral("lvRoles"),
                              {tr("Role name"), tr("Admin?"), tr("Default?")}, {200, 60, 60});
    roles->layout()->addWidget(lvRoles);
    AddPage(roles, tr("Roles"));

    QWidget *privileges = BrowserListPage(QStringLiteral("tsPrivileges"), QStringLiteral("tbrPrivileges"), bar);
    acPrivGrant = BrowserMakeAction(this, bar, QStringLiteral("acPrivGrant"), tr("&Grant ..."),
                                    tr("Grant a privilege to the user"));
    acPrivRevoke = BrowserMakeAction(this, bar, QStringLiteral("acPrivRevoke"), tr("&Revoke ..."),
                                     tr("Revoke a privilege from the user"));
    lvPrivileges = BrowserMakeList(privileges, QStringLiteral("lvPrivileges"),
                                   {tr("Privilege"), tr("Admin")}, {250, 60});
    privileges->layout()->addWidget(lvPrivileges);
    AddPage(privileges, tr("Privileges"));

    QWidget *rights = BrowserListPage(QStringLiteral("tsRights"), QStringLiteral("tbrRights"), bar);
    acRightGrant = BrowserMakeAction(this, bar, QStringLiteral("acRightGrant"), tr("&Grant ..."),
                                     tr("Grant a right to the user"));
    acRightRevoke = BrowserMakeAction(this, bar, QStringLiteral("acRightRevoke"), tr("&Revoke ..."),
                                      tr("Revoke a right from the user"));
    lvRights = BrowserMakeList(rights, QStringLiteral("lvRights"),
                               {tr("Owner"), tr("Object name"), tr("Column name"), tr("Grantor"),
                                tr("Privilege"), tr("Grantable?")},
                               {100, 150, 100, 100, 100, 70});
    rights->layout()->addWidget(lvRights);
    AddPage(rights, tr("Rights"));

    QWidget *quotas = BrowserListPage(QStringLiteral("tsQuotas"), QStringLiteral("tbrQuotas"), bar);
    acSetQuota = BrowserMakeAction(this, bar, QStringLiteral("acSetQuota"), tr("Set quota ..."),
                                   tr("Set quota on tablespace"));
    lvQuotas = BrowserMakeList(quotas, QStringLiteral("lvQuotas"),
                               {tr("Tablespace"), tr("Max. bytes"), tr("Max. blocks"), tr("% used"),
                                tr("Cur. bytes"), tr("Cur. blocks")},
                               {150, 100, 80, 60, 100, 80}, {1, 2, 3, 4, 5});
    quotas->layout()->addWidget(lvQuotas);
    AddPage(quotas, tr("Quotas"));

    QWidget *objects = BrowserListPage(QStringLiteral("tsObjects"), QString(), bar);
    lvObjects = BrowserMakeList(objects, QStringLiteral("lvObjects"),
                                {tr("Object name"), tr("Object type"), tr("Sub-object name"),
                                 tr("Created at"), tr("Modified at"), tr("Status")},
                                {200, 120, 120, 130, 130, 70});
    objects->layout()->addWidget(lvObjects);
    AddPage(objects, tr("Objects"));

    QWidget *proxies = BrowserListPage(QStringLiteral("tsProxies"), QStringLiteral("tbrProxies"), bar);
    acGrantProxy = BrowserMakeAction(this, bar, QStringLiteral("acGrantProxy"), tr("Grant proxy ..."),
                                     tr("Grant proxy access"));
    acRevokeProxy = BrowserMakeAction(this, bar, QStringLiteral("acRevokeProxy"),
                                      tr("Revoke proxy ..."), tr("Revoke proxy access"));
    // Offered for its place on the toolbar only: there is no operation behind it.
    acGrantProxy->setEnabled(false);
    acGrantProxy->setToolTip(tr("Grant proxy access: this action has no operation"));
    acGrantProxy->setStatusTip(acGrantProxy->toolTip());
    lvwProxies = BrowserMakeList(proxies, QStringLiteral("lvwProxies"),
                                 {tr("Proxy"), tr("Client"), tr("Authentication"),
                                  tr("Authorization constraint"), tr("Role"), tr("Proxy authority")},
                                 {100, 100, 100, 150, 100, 100});
    proxies->layout()->addWidget(lvwProxies);
    AddPage(proxies, tr("Proxies"));

    QWidget *groups = BrowserNewPage(QStringLiteral("tsResourceGroups"));
    sbrResourceGroups = BrowserFillPage(groups, new TfreSubBrowserResourceGroups(groups));
    AddPage(groups, tr("Resource groups"));

    QWidget *source = BrowserNewPage(QStringLiteral("tsSource"));
    svrSource = BrowserFillPage(source, new TfreSourceViewer(source));
    svrSource->setObjectName(QStringLiteral("svrSource"));
    AddPage(source, tr("Source"));

    acNewUser = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acNewUser"),
                                  tr("&New user ..."), tr("Create a new user"));
    acDropUser = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDropUser"),
                                   tr("Drop user"), tr("Drop the selected user"));
    tbrOracleBrowser->addSeparator();
    acLockUser = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acLockUser"),
                                   tr("Lock user"), tr("Lock the selected user account"));
    acLockUser->setCheckable(true);
    acnChangeUserPassword =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnChangeUserPassword"),
                          tr("Change password"), tr("Change the user password"));
    pumList->addAction(acNewUser);
    pumList->addAction(acDropUser);
    pumList->addSeparator();
    pumList->addAction(acLockUser);
    pumList->addAction(acnChangeUserPassword);

    BrowserConnectAction(this, acNewUser, &TfreBrowserUsers::NewUserExecute);
    BrowserConnectAction(this, acDropUser, &TfreBrowserUsers::DropUserExecute);
    BrowserConnectAction(this, acLockUser, &TfreBrowserUsers::LockUserExecute);
    BrowserConnectAction(this, acnChangeUserPassword, &TfreBrowserUsers::ChangePasswordExecute);
    BrowserConnectAction(this, acRoleGrant, &TfreBrowserUsers::RoleGrantExecute);
    BrowserConnectAction(this, acSetQuota, &TfreBrowserUsers::SetQuotaExecute);
    BrowserConnectAction(this, acRoleRevoke, &TfreBrowserUsers::RoleRevokeExecute);
    BrowserConnectAction(this, acPrivGrant, &TfreBrowserUsers::PrivGrantExecute);
    BrowserConnectAction(this, acPrivRevoke, &TfreBrowserUsers::PrivRevokeExecute);
    BrowserConnectAction(this, acRightGrant, &TfreBrowserUsers::RightGrantExecute);
    BrowserConnectAction(this, acRightRevoke, &TfreBrowserUsers::RightRevokeExecute);
    BrowserConnectAction(this, acRevokeProxy, &TfreBrowserUsers::RevokeProxyExecute);
    for (QTreeWidget *list : {lvRoles, lvPrivileges, lvRights, lvwProxies}) {
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    }

    SetPageName(tr("Users"));
    Loaded();
    DisableUnbuiltActions(this);
    UpdateActions();
}

bool TfreBrowserUsers::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

bool TfreBrowserUsers::UserSelected() const
{
    return !SchemaName().isEmpty() && !Selected().Caption.isEmpty();
}

void TfreBrowserUsers::UpdateActions()
{
    const bool selected = UserSelected();
    acDropUser->setEnabled(selected);
    acLockUser->setEnabled(selected);
    acLockUser->setChecked(selected && Selected().CustomInfo.contains(QLatin1String("LOCKED")));
    acnChangeUserPassword->setEnabled(selected);
    acRoleGrant->setEnabled(selected);
    acPrivGrant->setEnabled(selected);
    acRightGrant->setEnabled(selected);
    acSetQuota->setEnabled(selected);
    acRoleRevoke->setEnabled(selected && lvRoles->currentItem() && lvRoles->currentItem()->isSelected());
    acPrivRevoke->setEnabled(selected && lvPrivileges->currentItem()
                             && lvPrivileges->currentItem()->isSelected());
    acRightRevoke->setEnabled(selected && lvRights->currentItem() && lvRights->currentItem()->isSelected());
    acRevokeProxy->setEnabled(selected && lvwProxies->currentItem()
                              && lvwProxies->currentItem()->isSelected());
}

void TfreBrowserUsers::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserUsers::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                      const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = true;
    // The account status (the locked image, the lock action's check) is in the DBA view only:
    // read whenever the session may.
    auto ds = BrowserSchemaReach(ConnID(), SchemaName()) == TBrowserSchemaReach::Dba
                  ? BrowserOpenDbaQuery(this, ConnID(), SchemaName(), QString(),
                                        TDDQueryUserList::Class())
                  : BrowserOpenQuery(this, ConnID(), SchemaName(), QString(),
                                     TDDQueryUserList::Class());
    const bool hasStatus = ds->FindField(QStringLiteral("ACCOUNT_STATUS")) != nullptr;
    const bool hasMaintained = ds->FindField(QStringLiteral("ORACLE_MAINTAINED")) != nullptr;
    for (; !ds->Eof(); ds->Next()) {
        const QString status =
            hasStatus ? BrowserFieldText(*ds, QStringLiteral("ACCOUNT_STATUS")) : QString();
        const QString maintained =
            hasMaintained ? BrowserFieldText(*ds, QStringLiteral("ORACLE_MAINTAINED")) : QString();
        TNodeItem *node = AddProc(this, nullptr, BrowserFieldText(*ds, QStringLiteral("USERNAME")),
                                  UserListImage(status, maintained), -1, 0, false);
        // The lock action reads the status from the selected node's record.
        if (node && hasStatus) {
            node->Data().CustomInfo = SchemaDataText(status);
        }
    }
}

void TfreBrowserUsers::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case upInfo:
            LoadInfo();
            break;
        case upResourceGroups:
            sbrResourceGroups->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                        QStringLiteral("USER"));
            break;
        case upSource:
            svrSource->SetConnection(ConnID());
            BrowserLoadSource(svrSource, ConnID(), TScriptGeneratorClass::TScriptUserGenerator,
                              QStringLiteral("USER"), SchemaName(), Selected().Caption);
            break;
        default:
            LoadList(PageIndex);
            break;
        }
    });
    UpdateActions();
}

void TfreBrowserUsers::LoadInfo()
{
    for (QLabel *label : {lblUserName, lblPassword, lblStatus, lblLockDate, lblExpiryDate,
                          lblDefaultTablespace, lblTemporaryTablespace, lblCreated, lblProfile,
                          lblExternalName}) {
        label->clear();
    }
    if (!UserSelected()) {
        return;
    }
    // The page reads DBA_USERS in any case; its status column comes with the DBA views.
    auto ds = BrowserSchemaReach(ConnID(), SchemaName()) == TBrowserSchemaReach::Dba
                  ? BrowserOpenDbaQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                        TDDQueryUserInfo::Class())
                  : BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                     TDDQueryUserInfo::Class());
    if (ds->Eof()) {
        return;
    }
    lblUserName->setText(BrowserFieldText(*ds, QStringLiteral("USERNAME")));
    lblPassword->setText(BrowserFieldText(*ds, QStringLiteral("PASSWORD")) + tr(" (encrypted)"));
    lblStatus->setText(UsColumnText(*ds, QStringLiteral("ACCOUNT_STATUS")));
    lblLockDate->setText(UsDate(*ds, QStringLiteral("LOCK_DATE")));
    lblExpiryDate->setText(UsDate(*ds, QStringLiteral("EXPIRY_DATE")));
    lblDefaultTablespace->setText(BrowserFieldText(*ds, QStringLiteral("DEFAULT_TABLESPACE")));
    lblTemporaryTablespace->setText(BrowserFieldText(*ds, QStringLiteral("TEMPORARY_TABLESPACE")));
    lblCreated->setText(UsDate(*ds, QStringLiteral("CREATED")));
    lblProfile->setText(BrowserFieldText(*ds, QStringLiteral("PROFILE")));
    lblExternalName->setText(BrowserFieldText(*ds, QStringLiteral("EXTERNAL_NAME")));
}

void TfreBrowserUsers::LoadList(int PageIndex)
{
    QTreeWidget *list = PageIndex == upRoles        ? lvRoles
                        : PageIndex == upPrivileges ? lvPrivileges
                        : PageIndex == upRights     ? lvRights
                        : PageIndex == upQuotas     ? lvQuotas
                        : PageIndex == upObjects    ? lvObjects
                        : PageIndex == upProxies    ? lvwProxies
                                                    : nullptr;
    if (!list) {
        return;
    }
    list->setUpdatesEnabled(false);
    list->clear();
    const auto done = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    if (!UserSelected()) {
        return;
    }
    const QString user = Selected().Caption;
    const auto open = [&](TOracleFactoryQueryClass Query) {
        return BrowserOpenQuery(this, ConnID(), SchemaName(), user, Query);
    };
    const auto lines = [&](TOracleFactoryQueryClass Query, const QStringList &Fields) {
        auto ds = open(Query);
        for (; !ds->Eof(); ds->Next()) {
            QStringList texts;
            for (const QString &field : Fields) {
                texts << (field.isEmpty() ? QString() : BrowserFieldText(*ds, field));
            }
            BrowserAddLine(list, texts);
        }
    };
    switch (PageIndex) {
    case upRoles:
        lines(TDDQueryRolesPerUser::Class(), {"GRANTED_ROLE", "ADMIN_OPTION", "DEFAULT_ROLE"});
        break;
    case upPrivileges:
        lines(TDDQueryPrivsPerUser::Class(), {"PRIVILEGE", "ADMIN_OPTION"});
        break;
    case upRights:
        lines(TDDQueryRightsPerUser::Class(), {"OWNER", "TABLE_NAME", "", "GRANTOR", "PRIVILEGE", "GRANTABLE"});
        lines(TDDQueryColumnRightsPerUser::Class(),
              {"OWNER", "TABLE_NAME", "COLUMN_NAME", "GRANTOR", "PRIVILEGE", "GRANTABLE"});
        break;
    case upQuotas: {
        auto ds = open(TDDQueryQuotasPerUser::Class());
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(list, QStringList{BrowserFieldText(*ds, QStringLiteral("TABLESPACE_NAME"))}
                                     + UserQuotaTexts(BrowserFieldText(*ds, QStringLiteral("MAX_BYTES")),
                                                      BrowserFieldText(*ds, QStringLiteral("MAX_BLOCKS")),
                                                      BrowserFieldText(*ds, QStringLiteral("BYTES")),
                                                      BrowserFieldText(*ds, QStringLiteral("BLOCKS"))));
        }
        break;
    }
    case upObjects:
        lines(TDDQueryObjectsPerUser::Class(),
              {"OBJECT_NAME", "OBJECT_TYPE", "SUBOBJECT_NAME", "CREATED", "LAST_DDL_TIME", "STATUS"});
        break;
    case upProxies:
        lines(TDDQueryProxiesPerUser::Class(), {"PROXY", "CLIENT", "AUTHENTICATION",
                                                "AUTHORIZATION_CONSTRAINT", "ROLE", "PROXY_AUTHORITY"});
        break;
    default:
        break;
    }
}

void TfreBrowserUsers::ReloadPage(int PageIndex)
{
    SetPageLoaded(PageIndex, false);
    LoadPage(PageIndex);
}

void TfreBrowserUsers::NewUserExecute()
{
    if (BrowserRunToolDialog(std::make_unique<TfrmToolNewUser>(this, ConnID(), SchemaName(),
                                                               Selected().Caption))) {
        RefreshList(true);
    }
}

void TfreBrowserUsers::DropUserExecute()
{
    if (!UserSelected()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandDropUser::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql, tr("Are you sure you want to drop this user?"))) {
        RefreshList(false);
    }
}

void TfreBrowserUsers::LockUserExecute()
{
    // The check mark has flipped already: the word follows the account status.
    const bool locked = Selected().CustomInfo.contains(QLatin1String("LOCKED"));
    UpdateActions();
    if (!UserSelected()) {
        return;
    }
    const QString word = locked ? QStringLiteral("unlock") : QStringLiteral("lock");
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandLockUser::Class(),
                          sql, {word});
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to ") + word + tr(" this user?"))) {
        RefreshList(true);
    }
}

void TfreBrowserUsers::ChangePasswordExecute()
{
    if (!UserSelected()) {
        return;
    }
    TfrmChangeUserPassword dialog(this);
    dialog.SetData(Selected().Caption);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), Selected().Caption, QString(),
                          TSQLCommandChangeUserPassword::Class(), sql, {dialog.GetNewPassworded()});
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    // The password is part of the statement's text: it runs with bind variables off.
    manager->ExecQuery(ConnID(), this, sql.Lines(), false);
}

void TfreBrowserUsers::RoleGrantExecute()
{
    if (UserSelected() && GranteeGrantRoles(this, ConnID(), Selected().Caption)) {
        ReloadPage(upRoles);
    }
}

void TfreBrowserUsers::SetQuotaExecute()
{
    if (!UserSelected()) {
        return;
    }
    auto dialog = std::make_unique<TfrmToolSetQuota>(this, ConnID(), SchemaName(), Selected().Caption);
    dialog->SetUser(Selected().Caption);
    if (BrowserRunToolDialog(std::move(dialog))) {
        ReloadPage(upQuotas);
    }
}

void TfreBrowserUsers::RoleRevokeExecute()
{
    QTreeWidgetItem *item = lvRoles->currentItem();
    if (UserSelected() && item && GranteeRevokeRole(this, ConnID(), Selected().Caption, item->text(0))) {
        ReloadPage(upRoles);
    }
}

void TfreBrowserUsers::PrivGrantExecute()
{
    if (UserSelected() && GranteeGrantPrivileges(this, ConnID(), Selected().Caption)) {
        ReloadPage(upPrivileges);
    }
}

void TfreBrowserUsers::PrivRevokeExecute()
{
    QTreeWidgetItem *item = lvPrivileges->currentItem();
    if (UserSelected() && item
        && GranteeRevokePrivilege(this, ConnID(), Selected().Caption, item->text(0))) {
        ReloadPage(upPrivileges);
    }
}

void TfreBrowserUsers::RightGrantExecute()
{
    if (UserSelected() && GranteeGrantRights(this, ConnID(), SchemaName(), Selected().Caption, false)) {
        ReloadPage(upRights);
    }
}

void TfreBrowserUsers::RightRevokeExecute()
{
    QTreeWidgetItem *item = lvRights->currentItem();
    if (UserSelected() && item
        && GranteeRevokeRight(this, ConnID(), Selected().Caption, item->text(0), item->text(1),
                              item->text(4))) {
        ReloadPage(upRights);
    }
}

void TfreBrowserUsers::RevokeProxyExecute()
{
    QTreeWidgetItem *item = lvwProxies->currentItem();
    if (!UserSelected() || !item) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), item->text(1), item->text(0), TSQLCommandRevokeProxy::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql, tr("Are you sure you want to revoke this proxy?"))) {
        ReloadPage(upProxies);
    }
}

void RegisterUsersBrowserFrame()
{
    RegisterBrowserFrameClass(BrowserFrameClassOf<TfreBrowserUsers>(QStringLiteral("TfreBrowserUsers")));
}
