#include "core/CheckboxList.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace
{

constexpr int ItemObjectRole = Qt::UserRole + 1;

} // namespace

TfrmCheckboxList::TfrmCheckboxList(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmCheckboxList"));
    setWindowTitle(tr("Select options"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(8, 8, 8, 0);
    clxOptions = new QListWidget(pnlMain);
    clxOptions->setObjectName(QStringLiteral("clxOptions"));
    clxOptions->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(clxOptions, 1);
    resize(300, 400);
    FormCreate();
}

void TfrmCheckboxList::AddItem(const QString &Caption, bool Checked, const QVariant &Object)
{
    auto *item = new QListWidgetItem(Caption, clxOptions);
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    item->setData(ItemObjectRole, Object);
}

int TfrmCheckboxList::Count() const
{
    return clxOptions->count();
}

QString TfrmCheckboxList::ItemCaption(int Index) const
{
    const QListWidgetItem *item = clxOptions->item(Index);
    return item ? item->text() : QString();
}

bool TfrmCheckboxList::IsChecked(int Index) const
{
    const QListWidgetItem *item = clxOptions->item(Index);
    return item && item->checkState() == Qt::Checked;
}

QVariant TfrmCheckboxList::ItemObject(int Index) const
{
    const QListWidgetItem *item = clxOptions->item(Index);
    return item ? item->data(ItemObjectRole) : QVariant();
}
