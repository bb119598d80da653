#pragma once

#include "browser/BasicOracleDialog.h"
#include "oracle/OraVersionUtils.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class TfreColumnSelector;

// The "Using index tablespace" option of primary and unique keys.
class TfreUsingIndex : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreUsingIndex(QWidget *owner = nullptr);
    void SetTablespaces(const QStringList &Names);
    // Empty when the option is off; else USING INDEX with the chosen tablespace.
    QString GetSource() const;

    QCheckBox *chkUsingIndex = nullptr;
    QComboBox *cbxTablespaceName = nullptr;
};

// "Create a new constraint": ALTER TABLE ... ADD (CONSTRAINT ...) for primary key, unique,
// foreign key, check, scope and table ref constraints, with the constraint's state.
class TfrmToolNewConstraint : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolNewConstraint(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                          const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;
    // The server version the statements are written for.
    void SetVersion(const TOracleVersion &AVersion);

    QLineEdit *edtConstraintName = nullptr;
    QComboBox *cbxOwner = nullptr;
    QComboBox *cbxTableName = nullptr;
    QRadioButton *rbnPrimaryKey = nullptr;
    QRadioButton *rbnUnique = nullptr;
    QRadioButton *rbnForeignKey = nullptr;
    QRadioButton *rbnCheck = nullptr;
    QRadioButton *rbnScope = nullptr;
    QRadioButton *rbnTableRef = nullptr;
    QWidget *tsDetails = nullptr;
    QStackedWidget *pclDetails = nullptr;
    TfreColumnSelector *csrPrimeKey = nullptr;
    TfreUsingIndex *PKUsingIndex = nullptr;
    TfreColumnSelector *csrUniqueKey = nullptr;
    TfreUsingIndex *UKUsingIndex = nullptr;
    TfreColumnSelector *csrForeignKey = nullptr;
    QComboBox *cbxFKSchemaName = nullptr;
    QComboBox *cbxFKTableName = nullptr;
    QComboBox *cbbDeleteAction = nullptr;
    QLineEdit *edtCheckConstraint = nullptr;
    QWidget *tsState = nullptr;
    QCheckBox *chkDeferrable = nullptr;
    QRadioButton *rbnInitiallyImmediate = nullptr;
    QRadioButton *rbnInitiallyDeferred = nullptr;
    QRadioButton *rbnEnabled = nullptr;
    QRadioButton *rbnDisabled = nullptr;
    QRadioButton *rbnValidate = nullptr;
    QRadioButton *rbnNoValidate = nullptr;
    QRadioButton *rbnRely = nullptr;
    QRadioButton *rbnNoRely = nullptr;
    QLineEdit *edtExceptionsInto = nullptr;

private:
    void OwnerChanged();
    void TableChanged();
    void FKSchemaChanged();
    void ShowTypeDetails();
    void AddColumnLines(const TAddLineProc &AddProc, const TfreColumnSelector *Selector);
    bool HasStates() const;

    TOracleVersion FVersion = OracleVersionUnknown;
};
