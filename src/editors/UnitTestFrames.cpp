#include "editors/UnitTestFrames.h"

#include "core/DialogManager.h"
#include "editors/ParameterManager.h"
#include "editors/UnitTestPackageCall.h"
#include "editors/UnitTests.h"
#include "language/ConnectedCodeEditor.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace
{

const QDateTime ValueEditorDefaultDate(QDate(2011, 1, 1), QTime(0, 0));

// A signed 64-bit decimal, typed or pasted.
class TInt64Validator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        const QString text = input.trimmed();
        if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+")) {
            return Intermediate;
        }
        bool ok = false;
        text.toLongLong(&ok);
        return ok ? Acceptable : Invalid;
    }
};

QTreeWidget *MakeReportList(QWidget *parent, const char *name, const QStringList &columns)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    return list;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLabel *MakeTitle(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblTitle"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

int SelectedRow(QTreeWidget *List)
{
    QTreeWidgetItem *item = List->currentItem();
    return item ? List->indexOfTopLevelItem(item) : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TfreParamValueEditor::TfreParamValueEditor(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("freParamValueEditor"));
    setFixedHeight(22);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setInteger = new QLineEdit(this);
    setInteger->setObjectName(QStringLiteral("setInteger"));
    setInteger->setValidator(new TInt64Validator(setInteger));
    setFloat = new QLineEdit(this);
    setFloat->setObjectName(QStringLiteral("setFloat"));
    auto *floats = new QDoubleValidator(setFloat);
    floats->setNotation(QDoubleValidator::ScientificNotation);
    setFloat->setValidator(floats);
    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    dtrDateTime = new QDateTimeEdit(this);
    dtrDateTime->setObjectName(QStringLiteral("dtrDateTime"));
    dtrDateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dtrDateTime->setCalendarPopup(true);
    chkBoolean = new QCheckBox(this);
    chkBoolean->setObjectName(QStringLiteral("chkBoolean"));
    for (QWidget *w : {static_cast<QWidget *>(setInteger), static_cast<QWidget *>(setFloat),
                       static_cast<QWidget *>(edtText), static_cast<QWidget *>(dtrDateTime),
                       static_cast<QWidget *>(chkBoolean)}) {
        layout->addWidget(w);
    }
    SetParamType(ptUndefined);
    SetValue(QVariant());
}

void TfreParamValueEditor::SetParamType(TParamType Value)
{
    FParamType = Value;
    setInteger->setVisible(Value == ptInteger || Value == ptLong);
    setFloat->setVisible(Value == ptFloat);
    edtText->setVisible(Value == ptString || Value == ptWideString);
    dtrDateTime->setVisible(Value == ptDate);
    chkBoolean->setVisible(Value == ptBoolean);
}

QVariant TfreParamValueEditor::GetValue() const
{
    switch (FParamType) {
    case ptInteger:
    case ptLong: {
        bool ok = false;
        const qint64 v = setInteger->text().trimmed().toLongLong(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case ptFloat: {
        bool ok = false;
        const double d = QLocale().toDouble(setFloat->text().trimmed(), &ok);
        return ok ? QVariant(d) : QVariant();
    }
    case ptString:
    case ptWideString:
        return edtText->text();
    case ptDate:
        return dtrDateTime->dateTime();
    case ptBoolean:
        return chkBoolean->isChecked();
    case ptUndefined:
    case ptRefCursor:
        break;
    }
    return QVariant();
}

void TfreParamValueEditor::SetValue(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull()) {
        setInteger->setText(QStringLiteral("0"));
        setFloat->setText(QLocale().toString(0.0));
        edtText->clear();
        dtrDateTime->setDateTime(ValueEditorDefaultDate);
        chkBoolean->setChecked(false);
        return;
    }
    if (!ParamValueMatchesType(Value, FParamType)) {
        return;
    }
    switch (FParamType) {
    case ptInteger:
    case ptLong:
        setInteger->setText(QString::number(Value.toLongLong()));
        break;
    case ptFloat: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        setFloat->setText(locale.toString(Value.toDouble(), 'g', QLocale::FloatingPointShortest));
        break;
    }
    case ptString:
    case ptWideString:
        edtText->setText(Value.toString());
        break;
    case ptDate:
        dtrDateTime->setDateTime(Value.toDateTime());
        break;
    case ptBoolean:
        chkBoolean->setChecked(Value.toBool());
        break;
    case ptUndefined:
    case ptRefCursor:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

TfrmUnitTestVariableEditDialog::TfrmUnitTestVariableEditDialog(QWidget *owner)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmUnitTestVariableEditDialog"));
    setWindowTitle(tr("Edit variable"));
    resize(380, 150);
    auto *form = new QFormLayout(pnlMain);
    form->setContentsMargins(0, 0, 0, 0);
    edtName = new QLineEdit(pnlMain);
    edtName->setObjectName(QStringLiteral("edtName"));
    form->addRow(tr("Variable name"), edtName);
    cbxDataType = new QComboBox(pnlMain);
    cbxDataType->setObjectName(QStringLiteral("cbxDataType"));
    cbxDataType->addItems(ParamTypeNames());
    cbxDataType->setCurrentIndex(int(ptString));
    form->addRow(tr("Data type"), cbxDataType);
    pvrValue = new TfreParamValueEditor(pnlMain);
    pvrValue->setObjectName(QStringLiteral("pvrValue"));
    pvrValue->SetParamType(ptString);
    form->addRow(tr("Initial value"), pvrValue);
    connect(cbxDataType, &QComboBox::currentIndexChanged, this, [this](int Index) {
        pvrValue->SetParamType(TParamType(qMax(0, Index)));
        pvrValue->SetValue(QVariant());
    });
    FormCreate();
}

// ---------------------------------------------------------------------------------------------

TfrmUnitTestAssertionEditDialog::TfrmUnitTestAssertionEditDialog(QWidget *owner)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmUnitTestAssertionEditDialog"));
    setWindowTitle(tr("Edit assertion"));
    resize(420, 180);
    auto *form = new QFormLayout(pnlMain);
    form->setContentsMargins(0, 0, 0, 0);
    edtAssertionText = new QLineEdit(pnlMain);
    edtAssertionText->setObjectName(QStringLiteral("edtAssertionText"));
    form->addRow(tr("Assertion text"), edtAssertionText);
    cbxVariable = new QComboBox(pnlMain);
    cbxVariable->setObjectName(QStringLiteral("cbxVariable"));
    form->addRow(tr("Variable"), cbxVariable);
    cbxOperator = new QComboBox(pnlMain);
    cbxOperator->setObjectName(QStringLiteral("cbxOperator"));
    form->addRow(tr("Operator"), cbxOperator);
    pvrValue = new TfreParamValueEditor(pnlMain);
    pvrValue->setObjectName(QStringLiteral("pvrValue"));
    form->addRow(tr("Value"), pvrValue);
    connect(cbxVariable, &QComboBox::currentIndexChanged, this, [this] {
        auto *variable =
            static_cast<TUnitTestGroupVariable *>(cbxVariable->currentData().value<void *>());
        pvrValue->SetParamType(variable ? variable->DataType() : ptUndefined);
    });
    FormCreate();
}

void TfrmUnitTestAssertionEditDialog::SetAvailableVariables(TUnitTestGroup *Group)
{
    const QSignalBlocker block(cbxVariable);
    cbxVariable->clear();
    for (int i = 0; Group && i < Group->VariableCount(); ++i) {
        TUnitTestGroupVariable *v = Group->GetVariable(i);
        cbxVariable->addItem(v->Name(), QVariant::fromValue(static_cast<void *>(v)));
    }
    cbxVariable->setCurrentIndex(-1);
    cbxOperator->clear();
    for (int op = aoEquals; op <= aoGreaterThenOrEqual; ++op) {
        cbxOperator->addItem(OperatorDisplayText(TUnitTestAssertOperator(op)), op);
    }
    cbxOperator->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------------------------

TfreTesterDetailsTestGroup::TfreTesterDetailsTestGroup(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("freTesterDetailsTestGroup"));
    auto *layout = new QVBoxLayout(this);
    lblTitle = MakeTitle(this, tr("GROUP DETAILS"));
    layout->addWidget(lblTitle);
    auto *form = new QFormLayout();
    edtGroupName = new QLineEdit(this);
    edtGroupName->setObjectName(QStringLiteral("edtGroupName"));
    form->addRow(tr("Group name"), edtGroupName);
    layout->addLayout(form);
    pcGroup = new QTabWidget(this);
    pcGroup->setObjectName(QStringLiteral("pcGroup"));
    auto *page = new QWidget(pcGroup);
    auto *pageLayout = new QHBoxLayout(page);
    lvwVariables = MakeReportList(page, "lvwVariables",
                                  {tr("Variable name"), tr("Data type"), tr("Initial value")});
    pageLayout->addWidget(lvwVariables, 1);
    auto *buttons = new QVBoxLayout();
    btnAdd = MakeButton(page, "btnAdd", tr("Add"));
    btnEdit = MakeButton(page, "btnEdit", tr("Edit"));
    btnDelete = MakeButton(page, "btnDelete", tr("Delete"));
    btnScan = MakeButton(page, "btnScan", tr("Scan"));
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnScan}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    pageLayout->addLayout(buttons);
    pcGroup->addTab(page, tr("Variables"));
    layout->addWidget(pcGroup, 1);
    connect(btnAdd, &QPushButton::clicked, this, &TfreTesterDetailsTestGroup::AddVariable);
    connect(btnEdit, &QPushButton::clicked, this, &TfreTesterDetailsTestGroup::EditVariable);
    connect(btnDelete, &QPushButton::clicked, this, &TfreTesterDetailsTestGroup::DeleteVariable);
    connect(btnScan, &QPushButton::clicked, this, &TfreTesterDetailsTestGroup::ScanVariables);
    connect(lvwVariables, &QTreeWidget::itemDoubleClicked, this,
            &TfreTesterDetailsTestGroup::EditVariable);
    connect(edtGroupName, &QLineEdit::editingFinished, this,
            &TfreTesterDetailsTestGroup::StoreName);
    StyleComponents();
    SetGroup(nullptr);
}

void TfreTesterDetailsTestGroup::SetGroup(TUnitTestGroup *Value)
{
    FGroup = Value;
    const QSignalBlocker block(edtGroupName);
    edtGroupName->setText(FGroup ? FGroup->Name() : QString());
    FillVariables();
    setEnabled(FGroup != nullptr);
}

void TfreTesterDetailsTestGroup::SetEditsEnabled(bool Value)
{
    setEnabled(Value && FGroup != nullptr);
}

void TfreTesterDetailsTestGroup::FillVariables()
{
    lvwVariables->clear();
    for (int i = 0; FGroup && i < FGroup->VariableCount(); ++i) {
        TUnitTestGroupVariable *v = FGroup->GetVariable(i);
        new QTreeWidgetItem(lvwVariables, {v->Name(), ParamTypeNames().value(int(v->DataType())),
                                           ParamValueToText(v->DataType(), v->InitValue())});
    }
}

void TfreTesterDetailsTestGroup::StoreName()
{
    if (FGroup && edtGroupName->text() != FGroup->Name()) {
        FGroup->SetName(edtGroupName->text());
        if (OnChanged) {
            OnChanged();
        }
    }
}

void TfreTesterDetailsTestGroup::BeforeSave()
{
    StoreName();
}

void TfreTesterDetailsTestGroup::AddVariable()
{
    if (!FGroup) {
        return;
    }
    TfrmUnitTestVariableEditDialog dialog(this);
    dialog.cbxDataType->setCurrentIndex(int(ptString));
    dialog.pvrValue->SetParamType(ptString);
    dialog.pvrValue->SetValue(QVariant());
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    TUnitTestGroupVariable *v = FGroup->AddVariable(dialog.edtName->text());
    v->SetDataType(TParamType(qMax(0, dialog.cbxDataType->currentIndex())));
    v->SetInitValue(dialog.pvrValue->GetValue());
    FillVariables();
}

void TfreTesterDetailsTestGroup::EditVariable()
{
    const int row = SelectedRow(lvwVariables);
    if (!FGroup || row < 0 || row >= FGroup->VariableCount()) {
        return;
    }
    TUnitTestGroupVariable *v = FGroup->GetVariable(row);
    TfrmUnitTestVariableEditDialog dialog(this);
    dialog.edtName->setText(v->Name());
    {
        const QSignalBlocker block(dialog.cbxDataType);
        dialog.cbxDataType->setCurrentIndex(int(v->DataType()));
    }
    dialog.pvrValue->SetParamType(v->DataType());
    dialog.pvrValue->SetValue(v->InitValue());
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    v->SetName(dialog.edtName->text());
    v->SetDataType(TParamType(qMax(0, dialog.cbxDataType->currentIndex())));
    v->SetInitValue(dialog.pvrValue->GetValue());
    FillVariables();
    lvwVariables->setCurrentItem(lvwVariables->topLevelItem(row));
}

void TfreTesterDetailsTestGroup::DeleteVariable()
{
    const int row = SelectedRow(lvwVariables);
    if (!FGroup || row < 0 || row >= FGroup->VariableCount()) {
        return;
    }
    if (!Dialogs()->Confirm(tr("Do you want to delete this variable?"))) {
        return;
    }
    FGroup->RemoveVariable(FGroup->GetVariable(row));
    delete lvwVariables->topLevelItem(row);
}

void TfreTesterDetailsTestGroup::ScanVariables()
{
    if (!FGroup) {
        return;
    }
    QStringList used;
    for (int t = 0; t < FGroup->TestCount(); ++t) {
        const std::optional<TBindVariableList> found =
            TOracleManager::FindParameters(FGroup->GetTest(t)->Script());
        if (!found) {
            continue;
        }
        for (const TBindVariable &b : *found) {
            const QString name = b.Name.toUpper();
            if (used.contains(name, Qt::CaseInsensitive)) {
                continue;
            }
            used.append(name);
            if (!FGroup->HasVariable(name)) {
                TUnitTestGroupVariable *v = FGroup->AddVariable(name);
                v->SetDataType(ptString);
                v->SetInitValue(QString(QLatin1String("")));
            }
        }
    }
    for (int i = FGroup->VariableCount() - 1; i >= 0; --i) {
        TUnitTestGroupVariable *v = FGroup->GetVariable(i);
        if (used.contains(v->Name(), Qt::CaseInsensitive)) {
            continue;
        }
        if (Dialogs()->Confirm(
                tr("Variable '%1' is no longer used. Remove the definition?").arg(v->Name()))) {
            FGroup->RemoveVariable(v);
        }
    }
    FillVariables();
}

// ---------------------------------------------------------------------------------------------

TfreTesterDetailsUnitTest::TfreTesterDetailsUnitTest(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("freTesterDetailsUnitTest"));
    auto *layout = new QVBoxLayout(this);
    lblTitle = MakeTitle(this, tr("TEST DETAILS"));
    layout->addWidget(lblTitle);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(tr("Test name"), this));
    edtTestName = new QLineEdit(this);
    edtTestName->setObjectName(QStringLiteral("edtTestName"));
    row->addWidget(edtTestName, 1);
    pnlTestStatus = new QLabel(this);
    pnlTestStatus->setObjectName(QStringLiteral("pnlTestStatus"));
    pnlTestStatus->setAlignment(Qt::AlignCenter);
    pnlTestStatus->setMinimumWidth(100);
    pnlTestStatus->setAutoFillBackground(true);
    QFont bold = pnlTestStatus->font();
    bold.setBold(true);
    pnlTestStatus->setFont(bold);
    row->addWidget(pnlTestStatus);
    layout->addLayout(row);

    pcTest = new QTabWidget(this);
    pcTest->setObjectName(QStringLiteral("pcTest"));
    // Test script
    auto *scriptPage = new QWidget(pcTest);
    scriptPage->setObjectName(QStringLiteral("tsScript"));
    auto *scriptLayout = new QVBoxLayout(scriptPage);
    auto *bar = new QToolBar(scriptPage);
    bar->setObjectName(QStringLiteral("tbrScript"));
    acGeneratePackageCall = new QAction(tr("Generate package call ..."), this);
    acGeneratePackageCall->setObjectName(QStringLiteral("acGeneratePackageCall"));
    acGeneratePackageCall->setToolTip(tr("Generate a call to a PL/SQL package "));
    bar->addAction(acGeneratePackageCall);
    scriptLayout->addWidget(bar);
    cerScript = new TfreConnectedCodeEditor(scriptPage);
    cerScript->setObjectName(QStringLiteral("cerScript"));
    scriptLayout->addWidget(cerScript, 1);
    pcTest->addTab(scriptPage, tr("Test script"));
    // Post-test checks
    auto *checksPage = new QWidget(pcTest);
    checksPage->setObjectName(QStringLiteral("tsChecks"));
    auto *checksLayout = new QHBoxLayout(checksPage);
    lvwAsserts = MakeReportList(checksPage, "lvwAsserts",
                                {tr("Variable name"), tr("Operator"), tr("Value to match")});
    checksLayout->addWidget(lvwAsserts, 1);
    auto *buttons = new QVBoxLayout();
    btnAdd = MakeButton(checksPage, "btnAdd", tr("Add"));
    btnEdit = MakeButton(checksPage, "btnEdit", tr("Edit"));
    btnDelete = MakeButton(checksPage, "btnDelete", tr("Delete"));
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    checksLayout->addLayout(buttons);
    pcTest->addTab(checksPage, tr("Post-test checks"));
    // Test results
    auto *resultsPage = new QWidget(pcTest);
    resultsPage->setObjectName(QStringLiteral("tsResults"));
    auto *resultsLayout = new QVBoxLayout(resultsPage);
    resultsLayout->addWidget(new QLabel(tr("Test output"), resultsPage));
    mmoTestOutput = new QPlainTextEdit(resultsPage);
    mmoTestOutput->setObjectName(QStringLiteral("mmoTestOutput"));
    mmoTestOutput->setReadOnly(true);
    resultsLayout->addWidget(mmoTestOutput, 1);
    resultsLayout->addWidget(new QLabel(tr("DBMS output"), resultsPage));
    mmoDbmsOutput = new QPlainTextEdit(resultsPage);
    mmoDbmsOutput->setObjectName(QStringLiteral("mmoDbmsOutput"));
    mmoDbmsOutput->setReadOnly(true);
    resultsLayout->addWidget(mmoDbmsOutput, 2);
    pcTest->addTab(resultsPage, tr("Test results"));
    pcTest->setCurrentIndex(0);
    layout->addWidget(pcTest, 1);

    connect(btnAdd, &QPushButton::clicked, this, &TfreTesterDetailsUnitTest::AddAssert);
    connect(btnEdit, &QPushButton::clicked, this, &TfreTesterDetailsUnitTest::EditAssert);
    connect(btnDelete, &QPushButton::clicked, this, &TfreTesterDetailsUnitTest::DeleteAssert);
    connect(lvwAsserts, &QTreeWidget::itemDoubleClicked, this,
            &TfreTesterDetailsUnitTest::EditAssert);
    connect(acGeneratePackageCall, &QAction::triggered, this,
            &TfreTesterDetailsUnitTest::GeneratePackageCall);
    connect(edtTestName, &QLineEdit::editingFinished, this, &TfreTesterDetailsUnitTest::StoreName);
    cerScript->CodeEditor()->installEventFilter(this);
    StyleComponents();
    SetTest(nullptr);
}

bool TfreTesterDetailsUnitTest::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cerScript->CodeEditor() && event->type() == QEvent::FocusOut) {
        StoreScript();
    }
    return TfreBasic::eventFilter(watched, event);
}

void TfreTesterDetailsUnitTest::SetTest(TUnitTest *Value)
{
    FTest = Value;
    {
        const QSignalBlocker block(edtTestName);
        edtTestName->setText(FTest ? FTest->Name() : QString());
    }
    cerScript->CodeEditor()->setText(FTest ? FTest->Script() : QString());
    cerScript->CodeEditor()->setModified(false);
    mmoDbmsOutput->setPlainText(FTest ? FTest->DbmsOutput().join(QLatin1Char('\n')) : QString());
    mmoTestOutput->setPlainText(FTest ? FTest->TestOutput() : QString());
    ShowStatus();
    FillAsserts();
    setEnabled(FTest != nullptr);
    acGeneratePackageCall->setEnabled(FTest != nullptr);
}

void TfreTesterDetailsUnitTest::SetEditsEnabled(bool Value)
{
    setEnabled(Value && FTest != nullptr);
    acGeneratePackageCall->setEnabled(Value && FTest != nullptr);
}

void TfreTesterDetailsUnitTest::ShowStatus()
{
    QPalette palette = this->palette();
    const TTestResult result = FTest ? FTest->TestResult() : trUnknown;
    if (result == trFailed) {
        pnlTestStatus->setText(QStringLiteral("FAILED"));
        palette.setColor(QPalette::Window, Qt::red);
    } else if (result == trSuccess) {
        pnlTestStatus->setText(QStringLiteral("SUCCESS"));
        palette.setColor(QPalette::Window, Qt::green);
    } else {
        pnlTestStatus->clear();
    }
    pnlTestStatus->setPalette(palette);
}

void TfreTesterDetailsUnitTest::FillAsserts()
{
    lvwAsserts->clear();
    for (int i = 0; FTest && i < FTest->AssertCount(); ++i) {
        TUnitTestAssert *a = FTest->GetAssert(i);
        TUnitTestGroupVariable *v = a->Variable();
        new QTreeWidgetItem(lvwAsserts,
                            {v ? v->Name() : QString(), OperatorDisplayText(a->AssertOperator()),
                             ParamValueToText(v ? v->DataType() : ptUndefined, a->Value())});
    }
}

void TfreTesterDetailsUnitTest::StoreName()
{
    if (FTest && edtTestName->text() != FTest->Name()) {
        FTest->SetName(edtTestName->text());
        if (OnChanged) {
            OnChanged();
        }
    }
}

void TfreTesterDetailsUnitTest::StoreScript()
{
    if (FTest) {
        FTest->SetScript(cerScript->CodeEditor()->text());
    }
}

void TfreTesterDetailsUnitTest::BeforeSave()
{
    StoreName();
    StoreScript();
}

void TfreTesterDetailsUnitTest::SetConnection(TConnID Value)
{
    if (Value != FConnID) {
        FConnID = Value;
        cerScript->SetConnection(Value);
    }
}

void TfreTesterDetailsUnitTest::ShowResults()
{
    pcTest->setCurrentIndex(2);
}

void TfreTesterDetailsUnitTest::AddAssert()
{
    if (!FTest) {
        return;
    }
    TfrmUnitTestAssertionEditDialog dialog(this);
    dialog.SetAvailableVariables(FTest->Group());
    dialog.pvrValue->SetParamType(ptUndefined);
    dialog.pvrValue->SetValue(QVariant());
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    auto *variable =
        static_cast<TUnitTestGroupVariable *>(dialog.cbxVariable->currentData().value<void *>());
    if (variable == nullptr || dialog.cbxOperator->currentIndex() < 0) {
        Dialogs()->Error(tr("Choose a variable and an operator for the check."));
        return;
    }
    auto assert = std::make_unique<TUnitTestAssert>(FTest, variable);
    assert->SetAssertText(dialog.edtAssertionText->text());
    assert->SetAssertOperator(TUnitTestAssertOperator(dialog.cbxOperator->currentData().toInt()));
    assert->SetValue(dialog.pvrValue->GetValue());
    FTest->AddAssert(std::move(assert));
    FillAsserts();
}

void TfreTesterDetailsUnitTest::EditAssert()
{
    const int row = SelectedRow(lvwAsserts);
    if (!FTest || row < 0 || row >= FTest->AssertCount()) {
        return;
    }
    TUnitTestAssert *a = FTest->GetAssert(row);
    TfrmUnitTestAssertionEditDialog dialog(this);
    dialog.SetAvailableVariables(FTest->Group());
    dialog.cbxVariable->setCurrentIndex(
        dialog.cbxVariable->findData(QVariant::fromValue(static_cast<void *>(a->Variable()))));
    dialog.cbxOperator->setCurrentIndex(int(a->AssertOperator()));
    dialog.pvrValue->SetParamType(a->Variable() ? a->Variable()->DataType() : ptUndefined);
    dialog.pvrValue->SetValue(a->Value());
    dialog.edtAssertionText->setText(a->AssertText());
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    auto *variable =
        static_cast<TUnitTestGroupVariable *>(dialog.cbxVariable->currentData().value<void *>());
    if (variable == nullptr || dialog.cbxOperator->currentIndex() < 0) {
        Dialogs()->Error(tr("Choose a variable and an operator for the check."));
        return;
    }
    a->SetAssertText(dialog.edtAssertionText->text());
    a->SetVariable(variable);
    a->SetAssertOperator(TUnitTestAssertOperator(dialog.cbxOperator->currentData().toInt()));
    a->SetValue(dialog.pvrValue->GetValue());
    FillAsserts();
    lvwAsserts->setCurrentItem(lvwAsserts->topLevelItem(row));
}

void TfreTesterDetailsUnitTest::DeleteAssert()
{
    const int row = SelectedRow(lvwAsserts);
    if (!FTest || row < 0 || row >= FTest->AssertCount()) {
        return;
    }
    if (!Dialogs()->Confirm(tr("Do you want to delete this check?"))) {
        return;
    }
    FTest->RemoveAssert(FTest->GetAssert(row));
    delete lvwAsserts->topLevelItem(row);
}

void TfreTesterDetailsUnitTest::GeneratePackageCall()
{
    if (!FTest) {
        return;
    }
    TfrmUnitTestGeneratePackageCall dialog(this);
    dialog.SetConnection(FConnID);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    QStringList lines;
    dialog.GetSource(lines);
    if (lines.isEmpty()) {
        return;
    }
    QsciScintilla *editor = cerScript->CodeEditor();
    QString text = editor->text();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    editor->setText(text + lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    StoreScript();
}
