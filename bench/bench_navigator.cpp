// The navigator's project branch: a project of 20,000 files in 500 folders rebuilt in the tree
// (what every change of the project's root does), with some folders or every folder expanded,
// the expanded folders and the selection kept. bench_navigator [runs]
#include "core/Seams.h"
#include "workspace/Navigator.h"
#include "workspace/ProjectManager.h"
#include "workspace/ProjectModel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int Folders = 500;
constexpr int FilesPerFolder = 40;

double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void FillProject(TProjectFolder *Root)
{
    for (int f = 0; f < Folders; ++f) {
        auto folder = std::make_unique<TProjectFolder>(Root);
        folder->Name = QStringLiteral("Folder %1").arg(f);
        for (int i = 0; i < FilesPerFolder; ++i) {
            auto file = std::make_unique<TProjectFile>(folder.get());
            file->FileName = QStringLiteral("/work/sql/module%1/script_%2.sql").arg(f).arg(i);
            folder->AddItem(std::move(file));
        }
        Root->AddItem(std::move(folder));
    }
}

int ExpandedFolders(TfreNavigator &Navigator)
{
    int count = 0;
    for (const auto &node : Navigator.Model()->Root(nntProjectRoot)->Children) {
        count += Navigator.vstNavigator->isExpanded(Navigator.Model()->IndexOf(node.get()));
    }
    return count;
}

// Rebuilds the branch Runs times; prints the best and the median, and whether what was expanded
// and selected still is.
bool Measure(TfreNavigator &Navigator, int EveryNth, int Runs)
{
    const TNavigatorNode *root = Navigator.Model()->Root(nntProjectRoot);
    Navigator.vstNavigator->collapseAll();
    Navigator.vstNavigator->expand(Navigator.Model()->IndexOf(root));
    for (int f = 0; f < Folders; f += EveryNth) {
        Navigator.vstNavigator->expand(Navigator.Model()->IndexOf(root->Children[size_t(f)].get()));
    }
    const TNavigatorNode *last = root->Children.back()->Children.back().get();
    // Selecting shows the node, which opens its folder too.
    Navigator.SelectNode(last);
    const int expanded = ExpandedFolders(Navigator);
    TProjectItem *selected = last->Item;
    std::vector<double> times;
    bool kept = true;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        Navigator.BuildProject();
        QApplication::processEvents(); // the tree lays itself out and paints
        times.push_back(Ms(timer));
        const TNavigatorNode *now = Navigator.SelectedNode();
        kept = kept && ExpandedFolders(Navigator) == expanded && now && now->Item == selected;
    }
    std::sort(times.begin(), times.end());
    std::printf("rebuild of %d items, %d of %d folders expanded: best %.1f ms, median %.1f ms, "
                "expansion and selection %s\n",
                Folders * (FilesPerFolder + 1), expanded, Folders, times.front(),
                times[times.size() / 2], kept ? "kept" : "LOST");
    return kept;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    TdtmProjectManager projects;
    dtmProjectManager = &projects;
    FillProject(projects.ProjectRoot());
    TfreNavigator navigator;
    navigator.resize(300, 900);
    navigator.show();
    navigator.Initialize();
    QApplication::processEvents();
    bool kept = Measure(navigator, 10, runs);
    kept = Measure(navigator, 1, runs) && kept;
    dtmProjectManager = nullptr;
    return kept ? 0 : 1;
}
