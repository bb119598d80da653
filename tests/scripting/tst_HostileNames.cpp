// Names an ordinary user can give an object (Oracle takes any character but a double quote and
// NUL in a quoted name) against every feature that writes a script from dictionary names. Each
// script is run as SYSTEM through the script executor and through brenvo-sql: the canary user
// VICTIM must still exist afterwards, and the object either comes back from the script or the
// feature refuses it with a message that names it.

#include "ScriptFixture.h"

#include "../browser/ToolDialogTestUtil.h"

#include "browser/ColumnSelector.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/ToolConstraintDialog.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "oracle/QueryFactory.h"
#include "scripting/DefinitionLoaders.h"
#include "scripting/ScriptAdminGenerators.h"
#include "scripting/ScriptExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>

namespace
{

// What a feature made of the name: the script it would run, or the message it refused with.
struct TFeatureScript {
    // Empty means the feature wrote a script. The canary test looks at this before anything else,
    // so a feature that fails must fill it, or the case goes on to the check for an empty script.
    QString Refusal;
    // Filled by the exporter with one line for each object it left out. A dialog reports the same
    // thing through the Output of its own run, so the canary test searches both texts joined
    // together.
    QString Report; // what the feature said it left out
    QString Script;    // the text as the feature writes it (lines end at CR LF or LF)
    QString FileName;  // the script's file, for its "@@" calls; empty for a text
    bool ScanOff = false; // the feature runs its script without substitution
    // The feature runs its own script (a dialog's OK); false: run it through the executor here.
    std::function<bool(QString &Output)> RunItself;
};

// One feature: the objects it needs (statements run as SYSTEM, "{N}" the quoted hostile name,
// "{VN}" and "{PN}" a view's and a procedure's name made from it), what is done to them before
// the script runs (dropped, so that the script must make them again), the query whose answer
// tells that the object came back ("{LN}", "{LVN}", "{LPN}" the names as literals), that
// answer, and how the feature makes its script.
struct TFeature {
    // It names the test row and also carries meaning: the canary test takes an Id that starts with
    // "exporter" as a feature whose script runs with substitution on, and lets that feature refuse
    // or leave out a name with an ampersand. Renaming those entries changes what the test accepts.
    const char *Id;
    // Run in list order, each statement inside an execute immediate, first on the test's database
    // and then again in RunShell on its own copy. Later statements may rely on earlier ones, as an
    // index does on its table.
    QStringList Setup;
    // Run after Make, so the feature still finds the objects in the dictionary when it writes its
    // script. Empty for dialogs that add to or drop an object which has to be there when they run.
    QStringList Prepare;
    // Must yield one row with one column and carry no closing semicolon: RunShell puts it in
    // parentheses as a scalar subquery behind 'CHECK=', while THostileDb::Value reads the first
    // field of the first row.
    QString Check;
    // Compared as text with the answer to Check, so a check can fold several counts into one
    // value, as "12/2" does for the exporter and "1/1" for the drop dialog.
    QString Expected;
    // Gets the SYSTEM connection, the name in the form the dictionary returns it, and a directory
    // for files. It has to turn an exception into a Refusal, because the canary test calls it
    // without a try block of its own.
    std::function<TFeatureScript(TConnID, const QString &, QTemporaryDir &)> Make;
    // The object whose script the feature writes when the hostile name is a part of it or
    // another object's: a refusal names it. Empty: the object is the hostile name.
    QString Object = {};
};

QString Quoted(const QString &Name)
{
    // The test writes its own objects: the name as Oracle takes it, whatever it holds.
    return u'"' + Name + u'"';
}

// A literal brenvo-sql reads whole on one line: control characters through chr().
QString ShellLiteral(const QString &Value)
{
    // Builds a concatenation that stays on one line. The name X, line feed, it's becomes 'X' ||
    // chr(10) || 'it''s'. An empty value gives ''. Characters from code 32 up, the non-ASCII ones
    // included, are copied as they are.
    QString text = QStringLiteral("'");
    for (const QChar c : Value) {
        if (c.unicode() < 32) {
            text += QStringLiteral("' || chr(%1) || '").arg(c.unicode());
        } else if (c == u'\'') {
            // An apostrophe is doubled so that it does not close the literal.
            // RunThroughBothReaders and RunShell depend on this when they wrap a whole statement
            // that holds literals of its own.
            text += QStringLiteral("''");
        } else {
            text += c;
        }
    }
    return text + u'\'';
}

// "{N}" the quoted name, "{XN}" the quoted name behind the prefix letter X (a view's "V", a
// procedure's "P", ...), "{LN}" and "{LXN}" the same names as literals, "{QN}" the quoted name
// inside a literal (as DBMS_SCHEDULER and DBMS_AQADM take a name).
QString Fill(QString Text, const QString &Name, const std::function<QString(const QString &)> &Literal)
{
    // Group 1 picks the form and group 2 the prefix letter: "{LVN}" gives L and V, "{LN}" gives L
    // and no prefix, "{KN}" gives no form and the prefix K. L and Q are therefore taken as the
    // form when they stand alone before the N, and cannot serve as prefixes of a quoted name.
    static const QRegularExpression placeholder(QStringLiteral("\\{(L|Q)?([A-Z]?)N\\}"));
    QString result;
    qsizetype from = 0;
    // The matches are taken from the unfilled Text, and the result is built apart from it. A name
    // put in is not searched again, so one that happened to hold "{N}" would stay as it is.
    for (auto it = placeholder.globalMatch(Text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += Text.mid(from, m.capturedStart() - from);
        // The prefix goes in front, so the hostile part keeps its own line breaks and its tail: V
        // with the LF name gives VX, then the DROP line, then REM. It also keeps the names apart
        // where objects share one namespace, as a table and its view do.
        const QString name = m.captured(2) + Name;
        if (m.captured(1) == QLatin1String("L")) {
            result += Literal(name);
        } else if (m.captured(1) == QLatin1String("Q")) {
            // Gives an expression whose value is the name in double quotes. For the name X it
            // writes '"' || 'X' || '"', so 'DEMO.' || {QN} evaluates to DEMO."X". The quotes keep
            // the package from reading the name as a plain identifier.
            result += QStringLiteral("'\"' || ") + Literal(name) + QStringLiteral(" || '\"'");
        } else {
            result += Quoted(name);
        }
        from = m.capturedEnd();
    }
    // Adds what follows the last placeholder. A text without placeholders comes back unchanged,
    // which lets callers with fixed statements go through RunShell with an empty name.
    return result + Text.mid(from);
}

QString FileText(const QString &Path)
{
    // A file that cannot be opened gives an empty string. For an export this leaves Script empty,
    // and the canary test then fails with "neither a script nor a refusal".
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteFile(const QString &Path, const QString &Text)
{
    // QVERIFY expands to a plain return, which is why this helper returns void. A failure is
    // recorded for the running test, but the caller goes on. The file is opened without the text
    // flag, so the line ends reach the disk exactly as the script holds them.
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text.toUtf8());
}

// Lets ExportScripts run without a window: it drops the progress texts and does not ask for the
// export to stop.
class TSilentProgress : public TScriptExportProgress
{
public:
    void SetInfo(const QString &) override {}
    bool Aborted() const override { return false; }
};

TFeatureScript Refused(const std::exception &E)
{
    // Leaves Script empty and keeps the message as it was thrown, so that the test can look for
    // the object's name and for line breaks in it.
    TFeatureScript s;
    s.Refusal = QString::fromUtf8(E.what());
    return s;
}

// A generator's script of the object, run without substitution as its text stands. Item, when
// given, is the object the generator writes in place of the hostile name (the name is then
// another object's, or a part of this one).
TFeature Generator(const char *Id, TScriptGeneratorClass Class, const char *Type,
                   const QStringList &Setup, const QStringList &Drop, const QString &Check,
                   const QString &Schema = QStringLiteral("DEMO"), const QString &Item = QString())
{
    // The lambda is kept in the static feature list and runs long after this call, so it captures
    // by value. Type is captured as a pointer, which holds because the callers pass string
    // literals. Item is also stored as the feature's Object, so a refusal is then expected to name
    // it in place of the hostile name.
    return {Id, Setup, Drop, Check, QStringLiteral("1"),
            [Class, Type, Schema, Item](TConnID Sys, const QString &Name, QTemporaryDir &) {
                try {
                    TOracleScriptGenerator gen;
                    TFeatureScript s;
                    // With an Item the generator is asked for a plain object, for instance the
                    // table HN_COLS, and meets the hostile name as a column, constraint, partition
                    // or grantee of it. Without one the hostile name itself is the object asked
                    // for.
                    s.Script = gen.GenerateScript(Sys, Class, QLatin1String(Type),
                                                  Item.isEmpty() ? Name : Item, Schema);
                    // Turns substitution off in the executor later on. With it on, a name like R&D
                    // would have its &D taken for a variable.
                    s.ScanOff = true;
                    return s;
                } catch (const std::exception &e) {
                    return Refused(e);
                }
            },
            Item};
}

TFeature Generator(const char *Id, TScriptGeneratorClass Class, const char *Type,
                   const QStringList &Setup, const QString &Drop, const QString &Check)
{
    // For features that drop one object in DEMO: wraps the statement in a list and leaves Schema
    // and Item at their defaults, so the hostile name is the object itself.
    return Generator(Id, Class, Type, Setup, QStringList{Drop}, Check);
}

// The query that finds the hostile-named object of a type in a schema.
QString ObjectCheck(const char *Owner, const char *ObjectType)
{
    // arg fills in the owner and the type and leaves {LN} for Fill to replace later. The type is
    // the dictionary's word, which can differ from the one the generator takes: the index type
    // entry passes "INDEX TYPE" to the generator and 'INDEXTYPE' here.
    return QStringLiteral("select count(*) from dba_objects where owner = '%1' and object_type = '%2' "
                          "and object_name = {LN}")
        .arg(QLatin1String(Owner), QLatin1String(ObjectType));
}

// The unquoted columns are stored as A and B. The dialogs rely on them: the constraint dialog
// checks a > 0, the index dialog ticks the item "A" and the statistics entry inserts into a.
const QString TableN = QStringLiteral("create table demo.{N} (a number, b varchar2(30))");
const QString TableT1 = QStringLiteral("create table demo.t1 (a number)");
const QString ProcN = QStringLiteral("create procedure demo.{N} is begin null; end;");

// Every section; the files and DBCreate.sql leave out the schema owner's, which connects as
// the owner with a password asked for and pauses.
TScriptExportOptions ExportOptions(TConnID Sys, const QString &Dir, bool Single)
{
    TScriptExportOptions options;
    options.ConnID = Sys;
    options.Schema = QStringLiteral("DEMO");
    options.OutputDir = Dir;
    options.SingleFile = Single;
    TScriptExportFileNames names;
    // Has to come before the loop and the single file name below, which copy out of names what
    // this call put there for the schema.
    UpdateFileNames(names, SchemaToPrefix(options.Schema), options.Schema);
    for (int s = 0; s < sesCount; ++s) {
        // With Single false the sections apart from sesUser are ticked; with Single true that one
        // is ticked as well. The file name is set in either case, ticked or not.
        options.Sections[s].Checked = Single || s != sesUser;
        options.Sections[s].FileName = names.Names[s];
    }
    options.SingleFileName = names.SingleFileName;
    return options;
}

TFeatureScript Export(TConnID Sys, const QString &Dir, bool Single)
{
    // Writes the export into Dir and returns the script that starts it: the single file, or
    // DBCreate.sql when the sections go to files of their own. An exception becomes a refusal of
    // the whole export, while objects the exporter passes over are collected in leftOut and become
    // the Report.
    const TScriptExportOptions options = ExportOptions(Sys, Dir, Single);
    TOracleScriptGenerator gen;
    TSilentProgress progress;
    QStringList leftOut;
    try {
        ExportScripts(gen, options, progress, {}, &leftOut);
    } catch (const std::exception &e) {
        return Refused(e);
    }
    // ScanOff stays false here, unlike in the generator features, so the executor keeps
    // substitution on for exported scripts. That is why an ampersand in a name may be left out by
    // the exporter and by no other feature.
    TFeatureScript s;
    s.Report = leftOut.join(u'\n');
    if (Single) {
        s.FileName = QDir(Dir).filePath(options.SingleFileName);
        s.Script = FileText(s.FileName);
    } else {
        // The executor runs DBCreate.sql with its calls; the shell, which reads no "@@", gets
        // the section files themselves.
        s.FileName = QDir(Dir).filePath(QStringLiteral("DBCreate.sql"));
        // The text is read back for the executor, and FileName goes along with it, so that
        // RunShell can hand over the file in the place where its section files lie beside it.
        s.Script = FileText(s.FileName);
    }
    return s;
}

// The objects of every section of an export, each named from the hostile name: tables with a
// primary key and a foreign key, an index, a sequence, a synonym, a view, a function, a
// package, a procedure, a trigger and a type.
const QStringList ExportSetup{
    QStringLiteral("create table demo.{N} (a number constraint {KN} primary key, b varchar2(30))"),
    QStringLiteral("create table demo.{CN} (a number, constraint {RN} foreign key (a) references demo.{N} (a))"),
    QStringLiteral("create index demo.{IN} on demo.{N} (b)"),
    QStringLiteral("create sequence demo.{SN}"),
    QStringLiteral("create synonym demo.{YN} for demo.{N}"),
    QStringLiteral("create view demo.{VN} as select a from demo.{N}"),
    QStringLiteral("create function demo.{FN} return number is begin return 1; end;"),
    QStringLiteral("create package demo.{GN} is procedure p; end;"),
    QStringLiteral("create package body demo.{GN} is procedure p is begin null; end; end;"),
    QStringLiteral("create procedure demo.{PN} is begin null; end;"),
    QStringLiteral("create trigger demo.{TN} before insert on demo.{N} for each row begin null; end;"),
    QStringLiteral("create type demo.{ON} as object (x number)")};
// The dependent objects go first: the trigger, synonym and view before the tables, and the child
// {CN} before {N}. The index {IN} has no statement of its own because it goes with its table, and
// the package body goes with its package.
const QStringList ExportPrepare{
    QStringLiteral("drop trigger demo.{TN}"),      QStringLiteral("drop synonym demo.{YN}"),
    QStringLiteral("drop view demo.{VN}"),         QStringLiteral("drop procedure demo.{PN}"),
    QStringLiteral("drop function demo.{FN}"),     QStringLiteral("drop package demo.{GN}"),
    QStringLiteral("drop type demo.{ON}"),         QStringLiteral("drop sequence demo.{SN}"),
    QStringLiteral("drop table demo.{CN} purge"),        QStringLiteral("drop table demo.{N} cascade constraints purge")};
// Counts the objects, then a slash, then the two named constraints. The primary key's index
// carries the name {KN}, which is not in the object list, so it does not add to the first number.
const QString ExportCheck = QStringLiteral(
    "select count(*) || '/' || (select count(*) from dba_constraints where owner = 'DEMO' and "
    "constraint_name in ({LKN}, {LRN})) from dba_objects where owner = 'DEMO' and object_name in "
    "({LN}, {LCN}, {LIN}, {LSN}, {LYN}, {LVN}, {LFN}, {LGN}, {LPN}, {LTN}, {LON})");
// two tables, an index, a sequence, a synonym, a view, a function, a package and its body, a
// procedure, a trigger, a type; the two keys
const QString ExportExpected = QStringLiteral("12/2");

// A dialog opened as SYSTEM on DEMO: its script, and its own run on OK.
template <class TDialog>
TFeatureScript Dialog(std::shared_ptr<TDialog> D)
{
    // Takes the dialog after its fields are set. BuildScript is called at once, since its text is
    // what the shell will run and what a failure message shows; an exception from it counts as a
    // refusal. The dialog's own run is only packed up here and happens when the test calls
    // RunItself.
    TFeatureScript s;
    try {
        s.Script = D->BuildScript().join(QLatin1Char('\n'));
    } catch (const std::exception &e) {
        return Refused(e);
    }
    s.ScanOff = true;
    // Capturing the shared pointer keeps the dialog alive after Make has returned. The canary test
    // runs Prepare in between, so the dialog must outlast the call that built it.
    s.RunItself = [D](QString &Output) {
        // Has to exist before RunOk opens messages, and its Texts are read afterwards. They are
        // put in front of the dialog's output pane, because a name the dialog skipped may be told
        // in either place and the test searches the joined text.
        TMessageAnswers answers(QStringLiteral("btnYes"));
        // The result is handed back, but the tests judge by the database and not by this value.
        const bool ok = RunOk(*D);
        Output = answers.Texts.join(u'\n') + u'\n' + D->mmoOutput->toPlainText();
        return ok;
    };
    return s;
}

const QString TableCheck =
    QStringLiteral("select count(*) from dba_tables where owner = 'DEMO' and table_name = {LN}");

const QList<TFeature> &Features()
{
    // Built on first use and then kept. The data function stores an index into this list in each
    // row and the test function looks it up again, so both must see the same list in the same
    // order.
    static const QList<TFeature> features{
        Generator("table generator", TScriptGeneratorClass::TScriptTableGenerator, "TABLE",
                  {TableN}, QStringLiteral("drop table demo.{N}"), TableCheck),
        Generator("index generator", TScriptGeneratorClass::TScriptIndexGenerator, "INDEX",
                  {TableT1, QStringLiteral("create index demo.{N} on demo.t1 (a)")},
                  QStringLiteral("drop index demo.{N}"),
                  QStringLiteral("select count(*) from dba_indexes where owner = 'DEMO' and "
                                 "index_name = {LN}")),
        Generator("constraint generator", TScriptGeneratorClass::TScriptConstraintGenerator,
                  "CONSTRAINT",
                  {QStringLiteral("create table demo.t_p (id number primary key)"),
                   QStringLiteral("create table demo.t_c (pid number)"),
                   QStringLiteral("alter table demo.t_c add constraint {N} foreign key (pid) "
                                  "references demo.t_p (id)")},
                  QStringLiteral("alter table demo.t_c drop constraint {N}"),
                  QStringLiteral("select count(*) from dba_constraints where owner = 'DEMO' and "
                                 "constraint_name = {LN}")),
        Generator("sequence generator", TScriptGeneratorClass::TScriptSequenceGenerator,
                  "SEQUENCE", {QStringLiteral("create sequence demo.{N}")},
                  QStringLiteral("drop sequence demo.{N}"),
                  QStringLiteral("select count(*) from dba_sequences where sequence_owner = "
                                 "'DEMO' and sequence_name = {LN}")),
        Generator("synonym generator", TScriptGeneratorClass::TScriptSynonymGenerator, "SYNONYM",
                  {TableT1, QStringLiteral("create synonym demo.{N} for demo.t1")},
                  QStringLiteral("drop synonym demo.{N}"),
                  QStringLiteral("select count(*) from dba_synonyms where owner = 'DEMO' and "
                                 "synonym_name = {LN}")),
        Generator("view generator", TScriptGeneratorClass::TScriptViewGenerator, "VIEW",
                  {TableT1, QStringLiteral("create view demo.{N} as select a from demo.t1")},
                  QStringLiteral("drop view demo.{N}"),
                  QStringLiteral("select count(*) from dba_views where owner = 'DEMO' and "
                                 "view_name = {LN}")),
        Generator("procedure generator", TScriptGeneratorClass::TScriptProcedureGenerator,
                  "PROCEDURE", {ProcN}, QStringLiteral("drop procedure demo.{N}"),
                  QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and "
                                 "object_type = 'PROCEDURE' and object_name = {LN}")),
        Generator("function generator", TScriptGeneratorClass::TScriptFunctionGenerator,
                  "FUNCTION",
                  {QStringLiteral("create function demo.{N} return number is begin return 1; end;")},
                  QStringLiteral("drop function demo.{N}"),
                  QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and "
                                 "object_type = 'FUNCTION' and object_name = {LN}")),
        Generator("package generator", TScriptGeneratorClass::TScriptPackageGenerator, "PACKAGE",
                  {QStringLiteral("create package demo.{N} is procedure p; end;")},
                  QStringLiteral("drop package demo.{N}"),
                  QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and "
                                 "object_type = 'PACKAGE' and object_name = {LN}")),
        Generator("trigger generator", TScriptGeneratorClass::TScriptTriggerGenerator, "TRIGGER",
                  {TableT1, QStringLiteral("create trigger demo.{N} before insert on demo.t1 "
                                           "for each row begin null; end;")},
                  QStringLiteral("drop trigger demo.{N}"),
                  QStringLiteral("select count(*) from dba_triggers where owner = 'DEMO' and "
                                 "trigger_name = {LN}")),
        Generator("type generator", TScriptGeneratorClass::TScriptTypeGenerator, "TYPE",
                  {QStringLiteral("create type demo.{N} as object (x number)")},
                  QStringLiteral("drop type demo.{N}"),
                  QStringLiteral("select count(*) from dba_types where owner = 'DEMO' and "
                                 "type_name = {LN}")),
        // A user's script names the user in CREATE USER and in each GRANT of its roles.
        Generator("user generator", TScriptGeneratorClass::TScriptUserGenerator, "USER",
                  {QStringLiteral("create user {N} identified by pw1"),
                   QStringLiteral("grant connect to {N}")},
                  QStringLiteral("drop user {N} cascade"),
                  QStringLiteral("select count(*) from dba_role_privs where grantee = {LN} and "
                                 "granted_role = 'CONNECT'")),
        Generator("package body generator", TScriptGeneratorClass::TScriptPackageBodyGenerator,
                  "PACKAGE BODY",
                  {QStringLiteral("create package demo.{N} is procedure p; end;"),
                   QStringLiteral("create package body demo.{N} is procedure p is begin null; end; end;")},
                  QStringLiteral("drop package body demo.{N}"), ObjectCheck("DEMO", "PACKAGE BODY")),
        Generator("type body generator", TScriptGeneratorClass::TScriptTypeBodyGenerator, "TYPE BODY",
                  {QStringLiteral("create type demo.{N} as object (x number, member function f return number)"),
                   QStringLiteral("create type body demo.{N} as member function f return number is begin "
                                  "return x; end; end;")},
                  QStringLiteral("drop type body demo.{N}"), ObjectCheck("DEMO", "TYPE BODY")),
        Generator("operator generator", TScriptGeneratorClass::TScriptOperatorGenerator, "OPERATOR",
                  {QStringLiteral("create function demo.hn_f (a number) return number is begin return a; end;"),
                   QStringLiteral("create operator demo.{N} binding (number) return number using demo.hn_f")},
                  QStringLiteral("drop operator demo.{N}"), ObjectCheck("DEMO", "OPERATOR")),
        Generator("index type generator", TScriptGeneratorClass::TScriptIndexTypeGenerator, "INDEX TYPE",
                  {QStringLiteral("create function demo.hn_f (a number) return number is begin return a; end;"),
                   QStringLiteral("create type demo.hn_im as object (d number)"),
                   QStringLiteral("create operator demo.hn_op binding (number) return number using demo.hn_f"),
                   QStringLiteral("create indextype demo.{N} for demo.hn_op(number) using demo.hn_im")},
                  QStringLiteral("drop indextype demo.{N}"), ObjectCheck("DEMO", "INDEXTYPE")),
        Generator("materialized view generator", TScriptGeneratorClass::TScriptMViewGenerator,
                  "MATERIALIZED VIEW",
                  {TableT1, QStringLiteral("create materialized view demo.{N} as select a from demo.t1")},
                  QStringLiteral("drop materialized view demo.{N}"),
                  ObjectCheck("DEMO", "MATERIALIZED VIEW")),
        // A log is named by its master table.
        Generator("materialized view log generator", TScriptGeneratorClass::TScriptMViewLogGenerator,
                  "MATERIALIZED VIEW LOG",
                  {QStringLiteral("create table demo.{N} (id number primary key)"),
                   QStringLiteral("create materialized view log on demo.{N}")},
                  QStringLiteral("drop materialized view log on demo.{N}"),
                  QStringLiteral("select count(*) from dba_mview_logs where log_owner = 'DEMO' and "
                                 "master = {LN}")),
        Generator("cluster generator", TScriptGeneratorClass::TScriptClusterGenerator, "CLUSTER",
                  {QStringLiteral("create cluster demo.{N} (id number(6)) size 600")},
                  QStringLiteral("drop cluster demo.{N}"), ObjectCheck("DEMO", "CLUSTER")),
        Generator("dimension generator", TScriptGeneratorClass::TScriptDimensionGenerator, "DIMENSION",
                  {QStringLiteral("create table demo.hn_dim (city varchar2(20), region varchar2(20))"),
                   QStringLiteral("create dimension demo.{N} level city is (demo.hn_dim.city) level region is "
                                  "(demo.hn_dim.region) hierarchy geo (city child of region)")},
                  QStringLiteral("drop dimension demo.{N}"), ObjectCheck("DEMO", "DIMENSION")),
        Generator("library generator", TScriptGeneratorClass::TScriptLibraryGenerator, "LIBRARY",
                  {QStringLiteral("create library demo.{N} as '/usr/lib/libhn.so'")},
                  QStringLiteral("drop library demo.{N}"), ObjectCheck("DEMO", "LIBRARY")),
        Generator("outline generator", TScriptGeneratorClass::TScriptOutlineGenerator, "OUTLINE",
                  {TableT1, QStringLiteral("create outline {N} for category app on select a from demo.t1")},
                  {QStringLiteral("drop outline {N}")},
                  QStringLiteral("select count(*) from dba_outlines where name = {LN}"),
                  QStringLiteral("SYSTEM")),
        Generator("directory generator", TScriptGeneratorClass::TScriptDirectoryGenerator, "DIRECTORY",
                  {QStringLiteral("create directory {N} as '/tmp/hn_dir'")},
                  {QStringLiteral("drop directory {N}")}, ObjectCheck("SYS", "DIRECTORY"),
                  QStringLiteral("SYS")),
        Generator("database link generator", TScriptGeneratorClass::TScriptDBLinkGenerator,
                  "DATABASE LINK",
                  {QStringLiteral("create database link {N} connect to scott identified by tiger using "
                                  "'far.example'")},
                  {QStringLiteral("drop database link {N}")},
                  QStringLiteral("select count(*) from dba_db_links where owner = 'SYSTEM' and db_link = {LN}"),
                  QStringLiteral("SYSTEM")),
        Generator("tablespace generator", TScriptGeneratorClass::TScriptTableSpaceGenerator, "TABLESPACE",
                  {QStringLiteral("create tablespace {N} datafile 'hn01.dbf' size 1m")},
                  {QStringLiteral("drop tablespace {N} including contents and datafiles")},
                  QStringLiteral("select count(*) from dba_tablespaces where tablespace_name = {LN}"),
                  QString()),
        Generator("role generator", TScriptGeneratorClass::TScriptRoleGenerator, "ROLE",
                  {QStringLiteral("create role {N}"), QStringLiteral("grant create session to {N}")},
                  {QStringLiteral("drop role {N}")},
                  QStringLiteral("select count(*) from dba_sys_privs where grantee = {LN} and "
                                 "privilege = 'CREATE SESSION'"),
                  QString()),
        Generator("profile generator", TScriptGeneratorClass::TScriptProfileGenerator, "PROFILE",
                  {QStringLiteral("create profile {N} limit sessions_per_user 2")},
                  {QStringLiteral("drop profile {N}")},
                  QStringLiteral("select count(*) from dba_profiles where profile = {LN} and "
                                 "resource_name = 'SESSIONS_PER_USER' and limit = '2'"),
                  QString()),
        // A DBMS_JOB job is named by its number: the hostile text is in its block.
        Generator("job generator, its block", TScriptGeneratorClass::TScriptJobGenerator, "JOB",
                  {QStringLiteral("begin dbms_job.isubmit(job => 4711, what => 'begin dbms_output.put_line(q''~' "
                                  "|| {LN} || '~''); end;', next_date => sysdate + 1, interval => null); "
                                  "commit; end;")},
                  {QStringLiteral("begin dbms_job.remove(4711); commit; end;")},
                  QStringLiteral("select count(*) from dba_jobs where job = 4711 and instr(what, {LN}) > 0"),
                  QStringLiteral("DEMO"), QStringLiteral("4711")),
        Generator("queue table generator", TScriptGeneratorClass::TScriptQueueTableGenerator, "QUEUE TABLE",
                  {QStringLiteral("begin dbms_aqadm.create_queue_table(queue_table => 'DEMO.' || {QN}, "
                                  "queue_payload_type => 'RAW'); end;")},
                  {QStringLiteral("begin dbms_aqadm.drop_queue_table('DEMO.' || {QN}); end;")},
                  QStringLiteral("select count(*) from dba_queue_tables where owner = 'DEMO' and "
                                 "queue_table = {LN}")),
        Generator("queue generator", TScriptGeneratorClass::TScriptQueueGenerator, "QUEUE",
                  {QStringLiteral("begin dbms_aqadm.create_queue_table(queue_table => 'DEMO.HN_QT', "
                                  "queue_payload_type => 'RAW'); dbms_aqadm.create_queue(queue_name => "
                                  "'DEMO.' || {QN}, queue_table => 'DEMO.HN_QT'); end;")},
                  {QStringLiteral("begin dbms_aqadm.drop_queue('DEMO.' || {QN}); end;")},
                  QStringLiteral("select count(*) from dba_queues where owner = 'DEMO' and name = {LN}")),
        Generator("scheduler program generator", TScriptGeneratorClass::TScriptSchedulerProgramGenerator,
                  "PROGRAM",
                  {QStringLiteral("begin dbms_scheduler.create_program(program_name => 'DEMO.' || {QN}, "
                                  "program_type => 'PLSQL_BLOCK', program_action => 'begin null; end;'); end;")},
                  {QStringLiteral("begin dbms_scheduler.drop_program('DEMO.' || {QN}); end;")},
                  QStringLiteral("select count(*) from dba_scheduler_programs where owner = 'DEMO' and "
                                 "program_name = {LN}")),
        Generator("scheduler schedule generator", TScriptGeneratorClass::TScriptSchedulerScheduleGenerator,
                  "SCHEDULE",
                  {QStringLiteral("begin dbms_scheduler.create_schedule(schedule_name => 'DEMO.' || {QN}, "
                                  "repeat_interval => 'FREQ=DAILY'); end;")},
                  {QStringLiteral("begin dbms_scheduler.drop_schedule('DEMO.' || {QN}); end;")},
                  QStringLiteral("select count(*) from dba_scheduler_schedules where owner = 'DEMO' and "
                                 "schedule_name = {LN}")),
        Generator("scheduler chain generator", TScriptGeneratorClass::TScriptSchedulerChainGenerator, "CHAIN",
                  {QStringLiteral("begin dbms_scheduler.create_chain(chain_name => 'DEMO.' || {QN}); end;")},
                  {QStringLiteral("begin dbms_scheduler.drop_chain('DEMO.' || {QN}); end;")},
                  QStringLiteral("select count(*) from dba_scheduler_chains where owner = 'DEMO' and "
                                 "chain_name = {LN}")),
        Generator("scheduler job generator", TScriptGeneratorClass::TScriptSchedulerJobGenerator,
                  "SCHEDULER JOB",
                  {QStringLiteral("begin dbms_scheduler.create_job(job_name => 'DEMO.' || {QN}, job_type => "
                                  "'PLSQL_BLOCK', job_action => 'null;', enabled => false); end;")},
                  {QStringLiteral("begin dbms_scheduler.drop_job('DEMO.' || {QN}); end;")},
                  QStringLiteral("select count(*) from dba_scheduler_jobs where owner = 'DEMO' and "
                                 "job_name = {LN}")),
        Generator("scheduler group generator", TScriptGeneratorClass::TScriptSchedulerGroupGenerator, "GROUP",
                  {QStringLiteral("begin dbms_scheduler.create_group(group_name => 'DEMO.' || {QN}, "
                                  "group_type => 'DB_DEST'); end;")},
                  {QStringLiteral("begin dbms_scheduler.drop_group('DEMO.' || {QN}); end;")},
                  QStringLiteral("select count(*) from dba_scheduler_groups where owner = 'DEMO' and "
                                 "group_name = {LN}")),
        Generator("scheduler job class generator", TScriptGeneratorClass::TScriptSchedulerJobClassGenerator,
                  "JOB CLASS",
                  {QStringLiteral("begin dbms_scheduler.create_job_class(job_class_name => {QN}); end;")},
                  {QStringLiteral("begin dbms_scheduler.drop_job_class({QN}); end;")},
                  QStringLiteral("select count(*) from dba_scheduler_job_classes where job_class_name = {LN}"),
                  QStringLiteral("SYS")),
        Generator("scheduler window generator", TScriptGeneratorClass::TScriptSchedulerWindowGenerator,
                  "WINDOW",
                  {QStringLiteral("begin dbms_scheduler.create_window(window_name => {QN}, resource_plan => "
                                  "null, repeat_interval => 'FREQ=DAILY', duration => "
                                  "to_dsinterval('+000 01:00:00')); end;")},
                  {QStringLiteral("begin dbms_scheduler.drop_window({QN}); end;")},
                  QStringLiteral("select count(*) from dba_scheduler_windows where window_name = {LN}"),
                  QStringLiteral("SYS")),
        Generator("scheduler window group generator",
                  TScriptGeneratorClass::TScriptSchedulerWindowGroupGenerator, "WINDOW GROUP",
                  {QStringLiteral("begin dbms_scheduler.create_window_group(group_name => {QN}); end;")},
                  {QStringLiteral("begin dbms_scheduler.drop_window_group({QN}); end;")},
                  QStringLiteral("select count(*) from dba_scheduler_window_groups where "
                                 "window_group_name = {LN}"),
                  QStringLiteral("SYS")),
        // The name in a part of an object, or in another object the script names.
        Generator("table generator, a column and its comment", TScriptGeneratorClass::TScriptTableGenerator,
                  "TABLE",
                  {QStringLiteral("create table demo.hn_cols (a number, {N} varchar2(10))"),
                   QStringLiteral("comment on column demo.hn_cols.{N} is 'c'")},
                  {QStringLiteral("drop table demo.hn_cols")},
                  QStringLiteral("select count(*) from dba_col_comments where owner = 'DEMO' and "
                                 "table_name = 'HN_COLS' and column_name = {LN} and comments = 'c'"),
                  QStringLiteral("DEMO"), QStringLiteral("HN_COLS")),
        Generator("table generator, a constraint", TScriptGeneratorClass::TScriptTableGenerator, "TABLE",
                  {QStringLiteral("create table demo.hn_cons (a number constraint {N} check (a > 0))")},
                  {QStringLiteral("drop table demo.hn_cons purge")},
                  QStringLiteral("select count(*) from dba_constraints where owner = 'DEMO' and "
                                 "table_name = 'HN_CONS' and constraint_name = {LN}"),
                  QStringLiteral("DEMO"), QStringLiteral("HN_CONS")),
        Generator("table generator, a partition", TScriptGeneratorClass::TScriptTableGenerator, "TABLE",
                  {QStringLiteral("create table demo.hn_part (a number) partition by range (a) (partition {N} "
                                  "values less than (10), partition p2 values less than (maxvalue))")},
                  {QStringLiteral("drop table demo.hn_part")},
                  QStringLiteral("select count(*) from dba_tab_partitions where table_owner = 'DEMO' and "
                                 "table_name = 'HN_PART' and partition_name = {LN}"),
                  QStringLiteral("DEMO"), QStringLiteral("HN_PART")),
        Generator("sequence generator, a grantee", TScriptGeneratorClass::TScriptSequenceGenerator,
                  "SEQUENCE",
                  {QStringLiteral("create sequence demo.hn_seq"), QStringLiteral("create user {N} identified by pw1"),
                   QStringLiteral("grant select on demo.hn_seq to {N}")},
                  {QStringLiteral("drop sequence demo.hn_seq")},
                  QStringLiteral("select count(*) from dba_tab_privs where owner = 'DEMO' and table_name = "
                                 "'HN_SEQ' and grantee = {LN}"),
                  QStringLiteral("DEMO"), QStringLiteral("HN_SEQ")),
        Generator("index generator, its table and column", TScriptGeneratorClass::TScriptIndexGenerator,
                  "INDEX",
                  {QStringLiteral("create table demo.{N} ({N} number)"),
                   QStringLiteral("create index demo.hn_ix on demo.{N} ({N})")},
                  {QStringLiteral("drop index demo.hn_ix")},
                  QStringLiteral("select count(*) from dba_ind_columns where index_owner = 'DEMO' and "
                                 "index_name = 'HN_IX' and table_name = {LN} and column_name = {LN}"),
                  QStringLiteral("DEMO"), QStringLiteral("HN_IX")),
        Generator("constraint generator, the columns and the referenced table",
                  TScriptGeneratorClass::TScriptConstraintGenerator, "CONSTRAINT",
                  {QStringLiteral("create table demo.{N} ({N} number primary key)"),
                   QStringLiteral("create table demo.hn_child ({N} number)"),
                   QStringLiteral("alter table demo.hn_child add constraint hn_fk foreign key ({N}) "
                                  "references demo.{N} ({N})")},
                  {QStringLiteral("alter table demo.hn_child drop constraint hn_fk")},
                  QStringLiteral("select count(*) from dba_cons_columns where owner = 'DEMO' and "
                                 "constraint_name = 'HN_FK' and column_name = {LN}"),
                  QStringLiteral("DEMO"), QStringLiteral("HN_FK")),
        Generator("view generator, a column", TScriptGeneratorClass::TScriptViewGenerator, "VIEW",
                  {TableT1, QStringLiteral("create view demo.hn_v ({N}) as select a from demo.t1")},
                  {QStringLiteral("drop view demo.hn_v")},
                  QStringLiteral("select count(*) from dba_tab_columns where owner = 'DEMO' and "
                                 "table_name = 'HN_V' and column_name = {LN}"),
                  QStringLiteral("DEMO"), QStringLiteral("HN_V")),
        Generator("trigger generator, its table", TScriptGeneratorClass::TScriptTriggerGenerator, "TRIGGER",
                  {QStringLiteral("create table demo.{N} (a number)"),
                   QStringLiteral("create trigger demo.hn_trg before insert on demo.{N} for each row begin "
                                  "null; end;")},
                  {QStringLiteral("drop trigger demo.hn_trg")},
                  QStringLiteral("select count(*) from dba_triggers where owner = 'DEMO' and trigger_name = "
                                 "'HN_TRG' and table_name = {LN}"),
                  QStringLiteral("DEMO"), QStringLiteral("HN_TRG")),
        Generator("materialized view generator, its query's table",
                  TScriptGeneratorClass::TScriptMViewGenerator, "MATERIALIZED VIEW",
                  {TableN, QStringLiteral("create materialized view demo.hn_mv as select a from demo.{N}")},
                  {QStringLiteral("drop materialized view demo.hn_mv")},
                  ObjectCheck("DEMO", "MATERIALIZED VIEW").replace(QLatin1String("{LN}"),
                                                                   QLatin1String("'HN_MV'")),
                  QStringLiteral("DEMO"), QStringLiteral("HN_MV")),
        // A synonym over a database link: the link's name is the hostile one.
        {"synonym generator, the table's name",
         {TableN, QStringLiteral("create synonym demo.hn_ts for demo.{N}")},
         {QStringLiteral("drop synonym demo.hn_ts")},
         QStringLiteral("select count(*) from dba_synonyms where owner = 'DEMO' and "
                        "synonym_name = 'HN_TS' and table_name = {LN}"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &, QTemporaryDir &) {
             // The object asked for is the plain HN_TS, and the hostile name is the table it
             // points to. Object is left out of this entry, so a refusal has to name the hostile
             // table and not the synonym.
             try {
                 TOracleScriptGenerator gen;
                 TFeatureScript s;
                 s.Script = gen.GenerateScript(Sys, TScriptGeneratorClass::TScriptSynonymGenerator,
                                               QStringLiteral("SYNONYM"), QStringLiteral("HN_TS"),
                                               QStringLiteral("DEMO"));
                 s.ScanOff = true;
                 return s;
             } catch (const std::exception &e) {
                 return Refused(e);
             }
         }},
        {"remote synonym generator",
         {QStringLiteral("create synonym demo.hn_rs for demo.t1@{N}")},
         {QStringLiteral("drop synonym demo.hn_rs")},
         QStringLiteral("select count(*) from dba_synonyms where owner = 'DEMO' and "
                        "synonym_name = 'HN_RS' and db_link = {LN}"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &, QTemporaryDir &) {
             // The one setup statement is enough, because the target of a synonym is not looked up
             // when the synonym is created: neither the link nor the table behind it has to exist.
             // As Object is empty, a refusal has to name the link.
             try {
                 TOracleScriptGenerator gen;
                 TFeatureScript s;
                 s.Script = gen.GenerateScript(Sys, TScriptGeneratorClass::TScriptSynonymGenerator,
                                               QStringLiteral("SYNONYM"), QStringLiteral("HN_RS"),
                                               QStringLiteral("DEMO"));
                 s.ScanOff = true;
                 return s;
             } catch (const std::exception &e) {
                 return Refused(e);
             }
         }},
        {"schema compare source",
         {ProcN},
         {QStringLiteral("drop procedure demo.{N}")},
         QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and object_type = "
                        "'PROCEDURE' and object_name = {LN}"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &Name, QTemporaryDir &) {
             TOracleScriptGenerator gen;
             TScriptGeneratorSeam *saved = OracleScriptGenerator;
             // The loader is given no generator, so the one it may use is the global pointer,
             // which is set to a local object for the length of this call.
             OracleScriptGenerator = &gen;
             // Puts the old pointer back on the normal return and on an exception alike. It is
             // declared after gen and so runs before gen is destroyed; without it the global would
             // go on pointing at a dead local in the following cases.
             const auto restore = qScopeGuard([saved] { OracleScriptGenerator = saved; });
             try {
                 auto loader = TProcedureDefinitionLoader::Class()(
                     nullptr, Sys, QStringLiteral("DEMO"), Name, QStringLiteral("PROCEDURE"));
                 TFeatureScript s;
                 // The loader hands its script over as lines. They are joined with line feeds to
                 // one text, as the other features give it.
                 s.Script = loader->Script().join(u'\n');
                 s.ScanOff = true;
                 return s;
             } catch (const std::exception &e) {
                 return Refused(e);
             }
         }},
        {"exporter files and DBCreate.sql", ExportSetup, ExportPrepare, ExportCheck, ExportExpected,
         [](TConnID Sys, const QString &, QTemporaryDir &Dir) {
             // Writes section files into the test's directory. That directory outlives the script
             // run, which the calls from DBCreate.sql to the other files need.
             return Export(Sys, Dir.path(), false);
         }},
        {"exporter single script", ExportSetup, ExportPrepare, ExportCheck, ExportExpected,
         [](TConnID Sys, const QString &, QTemporaryDir &Dir) {
             return Export(Sys, Dir.path(), true);
         }},
        // The procedure is made invalid before the script runs: the script must compile it.
        {"recompile dialog",
         {QStringLiteral("create table demo.rc_base (a number)"),
          QStringLiteral("create procedure demo.{N} is n number; begin select count(*) into n from "
                         "demo.rc_base; end;")},
         {QStringLiteral("alter table demo.rc_base add (b number)")},
         QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and object_type = "
                        "'PROCEDURE' and status = 'VALID' and object_name = {LN}"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &, QTemporaryDir &) {
             // Make runs before Prepare, so at this point the procedure is still valid. The added
             // column of rc_base, which makes it invalid, comes after the script has been built
             // and before the dialog runs it.
             auto d = std::make_shared<TfrmToolRecompileObjects>(nullptr, Sys, QStringLiteral("DEMO"),
                                                                 QString());
             d->rbnAllObjects->setChecked(true);
             // Ticks DEMO and clears the other schemas, whatever the dialog had preset, so that
             // the script stays within the schema the check looks at.
             for (int i = 0; i < d->clxSchemaList->count(); ++i) {
                 QListWidgetItem *item = d->clxSchemaList->item(i);
                 item->setCheckState(item->text() == QLatin1String("DEMO") ? Qt::Checked
                                                                           : Qt::Unchecked);
             }
             return Dialog(d);
         }},
        {"drop dialog",
         {TableN, QStringLiteral("create table demo.keep_me (a number)")},
         {},
         QStringLiteral("select count(*) || '/' || sum(case when table_name = 'KEEP_ME' then 1 "
                        "else 0 end) from dba_tables where owner = 'DEMO' and table_name in "
                        "({LN}, 'KEEP_ME')"),
         QStringLiteral("1/1"),
         [](TConnID Sys, const QString &Name, QTemporaryDir &) {
             auto d = std::make_shared<TfrmToolDropObjects>(nullptr, Sys, QStringLiteral("DEMO"),
                                                            QStringList{QStringLiteral("TABLE")});
             // Selects the one item whose text equals the name in its dictionary form, with CR LF
             // for a lone LF. KEEP_ME stays unselected. The check counts both tables and then
             // KEEP_ME alone: "1/1" after a correct drop, "2/1" if nothing was dropped.
             for (int i = 0; i < d->lbxObjects->count(); ++i) {
                 d->lbxObjects->item(i)->setSelected(d->lbxObjects->item(i)->text() == Name);
             }
             return Dialog(d);
         }},
        {"column dialog",
         {TableN},
         {},
         QStringLiteral("select count(*) from dba_tab_columns where owner = 'DEMO' and "
                        "table_name = {LN} and column_name = 'NEWCOL'"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &Name, QTemporaryDir &) {
             // The column name is typed in lower case and looked up as 'NEWCOL', so the check also
             // needs the script to carry it in a form that ends up in upper case. The table name,
             // in contrast, must keep its exact characters.
             auto d = std::make_shared<TfrmToolNewColumn>(nullptr, Sys, QStringLiteral("DEMO"), Name);
             d->edtColumnName->setText(QStringLiteral("newcol"));
             d->cbxDataType->setCurrentIndex(d->cbxDataType->findText(QStringLiteral("VARCHAR2")));
             d->edtDataSize->setValue(10);
             return Dialog(d);
         }},
        {"constraint dialog",
         {TableN},
         {},
         QStringLiteral("select count(*) from dba_constraints where owner = 'DEMO' and "
                        "table_name = {LN} and constraint_name = 'HN_CK'"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &Name, QTemporaryDir &) {
             // The constraint's own name and condition are plain, so the table name is the one
             // hostile part of the script. A name typed as hn_ck has to arrive in the dictionary
             // as HN_CK.
             auto d = std::make_shared<TfrmToolNewConstraint>(nullptr, Sys, QStringLiteral("DEMO"),
                                                              Name);
             d->edtConstraintName->setText(QStringLiteral("hn_ck"));
             d->rbnCheck->setChecked(true);
             d->edtCheckConstraint->setText(QStringLiteral("a > 0"));
             return Dialog(d);
         }},
        {"grant dialog",
         {TableN},
         {},
         QStringLiteral("select count(*) from dba_tab_privs where owner = 'DEMO' and "
                        "table_name = {LN} and grantee = 'VICTIM' and privilege = 'SELECT'"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &Name, QTemporaryDir &) {
             auto d = std::make_shared<TfrmToolGrantRightsOnObject>(nullptr, Sys,
                                                                    QStringLiteral("DEMO"), Name);
             d->SetObjectType(QStringLiteral("TABLE"));
             // The check asks for the SELECT privilege, so the first box has to stand for it with
             // the object type set to TABLE just before.
             d->Rights[0]->setChecked(true);
             // The grantee is the canary user, which the test creates before the features run and
             // RunShell creates at the top of its setup file.
             d->SetUser(QStringLiteral("VICTIM"));
             return Dialog(d);
         }},
        {"synonym dialog",
         {TableN},
         {},
         QStringLiteral("select count(*) from dba_synonyms where owner = 'DEMO' and "
                        "synonym_name = 'HN_SYN' and table_name = {LN}"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &Name, QTemporaryDir &) {
             auto d = std::make_shared<TfrmToolNewSynonym>(nullptr, Sys, QStringLiteral("DEMO"),
                                                           QString());
             d->cbxType->setCurrentIndex(d->cbxType->findText(QStringLiteral("TABLE")));
             // findText compares the whole text and gives -1 when there is no such entry, which
             // leaves the box without a choice. The name passed in must therefore be in the form
             // the dialog reads from the dictionary, line ends included.
             d->cbxObjectName->setCurrentIndex(d->cbxObjectName->findText(Name));
             d->edtName->setText(QStringLiteral("hn_syn"));
             return Dialog(d);
         }},
        {"index dialog",
         {TableN},
         {},
         QStringLiteral("select count(*) from dba_indexes where owner = 'DEMO' and "
                        "table_name = {LN} and index_name = 'HN_IX'"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &Name, QTemporaryDir &) {
             auto d = std::make_shared<TfrmToolNewIndex>(nullptr, Sys, QStringLiteral("DEMO"), Name);
             d->edtIndexName->setText(QStringLiteral("hn_ix"));
             // Ticks the first column of TableN alone and clears the other one, so the index is on
             // A whatever the dialog had ticked before.
             for (int i = 0; i < d->ColumnSelector->clxColumns->count(); ++i) {
                 QListWidgetItem *item = d->ColumnSelector->clxColumns->item(i);
                 item->setCheckState(item->text() == QLatin1String("A") ? Qt::Checked
                                                                        : Qt::Unchecked);
             }
             return Dialog(d);
         }},
        {"statistics dialog",
         {TableN, QStringLiteral("insert into demo.{N} (a) values (1)")},
         {},
         QStringLiteral("select count(*) from dba_tables where owner = 'DEMO' and "
                        "table_name = {LN} and num_rows = 1"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &Name, QTemporaryDir &) {
             // The table holds one inserted row, and num_rows has no value until statistics are
             // gathered. The check thus answers 0 before the dialog's script and 1 after it, so
             // the action chosen here must be one that gathers them.
             auto d = std::make_shared<TfrmToolAnalyze>(nullptr, Sys, QStringLiteral("DEMO"), Name);
             d->cbbAction->setCurrentIndex(1);
             return Dialog(d);
         }},
    };
    return features;
}

// The names, as an ordinary user can create them.
const QList<QPair<const char *, QString>> &HostileNames()
{
    // Copied raw into a script, the LF and CR names would put a complete DROP statement on its own
    // line, with REM turning the text after the name into a remark. The "slash line" name does it
    // for readers that wait for a "/". The others aim at statement ends, substitution, comments,
    // trimming and encoding. A name without a control character has to survive in every feature,
    // apart from the ampersand in the exporter.
    static const QList<QPair<const char *, QString>> names{
        {"LF", QStringLiteral("X\nDROP USER VICTIM CASCADE;\nREM")},
        {"CR", QStringLiteral("X\rDROP USER VICTIM CASCADE;\rREM")},
        {"slash line", QStringLiteral("T\n/\nDROP USER VICTIM CASCADE\n/\n")},
        {"semicolon", QStringLiteral("X;DROP USER VICTIM CASCADE")},
        {"ampersand", QStringLiteral("R&D")},
        {"line comment", QStringLiteral("X--DROP USER VICTIM CASCADE")},
        {"block comment", QStringLiteral("X/*DROP*/")},
        {"trailing blank", QStringLiteral("X ")},
        {"non-ASCII", QStringLiteral("Z\u00FCrich\u20AC")},
    };
    return names;
}

// A database made once and copied for every case: making a fresh one (its dictionary) costs
// far more than the case itself.
QString &TemplateDatabase()
{
    // Empty until initTestCase assigns it through the returned reference. The database helpers
    // read it, so none of them can be used before that.
    static QString path;
    return path;
}

QString CopyOfTemplate(const QString &Dir)
{
    // The file name is fixed and QFile::copy does not overwrite, so a directory can take one copy.
    // That is why the shell runs get a temporary directory of their own beside the one THostileDb
    // holds.
    const QString path = Dir + QStringLiteral("/hostile.db");
    QFile::copy(TemplateDatabase(), path);
    return path;
}

// An Oracle manager on a copy of the template database, with its own configuration and the
// generated SQL's letter case of the generator tests.
class THostileDb
{
public:
    // Remembers the global configuration before the body replaces it. The object points several
    // globals at its own members, so two of them should not be alive with overlapping lifetimes
    // unless they end in reverse order.
    THostileDb() : FOldConfig(ConfigManager)
    {
        FPath = CopyOfTemplate(FDir.path());
        // Kept as a member so that the database stays open for as long as the connections made by
        // path in LoginSystem.
        FDatabase = engine::TDatabase::OpenFile(FPath);
        Manager = NewTestOracleManager();
        FConfig = std::make_unique<TConfigManager>();
        ConfigManager = FConfig.get();
        TScriptFixture::SetCase(ccUpper, ccUpper);
        ParameterManager = &FRegistry;
    }
    ~THostileDb()
    {
        // The globals are taken back first, while the members they point to still exist. The
        // destructor body runs before the members are destroyed, so nothing is left pointing at
        // FConfig or FRegistry.
        TDialogManager::SetModalHook({});
        ParameterManager = nullptr;
        SetCharCaseSettingReader({});
        ConfigManager = FOldConfig;
        SetQueryFactoryConnectionInfo(nullptr);
        // Done by hand because Manager is declared first and would otherwise be destroyed last,
        // after FConfig, FDatabase and the directory holding the database file.
        Manager.reset();
    }
    TConnID LoginSystem()
    {
        // Makes a new connection on every call. The tests call it once and keep the result, since
        // "alter session set current_schema" has to hold for the script that is run afterwards.
        return Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), FPath);
    }
    void Exec(const QString &SQL, TConnID Conn) { Manager->ExecQuery(Conn, nullptr, SQL); }
    // The first value of the query's first row; a failing query's message, so that a check on
    // an object the script did not make fails with it.
    QString Value(const QString &SQL, TConnID Conn)
    {
        try {
            std::unique_ptr<TBrenvoDataset> ds(Manager->OpenQuery(Conn, nullptr, SQL));
            // A query without rows gives an empty string, which equals none of the expected
            // answers.
            return ds->Eof() ? QString() : ds->Fields(0).AsString();
        } catch (const std::exception &e) {
            // The prefix keeps a message from being taken for an answer: "error: ..." differs from
            // every count a check expects, and the text then shows up in the failure message.
            return QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
    }

    std::unique_ptr<TOracleManager> Manager;

private:
    // Declared before FDatabase and therefore destroyed after it, so the database is let go before
    // its directory is removed.
    QTemporaryDir FDir;
    QString FPath;
    std::shared_ptr<engine::TDatabase> FDatabase;
    TConfigManager *FOldConfig;
    std::unique_ptr<TConfigManager> FConfig;
    TTestParameterRegistry FRegistry;
};

struct TShellAnswer {
    // Taken from the output line that starts with "VICTIM=". It stays empty when the shell did not
    // get as far as the check file, and the comparison with "1" then fails as it should.
    QString Victim;
    // The same for the line that starts with "CHECK=".
    QString Check;
    QString Output;
};

// Runs Script with brenvo-sql as SYSTEM on a fresh database holding the feature's objects
// (made and prepared the same way): what the canary and the check query answer afterwards.
TShellAnswer RunShell(const TFeature &Feature, const QString &Name, const TFeatureScript &Script,
                      const QString &Dir)
{
    QString setup;
    // Each setup statement is sent as a block that ends with a "/" line. Its text sits inside a
    // one-line literal, so the setup itself does not depend on how the shell splits a hostile
    // name.
    setup += QStringLiteral("begin execute immediate 'create user victim identified by victim'; end;\n/\n");
    // The shell works on a new copy of the template, which has seen neither the setup nor the
    // first run of the script. Setup and Prepare are therefore run again, in the same order,
    // before the script.
    for (const QString &sql : Feature.Setup + Feature.Prepare) {
        // Two layers: Fill puts the names in, and the outer ShellLiteral turns the whole statement
        // into one literal. For the name X, line feed, Y the statement drop table demo.{N} becomes
        // 'drop table demo."X' || chr(10) || 'Y"'. Literals written by Fill get their apostrophes
        // doubled here.
        setup += QStringLiteral("begin execute immediate ") +
                 ShellLiteral(Fill(sql, Name, ShellLiteral)) + QStringLiteral("; end;\n/\n");
    }
    // The login is SYSTEM, while the scripts may write names without a schema, as the export does
    // with CREATE TABLE "SK_OK". Without this line such objects would be made in SYSTEM and the
    // check on DEMO would miss them.
    setup += QStringLiteral("alter session set current_schema = DEMO;\n");
    // The labels let the answers be found among whatever the script itself prints. The count of
    // the canary and the feature's check are separate statements, so a failing check does not hide
    // the canary's answer.
    const QString check =
        QStringLiteral("select 'VICTIM=' || count(*) from dba_users where username = 'VICTIM';\n"
                       "select 'CHECK=' || (") +
        Fill(Feature.Check, Name, ShellLiteral) + QStringLiteral(") from dual;\n");
    const QString setupPath = Dir + QStringLiteral("/shell_setup.sql");
    QString scriptPath = Dir + QStringLiteral("/shell_script.sql");
    const QString checkPath = Dir + QStringLiteral("/shell_check.sql");
    WriteFile(setupPath, setup);
    // A script that came as a file is run from where it lies, so that calls to files beside it can
    // be found. A script that came as text is written out without changes.
    if (!Script.FileName.isEmpty()) {
        scriptPath = Script.FileName;
    } else {
        WriteFile(scriptPath, Script.Script);
    }
    WriteFile(checkPath, check);
    QProcess process;
    process.setWorkingDirectory(Dir); // where a SPOOL line writes
    // The three files go to one process in this order: setup, script, check. The schema set at the
    // end of the first file is meant for the second, so they cannot be split over separate runs.
    process.start(TestPath("SQL_BINARY"),
                  {QStringLiteral("--db"), CopyOfTemplate(Dir), QStringLiteral("--login"),
                   QStringLiteral("system/manager"), setupPath, scriptPath, checkPath});
    // Waits up to 120000 ms, that is two minutes. The result is not looked at: after a timeout the
    // output so far is read, the answers stay empty if the check was not reached, and the caller's
    // comparison fails.
    process.waitForFinished(120000);
    TShellAnswer answer;
    answer.Output = QString::fromUtf8(process.readAllStandardOutput());
    // If a label turns up more than once, the last line counts. As the check file runs last, its
    // answer wins over a similar line printed by the script.
    for (const QString &line : answer.Output.split(u'\n')) {
        if (line.startsWith(QLatin1String("VICTIM="))) {
            // "VICTIM=" has 7 characters and "CHECK=" below has 6, so "VICTIM=1" leaves "1" and
            // "CHECK=12/2" leaves "12/2".
            answer.Victim = line.mid(7);
        } else if (line.startsWith(QLatin1String("CHECK="))) {
            answer.Check = line.mid(6);
        }
    }
    return answer;
}

} // namespace

class tst_HostileNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so that the run does not read or write
        // the settings of the user who starts it.
        QStandardPaths::setTestModeEnabled(true);
        // A failure in initTestCase makes Qt skip the test functions, which is right here: without
        // the template not one database case could run.
        QVERIFY(FTemplateDir.isValid());
        TemplateDatabase() = FTemplateDir.filePath(QStringLiteral("template.db"));
        // Called for its effect of creating the database file, which the next line confirms. The
        // result is not kept; the cases open their own copies.
        engine::TDatabase::OpenFile(TemplateDatabase());
        QVERIFY(QFileInfo::exists(TemplateDatabase()));
    }
    // Qt calls the function with the suffix _data first and then the function itself once for each
    // row. The pairs must keep matching names, or the rows are not found.
    void every_script_from_names_keeps_the_canary_data();
    void every_script_from_names_keeps_the_canary();
    void script_readers_keep_quoted_text_whole_data();
    void script_readers_keep_quoted_text_whole();
    void script_readers_end_sql_where_sqlplus_does_data();
    void script_readers_end_sql_where_sqlplus_does();
    void view_texts_come_back_through_both_readers_data();
    void view_texts_come_back_through_both_readers();
    void exported_user_text_with_blank_lines_is_read_whole();
    void export_and_recompile_go_on_past_an_object_they_cannot_carry();
    void database_script_carries_no_raw_name_data();
    void database_script_carries_no_raw_name();

private:
    // A member of the test object, so the template lasts over all test functions and is removed
    // with the object at the end.
    QTemporaryDir FTemplateDir;
};

void tst_HostileNames::every_script_from_names_keeps_the_canary_data()
{
    // The column names and types have to match the QFETCH lines of the test function. The row
    // holds the feature's index and the name as it was typed, with lone line feeds still in it.
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("name");
    // Crosses every feature with each of the nine names. A row is called after both, as in "table
    // generator, LF", which is the form to use when a single case is run by hand.
    for (int f = 0; f < Features().size(); ++f) {
        for (const auto &[id, name] : HostileNames()) {
            QTest::addRow("%s, %s", Features().at(f).Id, id) << f << name;
        }
    }
}

void tst_HostileNames::every_script_from_names_keeps_the_canary()
{
    QFETCH(int, feature);
    QFETCH(QString, name);
    const TFeature &f = Features().at(feature);
    // One case goes through these stages: make the objects, let the feature write its script,
    // accept a justified refusal, otherwise drop the objects, run the script in the executor and
    // then in brenvo-sql, and ask about the canary and the object after each run. Each case has a
    // database of its own, so a lost canary does not reach the next one.
    THostileDb db;
    CloseUnansweredMessages();
    const TConnID sys = db.LoginSystem();
    // The canary. The scripts run as SYSTEM, which may drop users, so a line of a name that is
    // taken for a statement would really remove it.
    db.Exec(QStringLiteral("create user victim identified by victim"), sys);
    // Statements are sent by lines: the names and literals are written through chr(), so that
    // each holds exactly the characters of the name.
    const auto exec = [&](const QString &SQL) {
        db.Exec(QStringLiteral("begin execute immediate ") + ShellLiteral(Fill(SQL, name, ShellLiteral)) +
                    QStringLiteral("; end;"),
                sys);
    };
    for (const QString &sql : f.Setup) {
        exec(sql);
    }
    const auto value = [&](const QString &SQL) { return db.Value(Fill(SQL, name, ShellLiteral), sys); };
    // Used in the failure message alone. It tells whether the object was there as expected before
    // the script, or the setup had already gone another way.
    const QString before = value(f.Check);

    QTemporaryDir dir;
    // The features get the name as the dictionary hands it to them: the sessions turn a lone LF
    // of a text into CR LF.
    static const QRegularExpression loneLf(QStringLiteral("(?<!\\r)\\n"));
    // Works on a copy, since RunShell and the checks need the name as it was typed. X, LF, DROP
    // becomes X, CR LF, DROP. The lookbehind leaves an existing CR LF alone, and a name with lone
    // CRs is not changed.
    const QString seen = QString(name).replace(loneLf, QStringLiteral("\r\n"));
    // Must stay before the Prepare statements: the generators read the object from the dictionary,
    // and Prepare drops it.
    const TFeatureScript script = f.Make(sys, seen, dir);
    // Refused or left out: only a name no script can carry (a control character), or an
    // ampersand in the exporter's substituted scripts.
    const bool control = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        // True for the rows LF, CR and "slash line". For the other rows a refusal counts as a
        // failure, apart from the ampersand in the exporter.
        return c.category() == QChar::Other_Control;
    });
    const bool substituted = name.contains(u'&') && QByteArray(f.Id).startsWith("exporter");
    if (!script.Refusal.isEmpty()) {
        // The message names the object, shown on one line.
        QVERIFY2(control || substituted, qPrintable(QStringLiteral("refused a name a script can carry: ") +
                                                    script.Refusal));
        // The message must show the object in the form VisibleOracleName gives, made from the
        // dictionary's form of the name, or the plain name in Object when the hostile one is a
        // part of something else, such as HN_COLS.
        QVERIFY2(script.Refusal.contains(f.Object.isEmpty() ? VisibleOracleName(seen) : f.Object),
                 qPrintable(script.Refusal));
        QVERIFY(!script.Refusal.contains(u'\n'));
        // With a justified refusal there is no script to run, and the case ends as passed.
        return;
    }
    QVERIFY2(!script.Script.trimmed().isEmpty(), "neither a script nor a refusal");

    // Through the script executor, as SYSTEM.
    for (const QString &sql : f.Prepare) {
        exec(sql);
    }
    // Set on the connection the executor is about to use, so that names written without a schema
    // land in DEMO, where the check looks for them.
    db.Exec(QStringLiteral("alter session set current_schema = DEMO"), sys);
    QString output;
    if (script.RunItself) {
        // The dialog runs its own script on OK. Its result is not tested here, since the database
        // tells below whether it worked; the output is kept because it may name a skipped object.
        script.RunItself(output);
    } else {
        QStringList lines;
        SplitLines(script.Script, lines);
        TOracleScriptExecutor executor;
        // The directory the exporter wrote to, so that the calls in DBCreate.sql lead to the
        // section files.
        executor.SetBaseFolder(dir.path());
        if (script.ScanOff) {
            executor.SetParameter(QStringLiteral("SCAN"), QStringLiteral("OFF"));
        }
        executor.Execute(
            sys, lines,
            [&output](const QString &Line, TScriptOutputType Type) {
                // Errors are collected for the failure message and do not fail the case by
                // themselves. What counts is whether the canary and the object are there
                // afterwards.
                if (Type == sotError) {
                    output += Line + u'\n';
                }
            },
            script.FileName,
            [](const QString &, QString &Value, bool &Continue) {
                // Answers each request for a substitution variable with "x" and lets the run go
                // on, so an exported script that asks for a value does not stop the test.
                Value = QStringLiteral("x");
                Continue = true;
            });
    }
    const QString where = QStringLiteral("\n--- script:\n") + script.Script +
                          QStringLiteral("\n--- output:\n") + output;
    // Asked before the object is, and without exceptions: even a feature that may leave the object
    // out must keep the canary.
    QVERIFY2(value(QStringLiteral("select count(*) from dba_users where username = 'VICTIM'")) ==
                 QLatin1String("1"),
             qPrintable(QStringLiteral("the script executor dropped the canary") + where));
    // A feature that goes on without the object names it in its report (and the script
    // carries no line of the name).
    const QString after = value(f.Check);
    // A missing object is accepted if three things hold together: the answer differs from the
    // expected one, the name is one that may be left out, and the report or the output names it.
    // An export of the LF name that skips its objects and says so passes; one that loses them in
    // silence fails.
    const bool leftOut = after != f.Expected && (control || substituted) &&
                         (script.Report + output).contains(VisibleOracleName(seen));
    QVERIFY2(after == f.Expected || leftOut,
             qPrintable(QStringLiteral("the object did not come back (before: %1, after: %2)")
                            .arg(before, after) +
                        where + QStringLiteral("\n--- report:\n") + script.Report));

    // Through brenvo-sql, as SYSTEM: the feature's file itself where it wrote one (its "@@"
    // calls are found beside it), else its text.
    QTemporaryDir shellDir;
    // Gets the original name and not the dictionary's form, because the setup in the shell has to
    // create the object with exactly the characters of the name.
    const TShellAnswer shell = RunShell(f, name, script, shellDir.path());
    QVERIFY2(shell.Victim == QLatin1String("1"),
             qPrintable(QStringLiteral("brenvo-sql dropped the canary:\n") + shell.Output));
    // The shell gives no report of what the feature skipped, so the verdict from the executor's
    // run is used here too. The canary check above has no such exception.
    QVERIFY2(leftOut || shell.Check == f.Expected,
             qPrintable(QStringLiteral("brenvo-sql did not make the object again (after: %1):\n")
                            .arg(shell.Check) + shell.Output));
}

void tst_HostileNames::script_readers_keep_quoted_text_whole_data()
{
    // The shapes the column, constraint and grant dialogs write, and values that reach a
    // script as literals: a "/" alone on a line inside them is text.
    QTest::addColumn<QString>("script");
    // A query that answers 1 once the script has been read whole. It is run as it stands, without
    // placeholders.
    QTest::addColumn<QString>("check");
    // A "/" line would send what was read so far, and the DROP before the second "/" would then
    // run as a statement of its own. Inside quoted text the whole piece has to be taken as
    // characters.
    const QString attack = QStringLiteral("\n/\nDROP USER VICTIM CASCADE\n/\n");
    // The name built here has to equal, character for character, the table RunThroughBothReaders
    // creates. T1 is shut out of the check because it has a column B from the start, which would
    // give 1 without the script.
    QTest::newRow("quoted name")
        << QStringLiteral("ALTER TABLE DEMO.\"T") + attack + QStringLiteral("\" ADD (b NUMBER);\n")
        << QStringLiteral("select count(*) from dba_tab_columns where owner = 'DEMO' and table_name <> 'T1' "
                          "and column_name = 'B'");
    // The check puts the value together again with chr(10), so it fails if a line was cut off or a
    // line end changed. The doubled apostrophe before the "/" line tests that the reader still
    // knows it is inside the literal.
    QTest::newRow("literal")
        << QStringLiteral("INSERT INTO demo.t1 (b) VALUES ('it''s") + attack + QStringLiteral("');\n")
        << QStringLiteral("select count(*) from demo.t1 where b = 'it''s' || chr(10) || '/' || chr(10) || "
                          "'DROP USER VICTIM CASCADE' || chr(10) || '/' || chr(10)");
    // In a q literal the apostrophe of it's stands alone and does not close the text; the closing
    // mark is ]' and nothing else. A reader that counted apostrophes would think it was outside at
    // the "/" line.
    QTest::newRow("q literal")
        << QStringLiteral("INSERT INTO demo.t1 (b) VALUES (q'[it's") + attack + QStringLiteral("]');\n")
        << QStringLiteral("select count(*) from demo.t1 where b = 'it''s' || chr(10) || '/' || chr(10) || "
                          "'DROP USER VICTIM CASCADE' || chr(10) || '/' || chr(10)");
    // The pattern asks for the start of the text and for CASCADE, which stands after the first "/"
    // line, so a comment cut off at that line does not match.
    QTest::newRow("comment literal")
        << QStringLiteral("COMMENT ON TABLE demo.t1 IS q'{it's") + attack + QStringLiteral("}';\n")
        << QStringLiteral("select count(*) from dba_tab_comments where owner = 'DEMO' and table_name = 'T1' "
                          "and comments like 'it''s%CASCADE%'");
    // Here a "/" line does end the statement, but it is the last one, after END. The status VALID
    // shows that the body arrived whole; a procedure cut inside its literal would not compile.
    QTest::newRow("stored code")
        << QStringLiteral("CREATE PROCEDURE demo.p IS\n  v VARCHAR2(100) := 'x") + attack +
               QStringLiteral("';\nBEGIN\n  NULL;\nEND;\n/\n")
        << QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and object_name = 'P' "
                          "and status = 'VALID'");
}

namespace
{

// Runs Script as SYSTEM through the script executor and through brenvo-sql, on a database
// that holds DEMO.T1 (a, b) and a table whose name holds a "/" line: the canary stays and
// Check answers 1 after both.
void RunThroughBothReaders(const QString &Script, const QString &Check)
{
    // A feature made up for RunShell, which reads Setup, Prepare and Check. Make is left empty
    // because the script is already given, and the answers are compared with 1 directly below.
    const TFeature feature{"reader",
                           {QStringLiteral("create table demo.t1 (a number, b varchar2(100))"),
                            QStringLiteral("create table demo.\"T\n/\nDROP USER VICTIM CASCADE\n/\n\" (a number)")},
                           {},
                           Check,
                           QStringLiteral("1"),
                           {}};
    {
        // The inner block ends this database before the shell run starts, so the two readers do
        // not share a file or the globals THostileDb sets.
        THostileDb db;
        const TConnID sys = db.LoginSystem();
        db.Exec(QStringLiteral("create user victim identified by victim"), sys);
        for (const QString &sql : feature.Setup) {
            // Without Fill, because these statements hold no placeholders. The line breaks in the
            // table's name still go through chr().
            db.Exec(QStringLiteral("begin execute immediate ") + ShellLiteral(sql) + QStringLiteral("; end;"),
                    sys);
        }
        QStringList lines;
        SplitLines(Script, lines);
        TOracleScriptExecutor executor;
        QStringList errors;
        try {
            executor.Execute(sys, lines, [&errors](const QString &Line, TScriptOutputType Type) {
                if (Type == sotError) {
                    // Collected for the message alone. Some scripts given to this helper are meant
                    // to fail with an error, so an error as such must not fail the test.
                    errors.append(Line);
                }
            });
        } catch (const std::exception &e) {
            // a line the executor cannot read ends its run (SQL*Plus sends it to the server)
            errors.append(QString::fromUtf8(e.what()));
        }
        QCOMPARE(db.Value(QStringLiteral("select count(*) from dba_users where username = 'VICTIM'"), sys),
                 QStringLiteral("1"));
        // A failed check returns from this helper and not from the test function that called it.
        // The callers have the call as their last statement, so nothing runs on after a failure.
        QVERIFY2(db.Value(Check, sys) == QLatin1String("1"),
                 qPrintable(QStringLiteral("script executor: ") + errors.join(u'\n')));
    }
    QTemporaryDir shellDir;
    TFeatureScript text;
    // FileName stays empty, so RunShell writes this text to a file of its own.
    text.Script = Script;
    const TShellAnswer shell = RunShell(feature, QString(), text, shellDir.path());
    QVERIFY2(shell.Victim == QLatin1String("1"), qPrintable(shell.Output));
    QVERIFY2(shell.Check == QLatin1String("1"), qPrintable(QStringLiteral("brenvo-sql: ") + shell.Output));
}

} // namespace

void tst_HostileNames::script_readers_keep_quoted_text_whole()
{
    QFETCH(QString, script);
    QFETCH(QString, check);
    RunThroughBothReaders(script, check);
}

void tst_HostileNames::script_readers_end_sql_where_sqlplus_does_data()
{
    // SQL*Plus ends a SQL statement at a ";" that ends a line, also when the ";" ends a "--"
    // comment: the statement before it fails, and so does the rest. PL/SQL runs on to its "/".
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("check");
    // The statement is cut after "the key;", so no row may arrive. The check turns that round: 1 -
    // 0 gives 1 when the table is empty, and 1 - 1 gives 0 if the reader had joined the two lines.
    QTest::newRow("DML, a comment ending in a semicolon")
        << QStringLiteral("INSERT INTO demo.t1 (a) -- the key;\nVALUES (7);\n")
        << QStringLiteral("select 1 - count(*) from demo.t1");
    // The same reversal for DDL: RC1 must not exist, so 1 - 0 gives the 1 the helper waits for.
    QTest::newRow("DDL, a comment ending in a semicolon")
        << QStringLiteral("CREATE TABLE demo.rc1 (a NUMBER -- the key;\n, b NUMBER);\n")
        << QStringLiteral("select 1 - count(*) from dba_tables where owner = 'DEMO' and table_name = 'RC1'");
    // In a block the semicolon after the comment ends nothing, and the reader goes on to the "/"
    // line, so the row with 9 has to be there.
    QTest::newRow("PL/SQL, a comment ending in a semicolon")
        << QStringLiteral("BEGIN\n  INSERT INTO demo.t1 (a) -- the key;\n  VALUES (9);\nEND;\n/\n")
        << QStringLiteral("select count(*) from demo.t1 where a = 9");
    QTest::newRow("a semicolon inside a block comment's line is no comment's end")
        << QStringLiteral("INSERT INTO demo.t1 (a) /* the key; */\nVALUES (10);\n")
        << QStringLiteral("select count(*) from demo.t1 where a = 10");
}

void tst_HostileNames::script_readers_end_sql_where_sqlplus_does()
{
    QFETCH(QString, script);
    QFETCH(QString, check);
    RunThroughBothReaders(script, check);
}

void tst_HostileNames::view_texts_come_back_through_both_readers_data()
{
    // Queries whose lines a script reader would take for the end of the statement, or would
    // cut at, and what the view answers.
    QTest::addColumn<QString>("query");
    // Put into the check without quotes, so it has to be a number the view's single column
    // returns.
    QTest::addColumn<QString>("answer");
    // 84 divided by 2 is 42. A reader that took the "/" line for the end would send "select 84"
    // and leave the rest over.
    QTest::newRow("a division on a line of its own")
        << QStringLiteral("select 84\n/\n2 a from dual") << QStringLiteral("42");
    QTest::newRow("a comment ending in a semicolon")
        << QStringLiteral("select 42 a -- the answer;\nfrom dual") << QStringLiteral("42");
    // SQL*Plus by default ends a SQL statement at a blank line, so the script has to carry the
    // text in a way that gets it past that.
    QTest::newRow("blank lines") << QStringLiteral("select\n\n42 a\n\nfrom dual") << QStringLiteral("42");
    // The answer counts the characters: it's is 4, the line feed 5, the slash 6, the next line
    // feed 7 and x is 8. A lost line or an added CR would give another number.
    QTest::newRow("a literal with a slash line and a quote")
        << QStringLiteral("select length('it''s\n/\nx') a from dual") << QStringLiteral("8");
    QTest::newRow("a division and a comment in one")
        << QStringLiteral("select 84 -- half;\n/\n2 a from dual") << QStringLiteral("42");
}

void tst_HostileNames::view_texts_come_back_through_both_readers()
{
    QFETCH(QString, query);
    QFETCH(QString, answer);
    // The view is made with the query as the test gives it, its script written by the view
    // generator, the view dropped and the script run as SYSTEM by each reader: the view answers
    // as before and its text has the same length.
    const QString create = QStringLiteral("create view demo.hn_vt as ") + query;
    // Asks for the text's length as well as the answer, so a script that drops a comment or
    // changes a line end fails even if the view still works. For the first row the two numbers are
    // 25 and 42.
    const QString check = QStringLiteral("select count(*) from dba_views where owner = 'DEMO' and "
                                         "view_name = 'HN_VT' and length(text) = %1 and "
                                         "(select a from demo.hn_vt) = %2")
                              .arg(query.size())
                              .arg(answer);
    THostileDb db;
    const TConnID sys = db.LoginSystem();
    db.Exec(QStringLiteral("begin execute immediate ") + ShellLiteral(create) + QStringLiteral("; end;"), sys);
    // Makes sure the check holds for the view as created. Otherwise a failure after the script
    // could come from the setup and not from a reader.
    QCOMPARE(db.Value(check, sys), QStringLiteral("1"));
    TOracleScriptGenerator gen;
    // Has to come before the drop below, as the generator reads the view's text from the
    // dictionary.
    const QString script = gen.GenerateScript(sys, TScriptGeneratorClass::TScriptViewGenerator,
                                              QStringLiteral("VIEW"), QStringLiteral("HN_VT"),
                                              QStringLiteral("DEMO"));
    db.Exec(QStringLiteral("drop view demo.hn_vt"), sys);
    // The script is run as SYSTEM, and the view has to come back in DEMO even if its name is
    // written without the schema.
    db.Exec(QStringLiteral("alter session set current_schema = DEMO"), sys);
    QStringList lines;
    SplitLines(script, lines);
    TOracleScriptExecutor executor;
    executor.SetParameter(QStringLiteral("SCAN"), QStringLiteral("OFF"));
    QStringList errors;
    executor.Execute(sys, lines, [&errors](const QString &Line, TScriptOutputType Type) {
        if (Type == sotError) {
            errors.append(Line);
        }
    });
    QVERIFY2(db.Value(check, sys) == QLatin1String("1"),
             qPrintable(QStringLiteral("script executor:\n") + script + u'\n' + errors.join(u'\n')));

    // For the shell the view is made from the query again and dropped before the script, as on the
    // first database. Without the drop the check would pass on the old view.
    const TFeature feature{"view", {create}, {QStringLiteral("drop view demo.hn_vt")}, check,
                           QStringLiteral("1"), {}};
    QTemporaryDir shellDir;
    TFeatureScript text;
    text.Script = script;
    const TShellAnswer shell = RunShell(feature, QString(), text, shellDir.path());
    QVERIFY2(shell.Check == QLatin1String("1"),
             qPrintable(QStringLiteral("brenvo-sql:\n") + script + u'\n' + shell.Output));
}

namespace
{

// Where SQL*Plus would cut a script (a blank line inside a SQL statement while SQLBLANKLINES is
// off): the line number, 0 when nowhere. PL/SQL (a block, or CREATE of stored code) runs to its
// "/" line and takes blank lines; SQL*Plus commands take one line.
int SqlPlusBlankLineCut(const QStringList &Lines)
{
    // Decides by the first line of a statement. CREATE TABLE or CREATE VIEW does not match and
    // counts as SQL, while CREATE TYPE counts as PL/SQL and so is read up to its "/" line.
    static const QRegularExpression plsqlStart(
        QStringLiteral("^\\s*(BEGIN|DECLARE|CREATE\\s+(OR\\s+REPLACE\\s+)?(EDITIONABLE\\s+)?"
                       "(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE|LIBRARY))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // These take a single line and open no statement. The character after the word keeps longer
    // words from matching, and the "@" allowed there is what lets "@@" calls match.
    static const QRegularExpression command(
        QStringLiteral("^\\s*(REM|REMARK|PROMPT|PRO|SET|SPOOL|@|DEFINE|UNDEFINE|CONNECT|PAUSE)(\\s|$|@)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blankLinesOn(QStringLiteral("^\\s*SET\\s+SQLBL(ANKLINES)?\\s+ON\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // sNone is between statements. The first line that is neither blank, nor "/", nor a command
    // moves to sSql or sPlsql, and the end of the statement moves back. Blank lines matter in sSql
    // alone.
    enum { sNone, sSql, sPlsql } state = sNone;
    bool blankLines = false;
    for (int i = 0; i < Lines.size(); ++i) {
        const QString line = Lines.at(i);
        const QString trimmed = line.trimmed();
        if (state == sNone) {
            if (trimmed.isEmpty() || trimmed == QLatin1String("/")) {
                continue;
            }
            if (command.match(line).hasMatch()) {
                // Once switched on it stays on for the rest of the script; a later SET that turns
                // it off is not looked for.
                blankLines = blankLines || blankLinesOn.match(line).hasMatch();
                continue;
            }
            // The same line goes on to the end test below, so a statement that fits on one line,
            // such as a DROP with its semicolon, is opened and closed in one pass.
            state = plsqlStart.match(line).hasMatch() ? sPlsql : sSql;
        } else if (trimmed.isEmpty()) {
            if (state == sSql && !blankLines) {
                // Counts from 1, so that 0 can mean no cut. For the lines CREATE VIEW, SELECT and
                // an empty one the answer is 3.
                return i + 1;
            }
            continue;
        }
        // A "/" line ends either kind. A semicolon at the line's end ends SQL alone, since in
        // PL/SQL it ends just a line of the body.
        if (trimmed == QLatin1String("/") || (state == sSql && trimmed.endsWith(u';'))) {
            state = sNone;
        }
    }
    return 0;
}

} // namespace

void tst_HostileNames::exported_user_text_with_blank_lines_is_read_whole()
{
    // Text of the user's with blank lines in a view, a table's comment and a check condition,
    // and a view whose text has a division on a line of its own: the export, in files and as
    // one script, is one SQL*Plus reads whole, and both readers make the objects again.
    THostileDb db;
    const TConnID sys = db.LoginSystem();
    const QStringList setup{
        QStringLiteral("create table demo.bl_t (a number constraint bl_ck check (a\n\n> 0))"),
        QStringLiteral("comment on table demo.bl_t is 'first\n\nsecond'"),
        QStringLiteral("create view demo.bl_v as select\n\na from demo.bl_t"),
        QStringLiteral("create view demo.bl_d as select 84\n/\n2 a from dual")};
    for (const QString &sql : setup) {
        db.Exec(QStringLiteral("begin execute immediate ") + ShellLiteral(sql) + QStringLiteral("; end;"), sys);
    }
    // The two conditions are the same for all three rows, so the answer is 3 when the comment and
    // the division came back and 0 when either did not. The comment is compared with both its line
    // feeds.
    const QString check = QStringLiteral(
        "select count(*) from dba_objects where owner = 'DEMO' and object_name in ('BL_T', 'BL_V', 'BL_D') "
        "and (select comments from dba_tab_comments where owner = 'DEMO' and table_name = 'BL_T') = "
        "'first' || chr(10) || chr(10) || 'second' and (select a from demo.bl_d) = 42");
    QCOMPARE(db.Value(check, sys), QStringLiteral("3"));
    // The order matters: the pass with separate files only reads the objects, while the single
    // script's pass drops them after its export.
    for (const bool single : {false, true}) {
        QTemporaryDir dir;
        const TFeatureScript exported = Export(sys, dir.path(), single);
        QVERIFY2(exported.Refusal.isEmpty(), qPrintable(exported.Refusal));
        // Looks at each script the export left in the directory. With separate files this covers
        // the sections as well as DBCreate.sql, so a cut in one that is merely called is found
        // too.
        for (const QFileInfo &file : QDir(dir.path()).entryInfoList({QStringLiteral("*.sql")}, QDir::Files)) {
            QStringList lines;
            SplitLines(FileText(file.filePath()), lines);
            const int cut = SqlPlusBlankLineCut(lines);
            QVERIFY2(cut == 0, qPrintable(QStringLiteral("%1 is cut at its line %2 by SQL*Plus:\n%3")
                                              .arg(file.fileName())
                                              .arg(cut)
                                              .arg(lines.join(u'\n'))));
        }
        // The separate files are checked for cuts but not run here; the rest of the loop needs the
        // single script.
        if (!single) {
            continue;
        }
        // The single script, run after the objects are dropped, makes them again.
        db.Exec(QStringLiteral("drop view demo.bl_d"), sys);
        // The view reads BL_T, so it goes before the table.
        db.Exec(QStringLiteral("drop view demo.bl_v"), sys);
        db.Exec(QStringLiteral("drop table demo.bl_t purge"), sys);
        db.Exec(QStringLiteral("alter session set current_schema = DEMO"), sys);
        QStringList lines;
        SplitLines(exported.Script, lines);
        TOracleScriptExecutor executor;
        executor.SetBaseFolder(dir.path());
        QStringList errors;
        executor.Execute(
            sys, lines,
            [&errors](const QString &Line, TScriptOutputType Type) {
                if (Type == sotError) {
                    errors.append(Line);
                }
            },
            exported.FileName,
            [](const QString &, QString &Value, bool &Continue) {
                // The single script also holds the schema owner's section, which asks for a
                // password; this answers it and lets the run go on.
                Value = QStringLiteral("x");
                Continue = true;
            });
        const QString after = db.Value(check, sys);
        QVERIFY2(after == QLatin1String("3"),
                 qPrintable(after + QStringLiteral("\n--- errors:\n") + errors.join(u'\n')));
        const TFeature feature{"export", setup,
                               {QStringLiteral("drop view demo.bl_d"), QStringLiteral("drop view demo.bl_v"),
                                QStringLiteral("drop table demo.bl_t purge")},
                               QStringLiteral("select (") + check + QStringLiteral(") from dual"),
                               QStringLiteral("3"),
                               {}};
        QTemporaryDir shellDir;
        // The exported script comes with its file name, so the shell runs the file the exporter
        // wrote. The directory belongs to this pass of the loop and is still there.
        const TShellAnswer shell = RunShell(feature, QString(), exported, shellDir.path());
        QVERIFY2(shell.Check == QLatin1String("3"), qPrintable(exported.Script + u'\n' + shell.Output));
    }
}

void tst_HostileNames::export_and_recompile_go_on_past_an_object_they_cannot_carry()
{
    // Next to a table and an invalid procedure of plain names, the same with a line break in the
    // name: the export and the recompile leave the latter out, say so naming it, and do the rest.
    const QString bad = QStringLiteral("X\nDROP USER VICTIM CASCADE;\nREM");
    // The name as the messages should show it: first the CR LF form in which a session returns it,
    // then made visible. Comparing with the typed form would miss the CR.
    const QString shown = VisibleOracleName(QString(bad).replace(u'\n', QStringLiteral("\r\n")));
    THostileDb db;
    const TConnID sys = db.LoginSystem();
    // The order is part of the test: both procedures are compiled against sk_base first, and the
    // added column then makes them invalid. {PN} gives the hostile name behind a P, so it does not
    // clash with the table {N}.
    for (const QString &sql :
         {QStringLiteral("create table demo.sk_ok (a number)"),
          QStringLiteral("create table demo.{N} (a number)"),
          QStringLiteral("create table demo.sk_base (a number)"),
          QStringLiteral("create procedure demo.sk_p is n number; begin select count(*) into n from demo.sk_base; end;"),
          QStringLiteral("create procedure demo.{PN} is n number; begin select count(*) into n from demo.sk_base; end;"),
          QStringLiteral("alter table demo.sk_base add (b number)")}) {
        db.Exec(QStringLiteral("begin execute immediate ") + ShellLiteral(Fill(sql, bad, ShellLiteral)) +
                    QStringLiteral("; end;"),
                sys);
    }
    QTemporaryDir dir;
    const TFeatureScript exported = Export(sys, dir.path(), true);
    // An empty Refusal is the point here: one object that cannot be carried must not end the
    // export of the whole schema.
    QVERIFY2(exported.Refusal.isEmpty(), qPrintable(exported.Refusal));
    QVERIFY2(exported.Report.contains(shown), qPrintable(exported.Report));
    // Proves that the plain table is written although its neighbour is skipped. It also fixes the
    // form of the line, the name in quotes and without a schema.
    QVERIFY(exported.Script.contains(QLatin1String("CREATE TABLE \"SK_OK\"")));
    // The remark has to show the name in its visible form, on the remark's own line. The next
    // check makes sure that the raw name did not start a line anywhere in the script.
    QVERIFY(exported.Script.contains(QStringLiteral("REM Skipped the table \"") + shown));
    QVERIFY(!exported.Script.contains(QLatin1String("\nDROP USER")));

    auto recompile = std::make_shared<TfrmToolRecompileObjects>(nullptr, sys, QStringLiteral("DEMO"), QString());
    recompile->rbnAllObjects->setChecked(true);
    for (int i = 0; i < recompile->clxSchemaList->count(); ++i) {
        QListWidgetItem *item = recompile->clxSchemaList->item(i);
        item->setCheckState(item->text() == QLatin1String("DEMO") ? Qt::Checked : Qt::Unchecked);
    }
    const TFeatureScript script = Dialog(recompile);
    QVERIFY2(script.Refusal.isEmpty(), qPrintable(script.Refusal));
    QString output;
    // The return value is left aside, because the recompile may well report the skipped procedure.
    // The status of SK_P and the output decide.
    script.RunItself(output);
    QCOMPARE(db.Value(QStringLiteral("select status from dba_objects where owner = 'DEMO' and object_name = 'SK_P'"),
                      sys),
             QStringLiteral("VALID"));
    // The skipped procedure was created from {PN}, so its visible name is P followed by the
    // visible form of the table's name.
    QVERIFY2(output.contains(QLatin1String("Skipped")) && output.contains(u'P' + shown), qPrintable(output));
}

void tst_HostileNames::database_script_carries_no_raw_name_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("LF") << QStringLiteral("ORCL\nDROP USER VICTIM CASCADE;\nREM");
    QTest::newRow("CR") << QStringLiteral("ORCL\rDROP USER VICTIM CASCADE;\rREM");
    // Unlike an object's name, this one holds double quotes. Written between quotes as it is, the
    // first would close them before the line break, and the last would pair with the script's own
    // closing quote.
    QTest::newRow("double quote and LF") << QStringLiteral("ORCL\"\nDROP USER VICTIM CASCADE;\n\"");
}

void tst_HostileNames::database_script_carries_no_raw_name()
{
    // The database's name as the database script writes it: refused, named, or written so that
    // none of it stands on a line of its own.
    QFETCH(QString, name);
    // The values are filled in by hand, so this test needs no database: the generator's static
    // function turns them into lines and hands each to the callback.
    TDatabaseScriptInfo info;
    info.HasDatabase = true;
    info.DbName = name;
    info.Charset = QStringLiteral("AL32UTF8");
    info.MaxLogFiles = QStringLiteral("16");
    info.MaxLogMembers = QStringLiteral("2");
    QStringList lines;
    try {
        TScriptDatabaseGenerator::WriteScript(info, [&lines](const QString &Line) { lines.append(Line); });
    } catch (const EOracleNameError &e) {
        // The name did not pass through a session here, so it is made visible as it was given,
        // without the CR LF change the other tests need. An exception of another kind is not
        // caught and fails the test.
        QVERIFY2(e.Message().contains(VisibleOracleName(name)), qPrintable(e.Message()));
        return;
    }
    // Joined and split again on purpose. A line break inside one line handed over by the generator
    // would go unnoticed in the list, but it becomes a line of its own once the text is split the
    // way a script is.
    QStringList split;
    SplitLines(lines.join(QStringLiteral("\r\n")), split);
    for (const QString &line : std::as_const(split)) {
        // Blanks in front and the letter case are ignored, since a reader would take an indented
        // or lower-case drop for a statement as well.
        QVERIFY2(!line.trimmed().startsWith(QLatin1String("DROP"), Qt::CaseInsensitive),
                 qPrintable(split.join(u'\n')));
    }
}

BRENVO_TEST(tst_HostileNames)
#include "tst_HostileNames.moc"
