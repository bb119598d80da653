#pragma once

#include "browser/BasicOracleDialog.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class TfreColumnSelector;

// "New index": CREATE [UNIQUE] [BITMAP] INDEX on chosen columns of a table, in a chosen order.
class TfrmToolNewIndex : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolNewIndex(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                     const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;
    // Selects that tablespace when the list holds it.
    void SelectTablespace(const QString &TSName);

    QComboBox *cbbTableOwner = nullptr;
    QComboBox *cbbTableName = nullptr;
    QComboBox *cbbTablespace = nullptr;
    QLineEdit *edtIndexName = nullptr;
    QCheckBox *cbxUnique = nullptr;
    QCheckBox *cbxBitmap = nullptr;
    TfreColumnSelector *ColumnSelector = nullptr;

private:
    void OwnerChanged();
    void TableChanged();

    // The tablespace of each table of the chosen owner, as the table list reports it.
    QHash<QString, QString> FTableTablespaces;
};

// "Move indexes to another tablespace" and "Move tables to another tablespace": one object, or
// every object of a source tablespace, rebuilt or moved into the target tablespace.
class TfrmToolMoveObjects : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QRadioButton *rbOne = nullptr;
    QRadioButton *rbTablespace = nullptr;
    QComboBox *cbbObject = nullptr;
    QComboBox *cbbFromTablespace = nullptr;
    QComboBox *cbbToTablespace = nullptr;
    // The current tablespace of each entry of cbbObject.
    QStringList slTablespaces;

protected:
    struct TMoveKind {
        bool Indexes = false;
        const char *Title;
        const char *OneCaption;
        const char *AllCaption;
        const char *OneName;    // objectName of the radio button of one object
        const char *AllName;    // and of the whole tablespace
        const char *ObjectBox;  // objectName of the object box
        const char *NoObject;   // message of an empty object box
    };
    TfrmToolMoveObjects(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                        const QString &AnObjectName, const TMoveKind &Kind);

private:
    // Names and tablespaces of the schema's objects, limited to one tablespace when given.
    void ListObjects(const QString &Tablespace, QStringList &Names, QStringList *Tablespaces);
    void AddMoveLines(const TAddLineProc &AddProc, const QString &Name, const QString &Target);
    void ObjectChanged();

    TMoveKind FKind;
};

class TfrmToolIndexesMove : public TfrmToolMoveObjects
{
    Q_OBJECT
public:
    TfrmToolIndexesMove(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                        const QString &AnObjectName);
};

class TfrmToolTablesMove : public TfrmToolMoveObjects
{
    Q_OBJECT
public:
    TfrmToolTablesMove(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                       const QString &AnObjectName);
};

// "Estimate or calculate statistics": ANALYZE TABLE for one table or all tables of a schema.
class TfrmToolAnalyze : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolAnalyze(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                    const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QComboBox *cbbAction = nullptr;
    QStackedWidget *pcParams = nullptr;
    QRadioButton *rbnAnalyzeThisTable = nullptr;
    QRadioButton *rbnAnalyzeAllTables = nullptr;
    QComboBox *cbbTableList = nullptr;
    QList<QRadioButton *> EstimateFor; // "No for clause" first
    QList<QRadioButton *> ComputeFor;
    QLineEdit *edtChainedRowTable = nullptr;
    QCheckBox *chkSetDanglingToNull = nullptr;
    QCheckBox *chkValStrucCascade = nullptr;
    QLineEdit *edtValStrucTable = nullptr;

private:
    void AddTableLines(const TAddLineProc &AddProc, const QString &Table);
};
