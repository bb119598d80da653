#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "editors/RunProcedureBlock.h"

#include <QStringList>

class QComboBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TfreBasicSqlViewer;

// "Run procedure or function": lists the procedures and functions of an object, takes values for
// the top-level arguments of the chosen one in a grid, and shows the anonymous block that calls
// it, rebuilt after every change. The caller reads the block (CodeLines) after OK.
class TfrmRunProcedure : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmRunProcedure(QWidget *owner = nullptr);
    ~TfrmRunProcedure() override;

    // Sets the object and fills the dialog; ObjectType "PACKAGE" or "PACKAGE BODY" is a package.
    void SetObject(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                   const QString &ObjectType);

    // The block as the viewer shows it.
    const QStringList &CodeLines() const { return FCode; }

    // Grid columns
    enum { colName, colInOut, colType, colValue };

private:
    bool IsPackage() const;
    void cbxProcNameChange();
    void sgdArgumentsItemChanged(QTableWidgetItem *Item);
    void btnCopyToClipboardClick();
    void LoadArguments();
    void BuildCode();
    QList<TRunProcedureArgument> Arguments() const;
    // The unit as the block calls it.
    QString CallText() const;

    QComboBox *cbxProcName = nullptr;          // child
    QTableWidget *sgdArguments = nullptr;      // child
    TfreBasicSqlViewer *bsrSource = nullptr;   // child
    QPushButton *btnCopyToClipboard = nullptr; // child

    TConnID FConnID = NoConnection;
    QString FSchemaName;
    QString FObjectName;
    QString FObjectType;
    QStringList FCode;
    bool FFilling = false;
};
