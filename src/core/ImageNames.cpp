#include "core/ImageNames.h"

#include <QHash>

namespace
{

// Own images of the main list, for actions the window designs leave without one.
enum TOwnImage : int {
    oimRun = FirstOwnImageIndex,
    oimRunScript,
    oimRunInClient,
    oimCancel,
    oimCommit,
    oimRollback,
    oimHistory,
    oimExplainPlan,
    oimPrint,
    oimAddToProject,
    oimOpenFile,
    oimCloseFile,
    oimSaveAll,
    oimSaveAs,
    oimUndo,
    oimRedo,
    oimCut,
    oimPaste,
    oimReplace,
    oimWordWrap,
    oimSpecialChars,
    oimAutoComplete,
    oimColumns,
    oimConvertTabs,
    oimFormatSQL,
    oimColumnBlocks,
    oimFillBlock,
    oimIndent,
    oimUnindent,
    oimUpperCase,
    oimLowerCase,
    oimInitCaps,
    oimSplit,
    oimMerge,
    oimFormatText,
    oimStripComment,
    oimCodeStatement,
    oimBreakpoint,
    oimStepOver,
    oimTraceInto,
    oimStopDebugger,
    oimAddWatch,
    oimNewGroup,
    oimMoveUp,
    oimMoveDown,
    oimRunGroup,
    oimPackageCall,
    oimDescribe,
    oimSelectAll,
    oimFirstRecord,
    oimPriorRecord,
    oimNextRecord,
    oimLastRecord,
    oimInsertRecord,
    oimDeleteRecord,
    oimEditRecord,
    oimPostRecord,
    oimCancelRecord,
    oimViewRecord,
    oimRecordCount,
    oimCloseDataset,
    oimTruncate,
    oimRename,
    oimAnalyze,
    oimAddColumn,
    oimUnusedColumn,
    oimComments,
    oimSortOrder,
    oimSequence,
    oimDuplicateRow,
    oimShowSQL,
    oimGrant,
    oimRevoke,
    oimSetBookmark,
    oimGotoBookmark,
    oimRecentFiles,
    oimOracleHelp,
    oimOptions,
    oimZoomDefault,
    oimZoomIn,
    oimZoomOut,
    oimReferences,
    oimDisconnect,
    oimTraceOn,
    oimTraceOff,
    oimLegend,
    oimAddEvents,
};

// Main list: the indexes the windows give their actions and nodes, then the program's own.
// Toolbar list: the object kinds of the schema browser and its few own buttons.
const QList<TImageName> ImageNameRows = {
    {ilkMain, 0, "network-connect"},          // connection, connection definition
    {ilkMain, 1, "folder"},                   // folder
    {ilkMain, 2, "folder-open"},              // folder, expanded
    {ilkMain, 4, "network-server-database"},  // connection in the taskbar
    {ilkMain, 7, "document-edit"},            // open in the SQL editor
    {ilkMain, 8, "code-block"},               // open in the PL/SQL editor
    {ilkMain, 14, "media-playback-start"},    // enable; online
    {ilkMain, 15, "media-playback-pause"},    // disable; offline
    {ilkMain, 16, "emblem-error"},            // invalid object; failed test
    {ilkMain, 17, "emblem-checked"},          // valid object; passed test
    {ilkMain, 18, "edit-delete"},             // drop
    {ilkMain, 20, "document-new"},            // new object; test not run yet
    {ilkMain, 22, "document-save"},           // save
    {ilkMain, 25, "run-build"},               // recompile
    {ilkMain, 26, "transform-move"},          // move or rebuild indexes
    {ilkMain, 30, "code-function"},           // function
    {ilkMain, 31, "code-class"},              // package header
    {ilkMain, 32, "code-block"},              // package body
    {ilkMain, 36, "view-filter"},             // define filter
    {ilkMain, 39, "view-refresh"},            // refresh; rebuild
    {ilkMain, 41, "media-seek-forward"},      // enable all
    {ilkMain, 42, "media-playback-stop"},     // disable all
    {ilkMain, 43, "edit-clear"},              // close; clear
    {ilkMain, 44, "run-build-clean"},         // recompile all invalid objects
    {ilkMain, 45, "edit-copy"},               // copy to the clipboard
    {ilkMain, 50, "document-export"},         // export
    {ilkMain, 51, "edit-find"},               // find
    {ilkMain, 52, "go-down-search"},          // find next
    {ilkMain, 56, "go-jump"},                 // go to line
    {ilkMain, 92, "code-context"},            // cursor
    {ilkMain, 93, "code-function"},           // procedure
    {ilkMain, 94, "code-typedef"},            // type
    {ilkMain, 96, "media-flash"},             // trigger
    {ilkMain, 130, "code-typedef"},           // type body
    {ilkMain, 135, "code-class"},             // package header, expanded
    {ilkMain, 137, "code-block"},             // package body, expanded
    {ilkMain, 164, "object-locked"},          // locked account
    {ilkMain, 172, "view-filter"},            // define filter, a filter is stored
    {ilkMain, 186, "go-down"},                // where a dragged tab lands
    {ilkMain, 193, "edit-delete-shred"},      // drop multiple objects
    {ilkMain, 194, "checkbox"},               // enabled constraint or trigger
    {ilkMain, 195, "dialog-cancel"},          // disabled constraint or trigger
    {ilkMain, 197, "trash-empty"},            // purge the recycle bin
    {ilkMain, 206, "user-identity"},          // account the database maintains
    {ilkMain, 207, "object-locked"},          // such an account, locked
    {ilkMain, oimRun, "media-playback-start"},
    {ilkMain, oimRunScript, "system-run"},
    {ilkMain, oimRunInClient, "utilities-terminal"},
    {ilkMain, oimCancel, "process-stop"},
    {ilkMain, oimCommit, "dialog-ok-apply"},
    {ilkMain, oimRollback, "document-revert"},
    {ilkMain, oimHistory, "view-history"},
    {ilkMain, oimExplainPlan, "view-list-tree"},
    {ilkMain, oimPrint, "document-print"},
    {ilkMain, oimAddToProject, "list-add"},
    {ilkMain, oimOpenFile, "document-open"},
    {ilkMain, oimCloseFile, "document-close"},
    {ilkMain, oimSaveAll, "document-save-all"},
    {ilkMain, oimSaveAs, "document-save-as"},
    {ilkMain, oimUndo, "edit-undo"},
    {ilkMain, oimRedo, "edit-redo"},
    {ilkMain, oimCut, "edit-cut"},
    {ilkMain, oimPaste, "edit-paste"},
    {ilkMain, oimReplace, "edit-find-replace"},
    {ilkMain, oimWordWrap, "text-wrap"},
    {ilkMain, oimSpecialChars, "format-text-symbol"},
    {ilkMain, oimAutoComplete, "code-context"},
    {ilkMain, oimColumns, "view-list-details"},
    {ilkMain, oimConvertTabs, "format-justify-left"},
    {ilkMain, oimFormatSQL, "format-text-code"},
    {ilkMain, oimColumnBlocks, "select-rectangular"},
    {ilkMain, oimFillBlock, "format-fill-color"},
    {ilkMain, oimIndent, "format-indent-more"},
    {ilkMain, oimUnindent, "format-indent-less"},
    {ilkMain, oimUpperCase, "format-text-uppercase"},
    {ilkMain, oimLowerCase, "format-text-lowercase"},
    {ilkMain, oimInitCaps, "format-text-capitalize"},
    {ilkMain, oimSplit, "split"},
    {ilkMain, oimMerge, "merge"},
    {ilkMain, oimFormatText, "format-justify-fill"},
    {ilkMain, oimStripComment, "format-text-strikethrough"},
    {ilkMain, oimCodeStatement, "code-variable"},
    {ilkMain, oimBreakpoint, "media-record"},
    {ilkMain, oimStepOver, "debug-step-over"},
    {ilkMain, oimTraceInto, "debug-step-into"},
    {ilkMain, oimStopDebugger, "process-stop"},
    {ilkMain, oimAddWatch, "view-visible"},
    {ilkMain, oimNewGroup, "folder-new"},
    {ilkMain, oimMoveUp, "go-up"},
    {ilkMain, oimMoveDown, "go-down"},
    {ilkMain, oimRunGroup, "media-seek-forward"},
    {ilkMain, oimPackageCall, "code-function"},
    {ilkMain, oimDescribe, "documentinfo"},
    {ilkMain, oimSelectAll, "edit-select-all"},
    {ilkMain, oimFirstRecord, "go-first"},
    {ilkMain, oimPriorRecord, "go-previous"},
    {ilkMain, oimNextRecord, "go-next"},
    {ilkMain, oimLastRecord, "go-last"},
    {ilkMain, oimInsertRecord, "edit-table-insert-row-below"},
    {ilkMain, oimDeleteRecord, "edit-table-delete-row"},
    {ilkMain, oimEditRecord, "edit-entry"},
    {ilkMain, oimPostRecord, "dialog-ok"},
    {ilkMain, oimCancelRecord, "dialog-cancel"},
    {ilkMain, oimViewRecord, "view-form"},
    {ilkMain, oimRecordCount, "view-statistics"},
    {ilkMain, oimCloseDataset, "window-close"},
    {ilkMain, oimTruncate, "edit-clear-all"},
    {ilkMain, oimRename, "edit-rename"},
    {ilkMain, oimAnalyze, "office-chart-bar"},
    {ilkMain, oimOptions, "configure"},
    {ilkMain, oimZoomDefault, "zoom-original"},
    {ilkMain, oimZoomIn, "zoom-in"},
    {ilkMain, oimZoomOut, "zoom-out"},
    {ilkMain, oimReferences, "edit-link"},
    {ilkMain, oimDisconnect, "network-disconnect"},
    {ilkMain, oimTraceOn, "chronometer-start"},
    {ilkMain, oimTraceOff, "chronometer-pause"},
    {ilkMain, oimLegend, "format-list-unordered"},
    {ilkMain, oimAddEvents, "list-add"},
    {ilkMain, oimAddColumn, "edit-table-insert-column-right"},
    {ilkMain, oimUnusedColumn, "edit-table-delete-column"},
    {ilkMain, oimComments, "edit-comment"},
    {ilkMain, oimSortOrder, "view-sort-ascending"},
    {ilkMain, oimSequence, "format-list-ordered"},
    {ilkMain, oimDuplicateRow, "edit-duplicate"},
    {ilkMain, oimShowSQL, "view-list-text"},
    {ilkMain, oimGrant, "object-unlocked"},
    {ilkMain, oimRevoke, "object-locked"},
    {ilkMain, oimSetBookmark, "bookmark-new"},
    {ilkMain, oimGotoBookmark, "bookmarks"},
    {ilkMain, oimRecentFiles, "document-open-recent"},
    {ilkMain, oimOracleHelp, "help-contents"},
    {ilkToolbar, 7, "view-refresh"},          // refresh the schema list
    {ilkToolbar, 9, "code-function"},         // procedures, functions and packages
    {ilkToolbar, 10, "table"},                // tables
    {ilkToolbar, 11, "system-users"},         // users
    {ilkToolbar, 12, "application-x-java"},   // Java
    {ilkToolbar, 13, "view-preview"},         // views
    {ilkToolbar, 14, "user-trash"},           // recycle bin
    {ilkToolbar, 15, "insert-link"},          // constraints
    {ilkToolbar, 16, "view-sort-ascending"},  // indexes
    {ilkToolbar, 17, "view-list-details"},    // materialized views
    {ilkToolbar, 18, "format-list-ordered"},  // sequences
    {ilkToolbar, 19, "media-flash"},          // triggers
    {ilkToolbar, 20, "drive-harddisk"},       // tablespaces
    {ilkToolbar, 43, "edit-clear"},           // clear the name filter
    {ilkToolbar, 55, "go-home"},              // the default schema
    {ilkToolbar, 56, "view-calendar"},        // scheduler
};

const QList<TActionImage> ActionImageRows = {
    {"acAddColumn", oimAddColumn},
    {"acAddEvents", oimAddEvents},
    {"acAddToProject", oimAddToProject},
    {"acAddWatch", oimAddWatch},
    {"acAlterColumn", oimEditRecord},
    {"acAnalyze", oimAnalyze},
    {"acAutoComplete", oimAutoComplete},
    {"acCancel", oimCancel},
    {"acCancelDebugger", oimStopDebugger},
    {"acClearDBMSOutput", 43},
    {"acClearScriptOutput", 43},
    {"acClose", oimCloseFile},
    {"acCloseCurrentFile", oimCloseFile},
    {"acCloseDBLink", 43},
    {"acCloseDataset", oimCloseDataset},
    {"acCloseFile", oimCloseFile},
    {"acColumnBlocks", oimColumnBlocks},
    {"acCommit", oimCommit},
    {"acCompile", 25},
    {"acCompileObject", 25},
    {"acConstraintOpenInSQL", 7},
    {"acConvertTabs", oimConvertTabs},
    {"acCopy", 45},
    {"acCopyDBMSOutput", 45},
    {"acCopyScriptOutput", 45},
    {"acCopyToClipboard", 45},
    {"acCut", oimCut},
    {"acDataExport", 50},
    {"acDefineFilter", 36},
    {"acDefineSequence", oimSequence},
    {"acDeleteStatement", oimCodeStatement},
    {"acDescribe", oimDescribe},
    {"acDisable", 15},
    {"acDisableAllConstraints", 42},
    {"acDisableAllTriggers", 42},
    {"acDisableConstraint", 15},
    {"acDisableRecycleBin", 15},
    {"acDisableTrigger", 15},
    {"acDisconnectSession", oimDisconnect},
    {"acDrop", 18},
    {"acDropColumn", 18},
    {"acDropConstraint", 18},
    {"acDropDBLink", 18},
    {"acDropSynonym", 18},
    {"acDropTable", 18},
    {"acDropTrigger", 18},
    {"acDuplicateRow", oimDuplicateRow},
    {"acEditDialog", oimViewRecord},
    {"acEnable", 14},
    {"acEnableAllConstraints", 41},
    {"acEnableAllTriggers", 41},
    {"acEnableConstraint", 14},
    {"acEnableRecycleBin", 14},
    {"acEnableTrigger", 14},
    {"acExplainPlan", oimExplainPlan},
    {"acExport", 50},
    {"acExportAll", 50},
    {"acExportData", 50},
    {"acExportRowCSV", 50},
    {"acExportRowSqlDelete", 50},
    {"acExportRowSqlInsert", 50},
    {"acExportRowSqlUpdate", 50},
    {"acFillBlock", oimFillBlock},
    {"acFilter", 36},
    {"acFind", 51},
    {"acFindColumn", 51},
    {"acFindNext", 52},
    {"acFormatSQL", oimFormatSQL},
    {"acFormatText", oimFormatText},
    {"acGeneralRefresh", 39},
    {"acGeneratePackageCall", oimPackageCall},
    {"acGoToLine", 56},
    {"acGotoLine", 56},
    {"acGotobookmark", oimGotoBookmark},
    {"acGrant", oimGrant},
    {"acIndent", oimIndent},
    {"acInitCaps", oimInitCaps},
    {"acInsertStatement", oimCodeStatement},
    {"acKillSession", oimCancel},
    {"acLoadObject", oimOpenFile},
    {"acLowerCase", oimLowerCase},
    {"acMViewCompileInvalid", 44},
    {"acMakeCode", oimCodeStatement},
    {"acMerge", oimMerge},
    {"acMoveIndexes", 26},
    {"acMoveTables", 26},
    {"acNewConstraint", 20},
    {"acNewDBLink", 20},
    {"acNewFile", 20},
    {"acNewIndex", 20},
    {"acNewQueue", 20},
    {"acNewSynonym", 20},
    {"acNext", oimNextRecord},
    {"acOpenFile", oimOpenFile},
    {"acOpenInEditor", 7},
    {"acOpenInPLSQLeditor", 8},
    {"acOpenLRU", oimRecentFiles},
    {"acOracleHelp", oimOracleHelp},
    {"acPaste", oimPaste},
    {"acPasteNow", oimPaste},
    {"acPrev", oimPriorRecord},
    {"acPrint", oimPrint},
    {"acPrintDBMSOutput", oimPrint},
    {"acPrintDataset", oimPrint},
    {"acPrintScriptOutput", oimPrint},
    {"acProcEdit", 8},
    {"acPurgeRecycleBin", 197},
    {"acQueryInSQLEditor", 7},
    {"acRebuild", 39},
    {"acRecompile", 25},
    {"acRecompileAll", 44},
    {"acRedo", oimRedo},
    {"acRefresh", 39},
    {"acRename", oimRename},
    {"acRenameColumn", oimRename},
    {"acRenameSynonym", oimRename},
    {"acRenameTable", oimRename},
    {"acReplace", oimReplace},
    {"acRevoke", oimRevoke},
    {"acRollback", oimRollback},
    {"acRun", oimRun},
    {"acRunHistory", oimHistory},
    {"acRunProcedure", oimRun},
    {"acRunScript", oimRunScript},
    {"acSaveAllFiles", oimSaveAll},
    {"acSaveFile", 22},
    {"acSaveFileAs", oimSaveAs},
    {"acSaveToFile", 22},
    {"acSelectAll", oimSelectAll},
    {"acSelectStatement", oimCodeStatement},
    {"acSetBookmark", oimSetBookmark},
    {"acSetBreakpoint", oimBreakpoint},
    {"acSetSortOrder", oimSortOrder},
    {"acSetUnusedColumn", oimUnusedColumn},
    {"acShowColumns", oimColumns},
    {"acShowLegend", oimLegend},
    {"acShowRecordCount", oimRecordCount},
    {"acShowSQL", oimShowSQL},
    {"acShowSpecialChar", oimSpecialChars},
    {"acShowStatement", oimShowSQL},
    {"acSourceJumpDown", oimMoveDown},
    {"acSourceJumpUp", oimMoveUp},
    {"acSplit", oimSplit},
    {"acStepOver", oimStepOver},
    {"acStripCode", oimCodeStatement},
    {"acStripComment", oimStripComment},
    {"acSynonymCompile", 25},
    {"acSynonymCompileInvalid", 44},
    {"acTraceInto", oimTraceInto},
    {"acTraceOff", oimTraceOff},
    {"acTraceOn", oimTraceOn},
    {"acTriggerDisable", 15},
    {"acTriggerDisableAll", 42},
    {"acTriggerDrop", 18},
    {"acTriggerEnable", 14},
    {"acTriggerEnableAll", 41},
    {"acTriggerRecompile", 25},
    {"acTruncateTable", oimTruncate},
    {"acUndo", oimUndo},
    {"acUnindent", oimUnindent},
    {"acUpdateStatement", oimCodeStatement},
    {"acUpperCase", oimUpperCase},
    {"acViewCompile", 25},
    {"acViewCompileInvalid", 44},
    {"acViewDrop", 18},
    {"acViewRecord", oimViewRecord},
    {"acViewRename", oimRename},
    {"acWrapText", oimWordWrap},
    {"actRunScriptInSQLplus", oimRunInClient},
    {"acnAddTable", 20},
    {"acnCheckAll", oimSelectAll},
    {"acnClear", 43},
    {"acnCopyImage", 45},
    {"acnDeleteTest", 18},
    {"acnDeleteTestGroup", 18},
    {"acnDescribeTable", oimDescribe},
    {"acnDropIndex", 18},
    {"acnDropMView", 18},
    {"acnDropMViewLog", 18},
    {"acnDropObjects", 193},
    {"acnGenerateSQL", 7},
    {"acnIndexOpenAllInSQL", 7},
    {"acnIndexOpenInSQL", 7},
    {"acnLoadFromFile", oimOpenFile},
    {"acnMViewCompile", 25},
    {"acnMoveTestDown", oimMoveDown},
    {"acnMoveTestUp", oimMoveUp},
    {"acnNewDiagram", 20},
    {"acnNewIndex", 20},
    {"acnNewTest", 20},
    {"acnNewTestGroup", oimNewGroup},
    {"acnOpenInEditor", 7},
    {"acnOptimizePrint", oimPrint},
    {"acnOptions", oimOptions},
    {"acnPrint", oimPrint},
    {"acnRebuildIndexes", 26},
    {"acnReferences", oimReferences},
    {"acnRefresh", 39},
    {"acnRemoveTable", 18},
    {"acnRunTest", oimRun},
    {"acnRunTestGroup", oimRunGroup},
    {"acnSaveAs", oimSaveAs},
    {"acnSaveAsToFile", oimSaveAs},
    {"acnSaveToFile", 22},
    {"acnSelectAll", oimSelectAll},
    {"acnSetComments", oimComments},
    {"acnZoomDefault", oimZoomDefault},
    {"acnZoomIn", oimZoomIn},
    {"acnZoomOut", oimZoomOut},
    {"nbCancel", oimCancelRecord},
    {"nbDelete", oimDeleteRecord},
    {"nbEdit", oimEditRecord},
    {"nbFirst", oimFirstRecord},
    {"nbInsert", oimInsertRecord},
    {"nbLast", oimLastRecord},
    {"nbNext", oimNextRecord},
    {"nbPost", oimPostRecord},
    {"nbPrior", oimPriorRecord},
};

} // namespace

QString ImageIconName(TImageListKind List, int Index)
{
    static const QHash<quint64, QString> byIndex = [] {
        QHash<quint64, QString> result;
        for (const TImageName &row : ImageNameRows) {
            result.insert(quint64(row.List) << 32 | quint32(row.Index),
                          QString::fromLatin1(row.IconName));
        }
        return result;
    }();
    return byIndex.value(quint64(List) << 32 | quint32(Index));
}

const QList<TImageName> &ImageIconNames()
{
    return ImageNameRows;
}

int ActionImageIndex(const QString &ActionName)
{
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> result;
        for (const TActionImage &row : ActionImageRows) {
            result.insert(QString::fromLatin1(row.ActionName), row.Index);
        }
        return result;
    }();
    return byName.value(ActionName, -1);
}

const QList<TActionImage> &ActionImageIndexes()
{
    return ActionImageRows;
}
