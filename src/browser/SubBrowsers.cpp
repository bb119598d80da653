#include "browser/SubBrowsers.h"

#include "browser/BrowserFamily.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "core/Seams.h"
#include "language/BasicSqlViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/SQLCommandDDL.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

} // namespace

// ---------------------------------------------------------------------------------------------
// Grants

TfreSubBrowserGrants::TfreSubBrowserGrants(QWidget *AOwner) : TfreSubBrowser(AOwner)
{
    setObjectName(QStringLiteral("sbrGrants"));
    QVBoxLayout *layout = BrowserFlatLayout(this);
    tbrGrants = BrowserTextToolBar(this, QStringLiteral("tbrGrants"));
    alGrants = new TActionList(this);
    acGrant = BrowserMakeAction(this, tbrGrants, QStringLiteral("acGrant"), tr("&Grant ..."),
                                tr("Grant rights on this object"));
    acRevoke = BrowserMakeAction(this, tbrGrants, QStringLiteral("acRevoke"), tr("&Revoke"),
                                 tr("Revoke the selected rights"));
    alGrants->AddAction(acGrant);
    alGrants->AddAction(acRevoke);
    lvGrants = BrowserMakeList(this, QStringLiteral("lvGrants"),
                               {tr("Granted to"), tr("Privilege"), tr("Grant option?"),
                                tr("Granted by"), tr("Column name")},
                               {150, 125, 80, 150, 200});
    layout->addWidget(tbrGrants);
    layout->addWidget(lvGrants, 1);
    BrowserConnectAction(this, acGrant, &TfreSubBrowserGrants::acGrantExecute);
    BrowserConnectAction(this, acRevoke, &TfreSubBrowserGrants::acRevokeExecute);
    connect(lvGrants, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    Loaded();
    UpdateActions();
}

void TfreSubBrowserGrants::LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                                    const TSchemaData &ASelected, const QString &AObjectType)
{
    TfreSubBrowser::LoadData(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
    lvGrants->setUpdatesEnabled(false);
    lvGrants->clear();
    const auto done = qScopeGuard([this] {
        lvGrants->setUpdatesEnabled(true);
        UpdateActions();
    });
    if (!BrowserObjectSelected(FSchemaName, FSelected.Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FSelected.Caption,
                               TDDQueryGrantsPerTable::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvGrants, {BrowserFieldText(*ds, QStringLiteral("GRANTEE")),
                                  BrowserFieldText(*ds, QStringLiteral("PRIVILEGE")),
                                  BrowserFieldText(*ds, QStringLiteral("GRANTABLE")),
                                  BrowserFieldText(*ds, QStringLiteral("GRANTOR"))});
    }
    ds = BrowserOpenQuery(this, FConnID, FSchemaName, FSelected.Caption,
                          TDDQueryGrantsPerTableColumn::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvGrants, {BrowserFieldText(*ds, QStringLiteral("GRANTEE")),
                                  BrowserFieldText(*ds, QStringLiteral("PRIVILEGE")),
                                  BrowserFieldText(*ds, QStringLiteral("GRANTABLE")),
                                  BrowserFieldText(*ds, QStringLiteral("GRANTOR")),
                                  BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME"))});
    }
}

void TfreSubBrowserGrants::UpdateActions()
{
    acGrant->setEnabled(BrowserObjectSelected(FSchemaName, FSelected.Caption));
    acRevoke->setEnabled(lvGrants->currentItem() && lvGrants->currentItem()->isSelected());
}

void TfreSubBrowserGrants::acGrantExecute()
{
    auto dialog = std::make_unique<TfrmToolGrantRightsOnObject>(this, FConnID, FSchemaName,
                                                                FSelected.Caption);
    dialog->SetObjectType(FObjectType);
    if (BrowserRunToolDialog(std::move(dialog))) {
        Reload();
    }
}

void TfreSubBrowserGrants::acRevokeExecute()
{
    QTreeWidgetItem *item = lvGrants->currentItem();
    if (!item) {
        return;
    }
    // A column grant is revoked by the same statement: Oracle revokes a privilege on every column
    // it was granted on.
    BrowserBuildStatement(FConnID, FSchemaName, FSelected.Caption,
                          TSQLCommandRevokeFromObject::Class(), FSQL,
                          {item->text(0), item->text(1)});
    if (BrowserRunStatement(this, FConnID, FSQL, tr("Do you want to revoke these rights?"))) {
        Reload();
    }
}

// ---------------------------------------------------------------------------------------------
// Indexes

TfreSubBrowserIndexes::TfreSubBrowserIndexes(QWidget *AOwner) : TfreSubBrowser(AOwner)
{
    setObjectName(QStringLiteral("sbrIndexes"));
    QVBoxLayout *layout = BrowserFlatLayout(this);
    tbrIndexes = BrowserTextToolBar(this, QStringLiteral("tbrIndexes"));
    alIndexes = new TActionList(this);
    acnNewIndex = BrowserMakeAction(this, tbrIndexes, QStringLiteral("acnNewIndex"), tr("New index"));
    acnDropIndex =
        BrowserMakeAction(this, tbrIndexes, QStringLiteral("acnDropIndex"), tr("Drop index"));
    tbrIndexes->addSeparator();
    acnRebuildIndexes = BrowserMakeAction(this, tbrIndexes, QStringLiteral("acnRebuildIndexes"),
                                          tr("Rebuild indexes"));
    tbrIndexes->addSeparator();
    acnIndexOpenInSQL =
        BrowserMakeAction(this, tbrIndexes, QStringLiteral("acnIndexOpenInSQL"),
                          tr("&Open in SQL editor"), tr("Open the souce of the index in the SQL editor"));
    acnIndexOpenAllInSQL = BrowserMakeAction(this, tbrIndexes, QStringLiteral("acnIndexOpenAllInSQL"),
                                             tr("&Open all in SQL editor"),
                                             tr("Open the souce of all indexes in the SQL editor"));
    for (QAction *action : {acnNewIndex, acnDropIndex, acnRebuildIndexes, acnIndexOpenInSQL,
                            acnIndexOpenAllInSQL}) {
        alIndexes->AddAction(action);
    }
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splIndexes"));
    lvIndexes = BrowserMakeList(splitter, QStringLiteral("lvIndexes"),
                                {tr("Index name"), tr("Uniqueness"), tr("Columns"),
                                 tr("Index owner"), tr("Tablespace")},
                                {150, 80, 200, 100, 120});
    bsrIndexSource = new TfreBasicSqlViewer(splitter);
    bsrIndexSource->setObjectName(QStringLiteral("bsrIndexSource"));
    splitter->addWidget(lvIndexes);
    splitter->addWidget(bsrIndexSource);
    layout->addWidget(tbrIndexes);
    layout->addWidget(splitter, 1);
    BrowserConnectAction(this, acnNewIndex, &TfreSubBrowserIndexes::acnNewIndexExecute);
    BrowserConnectAction(this, acnDropIndex, &TfreSubBrowserIndexes::acnDropIndexExecute);
    BrowserConnectAction(this, acnRebuildIndexes, &TfreSubBrowserIndexes::acnRebuildIndexesExecute);
    BrowserConnectAction(this, acnIndexOpenInSQL, &TfreSubBrowserIndexes::acnIndexOpenInSQLExecute);
    BrowserConnectAction(this, acnIndexOpenAllInSQL, &TfreSubBrowserIndexes::acnIndexOpenAllInSQLExecute);
    connect(lvIndexes, &QTreeWidget::itemSelectionChanged, this, [this] {
        BrowserGuarded(this, [this] { lvIndexesSelect(); });
        UpdateActions();
    });
    Loaded();
    UpdateActions();
}

bool TfreSubBrowserIndexes::HasTable() const
{
    return BrowserObjectSelected(FSchemaName, FSelected.Caption);
}

void TfreSubBrowserIndexes::LoadData(TConnID AConnID, bool AUseDBAViews,
                                     const QString &ASchemaName, const TSchemaData &ASelected,
                                     const QString &AObjectType)
{
    TfreSubBrowser::LoadData(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
    {
        const QSignalBlocker blocker(lvIndexes);
        lvIndexes->clear();
    }
    bsrIndexSource->Clear();
    const auto done = qScopeGuard([this] { UpdateActions(); });
    if (!HasTable()) {
        return;
    }
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FSelected.Caption,
                               TDDQueryIndexesPerTable::Class());
    // One line per index; two indexes of one name in different schemas stay apart.
    QList<QStringList> lines;
    QHash<QString, int> lineOf;
    for (; !ds->Eof(); ds->Next()) {
        const QString name = BrowserFieldText(*ds, QStringLiteral("INDEX_NAME"));
        const QString owner = BrowserFieldText(*ds, QStringLiteral("INDEX_OWNER"));
        const QString key = owner + QLatin1Char('.') + name;
        const QString column = BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME"));
        auto it = lineOf.constFind(key);
        if (it == lineOf.constEnd()) {
            lineOf.insert(key, int(lines.size()));
            lines.append({name, QString(), column, owner, QString()});
            it = lineOf.constFind(key);
        } else {
            QStringList &line = lines[it.value()];
            line[2] += QStringLiteral(", ") + column;
        }
        QStringList &line = lines[it.value()];
        line[1] = BrowserFieldText(*ds, QStringLiteral("UNIQUENESS"));
        line[4] = BrowserFieldText(*ds, QStringLiteral("TABLESPACE_NAME"));
    }
    const QSignalBlocker blocker(lvIndexes);
    for (const QStringList &line : lines) {
        BrowserAddLine(lvIndexes, line);
    }
    BrowserWidenColumns(lvIndexes);
}

void TfreSubBrowserIndexes::UpdateActions()
{
    QTreeWidgetItem *item = lvIndexes->currentItem();
    const bool line = item && item->isSelected();
    acnNewIndex->setEnabled(true);
    acnDropIndex->setEnabled(HasTable() && line);
    acnRebuildIndexes->setEnabled(HasTable());
    acnIndexOpenInSQL->setEnabled(line && !bsrIndexSource->CodeEditor()->text().isEmpty());
    acnIndexOpenAllInSQL->setEnabled(lvIndexes->topLevelItemCount() > 0);
}

void TfreSubBrowserIndexes::lvIndexesSelect()
{
    bsrIndexSource->Clear();
    QTreeWidgetItem *item = lvIndexes->currentItem();
    if (!item || !item->isSelected()) {
        return;
    }
    // The index is asked for under its own owner: another schema's index on the table is not
    // found under the table's schema.
    const QString owner = item->text(3).isEmpty() ? FSchemaName : item->text(3);
    const QString ddl = BrowserGenerateScript(
        FConnID, TScriptGeneratorClass::TScriptIndexGenerator, QStringLiteral("INDEX"),
        item->text(0), owner);
    bsrIndexSource->SetSource(item->text(0), ddl, 0);
}

void TfreSubBrowserIndexes::acnNewIndexExecute()
{
    auto dialog = std::make_unique<TfrmToolNewIndex>(this, FConnID, FSchemaName, FSelected.Caption);
    QTreeWidgetItem *item = lvIndexes->currentItem();
    if (item && item->isSelected() && !item->text(4).isEmpty()) {
        dialog->SelectTablespace(item->text(4));
    }
    if (BrowserRunToolDialog(std::move(dialog))) {
        Reload();
    }
}

void TfreSubBrowserIndexes::acnDropIndexExecute()
{
    QTreeWidgetItem *item = lvIndexes->currentItem();
    if (!item || !item->isSelected()) {
        return;
    }
    // Dropped under its own owner, so another schema's index is the one dropped.
    const QString owner = item->text(3).isEmpty() ? FSchemaName : item->text(3);
    BrowserBuildStatement(FConnID, owner, item->text(0), TSQLCommandDropIndex::Class(), FSQL);
    if (BrowserRunStatement(this, FConnID, FSQL, tr("Are you sure you want to drop this index?"))) {
        Reload();
    }
}

void TfreSubBrowserIndexes::acnRebuildIndexesExecute()
{
    QTreeWidgetItem *item = lvIndexes->currentItem();
    const QString index = item && item->isSelected() ? item->text(0) : QString();
    if (BrowserRunToolDialog(
            std::make_unique<TfrmToolIndexesMove>(this, FConnID, FSchemaName, index))) {
        Reload();
    }
}

void TfreSubBrowserIndexes::acnIndexOpenInSQLExecute()
{
    QTreeWidgetItem *item = lvIndexes->currentItem();
    if (!item || bsrIndexSource->CodeEditor()->text().isEmpty()) {
        return;
    }
    BrowserOpenInEditor(FConnID, bsrIndexSource->CodeEditor()->text(), item->text(0).toLower(), false);
}

QString TfreSubBrowserIndexes::AllIndexesSource()
{
    QString text;
    auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FSelected.Caption,
                               TDDQueryAllIndexesPerTable::Class());
    for (; !ds->Eof(); ds->Next()) {
        text += BrowserGenerateScript(
                    FConnID, TScriptGeneratorClass::TScriptIndexGenerator, QStringLiteral("INDEX"),
                    BrowserFieldText(*ds, QStringLiteral("INDEX_NAME")),
                    BrowserFieldText(*ds, QStringLiteral("INDEX_OWNER")))
                + QLatin1Char('\n');
    }
    return text;
}

void TfreSubBrowserIndexes::acnIndexOpenAllInSQLExecute()
{
    const QString text = AllIndexesSource();
    BrowserOpenInEditor(FConnID, text, (FSelected.Caption + QStringLiteral("_INDEXES")).toLower(),
                        false);
}

// ---------------------------------------------------------------------------------------------
// Columns

void LoadTableCommentMemo(QObject *Owner, TConnID ConnID, const QString &SchemaName,
                          const QString &ObjectName, QPlainTextEdit *Memo)
{
    Memo->clear();
    if (!BrowserObjectSelected(SchemaName, ObjectName)) {
        return;
    }
    auto ds = BrowserOpenQuery(Owner, ConnID, SchemaName, ObjectName, TDDQueryTableComment::Class());
    QStringList lines;
    for (; !ds->Eof(); ds->Next()) {
        lines << BrowserFieldText(*ds, QStringLiteral("COMMENTS"));
    }
    Memo->setPlainText(lines.join(QLatin1Char('\n')));
}

bool RunTableCommentsDialog(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                            const QString &ObjectName, QPlainTextEdit *Memo)
{
    auto dialog = std::make_unique<TfrmToolAlterTableComments>(Owner, ConnID, SchemaName, ObjectName);
    const QString text = Memo->toPlainText();
    dialog->SetComments(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
    return BrowserRunToolDialog(std::move(dialog));
}

TfreSubBrowserColumns::TfreSubBrowserColumns(QWidget *AOwner) : TfreSubBrowser(AOwner)
{
    setObjectName(QStringLiteral("sbrColumns"));
    QVBoxLayout *layout = BrowserFlatLayout(this);
    lvColumns = BrowserMakeList(this, QStringLiteral("lvColumns"),
                                {tr("Column"), tr("#"), tr("Data type"), tr("Null?"),
                                 tr("Default"), tr("Comments")},
                                {150, 25, 130, 75, 150, 150}, {1});
    tbrColumns = BrowserTextToolBar(this, QStringLiteral("tbrColumns"));
    alColumns = new TActionList(this);
    acnSetComments = BrowserMakeAction(this, tbrColumns, QStringLiteral("acnSetComments"),
                                       tr("Set comments ..."));
    alColumns->AddAction(acnSetComments);
    mmoComments = new QPlainTextEdit(this);
    mmoComments->setObjectName(QStringLiteral("mmoComments"));
    mmoComments->setReadOnly(true);
    mmoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoComments->setMaximumHeight(80);
    mmoComments->viewport()->installEventFilter(this);
    layout->addWidget(lvColumns, 1);
    layout->addWidget(tbrColumns);
    layout->addWidget(mmoComments);
    BrowserConnectAction(this, acnSetComments, &TfreSubBrowserColumns::acnSetCommentsExecute);
    Loaded();
    UpdateActions();
}

bool TfreSubBrowserColumns::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == mmoComments->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        if (acnSetComments->isEnabled()) {
            acnSetComments->trigger();
        }
        return true;
    }
    return TfreSubBrowser::eventFilter(Watched, Event);
}

void TfreSubBrowserColumns::LoadData(TConnID AConnID, bool AUseDBAViews,
                                     const QString &ASchemaName, const TSchemaData &ASelected,
                                     const QString &AObjectType)
{
    TfreSubBrowser::LoadData(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
    lvColumns->clear();
    const auto done = qScopeGuard([this] { UpdateActions(); });
    if (BrowserObjectSelected(FSchemaName, FSelected.Caption)) {
        auto ds = BrowserOpenQuery(this, FConnID, FSchemaName, FSelected.Caption,
                                   TDDQueryColumnsPerTable::Class(), {FObjectType});
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(lvColumns, {BrowserFieldText(*ds, QStringLiteral("NAME")),
                                       BrowserFieldText(*ds, QStringLiteral("ID")),
                                       BrowserDataTypeText(*ds),
                                       BrowserFieldText(*ds, QStringLiteral("NULLABLE")),
                                       BrowserFieldText(*ds, QStringLiteral("DATA_DEFAULT")).trimmed(),
                                       BrowserFieldText(*ds, QStringLiteral("COMMENTS"))});
        }
    }
    LoadComments();
}

void TfreSubBrowserColumns::LoadComments()
{
    LoadTableCommentMemo(this, FConnID, FSchemaName, FSelected.Caption, mmoComments);
}

void TfreSubBrowserColumns::UpdateActions()
{
    acnSetComments->setEnabled(BrowserObjectSelected(FSchemaName, FSelected.Caption));
}

void TfreSubBrowserColumns::acnSetCommentsExecute()
{
    if (RunTableCommentsDialog(this, FConnID, FSchemaName, FSelected.Caption, mmoComments)) {
        LoadComments();
    }
}
