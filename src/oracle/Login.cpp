#include "oracle/Login.h"

#include "core/BasicSettingsPage.h"
#include "core/ColorSelect.h"
#include "core/ConfigStore.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/ModulePanelManager.h"
#include "oracle/SettingsOracleConnection.h"
#include "core/Seams.h"
#include "core/StateJournal.h"
#include "core/SystemUtils.h"
#include "core/UnbuiltActions.h"
#include "oracle/ConnectionDefinitions.h"
#include "oracle/ConnectionDialogs.h"
#include "oracle/ConnectionHistory.h"
#include "oracle/OracleManager.h"
#include "dac/OraDriver.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QValidator>
#include <QVBoxLayout>

namespace
{

TConnectionManagerDialogHandler &LoginConnectionManagerHandler()
{
    static TConnectionManagerDialogHandler handler;
    return handler;
}

// Turns typed letters into upper case, as Oracle reads an unquoted name.
class TLoginUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        (void)pos;
        input = input.toUpper();
        return Acceptable;
    }
};

// The database drop-down: filled with the known net service names each time it opens.
class TLoginDatabaseCombo : public QComboBox
{
public:
    explicit TLoginDatabaseCombo(QWidget *owner) : QComboBox(owner) {}
    void showPopup() override
    {
        const QString text = currentText();
        QStringList names;
        if (TOracleManager *manager = TOracleManager::Instance()) {
            manager->FillTNSNamesList(names);
        }
        names.sort(Qt::CaseInsensitive);
        clear();
        addItems(names);
        setEditText(text);
        QComboBox::showPopup();
    }
};

QString LoginConnectAsText(TOracleConnectAs ConnectAs)
{
    return OracleConnectAsName(ConnectAs);
}

QLabel *LoginLink(const QString &text, QWidget *owner, const char *name)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()),
                             owner);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

QToolButton *LoginToolButton(const QString &text, QWidget *owner, const char *name)
{
    auto *button = new QToolButton(owner);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    return button;
}

} // namespace

void SetConnectionManagerDialogHandler(TConnectionManagerDialogHandler handler)
{
    LoginConnectionManagerHandler() = std::move(handler);
}

// ---------------------------------------------------------------------------------------------
// TLoginHistoryModel

TLoginHistoryModel::TLoginHistoryModel(QObject *owner) : QAbstractTableModel(owner) {}

void TLoginHistoryModel::SetHistory(TdtmConnectionHistory *History)
{
    beginResetModel();
    FHistory = History;
    endResetModel();
}

void TLoginHistoryModel::Reset()
{
    beginResetModel();
    endResetModel();
}

THistoricConnection *TLoginHistoryModel::Entry(int Row) const
{
    if (!FHistory || Row < 0 || Row >= FHistory->Count()) {
        return nullptr;
    }
    return FHistory->GetItem(Row);
}

int TLoginHistoryModel::RowOf(const THistoricConnection *Entry) const
{
    if (!FHistory) {
        return -1;
    }
    for (int i = 0; i < FHistory->Count(); ++i) {
        if (FHistory->GetItem(i) == Entry) {
            return i;
        }
    }
    return -1;
}

void TLoginHistoryModel::EntryChanged(const THistoricConnection *Entry)
{
    const int row = RowOf(Entry);
    if (row >= 0) {
        emit dataChanged(index(row, 0), index(row, lcColumnCount - 1));
    }
}

void TLoginHistoryModel::BeginRemoveEntry(const THistoricConnection *Entry)
{
    const int row = RowOf(Entry);
    beginRemoveRows(QModelIndex(), row, row);
}

void TLoginHistoryModel::EndRemoveEntry()
{
    endRemoveRows();
}

void TLoginHistoryModel::BeginAppendEntry()
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
}

void TLoginHistoryModel::EndAppendEntry()
{
    endInsertRows();
}

QIcon TLoginHistoryModel::ColorIcon(TColor Color) const
{
    if (Color == clNone) {
        // An entry without colour: an empty box.
        static const QIcon none = [] {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setPen(QColor(0xa0, 0xa0, 0xa0));
            painter.drawRect(2, 2, 11, 11);
            return QIcon(pixmap);
        }();
        return none;
    }
    for (const auto &bitmap : FBitmaps) {
        if (bitmap.first == Color) {
            return bitmap.second;
        }
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setPen(Qt::black);
        painter.setBrush(TColorToQColor(Color));
        painter.drawRect(1, 1, 13, 13);
    }
    FBitmaps.append({Color, QIcon(pixmap)});
    return FBitmaps.last().second;
}

int TLoginHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !FHistory ? 0 : FHistory->Count();
}

int TLoginHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : lcColumnCount;
}

QVariant TLoginHistoryModel::data(const QModelIndex &index, int role) const
{
    const THistoricConnection *entry = Entry(index.row());
    if (!entry || index.column() < 0 || index.column() >= lcColumnCount) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case lcDatabase:
            return entry->FDatabase;
        case lcUserName:
            return entry->FUserName;
        case lcLastConnect:
            return entry->FWhen.toString(QStringLiteral("yyyy/MM/dd, HH:mm:ss"));
        case lcConnectAs:
            return LoginConnectAsText(entry->FConnectAs);
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() == lcDatabase) {
            return ColorIcon(entry->FColor);
        }
        return {};
    case Qt::ToolTipRole:
        return entry->FDescription.isEmpty() ? QVariant() : QVariant(entry->FDescription);
    case EntryRole:
        return QVariant::fromValue(static_cast<void *>(const_cast<THistoricConnection *>(entry)));
    default:
        return {};
    }
}

QVariant TLoginHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        switch (section) {
        case lcDatabase:
            return tr("Database");
        case lcUserName:
            return tr("User / Schema");
        case lcLastConnect:
            return tr("Last connect");
        case lcConnectAs:
            return tr("As");
        default:
            return {};
        }
    }
    if (role == Qt::InitialSortOrderRole && section == lcLastConnect) {
        return int(Qt::DescendingOrder);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// TLoginHistoryFilter

TLoginHistoryFilter::TLoginHistoryFilter(QObject *owner) : QSortFilterProxyModel(owner) {}

void TLoginHistoryFilter::SetFilters(const QString &Database, const QString &UserName)
{
    FDatabase = Database.toLower();
    FUserName = UserName.toLower();
    invalidateFilter();
}

bool TLoginHistoryFilter::MatchesFilter(const THistoricConnection *Entry, const QString &Database,
                                        const QString &UserName)
{
    return (Database.isEmpty() || Entry->FDatabase.toLower().contains(Database.toLower())) &&
           (UserName.isEmpty() || Entry->FUserName.toLower().contains(UserName.toLower()));
}

bool TLoginHistoryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *model = static_cast<const TLoginHistoryModel *>(sourceModel());
    if (sourceParent.isValid() || !model) {
        return false;
    }
    const THistoricConnection *entry = model->Entry(sourceRow);
    return entry && MatchesFilter(entry, FDatabase, FUserName);
}

bool TLoginHistoryFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = static_cast<const TLoginHistoryModel *>(sourceModel());
    const THistoricConnection *a = model->Entry(left.row());
    const THistoricConnection *b = model->Entry(right.row());
    if (!a || !b) {
        return false;
    }
    switch (left.column()) {
    case TLoginHistoryModel::lcUserName:
        return a->FUserName.compare(b->FUserName, Qt::CaseInsensitive) < 0;
    case TLoginHistoryModel::lcLastConnect:
        return a->FWhen < b->FWhen;
    default:
        // "Database" and "As" both order by database name.
        return a->FDatabase.compare(b->FDatabase, Qt::CaseInsensitive) < 0;
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmLogin

TfrmLogin::TfrmLogin(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmLogin"));
    BuildControls();

    FConnectionHistory = new TdtmConnectionHistory(this);
    try {
        FConnectionHistory->Load();
    } catch (const std::exception &e) {
        // The dialog goes on with what was read; the file stays as it is until the user
        // changes something (see FormClose).
        FHistoryLoadError = tr("Error when loading connection history:") + u'\n' +
                            QString::fromUtf8(e.what());
        DialogManager()->ShowError(this, FHistoryLoadError);
    }
    FMultiSelect = false;
    InitializeControls();

    // The create event.
    FormCreate();
    cbbConnectAs->clear();
    for (int i = ocaNormal; i <= ocaSysKM; ++i) {
        cbbConnectAs->addItem(OracleConnectAsName(TOracleConnectAs(i)));
    }
    cbbConnectAs->setCurrentIndex(0);
    FConnectMode = cmeNew;
    FConnID = NoConnection;
    if (ConfigManager) {
        ConfigManager->ReadColumnWidths(this, vstConnections);
    }
    QString version = GetProgramVersionInfo(QStringLiteral("FileVersion"));
    setWindowTitle(tr("Brenvo connect, version ") + version);
    FModel->SetHistory(FConnectionHistory);
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::BuildControls()
{
    resize(1000, 480);
    auto *main = new QHBoxLayout(pnlMain);

    // Left: filters and the history list.
    auto *left = new QVBoxLayout;
    auto *filterRow = new QHBoxLayout;
    lblFilter = new QLabel(tr("Filter"), pnlMain);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    edtFilterDatabaseName = new QLineEdit(pnlMain);
    edtFilterDatabaseName->setObjectName(QStringLiteral("edtFilterDatabaseName"));
    edtFilterDatabaseName->setPlaceholderText(tr("Filter database names ..."));
    btnClearFilterDatabaseName = LoginToolButton(QStringLiteral("X"), pnlMain,
                                                 "btnClearFilterDatabaseName");
    edtFilterUserName = new QLineEdit(pnlMain);
    edtFilterUserName->setObjectName(QStringLiteral("edtFilterUserName"));
    edtFilterUserName->setPlaceholderText(tr("User name ..."));
    btnClearFilterUserName =
        LoginToolButton(QStringLiteral("X"), pnlMain, "btnClearFilterUserName");
    filterRow->addWidget(lblFilter);
    filterRow->addWidget(edtFilterDatabaseName, 2);
    filterRow->addWidget(btnClearFilterDatabaseName);
    filterRow->addWidget(edtFilterUserName, 1);
    filterRow->addWidget(btnClearFilterUserName);
    left->addLayout(filterRow);

    FModel = new TLoginHistoryModel(this);
    FFilter = new TLoginHistoryFilter(this);
    FFilter->setSourceModel(FModel);
    FFilter->setDynamicSortFilter(true);
    vstConnections = new QTreeView(pnlMain);
    vstConnections->setObjectName(QStringLiteral("vstConnections"));
    vstConnections->setModel(FFilter);
    vstConnections->setRootIsDecorated(false);
    vstConnections->setItemsExpandable(false);
    vstConnections->setUniformRowHeights(true);
    vstConnections->setAllColumnsShowFocus(true);
    vstConnections->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstConnections->setSelectionMode(QAbstractItemView::SingleSelection);
    vstConnections->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstConnections->setContextMenuPolicy(Qt::CustomContextMenu);
    vstConnections->header()->setSortIndicatorShown(true);
    vstConnections->header()->setSectionsClickable(true);
    vstConnections->setSortingEnabled(true);
    vstConnections->sortByColumn(TLoginHistoryModel::lcLastConnect, Qt::DescendingOrder);
    vstConnections->setColumnWidth(TLoginHistoryModel::lcDatabase, 210);
    vstConnections->setColumnWidth(TLoginHistoryModel::lcUserName, 120);
    vstConnections->setColumnWidth(TLoginHistoryModel::lcLastConnect, 120);
    vstConnections->setColumnWidth(TLoginHistoryModel::lcConnectAs, 70);
    vstConnections->installEventFilter(this);
    left->addWidget(vstConnections, 1);
    main->addLayout(left, 3);

    // Right: the fields of one login.
    auto *right = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption, pnlMain);
        label->setBuddy(field);
        right->addWidget(label, row, 0);
        if (extra) {
            auto *box = new QHBoxLayout;
            box->addWidget(field, 1);
            box->addWidget(extra);
            right->addLayout(box, row, 1);
        } else {
            right->addWidget(field, row, 1);
        }
        ++row;
        return label;
    };
    cbbDatabase = new TLoginDatabaseCombo(pnlMain);
    cbbDatabase->setObjectName(QStringLiteral("cbbDatabase"));
    cbbDatabase->setEditable(true);
    cbbDatabase->setInsertPolicy(QComboBox::NoInsert);
    addRow(tr("&Database:"), cbbDatabase);
    edtUserName = new QLineEdit(pnlMain);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    addRow(tr("&User / Schema:"), edtUserName);
    edtPassword = new QLineEdit(pnlMain);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnShowPassword = LoginToolButton(QStringLiteral("..."), pnlMain, "btnShowPassword");
    btnShowPassword->setToolTip(tr("Show the password"));
    addRow(tr("&Password"), edtPassword, btnShowPassword);
    edtDescription = new QLineEdit(pnlMain);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    addRow(tr("Description"), edtDescription);
    cbbConnectAs = new QComboBox(pnlMain);
    cbbConnectAs->setObjectName(QStringLiteral("cbbConnectAs"));
    addRow(tr("Connect &as"), cbbConnectAs);
    fraConnectionColor = new TfraColorSelect(pnlMain);
    fraConnectionColor->setObjectName(QStringLiteral("fraConnectionColor"));
    addRow(tr("&Color"), fraConnectionColor);
    chkApplyColorForAll =
        new QCheckBox(tr("Apply color to all connections to this database"), pnlMain);
    chkApplyColorForAll->setObjectName(QStringLiteral("chkApplyColorForAll"));
    right->addWidget(chkApplyColorForAll, row++, 1);
    chkDirect = new QCheckBox(tr("Use 'direct mode': embedded Oracle client"), pnlMain);
    chkDirect->setObjectName(QStringLiteral("chkDirect"));
    chkDirect->setToolTip(
        tr("A 'direct mode' connection does not require an Oracle SQLnet client installation"));
    right->addWidget(chkDirect, row++, 1);
    sbnDirectMode = LoginToolButton(tr("Build connection string"), pnlMain, "sbnDirectMode");
    right->addWidget(sbnDirectMode, row++, 1, Qt::AlignLeft);
    lblSettings = LoginLink(tr("Connection settings"), pnlMain, "lblSettings");
    right->addWidget(lblSettings, row++, 1);
    edtProjectFile = new QLineEdit(pnlMain);
    edtProjectFile->setObjectName(QStringLiteral("edtProjectFile"));
    sbnProjectFile = LoginToolButton(QStringLiteral("..."), pnlMain, "sbnProjectFile");
    sbnProjectFile->setToolTip(tr("Select a project file to open with this connection"));
    lblProjectFile = addRow(tr("Project file"), edtProjectFile, sbnProjectFile);
    lblProjectFile->setObjectName(QStringLiteral("lblProjectFile"));
    right->setRowStretch(row, 1);
    main->addLayout(right, 2);

    // Bottom: the connection manager link and "Open new modules".
    auto *bottom = static_cast<QHBoxLayout *>(pnlBottom->layout());
    lblConnectionManager =
        LoginLink(tr("Open connection manager"), pnlBottom, "lblConnectionManager");
    chkCreateDefaultPanels = new QCheckBox(pnlBottom);
    chkCreateDefaultPanels->setObjectName(QStringLiteral("chkCreateDefaultPanels"));
    chkCreateDefaultPanels->setChecked(true);
    lblCreateDefaultPanels = new QLabel(tr("Open new modules"), pnlBottom);
    lblCreateDefaultPanels->setObjectName(QStringLiteral("lblCreateDefaultPanels"));
    bottom->insertSpacing(0, 8);
    bottom->insertWidget(1, lblConnectionManager);
    bottom->insertWidget(3, chkCreateDefaultPanels);
    bottom->insertWidget(4, lblCreateDefaultPanels);

    // Popup menu of the list.
    pmnConnections = new QMenu(this);
    pmnConnections->setObjectName(QStringLiteral("pmnConnections"));
    auto addAction = [this](const QString &caption, const char *name,
                            void (TfrmLogin::*handler)()) {
        auto *action = pmnConnections->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] {
                    (this->*handler)();
                }); });
        return action;
    };
    acChangeConnectionColor = addAction(tr("Change connection color ..."),
                                        "acChangeConnectionColor", &TfrmLogin::ChangeConnectionColor);
    acClearConnectionColor = addAction(tr("Clear connection color"), "acClearConnectionColor",
                                       &TfrmLogin::ClearConnectionColor);
    pmnConnections->addSeparator();
    acAddToConnectionManager = addAction(tr("Add to connection manager ..."),
                                         "acAddToConnectionManager",
                                         &TfrmLogin::AddToConnectionManager);
    acAddToProject =
        addAction(tr("Add to project ..."), "acAddToProject", &TfrmLogin::AddToProject);
    acRemoveConnection = addAction(tr("Remove connection ..."), "acRemoveConnection",
                                   &TfrmLogin::RemoveConnection);
    DisableUnbuiltActions(this);

    // Handlers.
    QObject::disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, [this] { Guarded([this] { btnOkClick(); }); });
    connect(edtFilterDatabaseName, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(edtFilterUserName, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(btnClearFilterDatabaseName, &QToolButton::clicked, this,
            [this] { edtFilterDatabaseName->clear(); ApplyFilter(); });
    connect(btnClearFilterUserName, &QToolButton::clicked, this,
            [this] { edtFilterUserName->clear(); ApplyFilter(); });
    connect(vstConnections->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { HeaderClick(column); });
    connect(vstConnections->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ListCurrentChanged(); });
    connect(vstConnections->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    connect(vstConnections, &QTreeView::clicked, this, [this] { ListCurrentChanged(); });
    connect(vstConnections, &QTreeView::doubleClicked, this, [this] {
        if (btnOk->isEnabled()) {
            Guarded([this] { btnOkClick(); });
        }
    });
    connect(vstConnections, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                UpdateActions();
                pmnConnections->popup(vstConnections->viewport()->mapToGlobal(pos));
            });
    connect(cbbDatabase, &QComboBox::editTextChanged, this, [this] { ConnectionChanged(true); });
    connect(edtUserName, &QLineEdit::textChanged, this, [this] { ConnectionChanged(false); });
    connect(cbbConnectAs, &QComboBox::currentIndexChanged, this,
            [this] { ConnectionChanged(false); });
    connect(lblSettings, &QLabel::linkActivated, this,
            [this] { Guarded([this] { lblSettingsClick(); }); });
    connect(lblConnectionManager, &QLabel::linkActivated, this,
            [this] { Guarded([this] { lblConnectionManagerClick(); }); });
    connect(sbnDirectMode, &QToolButton::clicked, this,
            [this] { Guarded([this] { sbnDirectModeClick(); }); });
    connect(sbnProjectFile, &QToolButton::clicked, this,
            [this] { Guarded([this] { sbnProjectFileClick(); }); });
    connect(btnShowPassword, &QToolButton::pressed, this,
            [this] { Guarded([this] { edtPasswordBtnMouseDown(); }); });
    connect(btnShowPassword, &QToolButton::released, this,
            [this] { edtPassword->setEchoMode(QLineEdit::Password); });
    UpdateActions();
}

void TfrmLogin::Guarded(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const std::exception &e) {
        // The dialog stays open with what was typed.
        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
    }
}

void TfrmLogin::InitializeControls()
{
    const TOracleConfig *oracle = OracleConfig();
    if (!edtUserName->validator()) {
        edtUserName->setValidator(new TLoginUpperCaseValidator(edtUserName));
    }
    if (oracle->CaseSensitivePassword) {
        edtPassword->setValidator(nullptr);
    } else {
        edtPassword->setValidator(new TLoginUpperCaseValidator(edtPassword));
    }
    FPasswordUnlocked = false;
    edtPassword->setEchoMode(QLineEdit::Password);
    TOracleManager *manager = TOracleManager::Instance();
    chkDirect->setChecked(!(manager && manager->HasOracleHome()));
}

void TfrmLogin::SetMultiSelect(bool Value)
{
    FMultiSelect = Value;
    vstConnections->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
}

void TfrmLogin::FormShow()
{
    TfrmBasicOkCancelDialog::FormShow();
    bool anyDefault = false;
    for (const QString &entry : *GeneralConfig()->DefaultWindows) {
        const int eq = entry.indexOf(u'=');
        const QString value = eq >= 0 ? entry.mid(eq + 1) : QString();
        if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0) {
            anyDefault = true;
            break;
        }
    }
    chkCreateDefaultPanels->setEnabled(anyDefault);
    if (!anyDefault) {
        chkCreateDefaultPanels->setChecked(false);
    }
    if (FFilter->rowCount() > 0) {
        vstConnections->setFocus();
        FSortColumn = TLoginHistoryModel::lcLastConnect;
        FSortOrder = Qt::DescendingOrder;
        vstConnections->sortByColumn(FSortColumn, FSortOrder);
        const QModelIndex first = FFilter->index(0, 0);
        vstConnections->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ShowConnection(FModel->Entry(FFilter->mapToSource(first).row()));
    }
    if (FConnectionHistory->Count() == 0) {
        ShowFirstLogin();
    } else if (FFilter->rowCount() == 0) {
        cbbDatabase->setFocus();
    }
    const bool newMode = FConnectMode != cmeReplace;
    chkCreateDefaultPanels->setVisible(newMode);
    lblCreateDefaultPanels->setVisible(newMode);
    lblProjectFile->setVisible(newMode);
    edtProjectFile->setVisible(newMode);
    sbnProjectFile->setVisible(newMode);
}

void TfrmLogin::ShowFirstLogin()
{
    // A first start has nothing to pick from: the embedded engine's own database and its demo
    // account are always there, so typing the password (see README) is all a login needs.
    if (!cbbDatabase->currentText().isEmpty() || !edtUserName->text().isEmpty()) {
        return;
    }
    cbbDatabase->setEditText(QString::fromLatin1(DefaultEmbeddedServiceName));
    edtUserName->setText(QStringLiteral("DEMO"));
    // The embedded engine takes no direct-mode connection.
    chkDirect->setChecked(false);
    edtPassword->setFocus();
}

void TfrmLogin::ShowConnection(THistoricConnection *Entry)
{
    if (!Entry) {
        return;
    }
    cbbDatabase->setEditText(Entry->FDatabase);
    edtUserName->setText(Entry->FUserName);
    edtDescription->setText(Entry->FDescription);
    FCurrentConnection = Entry;
    if (OracleConfig()->RememberPasswords) {
        edtPassword->setText(Entry->FPassword);
    }
    cbbConnectAs->setCurrentIndex(int(Entry->FConnectAs));
    chkDirect->setChecked(Entry->FDirect);
    // Last, because the change handler clears them.
    edtProjectFile->setText(Entry->FProjectFile);
    fraConnectionColor->SetColor(Entry->FColor, false);
}

void TfrmLogin::ConnectionChanged(bool DatabaseChanged)
{
    edtProjectFile->clear();
    if (DatabaseChanged || OracleConfig()->ClearConnectionColorOnChange) {
        fraConnectionColor->SetColor(clNone, false);
    }
}

void TfrmLogin::ListCurrentChanged()
{
    const QModelIndex current = vstConnections->currentIndex();
    if (!current.isValid()) {
        return;
    }
    ShowConnection(FModel->Entry(FFilter->mapToSource(current).row()));
    UpdateActions();
}

void TfrmLogin::HeaderClick(int Column)
{
    if (Column == FSortColumn) {
        FSortOrder = FSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else if (Column == TLoginHistoryModel::lcLastConnect) {
        FSortOrder = Qt::DescendingOrder;
    }
    FSortColumn = Column;
    // The header has flipped its indicator by its own rule already; ours wins.
    vstConnections->sortByColumn(FSortColumn, FSortOrder);
}

void TfrmLogin::ApplyFilter()
{
    FFilter->SetFilters(edtFilterDatabaseName->text(), edtFilterUserName->text());
    vstConnections->viewport()->update();
}

QList<THistoricConnection *> TfrmLogin::SelectedConnections() const
{
    QList<QPair<int, THistoricConnection *>> rows;
    for (const QModelIndex &index : vstConnections->selectionModel()->selectedRows()) {
        rows.append({index.row(), FModel->Entry(FFilter->mapToSource(index).row())});
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<THistoricConnection *> result;
    for (const auto &row : rows) {
        if (row.second) {
            result.append(row.second);
        }
    }
    return result;
}

QList<THistoricConnection *> TfrmLogin::VisibleConnections() const
{
    QList<THistoricConnection *> result;
    for (int i = 0; i < FFilter->rowCount(); ++i) {
        result.append(FModel->Entry(FFilter->mapToSource(FFilter->index(i, 0)).row()));
    }
    return result;
}

THistoricConnection *TfrmLogin::FirstSelected() const
{
    const QList<THistoricConnection *> selected = SelectedConnections();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TfrmLogin::SelectConnection(const THistoricConnection *Entry, bool AddToSelection)
{
    const int sourceRow = FModel->RowOf(Entry);
    if (sourceRow < 0) {
        return;
    }
    const QModelIndex index = FFilter->mapFromSource(FModel->index(sourceRow, 0));
    if (!index.isValid()) {
        return;
    }
    const auto flags = (AddToSelection && FMultiSelect ? QItemSelectionModel::Select
                                                       : QItemSelectionModel::ClearAndSelect) |
                       QItemSelectionModel::Rows;
    vstConnections->selectionModel()->setCurrentIndex(index, flags);
    ShowConnection(const_cast<THistoricConnection *>(Entry));
}

void TfrmLogin::UpdateActions()
{
    const bool selected = vstConnections->selectionModel()->hasSelection();
    acChangeConnectionColor->setEnabled(selected);
    acClearConnectionColor->setEnabled(selected);
    acAddToConnectionManager->setEnabled(selected);
    acAddToProject->setEnabled(selected && dtmProjectManager &&
                               dtmProjectManager->HasConnectionFolder());
    acRemoveConnection->setEnabled(selected);
}

void TfrmLogin::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        // The default button would accept the dialog without connecting.
        Guarded([this] { btnOkClick(); });
        return;
    }
    TfrmBasicOkCancelDialog::keyPressEvent(event);
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vstConnections && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain =
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (key->key() == Qt::Key_Delete && plain) {
            // Delete removes the entry without a question.
            if (THistoricConnection *entry = FirstSelected()) {
                vstConnections->selectionModel()->clearSelection();
                FModel->BeginRemoveEntry(entry);
                FConnectionHistory->Delete(entry);
                FModel->EndRemoveEntry();
                if (FCurrentConnection == entry) {
                    FCurrentConnection = nullptr;
                }
                FHistoryChanged = true;
            }
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
            Guarded([this] { btnOkClick(); });
            return true;
        }
    }
    return TfrmBasicOkCancelDialog::eventFilter(watched, event);
}

void TfrmLogin::btnOkClick()
{
    FConnID = NoConnection;
    FConnList.clear();
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error(tr("There is no Oracle manager to connect with.").toStdString());
    }
    const QString userName = edtUserName->text().trimmed();
    QString password = edtPassword->text();
    if (password.isEmpty() && OracleConfig()->AssumeUserNameAsPassword) {
        password = userName;
    }
    const auto connectAs = TOracleConnectAs(qBound(0, cbbConnectAs->currentIndex(), int(ocaSysKM)));
    const TColor color = fraConnectionColor->SelectionColor();
    // A failing connect raises: the dialog stays open and nothing is recorded.
    FConnID = manager->CreateConnection(userName, password, cbbDatabase->currentText(), connectAs,
                                        chkDirect->isChecked(), edtDescription->text(),
                                        TColorToQColor(color));

    const bool remember = OracleConfig()->RememberPasswords;
    FModel->BeginAppendEntry();
    THistoricConnection *entry = FConnectionHistory->Add();
    entry->FUserName = userName;
    entry->FPassword = remember ? edtPassword->text() : QString();
    entry->FDatabase = cbbDatabase->currentText();
    entry->FConnectAs = connectAs;
    entry->FDescription = edtDescription->text();
    entry->FDirect = chkDirect->isChecked();
    entry->FColor = color;
    entry->FProjectFile = edtProjectFile->text().trimmed();
    entry->FWhen = QDateTime::currentDateTime();
    FModel->EndAppendEntry();
    FHistoryChanged = true;

    if (THistoricConnection *duplicate = FConnectionHistory->FindDuplicate(entry)) {
        FModel->BeginRemoveEntry(duplicate);
        FConnectionHistory->Delete(duplicate);
        FModel->EndRemoveEntry();
    }
    FCurrentConnection = entry;
    if (chkApplyColorForAll->isChecked()) {
        FConnectionHistory->SetConnectionColorForAll(entry->FDatabase, color);
        FModel->Reset();
    }
    if (auto *journal = dynamic_cast<TdtmBrenvoState *>(dtmBrenvoState)) {
        journal->RememberConnection(FConnID, connectAs, chkDirect->isChecked(), password,
                                    cbbDatabase->currentText());
    }
    accept();
    // The project of this login opens with it; the manager asks about the current one first and
    // shows a file it cannot read.
    if (!entry->FProjectFile.isEmpty() && dtmProjectManager) {
        dtmProjectManager->OpenConnectionProject(entry->FProjectFile);
    }
}

void TfrmLogin::FormClose()
{
    TfrmBasicOkCancelDialog::FormClose();
    if (ConfigManager) {
        ConfigManager->WriteColumnWidths(this, vstConnections);
    }
    // A history that was read only in part would lose the rest: it is written only once the
    // user changed it, and then the backups keep the old file.
    if (!FHistoryLoadError.isEmpty() && !FHistoryChanged) {
        return;
    }
    try {
        FConnectionHistory->Save();
    } catch (const std::exception &e) {
        DialogManager()->ShowError(
            this, tr("Failed to save connection history:\r\r%1").arg(QString::fromUtf8(e.what())));
    }
}

void TfrmLogin::CreateDefaultPanels()
{
    if (!chkCreateDefaultPanels->isChecked() || !ModulePanelManager) {
        return;
    }
    if (FConnID != NoConnection) {
        ModulePanelManager->CreateDefaultPanels(FConnID);
    }
    for (TConnID id : FConnList) {
        if (id != FConnID) {
            ModulePanelManager->CreateDefaultPanels(id);
        }
    }
}

void TfrmLogin::ChangeConnectionColor()
{
    const QList<THistoricConnection *> selected = SelectedConnections();
    if (selected.isEmpty()) {
        return;
    }
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgConnectionColor"));
    const QColor start = TColorToQColor(selected.first()->FColor);
    dialog.setCurrentColor(start.isValid() ? start : QColor(Qt::white));
    TColor shown = selected.first()->FColor;
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        const TColor color = QColorToTColor(dialog.currentColor());
        for (THistoricConnection *entry : selected) {
            entry->FColor = color;
            FModel->EntryChanged(entry);
        }
        shown = color;
        FHistoryChanged = true;
    }
    fraConnectionColor->SetColor(shown, false);
}

void TfrmLogin::ClearConnectionColor()
{
    THistoricConnection *entry = FirstSelected();
    if (!entry) {
        return;
    }
    if (DialogManager()->Confirm(this, tr("Do you want to clear the color for this connection?"),
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    entry->FColor = clNone;
    fraConnectionColor->SetColor(clNone, false);
    FModel->EntryChanged(entry);
    FHistoryChanged = true;
}

std::optional<QString> TfrmLogin::AskConnectionName(const THistoricConnection *entry,
                                                     const QString &DialogName,
                                                     const QString &Title)
{
    QInputDialog input(this);
    input.setObjectName(DialogName);
    input.setWindowTitle(Title);
    input.setLabelText(tr("Connection name"));
    input.setTextValue(entry->FDescription);
    if (TDialogManager::ExecModal(&input) != QDialog::Accepted) {
        return std::nullopt;
    }
    const QString name = input.textValue();
    if (name.trimmed().isEmpty()) {
        throw std::runtime_error(tr("You must specify a name for the connection").toStdString());
    }
    return name;
}

void TfrmLogin::AddToConnectionManager()
{
    THistoricConnection *entry = FirstSelected();
    if (!entry) {
        return;
    }
    const std::optional<QString> asked =
        AskConnectionName(entry, QStringLiteral("dlgAddToConnectionManager"), tr("Add to connection manager"));
    if (!asked) {
        return;
    }
    const QString &name = *asked;
    TdtmConnectionManager store;
    try {
        store.Load();
    } catch (const std::exception &e) {
        // Saving now would replace the file with the part that could be read.
        throw std::runtime_error(
            tr("The connection manager's definitions could not be read, so nothing was added:\n%1")
                .arg(QString::fromUtf8(e.what()))
                .toStdString());
    }
    TConnectionDefinition *definition = store.AddConnection(nullptr);
    definition->Color = entry->FColor;
    definition->ConnectAs = entry->FConnectAs;
    definition->DatabaseName = entry->FDatabase;
    definition->DirectMode = entry->FDirect;
    definition->Password = entry->FPassword;
    definition->UserName = entry->FUserName;
    definition->LastConnected = TdtmConnectionHistory::DateTimeToDays(entry->FWhen);
    definition->Description = name;
    definition->RememberPassword = OracleConfig()->RememberPasswords;
    store.Save();
}

void TfrmLogin::AddToProject()
{
    THistoricConnection *entry = FirstSelected();
    if (!entry || !dtmProjectManager || !dtmProjectManager->HasConnectionFolder()) {
        return;
    }
    const std::optional<QString> asked =
        AskConnectionName(entry, QStringLiteral("dlgAddToProject"), tr("Add to current project"));
    if (!asked) {
        return;
    }
    const QString &name = *asked;
    TProjectConnectionData connection;
    connection.Color = entry->FColor;
    connection.ConnectAs = int(entry->FConnectAs);
    connection.DatabaseName = entry->FDatabase;
    connection.DirectMode = entry->FDirect;
    connection.Password = entry->FPassword;
    connection.UserName = entry->FUserName;
    connection.Description = name;
    connection.RememberPassword = OracleConfig()->RememberPasswords;
    dtmProjectManager->AddConnectionToConnectionFolder(connection);
}

void TfrmLogin::RemoveConnection()
{
    THistoricConnection *entry = FirstSelected();
    if (!entry) {
        return;
    }
    if (DialogManager()->Confirm(this, tr("Do you want to remove this connection from the list?"),
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    vstConnections->selectionModel()->clearSelection();
    FModel->BeginRemoveEntry(entry);
    FConnectionHistory->Delete(entry);
    FModel->EndRemoveEntry();
    FCurrentConnection = nullptr;
    FHistoryChanged = true;
}

void TfrmLogin::edtPasswordBtnMouseDown()
{
    const QString management = OracleConfig()->Connection
                                   ? OracleConfig()->Connection->ManagementPassword
                                   : QString();
    if (management.isEmpty()) {
        throw std::runtime_error(
            tr("No management password has been set!\r\n\r\nYou should set a connection "
               "management password in the Connection settings.")
                .toStdString());
    }
    if (!FPasswordUnlocked) {
        TfrmEnterPassword prompt(this, tr("Management password"));
        if (TDialogManager::ExecModal(&prompt) != QDialog::Accepted) {
            return;
        }
        if (prompt.edtPassword->text() != management) {
            throw std::runtime_error(tr("Invalid password!").toStdString());
        }
        FPasswordUnlocked = true;
        // The button was released while the prompt was open: show the password from the next
        // press on.
        return;
    }
    edtPassword->setEchoMode(QLineEdit::Normal);
}

void TfrmLogin::lblSettingsClick()
{
    TfrmSinglePageSettings dialog(this, &SettingsPageClassOf<TfreSettingsOracleConnection>);
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        if (ConfigManager) {
            ConfigManager->WriteConfigItem(ConfigManager->Oracle());
        }
        if (OracleManager) {
            OracleManager->NotifySettingsChanged();
        }
        InitializeControls();
    }
}

void TfrmLogin::lblConnectionManagerClick()
{
    const TConnectionManagerDialogHandler &handler = LoginConnectionManagerHandler();
    if (!handler) {
        DialogManager()->ShowMessage(this, tr("The connection manager is not available."));
        return;
    }
    hide();
    if (handler(this)) {
        reject();
    } else {
        show();
    }
}

void TfrmLogin::sbnDirectModeClick()
{
    TfrmHelpConnectionDirectMode help(this);
    if (TDialogManager::ExecModal(&help) == QDialog::Accepted &&
        !help.ConnectionString().isEmpty()) {
        cbbDatabase->setEditText(help.ConnectionString());
        chkDirect->setChecked(true);
    }
}

void TfrmLogin::sbnProjectFileClick()
{
    QFileDialog dialog(this, tr("Select project to open"),
                       QFileInfo(edtProjectFile->text()).path());
    dialog.setObjectName(QStringLiteral("dlgProjectFile"));
    dialog.setNameFilters({tr("Brenvo project (*.bpx)"), tr("SQL files (*.sql)"),
                           tr("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("bpx"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!edtProjectFile->text().isEmpty()) {
        dialog.selectFile(edtProjectFile->text());
    }
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted &&
        !dialog.selectedFiles().isEmpty()) {
        edtProjectFile->setText(dialog.selectedFiles().first());
    }
}
