#include "TestRegistry.h"

#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"
#include "workspace/ProjectFile.h"
#include "workspace/ProjectModel.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

QByteArray ProjectTestRead(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProjectTestWrite(const QString &name, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray ProjectDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<brenvoproject Version=\"1\">" + body +
           "</brenvoproject>\n";
}

// The first element named Tag in the file, at any depth.
QDomElement ProjectTestElement(const QString &name, const QString &tag)
{
    static QDomDocument document;
    document.setContent(ProjectTestRead(name));
    return document.elementsByTagName(tag).item(0).toElement();
}

} // namespace

class tst_ProjectFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;

    QString Path(const QString &name) const { return FDir->filePath(name); }

    std::unique_ptr<TProject> Load(const QString &name)
    {
        auto project = std::make_unique<TProject>();
        TdtmProjectLoader loader;
        loader.LoadFromFile(name, *project);
        return project;
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        TPasswordKeyStore::Instance().SetKeyFolder(Path(QStringLiteral("keys")));
        QDir().mkpath(Path(QStringLiteral("keys")));
    }

    void cleanup()
    {
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        FDir.reset();
    }

    void every_attribute_survives_a_round_trip()
    {
        TProject project;
        project.Description = QStringLiteral("Sales & <reports>");
        project.LastPLSQLEditorSavePath = QStringLiteral("/src/plsql");
        project.LastSQLEditorSavePath = QStringLiteral("/src/sql");
        project.TableShortcutList = {QStringLiteral("EMPLOYEES=e"), QStringLiteral("DEPT=d")};
        auto folder = std::make_unique<TProjectFolder>(project.Root());
        folder->Name = QStringLiteral("Connections");
        folder->SetFileType(ftPLSQL);
        auto connection = std::make_unique<TProjectConnection>(folder.get());
        connection->UserName = QStringLiteral("SYS");
        connection->Description = QStringLiteral("Admin");
        connection->Password = QStringLiteral(" change_on\tinstall ");
        connection->RememberPassword = true;
        connection->DatabaseName = QStringLiteral("ORCL");
        connection->Color = clRed;
        connection->DirectMode = true;
        connection->ConnectAs = ocaSysDBA;
        folder->AddItem(std::move(connection));
        auto plain = std::make_unique<TProjectConnection>(folder.get());
        plain->UserName = QStringLiteral("SCOTT");
        plain->Password = QStringLiteral("tiger"); // not remembered: not stored
        plain->Color = 0x00123456;
        folder->AddItem(std::move(plain));
        project.Root()->AddItem(std::move(folder));
        for (TFileType type : {ftSQL, ftPLSQL, ftUnitTest, ftDiagram}) {
            auto file = std::make_unique<TProjectFile>(project.Root());
            file->FileName = Path(QStringLiteral("f%1.x").arg(int(type)));
            file->SetFileType(type);
            project.Root()->AddItem(std::move(file));
        }

        TdtmProjectLoader loader;
        loader.SaveToFile(Path(QStringLiteral("p.bpx")), project);
        const QDomElement stored =
            ProjectTestElement(Path(QStringLiteral("p.bpx")), QStringLiteral("connection"));
        QVERIFY(IsEncryptedPasswordText(stored.attribute(QStringLiteral("password"))));
        QVERIFY(!stored.attribute(QStringLiteral("password")).contains(QStringLiteral("install")));

        const std::unique_ptr<TProject> read = Load(Path(QStringLiteral("p.bpx")));
        QCOMPARE(read->FileName, Path(QStringLiteral("p.bpx")));
        QCOMPARE(read->Description, project.Description);
        QCOMPARE(read->LastPLSQLEditorSavePath, project.LastPLSQLEditorSavePath);
        QCOMPARE(read->LastSQLEditorSavePath, project.LastSQLEditorSavePath);
        QCOMPARE(read->TableShortcutList, project.TableShortcutList);
        QCOMPARE(read->ItemCount(), 5);
        auto *readFolder = dynamic_cast<TProjectFolder *>(read->GetItem(0));
        QVERIFY(readFolder);
        QCOMPARE(readFolder->Name, QStringLiteral("Connections"));
        QCOMPARE(readFolder->FileType(), ftPLSQL);
        QVERIFY(!readFolder->AutoScan());
        QCOMPARE(readFolder->ItemCount(), 2);
        auto *sys = dynamic_cast<TProjectConnection *>(readFolder->GetItem(0));
        QVERIFY(sys);
        QCOMPARE(sys->Folder(), readFolder);
        QCOMPARE(sys->UserName, QStringLiteral("SYS"));
        QCOMPARE(sys->Description, QStringLiteral("Admin"));
        QCOMPARE(sys->Password, QStringLiteral(" change_on\tinstall "));
        QVERIFY(sys->RememberPassword);
        QCOMPARE(sys->DatabaseName, QStringLiteral("ORCL"));
        QCOMPARE(sys->Color, clRed);
        QVERIFY(sys->DirectMode);
        QCOMPARE(sys->ConnectAs, ocaSysDBA);
        auto *scott = dynamic_cast<TProjectConnection *>(readFolder->GetItem(1));
        QVERIFY(scott);
        QCOMPARE(scott->Password, QString());
        QVERIFY(!scott->RememberPassword);
        QCOMPARE(scott->DatabaseName, QStringLiteral("<< Not specified >>"));
        QCOMPARE(scott->Color, TColor(0x00123456));
        QCOMPARE(scott->ConnectAs, ocaNormal);
        QVERIFY(!scott->DirectMode);
        for (int i = 1; i <= 4; ++i) {
            auto *file = dynamic_cast<TProjectFile *>(read->GetItem(i));
            QVERIFY(file);
            QCOMPARE(int(file->FileType()), i - 1);
            QCOMPARE(file->FileName, Path(QStringLiteral("f%1.x").arg(i - 1)));
        }
    }

    void older_files_read_as_before_data()
    {
        QTest::addColumn<QString>("Attributes");
        QTest::addColumn<QString>("Password");
        QTest::addColumn<bool>("Remember");
        QTest::addColumn<int>("ConnectAs");
        QTest::addColumn<bool>("Direct");
        QTest::newRow("old Base64 password")
            << QStringLiteral("password=\"%1\"").arg(EncodeBase64Text(QStringLiteral("tiger")))
            << "tiger" << true << int(ocaNormal) << false;
        QTest::newRow("no mode, direct in capitals") << "directmode=\"TRUE\""
                                                     << "" << false << int(ocaNormal) << true;
        QTest::newRow("unknown mode reads as normal") << "connectas=\"42\""
                                                      << "" << false << int(ocaNormal) << false;
        QTest::newRow("sysoper") << "connectas=\"2\""
                                 << "" << false << int(ocaSysOper) << false;
    }
    void older_files_read_as_before()
    {
        QFETCH(QString, Attributes);
        QFETCH(QString, Password);
        QFETCH(bool, Remember);
        QFETCH(int, ConnectAs);
        QFETCH(bool, Direct);
        ProjectTestWrite(Path(QStringLiteral("old.bpx")),
                         ProjectDocument("<connection user=\"SCOTT\" database=\"DB\" " +
                                         Attributes.toUtf8() + "/>"));
        const std::unique_ptr<TProject> read = Load(Path(QStringLiteral("old.bpx")));
        auto *connection = dynamic_cast<TProjectConnection *>(read->GetItem(0));
        QVERIFY(connection);
        QCOMPARE(connection->Password, Password);
        QCOMPARE(connection->RememberPassword, Remember);
        QCOMPARE(int(connection->ConnectAs), ConnectAs);
        QCOMPARE(connection->DirectMode, Direct);
    }

    void another_users_password_stays_unreadable_and_is_kept()
    {
        TProject project;
        auto connection = std::make_unique<TProjectConnection>(project.Root());
        connection->UserName = QStringLiteral("SCOTT");
        connection->Password = QStringLiteral("tiger");
        connection->RememberPassword = true;
        project.Root()->AddItem(std::move(connection));
        TdtmProjectLoader loader;
        loader.SaveToFile(Path(QStringLiteral("p.bpx")), project);
        const QString storedText =
            ProjectTestElement(Path(QStringLiteral("p.bpx")), QStringLiteral("connection"))
                .attribute(QStringLiteral("password"));

        // Another user: another key.
        QDir().mkpath(Path(QStringLiteral("other")));
        TPasswordKeyStore::Instance().SetKeyFolder(Path(QStringLiteral("other")));
        const std::unique_ptr<TProject> read = Load(Path(QStringLiteral("p.bpx")));
        auto *readConnection = dynamic_cast<TProjectConnection *>(read->GetItem(0));
        QVERIFY(readConnection);
        QCOMPARE(readConnection->Password, QString()); // the login asks for it
        QVERIFY(readConnection->RememberPassword);
        loader.SaveToFile(Path(QStringLiteral("p.bpx")), *read);
        QCOMPARE(ProjectTestElement(Path(QStringLiteral("p.bpx")), QStringLiteral("connection"))
                     .attribute(QStringLiteral("password")),
                 storedText);

        // Back with the owner's key the password reads again.
        TPasswordKeyStore::Instance().SetKeyFolder(Path(QStringLiteral("keys")));
        const std::unique_ptr<TProject> again = Load(Path(QStringLiteral("p.bpx")));
        QCOMPARE(dynamic_cast<TProjectConnection *>(again->GetItem(0))->Password,
                 QStringLiteral("tiger"));
    }

    void paths_are_relative_to_the_project_folder()
    {
        QDir().mkpath(Path(QStringLiteral("work/proj")));
        TProject project;
        auto folder = std::make_unique<TProjectFolder>(project.Root());
        folder->Name = QStringLiteral("nested");
        auto inner = std::make_unique<TProjectFile>(folder.get());
        inner->FileName = Path(QStringLiteral("work/sql/deep/b.sql"));
        folder->AddItem(std::move(inner));
        project.Root()->AddItem(std::move(folder));
        auto file = std::make_unique<TProjectFile>(project.Root());
        file->FileName = Path(QStringLiteral("work/sql/a.sql"));
        project.Root()->AddItem(std::move(file));
        const QString name = Path(QStringLiteral("work/proj/p.bpx"));
        TdtmProjectLoader loader;
        loader.SaveToFile(name, project);

        QDomDocument document;
        QVERIFY(document.setContent(ProjectTestRead(name)));
        const QDomNodeList files = document.elementsByTagName(QStringLiteral("file"));
        QCOMPARE(files.count(), 2);
        QCOMPARE(files.item(0).toElement().attribute("name"), QStringLiteral("../sql/deep/b.sql"));
        QCOMPARE(files.item(1).toElement().attribute("name"), QStringLiteral("../sql/a.sql"));

        // Read from another current directory: resolved against the project's folder.
        const QString saved = QDir::currentPath();
        QDir::setCurrent(QDir::rootPath());
        const std::unique_ptr<TProject> read = Load(name);
        QDir::setCurrent(saved);
        auto *readFolder = dynamic_cast<TProjectFolder *>(read->GetItem(0));
        QCOMPARE(dynamic_cast<TProjectFile *>(readFolder->GetItem(0))->FileName,
                 Path(QStringLiteral("work/sql/deep/b.sql")));
        QCOMPARE(dynamic_cast<TProjectFile *>(read->GetItem(1))->FileName,
                 Path(QStringLiteral("work/sql/a.sql")));
        QCOMPARE(QDir::currentPath(), saved);
    }

    void file_written_on_windows_reads_here()
    {
        QDir().mkpath(Path(QStringLiteral("work/data/sub")));
        ProjectTestWrite(Path(QStringLiteral("work/data/sub/x.sql")), "select 1 from dual");
        ProjectTestWrite(Path(QStringLiteral("work/proj/p.bpx")),
                         ProjectDocument("<file name=\"..\\sql\\a.sql\" type=\"sql\"/>"
                                         "<file name=\"C:\\work\\b.sql\" type=\"plsql\"/>"
                                         "<folder name=\"Data\" path=\"..\\data\" type=\"sql\" "
                                         "autoscan=\"true\"><filter>*.sql</filter></folder>"));
        const std::unique_ptr<TProject> read = Load(Path(QStringLiteral("work/proj/p.bpx")));
        QCOMPARE(dynamic_cast<TProjectFile *>(read->GetItem(0))->FileName,
                 Path(QStringLiteral("work/sql/a.sql")));
        QCOMPARE(dynamic_cast<TProjectFile *>(read->GetItem(1))->FileName,
                 QStringLiteral("C:/work/b.sql"));
        auto *folder = dynamic_cast<TProjectFolder *>(read->GetItem(2));
        QCOMPARE(folder->PathName, Path(QStringLiteral("work/data")));
        QCOMPARE(folder->ItemCount(), 1); // the sub-directory, scanned on load
        QCOMPARE(folder->GetItem(0)->GetDescription(), QStringLiteral("sub"));
    }

    void auto_scan_folder_is_written_with_its_filters_only()
    {
        QDir().mkpath(Path(QStringLiteral("scripts")));
        ProjectTestWrite(Path(QStringLiteral("scripts/a.sql")), "");
        ProjectTestWrite(Path(QStringLiteral("scripts/b.pkb")), "");
        ProjectTestWrite(Path(QStringLiteral("scripts/c.txt")), "");
        TProject project;
        auto folder = std::make_unique<TProjectFolder>(project.Root());
        folder->Name = QStringLiteral("Scripts");
        folder->PathName = Path(QStringLiteral("scripts"));
        folder->Filters = {QStringLiteral("*.sql"), QStringLiteral("*.pkb")};
        folder->SetFileType(ftPLSQL);
        folder->SetAutoScan(true);
        folder->Refresh();
        QCOMPARE(folder->ItemCount(), 2);
        project.Root()->AddItem(std::move(folder));
        TdtmProjectLoader loader;
        loader.SaveToFile(Path(QStringLiteral("p.bpx")), project);

        const QDomElement stored =
            ProjectTestElement(Path(QStringLiteral("p.bpx")), QStringLiteral("folder"));
        QCOMPARE(stored.attribute(QStringLiteral("autoscan")), QStringLiteral("true"));
        QCOMPARE(stored.attribute(QStringLiteral("path")), QStringLiteral("scripts"));
        QCOMPARE(stored.attribute(QStringLiteral("type")), QStringLiteral("plsql"));
        QStringList children;
        for (QDomElement e = stored.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            children << e.tagName() + u':' + e.text();
        }
        QCOMPARE(children, QStringList({"filter:*.sql", "filter:*.pkb"}));

        ProjectTestWrite(Path(QStringLiteral("scripts/d.SQL")), "");
        const std::unique_ptr<TProject> read = Load(Path(QStringLiteral("p.bpx")));
        auto *readFolder = dynamic_cast<TProjectFolder *>(read->GetItem(0));
        QVERIFY(readFolder->AutoScan());
        QCOMPARE(readFolder->ItemCount(), 3);
        QCOMPARE(readFolder->GetItem(2)->GetDescription(), QStringLiteral("d.SQL"));
        QCOMPARE(dynamic_cast<TProjectFile *>(readFolder->GetItem(0))->FileType(), ftPLSQL);
    }

    void load_errors_name_the_fault_data()
    {
        QTest::addColumn<QByteArray>("Content");
        QTest::addColumn<QString>("Message");
        QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?><project/>")
                                    << "Document element is invalid: <project>";
        QTest::newRow("unknown node under the root")
            << ProjectDocument("<file name=\"a.sql\" type=\"sql\"/><comment/>")
            << "Invalid project node encountered: <comment>";
        QTest::newRow("file in an auto-scan folder")
            << ProjectDocument("<folder name=\"f\" autoscan=\"true\"><file name=\"a.sql\" "
                               "type=\"sql\"/></folder>")
            << "Invalid project node encountered: <file>";
        QTest::newRow("file type in capitals")
            << ProjectDocument("<file name=\"a.sql\" type=\"SQL\"/>")
            << "File type is not specified!";
        QTest::newRow("file type missing")
            << ProjectDocument("<file name=\"a.sql\"/>") << "File type is not specified!";
        QTest::newRow("bad colour")
            << ProjectDocument("<connection user=\"a\" color=\"clNoSuchColour\"/>")
            << "\"clNoSuchColour\" is not a valid colour value";
        QTest::newRow("not XML") << QByteArray("<brenvoproject><file></brenvoproject>")
                                 << "is not a valid project file";
    }
    void load_errors_name_the_fault()
    {
        QFETCH(QByteArray, Content);
        QFETCH(QString, Message);
        ProjectTestWrite(Path(QStringLiteral("bad.bpx")), Content);
        TProject project;
        TdtmProjectLoader loader;
        try {
            loader.LoadFromFile(Path(QStringLiteral("bad.bpx")), project);
            QFAIL("the load did not fail");
        } catch (const EProjectFileError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(Message), e.what());
        }
    }

    void missing_file_names_the_file()
    {
        TProject project;
        TdtmProjectLoader loader;
        const QString name = Path(QStringLiteral("none.bpx"));
        try {
            loader.LoadFromFile(name, project);
            QFAIL("the load did not fail");
        } catch (const EProjectFileError &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Project file not found: ") + name);
        }
        QCOMPARE(project.FileName, QString());
    }

    void folder_type_in_capitals_reads_as_sql()
    {
        ProjectTestWrite(Path(QStringLiteral("p.bpx")),
                         ProjectDocument("<folder name=\"f\" type=\"SQL\"/>"
                                         "<folder name=\"g\" type=\"diagram\"/>"));
        const std::unique_ptr<TProject> read = Load(Path(QStringLiteral("p.bpx")));
        QCOMPARE(dynamic_cast<TProjectFolder *>(read->GetItem(0))->FileType(), ftSQL);
        QCOMPARE(dynamic_cast<TProjectFolder *>(read->GetItem(1))->FileType(), ftDiagram);
    }

    void each_save_keeps_the_previous_files_as_backups()
    {
        TdtmProjectLoader loader;
        const QString name = Path(QStringLiteral("p.bpx"));
        for (int i = 0; i < 12; ++i) {
            TProject project;
            project.Description = QStringLiteral("generation %1").arg(i);
            loader.SaveToFile(name, project);
        }
        QCOMPARE(Load(name)->Description, QStringLiteral("generation 11"));
        QCOMPARE(Load(name + QStringLiteral(".~0"))->Description, QStringLiteral("generation 10"));
        QCOMPARE(Load(name + QStringLiteral(".~9"))->Description, QStringLiteral("generation 1"));
        QVERIFY(!QFile::exists(name + QStringLiteral(".~10")));
        QVERIFY(ProjectTestRead(name).startsWith("\xEF\xBB\xBF"));
    }
};

BRENVO_TEST(tst_ProjectFile)
#include "tst_ProjectFile.moc"
