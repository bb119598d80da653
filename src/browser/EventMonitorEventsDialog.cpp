#include "browser/EventMonitorEventsDialog.h"

#include "browser/BrowserFamily.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DynViewQueries.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectEventsDialog::TfrmSelectEventsDialog(QWidget *AOwner)
    : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSelectEventsDialog"));
    setWindowTitle(QStringLiteral("Select events to monitor"));
    resize(420, 460);
    auto *layout = new QVBoxLayout(pnlMain);
    lblSelect = new QLabel(QStringLiteral("Select which events should be monitored"), pnlMain);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    layout->addWidget(lblSelect);
    clxEvents = new QListWidget(pnlMain);
    clxEvents->setObjectName(QStringLiteral("clxEvents"));
    clxEvents->setSortingEnabled(true);
    clxEvents->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(clxEvents);
    acSelectAll = new QAction(QStringLiteral("Select &all"), this);
    acSelectAll->setObjectName(QStringLiteral("acSelectAll"));
    acSelectAll->setToolTip(QStringLiteral("Select all events"));
    acSelectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    acSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acSelectNone = new QAction(QStringLiteral("Select &none"), this);
    acSelectNone->setObjectName(QStringLiteral("acSelectNone"));
    acSelectNone->setToolTip(QStringLiteral("Deselect all events"));
    acSelectNone->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    acSelectNone->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    clxEvents->addAction(acSelectAll);
    clxEvents->addAction(acSelectNone);
    connect(acSelectAll, &QAction::triggered, this, [this] { SetAllChecked(true); });
    connect(acSelectNone, &QAction::triggered, this, [this] { SetAllChecked(false); });
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelectEventsDialog::btnOkClick);
    FormCreate();
}

void TfrmSelectEventsDialog::SetConnection(TConnID ConnID, QStringList *List)
{
    FList = List;
    clxEvents->clear();
    std::unique_ptr<TBrenvoDataset> ds =
        BrowserOpenQuery(this, ConnID, QString(), QString(), TSQLQuerySystemEvents::Class());
    const bool first = !List || List->isEmpty();
    while (!ds->Eof()) {
        const QString event = BrowserFieldText(*ds, QStringLiteral("EVENT"));
        auto *item = new QListWidgetItem(event, clxEvents);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool ticked =
            first ? event.startsWith(QLatin1String("SQL*Net")) : List->contains(event);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        ds->Next();
    }
}

QStringList TfrmSelectEventsDialog::CheckedEvents() const
{
    QStringList events;
    for (int i = 0; i < clxEvents->count(); ++i) {
        if (clxEvents->item(i)->checkState() == Qt::Checked) {
            events.append(clxEvents->item(i)->text());
        }
    }
    return events;
}

void TfrmSelectEventsDialog::SetAllChecked(bool Checked)
{
    for (int i = 0; i < clxEvents->count(); ++i) {
        clxEvents->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmSelectEventsDialog::btnOkClick()
{
    if (FList) {
        *FList = CheckedEvents();
    }
    accept();
}
