#include "TestRegistry.h"

#include "ConnectionTestUtil.h"
#include "OracleManagerTestUtil.h"

#include "core/FrameConfig.h"
#include "core/XMLSettingsLoader.h"
#include "dac/OraDriver.h"
#include "oracle/ConnectionDefinitions.h"
#include "oracle/ConnectionDialogs.h"
#include "oracle/ConnectionManager.h"
#include "platform/PasswordCrypt.h"
#include "oracle/ProjectConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace
{

QByteArray ConnMgrTestRead(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the connection dialog and presses OK.
TConnectionModalScript::TStep ConnMgrTestFill(const QString &description, const QString &database,
                                              const QString &user, const QString &password,
                                              TOracleConnectAs connectAs, bool remember = true)
{
    return [=](QDialog *dialog) {
        auto *form = qobject_cast<TfrmProjectConnection *>(dialog);
        QVERIFY(form);
        form->findChild<QLineEdit *>("edtDescription")->setText(description);
        form->findChild<QComboBox *>("cbbDatabase")->setEditText(database);
        form->findChild<QLineEdit *>("edtUserName")->setText(user);
        form->findChild<QLineEdit *>("edtPassword")->setText(password);
        form->findChild<QComboBox *>("cbbConnectAs")->setCurrentIndex(int(connectAs));
        form->findChild<QCheckBox *>("chkRememberPassword")->setChecked(remember);
        form->findChild<QPushButton *>("btnOk")->click();
    };
}

TConnectionModalScript::TStep ConnMgrTestInput(const QString &text)
{
    return [text](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        input->setTextValue(text);
        input->accept();
    };
}

} // namespace

class tst_ConnectionManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FHome;
    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
    TConnectionModalScript FScript;

    static QString FileName()
    {
        return GetSettingsFileName(QString::fromLatin1(TdtmConnectionManager::FileName), true);
    }
    // The definitions as the file holds them now.
    static std::unique_ptr<TdtmConnectionManager> Stored()
    {
        auto store = std::make_unique<TdtmConnectionManager>();
        store->Load();
        return store;
    }
    static void Click(TfrmConnectionManager &form, const char *button)
    {
        form.UpdateActions();
        auto *b = form.findChild<QPushButton *>(QString::fromLatin1(button));
        QVERIFY(b);
        QVERIFY2(b->isEnabled(), button);
        b->click();
    }
    // A file with a folder "Team" holding a definition to the test database.
    void WriteDefinitions(bool remember, bool direct = false)
    {
        TdtmConnectionManager store;
        TConnectionFolder *team = store.AddChildFolder(store.RootFolder(), "Team");
        TConnectionDefinition *d = store.AddConnection(team);
        d->Description = "Sandbox";
        d->UserName = "demo";
        d->Password = remember ? "demo" : "";
        d->RememberPassword = remember;
        d->DatabaseName = FDb->Path();
        d->DirectMode = direct;
        store.Save();
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FHome = qgetenv("HOME");
        qputenv("HOME", FDir->path().toUtf8());
        TPasswordKeyStore::Instance().SetKeyFolder(FDir->path());
        FDb = std::make_unique<TManagerTestDatabase>();
        FManager = std::make_unique<TOracleManager>();
        FManager->SetWaitWindowDelay(600000);
        FScript = TConnectionModalScript();
        FScript.Install();
        OracleConfig()->AssumeUserNameAsPassword = false;
    }

    void cleanup()
    {
        TConnectionModalScript::Uninstall();
        FManager.reset();
        FDb.reset();
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        qputenv("HOME", FHome);
        FDir.reset();
    }

    void folders_and_definitions_are_created_edited_and_deleted()
    {
        TfrmConnectionManager form;
        form.show();
        QTreeWidgetItem *root = form.RootNode();
        QCOMPARE(root->text(0), QStringLiteral("Connections"));
        // The root can be neither edited nor deleted.
        form.SelectNode(root);
        form.UpdateActions();
        QVERIFY(!form.acnEdit->isEnabled());
        QVERIFY(!form.acnDelete->isEnabled());
        QVERIFY(!form.acnConnect->isEnabled());

        FScript.Steps << ConnMgrTestInput("Team");
        Click(form, "btnNewFolder");
        QCOMPARE(Stored()->RootFolder()->ChildFolders.at(0)->Description, QStringLiteral("Team"));
        QTreeWidgetItem *team = form.SelectedNode();
        QCOMPARE(team->text(0), QStringLiteral("Team"));
        // A blank name makes nothing.
        FScript.Steps << ConnMgrTestInput("   ");
        Click(form, "btnNewFolder");
        QCOMPARE(Stored()->RootFolder()->ChildFolders.at(0)->ChildFolders.size(), size_t(0));

        // A blank description is refused and the dialog stays open with its values.
        FScript.Steps << [this](QDialog *dialog) {
            dialog->findChild<QLineEdit *>("edtDescription")->setText("  ");
            dialog->findChild<QPushButton *>("btnOk")->click();
            QVERIFY(dialog->isVisible());
            ConnMgrTestFill("Prod", "ORCL", "scott", "tiger", ocaSysDBA)(dialog);
        };
        form.SelectNode(form.NodeOf(form.Data()->RootFolder()->ChildFolders.at(0).get()));
        Click(form, "btnNewConnection");
        QVERIFY(FScript.Shown.contains("You must specify a name for the connection"));
        {
            auto stored = Stored();
            const TConnectionDefinition *d =
                stored->RootFolder()->ChildFolders.at(0)->Connections.at(0).get();
            QCOMPARE(d->Description, QStringLiteral("Prod"));
            QCOMPARE(d->UserName, QStringLiteral("scott"));
            QCOMPARE(d->Password, QStringLiteral("tiger"));
            QCOMPARE(d->ConnectAs, ocaSysDBA); // the mode survives the file
            QVERIFY(d->RememberPassword);
        }
        QTreeWidgetItem *prod = form.SelectedNode();
        QCOMPARE(prod->text(0), QStringLiteral("Prod"));
        QCOMPARE(prod->text(1), QStringLiteral("never"));
        QVERIFY(prod->toolTip(0).contains("User name: scott"));

        // Edit shows the values and takes the changes back; without "Remember password" the
        // password is not kept.
        FScript.Steps << [](QDialog *dialog) {
            auto *form = qobject_cast<TfrmProjectConnection *>(dialog);
            QCOMPARE(form->UserName(), QStringLiteral("scott"));
            QCOMPARE(form->ConnectAs(), ocaSysDBA);
            QCOMPARE(form->DatabaseName(), QStringLiteral("ORCL"));
            ConnMgrTestFill("Production", "ORCL2", "hr", "secret", ocaSysOper, false)(dialog);
        };
        Click(form, "btnEdit");
        {
            auto stored = Stored();
            const TConnectionDefinition *d =
                stored->RootFolder()->ChildFolders.at(0)->Connections.at(0).get();
            QCOMPARE(d->Description, QStringLiteral("Production"));
            QCOMPARE(d->DatabaseName, QStringLiteral("ORCL2"));
            QCOMPARE(d->ConnectAs, ocaSysOper);
            QVERIFY(!d->RememberPassword);
            QVERIFY(d->Password.isEmpty());
        }

        // A folder that holds a definition is not deleted, without a question.
        form.SelectNode(form.NodeOf(form.Data()->RootFolder()->ChildFolders.at(0).get()));
        Click(form, "btnDelete");
        QVERIFY(FScript.Shown.filter("delete").isEmpty());
        QCOMPARE(Stored()->RootFolder()->ChildFolders.size(), size_t(1));

        // The definition goes after Yes, not after No.
        form.SelectNode(
            form.NodeOf(form.Data()->RootFolder()->ChildFolders.at(0)->Connections.at(0).get()));
        FScript.Answers << QMessageBox::No << QMessageBox::Yes;
        Click(form, "btnDelete");
        QCOMPARE(Stored()->RootFolder()->ChildFolders.at(0)->Connections.size(), size_t(1));
        Click(form, "btnDelete");
        QVERIFY(FScript.Shown.contains("Are you sure you want to delete this connection?"));
        QCOMPARE(Stored()->RootFolder()->ChildFolders.at(0)->Connections.size(), size_t(0));
        // Now the folder is empty and goes too.
        form.SelectNode(form.NodeOf(form.Data()->RootFolder()->ChildFolders.at(0).get()));
        FScript.Answers << QMessageBox::Yes;
        Click(form, "btnDelete");
        QVERIFY(FScript.Shown.contains("Are you sure you want to delete this folder?"));
        QCOMPARE(Stored()->RootFolder()->ChildFolders.size(), size_t(0));
        QCOMPARE(FScript.Unscripted, 0);
    }

    void rename_in_place_and_blank_keeps_the_name()
    {
        WriteDefinitions(true);
        TfrmConnectionManager form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TConnectionDefinition *d =
            form.Data()->RootFolder()->ChildFolders.at(0)->Connections.at(0).get();
        const auto rename = [&](const void *object, const QString &text) {
            form.SelectNode(form.NodeOf(object));
            form.UpdateActions();
            form.acnRename->trigger();
            auto *editor = form.vstConnections->viewport()->findChild<QLineEdit *>();
            QVERIFY(editor);
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(20);
        };
        rename(d, "Renamed");
        QTRY_COMPARE(Stored()->RootFolder()->ChildFolders.at(0)->Connections.at(0)->Description,
                     QStringLiteral("Renamed"));
        d = form.Data()->RootFolder()->ChildFolders.at(0)->Connections.at(0).get();
        rename(d, "   ");
        QCOMPARE(form.NodeOf(d)->text(0), QStringLiteral("Renamed"));
        QCOMPARE(Stored()->RootFolder()->ChildFolders.at(0)->Connections.at(0)->Description,
                 QStringLiteral("Renamed"));
        TConnectionFolder *team = form.Data()->RootFolder()->ChildFolders.at(0).get();
        rename(team, "Crew");
        QTRY_COMPARE(Stored()->RootFolder()->ChildFolders.at(0)->Description,
                     QStringLiteral("Crew"));
        // The root cannot be renamed.
        form.SelectNode(form.RootNode());
        form.UpdateActions();
        QVERIFY(!form.acnRename->isEnabled());
    }

    void drag_and_drop_moves_in_the_file_and_refuses_a_folder_into_itself()
    {
        {
            TdtmConnectionManager store;
            TConnectionFolder *outer = store.AddChildFolder(store.RootFolder(), "outer");
            TConnectionFolder *inner = store.AddChildFolder(outer, "inner");
            store.AddChildFolder(inner, "deepest");
            TConnectionFolder *other = store.AddChildFolder(store.RootFolder(), "other");
            store.AddConnection(outer)->Description = "a";
            store.AddConnection(other)->Description = "b";
            store.Save();
        }
        TfrmConnectionManager form;
        TConnectionFolder *root = form.Data()->RootFolder();
        // Sorted by name: "other" comes before "outer".
        TConnectionFolder *other = root->ChildFolders.at(0).get();
        TConnectionFolder *outer = root->ChildFolders.at(1).get();
        QCOMPARE(outer->Description, QStringLiteral("outer"));
        TConnectionFolder *inner = outer->ChildFolders.at(0).get();
        TConnectionFolder *deepest = inner->ChildFolders.at(0).get();
        TConnectionDefinition *a = outer->Connections.at(0).get();
        TConnectionDefinition *b = other->Connections.at(0).get();

        // Into itself, into its own descendant, the root anywhere, or a definition inside it:
        // refused, and nothing changes.
        QVERIFY(!form.vstConnectionsDragOver(form.NodeOf(outer), form.NodeOf(outer)));
        QVERIFY(!form.vstConnectionsDragOver(form.NodeOf(outer), form.NodeOf(deepest)));
        QVERIFY(!form.vstConnectionsDragOver(form.NodeOf(outer), form.NodeOf(a)));
        QVERIFY(!form.vstConnectionsDragOver(form.RootNode(), form.NodeOf(other)));
        const QByteArray before = ConnMgrTestRead(FileName());
        form.vstConnectionsDragDrop(form.NodeOf(outer), form.NodeOf(deepest));
        QCOMPARE(outer->Parent(), root);
        QCOMPARE(ConnMgrTestRead(FileName()), before);

        // A definition onto another folder moves there, in the file too.
        QVERIFY(form.vstConnectionsDragOver(form.NodeOf(a), form.NodeOf(other)));
        form.vstConnectionsDragDrop(form.NodeOf(a), form.NodeOf(other));
        QCOMPARE(a->Parent(), other);
        QCOMPARE(form.NodeOf(a)->parent(), form.NodeOf(other));
        {
            auto stored = Stored();
            QCOMPARE(stored->RootFolder()->ChildFolders.at(0)->Connections.size(), size_t(2));
            QVERIFY(stored->RootFolder()->ChildFolders.at(1)->Connections.empty());
        }
        // A folder onto a definition goes into that definition's folder.
        form.vstConnectionsDragDrop(form.NodeOf(inner), form.NodeOf(b));
        QCOMPARE(inner->Parent(), other);
        QCOMPARE(deepest->Parent(), inner);
        {
            auto stored = Stored();
            QCOMPARE(stored->RootFolder()->ChildFolders.at(0)->ChildFolders.at(0)->Description,
                     QStringLiteral("inner"));
            QVERIFY(stored->RootFolder()->ChildFolders.at(1)->ChildFolders.empty());
        }
    }

    void connect_asks_for_a_missing_password_and_records_the_moment()
    {
        WriteDefinitions(false);
        {
            TfrmConnectionManager form;
            form.show();
            TConnectionDefinition *d =
                form.Data()->RootFolder()->ChildFolders.at(0)->Connections.at(0).get();
            form.SelectNode(form.NodeOf(d));
            // Cancel in the password prompt connects nothing and the dialog stays.
            FScript.Steps << [](QDialog *dialog) {
                auto *prompt = qobject_cast<TfrmEnterPassword *>(dialog);
                QVERIFY(prompt);
                QVERIFY(prompt->lblDescription->text().contains("Username: demo"));
                dialog->reject();
            };
            Click(form, "btnConnect");
            QCOMPARE(FManager->ConnectionCount(), 0);
            QVERIFY(form.isVisible());
            // A wrong password shows the Oracle error; the dialog stays, nothing is recorded.
            FScript.Steps << [](QDialog *dialog) {
                qobject_cast<TfrmEnterPassword *>(dialog)->edtPassword->setText("wrong");
                dialog->accept();
            };
            Click(form, "btnConnect");
            QCOMPARE(FManager->ConnectionCount(), 0);
            QVERIFY(form.isVisible());
            QVERIFY(!FScript.Shown.isEmpty());
            QVERIFY(FScript.Shown.last().startsWith("ORA-"));
            QCOMPARE(d->LastConnected, -1.0);
            FScript.Steps << [](QDialog *dialog) {
                qobject_cast<TfrmEnterPassword *>(dialog)->edtPassword->setText("demo");
                dialog->accept();
            };
            Click(form, "btnConnect");
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!form.isVisible());
            QCOMPARE(FManager->ConnectionCount(), 1);
            QCOMPARE(form.ConnectedID(), FManager->GetConnection(0));
            QCOMPARE(FManager->GetConnectionDescription(form.ConnectedID()),
                     QStringLiteral("Sandbox"));
        }
        // The next opening shows the moment of the connect.
        TfrmConnectionManager again;
        TConnectionDefinition *d =
            again.Data()->RootFolder()->ChildFolders.at(0)->Connections.at(0).get();
        QVERIFY(d->LastConnected > 0);
        QVERIFY(again.NodeOf(d)->text(1) != QStringLiteral("never"));
        QVERIFY(again.NodeOf(d)->text(1).startsWith(QDate::currentDate().toString("yyyy/MM/dd")));
        QVERIFY(again.NodeOf(d)->toolTip(0).contains("Last connection: "));
    }

    void connect_with_a_stored_password_and_direct_mode_message()
    {
        WriteDefinitions(true, true);
        TfrmConnectionManager form;
        form.show();
        TConnectionDefinition *d =
            form.Data()->RootFolder()->ChildFolders.at(0)->Connections.at(0).get();
        form.SelectNode(form.NodeOf(d));
        // A direct-mode definition gets the data access layer's clear message.
        Click(form, "btnConnect");
        QCOMPARE(FManager->ConnectionCount(), 0);
        QCOMPARE(FScript.Unscripted, 0); // no password prompt
        QVERIFY(!FScript.Shown.isEmpty());
        QVERIFY2(FScript.Shown.last().contains("direct", Qt::CaseInsensitive),
                 qPrintable(FScript.Shown.last()));
        d->DirectMode = false;
        Click(form, "btnConnect");
        QCOMPARE(FManager->ConnectionCount(), 1);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void a_file_read_in_part_is_kept_until_something_changes()
    {
        const QByteArray damaged =
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Connections>"
            "<Connection UserName=\"a\" Description=\"first\"/><Login/>"
            "<Connection UserName=\"b\" Description=\"lost\"/></Connections>\n";
        {
            QFile file(FileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        {
            TfrmConnectionManager form;
            form.show();
            QCOMPARE(form.LoadError(), QStringLiteral("Invalid node name: \"Login\""));
            QVERIFY(FScript.Shown.contains(
                "Error when loading connection definitions:\nInvalid node name: \"Login\""));
            QCOMPARE(form.Data()->RootFolder()->Connections.size(), size_t(1));
            form.SelectNode(form.NodeOf(form.Data()->RootFolder()->Connections.at(0).get()));
            form.reject();
        }
        QCOMPARE(ConnMgrTestRead(FileName()), damaged);
        {
            TfrmConnectionManager form;
            form.show();
            form.SelectNode(form.RootNode());
            FScript.Steps << ConnMgrTestInput("Team");
            Click(form, "btnNewFolder");
        }
        // The user's change is written; the old file stays as the newest backup.
        QCOMPARE(Stored()->RootFolder()->ChildFolders.at(0)->Description, QStringLiteral("Team"));
        QCOMPARE(ConnMgrTestRead(FileName() + ".~0"), damaged);
    }
};

BRENVO_TEST(tst_ConnectionManager)
#include "tst_ConnectionManager.moc"
