#include "browser/TableActions.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserManager.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserTables.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/ToolConstraintDialog.h"
#include "browser/ToolIndexDialogs.h"
#include "core/BasicForms.h"
#include "core/CharCase.h"
#include "core/DialogManager.h"
#include "core/ImageManager.h"
#include "core/ProgressWindows.h"
#include "core/SystemUtils.h"
#include "language/BasicSqlViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/SQLCommandDDL.h"
#include "results/ExportDialog.h"
#include "results/Exporter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace
{

// A name of the template: bare names in the keyword letter case, others quoted as they stand.
QString TaName(const QString &Name, TCharCase Case)
{
    const QString quoted = QuoteOracleNameIfNeeded(Name);
    return quoted.startsWith(QLatin1Char('"')) ? quoted : ApplyCharCase(quoted, Case);
}

// The prefix of the n-th line of a list: "  " for the first, " ," for the others.
QString TaListPrefix(int Index)
{
    return Index == 0 ? QStringLiteral("  ") : QStringLiteral(" ,");
}

} // namespace

TTableActions::TTableActions(TfreBrowserTables *AFrame) : QObject(AFrame), Frame(AFrame)
{
    setObjectName(QStringLiteral("TableActions"));
    const auto make = [this](QToolBar *Bar, const char *Name, const QString &Caption,
                             const QString &Hint) {
        QAction *action = BrowserMakeAction(Frame, Bar, QString::fromLatin1(Name), Caption, Hint);
        Frame->alToolbar->AddAction(action);
        return action;
    };
    const auto on = [this](QAction *Action, std::function<void()> Body) {
        connect(Action, &QAction::triggered, this, [this, Body] { Execute(Body); });
    };

    // Frame toolbar: drop, truncate, rename, analyze | move | export all | drop multiple, "SQL".
    QToolBar *bar = Frame->tbrOracleBrowser;
    acDropTable = make(bar, "acDropTable", tr("&Drop table"), tr("Drop the selected table"));
    acTruncateTable =
        make(bar, "acTruncateTable", tr("&Truncate table"), tr("Truncate table data"));
    acRenameTable =
        make(bar, "acRenameTable", tr("&Rename table"), tr("Rename the selected table"));
    acAnalyze = make(bar, "acAnalyze", tr("&Analyze ..."), tr("Analyze table(s)"));
    bar->addSeparator();
    acMoveTables =
        make(bar, "acMoveTables", tr("&Move tables ..."), tr("Move tables to another tablespace"));
    bar->addSeparator();
    acExportAll = make(bar, "acExportAll", tr("Export all data"), tr("Export all table data to file"));
    bar->addSeparator();
    acnDropObjects =
        make(bar, "acnDropObjects", tr("Drop multiple objects ..."), tr("Drop multiple objects"));
    pmuSqlStatements = new QMenu(Frame);
    pmuSqlStatements->setObjectName(QStringLiteral("pmuSqlStatements"));
    acSelectStatement = make(nullptr, "acSelectStatement", tr("Select statement"),
                             tr("Create select statement"));
    acInsertStatement = make(nullptr, "acInsertStatement", tr("Insert statement"),
                             tr("Create insert statement"));
    acUpdateStatement = make(nullptr, "acUpdateStatement", tr("Update statement"),
                             tr("Create update statement"));
    acDeleteStatement = make(nullptr, "acDeleteStatement", tr("Delete statement"),
                             tr("Create delete statement"));
    pmuSqlStatements->addAction(acSelectStatement);
    pmuSqlStatements->addSeparator();
    pmuSqlStatements->addAction(acInsertStatement);
    pmuSqlStatements->addAction(acUpdateStatement);
    pmuSqlStatements->addAction(acDeleteStatement);
    btnSqlStatements = new QToolButton(bar);
    btnSqlStatements->setObjectName(QStringLiteral("btnSqlStatements"));
    btnSqlStatements->setText(tr("SQL"));
    btnSqlStatements->setMenu(pmuSqlStatements);
    btnSqlStatements->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btnSqlStatements);

    // The frame's popup: drop, truncate, rename | analyze, move.
    Frame->pumList->addAction(acDropTable);
    Frame->pumList->addAction(acTruncateTable);
    Frame->pumList->addAction(acRenameTable);
    Frame->pumList->addSeparator();
    Frame->pumList->addAction(acAnalyze);
    Frame->pumList->addAction(acMoveTables);

    // Columns page: the column actions before the comment button, and the column popup.
    QToolBar *columns = Frame->tbrColumns;
    acAddColumn = make(nullptr, "acAddColumn", tr("&Add column ..."), tr("Add a new column"));
    acAlterColumn = make(nullptr, "acAlterColumn", tr("Alter column ..."),
                         tr("Modify the properties of the selected column"));
    acRenameColumn = make(nullptr, "acRenameColumn", tr("&Rename column ..."),
                          tr("Rename the selected column"));
    acDropColumn = make(nullptr, "acDropColumn", tr("Drop column"), tr("Drop the selected column"));
    acSetUnusedColumn = make(nullptr, "acSetUnusedColumn", tr("Set column unused"),
                             tr("Set the selected column as unused"));
    acDefineFilter =
        make(nullptr, "acDefineFilter", tr("Define &filter"), tr("Define filter for dataset"));
    acDefineFilter->setCheckable(true);
    QAction *comments = Frame->acnSetComments;
    for (QAction *action : {acAddColumn, acAlterColumn, acRenameColumn, acDropColumn,
                            acSetUnusedColumn, acDefineFilter}) {
        columns->insertAction(comments, action);
    }
    columns->insertSeparator(comments);
    comments->setToolTip(tr("Set comments ..."));
    comments->setStatusTip(comments->toolTip());
    pumColumns = new QMenu(Frame);
    pumColumns->setObjectName(QStringLiteral("pumColumns"));
    pumColumns->addAction(acAddColumn);
    pumColumns->addAction(acAlterColumn);
    pumColumns->addSeparator();
    pumColumns->addAction(acRenameColumn);
    pumColumns->addSeparator();
    pumColumns->addAction(acDropColumn);
    pumColumns->addAction(acSetUnusedColumn);
    Frame->lvColumns->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Frame->lvColumns, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        UpdateActions();
        pumColumns->popup(Frame->lvColumns->viewport()->mapToGlobal(Pos));
    });

    // Constraints page: its toolbar above the list.
    tbrConstraints = new QToolBar(Frame->tsConstraints);
    tbrConstraints->setObjectName(QStringLiteral("tbrConstraints"));
    tbrConstraints->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acEnableConstraint = make(tbrConstraints, "acEnableConstraint", tr("Enable constraint"),
                              tr("Enable the selected constraint"));
    acDisableConstraint = make(tbrConstraints, "acDisableConstraint", tr("Disable constraint"),
                               tr("Disable the selected constraint"));
    acEnableAllConstraints = make(tbrConstraints, "acEnableAllConstraints",
                                  tr("Enable all constraints"),
                                  tr("Enable all constraints on the selected table"));
    acDisableAllConstraints = make(tbrConstraints, "acDisableAllConstraints",
                                   tr("Disable all constraints"),
                                   tr("Disable all constraints on the selected table"));
    tbrConstraints->addSeparator();
    acNewConstraint = make(tbrConstraints, "acNewConstraint", tr("&New constraint ..."),
                           tr("Create a new constraint"));
    acDropConstraint = make(tbrConstraints, "acDropConstraint", tr("Drop constraint"),
                            tr("Drop the selected constraint"));
    tbrConstraints->addSeparator();
    acConstraintOpenInSQL = make(tbrConstraints, "acConstraintOpenInSQL", tr("&Open in SQL editor"),
                                 tr("Open the source of the selected constraint in the SQL editor"));
    if (auto *layout = qobject_cast<QVBoxLayout *>(Frame->tsConstraints->layout())) {
        layout->insertWidget(0, tbrConstraints);
    }

    on(acDropTable, [this] { DropTable(); });
    on(acTruncateTable, [this] { TruncateTable(); });
    on(acRenameTable, [this] { RenameTable(); });
    on(acAnalyze, [this] { Analyze(); });
    on(acMoveTables, [this] { MoveTables(); });
    on(acExportAll, [this] { ExportAll(); });
    on(acnDropObjects, [this] {
        BrowserDropMultipleObjects(Frame, Frame->ConnID(), Frame->SchemaName(),
                                   Frame->GetObjectType(), QStringLiteral("CASCADE CONSTRAINTS"));
    });
    on(acSelectStatement, [this] { CopyTemplate(stSelectStatement); });
    on(acInsertStatement, [this] { CopyTemplate(stInsertStatement); });
    on(acUpdateStatement, [this] { CopyTemplate(stUpdateStatement); });
    on(acDeleteStatement, [this] { CopyTemplate(stDeleteStatement); });
    on(acAddColumn, [this] { AddColumn(); });
    on(acAlterColumn, [this] { AlterColumn(); });
    on(acRenameColumn, [this] { RenameColumn(); });
    on(acDropColumn, [this] { DropColumn(); });
    on(acSetUnusedColumn, [this] { SetUnusedColumn(); });
    on(acDefineFilter, [this] { DefineFilter(); });
    on(acEnableConstraint, [this] { SwitchConstraint(true); });
    on(acDisableConstraint, [this] { SwitchConstraint(false); });
    on(acEnableAllConstraints, [this] { SwitchAllConstraints(true); });
    on(acDisableAllConstraints, [this] { SwitchAllConstraints(false); });
    on(acNewConstraint, [this] { NewConstraint(); });
    on(acDropConstraint, [this] { DropConstraint(); });
    on(acConstraintOpenInSQL, [this] { ConstraintOpenInSQL(); });

    // The states follow the selections of the lists (after the frame has shown the DDL).
    connect(Frame->lvColumns, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(Frame->lvConstraints, &QTreeWidget::itemSelectionChanged, this,
            [this] { UpdateActions(); });
    connect(Frame->pumList, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    connect(pmuSqlStatements, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    UpdateActions();
}

bool TTableActions::ObjectSelected() const
{
    return BrowserObjectSelected(Frame->SchemaName(), Frame->Selected().Caption);
}

QString TTableActions::SelectedColumn() const
{
    QTreeWidgetItem *item = Frame->lvColumns->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

QString TTableActions::SelectedConstraint() const
{
    QTreeWidgetItem *item = Frame->lvConstraints->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

void TTableActions::UpdateActions()
{
    const bool object = ObjectSelected();
    for (QAction *action : {acDropTable, acTruncateTable, acRenameTable, acSelectStatement,
                            acInsertStatement, acUpdateStatement, acDeleteStatement, acAddColumn,
                            acDefineFilter, acNewConstraint, Frame->acnSetComments}) {
        action->setEnabled(object);
    }
    acAnalyze->setEnabled(!Frame->SchemaName().isEmpty());
    acMoveTables->setEnabled(true);
    // The listed tables are exported: a frame that lists none (embedded for a synonym or in the
    // describe window) has nothing to export.
    acExportAll->setEnabled(!Frame->TableNames().isEmpty());
    acnDropObjects->setEnabled(true);

    const bool column = object && !SelectedColumn().isEmpty();
    for (QAction *action : {acAlterColumn, acRenameColumn, acDropColumn, acSetUnusedColumn}) {
        action->setEnabled(column);
    }
    const bool filtered =
        object && BrowserHasDataFilter(Frame->ConnID(), Frame->SchemaName(), Frame->Selected().Caption);
    acDefineFilter->setChecked(filtered);
    const int filterImage = filtered ? imgBrowserFilterSet : imgBrowserFilter;
    acDefineFilter->setProperty("ImageIndex", filterImage);
    if (ImageManager) {
        acDefineFilter->setIcon(ImageManager->ilMain.Icon(filterImage));
    }

    QTreeWidgetItem *constraintItem = Frame->lvConstraints->currentItem();
    const bool constraint = object && !SelectedConstraint().isEmpty();
    const int image = constraint ? BrowserLineImage(constraintItem) : -1;
    acEnableConstraint->setEnabled(constraint && image != imgBrowserEnabled);
    acDisableConstraint->setEnabled(constraint && image != imgBrowserDisabled);
    acDropConstraint->setEnabled(constraint);
    acConstraintOpenInSQL->setEnabled(
        constraint && !Frame->bsrConstraintSource->CodeEditor()->text().trimmed().isEmpty());
    const bool listed = object && Frame->lvConstraints->topLevelItemCount() > 0;
    acEnableAllConstraints->setEnabled(listed);
    acDisableAllConstraints->setEnabled(listed);
}

void TTableActions::Execute(const std::function<void()> &Body)
{
    BrowserGuarded(Frame, Body);
    UpdateActions();
}

bool TTableActions::RunCommand(TOracleFactoryQueryClass CommandClass, const QStringList &CustomInfo,
                               const QString &Confirm)
{
    BrowserBuildStatement(Frame->ConnID(), Frame->SchemaName(), Frame->Selected().Caption,
                          CommandClass, Frame->FSQL, CustomInfo);
    return BrowserRunStatement(Frame, Frame->ConnID(), Frame->FSQL, Confirm);
}

void TTableActions::ReloadPage(int PageIndex)
{
    Frame->LoadPage(PageIndex);
}

// ---------------------------------------------------------------------------------------------
// Table actions

void TTableActions::DropTable()
{
    if (!ObjectSelected()) {
        return;
    }
    if (RunCommand(TSQLCommandDropTable::Class(), {},
                   tr("Are you sure you want to drop this table?"))) {
        Frame->RefreshList(true);
    }
}

void TTableActions::TruncateTable()
{
    if (!ObjectSelected()) {
        return;
    }
    if (RunCommand(TSQLCommandTruncateTable::Class(), {},
                   tr("Are you sure you want to truncate this table?"))
        && Frame->pcMain->currentIndex() == TfreBrowserTables::tpData) {
        ReloadPage(TfreBrowserTables::tpData);
    }
}

void TTableActions::RenameTable()
{
    if (!ObjectSelected()) {
        return;
    }
    // ALTER TABLE ... RENAME TO names the owner, so any schema's table can be renamed.
    QString newName;
    if (!BrowserAskNewName(Frame, tr("Rename table"), tr("Enter a new table name"),
                           Frame->Selected().Caption, newName)) {
        return;
    }
    RunCommand(TSQLCommandRenameTable::Class(), {newName});
    Frame->RefreshList(true);
}

void TTableActions::Analyze()
{
    if (Frame->SchemaName().isEmpty()) {
        return;
    }
    BrowserRunToolDialog(std::make_unique<TfrmToolAnalyze>(Frame, Frame->ConnID(), Frame->SchemaName(),
                                                           Frame->Selected().Caption));
}

void TTableActions::MoveTables()
{
    BrowserRunToolDialog(std::make_unique<TfrmToolTablesMove>(
        Frame, Frame->ConnID(), Frame->SchemaName(), Frame->Selected().Caption));
}

void TTableActions::ExportAll()
{
    ExportListedData(Frame, Frame->ConnID(), Frame->SchemaName(), Frame->TableNames());
}

// ---------------------------------------------------------------------------------------------
// Statement templates

QStringList TTableActions::TemplateLines(TStatementTemplate Kind, const QString &Table,
                                         const QStringList &Columns, const QStringList &KeyColumns,
                                         const std::function<QString(const QString &)> &Sequence)
{
    const TCharCase keyCase = ReadCharCaseSetting(ccsKeyWord);
    const auto kw = [keyCase](const QString &Text) { return ApplyCharCase(Text, keyCase); };
    const auto name = [keyCase](const QString &Name) { return TaName(Name, keyCase); };
    const auto placeholder = [keyCase](const QString &Column) {
        return ApplyCharCase(QStringLiteral(":p_") + Column, keyCase);
    };
    const QString table = name(Table);
    QStringList lines;
    const auto columnList = [&] {
        for (int i = 0; i < Columns.size(); ++i) {
            lines << TaListPrefix(i) + name(Columns.at(i));
        }
    };
    const auto keyLines = [&] {
        if (KeyColumns.isEmpty()) {
            lines << kw(QStringLiteral("where rowid = :p_rowid"));
            return;
        }
        for (int i = 0; i < KeyColumns.size(); ++i) {
            lines << kw(i == 0 ? QStringLiteral("where ") : QStringLiteral("  and "))
                         + name(KeyColumns.at(i)) + QStringLiteral(" = ")
                         + placeholder(KeyColumns.at(i));
        }
    };
    switch (Kind) {
    case stSelectStatement:
        lines << kw(QStringLiteral("select"));
        columnList();
        lines << kw(QStringLiteral("from"));
        lines << QStringLiteral("  ") + table + QLatin1Char(';');
        break;
    case stInsertStatement:
        lines << kw(QStringLiteral("insert into ")) + table + QStringLiteral(" (");
        columnList();
        lines << QStringLiteral(")");
        lines << kw(QStringLiteral("values")) + QStringLiteral(" (");
        for (int i = 0; i < Columns.size(); ++i) {
            const QString sequence = Sequence ? Sequence(Columns.at(i)) : QString();
            lines << TaListPrefix(i)
                         + (sequence.isEmpty() ? placeholder(Columns.at(i))
                                               : name(sequence) + kw(QStringLiteral(".nextval")));
        }
        lines << QStringLiteral(");");
        break;
    case stUpdateStatement:
        lines << kw(QStringLiteral("update ")) + table;
        lines << kw(QStringLiteral("set "));
        for (int i = 0; i < Columns.size(); ++i) {
            lines << TaListPrefix(i) + name(Columns.at(i)) + QStringLiteral(" = ")
                         + placeholder(Columns.at(i));
        }
        keyLines();
        break;
    case stDeleteStatement:
        lines << kw(QStringLiteral("delete from ")) + table;
        keyLines();
        break;
    }
    return lines;
}

void TTableActions::CopyTemplate(TStatementTemplate Kind)
{
    if (!ObjectSelected()) {
        return;
    }
    const TConnID conn = Frame->ConnID();
    const QString schema = Frame->SchemaName();
    const QString table = Frame->Selected().Caption;
    QStringList columns;
    {
        auto ds = BrowserOpenQuery(Frame, conn, schema, table, TDDQueryColumnsPerTable::Class(),
                                   {Frame->GetObjectType()});
        for (; !ds->Eof(); ds->Next()) {
            columns << BrowserFieldText(*ds, QStringLiteral("NAME"));
        }
    }
    QStringList keys;
    if (Kind == stUpdateStatement || Kind == stDeleteStatement) {
        auto ds = BrowserOpenQuery(Frame, conn, schema, table, TDDQueryPrimaryKeyPerTable::Class());
        for (; !ds->Eof(); ds->Next()) {
            keys << BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME"));
        }
    }
    TdtmBrowserManager *settings = BrowserManager();
    const auto sequence = [&](const QString &Column) {
        return settings ? settings->GetSequence(conn, schema, table, Column) : QString();
    };
    QGuiApplication::clipboard()->setText(
        TemplateLines(Kind, table, columns, keys, sequence).join(QLatin1Char('\n')));
    Dialogs()->MessageDlg(tr("SQL statement has been copied to the clipboard"), mtInformation,
                          QMessageBox::Ok, false);
}

// ---------------------------------------------------------------------------------------------
// Column actions

void TTableActions::AddColumn()
{
    if (!ObjectSelected()) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolNewColumn>(
            Frame, Frame->ConnID(), Frame->SchemaName(), Frame->Selected().Caption))) {
        ReloadPage(TfreBrowserTables::tpColumns);
    }
}

void TTableActions::AlterColumn()
{
    const QString column = SelectedColumn();
    if (column.isEmpty() || !ObjectSelected()) {
        return;
    }
    auto dialog = std::make_unique<TfrmToolAlterColumn>(Frame, Frame->ConnID(), Frame->SchemaName(),
                                                        Frame->Selected().Caption);
    dialog->SetColumn(column);
    if (BrowserRunToolDialog(std::move(dialog))) {
        ReloadPage(TfreBrowserTables::tpColumns);
    }
}

void TTableActions::RenameColumn()
{
    TfreOracleBrowser::RequireVersion(Frame->ConnID(), OracleVersion92);
    const QString column = SelectedColumn();
    if (column.isEmpty() || !ObjectSelected()) {
        return;
    }
    QString newName;
    if (!BrowserAskNewName(Frame, tr("Rename column"), tr("Enter a new column name"), column,
                           newName)) {
        return;
    }
    RunCommand(TSQLCommandRenameColumn::Class(), {column, newName});
    ReloadPage(TfreBrowserTables::tpColumns);
}

void TTableActions::DropColumn()
{
    TfreOracleBrowser::RequireVersion(Frame->ConnID(), OracleVersion81);
    const QString column = SelectedColumn();
    if (column.isEmpty() || !ObjectSelected()) {
        return;
    }
    if (RunCommand(TSQLCommandDropColumn::Class(), {column},
                   tr("Are you sure you want to drop this column?"))) {
        ReloadPage(TfreBrowserTables::tpColumns);
    }
}

void TTableActions::SetUnusedColumn()
{
    TfreOracleBrowser::RequireVersion(Frame->ConnID(), OracleVersion81);
    const QString column = SelectedColumn();
    if (column.isEmpty() || !ObjectSelected()) {
        return;
    }
    if (RunCommand(TSQLCommandSetUnusedColumn::Class(), {column},
                   tr("Are you sure you want to set this column as unused?"))) {
        ReloadPage(TfreBrowserTables::tpColumns);
    }
}

void TTableActions::DefineFilter()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserDefineFilter(Frame, Frame->ConnID(), Frame->SchemaName(), Frame->Selected().Caption);
}

// ---------------------------------------------------------------------------------------------
// Constraint actions

void TTableActions::SwitchConstraint(bool Enable)
{
    const QString constraint = SelectedConstraint();
    if (constraint.isEmpty() || !ObjectSelected()) {
        return;
    }
    RunCommand(Enable ? TSQLCommandEnableConstraint::Class() : TSQLCommandDisableConstraint::Class(),
               {constraint});
    ReloadPage(TfreBrowserTables::tpConstraints);
}

void TTableActions::SwitchAllConstraints(bool Enable)
{
    if (!ObjectSelected()) {
        return;
    }
    QStringList names;
    for (int i = 0; i < Frame->lvConstraints->topLevelItemCount(); ++i) {
        names << Frame->lvConstraints->topLevelItem(i)->text(0);
    }
    // One statement per constraint, in list order, whatever its state; the first error stops.
    for (const QString &name : names) {
        RunCommand(Enable ? TSQLCommandEnableConstraint::Class()
                          : TSQLCommandDisableConstraint::Class(),
                   {name});
    }
    ReloadPage(TfreBrowserTables::tpConstraints);
}

void TTableActions::NewConstraint()
{
    if (!ObjectSelected()) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolNewConstraint>(
            Frame, Frame->ConnID(), Frame->SchemaName(), Frame->Selected().Caption))) {
        ReloadPage(TfreBrowserTables::tpConstraints);
    }
}

void TTableActions::DropConstraint()
{
    const QString constraint = SelectedConstraint();
    if (constraint.isEmpty() || !ObjectSelected()) {
        return;
    }
    if (RunCommand(TSQLCommandDropConstraint::Class(), {constraint},
                   tr("Are you sure you want to drop this constraint?"))) {
        ReloadPage(TfreBrowserTables::tpConstraints);
    }
}

void TTableActions::ConstraintOpenInSQL()
{
    const QString constraint = SelectedConstraint();
    const QString source = Frame->bsrConstraintSource->CodeEditor()->text();
    if (constraint.isEmpty() || source.trimmed().isEmpty()) {
        return;
    }
    BrowserOpenInEditor(Frame->ConnID(), source, constraint.toLower(), false);
}

// ---------------------------------------------------------------------------------------------
// Export of the listed objects' data

void ExportListedData(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                      const QStringList &Names)
{
    if (Names.isEmpty()) {
        throw std::runtime_error("There is nothing listed to export.");
    }
    TExportParameters params;
    params.Load();
    params.ConnID = ConnID;
    params.DataSet = nullptr;
    params.SQL.clear();
    params.TableList = Names;
    params.SchemaName = SchemaName;
    params.SetTableName(QString());
    bool waitCursor = false;
    const auto restore = qScopeGuard([&waitCursor] {
        if (waitCursor) {
            QApplication::restoreOverrideCursor();
        }
    });
    {
        auto dialog = std::make_unique<TfrmExportOutputDialog>(Owner, &params);
        if (TDialogManager::ExecModal(dialog.get()) != QDialog::Accepted) {
            return;
        }
    }
    params.Save();
    {
        // Many objects take a while: their names and row counts show, and Abort stops the run.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor = true;
        TfrmProgressWindow progress(Owner, QObject::tr("Export data"));
        progress.show();
        qint64 calls = 0;
        params.AbortRequested = [&progress, &calls, &params] {
            if (++calls % 50 == 0) {
                progress.IncProgress(params.TableName() + QStringLiteral(": row ") + QString::number(calls));
            }
            return progress.Aborted();
        };
        TExportManager(&params).ExportData(ConnID);
        params.AbortRequested = {};
        QApplication::restoreOverrideCursor();
        waitCursor = false;
    }
    if (params.ExportTarget == etFile && params.ViewExport) {
        if (Owner) {
            Owner->repaint();
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor = true;
        ShellExecuteFile(params.ExportFileName, QStringLiteral("opennew"));
    }
}
