#include "browser/ToolIndexDialogs.h"

#include "browser/ColumnSelector.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

QComboBox *TidCombo(QWidget *Parent, const char *Name, bool Sorted)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(QString::fromLatin1(Name));
    combo->setEditable(false);
    if (Sorted) {
        combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    }
    return combo;
}

void TidFill(QComboBox *Combo, QStringList Items, bool Sorted)
{
    if (Sorted) {
        Items.sort();
    }
    const QSignalBlocker block(Combo);
    Combo->clear();
    Combo->addItems(Items);
    Combo->setCurrentIndex(-1);
}

QString TidChoice(const QComboBox *Combo)
{
    return Combo->currentIndex() < 0 ? QString() : Combo->currentText();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// New index

TfrmToolNewIndex::TfrmToolNewIndex(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                   const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("New index"));
    auto *form = new QFormLayout(tsGeneral);
    cbbTableOwner = TidCombo(tsGeneral, "cbbTableOwner", true);
    cbbTableName = TidCombo(tsGeneral, "cbbTableName", true);
    cbbTablespace = TidCombo(tsGeneral, "cbbTablespace", true);
    edtIndexName = new QLineEdit(tsGeneral);
    edtIndexName->setObjectName(QStringLiteral("edtIndexName"));
    cbxUnique = new QCheckBox(tr("Create a unique index"), tsGeneral);
    cbxUnique->setObjectName(QStringLiteral("cbxUnique"));
    cbxBitmap = new QCheckBox(tr("Create a bitmap index"), tsGeneral);
    cbxBitmap->setObjectName(QStringLiteral("cbxBitmap"));
    ColumnSelector = new TfreColumnSelector(tsGeneral);
    ColumnSelector->setObjectName(QStringLiteral("ColumnSelector"));
    form->addRow(tr("Index name"), edtIndexName);
    form->addRow(tr("Table owner"), cbbTableOwner);
    form->addRow(tr("Table name"), cbbTableName);
    form->addRow(tr("Tablespace"), cbbTablespace);
    form->addRow(QString(), cbxUnique);
    form->addRow(QString(), cbxBitmap);
    form->addRow(tr("Columns"), ColumnSelector);

    Guarded([this] {
        TidFill(cbbTablespace,
                DictionaryValues(TDDQueryTablespaceList::Class(), QString(), QString(),
                                 QStringLiteral("TABLESPACE_NAME")),
                true);
        if (cbbTablespace->count() > 0) {
            cbbTablespace->setCurrentIndex(0);
        }
    });
    Guarded([this] {
        TidFill(cbbTableOwner,
                DictionaryValues(TDDQueryUserList::Class(), QString(), QString(),
                                 QStringLiteral("USERNAME")),
                true);
        const QSignalBlocker block(cbbTableOwner);
        cbbTableOwner->setCurrentIndex(cbbTableOwner->findText(FSchemaName));
        OwnerChanged();
        if (!FObjectName.isEmpty()) {
            {
                const QSignalBlocker blockTable(cbbTableName);
                cbbTableName->setCurrentIndex(cbbTableName->findText(FObjectName));
            }
            TableChanged();
            cbbTableOwner->setEnabled(false);
            cbbTableName->setEnabled(false);
        }
    });
    connect(cbbTableOwner, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { OwnerChanged(); }); });
    connect(cbbTableName, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { TableChanged(); }); });
}

void TfrmToolNewIndex::OwnerChanged()
{
    const QString owner = TidChoice(cbbTableOwner);
    QStringList tables;
    FTableTablespaces.clear();
    if (!owner.isEmpty()) {
        auto dataset = OpenDictionary(TDDQueryTableList::Class(), owner, QString());
        while (!dataset->Eof()) {
            const QString table = dataset->FieldByName(QStringLiteral("TABLE_NAME")).AsString();
            tables << table;
            FTableTablespaces.insert(
                table, dataset->FieldByName(QStringLiteral("TABLESPACE_NAME")).AsString());
            dataset->Next();
        }
    }
    TidFill(cbbTableName, tables, true);
    if (cbbTableName->count() > 0) {
        const QSignalBlocker block(cbbTableName);
        cbbTableName->setCurrentIndex(0);
    }
    TableChanged();
}

void TfrmToolNewIndex::TableChanged()
{
    const QString owner = TidChoice(cbbTableOwner);
    const QString table = TidChoice(cbbTableName);
    // The index goes beside its table unless the user chooses otherwise (a partitioned table
    // has no tablespace of its own: the choice stays).
    SelectTablespace(FTableTablespaces.value(table));
    ColumnSelector->SetColumns(owner.isEmpty() || table.isEmpty()
                                   ? QStringList()
                                   : DictionaryValues(TDDQueryColumnsPerTable::Class(), owner,
                                                      table, QStringLiteral("NAME")));
}

void TfrmToolNewIndex::SelectTablespace(const QString &TSName)
{
    if (TSName.isEmpty()) {
        return;
    }
    const int index = cbbTablespace->findText(TSName);
    if (index >= 0) {
        cbbTablespace->setCurrentIndex(index);
    }
}

void TfrmToolNewIndex::BuildSQLStatement(const TAddLineProc &AddProc)
{
    const QString name =
        TypedName(edtIndexName->text(), QStringLiteral("Specify a name for the index first!"));
    const QString owner = TidChoice(cbbTableOwner);
    if (owner.isEmpty()) {
        throw EToolDialogError(
            QStringLiteral("Specify the owner of the table to create the index on!"));
    }
    const QString table = TidChoice(cbbTableName);
    if (table.isEmpty()) {
        throw EToolDialogError(QStringLiteral("Specify the table to create the index on!"));
    }
    // A name no script can carry is refused, named, before anything else is asked for.
    const QString onTable = DictName(owner) + QLatin1Char('.') + DictName(table);
    const QString tablespace = TidChoice(cbbTablespace);
    if (tablespace.isEmpty()) {
        throw EToolDialogError(QStringLiteral("Specify the tablespace to create the index in!"));
    }
    const QStringList columns = ColumnSelector->SelectedColumns();
    if (columns.isEmpty()) {
        throw EToolDialogError(
            QStringLiteral("Specify at least 1 column to create the index on!"));
    }
    QStringList quoted;
    for (const QString &column : columns) {
        quoted << DictName(column);
    }
    AddProc(Kw(QStringLiteral("CREATE ")) + (cbxUnique->isChecked() ? Kw(QStringLiteral("UNIQUE ")) : QString())
            + (cbxBitmap->isChecked() ? Kw(QStringLiteral("BITMAP ")) : QString())
            + Kw(QStringLiteral("INDEX ")) + DictName(name));
    AddProc(Kw(QStringLiteral("  ON ")) + onTable + QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')'));
    AddProc(Kw(QStringLiteral("  TABLESPACE ")) + DictName(tablespace) + QLatin1Char(';'));
}

// ---------------------------------------------------------------------------------------------
// Move indexes and tables

TfrmToolMoveObjects::TfrmToolMoveObjects(QWidget *AOwner, TConnID AConnID,
                                         const QString &ASchemaName, const QString &AnObjectName,
                                         const TMoveKind &Kind)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName), FKind(Kind)
{
    setWindowTitle(tr(Kind.Title));
    auto *form = new QFormLayout(tsGeneral);
    rbOne = new QRadioButton(tr(Kind.OneCaption), tsGeneral);
    rbOne->setObjectName(QString::fromLatin1(Kind.OneName));
    rbOne->setChecked(true);
    cbbObject = TidCombo(tsGeneral, Kind.ObjectBox, false);
    rbTablespace = new QRadioButton(tr(Kind.AllCaption), tsGeneral);
    rbTablespace->setObjectName(QString::fromLatin1(Kind.AllName));
    cbbFromTablespace = TidCombo(tsGeneral, "cbbFromTablespace", false);
    cbbFromTablespace->setEnabled(false);
    cbbToTablespace = TidCombo(tsGeneral, "cbbToTablespace", false);
    form->addRow(rbOne);
    form->addRow(cbbObject);
    form->addRow(rbTablespace);
    form->addRow(cbbFromTablespace);
    form->addRow(tr("Target tablespace"), cbbToTablespace);

    Guarded([this] {
        QStringList names;
        ListObjects(QString(), names, &slTablespaces);
        TidFill(cbbObject, names, false);
    });
    Guarded([this] {
        const QStringList all = DictionaryValues(TDDQueryTablespaceList::Class(), QString(),
                                                 QString(), QStringLiteral("TABLESPACE_NAME"));
        TidFill(cbbToTablespace, all, false);
        QStringList used;
        for (const QString &tablespace : all) {
            if (slTablespaces.contains(tablespace)) {
                used << tablespace;
            }
        }
        TidFill(cbbFromTablespace, used, false);
    });
    if (!FObjectName.isEmpty()) {
        cbbObject->setCurrentIndex(cbbObject->findText(FObjectName));
        ObjectChanged();
    }
    connect(cbbObject, &QComboBox::currentIndexChanged, this, [this](int) { ObjectChanged(); });
    connect(rbOne, &QRadioButton::toggled, this, [this](bool One) {
        cbbObject->setEnabled(One);
        cbbFromTablespace->setEnabled(!One);
    });
}

void TfrmToolMoveObjects::ListObjects(const QString &Tablespace, QStringList &Names,
                                      QStringList *Tablespaces)
{
    // Bitmap indexes are not offered: the query leaves that index type out.
    auto dataset = FKind.Indexes
                       ? OpenDictionary(TDDQueryIndexList::Class(), FSchemaName, Tablespace,
                                        {QStringLiteral("BITMAP")})
                       : OpenDictionary(TDDQueryTableList::Class(), FSchemaName, Tablespace);
    const QString nameColumn =
        FKind.Indexes ? QStringLiteral("INDEX_NAME") : QStringLiteral("TABLE_NAME");
    while (!dataset->Eof()) {
        Names << dataset->FieldByName(nameColumn).AsString();
        if (Tablespaces != nullptr) {
            *Tablespaces << dataset->FieldByName(QStringLiteral("TABLESPACE_NAME")).AsString();
        }
        dataset->Next();
    }
}

void TfrmToolMoveObjects::ObjectChanged()
{
    const int index = cbbObject->currentIndex();
    const QString tablespace =
        index >= 0 && index < slTablespaces.size() ? slTablespaces[index] : QString();
    cbbToTablespace->setCurrentIndex(tablespace.isEmpty() ? -1
                                                          : cbbToTablespace->findText(tablespace));
}

void TfrmToolMoveObjects::AddMoveLines(const TAddLineProc &AddProc, const QString &Name,
                                       const QString &Target)
{
    const QString object = DictName(FSchemaName) + QLatin1Char('.') + DictName(Name);
    if (FKind.Indexes) {
        AddProc(Kw(QStringLiteral("ALTER INDEX ")) + object);
        AddProc(Kw(QStringLiteral("REBUILD")));
        AddProc(Kw(QStringLiteral("TABLESPACE ")) + DictName(Target) + QLatin1Char(';'));
    } else {
        AddProc(Kw(QStringLiteral("ALTER TABLE ")) + object);
        AddProc(Kw(QStringLiteral("MOVE TABLESPACE ")) + DictName(Target) + QLatin1Char(';'));
    }
}

void TfrmToolMoveObjects::BuildSQLStatement(const TAddLineProc &AddProc)
{
    const QString target = TidChoice(cbbToTablespace);
    if (target.isEmpty()) {
        throw EToolDialogError(QStringLiteral("Select the target tablespace first!"));
    }
    if (rbOne->isChecked()) {
        const QString name = TidChoice(cbbObject);
        if (name.isEmpty()) {
            throw EToolDialogError(QString::fromLatin1(FKind.NoObject));
        }
        AddMoveLines(AddProc, name, target);
        return;
    }
    const QString source = TidChoice(cbbFromTablespace);
    if (source.isEmpty()) {
        throw EToolDialogError(QStringLiteral("Select the source tablespace first!"));
    }
    QStringList names;
    ListObjects(source, names, nullptr);
    for (const QString &name : names) {
        AddMoveLines(AddProc, name, target);
    }
}

TfrmToolIndexesMove::TfrmToolIndexesMove(QWidget *AOwner, TConnID AConnID,
                                         const QString &ASchemaName, const QString &AnObjectName)
    : TfrmToolMoveObjects(AOwner, AConnID, ASchemaName, AnObjectName,
                          {true, "Move indexes to another tablespace",
                           "Rebuild the following index",
                           "Rebuild all indexes in the following tablespace", "rbRebuildIndex",
                           "rbRebuildTablespace", "cbbIndex",
                           "Select an index name to rebuild first!"})
{
}

TfrmToolTablesMove::TfrmToolTablesMove(QWidget *AOwner, TConnID AConnID,
                                       const QString &ASchemaName, const QString &AnObjectName)
    : TfrmToolMoveObjects(AOwner, AConnID, ASchemaName, AnObjectName,
                          {false, "Move tables to another tablespace", "Move the following table",
                           "Move all tables in the following tablespace", "rbMoveTable",
                           "rbMoveTablespace", "cbbTable", "Select a table name to move first!"})
{
}

// ---------------------------------------------------------------------------------------------
// Statistics

namespace
{

const char *const TidForCaptions[] = {"No for clause",           "For table",
                                      "For all columns",         "For all indexed columns",
                                      "For all indexes",         "For all local indexes"};

QWidget *TidForPage(QWidget *Parent, const char *Panel, const char *FirstName,
                    QList<QRadioButton *> &Buttons)
{
    auto *page = new QWidget(Parent);
    auto *panel = new QWidget(page);
    panel->setObjectName(QString::fromLatin1(Panel));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(panel);
    auto *layout = new QVBoxLayout(panel);
    for (const char *caption : TidForCaptions) {
        auto *button = new QRadioButton(QObject::tr(caption), panel);
        layout->addWidget(button);
        Buttons << button;
    }
    Buttons.first()->setObjectName(QString::fromLatin1(FirstName));
    Buttons.first()->setChecked(true);
    return page;
}

} // namespace

TfrmToolAnalyze::TfrmToolAnalyze(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                 const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Estimate or calculate statistics"));
    auto *layout = new QVBoxLayout(tsGeneral);
    cbbAction = TidCombo(tsGeneral, "cbbAction", false);
    cbbAction->addItems({tr("Estimate statistics"), tr("Compute statistics"),
                         tr("Delete statistics"), tr("List chained rows"),
                         tr("Validate ref update"), tr("Validate structure")});
    auto *warning = new QLabel(
        tr("WARNING: ANALYZE table is a deprecated way of computing/estimating statistics. "
           "Consider using the DBMS_STATS package instead!"),
        tsGeneral);
    warning->setObjectName(QStringLiteral("lblWarning"));
    warning->setWordWrap(true);
    rbnAnalyzeThisTable = new QRadioButton(tr("Analyze this table"), tsGeneral);
    rbnAnalyzeThisTable->setObjectName(QStringLiteral("rbnAnalyzeThisTable"));
    rbnAnalyzeThisTable->setChecked(true);
    cbbTableList = TidCombo(tsGeneral, "cbbTableList", false);
    rbnAnalyzeAllTables = new QRadioButton(tr("Analyze all tables in schema"), tsGeneral);
    rbnAnalyzeAllTables->setObjectName(QStringLiteral("rbnAnalyzeAllTables"));

    pcParams = new QStackedWidget(tsGeneral);
    pcParams->setObjectName(QStringLiteral("pcParams"));
    pcParams->addWidget(TidForPage(pcParams, "pnlForClauseEst", "rbnEstNoForClause", EstimateFor));
    pcParams->addWidget(TidForPage(pcParams, "pnlForClauseComp", "rbnCompNoForClause", ComputeFor));
    pcParams->addWidget(new QWidget(pcParams));
    auto *chained = new QWidget(pcParams);
    auto *chainedLayout = new QFormLayout(chained);
    edtChainedRowTable = new QLineEdit(chained);
    edtChainedRowTable->setObjectName(QStringLiteral("edtChainedRowTable"));
    chainedLayout->addRow(tr("Into "), edtChainedRowTable);
    pcParams->addWidget(chained);
    auto *refUpdate = new QWidget(pcParams);
    auto *refLayout = new QVBoxLayout(refUpdate);
    chkSetDanglingToNull = new QCheckBox(tr("Set dangling to NULL"), refUpdate);
    chkSetDanglingToNull->setObjectName(QStringLiteral("chkSetDanglingToNull"));
    chkSetDanglingToNull->setChecked(true);
    refLayout->addWidget(chkSetDanglingToNull);
    refLayout->addStretch(1);
    pcParams->addWidget(refUpdate);
    auto *structure = new QWidget(pcParams);
    auto *structureLayout = new QFormLayout(structure);
    chkValStrucCascade = new QCheckBox(tr("Cascade"), structure);
    chkValStrucCascade->setObjectName(QStringLiteral("chkValStrucCascade"));
    edtValStrucTable = new QLineEdit(structure);
    edtValStrucTable->setObjectName(QStringLiteral("edtValStrucTable"));
    structureLayout->addRow(chkValStrucCascade);
    structureLayout->addRow(tr("Into "), edtValStrucTable);
    pcParams->addWidget(structure);

    layout->addWidget(new QLabel(tr("Action"), tsGeneral));
    layout->addWidget(cbbAction);
    layout->addWidget(warning);
    layout->addWidget(rbnAnalyzeThisTable);
    layout->addWidget(cbbTableList);
    layout->addWidget(rbnAnalyzeAllTables);
    layout->addWidget(pcParams, 1);
    cbbAction->setCurrentIndex(0);
    pcParams->setCurrentIndex(0);
    connect(cbbAction, &QComboBox::currentIndexChanged, pcParams,
            &QStackedWidget::setCurrentIndex);

    Guarded([this] {
        TidFill(cbbTableList,
                DictionaryValues(TDDQueryTableList::Class(), FSchemaName, QString(),
                                 QStringLiteral("TABLE_NAME")),
                false);
        cbbTableList->setCurrentIndex(cbbTableList->findText(FObjectName));
    });
    if (cbbTableList->currentIndex() < 0) {
        rbnAnalyzeAllTables->setChecked(true);
    }
}

void TfrmToolAnalyze::AddTableLines(const TAddLineProc &AddProc, const QString &Table)
{
    AddProc(Kw(QStringLiteral("ANALYZE TABLE ")) + DictName(FSchemaName) + QLatin1Char('.')
            + DictName(Table));
    AddProc(Kw(QStringLiteral("  ") + cbbAction->currentText().toUpper()));
    auto forClause = [&](const QList<QRadioButton *> &Buttons) {
        for (int i = 1; i < Buttons.size(); ++i) {
            if (Buttons[i]->isChecked()) {
                AddProc(Kw(QStringLiteral("  ") + Buttons[i]->text().toUpper()) + QLatin1Char(';'));
                return;
            }
        }
        AddProc(QStringLiteral("/"));
    };
    // A typed table name: a plain one is upper-cased as Oracle folds it.
    auto intoTable = [](const QLineEdit *Edit) {
        return Edit->text().trimmed().isEmpty() ? QString()
                                                : DictName(TypedOracleName(Edit->text()));
    };
    switch (cbbAction->currentIndex()) {
    case 0:
        forClause(EstimateFor);
        break;
    case 1:
        forClause(ComputeFor);
        break;
    case 2:
        AddProc(QStringLiteral("/"));
        break;
    case 3: {
        const QString into = intoTable(edtChainedRowTable);
        AddProc(into.isEmpty() ? QStringLiteral("/")
                               : Kw(QStringLiteral("  INTO ")) + into + QLatin1Char(';'));
        break;
    }
    case 4:
        AddProc(chkSetDanglingToNull->isChecked()
                    ? Kw(QStringLiteral("  SET DANGLING TO NULL")) + QLatin1Char(';')
                    : QStringLiteral("/"));
        break;
    default: {
        if (chkValStrucCascade->isChecked()) {
            AddProc(Kw(QStringLiteral("  CASCADE")));
        }
        const QString into = intoTable(edtValStrucTable);
        if (!into.isEmpty()) {
            AddProc(Kw(QStringLiteral("  INTO ")) + into);
        }
        AddProc(QStringLiteral("/"));
        break;
    }
    }
}

void TfrmToolAnalyze::BuildSQLStatement(const TAddLineProc &AddProc)
{
    if (rbnAnalyzeThisTable->isChecked()) {
        const QString table = TidChoice(cbbTableList);
        if (table.isEmpty()) {
            throw EToolDialogError(QStringLiteral("Select a table name to analyze first!"));
        }
        AddTableLines(AddProc, table);
        return;
    }
    for (const QString &table : DictionaryValues(TDDQueryTableList::Class(), FSchemaName,
                                                 QString(), QStringLiteral("TABLE_NAME"))) {
        AddTableLines(AddProc, table);
    }
}
