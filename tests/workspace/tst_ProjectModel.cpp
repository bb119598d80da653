#include "TestRegistry.h"

#include "workspace/ProjectModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace
{

TProjectFile *AddFile(TProjectFolder *folder, const QString &name, TFileType type = ftSQL)
{
    auto file = std::make_unique<TProjectFile>(folder);
    file->FileName = name;
    file->SetFileType(type);
    TProjectFile *result = file.get();
    folder->AddItem(std::move(file));
    return result;
}

TProjectFolder *AddFolder(TProjectFolder *folder, const QString &name)
{
    auto sub = std::make_unique<TProjectFolder>(folder);
    sub->Name = name;
    TProjectFolder *result = sub.get();
    folder->AddItem(std::move(sub));
    return result;
}

TProjectConnection *AddConnection(TProjectFolder *folder, const QString &user)
{
    auto connection = std::make_unique<TProjectConnection>(folder);
    connection->UserName = user;
    connection->DatabaseName = QStringLiteral("ORCL");
    TProjectConnection *result = connection.get();
    folder->AddItem(std::move(connection));
    return result;
}

void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList Descriptions(const TProjectFolder *folder)
{
    QStringList out;
    for (const auto &item : folder->Items()) {
        out << item->GetDescription();
    }
    return out;
}

} // namespace

class tst_ProjectModel : public QObject
{
    Q_OBJECT

private slots:
    void new_project_has_three_filters_and_no_items()
    {
        TProject project(QStringLiteral("/p/x.bpx"));
        QCOMPARE(project.Root()->Filters,
                 QStringList(
                     {QStringLiteral("*.sql"), QStringLiteral("*.butx"), QStringLiteral("*.bdx")}));
        QCOMPARE(project.ItemCount(), 0);
        QCOMPARE(project.Root()->Project(), &project);
        QCOMPARE(project.Root()->Folder(), nullptr);
        QVERIFY(!project.Modified);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, project.GetItem(0));
    }

    void sort_puts_connections_then_folders_then_files()
    {
        TProject project;
        TProjectFolder *root = project.Root();
        AddFile(root, QStringLiteral("/w/b.sql"));
        AddConnection(root, QStringLiteral("SCOTT"));
        AddFolder(root, QStringLiteral("Zeta"));
        AddFolder(root, QStringLiteral("alpha"));
        AddFile(root, QStringLiteral("/w/A.sql"));
        root->SortItems();
        QCOMPARE(Descriptions(root),
                 QStringList({"SCOTT@ORCL", "alpha", "Zeta", "A.sql", "b.sql"}));
    }

    void contains_file_ignores_case_but_not_sub_folders()
    {
        TProject project;
        TProjectFolder *sub = AddFolder(project.Root(), QStringLiteral("sub"));
        AddFile(project.Root(), QStringLiteral("/work/a.sql"));
        AddFile(sub, QStringLiteral("/work/b.sql"));
        QVERIFY(project.Root()->ContainsFile(QStringLiteral("/WORK/A.SQL")));
        QVERIFY(!project.Root()->ContainsFile(QStringLiteral("/work/b.sql")));
        QVERIFY(sub->ContainsFile(QStringLiteral("/Work/B.sql")));
    }

    void refresh_keeps_or_empties_by_state_data()
    {
        QTest::addColumn<bool>("AutoScan");
        QTest::addColumn<QString>("Path");
        QTest::addColumn<int>("Count");
        QTest::newRow("missing directory empties") << true << "/no/such/dir/anywhere" << 0;
        QTest::newRow("empty path keeps") << true << "" << 1;
        QTest::newRow("auto-scan off keeps") << false << "/no/such/dir/anywhere" << 1;
    }
    void refresh_keeps_or_empties_by_state()
    {
        QFETCH(bool, AutoScan);
        QFETCH(QString, Path);
        QFETCH(int, Count);
        TProject project;
        TProjectFolder *folder = AddFolder(project.Root(), QStringLiteral("f"));
        AddFile(folder, QStringLiteral("/x/old.sql"));
        folder->SetAutoScan(AutoScan);
        folder->PathName = Path;
        folder->Refresh();
        QCOMPARE(folder->ItemCount(), Count);
    }

    void scan_skips_dot_names_and_matches_masks_without_case()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".git")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        Touch(dir.filePath(QStringLiteral("sub/inner.sql")));
        Touch(dir.filePath(QStringLiteral("a.sql")));
        Touch(dir.filePath(QStringLiteral("b.txt")));
        Touch(dir.filePath(QStringLiteral(".hidden.sql")));
        TProject project;
        TProjectFolder *folder = AddFolder(project.Root(), QStringLiteral("scan"));
        folder->SetFileType(ftPLSQL);
        folder->Filters = {QStringLiteral("*.SQL")};
        folder->PathName = dir.path();
        folder->SetAutoScan(true);
        folder->Refresh();
        QCOMPARE(Descriptions(folder), QStringList({"a.sql", "sub"}));
        auto *file = dynamic_cast<TProjectFile *>(folder->GetItem(0));
        QVERIFY(file && file->AutoAdded);
        QCOMPARE(file->FileName, dir.filePath(QStringLiteral("a.sql")));
        QCOMPARE(file->FileType(), ftPLSQL);
        auto *sub = dynamic_cast<TProjectFolder *>(folder->GetItem(1));
        QVERIFY(sub && sub->AutoAdded && sub->AutoScan());
        QCOMPARE(sub->Folder(), folder);
        QCOMPARE(sub->Project(), &project);
        QCOMPARE(sub->PathName, dir.filePath(QStringLiteral("sub")));
        QCOMPARE(sub->Filters, folder->Filters);
        QCOMPARE(sub->ItemCount(), 0); // scanned only when refreshed itself
        sub->Refresh();
        QCOMPARE(Descriptions(sub), QStringList({"inner.sql"}));
        QCOMPARE(dynamic_cast<TProjectFile *>(sub->GetItem(0))->FileType(), ftPLSQL);
    }

    void masks_follow_wildcard_rules_data()
    {
        QTest::addColumn<QString>("Mask");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<bool>("Matches");
        QTest::newRow("star") << "*.sql"
                              << "Report.SQL" << true;
        QTest::newRow("star other extension") << "*.sql"
                                              << "a.sql.bak" << false;
        QTest::newRow("question") << "a?.sql"
                                  << "ab.sql" << true;
        QTest::newRow("question needs one") << "a?.sql"
                                            << "a.sql" << false;
        QTest::newRow("set") << "[ab]*.sql"
                             << "B1.sql" << true;
        QTest::newRow("set misses") << "[ab]*.sql"
                                    << "c1.sql" << false;
        QTest::newRow("range") << "v[0-9].sql"
                               << "v7.sql" << true;
        QTest::newRow("negated set") << "[!a]*"
                                     << "abc" << false;
        QTest::newRow("dot is literal") << "a.sql"
                                        << "aXsql" << false;
        QTest::newRow("regex characters literal") << "a+(1).sql"
                                                  << "a+(1).sql" << true;
    }
    void masks_follow_wildcard_rules()
    {
        QFETCH(QString, Mask);
        QFETCH(QString, Name);
        QFETCH(bool, Matches);
        QCOMPARE(TFileMaskMatcher({Mask}).Matches(Name), Matches);
    }

    void folder_without_filters_adds_no_files()
    {
        QTemporaryDir dir;
        Touch(dir.filePath(QStringLiteral("a.sql")));
        TProject project;
        TProjectFolder *folder = AddFolder(project.Root(), QStringLiteral("scan"));
        folder->PathName = dir.path();
        folder->SetAutoScan(true);
        folder->Refresh();
        QCOMPARE(folder->ItemCount(), 0);
    }

    void auto_scan_passes_down_to_every_depth()
    {
        TProject project;
        TProjectFolder *top = AddFolder(project.Root(), QStringLiteral("top"));
        TProjectFolder *middle = AddFolder(top, QStringLiteral("middle"));
        TProjectFolder *bottom = AddFolder(middle, QStringLiteral("bottom"));
        top->SetAutoScan(true);
        QVERIFY(middle->AutoScan() && bottom->AutoScan());
        top->SetAutoScan(false);
        QVERIFY(!middle->AutoScan() && !bottom->AutoScan());
    }

    void connection_folder_is_first_folder_not_scanning()
    {
        TProject project;
        AddFile(project.Root(), QStringLiteral("/a.sql"));
        TProjectFolder *scan = AddFolder(project.Root(), QStringLiteral("scan"));
        scan->SetAutoScan(true);
        QCOMPARE(project.Root()->GetConnectionFolder(), nullptr);
        TProjectFolder *plain = AddFolder(project.Root(), QStringLiteral("plain"));
        AddFolder(project.Root(), QStringLiteral("second"));
        QCOMPARE(project.Root()->GetConnectionFolder(), plain);
    }

    void connection_shows_user_and_database_only()
    {
        TProject project;
        TProjectConnection *connection = AddConnection(project.Root(), QStringLiteral("SCOTT"));
        connection->Description = QStringLiteral("Test");
        QCOMPARE(connection->GetDescription(), QStringLiteral("SCOTT@ORCL"));
        QCOMPARE(connection->GetHint(), QStringLiteral("SCOTT@ORCL"));
    }

    void move_and_delete_keep_the_folder_link()
    {
        TProject project;
        TProjectFolder *one = AddFolder(project.Root(), QStringLiteral("one"));
        TProjectFolder *two = AddFolder(project.Root(), QStringLiteral("two"));
        TProjectFile *file = AddFile(one, QStringLiteral("/a.sql"));
        two->MoveItemIntoFolder(file);
        QCOMPARE(one->ItemCount(), 0);
        QCOMPARE(two->ItemCount(), 1);
        QCOMPARE(file->Folder(), two);
        // A folder never moves below itself.
        TProjectFolder *inner = AddFolder(two, QStringLiteral("inner"));
        inner->MoveItemIntoFolder(two);
        QCOMPARE(two->Folder(), project.Root());
        QCOMPARE(project.Root()->IndexOf(two), 1);
        two->DeleteItem(file);
        QCOMPARE(two->ItemCount(), 1);
        one->DeleteItem(inner); // not its item: nothing happens
        QCOMPARE(two->ItemCount(), 1);
    }
};

BRENVO_TEST(tst_ProjectModel)
#include "tst_ProjectModel.moc"
