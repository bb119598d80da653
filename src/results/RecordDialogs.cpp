#include "results/RecordDialogs.h"

#include "core/ConfigManager.h"
#include "core/ModulePanel.h"
#include "core/DialogManager.h"
#include "dac/OraField.h"
#include "language/SQLParser.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "results/FieldEditFrames.h"
#include "results/GridNavigator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// The name as the dictionary spells it, from a token of the condition.
QString RecIdentifier(const QString &Token)
{
    return Token.startsWith(u'"') ? Token.mid(1, Token.size() - 2) : Token.toUpper();
}

// The next token that is not blank, a line end or a comment.
TTokenType RecNext(TSQLParser &Parser)
{
    for (;;) {
        const TTokenType t = Parser.Next();
        switch (t) {
        case ttSpace:
        case ttNewLine:
        case ttComment:
        case ttCommentBOL:
        case ttCommentEOL:
        case ttCommentINL:
        case ttCommentL:
            continue;
        default:
            return t;
        }
    }
}

// A literal of the IN list: a quoted text without its quotes (doubled quotes made single), any
// other value as written.
QString RecLiteral(TTokenType Type, const QString &Text)
{
    if (Type == ttString && Text.size() >= 2 && Text.startsWith(u'\'') && Text.endsWith(u'\'')) {
        return Text.mid(1, Text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return Text;
}

TGridConfig *RecGridConfig()
{
    return ConfigManager && ConfigManager->SchemaBrowser() ? ConfigManager->SchemaBrowser()->Grid.get()
                                                          : nullptr;
}

bool RecIsShortString(const TOraField *Field)
{
    const bool wide = Field->DataType() == ftWideString;
    const int dataSize = (Field->Size() + 1) * (wide ? 2 : 1);
    const TGridConfig *grid = RecGridConfig();
    return dataSize < (grid ? grid->ShowStringAsMemoSize : 100);
}

// The editor of the field's data type, shared by both record dialogs.
TfreStandardFieldEdit *RecTypeEditor(TBrenvoDataset *DS, TOraField *Field, QWidget *Owner, bool ViewOnly)
{
    if (DS->IsNumber(Field)) {
        return new TfreFieldEditNumber(Owner);
    }
    switch (Field->DataType()) {
    case ftString:
    case ftWideString:
        if (RecIsShortString(Field)) {
            return new TfreFieldEditString(Owner);
        }
        return new TfreFieldEditLongString(Owner);
    case ftDateTime:
        return new TfreFieldEditDateTime(Owner);
    case ftVarBytes:
    case ftBlob:
    case ftOraBlob:
        return new TfreFieldEditBlob(Owner);
    case ftMemo:
    case ftOraClob:
    case ftWideMemo:
        if (ViewOnly && DS->IsXMLType(Field)) {
            return new TfreFieldEditXML(Owner);
        }
        return new TfreFieldEditMemo(Owner);
    case ftOraXML:
        return new TfreFieldEditXML(Owner);
    default:
        return new TfreStandardFieldEdit(Owner);
    }
}

// The scroll box of the field editors: frames stacked from the top in field order.
QScrollArea *RecMakeControls(QWidget *Parent, QVBoxLayout *&Layout)
{
    auto *area = new QScrollArea(Parent);
    area->setObjectName(QStringLiteral("sbxControls"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto *inner = new QWidget(area);
    Layout = new QVBoxLayout(inner);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addStretch(1);
    area->setWidget(inner);
    return area;
}

void RecPlace(QVBoxLayout *Layout, TfreStandardFieldEdit *Frame)
{
    Layout->insertWidget(Layout->count() - 1, Frame);
}

// Opens a dataset for a grid on the connection's session: the first rows only.
std::unique_ptr<TBrenvoDataset> RecOpenGridData(TConnID ConnID, const QStringList &SQL,
                                                const std::function<void(TBrenvoDataset &)> &Bind = {})
{
    std::unique_ptr<TBrenvoDataset> ds(TOracleManager::Instance()->PrepareDataset(ConnID, nullptr, SQL));
    if (Bind) {
        Bind(*ds);
    }
    TBrenvoDataset *raw = ds.get();
    ds->BrenvoSession()->Call([raw] { raw->Open(); });
    return ds;
}

QStringList RecTableSelect(const QString &Owner, const QString &Table)
{
    return {QStringLiteral("select rowid, o.*"),
            QStringLiteral("from ") + QuoteOracleName(Owner) + u'.' + QuoteOracleName(Table) + QStringLiteral(" o")};
}

// Without the schema browser: every column of the rows in the grid navigator.
class TPlainTableRowsGrid : public TTableRowsGrid
{
public:
    explicit TPlainTableRowsGrid(QWidget *Parent)
        : FGrid(new TfreBrowserGridNavigator(Parent))
    {
    }
    ~TPlainTableRowsGrid() override { Close(); }
    TfreBrowserGridNavigator *Grid() const override { return FGrid; }
    void Load(TConnID ConnID, const QString &Schema, const QString &Item, const QString &Where,
              const QVariantMap &Values) override
    {
        Close();
        QStringList sql = RecTableSelect(Schema, Item);
        if (!Where.isEmpty()) {
            sql << QStringLiteral("where ") + Where;
        }
        FData = RecOpenGridData(ConnID, sql, [&Values](TBrenvoDataset &ds) {
            for (auto it = Values.cbegin(); it != Values.cend(); ++it) {
                TOraParam &param = ds.ParamByName(it.key());
                param.SetDataType(FieldTypeOfValue(it.value()));
                param.SetValue(it.value());
            }
        });
        FGrid->SetDataset(FData.get());
    }
    void Close() override
    {
        if (FGrid) {
            FGrid->SetDataset(nullptr);
        }
        FData.reset();
    }
    TBrenvoDataset *Dataset() const override { return FData.get(); }

private:
    QPointer<TfreBrowserGridNavigator> FGrid;
    std::unique_ptr<TBrenvoDataset> FData;
};

TTableRowsGridFactory &RecRowsGridFactory()
{
    static TTableRowsGridFactory factory;
    return factory;
}

} // namespace

TFieldType FieldTypeOfValue(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return ftDateTime;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QByteArray:
        return ftVarBytes;
    default:
        return ftString;
    }
}

void SetTableRowsGridFactory(TTableRowsGridFactory Factory)
{
    RecRowsGridFactory() = std::move(Factory);
}

std::unique_ptr<TTableRowsGrid> MakeTableRowsGrid(QWidget *Parent)
{
    if (RecRowsGridFactory()) {
        return RecRowsGridFactory()(Parent);
    }
    return std::make_unique<TPlainTableRowsGrid>(Parent);
}

QStringList CheckConstraintEnumeration(const QString &Condition, const QString &Column)
{
    TSQLParser parser;
    parser.StartParser(Condition);
    TTokenType t = RecNext(parser);
    int parens = 0;
    while (t == ttLParen) {
        ++parens;
        t = RecNext(parser);
    }
    // The tokenizer reads a quoted name as a string in double quotes.
    const bool name = t == ttIdentifier || t == ttKeyword || t == ttKeywordPLSQL || t == ttType ||
                      (t == ttString && parser.LastToken().startsWith(u'"'));
    if (!name || RecIdentifier(parser.LastToken()) != Column) {
        return {};
    }
    t = RecNext(parser);
    if ((t != ttKeyword && t != ttIdentifier) || parser.LastToken().toUpper() != QLatin1String("IN")) {
        return {};
    }
    if (RecNext(parser) != ttLParen) {
        return {};
    }
    QStringList values;
    QString current;
    for (;;) {
        t = parser.Next();
        if (t == ttNull) {
            return {};
        }
        if (t == ttSpace || t == ttNewLine) {
            continue;
        }
        if (t == ttComma || t == ttRParen) {
            current = current.trimmed();
            if (current.isEmpty()) {
                return {};
            }
            values << current;
            current.clear();
            if (t == ttRParen) {
                break;
            }
            continue;
        }
        if (t == ttLParen) {
            // An expression in the list is no plain value.
            return {};
        }
        current += RecLiteral(t, parser.LastToken());
    }
    // Only closing parentheses of the outer ones may follow.
    for (t = RecNext(parser); t == ttRParen; t = RecNext(parser)) {
        --parens;
    }
    if (t != ttNull || parens != 0) {
        return {};
    }
    return values;
}

bool TCheckConstraintDef::IsEnumeration()
{
    if (!FParsed) {
        FEnumeration = CheckConstraintEnumeration(Condition, Column);
        FParsed = true;
    }
    return !FEnumeration.isEmpty();
}

QStringList TCheckConstraintDef::GetEnumeration()
{
    IsEnumeration();
    return FEnumeration;
}

void TRecordEditors::AlignLabels()
{
    int widest = 0;
    for (TfreStandardFieldEdit *frame : FEditors) {
        widest = std::max(widest, frame->GetLabelSize());
    }
    for (TfreStandardFieldEdit *frame : FEditors) {
        frame->SetLabelSize(widest);
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmEditRecordDialog

TfrmEditRecordDialog::TfrmEditRecordDialog(QWidget *AOwner)
    : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmEditRecordDialog"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(560, 520);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    pclMain = new QTabWidget(pnlMain);
    pclMain->setObjectName(QStringLiteral("pclMain"));
    layout->addWidget(pclMain);

    tsData = new QWidget(pclMain);
    tsData->setObjectName(QStringLiteral("tsData"));
    auto *dataLayout = new QVBoxLayout(tsData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    sbxControls = RecMakeControls(tsData, FControlsLayout);
    dataLayout->addWidget(sbxControls);
    pclMain->addTab(tsData, QStringLiteral("Data"));

    tsWhereUsed = new QWidget(pclMain);
    tsWhereUsed->setObjectName(QStringLiteral("tsWhereUsed"));
    auto *usedLayout = new QVBoxLayout(tsWhereUsed);
    usedLayout->setContentsMargins(0, 0, 0, 0);
    pnlTableSelect = new QWidget(tsWhereUsed);
    pnlTableSelect->setObjectName(QStringLiteral("pnlTableSelect"));
    auto *selectLayout = new QHBoxLayout(pnlTableSelect);
    auto *label = new QLabel(QStringLiteral("&Select table referring to this record"), pnlTableSelect);
    cbxTableName = new QComboBox(pnlTableSelect);
    cbxTableName->setObjectName(QStringLiteral("cbxTableName"));
    cbxTableName->setEditable(false);
    label->setBuddy(cbxTableName);
    selectLayout->addWidget(label);
    // The list's width follows the panel's.
    selectLayout->addWidget(cbxTableName, 1);
    usedLayout->addWidget(pnlTableSelect);
    FWhereUsed = MakeTableRowsGrid(tsWhereUsed);
    bdnAllIts = FWhereUsed->Grid();
    bdnAllIts->setObjectName(QStringLiteral("bdnAllIts"));
    usedLayout->addWidget(bdnAllIts, 1);
    pclMain->addTab(tsWhereUsed, QStringLiteral("Where used"));

    // OK closes only through its own handler, so a value that does not convert keeps it open.
    disconnect(btnOk, nullptr, this, nullptr);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(pclMain, &QTabWidget::currentChanged, this, [this](int Index) { PageChanged(Index); });
    connect(cbxTableName, &QComboBox::activated, this, [this](int Index) { ShowWhereUsed(Index); });
    FormCreate();
}

TfrmEditRecordDialog::~TfrmEditRecordDialog()
{
    FWhereUsed->Close();
}

void TfrmEditRecordDialog::SetData(TConnID ConnID, TBrenvoDataset *DS, const QString &Owner,
                                   const QString &TableName, TOraField *ActiveField)
{
    FConnID = ConnID;
    FDataSet = DS;
    FOwner = Owner;
    FTableName = TableName;
    pclMain->setTabVisible(pclMain->indexOf(tsWhereUsed), !Owner.isEmpty() && !TableName.isEmpty());
    setWindowTitle(QStringLiteral("Edit data of ") + Owner + u'.' + TableName);
    ReadDictionary();

    TfreStandardFieldEdit *active = nullptr;
    for (int i = 0; i < DS->FieldCount(); ++i) {
        TOraField *field = &DS->Fields(i);
        TfreStandardFieldEdit *frame = MakeEditor(field);
        RecPlace(FControlsLayout, frame);
        frame->SetField(field, FPKList.contains(field->FieldName(), Qt::CaseInsensitive));
        FEditors.Add(frame);
        if (field == ActiveField) {
            active = frame;
        }
    }
    FEditors.AlignLabels();
    if (active) {
        QMetaObject::invokeMethod(active, [active] { active->SetEditorFocus(); }, Qt::QueuedConnection);
    }
}

void TfrmEditRecordDialog::ReadDictionary()
{
    TOracleManager *manager = TOracleManager::Instance();
    auto open = [&](TOracleFactoryQueryClass Class) {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(FConnID, FOwner, FTableName, Class, sql);
        FSQL = sql.Lines();
        auto ds = std::unique_ptr<TBrenvoDataset>(manager->OpenQuery(FConnID, nullptr, sql));
        return ds;
    };
    {
        auto ds = open(TDDQueryForeignKeyColumnsPerTable::Class());
        for (ds->First(); !ds->Eof(); ds->Next()) {
            FForeignKeys.push_back({ds->FieldByName(QStringLiteral("COLUMN_NAME")).AsString(),
                                    ds->FieldByName(QStringLiteral("CONSTRAINT_NAME")).AsString(),
                                    ds->FieldByName(QStringLiteral("REF_TABLE_OWNER")).AsString(),
                                    ds->FieldByName(QStringLiteral("REF_TABLE_NAME")).AsString(),
                                    ds->FieldByName(QStringLiteral("REF_COLUMN_NAME")).AsString(), nullptr});
        }
    }
    {
        auto ds = open(TDDQueryCheckConstraintsPerTable::Class());
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TCheckConstraintDef def;
            def.Constraint = ds->FieldByName(QStringLiteral("CONSTRAINT_NAME")).AsString();
            def.Column = ds->FieldByName(QStringLiteral("COLUMN_NAME")).AsString();
            def.Condition = ds->FieldByName(QStringLiteral("SEARCH_CONDITION")).AsString();
            FCheckConstraints.push_back(std::move(def));
        }
    }
    {
        auto ds = open(TDDQueryPrimaryKeyPerTable::Class());
        for (ds->First(); !ds->Eof(); ds->Next()) {
            FPKList << ds->FieldByName(QStringLiteral("COLUMN_NAME")).AsString();
        }
    }
}

TfreStandardFieldEdit *TfrmEditRecordDialog::MakeEditor(TOraField *Field)
{
    TBrenvoDataset *ds = FDataSet.data();
    if (ds->IsRowID(Field)) {
        return new TfreFieldEditRowID(this);
    }
    const QString name = Field->FieldName();
    for (TForeignKeyDef &key : FForeignKeys) {
        if (key.Column == name) {
            auto *frame = new TfreFieldEditForeignKey(this);
            key.Editor = frame;
            frame->SetDataSource(FConnID, FOwner, key.RefOwner, key.RefTable, key.RefColumn, key.Constraint);
            // Further constraints over the column still fill it from their own picks.
            for (TForeignKeyDef &other : FForeignKeys) {
                if (other.Column == name && !other.Editor) {
                    other.Editor = frame;
                }
            }
            return frame;
        }
    }
    for (TCheckConstraintDef &check : FCheckConstraints) {
        if (check.Column == name && check.IsEnumeration()) {
            auto *frame = new TfreFieldEditEnumeration(this);
            check.Editor = frame;
            frame->SetEnumeration(check.GetEnumeration());
            return frame;
        }
    }
    if (ds->IsNumber(Field) && FSequenceOf) {
        const QString sequence = FSequenceOf(name);
        if (!sequence.isEmpty()) {
            auto *frame = new TfreFieldEditSequence(this);
            frame->SetSequence(FOwner, sequence, FConnID);
            return frame;
        }
    }
    return RecTypeEditor(ds, Field, this, false);
}

void TfrmEditRecordDialog::UpdateFKFields(const QString &Constraint, TOraQuery *DS)
{
    for (const TForeignKeyDef &key : FForeignKeys) {
        if (key.Constraint == Constraint && key.Editor) {
            key.Editor->SetFieldValue(DS, key.RefColumn);
        }
    }
}

void TfrmEditRecordDialog::btnOkClick()
{
    try {
        for (TfreStandardFieldEdit *frame : FEditors.List()) {
            frame->SaveData();
        }
    } catch (const std::exception &e) {
        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

void TfrmEditRecordDialog::PageChanged(int Index)
{
    FWhereUsed->Close();
    if (pclMain->widget(Index) == tsWhereUsed && cbxTableName->count() == 0) {
        try {
            FillWhereUsed();
        } catch (const std::exception &e) {
            DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
        }
    }
}

void TfrmEditRecordDialog::FillWhereUsed()
{
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, FOwner, FTableName, TDDQueryWhereUsedPerTable::Class(), sql);
    FSQL = sql.Lines();
    std::unique_ptr<TBrenvoDataset> ds(TOracleManager::Instance()->OpenQuery(FConnID, nullptr, sql));
    QString previous;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString owner = ds->FieldByName(QStringLiteral("OWNER")).AsString();
        const QString table = ds->FieldByName(QStringLiteral("TABLE_NAME")).AsString();
        const QString text = (owner != FOwner ? owner + u'.' : QString()) + table + QStringLiteral(" (") +
                             ds->FieldByName(QStringLiteral("CONSTRAINT_NAME")).AsString() + u')';
        if (text != previous || FAllIts.empty()) {
            FAllIts.push_back(TAllItsDef{QString(), table, owner, {}});
            previous = text;
        }
        TAllItsDef &def = FAllIts.back();
        TOraField *key = FDataSet ? FDataSet->FindField(ds->FieldByName(QStringLiteral("PK_COLUMN")).AsString())
                                  : nullptr;
        if (!key) {
            continue;
        }
        // The key value is bound, never pasted, so quotes and dates reach the server as they are.
        const int n = int(def.Values.size()) + 1;
        if (!def.Where.isEmpty()) {
            def.Where += QStringLiteral("\r\n  and ");
        }
        def.Where += QStringLiteral("o.") + QuoteOracleName(ds->FieldByName(QStringLiteral("FK_COLUMN")).AsString()) +
                     QStringLiteral(" = :brenvo__k") + QString::number(n);
        def.Values << key->AsVariant();
        if (def.Values.size() == 1) {
            cbxTableName->addItem(text, int(FAllIts.size()) - 1);
        }
    }
    // Sorted by display text; an entry keeps its index in FAllIts.
    cbxTableName->model()->sort(0);
    cbxTableName->setCurrentIndex(-1);
}

void TfrmEditRecordDialog::ShowWhereUsed(int Index)
{
    if (Index < 0 || Index >= cbxTableName->count()) {
        return;
    }
    const TAllItsDef &def = FAllIts.at(size_t(cbxTableName->itemData(Index).toInt()));
    FWhereUsed->Close();
    QVariantMap values;
    for (int i = 0; i < def.Values.size(); ++i) {
        values.insert(QStringLiteral("brenvo__k") + QString::number(i + 1), def.Values.at(i));
    }
    try {
        FWhereUsed->Load(FConnID, def.Owner, def.TableName, def.Where, values);
    } catch (const std::exception &e) {
        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmViewRecordDialog

TfrmViewRecordDialog::TfrmViewRecordDialog(QWidget *AOwner)
    : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmViewRecordDialog"));
    setWindowTitle(QStringLiteral("View record"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(520, 480);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    sbxControls = RecMakeControls(pnlMain, FControlsLayout);
    layout->addWidget(sbxControls);
    btnOk->hide();
    btnOk->setDefault(false);
    btnCancel->setDefault(true);
    FormCreate();
}

void TfrmViewRecordDialog::SetData(TBrenvoDataset *DS, TOraField *ActiveField)
{
    FDataSet = DS;
    TfreStandardFieldEdit *active = nullptr;
    for (int i = 0; i < DS->FieldCount(); ++i) {
        TOraField *field = &DS->Fields(i);
        TfreStandardFieldEdit *frame = DS->IsRowID(field) ? new TfreFieldEditRowID(this)
                                                          : RecTypeEditor(DS, field, this, true);
        RecPlace(FControlsLayout, frame);
        frame->SetField(field, false);
        frame->SetReadOnly();
        FEditors.Add(frame);
        if (field == ActiveField) {
            active = frame;
        }
    }
    FEditors.AlignLabels();
    if (active) {
        QMetaObject::invokeMethod(active, [active] { active->SetEditorFocus(); }, Qt::QueuedConnection);
    }
}

void ShowViewRecordDialog(QWidget *Owner, TBrenvoDataset *Dataset, TOraField *Field)
{
    TfrmViewRecordDialog dialog(Owner);
    dialog.SetData(Dataset, Field);
    TDialogManager::ExecModal(&dialog);
}

// ---------------------------------------------------------------------------------------------
// TfrmLookupRecordDialog

TfrmLookupRecordDialog::TfrmLookupRecordDialog(QWidget *AOwner)
    : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmLookupRecordDialog"));
    setWindowTitle(QStringLiteral("Lookup a record"));
    resize(600, 400);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlContainer = new QWidget(pnlMain);
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    auto *inner = new QVBoxLayout(pnlContainer);
    inner->setContentsMargins(0, 0, 0, 0);
    FData = MakeTableRowsGrid(pnlContainer);
    bdnData = FData->Grid();
    bdnData->setObjectName(QStringLiteral("bdnData"));
    inner->addWidget(bdnData);
    layout->addWidget(pnlContainer);
    FormCreate();
}

TfrmLookupRecordDialog::~TfrmLookupRecordDialog()
{
    FData->Close();
}

void TfrmLookupRecordDialog::SetDataSource(TConnID ConnID, const QString &Schema, const QString &Item)
{
    setWindowTitle(QStringLiteral("Lookup a record in ") + Schema + u'.' + Item);
    FData->Load(ConnID, Schema, Item);
}

void TfrmEditRecordDialog::done(int Result)
{
    if (!FinishPendingEditsWithin(tsWhereUsed)) {
        return;
    }
    TfrmBasicOkCancelDialog::done(Result);
}

void TfrmLookupRecordDialog::done(int Result)
{
    if (!FinishPendingEditsWithin(pnlContainer)) {
        return;
    }
    TfrmBasicOkCancelDialog::done(Result);
}

