#pragma once

#include "browser/BasicOracleDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// Shared base of the column dialogs: data type, size, scale, character semantics, default value,
// NOT NULL and comment, and the rule that turns them into a data type text.
class TfrmToolColumn : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    // The data type text of type T with size S, scale P and size type U, in the type letter case.
    // RAW takes its size (1 to 2,000); IDENTITY stands for a NUMBER column that Oracle numbers.
    static QString BuildDataTypeText(const QString &T, int S, int P, const QString &U);
    // Which of the size and scale fields a type uses.
    static bool TypeHasSize(const QString &T);
    static bool TypeHasScale(const QString &T);
    static bool TypeHasSizeType(const QString &T);

    QComboBox *cbxDataType = nullptr;
    QSpinBox *edtDataSize = nullptr;
    QSpinBox *edtDataScale = nullptr;
    QComboBox *cbxSizeType = nullptr;
    QCheckBox *chkNotNull = nullptr;
    QLineEdit *edtDefaultValue = nullptr;
    QPlainTextEdit *mmoComments = nullptr;

protected:
    TfrmToolColumn(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                   const QString &AnObjectName, bool OfferIdentity);
    // The data type text of the current choices.
    QString DataTypeText() const;
    QString SizeType() const;
    void UpdateFieldVisibility();

    QWidget *pnlName = nullptr; // a derived dialog puts its name edit here

private:
    QLabel *lblDataSize = nullptr;
    QLabel *lblDataScale = nullptr;
    QLabel *lblSizeType = nullptr;
};

// "Add a new column to table": ALTER TABLE ... ADD and an optional COMMENT ON COLUMN.
class TfrmToolNewColumn : public TfrmToolColumn
{
    Q_OBJECT
public:
    TfrmToolNewColumn(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                      const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QLineEdit *edtColumnName = nullptr;
};

// "Alter column": loads a column's definition and writes MODIFY and COMMENT ON COLUMN only for
// what the user changed.
class TfrmToolAlterColumn : public TfrmToolColumn
{
    Q_OBJECT
public:
    TfrmToolAlterColumn(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                        const QString &AnObjectName);
    void SetColumn(const QString &AColumn);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    // A dictionary DATA_TYPE ("TIMESTAMP(6) WITH TIME ZONE") as the type list names it, with the
    // numbers it carries in its parentheses.
    static QString TypeListName(const QString &DataType, QList<int> *Numbers = nullptr);

private:
    QString FColumn;
    QString FOrgDataType;
    bool FOrgNotNull = false;
    QString FOrgDefaultValue;
    int FOrgDataSize = 0;
    int FOrgDataScale = 0;
    QString FOrgComment;
    QString FOrgSizeType;
};

// "Alter table/view comments": COMMENT ON TABLE.
class TfrmToolAlterTableComments : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolAlterTableComments(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                               const QString &AnObjectName);
    void SetComments(const QStringList &Lines);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    QPlainTextEdit *mmoComments = nullptr;
};
