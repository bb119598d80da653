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
    QString Refusal;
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
    const char *Id;
    QStringList Setup;
    QStringList Prepare;
    QString Check;
    QString Expected;
    std::function<TFeatureScript(TConnID, const QString &, QTemporaryDir &)> Make;
};

QString Quoted(const QString &Name)
{
    // The test writes its own objects: the name as Oracle takes it, whatever it holds.
    return u'"' + Name + u'"';
}

// A literal brenvo-sql reads whole on one line: control characters through chr().
QString ShellLiteral(const QString &Value)
{
    QString text = QStringLiteral("'");
    for (const QChar c : Value) {
        if (c.unicode() < 32) {
            text += QStringLiteral("' || chr(%1) || '").arg(c.unicode());
        } else if (c == u'\'') {
            text += QStringLiteral("''");
        } else {
            text += c;
        }
    }
    return text + u'\'';
}

QString Fill(QString Text, const QString &Name, const std::function<QString(const QString &)> &Literal)
{
    Text.replace(QLatin1String("{LVN}"), Literal(QStringLiteral("V") + Name));
    Text.replace(QLatin1String("{LPN}"), Literal(QStringLiteral("P") + Name));
    Text.replace(QLatin1String("{LN}"), Literal(Name));
    Text.replace(QLatin1String("{VN}"), Quoted(QStringLiteral("V") + Name));
    Text.replace(QLatin1String("{PN}"), Quoted(QStringLiteral("P") + Name));
    Text.replace(QLatin1String("{N}"), Quoted(Name));
    return Text;
}

QString FileText(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteFile(const QString &Path, const QString &Text)
{
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text.toUtf8());
}

class TSilentProgress : public TScriptExportProgress
{
public:
    void SetInfo(const QString &) override {}
    bool Aborted() const override { return false; }
};

TFeatureScript Refused(const std::exception &E)
{
    TFeatureScript s;
    s.Refusal = QString::fromUtf8(E.what());
    return s;
}

// A generator's script of the object, run without substitution as its text stands.
TFeature Generator(const char *Id, TScriptGeneratorClass Class, const char *Type,
                   const QStringList &Setup, const QString &Drop, const QString &Check)
{
    return {Id, Setup, {Drop}, Check, QStringLiteral("1"),
            [Class, Type](TConnID Sys, const QString &Name, QTemporaryDir &) {
                try {
                    TOracleScriptGenerator gen;
                    TFeatureScript s;
                    s.Script = gen.GenerateScript(Sys, Class, QLatin1String(Type), Name,
                                                  QStringLiteral("DEMO"));
                    s.ScanOff = true;
                    return s;
                } catch (const std::exception &e) {
                    return Refused(e);
                }
            }};
}

const QString TableN = QStringLiteral("create table demo.{N} (a number, b varchar2(30))");
const QString TableT1 = QStringLiteral("create table demo.t1 (a number)");
const QString ProcN = QStringLiteral("create procedure demo.{N} is begin null; end;");

TScriptExportOptions ExportOptions(TConnID Sys, const QString &Dir, bool Single)
{
    TScriptExportOptions options;
    options.ConnID = Sys;
    options.Schema = QStringLiteral("DEMO");
    options.OutputDir = Dir;
    options.SingleFile = Single;
    TScriptExportFileNames names;
    UpdateFileNames(names, SchemaToPrefix(options.Schema), options.Schema);
    for (const TScriptExportSection s : {sesTables, sesViews, sesProcedures}) {
        options.Sections[s].Checked = true;
        options.Sections[s].FileName = names.Names[s];
    }
    options.SingleFileName = names.SingleFileName;
    return options;
}

TFeatureScript Export(TConnID Sys, const QString &Dir, bool Single)
{
    const TScriptExportOptions options = ExportOptions(Sys, Dir, Single);
    TOracleScriptGenerator gen;
    TSilentProgress progress;
    try {
        ExportScripts(gen, options, progress, {});
    } catch (const std::exception &e) {
        return Refused(e);
    }
    TFeatureScript s;
    if (Single) {
        s.FileName = QDir(Dir).filePath(options.SingleFileName);
        s.Script = FileText(s.FileName);
    } else {
        // The executor runs DBCreate.sql with its calls; the shell, which reads no "@@", gets
        // the section files themselves.
        s.FileName = QDir(Dir).filePath(QStringLiteral("DBCreate.sql"));
        s.Script = FileText(s.FileName);
    }
    return s;
}

// A dialog opened as SYSTEM on DEMO: its script, and its own run on OK.
template <class TDialog>
TFeatureScript Dialog(std::shared_ptr<TDialog> D)
{
    TFeatureScript s;
    try {
        s.Script = D->BuildScript().join(QLatin1Char('\n'));
    } catch (const std::exception &e) {
        return Refused(e);
    }
    s.ScanOff = true;
    s.RunItself = [D](QString &Output) {
        TMessageAnswers answers(QStringLiteral("btnYes"));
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
        // A synonym over a database link: the link's name is the hostile one.
        {"synonym generator, the table's name",
         {TableN, QStringLiteral("create synonym demo.hn_ts for demo.{N}")},
         {QStringLiteral("drop synonym demo.hn_ts")},
         QStringLiteral("select count(*) from dba_synonyms where owner = 'DEMO' and "
                        "synonym_name = 'HN_TS' and table_name = {LN}"),
         QStringLiteral("1"),
         [](TConnID Sys, const QString &, QTemporaryDir &) {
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
             OracleScriptGenerator = &gen;
             const auto restore = qScopeGuard([saved] { OracleScriptGenerator = saved; });
             try {
                 auto loader = TProcedureDefinitionLoader::Class()(
                     nullptr, Sys, QStringLiteral("DEMO"), Name, QStringLiteral("PROCEDURE"));
                 TFeatureScript s;
                 s.Script = loader->Script().join(u'\n');
                 s.ScanOff = true;
                 return s;
             } catch (const std::exception &e) {
                 return Refused(e);
             }
         }},
        {"exporter files and DBCreate.sql",
         {TableN, QStringLiteral("create view demo.{VN} as select a from demo.{N}"),
          QStringLiteral("create procedure demo.{PN} is begin null; end;")},
         {QStringLiteral("drop view demo.{VN}"), QStringLiteral("drop procedure demo.{PN}"),
          QStringLiteral("drop table demo.{N}")},
         QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and object_name "
                        "in ({LN}, {LVN}, {LPN}) and object_type in ('TABLE', 'VIEW', "
                        "'PROCEDURE')"),
         QStringLiteral("3"),
         [](TConnID Sys, const QString &, QTemporaryDir &Dir) {
             return Export(Sys, Dir.path(), false);
         }},
        {"exporter single script",
         {TableN, QStringLiteral("create view demo.{VN} as select a from demo.{N}"),
          QStringLiteral("create procedure demo.{PN} is begin null; end;")},
         {QStringLiteral("drop view demo.{VN}"), QStringLiteral("drop procedure demo.{PN}"),
          QStringLiteral("drop table demo.{N}")},
         QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and object_name "
                        "in ({LN}, {LVN}, {LPN}) and object_type in ('TABLE', 'VIEW', "
                        "'PROCEDURE')"),
         QStringLiteral("3"),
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
             auto d = std::make_shared<TfrmToolRecompileObjects>(nullptr, Sys, QStringLiteral("DEMO"),
                                                                 QString());
             d->rbnAllObjects->setChecked(true);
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
             d->Rights[0]->setChecked(true);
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
    static QString path;
    return path;
}

QString CopyOfTemplate(const QString &Dir)
{
    const QString path = Dir + QStringLiteral("/hostile.db");
    QFile::copy(TemplateDatabase(), path);
    return path;
}

// An Oracle manager on a copy of the template database, with its own configuration and the
// generated SQL's letter case of the generator tests.
class THostileDb
{
public:
    THostileDb() : FOldConfig(ConfigManager)
    {
        FPath = CopyOfTemplate(FDir.path());
        FDatabase = engine::TDatabase::OpenFile(FPath);
        Manager = NewTestOracleManager();
        FConfig = std::make_unique<TConfigManager>();
        ConfigManager = FConfig.get();
        TScriptFixture::SetCase(ccUpper, ccUpper);
        ParameterManager = &FRegistry;
    }
    ~THostileDb()
    {
        TDialogManager::SetModalHook({});
        ParameterManager = nullptr;
        SetCharCaseSettingReader({});
        ConfigManager = FOldConfig;
        SetQueryFactoryConnectionInfo(nullptr);
        Manager.reset();
    }
    TConnID LoginSystem()
    {
        return Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), FPath);
    }
    void Exec(const QString &SQL, TConnID Conn) { Manager->ExecQuery(Conn, nullptr, SQL); }
    QString Value(const QString &SQL, TConnID Conn)
    {
        std::unique_ptr<TBrenvoDataset> ds(Manager->OpenQuery(Conn, nullptr, SQL));
        return ds->Eof() ? QString() : ds->Fields(0).AsString();
    }

    std::unique_ptr<TOracleManager> Manager;

private:
    QTemporaryDir FDir;
    QString FPath;
    std::shared_ptr<engine::TDatabase> FDatabase;
    TConfigManager *FOldConfig;
    std::unique_ptr<TConfigManager> FConfig;
    TTestParameterRegistry FRegistry;
};

struct TShellAnswer {
    QString Victim;
    QString Check;
    QString Output;
};

// Runs Script with brenvo-sql as SYSTEM on a fresh database holding the feature's objects
// (made and prepared the same way): what the canary and the check query answer afterwards.
TShellAnswer RunShell(const TFeature &Feature, const QString &Name, const TFeatureScript &Script,
                      const QString &Dir)
{
    QString setup;
    setup += QStringLiteral("begin execute immediate 'create user victim identified by victim'; end;\n/\n");
    for (const QString &sql : Feature.Setup + Feature.Prepare) {
        setup += QStringLiteral("begin execute immediate ") +
                 ShellLiteral(Fill(sql, Name, ShellLiteral)) + QStringLiteral("; end;\n/\n");
    }
    setup += QStringLiteral("alter session set current_schema = DEMO;\n");
    const QString check =
        QStringLiteral("select 'VICTIM=' || count(*) from dba_users where username = 'VICTIM';\n"
                       "select 'CHECK=' || (") +
        Fill(Feature.Check, Name, ShellLiteral) + QStringLiteral(") from dual;\n");
    const QString setupPath = Dir + QStringLiteral("/shell_setup.sql");
    QString scriptPath = Dir + QStringLiteral("/shell_script.sql");
    const QString checkPath = Dir + QStringLiteral("/shell_check.sql");
    WriteFile(setupPath, setup);
    if (!Script.FileName.isEmpty()) {
        scriptPath = Script.FileName;
    } else {
        WriteFile(scriptPath, Script.Script);
    }
    WriteFile(checkPath, check);
    QProcess process;
    process.setWorkingDirectory(Dir); // where a SPOOL line writes
    process.start(TestPath("SQL_BINARY"),
                  {QStringLiteral("--db"), CopyOfTemplate(Dir), QStringLiteral("--login"),
                   QStringLiteral("system/manager"), setupPath, scriptPath, checkPath});
    process.waitForFinished(120000);
    TShellAnswer answer;
    answer.Output = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &line : answer.Output.split(u'\n')) {
        if (line.startsWith(QLatin1String("VICTIM="))) {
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
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(FTemplateDir.isValid());
        TemplateDatabase() = FTemplateDir.filePath(QStringLiteral("template.db"));
        engine::TDatabase::OpenFile(TemplateDatabase());
        QVERIFY(QFileInfo::exists(TemplateDatabase()));
    }
    void every_script_from_names_keeps_the_canary_data();
    void every_script_from_names_keeps_the_canary();
    void script_readers_keep_quoted_text_whole_data();
    void script_readers_keep_quoted_text_whole();

private:
    QTemporaryDir FTemplateDir;
};

void tst_HostileNames::every_script_from_names_keeps_the_canary_data()
{
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("name");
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
    THostileDb db;
    CloseUnansweredMessages();
    const TConnID sys = db.LoginSystem();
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
    const QString before = value(f.Check);

    QTemporaryDir dir;
    // The features get the name as the dictionary hands it to them: the sessions turn a lone LF
    // of a text into CR LF.
    static const QRegularExpression loneLf(QStringLiteral("(?<!\\r)\\n"));
    const QString seen = QString(name).replace(loneLf, QStringLiteral("\r\n"));
    const TFeatureScript script = f.Make(sys, seen, dir);
    if (!script.Refusal.isEmpty()) {
        // Refused: only a name no script can carry (a control character), or an ampersand in
        // the exporter's substituted scripts; the message names the object, shown on one line.
        const bool control = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.category() == QChar::Other_Control;
        });
        const bool substituted = name.contains(u'&') && QByteArray(f.Id).startsWith("exporter");
        QVERIFY2(control || substituted, qPrintable(QStringLiteral("refused a name a script can carry: ") +
                                                    script.Refusal));
        QVERIFY2(script.Refusal.contains(VisibleOracleName(seen)), qPrintable(script.Refusal));
        QVERIFY(!script.Refusal.contains(u'\n'));
        return;
    }
    QVERIFY2(!script.Script.trimmed().isEmpty(), "neither a script nor a refusal");

    // Through the script executor, as SYSTEM.
    for (const QString &sql : f.Prepare) {
        exec(sql);
    }
    db.Exec(QStringLiteral("alter session set current_schema = DEMO"), sys);
    QString output;
    if (script.RunItself) {
        script.RunItself(output);
    } else {
        QStringList lines;
        SplitLines(script.Script, lines);
        TOracleScriptExecutor executor;
        executor.SetBaseFolder(dir.path());
        if (script.ScanOff) {
            executor.SetParameter(QStringLiteral("SCAN"), QStringLiteral("OFF"));
        }
        executor.Execute(
            sys, lines,
            [&output](const QString &Line, TScriptOutputType Type) {
                if (Type == sotError) {
                    output += Line + u'\n';
                }
            },
            script.FileName,
            [](const QString &, QString &Value, bool &Continue) {
                Value = QStringLiteral("x");
                Continue = true;
            });
    }
    const QString where = QStringLiteral("\n--- script:\n") + script.Script +
                          QStringLiteral("\n--- output:\n") + output;
    QVERIFY2(value(QStringLiteral("select count(*) from dba_users where username = 'VICTIM'")) ==
                 QLatin1String("1"),
             qPrintable(QStringLiteral("the script executor dropped the canary") + where));
    QVERIFY2(value(f.Check) == f.Expected,
             qPrintable(QStringLiteral("the object did not come back (before: %1, after: %2)")
                            .arg(before, value(f.Check)) +
                        where));

    // Through brenvo-sql, as SYSTEM: the feature's file itself where it wrote one (its "@@"
    // calls are found beside it), else its text.
    QTemporaryDir shellDir;
    const TShellAnswer shell = RunShell(f, name, script, shellDir.path());
    QVERIFY2(shell.Victim == QLatin1String("1"),
             qPrintable(QStringLiteral("brenvo-sql dropped the canary:\n") + shell.Output));
    QVERIFY2(shell.Check == f.Expected,
             qPrintable(QStringLiteral("brenvo-sql did not make the object again (after: %1):\n")
                            .arg(shell.Check) + shell.Output));
}

void tst_HostileNames::script_readers_keep_quoted_text_whole_data()
{
    // The shapes the column, constraint and grant dialogs write, and values that reach a
    // script as literals: a "/" alone on a line inside them is text.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("check");
    const QString attack = QStringLiteral("\n/\nDROP USER VICTIM CASCADE\n/\n");
    QTest::newRow("quoted name")
        << QStringLiteral("ALTER TABLE DEMO.\"T") + attack + QStringLiteral("\" ADD (b NUMBER);\n")
        << QStringLiteral("select count(*) from dba_tab_columns where owner = 'DEMO' and table_name <> 'T1' "
                          "and column_name = 'B'");
    QTest::newRow("literal")
        << QStringLiteral("INSERT INTO demo.t1 (b) VALUES ('it''s") + attack + QStringLiteral("');\n")
        << QStringLiteral("select count(*) from demo.t1 where b = 'it''s' || chr(10) || '/' || chr(10) || "
                          "'DROP USER VICTIM CASCADE' || chr(10) || '/' || chr(10)");
    QTest::newRow("q literal")
        << QStringLiteral("INSERT INTO demo.t1 (b) VALUES (q'[it's") + attack + QStringLiteral("]');\n")
        << QStringLiteral("select count(*) from demo.t1 where b = 'it''s' || chr(10) || '/' || chr(10) || "
                          "'DROP USER VICTIM CASCADE' || chr(10) || '/' || chr(10)");
    QTest::newRow("comment literal")
        << QStringLiteral("COMMENT ON TABLE demo.t1 IS q'{it's") + attack + QStringLiteral("}';\n")
        << QStringLiteral("select count(*) from dba_tab_comments where owner = 'DEMO' and table_name = 'T1' "
                          "and comments like 'it''s%CASCADE%'");
    QTest::newRow("stored code")
        << QStringLiteral("CREATE PROCEDURE demo.p IS\n  v VARCHAR2(100) := 'x") + attack +
               QStringLiteral("';\nBEGIN\n  NULL;\nEND;\n/\n")
        << QStringLiteral("select count(*) from dba_objects where owner = 'DEMO' and object_name = 'P' "
                          "and status = 'VALID'");
}

void tst_HostileNames::script_readers_keep_quoted_text_whole()
{
    QFETCH(QString, script);
    QFETCH(QString, check);
    const TFeature feature{"reader",
                           {QStringLiteral("create table demo.t1 (a number, b varchar2(100))"),
                            QStringLiteral("create table demo.\"T\n/\nDROP USER VICTIM CASCADE\n/\n\" (a number)")},
                           {},
                           check,
                           QStringLiteral("1"),
                           {}};
    {
        THostileDb db;
        const TConnID sys = db.LoginSystem();
        db.Exec(QStringLiteral("create user victim identified by victim"), sys);
        for (const QString &sql : feature.Setup) {
            db.Exec(QStringLiteral("begin execute immediate ") + ShellLiteral(sql) + QStringLiteral("; end;"),
                    sys);
        }
        QStringList lines;
        SplitLines(script, lines);
        TOracleScriptExecutor executor;
        QStringList errors;
        executor.Execute(sys, lines, [&errors](const QString &Line, TScriptOutputType Type) {
            if (Type == sotError) {
                errors.append(Line);
            }
        });
        QCOMPARE(db.Value(QStringLiteral("select count(*) from dba_users where username = 'VICTIM'"), sys),
                 QStringLiteral("1"));
        QVERIFY2(db.Value(check, sys) == QLatin1String("1"), qPrintable(errors.join(u'\n')));
    }
    QTemporaryDir shellDir;
    TFeatureScript text;
    text.Script = script;
    const TShellAnswer shell = RunShell(feature, QString(), text, shellDir.path());
    QVERIFY2(shell.Victim == QLatin1String("1"), qPrintable(shell.Output));
    QVERIFY2(shell.Check == QLatin1String("1"), qPrintable(shell.Output));
}

BRENVO_TEST(tst_HostileNames)
#include "tst_HostileNames.moc"
