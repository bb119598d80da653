#pragma once

#include "core/CharCase.h"
#include "core/ConfigStore.h"

#include <QDateTime>
#include <QString>

#include <memory>

// Enumerations of the settings; the store keeps each value by its name.
enum TConnectionStartType { cstNone, cstLoginHistory, cstConnectionManager };
enum TCreateNewWindows { cnwOnlyOne, cnwOnePerConnection, cnwUnlimited };
enum TBrenvoUpdateSource { dusNone, dusStable, dusBeta };
enum TQuickLaunchAlign { qlaLeft, qlaRight };
enum TBrenvoTabStyle { tseDefault, tseButton, tseRounded, tsePyramid };
enum TTabClosePosition { tcpLeft, tcpRight, tcpNone };
enum TOracleConnectAs {
    ocaNormal,
    ocaSysDBA,
    ocaSysOper,
    ocaSysASM,
    ocaSysBackup,
    ocaSysDG,
    ocaSysKM
};
enum TEditorCodeLanguage {
    clCPlusPlus,
    clCBuilder,
    clCSharp,
    clCSharp2,
    clCSharp3,
    clDelphi,
    clJava,
    clJava2,
    clOracleDSQL,
    clPHP,
    clVBasic
};
enum TBrowserNavigatorType { bntTabs, bntCombobox };
enum TDuplicateRowIncludePK { ipYes, ipNo, ipPrompt };
enum TExportFormat { efSQLInsert, efSQLUpdate, efSQLDelete, efTXT, efCSV, efHTML };

template <> const QStringList &EnumNames<TConnectionStartType>();
template <> const QStringList &EnumNames<TCreateNewWindows>();
template <> const QStringList &EnumNames<TBrenvoUpdateSource>();
template <> const QStringList &EnumNames<TQuickLaunchAlign>();
template <> const QStringList &EnumNames<TBrenvoTabStyle>();
template <> const QStringList &EnumNames<TTabClosePosition>();
template <> const QStringList &EnumNames<TOracleConnectAs>();
template <> const QStringList &EnumNames<TEditorCodeLanguage>();
template <> const QStringList &EnumNames<TCharCase>();
template <> const QStringList &EnumNames<TBrowserNavigatorType>();
template <> const QStringList &EnumNames<TDuplicateRowIncludePK>();
template <> const QStringList &EnumNames<TExportFormat>();

// Settings are public members named as the stored properties; nested items and lists are owned
// by their item. A feature that changes settings writes the item back with WriteConfigItem.

class TDiagramBuilderConfig : public TConfigItem
{
public:
    TDiagramBuilderConfig(TCustomConfigManager *AMgr, const QString &AName);
    void AfterLoad() override;

    qint32 LRUSize = 10;
    std::unique_ptr<TConfigStringList> LRUFiles;
};

class TScriptExportConfig : public TConfigItem
{
public:
    TScriptExportConfig(TConfigItem *AParent, const QString &AName);

    QString Directory;
};

class TExportConfig : public TConfigItem
{
public:
    TExportConfig(TCustomConfigManager *AMgr, const QString &AName);

    QString CSVDateFormat = QStringLiteral("dd-MM-yyyy");
    QString CSVFieldSeparator = QStringLiteral(",");
    bool CSVHeader = true;
    TCharCase CSVHeaderFormat = ccNone;
    QString CSVStringQuotation = QStringLiteral("\"");
    QString CSVTimeFormat = QStringLiteral("hh:mm:ss");
    bool ExportData = true;
    bool ExportDatabaseName = false;
    QString ExportFileName;
    TExportFormat LastExportFormat = efSQLInsert;
    bool HeaderDatabaseName = true;
    bool HeaderDateTime = false;
    QString HeaderCommentText;
    bool HeaderSchemaName = true;
    bool HeaderTableName = true;
    bool HeaderSQL = true;
    bool HeaderVariables = true;
    TColor HtmlColorBackground = clWhite;
    TColor HtmlColorHeaderFont = clBlack;
    TColor HtmlColorTableBackground = clWhite;
    TColor HtmlColorTableBackground2 = 0x00FFE1E1;
    TColor HtmlColorTableBorder = clBlack;
    TColor HtmlColorTableFont = clBlack;
    TColor HtmlColorTableHeader = 0x00FFBBBB;
    TCharCase HtmlHeaderFormat = ccNone;
    bool HtmlTableAlternateBackground = false;
    bool HtmlTableBorder = true;
    qint32 HtmlTableCellPadding = 0;
    qint32 HtmlTableCellSpacing = 0;
    bool MultipleFiles = false;
    bool OnlySelectedRow = false;
    std::unique_ptr<TScriptExportConfig> ScriptExport;
    qint32 SQLCommitRows = 50;
    bool SQLDefaultValues = true;
    bool SQLKeyColumns = true;
    bool SQLLOBColumns = false;
    bool SQLNullColumns = true;
    bool SQLSchemaName = false;
    QString SQLSequence;
    QString SQLSequenceFieldName;
    bool SQLSequencesFromBrowserMgr = false;
    bool TextHeader = true;
    TCharCase TextHeaderFormat = ccNone;
    qint32 TextHeaderMinWidth = 0;
    qint32 TextHeaderMaxWidth = 0;
    bool ViewExport = false;
    QString WhereClause; // kept in memory only
};

class TGeneralConfig : public TConfigItem
{
public:
    TGeneralConfig(TCustomConfigManager *AMgr, const QString &AName);
    void SetDefaults() override;
    void AfterLoad() override;

    TConnectionStartType ConnectionStartType = cstLoginHistory;
    TCreateNewWindows CreateNewWindows = cnwOnePerConnection;
    std::unique_ptr<TConfigStringList> CustomColors;
    std::unique_ptr<TConfigStringList> DefaultWindows;
    bool ErrorMessageDetails = false;
    std::unique_ptr<TConfigStringList> LRUProjectFiles;
    qint32 LRUProjectSize = 10;
    QString OpenProjectPath;
    bool DoNotTrack = false;
    bool PlayBrenvoSoundOnUpdate = true;
    TBrenvoUpdateSource UpdateSource = dusBeta;
    // Update source and usage events; empty: the build's own (none in a development build).
    QString UpdateServerURL;
    QString UpdatePublicKey;
    QString UsageEventURL;
    QString UsageAccountID;
};

class TNavigatorConfig : public TConfigItem
{
public:
    TNavigatorConfig(TConfigItem *AParent, const QString &AName);

    bool NavigatorVisible = true;
    bool UseDoubleClicks = true;
    qint32 WindowListCaption = 0;
};

class TInterfaceConfig : public TConfigItem
{
public:
    TInterfaceConfig(TCustomConfigManager *AMgr, const QString &AName);
    void SetDefaults() override;
    // Puts the colour scheme back to its defaults; the other settings keep their values.
    void RestoreDefaultValues();

    qint32 ColorScheme = 0;
    bool DescribeWindowStayOnTop = true;
    TColor EditorColor = clWindow;
    TColor EditorGutterColor = 0x00DDB399;
    bool EditorGutterGradient = true;
    bool FullscreenHideTree = false;
    bool FullscreenHideQuickLaunch = false;
    bool MainMenuVisible = true;
    TColor MainScreenColor = 0x00555555;
    TColor MainModuleColor = clGray;
    TColor MainCaptionColor = 0x00FF8080;
    TColor MainTaskbarColor = 0x00D7D7D7;
    TColor MainTreeFontColor = clCream;
    TColor MainTreeGrayFontColor = clGrayText;
    TColor MainTreeLineColor = clBtnFace;
    qint32 MainTreeWidth = 169;
    TColor ModuleButtonbarColor = 0x00D7D7D7;
    std::unique_ptr<TNavigatorConfig> Navigator;
    bool NoBorder = false;
    bool OracleHelpWindowStayOnTop = true;
    TQuickLaunchAlign QuickLaunchAlign = qlaRight;
    std::unique_ptr<TConfigStringList> QuickLaunchModules; // sorted, duplicates ignored
    bool QuickLaunchVisible = true;
    QString SettingsStartPage;
    bool ShowConnectionColorInMenu = true;
    bool ShowConnectionColorInTaskbar = true;
    bool ShowConnectionInTaskbar = false;
    std::unique_ptr<TConfigStringList> SuppressedMessages;
    TBrenvoTabStyle TabStyle = tseDefault;
    bool TaskbarVisible = true;
    bool TaskbarStartButtonVisible = true;
};

class TOracleConnectionConfig : public TConfigItem
{
public:
    TOracleConnectionConfig(TConfigItem *AParent, const QString &AName);

    QString ForceOraHome;
    QString InstantClientFolder;
    QString ManagementPassword; // stored encrypted
    bool UseInstantClient = false;
};

// One entry of the older login history kept in the settings.
class TOracleConnectionHistoryConfig : public TCollectedConfigItem
{
public:
    TOracleConnectionHistoryConfig(TConfigItem *AParent, const QString &AName);
    void SetDefaults() override;
    // Same user name and database, ignoring letter case.
    bool IsSimilar(const TCollectedConfigItem *Other) const override;

    TColor Color = clNone;
    TOracleConnectAs ConnectAs = ocaNormal;
    QString Database;
    bool Direct = false;
    QString Password; // stored encrypted
    QString ProjectFile;
    QString UserName;
    QDateTime When;
};

using TConnectionHistoryCollection = TConfigCollectionOf<TOracleConnectionHistoryConfig>;

class TOracleToolsConfig : public TConfigItem
{
public:
    TOracleToolsConfig(TConfigItem *AParent, const QString &AName);

    QString ExpDpPath;
    QString ImpDpPath;
    QString LoadJavaPath;
    QString NLSLanguage = QStringLiteral(".AL32UTF8");
    QString SQLLdrPath;
    QString SQLPlusPath;
    QString TkProfPath;
};

class TOracleConfig : public TConfigItem
{
public:
    TOracleConfig(TCustomConfigManager *AMgr, const QString &AName);

    bool AssumeUserNameAsPassword = false;
    bool CaseSensitivePassword = true;
    bool CheckForRunningTransactions = true;
    std::unique_ptr<TOracleConnectionConfig> Connection;
    std::unique_ptr<TConnectionHistoryCollection> ConnectionHistory;
    bool ConvertEOL = true;
    bool ClearConnectionColorOnChange = true;
    QString DDQueryOptimizer;
    QString PlanTableName = QStringLiteral("BRENVO_PLAN_TABLE");
    quint32 QueryProgressDelay = 5;
    bool RememberPasswords = true;
    std::unique_ptr<TOracleToolsConfig> Tools;
    bool UnicodeEnvironment = false;
    bool UseDBAViews = false;
    bool WarnPasswordExpiration = true;
    double WarnPasswordExpirationDays = 14;
};

class TProjectsConfig : public TConfigItem
{
public:
    TProjectsConfig(TCustomConfigManager *AMgr, const QString &AName);

    bool AutoSave = true;
    QString LastProject;
    bool RememberLastProject = true;
};

class TGridConfig : public TConfigItem
{
public:
    TGridConfig(TConfigItem *AParent, const QString &AName);

    bool AlwaysShowEditor = false;
    bool AutoSequence = false;
    TColor ColorRowIdColumn = clSilver;
    TColor ColorSequenceColumn = clYellow;
    bool ColumnAutoSize = true;
    qint32 ColumnMaxWidth = 300;
    bool ColumnMinSize = true;
    qint32 ColumnMinWidth = 30;
    bool ColumnPreserveTitleWidth = true;
    QString DefaultFontName = QStringLiteral("Segoe UI");
    TDuplicateRowIncludePK DuplicateRowIncludePK = ipNo;
    bool LoadDefaultValues = true;
    bool PromptForDelete = true;
    bool PopupHighlightRequired = true;
    bool PopupOnAdd = false;
    bool ShowEditorOnDblClick = true;
    bool ShowNullValues = true;
    qint32 ShowStringAsMemoSize = 100;
};

class TSourceConfig : public TConfigItem
{
public:
    TSourceConfig(TConfigItem *AParent, const QString &AName);

    bool ColumnsInView = false;
    bool ForceCreateViews = false;
    bool PreserveJobNos = true;
    bool StorageOnIndexes = false;
    bool StorageOnTables = false;
    bool UseDbmsMetaData = false;
};

class TSchemaBrowserConfig : public TConfigItem
{
public:
    TSchemaBrowserConfig(TCustomConfigManager *AMgr, const QString &AName);

    QString DefaultObjectType = QStringLiteral("Tables");
    std::unique_ptr<TGridConfig> Grid;
    bool IncludeObjectTables = true;
    TBrowserNavigatorType NavigatorType = bntTabs;
    bool OnlyOwners = false;
    bool OpenPackageAndBodySeperated = false;
    bool OpenSourceOnDoubleClick = false;
    bool RightTabSetMultiLine = false;
    bool ShowJobNumbers = true;
    bool ShowObjectChanges = true;
    bool ShowQuickNavigator = true;
    std::unique_ptr<TSourceConfig> Source;
    bool UnderlinePKColumns = true;
};

class TSchemaCompareConfig : public TConfigItem
{
public:
    TSchemaCompareConfig(TCustomConfigManager *AMgr, const QString &AName);

    bool IndexIgnoreLobIndexes = true;
    bool IndexIgnoreTablespace = true;
    bool TableIgnoreColumnComments = true;
    bool TableIgnoreColumnOrder = false;
    bool TableIgnoreComment = true;
    bool TableIgnoreConstraintOrder = true;
};

class TScriptExporterConfig : public TConfigItem
{
public:
    TScriptExporterConfig(TCustomConfigManager *AMgr, const QString &AName);

    qint32 ActivePageIndex = 0;
};

class TMatchingBracketsConfig : public TConfigItem
{
public:
    TMatchingBracketsConfig(TConfigItem *AParent, const QString &AName);

    TColor BGColor = clYellow;
    bool Enabled = true;
    TColor FGColor = clRed;
};

// Base of the two editor items: the recent files and the save folder.
class TFileEditorConfig : public TConfigItem
{
public:
    void AfterLoad() override;

    qint32 LRUSize = 10;
    std::unique_ptr<TConfigStringList> LRUFiles;
    QString SavePath;
    bool SourceFromDatabaseIsModified = true;

protected:
    TFileEditorConfig(TConfigItem *AParent, const QString &AName);
};

class TSQLEditorConfig : public TFileEditorConfig
{
public:
    TSQLEditorConfig(TConfigItem *AParent, const QString &AName);

    TEditorCodeLanguage CodeLanguage = clDelphi;
    bool CountAllRecords = false;
    qint32 DBMSOutputBufferSize = 20000;
    std::unique_ptr<TConfigStringList> EditSearchItems;
    std::unique_ptr<TConfigStringList> EditReplaceItems;
    qint32 FindSize = 20;
    bool ForceSemiColon = true;
    bool InsertTableAlias = false;
    bool InsertTablePrefix = false;
    bool InsertAutoAlias = false;
    bool InsertSchemaName = false;
    std::unique_ptr<TConfigStringList> Parameters;
    qint32 ParameterSize = 20;
    std::unique_ptr<TConfigStringList> ParameterValues;
    qint32 ParameterValueSize = 20;
    qint32 PrintContents = 2;
    bool PrintDatabase = true;
    bool PrintSchema = true;
    bool PrintVariables = true;
    bool RowIDtoChar = false;
    bool ScriptOpenIncludeFile = true;
    bool ScriptOutputData = true;
    bool ScriptOutputDBMSOutput = true;
    bool ScriptOutputError = true;
    bool ScriptOutputFeedback = true;
    bool ScriptOutputNonSQL = true;
    bool ScriptOutputSQL = false;
    bool ScriptShowExecuteMessage = true;
    bool ScriptUpdateExecutePosition = false;
    bool SmartInsert = false;
    qint32 SQLHistorySize = 50;
};

class TPLSQLEditorConfig : public TFileEditorConfig
{
public:
    TPLSQLEditorConfig(TConfigItem *AParent, const QString &AName);

    qint32 HorizontalSplitterPosition = -1;
    bool ScriptShowExecuteMessage = true;
    bool NavigatorShowLoopCursors = true;
    bool NavigatorShowVariables = false;
    bool ShowElementLineNrs = false;
    qint32 VerticalSplitterPosition = -1;
};

class TFormatterConfig : public TConfigItem
{
public:
    TFormatterConfig(TConfigItem *AParent, const QString &AName);

    bool FormatSQLAlignFieldList = false;
    bool FormatSQLBreakAfterSQL = false;
    bool FormatSQLBreakAfterWhere = true;
    bool FormatSQLBreakOrderGroupBy = false;
    TCharCase FormatSQLCharcaseException = ccInitCap;
    TCharCase FormatSQLCharcaseKeyWord = ccUpper;
    TCharCase FormatSQLCharcaseOther = ccLower;
    TCharCase FormatSQLCharcaseParamPLSQL = ccUpper;
    TCharCase FormatSQLCharcaseParamSQL = ccUpper;
    TCharCase FormatSQLCharcaseType = ccUpper;
    TCharCase FormatSQLCharcaseStructureID = ccAsDeclared;
    TCharCase FormatSQLCharcaseUserType = ccAsDeclared;
    TCharCase FormatSQLCharcaseVariable = ccAsDeclared;
    bool FormatSQLFunctionReturnOnNewLine = false;
    qint32 FormatSQLIndent = 1;
    bool FormatSQLIndentComment = true;
    bool FormatSQLIndentMethod = true;
    bool FormatSQLIndentMethodInPackageBody = true;
    bool FormatSQLIndentMethodInTypeBody = true;
    qint32 FormatSQLMaxLineLen = 0;
    bool FormatSQLOutLineDeclaration = true;
    bool FormatSQLOutLineFieldPLSQL = true;
    bool FormatSQLOutLineParamPLSQL = true;
    bool FormatSQLPackageExtraLineSpace = false;
    qint32 FormatSQLPackageLineSpace = 1;
    bool FormatSQLPackageSpaceFirstMethod = false;
    bool FormatSQLPackageSpaceLastMethod = false;
    bool FormatSQLPackageBodyExtraLineSpace = true;
    qint32 FormatSQLPackageBodyLineSpace = 1;
    bool FormatSQLReformatComment = false;
    bool FormatSQLRightAlignKeywords = true;
    bool FormatSQLSpaceComma = true;
    bool FormatSQLSpaceCommaSQL = false;
    bool FormatSQLSpaceCommaPLSQLParamList = false;
    bool FormatSQLSpaceParenInner = false;
    bool FormatSQLSpaceParenOuter = true;
    bool FormatSQLTypeBodyExtraLineSpace = true;
    bool FormatSQLUnindentBooleanOperator = true;
    QString FormatTextPrefix;
    QString FormatTextPostfix;
    bool FormatTextPreserveIndentation = false;
};

class TEditorConfig : public TConfigItem
{
public:
    TEditorConfig(TCustomConfigManager *AMgr, const QString &AName);

    bool CompletionProposal = true;
    bool CreateBackups = false;
    TColor EditCurrentLineColor = clYellow;
    bool EditCursorPastEol = true;
    QString EditFontName = QStringLiteral("Consolas");
    qint32 EditFontSize = 10;
    qint32 EditIndentWidth = 1;
    qint32 EditLineSpacing = 0;
    qint32 EditRightMargin = 80;
    TColor EditRightMarginColor = clGray;
    bool EditShowCurrentLine = false;
    bool EditSmartTabs = true;
    bool EditTabsToSpaces = true;
    qint32 EditTabWidth = 4;
    bool EditWantTabs = true;
    bool EnhanceEndKey = false;
    bool EnhanceHomeKey = false;
    bool FindFromHistory = true;
    std::unique_ptr<TConfigStringList> FindHistory; // at most 25
    bool FindTextAtCursor = true;
    std::unique_ptr<TFormatterConfig> Formatter;
    bool GutterShowModifiedLines = true;
    bool HistoryReplaceIsSearch = false;
    bool HistorySearchIsFind = false;
    bool SearchOptionsLoopFile = false;
    std::unique_ptr<TMatchingBracketsConfig> MatchingBrackets;
    bool PasteInLine = false;
    std::unique_ptr<TPLSQLEditorConfig> PLSQLEditor;
    bool ReplaceFromHistory = true;
    std::unique_ptr<TConfigStringList> ReplaceHistory; // at most 25
    bool ScrollPastEol = false;
    std::unique_ptr<TConfigStringList> SearchHistory; // at most 25
    bool SearchOptionsCaseSensitive = false;
    qint32 SearchOptionsDirection = 0;
    qint32 SearchOptionsOrigin = 0;
    bool SearchOptionsRegularExpressions = false;
    bool SearchOptionsReplaceAll = false;
    bool SearchOptionsSelectedText = false;
    bool SearchOptionsWholeWordsOnly = false;
    std::unique_ptr<TSQLEditorConfig> SQLEditor;
    TTabClosePosition TabClosePosition = tcpLeft;
    TBrenvoTabStyle TabStyle = tseRounded;
};

class TUnitTesterConfig : public TConfigItem
{
public:
    TUnitTesterConfig(TCustomConfigManager *AMgr, const QString &AName);

    std::unique_ptr<TConfigStringList> LRUFiles;
};

// The program's configuration store, below QSettings("Torv", "Brenvo"). Creating it moves the
// legacy "Norvat" settings over once and reads the whole configuration.
class TConfigManager : public TCustomConfigManager
{
public:
    TConfigManager();
    ~TConfigManager() override;

    TDiagramBuilderConfig *DiagramBuilder() const { return FDiagramBuilder; }
    TExportConfig *Exporter() const { return FExporter; }
    TOracleConfig *Oracle() const { return FOracle; }
    TGeneralConfig *General() const { return FGeneral; }
    TInterfaceConfig *Interfac() const { return FInterface; }
    TProjectsConfig *Projects() const { return FProjects; }
    TSchemaBrowserConfig *SchemaBrowser() const { return FSchemaBrowser; }
    TSchemaCompareConfig *SchemaCompare() const { return FSchemaCompare; }
    TEditorConfig *StandardEditor() const { return FStandardEditor; }
    TScriptExporterConfig *ScriptExporter() const { return FScriptExporter; }
    TUnitTesterConfig *UnitTester() const { return FUnitTester; }

    // Moves the settings of Legacy into Current when Legacy holds some and Current none.
    static void MoveLegacySettings(TTypedSettings &Legacy, TTypedSettings &Current);

protected:
    void CreateItems() override;

private:
    // Items are owned by the manager's item list.
    TDiagramBuilderConfig *FDiagramBuilder = nullptr;
    TExportConfig *FExporter = nullptr;
    TOracleConfig *FOracle = nullptr;
    TGeneralConfig *FGeneral = nullptr;
    TInterfaceConfig *FInterface = nullptr;
    TProjectsConfig *FProjects = nullptr;
    TSchemaBrowserConfig *FSchemaBrowser = nullptr;
    TSchemaCompareConfig *FSchemaCompare = nullptr;
    TEditorConfig *FStandardEditor = nullptr;
    TScriptExporterConfig *FScriptExporter = nullptr;
    TUnitTesterConfig *FUnitTester = nullptr;
};

// The program's single configuration store; created first by the main window, which holds it
// and frees it last.
extern TConfigManager *ConfigManager; // not owned
