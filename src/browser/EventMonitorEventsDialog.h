#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QStringList>

class QAction;
class QLabel;
class QListWidget;

// "Select events to monitor": the instance's wait events in a sorted check list. On the first
// choice (an empty list) the "SQL*Net" events come ticked.
class TfrmSelectEventsDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectEventsDialog(QWidget *AOwner = nullptr);

    // Reads the events of the connection and ticks those of List (the list OK writes back).
    void SetConnection(TConnID ConnID, QStringList *List);
    // The events ticked, in the list's order.
    QStringList CheckedEvents() const;

    QLabel *lblSelect = nullptr;      // child
    QListWidget *clxEvents = nullptr; // child
    QAction *acSelectAll = nullptr;   // child
    QAction *acSelectNone = nullptr;  // child

private:
    void btnOkClick();
    void SetAllChecked(bool Checked);

    QStringList *FList = nullptr; // not owned
};
