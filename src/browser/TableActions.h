#pragma once

// The actions of the table browser frame: drop, truncate, rename, analyze, move and export of
// tables, the column and constraint actions of their pages, and the SQL statement templates that
// the "SQL" drop-down copies to the clipboard.

#include "core/CoreTypes.h"
#include "oracle/QueryFactory.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QWidget;
class QMenu;
class QToolBar;
class QToolButton;
class TfreBrowserTables;

// The statement templates of the "SQL" drop-down.
enum TStatementTemplate { stSelectStatement, stInsertStatement, stUpdateStatement, stDeleteStatement };

class TTableActions : public QObject
{
    Q_OBJECT
public:
    // Makes the actions as children of Frame (found there by their object names) and places them
    // on the frame toolbar, the popups and the page toolbars.
    explicit TTableActions(TfreBrowserTables *Frame);

    // Sets the enabled (and checked) state of every action from the frame's state.
    void UpdateActions();

    // The template's lines. Keywords, names and placeholders follow the keyword letter case; a
    // name Oracle would not read back bare stays in double quotes as it is. Sequence names the
    // sequence stored for a column (empty for none). A table without key columns gets the
    // ROWID condition in UPDATE and DELETE, so the template changes one row, not every row.
    static QStringList TemplateLines(TStatementTemplate Kind, const QString &Table,
                                     const QStringList &Columns, const QStringList &KeyColumns,
                                     const std::function<QString(const QString &Column)> &Sequence = {});

    // Frame toolbar and popup
    QAction *acDropTable = nullptr;
    QAction *acTruncateTable = nullptr;
    QAction *acRenameTable = nullptr;
    QAction *acAnalyze = nullptr;
    QAction *acMoveTables = nullptr;
    QAction *acExportAll = nullptr;
    QAction *acnDropObjects = nullptr;
    // The "SQL" drop-down
    QToolButton *btnSqlStatements = nullptr;
    QMenu *pmuSqlStatements = nullptr;
    QAction *acSelectStatement = nullptr;
    QAction *acInsertStatement = nullptr;
    QAction *acUpdateStatement = nullptr;
    QAction *acDeleteStatement = nullptr;
    // Columns page
    QMenu *pumColumns = nullptr;
    QAction *acAddColumn = nullptr;
    QAction *acAlterColumn = nullptr;
    QAction *acRenameColumn = nullptr;
    QAction *acDropColumn = nullptr;
    QAction *acSetUnusedColumn = nullptr;
    QAction *acDefineFilter = nullptr;
    // Constraints page
    QToolBar *tbrConstraints = nullptr;
    QAction *acEnableConstraint = nullptr;
    QAction *acDisableConstraint = nullptr;
    QAction *acEnableAllConstraints = nullptr;
    QAction *acDisableAllConstraints = nullptr;
    QAction *acNewConstraint = nullptr;
    QAction *acDropConstraint = nullptr;
    QAction *acConstraintOpenInSQL = nullptr;

private:
    bool ObjectSelected() const;
    QString SelectedColumn() const;
    QString SelectedConstraint() const;
    // Builds the catalogue command for the selected table into the frame's SQL buffer and runs
    // it, after the confirmation when one is given; true when it ran.
    bool RunCommand(TOracleFactoryQueryClass CommandClass, const QStringList &CustomInfo = {},
                    const QString &Confirm = QString());
    void ReloadPage(int PageIndex);
    // Runs Body as the handler of an action: errors shown, the states updated afterwards.
    void Execute(const std::function<void()> &Body);

    void DropTable();
    void TruncateTable();
    void RenameTable();
    void Analyze();
    void MoveTables();
    void ExportAll();
    void CopyTemplate(TStatementTemplate Kind);
    void AddColumn();
    void AlterColumn();
    void RenameColumn();
    void DropColumn();
    void SetUnusedColumn();
    void DefineFilter();
    void SwitchConstraint(bool Enable);
    void SwitchAllConstraints(bool Enable);
    void NewConstraint();
    void DropConstraint();
    void ConstraintOpenInSQL();

    TfreBrowserTables *Frame;
};

// The export of the data of every table or view of a browser frame's last list fill through
// the "Export" dialog ("Export all data" of the table frame, "&Export data..." of the view
// frame): one file per object with multiple files on, else one file.
void ExportListedData(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                      const QStringList &Names);
