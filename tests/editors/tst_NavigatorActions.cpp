#include "TestRegistry.h"

#include "WindowActionsFixture.h"

namespace
{

TfreNavigator *NavigatorOf(TActionsFixture &f)
{
    return f.Main->findChild<TfreNavigator *>(QStringLiteral("nvrMain"));
}

TdtmProjectManager *ProjectsOf()
{
    return dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
}

// The project of the navigator rows: a plain folder "plain" with the files b.sql and a.sql (in
// that order), a folder "scan" that scans a directory of two SQL files (not scanned yet), the
// file z.sql and a connection to another database whose password is not remembered. The probe
// "project tree" lists the project's nodes depth first.
struct TNavigatorProject {
    QTemporaryDir Dir;
    TProjectFolder *Plain = nullptr;
    TProjectFolder *Scan = nullptr;
    TProjectFile *File = nullptr;
    TProjectConnection *Connection = nullptr;
};

TNavigatorProject &MakeProject(TActionsFixture &f)
{
    static std::unique_ptr<TNavigatorProject> project;
    project = std::make_unique<TNavigatorProject>();
    TNavigatorProject &p = *project;
    TdtmProjectManager *pm = ProjectsOf();
    TProjectFolder *root = pm->ProjectRoot();
    auto plain = std::make_unique<TProjectFolder>(root);
    plain->Name = QStringLiteral("plain");
    p.Plain = plain.get();
    root->AddItem(std::move(plain));
    for (const char *name : {"b.sql", "a.sql"}) {
        auto file = std::make_unique<TProjectFile>(p.Plain);
        file->FileName = p.Dir.filePath(QString::fromLatin1(name));
        p.Plain->AddItem(std::move(file));
    }
    QDir(p.Dir.path()).mkpath(QStringLiteral("scan"));
    for (const char *name : {"scan/s1.sql", "scan/s2.sql"}) {
        QFile(p.Dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    }
    auto scan = std::make_unique<TProjectFolder>(root);
    scan->Name = QStringLiteral("scan");
    scan->PathName = p.Dir.filePath(QStringLiteral("scan"));
    scan->Filters = QStringList{QStringLiteral("*.sql")};
    scan->SetAutoScan(true);
    p.Scan = scan.get();
    root->AddItem(std::move(scan));
    auto file = std::make_unique<TProjectFile>(root);
    file->FileName = p.Dir.filePath(QStringLiteral("z.sql"));
    p.File = file.get();
    root->AddItem(std::move(file));
    auto connection = std::make_unique<TProjectConnection>(root);
    connection->UserName = QStringLiteral("demo");
    connection->DatabaseName = p.Dir.filePath(QStringLiteral("other.db"));
    p.Connection = connection.get();
    root->AddItem(std::move(connection));
    pm->Project()->Modified = true; // built by hand, not saved
    TfreNavigator *navigator = NavigatorOf(f);
    navigator->BuildProject();
    f.ExtraProbes = [navigator](QMap<QString, QVariant> &v) {
        QStringList nodes;
        std::function<void(const TNavigatorNode *)> walk = [&](const TNavigatorNode *n) {
            for (const auto &c : n->Children) {
                nodes << c->Caption;
                walk(c.get());
            }
        };
        walk(navigator->Model()->Root(nntProjectRoot));
        v[QStringLiteral("project tree")] = nodes.join(u'|');
    };
    return p;
}

void SelectNodeOf(TActionsFixture &f, const std::function<bool(const TNavigatorNode *)> &Match)
{
    TfreNavigator *navigator = NavigatorOf(f);
    std::function<const TNavigatorNode *(const TNavigatorNode *)> find =
        [&](const TNavigatorNode *n) -> const TNavigatorNode * {
        if (Match(n)) {
            return n;
        }
        for (const auto &c : n->Children) {
            if (const TNavigatorNode *found = find(c.get())) {
                return found;
            }
        }
        return nullptr;
    };
    for (const TNavigatorNodeType root :
         {nntConnectionRoot, nntFileRoot, nntModuleRoot, nntProjectRoot, nntWindowRoot}) {
        if (const TNavigatorNode *n = find(navigator->Model()->Root(root))) {
            navigator->SelectNode(n);
            navigator->UpdateActions();
            return;
        }
    }
    QFAIL("no such node");
}

void OnProjectRoot(TActionsFixture &f)
{
    MakeProject(f);
    SelectNodeOf(f, [](const TNavigatorNode *n) { return n->NodeType == nntProjectRoot; });
}
void OnPlainFolder(TActionsFixture &f)
{
    TProjectItem *item = MakeProject(f).Plain;
    SelectNodeOf(f, [item](const TNavigatorNode *n) { return n->Item == item; });
}
void OnScanFolder(TActionsFixture &f)
{
    TProjectItem *item = MakeProject(f).Scan;
    SelectNodeOf(f, [item](const TNavigatorNode *n) { return n->Item == item; });
}
void OnProjectFile(TActionsFixture &f)
{
    TProjectItem *item = MakeProject(f).File;
    SelectNodeOf(f, [item](const TNavigatorNode *n) { return n->Item == item; });
}
void OnProjectConnection(TActionsFixture &f)
{
    TProjectItem *item = MakeProject(f).Connection;
    SelectNodeOf(f, [item](const TNavigatorNode *n) { return n->Item == item; });
}
// The open file of the first SQL editor, whose text is not saved.
void OnOpenFile(TActionsFixture &f)
{
    QObject *frame = f.Editor->GetCurrentFile();
    f.Text->setModified(true);
    SelectNodeOf(f, [frame](const TNavigatorNode *n) { return n->Object == frame; });
}
void OnSecondWindow(TActionsFixture &f)
{
    QObject *second = f.Second;
    SelectNodeOf(f, [second](const TNavigatorNode *n) { return n->Object == second; });
}
void OnWindowRoot(TActionsFixture &f)
{
    SelectNodeOf(f, [](const TNavigatorNode *n) { return n->NodeType == nntWindowRoot; });
}
void OnModuleRoot(TActionsFixture &f)
{
    ModulePanelManager->ActivatePanel(f.Second);
    SelectNodeOf(f, [](const TNavigatorNode *n) { return n->NodeType == nntModuleRoot; });
}
void OnConnection(TActionsFixture &f)
{
    ModulePanelManager->ActivatePanel(f.Second);
    SelectNodeOf(f, [](const TNavigatorNode *n) { return n->NodeType == nntConnection; });
}

// What each of the navigator's own actions does on the node its menu was opened on.
const QList<TActionCase> &NavigatorCases()
{
    static const QList<TActionCase> cases{
        // The project popup. Each dialog is cancelled, each question answered No.
        {"nvrMain/acNewProject", {Shows("New project")}, OnProjectRoot},
        {"nvrMain/acOpenProject", {Shows("odgProject")}, OnProjectRoot},
        {"nvrMain/acSaveProject", {Shows("sdgProject")}, OnProjectRoot},
        {"nvrMain/acCloseProject",
         {Shows("has changed."), Becomes("project items", 0)},
         OnProjectRoot},
        {"nvrMain/acAddFilesToProject", {Shows("odgSelectFiles")}, OnProjectRoot},
        {"nvrMain/acAddFolderToProject", {Shows("frmProjectFolder")}, OnProjectRoot},
        {"nvrMain/acSortProject",
         {Contains("project tree", "|plain|b.sql|a.sql|scan|z.sql")}, // the connection first
         OnProjectRoot},
        {"nvrMain/acProjectProperties", {Shows("frmProjectProperties")}, OnProjectRoot},
        // A plain folder.
        {"nvrMain/acAddFilesToFolder", {Shows("odgSelectFiles")}, OnPlainFolder},
        {"nvrMain/acAddFolderToFolder", {Shows("frmProjectFolder")}, OnPlainFolder},
        {"nvrMain/acAddConnectionToFolder", {Shows("frmProjectConnection")}, OnPlainFolder},
        {"nvrMain/acRemoveFolder",
         {Shows("Do you want to remove this folder from the project?")},
         OnPlainFolder},
        {"nvrMain/acSortFolder", {Contains("project tree", "plain|a.sql|b.sql")}, OnPlainFolder},
        {"nvrMain/acFolderProperties", {Shows("frmProjectFolder")}, OnPlainFolder},
        // A scanning folder.
        {"nvrMain/acRefreshFolder", {Contains("project tree", "scan|s1.sql|s2.sql")}, OnScanFolder},
        // A project file.
        {"nvrMain/acRemoveFile",
         {Shows("Do you want to remove this file from the project?")},
         OnProjectFile},
        {"nvrMain/acFileProperties", {Shows("frmProjectFile")}, OnProjectFile},
        // A project connection to a database without a session: the password is asked for.
        {"nvrMain/acOpenConnection", {Shows("frmEnterPassword")}, OnProjectConnection},
        {"nvrMain/acRemoveConnection",
         {Shows("Do you want to remove this connection from the project?")},
         OnProjectConnection},
        {"nvrMain/acConnectionProperties", {Shows("frmProjectConnection")}, OnProjectConnection},
        // An open file: its unsaved text is asked about (No), then its tab closes.
        {"nvrMain/acCloseFile",
         {Shows("Do you want to save the changes?"), Changes("front text")},
         OnOpenFile},
        // Windows.
        {"nvrMain/acCloseWindow", {Becomes("windows", 1)}, OnSecondWindow},
        {"nvrMain/acNextWindow", {Becomes("window", "SQL editor 2")}, OnSecondWindow},
        {"nvrMain/acPriorWindow", {Becomes("window", "SQL editor 2")}, OnSecondWindow},
        {"nvrMain/acCloseAllWindows",
         {Shows("Do you want to save the changes?"), Becomes("windows", 0)},
         OnWindowRoot},
        // The module lists: the tool opens (one window per connection: the connection's own).
        {"pumModules/TModuleSQLEditor", {Becomes("window", "SQL editor 1")}, OnModuleRoot},
        {"pumConnection/TModuleSQLEditor", {Becomes("window", "SQL editor 1")}, OnConnection},
    };
    return cases;
}

// The node each popup of the navigator is opened on for the coverage check.
const QList<std::pair<const char *, void (*)(TActionsFixture &)>> &PopupNodes()
{
    static const QList<std::pair<const char *, void (*)(TActionsFixture &)>> nodes{
        {"project", OnProjectRoot},
        {"plain folder", OnPlainFolder},
        {"scanning folder", OnScanFolder},
        {"project file", OnProjectFile},
        {"project connection", OnProjectConnection},
        {"open file", OnOpenFile},
        {"window", OnSecondWindow},
        {"windows", OnWindowRoot},
        {"modules", OnModuleRoot},
        {"connection", OnConnection},
    };
    return nodes;
}

// The navigator's own entries of the popup of the selected node (the connection actions are
// the main window's and have their rows there).
QList<QAction *> OwnPopupActions(TfreNavigator *Navigator)
{
    QList<QAction *> result;
    QMenu *popup = Navigator->PopupFor(Navigator->GetSelectedNodeType());
    if (!popup) {
        return result;
    }
    emit popup->aboutToShow();
    for (QAction *a : popup->actions()) {
        if (a->isSeparator() || a->menu()) {
            continue;
        }
        if (a->parent() == Navigator || a->parent() == popup) {
            result.append(a);
        }
    }
    return result;
}

} // namespace

class tst_NavigatorActions : public QObject
{
    Q_OBJECT
private slots:
    void init() { REQUIRE_EMBEDDED_DRIVER(); }
    void every_enabled_navigator_action_has_its_effect_data();
    void every_enabled_navigator_action_has_its_effect();
};

void tst_NavigatorActions::every_enabled_navigator_action_has_its_effect_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("listed");
    for (const auto &[node, setup] : PopupNodes()) {
        TActionsFixture f;
        setup(f);
        for (QAction *a : OwnPopupActions(NavigatorOf(f))) {
            if (!a->isEnabled()) {
                continue;
            }
            const QString key = WindowActionKey(a);
            const TActionCase *c = FindActionCase(NavigatorCases(), key);
            // A row is checked on the node its table row names; an action that is on elsewhere
            // too only has to have a row.
            const auto *rowSetup = c ? c->Setup.target<void (*)(TActionsFixture &)>() : nullptr;
            const bool own = rowSetup && *rowSetup == setup;
            if (own || !c) {
                QTest::newRow(qPrintable(QString::fromLatin1(node) + u' ' + key))
                    << QString::fromLatin1(node) << key << (c != nullptr);
            }
        }
    }
}

void tst_NavigatorActions::every_enabled_navigator_action_has_its_effect()
{
    QFETCH(QString, node);
    QFETCH(QString, action);
    QFETCH(bool, listed);
    if (!listed) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is on but the table does not say what it does").arg(action)));
    }
    const TActionCase *c = FindActionCase(NavigatorCases(), action);
    TActionsFixture f;
    c->Setup(f);
    QTest::qWait(20);
    QAction *a = FindActionByKey(OwnPopupActions(NavigatorOf(f)), action);
    CHECK_ACTION_ROW(CheckActionEffects(f, a, c->Effects));
}

BRENVO_TEST(tst_NavigatorActions)
#include "tst_NavigatorActions.moc"
