#include "scripting/ScriptExporterCompare.h"

#include "core/Application.h"
#include "core/DialogManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OracleManager.h"
#include "scripting/DataDictionary.h"
#include "scripting/DictionaryLoadingProgress.h"
#include "scripting/DiffViewer.h"
#include "scripting/SettingsSchemaCompare.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

// The result tree: group nodes (a text holding "%d", the count of their children) over the
// differences of their group.
class TDifferencesModel : public QAbstractItemModel
{
public:
    using QAbstractItemModel::QAbstractItemModel;

    struct TGroup {
        QString Text;
        QList<TDiffObject *> Diffs;
    };

    void SetGroups(const QList<TGroup> &Groups)
    {
        beginResetModel();
        FGroups = Groups;
        endResetModel();
    }
    void Clear() { SetGroups({}); }
    int GroupCount() const { return static_cast<int>(FGroups.size()); }

    TDiffObject *Diff(const QModelIndex &Index) const
    {
        if (!Index.isValid() || Index.internalId() == 0) {
            return nullptr;
        }
        return FGroups.at(static_cast<qsizetype>(Index.internalId() - 1)).Diffs.value(Index.row());
    }

    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (column != 0 || row < 0) {
            return {};
        }
        if (!parent.isValid()) {
            return row < FGroups.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
        }
        if (parent.internalId() != 0 || row >= FGroups.at(parent.row()).Diffs.size()) {
            return {};
        }
        return createIndex(row, 0, quintptr(parent.row() + 1));
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid() || child.internalId() == 0) {
            return {};
        }
        return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent) const override
    {
        if (!parent.isValid()) {
            return static_cast<int>(FGroups.size());
        }
        return parent.internalId() == 0 ? static_cast<int>(FGroups.at(parent.row()).Diffs.size())
                                        : 0;
    }
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole) {
            return {};
        }
        if (index.internalId() == 0) {
            const TGroup &group = FGroups.at(index.row());
            QString text = group.Text;
            if (!group.Diffs.isEmpty()) {
                text.replace(QLatin1String("%d"), QString::number(group.Diffs.size()));
            }
            return text;
        }
        const TDiffObject *diff = Diff(index);
        return diff ? diff->Description() : QVariant();
    }

private:
    QList<TGroup> FGroups;
};

void TDropDownComboBox::showPopup()
{
    if (OnDropDown) {
        OnDropDown();
    }
    QComboBox::showPopup();
}

namespace
{

// The page's order of the check boxes, by caption.
const char *const CompareCheckBoxOrder[] = {"Functions",
                                            "Indexes",
                                            "Procedures",
                                            "Sequences",
                                            "Triggers",
                                            "Views",
                                            "Tables",
                                            "Packages",
                                            "Synonyms",
                                            "Types",
                                            "Materialized views",
                                            "Materialized view logs"};

TDropDownComboBox *NewList(QWidget *Parent, const char *Name)
{
    auto *list = new TDropDownComboBox(Parent);
    list->setObjectName(QString::fromLatin1(Name));
    list->setEditable(false);
    list->setMinimumContentsLength(24);
    return list;
}

} // namespace

TfreScriptExporterCompare::TfreScriptExporterCompare(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("tsCompare"));
    auto *page = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    const auto side = [this, top](const QString &Caption, TDropDownComboBox *&Connection,
                                  const char *ConnectionName, TDropDownComboBox *&Schema,
                                  const char *SchemaName) {
        auto *box = new QGroupBox(Caption, this);
        auto *form = new QFormLayout(box);
        Connection = NewList(box, ConnectionName);
        Schema = NewList(box, SchemaName);
        form->addRow(QStringLiteral("Connection"), Connection);
        form->addRow(QStringLiteral("Schema name"), Schema);
        top->addWidget(box, 1);
    };
    side(QStringLiteral("Reference schema"), cbxRefConnection, "cbxRefConnection", cbxRefSchema,
         "cbxRefSchema");
    side(QStringLiteral("Target schema"), cbxTargetConnection, "cbxTargetConnection",
         cbxTargetSchema, "cbxTargetSchema");
    auto *buttons = new QVBoxLayout;
    btnCompare = new QPushButton(QStringLiteral("Compare"), this);
    btnCompare->setObjectName(QStringLiteral("btnCompare"));
    btnCompareSettings = new QPushButton(QStringLiteral("Settings"), this);
    btnCompareSettings->setObjectName(QStringLiteral("btnCompareSettings"));
    buttons->addWidget(btnCompare);
    buttons->addWidget(btnCompareSettings);
    buttons->addStretch(1);
    top->addLayout(buttons);
    page->addLayout(top);

    pnlTypes = new QGroupBox(QStringLiteral("Types to compare"), this);
    pnlTypes->setObjectName(QStringLiteral("pnlTypes"));
    auto *grid = new QGridLayout(pnlTypes);
    int place = 0;
    for (const char *caption : CompareCheckBoxOrder) {
        for (const TCompareKind &kind : CompareKinds()) {
            if (qstrcmp(kind.Caption, caption) == 0) {
                auto *box = new QCheckBox(QString::fromLatin1(caption), pnlTypes);
                box->setObjectName(QString::fromLatin1(kind.CheckBoxName));
                box->setChecked(true);
                grid->addWidget(box, place / 6, place % 6);
                ++place;
            }
        }
    }
    page->addWidget(pnlTypes);

    tbrDifferences = new QToolBar(this);
    tbrDifferences->setObjectName(QStringLiteral("tbrDifferences"));
    acnShowDiff = new QAction(QStringLiteral("&Differences ..."), this);
    acnShowDiff->setObjectName(QStringLiteral("acnShowDiff"));
    acnShowDiff->setToolTip(QStringLiteral("Show differences"));
    acnShowDiff->setStatusTip(QStringLiteral("Show differences"));
    acnShowDiff->setEnabled(false);
    tbrDifferences->addAction(acnShowDiff);
    page->addWidget(tbrDifferences);

    vstDifferences = new QTreeView(this);
    vstDifferences->setObjectName(QStringLiteral("vstDifferences"));
    vstDifferences->setHeaderHidden(true);
    vstDifferences->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstDifferences->setExpandsOnDoubleClick(false);
    FModel = new TDifferencesModel(this);
    vstDifferences->setModel(FModel);
    page->addWidget(vstDifferences, 1);

    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    auto *progress = new QVBoxLayout(pnlProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    LoadingProgress = new TfreDictionaryLoadingProgress(pnlProgress);
    progress->addWidget(LoadingProgress);
    pnlProgress->setMinimumHeight(180);
    pnlProgress->hide();
    page->addWidget(pnlProgress);

    cbxRefConnection->OnDropDown = [this] { FillConnectionList(cbxRefConnection); };
    cbxTargetConnection->OnDropDown = [this] { FillConnectionList(cbxTargetConnection); };
    cbxRefSchema->OnDropDown = [this] { FillSchemaList(cbxRefConnection, cbxRefSchema); };
    cbxTargetSchema->OnDropDown = [this] { FillSchemaList(cbxTargetConnection, cbxTargetSchema); };
    // Another connection chosen: its own schemas, never one left from the connection before.
    for (const auto &[connections, schemas] :
         {std::pair{cbxRefConnection, cbxRefSchema}, std::pair{cbxTargetConnection, cbxTargetSchema}}) {
        connect(connections, &QComboBox::currentIndexChanged, this,
                [this, connections = connections, schemas = schemas] {
                    try {
                        FillSchemaList(connections, schemas);
                    } catch (const std::exception &e) {
                        DisplayErrorMessage(this, e);
                    }
                });
    }
    const auto guarded = [this](void (TfreScriptExporterCompare::*Handler)()) {
        return [this, Handler] {
            try {
                (this->*Handler)();
            } catch (const std::exception &e) {
                DisplayErrorMessage(this, e);
            }
        };
    };
    connect(btnCompare, &QPushButton::clicked, this,
            guarded(&TfreScriptExporterCompare::btnCompareClick));
    connect(btnCompareSettings, &QPushButton::clicked, this,
            guarded(&TfreScriptExporterCompare::btnSettingsClick));
    connect(acnShowDiff, &QAction::triggered, this,
            guarded(&TfreScriptExporterCompare::acnShowDiffExecute));
    connect(vstDifferences, &QTreeView::doubleClicked, acnShowDiff, &QAction::trigger);
    connect(vstDifferences->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { acnShowDiffUpdate(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { acnShowDiffUpdate(); });
}

TfreScriptExporterCompare::~TfreScriptExporterCompare()
{
    // The tree refers into the difference list and the dictionaries.
    FModel->Clear();
}

void TfreScriptExporterCompare::FillConnectionList(QComboBox *List)
{
    const QVariant selected = List->currentData();
    QStringList names;
    QList<TConnID> ids;
    if (TOracleManager *manager = TOracleManager::Instance()) {
        manager->GetConnectionList(names, &ids);
    }
    const QSignalBlocker quiet(List);
    List->clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        List->addItem(names.at(i), ids.at(i));
    }
    List->setCurrentIndex(selected.isValid() ? List->findData(selected) : -1);
}

void TfreScriptExporterCompare::FillSchemaList(QComboBox *Connections, QComboBox *Schemas)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (Connections->currentIndex() < 0 || !manager) {
        Schemas->clear();
        return;
    }
    const TConnID conn = Connections->currentData().toInt();
    const QString user = manager->GetUserName(conn).toUpper();
    const QString remembered = Schemas->currentIndex() >= 0 ? Schemas->currentText() : user;
    QStringList schemas;
    {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(conn, QString(), QString(), TDDQuerySchemaList::Class(),
                                        sql);
        std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(conn, nullptr, sql, nullptr, true));
        for (; !ds->Eof(); ds->Next()) {
            schemas.append(ds->FieldByName(QStringLiteral("USERNAME")).AsString());
        }
    }
    const QSignalBlocker quiet(Schemas);
    Schemas->clear();
    Schemas->addItems(schemas);
    // A schema of another connection that this one does not have gives way to the user's own.
    Schemas->setCurrentIndex(schemas.contains(remembered) ? schemas.indexOf(remembered)
                                                          : schemas.indexOf(user));
}

void TfreScriptExporterCompare::SetConnection(TConnID ConnID)
{
    for (QComboBox *list : {static_cast<QComboBox *>(cbxRefConnection),
                            static_cast<QComboBox *>(cbxTargetConnection)}) {
        FillConnectionList(list);
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(list->findData(ConnID));
    }
    FillSchemaList(cbxRefConnection, cbxRefSchema);
    FillSchemaList(cbxTargetConnection, cbxTargetSchema);
}

void TfreScriptExporterCompare::ClearCompare()
{
    FModel->Clear();
    FDiffList.Clear();
    FReference.reset();
    FTarget.reset();
}

std::unique_ptr<TdtmDictionaryLoader>
TfreScriptExporterCompare::CreateDictionaryLoader(QComboBox *Connections, QComboBox *Schemas)
{
    if (Connections->currentIndex() < 0) {
        throw std::runtime_error("Select a valid connection first!");
    }
    if (Schemas->currentIndex() < 0 || Schemas->currentText().isEmpty()) {
        throw std::runtime_error("Select a valid schema first!");
    }
    return std::make_unique<TdtmDictionaryLoader>(this, Connections->currentData().toInt(),
                                                  Schemas->currentText());
}

QCheckBox *TfreScriptExporterCompare::KindCheckBox(const TCompareKind &Kind) const
{
    return pnlTypes->findChild<QCheckBox *>(QString::fromLatin1(Kind.CheckBoxName));
}

void TfreScriptExporterCompare::SetLoading(bool Value)
{
    FLoading = Value;
    for (QWidget *w : std::initializer_list<QWidget *>{btnCompare, cbxRefConnection, cbxRefSchema,
                                                       cbxTargetConnection, cbxTargetSchema}) {
        w->setEnabled(!Value);
    }
    pnlProgress->setVisible(Value);
}

void TfreScriptExporterCompare::LoadDictionary(TdtmDictionaryLoader &Loader, int Number, bool &GoOn)
{
    LoadingProgress->BeginProgress(Loader.GetDescription(), Number);
    QCoreApplication::processEvents();
    for (QCheckBox *box : pnlTypes->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly)) {
        if (box->isChecked()) {
            LoadingProgress->AddObjectType(box->text(), box);
        }
    }
    QCoreApplication::processEvents();
    const TAddObjectEvent progress = [this](int Count, int Total, const QString &Name, bool &Go) {
        LoadingProgress->AddObject(Count, Total, Name, Go);
    };
    for (const TCompareKind &kind : CompareKinds()) {
        if (!GoOn) {
            break;
        }
        QCheckBox *box = KindCheckBox(kind);
        if (box && box->isChecked()) {
            LoadingProgress->StartObjectType(box);
            (Loader.*kind.Load)(progress, GoOn);
            QCoreApplication::processEvents();
        }
    }
}

void TfreScriptExporterCompare::btnCompareClick()
{
    if (FLoading) {
        return;
    }
    ClearCompare();
    FCloseRequested = false;
    FReference = CreateDictionaryLoader(cbxRefConnection, cbxRefSchema);
    FTarget = CreateDictionaryLoader(cbxTargetConnection, cbxTargetSchema);

    bool goOn = true;
    {
        // Controls back and the progress panel hidden on every way out.
        struct TLoadingGuard {
            TfreScriptExporterCompare *Page;
            ~TLoadingGuard()
            {
                Page->SetLoading(false);
                if (Page->FCloseRequested && Page->OnCloseAfterLoad) {
                    QMetaObject::invokeMethod(Page, Page->OnCloseAfterLoad, Qt::QueuedConnection);
                }
            }
        } guard{this};
        SetLoading(true);
        LoadDictionary(*FReference, 1, goOn);
        if (goOn) {
            LoadDictionary(*FTarget, 2, goOn);
        }
    }
    if (FCloseRequested) {
        return;
    }
    if (!goOn) {
        Dialogs()->MessageDlg(QStringLiteral("Operation cancelled by user"), mtInformation,
                              QMessageBox::Ok, false);
        return;
    }

    QList<TOracleObjectClass> kinds;
    for (const TCompareKind &kind : CompareKinds()) {
        QCheckBox *box = KindCheckBox(kind);
        if (box && box->isChecked()) {
            kinds.append(kind.Class());
        }
    }
    CompareDictionaries(FReference->Dictionary(), FTarget->Dictionary(), kinds, FDiffList);

    QList<TDifferencesModel::TGroup> groups{
        {QStringLiteral("%d objects in <target schema> but not in <reference schema>"), {}},
        {QStringLiteral("%d objects in <reference schema> but not in <target schema>"), {}},
        {QStringLiteral("%d objects which differ"), {}}};
    for (int i = 0; i < FDiffList.Count(); ++i) {
        TDiffObject *diff = FDiffList.Items(i);
        const int group = diff->DiffType() == dtDropped ? 0 : diff->DiffType() == dtCreated ? 1 : 2;
        groups[group].Diffs.append(diff);
    }
    groups.removeIf([](const TDifferencesModel::TGroup &g) { return g.Diffs.isEmpty(); });
    FModel->SetGroups(groups);
    if (groups.isEmpty()) {
        Dialogs()->MessageDlg(QStringLiteral("No differences found!"), mtInformation,
                              QMessageBox::Ok, false);
    }
}

void TfreScriptExporterCompare::CloseAfterLoad()
{
    FCloseRequested = true;
    LoadingProgress->btnCancelClick();
}

void TfreScriptExporterCompare::btnSettingsClick()
{
    ShowSchemaCompareSettings(this);
}

TDiffObject *TfreScriptExporterCompare::SelectedDiff() const
{
    const QModelIndexList selected = vstDifferences->selectionModel()->selectedIndexes();
    const QModelIndex index =
        selected.isEmpty() ? vstDifferences->currentIndex() : selected.first();
    return FModel->Diff(index);
}

void TfreScriptExporterCompare::acnShowDiffUpdate()
{
    acnShowDiff->setEnabled(!FLoading && SelectedDiff() != nullptr);
}

void TfreScriptExporterCompare::acnShowDiffExecute()
{
    TDiffObject *diff = SelectedDiff();
    if (!diff || FLoading) {
        return;
    }
    QStringList source;
    QStringList target;
    // Differences are listed only after both dictionaries loaded in full, so every object has
    // its definition.
    if (diff->Reference() && diff->Reference()->Definition() && diff->DiffType() != dtDropped) {
        source = diff->Reference()->Definition()->Script();
    }
    if (diff->Target() && diff->Target()->Definition() && diff->DiffType() != dtCreated) {
        target = diff->Target()->Definition()->Script();
    }
    TfrmDiffViewer viewer(this, FReference ? FReference->GetDescription() : QString(),
                          FTarget ? FTarget->GetDescription() : QString(), source, target);
    TDialogManager::ExecModal(&viewer);
}
