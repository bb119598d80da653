/*
 * Supplies a table browser whose overrides record their calls in a log, and two scoped fixtures
 * that swap a global manager for a test's life. FillBrowseList runs a query and hands each row to
 * the AddProc it is given: a call without a parent yields the root nodes, a call with one yields
 * that node's children. Page loading goes to the base class first and is then logged with the
 * selected caption. Each fixture saves the global pointer it replaces and puts it back, so nested
 * ones must end in reverse order.
 */
#pragma once

// A small browser frame over the table list of the embedded engine, with columns as the children
// of each table, three detail pages that log their loading, and a fresh database per fixture.

#include "../oracle/OracleManagerTestUtil.h"

#include "browser/OracleBrowser.h"
#include "core/ConfigManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

// A frame on a detail page with one action that answers Ctrl+K.
class TTestPageFrame : public TfreBasic
{
    Q_OBJECT
public:
    explicit TTestPageFrame(QWidget *parent) : TfreBasic(parent)
    {
        List = new TActionList(this);
        Act = new QAction(QStringLiteral("Page action"), this);
        Act->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        Act->setShortcutContext(Qt::WindowShortcut);
        List->AddAction(Act);
        // Qt judges a shortcut's context by the widgets the action was added to, so being a child
        // of the frame is not enough.
        addAction(Act);
        auto *layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        layout->addWidget(Edit);
        // Each page has a frame with the same Ctrl+K, so the separate counters show whose action
        // fired.
        connect(Act, &QAction::triggered, this, [this] { ++Fired; });
    }
    TActionList *List = nullptr;
    QAction *Act = nullptr;
    QLineEdit *Edit = nullptr;
    int Fired = 0;
};

// The public switches are read while the list is being filled, so set them before the fill they
// should affect.
class TTestTableBrowser : public TfreOracleBrowser
{
    Q_OBJECT
public:
    // Passed to AddProc for each node and read back as record.Data to tell a group from a table.
    enum { dcGroup = 1, dcTable = 2, dcColumn = 3 };

    explicit TTestTableBrowser(QWidget *parent = nullptr) : TfreOracleBrowser(parent)
    {
        for (const char *caption : {"Columns", "Data", "Grants"}) {
            auto *page = new QWidget;
            auto *layout = new QVBoxLayout(page);
            auto *frame = new TTestPageFrame(page);
            frame->setObjectName(QStringLiteral("fre") + QString::fromLatin1(caption));
            layout->addWidget(frame);
            PageFrames.append(frame);
            AddPage(page, QString::fromLatin1(caption));
        }
        for (const char *name : {"Open", "Describe", "Drop"}) {
            QAction *action = pumList->addAction(QString::fromLatin1(name));
            // True for Open and Describe, false for Drop. The QByteArray makes this a comparison
            // of text instead of pointers.
            action->setProperty("Default", QByteArray(name) != "Drop");
            // The captured name is a pointer to a string literal, which outlives every action.
            connect(action, &QAction::triggered, this,
                    [this, name] { Log << QStringLiteral("Run ") + QString::fromLatin1(name); });
        }
        SetPageName(QStringLiteral("Tables"));
        // Comes last, when the pages, the menu and the page name are in place.
        Loaded();
    }

    QStringList Log;
    QList<TTestPageFrame *> PageFrames;
    QSet<QString> Invalid; // tables shown with the invalid image
    bool Grouped = false;  // tables below an always visible group node
    QString ExtraCaption;  // one more root node with this caption
    bool Leaves = false;   // tables without children
    int Fills = 0;

    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override
    {
        TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
        HasImages = true;
        if (!Parent) {
            // Counts root fills only; expanding a node leaves it unchanged.
            ++Fills;
            if (Grouped) {
                // Only the group is added here. Its tables follow when this method is called with
                // the group as Parent, and ExtraCaption has no effect in this mode.
                if (TNodeItem *group =
                        AddProc(this, nullptr, QStringLiteral("Tables"), 5, 6, dcGroup, true)) {
                    group->SetAlwaysVisible(true);
                }
                return;
            }
            AddTables(nullptr, AddProc);
            if (!ExtraCaption.isEmpty()) {
                AddProc(this, nullptr, ExtraCaption, 1, -1, dcTable, false);
            }
            return;
        }
        TSchemaData record;
        GetNodeData(Parent, record);
        Log << QStringLiteral("Children ") + record.Caption;
        // Any other parent is taken for a table, with its caption as the table name in the column
        // query.
        if (record.Data == dcGroup) {
            AddTables(Parent, AddProc);
            return;
        }
        OracleQueryFactory().BuildQuery(ConnID(), SchemaName(), record.Caption,
                                        TDDQueryColumnsPerTable::Class(), FSQL);
        // The unique_ptr frees the dataset after the last row, and also when reading throws.
        std::unique_ptr<TBrenvoDataset> rows(OpenQuery());
        for (; !rows->Eof(); rows->Next()) {
            AddProc(this, Parent, rows->FieldByName(QStringLiteral("NAME")).AsString(), 2, -1,
                    dcColumn, false);
        }
    }
    void LoadPage(int PageIndex) override
    {
        TfreOracleBrowser::LoadPage(PageIndex);
        // With EMP selected, loading page 1 logs "Load 1 EMP".
        Log << QStringLiteral("Load %1 %2").arg(PageIndex).arg(Selected().Caption);
    }
    void ReactivatePage(int PageIndex) override
    {
        TfreOracleBrowser::ReactivatePage(PageIndex);
        Log << QStringLiteral("Reactivate %1 %2").arg(PageIndex).arg(Selected().Caption);
    }

private:
    void AddTables(TNodeItem *Parent, const TAddNodeProc &AddProc)
    {
        OracleQueryFactory().BuildQuery(ConnID(), SchemaName(), QString(),
                                        TDDQueryTableList::Class(), FSQL);
        std::unique_ptr<TBrenvoDataset> rows(OpenQuery());
        for (; !rows->Eof(); rows->Next()) {
            const QString name = rows->FieldByName(QStringLiteral("TABLE_NAME")).AsString();
            // A name in Invalid, matched with its case, gets image 16 instead of 1. The last
            // argument announces children, so Leaves turns it to false.
            AddProc(this, Parent, name, Invalid.contains(name) ? 16 : 1, -1, dcTable, !Leaves);
        }
    }
};

// A fresh database with the demo account's tables and an Oracle manager logged in to it.
class TBrowserFixture
{
public:
    explicit TBrowserFixture(const QStringList &Tables = {"EMP", "DEPT_EMP", "EMPLOYEES", "DEPT",
                                                          "BONUS"})
    {
        Manager = NewTestOracleManager();
        // Saved before it is replaced, so that the destructor can restore it.
        FSavedManager = OracleManager;
        OracleManager = Manager.get();
        ConnID =
            Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        // The account starts with the sample tables; the tests bring their own.
        for (const char *table : {"project", "emp", "dept"}) {
            Exec(QStringLiteral("drop table ") + QLatin1String(table));
        }
        for (const QString &table : Tables) {
            // The name goes into the statement unquoted, so it must be a plain identifier. Each
            // table gets the same two columns, id and ename.
            Exec(QStringLiteral("create table %1 (id number, ename varchar2(10))").arg(table));
        }
    }
    ~TBrowserFixture()
    {
        // Restored before the manager is destroyed, so the global does not point to a dead object.
        OracleManager = FSavedManager;
        Manager.reset();
        SetQueryFactoryConnectionInfo(nullptr);
    }
    void Exec(const QString &SQL) { Manager->ExecQuery(ConnID, nullptr, SQL); }

    // Declared before Manager and therefore destroyed after it.
    TManagerTestDatabase Db;
    std::unique_ptr<TOracleManager> Manager;
    TConnID ConnID = NoConnection;

private:
    TOracleManagerSeam *FSavedManager = nullptr;
};

// A configuration manager for the test's life.
class TScopedBrowserConfig
{
public:
    TScopedBrowserConfig() : FOld(ConfigManager)
    {
        FConfig = std::make_unique<TConfigManager>();
        ConfigManager = FConfig.get();
    }
    // The body runs before FConfig is destroyed, so the global is switched back while the
    // temporary manager still exists.
    ~TScopedBrowserConfig() { ConfigManager = FOld; }
    TSchemaBrowserConfig *SchemaBrowser() const { return FConfig->SchemaBrowser(); }

private:
    // Not owned, only remembered; it may be null.
    TConfigManager *FOld;
    std::unique_ptr<TConfigManager> FConfig;
};
