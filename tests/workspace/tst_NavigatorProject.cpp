#include "TestRegistry.h"

#include "../editors/WindowActionsFixture.h"

#include "oracle/ProjectConnection.h"

#include <QPushButton>

namespace
{

// The program after a login, with its navigator and an empty project.
struct TProjectFixture : TActionsFixture {
    TProjectFixture()
    {
        Navigator = Main->findChild<TfreNavigator *>(QStringLiteral("nvrMain"));
        Projects = dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
    }
    ~TProjectFixture() { Shutdown(); }

    // The captions of a node's children.
    static QStringList Children(const TNavigatorNode *Node)
    {
        QStringList captions;
        for (const auto &c : Node->Children) {
            captions << c->Caption;
        }
        return captions;
    }
    const TNavigatorNode *ProjectRoot() const { return Navigator->Model()->Root(nntProjectRoot); }

    TfreNavigator *Navigator = nullptr;
    TdtmProjectManager *Projects = nullptr;
};

} // namespace

class tst_NavigatorProject : public QObject
{
    Q_OBJECT

private slots:
    void init() { REQUIRE_EMBEDDED_DRIVER(); }

    void a_new_folder_shows_at_once_and_takes_a_connection()
    {
        TProjectFixture f;
        QVERIFY(f.Navigator && f.Projects);
        const int connections = f.Manager->ConnectionCount();
        const int connectionNodes =
            int(f.Navigator->Model()->Root(nntConnectionRoot)->Children.size());
        bool tested = false;
        f.Answerer.Custom = [&f, &tested](QDialog *d) {
            if (d->objectName() == QLatin1String("frmProjectFolder")) {
                d->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText("Scripts");
                d->accept();
                return true;
            }
            if (auto *c = qobject_cast<TfrmProjectConnection *>(d)) {
                c->SetDatabaseName(f.Db.Path());
                c->SetUserName(QStringLiteral("demo"));
                c->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText("demo");
                c->findChild<QLineEdit *>(QStringLiteral("edtDescription"))->setText("Sandbox");
                // Test connection first (its message is answered like any other), then OK.
                QTimer::singleShot(0, c, [c, &tested] {
                    c->findChild<QPushButton *>(QStringLiteral("btnTestConnection"))->click();
                    tested = true;
                    c->accept();
                });
                return true;
            }
            return false;
        };

        // Project > Add folder, as the main window's menu runs it.
        f.Navigator->acAddFolderToProject->trigger();
        QCOMPARE(f.Projects->ProjectRoot()->ItemCount(), 1);
        QCOMPARE(TProjectFixture::Children(f.ProjectRoot()), QStringList{"Scripts"});

        // The new folder takes a connection.
        const TNavigatorNode *folder = f.ProjectRoot()->Children.front().get();
        f.Navigator->SelectNode(folder);
        f.Navigator->UpdateActions();
        QVERIFY(f.Navigator->acAddConnectionToFolder->isEnabled());
        f.Navigator->acAddConnectionToFolder->trigger();
        QVERIFY(tested);
        QVERIFY2(f.Answerer.SeenTexts().join(u'|').contains("Connected successful!"),
                 qPrintable(f.Answerer.SeenTexts().join(u'|')));
        folder = f.ProjectRoot()->Children.front().get();
        QCOMPARE(TProjectFixture::Children(folder).size(), 1);
        QCOMPARE(folder->Children.front()->NodeType, nntProjectConnection);

        // The test's connection is gone again, from the Oracle manager and from the navigator.
        QTest::qWait(50);
        QCOMPARE(f.Manager->ConnectionCount(), connections);
        QCOMPARE(int(f.Navigator->Model()->Root(nntConnectionRoot)->Children.size()),
                 connectionNodes);
    }
};

BRENVO_TEST(tst_NavigatorProject)
#include "tst_NavigatorProject.moc"
