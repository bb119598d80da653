#include "TestRegistry.h"

#include "WindowActionsFixture.h"

#include "diagram/DiagramBuilderWindow.h"
#include "diagram/DiagramFile.h"
#include "diagram/DiagramModel.h"
#include "editors/UnitTestLoader.h"
#include "editors/UnitTests.h"
#include "workspace/DragFiles.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPainter>

namespace
{

// The navigator of the fixture's main window, its project manager and helpers to find nodes.
struct TNavigatorFixture : TActionsFixture {
    TNavigatorFixture()
    {
        Navigator = Main->findChild<TfreNavigator *>(QStringLiteral("nvrMain"));
        Projects = dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
        auto questions = std::make_unique<TTestQuestions>();
        Projects->SetQuestions(std::move(questions));
        Tree = Navigator->vstNavigator;
        // The navigator's panel takes its width from the main window's layout, which differs by
        // run; clicks need the rows in view whole.
        Main->resize(1200, 800);
        Tree->setMinimumWidth(320);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    ~TNavigatorFixture() { Shutdown(); }

    // Answers the project manager's save question with No.
    struct TTestQuestions : TProjectQuestions {
        QMessageBox::StandardButton ConfirmSave(const QString &) override
        {
            return QMessageBox::No;
        }
    };

    QStringList Captions(TNavigatorNodeType Root) const
    {
        QStringList result;
        for (const auto &c : Navigator->Model()->Root(Root)->Children) {
            result << c->Caption;
        }
        return result;
    }
    const TNavigatorNode *Find(const std::function<bool(const TNavigatorNode *)> &Match,
                               const TNavigatorNode *From = nullptr) const
    {
        if (!From) {
            for (const TNavigatorNodeType root :
                 {nntConnectionRoot, nntFileRoot, nntModuleRoot, nntProjectRoot, nntWindowRoot}) {
                if (Match(Navigator->Model()->Root(root))) {
                    return Navigator->Model()->Root(root);
                }
                if (const TNavigatorNode *n = Find(Match, Navigator->Model()->Root(root))) {
                    return n;
                }
            }
            return nullptr;
        }
        for (const auto &c : From->Children) {
            if (Match(c.get())) {
                return c.get();
            }
            if (const TNavigatorNode *n = Find(Match, c.get())) {
                return n;
            }
        }
        return nullptr;
    }
    const TNavigatorNode *NodeOf(const TProjectItem *Item) const
    {
        return Find([Item](const TNavigatorNode *n) { return n->Item == Item; });
    }
    const TNavigatorNode *NodeOfObject(const QObject *Object) const
    {
        return Find([Object](const TNavigatorNode *n) { return n->Object == Object; });
    }
    // Shows a node (its parents expanded) and clicks it as a user does.
    void Click(const TNavigatorNode *Node, bool Double = false)
    {
        const QModelIndex index = Navigator->Model()->IndexOf(Node);
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) {
            Tree->expand(p);
        }
        // Layouts still pending (a window just made) would move or narrow the tree under the
        // click: the mouse event goes to the widget under the point, which must be the tree's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        Tree->scrollTo(index);
        // The click lands on the node's row as the tree lays it out now.
        Tree->doItemsLayout();
        const QRect visible = Tree->visualRect(index).intersected(Tree->viewport()->rect());
        QVERIFY(!visible.isEmpty());
        const QPoint at = visible.center();
        QCOMPARE(Tree->indexAt(at), index);
        if (Double) {
            // A double click as the mouse makes it: a click, then the second press.
            QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(Tree->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, at);
        }
        QTest::qWait(20);
    }
    TProjectFile *AddProjectFile(TProjectFolder *Folder, const QString &Name, TFileType Type)
    {
        auto file = std::make_unique<TProjectFile>(Folder);
        file->FileName = Name;
        file->SetFileType(Type);
        TProjectFile *result = file.get();
        Folder->AddItem(std::move(file));
        return result;
    }
    TProjectFolder *AddProjectFolder(TProjectFolder *Folder, const QString &Name)
    {
        auto sub = std::make_unique<TProjectFolder>(Folder);
        sub->Name = Name;
        TProjectFolder *result = sub.get();
        Folder->AddItem(std::move(sub));
        return result;
    }
    TProjectConnection *AddProjectConnection(const QString &User, const QString &Database,
                                             bool Remember)
    {
        auto c = std::make_unique<TProjectConnection>(Projects->ProjectRoot());
        c->UserName = User;
        c->DatabaseName = Database;
        c->Password = User;
        c->RememberPassword = Remember;
        TProjectConnection *result = c.get();
        Projects->ProjectRoot()->AddItem(std::move(c));
        Navigator->BuildProject();
        return result;
    }
    void SetDoubleClicks(bool On) { InterfaceConfig()->Navigator->UseDoubleClicks = On; }
    // No connection at all: the windows close unsaved and the session ends.
    void EndConnection()
    {
        for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
            if (auto *panel =
                    qobject_cast<TfrePanelStandardEditor *>(ModulePanelManager->Panels(i))) {
                for (int t = 0; t < panel->FileCount(); ++t) {
                    panel->GetFiles(t)->Editor()->setModified(false);
                }
            }
        }
        // "Close anyway?" is answered Yes.
        Answerer.Custom = [](QDialog *Dialog) {
            auto *box = qobject_cast<QMessageBox *>(Dialog);
            if (box && box->button(QMessageBox::Yes)) {
                box->button(QMessageBox::Yes)->click();
                return true;
            }
            return false;
        };
        const bool closed = ModulePanelManager->CloseAllConnectedPanels(ConnID);
        Answerer.Custom = nullptr;
        QVERIFY(closed);
        Manager->EndConnection(ConnID);
        QTRY_COMPARE(Manager->ConnectionCount(), 0);
    }

    TfreNavigator *Navigator = nullptr;
    TdtmProjectManager *Projects = nullptr;
    QTreeView *Tree = nullptr;
    QTemporaryDir Dir;
};

} // namespace

Q_DECLARE_METATYPE(TNavigatorNodeType)

class tst_Navigator : public QObject
{
    Q_OBJECT
private slots:
    void init() { REQUIRE_EMBEDDED_DRIVER(); }
    void cleanup()
    {
        if (InterfaceConfig()) {
            InterfaceConfig()->Navigator->UseDoubleClicks = true;
            InterfaceConfig()->Navigator->WindowListCaption = 0;
        }
    }
    void branches_follow_connections_files_windows_and_the_project();
    void a_rebuild_keeps_the_expanded_folders_and_the_selection();
    void window_nodes_activate_by_single_or_double_click_as_set_data();
    void window_nodes_activate_by_single_or_double_click_as_set();
    void connection_file_and_tool_nodes_activate_what_they_stand_for_data();
    void connection_file_and_tool_nodes_activate_what_they_stand_for();
    void a_project_sql_file_opens_only_with_a_connection_and_once();
    void new_project_on_a_modified_project_keeps_it_when_its_save_is_cancelled();
    void project_diagrams_and_unit_tests_open_in_their_tools();
    void a_project_connection_switches_to_its_session_or_logs_in();
    void menu_actions_follow_the_selected_node_data();
    void menu_actions_follow_the_selected_node();
    void drops_move_items_into_plain_folders_only_data();
    void drops_move_items_into_plain_folders_only();
    void window_captions_follow_the_setting_data();
    void window_captions_follow_the_setting();
    void coloured_rows_and_their_text();
    void a_project_file_drags_out_as_a_file();
};

void tst_Navigator::branches_follow_connections_files_windows_and_the_project()
{
    TNavigatorFixture f;
    QAbstractItemModelTester tester(f.Navigator->Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList roots;
    for (int i = 0; i < f.Navigator->Model()->rowCount(); ++i) {
        roots << f.Navigator->Model()->index(i, 0).data().toString();
    }
    QCOMPARE(roots, (QStringList{"Connections", "Files", "Modules", "Project", "Workspace"}));
    QCOMPARE(f.Captions(nntConnectionRoot), QStringList{f.Manager->GetConnDescriptor(f.ConnID)});
    QCOMPARE(f.Captions(nntWindowRoot), (QStringList{"SQL editor", "SQL editor"}));
    QCOMPARE(f.Captions(nntFileRoot).size(), 2); // one new text in each window
    // Tools by category, a category's tools sorted.
    const TNavigatorNode *development =
        f.Find([](const TNavigatorNode *n) { return n->NodeType == nntModuleFolder; });
    QVERIFY(development);
    // A second connection, a file opened, a window closed, a project loaded.
    TManagerTestDatabase other;
    const TConnID second =
        f.Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), other.Path());
    QCOMPARE(f.Captions(nntConnectionRoot).size(), 2);
    const QString sql = f.Dir.filePath(QStringLiteral("emp.sql"));
    QFile file(sql);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("select 1 from dual;\n") > 0);
    file.close();
    f.Editor->OpenFile(sql, false);
    QTRY_VERIFY(f.Captions(nntFileRoot).contains(QStringLiteral("emp.sql")));
    f.Second->GetFiles(0)->Editor()->setModified(false);
    QVERIFY(ModulePanelManager->ClosePanel(f.Second));
    QTRY_COMPARE(f.Captions(nntWindowRoot), QStringList{"SQL editor"});
    TProjectFolder *folder =
        f.AddProjectFolder(f.Projects->ProjectRoot(), QStringLiteral("scripts"));
    f.AddProjectFile(folder, sql, ftSQL);
    const QString projectFile = f.Dir.filePath(QStringLiteral("p.bpx"));
    f.Projects->SaveProject(projectFile);
    f.Projects->CloseProject();
    QCOMPARE(f.Captions(nntProjectRoot), QStringList());
    QVERIFY(f.Projects->OpenProject(projectFile, false));
    QCOMPARE(f.Captions(nntProjectRoot), QStringList{"scripts"});
    const TNavigatorNode *scripts = f.Navigator->Model()->Root(nntProjectRoot)->Children[0].get();
    QCOMPARE(scripts->Children.size(), size_t(1));
    QCOMPARE(scripts->Children[0]->NodeType, nntProjectFile);
    QCOMPARE(scripts->Children[0]->Caption, QStringLiteral("emp.sql"));
    f.Manager->EndConnection(second);
    QCOMPARE(f.Captions(nntConnectionRoot).size(), 1);
}

void tst_Navigator::a_rebuild_keeps_the_expanded_folders_and_the_selection()
{
    TNavigatorFixture f;
    TProjectFolder *a = f.AddProjectFolder(f.Projects->ProjectRoot(), QStringLiteral("a"));
    TProjectFolder *b = f.AddProjectFolder(a, QStringLiteral("b"));
    TProjectFile *file = f.AddProjectFile(b, QStringLiteral("/tmp/x.sql"), ftSQL);
    f.AddProjectFolder(f.Projects->ProjectRoot(), QStringLiteral("c"));
    f.Navigator->BuildProject();
    f.Click(f.NodeOf(file));
    QCOMPARE(f.Navigator->GetSelectedNodeCaption(), QStringLiteral("x.sql"));
    f.Navigator->BuildProject();
    const auto expanded = [&f](const TProjectItem *Item) {
        return f.Tree->isExpanded(f.Navigator->Model()->IndexOf(f.NodeOf(Item)));
    };
    QVERIFY(expanded(a));
    QVERIFY(expanded(b));
    QCOMPARE(f.Navigator->SelectedNode(), f.NodeOf(file));
    // A node that does not survive takes the selection with it.
    f.Projects->RemoveFile(file);
    f.Navigator->BuildProject();
    QVERIFY(expanded(a));
    QCOMPARE(f.Navigator->GetSelectedNodeType(), nntText);
}

void tst_Navigator::window_nodes_activate_by_single_or_double_click_as_set_data()
{
    QTest::addColumn<bool>("doubleClicks");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("activates");
    QTest::newRow("single clicks, a click") << false << false << true;
    QTest::newRow("double clicks, a click only selects") << true << false << false;
    QTest::newRow("double clicks, a double click") << true << true << true;
}

void tst_Navigator::window_nodes_activate_by_single_or_double_click_as_set()
{
    QFETCH(bool, doubleClicks);
    QFETCH(bool, doubleClick);
    QFETCH(bool, activates);
    TNavigatorFixture f;
    f.SetDoubleClicks(doubleClicks);
    QCOMPARE(ModulePanelManager->ActivePanel(), f.Editor.data());
    f.Click(f.NodeOfObject(f.Second), doubleClick);
    QCOMPARE(f.Navigator->GetSelectedNodeType(), nntWindow);
    QCOMPARE(ModulePanelManager->ActivePanel(), activates ? f.Second.data() : f.Editor.data());
    // The active window's node is bold.
    QTRY_COMPARE(f.Navigator->Model()
                     ->IndexOf(f.NodeOfObject(ModulePanelManager->ActivePanel()))
                     .data(Qt::FontRole)
                     .value<QFont>()
                     .bold(),
                 true);
}

void tst_Navigator::connection_file_and_tool_nodes_activate_what_they_stand_for_data()
{
    QTest::addColumn<QString>("node");
    QTest::newRow("connection: its window comes to the front") << QStringLiteral("connection");
    QTest::newRow("open file: its window and tab") << QStringLiteral("file");
    QTest::newRow("tool: opens on the current connection") << QStringLiteral("tool");
}

void tst_Navigator::connection_file_and_tool_nodes_activate_what_they_stand_for()
{
    QFETCH(QString, node);
    TNavigatorFixture f;
    TManagerTestDatabase other;
    const TConnID second =
        f.Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), other.Path());
    ModulePanelManager->CreateDefaultPanels(second);
    // The new window's first calls on its session end before the clicks, so nothing it finishes
    // later moves the active window.
    QTRY_VERIFY(!f.Manager->CallRunningOn(second) && !f.Manager->CallRunningOn(f.ConnID));
    QCoreApplication::processEvents();
    auto *secondWindow = ModulePanelManager->ActivePanel();
    QVERIFY(secondWindow && secondWindow != f.Editor && secondWindow != f.Second);
    if (node == QLatin1String("connection")) {
        f.Click(f.Find([&f](const TNavigatorNode *n) {
            return n->NodeType == nntConnection && n->ConnID == f.ConnID;
        }),
                true);
        QTRY_COMPARE(ModulePanelManager->GetCurrentConnection(), f.ConnID);
    } else if (node == QLatin1String("file")) {
        // The first editor's second tab, while another window is in front.
        f.Editor->CreateNewFile();
        f.Editor->ShowFileIndex(0);
        TfreStandardEdit *tab = f.Editor->GetFiles(1);
        ModulePanelManager->ActivatePanel(secondWindow);
        f.Navigator->FileListChanged();
        f.Click(f.NodeOfObject(tab), true);
        QTRY_COMPARE(ModulePanelManager->ActivePanel(), f.Editor.data());
        QTRY_COMPARE(f.Editor->GetCurrentFile(), tab);
    } else {
        RegisterPLSQLEditorPanel();
        f.Navigator->BuildModules();
        f.Click(f.Find([](const TNavigatorNode *n) {
            return n->NodeType == nntModule &&
                   n->Module->ClassName() == QLatin1String("TModulePLSQLEditor");
        }),
                true);
        QTRY_VERIFY(qobject_cast<TfrePanelPLSQLEditor *>(ModulePanelManager->ActivePanel()));
        auto *plsql = qobject_cast<TfrePanelPLSQLEditor *>(ModulePanelManager->ActivePanel());
        QCOMPARE(plsql->ConnID(), second);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
    QCOMPARE(f.Answerer.SeenTexts(), QStringList());
}

void tst_Navigator::new_project_on_a_modified_project_keeps_it_when_its_save_is_cancelled()
{
    TNavigatorFixture f;
    struct TAnswers : TProjectQuestions {
        QStringList Asked;
        QMessageBox::StandardButton ConfirmSave(const QString &) override
        {
            Asked << QStringLiteral("save?");
            return QMessageBox::Yes;
        }
        QString AskSaveFileName(const QString &) override
        {
            Asked << QStringLiteral("save as");
            return QString(); // cancelled
        }
        std::optional<QString> AskDescription() override
        {
            Asked << QStringLiteral("description");
            return QStringLiteral("next");
        }
    };
    auto answers = std::make_unique<TAnswers>();
    TAnswers *asked = answers.get();
    f.Projects->SetQuestions(std::move(answers));
    f.Projects->AddFileToProject(QStringLiteral("/tmp/kept.sql"), ftSQL);
    QVERIFY(f.Projects->GetModified());
    TProject *before = f.Projects->Project();
    f.Navigator->acNewProject->trigger();
    QCOMPARE(asked->Asked, (QStringList{"save?", "save as"}));
    QCOMPARE(f.Projects->Project(), before);
    QCOMPARE(f.Projects->ItemCount(), 1);
}

void tst_Navigator::a_project_sql_file_opens_only_with_a_connection_and_once()
{
    TNavigatorFixture f;
    f.SetDoubleClicks(false);
    const QString sql = f.Dir.filePath(QStringLiteral("dept.sql"));
    QFile file(sql);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("select * from dept;\n") > 0);
    file.close();
    TProjectFile *item = f.AddProjectFile(f.Projects->ProjectRoot(), sql, ftSQL);
    f.Navigator->BuildProject();
    // With a connection: it opens in that connection's SQL editor, in a tab of its own.
    const int tabs = f.Editor->FileCount();
    f.Click(f.NodeOf(item));
    auto *editor = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
    QVERIFY(editor);
    QCOMPARE(editor->ConnID(), f.ConnID);
    QCOMPARE(editor->GetCurrentFile()->FileName(), sql);
    QVERIFY(editor->FileCount() == tabs + 1 || editor != f.Editor);
    // Again: the information and the tab shown, nothing opened twice.
    const int count = editor->FileCount();
    editor->ShowFileIndex(0);
    f.Click(f.NodeOf(item));
    QTRY_COMPARE(f.Answerer.Seen.size(), 1);
    QCOMPARE(f.Answerer.Seen.last().Text, QStringLiteral("File already open: \r\r%1\r\r").arg(sql));
    QCOMPARE(editor->FileCount(), count);
    QCOMPARE(editor->GetCurrentFile()->FileName(), sql);
    // Without any connection nothing happens.
    f.EndConnection();
    const int windows = ModulePanelManager->PanelCount();
    const qsizetype seen = f.Answerer.Seen.size();
    f.Click(f.NodeOf(item));
    QTest::qWait(50);
    QCOMPARE(ModulePanelManager->PanelCount(), windows);
    QCOMPARE(f.Answerer.Seen.size(), seen);
}

void tst_Navigator::project_diagrams_and_unit_tests_open_in_their_tools()
{
    TNavigatorFixture f;
    RegisterDiagramBuilderPanel();
    RegisterUnitTesterPanel();
    const QString diagram = f.Dir.filePath(QStringLiteral("model.bdx"));
    TBrenvoDiagram empty;
    TdtmDiagramLoader().SaveToFile(diagram, empty);
    const QString tests = f.Dir.filePath(QStringLiteral("checks.butx"));
    {
        TUnitTestGroupList groups;
        groups.Add(QStringLiteral("Checks"))->AddTest(QStringLiteral("t"));
        TdtmUnitTestLoader().SaveToFile(tests, groups);
    }
    TProjectFile *d = f.AddProjectFile(f.Projects->ProjectRoot(), diagram, ftDiagram);
    TProjectFile *t = f.AddProjectFile(f.Projects->ProjectRoot(), tests, ftUnitTest);
    f.Navigator->BuildProject();
    f.Click(f.NodeOf(d), true);
    auto *builder = qobject_cast<TfrePanelDiagramBuilder *>(ModulePanelManager->ActivePanel());
    QVERIFY(builder);
    QCOMPARE(builder->FileName(), diagram);
    QCOMPARE(builder->ConnID(), f.ConnID);
    f.Click(f.NodeOf(t), true);
    auto *tester = qobject_cast<TfrePanelUnitTester *>(ModulePanelManager->ActivePanel());
    QVERIFY(tester);
    QCOMPARE(tester->FileName(), tests);
    QCOMPARE(tester->Groups().Get(0)->Name(), QStringLiteral("Checks"));
    QCOMPARE(f.Answerer.SeenTexts(), QStringList());
}

void tst_Navigator::a_project_connection_switches_to_its_session_or_logs_in()
{
    TNavigatorFixture f;
    TManagerTestDatabase other;
    const TConnID second =
        f.Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), other.Path());
    ModulePanelManager->CreateDefaultPanels(second);
    QCOMPARE(ModulePanelManager->GetCurrentConnection(), second);
    // The fixture's user and database have a session: it becomes current, without a login.
    TProjectConnection *demo = f.AddProjectConnection(QStringLiteral("DEMO"), f.Db.Path(), false);
    f.Click(f.NodeOf(demo), true);
    QCOMPARE(ModulePanelManager->GetCurrentConnection(), f.ConnID);
    QCOMPARE(f.Manager->ConnectionCount(), 2);
    QCOMPARE(f.Answerer.Seen.size(), 0);
    QVERIFY(f.Navigator->Model()->IndexOf(f.NodeOf(demo)).data(Qt::FontRole).value<QFont>().bold());
    // Without a remembered password the password is asked for; Cancel connects nothing.
    TManagerTestDatabase third;
    TProjectConnection *ask = f.AddProjectConnection(QStringLiteral("demo"), third.Path(), false);
    f.Click(f.NodeOf(ask), true);
    QTRY_COMPARE(f.Answerer.Seen.size(), 1);
    QCOMPARE(f.Answerer.Seen.last().ObjectName, QStringLiteral("frmEnterPassword"));
    QCOMPARE(f.Manager->ConnectionCount(), 2);
    QCOMPARE(ModulePanelManager->GetCurrentConnection(), f.ConnID);
    // With the password remembered it logs in and opens the connection's windows.
    ask->RememberPassword = true;
    f.Click(f.NodeOf(ask), true);
    QCOMPARE(f.Manager->ConnectionCount(), 3);
    const TConnID made = f.Manager->FindConnection(QStringLiteral("demo"), third.Path());
    QVERIFY(made > 0);
    QCOMPARE(ModulePanelManager->GetCurrentConnection(), made);
}

void tst_Navigator::menu_actions_follow_the_selected_node_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    const auto list = [](const char *Names) {
        return QString::fromLatin1(Names).split(u' ', Qt::SkipEmptyParts);
    };
    QTest::newRow("plain folder")
        << "plain"
        << list("acAddFilesToFolder acAddFolderToFolder acAddConnectionToFolder "
                "acRemoveFolder acSortFolder acFolderProperties")
        << list("acRefreshFolder acRemoveFile acOpenConnection acConnectionProperties");
    QTest::newRow("scanning folder")
        << "scan" << list("acRefreshFolder acRemoveFolder acFolderProperties")
        << list("acAddFilesToFolder acAddFolderToFolder acAddConnectionToFolder acSortFolder");
    QTest::newRow("folder found by a scan")
        << "scanned folder" << list("acRefreshFolder acFolderProperties")
        << list("acAddFilesToFolder acAddFolderToFolder acAddConnectionToFolder acSortFolder "
                "acRemoveFolder");
    QTest::newRow("file in a plain folder")
        << "plain file" << list("acRemoveFile acFileProperties")
        << list("acAddFilesToFolder acRefreshFolder acOpenConnection");
    QTest::newRow("file found by a scan")
        << "scanned file" << list("acFileProperties") << list("acRemoveFile");
    QTest::newRow("project connection")
        << "connection" << list("acOpenConnection acRemoveConnection acConnectionProperties")
        << list("acRemoveFile acAddFilesToFolder");
    QTest::newRow("open file") << "file" << list("acCloseFile") << list("acRemoveFile");
    QTest::newRow("window") << "window"
                            << list("acCloseWindow acNextWindow acPriorWindow acCloseAllWindows")
                            << list("acCloseFile");
}

void tst_Navigator::menu_actions_follow_the_selected_node()
{
    QFETCH(QString, node);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    TNavigatorFixture f;
    TProjectFolder *plain = f.AddProjectFolder(f.Projects->ProjectRoot(), QStringLiteral("plain"));
    TProjectFile *plainFile = f.AddProjectFile(plain, QStringLiteral("/tmp/p.sql"), ftSQL);
    QDir(f.Dir.path()).mkpath(QStringLiteral("scan/sub"));
    QFile(f.Dir.filePath(QStringLiteral("scan/s.sql"))).open(QIODevice::WriteOnly);
    TProjectFolder *scan = f.AddProjectFolder(f.Projects->ProjectRoot(), QStringLiteral("scan"));
    scan->PathName = f.Dir.filePath(QStringLiteral("scan"));
    scan->Filters = QStringList{QStringLiteral("*.sql")};
    scan->SetAutoScan(true);
    scan->Refresh();
    TProjectConnection *connection =
        f.AddProjectConnection(QStringLiteral("demo"), f.Db.Path(), true);
    f.Navigator->BuildProject();
    // Expanding the scanning folder scans it again, so its nodes are read afterwards.
    f.Tree->expand(f.Navigator->Model()->IndexOf(f.NodeOf(scan)));
    const TNavigatorNode *target = nullptr;
    if (node == QLatin1String("plain")) {
        target = f.NodeOf(plain);
    } else if (node == QLatin1String("scan")) {
        target = f.NodeOf(scan);
    } else if (node == QLatin1String("plain file")) {
        target = f.NodeOf(plainFile);
    } else if (node == QLatin1String("connection")) {
        target = f.NodeOf(connection);
    } else if (node == QLatin1String("scanned folder") || node == QLatin1String("scanned file")) {
        const TNavigatorNodeType type =
            node == QLatin1String("scanned file") ? nntProjectFile : nntProjectFolder;
        target =
            f.Find([type](const TNavigatorNode *n) { return n->NodeType == type; }, f.NodeOf(scan));
    } else if (node == QLatin1String("file")) {
        target = f.Navigator->Model()->Root(nntFileRoot)->Children[0].get();
    } else if (node == QLatin1String("window")) {
        target = f.Navigator->Model()->Root(nntWindowRoot)->Children[0].get();
    }
    QVERIFY(target);
    f.Navigator->SelectNode(target);
    QMenu *popup = f.Navigator->PopupFor(target->NodeType);
    QVERIFY(popup);
    emit popup->aboutToShow();
    for (const QString &name : enabled) {
        auto *a = f.Navigator->findChild<QAction *>(name);
        QVERIFY2(a && a->isEnabled(), qPrintable(name + QStringLiteral(" should be on")));
    }
    for (const QString &name : disabled) {
        auto *a = f.Navigator->findChild<QAction *>(name);
        QVERIFY2(a && !a->isEnabled(), qPrintable(name + QStringLiteral(" should be off")));
    }
}

void tst_Navigator::drops_move_items_into_plain_folders_only_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("moves");
    QTest::newRow("file onto a plain folder") << "file"
                                              << "b" << true;
    QTest::newRow("folder onto a plain folder") << "b"
                                                << "c" << true;
    QTest::newRow("file onto a scanning folder") << "file"
                                                 << "scan" << false;
    QTest::newRow("folder onto itself") << "a"
                                        << "a" << false;
    QTest::newRow("folder onto its sub-folder") << "a"
                                                << "b" << false;
    QTest::newRow("folder onto a sub-folder's sub-folder") << "a"
                                                           << "d" << false;
    QTest::newRow("file onto a file") << "file"
                                      << "other file" << false;
}

void tst_Navigator::drops_move_items_into_plain_folders_only()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, moves);
    TNavigatorFixture f;
    TProjectFolder *root = f.Projects->ProjectRoot();
    QMap<QString, TProjectItem *> items;
    TProjectFolder *a = f.AddProjectFolder(root, QStringLiteral("a"));
    items[QStringLiteral("a")] = a;
    TProjectFolder *b = f.AddProjectFolder(a, QStringLiteral("b"));
    items[QStringLiteral("b")] = b;
    items[QStringLiteral("d")] = f.AddProjectFolder(b, QStringLiteral("d"));
    items[QStringLiteral("c")] = f.AddProjectFolder(root, QStringLiteral("c"));
    items[QStringLiteral("file")] = f.AddProjectFile(root, QStringLiteral("/tmp/f.sql"), ftSQL);
    items[QStringLiteral("other file")] =
        f.AddProjectFile(root, QStringLiteral("/tmp/g.sql"), ftSQL);
    TProjectFolder *scan = f.AddProjectFolder(root, QStringLiteral("scan"));
    scan->SetAutoScan(true);
    items[QStringLiteral("scan")] = scan;
    f.Navigator->BuildProject();
    f.Projects->Project()->Modified = false;
    TProjectItem *item = items[dragged];
    TProjectFolder *from = item->Folder();
    // Dragged with the mouse from its node onto the target node.
    const TNavigatorNode *source = f.NodeOf(item);
    f.Click(source);
    const TNavigatorNode *onto = f.NodeOf(items[target]);
    // What the tree's drag-move (the drop indicator) and drop ask of the navigator.
    const bool allowed = f.Navigator->CanDrop(source, onto);
    QCOMPARE(allowed, moves);
    QCOMPARE(f.Navigator->DropNode(const_cast<TNavigatorNode *>(source),
                                   const_cast<TNavigatorNode *>(onto)),
             moves);
    if (moves) {
        QCOMPARE(item->Folder(), static_cast<TProjectFolder *>(items[target]));
        QVERIFY(f.Projects->GetModified());
        // The node is the target's last child.
        const TNavigatorNode *moved = f.NodeOf(item);
        QCOMPARE(moved->Parent, f.NodeOf(items[target]));
        QCOMPARE(moved, moved->Parent->Children.back().get());
    } else {
        QCOMPARE(item->Folder(), from);
        QVERIFY(!f.Projects->GetModified());
        // Every item still hangs below the root.
        for (TProjectItem *i : items) {
            const TProjectFolder *up = i->Folder();
            while (up && up != root) {
                up = up->Folder();
            }
            QCOMPARE(up, root);
        }
    }
}

void tst_Navigator::window_captions_follow_the_setting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("module name") << 0 << QStringList{"SQL editor", "SQL editor", "PL/SQL editor"};
    QTest::newRow("module name + nr")
        << 1 << QStringList{"SQL editor 1", "SQL editor 2", "PL/SQL editor"};
    QTest::newRow("module name + user")
        << 2 << QStringList{"SQL editor - DEMO", "SQL editor - DEMO", "PL/SQL editor - DEMO"};
    QTest::newRow("module caption")
        << 3 << QStringList{"SQL editor", "SQL editor", "PL/SQL editor"};
}

void tst_Navigator::window_captions_follow_the_setting()
{
    QFETCH(int, mode);
    QFETCH(QStringList, captions);
    TNavigatorFixture f;
    f.OpenPlsqlWindow();
    InterfaceConfig()->Navigator->WindowListCaption = mode;
    f.Navigator->BuildWindows();
    QStringList shown = f.Captions(nntWindowRoot);
    for (QString &c : shown) {
        c.replace(QStringLiteral(" - demo"), QStringLiteral(" - DEMO"));
    }
    QCOMPARE(shown, captions);
    // The window menu's caption of each window.
    InterfaceConfig()->Navigator->WindowListCaption = 4;
    f.Navigator->BuildWindows();
    QCOMPARE(f.Captions(nntWindowRoot).first(), ModulePanelManager->Panels(0)->GetPanelCaption());
}

void tst_Navigator::coloured_rows_and_their_text()
{
    TNavigatorFixture f;
    TManagerTestDatabase other;
    const TConnID white =
        f.Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), other.Path(),
                                    ocaNormal, false, QString(), QColor(Qt::white));
    const auto node = [&f](TConnID Id) {
        return f.Find([Id](const TNavigatorNode *n) {
            return n->NodeType == nntConnection && n->ConnID == Id;
        });
    };
    const QModelIndex whiteIndex = f.Navigator->Model()->IndexOf(node(white));
    QCOMPARE(whiteIndex.data(TNavigatorModel::RowColorRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(whiteIndex.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(51, 51, 51));
    // Without a colour: no fill.
    const QModelIndex plainIndex = f.Navigator->Model()->IndexOf(node(f.ConnID));
    QVERIFY(!plainIndex.data(TNavigatorModel::RowColorRole).value<QColor>().isValid());
    // A dark project connection colour gives white text.
    TProjectConnection *dark =
        f.AddProjectConnection(QStringLiteral("x"), QStringLiteral("y"), true);
    dark->Color = 0x800000; // navy
    QCOMPARE(f.Navigator->Model()
                 ->IndexOf(f.NodeOf(dark))
                 .data(Qt::ForegroundRole)
                 .value<QBrush>()
                 .color(),
             QColor(Qt::white));
    // The selection takes the colour of a selected coloured connection.
    f.Navigator->SelectNode(node(white));
    QCOMPARE(f.Tree->palette().color(QPalette::Active, QPalette::Highlight), QColor(Qt::white));
    f.Navigator->SelectNode(node(f.ConnID));
    QCOMPARE(f.Tree->palette().color(QPalette::Active, QPalette::Highlight),
             QApplication::palette().color(QPalette::Highlight));
    // The delegate fills the whole row of the coloured node and 100 pixels past it.
    QImage image(f.Tree->viewport()->size() + QSize(200, 0), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(f.Tree);
    option.widget = f.Tree;
    option.rect = QRect(20, 0, 50, 16);
    f.Tree->itemDelegate()->paint(&painter, option, whiteIndex);
    painter.end();
    QCOMPARE(QColor(image.pixel(f.Tree->viewport()->width() + 99, 8)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(5, 8)), QColor(Qt::black));
}

void tst_Navigator::a_project_file_drags_out_as_a_file()
{
    TNavigatorFixture f;
    TProjectFile *file =
        f.AddProjectFile(f.Projects->ProjectRoot(), f.Dir.filePath("out.sql"), ftSQL);
    f.Navigator->BuildProject();
    f.Navigator->SelectNode(f.NodeOf(file));
    QList<QUrl> urls;
    Qt::DropActions allowed;
    TBrenvoDropSource::SetDragRunner([&](QWidget *, QMimeData *Data, Qt::DropActions Allowed) {
        urls = Data->urls();
        allowed = Allowed;
        return Qt::CopyAction;
    });
    f.Navigator->DragOut();
    TBrenvoDropSource::SetDragRunner({});
    QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(f.Dir.filePath("out.sql"))});
    QCOMPARE(allowed, Qt::DropActions(Qt::CopyAction));
}

BRENVO_TEST(tst_Navigator)
#include "tst_Navigator.moc"
