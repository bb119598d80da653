#include "core/ConfigManager.h"

#include <QCoreApplication>
#include <QFile>

TConfigManager *ConfigManager = nullptr;

// ---------------------------------------------------------------------------------------------
// Enumeration names, in ordinal order.

template <> const QStringList &EnumNames<TConnectionStartType>()
{
    static const QStringList names{QStringLiteral("cstNone"), QStringLiteral("cstLoginHistory"),
                                   QStringLiteral("cstConnectionManager")};
    return names;
}

template <> const QStringList &EnumNames<TCreateNewWindows>()
{
    static const QStringList names{QStringLiteral("cnwOnlyOne"),
                                   QStringLiteral("cnwOnePerConnection"),
                                   QStringLiteral("cnwUnlimited")};
    return names;
}

template <> const QStringList &EnumNames<TBrenvoUpdateSource>()
{
    static const QStringList names{QStringLiteral("dusNone"), QStringLiteral("dusStable"),
                                   QStringLiteral("dusBeta")};
    return names;
}

template <> const QStringList &EnumNames<TQuickLaunchAlign>()
{
    static const QStringList names{QStringLiteral("qlaLeft"), QStringLiteral("qlaRight")};
    return names;
}

template <> const QStringList &EnumNames<TBrenvoTabStyle>()
{
    static const QStringList names{QStringLiteral("tseDefault"), QStringLiteral("tseButton"),
                                   QStringLiteral("tseRounded"), QStringLiteral("tsePyramid")};
    return names;
}

template <> const QStringList &EnumNames<TTabClosePosition>()
{
    static const QStringList names{QStringLiteral("tcpLeft"), QStringLiteral("tcpRight"),
                                   QStringLiteral("tcpNone")};
    return names;
}

template <> const QStringList &EnumNames<TOracleConnectAs>()
{
    static const QStringList names{QStringLiteral("ocaNormal"),    QStringLiteral("ocaSysDBA"),
                                   QStringLiteral("ocaSysOper"),   QStringLiteral("ocaSysASM"),
                                   QStringLiteral("ocaSysBackup"), QStringLiteral("ocaSysDG"),
                                   QStringLiteral("ocaSysKM")};
    return names;
}

template <> const QStringList &EnumNames<TEditorCodeLanguage>()
{
    static const QStringList names{
        QStringLiteral("clCPlusPlus"), QStringLiteral("clCBuilder"), QStringLiteral("clCSharp"),
        QStringLiteral("clCSharp2"),   QStringLiteral("clCSharp3"),  QStringLiteral("clDelphi"),
        QStringLiteral("clJava"),      QStringLiteral("clJava2"),    QStringLiteral("clOracleDSQL"),
        QStringLiteral("clPHP"),       QStringLiteral("clVBasic")};
    return names;
}

template <> const QStringList &EnumNames<TCharCase>()
{
    static const QStringList names{
        QStringLiteral("ccNone"),       QStringLiteral("ccInitCap"),
        QStringLiteral("ccLower"),      QStringLiteral("ccUpper"),
        QStringLiteral("ccAsDeclared"), QStringLiteral("ccInitCapCap"),
        QStringLiteral("ccInitLowCap"), QStringLiteral("ccUpperInitLow")};
    return names;
}

template <> const QStringList &EnumNames<TBrowserNavigatorType>()
{
    static const QStringList names{QStringLiteral("bntTabs"), QStringLiteral("bntCombobox")};
    return names;
}

template <> const QStringList &EnumNames<TDuplicateRowIncludePK>()
{
    static const QStringList names{QStringLiteral("ipYes"), QStringLiteral("ipNo"),
                                   QStringLiteral("ipPrompt")};
    return names;
}

template <> const QStringList &EnumNames<TExportFormat>()
{
    static const QStringList names{QStringLiteral("efSQLInsert"), QStringLiteral("efSQLUpdate"),
                                   QStringLiteral("efSQLDelete"), QStringLiteral("efTXT"),
                                   QStringLiteral("efCSV"),       QStringLiteral("efHTML")};
    return names;
}

// ---------------------------------------------------------------------------------------------
// Items. Each constructor declares the item's property table in its stored order.

TDiagramBuilderConfig::TDiagramBuilderConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("LRUSize"), &LRUSize);
    LRUFiles = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("LRUFiles"), LRUFiles.get());
}

TScriptExportConfig::TScriptExportConfig(TConfigItem *AParent, const QString &AName)
    : TConfigItem(AParent, AName)
{
    Prop(QStringLiteral("Directory"), &Directory);
}

TExportConfig::TExportConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("CSVDateFormat"), &CSVDateFormat);
    Prop(QStringLiteral("CSVFieldSeparator"), &CSVFieldSeparator);
    Prop(QStringLiteral("CSVHeader"), &CSVHeader);
    EnumProp(QStringLiteral("CSVHeaderFormat"), &CSVHeaderFormat);
    Prop(QStringLiteral("CSVStringQuotation"), &CSVStringQuotation);
    Prop(QStringLiteral("CSVTimeFormat"), &CSVTimeFormat);
    Prop(QStringLiteral("ExportData"), &ExportData);
    Prop(QStringLiteral("ExportDatabaseName"), &ExportDatabaseName);
    Prop(QStringLiteral("ExportFileName"), &ExportFileName);
    EnumProp(QStringLiteral("LastExportFormat"), &LastExportFormat);
    Prop(QStringLiteral("HeaderDatabaseName"), &HeaderDatabaseName);
    Prop(QStringLiteral("HeaderDateTime"), &HeaderDateTime);
    Prop(QStringLiteral("HeaderCommentText"), &HeaderCommentText);
    Prop(QStringLiteral("HeaderSchemaName"), &HeaderSchemaName);
    Prop(QStringLiteral("HeaderTableName"), &HeaderTableName);
    Prop(QStringLiteral("HeaderSQL"), &HeaderSQL);
    Prop(QStringLiteral("HeaderVariables"), &HeaderVariables);
    ColorProp(QStringLiteral("HtmlColorBackground"), &HtmlColorBackground);
    ColorProp(QStringLiteral("HtmlColorHeaderFont"), &HtmlColorHeaderFont);
    ColorProp(QStringLiteral("HtmlColorTableBackground"), &HtmlColorTableBackground);
    ColorProp(QStringLiteral("HtmlColorTableBackground2"), &HtmlColorTableBackground2);
    ColorProp(QStringLiteral("HtmlColorTableBorder"), &HtmlColorTableBorder);
    ColorProp(QStringLiteral("HtmlColorTableFont"), &HtmlColorTableFont);
    ColorProp(QStringLiteral("HtmlColorTableHeader"), &HtmlColorTableHeader);
    EnumProp(QStringLiteral("HtmlHeaderFormat"), &HtmlHeaderFormat);
    Prop(QStringLiteral("HtmlTableAlternateBackground"), &HtmlTableAlternateBackground);
    Prop(QStringLiteral("HtmlTableBorder"), &HtmlTableBorder);
    Prop(QStringLiteral("HtmlTableCellPadding"), &HtmlTableCellPadding);
    Prop(QStringLiteral("HtmlTableCellSpacing"), &HtmlTableCellSpacing);
    Prop(QStringLiteral("MultipleFiles"), &MultipleFiles);
    Prop(QStringLiteral("OnlySelectedRow"), &OnlySelectedRow);
    ScriptExport = Make<TScriptExportConfig>(this, QStringLiteral("ScriptExport"));
    ObjectProp(QStringLiteral("ScriptExport"), ScriptExport.get());
    Prop(QStringLiteral("SQLCommitRows"), &SQLCommitRows);
    Prop(QStringLiteral("SQLDefaultValues"), &SQLDefaultValues);
    Prop(QStringLiteral("SQLKeyColumns"), &SQLKeyColumns);
    Prop(QStringLiteral("SQLLOBColumns"), &SQLLOBColumns);
    Prop(QStringLiteral("SQLNullColumns"), &SQLNullColumns);
    Prop(QStringLiteral("SQLSchemaName"), &SQLSchemaName);
    Prop(QStringLiteral("SQLSequence"), &SQLSequence);
    Prop(QStringLiteral("SQLSequenceFieldName"), &SQLSequenceFieldName);
    Prop(QStringLiteral("SQLSequencesFromBrowserMgr"), &SQLSequencesFromBrowserMgr);
    Prop(QStringLiteral("TextHeader"), &TextHeader);
    EnumProp(QStringLiteral("TextHeaderFormat"), &TextHeaderFormat);
    Prop(QStringLiteral("TextHeaderMinWidth"), &TextHeaderMinWidth);
    Prop(QStringLiteral("TextHeaderMaxWidth"), &TextHeaderMaxWidth);
    Prop(QStringLiteral("ViewExport"), &ViewExport);
    Prop(QStringLiteral("WhereClause"), &WhereClause);
    NotStored();
}

TGeneralConfig::TGeneralConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    EnumProp(QStringLiteral("ConnectionStartType"), &ConnectionStartType);
    EnumProp(QStringLiteral("CreateNewWindows"), &CreateNewWindows);
    CustomColors = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("CustomColors"), CustomColors.get());
    DefaultWindows = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("DefaultWindows"), DefaultWindows.get());
    Prop(QStringLiteral("ErrorMessageDetails"), &ErrorMessageDetails);
    LRUProjectFiles = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("LRUProjectFiles"), LRUProjectFiles.get());
    Prop(QStringLiteral("LRUProjectSize"), &LRUProjectSize);
    Prop(QStringLiteral("OpenProjectPath"), &OpenProjectPath);
    Prop(QStringLiteral("DoNotTrack"), &DoNotTrack);
    Prop(QStringLiteral("PlayBrenvoSoundOnUpdate"), &PlayBrenvoSoundOnUpdate);
    EnumProp(QStringLiteral("UpdateSource"), &UpdateSource);
    Prop(QStringLiteral("UpdateServerURL"), &UpdateServerURL);
    Prop(QStringLiteral("UpdatePublicKey"), &UpdatePublicKey);
    Prop(QStringLiteral("UsageEventURL"), &UsageEventURL);
    Prop(QStringLiteral("UsageAccountID"), &UsageAccountID);
}

TNavigatorConfig::TNavigatorConfig(TConfigItem *AParent, const QString &AName)
    : TConfigItem(AParent, AName)
{
    Prop(QStringLiteral("NavigatorVisible"), &NavigatorVisible);
    Prop(QStringLiteral("UseDoubleClicks"), &UseDoubleClicks);
    Prop(QStringLiteral("WindowListCaption"), &WindowListCaption);
}

TInterfaceConfig::TInterfaceConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("ColorScheme"), &ColorScheme);
    Prop(QStringLiteral("DescribeWindowStayOnTop"), &DescribeWindowStayOnTop);
    ColorProp(QStringLiteral("EditorColor"), &EditorColor);
    ColorProp(QStringLiteral("EditorGutterColor"), &EditorGutterColor);
    Prop(QStringLiteral("EditorGutterGradient"), &EditorGutterGradient);
    Prop(QStringLiteral("FullscreenHideTree"), &FullscreenHideTree);
    Prop(QStringLiteral("FullscreenHideQuickLaunch"), &FullscreenHideQuickLaunch);
    Prop(QStringLiteral("MainMenuVisible"), &MainMenuVisible);
    ColorProp(QStringLiteral("MainScreenColor"), &MainScreenColor);
    ColorProp(QStringLiteral("MainModuleColor"), &MainModuleColor);
    ColorProp(QStringLiteral("MainCaptionColor"), &MainCaptionColor);
    ColorProp(QStringLiteral("MainTaskbarColor"), &MainTaskbarColor);
    ColorProp(QStringLiteral("MainTreeFontColor"), &MainTreeFontColor);
    ColorProp(QStringLiteral("MainTreeGrayFontColor"), &MainTreeGrayFontColor);
    ColorProp(QStringLiteral("MainTreeLineColor"), &MainTreeLineColor);
    Prop(QStringLiteral("MainTreeWidth"), &MainTreeWidth);
    ColorProp(QStringLiteral("ModuleButtonbarColor"), &ModuleButtonbarColor);
    Navigator = Make<TNavigatorConfig>(this, QStringLiteral("Navigator"));
    ObjectProp(QStringLiteral("Navigator"), Navigator.get());
    Prop(QStringLiteral("NoBorder"), &NoBorder);
    Prop(QStringLiteral("OracleHelpWindowStayOnTop"), &OracleHelpWindowStayOnTop);
    EnumProp(QStringLiteral("QuickLaunchAlign"), &QuickLaunchAlign);
    QuickLaunchModules = std::make_unique<TConfigStringList>();
    QuickLaunchModules->SetSorted(true);
    ObjectProp(QStringLiteral("QuickLaunchModules"), QuickLaunchModules.get());
    Prop(QStringLiteral("QuickLaunchVisible"), &QuickLaunchVisible);
    Prop(QStringLiteral("SettingsStartPage"), &SettingsStartPage);
    Prop(QStringLiteral("ShowConnectionColorInMenu"), &ShowConnectionColorInMenu);
    Prop(QStringLiteral("ShowConnectionColorInTaskbar"), &ShowConnectionColorInTaskbar);
    Prop(QStringLiteral("ShowConnectionInTaskbar"), &ShowConnectionInTaskbar);
    SuppressedMessages = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("SuppressedMessages"), SuppressedMessages.get());
    EnumProp(QStringLiteral("TabStyle"), &TabStyle);
    Prop(QStringLiteral("TaskbarVisible"), &TaskbarVisible);
    Prop(QStringLiteral("TaskbarStartButtonVisible"), &TaskbarStartButtonVisible);
}

TOracleConnectionConfig::TOracleConnectionConfig(TConfigItem *AParent, const QString &AName)
    : TConfigItem(AParent, AName)
{
    Prop(QStringLiteral("ForceOraHome"), &ForceOraHome);
    Prop(QStringLiteral("InstantClientFolder"), &InstantClientFolder);
    EncryptedProp(QStringLiteral("ManagementPassword"), &ManagementPassword);
    Prop(QStringLiteral("UseInstantClient"), &UseInstantClient);
}

TOracleConnectionHistoryConfig::TOracleConnectionHistoryConfig(TConfigItem *AParent,
                                                               const QString &AName)
    : TCollectedConfigItem(AParent, AName)
{
    ColorProp(QStringLiteral("Color"), &Color);
    EnumProp(QStringLiteral("ConnectAs"), &ConnectAs);
    Prop(QStringLiteral("Database"), &Database);
    Prop(QStringLiteral("Direct"), &Direct);
    EncryptedProp(QStringLiteral("Password"), &Password);
    Prop(QStringLiteral("ProjectFile"), &ProjectFile);
    Prop(QStringLiteral("UserName"), &UserName);
    Prop(QStringLiteral("When"), &When);
}

TOracleToolsConfig::TOracleToolsConfig(TConfigItem *AParent, const QString &AName)
    : TConfigItem(AParent, AName)
{
    Prop(QStringLiteral("ExpDpPath"), &ExpDpPath);
    Prop(QStringLiteral("ImpDpPath"), &ImpDpPath);
    Prop(QStringLiteral("LoadJavaPath"), &LoadJavaPath);
    Prop(QStringLiteral("NLSLanguage"), &NLSLanguage);
    Prop(QStringLiteral("SQLLdrPath"), &SQLLdrPath);
    Prop(QStringLiteral("SQLPlusPath"), &SQLPlusPath);
    Prop(QStringLiteral("TkProfPath"), &TkProfPath);
}

TOracleConfig::TOracleConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("AssumeUserNameAsPassword"), &AssumeUserNameAsPassword);
    Prop(QStringLiteral("CaseSensitivePassword"), &CaseSensitivePassword);
    Prop(QStringLiteral("CheckForRunningTransactions"), &CheckForRunningTransactions);
    Connection = Make<TOracleConnectionConfig>(this, QStringLiteral("Connection"));
    ObjectProp(QStringLiteral("Connection"), Connection.get());
    ConnectionHistory = std::make_unique<TConnectionHistoryCollection>(this);
    ObjectProp(QStringLiteral("ConnectionHistory"), ConnectionHistory.get());
    Prop(QStringLiteral("ConvertEOL"), &ConvertEOL);
    Prop(QStringLiteral("ClearConnectionColorOnChange"), &ClearConnectionColorOnChange);
    Prop(QStringLiteral("DDQueryOptimizer"), &DDQueryOptimizer);
    Prop(QStringLiteral("PlanTableName"), &PlanTableName);
    Prop(QStringLiteral("QueryProgressDelay"), &QueryProgressDelay);
    Prop(QStringLiteral("RememberPasswords"), &RememberPasswords);
    Tools = Make<TOracleToolsConfig>(this, QStringLiteral("Tools"));
    ObjectProp(QStringLiteral("Tools"), Tools.get());
    Prop(QStringLiteral("UnicodeEnvironment"), &UnicodeEnvironment);
    Prop(QStringLiteral("UseDBAViews"), &UseDBAViews);
    Prop(QStringLiteral("WarnPasswordExpiration"), &WarnPasswordExpiration);
    Prop(QStringLiteral("WarnPasswordExpirationDays"), &WarnPasswordExpirationDays);
}

TProjectsConfig::TProjectsConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("AutoSave"), &AutoSave);
    Prop(QStringLiteral("LastProject"), &LastProject);
    Prop(QStringLiteral("RememberLastProject"), &RememberLastProject);
}

TGridConfig::TGridConfig(TConfigItem *AParent, const QString &AName) : TConfigItem(AParent, AName)
{
    Prop(QStringLiteral("AlwaysShowEditor"), &AlwaysShowEditor);
    Prop(QStringLiteral("AutoSequence"), &AutoSequence);
    ColorProp(QStringLiteral("ColorRowIdColumn"), &ColorRowIdColumn);
    ColorProp(QStringLiteral("ColorSequenceColumn"), &ColorSequenceColumn);
    Prop(QStringLiteral("ColumnAutoSize"), &ColumnAutoSize);
    Prop(QStringLiteral("ColumnMaxWidth"), &ColumnMaxWidth);
    Prop(QStringLiteral("ColumnMinSize"), &ColumnMinSize);
    Prop(QStringLiteral("ColumnMinWidth"), &ColumnMinWidth);
    Prop(QStringLiteral("ColumnPreserveTitleWidth"), &ColumnPreserveTitleWidth);
    Prop(QStringLiteral("DefaultFontName"), &DefaultFontName);
    EnumProp(QStringLiteral("DuplicateRowIncludePK"), &DuplicateRowIncludePK);
    Prop(QStringLiteral("LoadDefaultValues"), &LoadDefaultValues);
    Prop(QStringLiteral("PromptForDelete"), &PromptForDelete);
    Prop(QStringLiteral("PopupHighlightRequired"), &PopupHighlightRequired);
    Prop(QStringLiteral("PopupOnAdd"), &PopupOnAdd);
    Prop(QStringLiteral("ShowEditorOnDblClick"), &ShowEditorOnDblClick);
    Prop(QStringLiteral("ShowNullValues"), &ShowNullValues);
    Prop(QStringLiteral("ShowStringAsMemoSize"), &ShowStringAsMemoSize);
}

TSourceConfig::TSourceConfig(TConfigItem *AParent, const QString &AName)
    : TConfigItem(AParent, AName)
{
    Prop(QStringLiteral("ColumnsInView"), &ColumnsInView);
    Prop(QStringLiteral("ForceCreateViews"), &ForceCreateViews);
    Prop(QStringLiteral("PreserveJobNos"), &PreserveJobNos);
    Prop(QStringLiteral("StorageOnIndexes"), &StorageOnIndexes);
    Prop(QStringLiteral("StorageOnTables"), &StorageOnTables);
    Prop(QStringLiteral("UseDbmsMetaData"), &UseDbmsMetaData);
}

TSchemaBrowserConfig::TSchemaBrowserConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("DefaultObjectType"), &DefaultObjectType);
    Grid = Make<TGridConfig>(this, QStringLiteral("Grid"));
    ObjectProp(QStringLiteral("Grid"), Grid.get());
    Prop(QStringLiteral("IncludeObjectTables"), &IncludeObjectTables);
    EnumProp(QStringLiteral("NavigatorType"), &NavigatorType);
    Prop(QStringLiteral("OnlyOwners"), &OnlyOwners);
    Prop(QStringLiteral("OpenPackageAndBodySeperated"), &OpenPackageAndBodySeperated);
    Prop(QStringLiteral("OpenSourceOnDoubleClick"), &OpenSourceOnDoubleClick);
    Prop(QStringLiteral("RightTabSetMultiLine"), &RightTabSetMultiLine);
    Prop(QStringLiteral("ShowJobNumbers"), &ShowJobNumbers);
    Prop(QStringLiteral("ShowObjectChanges"), &ShowObjectChanges);
    Prop(QStringLiteral("ShowQuickNavigator"), &ShowQuickNavigator);
    Source = Make<TSourceConfig>(this, QStringLiteral("Source"));
    ObjectProp(QStringLiteral("Source"), Source.get());
    Prop(QStringLiteral("UnderlinePKColumns"), &UnderlinePKColumns);
}

TSchemaCompareConfig::TSchemaCompareConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("IndexIgnoreLobIndexes"), &IndexIgnoreLobIndexes);
    Prop(QStringLiteral("IndexIgnoreTablespace"), &IndexIgnoreTablespace);
    Prop(QStringLiteral("TableIgnoreColumnComments"), &TableIgnoreColumnComments);
    Prop(QStringLiteral("TableIgnoreColumnOrder"), &TableIgnoreColumnOrder);
    Prop(QStringLiteral("TableIgnoreComment"), &TableIgnoreComment);
    Prop(QStringLiteral("TableIgnoreConstraintOrder"), &TableIgnoreConstraintOrder);
}

TScriptExporterConfig::TScriptExporterConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("ActivePageIndex"), &ActivePageIndex);
}

TMatchingBracketsConfig::TMatchingBracketsConfig(TConfigItem *AParent, const QString &AName)
    : TConfigItem(AParent, AName)
{
    ColorProp(QStringLiteral("BGColor"), &BGColor);
    Prop(QStringLiteral("Enabled"), &Enabled);
    ColorProp(QStringLiteral("FGColor"), &FGColor);
}

TFileEditorConfig::TFileEditorConfig(TConfigItem *AParent, const QString &AName)
    : TConfigItem(AParent, AName)
{
    Prop(QStringLiteral("LRUSize"), &LRUSize);
    LRUFiles = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("LRUFiles"), LRUFiles.get());
    Prop(QStringLiteral("SavePath"), &SavePath);
    Prop(QStringLiteral("SourceFromDatabaseIsModified"), &SourceFromDatabaseIsModified);
}

TSQLEditorConfig::TSQLEditorConfig(TConfigItem *AParent, const QString &AName)
    : TFileEditorConfig(AParent, AName)
{
    EnumProp(QStringLiteral("CodeLanguage"), &CodeLanguage);
    Prop(QStringLiteral("CountAllRecords"), &CountAllRecords);
    Prop(QStringLiteral("DBMSOutputBufferSize"), &DBMSOutputBufferSize);
    EditSearchItems = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("EditSearchItems"), EditSearchItems.get());
    EditReplaceItems = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("EditReplaceItems"), EditReplaceItems.get());
    Prop(QStringLiteral("FindSize"), &FindSize);
    Prop(QStringLiteral("ForceSemiColon"), &ForceSemiColon);
    Prop(QStringLiteral("InsertTableAlias"), &InsertTableAlias);
    Prop(QStringLiteral("InsertTablePrefix"), &InsertTablePrefix);
    Prop(QStringLiteral("InsertAutoAlias"), &InsertAutoAlias);
    Prop(QStringLiteral("InsertSchemaName"), &InsertSchemaName);
    Parameters = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("Parameters"), Parameters.get());
    Prop(QStringLiteral("ParameterSize"), &ParameterSize);
    ParameterValues = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("ParameterValues"), ParameterValues.get());
    Prop(QStringLiteral("ParameterValueSize"), &ParameterValueSize);
    Prop(QStringLiteral("PrintContents"), &PrintContents);
    Prop(QStringLiteral("PrintDatabase"), &PrintDatabase);
    Prop(QStringLiteral("PrintSchema"), &PrintSchema);
    Prop(QStringLiteral("PrintVariables"), &PrintVariables);
    Prop(QStringLiteral("RowIDtoChar"), &RowIDtoChar);
    Prop(QStringLiteral("ScriptOpenIncludeFile"), &ScriptOpenIncludeFile);
    Prop(QStringLiteral("ScriptOutputData"), &ScriptOutputData);
    Prop(QStringLiteral("ScriptOutputDBMSOutput"), &ScriptOutputDBMSOutput);
    Prop(QStringLiteral("ScriptOutputError"), &ScriptOutputError);
    Prop(QStringLiteral("ScriptOutputFeedback"), &ScriptOutputFeedback);
    Prop(QStringLiteral("ScriptOutputNonSQL"), &ScriptOutputNonSQL);
    Prop(QStringLiteral("ScriptOutputSQL"), &ScriptOutputSQL);
    Prop(QStringLiteral("ScriptShowExecuteMessage"), &ScriptShowExecuteMessage);
    Prop(QStringLiteral("ScriptUpdateExecutePosition"), &ScriptUpdateExecutePosition);
    Prop(QStringLiteral("SmartInsert"), &SmartInsert);
    Prop(QStringLiteral("SQLHistorySize"), &SQLHistorySize);
}

TPLSQLEditorConfig::TPLSQLEditorConfig(TConfigItem *AParent, const QString &AName)
    : TFileEditorConfig(AParent, AName)
{
    Prop(QStringLiteral("HorizontalSplitterPosition"), &HorizontalSplitterPosition);
    Prop(QStringLiteral("ScriptShowExecuteMessage"), &ScriptShowExecuteMessage);
    Prop(QStringLiteral("NavigatorShowLoopCursors"), &NavigatorShowLoopCursors);
    Prop(QStringLiteral("NavigatorShowVariables"), &NavigatorShowVariables);
    Prop(QStringLiteral("ShowElementLineNrs"), &ShowElementLineNrs);
    Prop(QStringLiteral("VerticalSplitterPosition"), &VerticalSplitterPosition);
}

TFormatterConfig::TFormatterConfig(TConfigItem *AParent, const QString &AName)
    : TConfigItem(AParent, AName)
{
    Prop(QStringLiteral("FormatSQLAlignFieldList"), &FormatSQLAlignFieldList);
    Prop(QStringLiteral("FormatSQLBreakAfterSQL"), &FormatSQLBreakAfterSQL);
    Prop(QStringLiteral("FormatSQLBreakAfterWhere"), &FormatSQLBreakAfterWhere);
    Prop(QStringLiteral("FormatSQLBreakOrderGroupBy"), &FormatSQLBreakOrderGroupBy);
    EnumProp(QStringLiteral("FormatSQLCharcaseException"), &FormatSQLCharcaseException);
    EnumProp(QStringLiteral("FormatSQLCharcaseKeyWord"), &FormatSQLCharcaseKeyWord);
    EnumProp(QStringLiteral("FormatSQLCharcaseOther"), &FormatSQLCharcaseOther);
    EnumProp(QStringLiteral("FormatSQLCharcaseParamPLSQL"), &FormatSQLCharcaseParamPLSQL);
    EnumProp(QStringLiteral("FormatSQLCharcaseParamSQL"), &FormatSQLCharcaseParamSQL);
    EnumProp(QStringLiteral("FormatSQLCharcaseType"), &FormatSQLCharcaseType);
    EnumProp(QStringLiteral("FormatSQLCharcaseStructureID"), &FormatSQLCharcaseStructureID);
    EnumProp(QStringLiteral("FormatSQLCharcaseUserType"), &FormatSQLCharcaseUserType);
    EnumProp(QStringLiteral("FormatSQLCharcaseVariable"), &FormatSQLCharcaseVariable);
    Prop(QStringLiteral("FormatSQLFunctionReturnOnNewLine"), &FormatSQLFunctionReturnOnNewLine);
    Prop(QStringLiteral("FormatSQLIndent"), &FormatSQLIndent);
    Prop(QStringLiteral("FormatSQLIndentComment"), &FormatSQLIndentComment);
    Prop(QStringLiteral("FormatSQLIndentMethod"), &FormatSQLIndentMethod);
    Prop(QStringLiteral("FormatSQLIndentMethodInPackageBody"), &FormatSQLIndentMethodInPackageBody);
    Prop(QStringLiteral("FormatSQLIndentMethodInTypeBody"), &FormatSQLIndentMethodInTypeBody);
    Prop(QStringLiteral("FormatSQLMaxLineLen"), &FormatSQLMaxLineLen);
    Prop(QStringLiteral("FormatSQLOutLineDeclaration"), &FormatSQLOutLineDeclaration);
    Prop(QStringLiteral("FormatSQLOutLineFieldPLSQL"), &FormatSQLOutLineFieldPLSQL);
    Prop(QStringLiteral("FormatSQLOutLineParamPLSQL"), &FormatSQLOutLineParamPLSQL);
    Prop(QStringLiteral("FormatSQLPackageExtraLineSpace"), &FormatSQLPackageExtraLineSpace);
    Prop(QStringLiteral("FormatSQLPackageLineSpace"), &FormatSQLPackageLineSpace);
    Prop(QStringLiteral("FormatSQLPackageSpaceFirstMethod"), &FormatSQLPackageSpaceFirstMethod);
    Prop(QStringLiteral("FormatSQLPackageSpaceLastMethod"), &FormatSQLPackageSpaceLastMethod);
    Prop(QStringLiteral("FormatSQLPackageBodyExtraLineSpace"), &FormatSQLPackageBodyExtraLineSpace);
    Prop(QStringLiteral("FormatSQLPackageBodyLineSpace"), &FormatSQLPackageBodyLineSpace);
    Prop(QStringLiteral("FormatSQLReformatComment"), &FormatSQLReformatComment);
    Prop(QStringLiteral("FormatSQLRightAlignKeywords"), &FormatSQLRightAlignKeywords);
    Prop(QStringLiteral("FormatSQLSpaceComma"), &FormatSQLSpaceComma);
    Prop(QStringLiteral("FormatSQLSpaceCommaSQL"), &FormatSQLSpaceCommaSQL);
    Prop(QStringLiteral("FormatSQLSpaceCommaPLSQLParamList"), &FormatSQLSpaceCommaPLSQLParamList);
    Prop(QStringLiteral("FormatSQLSpaceParenInner"), &FormatSQLSpaceParenInner);
    Prop(QStringLiteral("FormatSQLSpaceParenOuter"), &FormatSQLSpaceParenOuter);
    Prop(QStringLiteral("FormatSQLTypeBodyExtraLineSpace"), &FormatSQLTypeBodyExtraLineSpace);
    Prop(QStringLiteral("FormatSQLUnindentBooleanOperator"), &FormatSQLUnindentBooleanOperator);
    Prop(QStringLiteral("FormatTextPrefix"), &FormatTextPrefix);
    Prop(QStringLiteral("FormatTextPostfix"), &FormatTextPostfix);
    Prop(QStringLiteral("FormatTextPreserveIndentation"), &FormatTextPreserveIndentation);
}

TEditorConfig::TEditorConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    Prop(QStringLiteral("CompletionProposal"), &CompletionProposal);
    Prop(QStringLiteral("CreateBackups"), &CreateBackups);
    ColorProp(QStringLiteral("EditCurrentLineColor"), &EditCurrentLineColor);
    Prop(QStringLiteral("EditCursorPastEol"), &EditCursorPastEol);
    Prop(QStringLiteral("EditFontName"), &EditFontName);
    Prop(QStringLiteral("EditFontSize"), &EditFontSize);
    Prop(QStringLiteral("EditIndentWidth"), &EditIndentWidth);
    Prop(QStringLiteral("EditLineSpacing"), &EditLineSpacing);
    Prop(QStringLiteral("EditRightMargin"), &EditRightMargin);
    ColorProp(QStringLiteral("EditRightMarginColor"), &EditRightMarginColor);
    Prop(QStringLiteral("EditShowCurrentLine"), &EditShowCurrentLine);
    Prop(QStringLiteral("EditSmartTabs"), &EditSmartTabs);
    Prop(QStringLiteral("EditTabsToSpaces"), &EditTabsToSpaces);
    Prop(QStringLiteral("EditTabWidth"), &EditTabWidth);
    Prop(QStringLiteral("EditWantTabs"), &EditWantTabs);
    Prop(QStringLiteral("EnhanceEndKey"), &EnhanceEndKey);
    Prop(QStringLiteral("EnhanceHomeKey"), &EnhanceHomeKey);
    Prop(QStringLiteral("FindFromHistory"), &FindFromHistory);
    FindHistory = std::make_unique<TConfigStringList>();
    FindHistory->SetMaxCount(25);
    ObjectProp(QStringLiteral("FindHistory"), FindHistory.get());
    Prop(QStringLiteral("FindTextAtCursor"), &FindTextAtCursor);
    Formatter = Make<TFormatterConfig>(this, QStringLiteral("Formatter"));
    ObjectProp(QStringLiteral("Formatter"), Formatter.get());
    Prop(QStringLiteral("GutterShowModifiedLines"), &GutterShowModifiedLines);
    Prop(QStringLiteral("HistoryReplaceIsSearch"), &HistoryReplaceIsSearch);
    Prop(QStringLiteral("HistorySearchIsFind"), &HistorySearchIsFind);
    Prop(QStringLiteral("SearchOptionsLoopFile"), &SearchOptionsLoopFile);
    MatchingBrackets = Make<TMatchingBracketsConfig>(this, QStringLiteral("MatchingBrackets"));
    ObjectProp(QStringLiteral("MatchingBrackets"), MatchingBrackets.get());
    Prop(QStringLiteral("PasteInLine"), &PasteInLine);
    PLSQLEditor = Make<TPLSQLEditorConfig>(this, QStringLiteral("PLSQLEditor"));
    ObjectProp(QStringLiteral("PLSQLEditor"), PLSQLEditor.get());
    Prop(QStringLiteral("ReplaceFromHistory"), &ReplaceFromHistory);
    ReplaceHistory = std::make_unique<TConfigStringList>();
    ReplaceHistory->SetMaxCount(25);
    ObjectProp(QStringLiteral("ReplaceHistory"), ReplaceHistory.get());
    Prop(QStringLiteral("ScrollPastEol"), &ScrollPastEol);
    SearchHistory = std::make_unique<TConfigStringList>();
    SearchHistory->SetMaxCount(25);
    ObjectProp(QStringLiteral("SearchHistory"), SearchHistory.get());
    Prop(QStringLiteral("SearchOptionsCaseSensitive"), &SearchOptionsCaseSensitive);
    Prop(QStringLiteral("SearchOptionsDirection"), &SearchOptionsDirection);
    Prop(QStringLiteral("SearchOptionsOrigin"), &SearchOptionsOrigin);
    Prop(QStringLiteral("SearchOptionsRegularExpressions"), &SearchOptionsRegularExpressions);
    Prop(QStringLiteral("SearchOptionsReplaceAll"), &SearchOptionsReplaceAll);
    Prop(QStringLiteral("SearchOptionsSelectedText"), &SearchOptionsSelectedText);
    Prop(QStringLiteral("SearchOptionsWholeWordsOnly"), &SearchOptionsWholeWordsOnly);
    SQLEditor = Make<TSQLEditorConfig>(this, QStringLiteral("SQLEditor"));
    ObjectProp(QStringLiteral("SQLEditor"), SQLEditor.get());
    EnumProp(QStringLiteral("TabClosePosition"), &TabClosePosition);
    EnumProp(QStringLiteral("TabStyle"), &TabStyle);
}

TUnitTesterConfig::TUnitTesterConfig(TCustomConfigManager *AMgr, const QString &AName)
    : TConfigItem(AMgr, AName)
{
    LRUFiles = std::make_unique<TConfigStringList>();
    ObjectProp(QStringLiteral("LRUFiles"), LRUFiles.get());
}

void TDiagramBuilderConfig::AfterLoad()
{
    LRUFiles->SetMaxCount(LRUSize);
}

void TGeneralConfig::SetDefaults()
{
    TConfigItem::SetDefaults();
    DefaultWindows->clear();
    DefaultWindows->Add(QStringLiteral("TModuleSQLEditor=True"));
    OpenProjectPath = QCoreApplication::applicationDirPath() + u'/';
}

void TGeneralConfig::AfterLoad()
{
    // The stored size, not the default, limits the list.
    LRUProjectFiles->SetMaxCount(LRUProjectSize);
}

void TInterfaceConfig::SetDefaults()
{
    TConfigItem::SetDefaults();
    RestoreDefaultValues();
}

void TInterfaceConfig::RestoreDefaultValues()
{
    for (const char *name :
         {"ColorScheme", "MainMenuVisible", "MainScreenColor", "MainModuleColor",
          "MainCaptionColor", "MainTaskbarColor", "MainTreeFontColor", "MainTreeGrayFontColor",
          "MainTreeLineColor", "ModuleButtonbarColor"}) {
        ResetProperty(QString::fromLatin1(name));
    }
}

void TOracleConnectionHistoryConfig::SetDefaults()
{
    TCollectedConfigItem::SetDefaults();
    When = QDateTime::currentDateTime();
}

bool TOracleConnectionHistoryConfig::IsSimilar(const TCollectedConfigItem *Other) const
{
    const auto *other = dynamic_cast<const TOracleConnectionHistoryConfig *>(Other);
    return other != nullptr && UserName.compare(other->UserName, Qt::CaseInsensitive) == 0 &&
           Database.compare(other->Database, Qt::CaseInsensitive) == 0;
}

void TFileEditorConfig::AfterLoad()
{
    LRUFiles->SetMaxCount(LRUSize);
}

// ---------------------------------------------------------------------------------------------
// TConfigManager

TConfigManager::TConfigManager()
    : TCustomConfigManager(QStringLiteral("Torv"), QStringLiteral("Brenvo"))
{
    {
        TTypedSettings legacy(QStringLiteral("Norvat"), QStringLiteral("Brenvo"));
        MoveLegacySettings(legacy, Store());
    }
    Initialize();
}

TConfigManager::~TConfigManager() = default;

void TConfigManager::MoveLegacySettings(TTypedSettings &Legacy, TTypedSettings &Current)
{
    if (Legacy.IsEmpty() || !Current.IsEmpty()) {
        return;
    }
    Current.CopyAll(Legacy);
    try {
        Current.Sync();
    } catch (const ESettingsError &) {
        // The old settings stay where they are and are moved on a later start; this run uses
        // the copy in memory.
        return;
    }
    QFile::remove(Legacy.FileName());
}

void TConfigManager::CreateItems()
{
    FDiagramBuilder = AddItem<TDiagramBuilderConfig>(QStringLiteral("DiagramBuilder"));
    FExporter = AddItem<TExportConfig>(QStringLiteral("Export"));
    FGeneral = AddItem<TGeneralConfig>(QStringLiteral("General"));
    FInterface = AddItem<TInterfaceConfig>(QStringLiteral("Interface"));
    FOracle = AddItem<TOracleConfig>(QStringLiteral("Oracle"));
    FProjects = AddItem<TProjectsConfig>(QStringLiteral("Projects"));
    FSchemaBrowser = AddItem<TSchemaBrowserConfig>(QStringLiteral("SchemaBrowser"));
    FSchemaCompare = AddItem<TSchemaCompareConfig>(QStringLiteral("SchemaCompare"));
    FScriptExporter = AddItem<TScriptExporterConfig>(QStringLiteral("ScriptExporter"));
    FStandardEditor = AddItem<TEditorConfig>(QStringLiteral("StandardEditor"));
    FUnitTester = AddItem<TUnitTesterConfig>(QStringLiteral("UnitTester"));
}
