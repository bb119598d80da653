#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QTreeWidget;

// One argument row of a packaged subprogram: Name is empty for a function's return value.
struct TPackageCallArgument {
    QString Name;
    QString InOut;
    QString DataType;
    bool IsResult() const { return Name.isEmpty(); }
};

// Appends to Lines a PL/SQL block that calls Package.Proc with one local variable per argument,
// prints the return value and the OUT arguments through DBMS_OUTPUT and, with UseVariables,
// takes the IN values from and hands the results back to the group's bind variables.
void GeneratePackageCall(const QString &Package, const QString &Proc,
                         const QList<TPackageCallArgument> &Arguments, bool UseVariables,
                         QStringList &Lines);
// The type text of an argument as the call block declares it, from the dictionary columns.
QString PackageCallArgumentType(const QString &DataTypeText, const QString &TypeOwner,
                                const QString &TypeName, const QString &TypeSubname,
                                const QString &TypeLink);

// Picks a package and one of its subprograms from the dictionary of the connection and writes a
// call of it.
class TfrmUnitTestGeneratePackageCall : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmUnitTestGeneratePackageCall(QWidget *owner = nullptr);

    // Fills the package list with the packages of the connection's user.
    void SetConnection(TConnID Value);
    TConnID ConnID() const { return FConnID; }
    // Appends the generated lines.
    void GetSource(QStringList &Lines) const;

    QComboBox *cbxPackageName = nullptr;
    QComboBox *cbxProcName = nullptr;
    QTreeWidget *lvwArguments = nullptr;
    QCheckBox *chkUseVariables = nullptr;

private:
    void PackageChanged();
    void LoadArguments();

    TConnID FConnID = NoConnection;
    QList<TPackageCallArgument> FArguments;
};
