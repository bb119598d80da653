#pragma once

#include "core/BasicForms.h"

#include <QList>

class QListView;
class QPlainTextEdit;
class QStandardItemModel;
class QTabBar;

// "Select template": the registered templates by group, one tab a group, with the remark of the
// chosen one. OK runs the chosen template with the current connection and closes the dialog only
// when the template made something (a cancelled wizard leaves the dialog open).
class TfrmSelectTemplate : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectTemplate(QWidget *owner = nullptr);

    // The registered template of the selected item, or -1.
    int SelectedTemplate() const;
    void atsGroupsChange(int NewTab);
    void lvTypesSelectItem();
    void btnOkClick();

    QTabBar *atsGroups = nullptr;
    QListView *lvTypes = nullptr;
    QPlainTextEdit *mmoRemarks = nullptr;

protected:
    void FormShow() override;

private:
    bool HasConnection() const;
    QStandardItemModel *FModel = nullptr; // child
};

// Shows the dialog modally (the main window's "&Other ...").
void ShowSelectTemplateDialog(QWidget *owner);
