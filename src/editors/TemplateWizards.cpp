#include "editors/TemplateWizards.h"

#include "core/DialogManager.h"
#include "core/ListViewSorter.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

QLabel *WizLabel(const QString &Text, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    return label;
}

template <class T> T *WizNamed(T *Widget, const char *Name)
{
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

QListWidget *WizCheckList(QWidget *Parent, const char *Name, const QStringList &Items)
{
    auto *list = WizNamed(new QListWidget(Parent), Name);
    for (const QString &text : Items) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

QTreeWidget *WizReportList(QWidget *Parent, const char *Name, const QString &FirstColumn)
{
    auto *list = WizNamed(new QTreeWidget(Parent), Name);
    list->setHeaderLabels({FirstColumn, QObject::tr("Alias")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->resizeSection(0, 260);
    return list;
}

QTreeWidgetItem *WizReportItem(QTreeWidget *List, const QString &Caption, const QString &Alias)
{
    auto *item = new QTreeWidgetItem(List, {Caption, Alias});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

QString WizCheckedRadio(QWidget *Panel)
{
    for (QRadioButton *button : Panel->findChildren<QRadioButton *>()) {
        if (button->isChecked()) {
            return button->text();
        }
    }
    return {};
}

} // namespace

void TWizardComboBox::showPopup()
{
    if (OnDropDown) {
        OnDropDown();
    }
    QComboBox::showPopup();
}

QStringList CheckedItems(const QListWidget *List)
{
    QStringList result;
    for (int i = 0; i < List->count(); ++i) {
        if (List->item(i)->checkState() == Qt::Checked) {
            result.append(List->item(i)->text());
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// TfrmBasicWizard

TfrmBasicWizard::TfrmBasicWizard(QWidget *owner) : TfrmBasic(owner)
{
    setObjectName(QStringLiteral("frmBasicWizard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A stack has no tab headers to hide: its client area is the page itself.
    pclWizard = WizNamed(new QStackedWidget(this), "pclWizard");
    layout->addWidget(pclWizard, 1);

    tsStartPage = WizNamed(new QWidget(pclWizard), "tsStartPage");
    auto *start = new QHBoxLayout(tsStartPage);
    start->setContentsMargins(0, 0, 0, 0);
    Panel1 = WizNamed(new QLabel(tsStartPage), "Panel1");
    Panel1->setFixedWidth(150);
    Panel1->setWordWrap(true);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x5f));
    palette.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(palette);
    QFont titleFont = Panel1->font();
    titleFont.setBold(true);
    Panel1->setFont(titleFont);
    start->addWidget(Panel1);
    lblWelcomeMessage = WizNamed(new QLabel(tsStartPage), "lblWelcomeMessage");
    lblWelcomeMessage->setWordWrap(true);
    lblWelcomeMessage->setAlignment(Qt::AlignCenter);
    lblWelcomeMessage->setContentsMargins(16, 16, 16, 16);
    start->addWidget(lblWelcomeMessage, 1);
    pclWizard->addWidget(tsStartPage);

    tsFinalPage = WizNamed(new QWidget(pclWizard), "tsFinalPage");
    auto *final = new QVBoxLayout(tsFinalPage);
    final->setContentsMargins(12, 12, 12, 12);
    pclWizard->addWidget(tsFinalPage);

    pnlButtons = WizNamed(new QWidget(this), "pnlButtons");
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    btnPrevious = WizNamed(new QPushButton(tr("&Previous"), pnlButtons), "btnPrevious");
    btnNext = WizNamed(new QPushButton(tr("&Next"), pnlButtons), "btnNext");
    btnFinish = WizNamed(new QPushButton(tr("&Finish"), pnlButtons), "btnFinish");
    btnCancel = WizNamed(new QPushButton(tr("Cancel"), pnlButtons), "btnCancel");
    for (QPushButton *button : {btnPrevious, btnNext, btnFinish, btnCancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    btnNext->setDefault(true);
    layout->addWidget(pnlButtons);
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrevious, &QPushButton::clicked, this, &TfrmBasicWizard::btnPreviousClick);
    connect(btnFinish, &QPushButton::clicked, this, &TfrmBasicWizard::btnFinishClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 420);
    pclWizard->setCurrentIndex(0);
    UpdateButtons();
}

QWidget *TfrmBasicWizard::AddPage(const QString &ObjectName, const QString &Caption)
{
    auto *page = new QWidget(pclWizard);
    page->setObjectName(ObjectName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    PageCaption(page, Caption);
    pclWizard->insertWidget(pclWizard->indexOf(tsFinalPage), page);
    UpdateButtons();
    return page;
}

QLabel *TfrmBasicWizard::PageCaption(QWidget *Page, const QString &Caption)
{
    auto *label = WizLabel(Caption, Page);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    static_cast<QVBoxLayout *>(Page->layout())->insertWidget(0, label);
    return label;
}

void TfrmBasicWizard::SetTitle(const QString &Caption, const QString &Title, const QString &Welcome)
{
    setWindowTitle(Caption);
    Panel1->setText(Title);
    lblWelcomeMessage->setText(Welcome);
}

int TfrmBasicWizard::PageIndex() const
{
    return pclWizard->currentIndex();
}

int TfrmBasicWizard::PageCount() const
{
    return pclWizard->count();
}

void TfrmBasicWizard::ShowPage(int Index)
{
    pclWizard->setCurrentIndex(Index);
    FocusFirstControl();
    UpdateButtons();
}

void TfrmBasicWizard::btnNextClick()
{
    const int last = PageCount() - 1;
    int index = PageIndex();
    do {
        ++index;
    } while (index < last && !PageAllowed(index));
    ShowPage(qMin(index, last));
}

void TfrmBasicWizard::btnPreviousClick()
{
    const int first = StartPageLocked() ? 1 : 0;
    int index = PageIndex();
    do {
        --index;
    } while (index > first && !PageAllowed(index));
    ShowPage(qMax(index, first));
}

void TfrmBasicWizard::btnFinishClick()
{
    accept();
}

void TfrmBasicWizard::UpdateButtons()
{
    const int index = PageIndex();
    const int last = PageCount() - 1;
    btnPrevious->setEnabled(index > (StartPageLocked() ? 1 : 0));
    btnNext->setEnabled(index < last);
    btnFinish->setEnabled(index == last);
    btnNext->setDefault(index < last);
    btnFinish->setDefault(index == last);
}

void TfrmBasicWizard::FocusFirstControl()
{
    QWidget *page = pclWizard->currentWidget();
    if (!page) {
        return;
    }
    QWidget *w = page->nextInFocusChain();
    while (w && w != page) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            !w->isHidden()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmTemplateWizard

TfrmTemplateWizard::TfrmTemplateWizard(QWidget *owner, TConnID AConnID)
    : TfrmBasicWizard(owner), FConnID(AConnID)
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    if (TOracleManager *manager = TOracleManager::Instance(); manager && AConnID > 0) {
        FSchemaName = manager->GetCurrentSchema(AConnID);
    }
}

void TfrmTemplateWizard::RegisterReportLists()
{
    for (QTreeWidget *list : findChildren<QTreeWidget *>()) {
        ListViewSorter()->RegisterListView(list);
    }
}

QStringList TfrmTemplateWizard::DictionaryValues(const char *QueryClass, const QString &ObjectName,
                                                 const QString &Field,
                                                 const QStringList &CustomInfo)
{
    QStringList values;
    TOracleManager *manager = TOracleManager::Instance();
    TOracleFactoryQueryClass queryClass = FindQueryClass(QString::fromLatin1(QueryClass));
    if (!manager || !queryClass || FConnID <= 0) {
        return values;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, FSchemaName, ObjectName, queryClass, sql, CustomInfo);
    std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(FConnID, nullptr, sql));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        values.append(ds->FieldByName(Field).AsString());
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// DML statement

TfrmNewDMLStatementWizard::TfrmNewDMLStatementWizard(QWidget *owner, TConnID AConnID)
    : TfrmTemplateWizard(owner, AConnID)
{
    setObjectName(QStringLiteral("frmNewDMLStatementWizard"));
    SetTitle(tr("Create a DML statement"), tr("CREATE NEW DML STATEMENT WIZARD"),
             tr("This wizard will assist you in creating a single table based DML statement. It "
                "allows you to generate a SELECT, INSERT, UPDATE or DELETE statement, based on "
                "the definition of on existing table in your database."));
    tsSpecification = AddPage(QStringLiteral("tsSpecification"), QString());
    auto *layout = static_cast<QVBoxLayout *>(tsSpecification->layout());
    layout->addWidget(WizLabel(tr("Generate a statement for this table:"), tsSpecification));
    cbxTableName = WizNamed(new TWizardComboBox(tsSpecification), "cbxTableName");
    cbxTableName->setEditable(false);
    cbxTableName->OnDropDown = [this] { FillTables(); };
    layout->addWidget(cbxTableName);
    layout->addWidget(WizLabel(tr("Include these columns in the statement"), tsSpecification));
    clxColumns = WizCheckList(tsSpecification, "clxColumns", {});
    layout->addWidget(clxColumns, 1);
    connect(cbxTableName, &QComboBox::currentIndexChanged, this,
            &TfrmNewDMLStatementWizard::cbxTableNameChange);

    auto *final = static_cast<QVBoxLayout *>(tsFinalPage->layout());
    final->addWidget(WizLabel(tr("Specify which statement type to generate"), tsFinalPage));
    rbnInsert = WizNamed(new QRadioButton(tr("INSERT"), tsFinalPage), "rbnInsert");
    rbnUpdate = WizNamed(new QRadioButton(tr("UPDATE"), tsFinalPage), "rbnUpdate");
    rbnDelete = WizNamed(new QRadioButton(tr("DELETE"), tsFinalPage), "rbnDelete");
    rbnSelect = WizNamed(new QRadioButton(tr("SELECT"), tsFinalPage), "rbnSelect");
    for (QRadioButton *button : {rbnInsert, rbnUpdate, rbnDelete, rbnSelect}) {
        final->addWidget(button);
    }
    rbnSelect->setChecked(true);
    final->addStretch(1);
    final->addWidget(
        WizLabel(tr("Now you can press the 'Finish' button to generate the statement."), tsFinalPage));
    FormCreate();
    RegisterReportLists();
}

void TfrmNewDMLStatementWizard::FillTables()
{
    const QString current = TableName();
    const QSignalBlocker block(cbxTableName);
    cbxTableName->clear();
    for (const QString &name : DictionaryValues("TDDQueryTableList", QString(),
                                                QStringLiteral("TABLE_NAME"))) {
        cbxTableName->addItem(QuoteOracleNameIfNeeded(name), name);
    }
    cbxTableName->setCurrentIndex(cbxTableName->findData(current));
}

QString TfrmNewDMLStatementWizard::TableName() const
{
    return cbxTableName->currentIndex() < 0 ? QString() : cbxTableName->currentData().toString();
}

void TfrmNewDMLStatementWizard::cbxTableNameChange()
{
    clxColumns->clear();
    const QString table = TableName();
    if (table.isEmpty()) {
        return;
    }
    for (const QString &name :
         DictionaryValues("TDDQueryColumnsPerTable", table, QStringLiteral("NAME"))) {
        auto *item = new QListWidgetItem(name, clxColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

QStringList TfrmNewDMLStatementWizard::CheckedColumns() const
{
    return CheckedItems(clxColumns);
}

// ---------------------------------------------------------------------------------------------
// SQL query

TfrmNewSQLQueryWizard::TfrmNewSQLQueryWizard(QWidget *owner, TConnID AConnID)
    : TfrmTemplateWizard(owner, AConnID)
{
    setObjectName(QStringLiteral("frmNewSQLQueryWizard"));
    SetTitle(tr("Create new SQL query"), tr("CREATE NEW SQL QUERY"),
             tr("This wizard will guide you through the process of creating a new sql query. "
                "This wizard will lead you through a step by step process of selection of tables "
                "and fields, and thus builds a query for you step by step. The resulting SQL "
                "query will be transferred to the SQL editor, and thus enables you to fine tune "
                "it there."));
    tsSelectTables = AddPage(QStringLiteral("tsSelectTables"),
                             tr("Select which tables you want to include in your selection"));
    lvwTables = WizReportList(tsSelectTables, "lvwTables", tr("Table name"));
    tsSelectTables->layout()->addWidget(lvwTables);
    tsSelectColumns =
        AddPage(QStringLiteral("tsSelectColumns"), tr("Select which columns you want to select"));
    lvwColumns = WizReportList(tsSelectColumns, "lvwColumns", tr("Column name"));
    tsSelectColumns->layout()->addWidget(lvwColumns);
    tsSearchConditions = AddPage(QStringLiteral("tsSearchConditions"),
                                 tr("Add filter / search criteria to your query"));
    static_cast<QVBoxLayout *>(tsSearchConditions->layout())->addStretch(1);
    tsGroupBy = AddPage(QStringLiteral("tsGroupBy"), tr("Group the data and add functions"));
    static_cast<QVBoxLayout *>(tsGroupBy->layout())->addStretch(1);
    tsOrderBy = AddPage(QStringLiteral("tsOrderBy"),
                        tr("Order the result of the query on these columns"));
    lvwOrderBy = WizReportList(tsOrderBy, "lvwOrderBy", tr("Column name"));
    tsOrderBy->layout()->addWidget(lvwOrderBy);
    connect(lvwTables, &QTreeWidget::itemDoubleClicked, this, [this] { EditAlias(lvwTables); });
    connect(lvwColumns, &QTreeWidget::itemDoubleClicked, this, [this] { EditAlias(lvwColumns); });
    FormCreate();
    RegisterReportLists();
}

void TfrmNewSQLQueryWizard::btnNextClick()
{
    TfrmTemplateWizard::btnNextClick();
    QWidget *page = pclWizard->currentWidget();
    if (page == tsSelectTables) {
        lvwTables->clear();
        for (const QString &name : DictionaryValues("TDDQueryTableList", QString(),
                                                    QStringLiteral("TABLE_NAME"))) {
            WizReportItem(lvwTables, name, QString())->setData(0, NameRole, name);
        }
    } else if (page == tsSelectColumns) {
        lvwColumns->clear();
        for (int i = 0; i < lvwTables->topLevelItemCount(); ++i) {
            QTreeWidgetItem *table = lvwTables->topLevelItem(i);
            if (table->checkState(0) != Qt::Checked) {
                continue;
            }
            const QString name = table->data(0, NameRole).toString();
            const QString alias = table->text(1).trimmed();
            const QString prefix = alias.isEmpty() ? QuoteOracleNameIfNeeded(name) : alias;
            for (const QString &column :
                 DictionaryValues("TDDQueryColumnsPerTable", name, QStringLiteral("NAME"))) {
                WizReportItem(lvwColumns, prefix + u'.' + QuoteOracleNameIfNeeded(column),
                              QString());
            }
        }
    } else if (page == tsOrderBy) {
        lvwOrderBy->clear();
        for (int i = 0; i < lvwColumns->topLevelItemCount(); ++i) {
            QTreeWidgetItem *column = lvwColumns->topLevelItem(i);
            if (column->checkState(0) == Qt::Checked) {
                WizReportItem(lvwOrderBy, column->text(0), column->text(1));
            }
        }
    }
}

void TfrmNewSQLQueryWizard::EditAlias(QTreeWidget *List)
{
    QTreeWidgetItem *item = List->currentItem();
    if (!item) {
        return;
    }
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgSetAlias"));
    dialog.setWindowTitle(tr("Set table alias"));
    dialog.setLabelText(tr("Enter a alias for ") + item->text(0));
    dialog.setTextValue(item->text(1));
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        item->setText(1, dialog.textValue());
    }
}

// ---------------------------------------------------------------------------------------------
// Package

TfrmNewPackageWizard::TfrmNewPackageWizard(QWidget *owner, TConnID AConnID)
    : TfrmTemplateWizard(owner, AConnID)
{
    setObjectName(QStringLiteral("frmNewPackageWizard"));
    SetTitle(tr("Create a new PL/SQL package"), tr("CREATE NEW PL/SQL PACKAGE"),
             tr("This wizard will guide you through the process of creating a new PL/SQL "
                "package. After you have defined some basic properties of the package, the "
                "system will automatically generate a code skeleton for you in the PL/SQL "
                "editor, that can function as a starting point for further development."));
    auto *final = static_cast<QVBoxLayout *>(tsFinalPage->layout());
    final->addWidget(WizLabel(tr("Enter a name for the new package"), tsFinalPage));
    edtPackageName = WizNamed(new QLineEdit(tsFinalPage), "edtPackageName");
    final->addWidget(edtPackageName);
    final->addWidget(WizLabel(tr("Enter procedure names to generate in skeleton:"), tsFinalPage));
    mmoProcs = WizNamed(new QPlainTextEdit(tsFinalPage), "mmoProcs");
    final->addWidget(mmoProcs, 1);
    final->addWidget(WizLabel(tr("Press 'Finish' to open the new source in the PL/SQL editor ..."),
                              tsFinalPage));
    FormCreate();
    RegisterReportLists();
}

// ---------------------------------------------------------------------------------------------
// Trigger

TfrmNewTriggerWizard::TfrmNewTriggerWizard(QWidget *owner, TConnID AConnID)
    : TfrmTemplateWizard(owner, AConnID)
{
    setObjectName(QStringLiteral("frmNewTriggerWizard"));
    SetTitle(tr("Create a new database trigger"), tr("CREATE NEW TRIGGER WIZARD"),
             tr("This wizard will guide you through the process of creating a new database "
                "trigger. After you have defined some basic properties of the trigger, the "
                "system will automatically generate a code skeleton for you in the PL/SQL "
                "editor, that can function as a starting point for further development."));

    // The name, fire moment and kind.
    tsTriggerName = AddPage(QStringLiteral("tsTriggerName"), QString());
    auto *nameLayout = static_cast<QVBoxLayout *>(tsTriggerName->layout());
    nameLayout->addWidget(WizLabel(tr("Specify a name for the new trigger"), tsTriggerName));
    edtTriggerName = WizNamed(new QLineEdit(tsTriggerName), "edtTriggerName");
    nameLayout->addWidget(edtTriggerName);
    nameLayout->addWidget(WizLabel(tr("Trigger fire moment"), tsTriggerName));
    pnlFireMoment = WizNamed(new QWidget(tsTriggerName), "pnlFireMoment");
    auto *moment = new QHBoxLayout(pnlFireMoment);
    moment->setContentsMargins(0, 0, 0, 0);
    rbnBefore = WizNamed(new QRadioButton(tr("BEFORE"), pnlFireMoment), "rbnBefore");
    rbnAfter = WizNamed(new QRadioButton(tr("AFTER"), pnlFireMoment), "rbnAfter");
    rbnInsteadOf = WizNamed(new QRadioButton(tr("INSTEAD OF"), pnlFireMoment), "rbnInsteadOf");
    for (QRadioButton *button : {rbnBefore, rbnAfter, rbnInsteadOf}) {
        moment->addWidget(button);
    }
    moment->addStretch(1);
    rbnBefore->setChecked(true);
    nameLayout->addWidget(pnlFireMoment);
    nameLayout->addWidget(WizLabel(tr("Specify trigger type"), tsTriggerName));
    auto *typePanel = new QWidget(tsTriggerName);
    auto *type = new QVBoxLayout(typePanel);
    type->setContentsMargins(0, 0, 0, 0);
    rbnDMLEvent = WizNamed(
        new QRadioButton(tr("DML event (operations on data: e.g. INSERT or UPDATE)"), typePanel),
        "rbnDMLEvent");
    rbnDDLEvent = WizNamed(
        new QRadioButton(
            tr("DDL event (modifications to the database structure: e.g. ALTER TABLE)"), typePanel),
        "rbnDDLEvent");
    rbnDatabaseEvent = WizNamed(
        new QRadioButton(tr("Database event (e.g. SHUTDOWN or STARTUP)"), typePanel),
        "rbnDatabaseEvent");
    for (QRadioButton *button : {rbnDMLEvent, rbnDDLEvent, rbnDatabaseEvent}) {
        type->addWidget(button);
    }
    rbnDMLEvent->setChecked(true);
    nameLayout->addWidget(typePanel);
    nameLayout->addStretch(1);

    // DML trigger
    tsDMLTrigger = AddPage(QStringLiteral("tsDMLTrigger"), QString());
    auto *dml = static_cast<QVBoxLayout *>(tsDMLTrigger->layout());
    auto *onPanel = new QWidget(tsDMLTrigger);
    auto *on = new QGridLayout(onPanel);
    on->setContentsMargins(0, 0, 0, 0);
    rbnDMLOnTable =
        WizNamed(new QRadioButton(tr("Create trigger on table"), onPanel), "rbnDMLOnTable");
    rbnDMLOnView = WizNamed(new QRadioButton(tr("Create trigger on view"), onPanel), "rbnDMLOnView");
    cbxTableName = WizNamed(new TWizardComboBox(onPanel), "cbxTableName");
    cbxViewName = WizNamed(new TWizardComboBox(onPanel), "cbxViewName");
    for (TWizardComboBox *box : {cbxTableName, cbxViewName}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    cbxTableName->OnDropDown = [this] { FillTables(); };
    cbxViewName->OnDropDown = [this] { FillViews(); };
    on->addWidget(rbnDMLOnTable, 0, 0);
    on->addWidget(WizLabel(tr("Specify table name"), onPanel), 1, 0);
    on->addWidget(cbxTableName, 2, 0);
    on->addWidget(rbnDMLOnView, 0, 1);
    on->addWidget(WizLabel(tr("Specify view name"), onPanel), 1, 1);
    on->addWidget(cbxViewName, 2, 1);
    rbnDMLOnTable->setChecked(true);
    dml->addWidget(onPanel);
    auto *eventsPanel = new QWidget(tsDMLTrigger);
    auto *events = new QGridLayout(eventsPanel);
    events->setContentsMargins(0, 0, 0, 0);
    events->addWidget(WizLabel(tr("DML events to trigger on"), eventsPanel), 0, 0);
    clxDMLEvents = WizCheckList(eventsPanel, "clxDMLEvents",
                                {QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                 QStringLiteral("DELETE")});
    clxDMLEvents->setMaximumHeight(70);
    events->addWidget(clxDMLEvents, 1, 0, 3, 1);
    events->addWidget(WizLabel(tr("Referencing"), eventsPanel), 0, 1, 1, 2);
    edtRefOldAs = WizNamed(new QLineEdit(eventsPanel), "edtRefOldAs");
    edtRefNewAs = WizNamed(new QLineEdit(eventsPanel), "edtRefNewAs");
    edtRefParentAs = WizNamed(new QLineEdit(eventsPanel), "edtRefParentAs");
    events->addWidget(WizLabel(tr("OLD as"), eventsPanel), 1, 1);
    events->addWidget(edtRefOldAs, 1, 2);
    events->addWidget(WizLabel(tr("NEW as"), eventsPanel), 2, 1);
    events->addWidget(edtRefNewAs, 2, 2);
    events->addWidget(WizLabel(tr("PARENT as"), eventsPanel), 3, 1);
    events->addWidget(edtRefParentAs, 3, 2);
    dml->addWidget(eventsPanel);
    chkForEachRow =
        WizNamed(new QCheckBox(tr("Fire trigger FOR EACH ROW"), tsDMLTrigger), "chkForEachRow");
    chkAutonomousTransaction = WizNamed(new QCheckBox(tr("Autonomous Transaction"), tsDMLTrigger),
                                        "chkAutonomousTransaction");
    dml->addWidget(chkForEachRow);
    dml->addWidget(chkAutonomousTransaction);
    dml->addStretch(1);

    // DDL trigger
    tsDDLTrigger = AddPage(QStringLiteral("tsDDLTrigger"), QString());
    auto *ddl = static_cast<QVBoxLayout *>(tsDDLTrigger->layout());
    ddl->addWidget(WizLabel(tr("Specify which events to fire on"), tsDDLTrigger));
    clxDDLEvents = WizCheckList(
        tsDDLTrigger, "clxDDLEvents",
        {QStringLiteral("ALTER"), QStringLiteral("ANALYZE"), QStringLiteral("ASSOCIATE STATISTICS"),
         QStringLiteral("AUDIT"), QStringLiteral("COMMENT"), QStringLiteral("CREATE"),
         QStringLiteral("DISASSOCIATE STATISTICS"), QStringLiteral("DROP"), QStringLiteral("GRANT"),
         QStringLiteral("NOAUDIT"), QStringLiteral("RENAME"), QStringLiteral("REVOKE"),
         QStringLiteral("TRUNCATE"), QStringLiteral("DDL")});
    ddl->addWidget(clxDDLEvents, 1);
    ddl->addWidget(WizLabel(tr("Fire event on this level"), tsDDLTrigger));
    auto *ddlLevel = new QWidget(tsDDLTrigger);
    auto *ddlLevelLayout = new QHBoxLayout(ddlLevel);
    ddlLevelLayout->setContentsMargins(0, 0, 0, 0);
    rbnDDLOnDatabase = WizNamed(new QRadioButton(tr("DATABASE"), ddlLevel), "rbnDDLOnDatabase");
    rbnDDLOnSchema = WizNamed(new QRadioButton(tr("SCHEMA"), ddlLevel), "rbnDDLOnSchema");
    ddlLevelLayout->addWidget(rbnDDLOnDatabase);
    ddlLevelLayout->addWidget(rbnDDLOnSchema);
    ddlLevelLayout->addStretch(1);
    rbnDDLOnDatabase->setChecked(true);
    ddl->addWidget(ddlLevel);

    // Database-event trigger
    tsDBEventTrigger = AddPage(QStringLiteral("tsDBEventTrigger"), QString());
    auto *dbe = static_cast<QVBoxLayout *>(tsDBEventTrigger->layout());
    dbe->addWidget(WizLabel(tr("Specify which events to fire on"), tsDBEventTrigger));
    clxDatabaseEvents = WizCheckList(tsDBEventTrigger, "clxDatabaseEvents",
                                     {QStringLiteral("SERVERERROR"), QStringLiteral("LOGON"),
                                      QStringLiteral("LOGOFF"), QStringLiteral("STARTUP"),
                                      QStringLiteral("SHUTDOWN")});
    dbe->addWidget(clxDatabaseEvents, 1);
    dbe->addWidget(WizLabel(tr("Fire event on this level"), tsDBEventTrigger));
    auto *dbeLevel = new QWidget(tsDBEventTrigger);
    auto *dbeLevelLayout = new QHBoxLayout(dbeLevel);
    dbeLevelLayout->setContentsMargins(0, 0, 0, 0);
    rbnDBEventOnDatabase =
        WizNamed(new QRadioButton(tr("DATABASE"), dbeLevel), "rbnDBEventOnDatabase");
    rbnDBEventOnSchema = WizNamed(new QRadioButton(tr("SCHEMA"), dbeLevel), "rbnDBEventOnSchema");
    dbeLevelLayout->addWidget(rbnDBEventOnDatabase);
    dbeLevelLayout->addWidget(rbnDBEventOnSchema);
    dbeLevelLayout->addStretch(1);
    rbnDBEventOnDatabase->setChecked(true);
    dbe->addWidget(dbeLevel);

    auto *final = static_cast<QVBoxLayout *>(tsFinalPage->layout());
    final->addWidget(WizLabel(
        tr("When you press the 'Finish' button now, the trigger template source will be created "
           "in the PL/SQL editor. From that moment, you can edit it freely, and compile it into "
           "the database. Since this wizard only supports a subset of the Oracle trigger "
           "functionality, you will probably also miss some items now, but you can add them by "
           "hand in the PL/SQL editor, after this dialog has closed."),
        tsFinalPage));
    final->addStretch(1);
    FormCreate();
    RegisterReportLists();
}

bool TfrmNewTriggerWizard::PageAllowed(int PageIndex) const
{
    QWidget *page = pclWizard->widget(PageIndex);
    if (page == tsDMLTrigger) {
        return rbnDMLEvent->isChecked();
    }
    if (page == tsDDLTrigger) {
        return rbnDDLEvent->isChecked();
    }
    if (page == tsDBEventTrigger) {
        return rbnDatabaseEvent->isChecked();
    }
    return true;
}

bool TfrmNewTriggerWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        if (watched == cbxTableName || watched == cbxTableName->lineEdit()) {
            rbnDMLOnTable->setChecked(true);
        } else if (watched == cbxViewName || watched == cbxViewName->lineEdit()) {
            rbnDMLOnView->setChecked(true);
        }
    }
    return TfrmTemplateWizard::eventFilter(watched, event);
}

TTriggerKind TfrmNewTriggerWizard::TriggerKind() const
{
    if (rbnDDLEvent->isChecked()) {
        return tkDDL;
    }
    if (rbnDatabaseEvent->isChecked()) {
        return tkDatabaseEvent;
    }
    return tkDML;
}

QString TfrmNewTriggerWizard::FireMoment() const
{
    return WizCheckedRadio(pnlFireMoment);
}

QString TfrmNewTriggerWizard::TriggerEvents() const
{
    switch (TriggerKind()) {
    case tkDDL:
        return CheckedItems(clxDDLEvents).join(QStringLiteral(" OR "));
    case tkDatabaseEvent:
        return CheckedItems(clxDatabaseEvents).join(QStringLiteral(" OR "));
    case tkDML:
        break;
    }
    return CheckedItems(clxDMLEvents).join(QStringLiteral(" OR "));
}

QString TfrmNewTriggerWizard::TriggerOn() const
{
    switch (TriggerKind()) {
    case tkDDL:
        return rbnDDLOnDatabase->isChecked() ? QStringLiteral("DATABASE")
               : rbnDDLOnSchema->isChecked() ? QStringLiteral("SCHEMA")
                                             : QString();
    case tkDatabaseEvent:
        return rbnDBEventOnDatabase->isChecked() ? QStringLiteral("DATABASE")
               : rbnDBEventOnSchema->isChecked() ? QStringLiteral("SCHEMA")
                                                 : QString();
    case tkDML:
        break;
    }
    if (rbnDMLOnTable->isChecked()) {
        return cbxTableName->currentText();
    }
    if (rbnDMLOnView->isChecked()) {
        return cbxViewName->currentText();
    }
    return {};
}

QString TfrmNewTriggerWizard::TriggerReferencing() const
{
    if (TriggerKind() != tkDML) {
        return {};
    }
    QString result;
    if (!edtRefOldAs->text().isEmpty()) {
        result += QStringLiteral(" OLD AS ") + edtRefOldAs->text();
    }
    if (!edtRefNewAs->text().isEmpty()) {
        result += QStringLiteral(" NEW AS ") + edtRefNewAs->text();
    }
    if (!edtRefParentAs->text().isEmpty()) {
        result += QStringLiteral(" PARENT AS ") + edtRefParentAs->text();
    }
    return result.trimmed();
}

void TfrmNewTriggerWizard::FillTables()
{
    const QString text = cbxTableName->currentText();
    cbxTableName->clear();
    for (const QString &name : DictionaryValues("TDDQueryTableList", QString(),
                                                QStringLiteral("TABLE_NAME"))) {
        cbxTableName->addItem(QuoteOracleNameIfNeeded(name));
    }
    cbxTableName->setEditText(text);
}

void TfrmNewTriggerWizard::FillViews()
{
    const QString text = cbxViewName->currentText();
    cbxViewName->clear();
    for (const QString &name : DictionaryValues("TDDQueryViewList", QString(),
                                                QStringLiteral("OBJECT_NAME"))) {
        cbxViewName->addItem(QuoteOracleNameIfNeeded(name));
    }
    cbxViewName->setEditText(text);
}
