#include "core/BasicSettingsPage.h"

#include "core/Seams.h"

#include <QVBoxLayout>

TfrmSinglePageSettings::TfrmSinglePageSettings(QWidget *owner, TBasicSettingsPageClass APage)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmSinglePageSettings"));
    FPage = APage ? APage(this) : nullptr;
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlContainer = new QWidget(pnlMain);
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    layout->addWidget(pnlContainer);
    FormCreate();
    if (!FPage) {
        return;
    }
    try {
        FPage->setParent(pnlContainer);
        FPage->adjustSize();
        const QSize page = FPage->size();
        FPage->move(0, 0);
        pnlContainer->setMinimumSize(page);
        const QMargins border = pnlMain->contentsMargins();
        const int borderWidth = border.left();
        resize(page.width() + 2 * borderWidth,
               page.height() + 2 * borderWidth + pnlBottom->height());
        setWindowTitle(FPage->GetDescription());
        FPage->LoadSettings();
    } catch (...) {
        delete FPage;
        FPage = nullptr;
        throw;
    }
}

void TfrmSinglePageSettings::accept()
{
    if (FPage) {
        try {
            FPage->SaveSettings();
        } catch (const std::exception &e) {
            // The value is refused: the dialog stays open for it to be mended.
            DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
            return;
        }
    }
    TfrmBasicOkCancelDialog::accept();
}
