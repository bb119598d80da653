#pragma once

#include "core/BasicForms.h"
#include "editors/AutoCompleteTemplates.h"

class QCheckBox;
class QListWidget;
class QSplitter;
class TfreBasicSqlViewer;

// The "Auto complete" dialog of the SQL editor: lists the editor's code templates by comment,
// previews the chosen one and returns its text. "Group by theme" keeps the templates' own order
// (which groups them by theme); unchecked, the comments are sorted.
class TfrmAutoComplete : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmAutoComplete(QWidget *AOwner = nullptr);

    // The templates shown (set before showing; not owned).
    void SetCompletion(const QList<TAutoCompleteTemplate> *Completion) { FCompletion = Completion; }
    // The text of the chosen template; empty when nothing is chosen.
    QString Text() const;
    // The position of the chosen template in the templates' own order, or -1.
    int SelectedTemplate() const;
    // The number of columns the list shows its items in.
    int ListColumns() const { return FListColumns; }

    QWidget *pnlSource = nullptr;
    TfreBasicSqlViewer *bsrSource = nullptr;
    QSplitter *advSplitter1 = nullptr;
    QWidget *pnlList = nullptr;
    QListWidget *lbItems = nullptr;
    QCheckBox *cbSorted = nullptr;

    void FormShow();
    void lbItemsClick();
    void cbSortedClick();
    void advSplitter1Moved();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Fill();

    const QList<TAutoCompleteTemplate> *FCompletion = nullptr;
    bool FShown = false;
    int FListColumns = 1;
};

// Opens the dialog over Owner for the templates; the position of the chosen template, or -1.
int ChooseAutoCompleteTemplate(QWidget *Owner, const QList<TAutoCompleteTemplate> &Templates);
