#include "browser/InfoBrowser.h"

#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

TfreInfoBrowser::TfreInfoBrowser(QWidget *owner) : TfreBasic(owner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    altInfoBrowser = new TActionList(this);
    altInfoBrowser->setObjectName(QStringLiteral("altInfoBrowser"));

    dplInfoBrowser = new QWidget(this);
    dplInfoBrowser->setObjectName(QStringLiteral("dplInfoBrowser"));
    auto *dockLayout = new QVBoxLayout(dplInfoBrowser);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    tbrInfoBrowser = new QToolBar(dplInfoBrowser);
    tbrInfoBrowser->setObjectName(QStringLiteral("tbrInfoBrowser"));
    dockLayout->addWidget(tbrInfoBrowser);
    layout->addWidget(dplInfoBrowser);

    pnlInfoMain = new QFrame(this);
    pnlInfoMain->setObjectName(QStringLiteral("pnlInfoMain"));
    auto *mainLayout = new QVBoxLayout(pnlInfoMain);
    mainLayout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(pnlInfoMain, 1);
}

TfreInfoBrowser::~TfreInfoBrowser() = default;

void TfreInfoBrowser::LoadData(TConnID AConnID, const TSchemaData &ASelection,
                               const QString &ASchemaName, const QString &AnObjectName)
{
    Q_UNUSED(AnObjectName); // the selection's caption names the object
    FConnID = AConnID;
    FObjectName = ASelection.Caption;
    FSchemaName = ASchemaName;
    FSelection = ASelection;
    // A frame without tool buttons gives the page its whole height.
    const int toolBars = int(dplInfoBrowser->findChildren<QToolBar *>().size());
    dplInfoBrowser->setVisible(!(tbrInfoBrowser->actions().isEmpty() && toolBars <= 1));
    LoadInfo();
}
