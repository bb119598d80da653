#include "core/WorkspaceBars.h"

TQuickLaunchSeam::TQuickLaunchSeam(QWidget *owner) : TfreBasic(owner) {}

std::unique_ptr<TQuickLaunchSeam> TQuickLaunchSeam::CreateNull()
{
    return std::make_unique<TQuickLaunchSeam>();
}

TModuleTaskbarSeam::TModuleTaskbarSeam(QWidget *owner) : TfreBasic(owner) {}

std::unique_ptr<TModuleTaskbarSeam> TModuleTaskbarSeam::CreateNull()
{
    return std::make_unique<TModuleTaskbarSeam>();
}
