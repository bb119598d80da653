#pragma once

#include "core/BasicForms.h"

#include <QVariant>

class QListWidget;

// "Select options": a modal OK/Cancel dialog with one check list. The caller fills the list (a
// caption, a check and an object of its own for each item) and reads the checks after OK.
class TfrmCheckboxList : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmCheckboxList(QWidget *owner = nullptr);

    // Appends an item; Object comes back by ItemObject.
    void AddItem(const QString &Caption, bool Checked, const QVariant &Object = {});
    int Count() const;
    QString ItemCaption(int Index) const;
    bool IsChecked(int Index) const;
    QVariant ItemObject(int Index) const;

    QListWidget *clxOptions = nullptr;
};
