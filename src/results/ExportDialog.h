#pragma once

// The "Export" dialog: format, target, file, columns, where clause and the options of each
// format, written into a TExportParameters on OK.

#include "core/BasicForms.h"
#include "results/Exporter.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TfraColorSelect;

class TfrmExportOutputDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    // Params is not owned; the dialog shows it and writes it back (and saves it) on OK.
    TfrmExportOutputDialog(QWidget *AOwner, TExportParameters *AParams);

    // The print form: no "Output" page, the HTML page named "Layout", caption "Print".
    void SetPrintMode();
    // The dialog the file button opens, so tests can answer it.
    static void SetFileDialogHook(std::function<QString(const QString &Current, const QString &Filter)> Hook);

    void accept() override;

    QTabWidget *pgcPages = nullptr;
    QWidget *tsOutput = nullptr, *tsSelection = nullptr, *tsCSV = nullptr, *tsSQL = nullptr, *tsHTML = nullptr,
            *tsText = nullptr;
    QComboBox *cbxFormat = nullptr;
    QRadioButton *rbFile = nullptr, *rbClipboard = nullptr, *rbSqlEditor = nullptr;
    QLineEdit *edtFilename = nullptr;
    QCheckBox *chkMultiFile = nullptr;
    QToolButton *btnFileName = nullptr;
    QCheckBox *chkViewExport = nullptr;
    QListWidget *clbColumns = nullptr;
    QPushButton *btnSelect = nullptr;
    QLabel *lblWhere = nullptr;
    QPlainTextEdit *mmoWhere = nullptr;
    QCheckBox *chkOnlySelectedRow = nullptr;
    QCheckBox *chkCSVHeader = nullptr;
    QComboBox *cmbCSVHeaderFormat = nullptr;
    QLineEdit *edtCSVFieldSeparator = nullptr, *edtCSVStringQuotation = nullptr;
    QComboBox *cmbCSVDateFieldFormat = nullptr, *cmbCSVTimeFieldFormat = nullptr;
    QComboBox *cbSequenceFieldName = nullptr, *cbSequence = nullptr;
    QCheckBox *chkSequences = nullptr;
    QSpinBox *edtCommit = nullptr;
    QCheckBox *chkSchema = nullptr, *chkNullColumns = nullptr, *chkDefaultColumns = nullptr, *chkLOBColumns = nullptr,
              *chkPrimaryKeyColumns = nullptr, *chkUnicodeToAscii = nullptr, *chkLiteralStrings = nullptr;
    QSpinBox *edtCellSpacing = nullptr, *edtCellPadding = nullptr;
    QCheckBox *chkDrawBorder = nullptr, *chkAlternateBGColor = nullptr;
    TfraColorSelect *fraBackground = nullptr, *fraHeaderFont = nullptr, *fraTableBorder = nullptr,
                    *fraTableHeader = nullptr, *fraTableFont = nullptr, *fraTableBackground = nullptr,
                    *fraTableBackground2 = nullptr;
    QLineEdit *edtComment = nullptr;
    QComboBox *cmbHtmlHeaderFormat = nullptr;
    QCheckBox *chkSchemaName = nullptr, *chkDatabaseName = nullptr, *chkDateTime = nullptr, *chkTableName = nullptr,
              *chkSQL = nullptr, *chkVariables = nullptr;
    QCheckBox *chkTextHeader = nullptr;
    QComboBox *cmbTextHeaderFormat = nullptr;
    QSpinBox *edtMinWidth = nullptr, *edtMaxWidth = nullptr;

private:
    void BuildForm();
    void ShowParameters();
    void FormatChanged();
    void TargetChanged();
    void MultiFileChanged();
    void SelectAllClicked();
    void FileButtonClicked();
    int Format() const;
    TExportTarget Target() const;
    bool HasSource() const;

    TExportParameters *Params;
    bool FSelectAll = false;
    bool FPrintMode = false;
    int FHtmlIndex = -1;
};

// Installs the export dialog and engine behind the result grids' export seam.
void RegisterDataExport();
