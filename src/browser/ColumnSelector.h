#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QStringList>

class QListWidget;
class QToolButton;
class TfrmBasicOracleDialog;

// A check list of a table's columns with up and down buttons: the checked columns in their list
// order make a column list.
class TfreColumnSelector : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreColumnSelector(QWidget *owner = nullptr);

    // Fills the list with Columns, none checked.
    void SetColumns(const QStringList &Columns);
    // The checked column names in list order, appended to List.
    void GetSelectedColumns(QStringList &List) const;
    QStringList SelectedColumns() const;
    void MoveSelected(int Delta);

    QWidget *pnlColumns = nullptr;
    QListWidget *clxColumns = nullptr;
    QWidget *pnlButtons = nullptr;
    QToolButton *sbnUp = nullptr;
    QToolButton *sbnDown = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PlaceButtons();
};
