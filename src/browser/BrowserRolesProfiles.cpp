#include "browser/BrowserRolesProfiles.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUsers.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/ToolUserDialogs.h"
#include "core/DialogManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryUserRoleProfile.h"
#include "oracle/OracleManager.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace
{

// Fills List from the query's rows, one line of the named fields each (an empty name: an empty
// column; a missing field: an empty text).
void RpLines(QObject *Owner, QTreeWidget *List, TConnID ConnID, const QString &SchemaName,
             const QString &ObjectName, TOracleFactoryQueryClass Query, const QStringList &Fields)
{
    auto ds = BrowserOpenQuery(Owner, ConnID, SchemaName, ObjectName, Query);
    for (; !ds->Eof(); ds->Next()) {
        QStringList texts;
        for (const QString &field : Fields) {
            texts << (field.isEmpty() || !ds->FindField(field) ? QString() : BrowserFieldText(*ds, field));
        }
        BrowserAddLine(List, texts);
    }
}

bool RpRowSelected(const QTreeWidget *List)
{
    return List->currentItem() && List->currentItem()->isSelected();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Roles

TfreBrowserRoles::TfreBrowserRoles(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserRoles"));
    QToolBar *bar = nullptr;

    QWidget *roles = BrowserListPage(QStringLiteral("tsRoles"), QStringLiteral("tbrRoles"), bar);
    acGrantRole = BrowserMakeAction(this, bar, QStringLiteral("acGrantRole"), tr("&Grant ..."),
                                    tr("Grant a role to the selected role"));
    acRevokeRole = BrowserMakeAction(this, bar, QStringLiteral("acRevokeRole"), tr("&Revoke ..."),
                                     tr("Revoke role from the selected role"));
    lvRoles = BrowserMakeList(roles, QStringLiteral("lvRoles"), {tr("Role"), tr("Admin"), tr("Default")},
                              {200, 60, 60});
    roles->layout()->addWidget(lvRoles);
    AddPage(roles, tr("Roles"));

    QWidget *privileges = BrowserListPage(QStringLiteral("tsPrivileges"), QStringLiteral("tbrPrivileges"), bar);
    acGrantPriv = BrowserMakeAction(this, bar, QStringLiteral("acGrantPriv"), tr("&Grant ..."),
                                    tr("Grant privilege to the selected role"));
    acRevokePriv = BrowserMakeAction(this, bar, QStringLiteral("acRevokePriv"), tr("&Revoke ..."),
                                     tr("Revoke privilege from the selected role"));
    lvPrivileges = BrowserMakeList(privileges, QStringLiteral("lvPrivileges"),
                                   {tr("Privilege"), tr("Admin"), tr("Via role")}, {250, 60, 150});
    privileges->layout()->addWidget(lvPrivileges);
    AddPage(privileges, tr("Privileges"));

    QWidget *rights = BrowserListPage(QStringLiteral("tsRights"), QStringLiteral("tbrRights"), bar);
    acGrantRight = BrowserMakeAction(this, bar, QStringLiteral("acGrantRight"), tr("&Grant ..."),
                                     tr("Grant right to the selected role"));
    acRevokeRight = BrowserMakeAction(this, bar, QStringLiteral("acRevokeRight"), tr("&Revoke ..."),
                                      tr("Revoke right from the selected role"));
    lvRights = BrowserMakeList(rights, QStringLiteral("lvRights"),
                               {tr("Owner"), tr("Object name"), tr("Column name"), tr("Grantor"),
                                tr("Privilege"), tr("Grantable")},
                               {100, 150, 100, 100, 100, 70});
    rights->layout()->addWidget(lvRights);
    AddPage(rights, tr("Rights"));

    QWidget *grantees = BrowserListPage(QStringLiteral("tsGrantees"), QString(), bar);
    lvwGrantees = BrowserMakeList(grantees, QStringLiteral("lvwGrantees"),
                                  {tr("Grantee"), tr("Type"), tr("Admin?"), tr("Default?")},
                                  {200, 60, 60, 60});
    lvwGrantees->setSelectionBehavior(QAbstractItemView::SelectRows);
    grantees->layout()->addWidget(lvwGrantees);
    AddPage(grantees, tr("Grantees"));

    QWidget *groups = BrowserNewPage(QStringLiteral("tsResourceGroups"));
    sbrResourceGroups = BrowserFillPage(groups, new TfreSubBrowserResourceGroups(groups));
    AddPage(groups, tr("Resource groups"));

    QWidget *source = BrowserNewPage(QStringLiteral("tsSource"));
    svrSource = BrowserFillPage(source, new TfreSourceViewer(source));
    svrSource->setObjectName(QStringLiteral("svrSource"));
    AddPage(source, tr("Source"));

    acNewRole = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acNewRole"), tr("&New ..."),
                                  tr("Create a new role ..."));
    acDropRole = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDropRole"),
                                   tr("&Drop role ..."), tr("Drop the selected role"));
    pumList->addAction(acNewRole);
    pumList->addAction(acDropRole);

    BrowserConnectAction(this, acNewRole, &TfreBrowserRoles::NewRoleExecute);
    BrowserConnectAction(this, acDropRole, &TfreBrowserRoles::DropRoleExecute);
    BrowserConnectAction(this, acGrantRole, &TfreBrowserRoles::GrantRoleExecute);
    BrowserConnectAction(this, acRevokeRole, &TfreBrowserRoles::RevokeRoleExecute);
    BrowserConnectAction(this, acGrantPriv, &TfreBrowserRoles::GrantPrivExecute);
    BrowserConnectAction(this, acRevokePriv, &TfreBrowserRoles::RevokePrivExecute);
    BrowserConnectAction(this, acGrantRight, &TfreBrowserRoles::GrantRightExecute);
    BrowserConnectAction(this, acRevokeRight, &TfreBrowserRoles::RevokeRightExecute);
    for (QTreeWidget *list : {lvRoles, lvPrivileges, lvRights}) {
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    }

    SetPageName(tr("Roles"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserRoles::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

bool TfreBrowserRoles::RoleSelected() const
{
    return !Selected().Caption.isEmpty();
}

void TfreBrowserRoles::UpdateActions()
{
    const bool selected = RoleSelected();
    acNewRole->setEnabled(!SchemaName().isEmpty());
    acDropRole->setEnabled(selected);
    acGrantRole->setEnabled(selected);
    acGrantPriv->setEnabled(selected);
    acGrantRight->setEnabled(selected);
    acRevokeRole->setEnabled(selected && RpRowSelected(lvRoles));
    // A privilege that comes through another role is revoked from that role, not from this one.
    QTreeWidgetItem *privilege = lvPrivileges->currentItem();
    acRevokePriv->setEnabled(selected && RpRowSelected(lvPrivileges) && privilege->text(2).isEmpty());
    acRevokeRight->setEnabled(selected && RpRowSelected(lvRights));
}

void TfreBrowserRoles::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserRoles::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                      const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryRoleList::Class(), QStringLiteral("ROLE"), QString(), -1,
                    HasImages);
}

void TfreBrowserRoles::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case rpResourceGroups:
            sbrResourceGroups->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                        QStringLiteral("ROLE"));
            break;
        case rpSource:
            svrSource->SetConnection(ConnID());
            BrowserLoadSource(svrSource, ConnID(), TScriptGeneratorClass::TScriptRoleGenerator,
                              QStringLiteral("ROLE"), SchemaName(), Selected().Caption);
            break;
        default:
            LoadList(PageIndex);
            break;
        }
    });
    UpdateActions();
}

void TfreBrowserRoles::LoadList(int PageIndex)
{
    QTreeWidget *list = PageIndex == rpRoles        ? lvRoles
                        : PageIndex == rpPrivileges ? lvPrivileges
                        : PageIndex == rpRights     ? lvRights
                        : PageIndex == rpGrantees   ? lvwGrantees
                                                    : nullptr;
    if (!list) {
        return;
    }
    list->setUpdatesEnabled(false);
    list->clear();
    const auto done = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    if (!RoleSelected()) {
        return;
    }
    const QString role = Selected().Caption;
    switch (PageIndex) {
    case rpRoles:
        RpLines(this, list, ConnID(), SchemaName(), role, TDDQueryRolesPerRole::Class(),
                {"GRANTED_ROLE", "ADMIN_OPTION", "DEFAULT_ROLE"});
        break;
    case rpPrivileges:
        RpLines(this, list, ConnID(), SchemaName(), role, TDDQueryPrivsPerRole::Class(),
                {"PRIVILEGE", "ADMIN_OPTION", "GRANTED_ROLE"});
        break;
    case rpRights:
        RpLines(this, list, ConnID(), SchemaName(), role, TDDQueryRightsPerRole::Class(),
                {"OWNER", "TABLE_NAME", "", "GRANTOR", "PRIVILEGE", "GRANTABLE"});
        RpLines(this, list, ConnID(), SchemaName(), role, TDDQueryColumnRightsPerRole::Class(),
                {"OWNER", "TABLE_NAME", "COLUMN_NAME", "GRANTOR", "PRIVILEGE", "GRANTABLE"});
        break;
    case rpGrantees:
        RpLines(this, list, ConnID(), SchemaName(), role, TDDQueryUsersPerRole::Class(),
                {"GRANTEE", "GRANTEE_TYPE", "ADMIN_OPTION", "DEFAULT_ROLE"});
        break;
    default:
        break;
    }
}

void TfreBrowserRoles::ReloadPage(int PageIndex)
{
    SetPageLoaded(PageIndex, false);
    LoadPage(PageIndex);
}

void TfreBrowserRoles::NewRoleExecute()
{
    if (BrowserRunToolDialog(std::make_unique<TfrmToolNewRole>(this, ConnID(), SchemaName(),
                                                               Selected().Caption))) {
        RefreshList(true);
    }
}

void TfreBrowserRoles::DropRoleExecute()
{
    if (!RoleSelected()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandDropRole::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql, tr("Are you sure you want to drop this role?"))) {
        RefreshList(false);
    }
}

void TfreBrowserRoles::GrantRoleExecute()
{
    if (RoleSelected() && GranteeGrantRoles(this, ConnID(), Selected().Caption, true)) {
        ReloadPage(rpRoles);
    }
}

void TfreBrowserRoles::RevokeRoleExecute()
{
    QTreeWidgetItem *item = lvRoles->currentItem();
    if (RoleSelected() && item && GranteeRevokeRole(this, ConnID(), Selected().Caption, item->text(0))) {
        ReloadPage(rpRoles);
    }
}

void TfreBrowserRoles::GrantPrivExecute()
{
    if (RoleSelected() && GranteeGrantPrivileges(this, ConnID(), Selected().Caption, true)) {
        ReloadPage(rpPrivileges);
    }
}

void TfreBrowserRoles::RevokePrivExecute()
{
    QTreeWidgetItem *item = lvPrivileges->currentItem();
    if (RoleSelected() && item && item->text(2).isEmpty()
        && GranteeRevokePrivilege(this, ConnID(), Selected().Caption, item->text(0))) {
        ReloadPage(rpPrivileges);
    }
}

void TfreBrowserRoles::GrantRightExecute()
{
    if (RoleSelected() && GranteeGrantRights(this, ConnID(), SchemaName(), Selected().Caption, true)) {
        ReloadPage(rpRights);
    }
}

void TfreBrowserRoles::RevokeRightExecute()
{
    QTreeWidgetItem *item = lvRights->currentItem();
    if (RoleSelected() && item
        && GranteeRevokeRight(this, ConnID(), Selected().Caption, item->text(0), item->text(1),
                              item->text(4))) {
        ReloadPage(rpRights);
    }
}

// ---------------------------------------------------------------------------------------------
// Profiles

QString ProfileLimitValue(const QString &ResourceName, const QString &Typed)
{
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression fraction(QStringLiteral("^[0-9]+ */ *[1-9][0-9]*$|^[0-9]*\\.[0-9]+$|^[0-9]+\\.$"));
    const QString value = Typed.trimmed();
    const QString upper = value.toUpper();
    const QString resource = ResourceName.toUpper();
    if (upper == QLatin1String("DEFAULT")) {
        return upper;
    }
    if (resource == QLatin1String("PASSWORD_VERIFY_FUNCTION")) {
        if (upper == QLatin1String("NULL")) {
            return upper;
        }
        try {
            return QuoteTypedOracleName(value);
        } catch (const EOracleNameError &) {
            throw EOracleNameError(
                QStringLiteral("The limit \"%1\" cannot be used: PASSWORD_VERIFY_FUNCTION takes a "
                               "function name, NULL or DEFAULT.")
                    .arg(Typed));
        }
    }
    if (upper == QLatin1String("UNLIMITED") || whole.match(value).hasMatch()) {
        return upper;
    }
    const bool passwordTime =
        resource.startsWith(QLatin1String("PASSWORD_")) && resource.endsWith(QLatin1String("_TIME"));
    if (passwordTime && fraction.match(value).hasMatch()) {
        return value;
    }
    throw EOracleNameError(
        passwordTime
            ? QStringLiteral("The limit \"%1\" cannot be used: %2 takes a number of days (a whole "
                             "number or a fraction such as 1/24), UNLIMITED or DEFAULT.")
                  .arg(Typed, ResourceName)
            : QStringLiteral("The limit \"%1\" cannot be used: %2 takes a whole number, UNLIMITED "
                             "or DEFAULT.")
                  .arg(Typed, ResourceName));
}

TfreBrowserProfiles::TfreBrowserProfiles(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserProfiles"));
    QToolBar *bar = nullptr;
    QWidget *resources = BrowserListPage(QStringLiteral("tsResources"), QString(), bar);
    lvResources = BrowserMakeList(resources, QStringLiteral("lvResources"),
                                  {tr("Resource name"), tr("Resource type"), tr("Limit")},
                                  {200, 100, 150});
    lvResources->setSelectionBehavior(QAbstractItemView::SelectRows);
    resources->layout()->addWidget(lvResources);
    AddPage(resources, tr("Resources"));

    QWidget *users = BrowserListPage(QStringLiteral("tsUsers"), QString(), bar);
    lvUsers = BrowserMakeList(users, QStringLiteral("lvUsers"),
                              {tr("User name"), tr("Status"), tr("Expiry"), tr("Default TS"),
                               tr("Temporary TS"), tr("Ext. name")},
                              {150, 100, 130, 100, 100, 100});
    lvUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    users->layout()->addWidget(lvUsers);
    AddPage(users, tr("Users"));

    QWidget *source = BrowserNewPage(QStringLiteral("tsSource"));
    svrSource = BrowserFillPage(source, new TfreSourceViewer(source));
    svrSource->setObjectName(QStringLiteral("svrSource"));
    AddPage(source, tr("Source"));

    acDropProfile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDropProfile"),
                                      tr("&Drop ..."), tr("Drop the selected profile"));
    acnAlterProfileLimit =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnAlterProfileLimit"),
                          tr("Alter profile limit"), tr("Change profile limit"));
    pumList->addAction(acDropProfile);
    pumList->addAction(acnAlterProfileLimit);
    BrowserConnectAction(this, acDropProfile, &TfreBrowserProfiles::DropProfileExecute);
    BrowserConnectAction(this, acnAlterProfileLimit, &TfreBrowserProfiles::AlterProfileLimitExecute);
    connect(lvResources, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(lvResources, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (acnAlterProfileLimit->isEnabled()) {
            acnAlterProfileLimit->trigger();
        }
    });
    connect(pcMain, &TBrowserPageControl::currentChanged, this, [this] { UpdateActions(); });

    SetPageName(tr("Profiles"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserProfiles::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

bool TfreBrowserProfiles::ProfileSelected() const
{
    return !Selected().Caption.isEmpty();
}

void TfreBrowserProfiles::UpdateActions()
{
    const bool selected = ProfileSelected();
    acDropProfile->setEnabled(selected);
    acnAlterProfileLimit->setEnabled(selected && pcMain->currentIndex() == ppResources
                                     && RpRowSelected(lvResources));
}

void TfreBrowserProfiles::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserProfiles::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                         const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryProfileList::Class(), QStringLiteral("PROFILE"), QString(),
                    -1, HasImages);
}

void TfreBrowserProfiles::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        const QString profile = Selected().Caption;
        switch (PageIndex) {
        case ppResources: {
            lvResources->setUpdatesEnabled(false);
            lvResources->clear();
            const auto done = qScopeGuard([this] { lvResources->setUpdatesEnabled(true); });
            if (ProfileSelected()) {
                RpLines(this, lvResources, ConnID(), SchemaName(), profile,
                        TDDQueryResourcesPerProfile::Class(), {"RESOURCE_NAME", "RESOURCE_TYPE", "LIMIT"});
            }
            break;
        }
        case ppUsers: {
            lvUsers->setUpdatesEnabled(false);
            lvUsers->clear();
            const auto done = qScopeGuard([this] { lvUsers->setUpdatesEnabled(true); });
            if (ProfileSelected()) {
                RpLines(this, lvUsers, ConnID(), SchemaName(), profile, TDDQueryUsersPerProfile::Class(),
                        {"USERNAME", "ACCOUNT_STATUS", "EXPIRY_DATE", "DEFAULT_TABLESPACE",
                         "TEMPORARY_TABLESPACE", "EXTERNAL_NAME"});
            }
            break;
        }
        case ppSource:
            svrSource->SetConnection(ConnID());
            BrowserLoadSource(svrSource, ConnID(), TScriptGeneratorClass::TScriptProfileGenerator,
                              QStringLiteral("PROFILE"), SchemaName(), profile);
            break;
        default:
            break;
        }
    });
    UpdateActions();
}

void TfreBrowserProfiles::DropProfileExecute()
{
    if (!ProfileSelected()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandDropProfile::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql, tr("Are you sure you want to drop this profile?"))) {
        RefreshList(false);
    }
}

void TfreBrowserProfiles::AlterProfileLimitExecute()
{
    QTreeWidgetItem *item = lvResources->currentItem();
    if (!ProfileSelected() || !item) {
        return;
    }
    const QString profile = Selected().Caption;
    const QString resource = item->text(0);
    static const QRegularExpression keyword(QStringLiteral("^[A-Z_]+$"));
    if (!keyword.match(resource).hasMatch()) {
        throw EOracleNameError(QStringLiteral("\"%1\" is no profile resource.").arg(resource));
    }
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("dlgAlterProfileLimit"));
    box.setWindowTitle(tr("Alter profile ") + profile);
    box.setLabelText(tr("Limit ") + resource);
    box.setTextValue(item->text(2));
    box.setInputMode(QInputDialog::TextInput);
    BrowserSizeInputBox(box);
    if (TDialogManager::ExecModal(&box) != QDialog::Accepted) {
        return;
    }
    const QString value = ProfileLimitValue(resource, box.textValue());
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    manager->ExecQuery(ConnID(), this,
                       QStringLiteral("alter profile %1 limit %2 %3")
                           .arg(QuoteOracleName(profile), resource, value),
                       true);
    RefreshList(true);
    SetPageLoaded(ppResources, false);
    LoadPage(ppResources);
}

// ---------------------------------------------------------------------------------------------
// Rollback segments

TfreBrowserRollbackSegments::TfreBrowserRollbackSegments(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserRollbackSegments"));
    QWidget *info = BrowserNewPage(QStringLiteral("tsInfo"));
    {
        auto *form = new QFormLayout(info);
        const auto row = [&](QLabel *&Label, const char *Name, const QString &Caption) {
            Label = BrowserValueLabel(info, QString::fromLatin1(Name));
            form->addRow(Caption, Label);
        };
        row(lblSegmentName, "lblSegmentName", tr("Segment name"));
        row(lblOwner, "lblOwner", tr("Owner"));
        row(lblTablespaceName, "lblTablespaceName", tr("Tablespace name"));
        row(lblFileName, "lblFileName", tr("Datafile name"));
        row(lblInitialExtent, "lblInitialExtent", tr("Initial extent"));
        row(lblNextExtent, "lblNextExtent", tr("Next extent"));
        row(lblMinExtents, "lblMinExtents", tr("Min. extents"));
        row(lblMaxExtents, "lblMaxExtents", tr("Max. extents"));
        row(lblPctIncrease, "lblPctIncrease", tr("Pct. increase"));
        row(lblStatus, "lblStatus", tr("Status"));
    }
    AddPage(info, tr("Info"));
    QWidget *source = BrowserNewPage(QStringLiteral("tsSource"));
    svrSource = BrowserFillPage(source, new TfreSourceViewer(source));
    svrSource->setObjectName(QStringLiteral("svrSource"));
    AddPage(source, tr("Source"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"),
                               tr("Drop rollback segment"), tr("Drop the selected rollback segment"));
    tbrOracleBrowser->addSeparator();
    acOnline = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acOnline"),
                                 tr("Set rollback segment online"),
                                 tr("Set the selected rollback segment online"));
    acOffline = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acOffline"),
                                  tr("Set rollback segment offline"),
                                  tr("Set the selected rollback segment offline"));
    pumList->addAction(acDrop);
    pumList->addSeparator();
    pumList->addAction(acOnline);
    pumList->addAction(acOffline);
    connect(acDrop, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            Run(TSQLCommandDropRS::Class(), tr("Are you sure you want to drop this rollback segment?"));
        });
    });
    connect(acOnline, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { Run(TSQLCommandOnlineRS::Class(), QString()); }); });
    connect(acOffline, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { Run(TSQLCommandOfflineRS::Class(), QString()); }); });

    SetPageName(tr("Rollback segments"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserRollbackSegments::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

bool TfreBrowserRollbackSegments::SegmentSelected() const
{
    return !SchemaName().isEmpty() && !Selected().Caption.isEmpty();
}

void TfreBrowserRollbackSegments::UpdateActions()
{
    const bool selected = SegmentSelected();
    acDrop->setEnabled(selected);
    acOnline->setEnabled(selected);
    acOffline->setEnabled(selected);
}

void TfreBrowserRollbackSegments::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserRollbackSegments::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                                 const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(), TDDQueryRollbackSegList::Class());
    for (; !ds->Eof(); ds->Next()) {
        const QString status = BrowserFieldText(*ds, QStringLiteral("STATUS"));
        const int image = status == QLatin1String("ONLINE")    ? imgRollbackSegmentOnline
                          : status == QLatin1String("OFFLINE") ? imgRollbackSegmentOffline
                                                               : -1;
        AddProc(this, nullptr, BrowserFieldText(*ds, QStringLiteral("SEGMENT_NAME")), image, -1, 0, false);
    }
    HasImages = true;
}

void TfreBrowserRollbackSegments::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case rspInfo:
            LoadInfo();
            break;
        case rspSource:
            svrSource->SetConnection(ConnID());
            BrowserLoadSource(svrSource, ConnID(),
                              TScriptGeneratorClass::TScriptRollbackSegmentGenerator,
                              QStringLiteral("ROLLBACK SEGMENT"), SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
    UpdateActions();
}

void TfreBrowserRollbackSegments::LoadInfo()
{
    const QList<QPair<QLabel *, const char *>> fields{
        {lblSegmentName, "SEGMENT_NAME"},   {lblOwner, "OWNER"},
        {lblTablespaceName, "TABLESPACE_NAME"}, {lblFileName, "FILE_NAME"},
        {lblStatus, "STATUS"},              {lblInitialExtent, "INITIAL_EXTENT"},
        {lblNextExtent, "NEXT_EXTENT"},     {lblMinExtents, "MIN_EXTENTS"},
        {lblMaxExtents, "MAX_EXTENTS"},     {lblPctIncrease, "PCT_INCREASE"}};
    for (const auto &field : fields) {
        field.first->clear();
    }
    if (!SegmentSelected()) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryRollbackSegInfo::Class());
    if (ds->Eof()) {
        return;
    }
    for (const auto &field : fields) {
        field.first->setText(BrowserFieldText(*ds, QString::fromLatin1(field.second)));
    }
}

void TfreBrowserRollbackSegments::Run(TOracleFactoryQueryClass Command, const QString &ConfirmMessage)
{
    if (!SegmentSelected()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, Command, sql);
    if (BrowserRunStatement(this, ConnID(), sql, ConfirmMessage)) {
        RefreshList(true);
    }
}

void RegisterRolesBrowserFrame()
{
    RegisterBrowserFrameClass(BrowserFrameClassOf<TfreBrowserRoles>(QStringLiteral("TfreBrowserRoles")));
}

void RegisterProfilesBrowserFrame()
{
    RegisterBrowserFrameClass(BrowserFrameClassOf<TfreBrowserProfiles>(QStringLiteral("TfreBrowserProfiles")));
}

void RegisterRollbackSegmentsBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserRollbackSegments>(QStringLiteral("TfreBrowserRollbackSegments")));
}
