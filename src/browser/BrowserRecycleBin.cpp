#include "browser/BrowserRecycleBin.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "core/DialogManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QToolBar>
#include <QTreeWidget>

#include <stdexcept>

namespace
{


TOracleManager &RbManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    return *manager;
}

} // namespace

TfreBrowserRecycleBin::TfreBrowserRecycleBin(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserRecycleBin"));

    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("tsInfo"));
    lvwInfo = BrowserMakeList(info, QStringLiteral("lvwInfo"), {tr("Property"), tr("Value")},
                              {150, 300});
    BrowserFlatLayout(info)->addWidget(lvwInfo);
    AddPage(info, tr("Info"));

    acPurgeRecycleBin =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acPurgeRecycleBin"),
                          tr("Purge recyclebin"), tr("Purge the Oracle recycle bin"));
    acEnableRecycleBin = BrowserMakeAction(this, tbrOracleBrowser,
                                           QStringLiteral("acEnableRecycleBin"),
                                           tr("Enable recyclebin"));
    acDisableRecycleBin = BrowserMakeAction(this, tbrOracleBrowser,
                                            QStringLiteral("acDisableRecycleBin"),
                                            tr("Disable Recyclebin"));
    connect(acPurgeRecycleBin, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { PurgeExecute(); }); });
    connect(acEnableRecycleBin, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { SwitchExecute(true); }); });
    connect(acDisableRecycleBin, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { SwitchExecute(false); }); });

    SetPageName(tr("Recyclebin"));
    Loaded();
}

bool TfreBrowserRecycleBin::IsAvailable(TConnID AConnID)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(AConnID),
                                OracleVersion100);
}

bool TfreBrowserRecycleBin::OwnSchema() const
{
    TOracleManager *manager = TOracleManager::Instance();
    return SchemaName().isEmpty()
           || (manager && manager->GetUserName(ConnID()).compare(SchemaName(), Qt::CaseInsensitive) == 0);
}

std::unique_ptr<TBrenvoDataset> TfreBrowserRecycleBin::OpenBinQuery(
    const QString &ObjectName, TOracleFactoryQueryClass QueryClass, const QStringList &CustomInfo)
{
    // The ALL views hold only the session user's own bin, whatever schema is shown.
    switch (BrowserSchemaReach(ConnID(), SchemaName())) {
    case TBrowserSchemaReach::Dba:
        return BrowserOpenDbaQuery(this, ConnID(), SchemaName(), ObjectName, QueryClass, CustomInfo);
    case TBrowserSchemaReach::Own:
        return BrowserOpenQuery(this, ConnID(), SchemaName(), ObjectName, QueryClass, CustomInfo);
    case TBrowserSchemaReach::None:
        break;
    }
    return nullptr;
}

void TfreBrowserRecycleBin::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                           const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = false;
    if (!Parent) {
        auto ds = OpenBinQuery(QString(),
                                   TDDQueryTypesInRecycleBin::Class());
        for (; ds && !ds->Eof(); ds->Next()) {
            TNodeItem *node = AddProc(this, nullptr, BrowserFieldText(*ds, QStringLiteral("TYPE")),
                                      -1, -1, rnType, true);
            if (node) {
                node->SetAlwaysVisible(true);
            }
        }
        return;
    }
    const quintptr level = Parent->Data().Data;
    if (level == rnType) {
        auto ds = OpenBinQuery(QString(),
                                   TDDQueryRecycleBin::Class(), {Parent->Data().Caption});
        for (; ds && !ds->Eof(); ds->Next()) {
            AddProc(this, Parent, BrowserFieldText(*ds, QStringLiteral("ORIGINAL_NAME")), -1, -1,
                    rnOriginal, true);
        }
    } else if (level == rnOriginal && Parent->Parent()) {
        auto ds = OpenBinQuery(QString(),
                                   TDDQueryRecycleBin::Class(),
                                   {Parent->Parent()->Data().Caption, Parent->Data().Caption});
        for (; ds && !ds->Eof(); ds->Next()) {
            AddProc(this, Parent, BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME")), -1, -1,
                    rnObject, false);
        }
    }
}

void TfreBrowserRecycleBin::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    if (PageIndex == rpInfo) {
        BrowserGuarded(this, [this] { LoadInfo(); });
    }
}

void TfreBrowserRecycleBin::LoadInfo()
{
    lvwInfo->clear();
    if (Selected().Data != rnObject || Selected().Caption.isEmpty()) {
        return;
    }
    auto ds = OpenBinQuery(Selected().Caption,
                               TDDQueryRecycleBinInfo::Class());
    if (!ds || ds->Eof()) {
        return;
    }
    const QList<QPair<QString, const char *>> rows{
        {tr("Version name"), "OBJECT_NAME"},    {tr("Operation"), "OPERATION"},
        {tr("Object type"), "TYPE"},            {tr("Original name"), "ORIGINAL_NAME"},
        {tr("Creation time"), "CREATETIME"},    {tr("Drop time"), "DROPTIME"},
        {tr("Tablespace name"), "TS_NAME"},     {tr("Partition name"), "PARTITION_NAME"},
        {tr("Can undrop"), "CAN_UNDROP"},       {tr("Can purge"), "CAN_PURGE"},
    };
    lvwInfo->setUpdatesEnabled(false);
    for (const auto &row : rows) {
        BrowserAddLine(lvwInfo, {row.first, BrowserFieldText(*ds, QString::fromLatin1(row.second))});
    }
    lvwInfo->setUpdatesEnabled(true);
}

QStringList TfreBrowserRecycleBin::PurgeStatements()
{
    if (OwnSchema()) {
        TSQLLines sql;
        BrowserBuildStatement(ConnID(), SchemaName(), QString(),
                              TSQLCommandPurgeRecyclebin::Class(), sql);
        return {sql.Lines().join(QLatin1Char(' '))};
    }
    const QString table = QStringLiteral("TABLE");
    QStringList statements;
    auto originals = OpenBinQuery(QString(),
                                      TDDQueryRecycleBin::Class(), {table});
    for (; originals && !originals->Eof(); originals->Next()) {
        auto versions = OpenBinQuery(QString(), TDDQueryRecycleBin::Class(),
            {table, BrowserFieldText(*originals, QStringLiteral("ORIGINAL_NAME"))});
        for (; versions && !versions->Eof(); versions->Next()) {
            statements << QStringLiteral("PURGE TABLE %1.%2")
                              .arg(QuoteOracleName(BrowserFieldText(*versions, QStringLiteral("OWNER"))),
                                   QuoteOracleName(BrowserFieldText(*versions,
                                                             QStringLiteral("OBJECT_NAME"))));
        }
    }
    return statements;
}

void TfreBrowserRecycleBin::PurgeExecute()
{
    const QStringList statements = PurgeStatements();
    if (!Dialogs()->ConfirmSQL(tr("Do you want to purge all objects in the recycle bin?"),
                               statements)) {
        return;
    }
    for (const QString &statement : statements) {
        RbManager().ExecQuery(ConnID(), this, QStringList{statement}, true);
    }
    RefreshList(true);
}

void TfreBrowserRecycleBin::SwitchExecute(bool On)
{
    RbManager().ExecQuery(ConnID(), this,
                          QStringList{On ? QStringLiteral("alter session set recyclebin = on")
                                         : QStringLiteral("alter session set recyclebin = off")},
                          true);
    RefreshList(true);
}

void RegisterRecycleBinBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserRecycleBin>(QStringLiteral("TfreBrowserRecycleBin")));
}
