#pragma once

#include "core/Seams.h"

class QString;
class QWidget;
class TAdvOracleSQLMemoStyler;
class TBrenvoDataset;

// Dialogs that the result grids open but that come with later parts of the program. Each is an
// interface with a null implementation (nothing happens); the owner installs the real one with
// TSeam<...>::SetFactory. The table of seams and their owners is in src/core/README.md.

// The export of a grid's data (format, target and options chosen in the export dialog). With
// PrintFileName the data is printed: an HTML page in that file (in and out: the name of the
// caller's previous print page, which is reused) opened in the desktop's browser. Highlighter
// (not owned, may be null) colours the SQL text of an HTML page.
class TGridExportSeam
{
public:
    virtual ~TGridExportSeam() = default;
    virtual void ExportData(QWidget *Owner, TBrenvoDataset *Dataset, QString *PrintFileName = nullptr,
                            TAdvOracleSQLMemoStyler *Highlighter = nullptr)
    {
        (void)Owner;
        (void)Dataset;
        (void)PrintFileName;
        (void)Highlighter;
    }
    static std::unique_ptr<TGridExportSeam> CreateNull();
};
