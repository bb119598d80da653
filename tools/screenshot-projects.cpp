// Takes the project folder dialog (an auto-scan folder with its masks) and the project
// properties dialog (both pages) under a bare X server (see screenshot-projects.sh). Writes the
// PNG files into the folder named by its argument.

#include "ScreenshotUtil.h"

#include "workspace/ProjectDialogs.h"
#include "workspace/ProjectModel.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTabWidget>

namespace
{

void Shoot(QWidget *w, const QString &file)
{
    w->show();
    Settle();
    w->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TProject project;
    project.Description = QStringLiteral("Sales reporting");
    auto folder = std::make_unique<TProjectFolder>(project.Root());
    folder->Name = QStringLiteral("Packages");
    folder->PathName = QStringLiteral("/home/anna/work/sales/packages");
    folder->Filters = {QStringLiteral("*.pks"), QStringLiteral("*.pkb"), QStringLiteral("*.sql")};
    folder->SetFileType(ftPLSQL);
    folder->SetAutoScan(true);
    {
        TfrmProjectFolder dialog;
        dialog.SetData(*folder);
        dialog.freFileFilter->lbxFilters->setCurrentRow(1);
        Shoot(&dialog, out + QStringLiteral("/project-folder-dialog.png"));
    }
    {
        TfrmProjectProperties dialog;
        dialog.SetData(project.Description, project.Root()->Filters, {});
        Shoot(&dialog, out + QStringLiteral("/project-properties-general.png"));
        dialog.pgcMain->setCurrentIndex(1);
        Shoot(&dialog, out + QStringLiteral("/project-properties-filters.png"));
    }
    return 0;
}
