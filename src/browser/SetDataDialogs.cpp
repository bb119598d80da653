#include "browser/SetDataDialogs.h"

#include "browser/BrowserManager.h"
#include "core/DialogManager.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// One column of a dictionary query, row by row.
QStringList SetDataDictionaryNames(TConnID ConnID, const QString &Schema, const QString &Object,
                                   TOracleFactoryQueryClass Class, const QString &Column)
{
    QStringList names;
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager || ConnID < 0) {
        return names;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, Schema, Object, Class, sql);
    std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(ConnID, nullptr, sql));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        names.append(ds->FieldByName(Column).AsString());
    }
    return names;
}

// The list entry a stored filter field names: a quoted name as it stands, a bare one as Oracle
// reads it (upper case).
QString SetDataStoredFieldColumn(const QString &FieldName)
{
    if (FieldName.size() >= 2 && FieldName.startsWith(u'"') && FieldName.endsWith(u'"')) {
        return FieldName.mid(1, FieldName.size() - 2);
    }
    return FieldName.toUpper();
}

void SetDataSelectText(QComboBox *Box, const QString &Text)
{
    Box->setCurrentIndex(Box->findText(Text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TfrmSetDataFilter

TfrmSetDataFilter::TfrmSetDataFilter(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSetDataFilter"));
    setWindowTitle(QStringLiteral("Define filter"));
    resize(560, 330);
    auto *main = new QVBoxLayout(pnlMain);
    aplMain = new QTabWidget(pnlMain);
    aplMain->setObjectName(QStringLiteral("aplMain"));
    main->addWidget(aplMain, 1);

    attSimple = new QWidget(aplMain);
    attSimple->setObjectName(QStringLiteral("attSimple"));
    aplMain->addTab(attSimple, QStringLiteral(" Simple"));
    auto *grid = new QGridLayout(attSimple);
    grid->addWidget(new QLabel(QStringLiteral("Field name"), attSimple), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Operator"), attSimple), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Value"), attSimple), 0, 2);
    const QStringList operators{QStringLiteral("="),           QStringLiteral(">"),
                                QStringLiteral("<"),           QStringLiteral(">="),
                                QStringLiteral("<="),          QStringLiteral("<>"),
                                QStringLiteral("IN"),          QStringLiteral("IS NULL"),
                                QStringLiteral("IS NOT NULL"), QStringLiteral("LIKE")};
    auto line = [&](int row, const QString &suffix, QComboBox *&field, QComboBox *&op,
                    QLineEdit *&value) {
        field = new QComboBox(attSimple);
        field->setObjectName(QStringLiteral("cbbFieldName") + suffix);
        op = new QComboBox(attSimple);
        op->setObjectName(QStringLiteral("cbbOperator") + suffix);
        op->addItems(operators);
        op->setCurrentIndex(-1);
        value = new QLineEdit(attSimple);
        value->setObjectName(QStringLiteral("edtValue") + suffix);
        grid->addWidget(field, row, 0);
        grid->addWidget(op, row, 1);
        grid->addWidget(value, row, 2);
    };
    auto logic = [&](int row, const QString &panel, const QString &suffix, QWidget *&owner,
                     QRadioButton *&andButton, QRadioButton *&orButton) {
        owner = new QWidget(attSimple);
        owner->setObjectName(panel);
        auto *bar = new QHBoxLayout(owner);
        bar->setContentsMargins(0, 0, 0, 0);
        andButton = new QRadioButton(QStringLiteral("and"), owner);
        andButton->setObjectName(QStringLiteral("btnAnd") + suffix);
        orButton = new QRadioButton(QStringLiteral("or"), owner);
        orButton->setObjectName(QStringLiteral("btnOr") + suffix);
        bar->addWidget(andButton);
        bar->addWidget(orButton);
        bar->addStretch();
        grid->addWidget(owner, row, 0, 1, 3);
    };
    line(1, QString(), cbbFieldName, cbbOperator, edtValue);
    logic(2, QStringLiteral("pnlFilterOperator1"), QString(), pnlFilterOperator1, btnAnd, btnOr);
    line(3, QStringLiteral("2"), cbbFieldName2, cbbOperator2, edtValue2);
    logic(4, QStringLiteral("pnlFilterOperator2"), QStringLiteral("2"), pnlFilterOperator2, btnAnd2,
          btnOr2);
    line(5, QStringLiteral("3"), cbbFieldName3, cbbOperator3, edtValue3);
    grid->addWidget(
        new QLabel(QStringLiteral("Note: string values should be entered including quotes"),
                   attSimple),
        6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    attAdvanced = new QWidget(aplMain);
    attAdvanced->setObjectName(QStringLiteral("attAdvanced"));
    aplMain->addTab(attAdvanced, QStringLiteral("Advanced (SQL)"));
    auto *advanced = new QVBoxLayout(attAdvanced);
    pnlTop = new QLabel(attAdvanced);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    advanced->addWidget(pnlTop);
    advanced->addWidget(new QLabel(QStringLiteral("where"), attAdvanced));
    mmoFilter = new QsciScintilla(attAdvanced);
    mmoFilter->setObjectName(QStringLiteral("mmoFilter"));
    FStyler = new TAdvOracleSQLMemoStyler(this);
    mmoFilter->setLexer(FStyler);
    advanced->addWidget(mmoFilter, 1);

    auto *options = new QHBoxLayout;
    chkSelectDistinct = new QCheckBox(QStringLiteral("Perform a DISTINCT select"), pnlMain);
    chkSelectDistinct->setObjectName(QStringLiteral("chkSelectDistinct"));
    acClear = new QAction(QStringLiteral("Clear"), this);
    acClear->setObjectName(QStringLiteral("acClear"));
    btnClear = new QPushButton(QStringLiteral("Clear"), pnlMain);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    options->addWidget(chkSelectDistinct);
    options->addStretch();
    options->addWidget(btnClear);
    main->addLayout(options);
    connect(acClear, &QAction::triggered, this, &TfrmSetDataFilter::acClearExecute);
    connect(btnClear, &QPushButton::clicked, acClear, &QAction::trigger);
    connect(chkSelectDistinct, &QCheckBox::toggled, this, &TfrmSetDataFilter::ShowPreview);
    aplMain->setCurrentWidget(attSimple);
    FormCreate();
}

void TfrmSetDataFilter::SetDataSource(TConnID ConnID, const QString &Schema, const QString &Item)
{
    FConnID = ConnID;
    FSchema = Schema;
    FItem = Item;
    ShowPreview();
    const QStringList names = SetDataDictionaryNames(
        ConnID, Schema, Item, TDDQueryColumnsPerTable::Class(), QStringLiteral("NAME"));
    for (QComboBox *box : {cbbFieldName, cbbFieldName2, cbbFieldName3}) {
        box->clear();
        box->addItem(QString());
        box->addItems(names);
        box->setCurrentIndex(0);
    }
    LoadSettings();
}

void TfrmSetDataFilter::ShowPreview()
{
    pnlTop->setText(QStringLiteral("select") + QStringLiteral("%1 o.rowid, o.* from %2.%3 o")
                                                   .arg(chkSelectDistinct->isChecked()
                                                            ? QStringLiteral(" distinct")
                                                            : QString(),
                                                        FSchema, FItem));
}

void TfrmSetDataFilter::LoadSettings()
{
    TdtmBrowserManager *browser = BrowserManager();
    if (!browser || FConnID < 0 || FSchema.isEmpty() || FItem.isEmpty()) {
        return;
    }
    const TObjectName *object = browser->FindObject(FConnID, FSchema, FItem);
    if (!object) {
        return;
    }
    chkSelectDistinct->setChecked(object->SelectDistinct());
    if (object->AdvancedFilter()) {
        aplMain->setCurrentWidget(attAdvanced);
        mmoFilter->setText(object->FilterSQL().join(u'\n'));
        return;
    }
    aplMain->setCurrentWidget(attSimple);
    QComboBox *fields[] = {cbbFieldName, cbbFieldName2, cbbFieldName3};
    QComboBox *operators[] = {cbbOperator, cbbOperator2, cbbOperator3};
    QLineEdit *values[] = {edtValue, edtValue2, edtValue3};
    const std::vector<TFilterLine> &lines = object->Filter();
    for (size_t i = 0; i < lines.size() && i < 3; ++i) {
        const TFilterLine &line = lines[i];
        SetDataSelectText(fields[i], SetDataStoredFieldColumn(line.FieldName()));
        SetDataSelectText(operators[i], line.FilterOperator().toUpper());
        values[i]->setText(line.Data());
        if (i == 1) {
            (line.LogicOperator() == foOr ? btnOr : btnAnd)->setChecked(true);
        } else if (i == 2) {
            (line.LogicOperator() == foOr ? btnOr2 : btnAnd2)->setChecked(true);
        }
    }
}

void TfrmSetDataFilter::acClearExecute()
{
    aplMain->setCurrentWidget(attSimple);
    for (QComboBox *box :
         {cbbFieldName, cbbFieldName2, cbbFieldName3, cbbOperator, cbbOperator2, cbbOperator3}) {
        box->setCurrentIndex(-1);
    }
    for (QLineEdit *edit : {edtValue, edtValue2, edtValue3}) {
        edit->clear();
    }
    mmoFilter->clear();
}

void TfrmSetDataFilter::accept()
{
    TdtmBrowserManager *browser = BrowserManager();
    if (browser && FConnID >= 0 && !FSchema.isEmpty() && !FItem.isEmpty()) {
        browser->ClearFilterSettings(FConnID, FSchema, FItem);
        browser->SetSelectDistinct(FConnID, FSchema, FItem, chkSelectDistinct->isChecked());
        if (aplMain->currentWidget() == attAdvanced) {
            browser->AddAdvancedFilter(FConnID, FSchema, FItem, mmoFilter->text().split(u'\n'));
        } else {
            struct TLine {
                QComboBox *Field;
                QComboBox *Operator;
                QLineEdit *Value;
                TFilterOperator Logic;
            };
            const TLine lines[] = {
                {cbbFieldName, cbbOperator, edtValue, foAnd},
                {cbbFieldName2, cbbOperator2, edtValue2, btnOr->isChecked() ? foOr : foAnd},
                {cbbFieldName3, cbbOperator3, edtValue3, btnOr2->isChecked() ? foOr : foAnd},
            };
            for (const TLine &line : lines) {
                const QString field = line.Field->currentText().trimmed();
                if (field.isEmpty() || line.Operator->currentIndex() < 0) {
                    continue;
                }
                // A column that needs quotes goes to the store in them, so that its condition
                // names it exactly.
                browser->AddFilterSetting(FConnID, FSchema, FItem, line.Logic,
                                          QuoteOracleNameIfNeeded(field),
                                          line.Operator->currentText(), line.Value->text());
            }
        }
    }
    TfrmBasicOkCancelDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// TfrmSetDataSortOrder

TfrmSetDataSortOrder::TfrmSetDataSortOrder(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSetDataSortOrder"));
    setWindowTitle(QStringLiteral("Change sort order"));
    resize(420, 360);
    auto *main = new QVBoxLayout(pnlMain);
    rbnSort = new QRadioButton(QStringLiteral("Sort the data of %s.%s"), pnlMain);
    rbnSort->setObjectName(QStringLiteral("rbnSort"));
    rbnNoSort = new QRadioButton(QStringLiteral("Do not sort"), pnlMain);
    rbnNoSort->setObjectName(QStringLiteral("rbnNoSort"));
    main->addWidget(rbnSort);
    main->addWidget(new QLabel(QStringLiteral("Available columns"), pnlMain));
    lbxColumns = new QListWidget(pnlMain);
    lbxColumns->setObjectName(QStringLiteral("lbxColumns"));
    main->addWidget(lbxColumns, 1);
    main->addWidget(new QLabel(QStringLiteral("order by"), pnlMain));
    mmoSortOrder = new QPlainTextEdit(pnlMain);
    mmoSortOrder->setObjectName(QStringLiteral("mmoSortOrder"));
    main->addWidget(mmoSortOrder, 1);
    main->addWidget(rbnNoSort);
    connect(lbxColumns, &QListWidget::itemDoubleClicked, this,
            &TfrmSetDataSortOrder::lbxColumnsDblClick);
    FormCreate();
}

void TfrmSetDataSortOrder::SetDataSource(TConnID ConnID, const QString &Schema, const QString &Item)
{
    FConnID = ConnID;
    FSchema = Schema;
    FItem = Item;
    rbnSort->setText(QStringLiteral("Sort the data of %1.%2").arg(Schema, Item));
    lbxColumns->clear();
    lbxColumns->addItems(SetDataDictionaryNames(
        ConnID, Schema, Item, TDDQueryColumnsPerTable::Class(), QStringLiteral("NAME")));
    TdtmBrowserManager *browser = BrowserManager();
    mmoSortOrder->setPlainText(browser ? browser->GetSortOrder(ConnID, Schema, Item) : QString());
    (mmoSortOrder->toPlainText().trimmed().isEmpty() ? rbnNoSort : rbnSort)->setChecked(true);
}

void TfrmSetDataSortOrder::SetSelectedColumn(const QString &ColumnName)
{
    if (mmoSortOrder->toPlainText().trimmed().isEmpty()) {
        mmoSortOrder->setPlainText(ColumnName);
    }
    rbnSort->setChecked(true);
}

void TfrmSetDataSortOrder::lbxColumnsDblClick(QListWidgetItem *Item)
{
    if (!Item) {
        return;
    }
    if (!mmoSortOrder->toPlainText().trimmed().isEmpty()) {
        mmoSortOrder->appendPlainText(u',' + Item->text());
    } else {
        mmoSortOrder->setPlainText(Item->text());
    }
}

void TfrmSetDataSortOrder::accept()
{
    if (TdtmBrowserManager *browser = BrowserManager()) {
        const QString text = mmoSortOrder->toPlainText();
        if (!rbnNoSort->isChecked() && !text.trimmed().isEmpty()) {
            browser->SetSortOrder(FConnID, FSchema, FItem, text);
        } else {
            browser->RemoveSortOrder(FConnID, FSchema, FItem);
        }
    }
    TfrmBasicOkCancelDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// TfrmSetDataSequence

TfrmSetDataSequence::TfrmSetDataSequence(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSetDataSequence"));
    setWindowTitle(QStringLiteral("Sequence"));
    auto *main = new QVBoxLayout(pnlMain);
    main->addWidget(new QLabel(QStringLiteral("Select sequence"), pnlMain));
    cbbSequence = new QComboBox(pnlMain);
    cbbSequence->setObjectName(QStringLiteral("cbbSequence"));
    main->addWidget(cbbSequence);
    main->addStretch();
    FormCreate();
}

void TfrmSetDataSequence::SetDataSource(TConnID ConnID, const QString &Schema, const QString &Table,
                                        const QString &Field)
{
    setWindowTitle(QStringLiteral("Sequence on ") + Table + u'.' + Field);
    FConnID = ConnID;
    FSchema = Schema;
    FTable = Table;
    FField = Field;
    cbbSequence->clear();
    cbbSequence->addItem(QLatin1String(NoSequence));
    cbbSequence->addItems(SetDataDictionaryNames(
        ConnID, Schema, QString(), TDDQuerySequenceList::Class(), QStringLiteral("SEQUENCE_NAME")));
    TdtmBrowserManager *browser = BrowserManager();
    const QString stored = browser ? browser->GetSequence(ConnID, Schema, Table, Field) : QString();
    const int index =
        stored.isEmpty()
            ? -1
            : cbbSequence->findText(stored, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cbbSequence->setCurrentIndex(index > 0 ? index : 0);
}

void TfrmSetDataSequence::accept()
{
    if (TdtmBrowserManager *browser = BrowserManager()) {
        const QString name = cbbSequence->currentText();
        if (cbbSequence->currentIndex() <= 0 || name == QLatin1String(NoSequence)) {
            browser->RemoveSequence(FConnID, FSchema, FTable, FField);
        } else {
            browser->SetSequence(FConnID, FSchema, FTable, FField, name);
        }
    }
    TfrmBasicOkCancelDialog::accept();
}
