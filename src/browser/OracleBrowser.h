#pragma once

#include "browser/SchemaData.h"
#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/QueryFactory.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <stdexcept>

class QAction;
class QMenu;
class QToolBar;
class TBrenvoDataset;
class TBrowserPageControl;
class TfreInfoBrowser;

// How a browser frame and the object list talk to each other.
using TAddNodeProc = std::function<TNodeItem *(
    TfreBasic *Sender, TNodeItem *Parent, const QString &Caption, int ImageIndex,
    int ImageIndexExpanded, quintptr Data, bool HasChilds)>;
using TOnRefreshListEvent = std::function<void(QObject *Sender, bool KeepSelection)>;
using TOnGetNodeDataEvent = std::function<void(TNodeItem *Node, TSchemaData &Data)>;
using TOnSetNodeDataEvent = std::function<void(TNodeItem *Node, const TSchemaData &Data)>;
using TOnGetCurrentFilterEvent = std::function<QString(QObject *Sender)>;
using TOnSelectItemEvent = std::function<void(QObject *Sender, PSchemaData Selected)>;
using TBrowserNotifyEvent = std::function<void(QObject *Sender)>;

// A function the server of the connection is too old for.
class EOracleVersionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Base of the frames that show one kind of schema object. The object list asks the frame for
// its nodes and tells it which node is selected; the frame shows the selection on detail pages,
// each loaded only when it is shown, once per selection.
class TfreOracleBrowser : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreOracleBrowser(QWidget *AOwner = nullptr);
    ~TfreOracleBrowser() override;

    TConnID ConnID() const { return FConnID; }
    const QString &SchemaName() const { return FSchemaName; }
    const TSchemaData &Selected() const { return FSelected; }
    QString SelectedObject;
    QString PageName() const { return FPageName; }
    void SetPageName(const QString &Value);
    bool UseDBAViews() const { return FUseDBAViews; }
    bool HasConnectionChanged() const { return FHasConnectionChanged; }
    QPointer<QAction> Action; // the quick-navigation action of the frame's tab; not owned

    TOnRefreshListEvent OnRefreshList;
    TOnGetNodeDataEvent OnGetNodeData;
    TOnSetNodeDataEvent OnSetNodeData;
    TBrowserNotifyEvent OnLoadFullList;

    // The page was loaded for this selection and is shown again.
    virtual void ReactivatePage(int PageIndex);
    // Loads the page for the current selection.
    virtual void LoadPage(int PageIndex);
    virtual void ClearSelected();
    // Adds the root nodes (Parent null) or the children of Parent through AddProc; the base
    // stores the schema. Database errors pass to the caller.
    virtual void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                const TAddNodeProc &AddProc, bool &HasImages);
    virtual QString GetObjectType();
    // The creation and last DDL time of the selected object; false when there is no such object.
    virtual bool GetObjectModification(QDateTime &CreationDate, QDateTime &LastModifiedDate);
    virtual QString GetSelectedObjectName();
    virtual TSchemaData GetSelectedItem();
    // Whether the schema browser offers this kind of frame for the connection.
    static bool IsAvailable(TConnID AConnID);
    virtual void SetConnID(TConnID Value);
    // Positions the frame on an object without the object list.
    virtual void SetSelection(const QString &ASchemaName, const QString &ObjectName, quintptr Data,
                              const QString &CustomInfo);
    virtual void SetSelectedItem(const TSchemaData &Selection);
    virtual void ClearControls();

    // Raises EOracleVersionError when the server of AConnID is older than MinVersion.
    static void RequireVersion(TConnID AConnID, const TOracleVersion &MinVersion);
    // Opens FSQL on the frame's connection; the caller frees the dataset.
    TBrenvoDataset *OpenQuery();
    void ExecQuery();
    void ExecQuery(const QString &ASQL);
    // Asks the object list to refill, keeping the keyboard focus where it was.
    void RefreshList(bool KeepSelection);
    void GetNodeData(TNodeItem *Node, TSchemaData &Data);
    void SetNodeData(TNodeItem *Node, const TSchemaData &Data);
    void LoadFullList();
    QString GetActivePageCaption() const;
    void SetActivePageByCaption(const QString &ACaption);
    void GotoNextPage();
    void GotoPriorPage();
    // Puts an information frame made by Create (with the frame as owner) on Sheet, filling it,
    // and has it load the selection.
    TfreInfoBrowser *AddInfoBrowser(QWidget *Sheet,
                                    const std::function<TfreInfoBrowser *(QWidget *Owner)> &Create);
    template <class TInfoBrowser> TInfoBrowser *AddInfoBrowser(QWidget *Sheet)
    {
        return static_cast<TInfoBrowser *>(
            AddInfoBrowser(Sheet, [](QWidget *Owner) { return new TInfoBrowser(Owner); }));
    }
    // Frees every information frame on Sheet.
    void FreeInfoBrowsers(QWidget *Sheet);
    // Shows line LineNr (counted from 1) of the first source page, as the sixth visible line.
    void HighlightSourceLine(int LineNr);
    void DisableActionLists();
    void EnableActionLists();
    void NotifySettingsChanged() override;

    // Whether the page was loaded for the current selection.
    bool PageLoaded(int PageIndex) const;

    TBrowserPageControl *pcMain = nullptr; // child
    QWidget *dplOracleBrowser = nullptr;   // child
    QToolBar *tbrBrowserGeneral = nullptr; // child
    QToolBar *tbrOracleBrowser = nullptr;  // child
    TActionList *alToolbar = nullptr;      // child
    QAction *acGeneralRefresh = nullptr;   // child
    QMenu *pumList = nullptr;              // child

protected:
    // Adds a detail page; frames make their pages through it.
    int AddPage(QWidget *Page, const QString &Caption);
    // The end of a frame's construction: first pages shown, list views sortable, "lbl" labels
    // emptied.
    void Loaded();
    void ResetPages();
    void UpdatePageActions();
    void pcMainChange();
    void pumListPopup();
    void SetPageLoaded(int PageIndex, bool Value);

    TSQLLines FSQL;

private:
    TConnID FConnID = NoConnection;
    QString FSchemaName;
    TSchemaData FSelected;
    QString FPageName;
    bool FUseDBAViews = false;
    bool FHasConnectionChanged = false;
    int FPrevActivePage = -1;
};

// Base of the detail frames a browser frame embeds on its pages (columns, grants, ...).
class TfreSubBrowser : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreSubBrowser(QWidget *AOwner = nullptr);
    ~TfreSubBrowser() override;

    TConnID ConnID() const { return FConnID; }
    const QString &ObjectType() const { return FObjectType; }
    const QString &SchemaName() const { return FSchemaName; }
    const TSchemaData &Selected() const { return FSelected; }
    bool UseDBAViews() const { return FUseDBAViews; }

    // Stores what to show; frames load their controls after calling it.
    virtual void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                          const TSchemaData &ASelected, const QString &AObjectType);
    void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                  const QString &ASelected, const QString &AObjectType);
    // Loads again with the stored values.
    void Reload();
    virtual void Clear();
    virtual void ClearControls();

protected:
    // The end of a frame's construction: list views sortable.
    void Loaded();

    TConnID FConnID = NoConnection;
    QString FObjectType;
    QString FSchemaName;
    TSchemaData FSelected;
    TSQLLines FSQL;
    bool FUseDBAViews = false;
};

// Empties the controls of a browser frame: list views, code views, edits and trees; embedded
// sub-browsers clear their own; labels named "lbl..." lose their text.
void ClearBrowserControls(QWidget *Root);
