#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "core/Seams.h"

#include <QPointer>

#include <functional>
#include <QVariant>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TfreConnectedCodeEditor;
class TUnitTest;
class TUnitTestGroup;

// Edits one value of a bind-variable type: only the control of the type shows. Integers and
// Longs keep 64 bits (a line edit, since a spin box holds 32), floats keep every digit.
class TfreParamValueEditor : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreParamValueEditor(QWidget *owner = nullptr);

    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType Value);
    // NULL for an untyped or ref-cursor editor, and for an empty number.
    QVariant GetValue() const;
    // NULL resets the control; a value of the type's own kind is shown; any other is ignored.
    void SetValue(const QVariant &Value);

    QLineEdit *setInteger = nullptr;
    QLineEdit *setFloat = nullptr;
    QLineEdit *edtText = nullptr;
    QDateTimeEdit *dtrDateTime = nullptr;
    QCheckBox *chkBoolean = nullptr;

private:
    TParamType FParamType = ptUndefined;
};

class TfrmUnitTestVariableEditDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmUnitTestVariableEditDialog(QWidget *owner = nullptr);

    QLineEdit *edtName = nullptr;
    QComboBox *cbxDataType = nullptr;
    TfreParamValueEditor *pvrValue = nullptr;
};

class TfrmUnitTestAssertionEditDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmUnitTestAssertionEditDialog(QWidget *owner = nullptr);

    // The variables of the group and the six operators become the lists' entries.
    void SetAvailableVariables(TUnitTestGroup *Group);

    QLineEdit *edtAssertionText = nullptr;
    QComboBox *cbxVariable = nullptr;
    QComboBox *cbxOperator = nullptr;
    TfreParamValueEditor *pvrValue = nullptr;
};

// The name and the typed variables of the selected group.
class TfreTesterDetailsTestGroup : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreTesterDetailsTestGroup(QWidget *owner = nullptr);

    TUnitTestGroup *Group() const { return FGroup; }
    void SetGroup(TUnitTestGroup *Value);
    // Hands the pending edits to the group.
    void BeforeSave();
    // Models and tests switch the whole frame off while a run uses the model.
    void SetEditsEnabled(bool Value);

    void AddVariable();
    void EditVariable();
    void DeleteVariable();
    void ScanVariables();

    QLabel *lblTitle = nullptr;
    QLineEdit *edtGroupName = nullptr;
    QTabWidget *pcGroup = nullptr;
    QTreeWidget *lvwVariables = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnScan = nullptr;

    // Told after an edit that the tree shows (the group's name).
    std::function<void()> OnChanged;

private:
    void FillVariables();
    void StoreName();

    TUnitTestGroup *FGroup = nullptr; // not owned
};

// The name, script and post-test checks of the selected test, and its last results.
class TfreTesterDetailsUnitTest : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreTesterDetailsUnitTest(QWidget *owner = nullptr);

    TUnitTest *Test() const { return FTest; }
    void SetTest(TUnitTest *Value);
    void BeforeSave();
    TConnID ConnID() const { return FConnID; }
    void SetConnection(TConnID Value);
    void ShowResults();
    void SetEditsEnabled(bool Value);

    void AddAssert();
    void EditAssert();
    void DeleteAssert();
    void GeneratePackageCall();

    QLabel *lblTitle = nullptr;
    QLineEdit *edtTestName = nullptr;
    QLabel *pnlTestStatus = nullptr;
    QTabWidget *pcTest = nullptr;
    TfreConnectedCodeEditor *cerScript = nullptr;
    QAction *acGeneratePackageCall = nullptr;
    QTreeWidget *lvwAsserts = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPlainTextEdit *mmoTestOutput = nullptr;
    QPlainTextEdit *mmoDbmsOutput = nullptr;

    std::function<void()> OnChanged;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillAsserts();
    void StoreName();
    void StoreScript();
    void ShowStatus();

    TUnitTest *FTest = nullptr; // not owned
    TConnID FConnID = NoConnection;
};
