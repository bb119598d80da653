#pragma once

// The storage dialogs of the tablespace browser: resize a data or temporary file, add a file to a
// tablespace, set a user's quota on a tablespace and create a tablespace with its files. Each
// writes a short script that the dialog previews and runs.

#include "browser/BasicOracleDialog.h"

#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// A byte count as a size field shows it: whole mebibytes in "M", else kibibytes in "K".
struct TStorageSize
{
    qint64 Number = 0;
    QString Unit = QStringLiteral("M");
    bool operator==(const TStorageSize &) const = default;
};
TStorageSize StorageSizeOf(double Bytes);

// A number edit with up-down for a size: any whole number a file size can take.
QDoubleSpinBox *MakeStorageNumberEdit(QWidget *Parent, const QString &Name, qint64 Value = 0);
// The "K"/"M" unit box, "M" selected.
QComboBox *MakeStorageUnitBox(QWidget *Parent, const QString &Name);
// The number of an edit made by MakeStorageNumberEdit, as a script writes it.
QString StorageNumberText(const QDoubleSpinBox *Edit);

// "Resize data file": the size, auto-extension and maximum of one data or temporary file; only
// what differs from the values read from the dictionary at opening is written.
class TfrmToolDatafileResize : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    // AnObjectName is the file name.
    TfrmToolDatafileResize(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                           const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    // The values of the fields: sizes as number and unit.
    struct TFields
    {
        TStorageSize Size;
        bool AutoExtend = false;
        TStorageSize Increment;
        bool Unlimited = false;
        TStorageSize MaxSize;
        bool operator==(const TFields &) const = default;
    };
    TFields Fields() const;
    const TFields &Original() const { return FOrg; }
    // "DATAFILE" or "TEMPFILE".
    const QString &FileType() const { return FFileType; }

    QLabel *lblFileName = nullptr;
    QDoubleSpinBox *edtSize = nullptr;
    QComboBox *cbbSizeUnit = nullptr;
    QCheckBox *chkAutoExtend = nullptr;
    QDoubleSpinBox *edtIncrement = nullptr;
    QComboBox *cbbIncrementUnit = nullptr;
    QCheckBox *chkUnlimited = nullptr;
    QDoubleSpinBox *edtMaxSize = nullptr;
    QComboBox *cbbMaxSizeUnit = nullptr;

private:
    void UpdateEnabled();
    void ShowFields(const TFields &Values);

    QString FFileType = QStringLiteral("DATAFILE");
    TFields FOrg;
};

// "Add new datafile": a data file, or a temporary file for a temporary tablespace.
class TfrmToolDatafileAdd : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    // AnObjectName is the tablespace.
    TfrmToolDatafileAdd(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                        const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;
    // Whether the tablespace holds temporary files (its CONTENTS is TEMPORARY).
    bool Temporary() const { return FTemporary; }

    QLineEdit *edtFileName = nullptr;
    QDoubleSpinBox *edtSize = nullptr;
    QComboBox *cbbSizeUnit = nullptr;
    QCheckBox *chkAutoExtend = nullptr;
    QDoubleSpinBox *edtIncrement = nullptr;
    QComboBox *cbbIncrementUnit = nullptr;
    QCheckBox *chkUnlimited = nullptr;
    QDoubleSpinBox *edtMaxSize = nullptr;
    QComboBox *cbbMaxSizeUnit = nullptr;

private:
    bool FTemporary = false;
};

// "Set quota on tablespace": ALTER USER ... QUOTA.
class TfrmToolSetQuota : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolSetQuota(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                     const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;
    // Select the entry that equals Value exactly; none when there is no such entry.
    void SetTablespace(const QString &Value);
    void SetUser(const QString &Value);

    QComboBox *cbbUser = nullptr;
    QComboBox *cbbTablespace = nullptr;
    QRadioButton *rbnSize = nullptr;
    QDoubleSpinBox *edtQuota = nullptr;
    QComboBox *cbbQuotaUnit = nullptr;
    QRadioButton *rbnUnlimited = nullptr;
};

// "Data file": one file of a new tablespace.
class TfrmToolCreateTablespaceDatafile : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmToolCreateTablespaceDatafile(QWidget *AOwner = nullptr);

    QLineEdit *edtFileName = nullptr;
    QDoubleSpinBox *edtSize = nullptr;
    QComboBox *cbbSizeUnit = nullptr;
    QCheckBox *chkReuse = nullptr;
    QCheckBox *chkAutoExtend = nullptr;
};

// "Create new tablespace": a permanent, temporary or undo tablespace with its files.
class TfrmToolCreateNewTablespace : public TfrmBasicOracleDialog
{
    Q_OBJECT
public:
    TfrmToolCreateNewTablespace(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                const QString &AnObjectName);
    void BuildSQLStatement(const TAddLineProc &AddProc) override;

    // The file form for a new row, and for the selected row filled from it; on OK the row is
    // written. Edit and delete do nothing without a selected row.
    void AddFile();
    void EditFile();
    void DeleteFile();

    QLineEdit *edtName = nullptr;
    QComboBox *cbbType = nullptr;
    QTreeWidget *lvFiles = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
};
