#include "editors/AutoCompleteDialog.h"

#include "core/DialogManager.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{
constexpr int AutoCompleteTwoColumnWidth = 220;
} // namespace

TfrmAutoComplete::TfrmAutoComplete(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmAutoComplete"));
    setWindowTitle(QStringLiteral("Auto complete"));
    resize(640, 400);

    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(4, 4, 4, 4);
    advSplitter1 = new QSplitter(Qt::Horizontal, pnlMain);
    advSplitter1->setObjectName(QStringLiteral("advSplitter1"));
    advSplitter1->setChildrenCollapsible(false);

    pnlList = new QWidget(advSplitter1);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    auto *listLayout = new QVBoxLayout(pnlList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    lbItems = new QListWidget(pnlList);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->setFlow(QListView::TopToBottom);
    lbItems->setResizeMode(QListView::Adjust);
    listLayout->addWidget(lbItems);

    pnlSource = new QWidget(advSplitter1);
    pnlSource->setObjectName(QStringLiteral("pnlSource"));
    auto *sourceLayout = new QVBoxLayout(pnlSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    bsrSource = new TfreBasicSqlViewer(pnlSource);
    bsrSource->setObjectName(QStringLiteral("bsrSource"));
    sourceLayout->addWidget(bsrSource);

    advSplitter1->addWidget(pnlList);
    advSplitter1->addWidget(pnlSource);
    advSplitter1->setSizes({200, 440});
    mainLayout->addWidget(advSplitter1);

    cbSorted = new QCheckBox(QStringLiteral("Group by theme"), pnlBottom);
    cbSorted->setObjectName(QStringLiteral("cbSorted"));
    cbSorted->setChecked(true);
    if (auto *bottom = qobject_cast<QHBoxLayout *>(pnlBottom->layout())) {
        bottom->insertWidget(0, cbSorted);
    }

    connect(lbItems, &QListWidget::currentRowChanged, this, [this] { lbItemsClick(); });
    connect(lbItems, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(cbSorted, &QCheckBox::clicked, this, [this] { cbSortedClick(); });
    connect(advSplitter1, &QSplitter::splitterMoved, this, [this] { advSplitter1Moved(); });
}

void TfrmAutoComplete::showEvent(QShowEvent *event)
{
    TfrmBasicOkCancelDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmAutoComplete::resizeEvent(QResizeEvent *event)
{
    TfrmBasicOkCancelDialog::resizeEvent(event);
    advSplitter1Moved();
}

void TfrmAutoComplete::Fill()
{
    const QSignalBlocker block(lbItems);
    lbItems->clear();
    // Sorted unless grouped: the templates' own order groups them by theme.
    lbItems->setSortingEnabled(!cbSorted->isChecked());
    if (FCompletion == nullptr) {
        return;
    }
    for (const TAutoCompleteTemplate &t : *FCompletion) {
        lbItems->addItem(t.Comment);
    }
}

void TfrmAutoComplete::FormShow()
{
    if (FCompletion == nullptr) {
        return;
    }
    Fill();
    if (lbItems->count() > 0) {
        const QSignalBlocker block(lbItems);
        lbItems->setCurrentRow(0);
    }
    lbItemsClick();
    advSplitter1Moved();
}

void TfrmAutoComplete::lbItemsClick()
{
    bsrSource->Clear();
    bsrSource->CodeEditor()->setText(Text());
}

void TfrmAutoComplete::cbSortedClick()
{
    const QString remembered = lbItems->currentItem() ? lbItems->currentItem()->text() : QString();
    Fill();
    int row = 0;
    if (!remembered.isNull()) {
        const QList<QListWidgetItem *> found = lbItems->findItems(remembered, Qt::MatchExactly);
        if (!found.isEmpty()) {
            row = lbItems->row(found.first());
        }
    }
    {
        const QSignalBlocker block(lbItems);
        lbItems->setCurrentRow(lbItems->count() > 0 ? row : -1);
    }
    lbItemsClick();
}

void TfrmAutoComplete::advSplitter1Moved()
{
    const int columns = lbItems->width() > AutoCompleteTwoColumnWidth ? 2 : 1;
    FListColumns = columns;
    lbItems->setWrapping(columns == 2);
    if (columns == 2) {
        const int rowHeight = lbItems->fontMetrics().height() + 2;
        lbItems->setGridSize(QSize(qMax(1, (lbItems->viewport()->width() - 2) / 2), rowHeight));
    } else {
        lbItems->setGridSize(QSize());
    }
}

int TfrmAutoComplete::SelectedTemplate() const
{
    if (FCompletion == nullptr || lbItems->currentRow() < 0) {
        return -1;
    }
    if (cbSorted->isChecked()) {
        const int row = lbItems->currentRow();
        return row < FCompletion->size() ? row : -1;
    }
    const QString comment = lbItems->currentItem()->text();
    for (int i = 0; i < FCompletion->size(); ++i) {
        if (FCompletion->at(i).Comment == comment) {
            return i;
        }
    }
    return -1;
}

QString TfrmAutoComplete::Text() const
{
    const int i = SelectedTemplate();
    return i < 0 ? QString() : FCompletion->at(i).Text;
}

int ChooseAutoCompleteTemplate(QWidget *Owner, const QList<TAutoCompleteTemplate> &Templates)
{
    TfrmAutoComplete dialog(Owner);
    dialog.SetCompletion(&Templates);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return -1;
    }
    return dialog.SelectedTemplate();
}
