#pragma once

#include "core/BasicForms.h"
#include "core/ConfigManager.h"
#include "core/CoreTypes.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;
class QTreeView;
class TdtmConnectionHistory;
class TfraColorSelect;
class THistoricConnection;

// The connection manager as the login dialog opens it: true when the manager made a connection
// and opened its windows (the login dialog then closes with Cancel).
using TConnectionManagerDialogHandler = std::function<bool(QWidget *parent)>;
void SetConnectionManagerDialogHandler(TConnectionManagerDialogHandler handler);

// The login history as the list shows it: one row per entry, in history order. The columns are
// "Database", "User / Schema", "Last connect" and "As".
class TLoginHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TLoginColumn { lcDatabase, lcUserName, lcLastConnect, lcConnectAs, lcColumnCount };
    // The entry behind a row, for the sort proxy.
    static constexpr int EntryRole = Qt::UserRole + 1;

    explicit TLoginHistoryModel(QObject *owner = nullptr);

    // Shows the entries of History (not owned); Reset after the history changes as a whole.
    void SetHistory(TdtmConnectionHistory *History);
    void Reset();
    THistoricConnection *Entry(int Row) const;
    int RowOf(const THistoricConnection *Entry) const;
    void EntryChanged(const THistoricConnection *Entry);
    // Removes the row of an entry before the history frees it.
    void BeginRemoveEntry(const THistoricConnection *Entry);
    void EndRemoveEntry();
    // Appends a row for the history's last entry.
    void BeginAppendEntry();
    void EndAppendEntry();

    // The image of an entry's colour: a swatch per distinct colour, made on first need.
    QIcon ColorIcon(TColor Color) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TdtmConnectionHistory *FHistory = nullptr; // not owned
    mutable QList<QPair<TColor, QIcon>> FBitmaps;
};

// The sorting and the two filters of the login list.
class TLoginHistoryFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TLoginHistoryFilter(QObject *owner = nullptr);
    void SetFilters(const QString &Database, const QString &UserName);
    static bool MatchesFilter(const THistoricConnection *Entry, const QString &Database,
                              const QString &UserName);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString FDatabase;
    QString FUserName;
};

// The login dialog: the login history as a filterable, sortable list and the fields of one
// login; OK connects through the Oracle manager, records the login and closes only when the
// connect succeeded.
class TfrmLogin : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    // cmeReplace: the new connection will replace an open one (the caller does the replacing).
    enum TConnectMode { cmeNew, cmeReplace };

    explicit TfrmLogin(QWidget *owner = nullptr);
    ~TfrmLogin() override;

    // Set by the caller before showing.
    TConnectMode FConnectMode = cmeNew;
    // The connection made by OK; NoConnection until then.
    TConnID FConnID = NoConnection;
    // Further connections whose default windows CreateDefaultPanels opens.
    QList<TConnID> FConnList;

    void SetMultiSelect(bool Value);
    bool MultiSelect() const { return FMultiSelect; }
    int ShowModal() { return exec(); }
    // After OK: opens the default windows of FConnID, then of FConnList, when "Open new
    // modules" is checked.
    void CreateDefaultPanels();

    TdtmConnectionHistory *ConnectionHistory() const { return FConnectionHistory; }
    THistoricConnection *CurrentConnection() const { return FCurrentConnection; }
    // The text shown when the history could not be loaded; empty when it loaded.
    QString HistoryLoadError() const { return FHistoryLoadError; }
    TLoginHistoryModel *HistoryModel() const { return FModel; }
    TLoginHistoryFilter *HistoryFilter() const { return FFilter; }

    // Selects the entry's row (adding it to the selection in multi-select mode) and shows it.
    void SelectConnection(const THistoricConnection *Entry, bool AddToSelection = false);
    QList<THistoricConnection *> SelectedConnections() const;
    // The list's rows from the top as shown (sorted, filtered).
    QList<THistoricConnection *> VisibleConnections() const;

    // Popup actions, also reached by tests.
    void ChangeConnectionColor();
    void ClearConnectionColor();
    void AddToConnectionManager();
    void AddToProject();
    void RemoveConnection();

    // Left
    QLabel *lblFilter = nullptr;
    QLineEdit *edtFilterDatabaseName = nullptr;
    QLineEdit *edtFilterUserName = nullptr;
    QToolButton *btnClearFilterDatabaseName = nullptr;
    QToolButton *btnClearFilterUserName = nullptr;
    QTreeView *vstConnections = nullptr;
    // Right
    QComboBox *cbbDatabase = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QToolButton *btnShowPassword = nullptr;
    QLineEdit *edtDescription = nullptr;
    QComboBox *cbbConnectAs = nullptr;
    TfraColorSelect *fraConnectionColor = nullptr;
    QCheckBox *chkApplyColorForAll = nullptr;
    QCheckBox *chkDirect = nullptr;
    QToolButton *sbnDirectMode = nullptr;
    QLabel *lblSettings = nullptr;
    QLabel *lblProjectFile = nullptr;
    QLineEdit *edtProjectFile = nullptr;
    QToolButton *sbnProjectFile = nullptr;
    // Bottom
    QLabel *lblConnectionManager = nullptr;
    QCheckBox *chkCreateDefaultPanels = nullptr;
    QLabel *lblCreateDefaultPanels = nullptr;
    // Popup menu of the list
    QMenu *pmnConnections = nullptr;
    QAction *acChangeConnectionColor = nullptr;
    QAction *acClearConnectionColor = nullptr;
    QAction *acAddToConnectionManager = nullptr;
    QAction *acAddToProject = nullptr;
    QAction *acRemoveConnection = nullptr;

    void btnOkClick();
    void lblSettingsClick();
    void lblConnectionManagerClick();
    void sbnDirectModeClick();
    void sbnProjectFileClick();
    void edtPasswordBtnMouseDown();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void InitializeControls();
    void ShowConnection(THistoricConnection *Entry);
    // With an empty history: the embedded sandbox database and its demo account.
    void ShowFirstLogin();
    void ConnectionChanged(bool DatabaseChanged);
    void ApplyFilter();
    // A click on a column header: the sort column again turns the direction; another column
    // keeps it, except "Last connect", which starts with the newest login.
    void HeaderClick(int Column);
    void UpdateActions();
    void ListCurrentChanged();
    THistoricConnection *FirstSelected() const;
    // The name for a history entry added elsewhere: nothing when cancelled; an empty name raises.
    std::optional<QString> AskConnectionName(const THistoricConnection *entry,
                                             const QString &DialogName, const QString &Title);
    // Runs a handler that may raise; its error goes to the error box.
    void Guarded(const std::function<void()> &Handler);

    TdtmConnectionHistory *FConnectionHistory = nullptr; // child
    THistoricConnection *FCurrentConnection = nullptr;   // owned by the history
    TLoginHistoryModel *FModel = nullptr;                // child
    TLoginHistoryFilter *FFilter = nullptr;              // child
    bool FMultiSelect = false;
    int FSortColumn = TLoginHistoryModel::lcLastConnect;
    Qt::SortOrder FSortOrder = Qt::DescendingOrder;
    bool FPasswordUnlocked = false;
    // The history file could not be read completely: it is saved only once the user changed
    // something, so a partial read never replaces it unasked.
    QString FHistoryLoadError;
    bool FHistoryChanged = false;
};
