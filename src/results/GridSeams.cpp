#include "results/GridSeams.h"

std::unique_ptr<TRecordDialogsSeam> TRecordDialogsSeam::CreateNull()
{
    return std::make_unique<TRecordDialogsSeam>();
}

std::unique_ptr<TGridExportSeam> TGridExportSeam::CreateNull()
{
    return std::make_unique<TGridExportSeam>();
}
