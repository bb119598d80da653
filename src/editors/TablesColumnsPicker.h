#pragma once

#include "editors/ConnectionWindow.h"
#include "language/FormatSQLMgr.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TfreBasicSqlViewer;
class TfreStandardEdit;

// One column of a foreign key: the child table and column and the parent table with its primary
// key columns (comma-separated, in key order; empty when the parent has no primary key).
struct TForeignKeyInfo {
    QString FTable;
    QString FColumn;
    QString FRefTable;
    QString FRefColumn;
};

// The table shown beside the table list: its columns and a source text built from them.
class TfrePickerTableBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TfrePickerTableBrowser(QWidget *parent = nullptr);

    void SetConnection(TConnID Value) { FConnID = Value; }
    // Loads the columns of the table (nothing for an empty name).
    void ShowObject(const QString &Schema, const QString &Table);
    QString SelectedObject() const { return FTable; }
    QString SelectedSchema() const { return FSchema; }
    void ShowColumnsPage();
    void ShowSourcePage();
    int CurrentPage() const;

    QTabWidget *pclBrowser = nullptr;           // child
    QTreeWidget *lvColumns = nullptr;           // child
    TfreBasicSqlViewer *SourceViewer = nullptr; // child

private:
    TConnID FConnID = NoConnection;
    QString FSchema;
    QString FTable;
};

// The single "Tables" window beside the SQL and PL/SQL editors: the tables of a schema, the
// chosen table's columns, and names written into the editor at the caret, separated and joined
// by what the statement around the caret needs.
class TfrmColumnDialog : public TfrmOracleWindow
{
    Q_OBJECT
public:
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
    QString BuildJoinConditions();
    // The join target of a column: the matching column of a related table of the FROM clause.
    QString FindJoinTarget(const QString &Table, const QString &Column, const QString &Written,
                           int &Index);
    void CollectFromTables(const QString &Text);
    bool IsFromTable(const QString &Table) const;
    QString ApplyIdentifierCase(const QString &Text) const;
    static QString ApplyIdentifierCase(const QString &Text, TCharCase Case);
    // The aliases in use (TABLE=alias lines).
    QStringList &TableShortcutList();
    QString TableAlias(const QString &Table);
    QString TablePrefix(const QString &Table);
    const std::vector<TForeignKeyInfo> &ForeignKeys();
    QStringList FromTables() const { return FFromTables; }
    QString CurrentSchema() const;

    QComboBox *cbbSchemaList = nullptr;
    QWidget *oltMain = nullptr;
    QTreeWidget *vstMain = nullptr;
    TfrePickerTableBrowser *CurrentBrowser = nullptr;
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
    void LoadTables();
    void LoadForeignKeys();
    void CopyOptions();
    QStringList SelectedTables() const;
    QStringList SelectedColumns() const;
    // The statement at the editor's caret, upper-cased and joined by CR LF, with the caret's
    // offset in it; false when the editor is no file editor.
    bool StatementAtCaret(QString &Text, int &Caret, int &Offset) const;

    bool bFirstShow = true;
    QPointer<QWidget> FActiveCtrl;
    QPointer<TfreStandardEdit> FEditor;
    bool FFirstTable = true;
    bool FFirstColumn = true;
    bool FInsertTableAlias = false;
    bool FInsertTablePrefix = false;
    bool FInsertSchemaName = false;
    bool FInsertAutoAlias = false;
    bool FSmartInsert = false;
    bool FInSelect = true;
    bool FInWhere = false;
    bool FInJoin = false;
    bool FInInsert = false;
    bool FInUpdate = false;
    bool FInOrderBy = false;
    int FColumnIndent = 0;
    TCharCase FCharCase = ccNone;
    std::unique_ptr<std::vector<TForeignKeyInfo>> FForeignKeys;
    QStringList FFromTables; // sorted, each once
    bool FShortcutUpdated = false;
    QString FTable;
};

// Installs the picker behind the editors' show-picker command.
void RegisterColumnPicker();
