#include "TestRegistry.h"

#include "../editors/WindowActionsFixture.h"

#include "oracle/ConnectionDefinitions.h"
#include "oracle/ConnectionManager.h"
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

    // Test connection, pressed twice, in each dialog that offers it: a new project connection,
    // a saved one edited, and the connection manager's definitions; as the user of the login or
    // as another user. The navigator lists the same connections during and afterwards.
    void test_connection_leaves_no_connection_behind_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("presses");
        QTest::newRow("new project connection") << "new project connection" << "system" << 2;
        QTest::newRow("saved project connection") << "saved project connection" << "demo" << 2;
        QTest::newRow("connection manager, new") << "connection manager, new" << "demo" << 2;
        QTest::newRow("connection manager, edited") << "connection manager, edited" << "system" << 2;
    }
    void test_connection_leaves_no_connection_behind()
    {
        QFETCH(QString, route);
        QFETCH(QString, user);
        QFETCH(int, presses);
        TProjectFixture f;
        QVERIFY(f.Navigator && f.Projects);
        const auto listed = [&f] {
            QStringList captions;
            for (const auto &c : f.Navigator->Model()->Root(nntConnectionRoot)->Children) {
                captions << c->Caption;
            }
            return captions;
        };
        const QStringList before = listed();
        const int connections = f.Manager->ConnectionCount();
        QCOMPARE(before.size(), connections);
        int tests = 0;
        QStringList during;
        f.Answerer.Custom = [&](QDialog *d) {
            auto *c = qobject_cast<TfrmProjectConnection *>(d);
            if (!c) {
                return false;
            }
            c->SetDatabaseName(f.Db.Path());
            c->SetUserName(user);
            c->findChild<QLineEdit *>(QStringLiteral("edtPassword"))
                ->setText(user == QLatin1String("system") ? "manager" : "demo");
            c->findChild<QLineEdit *>(QStringLiteral("edtDescription"))->setText("Sandbox");
            QTimer::singleShot(0, c, [&, c] {
                for (int i = 0; i < presses; ++i) {
                    c->findChild<QPushButton *>(QStringLiteral("btnTestConnection"))->click();
                    ++tests;
                    during << listed().join(u',');
                }
                c->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            });
            return true;
        };

        if (route.startsWith(QLatin1String("connection manager"))) {
            TfrmConnectionManager form;
            form.show();
            form.SelectNode(form.RootNode());
            form.UpdateActions();
            form.findChild<QPushButton *>(QStringLiteral("btnNewConnection"))->click();
            if (route.endsWith(QLatin1String("edited"))) {
                QTRY_COMPARE(tests, presses);
                tests = 0;
                form.SelectNode(form.NodeOf(form.Data()->RootFolder()->Connections.at(0).get()));
                form.UpdateActions();
                form.findChild<QPushButton *>(QStringLiteral("btnEdit"))->click();
            }
            QTRY_COMPARE(tests, presses);
            form.reject();
        } else {
            f.Projects->AddConnectionToFolder(f.Projects->ProjectRoot());
            QTRY_COMPARE(tests, presses);
            if (route.startsWith(QLatin1String("saved"))) {
                tests = 0;
                auto *saved = dynamic_cast<TProjectConnection *>(f.Projects->ProjectRoot()->Items().at(0).get());
                QVERIFY(saved);
                QVERIFY(f.Projects->EditProjectConnection(saved));
                QTRY_COMPARE(tests, presses);
            }
        }
        const QStringList seen = f.Answerer.SeenTexts();
        const auto reported = std::count_if(seen.begin(), seen.end(), [](const QString &Text) {
            return Text.contains(QLatin1String("Connected successful!"));
        });
        QVERIFY2(reported >= presses, qPrintable(seen.join(u'|')));
        // After each test its connection is gone again, from the manager and the navigator.
        for (const QString &seen : during) {
            QCOMPARE(seen, before.join(u','));
        }
        QTest::qWait(50);
        QCOMPARE(f.Manager->ConnectionCount(), connections);
        QCOMPARE(listed(), before);
    }
};

BRENVO_TEST(tst_NavigatorProject)
#include "tst_NavigatorProject.moc"
