#include "TestRegistry.h"

#include "ScriptFixture.h"

#include "scripting/ScriptExport.h"

#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QTest>

// The export run without its window: every file of a whole export of a small schema byte for
// byte (under the default options, with each switch turned, and as one script), the index
// filter, object names that are no file names, the connect line of DBCreate.sql, Abort, a failing
// generation, the refusals in their order, and the prefix and file-name rules.
//
// BRENVO_UPDATE_GOLDEN=1 writes the expected files anew instead of comparing.
class tst_ScriptExport : public QObject
{
    Q_OBJECT
private slots:
    void golden_export_data();
    void golden_export();
    void dbsetup_without_tablespaces();
    void index_section_leaves_out_constraint_indexes();
    void object_names_stay_inside_the_folder();
    void abort_keeps_written_files_data();
    void abort_keeps_written_files();
    void abort_in_a_batch_read_ends_the_run_data();
    void abort_in_a_batch_read_ends_the_run();
    void failing_generation_ends_the_run();
    void kinds_without_dba_views_are_left_out_data();
    void kinds_without_dba_views_are_left_out();
    void round_trip_through_dbcreate_data();
    void round_trip_through_dbcreate();
    void refusals_data();
    void refusals();
    void schema_to_prefix_data();
    void schema_to_prefix();
    void file_names_follow_the_prefix();
};

namespace
{

const char *const ExportFixture[] = {
    "CREATE TABLE x_dept (deptno NUMBER(2) CONSTRAINT x_dept_pk PRIMARY KEY, dname VARCHAR2(14))",
    "CREATE TABLE x_emp (empno NUMBER(4) CONSTRAINT x_emp_pk PRIMARY KEY, "
    "ename VARCHAR2(10) CONSTRAINT x_emp_name_uk UNIQUE, deptno NUMBER(2), "
    "CONSTRAINT x_emp_dept_fk FOREIGN KEY (deptno) REFERENCES x_dept (deptno))",
    "CREATE INDEX x_emp_dept_ix ON x_emp (deptno)",
    "CREATE SEQUENCE x_emp_seq START WITH 10 INCREMENT BY 5",
    "CREATE SYNONYM x_staff FOR x_emp",
    "CREATE VIEW x_emp_v AS SELECT empno, ename FROM x_emp",
    "CREATE FUNCTION x_twice(p_n NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN p_n * 2;\nEND;",
    "CREATE PROCEDURE x_note(p_text VARCHAR2) IS\nBEGIN\n  NULL;\nEND x_note;",
    "CREATE PACKAGE x_pkg IS\n  FUNCTION one RETURN NUMBER;\nEND x_pkg;",
    "CREATE PACKAGE BODY x_pkg IS\n  FUNCTION one RETURN NUMBER IS BEGIN RETURN 1; END;\nEND x_pkg;",
    "CREATE TRIGGER x_emp_bi BEFORE INSERT ON x_emp FOR EACH ROW\nBEGIN\n  :new.ename := "
    "UPPER(:new.ename);\nEND;",
    "CREATE TYPE x_point AS OBJECT (x NUMBER, y NUMBER)",
    // comments go with their table's and view's scripts
    "COMMENT ON TABLE x_emp IS 'The staff, it''s all of them'",
    "COMMENT ON COLUMN x_emp.ename IS 'Name'",
    "COMMENT ON TABLE x_emp_v IS 'Staff names'",
};

const QString Schema = QStringLiteral("APPL_SHOP");

// Makes the schema APPL_SHOP with the fixture's objects; the export runs as SYSTEM, who may read
// the tablespace and user definitions. Returns SYSTEM's connection.
TConnID BuildSchema(TScriptFixture &Db)
{
    const TConnID sys = Db.Login(QStringLiteral("system"));
    Db.Exec(QStringLiteral("CREATE TABLESPACE shop_data DATAFILE 'shop01.dbf' SIZE 5M"), sys);
    Db.Exec(QStringLiteral("CREATE USER appl_shop IDENTIFIED BY shop_pw DEFAULT TABLESPACE shop_data "
                           "QUOTA UNLIMITED ON shop_data"),
            sys);
    Db.Exec(QStringLiteral("GRANT CREATE SESSION, CREATE TABLE, CREATE VIEW, CREATE PROCEDURE, "
                           "CREATE SEQUENCE, CREATE SYNONYM, CREATE TRIGGER, CREATE TYPE TO appl_shop"),
            sys);
    const TConnID owner = Db.Login(QStringLiteral("appl_shop"), QStringLiteral("shop_pw"));
    for (const char *sql : ExportFixture) {
        Db.Exec(QString::fromUtf8(sql), owner);
    }
    Db.Manager->EndConnection(owner);
    return sys;
}

class TFakeProgress : public TScriptExportProgress
{
public:
    void SetInfo(const QString &Info) override
    {
        Infos.append(Info);
        if (!AbortAt.isEmpty() && Info.startsWith(AbortAt)) {
            FAborted = true;
        }
    }
    bool Aborted() const override { return FAborted; }

    QStringList Infos;
    QString AbortAt;

private:
    bool FAborted = false;
};

// Every section ticked, the default file names of the schema's prefix.
TScriptExportOptions AllSections(TConnID ConnID, const QString &Schema, const QString &Dir)
{
    TScriptExportOptions options;
    options.ConnID = ConnID;
    options.Schema = Schema;
    options.OutputDir = Dir;
    TScriptExportFileNames names;
    UpdateFileNames(names, SchemaToPrefix(Schema), Schema);
    for (int s = 0; s < sesCount; ++s) {
        options.Sections[s].Checked = true;
        options.Sections[s].FileName = names.Names[s];
    }
    options.SingleFileName = names.SingleFileName;
    return options;
}

QMap<QString, QByteArray> ReadFolder(const QString &Dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(Dir, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) {
            files.insert(it.fileName(), f.readAll());
        }
    }
    return files;
}

QString FileText(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void tst_ScriptExport::golden_export_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("change");
    // change: 0 none, 1 no DBSetup.sql, 2 no DBCreate.sql, 3 no spooling, 4 no remarks, 5 one
    // script, 6 one script without DBSetup.sql, spooling and remarks
    QTest::newRow("defaults") << QStringLiteral("defaults") << 0;
    QTest::newRow("no DBSetup") << QStringLiteral("no_dbsetup") << 1;
    QTest::newRow("no DBCreate") << QStringLiteral("no_dbcreate") << 2;
    QTest::newRow("no spool") << QStringLiteral("no_spool") << 3;
    QTest::newRow("no remarks") << QStringLiteral("no_remarks") << 4;
    QTest::newRow("single script") << QStringLiteral("single") << 5;
    QTest::newRow("bare single script") << QStringLiteral("single_bare") << 6;
}

void tst_ScriptExport::golden_export()
{
    QFETCH(QString, name);
    QFETCH(int, change);
    TScriptFixture db;
    const TConnID sys = BuildSchema(db);
    QTemporaryDir out;
    TScriptExportOptions options = AllSections(sys, Schema, out.path());
    options.CreateDBSetup = change != 1 && change != 6;
    options.CreateDBCreate = change != 2;
    options.IncludeSpool = change != 3 && change != 6;
    options.IncludeRemarks = change != 4 && change != 6;
    options.SingleFile = change >= 5;

    TOracleScriptGenerator gen;
    TFakeProgress progress;
    QVERIFY(ExportScripts(gen, options, progress, {}));
    QVERIFY(gen.Tablespaces().isEmpty());
    QVERIFY(gen.SchemaBrowser());

    // The database of a connection is the engine's file path and the data files lie beside it:
    // both differ from run to run.
    const QByteArray database = db.Manager->GetDatabase(sys).toUtf8();
    QMap<QString, QByteArray> files = ReadFolder(out.path());
    for (QByteArray &bytes : files) {
        bytes.replace(database, "<database>");
        bytes.replace(db.Folder().toUtf8(), "<folder>");
    }
    const QString goldenDir = TestDataPath(QStringLiteral("/export/") + name);
    if (qEnvironmentVariableIsSet("BRENVO_UPDATE_GOLDEN")) {
        QDir(goldenDir).removeRecursively();
        QDir().mkpath(goldenDir);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(goldenDir + u'/' + it.key());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
        return;
    }
    const QMap<QString, QByteArray> expected = ReadFolder(goldenDir);
    QCOMPARE(files.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(files.value(it.key()) == it.value(),
                 qPrintable(it.key() + QStringLiteral(":\n") +
                            QString::fromUtf8(files.value(it.key()))));
    }
}

void tst_ScriptExport::dbsetup_without_tablespaces()
{
    // A schema without tables or indexes has no tablespace to define: the REM lines stay.
    TScriptFixture db;
    const TConnID sys = db.Login(QStringLiteral("system"));
    db.Exec(QStringLiteral("CREATE USER appl_seq IDENTIFIED BY pw"), sys);
    db.Exec(QStringLiteral("CREATE SEQUENCE appl_seq.s1"), sys);
    QTemporaryDir out;
    TScriptExportOptions options = AllSections(sys, QStringLiteral("APPL_SEQ"), out.path());
    TOracleScriptGenerator gen;
    TFakeProgress progress;
    QVERIFY(ExportScripts(gen, options, progress, {}));
    QFile f(out.filePath(QStringLiteral("DBSetup.sql")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray expected = "\xEF\xBB\xBFREM\r\nUNDEFINE _APPLOWNER_\r\nUNDEFINE _TNSNAME_\r\n"
                                "REM\r\nREM\r\nREM\r\nREM\r\nDEFINE _APPLOWNER_ = 'APPL_SEQ'\r\n"
                                "DEFINE _TNSNAME_ = '@" +
                                db.Manager->GetDatabase(sys).toUtf8() +
                                "'\r\nREM\r\nREM\r\nREM\r\nREM eof DBSetup.sql\r\n";
    QCOMPARE(f.readAll(), expected);
}

void tst_ScriptExport::index_section_leaves_out_constraint_indexes()
{
    // x_emp_pk and x_emp_name_uk back their constraints and come with the table; the index of
    // a constraint of another name, and a plain one, are the index section's own.
    TScriptFixture db;
    const TConnID sys = BuildSchema(db);
    db.Exec(QStringLiteral("CREATE TABLE appl_shop.x_other (id NUMBER, code VARCHAR2(5))"), sys);
    db.Exec(QStringLiteral("CREATE UNIQUE INDEX appl_shop.x_other_code_ix ON appl_shop.x_other (code)"),
            sys);
    db.Exec(QStringLiteral("ALTER TABLE appl_shop.x_other ADD CONSTRAINT x_other_code_uk UNIQUE "
                           "(code) USING INDEX appl_shop.x_other_code_ix"),
            sys);
    db.Exec(QStringLiteral("CREATE TABLE appl_shop.x_anon (id NUMBER PRIMARY KEY)"), sys);
    QTemporaryDir out;
    TScriptExportOptions options = AllSections(sys, Schema, out.path());
    TOracleScriptGenerator gen;
    TFakeProgress progress;
    QVERIFY(ExportScripts(gen, options, progress, {}));
    const QString indexes = FileText(out.filePath(QStringLiteral("SHOPIndex.sql")));
    QStringList prompts;
    for (const QString &line : indexes.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("PROMPT"))) {
            prompts.append(line);
        }
    }
    QCOMPARE(prompts, (QStringList{QStringLiteral("PROMPT Creating index: X_EMP_DEPT_IX"),
                                   QStringLiteral("PROMPT Creating index: X_OTHER_CODE_IX")}));
    // Foreign keys: one script per referential constraint, nothing for the others.
    const QString keys = FileText(out.filePath(QStringLiteral("SHOPForeignKey.sql")));
    QCOMPARE(keys.count(QLatin1String("PROMPT Adding constraint")), 1);
    QVERIFY(keys.contains(QLatin1String("PROMPT Adding constraint X_EMP_DEPT_FK on table X_EMP")));
}

void tst_ScriptExport::object_names_stay_inside_the_folder()
{
    TScriptFixture db;
    const TConnID sys = BuildSchema(db);
    db.Exec(QStringLiteral("CREATE VIEW appl_shop.\"../x\" AS SELECT empno FROM appl_shop.x_emp"), sys);
    db.Exec(QStringLiteral("CREATE VIEW appl_shop.\"emp\" AS SELECT empno FROM appl_shop.x_emp"), sys);
    db.Exec(QStringLiteral("CREATE VIEW appl_shop.EMP AS SELECT empno FROM appl_shop.x_emp"), sys);
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    TScriptExportOptions options = AllSections(sys, Schema, folder);
    TOracleScriptGenerator gen;
    TFakeProgress progress;
    QVERIFY(ExportScripts(gen, options, progress, {}));

    QCOMPARE(QDir(parent.path()).entryList(QDir::Files), QStringList());
    const QString views = FileText(QDir(folder).filePath(QStringLiteral("SHOPView.sql")));
    QStringList calls;
    for (const QString &line : views.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("@@")) && line != QLatin1String("@@DBSetup.sql")) {
            calls.append(line.mid(2));
            QVERIFY2(QFileInfo::exists(QDir(folder).filePath(line.mid(2))), qPrintable(line));
        }
    }
    QVERIFY2(calls.size() == 4, qPrintable(calls.join(u' ')));
    QCOMPARE(QSet<QString>(calls.cbegin(), calls.cend()).size(), 4);
    for (const QString &call : calls) {
        QVERIFY2(!call.contains(u'/'), qPrintable(call));
    }
    // Each view's own text went to its own file.
    QStringList texts;
    for (const QString &call : calls) {
        texts.append(FileText(QDir(folder).filePath(call)));
    }
    QVERIFY(texts.filter(QStringLiteral("\"../x\"")).size() == 1);
    QVERIFY(texts.filter(QStringLiteral("\"emp\"")).size() == 1);
    QVERIFY(texts.filter(QStringLiteral("\"EMP\"")).size() == 1);
}

void tst_ScriptExport::abort_keeps_written_files_data()
{
    QTest::addColumn<bool>("single");
    QTest::newRow("section files") << false;
    QTest::newRow("single script") << true;
}

void tst_ScriptExport::abort_keeps_written_files()
{
    QFETCH(bool, single);
    TScriptFixture db;
    const TConnID sys = BuildSchema(db);
    QTemporaryDir out;
    TScriptExportOptions options = AllSections(sys, Schema, out.path());
    options.SingleFile = single;
    TOracleScriptGenerator gen;
    TFakeProgress progress;
    progress.AbortAt = QStringLiteral("Generating script for index");
    QVERIFY(!ExportScripts(gen, options, progress, {}));
    QVERIFY(gen.Tablespaces().isEmpty());
    QVERIFY(gen.SchemaBrowser());

    QStringList expected{QStringLiteral("DBSetup.sql")};
    if (!single) {
        expected << QStringLiteral("SHOPIndex.sql") << QStringLiteral("SHOPTable.sql");
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), expected);
    // No object after the first index was generated.
    QCOMPARE(progress.Infos.filter(QStringLiteral("Generating script for index")).size(), 1);
    QVERIFY(progress.Infos.filter(QStringLiteral("sequence")).isEmpty());
    if (!single) {
        QVERIFY(FileText(out.filePath(QStringLiteral("SHOPTable.sql")))
                    .contains(QLatin1String("PROMPT Creating table: X_EMP")));
    }
}

void tst_ScriptExport::abort_in_a_batch_read_ends_the_run_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("abortAt");
    QTest::addColumn<QString>("section"); // the kind whose batch was being read
    QTest::newRow("section files, the tables' first read")
        << false << "Reading the dictionary rows of" << "table";
    QTest::newRow("single script, the tables' first read")
        << true << "Reading the dictionary rows of" << "table";
    QTest::newRow("section files, the indexes' first read")
        << false << "Reading the dictionary rows of 1 objects (index)" << "index";
}

void tst_ScriptExport::abort_in_a_batch_read_ends_the_run()
{
    // The dictionary rows of a batch of objects are read before its first script; each read is a
    // progress report, and Abort pressed there ends the run after the object being written: no
    // further read, no further object.
    QFETCH(bool, single);
    QFETCH(QString, abortAt);
    QFETCH(QString, section);
    TScriptFixture db;
    const TConnID sys = BuildSchema(db);
    QTemporaryDir out;
    TScriptExportOptions options = AllSections(sys, Schema, out.path());
    options.SingleFile = single;
    TOracleScriptGenerator gen;
    TFakeProgress progress;
    progress.AbortAt = abortAt;
    QVERIFY(!ExportScripts(gen, options, progress, {}));
    qsizetype at = -1;
    for (qsizetype i = 0; i < progress.Infos.size() && at < 0; ++i) {
        at = progress.Infos.at(i).startsWith(abortAt) ? i : -1;
    }
    QVERIFY2(at > 0, qPrintable(progress.Infos.join(u'\n')));
    // the report before it announced the object whose batch was read; nothing came after
    QVERIFY(progress.Infos.at(at - 1).startsWith(QStringLiteral("Generating script for ") + section));
    QCOMPARE(progress.Infos.size(), at + 1);
    QVERIFY(gen.Tablespaces().isEmpty());
}

void tst_ScriptExport::failing_generation_ends_the_run()
{
    // With DBMS_METADATA asked for, a user who may read another schema's view but not the
    // dictionary cannot have its DDL: the run ends with the server's error after the files
    // written before, and says nothing of success. (The sections in export form, tables first,
    // are the program's own generators' whatever the setting.)
    TScriptFixture db;
    const TConnID sys = BuildSchema(db);
    db.Exec(QStringLiteral("CREATE USER reader IDENTIFIED BY reader"), sys);
    db.Exec(QStringLiteral("GRANT CREATE SESSION TO reader"), sys);
    db.Exec(QStringLiteral("GRANT SELECT ON appl_shop.x_emp_v TO reader"), sys);
    const TConnID reader = db.Login(QStringLiteral("reader"));
    db.Source().UseDbmsMetaData = true;
    QTemporaryDir out;
    TScriptExportOptions options = AllSections(reader, Schema, out.path());
    TOracleScriptGenerator gen;
    TFakeProgress progress;
    QString message;
    try {
        ExportScripts(gen, options, progress, {});
    } catch (const EBrenvoOracleError &e) {
        message = e.Message();
    }
    QVERIFY2(message.startsWith(QLatin1String(MetadataErrorPrefix)), qPrintable(message));
    QVERIFY(gen.Tablespaces().isEmpty());
    QVERIFY(gen.SchemaBrowser());
    // the sections before the views' are written, the views' and the later ones are not
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{"DBSetup.sql", "SHOPForeignKey.sql", "SHOPIndex.sql", "SHOPSequence.sql",
                          "SHOPSynonym.sql", "SHOPTable.sql"}));
}

void tst_ScriptExport::kinds_without_dba_views_are_left_out_data()
{
    QTest::addColumn<bool>("single");
    QTest::newRow("files") << false;
    QTest::newRow("one script") << true;
}

void tst_ScriptExport::kinds_without_dba_views_are_left_out()
{
    // The schema owner may not read the DBA views the tablespace and user definitions come
    // from: those two kinds are left out with the view each needed, every other kind is
    // exported and DBCreate.sql calls what was written.
    QFETCH(bool, single);
    TScriptFixture db;
    BuildSchema(db);
    const TConnID owner = db.Login(QStringLiteral("appl_shop"), QStringLiteral("shop_pw"));
    QTemporaryDir out;
    TScriptExportOptions options = AllSections(owner, Schema, out.path());
    options.SingleFile = single;
    TOracleScriptGenerator gen;
    TFakeProgress progress;
    QStringList leftOut;
    QVERIFY(ExportScripts(gen, options, progress, {}, &leftOut));
    QCOMPARE(leftOut.size(), 2);
    QVERIFY2(leftOut.at(0).startsWith(QLatin1String("Tablespace definitions not exported: this user "
                                                    "cannot read DBA_")) &&
                 leftOut.at(0).contains(QLatin1String("ORA-00942")),
             qPrintable(leftOut.at(0)));
    QVERIFY2(leftOut.at(1).startsWith(QLatin1String("Schema owner definition not exported: this "
                                                    "user cannot read DBA_USERS (ORA-00942")),
             qPrintable(leftOut.at(1)));
    QVERIFY(gen.Tablespaces().isEmpty());
    QVERIFY(gen.SchemaBrowser());
    const QDir dir(out.path());
    if (single) {
        const QString script = FileText(out.filePath(QStringLiteral("appl_shop.sql")));
        for (const char *expected : {"PROMPT Creating table: X_EMP", "PROMPT Creating view: X_EMP_V",
                                     "PROMPT Creating type: X_POINT", "CREATE SEQUENCE"}) {
            QVERIFY2(script.contains(QLatin1String(expected)), expected);
        }
        QVERIFY(!script.contains(QLatin1String("CREATE TABLESPACE")));
        QVERIFY(!script.contains(QLatin1String("CREATE USER")));
        return;
    }
    for (const char *file : {"SHOPTable.sql", "SHOPIndex.sql", "SHOPForeignKey.sql", "SHOPSequence.sql",
                             "SHOPSynonym.sql", "SHOPView.sql", "SHOPFunction.sql", "SHOPPackage.sql",
                             "SHOPProcedure.sql", "SHOPTrigger.sql", "SHOPType.sql", "DBCreate.sql"}) {
        QVERIFY2(dir.exists(QLatin1String(file)), file);
    }
    QVERIFY(!dir.exists(QStringLiteral("SHOPTablespace.sql")));
    QVERIFY(!dir.exists(QStringLiteral("SHOPUser.sql")));
    const QString create = FileText(out.filePath(QStringLiteral("DBCreate.sql")));
    QVERIFY(create.contains(QLatin1String("@@SHOPTable.sql")));
    QVERIFY(create.contains(QLatin1String("@@SHOPTrigger.sql")));
    QVERIFY(!create.contains(QLatin1String("@@SHOPTablespace.sql")));
    QVERIFY(!create.contains(QLatin1String("@@SHOPUser.sql")));
    QVERIFY(!create.contains(QLatin1String("CONNECT")));
}

namespace
{

// Answers the script's PAUSE with Ok.
class TRoundTripDialogs : public TDialogManagerSeam
{
public:
    QMessageBox::StandardButton Confirm(QWidget *, const QString &,
                                        QMessageBox::StandardButtons) override
    {
        return QMessageBox::Ok;
    }
    void ShowMessage(QWidget *, const QString &) override {}
    void ShowError(QWidget *, const QString &) override {}
};

// The files of an export with what differs between two databases made alike: the database and
// folder names.
QMap<QString, QByteArray> Comparable(const QString &Dir, const QString &Database,
                                     const QStringList &Folders)
{
    QMap<QString, QByteArray> files = ReadFolder(Dir);
    for (QByteArray &bytes : files) {
        bytes.replace(Database.toUtf8(), "<database>");
        for (const QString &folder : Folders) {
            bytes.replace(folder.toUtf8(), "<folder>");
        }
    }
    return files;
}

} // namespace

void tst_ScriptExport::round_trip_through_dbcreate_data()
{
    QTest::addColumn<bool>("metadata");
    QTest::newRow("own generators") << false;
    QTest::newRow("DBMS_METADATA") << true;
}

void tst_ScriptExport::round_trip_through_dbcreate()
{
    // DBCreate.sql, run by the script executor as SYSTEM of a fresh database with DBSetup.sql
    // pointed at it, makes the tablespace, the owner and every object again; the owner's
    // password is typed once, at the prompt. Exporting the new schema gives the same files, by
    // the program's own generators or by the server's DBMS_METADATA text.
    QFETCH(bool, metadata);
    TScriptFixture db;
    db.Source().UseDbmsMetaData = metadata;
    const TConnID sys = BuildSchema(db);
    QTemporaryDir out;
    TScriptExportOptions options = AllSections(sys, Schema, out.path());
    TOracleScriptGenerator gen;
    TFakeProgress progress;
    QVERIFY(ExportScripts(gen, options, progress, {}));

    QTemporaryDir otherDir;
    const QString otherPath = otherDir.filePath(QStringLiteral("fresh.db"));
    auto fresh = engine::TDatabase::OpenFile(otherPath);
    const TConnID sys2 =
        db.Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), otherPath);
    {
        const QString setup = out.filePath(QStringLiteral("DBSetup.sql"));
        QString text = FileText(setup);
        const QString old = QStringLiteral("'@") + db.Manager->GetDatabase(sys) + u'\'';
        QVERIFY(text.contains(old));
        text.replace(old, QStringLiteral("'@") + db.Manager->GetDatabase(sys2) + u'\'');
        QFile f(setup);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\xEF\xBB\xBF" + text.toUtf8());
    }
    // No file of the export holds the password.
    for (const QByteArray &bytes : ReadFolder(out.path())) {
        QVERIFY(!bytes.contains("shop_pw"));
    }

    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRoundTripDialogs>(); });
    FreeDialogManager();
    const auto restore = qScopeGuard([] {
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
    });
    QStringList asked;
    QStringList script;
    SplitLines(FileText(out.filePath(QStringLiteral("DBCreate.sql"))), script);
    TOracleScriptExecutor executor;
    executor.SetBaseFolder(out.path());
    QStringList errors;
    const bool ok = executor.Execute(
        sys2, script,
        [&errors](const QString &Line, TScriptOutputType Type) {
            if (Type == sotError) {
                errors.append(Line);
            }
        },
        QString(),
        [&asked](const QString &Name, QString &Value, bool &Continue) {
            asked.append(Name);
            Value = QStringLiteral("new_pw");
            Continue = true;
        });
    QVERIFY2(ok && errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(asked, QStringList{QStringLiteral("_PASSWORD_")});
    QCOMPARE(db.Manager->GetUserName(sys2), QStringLiteral("APPL_SHOP"));

    // The new schema exports as the old one did.
    const TConnID sys3 =
        db.Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), otherPath);
    QTemporaryDir again;
    TScriptExportOptions options2 = AllSections(sys3, Schema, again.path());
    TFakeProgress progress2;
    QVERIFY(ExportScripts(gen, options2, progress2, {}));
    const QMap<QString, QByteArray> first =
        Comparable(out.path(), db.Manager->GetDatabase(sys2), {db.Folder()});
    const QMap<QString, QByteArray> second =
        Comparable(again.path(), db.Manager->GetDatabase(sys3), {otherDir.path(), db.Folder()});
    QStringList firstNames = first.keys();
    firstNames.removeIf([](const QString &Name) { return Name.endsWith(QLatin1String(".lst")); });
    QCOMPARE(second.keys(), firstNames);
    for (const QString &name : firstNames) {
        QVERIFY2(first.value(name) == second.value(name),
                 qPrintable(name + QStringLiteral(":\n") + QString::fromUtf8(second.value(name))));
    }
}

void tst_ScriptExport::refusals_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("no schema") << 0 << QStringLiteral("Specify a database schema to export first!");
    QTest::newRow("no folder") << 1 << QStringLiteral("Specify an output directory first!");
    QTest::newRow("missing folder")
        << 2 << QStringLiteral("The specified output directory does not exist!");
    QTest::newRow("no single file name") << 3 << QStringLiteral("Specify a filename first!");
    QTest::newRow("no table file name") << 4 << QStringLiteral("Specify a table script filename first!");
    QTest::newRow("no type file name, single script")
        << 5 << QStringLiteral("Specify a PL/SQL type filename first!");
    QTest::newRow("a folder in a script name")
        << 6 << QStringLiteral("The script name \"../DEMOView.sql\" must not name a folder.");
}

void tst_ScriptExport::refusals()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    QTemporaryDir out;
    // Every row also has the faults of the rows below it: the first one is told.
    TScriptExportOptions options = AllSections(1, QStringLiteral("DEMO"), out.path());
    options.Sections[sesViews].FileName = QStringLiteral("../DEMOView.sql");
    if (fault <= 5) {
        options.Sections[sesTypes].FileName.clear();
    }
    if (fault <= 4) {
        options.Sections[sesTables].FileName.clear();
        options.Sections[sesTypes].Checked = false;
    }
    if (fault == 5) {
        options.SingleFile = true;
    }
    if (fault <= 3) {
        options.SingleFile = true;
        options.SingleFileName.clear();
    }
    if (fault <= 2) {
        options.OutputDir = out.filePath(QStringLiteral("missing"));
    }
    if (fault <= 1) {
        options.OutputDir = QStringLiteral("  ");
    }
    if (fault == 0) {
        options.Schema.clear();
    }
    QString told;
    try {
        ValidateScriptExport(options);
    } catch (const EScriptExportError &e) {
        told = e.Message();
    }
    QCOMPARE(told, message);
}

void tst_ScriptExport::schema_to_prefix_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("APPL_SALES") << QStringLiteral("APPL_SALES") << QStringLiteral("SALES");
    QTest::newRow("APPL_DBA_X") << QStringLiteral("APPL_DBA_X") << QStringLiteral("DBA_X");
    QTest::newRow("at both ends") << QStringLiteral("DBA_HR_DBA") << QStringLiteral("HR");
    QTest::newRow("lower case kept") << QStringLiteral("appl_x") << QStringLiteral("appl_x");
    QTest::newRow("plain") << QStringLiteral("SCOTT") << QStringLiteral("SCOTT");
}

void tst_ScriptExport::schema_to_prefix()
{
    QFETCH(QString, schema);
    QFETCH(QString, prefix);
    QCOMPARE(SchemaToPrefix(schema), prefix);
}

void tst_ScriptExport::file_names_follow_the_prefix()
{
    TScriptExportFileNames names;
    UpdateFileNames(names, QStringLiteral("SALES"), QStringLiteral("APPL_SALES"));
    QCOMPARE(names.Names[sesTables], QStringLiteral("SALESTable.sql"));
    QCOMPARE(names.Names[sesForeignKeys], QStringLiteral("SALESForeignKey.sql"));
    QCOMPARE(names.Names[sesTypes], QStringLiteral("SALESType.sql"));
    QCOMPARE(names.SingleFileName, QStringLiteral("appl_sales.sql"));

    names.Names[sesIndexes] = QStringLiteral("tables.sql");
    names.Names[sesViews].clear();
    UpdateFileNames(names, QStringLiteral("HR"), QStringLiteral("HR"));
    QCOMPARE(names.Names[sesTables], QStringLiteral("HRTable.sql"));
    QCOMPARE(names.Names[sesIndexes], QStringLiteral("tables.sql"));
    QCOMPARE(names.Names[sesViews], QStringLiteral("HRView.sql"));
    QCOMPARE(names.SingleFileName, QStringLiteral("hr.sql"));

    // The same prefix again changes nothing, not even the single file's name.
    names.SingleFileName = QStringLiteral("mine.sql");
    UpdateFileNames(names, QStringLiteral("HR"), QStringLiteral("OTHER"));
    QCOMPARE(names.SingleFileName, QStringLiteral("mine.sql"));
}

BRENVO_TEST(tst_ScriptExport)
#include "tst_ScriptExport.moc"
