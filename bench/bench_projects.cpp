// Projects: load and save of a project of 20,000 files in 500 folders (the save with its ten
// backups rotating), and the scan of a directory of 10,000 files through three masks.
// bench_projects [runs]

#include "platform/PasswordCrypt.h"
#include "workspace/ProjectFile.h"
#include "workspace/ProjectModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace
{

constexpr int Folders = 500;
constexpr int FilesPerFolder = 40;
constexpr int ScanFiles = 10000;

double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// 500 folders of 40 files each below sql/, a connection per folder, the project in proj/.
std::unique_ptr<TProject> MakeProject(const QString &Base)
{
    auto project = std::make_unique<TProject>();
    project->Description = QStringLiteral("Benchmark");
    for (int f = 0; f < Folders; ++f) {
        auto folder = std::make_unique<TProjectFolder>(project->Root());
        folder->Name = QStringLiteral("Folder %1").arg(f);
        for (int i = 0; i < FilesPerFolder; ++i) {
            auto file = std::make_unique<TProjectFile>(folder.get());
            file->FileName =
                QStringLiteral("%1/sql/module%2/script_%3.sql").arg(Base).arg(f).arg(i);
            file->SetFileType(i % 4 == 0 ? ftPLSQL : ftSQL);
            folder->AddItem(std::move(file));
        }
        project->Root()->AddItem(std::move(folder));
    }
    for (int i = 0; i < 200; ++i) {
        project->TableShortcutList << QStringLiteral("TABLE_%1=t%1").arg(i);
    }
    return project;
}

int CountFiles(const TProjectFolder &Folder)
{
    int count = 0;
    for (const auto &item : Folder.Items()) {
        if (auto *sub = dynamic_cast<const TProjectFolder *>(item.get())) {
            count += CountFiles(*sub);
        } else if (dynamic_cast<const TProjectFile *>(item.get())) {
            ++count;
        }
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    TPasswordKeyStore::Instance().SetUseKeyring(false);
    TPasswordKeyStore::Instance().SetKeyFolder(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("proj")));
    const QString name = dir.filePath(QStringLiteral("proj/bench.bpx"));
    const std::unique_ptr<TProject> project = MakeProject(dir.path());

    TdtmProjectLoader loader;
    // Ten earlier generations first, so every timed save rotates a full set of backups.
    for (int i = 0; i < 11; ++i) {
        loader.SaveToFile(name, *project);
    }
    double bestSave = std::numeric_limits<double>::max();
    double bestLoad = std::numeric_limits<double>::max();
    int loaded = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        loader.SaveToFile(name, *project);
        bestSave = std::min(bestSave, Ms(timer));

        TProject read;
        timer.restart();
        loader.LoadFromFile(name, read);
        bestLoad = std::min(bestLoad, Ms(timer));
        loaded = CountFiles(*read.Root());
    }
    if (!QFile::exists(name + QStringLiteral(".~9")) || loaded != Folders * FilesPerFolder) {
        std::fprintf(stderr, "the project did not come back whole (%d files)\n", loaded);
        return 1;
    }
    std::printf("project of %d files in %d folders (%.1f MB): save with backups %.1f ms (goal < "
                "300), load %.1f ms (goal < 300), best of %d\n",
                loaded, Folders, double(QFileInfo(name).size()) / 1e6, bestSave, bestLoad, runs);

    // A directory of 10,000 files: three in five match one of the three masks (one of them in
    // capitals), the other two none.
    const QString scanDir = dir.filePath(QStringLiteral("scan"));
    QDir().mkpath(scanDir);
    const char *const extensions[] = {"sql", "PKB", "butx", "txt", "log"};
    for (int i = 0; i < ScanFiles; ++i) {
        QFile file(QStringLiteral("%1/file_%2.%3")
                       .arg(scanDir)
                       .arg(i)
                       .arg(QString::fromLatin1(extensions[i % 5])));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    TProject scanProject;
    auto owned = std::make_unique<TProjectFolder>(scanProject.Root());
    TProjectFolder *folder = owned.get();
    scanProject.Root()->AddItem(std::move(owned));
    folder->PathName = scanDir;
    folder->Filters = {QStringLiteral("*.sql"), QStringLiteral("*.pkb"), QStringLiteral("*.butx")};
    folder->SetAutoScan(true);
    double bestScan = std::numeric_limits<double>::max();
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        folder->Refresh();
        bestScan = std::min(bestScan, Ms(timer));
    }
    if (folder->ItemCount() != ScanFiles * 3 / 5) {
        std::fprintf(stderr, "the scan found %d files\n", folder->ItemCount());
        return 1;
    }
    std::printf(
        "scan of %d files with three masks (%d matched): %.1f ms (goal < 200), best of %d\n",
        ScanFiles, folder->ItemCount(), bestScan, runs);
    TPasswordKeyStore::Instance().SetKeyFolder(QString());
    return 0;
}
