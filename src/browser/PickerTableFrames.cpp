#include "browser/PickerTableFrames.h"

#include "browser/BrowserPageControl.h"
#include "browser/BrowserTables.h"
#include "browser/OracleList.h"
#include "browser/SourceViewer.h"
#include "editors/PickerFrames.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace
{

// The object list bound to a table browser frame, both children of the picker.
class TPickerTableFrames final : public TPickerFrames
{
public:
    explicit TPickerTableFrames(QWidget *Owner)
    {
        FList = new TfreOracleList(Owner);
        FList->setObjectName(QStringLiteral("oltMain"));
        FList->SetMultiSelect(true);
        FBrowser = new TfreBrowserTables(Owner);
        FBrowser->setObjectName(QStringLiteral("CurrentBrowser"));
        // No toolbar dock beside an editor, and no actions that drop or move the table.
        if (FBrowser->dplOracleBrowser) {
            FBrowser->dplOracleBrowser->hide();
        }
        HidePickerFrameActions(FBrowser);
        FBrowser->lvColumns->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // A double click writes the column into the editor instead of altering it.
        QObject::disconnect(FBrowser->lvColumns, &QTreeWidget::itemDoubleClicked, FBrowser,
                            nullptr);
        FList->SetBrowser(FBrowser);
        FList->OnSelectItem = [this](QObject *, PSchemaData) { TableClicked(); };
        FList->OnDoubleClick = [this](TfreOracleList *) {
            if (OnDoubleClick) {
                OnDoubleClick();
            }
        };
    }

    ~TPickerTableFrames() override
    {
        if (FList) {
            FList->OnSelectItem = nullptr;
            FList->OnDoubleClick = nullptr;
        }
    }

    QWidget *List() const override { return FList; }
    QAbstractItemView *ListView() const override { return FList->vstMain; }
    QWidget *Browser() const override { return FBrowser; }
    QTreeWidget *Columns() const override { return FBrowser->lvColumns; }
    TfreBasicSqlViewer *SourceViewer() const override { return FBrowser->svrViewer; }

    void SetConnection(TConnID Value) override
    {
        // The list fills when the picker sets the schema next.
        FBrowser->SetConnID(Value);
    }
    void SetSchema(const QString &Schema) override
    {
        if (FList->SchemaName() == Schema) {
            FList->ForceRefresh();
        } else {
            FList->SetSchemaName(Schema);
        }
    }
    QStringList TableNames() const override
    {
        QStringList names;
        const QAbstractItemModel *model = FList->vstMain->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            names.append(model->index(row, 0).data().toString());
        }
        return names;
    }
    QStringList SelectedTables() const override
    {
        // The table nodes only: the list may show a table's children too.
        QList<int> rows;
        for (const QModelIndex &index : FList->vstMain->selectionModel()->selectedRows()) {
            if (!index.parent().isValid()) {
                rows.append(index.row());
            }
        }
        std::sort(rows.begin(), rows.end());
        QStringList names;
        const QAbstractItemModel *model = FList->vstMain->model();
        for (int row : rows) {
            names.append(model->index(row, 0).data().toString());
        }
        return names;
    }
    bool SelectTable(const QString &Name) override
    {
        const QAbstractItemModel *model = FList->vstMain->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data().toString().compare(Name, Qt::CaseInsensitive) == 0) {
                FList->vstMain->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return true;
            }
        }
        return false;
    }
    void SelectTables(const QStringList &Names) override
    {
        const QAbstractItemModel *model = FList->vstMain->model();
        QItemSelectionModel *selection = FList->vstMain->selectionModel();
        bool first = true;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (!Names.contains(index.data().toString())) {
                continue;
            }
            if (first) {
                selection->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                first = false;
            } else {
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
        if (first) {
            selection->clearSelection();
        }
    }
    QString ShownTable() const override { return FBrowser->Selected().Caption; }
    void ShowColumnsPage() override { FBrowser->pcMain->setCurrentIndex(TfreBrowserTables::tpColumns); }
    void ShowSourcePage() override { FBrowser->pcMain->setCurrentIndex(TfreBrowserTables::tpSource); }
    bool ColumnsPageShown() const override
    {
        return FBrowser->pcMain->currentIndex() == TfreBrowserTables::tpColumns;
    }

private:
    void TableClicked()
    {
        if (OnTableClick) {
            OnTableClick();
        }
    }

    QPointer<TfreOracleList> FList;       // owned by the picker
    QPointer<TfreBrowserTables> FBrowser; // owned by the picker
};

} // namespace

void HidePickerFrameActions(QWidget *Frame)
{
    for (QAction *action : Frame->findChildren<QAction *>()) {
        const QString name = action->objectName();
        if (name == QLatin1String("acDropTable") || name == QLatin1String("acMoveTables")) {
            action->setVisible(false);
        }
    }
}

void RegisterPickerFrames()
{
    SetPickerFramesFactory(
        [](QWidget *Owner) { return std::unique_ptr<TPickerFrames>(new TPickerTableFrames(Owner)); });
}
