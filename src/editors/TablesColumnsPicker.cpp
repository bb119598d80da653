#include "editors/TablesColumnsPicker.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/TextUtils.h"
#include "editors/EditorFrame.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/FileEditorFrame.h"
#include "editors/TableAliases.h"
#include "language/BasicSqlViewer.h"
#include "language/TextPositions.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

QPointer<TfrmColumnDialog> &PickerInstance()
{
    static QPointer<TfrmColumnDialog> instance;
    return instance;
}

// The aliases in use while no project keeps its own list.
QStringList &PickerAliasList()
{
    static QStringList list;
    return list;
}

TOracleManager *PickerManager()
{
    return TOracleManager::Instance();
}

std::unique_ptr<TBrenvoDataset> PickerOpen(TConnID ConnID, TOracleFactoryQueryClass Class,
                                           const QString &Schema, const QString &Object)
{
    TOracleManager *manager = PickerManager();
    if (manager == nullptr || ConnID <= 0) {
        return nullptr;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, Schema, Object, Class, sql);
    return std::unique_ptr<TBrenvoDataset>(manager->OpenQuery(ConnID, nullptr, sql));
}

QString PickerField(TBrenvoDataset &Dataset, const QString &Name)
{
    return Dataset.FieldByName(Name).AsString();
}

// Upper case that keeps every position of the text: a character whose capital takes more
// units (the German sharp s) stays as it is.
QString PickerUpperKeepingPositions(const QString &Text)
{
    QString result = Text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QString upper = QString(result.at(i)).toUpper();
        if (upper.size() == 1) {
            result[i] = upper.at(0);
        }
    }
    return result;
}

bool PickerBlank(const QString &Text)
{
    return Text.trimmed().isEmpty();
}

// The comma-separated field at Index (0-based), empty when there is none.
QString PickerCommaField(const QString &Text, int Index)
{
    const QStringList fields = Text.split(QLatin1Char(','));
    return Index >= 0 && Index < fields.size() ? fields.at(Index).trimmed() : QString();
}

QString PickerValueOf(const QStringList &List, const QString &Name)
{
    for (const QString &line : List) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq >= 0 && line.left(eq).compare(Name, Qt::CaseInsensitive) == 0) {
            return line.mid(eq + 1);
        }
    }
    return QString();
}

int PickerIndexOfName(const QStringList &List, const QString &Name)
{
    for (int i = 0; i < List.size(); ++i) {
        const int eq = int(List.at(i).indexOf(QLatin1Char('=')));
        if (eq >= 0 && List.at(i).left(eq).compare(Name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

class TColumnPicker final : public TColumnPickerSeam
{
public:
    void ShowColumnDialog(TfreStandardFileEdit *Editor, TConnID ConnID,
                          const QString &Word) override
    {
        TfrmColumnDialog::ShowForEditor(Editor, ConnID, Word);
    }
    void DescribeTable(TfreStandardFileEdit *Editor, TConnID ConnID, const QString &Table) override
    {
        if (TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(Editor, ConnID, Table)) {
            picker->DescribeTable(Table);
        }
    }
};

} // namespace

void RegisterColumnPicker()
{
    TSeam<TColumnPickerSeam>::SetFactory([] { return std::make_unique<TColumnPicker>(); });
}

// ---------------------------------------------------------------------------------------------

TfrePickerTableBrowser::TfrePickerTableBrowser(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CurrentBrowser"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pclBrowser = new QTabWidget(this);
    pclBrowser->setObjectName(QStringLiteral("pclBrowser"));
    layout->addWidget(pclBrowser);
    lvColumns = new QTreeWidget(pclBrowser);
    lvColumns->setObjectName(QStringLiteral("lvColumns"));
    lvColumns->setRootIsDecorated(false);
    lvColumns->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvColumns->setHeaderLabels(
        {tr("Name"), tr("Type"), tr("Nullable"), tr("Default"), tr("Comments")});
    pclBrowser->addTab(lvColumns, tr("Columns"));
    SourceViewer = new TfreBasicSqlViewer(pclBrowser);
    SourceViewer->setObjectName(QStringLiteral("SourceViewer"));
    pclBrowser->addTab(SourceViewer, tr("Source"));
}

void TfrePickerTableBrowser::ShowObject(const QString &Schema, const QString &Table)
{
    FSchema = Schema;
    FTable = Table;
    lvColumns->clear();
    SourceViewer->Clear();
    if (Table.isEmpty()) {
        return;
    }
    auto ds = PickerOpen(FConnID, TDDQueryColumnsPerTable::Class(), Schema, Table);
    if (!ds) {
        return;
    }
    QStringList source{QStringLiteral("create table %1.%2").arg(Schema, Table),
                       QStringLiteral("(")};
    QStringList definitions;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString name = PickerField(*ds, QStringLiteral("NAME"));
        QString type = PickerField(*ds, QStringLiteral("TYPE"));
        const QString precision = PickerField(*ds, QStringLiteral("PRECISION"));
        const QString scale = PickerField(*ds, QStringLiteral("SCALE"));
        const QString length = PickerField(*ds, QStringLiteral("CHAR_LENGTH"));
        if (type == QLatin1String("NUMBER") && !precision.isEmpty()) {
            type += scale.isEmpty() || scale == QLatin1String("0")
                        ? QStringLiteral("(%1)").arg(precision)
                        : QStringLiteral("(%1,%2)").arg(precision, scale);
        } else if (type.contains(QLatin1String("CHAR")) && !length.isEmpty() &&
                   length != QLatin1String("0")) {
            type += QStringLiteral("(%1)").arg(length);
        }
        const QString nullable = PickerField(*ds, QStringLiteral("NULLABLE"));
        auto *item = new QTreeWidgetItem(
            lvColumns,
            {name, type, nullable, PickerField(*ds, QStringLiteral("DATA_DEFAULT")).trimmed(),
             PickerField(*ds, QStringLiteral("COMMENTS"))});
        (void)item;
        definitions.append(QStringLiteral("  %1 %2%3")
                               .arg(name, type,
                                    nullable == QLatin1String("NOT NULL")
                                        ? QStringLiteral(" not null")
                                        : QString()));
    }
    for (int i = 0; i < definitions.size(); ++i) {
        source.append(definitions.at(i) +
                      (i + 1 < definitions.size() ? QStringLiteral(",") : QString()));
    }
    source.append(QStringLiteral(");"));
    SourceViewer->CodeEditor()->setText(source.join(QLatin1Char('\n')));
}

void TfrePickerTableBrowser::ShowColumnsPage()
{
    pclBrowser->setCurrentIndex(0);
}

void TfrePickerTableBrowser::ShowSourcePage()
{
    pclBrowser->setCurrentIndex(1);
}

int TfrePickerTableBrowser::CurrentPage() const
{
    return pclBrowser->currentIndex();
}

// ---------------------------------------------------------------------------------------------

TfrmColumnDialog::TfrmColumnDialog(QWidget *AOwner) : TfrmOracleWindow(AOwner)
{
    setObjectName(QStringLiteral("frmColumnDialog"));
    setWindowTitle(tr("Tables"));
    PickerInstance() = this;
    resize(560, 480);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    cbbSchemaList = new QComboBox(this);
    cbbSchemaList->setObjectName(QStringLiteral("cbbSchemaList"));
    top->addWidget(cbbSchemaList, 1);
    tbrSelection = new QToolBar(this);
    tbrSelection->setObjectName(QStringLiteral("tbrSelection"));
    top->addWidget(tbrSelection);
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    top->addWidget(btnClose);
    layout->addLayout(top);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    oltMain = new QWidget(splitter);
    oltMain->setObjectName(QStringLiteral("oltMain"));
    auto *listLayout = new QVBoxLayout(oltMain);
    listLayout->setContentsMargins(0, 0, 0, 0);
    vstMain = new QTreeWidget(oltMain);
    vstMain->setObjectName(QStringLiteral("vstMain"));
    vstMain->setHeaderHidden(true);
    vstMain->setRootIsDecorated(false);
    vstMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listLayout->addWidget(vstMain);
    CurrentBrowser = new TfrePickerTableBrowser(splitter);
    splitter->addWidget(oltMain);
    splitter->addWidget(CurrentBrowser);
    splitter->setHandleWidth(1);
    layout->addWidget(splitter, 1);

    auto *options = new QHBoxLayout;
    auto makeCheck = [this, options](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        options->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] { chkAliasClick(); });
        return box;
    };
    chkPrefix = makeCheck("chkPrefix", tr("Add table &prefix"));
    chkAlias = makeCheck("chkAlias", tr("Use table &shortcut"));
    chkAutoAlias = makeCheck("chkAutoAlias", tr("Auto alias &columns"));
    chkSmart = makeCheck("chkSmart", tr("Smart code c&ompletion"));
    chkSchemaName = makeCheck("chkSchemaName", tr("Add sch&ema name"));
    edtTableAlias = new QLineEdit(this);
    edtTableAlias->setObjectName(QStringLiteral("edtTableAlias"));
    edtTableAlias->setMaximumWidth(90);
    options->addWidget(edtTableAlias);
    layout->addLayout(options);

    auto makeAction = [this](const char *name, const QString &caption, const QString &hint,
                             const QKeySequence &key) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint.isEmpty() ? caption : hint);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    acSelectAll = makeAction("acSelectAll", tr("Select all"), tr("Select all columns"),
                             QKeySequence(Qt::CTRL | Qt::Key_A));
    acCopy = makeAction("acCopy", tr("Copy"), tr("Copy to clipboard"),
                        QKeySequence(Qt::CTRL | Qt::Key_C));
    acPasteNow = makeAction("acPasteNow", tr("Paste"), tr("Paste to Editor"),
                            QKeySequence(Qt::CTRL | Qt::Key_V));
    acHide = makeAction("acHide", tr("Hide"), QString(), QKeySequence(Qt::CTRL | Qt::Key_T));
    acClose = makeAction("acClose", tr("Close"), QString(), QKeySequence(Qt::Key_Escape));
    tbrSelection->addAction(acSelectAll);
    tbrSelection->addAction(acCopy);
    tbrSelection->addAction(acPasteNow);
    btnClose->setDefaultAction(acClose);

    connect(acSelectAll, &QAction::triggered, this, [this] {
        if (CurrentBrowser->CurrentPage() == 0) {
            CurrentBrowser->lvColumns->selectAll();
        }
    });
    connect(acCopy, &QAction::triggered, this, [this] {
        FCharCase = ReadCharCaseSetting(ccsOther);
        QGuiApplication::clipboard()->setText(ApplyIdentifierCase(BuildSelectionText()));
    });
    connect(acPasteNow, &QAction::triggered, this, [this] { PasteSelected(); });
    connect(acHide, &QAction::triggered, this, [this] {
        if (isMinimized()) {
            showNormal();
        } else {
            showMinimized();
        }
        if (FEditor && FEditor->Editor()->isVisible()) {
            FEditor->Editor()->setFocus();
        }
    });
    connect(acClose, &QAction::triggered, this, [this] { close(); });
    connect(cbbSchemaList, &QComboBox::currentIndexChanged, this,
            [this](int) { cbbSchemaListChange(); });
    connect(vstMain, &QTreeWidget::itemSelectionChanged, this, [this] { vstMainClick(); });
    connect(vstMain, &QTreeWidget::itemDoubleClicked, this, [this] { PasteSelected(); });
    connect(CurrentBrowser->lvColumns, &QTreeWidget::itemDoubleClicked, this,
            [this] { PasteSelected(); });
    connect(edtTableAlias, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = edtTableAlias->cursorPosition();
        edtTableAlias->setText(text.toUpper());
        edtTableAlias->setCursorPosition(cursor);
    });
    connect(edtTableAlias, &QLineEdit::textChanged, this, [this] { edtTableAliasChange(); });
    vstMain->installEventFilter(this);
    CurrentBrowser->lvColumns->installEventFilter(this);
    FActiveCtrl = vstMain;
    FormCreate();
}

TfrmColumnDialog::~TfrmColumnDialog()
{
    if (PickerInstance() == this) {
        PickerInstance() = nullptr;
    }
}

TfrmColumnDialog *TfrmColumnDialog::Instance()
{
    return PickerInstance();
}

TfrmColumnDialog *TfrmColumnDialog::ShowForEditor(TfreStandardEdit *AEditor, TConnID ConnID,
                                                  const QString &Word)
{
    if (TfrmColumnDialog *picker = Instance()) {
        if (picker->isMinimized()) {
            picker->showNormal();
        }
        picker->raise();
        picker->ShowColumns();
        return picker;
    }
    auto *picker = new TfrmColumnDialog(AEditor ? AEditor->window() : nullptr);
    try {
        picker->SetConnection(ConnID);
        picker->SetFirstTable(Word);
        picker->show();
        picker->raise();
        picker->activateWindow();
    } catch (...) {
        delete picker;
        throw;
    }
    picker->SetEditor(AEditor);
    return picker;
}

void TfrmColumnDialog::SetConnection(TConnID Value)
{
    TfrmOracleWindow::SetConnection(Value);
    CurrentBrowser->SetConnection(Value);
    QStringList schemas;
    if (auto ds = PickerOpen(Value, TDDQueryUserList::Class(), QString(), QString())) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            schemas.append(PickerField(*ds, QStringLiteral("USERNAME")));
        }
    }
    if (!schemas.contains(QStringLiteral("PUBLIC"))) {
        schemas.append(QStringLiteral("PUBLIC"));
    }
    schemas.sort();
    const QString current = QueryFactoryConnectionInfo().GetCurrentSchema(Value);
    {
        const QSignalBlocker block(cbbSchemaList);
        cbbSchemaList->clear();
        cbbSchemaList->addItems(schemas);
        cbbSchemaList->setCurrentIndex(qMax(0, int(schemas.indexOf(current))));
    }
    cbbSchemaListChange();
}

QString TfrmColumnDialog::CurrentSchema() const
{
    return cbbSchemaList->currentText();
}

void TfrmColumnDialog::SetEditor(TfreStandardEdit *Value)
{
    FEditor = Value;
    if (ShortcutManager()) {
        TShortcutManager::UpdateShortcutList(ShortcutManager()->GloShortcutList(),
                                             TableShortcutList());
    }
}

TfreStandardEdit *TfrmColumnDialog::Editor() const
{
    return FEditor.data();
}

QStringList &TfrmColumnDialog::TableShortcutList()
{
    return PickerAliasList();
}

void TfrmColumnDialog::ShowColumns()
{
    CurrentBrowser->ShowColumnsPage();
}

void TfrmColumnDialog::DescribeTable(const QString &sTable)
{
    const QString wanted = sTable.trimmed();
    QTreeWidgetItem *match = nullptr;
    for (int i = 0; i < vstMain->topLevelItemCount() && !match; ++i) {
        if (vstMain->topLevelItem(i)->text(0).compare(wanted, Qt::CaseInsensitive) == 0) {
            match = vstMain->topLevelItem(i);
        }
    }
    if (match == nullptr) {
        return;
    }
    {
        const QSignalBlocker block(vstMain);
        vstMain->clearSelection();
        match->setSelected(true);
        vstMain->setCurrentItem(match);
    }
    CurrentBrowser->lvColumns->clearSelection();
    vstMainClick();
    CurrentBrowser->ShowSourcePage();
    CurrentBrowser->SourceViewer->CodeEditor()->setFocus();
}

void TfrmColumnDialog::LoadTables()
{
    const QSignalBlocker block(vstMain);
    vstMain->clear();
    if (auto ds = PickerOpen(ConnID(), TDDQueryTableList::Class(), CurrentSchema(), QString())) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            new QTreeWidgetItem(vstMain, {ds->Fields(0).AsString().left(256)});
        }
    }
}

void TfrmColumnDialog::cbbSchemaListChange()
{
    LoadTables();
    vstMainClick();
    FForeignKeys.reset();
}

QStringList TfrmColumnDialog::SelectedTables() const
{
    QStringList names;
    for (int i = 0; i < vstMain->topLevelItemCount(); ++i) {
        if (vstMain->topLevelItem(i)->isSelected()) {
            names.append(vstMain->topLevelItem(i)->text(0));
        }
    }
    return names;
}

QStringList TfrmColumnDialog::SelectedColumns() const
{
    QStringList names;
    QTreeWidget *list = CurrentBrowser->lvColumns;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected()) {
            names.append(list->topLevelItem(i)->text(0));
        }
    }
    return names;
}

void TfrmColumnDialog::vstMainClick()
{
    const QStringList selected = SelectedTables();
    const QString name = selected.value(0);
    if (name != CurrentBrowser->SelectedObject() ||
        CurrentSchema() != CurrentBrowser->SelectedSchema()) {
        CurrentBrowser->ShowObject(CurrentSchema(), name);
    }
    if (chkAlias->isChecked()) {
        QString alias = PickerValueOf(TableShortcutList(), name);
        if (alias.isEmpty() && !name.isEmpty()) {
            alias = MakeTableAlias(name, 0);
        }
        edtTableAlias->setText(alias);
    } else {
        edtTableAlias->setText(name);
    }
    FFirstColumn = true;
}

void TfrmColumnDialog::CopyOptions()
{
    FInsertTablePrefix = chkPrefix->isChecked();
    FInsertTableAlias = chkAlias->isChecked();
    FInsertAutoAlias = chkAutoAlias->isChecked();
    FSmartInsert = chkSmart->isChecked();
    FInsertSchemaName = chkSchemaName->isChecked();
}

void TfrmColumnDialog::chkAliasClick()
{
    CopyOptions();
    vstMainClick();
}

void TfrmColumnDialog::edtTableAliasChange()
{
    const QString alias = edtTableAlias->text().trimmed();
    const QString table = SelectedTables().value(0);
    if (alias.isEmpty() || table.isEmpty() || !chkAlias->isChecked()) {
        return;
    }
    QStringList &list = TableShortcutList();
    const int index = PickerIndexOfName(list, table);
    if (index < 0) {
        list.append(table + QLatin1Char('=') + alias);
        FShortcutUpdated = true;
    } else if (PickerValueOf(list, table) != alias) {
        list[index] = table + QLatin1Char('=') + alias;
        FShortcutUpdated = true;
    }
}

QString TfrmColumnDialog::TableAlias(const QString &Table)
{
    const QString alias = PickerValueOf(TableShortcutList(), Table);
    return alias.isEmpty() ? MakeTableAlias(Table, 0) : alias;
}

QString TfrmColumnDialog::TablePrefix(const QString &Table)
{
    if (!FInsertTablePrefix) {
        return QString();
    }
    if (FInsertTableAlias) {
        return TableAlias(Table) + QLatin1Char('.');
    }
    return (FInsertSchemaName ? CurrentSchema() + QLatin1Char('.') : QString()) + Table +
           QLatin1Char('.');
}

QString TfrmColumnDialog::ApplyIdentifierCase(const QString &Text, TCharCase Case)
{
    switch (Case) {
    case ccInitCap: {
        QString result = Text.toLower();
        for (int i = 0; i < result.size(); ++i) {
            if (i == 0 || QStringLiteral(" ._-").contains(result.at(i - 1))) {
                result[i] = result.at(i).toUpper();
            }
        }
        return result;
    }
    case ccLower:
        return Text.toLower();
    case ccUpper:
        return Text.toUpper();
    default:
        return Text;
    }
}

QString TfrmColumnDialog::ApplyIdentifierCase(const QString &Text) const
{
    return ApplyIdentifierCase(Text, FCharCase);
}

void TfrmColumnDialog::LoadForeignKeys()
{
    FForeignKeys = std::make_unique<std::vector<TForeignKeyInfo>>();
    auto ds = PickerOpen(ConnID(), TDDQueryConstraintPerTable::Class(), CurrentSchema(), QString());
    if (!ds) {
        return;
    }
    QHash<QString, QString> keyColumns;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString type = PickerField(*ds, QStringLiteral("CONSTRAINT_TYPE"));
        const QString table = PickerField(*ds, QStringLiteral("CONSTRAINT_TABLE_NAME"));
        const QString column = PickerField(*ds, QStringLiteral("COLUMN_NAME"));
        if (type == QLatin1String("P")) {
            QString &list = keyColumns[table];
            list += (list.isEmpty() ? QString() : QStringLiteral(",")) + column;
        } else if (type == QLatin1String("R")) {
            const QString parent = PickerField(*ds, QStringLiteral("TABLE_NAME"));
            FForeignKeys->push_back({table, column, parent, keyColumns.value(parent)});
        }
    }
}

const std::vector<TForeignKeyInfo> &TfrmColumnDialog::ForeignKeys()
{
    if (!FForeignKeys) {
        LoadForeignKeys();
    }
    return *FForeignKeys;
}

void TfrmColumnDialog::CollectFromTables(const QString &Text)
{
    FFromTables.clear();
    QString rest = Text;
    while (true) {
        rest = rest.trimmed();
        if (rest.isEmpty()) {
            break;
        }
        if (rest.startsWith(QLatin1Char('\n')) || rest.startsWith(QLatin1Char('\r')) ||
            rest.startsWith(QLatin1Char(','))) {
            rest.remove(0, 1);
            continue;
        }
        qsizetype end = rest.indexOf(QLatin1Char('.'));
        if (end < 0) {
            end = rest.indexOf(QLatin1Char(' '));
        }
        const QString word = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QString() : rest.mid(end + 1);
        if (!PickerValueOf(TableShortcutList(), word).isEmpty() && !FFromTables.contains(word)) {
            FFromTables.append(word);
            FFromTables.sort();
        }
    }
}

bool TfrmColumnDialog::IsFromTable(const QString &Table) const
{
    return FFromTables.contains(Table);
}

QString TfrmColumnDialog::FindJoinTarget(const QString &Table, const QString &Column,
                                         const QString &Written, int &Index)
{
    Index = -1;
    QStringList candidates;
    for (const TForeignKeyInfo &key : ForeignKeys()) {
        QString otherTable;
        QString otherColumn;
        if (key.FTable == Table && key.FColumn == Column) {
            otherTable = key.FRefTable;
            otherColumn = key.FRefColumn;
        } else if (key.FRefTable == Table && key.FRefColumn == Column) {
            otherTable = key.FTable;
            otherColumn = key.FColumn;
        } else {
            continue;
        }
        if (!IsFromTable(key.FTable) || !IsFromTable(key.FRefTable)) {
            continue;
        }
        QString candidate;
        if (FInsertSchemaName && FInsertTablePrefix) {
            candidate += CurrentSchema() + QLatin1Char('.');
        }
        if (FInsertTablePrefix) {
            candidate +=
                (FInsertTableAlias ? TableAlias(otherTable) : otherTable) + QLatin1Char('.');
        }
        candidates.append(candidate + otherColumn);
    }
    if (candidates.isEmpty()) {
        return QString();
    }
    if (candidates.size() == 1 || Written.isEmpty()) {
        Index = 0;
        return candidates.constFirst();
    }
    for (int i = 0; i < candidates.size(); ++i) {
        if (!Written.contains(candidates.at(i))) {
            Index = i;
            return candidates.at(i);
        }
    }
    return QString();
}

QString TfrmColumnDialog::BuildSelectionText()
{
    const QString indent(FColumnIndent, QLatin1Char(' '));
    QString result;
    auto appendLine = [&](const QString &line, const QString &joiner) {
        if (FInJoin) {
            result = result.trimmed() + line.trimmed() + QLatin1Char(' ');
        } else {
            result += (result.isEmpty() ? QString() : joiner) + line;
        }
    };
    if (FActiveCtrl == vstMain) {
        const QStringList tables = SelectedTables();
        if (tables.size() > 1) {
            FFromTables.clear();
        }
        for (const QString &table : tables) {
            QString item = table;
            if (FInsertTableAlias) {
                item += QLatin1Char(' ') + (tables.size() == 1
                                                ? edtTableAlias->text().trimmed()
                                                : PickerValueOf(TableShortcutList(), table));
            }
            if (FInsertSchemaName) {
                item = CurrentSchema() + QLatin1Char('.') + item;
            }
            if (!FFromTables.contains(table)) {
                FFromTables.append(table);
                FFromTables.sort();
            }
            const QString separator = FFirstTable ? QStringLiteral(" ") : QStringLiteral(",");
            FFirstTable = false;
            appendLine(indent + separator + item, FInInsert ? QString() : QStringLiteral("\n"));
        }
        return result;
    }
    const QStringList columns = SelectedColumns();
    const QString alias = edtTableAlias->text().trimmed();
    const QString firstTable = SelectedTables().value(0);
    for (const QString &column : columns) {
        QString item = column;
        if (FInsertTablePrefix) {
            item = alias + QLatin1Char('.') + item;
            if (FInsertSchemaName && !FInsertTableAlias) {
                item = CurrentSchema() + QLatin1Char('.') + item;
            }
        }
        QString separator;
        QString suffix;
        if (FSmartInsert) {
            separator =
                (FInSelect || FInInsert || FInUpdate || FInOrderBy) && !FFirstColumn && !FInJoin
                    ? QStringLiteral(",")
                    : QStringLiteral(" ");
            if (FInWhere && !FInJoin) {
                separator = FFirstColumn ? QStringLiteral("(") : QStringLiteral("and (");
                int index = -1;
                suffix = QStringLiteral(" = ") +
                         FindJoinTarget(firstTable, column, QString(), index) + QStringLiteral(")");
            }
            if (FInUpdate) {
                suffix = QStringLiteral(" = ");
            }
        } else {
            separator = FFirstColumn ? QStringLiteral(" ") : QStringLiteral(",");
        }
        if (FInsertAutoAlias && !FInJoin) {
            suffix += QLatin1Char(' ') + alias + QLatin1Char('_') + column;
        }
        FFirstColumn = false;
        FFirstTable = true;
        appendLine(indent + separator + item + suffix, QStringLiteral("\n"));
    }
    return result;
}

bool TfrmColumnDialog::StatementAtCaret(QString &Text, int &Caret, int &Offset) const
{
    auto *editor = qobject_cast<TfreStandardFileEdit *>(FEditor.data());
    if (editor == nullptr) {
        return false;
    }
    QsciScintilla *sci = editor->Editor();
    int iStart = 1;
    const QStringList lines = editor->GetExecuteText(iStart, false);
    // The statement's text joins its lines with CR LF, so positions in it count a line break as
    // two characters, as the editor positions below do.
    Offset = EditorToTwoCharBreakPos(sci, int(sci->positionFromLineIndex(iStart - 1, 0)));
    int line = 0;
    int index = 0;
    int lineTo = 0;
    int indexTo = 0;
    sci->getSelection(&line, &index, &lineTo, &indexTo);
    if (line < 0) {
        sci->getCursorPosition(&line, &index);
    }
    Caret = EditorToTwoCharBreakPos(sci, int(sci->positionFromLineIndex(line, index))) - Offset;
    QStringList upper;
    for (const QString &l : lines) {
        upper.append(PickerUpperKeepingPositions(l));
    }
    Text = upper.join(QStringLiteral("\r\n"));
    return true;
}

void TfrmColumnDialog::PasteSelected()
{
    FCharCase = ReadCharCaseSetting(ccsOther);
    FColumnIndent = qBound(0, StandardEditorConfig()->Formatter->FormatSQLIndent - 1, 10);
    FInSelect = true;
    FInWhere = FInJoin = FInInsert = FInUpdate = FInOrderBy = false;

    QString text;
    int caret = 0;
    int offset = 0;
    bool analysed = false;
    int wherePos = 0;
    int fromPos = 0;
    int selectPos = 0;
    if (FEditor && FSmartInsert && StatementAtCaret(text, caret, offset)) {
        analysed = true;
        const QString trimmed = text.trimmed();
        auto between = [&text](int from, int to) { return text.mid(from, qMax(0, to - from)); };
        auto startsWithWord = [&trimmed](const QString &word) {
            return trimmed.startsWith(word) &&
                   (trimmed.size() == word.size() || !trimmed.at(word.size()).isLetterOrNumber());
        };
        if (startsWithWord(QStringLiteral("INSERT"))) {
            FInInsert = true;
            FInsertAutoAlias = FInsertTableAlias = FInsertTablePrefix = false;
            const int paren = int(text.indexOf(QLatin1Char('(')));
            if (paren >= 0 && caret - paren - 1 > 4) {
                FFirstColumn = false;
            }
        }
        if (startsWithWord(QStringLiteral("UPDATE"))) {
            FInUpdate = true;
            FInsertAutoAlias = FInsertTableAlias = FInsertTablePrefix = false;
        }
        selectPos = FindWordPos(QStringLiteral("SELECT"), text);
        if (selectPos == 0 && trimmed.startsWith(QStringLiteral("SELECT"))) {
            // A statement that is nothing but the keyword so far.
            selectPos = int(text.indexOf(QStringLiteral("SELECT"))) + 1;
        }
        const bool selectBeforeCaret = selectPos > 0 && selectPos - 1 < caret;
        if (trimmed.startsWith(QStringLiteral("SELECT")) ||
            ((FInUpdate || FInInsert) && selectBeforeCaret)) {
            FInSelect = true;
            CopyOptions();
            const int selectEnd = selectPos > 0 ? selectPos - 1 + 6 : 0;
            if (!PickerBlank(between(selectEnd, caret))) {
                FFirstColumn = false;
            }
            const int base = FInUpdate && selectPos > 0 ? selectPos - 1 : 0;
            auto find = [&text, base](const QString &word) {
                const int p = FindWordPos(word, text.mid(base));
                return p > 0 ? p + base : 0;
            };
            fromPos = find(QStringLiteral("FROM"));
            wherePos = find(QStringLiteral("WHERE"));
            const int orderPos = find(QStringLiteral("ORDER BY"));
            const int groupPos = find(QStringLiteral("GROUP BY"));
            FInUpdate = FInInsert = false;
            auto before = [caret](int pos) { return pos > 0 && pos - 1 < caret; };
            if (before(wherePos)) {
                FInSelect = false;
                FInWhere = true;
                FInsertAutoAlias = false;
                if (before(orderPos) || before(groupPos)) {
                    FInWhere = false;
                    FInOrderBy = true;
                }
            }
            if (FInOrderBy) {
                const int p = before(orderPos) ? orderPos : groupPos;
                FFirstColumn = PickerBlank(between(p - 1 + 8, caret));
            } else if (FInWhere) {
                const int whereEnd = wherePos - 1 + 5;
                FFirstColumn = PickerBlank(between(whereEnd, caret));
                int i = caret - 1;
                while (i >= whereEnd && text.at(i) != QLatin1Char('=') &&
                       text.at(i) != QLatin1Char(')')) {
                    --i;
                }
                bool join = false;
                if (i >= whereEnd && text.at(i) == QLatin1Char('=')) {
                    join = true;
                    for (int k = i + 1; k <= i + 2 && k < text.size(); ++k) {
                        if (!text.at(k).isSpace() && text.at(k) != QLatin1Char(')')) {
                            join = false;
                        }
                    }
                }
                if (join) {
                    FInWhere = true;
                    FInJoin = true;
                } else if (fromPos > 0) {
                    CollectFromTables(between(fromPos - 1 + 4, wherePos - 1));
                }
            } else if (before(fromPos)) {
                FFirstTable = PickerBlank(between(fromPos - 1 + 4, caret));
            }
        }
    }
    if (FEditor == nullptr) {
        return;
    }
    QsciScintilla *sci = FEditor->Editor();
    QString selection = ApplyIdentifierCase(BuildSelectionText());
    if (selection.trimmed().isEmpty()) {
        return;
    }
    int caretLine = 0;
    int caretIndex = 0;
    int lineTo = 0;
    int indexTo = 0;
    sci->getSelection(&caretLine, &caretIndex, &lineTo, &indexTo);
    if (caretLine < 0) {
        sci->getCursorPosition(&caretLine, &caretIndex);
        lineTo = caretLine;
        indexTo = caretIndex;
    }
    if (FInJoin) {
        selection = selection.trimmed();
    } else {
        // The names end their line; at the end of a line its own break does that already, and
        // a second one would leave an empty line that splits the statement.
        const int lineStart = int(sci->positionFromLineIndex(lineTo, 0));
        const int selectionEnd = int(sci->positionFromLineIndex(lineTo, indexTo));
        const QString rest = sci->text(lineTo).mid(
            EditorToTextPos(sci, selectionEnd) - EditorToTextPos(sci, lineStart));
        if (!rest.trimmed().isEmpty()) {
            selection += QLatin1Char('\n');
        }
    }
    QGuiApplication::clipboard()->setText(selection);
    sci->replaceSelectedText(selection);
    QCoreApplication::processEvents();

    if (FSmartInsert && analysed && !FInWhere && !FInJoin && !FInOrderBy && wherePos > fromPos &&
        fromPos > 0 && selectPos > 0 && FActiveCtrl == vstMain && FFromTables.size() >= 2) {
        const int answer =
            Dialogs()->MessageDlg(QStringLiteral("Add table join statement(s) after \"where\"..."),
                                  mtConfirmation, QMessageBox::Yes | QMessageBox::No, false);
        if (answer == QMessageBox::Yes) {
            const QString join = ApplyIdentifierCase(BuildJoinConditions());
            sci->replaceSelectedText(join);
            sci->setCursorPosition(caretLine, caretIndex);
        }
    }
}

QString TfrmColumnDialog::BuildJoinConditions()
{
    QString text;
    int caret = 0;
    int offset = 0;
    if (!StatementAtCaret(text, caret, offset)) {
        return QString();
    }
    const int wherePos = FindWordPos(QStringLiteral("WHERE"), text);
    if (wherePos <= 0) {
        return QString();
    }
    // The conditions go one character past the keyword.
    QsciScintilla *sci = FEditor->Editor();
    sci->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                       long(TwoCharBreakToEditorPos(sci, offset + wherePos - 1 + 5)));

    QString result;
    QString remembered;
    QString rememberedParent;
    int childCounter = 1;
    int parentCounter = 1;
    const std::vector<TForeignKeyInfo> keys = ForeignKeys();
    for (int a = 0; a < FFromTables.size(); ++a) {
        for (int b = a; b < FFromTables.size(); ++b) {
            const QString &A = FFromTables.at(a);
            const QString &B = FFromTables.at(b);
            for (const TForeignKeyInfo &key : keys) {
                if (key.FTable == A && key.FRefTable == B) {
                    const QString left = TablePrefix(key.FTable) + key.FColumn;
                    int index = -1;
                    QString joinTarget = FindJoinTarget(key.FTable, key.FColumn, result, index);
                    if (joinTarget == remembered) {
                        index = childCounter++;
                    } else {
                        childCounter = 1;
                    }
                    remembered = joinTarget;
                    if (index == 0) {
                        joinTarget = PickerCommaField(joinTarget, 0);
                    } else if (index > 0) {
                        const int dot = int(joinTarget.indexOf(QLatin1Char('.')));
                        joinTarget = joinTarget.left(dot + 1) + PickerCommaField(joinTarget, index);
                    }
                    result += (result.isEmpty() ? QString() : QStringLiteral("\n   and ")) +
                              QStringLiteral("(") + left + QStringLiteral(" = ") + joinTarget +
                              QStringLiteral(")");
                }
                if (key.FRefTable == A && key.FTable == B) {
                    int index = -1;
                    const QString joinTarget =
                        FindJoinTarget(key.FRefTable, key.FRefColumn, result, index);
                    if (key.FRefColumn == remembered && key.FRefColumn == rememberedParent) {
                        const int n = int(key.FRefColumn.split(QLatin1Char(',')).size());
                        index = parentCounter <= n - 1 ? parentCounter : parentCounter % n;
                        ++parentCounter;
                    } else {
                        parentCounter = 1;
                    }
                    rememberedParent = remembered = key.FRefColumn;
                    QString left = index >= 0 ? PickerCommaField(key.FRefColumn, index) : QString();
                    if (left.isEmpty()) {
                        left = key.FRefColumn;
                    }
                    result += (result.isEmpty() ? QString() : QStringLiteral("\n  and ")) +
                              QStringLiteral("(") + TablePrefix(key.FRefTable) + left +
                              QStringLiteral(" = ") + joinTarget + QStringLiteral(")");
                }
            }
        }
    }
    if (!result.isEmpty()) {
        result = QStringLiteral("\n ") + result;
    }
    return result;
}

void TfrmColumnDialog::showEvent(QShowEvent *event)
{
    TfrmOracleWindow::showEvent(event);
    if (bFirstShow) {
        bFirstShow = false;
        FormShow();
    }
    FFirstTable = true;
    FFirstColumn = true;
}

void TfrmColumnDialog::FormShow()
{
    TSQLEditorConfig *config = StandardEditorConfig()->SQLEditor.get();
    chkAlias->setChecked(config->InsertTableAlias);
    chkPrefix->setChecked(config->InsertTablePrefix);
    chkAutoAlias->setChecked(config->InsertAutoAlias);
    chkSchemaName->setChecked(config->InsertSchemaName);
    chkSmart->setChecked(config->SmartInsert);
    CopyOptions();
    FColumnIndent = 2;
    if (!FTable.isEmpty()) {
        const QString wanted = FTable.trimmed().toUpper();
        FTable.clear();
        for (int i = 0; i < vstMain->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = vstMain->topLevelItem(i);
            if (item->text(0).compare(wanted, Qt::CaseInsensitive) == 0) {
                vstMain->clearSelection();
                item->setSelected(true);
                vstMain->setCurrentItem(item);
                break;
            }
        }
    }
    vstMain->setFocus();
}

bool TfrmColumnDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == vstMain) {
            FActiveCtrl = vstMain;
        } else if (watched == CurrentBrowser->lvColumns) {
            FActiveCtrl = CurrentBrowser->lvColumns;
        }
    }
    return TfrmOracleWindow::eventFilter(watched, event);
}

void TfrmColumnDialog::closeEvent(QCloseEvent *event)
{
    TSQLEditorConfig *config = StandardEditorConfig()->SQLEditor.get();
    config->InsertTableAlias = chkAlias->isChecked();
    config->InsertTablePrefix = chkPrefix->isChecked();
    config->InsertAutoAlias = chkAutoAlias->isChecked();
    config->InsertSchemaName = chkSchemaName->isChecked();
    config->SmartInsert = chkSmart->isChecked();
    WriteEditorConfigItem(config);
    if (FShortcutUpdated && ShortcutManager()) {
        TShortcutManager::UpdateShortcutList(TableShortcutList(),
                                             ShortcutManager()->GloShortcutList());
    }
    if (PickerInstance() == this) {
        PickerInstance() = nullptr;
    }
    TfrmOracleWindow::closeEvent(event);
}
