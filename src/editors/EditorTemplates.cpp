#include "editors/EditorTemplates.h"

#include "core/CharCase.h"
#include "core/DialogManager.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/ProgressWindows.h"
#include "core/Seams.h"
#include "editors/EditorFrame.h"
#include "editors/FileEditorPanel.h"
#include "editors/TemplateWizards.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QListWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <stdexcept>

namespace
{

QString K(const QString &Text)
{
    return ApplyKeywordCase(Text);
}

// A bind variable's name for a column: the letters, digits, "_", "$" and "#" of the name, any
// other character (a blank or a quote of a quoted name) as "_".
QString BindName(const QString &Column)
{
    QString name = Column;
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        name = name.mid(1, name.size() - 2);
    }
    for (QChar &c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#')) {
            c = u'_';
        }
    }
    return QStringLiteral(":p_") + name;
}

// Keyword case for a name that is not quoted; a quoted name keeps its letters.
QString KName(const QString &Name)
{
    return Name.trimmed().startsWith(u'"') ? Name : K(Name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Texts

QStringList DMLStatementLines(TDMLStatementKind Kind, const QString &Table,
                              const QStringList &Columns, const QStringList &PrimaryKey)
{
    QStringList lines;
    const auto list = [&lines, &Columns](const QString &first, const QString &others,
                                         const std::function<QString(const QString &)> &text) {
        for (int i = 0; i < Columns.size(); ++i) {
            lines << (i == 0 ? first : others) + text(Columns[i]);
        }
    };
    const auto plain = [](const QString &c) { return c; };
    const auto assign = [](const QString &c) { return c + QStringLiteral(" = ") + BindName(c); };
    switch (Kind) {
    case dskSelect:
        lines << QStringLiteral("select");
        list(QStringLiteral("  "), QStringLiteral(" ,"), plain);
        lines << QStringLiteral("from") << QStringLiteral("  ") + Table + u';';
        break;
    case dskInsert:
        lines << QStringLiteral("insert into ") + Table + QStringLiteral(" (");
        list(QStringLiteral("  "), QStringLiteral(" ,"), plain);
        lines << QStringLiteral(")") << QStringLiteral("values (");
        list(QStringLiteral("  "), QStringLiteral(" ,"), [](const QString &c) { return BindName(c); });
        lines << QStringLiteral(");");
        break;
    case dskUpdate:
        lines << QStringLiteral("update ") + Table << QStringLiteral("set");
        list(QStringLiteral("  "), QStringLiteral(" ,"), assign);
        for (int i = 0; i < PrimaryKey.size(); ++i) {
            QString line = (i == 0 ? QStringLiteral("where ") : QStringLiteral("  and ")) +
                           assign(PrimaryKey[i]);
            if (i == PrimaryKey.size() - 1) {
                line += u';';
            }
            lines << line;
        }
        break;
    case dskDelete:
        lines << QStringLiteral("delete from ") + Table;
        list(QStringLiteral("where "), QStringLiteral("  and "), assign);
        break;
    }
    return lines;
}

QStringList SQLQueryLines(const QList<TQueryWizardItem> &Columns,
                          const QList<TQueryWizardItem> &Tables, const QStringList &OrderBy,
                          const TForeignKeyLookup &Lookup, const TJoinProgress &Progress,
                          int ListedTables)
{
    QStringList lines;
    lines << K(QStringLiteral("SELECT"));
    for (int i = 0; i < Columns.size(); ++i) {
        lines << (i == 0 ? QStringLiteral("  ") : QStringLiteral(" ,")) +
                     (Columns[i].Name + u' ' + Columns[i].Alias).trimmed();
    }
    lines << K(QStringLiteral("FROM"));
    for (int i = 0; i < Tables.size(); ++i) {
        lines << (i == 0 ? QStringLiteral("  ") : QStringLiteral(" ,")) +
                     (QuoteOracleNameIfNeeded(Tables[i].Name) + u' ' + Tables[i].Alias).trimmed();
    }
    const auto q = [](const TQueryWizardItem &t) {
        return t.Alias.trimmed().isEmpty() ? QuoteOracleNameIfNeeded(t.Name) : t.Alias.trimmed();
    };
    const int max = ListedTables >= 0 ? ListedTables : int(Tables.size());
    bool first = true;
    for (int i = 0; i < Tables.size(); ++i) {
        for (int j = 0; j < Tables.size(); ++j) {
            if (i == j) {
                continue;
            }
            if (Lookup) {
                for (const auto &[from, to] : Lookup(Tables[i].Name, Tables[j].Name)) {
                    lines << (first ? K(QStringLiteral("WHERE ")) : K(QStringLiteral("  AND "))) +
                                 q(Tables[i]) + u'.' + QuoteOracleNameIfNeeded(from) +
                                 QStringLiteral(" = ") + q(Tables[j]) + u'.' +
                                 QuoteOracleNameIfNeeded(to);
                    first = false;
                }
            }
            if (Progress && Progress(i, max)) {
                return lines;
            }
        }
    }
    if (!OrderBy.isEmpty()) {
        lines << K(QStringLiteral("ORDER BY"));
        for (int i = 0; i < OrderBy.size(); ++i) {
            lines << (i == 0 ? QStringLiteral("  ") : QStringLiteral(" ,")) + OrderBy[i];
        }
    }
    return lines;
}

QString PackageRoutineDeclaration(const QString &Line)
{
    QString text = Line.trimmed();
    const QString upper = text.toUpper();
    if (upper.startsWith(QLatin1String("FUNCTION ")) ||
        upper.startsWith(QLatin1String("PROCEDURE "))) {
        const int blank = text.indexOf(u' ');
        for (int i = 0; i < blank; ++i) {
            if (text[i] >= u'a' && text[i] <= u'z') {
                text[i] = QChar(text[i].unicode() - 32);
            }
        }
    } else if (upper.contains(QLatin1String(" RETURN "))) {
        text = K(QStringLiteral("FUNCTION ")) + text;
    } else {
        text = K(QStringLiteral("PROCEDURE ")) + text;
    }
    if (text.endsWith(u';')) {
        text.chop(1);
    }
    return text;
}

QString PackageRoutineName(const QString &Declaration)
{
    const int blank = Declaration.indexOf(u' ');
    if (blank < 0) {
        return {};
    }
    QString rest = Declaration.mid(blank + 1).trimmed();
    const int end = rest.indexOf(QRegularExpression(QStringLiteral("[ (;]")));
    return end < 0 ? rest : rest.left(end);
}

QStringList PackageLines(const QString &Name, const QStringList &MemoLines)
{
    const QString n = Name.isEmpty() ? QStringLiteral("PackageName") : Name;
    QStringList routines;
    for (const QString &line : MemoLines) {
        if (!line.trimmed().isEmpty()) {
            routines << PackageRoutineDeclaration(line);
        }
    }
    QStringList lines;
    lines << K(QStringLiteral("CREATE OR REPLACE PACKAGE ")) + n + K(QStringLiteral(" IS"));
    lines << QString();
    for (const QString &d : routines) {
        lines << QStringLiteral("  ") + d + u';';
    }
    lines << QString();
    lines << K(QStringLiteral("END ")) + n + u';';
    lines << QStringLiteral("/");
    lines << K(QStringLiteral("CREATE OR REPLACE PACKAGE BODY ")) + n + K(QStringLiteral(" IS"));
    lines << QString() << QString();
    for (const QString &d : routines) {
        lines << QStringLiteral("  ") + d + K(QStringLiteral(" IS"));
        lines << K(QStringLiteral("  BEGIN"));
        lines << K(QStringLiteral("    NULL;"));
        lines << K(QStringLiteral("  END ")) + PackageRoutineName(d) + u';';
        lines << QString() << QString();
    }
    lines << K(QStringLiteral("END ")) + n + u';';
    lines << QStringLiteral("/");
    return lines;
}

QStringList TriggerLines(const TTriggerSpec &Spec)
{
    QStringList lines;
    lines << K(QStringLiteral("CREATE OR REPLACE TRIGGER ")) + Spec.Name;
    lines << QStringLiteral("  ") + K(Spec.FireMoment) + u' ' + K(Spec.Events);
    lines << K(QStringLiteral("  ON ")) + KName(Spec.On);
    if (Spec.DML) {
        if (!Spec.Referencing.isEmpty()) {
            lines << K(QStringLiteral("  REFERENCING ")) + Spec.Referencing;
        }
        if (Spec.ForEachRow) {
            lines << K(QStringLiteral("  FOR EACH ROW"));
        }
    }
    if (Spec.AutonomousTransaction) {
        lines << K(QStringLiteral("DECLARE"));
        lines << K(QStringLiteral("  PRAGMA AUTONOMOUS_TRANSACTION")) + u';';
    }
    lines << K(QStringLiteral("BEGIN"));
    lines << QString();
    lines << QStringLiteral("  /* Enter your PL/SQL implementation of the trigger here ... */");
    lines << K(QStringLiteral("  NULL")) + u';';
    lines << QString();
    lines << K(QStringLiteral("end")) + u';';
    lines << QStringLiteral("/");
    return lines;
}

QList<QPair<QString, QString>> ForeignKeyColumns(TConnID ConnID, const QString &Schema,
                                                 const QString &From, const QString &To)
{
    QList<QPair<QString, QString>> result;
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager || ConnID <= 0) {
        return result;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, Schema, From, TDDQueryFKBetweenTables::Class(), sql,
                                    To);
    std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(ConnID, nullptr, sql));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        result.append({ds->FieldByName(QStringLiteral("FROM_COLUMN")).AsString(),
                       ds->FieldByName(QStringLiteral("TO_COLUMN")).AsString()});
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Execute

bool TBrenvoEditorCodeTemplate::Execute(TConnID AConnID)
{
    FConnID = AConnID;
    std::unique_ptr<TfrmTemplateWizard> wizard(CreateWizard(AConnID));
    if (wizard && TDialogManager::ExecModal(wizard.get()) != QDialog::Accepted) {
        return false;
    }
    auto *module =
        dynamic_cast<TModuleNewWindow *>(ModuleManager()->FindModuleByName(ModuleClass()));
    const TBasicModulePanelClass *panelClass = module ? module->GetPanelClass() : nullptr;
    if (!panelClass || !ModulePanelManager) {
        throw std::runtime_error("The editor for this template is not available.");
    }
    auto *panel = qobject_cast<TfrePanelStandardFileEditor *>(
        ModulePanelManager->CreateConnectedModulePanel(panelClass, module, FConnID));
    if (!panel) {
        throw std::runtime_error("The editor for this template is not available.");
    }
    QStringList lines;
    WriteCode(lines, wizard.get());
    // Each line ends with the editor's line end for new texts.
    QString text;
    for (const QString &line : lines) {
        text += line + u'\n';
    }
    TfreStandardEdit *frame = panel->OpenThisSource(text, GetFileName(wizard.get()));
    if (frame && frame->Editor() && !frame->Editor()->isModified()) {
        // An empty text changed nothing; the tab still counts as new work: one change that
        // leaves the text as it is (undone by one Undo).
        QsciScintilla *editor = frame->Editor();
        editor->beginUndoAction();
        editor->insertAt(QStringLiteral(" "), 0, 0);
        editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, 1L);
        editor->endUndoAction();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The templates

void TTemplateView::WriteCode(QStringList &Writer, TfrmTemplateWizard *)
{
    Writer << K(QStringLiteral("CREATE OR REPLACE VIEW")) + QStringLiteral(" ViewName ") +
                  K(QStringLiteral("AS"));
    Writer << K(QStringLiteral("SELECT")) << QString() << K(QStringLiteral("FROM")) << QString()
           << K(QStringLiteral("WHERE")) << QString() << K(QStringLiteral("WITH CHECK OPTION"))
           << QString();
}

TfrmTemplateWizard *TTemplateDMLStatement::CreateWizard(TConnID AConnID) const
{
    return new TfrmNewDMLStatementWizard(nullptr, AConnID);
}

void TTemplateDMLStatement::WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard)
{
    auto *wizard = qobject_cast<TfrmNewDMLStatementWizard *>(Wizard);
    if (!wizard) {
        return;
    }
    const QString table = wizard->TableName();
    QStringList columns;
    for (const QString &c : wizard->CheckedColumns()) {
        columns << QuoteOracleNameIfNeeded(c);
    }
    TDMLStatementKind kind = dskDelete;
    if (wizard->rbnSelect->isChecked()) {
        kind = dskSelect;
    } else if (wizard->rbnInsert->isChecked()) {
        kind = dskInsert;
    } else if (wizard->rbnUpdate->isChecked()) {
        kind = dskUpdate;
    }
    QStringList key;
    if (kind == dskUpdate) {
        TOracleManager *manager = TOracleManager::Instance();
        if (manager && FConnID > 0) {
            TSQLLines sql;
            OracleQueryFactory().BuildQuery(FConnID, manager->GetCurrentSchema(FConnID), table,
                                            TDDQueryPrimaryKeyPerTable::Class(), sql);
            std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(FConnID, nullptr, sql));
            for (ds->First(); !ds->Eof(); ds->Next()) {
                key << QuoteOracleNameIfNeeded(
                    ds->FieldByName(QStringLiteral("COLUMN_NAME")).AsString());
            }
        }
    }
    Writer << DMLStatementLines(kind, QuoteOracleNameIfNeeded(table), columns, key);
}

TfrmTemplateWizard *TTemplateSQLQuery::CreateWizard(TConnID AConnID) const
{
    return new TfrmNewSQLQueryWizard(nullptr, AConnID);
}

void TTemplateSQLQuery::WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard)
{
    auto *wizard = qobject_cast<TfrmNewSQLQueryWizard *>(Wizard);
    if (!wizard) {
        return;
    }
    QList<TQueryWizardItem> columns;
    for (int i = 0; i < wizard->lvwColumns->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = wizard->lvwColumns->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            columns.append({item->text(0), item->text(1)});
        }
    }
    QList<TQueryWizardItem> tables;
    for (int i = 0; i < wizard->lvwTables->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = wizard->lvwTables->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            tables.append(
                {item->data(0, TfrmNewSQLQueryWizard::NameRole).toString(), item->text(1)});
        }
    }
    QStringList orderBy;
    for (int i = 0; i < wizard->lvwOrderBy->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = wizard->lvwOrderBy->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            orderBy << item->text(0);
        }
    }
    // The wait window is modal to the whole program: while the foreign keys are read, only its
    // Abort takes input.
    TfrmWait wait(wizard, true, true);
    wait.SetMessage(QObject::tr("Building the SQL statement"));
    wait.SetProgressMax(wizard->lvwTables->topLevelItemCount());
    wait.setWindowModality(Qt::ApplicationModal);
    wait.show();
    const QString schema = wizard->SchemaName();
    const TConnID connID = FConnID;
    Writer << SQLQueryLines(
        columns, tables, orderBy,
        [connID, &schema](const QString &from, const QString &to) {
            return ForeignKeyColumns(connID, schema, from, to);
        },
        [&wait](int position, int) {
            wait.SetProgress(position);
            return wait.IsAborted();
        },
        wizard->lvwTables->topLevelItemCount());
}

TfrmTemplateWizard *TTemplatePackage::CreateWizard(TConnID AConnID) const
{
    return new TfrmNewPackageWizard(nullptr, AConnID);
}

QString TTemplatePackage::GetFileName(TfrmTemplateWizard *Wizard) const
{
    auto *wizard = qobject_cast<TfrmNewPackageWizard *>(Wizard);
    return wizard && !wizard->edtPackageName->text().isEmpty()
               ? K(wizard->edtPackageName->text())
               : QString();
}

void TTemplatePackage::WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard)
{
    auto *wizard = qobject_cast<TfrmNewPackageWizard *>(Wizard);
    if (wizard) {
        Writer << PackageLines(wizard->edtPackageName->text(),
                               wizard->mmoProcs->toPlainText().split(u'\n'));
    }
}

TfrmTemplateWizard *TTemplateTrigger::CreateWizard(TConnID AConnID) const
{
    return new TfrmNewTriggerWizard(nullptr, AConnID);
}

QString TTemplateTrigger::GetFileName(TfrmTemplateWizard *Wizard) const
{
    auto *wizard = qobject_cast<TfrmNewTriggerWizard *>(Wizard);
    return wizard ? wizard->edtTriggerName->text() : QString();
}

void TTemplateTrigger::WriteCode(QStringList &Writer, TfrmTemplateWizard *Wizard)
{
    auto *wizard = qobject_cast<TfrmNewTriggerWizard *>(Wizard);
    if (!wizard) {
        return;
    }
    TTriggerSpec spec;
    spec.Name = wizard->edtTriggerName->text();
    spec.FireMoment = wizard->FireMoment();
    spec.Events = wizard->TriggerEvents();
    spec.On = wizard->TriggerOn();
    spec.Referencing = wizard->TriggerReferencing();
    spec.DML = wizard->TriggerKind() == tkDML;
    spec.ForEachRow = wizard->chkForEachRow->isChecked();
    spec.AutonomousTransaction = wizard->chkAutonomousTransaction->isChecked();
    Writer << TriggerLines(spec);
}

bool TTemplateConnection::Execute(TConnID)
{
    if (dtmConnections) {
        dtmConnections->NewConnection();
    }
    return true;
}

bool TTemplateProject::Execute(TConnID)
{
    if (!dtmProjectManager) {
        return false;
    }
    // The same question as every other road that replaces the project (autosave first).
    if (!dtmProjectManager->CanCloseProject()) {
        return false;
    }
    dtmProjectManager->NewProject(true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace
{

template <class T>
TBrenvoCodeTemplateClass TemplateClass(const char *ClassName, const QString &Description,
                                       const QString &FullDescription, bool NeedConnection,
                                       const char *ModuleClass, const char *WizardClass)
{
    TBrenvoCodeTemplateClass c;
    c.ClassName = QString::fromLatin1(ClassName);
    c.Description = Description;
    c.FullDescription = FullDescription;
    c.NeedConnection = NeedConnection;
    c.ModuleClass = QString::fromLatin1(ModuleClass);
    c.WizardClass = QString::fromLatin1(WizardClass);
    c.Create = [] { return std::make_unique<T>(); };
    return c;
}

} // namespace

void RegisterCodeTemplates()
{
    TTemplateManager *m = TemplateManager();
    if (m->IndexOfClass(QStringLiteral("TTemplateView")) >= 0) {
        return;
    }
    const QString newGroup = QStringLiteral("New");
    const QString database = QStringLiteral("Database");
    const QString files = QStringLiteral("Files");
    m->RegisterTemplate(newGroup, TemplateClass<TTemplateConnection>(
                                      "TTemplateConnection", QStringLiteral("Connection"),
                                      QStringLiteral("Create a new connection to an Oracle database."),
                                      false, "", ""));
    m->RegisterTemplate(database, TemplateClass<TTemplateDMLStatement>(
                                      "TTemplateDMLStatement", QStringLiteral("DML statement"),
                                      QString(), true, "TModuleSQLEditor",
                                      "TfrmNewDMLStatementWizard"));
    m->RegisterTemplate(files, TemplateClass<TTemplateEmptyPLSQL>(
                                   "TTemplateEmptyPLSQL", QStringLiteral("PL/SQL file"),
                                   QStringLiteral("Create a new empty file in the PL/SQL editor."),
                                   true, "TModulePLSQLEditor", ""));
    m->RegisterTemplate(files, TemplateClass<TTemplateEmptySQL>(
                                   "TTemplateEmptySQL", QStringLiteral("SQL file"),
                                   QStringLiteral("Create a new empty file in the SQL editor."),
                                   true, "TModuleSQLEditor", ""));
    m->RegisterTemplate(
        database,
        TemplateClass<TTemplatePackage>(
            "TTemplatePackage", QStringLiteral("Package"),
            QStringLiteral("Create the skeleton code for a new PL/SQL package, and open it in the "
                           "PL/SQL editor."),
            true, "TModulePLSQLEditor", "TfrmNewPackageWizard"));
    m->RegisterTemplate(newGroup, TemplateClass<TTemplateSQLQuery>(
                                      "TTemplateSQLQuery", QStringLiteral("SQL query"), QString(),
                                      true, "TModuleSQLEditor", "TfrmNewSQLQueryWizard"));
    m->RegisterTemplate(
        database,
        TemplateClass<TTemplateTrigger>(
            "TTemplateTrigger", QStringLiteral("Trigger"),
            QStringLiteral("Create a new database trigger. A guided step-by-step process will help "
                           "to create the trigger skeleton code."),
            true, "TModulePLSQLEditor", "TfrmNewTriggerWizard"));
    m->RegisterTemplate(database, TemplateClass<TTemplateView>("TTemplateView",
                                                               QStringLiteral("View"), QString(),
                                                               true, "TModuleSQLEditor", ""));
}

void RegisterProjectTemplate()
{
    TTemplateManager *m = TemplateManager();
    if (m->IndexOfClass(QStringLiteral("TTemplateProject")) >= 0) {
        return;
    }
    TBrenvoCodeTemplateClass c = TemplateClass<TTemplateProject>(
        "TTemplateProject", QStringLiteral("Project"),
        QStringLiteral("Create a new Brenvo project. Projects group related files, to ease in "
                       "navigating project sources on disk."),
        false, "", "");
    c.HasIcon = false;
    m->RegisterTemplate(QStringLiteral("New"), std::move(c));
}
