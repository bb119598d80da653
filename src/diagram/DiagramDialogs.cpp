#include "diagram/DiagramDialogs.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/ListViewSorter.h"
#include "diagram/DiagramModel.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "workspace/ProjectModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace
{

TOracleManager &DiagramDialogManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    return *manager;
}

// Every row's Field of a dictionary query, in query order.
QStringList DiagramDictionaryValues(TConnID ConnID, TOracleFactoryQueryClass QueryClass,
                                    const QString &SchemaName, const QString &Field,
                                    const QStringList &CustomInfo = {})
{
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, SchemaName, QString(), QueryClass, sql, CustomInfo);
    std::unique_ptr<TBrenvoDataset> rows(
        DiagramDialogManager().OpenQuery(ConnID, nullptr, sql, nullptr, true));
    QStringList values;
    for (; !rows->Eof(); rows->Next()) {
        values << rows->FieldByName(Field).AsString();
    }
    return values;
}

bool DiagramOnlyOwners()
{
    const TSchemaBrowserConfig *config = ConfigManager ? ConfigManager->SchemaBrowser() : nullptr;
    return config && config->OnlyOwners;
}

QTreeWidget *DiagramReferenceList(QWidget *Page, const QString &Name)
{
    auto *layout = new QVBoxLayout(Page);
    auto *list = new QTreeWidget(Page);
    list->setObjectName(Name);
    list->setHeaderLabels(
        {QStringLiteral("Schema"), QStringLiteral("Table"), QStringLiteral("Constraint")});
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 175);
    list->setColumnWidth(2, 175);
    ListViewSorter()->RegisterListView(list);
    layout->addWidget(list);
    return list;
}

void DiagramFillReferences(QTreeWidget *List, TConnID ConnID, const TDiagramTable *Table,
                           const QStringList &CustomInfo, const char *OwnerField,
                           const char *TableField)
{
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, Table->SchemaName, Table->TableName,
                                    TDDQueryRefsPerTable::Class(), sql, CustomInfo);
    std::unique_ptr<TBrenvoDataset> rows(
        DiagramDialogManager().OpenQuery(ConnID, nullptr, sql, nullptr, true));
    for (; !rows->Eof(); rows->Next()) {
        auto *item = new QTreeWidgetItem(List);
        item->setText(0, rows->FieldByName(QString::fromLatin1(OwnerField)).AsString());
        item->setText(1, rows->FieldByName(QString::fromLatin1(TableField)).AsString());
        item->setText(2, rows->FieldByName(QStringLiteral("CONSTRAINT_NAME")).AsString());
        item->setCheckState(0, Qt::Unchecked);
    }
}

QList<QTreeWidgetItem *> DiagramCheckedItems(const QTreeWidget *List)
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        if (List->topLevelItem(i)->checkState(0) == Qt::Checked) {
            items << List->topLevelItem(i);
        }
    }
    return items;
}

} // namespace

void TDiagramSchemaComboBox::showPopup()
{
    if (OnDropDown) {
        OnDropDown();
    }
    QComboBox::showPopup();
}

// ---------------------------------------------------------------------------------------------
// Add table

TfrmAddTableToDiagram::TfrmAddTableToDiagram(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmAddTableToDiagram"));
    setWindowTitle(QStringLiteral("Add table to diagram"));
    resize(340, 460);
    auto *main = new QVBoxLayout(pnlMain);
    lblSchemaName = new QLabel(QStringLiteral("Schema"), pnlMain);
    lblSchemaName->setObjectName(QStringLiteral("lblSchemaName"));
    cbxSchemaName = new TDiagramSchemaComboBox(pnlMain);
    cbxSchemaName->setObjectName(QStringLiteral("cbxSchemaName"));
    lblSchemaName->setBuddy(cbxSchemaName);
    auto *filterRow = new QHBoxLayout;
    edtFilter = new QLineEdit(pnlMain);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("Filter table names ..."));
    btnClearFilter = new QToolButton(pnlMain);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    btnClearFilter->setText(QStringLiteral(" X"));
    btnClearFilter->setToolTip(QStringLiteral("Clear filter"));
    filterRow->addWidget(edtFilter, 1);
    filterRow->addWidget(btnClearFilter);
    clxTables = new QListWidget(pnlMain);
    clxTables->setObjectName(QStringLiteral("clxTables"));
    main->addWidget(lblSchemaName);
    main->addWidget(cbxSchemaName);
    main->addLayout(filterRow);
    main->addWidget(clxTables, 1);

    cbxSchemaName->OnDropDown = [this] { Guarded([this] { LoadSchemaList(); }); };
    connect(cbxSchemaName, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { LoadTables(); }); });
    connect(edtFilter, &QLineEdit::textChanged, this,
            [this](const QString &Text) { Guarded([this, Text] { ApplyFilter(Text); }); });
    // Shows every table again; the edit keeps its text.
    connect(btnClearFilter, &QToolButton::clicked, this,
            [this] { Guarded([this] { ApplyFilter(QString()); }); });
    FormCreate();
}

void TfrmAddTableToDiagram::SetData(TConnID ConnID, TBrenvoDiagram *ADiagram)
{
    FConnID = ConnID;
    FDiagram = ADiagram;
    {
        const QSignalBlocker block(cbxSchemaName);
        cbxSchemaName->clear();
        // The login name as Oracle reads it: the dictionary holds DEMO for a login as demo.
        const QString user = DiagramDialogManager().GetUserName(ConnID);
        cbxSchemaName->addItem(user.trimmed().isEmpty() ? user : TypedOracleName(user));
        cbxSchemaName->setCurrentIndex(0);
    }
    LoadTables();
}

void TfrmAddTableToDiagram::LoadSchemaList()
{
    if (cbxSchemaName->count() > 1 || FConnID == NoConnection) {
        return;
    }
    const QString shown = cbxSchemaName->currentText();
    const QStringList schemas = DiagramDictionaryValues(
        FConnID, DiagramOnlyOwners() ? TDDQuerySchemaList::Class() : TDDQueryUserList::Class(),
        QString(), QStringLiteral("USERNAME"));
    const QSignalBlocker block(cbxSchemaName);
    cbxSchemaName->clear();
    cbxSchemaName->addItems(schemas);
    const int index = cbxSchemaName->findText(shown);
    if (index >= 0) {
        cbxSchemaName->setCurrentIndex(index);
    } else {
        // A schema that owns nothing stays choosable while it is the one shown.
        cbxSchemaName->insertItem(0, shown);
        cbxSchemaName->setCurrentIndex(0);
    }
}

void TfrmAddTableToDiagram::LoadTables()
{
    FTables.clear();
    FCheckedTables.clear();
    clxTables->clear();
    const QString schema = cbxSchemaName->currentText();
    if (FConnID == NoConnection || schema.isEmpty()) {
        return;
    }
    const QStringList counts = DiagramDictionaryValues(FConnID, TDDQueryHasNestedTables::Class(),
                                                       schema, QStringLiteral("NT_COUNT"));
    bool isNumber = false;
    const int nested = counts.isEmpty() ? 0 : counts.first().toInt(&isNumber);
    const QStringList names = DiagramDictionaryValues(FConnID, TDDQueryTableList::Class(), schema,
                                                      QStringLiteral("TABLE_NAME"),
                                                      {QString::number(isNumber ? nested : 0)});
    for (const QString &name : names) {
        if (!FDiagram || !FDiagram->FindTable(schema, name)) {
            FTables << name;
        }
    }
    // The list shows every table again, whatever the edit holds.
    ApplyFilter(QString());
}

void TfrmAddTableToDiagram::ApplyFilter(const QString &Filter)
{
    for (int i = 0; i < clxTables->count(); ++i) {
        const QListWidgetItem *item = clxTables->item(i);
        if (item->checkState() == Qt::Checked) {
            if (!FCheckedTables.contains(item->text())) {
                FCheckedTables << item->text();
            }
        } else {
            FCheckedTables.removeAll(item->text());
        }
    }
    clxTables->clear();
    const TFileMaskMatcher matcher({QLatin1Char('*') + Filter.toUpper() + QLatin1Char('*')});
    for (const QString &name : FTables) {
        if (Filter.isEmpty() || matcher.Matches(name.toUpper())) {
            auto *item = new QListWidgetItem(name, clxTables);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(FCheckedTables.contains(name) ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void TfrmAddTableToDiagram::GetSelectedTables(QString &SchemaName, QStringList &TableList) const
{
    SchemaName = cbxSchemaName->currentText();
    for (int i = 0; i < clxTables->count(); ++i) {
        if (clxTables->item(i)->checkState() == Qt::Checked) {
            TableList << clxTables->item(i)->text();
        }
    }
}

void TfrmAddTableToDiagram::showEvent(QShowEvent *event)
{
    TfrmBasicOkCancelDialog::showEvent(event);
    edtFilter->setFocus();
}

void TfrmAddTableToDiagram::Guarded(const std::function<void()> &Body)
{
    try {
        Body();
    } catch (const std::exception &e) {
        Dialogs()->Error(QString::fromStdString(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// References

TfrmAddReferingTablesToDiagram::TfrmAddReferingTablesToDiagram(QWidget *AOwner)
    : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmAddReferingTablesToDiagram"));
    setWindowTitle(QStringLiteral("Add table references"));
    resize(520, 400);
    auto *main = new QVBoxLayout(pnlMain);
    pgcReferences = new QTabWidget(pnlMain);
    pgcReferences->setObjectName(QStringLiteral("pgcReferences"));
    tabReferencesFrom = new QWidget(pgcReferences);
    tabReferencesFrom->setObjectName(QStringLiteral("tabReferencesFrom"));
    tabReferencesTo = new QWidget(pgcReferences);
    tabReferencesTo->setObjectName(QStringLiteral("tabReferencesTo"));
    pgcReferences->addTab(tabReferencesFrom, QStringLiteral("References from"));
    pgcReferences->addTab(tabReferencesTo, QStringLiteral("References to"));
    lvwReferencesFrom =
        DiagramReferenceList(tabReferencesFrom, QStringLiteral("lvwReferencesFrom"));
    lvwReferencesTo = DiagramReferenceList(tabReferencesTo, QStringLiteral("lvwReferencesTo"));
    pgcReferences->setCurrentIndex(0);
    main->addWidget(pgcReferences, 1);
    FormCreate();
}

void TfrmAddReferingTablesToDiagram::SetData(TConnID ConnID, TDiagramTable *ATable)
{
    FConnID = ConnID;
    FTable = ATable;
    lvwReferencesFrom->clear();
    lvwReferencesTo->clear();
    // The table's own keys point at the tables it references; with "AllIts" the query lists
    // the keys of other tables that point at it.
    DiagramFillReferences(lvwReferencesTo, ConnID, ATable, {}, "R_OWNER", "R_TABLE_NAME");
    DiagramFillReferences(lvwReferencesFrom, ConnID, ATable, {QStringLiteral("AllIts")}, "OWNER",
                          "TABLE_NAME");
}

void TfrmAddReferingTablesToDiagram::GetSelectedSchemas(QStringList &SchemaList) const
{
    for (const QTreeWidget *list : {lvwReferencesFrom, lvwReferencesTo}) {
        for (const QTreeWidgetItem *item : DiagramCheckedItems(list)) {
            if (!SchemaList.contains(item->text(0), Qt::CaseInsensitive)) {
                SchemaList << item->text(0);
            }
        }
    }
}

void TfrmAddReferingTablesToDiagram::GetSelectedTables(const QString &SchemaName,
                                                       QStringList &TableList) const
{
    for (const QTreeWidget *list : {lvwReferencesFrom, lvwReferencesTo}) {
        for (const QTreeWidgetItem *item : DiagramCheckedItems(list)) {
            if (item->text(0).compare(SchemaName, Qt::CaseInsensitive) == 0 &&
                !TableList.contains(item->text(1))) {
                TableList << item->text(1);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Options

TfrmDiagramOptions::TfrmDiagramOptions(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmDiagramOptions"));
    setWindowTitle(QStringLiteral("Diagram options"));
    auto *main = new QVBoxLayout(pnlMain);
    chkShowConstraintNames =
        new QCheckBox(QStringLiteral("Show constraint names on foreign keys"), pnlMain);
    chkShowConstraintNames->setObjectName(QStringLiteral("chkShowConstraintNames"));
    chkShowDataTypes = new QCheckBox(QStringLiteral("Show data types for columns"), pnlMain);
    chkShowDataTypes->setObjectName(QStringLiteral("chkShowDataTypes"));
    main->addWidget(chkShowConstraintNames);
    main->addWidget(chkShowDataTypes);
    main->addStretch(1);
    FormCreate();
}

void TfrmDiagramOptions::SetData(TDiagramOptions *Options)
{
    FOptions = Options;
    chkShowConstraintNames->setChecked(Options->ShowConstraintNames);
    chkShowDataTypes->setChecked(Options->ShowDataTypes);
}

void TfrmDiagramOptions::accept()
{
    if (FOptions) {
        FOptions->ShowConstraintNames = chkShowConstraintNames->isChecked();
        FOptions->ShowDataTypes = chkShowDataTypes->isChecked();
    }
    TfrmBasicOkCancelDialog::accept();
}
