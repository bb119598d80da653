#pragma once

#include "editors/ConnectionWindow.h"
#include "editors/PickerFrames.h"
#include "editors/TablesColumnsText.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAbstractItemView;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TfreStandardEdit;

// The single "Tables" window beside the SQL and PL/SQL editors: the tables of a schema in the
// object list, the chosen table in the table browser frame, and names written into the editor
// at the caret, separated and joined by what the statement around the caret needs. The text
// itself comes from TPickerWriter; the window reads the editor and its lists.
class TfrmColumnDialog : public TfrmOracleWindow
{
    Q_OBJECT
public:
    // Raises std::runtime_error when no table browser frame is installed.
    explicit TfrmColumnDialog(QWidget *AOwner = nullptr);
    ~TfrmColumnDialog() override;

    // The open picker, or null.
    static TfrmColumnDialog *Instance();
    // Shows the picker for an editor: the open one is brought to front on its Columns page,
    // else a new one is made for the editor's connection and the table named Word.
    static TfrmColumnDialog *ShowForEditor(TfreStandardEdit *AEditor, TConnID ConnID,
                                           const QString &Word);

    void SetConnection(TConnID Value) override;
    TfreStandardEdit *Editor() const;
    void SetEditor(TfreStandardEdit *Value);
    void ShowColumns();
    void DescribeTable(const QString &sTable);
    void PasteSelected();
    void SetFirstTable(const QString &Table) { FTable = Table; }

    // The text copy and paste write for the current selection and context.
    QString BuildSelectionText();
    static QString ApplyIdentifierCase(const QString &Text, TCharCase Case)
    {
        return TPickerWriter::ApplyIdentifierCase(Text, Case);
    }
    // The aliases in use (TABLE=alias lines).
    QStringList &TableShortcutList();
    const std::vector<TForeignKeyInfo> &ForeignKeys() { return FWriter.ForeignKeys(); }
    TPickerWriter &Writer() { return FWriter; }
    QStringList FromTables() const { return FWriter.FromTables(); }
    QString CurrentSchema() const;
    TPickerFrames *Frames() const { return FFrames.get(); }

    QComboBox *cbbSchemaList = nullptr;
    QWidget *oltMain = nullptr;           // the object list
    QAbstractItemView *vstMain = nullptr; // its tree
    QWidget *CurrentBrowser = nullptr;    // the table browser frame
    QTreeWidget *lvColumns = nullptr;     // the list of its Columns page
    QCheckBox *chkPrefix = nullptr;
    QCheckBox *chkAlias = nullptr;
    QCheckBox *chkAutoAlias = nullptr;
    QCheckBox *chkSmart = nullptr;
    QCheckBox *chkSchemaName = nullptr;
    QLineEdit *edtTableAlias = nullptr;
    QToolBar *tbrSelection = nullptr;
    QToolButton *btnClose = nullptr;
    QAction *acSelectAll = nullptr;
    QAction *acCopy = nullptr;
    QAction *acPasteNow = nullptr;
    QAction *acHide = nullptr;
    QAction *acClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void cbbSchemaListChange();
    void vstMainClick();
    void chkAliasClick();
    void edtTableAliasChange();
    void CopyOptions();
    TPickerOptions Boxes() const;
    std::vector<TForeignKeyInfo> LoadForeignKeys();
    // The statement at the editor's caret; false when the editor is no file editor.
    bool StatementAtCaret(TPickerStatement &Statement, int &FirstLine) const;
    void UpdateActions();

    std::unique_ptr<TPickerFrames> FFrames;
    bool bFirstShow = true;
    QPointer<QWidget> FActiveCtrl;
    QPointer<TfreStandardEdit> FEditor;
    TPickerWriter FWriter;
    bool FShortcutUpdated = false;
    QString FTable;
};

// Installs the picker behind the editors' show-picker command.
void RegisterColumnPicker();
