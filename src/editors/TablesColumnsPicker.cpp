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

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{

QPointer<TfrmColumnDialog> &PickerInstance()
{
    static QPointer<TfrmColumnDialog> instance;
    return instance;
}

TPickerFramesFactory &PickerFramesFactory()
{
    static TPickerFramesFactory factory;
    return factory;
}

// The aliases in use while no project keeps its own list.
QStringList &PickerAliasList()
{
    static QStringList list;
    return list;
}

std::unique_ptr<TBrenvoDataset> PickerOpen(TConnID ConnID, TOracleFactoryQueryClass Class,
                                           const QString &Schema, const QString &Object)
{
    TOracleManager *manager = TOracleManager::Instance();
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

// The text of an editor line without its line break.
QString PickerLineText(QsciScintilla *Editor, int Line)
{
    QString text = Editor->text(Line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        text.chop(1);
    }
    return text;
}

// The line and UTF-16 column of an editor byte position; only that line is converted.
void PickerLineColumn(QsciScintilla *Editor, int BytePos, int &Line, int &Column)
{
    Line = int(Editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(BytePos)));
    const int lineStart =
        int(Editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(Line)));
    Column = Utf8ToTextPos(PickerLineText(Editor, Line).toUtf8(), BytePos - lineStart);
}

// The editor byte position of a line and a UTF-16 column of it.
int PickerBytePos(QsciScintilla *Editor, int Line, int Column)
{
    const int lineStart =
        int(Editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(Line)));
    return lineStart + TextToUtf8Pos(PickerLineText(Editor, Line), Column);
}

class TColumnPicker final : public TColumnPickerSeam
{
public:
    // Called from the editors' actions and keys: a failure is shown, never thrown into the
    // event loop.
    void ShowColumnDialog(TfreStandardFileEdit *Editor, TConnID ConnID,
                          const QString &Word) override
    {
        try {
            TfrmColumnDialog::ShowForEditor(Editor, ConnID, Word);
        } catch (const std::exception &e) {
            DialogManager()->ShowError(Editor, QString::fromUtf8(e.what()));
        }
    }
    void DescribeTable(TfreStandardFileEdit *Editor, TConnID ConnID, const QString &Table) override
    {
        try {
            if (TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(Editor, ConnID, Table)) {
                picker->DescribeTable(Table);
            }
        } catch (const std::exception &e) {
            DialogManager()->ShowError(Editor, QString::fromUtf8(e.what()));
        }
    }
};

} // namespace

void SetPickerFramesFactory(TPickerFramesFactory Factory)
{
    PickerFramesFactory() = std::move(Factory);
}

std::unique_ptr<TPickerFrames> CreatePickerFrames(QWidget *Owner)
{
    return PickerFramesFactory() ? PickerFramesFactory()(Owner) : nullptr;
}

void RegisterColumnPicker()
{
    TSeam<TColumnPickerSeam>::SetFactory([] { return std::make_unique<TColumnPicker>(); });
}

// ---------------------------------------------------------------------------------------------

TfrmColumnDialog::TfrmColumnDialog(QWidget *AOwner) : TfrmOracleWindow(AOwner)
{
    setObjectName(QStringLiteral("frmColumnDialog"));
    setWindowTitle(tr("Tables"));
    resize(760, 520);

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
    FFrames = CreatePickerFrames(splitter);
    if (!FFrames) {
        throw std::runtime_error("The table browser is not available.");
    }
    oltMain = FFrames->List();
    vstMain = FFrames->ListView();
    CurrentBrowser = FFrames->Browser();
    lvColumns = FFrames->Columns();
    splitter->addWidget(oltMain);
    splitter->addWidget(CurrentBrowser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 560});
    splitter->setHandleWidth(1);
    oltMain->setMinimumWidth(1);
    CurrentBrowser->setMinimumWidth(1);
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
        if (FFrames->ColumnsPageShown() && lvColumns->hasFocus()) {
            lvColumns->selectAll();
        }
    });
    connect(acCopy, &QAction::triggered, this, [this] {
        FWriter.CharCase = ReadCharCaseSetting(ccsOther);
        try {
            QGuiApplication::clipboard()->setText(FWriter.ApplyIdentifierCase(BuildSelectionText()));
        } catch (const EOracleNameError &e) {
            DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
        }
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
    FFrames->OnTableClick = [this] { vstMainClick(); };
    FFrames->OnDoubleClick = [this] { PasteSelected(); };
    connect(vstMain->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    connect(lvColumns, &QTreeWidget::itemDoubleClicked, this, [this] { PasteSelected(); });
    connect(edtTableAlias, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = edtTableAlias->cursorPosition();
        edtTableAlias->setText(text.toUpper());
        edtTableAlias->setCursorPosition(cursor);
    });
    connect(edtTableAlias, &QLineEdit::textChanged, this, [this] { edtTableAliasChange(); });
    vstMain->installEventFilter(this);
    lvColumns->installEventFilter(this);
    FActiveCtrl = vstMain;
    FWriter.Aliases = &PickerAliasList();
    FWriter.ReadForeignKeys = [this] { return LoadForeignKeys(); };
    PickerInstance() = this;
    FormCreate();
    UpdateActions();
}

TfrmColumnDialog::~TfrmColumnDialog()
{
    // The list and the frame go first, while the window can still hear them, and say nothing.
    FFrames->OnTableClick = nullptr;
    FFrames->OnDoubleClick = nullptr;
    vstMain->removeEventFilter(this);
    lvColumns->removeEventFilter(this);
    disconnect(vstMain->selectionModel(), nullptr, this, nullptr);
    disconnect(lvColumns, nullptr, this, nullptr);
    delete oltMain;
    delete CurrentBrowser;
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
    FFrames->SetConnection(Value);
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
    FFrames->ShowColumnsPage();
}

void TfrmColumnDialog::DescribeTable(const QString &sTable)
{
    lvColumns->clearSelection();
    if (!FFrames->SelectTable(sTable.trimmed())) {
        return;
    }
    // Selecting the node ran the table click already; a node that was current runs it here.
    vstMainClick();
    FFrames->ShowSourcePage();
    FFrames->SourceViewer()->CodeEditor()->setFocus();
}

void TfrmColumnDialog::cbbSchemaListChange()
{
    FWriter.Schema = CurrentSchema();
    FFrames->SetSchema(CurrentSchema());
    vstMainClick();
    FWriter.DropForeignKeys();
}

void TfrmColumnDialog::vstMainClick()
{
    const QString name = FFrames->SelectedTables().value(0);
    if (chkAlias->isChecked()) {
        QString alias = TPickerWriter::AliasOf(TableShortcutList(), name);
        if (alias.isEmpty() && !name.isEmpty()) {
            alias = MakeTableAlias(name, 0);
        }
        edtTableAlias->setText(alias);
    } else {
        edtTableAlias->setText(name);
    }
    FWriter.FirstColumn = true;
    UpdateActions();
}

TPickerOptions TfrmColumnDialog::Boxes() const
{
    TPickerOptions boxes;
    boxes.TablePrefix = chkPrefix->isChecked();
    boxes.TableAlias = chkAlias->isChecked();
    boxes.AutoAlias = chkAutoAlias->isChecked();
    boxes.SmartInsert = chkSmart->isChecked();
    boxes.SchemaName = chkSchemaName->isChecked();
    return boxes;
}

void TfrmColumnDialog::CopyOptions()
{
    FWriter.CopyOptions(Boxes());
}

void TfrmColumnDialog::chkAliasClick()
{
    CopyOptions();
    vstMainClick();
}

void TfrmColumnDialog::edtTableAliasChange()
{
    const QString alias = edtTableAlias->text().trimmed();
    const QString table = FFrames->SelectedTables().value(0);
    if (alias.isEmpty() || table.isEmpty() || !chkAlias->isChecked()) {
        return;
    }
    QStringList &list = TableShortcutList();
    const QString entry = table + QLatin1Char('=') + alias;
    int index = -1;
    for (int i = 0; i < list.size() && index < 0; ++i) {
        const qsizetype eq = list.at(i).indexOf(QLatin1Char('='));
        if (eq >= 0 && list.at(i).left(eq).compare(table, Qt::CaseInsensitive) == 0) {
            index = i;
        }
    }
    if (index < 0) {
        list.append(entry);
        FShortcutUpdated = true;
    } else if (TPickerWriter::AliasOf(list, table) != alias) {
        list[index] = entry;
        FShortcutUpdated = true;
    }
}

void TfrmColumnDialog::UpdateActions()
{
    acSelectAll->setEnabled(FFrames->ColumnsPageShown() && FActiveCtrl == lvColumns);
}

std::vector<TForeignKeyInfo> TfrmColumnDialog::LoadForeignKeys()
{
    // Two scans of single dictionary views, joined here, rather than the per-table constraint
    // query with its four-way join: the schema's primary and foreign key constraints, then the
    // columns of its constraints in key order. The schema is bound.
    std::vector<TForeignKeyInfo> keys;
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr || ConnID() <= 0) {
        return keys;
    }
    const auto open = [&](const QStringList &Head, const QStringList &Tail) {
        TSQLLines sql;
        for (const QString &line : Head) {
            sql.Add(line);
        }
        sql.AddBind(QStringLiteral(":p_owner"), CurrentSchema());
        for (const QString &line : Tail) {
            sql.Add(line);
        }
        return std::unique_ptr<TBrenvoDataset>(manager->OpenQuery(ConnID(), nullptr, sql));
    };
    struct TKeyConstraint {
        QString Table;
        QString Type;
        QString RefOwner;
        QString RefName;
    };
    QHash<QString, TKeyConstraint> constraints; // by name
    QStringList foreignKeys;                     // names in the order of the child tables
    {
        auto ds = open({QStringLiteral("select constraint_name, constraint_type, table_name, "
                                       "r_owner, r_constraint_name"),
                        QStringLiteral("  from all_constraints"), QStringLiteral(" where owner =")},
                       {QStringLiteral("   and constraint_type in ('P', 'R')"),
                        QStringLiteral(" order by table_name, constraint_name")});
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString name = ds->Fields(0).AsString();
            const QString type = ds->Fields(1).AsString();
            constraints.insert(name, {ds->Fields(2).AsString(), type, ds->Fields(3).AsString(),
                                      ds->Fields(4).AsString()});
            if (type == QLatin1String("R")) {
                foreignKeys.append(name);
            }
        }
    }
    // Only keys have a position (a check's, a NOT NULL's, is null): the schema's checks are left
    // on the server. The key order is made here, per key, rather than by sorting every row.
    QHash<QString, QStringList> columns; // constraint name to its columns in key order
    {
        auto ds = open({QStringLiteral("select constraint_name, column_name, position"),
                        QStringLiteral("  from all_cons_columns"), QStringLiteral(" where owner =")},
                       {QStringLiteral("   and position is not null")});
        QHash<QString, std::vector<std::pair<qint64, QString>>> placed;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString name = ds->Fields(0).AsString();
            if (constraints.contains(name)) {
                placed[name].emplace_back(ds->Fields(2).AsString().toLongLong(), ds->Fields(1).AsString());
            }
        }
        for (auto it = placed.begin(); it != placed.end(); ++it) {
            std::vector<std::pair<qint64, QString>> &key = it.value();
            std::stable_sort(key.begin(), key.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            QStringList &names = columns[it.key()];
            for (const auto &column : key) {
                names.append(column.second);
            }
        }
    }
    // The primary key columns of each table, comma-separated in key order.
    QHash<QString, QString> keyColumns;
    for (auto it = constraints.cbegin(); it != constraints.cend(); ++it) {
        if (it->Type == QLatin1String("P")) {
            keyColumns.insert(it->Table, columns.value(it.key()).join(QLatin1Char(',')));
        }
    }
    for (const QString &name : std::as_const(foreignKeys)) {
        const TKeyConstraint &key = constraints[name];
        // A key to another schema's table names that table; its key columns are not loaded.
        const auto parent = constraints.constFind(key.RefName);
        const bool local = key.RefOwner == CurrentSchema() && parent != constraints.cend();
        const QString parentTable = local ? parent->Table : QString();
        if (parentTable.isEmpty()) {
            continue;
        }
        for (const QString &column : columns.value(name)) {
            keys.push_back({key.Table, column, parentTable, keyColumns.value(parentTable)});
        }
    }
    return keys;
}

QString TfrmColumnDialog::BuildSelectionText()
{
    if (FActiveCtrl == vstMain) {
        return FWriter.TablesText(FFrames->SelectedTables(), edtTableAlias->text());
    }
    QStringList columns;
    for (int i = 0; i < lvColumns->topLevelItemCount(); ++i) {
        if (lvColumns->topLevelItem(i)->isSelected()) {
            columns.append(lvColumns->topLevelItem(i)->text(0));
        }
    }
    return FWriter.ColumnsText(columns, edtTableAlias->text(), FFrames->SelectedTables().value(0));
}

bool TfrmColumnDialog::StatementAtCaret(TPickerStatement &Statement, int &FirstLine) const
{
    auto *editor = qobject_cast<TfreStandardFileEdit *>(FEditor.data());
    if (editor == nullptr) {
        return false;
    }
    QsciScintilla *sci = editor->Editor();
    int iStart = 1;
    const QStringList lines = editor->GetExecuteText(iStart, false);
    FirstLine = qMax(0, iStart - 1);
    // A statement taken from a selection starts inside its first line.
    int firstColumn = 0;
    if (!lines.isEmpty()) {
        const QString first = PickerLineText(sci, FirstLine);
        if (!first.startsWith(lines.constFirst())) {
            firstColumn = qMax(0, int(first.indexOf(lines.constFirst())));
        }
    }
    int line = 0;
    int column = 0;
    PickerLineColumn(sci, int(sci->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)), line,
                     column);
    Statement = TPickerStatement::FromLines(lines, firstColumn, line - FirstLine, column);
    return true;
}

void TfrmColumnDialog::PasteSelected()
{
    FWriter.CharCase = ReadCharCaseSetting(ccsOther);
    FWriter.ColumnIndent = qBound(0, StandardEditorConfig()->Formatter->FormatSQLIndent - 1, 10);
    FWriter.ResetContext();

    TPickerAnalysis analysis;
    TPickerStatement statement;
    int firstLine = 0;
    if (FEditor && FWriter.SmartInsert && StatementAtCaret(statement, firstLine)) {
        analysis = FWriter.Analyse(statement, Boxes());
    }
    if (FEditor == nullptr) {
        return;
    }
    QsciScintilla *sci = FEditor->Editor();
    QString selection;
    try {
        selection = FWriter.ApplyIdentifierCase(BuildSelectionText());
    } catch (const EOracleNameError &e) {
        // A selected name no SQL text can carry: nothing is written, and the user sees why.
        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
        return;
    }
    if (selection.trimmed().isEmpty()) {
        return;
    }
    const int caretBefore = int(sci->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    if (FWriter.InJoin) {
        selection = selection.trimmed();
    } else {
        // The names end their line; at the end of a line its own break does that already, and
        // a second one would leave an empty line that splits the statement.
        int line = 0;
        int column = 0;
        PickerLineColumn(sci, int(sci->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)),
                         line, column);
        if (!PickerLineText(sci, line).mid(column).trimmed().isEmpty()) {
            selection += QLatin1Char('\n');
        }
    }
    QGuiApplication::clipboard()->setText(selection);
    sci->replaceSelectedText(selection);

    if (FWriter.JoinOffered(analysis, FActiveCtrl == vstMain)) {
        const int answer =
            Dialogs()->MessageDlg(QStringLiteral("Add table join statement(s) after \"where\"..."),
                                  mtConfirmation, QMessageBox::Yes | QMessageBox::No, false);
        if (answer == QMessageBox::Yes) {
            TPickerStatement after;
            if (StatementAtCaret(after, firstLine)) {
                const int wherePos = FindWordPos(QStringLiteral("WHERE"), after.Text);
                if (wherePos > 0) {
                    // The conditions go one character past the keyword.
                    int line = 0;
                    int column = 0;
                    after.LineColumnOf(wherePos - 1 + 5, line, column);
                    sci->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                                       long(PickerBytePos(sci, firstLine + line, column)));
                    QString join;
                    try {
                        join = FWriter.ApplyIdentifierCase(FWriter.JoinConditions());
                    } catch (const EOracleNameError &e) {
                        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
                    }
                    sci->replaceSelectedText(join);
                    sci->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long(caretBefore));
                }
            }
        }
    }
}

void TfrmColumnDialog::showEvent(QShowEvent *event)
{
    TfrmOracleWindow::showEvent(event);
    if (bFirstShow) {
        bFirstShow = false;
        FormShow();
    }
    FWriter.FirstTable = true;
    FWriter.FirstColumn = true;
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
    FWriter.ColumnIndent = 2;
    if (!FTable.isEmpty()) {
        const QString wanted = FTable.trimmed().toUpper();
        FTable.clear();
        FFrames->SelectTable(wanted);
    }
    vstMain->setFocus();
}

bool TfrmColumnDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vstMain && event->type() == QEvent::ShortcutOverride) {
        // The object list keeps Esc and Ctrl+C for its quick search and its own copy; here they
        // close the window and copy the names, as everywhere in it.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) ||
            key->matches(QKeySequence::Copy)) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == vstMain) {
            FActiveCtrl = vstMain;
        } else if (watched == lvColumns) {
            FActiveCtrl = lvColumns;
        }
        UpdateActions();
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
