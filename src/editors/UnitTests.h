#pragma once

#include "core/Seams.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// The object model of the PL/SQL unit tester: test groups with typed variables and ordered
// tests; each test has a script, post-test assertions on the group's variables and the results
// of its last run. Plain C++, so the model and its rules are tested without a GUI.

enum TTestResult { trUnknown, trFailed, trSuccess };

enum TUnitTestAssertOperator {
    aoEquals,
    aoNotEquals,
    aoLessThen,
    aoLessThenOrEqual,
    aoGreaterThen,
    aoGreaterThenOrEqual
};

// The file word of an operator: "eq", "neq", "lt", "lte", "gt", "gte".
QString OperatorToText(TUnitTestAssertOperator Operator);
// The operator whose file word is Text (letter case ignored); aoEquals for any other text.
TUnitTestAssertOperator TextToOperator(const QString &Text);
// The operator as shown: "=", "<>", "<", "<=", ">", ">=".
QString OperatorDisplayText(TUnitTestAssertOperator Operator);

class TUnitTestGroup;
class TUnitTest;

// Base of groups, tests and variables: a name and a modified flag.
class TUnitTestItem
{
public:
    explicit TUnitTestItem(const QString &AName);
    virtual ~TUnitTestItem();
    TUnitTestItem(const TUnitTestItem &) = delete;
    TUnitTestItem &operator=(const TUnitTestItem &) = delete;

    virtual void SetModified(bool Value);
    bool Modified() const { return FModified; }
    const QString &Name() const { return FName; }
    // A different text marks the item modified.
    void SetName(const QString &Value);

private:
    QString FName;
    bool FModified = true;
};

class TUnitTestGroupVariable : public TUnitTestItem
{
public:
    TUnitTestGroupVariable(const QString &AName, TUnitTestGroup *AGroup);

    // Also marks the group modified.
    void SetModified(bool Value) override;
    TUnitTestGroup *Group() const { return FGroup; }
    TParamType DataType() const { return FDataType; }
    void SetDataType(TParamType Value);
    const QVariant &InitValue() const { return FInitValue; }
    void SetInitValue(const QVariant &Value);

private:
    TUnitTestGroup *FGroup = nullptr; // not owned
    TParamType FDataType = ptUndefined;
    QVariant FInitValue;
};

// One post-test check of a test: a group variable compared with an expected value.
class TUnitTestAssert
{
public:
    TUnitTestAssert(TUnitTest *ATest, TUnitTestGroupVariable *AVariable);

    TUnitTest *Test() const { return FTest; }
    TUnitTestGroupVariable *Variable() const { return FVariable; }
    void SetVariable(TUnitTestGroupVariable *Value);
    TUnitTestAssertOperator AssertOperator() const { return FAssertOperator; }
    void SetAssertOperator(TUnitTestAssertOperator Value);
    const QString &AssertText() const { return FAssertText; }
    void SetAssertText(const QString &Value);
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &Value);

private:
    void Changed();

    TUnitTest *FTest = nullptr;                  // not owned
    TUnitTestGroupVariable *FVariable = nullptr; // not owned: a variable of the test's group
    TUnitTestAssertOperator FAssertOperator = aoEquals;
    QString FAssertText;
    QVariant FValue;
};

class TUnitTest : public TUnitTestItem
{
public:
    TUnitTest(const QString &AName, TUnitTestGroup *AGroup);
    ~TUnitTest() override;

    // Also marks the group modified.
    void SetModified(bool Value) override;
    TUnitTestGroup *Group() const { return FGroup; }

    int AssertCount() const { return int(FAsserts.size()); }
    TUnitTestAssert *GetAssert(int i) const { return FAsserts.at(size_t(i)).get(); }
    // Takes the assertion (made for this test) and marks the test modified.
    TUnitTestAssert *AddAssert(std::unique_ptr<TUnitTestAssert> Assert);
    TUnitTestAssert *AddAssert(TUnitTestGroupVariable *Variable);
    // Removes and frees the assertion; marks the test modified.
    void RemoveAssert(TUnitTestAssert *Assert);

    const QString &Script() const { return FScript; }
    void SetScript(const QString &Value);

    TTestResult TestResult() const { return FTestResult; }
    void SetTestResult(TTestResult Value) { FTestResult = Value; }
    const QString &TestOutput() const { return FTestOutput; }
    void SetTestOutput(const QString &Value) { FTestOutput = Value; }
    QStringList &DbmsOutput() { return FDbmsOutput; }
    const QStringList &DbmsOutput() const { return FDbmsOutput; }
    void ClearTestResults();

    bool IsFirstInGroup() const;
    bool IsLastInGroup() const;
    void MoveUp();
    void MoveDown();

private:
    TUnitTestGroup *FGroup = nullptr; // not owned
    std::vector<std::unique_ptr<TUnitTestAssert>> FAsserts;
    QString FScript;
    TTestResult FTestResult = trUnknown;
    QString FTestOutput;
    QStringList FDbmsOutput;
};

class TUnitTestGroup : public TUnitTestItem
{
public:
    explicit TUnitTestGroup(const QString &AName);
    ~TUnitTestGroup() override;

    int TestCount() const { return int(FTests.size()); }
    TUnitTest *GetTest(int i) const { return FTests.at(size_t(i)).get(); }
    int IndexOfTest(const TUnitTest *Test) const;
    // Appends a new test and marks the group modified.
    TUnitTest *AddTest(const QString &AName);
    // Removes and frees the test; marks the group modified.
    void RemoveTest(TUnitTest *Test);
    // Moves the test at From to To (both valid positions); marks the group modified.
    void MoveTest(int From, int To);

    int VariableCount() const { return int(FVariables.size()); }
    TUnitTestGroupVariable *GetVariable(int i) const { return FVariables.at(size_t(i)).get(); }
    TUnitTestGroupVariable *AddVariable(const QString &AName);
    // Removes every assertion that uses the variable, then the variable; marks the group modified.
    void RemoveVariable(TUnitTestGroupVariable *Variable);
    // The first variable of that name, letter case ignored; null when there is none.
    TUnitTestGroupVariable *FindVariable(const QString &AName) const;
    bool HasVariable(const QString &AName) const { return FindVariable(AName) != nullptr; }

    // Clears the modified flag of the group, its tests and its variables.
    void SetSavePoint();
    // The group or any of its tests or variables is modified.
    bool AnyModified() const;

private:
    std::vector<std::unique_ptr<TUnitTest>> FTests;
    std::vector<std::unique_ptr<TUnitTestGroupVariable>> FVariables;
};

// The groups of one unit-test file, in display order; owns them.
class TUnitTestGroupList
{
public:
    int Count() const { return int(FGroups.size()); }
    TUnitTestGroup *Get(int i) const { return FGroups.at(size_t(i)).get(); }
    int IndexOf(const TUnitTestGroup *Group) const;
    TUnitTestGroup *Add(std::unique_ptr<TUnitTestGroup> Group);
    TUnitTestGroup *Add(const QString &AName);
    // Removes and frees the group.
    void Remove(TUnitTestGroup *Group);
    void Clear() { FGroups.clear(); }
    void Swap(TUnitTestGroupList &Other) { FGroups.swap(Other.FGroups); }
    // Moves every group of Other to the end of this list, in order.
    void AppendFrom(TUnitTestGroupList &Other);

private:
    std::vector<std::unique_ptr<TUnitTestGroup>> FGroups;
};

// Whether a value is NULL for the tester: no value, a null value, or an empty text (Oracle
// stores an empty string as NULL, and a file keeps NULL as an empty text).
bool UnitTestValueIsNull(const QVariant &Value);
// Whether Actual compared with Expected by Operator holds. NULL equals NULL and differs from every
// value; an ordering comparison with a NULL on either side fails. Numbers and date-times compare
// by value, texts exactly with letter case counting.
bool UnitTestCompare(TUnitTestAssertOperator Operator, const QVariant &Actual,
                     const QVariant &Expected);
// Checks every assertion of Test against the registry's values after a run, in order. Each
// failure replaces the test's output; the result is trFailed when one failed, else trSuccess.
TTestResult EvaluateAsserts(TUnitTest &Test, TParameterRegistrySeam &Registry);
