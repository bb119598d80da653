#include "editors/UnitTests.h"

#include "editors/ParameterManager.h"

#include <QDateTime>

#include <algorithm>

namespace
{

struct TOperatorTexts {
    const char *FileWord;
    const char *Display;
};

const TOperatorTexts OperatorTexts[] = {{"eq", "="},   {"neq", "<>"}, {"lt", "<"},
                                        {"lte", "<="}, {"gt", ">"},   {"gte", ">="}};

// A value differs when its kind or its value differs.
bool SameVariant(const QVariant &A, const QVariant &B)
{
    const bool nullA = !A.isValid() || A.isNull();
    const bool nullB = !B.isValid() || B.isNull();
    if (nullA || nullB) {
        return nullA == nullB && A.typeId() == B.typeId();
    }
    return A.typeId() == B.typeId() && A == B;
}

bool IsNumberKind(const QVariant &V)
{
    return ParamIsIntegerKind(V) || V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float;
}

bool IsDateKind(const QVariant &V)
{
    return V.typeId() == QMetaType::QDateTime || V.typeId() == QMetaType::QDate;
}

QDateTime AsDateTime(const QVariant &V)
{
    return V.typeId() == QMetaType::QDate ? V.toDate().startOfDay() : V.toDateTime();
}

template <class T> int Order(const T &A, const T &B)
{
    return A < B ? -1 : (B < A ? 1 : 0);
}

// -1, 0 or 1; a number against a text that reads as a number compares by value too, anything
// else compares the texts.
int CompareValues(const QVariant &Actual, const QVariant &Expected)
{
    if (ParamIsIntegerKind(Actual) && ParamIsIntegerKind(Expected)) {
        return Order(Actual.toLongLong(), Expected.toLongLong());
    }
    if (IsNumberKind(Actual) || IsNumberKind(Expected)) {
        bool okA = false;
        bool okE = false;
        const double a = Actual.toDouble(&okA);
        const double e = Expected.toDouble(&okE);
        if (okA && okE) {
            return Order(a, e);
        }
    }
    if (IsDateKind(Actual) && IsDateKind(Expected)) {
        return Order(AsDateTime(Actual), AsDateTime(Expected));
    }
    if (Actual.typeId() == QMetaType::Bool && Expected.typeId() == QMetaType::Bool) {
        return Order(int(Actual.toBool()), int(Expected.toBool()));
    }
    const int c = Actual.toString().compare(Expected.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

QString OperatorToText(TUnitTestAssertOperator Operator)
{
    return QString::fromLatin1(OperatorTexts[Operator].FileWord);
}

TUnitTestAssertOperator TextToOperator(const QString &Text)
{
    for (int i = 0; i < int(std::size(OperatorTexts)); ++i) {
        if (Text.compare(QLatin1String(OperatorTexts[i].FileWord), Qt::CaseInsensitive) == 0) {
            return TUnitTestAssertOperator(i);
        }
    }
    return aoEquals;
}

QString OperatorDisplayText(TUnitTestAssertOperator Operator)
{
    return QString::fromLatin1(OperatorTexts[Operator].Display);
}

// ---------------------------------------------------------------------------------------------

TUnitTestItem::TUnitTestItem(const QString &AName) : FName(AName) {}

TUnitTestItem::~TUnitTestItem() = default;

void TUnitTestItem::SetModified(bool Value)
{
    FModified = Value;
}

void TUnitTestItem::SetName(const QString &Value)
{
    if (Value != FName) {
        FName = Value;
        SetModified(true);
    }
}

// ---------------------------------------------------------------------------------------------

TUnitTestGroupVariable::TUnitTestGroupVariable(const QString &AName, TUnitTestGroup *AGroup)
    : TUnitTestItem(AName), FGroup(AGroup)
{
}

void TUnitTestGroupVariable::SetModified(bool Value)
{
    TUnitTestItem::SetModified(Value);
    if (Value && FGroup) {
        FGroup->SetModified(true);
    }
}

void TUnitTestGroupVariable::SetDataType(TParamType Value)
{
    if (Value != FDataType) {
        FDataType = Value;
        SetModified(true);
    }
}

void TUnitTestGroupVariable::SetInitValue(const QVariant &Value)
{
    if (!SameVariant(Value, FInitValue)) {
        FInitValue = Value;
        SetModified(true);
    }
}

// ---------------------------------------------------------------------------------------------

TUnitTestAssert::TUnitTestAssert(TUnitTest *ATest, TUnitTestGroupVariable *AVariable)
    : FTest(ATest), FVariable(AVariable)
{
}

void TUnitTestAssert::Changed()
{
    if (FTest) {
        FTest->SetModified(true);
    }
}

void TUnitTestAssert::SetVariable(TUnitTestGroupVariable *Value)
{
    if (Value != FVariable) {
        FVariable = Value;
        Changed();
    }
}

void TUnitTestAssert::SetAssertOperator(TUnitTestAssertOperator Value)
{
    if (Value != FAssertOperator) {
        FAssertOperator = Value;
        Changed();
    }
}

void TUnitTestAssert::SetAssertText(const QString &Value)
{
    if (Value != FAssertText) {
        FAssertText = Value;
        Changed();
    }
}

void TUnitTestAssert::SetValue(const QVariant &Value)
{
    if (!SameVariant(Value, FValue)) {
        FValue = Value;
        Changed();
    }
}

// ---------------------------------------------------------------------------------------------

TUnitTest::TUnitTest(const QString &AName, TUnitTestGroup *AGroup)
    : TUnitTestItem(AName), FGroup(AGroup)
{
}

TUnitTest::~TUnitTest() = default;

void TUnitTest::SetModified(bool Value)
{
    TUnitTestItem::SetModified(Value);
    if (Value && FGroup) {
        FGroup->SetModified(true);
    }
}

TUnitTestAssert *TUnitTest::AddAssert(std::unique_ptr<TUnitTestAssert> Assert)
{
    FAsserts.push_back(std::move(Assert));
    SetModified(true);
    return FAsserts.back().get();
}

TUnitTestAssert *TUnitTest::AddAssert(TUnitTestGroupVariable *Variable)
{
    return AddAssert(std::make_unique<TUnitTestAssert>(this, Variable));
}

void TUnitTest::RemoveAssert(TUnitTestAssert *Assert)
{
    const auto it = std::find_if(FAsserts.begin(), FAsserts.end(),
                                 [Assert](const auto &a) { return a.get() == Assert; });
    if (it != FAsserts.end()) {
        FAsserts.erase(it);
        SetModified(true);
    }
}

void TUnitTest::SetScript(const QString &Value)
{
    if (Value != FScript) {
        FScript = Value;
        SetModified(true);
    }
}

void TUnitTest::ClearTestResults()
{
    FTestOutput.clear();
    FTestResult = trUnknown;
    FDbmsOutput.clear();
}

bool TUnitTest::IsFirstInGroup() const
{
    return FGroup && FGroup->IndexOfTest(this) == 0;
}

bool TUnitTest::IsLastInGroup() const
{
    return FGroup && FGroup->IndexOfTest(this) == FGroup->TestCount() - 1;
}

void TUnitTest::MoveUp()
{
    const int i = FGroup ? FGroup->IndexOfTest(this) : -1;
    if (i > 0) {
        FGroup->MoveTest(i, i - 1);
    }
}

void TUnitTest::MoveDown()
{
    const int i = FGroup ? FGroup->IndexOfTest(this) : -1;
    if (i >= 0 && i < FGroup->TestCount() - 1) {
        FGroup->MoveTest(i, i + 1);
    }
}

// ---------------------------------------------------------------------------------------------

TUnitTestGroup::TUnitTestGroup(const QString &AName) : TUnitTestItem(AName) {}

TUnitTestGroup::~TUnitTestGroup()
{
    // The tests' assertions refer to the variables: they go first.
    FTests.clear();
    FVariables.clear();
}

int TUnitTestGroup::IndexOfTest(const TUnitTest *Test) const
{
    for (size_t i = 0; i < FTests.size(); ++i) {
        if (FTests[i].get() == Test) {
            return int(i);
        }
    }
    return -1;
}

TUnitTest *TUnitTestGroup::AddTest(const QString &AName)
{
    FTests.push_back(std::make_unique<TUnitTest>(AName, this));
    SetModified(true);
    return FTests.back().get();
}

void TUnitTestGroup::RemoveTest(TUnitTest *Test)
{
    const int i = IndexOfTest(Test);
    if (i >= 0) {
        FTests.erase(FTests.begin() + i);
        SetModified(true);
    }
}

void TUnitTestGroup::MoveTest(int From, int To)
{
    if (From == To || From < 0 || To < 0 || From >= TestCount() || To >= TestCount()) {
        return;
    }
    std::unique_ptr<TUnitTest> test = std::move(FTests[size_t(From)]);
    FTests.erase(FTests.begin() + From);
    FTests.insert(FTests.begin() + To, std::move(test));
    SetModified(true);
}

TUnitTestGroupVariable *TUnitTestGroup::AddVariable(const QString &AName)
{
    FVariables.push_back(std::make_unique<TUnitTestGroupVariable>(AName, this));
    SetModified(true);
    return FVariables.back().get();
}

void TUnitTestGroup::RemoveVariable(TUnitTestGroupVariable *Variable)
{
    for (const auto &test : FTests) {
        for (int i = test->AssertCount() - 1; i >= 0; --i) {
            if (test->GetAssert(i)->Variable() == Variable) {
                test->RemoveAssert(test->GetAssert(i));
            }
        }
    }
    const auto it = std::find_if(FVariables.begin(), FVariables.end(),
                                 [Variable](const auto &v) { return v.get() == Variable; });
    if (it != FVariables.end()) {
        FVariables.erase(it);
    }
    SetModified(true);
}

TUnitTestGroupVariable *TUnitTestGroup::FindVariable(const QString &AName) const
{
    for (const auto &v : FVariables) {
        if (v->Name().compare(AName, Qt::CaseInsensitive) == 0) {
            return v.get();
        }
    }
    return nullptr;
}

void TUnitTestGroup::SetSavePoint()
{
    for (const auto &t : FTests) {
        t->TUnitTestItem::SetModified(false);
    }
    for (const auto &v : FVariables) {
        v->TUnitTestItem::SetModified(false);
    }
    SetModified(false);
}

bool TUnitTestGroup::AnyModified() const
{
    if (Modified()) {
        return true;
    }
    for (const auto &t : FTests) {
        if (t->Modified()) {
            return true;
        }
    }
    for (const auto &v : FVariables) {
        if (v->Modified()) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

int TUnitTestGroupList::IndexOf(const TUnitTestGroup *Group) const
{
    for (size_t i = 0; i < FGroups.size(); ++i) {
        if (FGroups[i].get() == Group) {
            return int(i);
        }
    }
    return -1;
}

TUnitTestGroup *TUnitTestGroupList::Add(std::unique_ptr<TUnitTestGroup> Group)
{
    FGroups.push_back(std::move(Group));
    return FGroups.back().get();
}

TUnitTestGroup *TUnitTestGroupList::Add(const QString &AName)
{
    return Add(std::make_unique<TUnitTestGroup>(AName));
}

void TUnitTestGroupList::AppendFrom(TUnitTestGroupList &Other)
{
    for (auto &g : Other.FGroups) {
        FGroups.push_back(std::move(g));
    }
    Other.FGroups.clear();
}

void TUnitTestGroupList::Remove(TUnitTestGroup *Group)
{
    const int i = IndexOf(Group);
    if (i >= 0) {
        FGroups.erase(FGroups.begin() + i);
    }
}

// ---------------------------------------------------------------------------------------------

bool UnitTestValueIsNull(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull()) {
        return true;
    }
    return Value.typeId() == QMetaType::QString && Value.toString().isEmpty();
}

bool UnitTestCompare(TUnitTestAssertOperator Operator, const QVariant &Actual,
                     const QVariant &Expected)
{
    const bool nullActual = UnitTestValueIsNull(Actual);
    const bool nullExpected = UnitTestValueIsNull(Expected);
    if (nullActual || nullExpected) {
        switch (Operator) {
        case aoEquals:
            return nullActual && nullExpected;
        case aoNotEquals:
            return nullActual != nullExpected;
        default:
            return false;
        }
    }
    const int c = CompareValues(Actual, Expected);
    switch (Operator) {
    case aoEquals:
        return c == 0;
    case aoNotEquals:
        return c != 0;
    case aoLessThen:
        return c < 0;
    case aoLessThenOrEqual:
        return c <= 0;
    case aoGreaterThen:
        return c > 0;
    case aoGreaterThenOrEqual:
        return c >= 0;
    }
    return false;
}

TTestResult EvaluateAsserts(TUnitTest &Test, TParameterRegistrySeam &Registry)
{
    TTestResult result = trSuccess;
    for (int i = 0; i < Test.AssertCount(); ++i) {
        TUnitTestAssert *assert = Test.GetAssert(i);
        const QString name = assert->Variable() ? assert->Variable()->Name() : QString();
        TParameter *param = Registry.FindParameter(name);
        if (param == nullptr) {
            result = trFailed;
            Test.SetTestOutput(QStringLiteral("Unknown assert variable: ") + name);
            continue;
        }
        if (UnitTestCompare(assert->AssertOperator(), param->Value, assert->Value())) {
            continue;
        }
        result = trFailed;
        const QString expected = ParamValueToText(param->Datatype, assert->Value());
        const QString found = param->ValueAsString();
        if (assert->AssertOperator() == aoEquals) {
            Test.SetTestOutput(QStringLiteral("Expected variable value: [") + expected +
                               QStringLiteral("], found: [") + found + QStringLiteral("]"));
        } else {
            Test.SetTestOutput(QStringLiteral("Expected variable value ") +
                               OperatorDisplayText(assert->AssertOperator()) +
                               QStringLiteral(" [") + expected + QStringLiteral("], found: [") +
                               found + QStringLiteral("]"));
        }
    }
    return result;
}
