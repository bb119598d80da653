#include "browser/SourceViewerWindow.h"

#include "core/Application.h"
#include "editors/ExplainPlan.h"
#include "language/BasicSqlViewer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmSourceViewer::TfrmSourceViewer(QWidget *owner)
    : TfrmBasic(owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmSourceViewer"));
    setWindowTitle(QStringLiteral("Source viewer"));
    auto *layout = new QVBoxLayout(this);

    pclMain = new QTabWidget(this);
    pclMain->setObjectName(QStringLiteral("pclMain"));
    layout->addWidget(pclMain);

    tsSource = new QWidget(pclMain);
    tsSource->setObjectName(QStringLiteral("tsSource"));
    auto *sourceLayout = new QVBoxLayout(tsSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    svrSource = new TfreBasicSqlViewer(tsSource);
    svrSource->setObjectName(QStringLiteral("svrSource"));
    sourceLayout->addWidget(svrSource);
    pclMain->addTab(tsSource, QStringLiteral("&Source"));

    tsExplainPlan = new QWidget(pclMain);
    tsExplainPlan->setObjectName(QStringLiteral("tsExplainPlan"));
    auto *planLayout = new QVBoxLayout(tsExplainPlan);
    planLayout->setContentsMargins(0, 0, 0, 0);
    eppPlan = new TfreExplainPlan(tsExplainPlan);
    eppPlan->setObjectName(QStringLiteral("eppPlan"));
    planLayout->addWidget(eppPlan);
    pclMain->addTab(tsExplainPlan, QStringLiteral("&Explain plan"));

    connect(pclMain, &QTabWidget::currentChanged, this,
            [this](int index) { pclMainChange(index); });
    resize(700, 500);
    for (QWidget *w : findChildren<QWidget *>()) {
        w->installEventFilter(this);
    }
    FormCreate();
}

void TfrmSourceViewer::ShowSource(TConnID ConnID, const QString &Source)
{
    LoadSource(ConnID, Source);
    exec();
}

void TfrmSourceViewer::LoadSource(TConnID ConnID, const QString &Source)
{
    FConnID = ConnID;
    FSource = Source;
    svrSource->NotifySettingsChanged();
    eppPlan->NotifySettingsChanged();
    pclMain->setTabVisible(pclMain->indexOf(tsExplainPlan), FConnID > 0);
    if (pclMain->currentWidget() == tsSource) {
        pclMainChange(pclMain->currentIndex());
    } else {
        pclMain->setCurrentWidget(tsSource);
    }
}

void TfrmSourceViewer::pclMainChange(int Index)
{
    QWidget *page = pclMain->widget(Index);
    if (page == tsSource) {
        svrSource->SetSource(QString(), FSource, 0);
    } else if (page == tsExplainPlan && FConnID > 0) {
        // Shown from a tab click: the error goes to the user here, not through the tab widget.
        try {
            eppPlan->ExplainPlan(FConnID, FSource);
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    }
}

bool TfrmSourceViewer::eventFilter(QObject *watched, QEvent *event)
{
    // Escape closes the window from any of its controls, the source memo included.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        reject();
        return true;
    }
    return TfrmBasic::eventFilter(watched, event);
}
