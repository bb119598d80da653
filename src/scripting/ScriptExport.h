#pragma once

// The script export run: the DDL of one schema written as SQL*Plus scripts into a folder (one
// script per object kind, one file per view and stored unit, the driver scripts DBSetup.sql and
// DBCreate.sql), or as one script. It has no widgets: the exporter window fills the options, shows
// the progress and offers Abort through TScriptExportProgress.
//
// Files: section scripts, the single script, DBSetup.sql and DBCreate.sql are UTF-8 with a
// byte-order mark, object files without one; every line ends with CR LF; every file is written
// through QSaveFile, so an interrupted run leaves no half-written script under its final name.

#include "core/CoreTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <stdexcept>

class TOracleScriptGenerator;

// The sections of an export, in the order the export writes them.
enum TScriptExportSection {
    sesTables,
    sesIndexes,
    sesForeignKeys,
    sesSequences,
    sesSynonyms,
    sesViews,
    sesTablespaces,
    sesUser,
    sesFunctions,
    sesPackages,
    sesProcedures,
    sesTriggers,
    sesTypes,
    sesCount
};

// Where a script goes.
enum TScriptExportTarget { setFile = 0, setSQLEditor = 1 };

struct TScriptExportSectionOptions {
    bool Checked = false;
    QString FileName; // without folder
    int Target = setFile;
};

struct TScriptExportOptions {
    TConnID ConnID = NoConnection;
    QString Schema;
    QString OutputDir;
    bool CreateDBSetup = true;
    bool CreateDBCreate = true;
    bool IncludeSpool = true;
    bool IncludeRemarks = true;
    bool SingleFile = false;
    QString SingleFileName;
    int SingleFileTarget = setFile;
    std::array<TScriptExportSectionOptions, sesCount> Sections;
};

// A refused export or a script that cannot be handed to its target.
class EScriptExportError : public std::runtime_error
{
public:
    explicit EScriptExportError(const QString &Message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// What the run reports to and reads from the window: the progress text, and Abort (read before
// every object and section).
class TScriptExportProgress
{
public:
    virtual ~TScriptExportProgress() = default;
    virtual void SetInfo(const QString &Info) = 0;
    virtual bool Aborted() const = 0;
};

// Opens a script (UTF-8 text) in a new tab of the connection's SQL editor, proposed under
// ProposedName; raises what the editor raises.
using TScriptOpenInEditorProc =
    std::function<void(TConnID ConnID, const QString &Text, const QString &ProposedName)>;

// The word of a section's default file name ("Table", "ForeignKey").
QString ScriptExportFileWord(TScriptExportSection Section);

// Checks the options in the order the user is told, raising EScriptExportError with the message
// of the first fault; the folder must exist.
void ValidateScriptExport(const TScriptExportOptions &Options);

// The run. Gen's tablespace list holds the schema's tablespaces for the run and is empty again
// afterwards, whatever ends it; export-mode calls leave browser mode on. A failing query,
// generation or file write raises; files written before stay. A section whose dictionary views
// the user may not read (ORA-00942, ORA-01031) is left out and the run goes on: LeftOut gets a
// line per such section naming it, the view and the error, and DBCreate.sql does not call it.
// An object whose name or text no script can carry is skipped the same way: a REM line of its
// section names it (control characters and "&" as codes), LeftOut gets a line "Skipped: ..."
// with the reason, and the run goes on.
// OpenInEditor serves the "SQL editor" target. Returns false when the run was aborted.
bool ExportScripts(TOracleScriptGenerator &Gen, const TScriptExportOptions &Options,
                   TScriptExportProgress &Progress, const TScriptOpenInEditorProc &OpenInEditor,
                   QStringList *LeftOut = nullptr);

// The prefix proposed for a schema: the affixes "APPL", "DBA" and "_", in that order, each
// removed once from the start and once from the end (case-sensitive).
QString SchemaToPrefix(const QString &Schema);

// The file names of the Exports page and the prefix they were last built with.
struct TScriptExportFileNames {
    std::array<QString, sesCount> Names;
    QString SingleFileName;
    QString PrevPrefix;
};

// Rebuilds the file names for Prefix (nothing when it equals PrevPrefix): an empty name gets
// prefix + word + ".sql", a name beginning with PrevPrefix gets that beginning replaced, any
// other stays; the single file becomes the schema in lower case + ".sql".
void UpdateFileNames(TScriptExportFileNames &Names, const QString &Prefix, const QString &Schema);
