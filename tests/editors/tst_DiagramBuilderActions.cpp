#include "TestRegistry.h"

#include "WindowActionsFixture.h"

#include "diagram/DiagramBuilderWindow.h"
#include "diagram/DiagramModel.h"

#include <QMimeData>

namespace
{

QPointer<TfrePanelDiagramBuilder> Builder;

// Opens a diagram builder window in front of the SQL editors, with DEMO's DEPT and EMP in it
// (keys ticked) and EMP selected by a press on its header.
void OpenDiagramBuilder(TActionsFixture &f)
{
    RegisterDiagramBuilderPanel();
    ModuleManager()
        ->FindModuleByName(QStringLiteral("TModuleDiagramBuilder"))
        ->OpenModule(f.ConnID);
    Builder = qobject_cast<TfrePanelDiagramBuilder *>(ModulePanelManager->ActivePanel());
    QVERIFY(Builder);
    Builder->AddTables(QStringLiteral("DEMO"), {QStringLiteral("DEPT"), QStringLiteral("EMP")});
    TBrenvoDiagram *d = Builder->Diagram();
    d->FindTable("DEMO", "DEPT")->Pos = QPoint(20, 20);
    d->FindTable("DEMO", "EMP")->Pos = QPoint(300, 20);
    Builder->pbxDiagram->repaint();
    Builder->UpdateDrawingAreaSize();
    const QPoint header(308, 28);
    QMouseEvent press(QEvent::MouseButtonPress, header, Builder->pbxDiagram->mapToGlobal(header),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Builder->pbxDiagram, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, header,
                        Builder->pbxDiagram->mapToGlobal(header), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(Builder->pbxDiagram, &release);
    QCOMPARE(Builder->SelectedTables().size(), 1);
    f.ExtraProbes = [](QMap<QString, QVariant> &v) {
        if (!Builder) {
            return;
        }
        QStringList tables, selected, checked;
        for (const auto &t : Builder->Diagram()->Tables()) {
            tables << t->TableName;
            for (const auto &c : t->Columns()) {
                if (c->IsChecked) {
                    checked << t->TableName + QLatin1Char('.') + c->Name;
                }
            }
        }
        for (TDiagramTable *t : Builder->SelectedTables()) {
            selected << t->TableName;
        }
        v[QStringLiteral("diagram tables")] = tables.join(u' ');
        v[QStringLiteral("selected tables")] = selected.join(u' ');
        v[QStringLiteral("checked columns")] = checked.join(u' ');
        v[QStringLiteral("zoom")] = QString::number(Builder->CurrentScale());
        const QMimeData *data = QApplication::clipboard()->mimeData();
        const QImage image =
            data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
        v[QStringLiteral("clipboard image")] =
            QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
    };
    Builder->UpdateActions();
    ModuleManager()->UpdateActions();
}

const char *const SavePrompt = "The diagram (untitled) has changed.";

// What each action of the diagram builder does with DEPT and EMP, EMP selected.
const QList<TActionCase> &DiagramBuilderCases()
{
    static const QList<TActionCase> cases{
        // Dialogs are cancelled, questions answered No.
        {"Diagram builder/acnAddTable", {Shows("frmAddTableToDiagram")}},
        {"Diagram builder/acnRemoveTable",
         {Shows("Do you want to remove the selected object(s) from the diagram?"),
          Is("diagram tables", "DEPT EMP")}},
        {"Diagram builder/acnGenerateSQL",
         {Changes("window"),
          Contains("front text", "LEFT JOIN DEMO.EMP E ON E.DEPTNO = D.DEPTNO")}},
        {"Diagram builder/acnCheckAll",
         {Becomes("checked columns", "DEPT.DEPTNO EMP.EMPNO EMP.ENAME EMP.JOB EMP.MGR "
                                     "EMP.HIREDATE EMP.SAL EMP.COMM EMP.DEPTNO")}},
        {"Diagram builder/acnUncheckAll", {Becomes("checked columns", "DEPT.DEPTNO")}},
        {"Diagram builder/acnZoomDefault",
         {Becomes("zoom", "1")},
         [](TActionsFixture &) { Builder->ZoomTo(2.0, 0, 0); }},
        {"Diagram builder/acnZoomIn", {Becomes("zoom", "1.1")}},
        {"Diagram builder/acnZoomOut", {Becomes("zoom", "0.9")}},
        {"Diagram builder/acnCopyImage", {Changes("clipboard image")}},
        // Refresh ticks the key columns only.
        {"Diagram builder/acnRefresh",
         {Becomes("checked columns", "DEPT.DEPTNO EMP.EMPNO")},
         [](TActionsFixture &) { Builder->acnCheckAll->trigger(); }},
        {"Diagram builder/acnSelectAll", {Becomes("selected tables", "DEPT EMP")}},
        {"Diagram builder/acnLoadFromFile", {Shows(SavePrompt), Shows("odgDiagram")}},
        {"Diagram builder/acnNewDiagram", {Shows(SavePrompt), Becomes("diagram tables", "")}},
        {"Diagram builder/acnSaveAs", {Shows("sdgDiagram")}},
        {"Diagram builder/acnOptions", {Shows("frmDiagramOptions")}},
        {"Diagram builder/acnPrint", {Shows("frmPrintDiagram")}},
        {"Diagram builder/acnDescribeTable", {Shows("frmDescribeDialog")}},
        {"Diagram builder/acnReferences", {Shows("frmAddReferingTablesToDiagram")}},
    };
    return cases;
}

} // namespace

class tst_DiagramBuilderActions : public QObject
{
    Q_OBJECT
private slots:
    void init() { REQUIRE_EMBEDDED_DRIVER(); }

    void every_enabled_diagram_builder_action_has_its_effect_data()
    {
        QTest::addColumn<QString>("action");
        TActionsFixture f;
        OpenDiagramBuilder(f);
        for (const QString &key : EnabledActionKeys(WindowActions(Builder))) {
            QTest::newRow(qPrintable(key)) << key;
        }
    }
    void every_enabled_diagram_builder_action_has_its_effect()
    {
        QFETCH(QString, action);
        const TActionCase *expected = FindActionCase(DiagramBuilderCases(), action);
        if (expected == nullptr) {
            QFAIL(qPrintable(QStringLiteral("%1 is enabled but the table does not say what it does")
                                 .arg(action)));
        }
        TActionsFixture f;
        OpenDiagramBuilder(f);
        CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
    }
};

BRENVO_TEST(tst_DiagramBuilderActions)
#include "tst_DiagramBuilderActions.moc"
