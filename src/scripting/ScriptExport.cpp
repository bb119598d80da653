#include "scripting/ScriptExport.h"

#include "core/CharCase.h"
#include "core/ObjectFileNames.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/DDQueryUserRoleProfile.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptAdminGenerators.h"
#include "scripting/ScriptBulkReads.h"
#include "scripting/ScriptGenerator.h"
#include "scripting/ScriptUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace
{

using G = TScriptGeneratorClass;

const QString CrLf = QStringLiteral("\r\n");

// How a section finds its objects and writes them.
struct TSectionInfo {
    const char *FileWord;
    const char *MissingNameMessage;
    const char *Kind; // in the progress texts and the @@ lines' PROMPT
    std::vector<G> Generators;
    const char *TypeName;
    bool ExportMode;
    bool ObjectFiles; // one file per object, the section script calls them
    char Terminator;  // object files only
    int Rems;         // REM lines after each object of a section script
};

// Objects whose dictionary rows are read together: large enough that the queries are few,
// small enough that Abort and the progress reports are never held up long.
constexpr int ExportBulkBatch = 100;

const TSectionInfo &Info(TScriptExportSection Section)
{
    static const std::array<TSectionInfo, sesCount> infos{{
        {"Table", "Specify a table script filename first!", "table", {G::TScriptTableGenerator},
         "TABLE", true, false, 0, 3},
        {"Index", "Specify an index script filename first!", "index", {G::TScriptIndexGenerator},
         "INDEX", true, false, 0, 3},
        {"ForeignKey", "Specify a foreign key script filename first!", "constraint",
         {G::TScriptConstraintGenerator}, "CONSTRAINT", true, false, 0, 3},
        {"Sequence", "Specify a sequence script filename first!", "sequence",
         {G::TScriptSequenceGenerator}, "SEQUENCE", true, false, 0, 3},
        {"Synonym", "Specify a synonym script filename first!", "synonym",
         {G::TScriptSynonymGenerator}, "SYNONYM", true, false, 0, 1},
        {"View", "Specify a view script filename first!", "view", {G::TScriptViewGenerator},
         "VIEW", false, true, ';', 0},
        {"Tablespace", "Specify a tablespace script filename first!", "tablespace",
         {G::TScriptTableSpaceGenerator}, "TABLESPACE", true, false, 0, 3},
        {"User", "Specify a user script filename first!", "user", {G::TScriptUserGenerator},
         "USER", true, false, 0, 0},
        {"Function", "Specify a PL/SQL function filename first!", "function",
         {G::TScriptFunctionGenerator}, "FUNCTION", false, true, '/', 0},
        {"Package", "Specify a PL/SQL package filename first!", "package",
         {G::TScriptPackageGenerator, G::TScriptPackageBodyGenerator}, "PACKAGE", false, true,
         '/', 0},
        {"Procedure", "Specify a PL/SQL procedure filename first!", "procedure",
         {G::TScriptProcedureGenerator}, "PROCEDURE", false, true, '/', 0},
        {"Trigger", "Specify a trigger filename first!", "trigger", {G::TScriptTriggerGenerator},
         "TRIGGER", false, true, '/', 0},
        {"Type", "Specify a PL/SQL type filename first!", "type", {G::TScriptTypeGenerator},
         "TYPE", false, true, '/', 0},
    }};
    return infos[Section];
}

// The order DBCreate.sql calls the object sections in.
const TScriptExportSection DBCreateOrder[] = {sesTables,    sesIndexes,    sesForeignKeys,
                                              sesSequences, sesSynonyms,   sesTypes,
                                              sesViews,     sesFunctions,  sesProcedures,
                                              sesPackages,  sesTriggers};

TOracleManager &CheckedManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr) {
        throw EScriptExportError(QStringLiteral("The script export has no Oracle manager."));
    }
    return *manager;
}

// The caption of a section's row on the Exports page.
QString SectionCaption(TScriptExportSection Section)
{
    static const char *const captions[sesCount] = {
        "Table definitions",      "Index definitions",     "Foreign key definitions",
        "Sequence definitions",   "Synonym definitions",   "View definitions",
        "Tablespace definitions", "Schema owner definition", "PL/SQL functions",
        "PL/SQL packages",        "PL/SQL procedures",     "Triggers",
        "PL/SQL types"};
    return QLatin1String(captions[Section]);
}

// A user who may not read a dictionary view gets ORA-00942 (or ORA-01031) for it: the section
// that needs it is left out, the others are exported.
bool IsUnreadableView(int ErrorCode)
{
    return ErrorCode == 942 || ErrorCode == 1031;
}

// The dictionary queries a section's generator reads beyond the object lists: the tablespace
// and user definitions come from the DBA views.
std::vector<TOracleFactoryQueryClass> SectionDictionaryQueries(TScriptExportSection Section)
{
    switch (Section) {
    case sesTablespaces:
        return {TDDQueryTablespaceInfo::Class(), TDDQueryFilesPerTablespace::Class()};
    case sesUser:
        return {TDDQueryUserInfo::Class(),     TDDQueryQuotasPerUser::Class(),
                TDDQueryRolesPerUser::Class(), TDDQueryPrivsPerUser::Class(),
                TDDQueryRightsPerUser::Class(), TDDQueryColumnRightsPerUser::Class()};
    default:
        return {};
    }
}

// An object of a section: its name and, for a foreign key, its table.
struct TExportObject {
    QString Name;
    QString Table;
};

QString TrimRightControls(QString Text)
{
    qsizetype n = Text.size();
    while (n > 0 && Text.at(n - 1).unicode() <= 32) {
        --n;
    }
    Text.truncate(n);
    return Text;
}

QString WithExtension(const QString &FileName, const QString &Extension)
{
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() && !FileName.endsWith(u'.')
                             ? FileName
                             : FileName.left(FileName.size() - suffix.size() - 1);
    return base + Extension;
}

void SaveFile(const QString &Path, const QString &Text, bool ByteOrder)
{
    if (const QString error = SaveUtf8ScriptFile(Path, Text, ByteOrder); !error.isEmpty()) {
        throw EScriptExportError(
            QStringLiteral("Cannot write the file \"%1\": %2").arg(Path, error));
    }
}

// Clears the generator's tablespace list on every way out of the run.
class TTablespaceListGuard
{
public:
    explicit TTablespaceListGuard(TOracleScriptGenerator &Gen) : FGen(Gen) {}
    ~TTablespaceListGuard() { FGen.SetTablespaces({}); }
    TTablespaceListGuard(const TTablespaceListGuard &) = delete;
    TTablespaceListGuard &operator=(const TTablespaceListGuard &) = delete;

private:
    TOracleScriptGenerator &FGen;
};

class TExportRun
{
public:
    TExportRun(TOracleScriptGenerator &Gen, const TScriptExportOptions &Options,
               TScriptExportProgress &Progress, const TScriptOpenInEditorProc &OpenInEditor)
        : FGen(Gen), FOpt(Options), FProgress(Progress), FOpenInEditor(OpenInEditor),
          FFolder(Options.OutputDir), FObjectFiles(Options.OutputDir)
    {
    }

    bool Run();
    const QStringList &LeftOut() const { return FLeftOutNotes; }

private:
    bool Aborted() const { return FProgress.Aborted(); }
    QString FilePath(const QString &Name) const { return FFolder.filePath(Name); }

    std::vector<TExportObject> Objects(TScriptExportSection Section);
    QString Generate(G Generator, const char *TypeName, const QString &Name,
                     const QString &Schema, bool ExportMode);
    // The body of a section (lines ending in CR LF); object files are written on the way.
    QString SectionBody(TScriptExportSection Section);
    void ReportBulkReads(TScriptBulkReads &Bulk, const QString &Kind);
    void WriteSectionFile(TScriptExportSection Section);
    void HandOver(const QString &Text, int Target, const QString &Path, const QString &Proposed);
    void WriteDBSetup();
    void WriteDBCreate();
    // Notes a section left out for a dictionary view the user cannot read (Error), naming the
    // view where one of the section's queries is found to be unreadable.
    void LeaveOut(TScriptExportSection Section, const EBrenvoOracleError &Error);
    QString UnreadableView(TScriptExportSection Section);
    // Notes an object the script cannot carry (Reason names it) and writes a REM line in its
    // place, so the rest of the section is exported.
    void Skip(QString &Body, const QString &Kind, const QString &Name, const QString &Reason);
    bool Exported(TScriptExportSection Section) const
    {
        return FOpt.Sections[Section].Checked && !FLeftOut[Section];
    }

    TOracleScriptGenerator &FGen;
    const TScriptExportOptions &FOpt;
    TScriptExportProgress &FProgress;
    const TScriptOpenInEditorProc &FOpenInEditor;
    QDir FFolder;
    TObjectFileNames FObjectFiles;
    std::array<bool, sesCount> FLeftOut{};
    QStringList FLeftOutNotes;
};

void Line(QString &Text, const QString &L)
{
    Text += L;
    Text += CrLf;
}

void Rems(QString &Text, int Count)
{
    for (int i = 0; i < Count; ++i) {
        Line(Text, QStringLiteral("REM"));
    }
}

// A name of the dictionary as a PROMPT or REM line shows it: never more than one line.
QString Shown(const QString &Name)
{
    return VisibleOracleName(Name);
}

// Whether a script of SQL statements holds a blank line inside a statement: SQL*Plus ends a SQL
// statement at a blank line unless SQLBLANKLINES is on, and user text (a view's query, a literal
// of a comment, a check condition) may hold one. A blank line after a statement's ";" or "/" line
// is between statements. (PL/SQL takes blank lines as they are.)
bool HasBlankLine(const QString &Script)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    bool open = false;
    for (const QString &line : Script.split(lineBreak)) {
        const QString text = line.trimmed();
        if (text.isEmpty()) {
            if (open) {
                return true;
            }
            continue;
        }
        open = text != QLatin1String("/") && !text.endsWith(u';');
    }
    return false;
}

// Refuses an object whose name a script cannot carry (a line break or another control
// character would end the PROMPT line and the statement early, and run the rest as commands),
// naming the object.
void CheckScriptName(const QString &Kind, const QString &Name)
{
    const QString problem = OracleNameProblem(Name);
    if (!problem.isEmpty()) {
        throw EScriptExportError(QStringLiteral("The %1 \"%2\" cannot be exported: %3")
                                     .arg(Kind, Shown(Name), problem));
    }
}

// A script that runs with substitution on (the sections that name the tablespaces by their
// DBSetup.sql variables) reads every "&" as the start of a variable: an object whose name or
// script holds one elsewhere than in the variables the generators write on purpose would change
// (a name ending in "&&_PASSWORD_" would take the password typed for the run) or stop the run,
// so it is refused, named. The user's script asks for the new user's password.
void CheckNoSubstitution(const QString &Kind, const QString &Name, const QString &Script,
                         bool AsksPassword)
{
    static const QRegularExpression tablespaces(
        QStringLiteral("(?<=\\s)&_TABLESPACE_[0-9]+_(?![A-Za-z0-9_$#])"));
    QString rest = Script;
    rest.remove(tablespaces);
    if (AsksPassword) {
        rest.remove(QStringLiteral("\"") + QLatin1String(UserPasswordVariable) + u'"');
    }
    if (Name.contains(u'&') || rest.contains(u'&')) {
        throw EScriptExportError(
            QStringLiteral("The %1 \"%2\" cannot be exported: its name or script holds \"&\", "
                           "which the script would read as a substitution variable.")
                .arg(Kind, Shown(Name)));
    }
}

// The value of a DEFINE line of DBSetup.sql, between single quotes: a name holding a quote, an
// "&" or a control character cannot be written there.
QString DefineValue(const QString &Kind, const QString &Name, const QString &Value)
{
    CheckScriptName(Kind, Name);
    if (Value.contains(u'\'') || Value.contains(u'&')) {
        throw EScriptExportError(
            QStringLiteral("The %1 \"%2\" cannot be written into DBSetup.sql: a DEFINE value "
                           "cannot hold a single quote or \"&\".")
                .arg(Kind, Shown(Name)));
    }
    return u'\'' + Value + u'\'';
}

std::unique_ptr<TBrenvoDataset> OpenList(TConnID ConnID, TOracleFactoryQueryClass QueryClass,
                                         const QString &Schema,
                                         const QStringList &CustomInfo = {})
{
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, Schema, QString(), QueryClass, sql, CustomInfo);
    return std::unique_ptr<TBrenvoDataset>(
        CheckedManager().OpenQuery(ConnID, nullptr, sql, nullptr, true));
}

std::vector<TExportObject> TExportRun::Objects(TScriptExportSection Section)
{
    std::vector<TExportObject> objects;
    const auto column = [](TBrenvoDataset &ds, const char *Name) {
        return ds.FieldByName(QLatin1String(Name)).AsString();
    };
    const auto list = [&](TOracleFactoryQueryClass QueryClass, const char *Column,
                          const QStringList &CustomInfo = {}) {
        auto ds = OpenList(FOpt.ConnID, QueryClass, FOpt.Schema, CustomInfo);
        for (; !ds->Eof(); ds->Next()) {
            objects.push_back({column(*ds, Column), QString()});
        }
    };
    switch (Section) {
    case sesTables: {
        QString nested = QStringLiteral("0");
        {
            auto ds = OpenList(FOpt.ConnID, TDDQueryHasNestedTables::Class(), FOpt.Schema);
            if (!ds->Eof()) {
                const QString count = column(*ds, "NT_COUNT");
                nested = count.isEmpty() ? nested : count;
            }
        }
        list(TDDQueryTableList::Class(), "TABLE_NAME", {nested});
        break;
    }
    case sesIndexes: {
        // An index the server named, or one that backs a primary key or unique constraint of
        // its own name, comes with its table's script: creating it again would fail.
        auto ds = OpenList(FOpt.ConnID, TDDQueryIndexList::Class(), FOpt.Schema);
        for (; !ds->Eof(); ds->Next()) {
            const QString type = column(*ds, "CONSTRAINT_TYPE");
            if (column(*ds, "GENERATED") != QLatin1String("Y") && type != QLatin1String("P") &&
                type != QLatin1String("U")) {
                objects.push_back({column(*ds, "INDEX_NAME"), QString()});
            }
        }
        break;
    }
    case sesForeignKeys: {
        auto ds = OpenList(FOpt.ConnID, TDDQueryConstraintList::Class(), FOpt.Schema);
        for (; !ds->Eof(); ds->Next()) {
            if (column(*ds, "CONSTRAINT_TYPE") == QLatin1String("R")) {
                objects.push_back({column(*ds, "CONSTRAINT_NAME"), column(*ds, "TABLE_NAME")});
            }
        }
        break;
    }
    case sesSequences:
        list(TDDQuerySequenceList::Class(), "SEQUENCE_NAME");
        break;
    case sesSynonyms:
        list(TDDQuerySynonymList::Class(), "SYNONYM_NAME");
        break;
    case sesViews:
        list(TDDQueryViewList::Class(), "OBJECT_NAME");
        break;
    case sesTablespaces:
        for (const QString &ts : FGen.Tablespaces()) {
            objects.push_back({ts, QString()});
        }
        break;
    case sesUser:
        objects.push_back({FOpt.Schema, QString()});
        break;
    case sesFunctions:
        list(TDDQueryFunctionList::Class(), "OBJECT_NAME");
        break;
    case sesPackages:
        list(TDDQueryPackageList::Class(), "OBJECT_NAME");
        break;
    case sesProcedures:
        list(TDDQueryProcList::Class(), "OBJECT_NAME");
        break;
    case sesTriggers:
        list(TDDQueryTriggerList::Class(), "OBJECT_NAME");
        break;
    case sesTypes:
        list(TDDQueryTypeList::Class(), "OBJECT_NAME");
        break;
    case sesCount:
        break;
    }
    return objects;
}

QString TExportRun::Generate(G Generator, const char *TypeName, const QString &Name,
                             const QString &Schema, bool ExportMode)
{
    const QString type = QLatin1String(TypeName);
    if (!ExportMode) {
        return FGen.GenerateScript(FOpt.ConnID, Generator, type, Name, Schema);
    }
    // The export form is the program's own generators' (tables without their foreign keys,
    // tablespaces as substitution variables, each statement ended): no type word, so the
    // DBMS_METADATA setting does not apply, whose text would build tables in a key cycle in the
    // wrong order and leaves its statements unended.
    TScriptExportModeGuard guard(FGen);
    return FGen.GenerateScript(FOpt.ConnID, Generator, QString(), Name, Schema);
}

void TExportRun::ReportBulkReads(TScriptBulkReads &Bulk, const QString &Kind)
{
    // Each query of a batch is a report of its own (a batch's reads together take as long as
    // many objects' scripts), and Abort stops the batch there.
    Bulk.SetBeforeRead([this, Kind](qsizetype Count) {
        FProgress.SetInfo(QStringLiteral("Reading the dictionary rows of %1 objects (%2)")
                              .arg(Count)
                              .arg(Kind));
        return !Aborted();
    });
}

QString TExportRun::SectionBody(TScriptExportSection Section)
{
    const TSectionInfo &info = Info(Section);
    const QString kind = QLatin1String(info.Kind);
    QString body;
    const std::vector<TExportObject> objects = Objects(Section);

    bool blankLines = false;
    if (!info.ObjectFiles) {
        const bool schemaLess = Section == sesTablespaces || Section == sesUser;
        // The section's dictionary rows are read for a batch of objects at a time, not object
        // by object (on a server each query is a round trip).
        TScriptBulkReads bulk(FOpt.ConnID, FOpt.Schema, ExportBulkBatch);
        for (const TExportObject &object : objects) {
            bulk.Add(info.Generators.front(), object.Name);
        }
        ReportBulkReads(bulk, kind);
        const TScriptBulkReadsGuard bulkReads(FGen, schemaLess ? nullptr : &bulk);
        for (const TExportObject &object : objects) {
            if (Aborted()) {
                break;
            }
            FProgress.SetInfo(QStringLiteral("Generating script for ") + kind + u' ' +
                              Shown(object.Name));
            QString script;
            try {
                CheckScriptName(kind, object.Name);
                if (!object.Table.isEmpty()) {
                    CheckScriptName(QStringLiteral("table"), object.Table);
                }
                script = Generate(info.Generators.front(), info.TypeName, object.Name,
                                  schemaLess ? QString() : FOpt.Schema, info.ExportMode);
                if (info.ExportMode) {
                    CheckNoSubstitution(kind, object.Name, script + u' ' + object.Table,
                                        Section == sesUser);
                }
            } catch (const EScriptExportError &e) {
                Skip(body, kind, object.Name, QString::fromUtf8(e.what()));
                continue;
            } catch (const EOracleNameError &e) {
                Skip(body, kind, object.Name, e.Message());
                continue;
            }
            switch (Section) {
            case sesTables:
                Line(body, QStringLiteral("PROMPT Creating table: ") + Shown(object.Name));
                break;
            case sesIndexes:
                Line(body, ApplyKeywordCase(QStringLiteral("PROMPT")) +
                               QStringLiteral(" Creating index: ") + Shown(object.Name));
                break;
            case sesForeignKeys:
                Line(body, QStringLiteral("PROMPT Adding constraint ") + Shown(object.Name) +
                               QStringLiteral(" on table ") + Shown(object.Table));
                break;
            case sesSequences:
                Line(body, QStringLiteral("PROMPT Creating sequence: ") + Shown(object.Name));
                break;
            case sesSynonyms:
                Line(body, QStringLiteral("PROMPT Creating synonym: ") + Shown(object.Name));
                break;
            default:
                break;
            }
            if (!blankLines && HasBlankLine(script)) {
                Line(body, QStringLiteral("SET SQLBLANKLINES ON"));
                blankLines = true;
            }
            body += script;
            Rems(body, info.Rems);
        }
        return body;
    }

    // One text per object: a file of its own, or part of the single script.
    TScriptBulkReads bulk(FOpt.ConnID, FOpt.Schema, ExportBulkBatch);
    for (const TExportObject &object : objects) {
        for (const G generator : info.Generators) {
            bulk.Add(generator, object.Name);
        }
    }
    ReportBulkReads(bulk, kind);
    const TScriptBulkReadsGuard bulkReads(FGen, &bulk);
    QStringList written;
    const QString typeWord = QString::fromLatin1(info.TypeName).toLower();
    for (const TExportObject &object : objects) {
        if (Aborted()) {
            break;
        }
        FProgress.SetInfo(QStringLiteral("Generating script for ") + Shown(object.Name));
        QStringList scripts;
        try {
            CheckScriptName(kind, object.Name);
            for (const G generator : info.Generators) {
                scripts.append(TrimRightControls(
                    Generate(generator, info.TypeName, object.Name, FOpt.Schema, false)));
            }
        } catch (const EScriptExportError &e) {
            Skip(body, kind, object.Name, QString::fromUtf8(e.what()));
            continue;
        } catch (const EOracleNameError &e) {
            Skip(body, kind, object.Name, e.Message());
            continue;
        }
        QString text;
        for (const QString &script : std::as_const(scripts)) {
            if (script.isEmpty()) {
                continue;
            }
            if (FOpt.IncludeRemarks) {
                Line(text, QStringLiteral("PROMPT Creating ") + typeWord + QStringLiteral(": ") +
                               Shown(object.Name));
            }
            if (info.Terminator == ';' && HasBlankLine(script)) {
                Line(text, QStringLiteral("SET SQLBLANKLINES ON"));
            }
            QString terminated = script;
            // a statement the generator wrote as a block ends at its "/" line
            const bool block = script == QLatin1String("/") || script.endsWith(QLatin1String("\n/"));
            if (!block && script.back() != QLatin1Char(info.Terminator)) {
                terminated += info.Terminator == '/' ? CrLf + QStringLiteral("/")
                                                     : QStringLiteral(";");
            }
            Line(text, terminated);
            if (FOpt.IncludeRemarks) {
                Rems(text, 3);
            }
        }
        if (FOpt.SingleFile) {
            body += text;
        } else {
            const QString path = FObjectFiles.FilePath(object.Name.toLower(), QStringLiteral("sql"));
            SaveFile(path, text, false);
            written.append(QFileInfo(path).fileName());
        }
    }
    for (const QString &file : written) {
        if (Aborted()) {
            break;
        }
        const QString name = QFileInfo(file).completeBaseName().toUpper();
        FProgress.SetInfo(QStringLiteral("Generating script for ") + kind + u' ' + name);
        Line(body, QStringLiteral("PROMPT Creating ") + kind + QStringLiteral(": ") + name);
        Line(body, QStringLiteral("@@") + file);
    }
    return body;
}

void TExportRun::HandOver(const QString &Text, int Target, const QString &Path,
                          const QString &Proposed)
{
    switch (Target) {
    case setFile:
        SaveFile(Path, Text, true);
        break;
    case setSQLEditor:
        if (!FOpenInEditor) {
            throw EScriptExportError(
                QStringLiteral("Unknown or no target specified for script export!"));
        }
        FOpenInEditor(FOpt.ConnID, Text, Proposed);
        break;
    default:
        throw EScriptExportError(QStringLiteral("Unknown or no target specified for script export!"));
    }
}

void TExportRun::WriteSectionFile(TScriptExportSection Section)
{
    const TScriptExportSectionOptions &section = FOpt.Sections[Section];
    const bool wrapped = !Info(Section).ExportMode;
    QString text;
    if (FOpt.CreateDBSetup) {
        Line(text, QStringLiteral("REM"));
        Line(text, QStringLiteral("@@DBSetup.sql"));
    }
    if (FOpt.IncludeSpool) {
        Line(text, QStringLiteral("REM"));
        Line(text, QStringLiteral("SPOOL ") +
                       WithExtension(QFileInfo(section.FileName).fileName(), QStringLiteral(".lst")));
    }
    if (wrapped) {
        Line(text, QStringLiteral("SET SCAN OFF"));
    }
    if (FOpt.IncludeRemarks) {
        Rems(text, 3);
    }
    text += SectionBody(Section);
    if (FOpt.IncludeRemarks) {
        Rems(text, 3);
    }
    if (wrapped) {
        Line(text, QStringLiteral("SET SCAN ON"));
    }
    if (FOpt.IncludeSpool) {
        Line(text, QStringLiteral("SPOOL OFF"));
    }
    Line(text, QStringLiteral("REM eof ") + QFileInfo(section.FileName).fileName());
    HandOver(text, section.Target, FilePath(section.FileName), FilePath(section.FileName));
}

void TExportRun::WriteDBSetup()
{
    FProgress.SetInfo(QStringLiteral("Generating DBSetup script"));
    const QStringList &spaces = FGen.Tablespaces();
    QString text;
    Line(text, QStringLiteral("REM"));
    Line(text, QStringLiteral("UNDEFINE _APPLOWNER_"));
    Line(text, QStringLiteral("UNDEFINE _TNSNAME_"));
    Line(text, QStringLiteral("REM"));
    for (qsizetype n = 0; n < spaces.size(); ++n) {
        Line(text, QStringLiteral("UNDEFINE _TABLESPACE_%1_").arg(n));
    }
    Rems(text, 3);
    Line(text, QStringLiteral("DEFINE _APPLOWNER_ = ") +
                   DefineValue(QStringLiteral("schema"), FOpt.Schema, FOpt.Schema));
    Line(text, QStringLiteral("DEFINE _TNSNAME_ = '@") + CheckedManager().GetDatabase(FOpt.ConnID) +
                   u'\'');
    Line(text, QStringLiteral("REM"));
    for (qsizetype n = 0; n < spaces.size(); ++n) {
        // Substituted where the scripts name the tablespace, so written as a name goes into SQL.
        Line(text, QStringLiteral("DEFINE _TABLESPACE_%1_ = ").arg(n) +
                       DefineValue(QStringLiteral("tablespace"), spaces.at(n),
                                   QuoteScriptName(spaces.at(n), false)));
    }
    Rems(text, 2);
    Line(text, QStringLiteral("REM eof DBSetup.sql"));
    SaveFile(FilePath(QStringLiteral("DBSetup.sql")), text, true);
}

void TExportRun::WriteDBCreate()
{
    FProgress.SetInfo(QStringLiteral("Generating DBCreate script"));
    const QString rem = ApplyKeywordCase(QStringLiteral("REM"));
    const auto ticked = [this](TScriptExportSection S) { return Exported(S); };
    const auto call = [this](TScriptExportSection S) {
        return QStringLiteral("@@") + FOpt.Sections[S].FileName;
    };
    QString text;
    Line(text, rem);
    if (FOpt.CreateDBSetup) {
        Line(text, QStringLiteral("@@DBSetup.sql"));
    }
    for (int i = 0; i < 3; ++i) {
        Line(text, rem);
    }
    if (ticked(sesTablespaces)) {
        Line(text, call(sesTablespaces));
        Line(text, rem);
    }
    if (ticked(sesUser)) {
        const QString prompt = ApplyKeywordCase(QStringLiteral("PROMPT"));
        const QString select = ApplyKeywordCase(QStringLiteral("SELECT"));
        Line(text, call(sesUser));
        Line(text, rem);
        Line(text, rem + QStringLiteral(
                             " The following scripts must be executed by the application or schema owner"));
        Line(text, rem);
        // The password is asked for once when the script runs; it is never written down.
        Line(text, ApplyKeywordCase(QStringLiteral("CONNECT")) +
                       QStringLiteral(" &_APPLOWNER_/&&_PASSWORD_.&_TNSNAME_"));
        Line(text, rem);
        Line(text, select + QStringLiteral(" 'Connected user: ' || ") +
                       ApplyKeywordCase(QStringLiteral("USER FROM DUAL")) + u';');
        Line(text, select + QStringLiteral(" 'Granted roles: ' ") +
                       ApplyKeywordCase(QStringLiteral("FROM DUAL")) + u';');
        Line(text, select + QStringLiteral(" '  ' || ") +
                       ApplyKeywordCase(QStringLiteral("GRANTED_ROLE FROM USER_ROLE_PRIVS")) + u';');
        Line(text, rem);
        Line(text, prompt);
        Line(text, prompt + QStringLiteral(" When not connected as \"&_APPLOWNER_.\", tables may "
                                           "not be created !"));
        Line(text, prompt);
        Line(text, prompt +
                       QStringLiteral(" Press <Ctrl-C> to abort execution or press <Enter> to continue..."));
        Line(text, QStringLiteral("PAUSE"));
        Line(text, rem);
        Line(text, rem);
    }
    for (const TScriptExportSection section : DBCreateOrder) {
        if (ticked(section)) {
            Line(text, call(section));
            Line(text, rem);
        }
    }
    Line(text, rem);
    Line(text, rem);
    Line(text, rem + QStringLiteral(" eof DBCreate.sql"));
    SaveFile(FilePath(QStringLiteral("DBCreate.sql")), text, true);
}

QString TExportRun::UnreadableView(TScriptExportSection Section)
{
    static const QRegularExpression dbaView(QStringLiteral("\\b(?:sys\\.)?((?:dba|cdb)_\\w+|g?v\\$\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList views;
    for (const TOracleFactoryQueryClass queryClass : SectionDictionaryQueries(Section)) {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(FOpt.ConnID, FOpt.Schema, FOpt.Schema, queryClass, sql);
        for (auto it = dbaView.globalMatch(sql.Text()); it.hasNext();) {
            const QString view = it.next().captured(1).toUpper();
            if (!views.contains(view)) {
                views.append(view);
            }
        }
    }
    for (const QString &view : views) {
        try {
            const QString probe = QStringLiteral("SELECT 1 FROM ") + view + QStringLiteral(" WHERE 1 = 0");
            const std::unique_ptr<TBrenvoDataset> ds(
                CheckedManager().OpenQuery(FOpt.ConnID, nullptr, probe, nullptr, true));
        } catch (const EBrenvoOracleError &e) {
            if (IsUnreadableView(e.ErrorCode())) {
                return view;
            }
        }
    }
    return QString();
}

void TExportRun::Skip(QString &Body, const QString &Kind, const QString &Name,
                      const QString &Reason)
{
    // A message that does not name the object gets its name in front.
    const QString shown = Shown(Name);
    const QString note = Reason.contains(shown)
                             ? Reason
                             : QStringLiteral("The %1 \"%2\" cannot be exported: %3").arg(Kind, shown, Reason);
    FLeftOutNotes.append(QStringLiteral("Skipped: ") + note);
    // The script names it on one line, its control characters and any "&" (which a script run
    // with substitution would read as a variable) written as codes.
    Line(Body, QStringLiteral("REM Skipped the %1 \"%2\": its name or definition cannot be written "
                              "into this script.")
                   .arg(Kind, QString(shown).replace(u'&', QStringLiteral("<U+0026>"))));
}

void TExportRun::LeaveOut(TScriptExportSection Section, const EBrenvoOracleError &Error)
{
    FLeftOut[Section] = true;
    const QString view = UnreadableView(Section);
    FLeftOutNotes.append(SectionCaption(Section) + QStringLiteral(" not exported: ") +
                         (view.isEmpty() ? QStringLiteral("a dictionary view they need cannot be read")
                                         : QStringLiteral("this user cannot read ") + view) +
                         QStringLiteral(" (") + Error.Message().trimmed() + u')');
}

bool TExportRun::Run()
{
    CheckScriptName(QStringLiteral("schema"), FOpt.Schema);
    TTablespaceListGuard spacesGuard(FGen);
    QStringList spaces;
    {
        auto ds = OpenList(FOpt.ConnID, TDDQueryTablespacesPerUser::Class(), FOpt.Schema);
        for (; !ds->Eof(); ds->Next()) {
            spaces.append(ds->FieldByName(QStringLiteral("TABLESPACE_NAME")).AsString());
        }
    }
    FGen.SetTablespaces(spaces);

    if (FOpt.CreateDBSetup) {
        WriteDBSetup();
    }
    QString single;
    if (FOpt.SingleFile) {
        if (FOpt.CreateDBSetup) {
            Line(single, QStringLiteral("REM"));
            Line(single, QStringLiteral("@@DBSetup.sql"));
            Rems(single, 2);
        }
        if (FOpt.IncludeSpool) {
            Line(single, QStringLiteral("REM"));
            Line(single, QStringLiteral("SPOOL ") +
                             WithExtension(FOpt.SingleFileName, QStringLiteral(".lst")));
        }
        Line(single, QStringLiteral("SET SCAN ON"));
        if (FOpt.IncludeRemarks) {
            Line(single, QStringLiteral("REM"));
        }
    }
    FProgress.SetInfo(QStringLiteral("Exporting selected database objects"));
    for (int s = 0; s < sesCount && !Aborted(); ++s) {
        const auto section = static_cast<TScriptExportSection>(s);
        if (!FOpt.Sections[section].Checked) {
            continue;
        }
        try {
            if (!FOpt.SingleFile) {
                WriteSectionFile(section);
                continue;
            }
            const bool wrapped = !Info(section).ExportMode;
            QString text;
            if (wrapped) {
                Line(text, QStringLiteral("SET SCAN OFF"));
            }
            text += SectionBody(section);
            if (FOpt.IncludeRemarks) {
                Rems(text, 5);
            }
            if (wrapped) {
                Line(text, QStringLiteral("SET SCAN ON"));
            }
            single += text;
        } catch (const EBrenvoOracleError &e) {
            if (!IsUnreadableView(e.ErrorCode())) {
                throw;
            }
            LeaveOut(section, e);
        }
    }
    if (Aborted()) {
        return false;
    }
    if (FOpt.SingleFile) {
        if (FOpt.IncludeSpool) {
            Line(single, QStringLiteral("SPOOL OFF"));
        }
        HandOver(single, FOpt.SingleFileTarget, FilePath(FOpt.SingleFileName), FOpt.SingleFileName);
    } else if (FOpt.CreateDBCreate) {
        WriteDBCreate();
    }
    return !Aborted();
}

} // namespace

EScriptExportError::EScriptExportError(const QString &Message)
    : std::runtime_error(Message.toStdString())
{
}

QString ScriptExportFileWord(TScriptExportSection Section)
{
    return QLatin1String(Info(Section).FileWord);
}

void ValidateScriptExport(const TScriptExportOptions &Options)
{
    if (Options.Schema.isEmpty()) {
        throw EScriptExportError(QStringLiteral("Specify a database schema to export first!"));
    }
    if (Options.OutputDir.trimmed().isEmpty()) {
        throw EScriptExportError(QStringLiteral("Specify an output directory first!"));
    }
    if (!QFileInfo(Options.OutputDir).isDir()) {
        throw EScriptExportError(QStringLiteral("The specified output directory does not exist!"));
    }
    if (Options.SingleFile && Options.SingleFileName.isEmpty()) {
        throw EScriptExportError(QStringLiteral("Specify a filename first!"));
    }
    for (int s = 0; s < sesCount; ++s) {
        const TScriptExportSectionOptions &section = Options.Sections[s];
        if (section.Checked && section.FileName.isEmpty()) {
            throw EScriptExportError(
                QLatin1String(Info(static_cast<TScriptExportSection>(s)).MissingNameMessage));
        }
    }
    // A script name names a file of the chosen folder, never another folder.
    QStringList names{Options.SingleFile ? Options.SingleFileName : QString()};
    for (const TScriptExportSectionOptions &section : Options.Sections) {
        names.append(section.Checked ? section.FileName : QString());
    }
    for (const QString &name : names) {
        if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") ||
            name == QLatin1String("..")) {
            throw EScriptExportError(
                QStringLiteral("The script name \"%1\" must not name a folder.").arg(name));
        }
    }
}

bool ExportScripts(TOracleScriptGenerator &Gen, const TScriptExportOptions &Options,
                   TScriptExportProgress &Progress, const TScriptOpenInEditorProc &OpenInEditor,
                   QStringList *LeftOut)
{
    ValidateScriptExport(Options);
    TExportRun run(Gen, Options, Progress, OpenInEditor);
    const bool done = run.Run();
    if (LeftOut) {
        *LeftOut = run.LeftOut();
    }
    return done;
}

QString SchemaToPrefix(const QString &Schema)
{
    QString prefix = Schema;
    for (const QLatin1String affix :
         {QLatin1String("APPL"), QLatin1String("DBA"), QLatin1String("_")}) {
        if (prefix.startsWith(affix)) {
            prefix.remove(0, affix.size());
        }
        if (prefix.endsWith(affix)) {
            prefix.chop(affix.size());
        }
    }
    return prefix;
}

void UpdateFileNames(TScriptExportFileNames &Names, const QString &Prefix, const QString &Schema)
{
    if (Prefix == Names.PrevPrefix) {
        return;
    }
    for (int s = 0; s < sesCount; ++s) {
        QString &name = Names.Names[s];
        if (name.isEmpty()) {
            name = Prefix + ScriptExportFileWord(static_cast<TScriptExportSection>(s)) +
                   QStringLiteral(".sql");
        } else if (!Names.PrevPrefix.isEmpty() && name.startsWith(Names.PrevPrefix)) {
            name = Prefix + name.mid(Names.PrevPrefix.size());
        }
    }
    Names.SingleFileName = Schema.toLower() + QStringLiteral(".sql");
    Names.PrevPrefix = Prefix;
}
