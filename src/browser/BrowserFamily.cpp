#include "browser/BrowserFamily.h"

#include "browser/DescribeWindow.h"

#include <QFontMetrics>
#include <QHash>
#include <QLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "browser/BrowserManager.h"
#include "browser/SetDataDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "core/Application.h"
#include "core/ImageManager.h"
#include "core/ImageNames.h"
#include "core/ListViewSorter.h"
#include "language/BasicSqlViewer.h"
#include "core/DialogManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TabbedEditorPanel.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "oracle/BrenvoSession.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QToolBar>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <stdexcept>

bool BrowserObjectSelected(const QString &SchemaName, const QString &ObjectName)
{
    return !SchemaName.isEmpty() && !ObjectName.isEmpty();
}

int BrowserStatusImage(const QString &Status)
{
    if (Status == QLatin1String("INVALID")) {
        return imgBrowserInvalid;
    }
    if (Status == QLatin1String("VALID")) {
        return imgBrowserValid;
    }
    return -1;
}

int BrowserEnabledImage(const QString &Status)
{
    return Status == QLatin1String("ENABLED") ? imgBrowserEnabled : imgBrowserDisabled;
}

bool BrowserGuarded(QWidget *Owner, const std::function<void()> &Body)
{
    try {
        Body();
        return true;
    } catch (const std::exception &e) {
        DisplayErrorMessage(Owner, e);
    }
    return false;
}

void BrowserBuildStatement(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                           TOracleFactoryQueryClass CommandClass, TSQLLines &SQL,
                           const QStringList &CustomInfo)
{
    SQL.Clear();
    OracleQueryFactory().BuildQuery(ConnID, SchemaName, ObjectName, CommandClass, SQL, CustomInfo);
}

bool BrowserRunStatement(QObject *Owner, TConnID ConnID, const TSQLLines &SQL,
                         const QString &ConfirmMessage)
{
    if (!ConfirmMessage.isEmpty() && !Dialogs()->ConfirmSQL(ConfirmMessage, SQL.Lines())) {
        return false;
    }
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    manager->ExecQuery(ConnID, Owner, SQL.Lines(), true);
    return true;
}

bool BrowserRunToolDialog(std::unique_ptr<QDialog> Dialog)
{
    return TDialogManager::ExecModal(Dialog.get()) == QDialog::Accepted;
}

void BrowserWidenColumns(QTreeWidget *List)
{
    for (int c = 0; c < List->columnCount(); ++c) {
        const int before = List->columnWidth(c);
        List->resizeColumnToContents(c);
        if (List->columnWidth(c) < before) {
            List->setColumnWidth(c, before);
        }
    }
}

void BrowserSizeInputBox(QInputDialog &Box)
{
    // Wide enough for its title (with the title bar's buttons), its prompt and a long name.
    // The box's layout sets its minimum size from its children: the edit is made that wide.
    const QFontMetrics metrics(Box.font());
    const int text = std::max({metrics.horizontalAdvance(Box.windowTitle()) + 160,
                               metrics.horizontalAdvance(Box.labelText()) + 40,
                               metrics.horizontalAdvance(Box.textValue()) + 60,
                               metrics.horizontalAdvance(QString(40, u'M'))});
    if (auto *edit = Box.findChild<QLineEdit *>()) {
        edit->setMinimumWidth(text);
    }
}

bool BrowserAskNewName(QWidget *Owner, const QString &Title, const QString &Prompt,
                       const QString &CurrentName, QString &NewName)
{
    QInputDialog box(Owner);
    box.setObjectName(QStringLiteral("dlgRename"));
    box.setWindowTitle(Title);
    box.setLabelText(Prompt);
    box.setTextValue(CurrentName);
    box.setInputMode(QInputDialog::TextInput);
    BrowserSizeInputBox(box);
    if (TDialogManager::ExecModal(&box) != QDialog::Accepted) {
        return false;
    }
    // Refused here, before any statement is built, with the reason.
    TypedOracleName(box.textValue());
    NewName = box.textValue().trimmed();
    return true;
}

void BrowserRequireOwnerForRename(TConnID ConnID, const QString &SchemaName)
{
    // The login name is kept as typed; Oracle reads an unquoted user name in upper case, so
    // "scott" typed at login owns the schema SCOTT.
    const QString user = QueryFactoryConnectionInfo().GetUserName(ConnID);
    QString owner = user;
    try {
        owner = TypedOracleName(user);
    } catch (const EOracleNameError &) {
        owner = user;
    }
    if (SchemaName != owner) {
        throw std::runtime_error("Renaming an object is only allowed, when you are logged in as "
                                 "the owner of the object!");
    }
}

TBrowserDescribeTarget &BrowserDescribeTarget()
{
    static TBrowserDescribeTarget target;
    return target;
}

void BrowserDescribe(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                     const QString &ObjectName, TOraObjectType ObjectType)
{
    if (BrowserDescribeTarget()) {
        BrowserDescribeTarget()(Owner, ConnID, SchemaName, ObjectName, ObjectType);
        return;
    }
    RequireDescribeDialog(Owner)->Describe(ConnID, SchemaName, ObjectName, ObjectType);
    ShowDescribeDialog();
}

void BrowserOpenInEditor(TConnID ConnID, const QString &Source, const QString &ProposedName,
                         bool PlSql)
{
    TBrenvoModule *module =
        PlSql ? static_cast<TBrenvoModule *>(ModuleManager()->FindModule<TModulePLSQLEditor>())
              : static_cast<TBrenvoModule *>(ModuleManager()->FindModule<TModuleSQLEditor>());
    const TBasicModulePanelClass *panelClass = nullptr;
    if (module) {
        panelClass = PlSql ? static_cast<TModulePLSQLEditor *>(module)->GetPanelClass()
                           : static_cast<TModuleSQLEditor *>(module)->GetPanelClass();
    }
    const char *const missing =
        PlSql ? "The PL/SQL editor is not available." : "The SQL editor is not available.";
    if (!panelClass || !ModulePanelManager) {
        throw std::runtime_error(missing);
    }
    auto *editor = qobject_cast<TfrePanelStandardEditor *>(
        ModulePanelManager->CreateConnectedModulePanel(panelClass, module, ConnID));
    if (!editor) {
        throw std::runtime_error(missing);
    }
    editor->OpenThisSource(Source, ProposedName);
}

TBrowserExportSourceDialog &BrowserExportSourceDialog()
{
    static TBrowserExportSourceDialog dialog;
    return dialog;
}

void BrowserExportSource(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                         const QString &ObjectName)
{
    if (!BrowserExportSourceDialog()) {
        throw std::runtime_error("The export-source dialog is not available.");
    }
    BrowserExportSourceDialog()(Owner, ConnID, SchemaName, ObjectName);
}

void BrowserDropMultipleObjects(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                                const QString &ObjectType, const QString &Suffix)
{
    BrowserRunToolDialog(
        std::make_unique<TfrmToolDropObjects>(Owner, ConnID, SchemaName, ObjectType, Suffix));
}

bool BrowserHasDataFilter(TConnID ConnID, const QString &SchemaName, const QString &ObjectName)
{
    TdtmBrowserManager *manager = BrowserManager();
    return manager && !manager->GetFilterSQL(ConnID, SchemaName, ObjectName).isEmpty();
}

void BrowserDefineFilter(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                         const QString &ObjectName)
{
    auto dialog = std::make_unique<TfrmSetDataFilter>(Owner);
    dialog->SetDataSource(ConnID, SchemaName, ObjectName);
    BrowserRunToolDialog(std::move(dialog));
}

namespace
{

// The factory's view of the connections, answering "DBA views" for one of them while it lives.
class TDbaViewsFor final : public IQueryFactoryConnectionInfo
{
public:
    explicit TDbaViewsFor(TConnID ConnID)
        : FBase(QueryFactoryConnectionInfo()), FConnID(ConnID)
    {
        SetQueryFactoryConnectionInfo(this);
    }
    ~TDbaViewsFor() override { SetQueryFactoryConnectionInfo(&FBase); }
    TDbaViewsFor(const TDbaViewsFor &) = delete;
    TDbaViewsFor &operator=(const TDbaViewsFor &) = delete;

    TOracleVersion GetOracleVersion(TConnID ConnID) override { return FBase.GetOracleVersion(ConnID); }
    bool UseDBAViews(TConnID ConnID) override { return ConnID == FConnID || FBase.UseDBAViews(ConnID); }
    QString GetUserName(TConnID ConnID) override { return FBase.GetUserName(ConnID); }
    QString GetCurrentSchema(TConnID ConnID) override { return FBase.GetCurrentSchema(ConnID); }

private:
    IQueryFactoryConnectionInfo &FBase;
    TConnID FConnID;
};

// Builds the factory's query and opens it on the connection; with DbaViews the text reads the DBA
// views whatever the connection's setting.
std::unique_ptr<TBrenvoDataset> OpenFactoryQuery(QObject *Owner, TConnID ConnID, const QString &SchemaName,
                                                 const QString &ObjectName, TOracleFactoryQueryClass QueryClass,
                                                 const QStringList &CustomInfo, bool DbaViews)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    TSQLLines sql;
    {
        // Only while the text is built: the call below waits in an event loop where other
        // windows build their own queries.
        std::optional<TDbaViewsFor> dba;
        if (DbaViews) {
            dba.emplace(ConnID);
        }
        OracleQueryFactory().BuildQuery(ConnID, SchemaName, ObjectName, QueryClass, sql, CustomInfo);
    }
    return std::unique_ptr<TBrenvoDataset>(manager->OpenQuery(ConnID, Owner, sql, nullptr, true));
}

} // namespace

TBrowserSchemaReach BrowserSchemaReach(TConnID ConnID, const QString &SchemaName)
{
    TOracleManager *manager = TOracleManager::Instance();
    TBrenvoSession *session = manager ? manager->FindSession(ConnID) : nullptr;
    if (session && session->UseDBAViews()) {
        return TBrowserSchemaReach::Dba;
    }
    const QString user = QueryFactoryConnectionInfo().GetUserName(ConnID);
    return SchemaName.isEmpty() || SchemaName.compare(user, Qt::CaseInsensitive) == 0
               ? TBrowserSchemaReach::Own
               : TBrowserSchemaReach::None;
}

std::unique_ptr<TBrenvoDataset> BrowserOpenQuery(QObject *Owner, TConnID ConnID,
                                                 const QString &SchemaName,
                                                 const QString &ObjectName,
                                                 TOracleFactoryQueryClass QueryClass,
                                                 const QStringList &CustomInfo)
{
    return OpenFactoryQuery(Owner, ConnID, SchemaName, ObjectName, QueryClass, CustomInfo, false);
}

std::unique_ptr<TBrenvoDataset> BrowserOpenDbaQuery(QObject *Owner, TConnID ConnID,
                                                    const QString &SchemaName,
                                                    const QString &ObjectName,
                                                    TOracleFactoryQueryClass QueryClass,
                                                    const QStringList &CustomInfo)
{
    return OpenFactoryQuery(Owner, ConnID, SchemaName, ObjectName, QueryClass, CustomInfo, true);
}

QString BrowserFieldText(TBrenvoDataset &Dataset, const QString &FieldName)
{
    TOraField *field = Dataset.FindField(FieldName);
    return field && !field->IsNull() ? field->AsString() : QString();
}

QString BrowserDataTypeText(TBrenvoDataset &Dataset)
{
    return GetDataTypeText([&Dataset](const QString &Name) -> std::optional<QVariant> {
        TOraField *f = Dataset.FindField(Name);
        if (!f) {
            return std::nullopt;
        }
        return f->IsNull() ? QVariant() : QVariant(f->AsString());
    });
}

QTreeWidget *BrowserMakeList(QWidget *Parent, const QString &Name, const QStringList &Captions,
                             const QList<int> &Widths, const QList<int> &RightAligned)
{
    auto *list = new QTreeWidget(Parent);
    list->setObjectName(Name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(Captions);
    for (int i = 0; i < Widths.size() && i < Captions.size(); ++i) {
        list->setColumnWidth(i, Widths.at(i));
    }
    for (int column : RightAligned) {
        list->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    list->setProperty("RightAligned", QVariant::fromValue(RightAligned));
    return list;
}

QTreeWidgetItem *BrowserAddLine(QTreeWidget *List, const QStringList &Texts, int ImageIndex)
{
    auto *item = new QTreeWidgetItem(List, Texts);
    item->setData(0, Qt::UserRole, ImageIndex);
    if (ImageIndex >= 0 && ImageManager) {
        item->setIcon(0, ImageManager->ilMain.Icon(ImageIndex));
    }
    const QList<int> right = List->property("RightAligned").value<QList<int>>();
    for (int column : right) {
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

int BrowserLineImage(const QTreeWidgetItem *Item)
{
    const QVariant image = Item ? Item->data(0, Qt::UserRole) : QVariant();
    return image.isValid() ? image.toInt() : -1;
}

namespace
{

// The images of the DBA browsers' actions, by the theme icon each stands for: a toolbar of
// these frames shows pictures, as the editors' toolbars do.
const QHash<QString, const char *> &BfActionIcons()
{
    static const QHash<QString, const char *> icons = {
        {QStringLiteral("acnNewTablespace"), "document-new"},
        {QStringLiteral("acnRenameTablespace"), "edit-rename"},
        {QStringLiteral("acDropTablespace"), "edit-delete"},
        {QStringLiteral("acNewDatafile"), "list-add"},
        {QStringLiteral("acAlterDatafile"), "edit-entry"},
        {QStringLiteral("acCoalesce"), "transform-move"},
        {QStringLiteral("acSetQuota"), "configure"},
        {QStringLiteral("acNewUser"), "document-new"},
        {QStringLiteral("acDropUser"), "edit-delete"},
        {QStringLiteral("acLockUser"), "object-locked"},
        {QStringLiteral("acnChangeUserPassword"), "edit-rename"},
        {QStringLiteral("acRoleGrant"), "object-unlocked"},
        {QStringLiteral("acPrivGrant"), "object-unlocked"},
        {QStringLiteral("acRightGrant"), "object-unlocked"},
        {QStringLiteral("acGrantProxy"), "object-unlocked"},
        {QStringLiteral("acRoleRevoke"), "object-locked"},
        {QStringLiteral("acPrivRevoke"), "object-locked"},
        {QStringLiteral("acRightRevoke"), "object-locked"},
        {QStringLiteral("acRevokeProxy"), "object-locked"},
        {QStringLiteral("acGrantRole"), "object-unlocked"},
        {QStringLiteral("acGrantPriv"), "object-unlocked"},
        {QStringLiteral("acGrantRight"), "object-unlocked"},
        {QStringLiteral("acRevokeRole"), "object-locked"},
        {QStringLiteral("acRevokePriv"), "object-locked"},
        {QStringLiteral("acRevokeRight"), "object-locked"},
        {QStringLiteral("acNewRole"), "document-new"},
        {QStringLiteral("acDropRole"), "edit-delete"},
        {QStringLiteral("acDropProfile"), "edit-delete"},
        {QStringLiteral("acnAlterProfileLimit"), "edit-entry"},
        {QStringLiteral("acDrop"), "edit-delete"},
        {QStringLiteral("acOnline"), "media-playback-start"},
        {QStringLiteral("acOffline"), "media-playback-pause"},
        {QStringLiteral("acnNew"), "document-new"},
        {QStringLiteral("acnEnable"), "media-playback-start"},
        {QStringLiteral("acnDisable"), "media-playback-pause"},
        {QStringLiteral("acnDrop"), "edit-delete"},
        {QStringLiteral("acnRunJob"), "system-run"},
        {QStringLiteral("acnAddWindow"), "list-add"},
        {QStringLiteral("acnRemoveWindow"), "edit-delete"},
        {QStringLiteral("acNewJob"), "document-new"},
        {QStringLiteral("acModifyJob"), "edit-entry"},
        {QStringLiteral("acRemoveJob"), "edit-delete"},
        {QStringLiteral("acExecute"), "system-run"},
        {QStringLiteral("acBroken"), "media-playback-pause"},
        {QStringLiteral("acnDropIndextype"), "edit-delete"},
        {QStringLiteral("acRecompile"), "run-build"},
        {QStringLiteral("acRecompileAll"), "run-build-clean"},
        {QStringLiteral("acDropObjects"), "edit-delete-shred"},
        {QStringLiteral("acGrant"), "object-unlocked"},
        {QStringLiteral("acRevoke"), "object-locked"},
    };
    return icons;
}

// The index of the main image list that shows IconName; -1 for none.
int BfImageOfIcon(const char *IconName)
{
    static QHash<QString, int> indexes = [] {
        QHash<QString, int> result;
        for (const TImageName &row : ImageIconNames()) {
            if (row.List == ilkMain && !result.contains(QString::fromLatin1(row.IconName))) {
                result.insert(QString::fromLatin1(row.IconName), row.Index);
            }
        }
        return result;
    }();
    return indexes.value(QString::fromLatin1(IconName), -1);
}

} // namespace

QAction *BrowserMakeAction(QWidget *Owner, QToolBar *ToolBar, const QString &Name,
                           const QString &Caption, const QString &Hint)
{
    auto *action = new QAction(Caption, Owner);
    action->setObjectName(Name);
    if (const char *icon = BfActionIcons().value(Name, nullptr)) {
        if (const int image = BfImageOfIcon(icon); image >= 0) {
            SetControlImage(action, image);
        }
    }
    if (!Hint.isEmpty()) {
        action->setToolTip(Hint);
        action->setStatusTip(Hint);
    }
    if (ToolBar) {
        ToolBar->addAction(action);
    }
    return action;
}

QString BrowserGenerateScript(TConnID ConnID, TScriptGeneratorClass Generator,
                              const QString &TypeName, const QString &Item, const QString &Schema)
{
    if (!OracleScriptGenerator) {
        throw std::runtime_error("The DDL generator is not available.");
    }
    try {
        return OracleScriptGenerator->GenerateScript(ConnID, Generator, TypeName, Item, Schema);
    } catch (const EBrenvoOracleError &e) {
        // The server's DDL could not be had: the page shows why in place of the script.
        if (e.Message().startsWith(QLatin1String(MetadataErrorPrefix))) {
            return e.Message();
        }
        throw;
    }
}

void BrowserFillList(TfreOracleBrowser *Frame, const TAddNodeProc &AddProc,
                     TOracleFactoryQueryClass ListClass, const QString &NameField,
                     const QString &StatusField, int Image, bool &HasImages, QStringList *Names,
                     const QStringList &CustomInfo)
{
    auto ds = BrowserOpenQuery(Frame, Frame->ConnID(), Frame->SchemaName(), QString(), ListClass,
                               CustomInfo);
    if (!StatusField.isEmpty()) {
        HasImages = true;
    }
    for (; !ds->Eof(); ds->Next()) {
        const QString name = BrowserFieldText(*ds, NameField);
        const int image =
            StatusField.isEmpty() ? Image : BrowserStatusImage(BrowserFieldText(*ds, StatusField));
        AddProc(Frame, nullptr, name, image, -1, 0, false);
        if (Names) {
            Names->append(name);
        }
    }
}

void BrowserLoadSource(TfreBasicSqlViewer *Viewer, TConnID ConnID, TScriptGeneratorClass Generator,
                       const QString &TypeName, const QString &SchemaName,
                       const QString &ObjectName)
{
    Viewer->Clear();
    if (!BrowserObjectSelected(SchemaName, ObjectName)) {
        return;
    }
    Viewer->SetSource(
        ObjectName, BrowserGenerateScript(ConnID, Generator, TypeName, ObjectName, SchemaName), 0);
}

void BrowserRegisterLists(const QList<QTreeWidget *> &Lists)
{
    for (QTreeWidget *list : Lists) {
        ListViewSorter()->RegisterListView(list);
    }
}

QVBoxLayout *BrowserFlatLayout(QWidget *Parent)
{
    auto *layout = new QVBoxLayout(Parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QWidget *BrowserNewPage(const QString &Name)
{
    auto *page = new QWidget;
    page->setObjectName(Name);
    return page;
}

QToolBar *BrowserTextToolBar(QWidget *Parent, const QString &Name)
{
    auto *bar = new QToolBar(Parent);
    bar->setObjectName(Name);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

QWidget *BrowserListPage(const QString &Name, const QString &BarName, QToolBar *&Bar)
{
    QWidget *page = BrowserNewPage(Name);
    BrowserFlatLayout(page);
    Bar = nullptr;
    if (!BarName.isEmpty()) {
        Bar = BrowserTextToolBar(page, BarName);
        page->layout()->addWidget(Bar);
    }
    return page;
}

QLabel *BrowserValueLabel(QWidget *Parent, const QString &Name)
{
    auto *label = new QLabel(Parent);
    label->setObjectName(Name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
