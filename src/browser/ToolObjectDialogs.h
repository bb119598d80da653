#pragma once

#include "browser/BasicOracleDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "Grant rights on object": GRANT of object privileges to a user, a role or PUBLIC.
class TfrmToolGrantRightsOnObject : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolGrantRightsOnObject(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;
    void SetObjectType(const QString &AType);
    void SetUser(const QString &UserName);
    void SetRole(const QString &RoleName);

    QRadioButton *rbnUser = nullptr;
    QRadioButton *rbnRole = nullptr;
    QRadioButton *rbnPublic = nullptr;
    QComboBox *cbxUserName = nullptr;
    QComboBox *cbxRoleName = nullptr;
    QComboBox *cbxOwner = nullptr;
    QComboBox *cbxType = nullptr;
    QComboBox *cbxObjectName = nullptr;
    QCheckBox *cbxGrantOption = nullptr;
    QWidget *pnlRights = nullptr;
    // SELECT, DELETE, REFERENCES, EXECUTE, UPDATE, INSERT, ALTER, READ, WRITE; only the
    // chosen kind's own are shown.
    QList<QCheckBox *> Rights;

    void FillUsers();
    void FillRoles();
    void FillOwners();

private:
    void OwnerChanged();
    void TypeChanged();
    void ShowKindRights();

    QString FObjectType;
};

// "Drop objects": DROP of several objects of a schema, each with its own kind.
class TfrmToolDropObjects : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    // AnObjectType: the one kind to list ("TABLE", "VIEW", ...); ASuffix is appended to each
    // DROP ("CASCADE CONSTRAINTS").
    TfrmToolDropObjects(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                        const QString &AnObjectType, const QString &ASuffix = QString());
    // Lists the objects of several kinds.
    TfrmToolDropObjects(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                        const QStringList &ObjectTypes, const QString &ASuffix = QString());
    bool ConfirmExecute() override;
    void BuildSQLStatement(const TAddLineProc &AddProc) override;
    // The type of each listed object, in list order.
    QString TypeOf(int Row) const;

    QListWidget *lbxObjects = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fill();

    QStringList FObjectTypes;
    QString FSuffix;
};

// "Recompile objects": ALTER ... COMPILE for the invalid (or all) objects of chosen kinds in
// chosen schemas; the chosen schemas are kept per schema in the browser settings store.
class TfrmToolRecompileObjects : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolRecompileObjects(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                             const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QList<QCheckBox *> Kinds; // in the order of their captions
    QRadioButton *rbnInvalidObjects = nullptr;
    QRadioButton *rbnAllObjects = nullptr;
    QCheckBox *chkDebug = nullptr;
    QListWidget *clxSchemaList = nullptr;

    QCheckBox *KindBox(const QString &Caption) const;

    // After a run: the objects of the last script that compiled and those still invalid.
    QString RecompileReport(bool &AnyInvalid);

protected:
    void AfterRun(bool Clean) override;

private:
    struct TRecompileTarget {
        QString Schema;
        int Kind = 0; // index into the kinds in script order
        QString Object;
    };
    // The objects the script was written for, in script order.
    QList<TRecompileTarget> FTargets;
    // Objects whose names the script cannot carry, as the report shows them ("KIND owner.name").
    QStringList FSkipped;
};

// "Create a new synonym": CREATE [PUBLIC] SYNONYM.
class TfrmToolNewSynonym : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolNewSynonym(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                       const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QComboBox *cbxOwner = nullptr;
    QComboBox *cbxType = nullptr;
    QComboBox *cbxObjectName = nullptr;
    QLineEdit *edtName = nullptr;
    QCheckBox *chkPublic = nullptr;

private:
    void OwnerChanged();
    void TypeChanged();
    void ObjectChanged();
};
