#include "browser/ToolConstraintDialog.h"

#include "browser/ColumnSelector.h"
#include "core/CharCase.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OracleManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

QString TcnChoice(const QComboBox *Combo)
{
    return Combo->currentIndex() < 0 ? QString() : Combo->currentText();
}

void TcnFill(QComboBox *Combo, const QStringList &Items)
{
    const QSignalBlocker block(Combo);
    Combo->clear();
    Combo->addItems(Items);
    Combo->setCurrentIndex(-1);
}

QComboBox *TcnCombo(QWidget *Parent, const char *Name)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(QString::fromLatin1(Name));
    return combo;
}

QRadioButton *TcnRadio(QWidget *Parent, const char *Name, const QString &Caption,
                       QLayout *Layout)
{
    auto *button = new QRadioButton(Caption, Parent);
    button->setObjectName(QString::fromLatin1(Name));
    Layout->addWidget(button);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Using index

TfreUsingIndex::TfreUsingIndex(QWidget *owner) : TfreBasic(owner)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chkUsingIndex = new QCheckBox(tr("Using index tablespace"), this);
    chkUsingIndex->setObjectName(QStringLiteral("chkUsingIndex"));
    cbxTablespaceName = TcnCombo(this, "cbxTablespaceName");
    layout->addWidget(chkUsingIndex);
    layout->addWidget(cbxTablespaceName, 1);
    StyleComponents();
}

void TfreUsingIndex::SetTablespaces(const QStringList &Names)
{
    TcnFill(cbxTablespaceName, Names);
}

QString TfreUsingIndex::GetSource() const
{
    if (!chkUsingIndex->isChecked()) {
        return {};
    }
    QString text = ApplyKeywordCase(QStringLiteral("USING INDEX"));
    const QString tablespace = TcnChoice(cbxTablespaceName);
    if (!tablespace.isEmpty()) {
        text += ApplyKeywordCase(QStringLiteral(" TABLESPACE ")) + QuoteOracleNameIfNeeded(tablespace);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// New constraint

TfrmToolNewConstraint::TfrmToolNewConstraint(QWidget *AOwner, TConnID AConnID,
                                             const QString &ASchemaName,
                                             const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Create a new constraint"));
    auto *general = new QFormLayout(tsGeneral);
    edtConstraintName = new QLineEdit(tsGeneral);
    edtConstraintName->setObjectName(QStringLiteral("edtConstraintName"));
    cbxOwner = TcnCombo(tsGeneral, "cbxOwner");
    cbxTableName = TcnCombo(tsGeneral, "cbxTableName");
    general->addRow(tr("Constraint name"), edtConstraintName);
    general->addRow(tr("Constraint/Table owner"), cbxOwner);
    general->addRow(tr("Create constraint on table"), cbxTableName);
    auto *types = new QGroupBox(tr("Constraint type"), tsGeneral);
    auto *typesLayout = new QVBoxLayout(types);
    rbnPrimaryKey = TcnRadio(types, "rbnPrimaryKey", tr("Primary key constraint"), typesLayout);
    rbnUnique = TcnRadio(types, "rbnUnique", tr("Unique constraint"), typesLayout);
    rbnForeignKey = TcnRadio(types, "rbnForeignKey", tr("Foreign key constraint"), typesLayout);
    rbnCheck = TcnRadio(types, "rbnCheck", tr("Check constraint"), typesLayout);
    rbnScope = TcnRadio(types, "rbnScope", tr("Scope constraint"), typesLayout);
    rbnTableRef = TcnRadio(types, "rbnTableRef", tr("Table ref. constraint"), typesLayout);
    rbnPrimaryKey->setChecked(true);
    general->addRow(types);

    tsDetails = new QWidget;
    tsDetails->setObjectName(QStringLiteral("tsDetails"));
    auto *detailsLayout = new QVBoxLayout(tsDetails);
    pclDetails = new QStackedWidget(tsDetails);
    pclDetails->setObjectName(QStringLiteral("pclDetails"));
    detailsLayout->addWidget(pclDetails);
    auto keyPage = [this](const QString &Caption, const char *SelectorName,
                          TfreColumnSelector *&Selector, const char *IndexName,
                          TfreUsingIndex *&UsingIndex) {
        auto *page = new QWidget(pclDetails);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(Caption, page));
        Selector = new TfreColumnSelector(page);
        Selector->setObjectName(QString::fromLatin1(SelectorName));
        layout->addWidget(Selector, 1);
        UsingIndex = new TfreUsingIndex(page);
        UsingIndex->setObjectName(QString::fromLatin1(IndexName));
        layout->addWidget(UsingIndex);
        pclDetails->addWidget(page);
    };
    keyPage(tr("Columns to include in primary key"), "csrPrimeKey", csrPrimeKey, "PKUsingIndex",
            PKUsingIndex);
    keyPage(tr("Columns to include in unique key"), "csrUniqueKey", csrUniqueKey, "UKUsingIndex",
            UKUsingIndex);
    auto *fkPage = new QWidget(pclDetails);
    auto *fkLayout = new QVBoxLayout(fkPage);
    fkLayout->addWidget(new QLabel(tr("Columns to include in foreign key"), fkPage));
    csrForeignKey = new TfreColumnSelector(fkPage);
    csrForeignKey->setObjectName(QStringLiteral("csrForeignKey"));
    fkLayout->addWidget(csrForeignKey, 1);
    fkLayout->addWidget(new QLabel(tr("Foreign key references this table"), fkPage));
    auto *fkTable = new QHBoxLayout;
    cbxFKSchemaName = TcnCombo(fkPage, "cbxFKSchemaName");
    cbxFKTableName = TcnCombo(fkPage, "cbxFKTableName");
    fkTable->addWidget(cbxFKSchemaName);
    fkTable->addWidget(cbxFKTableName);
    fkLayout->addLayout(fkTable);
    auto *deleteRow = new QFormLayout;
    cbbDeleteAction = TcnCombo(fkPage, "cbbDeleteAction");
    cbbDeleteAction->addItems({tr("No action"), tr("On delete cascade"), tr("On delete set null")});
    cbbDeleteAction->setCurrentIndex(0);
    deleteRow->addRow(tr("Delete action"), cbbDeleteAction);
    fkLayout->addLayout(deleteRow);
    pclDetails->addWidget(fkPage);
    auto *checkPage = new QWidget(pclDetails);
    auto *checkLayout = new QVBoxLayout(checkPage);
    checkLayout->addWidget(new QLabel(tr("Enter check constraint condition"), checkPage));
    edtCheckConstraint = new QLineEdit(checkPage);
    edtCheckConstraint->setObjectName(QStringLiteral("edtCheckConstraint"));
    checkLayout->addWidget(edtCheckConstraint);
    checkLayout->addStretch(1);
    pclDetails->addWidget(checkPage);
    // Scope and table ref constraints name a REF column checked on the foreign key page and,
    // for the scope, its referenced table.
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget(pclDetails);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(
            i == 0 ? tr("The scope uses the column and the referenced table of the foreign key page.")
                   : tr("The REF column is the column checked on the foreign key page."),
            page));
        layout->addStretch(1);
        pclDetails->addWidget(page);
    }

    tsState = new QWidget;
    tsState->setObjectName(QStringLiteral("tsState"));
    auto *stateLayout = new QVBoxLayout(tsState);
    stateLayout->addWidget(new QLabel(tr("Specify the state of the constraint"), tsState));
    chkDeferrable = new QCheckBox(tr("Constraint is deferrable"), tsState);
    chkDeferrable->setObjectName(QStringLiteral("chkDeferrable"));
    stateLayout->addWidget(chkDeferrable);
    auto pair = [&](const char *FirstName, const QString &First, const char *SecondName,
                    const QString &Second, QRadioButton *&A, QRadioButton *&B) {
        auto *box = new QGroupBox(tsState);
        auto *layout = new QHBoxLayout(box);
        A = TcnRadio(box, FirstName, First, layout);
        B = TcnRadio(box, SecondName, Second, layout);
        A->setChecked(true);
        stateLayout->addWidget(box);
    };
    pair("rbnInitiallyImmediate", tr("Initially immediate"), "rbnInitiallyDeferred",
         tr("Initially deferred"), rbnInitiallyImmediate, rbnInitiallyDeferred);
    pair("rbnEnabled", tr("Enabled"), "rbnDisabled", tr("Disabled"), rbnEnabled, rbnDisabled);
    pair("rbnValidate", tr("Validate"), "rbnNoValidate", tr("No validate"), rbnValidate,
         rbnNoValidate);
    pair("rbnRely", tr("Rely"), "rbnNoRely", tr("No rely"), rbnRely, rbnNoRely);
    stateLayout->addWidget(
        new QLabel(tr("Log the ROWID of records violating the constraint into this table"), tsState));
    edtExceptionsInto = new QLineEdit(tsState);
    edtExceptionsInto->setObjectName(QStringLiteral("edtExceptionsInto"));
    stateLayout->addWidget(edtExceptionsInto);
    stateLayout->addStretch(1);

    pcMain->insertTab(1, tsDetails, tr("Details"));
    pcMain->insertTab(2, tsState, tr("State"));
    pcMain->setCurrentWidget(tsGeneral);

    TOracleVersion version = OracleVersionUnknown;
    if (TOracleManager *manager = TOracleManager::Instance()) {
        version = manager->GetOracleVersion(AConnID);
    }
    SetVersion(version);

    Guarded([this] {
        const QStringList schemas = DictionaryValues(TDDQuerySchemaList::Class(), QString(),
                                                     QString(), QStringLiteral("USERNAME"));
        TcnFill(cbxOwner, schemas);
        TcnFill(cbxFKSchemaName, schemas);
        cbxFKSchemaName->setCurrentIndex(cbxFKSchemaName->findText(FSchemaName));
        FKSchemaChanged();
        // Opened on a schema that is not there: no other schema is chosen in its stead.
        const int owner = cbxOwner->findText(FSchemaName);
        cbxOwner->setCurrentIndex(owner >= 0 ? owner
                                  : !FSchemaName.isEmpty() ? -1
                                  : cbxOwner->count() > 0 ? 0 : -1);
        if (owner < 0 && !FSchemaName.isEmpty()) {
            cbxOwner->setPlaceholderText(
                QStringLiteral("Schema %1 was not found").arg(VisibleOracleName(FSchemaName)));
        }
        OwnerChanged();
        const QStringList tablespaces = DictionaryValues(
            TDDQueryTablespaceList::Class(), QString(), QString(), QStringLiteral("TABLESPACE_NAME"));
        PKUsingIndex->SetTablespaces(tablespaces);
        UKUsingIndex->SetTablespaces(tablespaces);
    });
    pclDetails->setCurrentIndex(0);
    connect(cbxOwner, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { OwnerChanged(); }); });
    connect(cbxTableName, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { TableChanged(); }); });
    connect(cbxFKSchemaName, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { FKSchemaChanged(); }); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int) { ShowTypeDetails(); });
    for (QRadioButton *button :
         {rbnPrimaryKey, rbnUnique, rbnForeignKey, rbnCheck, rbnScope, rbnTableRef}) {
        connect(button, &QRadioButton::toggled, this, [this](bool) { ShowTypeDetails(); });
    }
}

void TfrmToolNewConstraint::SetVersion(const TOracleVersion &AVersion)
{
    FVersion = AVersion;
    pcMain->setTabVisible(pcMain->indexOf(tsState), HasStates());
}

bool TfrmToolNewConstraint::HasStates() const
{
    return OracleVersionAtLeast(FVersion, OracleVersion81);
}

void TfrmToolNewConstraint::ShowTypeDetails()
{
    const QList<QRadioButton *> buttons{rbnPrimaryKey, rbnUnique, rbnForeignKey,
                                        rbnCheck,      rbnScope,  rbnTableRef};
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) {
            pclDetails->setCurrentIndex(i);
        }
    }
}

void TfrmToolNewConstraint::OwnerChanged()
{
    const QString owner = TcnChoice(cbxOwner);
    TcnFill(cbxTableName, owner.isEmpty() ? QStringList()
                                          : DictionaryValues(TDDQueryTableList::Class(), owner,
                                                             QString(), QStringLiteral("TABLE_NAME")));
    // Opened on a table that is not there: nothing is chosen, and the box says so; the dialog
    // never writes the constraint for another table in its stead.
    const int table = FObjectName.isEmpty() ? -1 : cbxTableName->findText(FObjectName);
    {
        const QSignalBlocker block(cbxTableName);
        cbxTableName->setCurrentIndex(table >= 0 ? table
                                      : !FObjectName.isEmpty() ? -1
                                      : cbxTableName->count() > 0 ? 0 : -1);
        cbxTableName->setPlaceholderText(
            table >= 0 || FObjectName.isEmpty()
                ? QString()
                : QStringLiteral("Table %1.%2 was not found")
                      .arg(VisibleOracleName(owner.isEmpty() ? FSchemaName : owner),
                           VisibleOracleName(FObjectName)));
    }
    TableChanged();
}

void TfrmToolNewConstraint::TableChanged()
{
    const QString owner = TcnChoice(cbxOwner);
    const QString table = TcnChoice(cbxTableName);
    const QStringList columns =
        owner.isEmpty() || table.isEmpty()
            ? QStringList()
            : DictionaryValues(TDDQueryColumnsPerTable::Class(), owner, table, QStringLiteral("NAME"));
    csrPrimeKey->SetColumns(columns);
    csrUniqueKey->SetColumns(columns);
    csrForeignKey->SetColumns(columns);
}

void TfrmToolNewConstraint::FKSchemaChanged()
{
    const QString schema = TcnChoice(cbxFKSchemaName);
    TcnFill(cbxFKTableName, schema.isEmpty() ? QStringList()
                                             : DictionaryValues(TDDQueryTableList::Class(), schema,
                                                                QString(), QStringLiteral("TABLE_NAME")));
}

void TfrmToolNewConstraint::AddColumnLines(const TAddLineProc &AddProc,
                                           const TfreColumnSelector *Selector)
{
    bool first = true;
    for (const QString &column : Selector->SelectedColumns()) {
        AddProc(QStringLiteral("   ") + (first ? QStringLiteral(" ") : QStringLiteral(","))
                + DictName(column));
        first = false;
    }
}

void TfrmToolNewConstraint::BuildSQLStatement(const TAddLineProc &AddProc)
{
    // Scope and REF constraints carry neither a name nor a state in Oracle's grammar.
    const bool refConstraint = rbnScope->isChecked() || rbnTableRef->isChecked();
    QString name;
    if (!refConstraint) {
        name = TypedName(edtConstraintName->text(),
                         QStringLiteral("No constraint name has been specified!"));
    }
    const QString owner = TcnChoice(cbxOwner);
    const QString table = TcnChoice(cbxTableName);
    if (owner.isEmpty() || table.isEmpty()) {
        const QString missing =
            owner.isEmpty() ? cbxOwner->placeholderText() : cbxTableName->placeholderText();
        throw EToolDialogError(missing.isEmpty()
                                   ? QStringLiteral("Select the table to create the constraint on!")
                                   : missing + QLatin1Char('.'));
    }
    QString refColumn;
    if (refConstraint) {
        const QStringList columns = csrForeignKey->SelectedColumns();
        if (columns.size() != 1) {
            throw EToolDialogError(QStringLiteral(
                "Check the one REF column of the constraint on the foreign key page!"));
        }
        refColumn = DictName(columns.first());
    }
    const QString fkSchema = TcnChoice(cbxFKSchemaName);
    const QString fkTable = TcnChoice(cbxFKTableName);
    auto referenced = [&] {
        return (!fkSchema.isEmpty() && fkSchema != FSchemaName ? DictName(fkSchema) + QLatin1Char('.')
                                                               : QString())
               + DictName(fkTable);
    };

    AddProc(Kw(QStringLiteral("ALTER TABLE ")) + DictName(owner) + QLatin1Char('.') + DictName(table)
            + Kw(QStringLiteral(" ADD")) + QStringLiteral(" ("));
    if (!refConstraint) {
        AddProc(Kw(QStringLiteral("  CONSTRAINT ")) + DictName(name));
    }
    if (rbnPrimaryKey->isChecked() || rbnUnique->isChecked()) {
        const bool primary = rbnPrimaryKey->isChecked();
        AddProc(Kw(primary ? QStringLiteral("  PRIMARY KEY") : QStringLiteral("  UNIQUE"))
                + QStringLiteral(" ("));
        AddColumnLines(AddProc, primary ? csrPrimeKey : csrUniqueKey);
        AddProc(QStringLiteral("  ) ") + (primary ? PKUsingIndex : UKUsingIndex)->GetSource());
    } else if (rbnForeignKey->isChecked()) {
        AddProc(Kw(QStringLiteral("  FOREIGN KEY")) + QStringLiteral(" ("));
        AddColumnLines(AddProc, csrForeignKey);
        AddProc(QStringLiteral("  ) ") + Kw(QStringLiteral("REFERENCES ")) + referenced());
        if (cbbDeleteAction->currentIndex() == 1) {
            AddProc(Kw(QStringLiteral("  ON DELETE CASCADE")));
        } else if (cbbDeleteAction->currentIndex() == 2) {
            AddProc(Kw(QStringLiteral("  ON DELETE SET NULL")));
        }
    } else if (rbnCheck->isChecked()) {
        AddProc(Kw(QStringLiteral("  CHECK")) + QStringLiteral(" (") + edtCheckConstraint->text()
                + QLatin1Char(')'));
    } else if (rbnScope->isChecked()) {
        AddProc(Kw(QStringLiteral("  SCOPE FOR")) + QStringLiteral(" (") + refColumn
                + QStringLiteral(") ") + Kw(QStringLiteral("IS")) + QLatin1Char(' ')
                + (fkSchema.isEmpty() ? QString() : DictName(fkSchema) + QLatin1Char('.'))
                + DictName(fkTable));
    } else {
        AddProc(Kw(QStringLiteral("  REF")) + QStringLiteral(" (") + refColumn + QStringLiteral(") ")
                + Kw(QStringLiteral("WITH ROWID")));
    }
    if (HasStates() && !refConstraint) {
        if (chkDeferrable->isChecked()) {
            AddProc(Kw(QStringLiteral("  DEFERRABLE")));
            AddProc(Kw(rbnInitiallyImmediate->isChecked() ? QStringLiteral("  INITIALLY IMMEDIATE")
                                                          : QStringLiteral("  INITIALLY DEFERRED")));
        }
        // The state shown is the state written: Oracle's own default is NORELY.
        AddProc(Kw(rbnRely->isChecked() ? QStringLiteral("  RELY") : QStringLiteral("  NORELY")));
        if (rbnDisabled->isChecked()) {
            AddProc(Kw(QStringLiteral("  DISABLE")));
        }
        if (rbnNoValidate->isChecked()) {
            AddProc(Kw(QStringLiteral("  NOVALIDATE")));
        }
        if (!edtExceptionsInto->text().trimmed().isEmpty()) {
            AddProc(Kw(QStringLiteral("  EXCEPTIONS INTO "))
                    + DictName(TypedOracleName(edtExceptionsInto->text())));
        }
    }
    AddProc(QStringLiteral(");"));
}
