#include "TestRegistry.h"

#include "../editors/WindowActionsFixture.h"
#include "RecordingRenderer.h"

#include "diagram/DiagramBuilderWindow.h"
#include "diagram/DiagramFile.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramPrintDialog.h"
#include "diagram/DiagramSqlBuilder.h"
#include "workspace/ModuleTaskbar.h"
#include "workspace/Navigator.h"

#include <QMimeData>
#include <QRect>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <numeric>

namespace
{

// The program after a login on the embedded DEMO schema, with a diagram builder window in front.
struct TDiagramWindowFixture {
    TActionsFixture F;
    QPointer<TfrePanelDiagramBuilder> W;
    QTemporaryDir Dir;

    TDiagramWindowFixture()
    {
        RegisterDiagramBuilderPanel();
        ModuleManager()
            ->FindModuleByName(QStringLiteral("TModuleDiagramBuilder"))
            ->OpenModule(F.ConnID);
        W = qobject_cast<TfrePanelDiagramBuilder *>(ModulePanelManager->ActivePanel());
        W->resize(900, 600);
        QApplication::processEvents();
    }
    ~TDiagramWindowFixture()
    {
        // Whatever the case left changed goes without questions.
        F.Answerer.Custom = nullptr;
    }
    TBrenvoDiagram *D() const { return W->Diagram(); }
    TDiagramTable *T(const char *Name) const { return D()->FindTable("DEMO", Name); }
    // Adds DEMO's tables at fixed places and draws them once.
    void Add(const QStringList &Names, const QList<QPoint> &Places)
    {
        W->AddTables(QStringLiteral("DEMO"), Names);
        for (int i = 0; i < Names.size() && i < Places.size(); ++i) {
            D()->FindTable("DEMO", Names[i])->Pos = Places[i];
        }
        W->pbxDiagram->repaint();
        QApplication::processEvents();
    }
    // A point of the paint box in the header of the table, (dx, dy) into it.
    QPoint Header(TDiagramTable *t, int dx = 8, int dy = 8) const
    {
        const double z = W->CurrentScale();
        return QPoint(int((t->Pos.x() + dx) * z), int((t->Pos.y() + dy) * z));
    }
    void Mouse(QEvent::Type Type, const QPoint &Pos, Qt::MouseButton Button,
               Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons buttons =
            Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
        QMouseEvent e(Type, QPointF(Pos), W->pbxDiagram->mapToGlobal(QPointF(Pos)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Button, buttons, Modifiers);
        QApplication::sendEvent(W->pbxDiagram, &e);
    }
    void Click(const QPoint &Pos, Qt::MouseButton Button = Qt::LeftButton,
               Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, Pos, Button, Modifiers);
        Mouse(QEvent::MouseButtonRelease, Pos, Button, Modifiers);
    }
    QStringList Selected() const
    {
        QStringList names;
        for (TDiagramTable *t : W->SelectedTables()) {
            names << t->TableName;
        }
        return names;
    }
    QStringList Tables() const
    {
        QStringList names;
        for (const auto &t : D()->Tables()) {
            names << t->TableName;
        }
        return names;
    }
    QStringList Checked() const
    {
        QStringList names;
        for (const auto &t : D()->Tables()) {
            for (const auto &c : t->Columns()) {
                if (c->IsChecked) {
                    names << t->TableName + "." + c->Name;
                }
            }
        }
        return names;
    }
    // The next message box gets the button; other dialogs get the standard answer.
    void Answer(QMessageBox::StandardButton Button, QStringList *Texts = nullptr)
    {
        F.Answerer.Custom = [Button, Texts](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            if (!box || !box->button(Button)) {
                return false;
            }
            if (Texts) {
                Texts->append(box->text());
            }
            box->button(Button)->click();
            return true;
        };
    }
};

} // namespace

class tst_DiagramBuilderWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The main window as the program builds it, with its taskbar and navigator.
        RegisterModuleTaskbar();
        RegisterNavigator();
    }
    void init() { REQUIRE_EMBEDDED_DRIVER(); }

    void closing_by_every_route_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("diagram");
        for (const char *route :
             {"Close module", "caption button", "taskbar", "navigator", "connection end"}) {
            for (const char *diagram : {"empty", "saved", "modified, No", "modified, Cancel"}) {
                QTest::addRow("%s, %s", route, diagram) << route << diagram;
            }
        }
    }
    void closing_by_every_route()
    {
        QFETCH(QString, route);
        QFETCH(QString, diagram);
        TDiagramWindowFixture f;
        if (diagram != QLatin1String("empty")) {
            f.Add({"DEPT", "EMP"}, {{20, 20}, {300, 20}});
            f.Click(f.Header(f.T("EMP")));
        }
        if (diagram == QLatin1String("saved")) {
            const QString file = f.Dir.filePath("saved.bdx");
            TdtmDiagramLoader().SaveToFile(file, *f.D());
            f.W->LoadFromFile(file);
        }
        QCOMPARE(f.W->IsModified(), diagram.startsWith(QLatin1String("modified")));
        const bool cancel = diagram.endsWith(QLatin1String("Cancel"));
        // The diagram's question gets the row's answer; every other one the standard No.
        QStringList asked;
        f.F.Answerer.Custom = [cancel, &asked](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            if (!box || !box->text().startsWith(QLatin1String("The diagram "))) {
                return false;
            }
            asked << box->text();
            box->button(cancel ? QMessageBox::Cancel : QMessageBox::No)->click();
            return true;
        };
        QPointer<TfrePanelDiagramBuilder> window = f.W;
        ModulePanelManager->ActivatePanel(window);
        QApplication::processEvents();
        // The drawing area has something to paint when the close comes.
        window->pbxDiagram->update();
        TfrmMain *main = f.F.Main.get();
        if (route == QLatin1String("Close module")) {
            auto *close = main->findChild<QAction *>(QStringLiteral("acCloseWindow"));
            QTRY_VERIFY(close->isEnabled());
            close->trigger();
        } else if (route == QLatin1String("caption button")) {
            auto *button = main->findChild<QToolButton *>(QStringLiteral("imgCloseWindow"));
            QTRY_VERIFY(button->isEnabled());
            button->click();
        } else if (route == QLatin1String("taskbar")) {
            auto *bar = qobject_cast<TfreModuleTaskbar *>(main->mtbMain);
            QVERIFY(bar);
            QToolButton *button = nullptr;
            QTRY_VERIFY([&] {
                for (QToolButton *b : bar->WindowButtons()) {
                    if (TfreModuleTaskbar::ButtonWindow(b) == window) {
                        button = b;
                    }
                }
                return button != nullptr;
            }());
            bar->PopupForButton(button, QPoint(2, 2));
            bar->acnCloseModule->trigger();
            bar->apmModule->close();
        } else if (route == QLatin1String("navigator")) {
            auto *navigator = qobject_cast<TfreNavigator *>(main->nvrMain);
            QVERIFY(navigator);
            const TNavigatorNode *node = nullptr;
            for (const auto &n : navigator->Model()->Root(nntWindowRoot)->Children) {
                if (n->Object == window) {
                    node = n.get();
                }
            }
            QVERIFY(node);
            navigator->SelectNode(node);
            navigator->acCloseWindow->trigger();
        } else {
            auto *actions = dynamic_cast<TdtmConnections *>(dtmConnections);
            actions->SetActionsConnectionId(f.F.ConnID);
            actions->UpdateActions();
            actions->acnEndThisConnection->trigger();
        }
        // Whatever the close left to paint is painted.
        QTest::qWait(50);
        QCOMPARE(asked.size(), diagram.startsWith(QLatin1String("modified")) ? 1 : 0);
        if (cancel) {
            QVERIFY(window);
            QCOMPARE(window->Diagram()->TableCount(), 2);
            QVERIFY(window->IsModified());
            window->pbxDiagram->repaint();
        } else {
            QVERIFY(!window);
        }
        QVERIFY(main->isVisible());
        QVERIFY2(!f.F.Answerer.SeenTexts().join(u'|').contains(QLatin1String("error box")),
                 qPrintable(f.F.Answerer.SeenTexts().join(u'|')));
    }

    void added_tables_bring_columns_keys_and_connectors()
    {
        TDiagramWindowFixture f;
        QVERIFY(f.W->pnlHelp->isVisible());
        QVERIFY(!f.W->acnGenerateSQL->isEnabled());
        f.Add({"DEPT", "EMP", "PROJECT"}, {{20, 20}, {400, 20}, {20, 300}});
        QCOMPARE(f.Tables(), (QStringList{"DEPT", "EMP", "PROJECT"}));
        QVERIFY(!f.W->pnlHelp->isVisible());
        QVERIFY(f.W->IsModified());
        TDiagramTable *emp = f.T("EMP");
        QCOMPARE(emp->ColumnCount(), 8);
        QCOMPARE(emp->Column(0)->Name, QStringLiteral("EMPNO"));
        QVERIFY(emp->Column(0)->IsPrimaryKey);
        QVERIFY(!emp->Column(0)->IsNullable);
        QVERIFY(emp->FindColumn("MGR")->IsNullable);
        QVERIFY(emp->Column(0)->DataType.startsWith(QLatin1String("NUMBER")));
        // Only key columns come ticked.
        QCOMPARE(f.Checked(), (QStringList{"DEPT.DEPTNO", "EMP.EMPNO", "PROJECT.PROJNO"}));
        QStringList keys;
        for (const auto &t : f.D()->Tables()) {
            for (const auto &k : t->ForeignKeys()) {
                keys << t->TableName + ">" + k->RefTable->TableName;
            }
        }
        keys.sort();
        QCOMPARE(keys, (QStringList{"EMP>DEPT", "EMP>EMP", "PROJECT>DEPT"}));
        // A table already there, in any letter case, is not added again.
        f.W->AddTables("demo", {"dept"});
        QCOMPARE(f.D()->TableCount(), 3);

        // The connectors are on the screen: without the keys the picture loses ink between the
        // tables, and only there.
        QTRY_VERIFY(emp->Width > 0);
        const QImage shot = f.W->pbxDiagram->grab().toImage();
        f.D()->ClearForeignKeys();
        const QImage bare = f.W->pbxDiagram->grab().toImage();
        QCOMPARE(bare.size(), shot.size());
        int lost = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixel(x, y) != bare.pixel(x, y)) {
                    QVERIFY(qGray(shot.pixel(x, y)) < qGray(bare.pixel(x, y)));
                    ++lost;
                }
            }
        }
        // DEPT to EMP alone runs some 300 pixels.
        QVERIFY2(lost > 400, qPrintable(QString::number(lost)));
        // DEPT's header band in navy.
        QCOMPARE(shot.pixel(22, 22), qRgb(0, 0, 128));
    }

    void added_tables_are_placed_apart()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT"}, {{300, 40}});
        QStringList names{"EMP", "PROJECT"};
        for (int i = 1; i <= 18; ++i) {
            const QString name = QStringLiteral("PLACE_%1").arg(i, 2, 10, QLatin1Char('0'));
            f.F.Manager->ExecQuery(f.F.ConnID, nullptr,
                                   QStringLiteral("create table %1 (ID number primary key, "
                                                  "NAME varchar2(40 byte), NOTE varchar2(200))")
                                       .arg(name));
            names << name;
        }
        // Added at once, as the add-table dialog's OK does, then drawn.
        f.W->AddTables(QStringLiteral("DEMO"), names);
        f.W->pbxDiagram->repaint();
        QApplication::processEvents();
        QCOMPARE(f.D()->TableCount(), 21);
        // The table that was there keeps its place; no two boxes overlap as drawn.
        QCOMPARE(f.T("DEPT")->Pos, QPoint(300, 40));
        QList<QRect> boxes;
        for (const auto &t : f.D()->Tables()) {
            QVERIFY(t->Width > 0 && t->Height > 0);
            boxes << QRect(t->Pos, QSize(t->Width, t->Height));
        }
        for (int i = 0; i < boxes.size(); ++i) {
            for (int j = i + 1; j < boxes.size(); ++j) {
                QVERIFY2(
                    !boxes[i].intersects(boxes[j]),
                    qPrintable(f.D()->Table(i)->TableName + " over " + f.D()->Table(j)->TableName));
            }
        }
        // The drawing area holds them all.
        const QPoint extent = std::accumulate(
            boxes.begin(), boxes.end(), QPoint(), [](const QPoint &p, const QRect &r) {
                return QPoint(std::max(p.x(), r.right()), std::max(p.y(), r.bottom()));
            });
        QTRY_VERIFY(f.W->pbxDiagram->width() >= extent.x() &&
                    f.W->pbxDiagram->height() >= extent.y());
    }

    void dragging_moves_the_selection_and_stops_at_zero()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{40, 30}, {300, 200}});
        TDiagramTable *dept = f.T("DEPT");
        TDiagramTable *emp = f.T("EMP");
        f.W->ZoomTo(2.0, 0, 0);
        f.Click(f.Header(emp));
        f.Mouse(QEvent::MouseButtonPress, f.Header(dept), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(f.Selected(), (QStringList{"EMP", "DEPT"}));
        const QPoint start = f.Header(dept);
        // 40 pixels at zoom 2 are 20 diagram units.
        f.Mouse(QEvent::MouseMove, start + QPoint(40, 20), Qt::LeftButton);
        QCOMPARE(dept->Pos, QPoint(60, 40));
        QCOMPARE(emp->Pos, QPoint(320, 210));
        // Far up and left: both stop at 0, each on its own.
        f.Mouse(QEvent::MouseMove, start + QPoint(-200, -400), Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonRelease, start + QPoint(-200, -400), Qt::LeftButton);
        QCOMPARE(dept->Pos, QPoint(0, 0));
        QCOMPARE(emp->Pos, QPoint(200, 0));
        // Without a button nothing moves.
        f.Mouse(QEvent::MouseMove, start, Qt::NoButton);
        QCOMPARE(dept->Pos, QPoint(0, 0));
    }

    void selection_follows_presses_and_shift()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP", "PROJECT"}, {{20, 20}, {300, 20}, {20, 300}});
        TDiagramTable *dept = f.T("DEPT");
        TDiagramTable *emp = f.T("EMP");
        TDiagramTable *project = f.T("PROJECT");
        f.Click(f.Header(dept));
        QCOMPARE(f.Selected(), QStringList{"DEPT"});
        QVERIFY(f.W->acnRemoveTable->isEnabled());
        // The pressed table comes to the front: drawn last, hit first.
        QCOMPARE(f.Tables().last(), QStringLiteral("DEPT"));
        f.Click(f.Header(emp));
        QCOMPARE(f.Selected(), QStringList{"EMP"});
        f.Click(f.Header(dept), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(f.Selected(), (QStringList{"EMP", "DEPT"}));
        // Shift on a selected table keeps the selection as it is.
        f.Click(f.Header(emp), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(f.Selected(), (QStringList{"EMP", "DEPT"}));
        // A right press without Shift on an unselected table: that one only, and its menu.
        f.Mouse(QEvent::MouseButtonPress, f.Header(project), Qt::RightButton);
        QCOMPARE(f.Selected(), QStringList{"PROJECT"});
        f.Mouse(QEvent::MouseButtonRelease, f.Header(project), Qt::RightButton);
        QTRY_VERIFY(f.W->pmuTable->isVisible());
        QCOMPARE(f.W->PopupTable(), project);
        f.W->pmuTable->hide();
        // A press on free space empties the selection.
        f.Click(QPoint(5, 5) + f.Header(project, 0, 600));
        QVERIFY(f.Selected().isEmpty());
        QVERIFY(!f.W->acnRemoveTable->isEnabled());
        f.W->acnSelectAll->trigger();
        QCOMPARE(f.Selected().size(), 3);
    }

    void check_box_click_toggles_the_column()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT"}, {{20, 20}});
        TDiagramTable *dept = f.T("DEPT");
        // Second row (DNAME): rows start 19 below the top, 16 high.
        const QPoint box(20 + 10, 20 + 19 + 16 + 8);
        QVERIFY(!dept->Column(1)->IsChecked);
        f.Click(box);
        QVERIFY(dept->Column(1)->IsChecked);
        f.Click(box);
        QVERIFY(!dept->Column(1)->IsChecked);
        QVERIFY(dept->Column(0)->IsChecked);
    }

    void zoom_keeps_within_its_limits_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("to");
        QTest::newRow("in from 3.9") << 3.9 << "acnZoomIn" << 4.0;
        QTest::newRow("in from 1") << 1.0 << "acnZoomIn" << 1.1;
        QTest::newRow("out from 0.21") << 0.21 << "acnZoomOut" << 0.2;
        QTest::newRow("out from 1") << 1.0 << "acnZoomOut" << 0.9;
        QTest::newRow("100%") << 3.0 << "acnZoomDefault" << 1.0;
    }
    void zoom_keeps_within_its_limits()
    {
        QFETCH(double, from);
        QFETCH(QString, action);
        QFETCH(double, to);
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{1400, 700}, {20, 20}});
        f.W->ZoomTo(from, 0, 0);
        QScrollBar *h = f.W->sbxDiagram->horizontalScrollBar();
        QScrollBar *v = f.W->sbxDiagram->verticalScrollBar();
        h->setValue(100);
        v->setValue(50);
        f.W->findChild<QAction *>(action)->trigger();
        QCOMPARE(f.W->CurrentScale(), to);
        // The drawing area follows the zoom.
        QVERIFY(f.W->pbxDiagram->width() >= RoundHalfEven((1400 + f.T("DEPT")->Width) * to) + 60);
        if (action == "acnZoomIn") {
            QCOMPARE(h->value(), 0);
            QCOMPARE(v->value(), 0);
        } else if (action == "acnZoomDefault") {
            QCOMPARE(h->value(), 100);
            QCOMPARE(v->value(), 50);
        }
    }

    void ctrl_wheel_zooms_about_the_pointer()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{1400, 700}, {20, 20}});
        QScrollBar *h = f.W->sbxDiagram->horizontalScrollBar();
        QScrollBar *v = f.W->sbxDiagram->verticalScrollBar();
        h->setValue(300);
        v->setValue(200);
        const QPoint pointer(150, 120); // in the viewport
        const QPointF before((pointer.x() + h->value()) / f.W->CurrentScale(),
                             (pointer.y() + v->value()) / f.W->CurrentScale());
        QWidget *viewport = f.W->sbxDiagram->viewport();
        QWheelEvent wheel(QPointF(pointer), viewport->mapToGlobal(QPointF(pointer)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(f.W->CurrentScale(), 1.1);
        const QPointF after((pointer.x() + h->value()) / f.W->CurrentScale(),
                            (pointer.y() + v->value()) / f.W->CurrentScale());
        QVERIFY2(qAbs(after.x() - before.x()) < 1.0 && qAbs(after.y() - before.y()) < 1.0,
                 qPrintable(QStringLiteral("%1,%2 moved to %3,%4")
                                .arg(before.x())
                                .arg(before.y())
                                .arg(after.x())
                                .arg(after.y())));
        // Towards the user zooms out; without Ctrl the wheel scrolls.
        QWheelEvent back(QPointF(pointer), viewport->mapToGlobal(QPointF(pointer)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                         false);
        QApplication::sendEvent(viewport, &back);
        QVERIFY(qAbs(f.W->CurrentScale() - 0.99) < 1e-9);
        const int top = v->value();
        QWheelEvent scroll(QPointF(pointer), viewport->mapToGlobal(QPointF(pointer)), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &scroll);
        QCOMPARE(v->value(), std::max(0, top - 120));
    }

    void refresh_ticks_only_key_columns()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{20, 20}, {300, 20}});
        f.Mouse(QEvent::MouseButtonPress, f.Header(f.T("EMP")), Qt::RightButton);
        f.Mouse(QEvent::MouseButtonRelease, f.Header(f.T("EMP")), Qt::RightButton);
        f.W->pmuTable->hide();
        f.W->acnCheckAll->trigger();
        QCOMPARE(f.Checked().size(), 1 + 8);
        f.W->acnRefresh->trigger();
        QCOMPARE(f.Checked(), (QStringList{"DEPT.DEPTNO", "EMP.EMPNO"}));
        QCOMPARE(f.T("EMP")->ForeignKeyCount(), 2);
        QCOMPARE(f.T("DEPT")->Pos, QPoint(20, 20));
        QCOMPARE(f.F.Answerer.SeenTexts(), QStringList());
    }

    void remove_asks_first_and_takes_the_keys_along()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP", "PROJECT"}, {{20, 20}, {300, 20}, {20, 300}});
        f.Click(f.Header(f.T("DEPT")));
        QStringList asked;
        f.Answer(QMessageBox::No, &asked);
        f.W->acnRemoveTable->trigger();
        QCOMPARE(asked,
                 QStringList{"Do you want to remove the selected object(s) from the diagram?"});
        QCOMPARE(f.D()->TableCount(), 3);
        f.Answer(QMessageBox::Yes);
        f.W->acnRemoveTable->trigger();
        QCOMPARE(f.Tables(), (QStringList{"EMP", "PROJECT"}));
        // EMP keeps its key to itself only; PROJECT's key to DEPT went with DEPT.
        QCOMPARE(f.T("EMP")->ForeignKeyCount(), 1);
        QCOMPARE(f.T("PROJECT")->ForeignKeyCount(), 0);
        QVERIFY(f.Selected().isEmpty());
        QVERIFY(!f.W->pnlHelp->isVisible());
        f.W->acnSelectAll->trigger();
        f.W->acnRemoveTable->trigger();
        QVERIFY(f.W->pnlHelp->isVisible());
    }

    void save_prompt_answers_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("written");
        QTest::newRow("untitled, no") << false << int(QMessageBox::No) << true << false;
        QTest::newRow("untitled, cancel") << false << int(QMessageBox::Cancel) << false << false;
        // Yes asks for a file; the save dialog is cancelled: the diagram stays.
        QTest::newRow("untitled, yes, dialog cancelled")
            << false << int(QMessageBox::Yes) << false << false;
        QTest::newRow("named, yes") << true << int(QMessageBox::Yes) << true << true;
        QTest::newRow("named, no") << true << int(QMessageBox::No) << true << false;
    }
    void save_prompt_answers()
    {
        QFETCH(bool, named);
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        QFETCH(bool, written);
        TDiagramWindowFixture f;
        const QString file = f.Dir.filePath("prompt.bdx");
        if (named) {
            f.Add({"DEPT"}, {{20, 20}});
            TdtmDiagramLoader().SaveToFile(file, *f.D());
            f.W->LoadFromFile(file);
        }
        f.Add({"EMP"}, {{300, 20}});
        QVERIFY(f.W->IsModified());
        QStringList asked;
        f.Answer(QMessageBox::StandardButton(answer), &asked);
        f.W->acnNewDiagram->trigger();
        QCOMPARE(asked, QStringList{QStringLiteral("The diagram %1 has changed. Do you want to "
                                                   "save the changes?")
                                        .arg(named ? file : QStringLiteral("(untitled)"))});
        QCOMPARE(f.D()->TableCount() == 0, cleared);
        QCOMPARE(f.W->IsModified(), !cleared);
        QCOMPARE(f.W->FileName().isEmpty(), cleared || !named);
        if (answer == QMessageBox::Yes && !named) {
            QVERIFY(f.F.Answerer.SeenTexts().join(u'|').contains("sdgDiagram"));
        }
        TBrenvoDiagram reread;
        if (named) {
            TdtmDiagramLoader().LoadFromFile(file, reread);
            QCOMPARE(reread.TableCount(), written ? 2 : 1);
        }
        // Closing asks the same question; Cancel keeps the window.
        if (!cleared) {
            f.Answer(QMessageBox::Cancel);
            QVERIFY(!f.W->CloseQuery());
        }
    }

    void failed_load_keeps_the_diagram_and_its_file()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{20, 20}, {300, 20}});
        const QString good = f.Dir.filePath("good.bdx");
        TdtmDiagramLoader().SaveToFile(good, *f.D());
        f.W->LoadFromFile(good);
        QCOMPARE(f.Tables(), (QStringList{"DEPT", "EMP"}));
        QVERIFY(f.W->acnSaveToFile->isEnabled());
        f.Click(f.Header(f.T("EMP")));
        f.T("EMP")->Pos = QPoint(500, 40);
        f.W->acnCheckAll->trigger();
        QVERIFY(f.W->IsModified());

        // The bad file's first table is readable, its second node is not.
        const QString bad = f.Dir.filePath("bad.bdx");
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\"?><Diagram><Tables><Table Name=\"X\" SchemaName=\"DEMO\"/>"
                  "<Bogus/></Tables></Diagram>");
        out.close();
        QVERIFY_THROWS_EXCEPTION(std::exception, f.W->LoadFromFile(bad));
        QCOMPARE(f.Tables(), (QStringList{"DEPT", "EMP"}));
        QCOMPARE(f.W->FileName(), good);
        QVERIFY(f.W->IsModified());
        QCOMPARE(f.Selected(), QStringList{"EMP"});
        // Save to file then writes the diagram on screen, not a partial one.
        f.W->acnSaveToFile->trigger();
        TBrenvoDiagram reread;
        TdtmDiagramLoader().LoadFromFile(good, reread);
        QCOMPARE(reread.TableCount(), 2);
        QCOMPARE(reread.FindTable("DEMO", "EMP")->Pos, QPoint(500, 40));
        QVERIFY(!f.W->IsModified());
    }

    void copied_image_is_the_extent_plus_60()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT"}, {{0, 0}});
        TDiagramTable *dept = f.T("DEPT");
        // The sizes as the screen last drew them.
        dept->Width = 100;
        dept->Height = 54;
        f.W->acnCopyImage->trigger();
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasImage());
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QCOMPARE(image.size(), QSize(160, 54));
        // No selection frame, and the header drawn at scale 1 from the top-left corner.
        QCOMPARE(image.pixel(3, 3), qRgb(0, 0, 128));
        QVERIFY(data->data("image/svg+xml").contains("<svg"));
        // A table dragged very far out: a clear message, the clipboard as it was.
        dept->Pos = QPoint(40000, 0);
        f.W->acnCopyImage->trigger();
        QTRY_COMPARE(f.F.Answerer.Seen.size(), 1);
        QVERIFY(f.F.Answerer.Seen.first().Text.contains("too large to copy as an image"));
        QCOMPARE(qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData()).size(),
                 QSize(160, 54));
    }

    void print_goes_through_the_print_dialog_to_a_pdf_file()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{20, 20}, {300, 20}});
        const QString pdf = f.Dir.filePath("diagram.pdf");
        QSize picture;
        f.F.Answerer.Custom = [&pdf, &picture](QDialog *d) {
            auto *dialog = qobject_cast<TfrmPrintDiagram *>(d);
            if (!dialog) {
                return false;
            }
            dialog->cbbPrinter->setCurrentIndex(
                dialog->cbbPrinter->findText(TfrmPrintDiagram::PdfPrinterText()));
            dialog->PdfFileName = pdf;
            picture = dialog->pbxPreview->Image.size();
            dialog->btnPrint->click();
            return true;
        };
        f.W->acnPrint->trigger();
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.readAll().startsWith("%PDF"));
        // The preview showed the picture, as wide as it is high in the image's proportion.
        QVERIFY(!picture.isEmpty());
        const QSize image = f.W->DiagramImageSize();
        QVERIFY(qAbs(double(picture.width()) / picture.height() -
                     double(image.width()) / image.height()) < 0.05);
        QCOMPARE(f.F.Answerer.SeenTexts().size(), 1);
    }

    void generate_sql_opens_a_sql_editor()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{20, 20}, {300, 20}});
        const int windows = ModulePanelManager->PanelCount();
        f.W->acnGenerateSQL->trigger();
        auto *editor = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
        QVERIFY(editor);
        QCOMPARE(editor->ConnID(), f.F.ConnID);
        QStringList expected;
        TDiagramSqlBuilder(f.D()).BuildSelectQuery(expected);
        const QString text = editor->GetCurrentFile()->Editor()->text();
        QCOMPARE(text, expected.join(u'\n'));
        QVERIFY(text.contains("left join DEMO.EMP E on E.DEPTNO = D.DEPTNO", Qt::CaseInsensitive));
        // The statement runs as it stands.
        std::unique_ptr<TBrenvoDataset> rows(f.F.Manager->OpenQuery(f.F.ConnID, nullptr, text));
        QVERIFY(rows->Active());
        QVERIFY(ModulePanelManager->PanelCount() >= windows);
        QCOMPARE(f.F.Answerer.SeenTexts(), QStringList());
    }

    void double_click_on_a_header_describes_the_table()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{20, 20}, {300, 20}});
        const QPoint header = f.Header(f.T("EMP"));
        f.Mouse(QEvent::MouseButtonPress, header, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonRelease, header, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonDblClick, header, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonRelease, header, Qt::LeftButton);
        TfrmDescribeDialog *describe = DescribeDialog();
        QVERIFY(describe);
        QTRY_VERIFY(describe->isVisible());
        QVERIFY2(describe->windowTitle().contains("EMP"), qPrintable(describe->windowTitle()));
        // A double click on free space describes nothing new.
        describe->close();
        QTRY_VERIFY(!DescribeDialog() || !DescribeDialog()->isVisible());
        f.Mouse(QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton);
        QVERIFY(!DescribeDialog() || !DescribeDialog()->isVisible());
        QCOMPARE(f.F.Answerer.SeenTexts(), QStringList());
    }

    void bdx_file_opens_in_a_diagram_window()
    {
        TDiagramWindowFixture f;
        f.Add({"DEPT", "EMP"}, {{20, 20}, {300, 20}});
        const QString file = f.Dir.filePath("handed.bdx");
        TdtmDiagramLoader().SaveToFile(file, *f.D());
        // What a handed-over or command-line request runs for the file.
        OpenRequestedFile(file);
        TfrePanelDiagramBuilder *window = nullptr;
        const auto opened = [&window, &file] {
            for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
                auto *w = qobject_cast<TfrePanelDiagramBuilder *>(ModulePanelManager->Panels(i));
                if (w && w->FileName() == file) {
                    window = w;
                }
            }
            return window != nullptr;
        };
        QTRY_VERIFY(opened());
        QCOMPARE(ModulePanelManager->ActivePanel(), window);
        QCOMPARE(window->Diagram()->TableCount(), 2);
        QCOMPARE(window->ConnID(), f.F.ConnID);
        // It can be saved at once.
        QVERIFY(window->acnSaveToFile->isEnabled());
        // The window it went to held unsaved changes: they were asked about first (No).
        const QStringList seen = f.F.Answerer.SeenTexts();
        QCOMPARE(seen.size(), window == f.W ? 1 : 0);
        if (window == f.W) {
            QVERIFY2(seen.first().contains("(untitled) has changed"), qPrintable(seen.first()));
        }
    }
};

BRENVO_TEST(tst_DiagramBuilderWindow)
#include "tst_DiagramBuilderWindow.moc"
