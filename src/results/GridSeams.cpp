#include "results/GridSeams.h"

std::unique_ptr<TGridExportSeam> TGridExportSeam::CreateNull()
{
    return std::make_unique<TGridExportSeam>();
}
