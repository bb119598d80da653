#include "editors/ExplainPlan.h"

#include "core/DialogManager.h"
#include "results/Exporter.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/SystemUtils.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

TfreExplainPlan::TfreExplainPlan(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("freExplainPlan"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    altExplainPlan = new TActionList(this);
    const auto makeAction = [this](const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(caption);
        altExplainPlan->AddAction(action);
        return action;
    };
    acOptimizeChoose = makeAction("acOptimizeChoose", QStringLiteral("Optimization: Choose"));
    acOptimizeCostFirst =
        makeAction("acOptimizeCostFirst", QStringLiteral("Optimization: Cost based, first row"));
    acOptimizeCostAll =
        makeAction("acOptimizeCostAll", QStringLiteral("Optimization: Cost based, all rows"));
    acOptimizeRule = makeAction("acOptimizeRule", QStringLiteral("Optimization: Rule based"));
    acnOptimizePrint = makeAction("acnOptimizePrint", QStringLiteral("Print optimization output"));
    connect(acOptimizeChoose, &QAction::triggered, this, [this] { SetOptimizer(omDefault); });
    connect(acOptimizeCostFirst, &QAction::triggered, this, [this] { SetOptimizer(omFirstRows); });
    connect(acOptimizeCostAll, &QAction::triggered, this, [this] { SetOptimizer(omAllRows); });
    connect(acOptimizeRule, &QAction::triggered, this, [this] { SetOptimizer(omRule); });
    connect(acnOptimizePrint, &QAction::triggered, this, [this] { acnOptimizePrintExecute(); });

    tbrExplainPlan = new QToolBar(this);
    tbrExplainPlan->setObjectName(QStringLiteral("tbrExplainPlan"));
    tbrExplainPlan->addAction(acOptimizeChoose);
    tbrExplainPlan->addAction(acOptimizeCostFirst);
    tbrExplainPlan->addAction(acOptimizeCostAll);
    tbrExplainPlan->addAction(acOptimizeRule);
    tbrExplainPlan->addSeparator();
    tbrExplainPlan->addAction(acnOptimizePrint);
    layout->addWidget(tbrExplainPlan);

    vstExplainplan = new QTreeWidget(this);
    vstExplainplan->setObjectName(QStringLiteral("vstExplainplan"));
    vstExplainplan->setColumnCount(TExplainplanManager::ColumnCount);
    QStringList headers;
    for (int c = 0; c < TExplainplanManager::ColumnCount; ++c) {
        headers << TExplainplanManager::ColumnHeader(c);
    }
    vstExplainplan->setHeaderLabels(headers);
    vstExplainplan->header()->setSectionsMovable(true);
    vstExplainplan->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < TExplainplanManager::ColumnCount; ++c) {
        if (const int width = TExplainplanManager::ColumnWidth(c); width > 0) {
            vstExplainplan->setColumnWidth(c, width);
        }
    }
    layout->addWidget(vstExplainplan, 1);

    pmuExplainPlan = new QMenu(this);
    pmuExplainPlan->setObjectName(QStringLiteral("pmuExplainPlan"));
    pmuExplainPlan->addAction(acOptimizeChoose);
    pmuExplainPlan->addAction(acOptimizeCostFirst);
    pmuExplainPlan->addAction(acOptimizeCostAll);
    pmuExplainPlan->addAction(acOptimizeRule);
    pmuExplainPlan->addSeparator();
    pmuExplainPlan->addAction(acnOptimizePrint);
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(vstExplainplan)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
            UpdateActions();
            pmuExplainPlan->popup(w->mapToGlobal(pos));
        });
    }

    StyleComponents();
    NotifySettingsChanged();
    UpdateActions();
}

TfreExplainPlan::~TfreExplainPlan()
{
    RemovePrintFile();
}

TExplainplanManager &TfreExplainPlan::ExplainPlanManager()
{
    if (!FExplainPlanManager) {
        FExplainPlanManager = std::make_unique<TExplainplanManager>();
    }
    FExplainPlanManager->SetConnID(FConnID);
    return *FExplainPlanManager;
}

void TfreExplainPlan::ExplainPlan(TConnID AConnID, const QStringList &SQL)
{
    FConnID = AConnID;
    ShowExplainPlan({});
    FSQL = SQL;
    UpdateActions();
    if (FSQL.join(QLatin1Char('\n')).trimmed().isEmpty()) {
        return;
    }
    ShowExplainPlan(ExplainPlanManager().Explain(FSQL, this));
    UpdateActions();
}

void TfreExplainPlan::ExplainPlan(TConnID AConnID, const QString &SQL)
{
    if (AConnID < 1) {
        return;
    }
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    ExplainPlan(AConnID, SQL.split(lineEnd));
}

void TfreExplainPlan::ShowExplainPlan(const QList<TPlanTreeRow> &Rows)
{
    vstExplainplan->clear();
    QList<TPlanTreeRow> shown = Rows;
    if (shown.isEmpty()) {
        TPlanTreeRow none;
        none.Row.OPERATION = QStringLiteral("[Explain plan not available]");
        shown.append(none);
    }
    QList<QTreeWidgetItem *> items;
    for (const TPlanTreeRow &node : std::as_const(shown)) {
        QTreeWidgetItem *parent = node.Parent >= 0 ? items.value(node.Parent) : nullptr;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(vstExplainplan);
        for (int c = 0; c < TExplainplanManager::ColumnCount; ++c) {
            item->setText(c, TExplainplanManager::GetText(node.Row, c));
        }
        if (TExplainplanManager::IsFullTableAccess(node.Row)) {
            item->setForeground(0, QBrush(Qt::red));
        }
        items.append(item);
    }
    vstExplainplan->expandAll();
    FPrintTree = TExplainplanManager::HtmlTree(shown, QStringLiteral("Explain plan"));
}

void TfreExplainPlan::Reset()
{
    vstExplainplan->clear();
}

void TfreExplainPlan::NotifySettingsChanged()
{
    TfreBasic::NotifySettingsChanged();
    QColor background = palette().color(QPalette::Window);
    if (ConfigManager && ConfigManager->Interfac()) {
        const QColor editor = ConfigColor(ConfigManager->Interfac()->EditorColor);
        if (ColorLuminance(editor) >= 192) {
            background = editor;
        }
    }
    QPalette p = vstExplainplan->palette();
    p.setColor(QPalette::Base, background);
    vstExplainplan->setPalette(p);
}

void TfreExplainPlan::SetOptimizer(TOptimizerMode Mode)
{
    TExplainplanManager &mgr = ExplainPlanManager();
    if (!mgr.HasSession()) {
        return;
    }
    mgr.SetOptimization(Mode);
    UpdateActions();
    ExplainPlan(FConnID, FSQL);
}

void TfreExplainPlan::UpdateActions()
{
    const TOptimizerMode mode = ExplainPlanManager().Optimization();
    acOptimizeChoose->setEnabled(mode != omChoose);
    acOptimizeCostAll->setEnabled(mode != omAllRows);
    acOptimizeCostFirst->setEnabled(mode != omFirstRows);
    acOptimizeRule->setEnabled(mode != omRule);
}

void TfreExplainPlan::RemovePrintFile()
{
    if (!FPrintFilename.isEmpty()) {
        QFile::remove(FPrintFilename);
        FPrintFilename.clear();
    }
}

void TfreExplainPlan::acnOptimizePrintExecute()
{
    RemovePrintFile();
    // Empty cells get a blank so the browser draws their borders.
    QStringList lines = FPrintTree;
    for (QString &line : lines) {
        line.replace(QStringLiteral("></td>"), QStringLiteral(">&nbsp;</td>"));
        line.replace(QStringLiteral("> </td>"), QStringLiteral(">&nbsp; </td>"));
    }
    TExportParameters params;
    params.ExportFormat = efHTML;
    params.HeaderCommentText = QStringLiteral("Explain plan");
    params.ConnID = FConnID;
    TExportManager manager(&params);
    try {
        // The plan's table is markup of our own; its texts were escaped when it was built.
        manager.PrintStringList(lines, FStyles, true);
        FPrintFilename = params.ExportFileName;
    } catch (const std::exception &e) {
        FPrintFilename = params.ExportFileName;
        Dialogs()->ShowError(this, QString::fromUtf8(e.what()));
    }
}
