/*
 * Modal dialogs that show one field of a dataset row and store what the user changes, with helpers
 * that name the row's table and read a LOB's length. A caller hands the field to SetField, which
 * notes its dataset and connection and makes the dialog read-only unless that dataset is in edit
 * or insert state. The memo, XML, timestamp and BLOB dialogs read a stored row's value again by
 * ROWID, since the grid's copy may not hold all of it. On OK, btnOkClick calls SaveFieldValue,
 * which writes such a value straight to its row and otherwise sets the field. Errors thrown there
 * are shown and leave the dialog open.
 */
#include "results/FieldEditorDialogs.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/SearchDialogs.h"
#include "core/TextUtils.h"
#include "dac/OraField.h"
#include "core/SearchManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "oracle/SQLCommandPackageCalls.h"
#include "results/HexView.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

namespace
{

// WriteRow throws this when its update matches no row; btnOkClick shows it and keeps the dialog
// open, so the user's text is not lost.
const char *const FieldDlgRowChanged = "The record has been changed or deleted by another user";

// The names of a table as a caller wrote it (SCHEMA.TABLE, either part possibly quoted), each
// quoted the way Oracle reads it.
QString FieldDlgQuotedTable(const QString &Table)
{
    // A part is either a quoted run, kept with its quotes, or a run without dots, quotes or
    // spaces. For scott."My Tab" the matches are scott and "My Tab", so a space inside quotes does
    // not split the name.
    static const QRegularExpression part(QStringLiteral(R"re("[^"]+"|[^."\s]+)re"));
    QStringList names;
    for (auto it = part.globalMatch(Table); it.hasNext();) {
        names.append(QuoteTypedOracleName(it.next().captured(0)));
    }
    // Text without a match, such as an empty table name, leaves the list empty and gives an empty
    // string.
    return names.join(u'.');
}

// Bytes are read as UTF-8, the same encoding the memo's Save action writes, so a file saved there
// loads back as the same text.
QString FieldDlgText(const QByteArray &Bytes)
{
    return QString::fromUtf8(Bytes);
}

// "%.0n": the number with thousands separators and no decimals.
QString FieldDlgSizeText(qint64 Size)
{
    return FormatThousands(Size, false);
}

// Parent owns the editor, so callers keep a plain pointer and do not delete it.
QsciScintilla *FieldDlgMakeEditor(QWidget *Parent, const QString &Name)
{
    auto *editor = new QsciScintilla(Parent);
    editor->setObjectName(Name);
    editor->setUtf8(true);
    // Width 0 hides margin 1, which QScintilla otherwise shows as an empty strip left of the text.
    editor->setMarginWidth(1, 0);
    QFont font(QStringLiteral("Consolas"), 10);
    // The configured editor font replaces the built-in choice only when both the configuration and
    // its editor section exist.
    if (ConfigManager && ConfigManager->StandardEditor()) {
        font = QFont(ConfigManager->StandardEditor()->EditFontName,
                     ConfigManager->StandardEditor()->EditFontSize);
    }
    // The hint makes Qt fall back to another fixed-width font where the named family is not
    // installed.
    font.setStyleHint(QFont::Monospace);
    editor->setFont(font);
    return editor;
}

} // namespace

// Gives the table name for the from and update clauses of the ROWID statements. Schema and object
// names held by the dataset are exact names and are quoted as they stand; the updating table is
// text as somebody typed it, so it has to be split and quoted part by part. A null dataset gives
// an empty string.
QString FieldRowSource(TBrenvoDataset *Dataset)
{
    if (!Dataset) {
        return QString();
    }
    if (!Dataset->SchemaName().isEmpty() && !Dataset->ObjectName().isEmpty()) {
        return QuoteOracleName(Dataset->SchemaName()) + u'.' + QuoteOracleName(Dataset->ObjectName());
    }
    return FieldDlgQuotedTable(Dataset->EffectiveUpdatingTable());
}

// The counterpart of FieldRowSource for dictionary lookups: it returns schema and object
// separately and unquoted. Schema and Object are assigned only when the result is true, so callers
// must not read them after false.
bool FieldRowObject(TBrenvoDataset *Dataset, QString &Schema, QString &Object)
{
    if (!Dataset) {
        return false;
    }
    if (!Dataset->SchemaName().isEmpty() && !Dataset->ObjectName().isEmpty()) {
        Schema = Dataset->SchemaName();
        Object = Dataset->ObjectName();
        return true;
    }
    // Each part as the dictionary spells it: quoted as written, a bare name in upper case.
    static const QRegularExpression part(QStringLiteral(R"re("[^"]+"|[^."\s]+)re"));
    QStringList names;
    for (auto it = part.globalMatch(Dataset->EffectiveUpdatingTable()); it.hasNext();) {
        const QString name = it.next().captured(0);
        // Quoted parts lose their quotes and keep their case, bare parts go to upper case:
        // scott."My Tab" gives SCOTT and My Tab.
        names.append(name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper());
    }
    // One part is an object and two are schema and object; none, or three and more, cannot be
    // mapped to that pair.
    if (names.isEmpty() || names.size() > 2) {
        return false;
    }
    Object = names.last();
    // A lone object name belongs to the connection's current schema, so emp resolves to EMP in
    // whatever schema the session works in.
    Schema = names.size() == 2 ? names.first()
                               : TOracleManager::Instance()->GetCurrentSchema(Dataset->ConnID());
    return true;
}

// Asks the database for the length of the stored value instead of measuring the field's own copy.
// No value means the length could not be read this way, which differs from 0, the answer for a
// NULL column, so callers must test the optional before using the number.
std::optional<qint64> ReadLobLength(TOraField *Field)
{
    auto *ds = qobject_cast<TBrenvoDataset *>(Field->DataSet());
    QString schema;
    QString object;
    // The tests run left to right and depend on that: ds is checked before it is used, and
    // FieldRowObject, which fills schema and object and may ask for the current schema, comes
    // last. A row being inserted is refused because the database does not hold it yet.
    if (!ds || !ds->BrenvoSession() || ds->State() == dsInsert || !ds->HasFieldRowID() ||
        ds->RowId().isEmpty() || !FieldRowObject(ds, schema, object)) {
        return std::nullopt;
    }
    // The query needs to know about XML columns, so the flag is passed as a second argument, "XML"
    // or empty, between the column name and the ROWID. The order of the three arguments matters to
    // the query that receives them.
    const bool xml = Field->DataType() == ftOraXML || ds->IsXMLType(Field);
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ds->ConnID(), schema, object, TDDQueryLobLength::Class(), sql,
                                    QStringList{Field->FieldName(), xml ? QStringLiteral("XML") : QString(),
                                                ds->RowId()});
    std::unique_ptr<TBrenvoDataset> length(TOracleManager::Instance()->OpenQuery(ds->ConnID(), nullptr, sql));
    // No dataset or no row, for example because the row was deleted meanwhile, counts as unknown
    // and not as length 0.
    if (!length || length->IsEmpty()) {
        return std::nullopt;
    }
    return length->Fields(0).IsNull() ? 0 : length->Fields(0).AsLargeInt();
}

// ---------------------------------------------------------------------------------------------
// TfrmStandardEditFieldDialog

TfrmStandardEditFieldDialog::TfrmStandardEditFieldDialog(QWidget *AOwner)
    : TfrmBasicOkCancelDialog(AOwner)
{
    // OK closes only through its handler, so a failed save keeps the dialog open.
    disconnect(btnOk, nullptr, this, nullptr);
    // A failing SaveFieldValue must be able to stop the closing, so this handler is the one that
    // calls accept. Connecting btnOk to accept elsewhere would close the dialog before the result
    // is known.
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

TfrmStandardEditFieldDialog::~TfrmStandardEditFieldDialog() = default;

// Null when SetField has not run yet or when the field's dataset is not a TBrenvoDataset.
// RefetchApplies tests for that, so code behind a true RefetchApplies may use the pointer
// directly.
TBrenvoDataset *TfrmStandardEditFieldDialog::FieldDataset() const
{
    return FFieldDataset.data();
}

// Decides both whether the dialog opens for editing and whether OK saves. It looks at the state of
// the dataset the field belongs to, which for the hex dialog can be the BLOB dialog's own dataset
// and not the grid's.
bool TfrmStandardEditFieldDialog::FieldDatasetEditing() const
{
    return FField && (FField->DataSet()->State() == dsEdit || FField->DataSet()->State() == dsInsert);
}

// Derived dialogs call this first in their own SetField, because FField, FFieldDataset and the
// read-only state must be in place before they load a value.
void TfrmStandardEditFieldDialog::SetField(TOraField *AField)
{
    FField = AField;
    FFieldDataset = qobject_cast<TBrenvoDataset *>(AField->DataSet());
    FConnID = FFieldDataset ? FFieldDataset->ConnID() : NoConnection;
    // Has to follow the assignment of FField, which FieldDatasetEditing reads; with a null field
    // the dialog would always become read-only.
    if (!FieldDatasetEditing()) {
        SetReadOnly();
    }
    // The field name is added to the title already there, as in "Edit memo field [NOTES]". A
    // second call would add a second suffix, so use a new dialog for another field.
    setWindowTitle(windowTitle() + QStringLiteral(" [") + AField->FieldName() + u']');
}

// One-way switch: nothing in these dialogs sets FReadOnly back to false. Disabling OK also closes
// the path to SaveFieldValue. Derived dialogs call this and then lock their own controls.
void TfrmStandardEditFieldDialog::SetReadOnly()
{
    FReadOnly = true;
    btnOk->setEnabled(false);
}

void TfrmStandardEditFieldDialog::ShowError(const std::exception &Error)
{
    DialogManager()->ShowError(this, QString::fromUtf8(Error.what()));
}

void TfrmStandardEditFieldDialog::btnOkClick()
{
    try {
        // The state is tested again at this point because the dataset may have left edit or insert
        // state since SetField ran. In that case nothing is saved and the dialog just closes.
        if (FieldDatasetEditing()) {
            SaveFieldValue();
        }
    } catch (const std::exception &e) {
        ShowError(e);
        // Leaving before accept keeps the dialog and its input on screen for another try.
        return;
    }
    accept();
}

// True when the field's row exists in the database and can be found by ROWID: the dataset has a
// session, is not inserting and carries a ROWID that is not empty. It selects between the two ways
// of loading and saving, so the load and the save of one dialog must both rely on it or on a flag
// set from it.
bool TfrmStandardEditFieldDialog::RefetchApplies() const
{
    TBrenvoDataset *ds = FieldDataset();
    return ds && ds->BrenvoSession() && ds->State() != dsInsert && ds->HasFieldRowID() &&
           !ds->RowId().isEmpty();
}

// Reads the field's row once more, by ROWID, through the same session, so uncommitted changes of
// that session are seen. Null means a refetch does not apply; an empty dataset means the row is
// gone. SelectList must already be quoted, as it goes into the statement unchanged. An error on
// opening is thrown to the caller.
std::unique_ptr<TBrenvoDataset> TfrmStandardEditFieldDialog::OpenRefetch(const QString &SelectList)
{
    if (!RefetchApplies()) {
        return nullptr;
    }
    TBrenvoDataset *source = FieldDataset();
    TBrenvoSession *session = source->BrenvoSession();
    auto refetch = std::make_unique<TBrenvoDataset>(nullptr, source->ConnID());
    refetch->SetSession(session);
    refetch->Options().DefaultValues = false;
    // The parameter names are shared by the statements here: brenvo__rowid finds the row and, in
    // WriteRow, brenvo__value carries the new content. The prefix keeps them apart from ordinary
    // parameter names.
    FSQL = QStringList{QStringLiteral("select ") + SelectList,
                       QStringLiteral("from ") + FieldRowSource(source),
                       QStringLiteral("where rowid = :brenvo__rowid")};
    refetch->SetSQL(FSQL);
    // The BLOB dialog edits and posts this dataset, so it is told which table its changes belong
    // to.
    refetch->SetUpdatingTable(FieldRowSource(source));
    refetch->ParamByName(QStringLiteral("brenvo__rowid")).SetDataType(ftString);
    refetch->ParamByName(QStringLiteral("brenvo__rowid")).SetAsString(source->RowId());
    // The lambda takes a plain pointer while the unique_ptr keeps ownership; if Open throws, the
    // dataset is still freed on the way out.
    TBrenvoDataset *raw = refetch.get();
    session->Call([raw] {
        raw->SetFetchAll(true);
        raw->Open();
    });
    return refetch;
}

// Runs an update that stores one value in the field's row. SQL must use both :brenvo__value and
// :brenvo__rowid, and callers must have checked RefetchApplies, directly or through a flag set
// from it, since the dataset and session are used without a null test.
qint64 TfrmStandardEditFieldDialog::WriteRow(const QStringList &SQL, const QVariant &Value,
                                             int ValueType)
{
    TBrenvoDataset *source = FieldDataset();
    TBrenvoSession *session = source->BrenvoSession();
    TOraSQL statement;
    statement.SetSession(session);
    // With autocommit off the update joins the session's open transaction, so it is kept or undone
    // together with the user's other changes.
    statement.SetAutoCommit(false);
    statement.SetSQL(SQL);
    TOraParam &value = statement.ParamByName(QStringLiteral("brenvo__value"));
    // ValueType is a TFieldType passed as an int. It tells the driver how to bind the value:
    // ftOraClob and ftOraXML for the memo and XML dialogs, ftString for timestamps.
    value.SetDataType(TFieldType(ValueType));
    value.SetValue(Value);
    statement.ParamByName(QStringLiteral("brenvo__rowid")).SetDataType(ftString);
    statement.ParamByName(QStringLiteral("brenvo__rowid")).SetAsString(source->RowId());
    session->Call([&statement] { statement.Execute(); });
    // An update that matches no row is no error to Oracle, so the count has to be tested;
    // otherwise a lost change would look like a successful save.
    if (statement.RowsProcessed() == 0) {
        throw std::runtime_error(FieldDlgRowChanged);
    }
    return statement.RowsProcessed();
}

// ---------------------------------------------------------------------------------------------
// TfrmEditMemoField

TfrmEditMemoField::TfrmEditMemoField(QWidget *AOwner)
    : TfrmStandardEditFieldDialog(AOwner)
{
    setObjectName(QStringLiteral("frmEditMemoField"));
    setWindowTitle(QStringLiteral("Edit memo field"));
    // Bind type for SaveFieldValue; the XML dialog replaces it after this constructor has run.
    FStoredValueType = ftOraClob;
    setSizeGripEnabled(true);
    resize(640, 480);
    // The editor must exist before BuildToolbar, whose connections and final UpdateActions use
    // mmoMain directly and not the widget passed in.
    mmoMain = FieldDlgMakeEditor(pnlMain, QStringLiteral("mmoMain"));
    BuildToolbar(mmoMain);
    FormCreate();
}

// Puts the toolbar above EditorWidget and wires the actions. The handlers work on mmoMain, so a
// caller passing another widget would lay out one editor and command a different one.
void TfrmEditMemoField::BuildToolbar(QWidget *EditorWidget)
{
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    tbrMain = new QToolBar(pnlMain);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    auto make = [this](const char *name, const QString &caption, const QString &hint,
                       const QKeySequence &key = QKeySequence()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            // The shortcut applies while the focus is in the dialog or one of its children. That
            // works because the action is added to the dialog itself below, not just to the
            // toolbar; without that, the keys would need the focus inside the toolbar.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(action);
        tbrMain->addAction(action);
        return action;
    };
    acClear = make("acClear", QStringLiteral("&Clear"), QStringLiteral("Clear the contents of the memo"));
    acLoadFromFile = make("acLoadFromFile", QStringLiteral("&Load ..."),
                          QStringLiteral("Load the memo field from file"));
    acSaveToFile = make("acSaveToFile", QStringLiteral("&Save ..."),
                        QStringLiteral("Export the memo field to a file"));
    acWordWrap = make("acWordWrap", QStringLiteral("&Word wrap"), QStringLiteral("Turn word wrapping on/off"));
    acWordWrap->setCheckable(true);
    tbrMain->addSeparator();
    acCut = make("acCut", QStringLiteral("Cu&t"), QStringLiteral("Cut the current selection to the clipboard"),
                 QKeySequence(QStringLiteral("Ctrl+X")));
    acCopy = make("acCopy", QStringLiteral("&Copy"), QStringLiteral("Copy the current selection to the clipboard"),
                  QKeySequence(QStringLiteral("Ctrl+C")));
    // No shortcut is given here; Ctrl+V is handled by the editor's own key binding.
    acPaste = make("acPaste", QStringLiteral("&Paste"), QStringLiteral("Paste text from clipboard"));
    tbrMain->addSeparator();
    acnFind = make("acnFind", QStringLiteral("Find"), QStringLiteral("Find text"),
                   QKeySequence(QStringLiteral("Ctrl+F")));
    acnFindNext = make("acnFindNext", QStringLiteral("Find next"), QStringLiteral("Find next"),
                       QKeySequence(QStringLiteral("F3")));
    layout->addWidget(tbrMain);
    layout->addWidget(EditorWidget);

    connect(acClear, &QAction::triggered, this, [this] { SetText(QString()); });
    connect(acLoadFromFile, &QAction::triggered, this, [this] {
        const QString name = QFileDialog::getOpenFileName(
            this, QStringLiteral("Load from file"), QString(),
            QStringLiteral("Text files (*.txt);;All files (*.*)"));
        if (name.isEmpty()) {
            return;
        }
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            DialogManager()->ShowError(this, QStringLiteral("Cannot open the file %1: %2")
                                                 .arg(name, file.errorString()));
            return;
        }
        // The whole file replaces the text in the editor only; the database sees it when the user
        // presses OK.
        SetText(FieldDlgText(file.readAll()));
    });
    connect(acSaveToFile, &QAction::triggered, this, [this] {
        const QString name = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save to file"), QString(),
            QStringLiteral("Text files (*.txt);;All files (*.*)"));
        if (name.isEmpty()) {
            return;
        }
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves an existing file of that name as it was.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(Text().toUtf8()) < 0 || !file.commit()) {
            DialogManager()->ShowError(this, QStringLiteral("Cannot write the file %1: %2")
                                                 .arg(name, file.errorString()));
        }
    });
    connect(acWordWrap, &QAction::toggled, this, [this](bool On) {
        mmoMain->setWrapMode(On ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    connect(acCut, &QAction::triggered, this, [this] { mmoMain->cut(); });
    connect(acCopy, &QAction::triggered, this, [this] { mmoMain->copy(); });
    connect(acPaste, &QAction::triggered, this, [this] {
        // A read-only editor ignores the paste.
        if (!mmoMain->isReadOnly()) {
            mmoMain->paste();
        }
    });
    connect(acnFind, &QAction::triggered, this,
            [this] { GetSearchManager()->GetSearchDialog(mmoMain)->show(); });
    connect(acnFindNext, &QAction::triggered, this, [this] { GetSearchManager()->Next(mmoMain); });
    // The enabled state of the actions depends on the selection, the clipboard and FReadOnly.
    // Signals cover the first two; SetReadOnly calls UpdateActions for the third.
    connect(mmoMain, &QsciScintilla::selectionChanged, this, [this] { UpdateActions(); });
    // The clipboard outlives the dialog. Passing this as context makes Qt drop the connection when
    // the dialog is destroyed.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

QString TfrmEditMemoField::Text() const
{
    return mmoMain->text();
}

// Works on a read-only editor too, because QScintilla lifts the lock while setText runs. SetField
// depends on this to show a value after the base class has locked the dialog, and it is why Clear
// and Load are blocked by disabling their actions.
void TfrmEditMemoField::SetText(const QString &Value)
{
    mmoMain->setText(Value);
}

// Reads every condition afresh, so it can be called at any time once the actions exist. Copy stays
// available in a read-only dialog, while Load, Clear and Cut do not.
void TfrmEditMemoField::UpdateActions()
{
    const bool selection = mmoMain->hasSelectedText();
    const bool clipboardText = !QApplication::clipboard()->text().isEmpty();
    acLoadFromFile->setEnabled(!FReadOnly);
    acClear->setEnabled(!FReadOnly);
    acCut->setEnabled(selection && !FReadOnly);
    acCopy->setEnabled(selection);
    // FPasteWhenReadOnly affects just the look of the action; the handler still tests the editor
    // and pastes nothing into a read-only one.
    acPaste->setEnabled(clipboardText && (!FReadOnly || FPasteWhenReadOnly));
}

void TfrmEditMemoField::showEvent(QShowEvent *Event)
{
    // The font is taken from the settings again on each show, so a change made after construction
    // is picked up.
    if (ConfigManager && ConfigManager->StandardEditor()) {
        QFont font(ConfigManager->StandardEditor()->EditFontName,
                   ConfigManager->StandardEditor()->EditFontSize);
        mmoMain->setFont(font);
        // With a lexer set, the text is drawn in the lexer's fonts and not in the editor's, so the
        // XML dialog needs the font set in both places.
        if (mmoMain->lexer()) {
            mmoMain->lexer()->setFont(font);
        }
    }
    TfrmStandardEditFieldDialog::showEvent(Event);
}

void TfrmEditMemoField::SetField(TOraField *AField)
{
    TfrmStandardEditFieldDialog::SetField(AField);
    // Cleared first so that the two paths below that show the grid's value leave it false.
    // SaveFieldValue takes this flag, not RefetchApplies, as its sign that the stored value may be
    // overwritten.
    FStoredValueShown = false;
    if (RefetchApplies()) {
        std::unique_ptr<TBrenvoDataset> refetch =
            OpenRefetch(QStringLiteral("rowid, ") + QuoteOracleName(AField->FieldName()));
        if (refetch && !refetch->IsEmpty()) {
            // The select list starts with rowid, so the column is field 1, not field 0.
            SetText(refetch->Fields(1).AsString());
            FStoredValueShown = true;
        } else {
            // The row is gone: what the grid holds may be a stand-in for the value, so it is
            // shown and never written.
            SetText(AField->AsString());
            SetReadOnly();
        }
    } else {
        SetText(AField->AsString());
    }
    // Taken back from the editor and not from the field, so the comparison in SaveFieldValue sets
    // editor text against editor text and any change the editor makes on loading does not count as
    // an edit.
    FInitialText = Text();
}

void TfrmEditMemoField::SetReadOnly()
{
    TfrmStandardEditFieldDialog::SetReadOnly();
    mmoMain->setReadOnly(true);
    UpdateActions();
}

// Two ways to store: by ROWID when SetField loaded the stored value, otherwise through the grid's
// field, as for a new row that has no ROWID yet.
void TfrmEditMemoField::SaveFieldValue()
{
    const QString text = Text();
    if (FStoredValueShown) {
        // The stored value goes straight to its row, and to no other column; the grid's field
        // keeps what it holds so the grid's own post does not write it again.
        WriteRow({QStringLiteral("update ") + FieldRowSource(FieldDataset()),
                  QStringLiteral("set ") + QuoteOracleName(FField->FieldName()) +
                      QStringLiteral(" = :brenvo__value"),
                  QStringLiteral("where rowid = :brenvo__rowid")},
                 text.isEmpty() ? QVariant() : QVariant(text), FStoredValueType);
        return;
    }
    // Text the user left alone is not assigned. A NULL field shows as empty text, and without this
    // test pressing OK would assign an empty string to it.
    if (text != FInitialText) {
        FField->SetAsString(text);
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmEditXMLField

TfrmEditXMLField::TfrmEditXMLField(QWidget *AOwner)
    : TfrmEditMemoField(AOwner)
{
    setObjectName(QStringLiteral("frmEditXMLField"));
    setWindowTitle(QStringLiteral("Edit XML field"));
    // The editor of the base, with the XML highlighter.
    seXML = mmoMain;
    seXML->setObjectName(QStringLiteral("seXML"));
    auto *lexer = new QsciLexerXML(seXML);
    lexer->setObjectName(QStringLiteral("hlXML"));
    // Copies the font chosen for the plain editor, since the lexer's own fonts take over as soon
    // as it is set.
    lexer->setFont(seXML->font());
    seXML->setLexer(lexer);
    // Paste needs only text on the clipboard here; a read-only editor ignores it.
    FPasteWhenReadOnly = true;
    // The update inherited from the memo dialog then binds its value as XML and not as CLOB.
    FStoredValueType = ftOraXML;
    // The base constructor ran UpdateActions before FPasteWhenReadOnly was set, so the paste
    // action has to be evaluated again.
    UpdateActions();
}

// ---------------------------------------------------------------------------------------------
// TfrmEditDateTimeField

TfrmEditDateTimeField::TfrmEditDateTimeField(QWidget *AOwner)
    : TfrmStandardEditFieldDialog(AOwner)
{
    setObjectName(QStringLiteral("frmEditDateTimeField"));
    setWindowTitle(QStringLiteral("Edit date/time field"));
    auto *layout = new QVBoxLayout(pnlMain);
    auto *toolbar = new QToolBar(pnlMain);
    toolbar->setObjectName(QStringLiteral("tbrMain"));
    acnNow = new QAction(QStringLiteral("&Now"), this);
    acnNow->setObjectName(QStringLiteral("acnNow"));
    acnNow->setToolTip(QStringLiteral("Set current time in date field time part"));
    acnClear = new QAction(QStringLiteral("&Clear"), this);
    acnClear->setObjectName(QStringLiteral("acnClear"));
    acnToOracle = new QAction(QStringLiteral("To Oracle"), this);
    acnToOracle->setObjectName(QStringLiteral("acnToOracle"));
    acnToOracle->setToolTip(QStringLiteral("Copy as Oracle expression to clipboard"));
    toolbar->addAction(acnNow);
    toolbar->addAction(acnClear);
    toolbar->addAction(acnToOracle);
    layout->addWidget(toolbar);
    auto *dateBox = new QGroupBox(QStringLiteral("Date part"), pnlMain);
    auto *dateLayout = new QVBoxLayout(dateBox);
    mcrDatePart = new QCalendarWidget(dateBox);
    mcrDatePart->setObjectName(QStringLiteral("mcrDatePart"));
    dateLayout->addWidget(mcrDatePart);
    layout->addWidget(dateBox);
    auto *timeBox = new QGroupBox(QStringLiteral("Time part"), pnlMain);
    auto *timeLayout = new QVBoxLayout(timeBox);
    dtrTimePart = new QTimeEdit(timeBox);
    dtrTimePart->setObjectName(QStringLiteral("dtrTimePart"));
    dtrTimePart->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    timeLayout->addWidget(dtrTimePart);
    layout->addWidget(timeBox);

    // Changes the time part alone; the date chosen in the calendar stays.
    connect(acnNow, &QAction::triggered, this,
            [this] { dtrTimePart->setTime(QTime::currentTime()); });
    connect(acnClear, &QAction::triggered, this, [this] {
        try {
            // Sets the field to NULL at once, since calendar and time edit have no state for "no
            // value". The dialog then closes with accept and not through btnOkClick, which would
            // call SaveFieldValue and write the displayed date over the NULL.
            FField->Clear();
        } catch (const std::exception &e) {
            ShowError(e);
            return;
        }
        accept();
    });
    connect(acnToOracle, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(OracleExpression()); });
    FormCreate();
}

// Builds an expression that does not depend on the session's date format. Each part is padded with
// zeros to the width in the mask: 5 March 2024, 7:08:09 gives TO_DATE('2024/03/05 07:08:09',
// 'YYYY/MM/DD HH24:MI:SS').
QString TfrmEditDateTimeField::OracleExpression() const
{
    const QDate d = mcrDatePart->selectedDate();
    const QTime t = dtrTimePart->time();
    return QStringLiteral("TO_DATE('%1/%2/%3 %4:%5:%6', 'YYYY/MM/DD HH24:MI:SS')")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

void TfrmEditDateTimeField::SetField(TOraField *AField)
{
    TfrmStandardEditFieldDialog::SetField(AField);
    // A NULL value reads as date-time 0.
    QDateTime value = AField->IsNull() ? QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
                                       : AField->AsDateTime();
    mcrDatePart->setSelectedDate(value.date());
    dtrTimePart->setTime(value.time());
}

// "To Oracle" stays enabled because it copies the displayed value to the clipboard and changes
// nothing.
void TfrmEditDateTimeField::SetReadOnly()
{
    TfrmStandardEditFieldDialog::SetReadOnly();
    mcrDatePart->setEnabled(false);
    dtrTimePart->setEnabled(false);
    acnClear->setEnabled(false);
    acnNow->setEnabled(false);
}

void TfrmEditDateTimeField::SaveFieldValue()
{
    // UTC serves as a neutral zone here: a DATE has no zone, and in local time an hour skipped by
    // a daylight saving change could not be represented.
    FField->SetAsDateTime(QDateTime(mcrDatePart->selectedDate(), dtrTimePart->time(), Qt::UTC));
}

// ---------------------------------------------------------------------------------------------
// TfrmEditTimeStampField

TfrmEditTimeStampField::TfrmEditTimeStampField(QWidget *AOwner)
    : TfrmStandardEditFieldDialog(AOwner)
{
    setObjectName(QStringLiteral("frmEditTimeStampField"));
    setWindowTitle(QStringLiteral("Edit TIMESTAMP"));
    auto *layout = new QVBoxLayout(pnlMain);
    auto *dateBox = new QGroupBox(QStringLiteral("Date part"), pnlMain);
    auto *dateLayout = new QVBoxLayout(dateBox);
    mcrDatePart = new QCalendarWidget(dateBox);
    mcrDatePart->setObjectName(QStringLiteral("mcrDatePart"));
    mcrDatePart->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    dateLayout->addWidget(mcrDatePart);
    layout->addWidget(dateBox);
    // Makes a whole-number box with both limits included, starting at 0. A later setValue outside
    // the limits is moved to the nearest one by QSpinBox.
    auto spin = [](QWidget *parent, const char *name, int low, int high) {
        auto *box = new QSpinBox(parent);
        box->setObjectName(QLatin1String(name));
        box->setRange(low, high);
        box->setValue(0);
        return box;
    };
    auto *timeBox = new QGroupBox(QStringLiteral("Time part"), pnlMain);
    auto *timeLayout = new QFormLayout(timeBox);
    // Minutes and seconds end at 59: a 60 cannot be stored.
    edtHour = spin(timeBox, "edtHour", 0, 23);
    edtMinute = spin(timeBox, "edtMinute", 0, 59);
    edtSecond = spin(timeBox, "edtSecond", 0, 59);
    // Free text, so anything can be typed; TimestampText checks it when the value is saved.
    edtNanoSeconds = new QLineEdit(QStringLiteral("0"), timeBox);
    edtNanoSeconds->setObjectName(QStringLiteral("edtNanoSeconds"));
    timeLayout->addRow(QStringLiteral("Hour"), edtHour);
    timeLayout->addRow(QStringLiteral("Minute"), edtMinute);
    timeLayout->addRow(QStringLiteral("Seconds"), edtSecond);
    timeLayout->addRow(QStringLiteral("Nano seconds"), edtNanoSeconds);
    layout->addWidget(timeBox);
    auto *zoneBox = new QGroupBox(QStringLiteral("Time zone"), pnlMain);
    zoneBox->setObjectName(QStringLiteral("pnlTimeZone"));
    auto *zoneLayout = new QFormLayout(zoneBox);
    // Both zone boxes carry the sign: an offset of -05:30 is shown as -5 and -30. TimestampText
    // adds them up, so they have to be read as a pair.
    edtTZHour = spin(zoneBox, "edtTZHour", -24, 24);
    edtTZMinute = spin(zoneBox, "edtTZMinute", -59, 59);
    zoneLayout->addRow(QStringLiteral("Hour"), edtTZHour);
    zoneLayout->addRow(QStringLiteral("Minute"), edtTZMinute);
    layout->addWidget(zoneBox);
    FormCreate();
}

// Splits the text into the controls. For "2024-03-05 07:08:09.25 -05:30" the date goes to the
// calendar, 7, 8 and 9 to the time boxes, 250000000 to the nanoseconds and -5 and -30 to the zone.
// Fraction and zone are optional.
void TfrmEditTimeStampField::ShowTimestamp(const QString &Text)
{
    // "YYYY-MM-DD HH24:MI:SS[.FFFFFFFFF][ +HH:MI]"
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?: ([+-])(\d{2}):(\d{2}))?)"));
    const QRegularExpressionMatch m = form.match(Text);
    // The empty text SetField passes for a NULL value ends here, and the controls keep the values
    // they had.
    if (!m.hasMatch()) {
        return;
    }
    mcrDatePart->setSelectedDate(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
    edtHour->setValue(m.captured(4).toInt());
    edtMinute->setValue(m.captured(5).toInt());
    edtSecond->setValue(m.captured(6).toInt());
    // The digits are a decimal fraction, so they are filled up on the right to nine places: "25"
    // becomes 250000000 and "000001" becomes 1000. A missing fraction becomes nine zeros and shows
    // as 0.
    edtNanoSeconds->setText(QString::number(m.captured(7).leftJustified(9, u'0').toLongLong()));
    if (!m.captured(8).isEmpty()) {
        // The sign is applied to hours and minutes alike. For -00:30 the hour is 0 and cannot show
        // a sign, so the -30 in the minutes keeps the offset negative.
        const int sign = m.captured(8) == u"-" ? -1 : 1;
        edtTZHour->setValue(sign * m.captured(9).toInt());
        edtTZMinute->setValue(sign * m.captured(10).toInt());
    }
}

void TfrmEditTimeStampField::SetField(TOraField *AField)
{
    TfrmStandardEditFieldDialog::SetField(AField);
    TBrenvoDataset *ds = FieldDataset();
    // Decides whether TimestampText adds the offset and which conversion SaveFieldValue uses; for
    // other timestamp types the zone boxes have no effect on the saved value.
    FHasTimeZone = AField->OraType() == odtTimestampTZ;
    QString stored;
    if (RefetchApplies()) {
        std::unique_ptr<TBrenvoDataset> refetch =
            OpenRefetch(QuoteOracleName(AField->FieldName()));
        // AsTimeStamp is called only on a field that is there, is a timestamp and is not NULL;
        // otherwise stored remains empty and ShowTimestamp sets nothing.
        if (refetch && !refetch->IsEmpty() && ds->IsTimestamp(&refetch->Fields(0)) &&
            !refetch->Fields(0).IsNull()) {
            stored = refetch->Fields(0).AsTimeStamp();
        }
    } else if (!AField->IsNull()) {
        stored = AField->AsTimeStamp();
    }
    ShowTimestamp(stored);
}

void TfrmEditTimeStampField::SetReadOnly()
{
    TfrmStandardEditFieldDialog::SetReadOnly();
    for (QWidget *w : std::initializer_list<QWidget *>{mcrDatePart, edtHour, edtMinute, edtSecond,
                                                       edtNanoSeconds, edtTZHour, edtTZMinute}) {
        w->setEnabled(false);
    }
}

// The reverse of ShowTimestamp. The result must fit the format masks in SaveFieldValue, so change
// the three together. Throws when the nanoseconds are not a whole number from 0 to 999999999, and
// btnOkClick shows the message.
QString TfrmEditTimeStampField::TimestampText() const
{
    bool ok = false;
    const qint64 nanos = edtNanoSeconds->text().trimmed().toLongLong(&ok);
    if (!ok || nanos < 0 || nanos > 999999999) {
        throw std::runtime_error(QStringLiteral("'%1' is not a valid number of nano seconds")
                                     .arg(edtNanoSeconds->text())
                                     .toStdString());
    }
    const QDate d = mcrDatePart->selectedDate();
    // The nanoseconds are padded on the left to nine digits: 1000 becomes .000001000. Without the
    // padding, .1000 would be read as a tenth of a second.
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                       .arg(d.year(), 4, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                       .arg(d.day(), 2, 10, QLatin1Char('0'))
                       .arg(edtHour->value(), 2, 10, QLatin1Char('0'))
                       .arg(edtMinute->value(), 2, 10, QLatin1Char('0'))
                       .arg(edtSecond->value(), 2, 10, QLatin1Char('0'))
                       .arg(nanos, 9, 10, QLatin1Char('0'));
    if (FHasTimeZone) {
        // Hours and minutes are joined into one signed count before the sign is written once. -5
        // and -30 give -330, written as -05:30; mixed signs work too, as 5 and -30 give 270, which
        // is +04:30.
        const int minutes = edtTZHour->value() * 60 + edtTZMinute->value();
        const int offset = std::abs(minutes);
        text += QStringLiteral(" %1%2:%3")
                    .arg(QChar(minutes < 0 ? u'-' : u'+'))
                    .arg(offset / 60, 2, 10, QLatin1Char('0'))
                    .arg(offset % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

void TfrmEditTimeStampField::SaveFieldValue()
{
    // Built before anything is written, so an invalid nanoseconds entry stops the save with the
    // row untouched.
    const QString text = TimestampText();
    if (RefetchApplies()) {
        // Written by ROWID with an explicit conversion, so the whole fraction and the zone
        // reach the column; the grid's field is left alone (its post binds a plain date).
        const QString conversion =
            FHasTimeZone ? QStringLiteral("to_timestamp_tz(:brenvo__value, 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')")
                         : QStringLiteral("to_timestamp(:brenvo__value, 'YYYY-MM-DD HH24:MI:SS.FF9')");
        WriteRow({QStringLiteral("update ") + FieldRowSource(FieldDataset()),
                  QStringLiteral("set ") + QuoteOracleName(FField->FieldName()) + QStringLiteral(" = ") +
                      conversion,
                  QStringLiteral("where rowid = :brenvo__rowid")},
                 text, ftString);
        return;
    }
    FField->SetAsString(text);
}

// ---------------------------------------------------------------------------------------------
// TfrmEditBlobField

TfrmEditBlobField::TfrmEditBlobField(QWidget *AOwner)
    : TfrmStandardEditFieldDialog(AOwner)
{
    setObjectName(QStringLiteral("frmEditBlobField"));
    setWindowTitle(QStringLiteral("Edit blob field"));
    auto *layout = new QGridLayout(pnlMain);
    // Each call fills one grid row: the button in column 0, its explanation in column 1. The rows
    // below the four buttons are numbered by hand, so a fifth button means moving them.
    auto button = [this, layout](const char *name, const QString &caption, const QString &text,
                                 int row) {
        auto *b = new QPushButton(caption, pnlMain);
        b->setObjectName(QLatin1String(name));
        layout->addWidget(b, row, 0);
        auto *label = new QLabel(text, pnlMain);
        label->setWordWrap(true);
        layout->addWidget(label, row, 1);
        return b;
    };
    btnLoad = button("btnLoad", QStringLiteral("&Load"),
                     QStringLiteral("Load the contents of the Blob field from a file on disk."), 0);
    btnSave = button("btnSave", QStringLiteral("&Save"),
                     QStringLiteral("Save the contents of the Blob field to a file on disk."), 1);
    btnClear = button("btnClear", QStringLiteral("&Clear"),
                      QStringLiteral("Clear the contents of the Blob field."), 2);
    edtEdit = button("edtEdit", QStringLiteral("Edit"),
                     QStringLiteral("Edit the contents of the Blob field in the Hex editor."), 3);
    chkOpenFile = new QCheckBox(QStringLiteral("Open file when saved"), pnlMain);
    chkOpenFile->setObjectName(QStringLiteral("chkOpenFile"));
    layout->addWidget(chkOpenFile, 4, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Size of contents:"), pnlMain), 5, 0);
    lblBlobSize = new QLabel(pnlMain);
    lblBlobSize->setObjectName(QStringLiteral("lblBlobSize"));
    layout->addWidget(lblBlobSize, 5, 1);

    connect(btnLoad, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load blob from file"),
                                                          QString(), QStringLiteral("All files (*.*)"));
        if (!name.isEmpty()) {
            LoadFromFile(name);
        }
    });
    connect(btnSave, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save blob to file"),
                                                          QString(), QStringLiteral("All files (*.*)"));
        if (!name.isEmpty()) {
            SaveToFile(name);
        }
    });
    connect(btnClear, &QPushButton::clicked, this, [this] { ClearValue(); });
    connect(edtEdit, &QPushButton::clicked, this, [this] { EditInHex(); });
    FormCreate();
}

// Defined here because destroying FDataDS needs the complete TBrenvoDataset type.
TfrmEditBlobField::~TfrmEditBlobField() = default;

// The field that Load, Save, Clear and the hex editor work on: the refetched copy when SetField
// could read the row, otherwise the grid's field. Ask again each time and do not store the result,
// since it depends on the state of FDataDS.
TOraField *TfrmEditBlobField::CurrentField() const
{
    if (FDataDS && FDataDS->Active() && !FDataDS->IsEmpty() && FField) {
        if (TOraField *own = FDataDS->FindField(FField->FieldName())) {
            return own;
        }
    }
    return FField;
}

void TfrmEditBlobField::SetField(TOraField *AField)
{
    TfrmStandardEditFieldDialog::SetField(AField);
    if (RefetchApplies()) {
        FDataDS = OpenRefetch(QuoteOracleName(AField->FieldName()) + QStringLiteral(", rowid"));
        // The base SetField has already set FReadOnly from the grid's state, so the private
        // dataset enters edit state only when the grid itself is being edited. SaveFieldValue
        // later posts just a dataset in that state.
        if (FDataDS && !FDataDS->IsEmpty() && FDataDS->CanModify() && !FReadOnly) {
            FDataDS->Edit();
        }
    }
    UpdateState();
}

// Save and Edit stay enabled: exporting changes nothing, and EditInHex passes the read-only state
// on.
void TfrmEditBlobField::SetReadOnly()
{
    TfrmStandardEditFieldDialog::SetReadOnly();
    btnLoad->setEnabled(false);
    btnClear->setEnabled(false);
}

// Must run after each change to the field, as nothing else refreshes the label and the Save
// button. Only NULL shows as <empty>; a value that is not NULL shows its byte count, which means
// fetching its bytes.
void TfrmEditBlobField::UpdateState()
{
    TOraField *field = CurrentField();
    const bool isNull = !field || field->IsNull();
    btnSave->setEnabled(!isNull);
    lblBlobSize->setText(isNull ? QStringLiteral("<empty>")
                                : FieldDlgSizeText(field->AsBytes().size()) + QStringLiteral(" bytes"));
}

void TfrmEditBlobField::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        DialogManager()->ShowError(this, QStringLiteral("Cannot open the file %1: %2")
                                             .arg(FileName, file.errorString()));
        return;
    }
    try {
        // The whole file is read into memory and put into the current field. With a refetched row
        // that is the dialog's private copy, so Cancel drops it and OK posts it.
        CurrentField()->SetAsBytes(file.readAll());
    } catch (const std::exception &e) {
        ShowError(e);
    }
    // Runs after a failed assignment as well, so that size and buttons match what the field really
    // holds.
    UpdateState();
}

void TfrmEditBlobField::SaveToFile(const QString &FileName)
{
    QSaveFile file(FileName);
    // Evaluated left to right, so commit, which replaces the target file, is reached only after
    // opening and writing have succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(CurrentField()->AsBytes()) < 0 ||
        !file.commit()) {
        DialogManager()->ShowError(this, QStringLiteral("Cannot write the file %1: %2")
                                             .arg(FileName, file.errorString()));
        return;
    }
    // Reached only after the commit, so the program that opens the file finds it complete.
    if (chkOpenFile->isChecked()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
    }
}

void TfrmEditBlobField::ClearValue()
{
    try {
        // Sets the field to NULL and does not store an empty value, so UpdateState afterwards
        // disables Save.
        CurrentField()->Clear();
    } catch (const std::exception &e) {
        ShowError(e);
    }
    UpdateState();
}

// The hex dialog works on the same field object, so its OK puts the bytes into this dialog's
// current field. For a refetched row the database is written later, when this dialog's own OK
// posts the copy.
void TfrmEditBlobField::EditInHex()
{
    TfrmEditHexBlobField hex(this);
    hex.SetField(CurrentField());
    // The hex dialog judges by the state of the dataset its field belongs to; passing the flag on
    // also covers a dialog that was made read-only for another reason.
    if (FReadOnly) {
        hex.SetReadOnly();
    }
    TDialogManager::ExecModal(&hex);
    UpdateState();
}

void TfrmEditBlobField::SaveFieldValue()
{
    // With the grid's own field as current field there is nothing left to do: Load, Clear and the
    // hex editor have already changed it, and the grid's post will store it.
    if (CurrentField() != FField && FDataDS && FDataDS->State() == dsEdit) {
        // Only the BLOB column of that row is written; the grid's field keeps what it holds,
        // so a stand-in value there is never written by the grid's own post.
        TBrenvoDataset *own = FDataDS.get();
        FieldDataset()->BrenvoSession()->Call([own] { own->Post(); });
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmEditHexBlobField

TfrmEditHexBlobField::TfrmEditHexBlobField(QWidget *AOwner)
    : TfrmStandardEditFieldDialog(AOwner)
{
    setObjectName(QStringLiteral("frmEditHexBlobField"));
    setWindowTitle(QStringLiteral("Edit BLOB hex data"));
    setSizeGripEnabled(true);
    resize(640, 400);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    FHexEdit = new THexView(pnlMain);
    FHexEdit->setObjectName(QStringLiteral("FHexEdit"));
    layout->addWidget(FHexEdit);
    FormCreate();
}

void TfrmEditHexBlobField::SetField(TOraField *AField)
{
    TfrmStandardEditFieldDialog::SetField(AField);
    // A NULL value opens as an empty view.
    FHexEdit->SetData(AField->IsNull() ? QByteArray() : AField->AsBytes());
}

void TfrmEditHexBlobField::SetReadOnly()
{
    TfrmStandardEditFieldDialog::SetReadOnly();
    FHexEdit->SetReadOnlyView(true);
}

void TfrmEditHexBlobField::SaveFieldValue()
{
    // Replaces the field's whole value with the bytes in the view; posting it is left to the owner
    // of the field's dataset.
    FField->SetAsBytes(FHexEdit->Data());
}

// ---------------------------------------------------------------------------------------------
// TfrmEditRowIDField

TfrmEditRowIDField::TfrmEditRowIDField(QWidget *AOwner)
    : TfrmStandardEditFieldDialog(AOwner)
{
    setObjectName(QStringLiteral("frmEditRowIDField"));
    setWindowTitle(QStringLiteral("Explore ROWID"));
    auto *layout = new QFormLayout(pnlMain);
    // Adds a captioned label whose text can be selected with the mouse, so the values can be
    // copied although nothing here is editable.
    auto row = [this, layout](const char *name, const QString &caption) {
        auto *value = new QLabel(pnlMain);
        value->setObjectName(QLatin1String(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addRow(caption, value);
        return value;
    };
    lblType = row("lblType", QStringLiteral("Type"));
    lblObjectNumber = row("lblObjectNumber", QStringLiteral("Object number"));
    lblRelativeFile = row("lblRelativeFile", QStringLiteral("Relative file no."));
    lblBlockNumber = row("lblBlockNumber", QStringLiteral("Block number"));
    lblRowNumber = row("lblRowNumber", QStringLiteral("Row number"));
    lblRowID = row("lblRowID", QStringLiteral("ROWID"));
    lblFileName = row("lblFileName", QStringLiteral("File name"));
    lblTablespace = row("lblTablespace", QStringLiteral("Tablespace"));
    FormCreate();
}

// Has the database split the ROWID into its parts and then looks up the data file. It does all its
// work while the field is being set, so the dialog is complete when shown.
void TfrmEditRowIDField::SetField(TOraField *AField)
{
    TfrmStandardEditFieldDialog::SetField(AField);
    // Called whatever the dataset's state, because this dialog only displays; OK stays disabled
    // even while the grid is being edited.
    SetReadOnly();
    TOracleManager *manager = TOracleManager::Instance();
    TBrenvoSession *session = FieldDataset() ? FieldDataset()->BrenvoSession() : nullptr;
    // Without a session there is nobody to ask, so the value labels stay blank.
    if (!manager || !session) {
        return;
    }
    const QString rowId = AField->AsString();
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, TSQLCommandRowIdInfo::Class(), sql);
    std::unique_ptr<TBrenvoQuery> query(manager->PrepareQuery(FConnID, nullptr, sql.Lines()));
    query->ParamByName(QStringLiteral("rowid")).SetDataType(ftString);
    query->ParamByName(QStringLiteral("rowid")).SetAsString(rowId);
    // The order matters: the results are read below by position, 0 for the type up to 4 for the
    // row number. The names must match the parameters in the built statement.
    const QStringList outputs{QStringLiteral("rowid_type"), QStringLiteral("object_number"),
                              QStringLiteral("relative_fno"), QStringLiteral("block_number"),
                              QStringLiteral("row_number")};
    for (const QString &name : outputs) {
        TOraParam &p = query->ParamByName(name);
        p.SetDataType(ftInteger);
        // Declared as both input and output and preset to 0, so each parameter has a type and a
        // value before the call and receives the result after it.
        p.SetDirection(pdInputOutput);
        p.SetAsInteger(0);
    }
    TBrenvoQuery *raw = query.get();
    session->Call([raw] { raw->Execute(); });
    const int type = query->ParamByName(outputs.at(0)).AsInteger();
    lblRowID->setText(rowId);
    // 0 and 1 are the type codes of Oracle's DBMS_ROWID package; another number is shown as it is,
    // for example "unknown (2)".
    lblType->setText(type == 0   ? QStringLiteral("restricted")
                     : type == 1 ? QStringLiteral("extended")
                                 : QStringLiteral("unknown (%1)").arg(type));
    lblObjectNumber->setText(QString::number(query->ParamByName(outputs.at(1)).AsInteger()));
    const int file = query->ParamByName(outputs.at(2)).AsInteger();
    lblRelativeFile->setText(QString::number(file));
    lblBlockNumber->setText(QString::number(query->ParamByName(outputs.at(3)).AsInteger()));
    lblRowNumber->setText(QString::number(query->ParamByName(outputs.at(4)).AsInteger()));
    // Set first, so the labels still say "unknown" when the privilege is missing or the lookup
    // returns no row.
    lblFileName->setText(QStringLiteral("unknown"));
    lblTablespace->setText(QStringLiteral("unknown"));
    // The privilege is asked for before the query, so a user without it gets a tooltip giving the
    // reason and not a database error.
    if (manager->HasPrivilege(FConnID, {opeSelectAnyDictionary})) {
        TSQLLines info;
        OracleQueryFactory().BuildQuery(FConnID, QString(), QString::number(file),
                                        TDDQueryDataFileInfo::Class(), info);
        std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(FConnID, this, info));
        if (ds && !ds->IsEmpty()) {
            lblFileName->setText(ds->FieldByName(QStringLiteral("FILE_NAME")).AsString());
            lblTablespace->setText(ds->FieldByName(QStringLiteral("TABLESPACE_NAME")).AsString());
        }
    } else {
        const QString hint = QStringLiteral("SELECT ANY DICTIONARY privilege is required to read this data");
        lblFileName->setToolTip(hint);
        lblTablespace->setToolTip(hint);
    }
}
