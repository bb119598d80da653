/*
 * Lets the user set up an export of query results or a table and, for the result grids, runs that
 * export. The dialog edits a TExportParameters owned by the caller: its constructor builds the
 * pages and then fills them from the parameters, and accept() checks the input and writes the
 * widgets back. Two selections drive the rest of the form: the format decides the file extension
 * and which pages show, and the target decides which file controls are enabled. The grid part
 * fills the parameters from a dataset, shows the dialog, exports behind a progress window and may
 * then open the file. It is reached through a factory that is registered while the program starts.
 */
#include "results/ExportDialog.h"

#include "core/ColorSelect.h"
#include "core/DialogManager.h"
#include "core/ProgressWindows.h"
#include "core/SystemUtils.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "results/GridSeams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the replacement for the save dialog inside a function, so it is constructed on first use
// and does not depend on the order in which globals are initialised.
std::function<QString(const QString &, const QString &)> &FileDialogHook()
{
    static std::function<QString(const QString &, const QString &)> hook;
    return hook;
}

// The order is part of the contract: ShowParameters() uses a TCharCase value as an index into this
// list and CaseOf() casts the index back. A new entry has to take the same position in both, and
// the upper limit of 3 used in ShowParameters() has to move with it.
const QStringList &CaseNames()
{
    static const QStringList names{QStringLiteral("-none-"), QStringLiteral("initcaps"), QStringLiteral("lowercase"),
                                   QStringLiteral("uppercase")};
    return names;
}

// First entry of both sequence combos, so index 0 stands for no choice; accept() relies on that
// when it tests for an index above 0.
const QString NoneEntry = QStringLiteral("- none -");

// The three SQL formats share the default branch, which also catches the index -1 of a combo
// without a selection.
QString FormatExtension(int Format)
{
    switch (Format) {
    case efTXT:
        return QStringLiteral(".txt");
    case efCSV:
        return QStringLiteral(".csv");
    case efHTML:
        return QStringLiteral(".html");
    default:
        return QStringLiteral(".sql");
    }
}

// Swaps the last extension for Ext, or appends Ext when there is none. For "c:\temp\output.sql"
// and ".csv" the suffix is "sql", so 3 + 1 characters are cut, dot included, and the result is
// "c:\temp\output.csv". Of several extensions just the last goes: "a.b.sql" becomes "a.b.csv".
QString WithExtension(const QString &FileName, const QString &Ext)
{
    // A blank name stays blank. Otherwise it would turn into a bare ".sql" and get past the test
    // for an empty filename in accept().
    if (FileName.trimmed().isEmpty()) {
        return FileName;
    }
    const QFileInfo fi(FileName);
    const QString suffix = fi.suffix();
    QString base = FileName;
    if (!suffix.isEmpty()) {
        base.chop(suffix.size() + 1);
    }
    return base + Ext;
}

QCheckBox *Check(QWidget *Parent, const char *Name, const QString &Caption)
{
    auto *c = new QCheckBox(Caption, Parent);
    c->setObjectName(QLatin1String(Name));
    return c;
}

QComboBox *Combo(QWidget *Parent, const char *Name, const QStringList &Items, bool Editable = false)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems(Items);
    c->setEditable(Editable);
    return c;
}

// The range starts at 0 and Qt clamps what setValue() is given. A stored value above Max is
// therefore shown as Max, and accept() writes that clamped number back.
QSpinBox *Spin(QWidget *Parent, const char *Name, int Max)
{
    auto *s = new QSpinBox(Parent);
    s->setObjectName(QLatin1String(Name));
    s->setRange(0, Max);
    return s;
}

TfraColorSelect *ColorFrame(QWidget *Parent, const char *Name)
{
    auto *f = new TfraColorSelect(Parent);
    f->setObjectName(QLatin1String(Name));
    return f;
}

// Shows a pattern in an editable combo even if the list lacks it. The lookup is case sensitive,
// which keeps "hh:mm" and "HH:mm" apart. The text has to be set last: an index of -1 clears the
// edit field, so the reverse order would lose a pattern of the user's own.
void SelectPattern(QComboBox *Box, const QString &Pattern)
{
    const int i = Box->findText(Pattern);
    Box->setCurrentIndex(i);
    Box->setEditText(Pattern);
}

// Turns the position in CaseNames() into the enum value, so "lowercase" at index 2 gives
// TCharCase(2). Text that is not in the list, or an empty selection, gives ccNone.
TCharCase CaseOf(const QComboBox *Box)
{
    const int i = Box->findText(Box->currentText());
    return i < 0 ? ccNone : TCharCase(i);
}

} // namespace

// While a hook is set, FileButtonClicked() calls it with the current name and the filter instead
// of opening the file dialog. Passing an empty function brings the real dialog back.
void TfrmExportOutputDialog::SetFileDialogHook(std::function<QString(const QString &, const QString &)> Hook)
{
    FileDialogHook() = std::move(Hook);
}

// AParams is kept as a plain pointer, must not be null and has to outlive the dialog. BuildForm()
// must run first, because ShowParameters() writes to the widgets it creates.
TfrmExportOutputDialog::TfrmExportOutputDialog(QWidget *AOwner, TExportParameters *AParams)
    : TfrmBasicOkCancelDialog(AOwner), Params(AParams)
{
    setObjectName(QStringLiteral("frmExportOutputDialog"));
    setWindowTitle(tr("Export"));
    BuildForm();
    ShowParameters();
}

// Creates the pages and connects their signals without reading the parameters. The pages start
// without a parent; addTab() hands them to the tab widget, which then owns them.
void TfrmExportOutputDialog::BuildForm()
{
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    pgcPages = new QTabWidget(pnlMain);
    pgcPages->setObjectName(QStringLiteral("pgcPages"));
    layout->addWidget(pgcPages);

    // Output
    tsOutput = new QWidget;
    tsOutput->setObjectName(QStringLiteral("tsOutput"));
    {
        auto *v = new QVBoxLayout(tsOutput);
        auto *form = new QFormLayout;
        // The entries must stand in the order of TExportFormat, since Format() returns the bare
        // index and accept() casts it to that enum. The filter list in FileButtonClicked() follows
        // the same order.
        cbxFormat = Combo(tsOutput, "cbxFormat",
                          {tr("SQL (insert statements)"), tr("SQL (update statements)"), tr("SQL (delete statements)"),
                           tr("txt (fixed format ascii)"), tr("csv (comma separated values)"),
                           tr("html (html table)")});
        form->addRow(tr("Format"), cbxFormat);
        v->addLayout(form);
        auto *rgOutput = new QGroupBox(tr(" Output "), tsOutput);
        rgOutput->setObjectName(QStringLiteral("rgOutput"));
        auto *rl = new QVBoxLayout(rgOutput);
        rbFile = new QRadioButton(tr("File"), rgOutput);
        rbFile->setObjectName(QStringLiteral("rbFile"));
        rbClipboard = new QRadioButton(tr("Clipboard"), rgOutput);
        rbClipboard->setObjectName(QStringLiteral("rbClipboard"));
        rbSqlEditor = new QRadioButton(tr("SQL editor"), rgOutput);
        rbSqlEditor->setObjectName(QStringLiteral("rbSqlEditor"));
        auto *group = new QButtonGroup(rgOutput);
        // The button ids are the TExportTarget values, although Target() reads the radio buttons
        // and not the ids.
        group->addButton(rbFile, etFile);
        group->addButton(rbClipboard, etClipboard);
        group->addButton(rbSqlEditor, etSqlEditor);
        rl->addWidget(rbFile);
        rl->addWidget(rbClipboard);
        rl->addWidget(rbSqlEditor);
        v->addWidget(rgOutput);
        auto *gbFile = new QGroupBox(tr(" File "), tsOutput);
        auto *fl = new QGridLayout(gbFile);
        fl->addWidget(new QLabel(tr("Filename"), gbFile), 0, 0);
        edtFilename = new QLineEdit(QStringLiteral("c:\\temp\\output.sql"), gbFile);
        edtFilename->setObjectName(QStringLiteral("edtFilename"));
        fl->addWidget(edtFilename, 0, 1);
        btnFileName = new QToolButton(gbFile);
        btnFileName->setObjectName(QStringLiteral("btnFileName"));
        btnFileName->setText(QStringLiteral("..."));
        fl->addWidget(btnFileName, 0, 2);
        chkMultiFile = Check(gbFile, "chkMultiFile", tr("Multiple files (one for each table)"));
        fl->addWidget(chkMultiFile, 1, 1);
        v->addWidget(gbFile);
        chkViewExport = Check(tsOutput, "chkViewExport", tr("View results"));
        v->addWidget(chkViewExport);
        v->addStretch();
        // Connected after the entries were added: the first entry moves the index from -1 to 0,
        // and FormatChanged() would then run against pages that do not exist yet.
        connect(cbxFormat, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
        // Switching the target emits this signal twice, once for the button going off and once for
        // the one going on. Reacting to the second alone runs TargetChanged() once per switch.
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
            if (on) {
                TargetChanged();
            }
        });
        connect(chkMultiFile, &QCheckBox::toggled, this, [this] { MultiFileChanged(); });
        connect(btnFileName, &QToolButton::clicked, this, [this] { FileButtonClicked(); });
    }
    pgcPages->addTab(tsOutput, tr("Output"));

    // Selection
    tsSelection = new QWidget;
    tsSelection->setObjectName(QStringLiteral("tsSelection"));
    {
        auto *v = new QVBoxLayout(tsSelection);
        v->addWidget(new QLabel(tr("Columns"), tsSelection));
        clbColumns = new QListWidget(tsSelection);
        clbColumns->setObjectName(QStringLiteral("clbColumns"));
        clbColumns->setFlow(QListView::TopToBottom);
        // With the top to bottom flow this makes long column lists continue in a further column
        // instead of one tall strip.
        clbColumns->setWrapping(true);
        v->addWidget(clbColumns);
        btnSelect = new QPushButton(tr("Select &all"), tsSelection);
        btnSelect->setObjectName(QStringLiteral("btnSelect"));
        v->addWidget(btnSelect);
        lblWhere = new QLabel(tr("Where clause"), tsSelection);
        lblWhere->setObjectName(QStringLiteral("lblWhere"));
        v->addWidget(lblWhere);
        mmoWhere = new QPlainTextEdit(tsSelection);
        mmoWhere->setObjectName(QStringLiteral("mmoWhere"));
        v->addWidget(mmoWhere);
        chkOnlySelectedRow = Check(tsSelection, "chkOnlySelectedRow", tr("Export only selected row"));
        v->addWidget(chkOnlySelectedRow);
        connect(btnSelect, &QPushButton::clicked, this, [this] { SelectAllClicked(); });
    }
    pgcPages->addTab(tsSelection, tr("Selection"));

    // CSV
    tsCSV = new QWidget;
    tsCSV->setObjectName(QStringLiteral("tsCSV"));
    {
        auto *v = new QVBoxLayout(tsCSV);
        auto *gh = new QGroupBox(tr(" Header "), tsCSV);
        auto *hf = new QFormLayout(gh);
        chkCSVHeader = Check(gh, "chkCSVHeader", tr("Include header (field names)"));
        cmbCSVHeaderFormat = Combo(gh, "cmbCSVHeaderFormat", CaseNames());
        hf->addRow(chkCSVHeader);
        hf->addRow(tr("Formatting"), cmbCSVHeaderFormat);
        v->addWidget(gh);
        auto *gf = new QGroupBox(tr(" Fields "), tsCSV);
        auto *ff = new QFormLayout(gf);
        edtCSVFieldSeparator = new QLineEdit(gf);
        edtCSVFieldSeparator->setObjectName(QStringLiteral("edtCSVFieldSeparator"));
        // One character at most, and setText() obeys the limit too: a longer stored separator is
        // cut to its first character and saved that way by accept(). An empty field is possible
        // and is stored as an empty string.
        edtCSVFieldSeparator->setMaxLength(1);
        edtCSVStringQuotation = new QLineEdit(gf);
        edtCSVStringQuotation->setObjectName(QStringLiteral("edtCSVStringQuotation"));
        edtCSVStringQuotation->setMaxLength(1);
        // Editable, so a pattern outside the list can be typed; accept() reads the text and not
        // the index.
        cmbCSVDateFieldFormat =
            Combo(gf, "cmbCSVDateFieldFormat",
                  {"dd-MM-yy", "dd-MM-yyyy", "dd-MMM-yy", "dd-MMM-yyyy", "yy-MM-dd", "yyyy-MM-dd", "M/d/yy", "M/d/yyyy",
                   "MM/dd/yy", "MM/dd/yyyy", "yy/MM/dd", "yyyy/MM/dd"},
                  true);
        cmbCSVTimeFieldFormat = Combo(gf, "cmbCSVTimeFieldFormat",
                                      {"h:mm", "h:mm:ss", "h:mm:ss tt", "hh:mm", "hh:mm:ss", "hh:mm:ss tt", "H:mm",
                                       "H:mm:ss", "H:mm:ss tt", "HH:mm", "HH:mm:ss", "MM:mm:ss tt", ""},
                                      true);
        ff->addRow(tr("Field separator"), edtCSVFieldSeparator);
        ff->addRow(tr("String quotation"), edtCSVStringQuotation);
        ff->addRow(tr("Date format"), cmbCSVDateFieldFormat);
        ff->addRow(tr("Time format"), cmbCSVTimeFieldFormat);
        v->addWidget(gf);
        v->addStretch();
        // toggled fires on a change only, so ShowParameters() sets the initial enabled state of
        // the combo itself.
        connect(chkCSVHeader, &QCheckBox::toggled, cmbCSVHeaderFormat, &QWidget::setEnabled);
    }
    pgcPages->addTab(tsCSV, tr("CSV"));

    // SQL
    tsSQL = new QWidget;
    tsSQL->setObjectName(QStringLiteral("tsSQL"));
    {
        auto *v = new QVBoxLayout(tsSQL);
        auto *gs = new QGroupBox(tr(" Sequence "), tsSQL);
        auto *sf = new QFormLayout(gs);
        cbSequenceFieldName = Combo(gs, "cbSequenceFieldName", {NoneEntry});
        cbSequence = Combo(gs, "cbSequence", {NoneEntry});
        chkSequences = Check(gs, "chkSequences", tr("Use schema browser definitions "));
        sf->addRow(tr("Field"), cbSequenceFieldName);
        sf->addRow(tr("Sequence"), cbSequence);
        sf->addRow(chkSequences);
        v->addWidget(gs);
        auto *gc = new QGroupBox(tr(" Contents "), tsSQL);
        auto *cf = new QFormLayout(gc);
        edtCommit = Spin(gc, "edtCommit", 1000000);
        cf->addRow(tr("Insert a commit every .. rows"), edtCommit);
        chkSchema = Check(gc, "chkSchema", tr("Insert user/schema name"));
        chkNullColumns = Check(gc, "chkNullColumns", tr("Exclude Null columns"));
        chkDefaultColumns = Check(gc, "chkDefaultColumns", tr("Exclude default values"));
        chkLOBColumns = Check(gc, "chkLOBColumns", tr("Include LOB values"));
        chkPrimaryKeyColumns = Check(gc, "chkPrimaryKeyColumns", tr("Exclude primary key columns"));
        chkUnicodeToAscii = Check(gc, "chkUnicodeToAscii", tr("Convert Unicode to ASCII"));
        chkLiteralStrings = Check(gc, "chkLiteralStrings", tr("Export literal strings"));
        for (QCheckBox *c : {chkSchema, chkNullColumns, chkDefaultColumns, chkLOBColumns, chkPrimaryKeyColumns,
                             chkUnicodeToAscii, chkLiteralStrings}) {
            cf->addRow(c);
        }
        v->addWidget(gc);
        v->addStretch();
        // The two combos and the schema browser definitions exclude each other, so ticking the box
        // locks the manual choice.
        connect(chkSequences, &QCheckBox::toggled, this, [this](bool on) {
            cbSequence->setEnabled(!on);
            cbSequenceFieldName->setEnabled(!on);
        });
    }
    pgcPages->addTab(tsSQL, tr("SQL"));

    // HTML
    tsHTML = new QWidget;
    tsHTML->setObjectName(QStringLiteral("tsHTML"));
    {
        auto *h = new QHBoxLayout(tsHTML);
        auto *left = new QVBoxLayout;
        auto *gt = new QGroupBox(tr(" Table  "), tsHTML);
        auto *tf = new QFormLayout(gt);
        edtCellSpacing = Spin(gt, "edtCellSpacing", 100);
        edtCellPadding = Spin(gt, "edtCellPadding", 100);
        chkDrawBorder = Check(gt, "chkDrawBorder", tr(" Draw border"));
        chkAlternateBGColor = Check(gt, "chkAlternateBGColor", tr("Alternating background color"));
        tf->addRow(tr("Cell spacing"), edtCellSpacing);
        tf->addRow(tr("Cell padding"), edtCellPadding);
        tf->addRow(chkDrawBorder);
        tf->addRow(chkAlternateBGColor);
        left->addWidget(gt);
        auto *gcol = new QGroupBox(tr(" Colors "), tsHTML);
        auto *colf = new QFormLayout(gcol);
        fraBackground = ColorFrame(gcol, "fraBackground");
        fraHeaderFont = ColorFrame(gcol, "fraHeaderFont");
        fraTableBorder = ColorFrame(gcol, "fraTableBorder");
        fraTableHeader = ColorFrame(gcol, "fraTableHeader");
        fraTableFont = ColorFrame(gcol, "fraTableFont");
        fraTableBackground = ColorFrame(gcol, "fraTableBackground");
        fraTableBackground2 = ColorFrame(gcol, "fraTableBackground2");
        colf->addRow(tr("Background"), fraBackground);
        colf->addRow(tr("Header font"), fraHeaderFont);
        colf->addRow(tr("Table border"), fraTableBorder);
        colf->addRow(tr("Table header"), fraTableHeader);
        colf->addRow(tr("Table font "), fraTableFont);
        colf->addRow(tr("Table background"), fraTableBackground);
        colf->addRow(tr("Table background 2"), fraTableBackground2);
        left->addWidget(gcol);
        h->addLayout(left);
        auto *gh = new QGroupBox(tr(" Header "), tsHTML);
        auto *hf = new QFormLayout(gh);
        edtComment = new QLineEdit(gh);
        edtComment->setObjectName(QStringLiteral("edtComment"));
        cmbHtmlHeaderFormat = Combo(gh, "cmbHtmlHeaderFormat", CaseNames());
        hf->addRow(tr("Comment"), edtComment);
        hf->addRow(tr("Field names"), cmbHtmlHeaderFormat);
        chkSchemaName = Check(gh, "chkSchemaName", tr("User/schema name"));
        chkDatabaseName = Check(gh, "chkDatabaseName", tr("Database name"));
        chkDateTime = Check(gh, "chkDateTime", tr("Date & time"));
        chkTableName = Check(gh, "chkTableName", tr("Table name"));
        chkSQL = Check(gh, "chkSQL", tr("SQL statement"));
        chkVariables = Check(gh, "chkVariables", tr("Variables"));
        for (QCheckBox *c : {chkSchemaName, chkDatabaseName, chkDateTime, chkTableName, chkSQL, chkVariables}) {
            hf->addRow(c);
        }
        h->addWidget(gh);
    }
    // The index is kept because SetPrintMode() renames this tab. It stays valid as pages are
    // hidden and not removed.
    FHtmlIndex = pgcPages->addTab(tsHTML, tr(" HTML "));

    // Text
    tsText = new QWidget;
    tsText->setObjectName(QStringLiteral("tsText"));
    {
        auto *f = new QFormLayout(tsText);
        f->addRow(new QLabel(tr("Column settings"), tsText));
        chkTextHeader = Check(tsText, "chkTextHeader", tr("Include header (field names)"));
        cmbTextHeaderFormat = Combo(tsText, "cmbTextHeaderFormat", CaseNames());
        edtMinWidth = Spin(tsText, "edtMinWidth", 8000);
        edtMaxWidth = Spin(tsText, "edtMaxWidth", 8000);
        // A spin box shows its special text at its minimum, so a width of 0 appears blank rather
        // than as "0".
        edtMinWidth->setSpecialValueText(QStringLiteral(" "));
        edtMaxWidth->setSpecialValueText(QStringLiteral(" "));
        f->addRow(chkTextHeader);
        f->addRow(tr("Formatting"), cmbTextHeaderFormat);
        f->addRow(tr("Minimum width"), edtMinWidth);
        f->addRow(tr("Maximum width"), edtMaxWidth);
        connect(chkTextHeader, &QCheckBox::toggled, cmbTextHeaderFormat, &QWidget::setEnabled);
    }
    pgcPages->addTab(tsText, tr("Text"));
    pgcPages->setCurrentIndex(0);
    resize(560, 480);
}

// True when there is one definite thing to export, a dataset or a named table. Column selection
// depends on it, and the choice of one file per table is offered only without it.
bool TfrmExportOutputDialog::HasSource() const
{
    return Params->DataSet || !Params->TableName().isEmpty();
}

int TfrmExportOutputDialog::Format() const
{
    return cbxFormat->currentIndex();
}

// Clipboard is the fallback when neither of the other two buttons is checked.
TExportTarget TfrmExportOutputDialog::Target() const
{
    return rbFile->isChecked() ? etFile : rbSqlEditor->isChecked() ? etSqlEditor : etClipboard;
}

// Copies the parameters into the widgets. Setting some of them fires the handlers connected in
// BuildForm(), so the order of the lines matters in places, and the final calls bring the
// dependent state in line.
void TfrmExportOutputDialog::ShowParameters()
{
    const TExportParameters &p = *Params;
    {
        // Keeps FormatChanged() from running before the filename below is set. The call at the end
        // does that work once, and is needed anyway because an unchanged index emits nothing.
        const QSignalBlocker b(cbxFormat);
        cbxFormat->setCurrentIndex(int(p.ExportFormat));
    }
    (p.ExportTarget == etFile ? rbFile : p.ExportTarget == etSqlEditor ? rbSqlEditor : rbClipboard)->setChecked(true);
    edtFilename->setText(p.ExportFileName);
    chkMultiFile->setChecked(p.MultipleFiles);
    // Must follow chkMultiFile, whose handler MultiFileChanged() writes this box as well; in this
    // order the stored value wins.
    chkViewExport->setChecked(p.ViewExport);
    chkOnlySelectedRow->setChecked(p.OnlySelectedRow);
    mmoWhere->setPlainText(p.WhereClause.join(u'\n'));

    if (p.Columns.isEmpty()) {
        // A dataset's fields, or the table's columns read from the dictionary.
        try {
            // p refers to the same object, so the loop below sees the columns filled in here. They
            // remain in the caller's parameters even if the dialog is cancelled. On failure the
            // error is shown and the dialog still opens.
            Params->Columns = TExportManager(Params).GetTableColumns();
        } catch (const std::exception &e) {
            Dialogs()->ShowError(this, QString::fromUtf8(e.what()));
        }
    }
    clbColumns->clear();
    for (const QString &c : p.Columns) {
        auto *item = new QListWidgetItem(c, clbColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Each listed column starts ticked, since the list is built from the columns in the
        // parameters; accept() then keeps those still ticked.
        item->setCheckState(Qt::Checked);
    }

    chkCSVHeader->setChecked(p.CSVHeader);
    // Limits the index to the last entry of CaseNames(), so a larger stored value selects
    // "uppercase" instead of clearing the combo.
    cmbCSVHeaderFormat->setCurrentIndex(std::min<int>(p.CSVHeaderFormat, 3));
    // Needed beside the signal connection: if the header is off, the box goes from unticked to
    // unticked, toggled does not fire, and the combo would stay enabled.
    cmbCSVHeaderFormat->setEnabled(p.CSVHeader);
    edtCSVFieldSeparator->setText(p.CSVFieldSeparator);
    edtCSVStringQuotation->setText(p.CSVStringQuotation);
    SelectPattern(cmbCSVDateFieldFormat, p.CSVDateFormat);
    SelectPattern(cmbCSVTimeFieldFormat, p.CSVTimeFormat);

    // These three boxes say "Exclude" while the parameters say whether to include, so the value is
    // inverted here and again in accept(). The LOB box says "Include" and is copied straight.
    chkNullColumns->setChecked(!p.SQLNullColumns);
    chkDefaultColumns->setChecked(!p.SQLDefaultValues);
    chkPrimaryKeyColumns->setChecked(!p.SQLKeyColumns);
    chkLOBColumns->setChecked(p.SQLLOBColumns);
    chkSchema->setChecked(p.SQLSchemaName);
    chkUnicodeToAscii->setChecked(p.UnicodeToAscii);
    chkLiteralStrings->setChecked(p.LiteralStrings);
    edtCommit->setValue(p.SQLCommitRows);
    cbSequenceFieldName->addItems(p.Columns);
    // Reading the sequences is optional: without a manager or with a negative connection id the
    // query is skipped, and a null dataset ends the loop at once. The unique_ptr frees the dataset
    // on an exception too.
    if (TOracleManager *m = TOracleManager::Instance(); m && p.ConnID >= 0) {
        try {
            std::unique_ptr<TBrenvoDataset> ds(
                m->OpenQuery(p.ConnID, nullptr, QStringLiteral("select sequence_name from user_sequences order by 1")));
            for (; ds && !ds->Eof(); ds->Next()) {
                cbSequence->addItem(ds->Fields(0).AsString());
            }
        } catch (...) {
            // the list stays at "- none -"
        }
    }
    chkSequences->setChecked(p.SQLSequencesFromBrowserMgr);
    cbSequence->setEnabled(!p.SQLSequencesFromBrowserMgr);
    cbSequenceFieldName->setEnabled(!p.SQLSequencesFromBrowserMgr);
    if (!p.SQLSequencesFromBrowserMgr) {
        // findText() gives -1 for a sequence that is not in the list, for example after a failed
        // query; max() turns that into index 0, the "- none -" entry.
        cbSequence->setCurrentIndex(std::max(0, cbSequence->findText(p.SQLSequence)));
        cbSequenceFieldName->setCurrentIndex(std::max(0, cbSequenceFieldName->findText(p.SQLSequenceFieldName)));
    }

    edtCellSpacing->setValue(p.HtmlTableCellSpacing);
    edtCellPadding->setValue(p.HtmlTableCellPadding);
    chkDrawBorder->setChecked(p.HtmlTableBorder);
    chkAlternateBGColor->setChecked(p.HtmlTableAlternateBackground);
    fraBackground->SetColor(p.HtmlColorBackground, false);
    fraHeaderFont->SetColor(p.HtmlColorHeaderFont, false);
    fraTableBorder->SetColor(p.HtmlColorTableBorder, false);
    fraTableHeader->SetColor(p.HtmlColorTableHeader, false);
    fraTableFont->SetColor(p.HtmlColorTableFont, false);
    fraTableBackground->SetColor(p.HtmlColorTableBackground, false);
    fraTableBackground2->SetColor(p.HtmlColorTableBackground2, false);
    edtComment->setText(p.HeaderCommentText);
    cmbHtmlHeaderFormat->setCurrentIndex(std::min<int>(p.HtmlHeaderFormat, 3));
    chkSchemaName->setChecked(p.HeaderSchemaName);
    chkDatabaseName->setChecked(p.HeaderDatabaseName);
    chkDateTime->setChecked(p.HeaderDateTime);
    chkTableName->setChecked(p.HeaderTableName);
    chkSQL->setChecked(p.HeaderSQL);
    chkVariables->setChecked(p.HeaderVariables);

    chkTextHeader->setChecked(p.TextHeader);
    cmbTextHeaderFormat->setCurrentIndex(std::min<int>(p.TextHeaderFormat, 3));
    cmbTextHeaderFormat->setEnabled(p.TextHeader);
    edtMinWidth->setValue(p.TextHeaderMinWidth);
    edtMaxWidth->setValue(p.TextHeaderMaxWidth);

    // A caller can forbid the where clause; the box is then disabled but still shows its text.
    // Otherwise the label warns that filtering a dataset means reopening it.
    if (!p.WhereClauseAllowed) {
        mmoWhere->setEnabled(false);
    } else if (p.DataSet) {
        lblWhere->setText(tr("Where clause") + tr(" (dataset will be reopened)"));
    }
    clbColumns->setEnabled(HasSource());

    // Both calls are explicit because the signals may not have fired: the format was set with
    // signals blocked, and a button that was already checked emits nothing.
    FormatChanged();
    TargetChanged();
}

// Keeps the filename and the visible pages in step with the format. Going from SQL to csv turns
// "out.sql" into "out.csv", hides the SQL page and shows the CSV page. The Output page is left
// alone, so it stays hidden in print mode.
void TfrmExportOutputDialog::FormatChanged()
{
    const int f = Format();
    edtFilename->setText(WithExtension(edtFilename->text(), FormatExtension(f)));
    pgcPages->setTabVisible(pgcPages->indexOf(tsSelection), HasSource());
    pgcPages->setTabVisible(pgcPages->indexOf(tsCSV), f == efCSV);
    // Relies on the three SQL formats coming first in the enum, with efSQLDelete as the last of
    // them.
    pgcPages->setTabVisible(pgcPages->indexOf(tsSQL), f <= efSQLDelete);
    pgcPages->setTabVisible(pgcPages->indexOf(tsHTML), f == efHTML);
    pgcPages->setTabVisible(pgcPages->indexOf(tsText), f == efTXT);
}

// The file controls make sense for a file target alone. One file per table also needs an export
// that is not tied to a single dataset or table.
void TfrmExportOutputDialog::TargetChanged()
{
    const bool file = Target() == etFile;
    edtFilename->setEnabled(file);
    btnFileName->setEnabled(file);
    chkMultiFile->setEnabled(file && !HasSource());
    chkViewExport->setEnabled(file);
}

// Several files cannot be opened as one result, so ticking this clears the view box. Unticking
// brings back the value in the parameters, not a tick the user set in the meantime.
void TfrmExportOutputDialog::MultiFileChanged()
{
    if (chkMultiFile->isChecked()) {
        chkViewExport->setChecked(false);
    } else {
        chkViewExport->setChecked(Params->ViewExport);
    }
}

// One button alternates between ticking and clearing the whole list. FSelectAll holds what the
// next click does and flips each time; ticks changed by hand do not influence it.
void TfrmExportOutputDialog::SelectAllClicked()
{
    for (int i = 0; i < clbColumns->count(); ++i) {
        clbColumns->item(i)->setCheckState(FSelectAll ? Qt::Checked : Qt::Unchecked);
    }
    FSelectAll = !FSelectAll;
}

void TfrmExportOutputDialog::FileButtonClicked()
{
    // One filter per format, looked up by the index of the format combo, hence the repeated SQL
    // entry for insert, update and delete. value() gives an empty string for an index outside the
    // list.
    static const QStringList filters{tr("SQL files (*.sql)"), tr("SQL files (*.sql)"), tr("SQL files (*.sql)"),
                                     tr("Text file (*.txt)"), tr("CSV file (*.csv)"), tr("HTML file (*.html *.htm)")};
    const QString filter = filters.value(Format()) + QStringLiteral(";;") + tr("All files (*)");
    QString name;
    if (FileDialogHook()) {
        name = FileDialogHook()(edtFilename->text(), filter);
    } else {
        name = QFileDialog::getSaveFileName(this, tr("Export data"), edtFilename->text(), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    // An empty name means the user cancelled, and the old name stays. A chosen name is forced to
    // the extension of the format: "report.htm" becomes "report.html" for HTML.
    if (!name.isEmpty()) {
        edtFilename->setText(WithExtension(name, FormatExtension(Format())));
    }
}

// Turns the finished dialog into a layout dialog for printing; call it after construction and
// before showing. It does not choose the format or the file, so the caller has to set HTML and a
// filename in the parameters beforehand. The flag makes accept() skip the file questions and the
// saving.
void TfrmExportOutputDialog::SetPrintMode()
{
    pgcPages->setTabVisible(pgcPages->indexOf(tsOutput), false);
    pgcPages->setTabText(FHtmlIndex, tr("Layout"));
    setWindowTitle(tr("Print"));
    FPrintMode = true;
}

// Runs the checks first and writes to the parameters after them, so a refused filename leaves the
// parameters as they were. Returning without calling the base class keeps the dialog open for a
// correction.
void TfrmExportOutputDialog::accept()
{
    const QString file = edtFilename->text().trimmed();
    if (Target() == etFile && !FPrintMode) {
        if (file.isEmpty()) {
            Dialogs()->ShowMessage(tr("Filename must have a value..."));
            return;
        }
        // The question covers a single output file; with multiple files it is not asked. Any
        // answer but Ok returns to the dialog.
        if (!chkMultiFile->isChecked() && QFileInfo::exists(file) &&
            Dialogs()->MessageDlg(tr("File ") + file + u'\r' + tr("already exists and will be deleted."), mtConfirmation,
                                  QMessageBox::Ok | QMessageBox::Cancel, false) != QMessageBox::Ok) {
            return;
        }
    }
    TExportParameters &p = *Params;
    p.ExportFormat = TExportFormat(Format());
    p.ExportTarget = Target();
    p.ExportFileName = file;
    p.MultipleFiles = chkMultiFile->isChecked();
    p.ViewExport = chkViewExport->isChecked();
    p.OnlySelectedRow = chkOnlySelectedRow->isChecked();
    // Splitting an empty text would give a list with one empty line, so an empty box is stored as
    // an empty list instead.
    p.WhereClause = mmoWhere->toPlainText().isEmpty() ? QStringList() : mmoWhere->toPlainText().split(u'\n');
    // Rebuilt from the ticked items in list order; unticked columns drop out of the parameters.
    p.Columns.clear();
    for (int i = 0; i < clbColumns->count(); ++i) {
        if (clbColumns->item(i)->checkState() == Qt::Checked) {
            p.Columns << clbColumns->item(i)->text();
        }
    }
    p.CSVHeader = chkCSVHeader->isChecked();
    p.CSVHeaderFormat = CaseOf(cmbCSVHeaderFormat);
    p.CSVFieldSeparator = edtCSVFieldSeparator->text();
    p.CSVStringQuotation = edtCSVStringQuotation->text();
    p.CSVDateFormat = cmbCSVDateFieldFormat->currentText();
    p.CSVTimeFormat = cmbCSVTimeFieldFormat->currentText();
    // Inverted back from the "Exclude" wording, as in ShowParameters().
    p.SQLNullColumns = !chkNullColumns->isChecked();
    p.SQLDefaultValues = !chkDefaultColumns->isChecked();
    p.SQLKeyColumns = !chkPrimaryKeyColumns->isChecked();
    p.SQLLOBColumns = chkLOBColumns->isChecked();
    p.SQLSchemaName = chkSchema->isChecked();
    p.UnicodeToAscii = chkUnicodeToAscii->isChecked();
    p.LiteralStrings = chkLiteralStrings->isChecked();
    p.SQLCommitRows = edtCommit->value();
    p.SQLSequencesFromBrowserMgr = chkSequences->isChecked();
    // Index 0 is "- none -" and is stored as an empty string, so the label itself never reaches
    // the parameters.
    p.SQLSequence = cbSequence->currentIndex() > 0 ? cbSequence->currentText() : QString();
    p.SQLSequenceFieldName = cbSequenceFieldName->currentIndex() > 0 ? cbSequenceFieldName->currentText() : QString();
    p.HtmlTableCellSpacing = edtCellSpacing->value();
    p.HtmlTableCellPadding = edtCellPadding->value();
    p.HtmlTableBorder = chkDrawBorder->isChecked();
    p.HtmlTableAlternateBackground = chkAlternateBGColor->isChecked();
    p.HtmlColorBackground = fraBackground->SelectionColor();
    p.HtmlColorHeaderFont = fraHeaderFont->SelectionColor();
    p.HtmlColorTableBorder = fraTableBorder->SelectionColor();
    p.HtmlColorTableHeader = fraTableHeader->SelectionColor();
    p.HtmlColorTableFont = fraTableFont->SelectionColor();
    p.HtmlColorTableBackground = fraTableBackground->SelectionColor();
    p.HtmlColorTableBackground2 = fraTableBackground2->SelectionColor();
    p.HeaderCommentText = edtComment->text();
    p.HtmlHeaderFormat = CaseOf(cmbHtmlHeaderFormat);
    p.HeaderSchemaName = chkSchemaName->isChecked();
    p.HeaderDatabaseName = chkDatabaseName->isChecked();
    p.HeaderDateTime = chkDateTime->isChecked();
    p.HeaderTableName = chkTableName->isChecked();
    p.HeaderSQL = chkSQL->isChecked();
    p.HeaderVariables = chkVariables->isChecked();
    p.TextHeader = chkTextHeader->isChecked();
    p.TextHeaderFormat = CaseOf(cmbTextHeaderFormat);
    p.TextHeaderMinWidth = edtMinWidth->value();
    p.TextHeaderMaxWidth = edtMaxWidth->value();
    // A print run has HTML, a file target and a print filename forced on it by the caller; saving
    // those would replace the user's own export settings.
    if (!FPrintMode) {
        p.Save();
    }
    TfrmBasicOkCancelDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// The result grids' export

namespace {

// The parts of a dotted name as the dictionary spells them: a quoted part as written, a bare
// part in upper case.
QStringList DictionaryNameParts(const QString &Name)
{
    // With the parts scott and "Emp" the result is SCOTT and Emp: the bare part goes to upper
    // case, the quoted one loses its quotes and keeps its case. The order is kept, so the last
    // part is the object and the one before it the schema.
    QStringList parts;
    for (const QString &written : SplitOracleName(Name)) {
        const QString part = written.trimmed();
        // The length test keeps a lone quote character from counting as both the opening and the
        // closing one. A part that is just two quotes passes, becomes empty and is dropped below.
        const bool quoted = part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"');
        const QString text = quoted ? part.mid(1, part.size() - 2) : part.toUpper();
        if (!text.isEmpty()) {
            parts << text;
        }
    }
    return parts;
}

// Carries no state between calls: parameters, dialog and progress window are locals of
// ExportData().
class TGridExport : public TGridExportSeam
{
public:
    // Exports the dataset, or prints it when PrintFileName is not null. In print mode that string
    // goes both ways: it supplies the input for the print filename and receives the resulting
    // name, which is set before the dialog opens and so remains after a cancel.
    void ExportData(QWidget *Owner, TBrenvoDataset *Dataset, QString *PrintFileName,
                    TAdvOracleSQLMemoStyler *Highlighter) override
    {
        if (!Dataset) {
            return;
        }
        TExportParameters params;
        // Loads the stored settings first, so that the values taken from the dataset below
        // override them.
        params.Load();
        params.DataSet = Dataset;
        params.ConnID = Dataset->ConnID();
        params.Highlighter = Highlighter;
        params.SchemaName = Dataset->SchemaName();
        // The browser's table as the dictionary spells it, which may hold dots.
        QString table =
            Dataset->ObjectName().isEmpty() ? QString() : QuoteOracleName(Dataset->ObjectName());
        if (table.isEmpty()) {
            // The table as the query names it: its parts as the dictionary spells them.
            const QStringList parts = DictionaryNameParts(Dataset->EffectiveUpdatingTable());
            if (parts.size() > 1 && params.SchemaName.isEmpty()) {
                params.SchemaName = parts.at(parts.size() - 2);
            }
            table = parts.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(parts.last());
        }
        params.SetTableName(table);
        // The SQL editor's result is exported as it is; its query is the user's own.
        params.WhereClauseAllowed = false;
        const bool print = PrintFileName != nullptr;
        if (print) {
            // Set before the dialog is constructed, because its constructor reads the format to
            // decide which pages are visible.
            params.ExportFormat = efHTML;
            params.ExportTarget = etFile;
            try {
                params.ExportFileName = TExportManager::GetPrintFileName(*PrintFileName);
            } catch (const std::exception &e) {
                Dialogs()->ShowError(Owner, QString::fromUtf8(e.what()));
                return;
            }
            *PrintFileName = params.ExportFileName;
        }
        // params is declared earlier and so outlives the dialog, which holds a pointer to it. Once
        // the dialog is accepted, params contains the user's choices.
        TfrmExportOutputDialog dialog(Owner, &params);
        if (print) {
            dialog.SetPrintMode();
        }
        if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
            return;
        }
        TfrmProgressWindow progress(Owner, QStringLiteral("Export ") + params.TableName());
        progress.show();
        qint64 calls = 0;
        // The callback holds references to locals of this method, so it must not be called after
        // the method returns. Aborted() is asked on each call, while the text is refreshed on
        // calls 50, 100, 150 and so on; the row shown is this call count.
        params.AbortRequested = [&progress, &calls, &params] {
            // Events are processed every few rows, so Abort is seen within a moment.
            if (++calls % 50 == 0) {
                progress.IncProgress(params.TableName() + QStringLiteral(": row ") + QString::number(calls));
            }
            return progress.Aborted();
        };
        // Taken before the export, which can move the dataset away from the row the user was on.
        const qint64 recNo = Dataset->RecNo();
        bool ok = true;
        try {
            TExportManager(&params).ExportData(params.ConnID);
        } catch (const std::exception &e) {
            ok = false;
            // Hidden before the message so that the progress window does not cover it; the second
            // hide() further down then has no effect.
            progress.hide();
            Dialogs()->ShowError(Owner, QString::fromUtf8(e.what()));
        }
        progress.hide();
        // Puts the grid back on its old row. It is skipped for a single row export, without a
        // positive record number, or when the dataset is no longer open.
        if (!params.OnlySelectedRow && recNo > 0 && Dataset->Active()) {
            try {
                Dataset->SetRecNo(recNo);
            } catch (const std::exception &) {
                // the position is not essential
            }
        }
        // Opens the result only after an export that threw nothing. Printing always opens it,
        // since the file is then printed from the viewer; otherwise the user must have asked for
        // it, and clipboard and editor targets have no file to show.
        if (ok && (print || (params.ExportTarget == etFile && params.ViewExport))) {
            ShellExecuteFile(params.ExportFileName, QStringLiteral("opennew"));
        }
    }
};

// The initialiser runs during static initialisation, which registers the grid export without a
// call from elsewhere. The variable exists for that side effect; its value is not used.
const bool Registered = [] {
    RegisterDataExport();
    return true;
}();

} // namespace

// Installs the factory, which makes a new TGridExport per request and gives the caller ownership.
// Calling it again just sets an equal factory, so an explicit call beside the static one does no
// harm.
void RegisterDataExport()
{
    TSeam<TGridExportSeam>::SetFactory([]() -> std::unique_ptr<TGridExportSeam> { return std::make_unique<TGridExport>(); });
}
