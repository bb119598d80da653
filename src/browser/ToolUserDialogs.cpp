#include "browser/ToolUserDialogs.h"

#include "core/DialogManager.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryUserRoleProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

QLineEdit *UdPasswordEdit(QWidget *Parent, const QString &Name)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(Name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QRadioButton *UdRadio(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *radio = new QRadioButton(Caption, Parent);
    radio->setObjectName(Name);
    return radio;
}

QComboBox *UdDropDown(QWidget *Parent, const QString &Name)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    combo->setEditable(false);
    return combo;
}

QListWidget *UdCheckList(QWidget *Parent, const QString &Name, const QStringList &Texts)
{
    auto *list = new QListWidget(Parent);
    list->setObjectName(Name);
    for (const QString &text : Texts) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// A system privilege as GRANT and REVOKE take it: its keywords, nothing else.
QString UdPrivilege(const QString &Privilege)
{
    static const QRegularExpression words(QStringLiteral("^[A-Za-z_]+( [A-Za-z_]+)*$"));
    if (!words.match(Privilege).hasMatch()) {
        throw EToolDialogError(QStringLiteral("\"%1\" is no system privilege.").arg(Privilege));
    }
    return Privilege;
}

} // namespace

QStringList CheckedTexts(const QListWidget *List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i) {
        if (List->item(i)->checkState() == Qt::Checked) {
            texts << List->item(i)->text();
        }
    }
    return texts;
}

// ---------------------------------------------------------------------------------------------
// New user

TfrmToolNewUser::TfrmToolNewUser(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                 const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Create a new user"));
    auto *layout = new QVBoxLayout(tsGeneral);
    auto *nameForm = new QFormLayout;
    edtUserName = new QLineEdit(tsGeneral);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    nameForm->addRow(tr("User name"), edtUserName);
    layout->addLayout(nameForm);

    auto *identification = new QGroupBox(tr("Identification properties"), tsGeneral);
    auto *idGrid = new QGridLayout(identification);
    rbnByPassword = UdRadio(identification, QStringLiteral("rbnByPassword"), tr("By password:"));
    rbnByPassword->setChecked(true);
    // The password keeps its case: Oracle compares passwords case-sensitively.
    edtPassword = UdPasswordEdit(identification, QStringLiteral("edtPassword"));
    rbnExternally = UdRadio(identification, QStringLiteral("rbnExternally"), tr("Externally"));
    rbnGlobally = UdRadio(identification, QStringLiteral("rbnGlobally"), tr("Globally as:"));
    edtGlobalName = new QLineEdit(identification);
    edtGlobalName->setObjectName(QStringLiteral("edtGlobalName"));
    idGrid->addWidget(rbnByPassword, 0, 0);
    idGrid->addWidget(edtPassword, 0, 1);
    idGrid->addWidget(rbnExternally, 1, 0);
    idGrid->addWidget(rbnGlobally, 2, 0);
    idGrid->addWidget(edtGlobalName, 2, 1);
    layout->addWidget(identification);

    auto *profileForm = new QFormLayout;
    cbxProfile = UdDropDown(tsGeneral, QStringLiteral("cbxProfile"));
    profileForm->addRow(tr("User profile"), cbxProfile);
    layout->addLayout(profileForm);

    auto *storage = new QGroupBox(tr("Storage properties"), tsGeneral);
    auto *storageForm = new QFormLayout(storage);
    cbxDefaultTablespace = UdDropDown(storage, QStringLiteral("cbxDefaultTablespace"));
    cbxTemporaryTablespace = UdDropDown(storage, QStringLiteral("cbxTemporaryTablespace"));
    storageForm->addRow(tr("Default tablespace"), cbxDefaultTablespace);
    storageForm->addRow(tr("Temporary tablespace"), cbxTemporaryTablespace);
    layout->addWidget(storage);

    auto *account = new QGroupBox(tr("Account options"), tsGeneral);
    auto *accountLayout = new QVBoxLayout(account);
    chkAccountLocked = new QCheckBox(tr("Create locked account"), account);
    chkAccountLocked->setObjectName(QStringLiteral("chkAccountLocked"));
    chkPasswordExpired = new QCheckBox(tr("Set password expired"), account);
    chkPasswordExpired->setObjectName(QStringLiteral("chkPasswordExpired"));
    accountLayout->addWidget(chkAccountLocked);
    accountLayout->addWidget(chkPasswordExpired);
    layout->addWidget(account);
    layout->addStretch();

    tsPrivileges = new QWidget;
    tsPrivileges->setObjectName(QStringLiteral("tsPrivileges"));
    tsRoles = new QWidget;
    tsRoles->setObjectName(QStringLiteral("tsRoles"));
    pcMain->insertTab(1, tsPrivileges, tr("Privileges"));
    pcMain->insertTab(2, tsRoles, tr("Roles"));

    QStringList privileges;
    QStringList roles;
    Guarded([&] {
        cbxProfile->addItem(QString());
        cbxProfile->addItems(DictionaryValues(TDDQueryProfileList::Class(), QString(), QString(),
                                              QStringLiteral("PROFILE")));
        cbxProfile->setCurrentIndex(cbxProfile->findText(QStringLiteral("DEFAULT")));
        auto ds = OpenDictionary(TDDQueryTablespaceList::Class(), QString(), QString());
        const bool hasContents = ds->FindField(QStringLiteral("CONTENTS")) != nullptr;
        for (; !ds->Eof(); ds->Next()) {
            const QString name = ds->FieldByName(QStringLiteral("TABLESPACE_NAME")).AsString();
            const bool temporary =
                hasContents
                && ds->FieldByName(QStringLiteral("CONTENTS")).AsString() == QLatin1String("TEMPORARY");
            if (!hasContents || temporary) {
                cbxTemporaryTablespace->addItem(name);
            }
            if (!hasContents || !temporary) {
                cbxDefaultTablespace->addItem(name);
            }
        }
        privileges = DictionaryValues(TDDQueryPrivilegeList::Class(), QString(), QString(),
                                      QStringLiteral("NAME"));
        roles = DictionaryValues(TDDQueryRoleList::Class(), QString(), QString(),
                                 QStringLiteral("ROLE"));
    });
    Guarded([&] {
        // The database's own defaults are proposed, so the new user gets what it would get
        // without the clauses; the first entry otherwise.
        auto defaults = OpenDictionary(TDDQueryDefaultTablespaces::Class(), QString(), QString());
        for (; !defaults->Eof(); defaults->Next()) {
            const QString property = defaults->FieldByName(QStringLiteral("PROPERTY_NAME")).AsString();
            QComboBox *list = property == QLatin1String("DEFAULT_TEMP_TABLESPACE") ? cbxTemporaryTablespace
                                                                                   : cbxDefaultTablespace;
            const int index =
                list->findText(defaults->FieldByName(QStringLiteral("PROPERTY_VALUE")).AsString());
            if (index >= 0) {
                list->setCurrentIndex(index);
            }
        }
    });
    lbxPrivileges = UdCheckList(tsPrivileges, QStringLiteral("lbxPrivileges"), privileges);
    (new QVBoxLayout(tsPrivileges))->addWidget(lbxPrivileges);
    lbxRoles = UdCheckList(tsRoles, QStringLiteral("lbxRoles"), roles);
    (new QVBoxLayout(tsRoles))->addWidget(lbxRoles);
}

void TfrmToolNewUser::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    const QString user =
        QuoteOracleNameIfNeeded(TypedName(edtUserName->text(), QStringLiteral("Specify a user name first!")));
    QString identified;
    if (rbnByPassword->isChecked()) {
        if (edtPassword->text().isEmpty()) {
            throw EToolDialogError(QStringLiteral("Specify a password first!"));
        }
        identified = Kw(QStringLiteral("  IDENTIFIED BY ")) + QuoteSQLPassword(edtPassword->text());
    } else if (rbnGlobally->isChecked()) {
        if (edtGlobalName->text().trimmed().isEmpty()) {
            throw EToolDialogError(QStringLiteral("Specify a global identification first!"));
        }
        identified = Kw(QStringLiteral("  IDENTIFIED GLOBALLY AS ")) + QuoteSQLLiteral(edtGlobalName->text());
    } else {
        identified = Kw(QStringLiteral("  IDENTIFIED EXTERNALLY"));
    }
    if (cbxDefaultTablespace->currentText().isEmpty()) {
        throw EToolDialogError(QStringLiteral("Specify the default tablespace!"));
    }
    if (cbxTemporaryTablespace->currentText().isEmpty()) {
        throw EToolDialogError(QStringLiteral("Specify the temporary tablespace!"));
    }
    AddProc(QStringLiteral("REM Create a new Oracle user ..."));
    AddProc(QStringLiteral("REM"));
    AddProc(Kw(QStringLiteral("CREATE USER ")) + user);
    AddProc(identified);
    if (!cbxProfile->currentText().isEmpty()) {
        AddProc(Kw(QStringLiteral("  PROFILE ")) + DictName(cbxProfile->currentText()));
    }
    if (chkAccountLocked->isChecked()) {
        AddProc(Kw(QStringLiteral("  ACCOUNT LOCK")));
    }
    if (chkPasswordExpired->isChecked()) {
        AddProc(Kw(QStringLiteral("  PASSWORD EXPIRE")));
    }
    AddProc(Kw(QStringLiteral("  DEFAULT TABLESPACE ")) + DictName(cbxDefaultTablespace->currentText()));
    AddProc(Kw(QStringLiteral("  TEMPORARY TABLESPACE ")) + DictName(cbxTemporaryTablespace->currentText())
            + QLatin1Char(';'));
    AddProc(QStringLiteral("REM"));
    AddProc(QStringLiteral("REM Grant roles ..."));
    AddProc(QStringLiteral("REM"));
    for (const QString &role : CheckedTexts(lbxRoles)) {
        AddProc(Kw(QStringLiteral("GRANT ")) + DictName(role) + Kw(QStringLiteral(" TO ")) + user
                + QLatin1Char(';'));
    }
    AddProc(QStringLiteral("REM"));
    AddProc(QStringLiteral("REM Grant privileges ..."));
    AddProc(QStringLiteral("REM"));
    for (const QString &privilege : CheckedTexts(lbxPrivileges)) {
        AddProc(Kw(QStringLiteral("GRANT ")) + UdPrivilege(privilege) + Kw(QStringLiteral(" TO "))
                + user + QLatin1Char(';'));
    }
}

// ---------------------------------------------------------------------------------------------
// Grants of roles and privileges

TfrmToolGrantToUser::TfrmToolGrantToUser(QWidget *AOwner, TConnID AConnID,
                                         const QString &ASchemaName, const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    auto *layout = new QVBoxLayout(tsGeneral);
    lbxGrants = UdCheckList(tsGeneral, QStringLiteral("lbxGrants"), {});
    layout->addWidget(lbxGrants);
}

void TfrmToolGrantToUser::Fill(TOracleFactoryQueryClass ListQuery, const QString &ListColumn,
                               TOracleFactoryQueryClass HeldQuery, const QString &HeldColumn)
{
    Guarded([&] {
        QStringList entries = DictionaryValues(ListQuery, QString(), QString(), ListColumn);
        entries.sort();
        for (const QString &entry : entries) {
            auto *item = new QListWidgetItem(entry, lbxGrants);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        FCurrent = DictionaryValues(HeldQuery, FSchemaName, FSchemaName, HeldColumn);
        for (int i = 0; i < lbxGrants->count(); ++i) {
            if (FCurrent.contains(lbxGrants->item(i)->text())) {
                lbxGrants->item(i)->setCheckState(Qt::Checked);
            }
        }
    });
}

void TfrmToolGrantToUser::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    const QString grantee = DictName(FSchemaName);
    for (int i = 0; i < lbxGrants->count(); ++i) {
        const QString entry = lbxGrants->item(i)->text();
        const bool checked = lbxGrants->item(i)->checkState() == Qt::Checked;
        const bool held = FCurrent.contains(entry);
        if (checked && !held) {
            AddProc(Kw(QStringLiteral("GRANT ")) + GrantedText(entry) + Kw(QStringLiteral(" TO "))
                    + grantee + GrantSuffix() + QLatin1Char(';'));
        } else if (!checked && held) {
            AddProc(Kw(QStringLiteral("REVOKE ")) + GrantedText(entry) + Kw(QStringLiteral(" FROM "))
                    + grantee + QLatin1Char(';'));
        }
    }
}

void TfrmToolGrantToUser::SetTitle(const QString &Title)
{
    FTitle = Title;
    setWindowTitle(FTitle + QStringLiteral(" user ") + FSchemaName);
}

void TfrmToolGrantToUser::SetGranteeIsRole()
{
    setWindowTitle(FTitle + QStringLiteral(" role ") + FSchemaName);
}

TfrmToolGrantRoleToUser::TfrmToolGrantRoleToUser(QWidget *AOwner, TConnID AConnID,
                                                 const QString &ASchemaName,
                                                 const QString &AnObjectName)
    : TfrmToolGrantToUser(AOwner, AConnID, ASchemaName, AnObjectName)
{
    SetTitle(tr("Grant role to"));
    chkAdminOption = new QCheckBox(tr("Grant with ADMIN option"), tsGeneral);
    chkAdminOption->setObjectName(QStringLiteral("chkAdminOption"));
    tsGeneral->layout()->addWidget(chkAdminOption);
    Fill(TDDQueryRoleList::Class(), QStringLiteral("ROLE"), TDDQueryRolesPerUser::Class(),
         QStringLiteral("GRANTED_ROLE"));
}

QString TfrmToolGrantRoleToUser::GrantedText(const QString &Entry) const
{
    return DictName(Entry);
}

QString TfrmToolGrantRoleToUser::GrantSuffix() const
{
    return chkAdminOption->isChecked() ? Kw(QStringLiteral(" WITH ADMIN OPTION")) : QString();
}

TfrmToolGrantPrivToUser::TfrmToolGrantPrivToUser(QWidget *AOwner, TConnID AConnID,
                                                 const QString &ASchemaName,
                                                 const QString &AnObjectName)
    : TfrmToolGrantToUser(AOwner, AConnID, ASchemaName, AnObjectName)
{
    SetTitle(tr("Grant privileges to"));
    Fill(TDDQueryPrivilegeList::Class(), QStringLiteral("NAME"), TDDQueryPrivsPerUser::Class(),
         QStringLiteral("PRIVILEGE"));
}

QString TfrmToolGrantPrivToUser::GrantedText(const QString &Entry) const
{
    return UdPrivilege(Entry);
}

// ---------------------------------------------------------------------------------------------
// New role

TfrmToolNewRole::TfrmToolNewRole(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                 const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Create a new role"));
    auto *layout = new QVBoxLayout(tsGeneral);
    auto *nameForm = new QFormLayout;
    edtRoleName = new QLineEdit(tsGeneral);
    edtRoleName->setObjectName(QStringLiteral("edtRoleName"));
    nameForm->addRow(tr("Role name"), edtRoleName);
    layout->addLayout(nameForm);
    auto *identification = new QGroupBox(tr("Identification"), tsGeneral);
    auto *grid = new QGridLayout(identification);
    rbnNotIdentified = UdRadio(identification, QStringLiteral("rbnNotIdentified"), tr("Not identified"));
    rbnNotIdentified->setChecked(true);
    rbnByPassword =
        UdRadio(identification, QStringLiteral("rbnByPassword"), tr("Identified by password:"));
    edtPassword = UdPasswordEdit(identification, QStringLiteral("edtPassword"));
    rbnExternally =
        UdRadio(identification, QStringLiteral("rbnExternally"), tr("Identified externally"));
    rbnGlobally = UdRadio(identification, QStringLiteral("rbnGlobally"), tr("Identified globally"));
    grid->addWidget(rbnNotIdentified, 0, 0);
    grid->addWidget(rbnByPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(rbnExternally, 2, 0);
    grid->addWidget(rbnGlobally, 3, 0);
    layout->addWidget(identification);
    layout->addStretch();
}

void TfrmToolNewRole::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    const QString role = QuoteOracleNameIfNeeded(
        TypedName(edtRoleName->text(), QStringLiteral("Specify a role name first!")));
    QString identified;
    if (rbnByPassword->isChecked()) {
        if (edtPassword->text().isEmpty()) {
            throw EToolDialogError(QStringLiteral("Specify a password first!"));
        }
        identified = Kw(QStringLiteral("  IDENTIFIED BY ")) + QuoteSQLPassword(edtPassword->text());
    } else if (rbnExternally->isChecked()) {
        identified = Kw(QStringLiteral("  IDENTIFIED EXTERNALLY"));
    } else if (rbnGlobally->isChecked()) {
        identified = Kw(QStringLiteral("  IDENTIFIED GLOBALLY"));
    } else {
        identified = Kw(QStringLiteral("  NOT IDENTIFIED"));
    }
    AddProc(Kw(QStringLiteral("CREATE ROLE ")) + role);
    AddProc(identified + QLatin1Char(';'));
}

// ---------------------------------------------------------------------------------------------
// Change password

TfrmChangeUserPassword::TfrmChangeUserPassword(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmChangeUserPassword"));
    setWindowTitle(tr("Change password"));
    auto *form = new QFormLayout(pnlMain);
    lblUserName = new QLabel(pnlMain);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    edtNewPassword = UdPasswordEdit(pnlMain, QStringLiteral("edtNewPassword"));
    edtConfirmPassword = UdPasswordEdit(pnlMain, QStringLiteral("edtConfirmPassword"));
    form->addRow(tr("User name"), lblUserName);
    form->addRow(tr("New password"), edtNewPassword);
    form->addRow(tr("Confirm new password"), edtConfirmPassword);
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    FormCreate();
}

void TfrmChangeUserPassword::SetData(const QString &UserName)
{
    lblUserName->setText(UserName);
}

QString TfrmChangeUserPassword::GetNewPassworded() const
{
    return edtNewPassword->text();
}

void TfrmChangeUserPassword::btnOkClick()
{
    const QString password = edtNewPassword->text();
    if (password != edtConfirmPassword->text()) {
        Dialogs()->Error(tr("The passwords don't match!"));
        return;
    }
    if (password.isEmpty()) {
        Dialogs()->Error(tr("Specify a password first!"));
        return;
    }
    try {
        QuoteSQLPassword(password);
    } catch (const EOracleNameError &e) {
        Dialogs()->Error(e.Message());
        return;
    }
    accept();
}
