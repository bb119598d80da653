#include "browser/ColumnSelector.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfreColumnSelector::TfreColumnSelector(QWidget *owner) : TfreBasic(owner)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlColumns = new QWidget(this);
    pnlColumns->setObjectName(QStringLiteral("pnlColumns"));
    auto *columnsLayout = new QVBoxLayout(pnlColumns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    clxColumns = new QListWidget(pnlColumns);
    clxColumns->setObjectName(QStringLiteral("clxColumns"));
    columnsLayout->addWidget(clxColumns);
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedWidth(30);
    sbnUp = new QToolButton(pnlButtons);
    sbnUp->setObjectName(QStringLiteral("sbnUp"));
    sbnUp->setArrowType(Qt::UpArrow);
    sbnDown = new QToolButton(pnlButtons);
    sbnDown->setObjectName(QStringLiteral("sbnDown"));
    sbnDown->setArrowType(Qt::DownArrow);
    layout->addWidget(pnlColumns, 1);
    layout->addWidget(pnlButtons);
    pnlButtons->installEventFilter(this);
    connect(sbnUp, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(sbnDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    StyleComponents();
}

void TfreColumnSelector::SetColumns(const QStringList &Columns)
{
    clxColumns->clear();
    for (const QString &column : Columns) {
        auto *item = new QListWidgetItem(column, clxColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfreColumnSelector::GetSelectedColumns(QStringList &List) const
{
    for (int i = 0; i < clxColumns->count(); ++i) {
        if (clxColumns->item(i)->checkState() == Qt::Checked) {
            List << clxColumns->item(i)->text();
        }
    }
}

QStringList TfreColumnSelector::SelectedColumns() const
{
    QStringList list;
    GetSelectedColumns(list);
    return list;
}

void TfreColumnSelector::MoveSelected(int Delta)
{
    QListWidgetItem *item = clxColumns->currentItem();
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    const int row = clxColumns->row(item);
    const int target = row + Delta;
    if (target < 0 || target >= clxColumns->count()) {
        return;
    }
    clxColumns->takeItem(row);
    clxColumns->insertItem(target, item);
    clxColumns->setCurrentItem(item);
    item->setSelected(true);
}

bool TfreColumnSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlButtons && event->type() == QEvent::Resize) {
        PlaceButtons();
    }
    return TfreBasic::eventFilter(watched, event);
}

void TfreColumnSelector::PlaceButtons()
{
    // The up button ends 4 pixels above the middle, the down button starts 4 pixels below it.
    const int middle = pnlButtons->height() / 2;
    const int size = 24;
    sbnUp->setGeometry(3, middle - 4 - size, size, size);
    sbnDown->setGeometry(3, middle + 4, size, size);
}
