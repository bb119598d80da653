#include "core/SelectTemplateDialog.h"

#include "core/CodeTemplates.h"
#include "core/DialogManager.h"
#include "core/ModulePanelManager.h"

#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{

const int TemplateIndexRole = Qt::UserRole + 1;

QIcon ApplicationIcon()
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) {
        icon = QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
    }
    return icon;
}

} // namespace

TfrmSelectTemplate::TfrmSelectTemplate(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmSelectTemplate"));
    setWindowTitle(tr("Select template"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(0);
    atsGroups = new QTabBar(pnlMain);
    atsGroups->setObjectName(QStringLiteral("atsGroups"));
    atsGroups->setExpanding(false);
    layout->addWidget(atsGroups);
    lvTypes = new QListView(pnlMain);
    lvTypes->setObjectName(QStringLiteral("lvTypes"));
    lvTypes->setViewMode(QListView::IconMode);
    lvTypes->setIconSize(QSize(32, 32));
    lvTypes->setGridSize(QSize(110, 70));
    lvTypes->setResizeMode(QListView::Adjust);
    lvTypes->setMovement(QListView::Static);
    lvTypes->setWordWrap(true);
    lvTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTypes->setSelectionMode(QAbstractItemView::SingleSelection);
    FModel = new QStandardItemModel(this);
    lvTypes->setModel(FModel);
    layout->addWidget(lvTypes, 1);
    mmoRemarks = new QPlainTextEdit(pnlMain);
    mmoRemarks->setObjectName(QStringLiteral("mmoRemarks"));
    mmoRemarks->setReadOnly(true);
    mmoRemarks->setFixedHeight(60);
    layout->addSpacing(6);
    layout->addWidget(mmoRemarks);
    resize(480, 360);

    // OK runs the template first; the dialog closes only when it made something.
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelectTemplate::btnOkClick);
    connect(lvTypes, &QListView::doubleClicked, this, [this] { btnOkClick(); });
    connect(lvTypes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { lvTypesSelectItem(); });

    QStringList groups;
    TemplateManager()->GetTemplateGroups(groups, HasConnection());
    groups.sort();
    groups.removeAll(QStringLiteral("New"));
    groups.prepend(QStringLiteral("New"));
    for (const QString &group : groups) {
        atsGroups->addTab(group);
    }
    atsGroups->setCurrentIndex(0);
    connect(atsGroups, &QTabBar::currentChanged, this, &TfrmSelectTemplate::atsGroupsChange);
    FormCreate();
    atsGroupsChange(0);
}

bool TfrmSelectTemplate::HasConnection() const
{
    return ModulePanelManager && ModulePanelManager->GetCurrentConnection() != NoConnection;
}

void TfrmSelectTemplate::atsGroupsChange(int NewTab)
{
    mmoRemarks->clear();
    FModel->clear();
    if (NewTab < 0) {
        return;
    }
    QList<int> templates;
    TemplateManager()->GetTemplatesInGroup(atsGroups->tabText(NewTab), templates, HasConnection());
    for (int index : templates) {
        const TBrenvoCodeTemplateClass &templateClass = TemplateManager()->GetTemplate(index);
        QIcon icon = templateClass.GetIcon();
        if (icon.isNull()) {
            icon = ApplicationIcon();
        }
        auto *item = new QStandardItem(icon, templateClass.GetDescription());
        item->setData(index, TemplateIndexRole);
        FModel->appendRow(item);
    }
    FModel->sort(0);
}

int TfrmSelectTemplate::SelectedTemplate() const
{
    const QModelIndex current = lvTypes->currentIndex();
    if (!current.isValid() || !lvTypes->selectionModel()->isSelected(current)) {
        return -1;
    }
    return current.data(TemplateIndexRole).toInt();
}

void TfrmSelectTemplate::lvTypesSelectItem()
{
    const QModelIndex current = lvTypes->currentIndex();
    mmoRemarks->setPlainText(
        current.isValid()
            ? TemplateManager()->GetTemplate(current.data(TemplateIndexRole).toInt())
                  .GetFullDescription()
            : QString());
}

void TfrmSelectTemplate::btnOkClick()
{
    const int index = SelectedTemplate();
    if (index < 0) {
        return;
    }
    const TBrenvoCodeTemplateClass &templateClass = TemplateManager()->GetTemplate(index);
    if (!templateClass.Create) {
        return;
    }
    std::unique_ptr<TBrenvoCodeTemplate> instance = templateClass.Create();
    const TConnID connID =
        ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : NoConnection;
    if (instance->Execute(connID)) {
        accept();
    }
}

void TfrmSelectTemplate::FormShow()
{
    TfrmBasicOkCancelDialog::FormShow();
    lvTypes->setFocus();
}

void ShowSelectTemplateDialog(QWidget *owner)
{
    TfrmSelectTemplate dialog(owner);
    TDialogManager::ExecModal(&dialog);
}
