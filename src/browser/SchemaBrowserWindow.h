#pragma once

#include "core/ModulePanel.h"

#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TfreOracleBrowser;
class TfreOracleList;
class TWrapTabBar;

// One object kind of the schema browser: its tab and the browser frame that shows it.
struct TBrowserTabDef {
    QString TabName;         // as shown on the tab, the menu item and the combo entry
    QString FrameClass;      // the frame's class name in the registry of browser frames
    int ImageIndex = -1;     // toolbar image; -1: no quick-navigation button
    QPointer<TfreOracleBrowser> Browser; // the frame once made; a child of the window
    QAction *Action = nullptr;           // the quick-navigation action, or null; not owned

    // The frame class exists and offers itself for the connection.
    bool IsAvailable(TConnID ConnID) const;
    // The frame, made on first use: hidden, on the connection, named after the tab.
    TfreOracleBrowser *RequireBrowser(QWidget *AOwner, TConnID ConnID, QWidget *AParent);
};

// The schema browser tool window: a schema, an object kind, the objects of that kind in the
// schema (filtered by name) and the browser frame of the kind showing the selected object.
class TfrePanelSchemaBrowser : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfrePanelSchemaBrowser(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelSchemaBrowser() override;

    void SetConnection(TConnID Value) override;
    void Activate() override;
    void NotifySettingsChanged() override;
    QString GetCurrentSchemaName() const override;
    QString GetPanelCaption() const override;
    QString GetPanelModuleName() const override;

    // The registration table: all kinds in tab order.
    const std::vector<std::unique_ptr<TBrowserTabDef>> &TabList() const { return FTabList; }
    // The tab names offered for the connection, in order.
    QStringList OfferedTabs() const;
    // The tab shown; empty while none is offered.
    QString ShownTabName() const;
    TfreOracleBrowser *CurrentBrowser() const;
    // Shows the kind of that tab (the first offered when it is not offered).
    void SwitchToTab(const QString &TabName);
    // Loads every schema into the schema list, keeping the selected one.
    void LoadSchemaList();
    // The name filter the object list applies: the text between asterisks, a "!" kept in front.
    QString CurrentFilter() const;

    QWidget *pnlMain = nullptr;          // child
    QWidget *pnlDetails = nullptr;       // child
    QLabel *lblAllHidden = nullptr;      // child of pnlDetails, shown while every kind is hidden
    QSplitter *strVert = nullptr;        // child
    QWidget *pnlSchemaName = nullptr;    // child
    QToolButton *tbnHomeSchema = nullptr; // child
    QComboBox *cbbSchemaList = nullptr;  // child
    QMenu *pmuSchemaList = nullptr;      // child
    QWidget *pnlNavigator = nullptr;     // child
    QComboBox *cbbNavigator = nullptr;   // child
    TWrapTabBar *pclMain = nullptr;      // child, made anew with the offered tabs
    QWidget *pnlBrowser = nullptr;       // child
    QWidget *pnlQuickNav = nullptr;      // child
    QToolBar *tbrQuickNav = nullptr;     // child
    QWidget *pnlFilter = nullptr;        // child
    QLineEdit *edtFilter = nullptr;      // child
    TfreOracleList *oltMain = nullptr;   // child
    QWidget *pnlObjectInfo = nullptr;    // child
    QLabel *lblCreated = nullptr;        // child
    QLabel *lblModified = nullptr;       // child
    QMenu *pmuTabs = nullptr;            // child
    TActionList *altMain = nullptr;      // child
    QAction *acnClearFilter = nullptr;   // child
    QAction *acnNextPage = nullptr;      // child
    QAction *acnPriorPage = nullptr;     // child
    QAction *acnNextItem = nullptr;      // child
    QAction *acnPriorItem = nullptr;     // child
    QAction *acnNextBrowser = nullptr;   // child
    QAction *acnPriorBrowser = nullptr;  // child
    QAction *acnCustomize = nullptr;     // child
    QAction *acnRefreshSchemaList = nullptr; // child

    // Asks which of the available kinds to offer; OK hides the others, also after a restart.
    void Customize();

private:
    void RegisterTabs();
    void AddTabDef(const QString &TabName, const QString &FrameClass, int ImageIndex);
    TBrowserTabDef *FindTabDef(const QString &TabName) const;
    void RebuildTabs(const QString &TabName);
    void RebuildTabStrip();
    void SetBrowserIndex(int Index);
    void SelectTabControls();
    void ShowCurrentBrowser();
    void SchemaChange();
    void HomeSchema();
    void RefreshSchemaList();
    void SchemaListDropDown();
    void ObjectSelected();
    void UpdateQuickNav();
    void UpdateTabMenu();
    void MoveBrowser(int Step);
    void RefreshCaption();
    void ShowTabsMenu(QWidget *Source, const QPoint &Pos);
    void LoadFullList();

    std::vector<std::unique_ptr<TBrowserTabDef>> FTabList;
    QList<TBrowserTabDef *> FCurTabList; // not owned
    int FBrowserIndex = 0;
    bool FSchemaListLoaded = false;
};

// Offers the schema browser in the Modules menu.
void RegisterSchemaBrowserPanel();
