#pragma once

#include "core/BasicForms.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// The progress of a dictionary load: the kinds being loaded (sorted by caption, the current one
// selected), the objects loaded of the current kind (newest first), a progress bar and Cancel.
class TfreDictionaryLoadingProgress : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreDictionaryLoadingProgress(QWidget *owner = nullptr);

    // Starts dictionary ANumber of 2: the message, both lists emptied, not cancelled.
    void BeginProgress(const QString &AMessage, int ANumber);
    void AddObjectType(const QString &AName, QObject *Data);
    void StartObjectType(QObject *Data);
    // The load's progress callback: lists the object, moves the bar, lets pending events (a click
    // on Cancel) run, and answers whether to go on.
    void AddObject(int Count, int TotalCount, const QString &AName, bool &GoOn);
    void btnCancelClick();
    bool Cancelled() const { return FCancelled; }

    QLabel *pnlMessage = nullptr;
    QListWidget *lbxObjectTypes = nullptr;
    QListWidget *lbxObjects = nullptr;
    QProgressBar *pbrObjects = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    bool FCancelled = false;
};
