// The export-source dialog against the embedded engine, driven through its named widgets: the
// validation messages, one file per object with its statement end and byte-order mark, the
// changed-since choice, names that must not leave the folder, and a generation that fails.

#include "ScriptFixture.h"

#include "core/DialogManager.h"
#include "core/ErrorMessage.h"
#include "scripting/ExportSourceDialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>

#include <memory>

using G = TScriptGeneratorClass;

namespace
{

const char *const ExportObjectsSQL[] = {
    "create function ex_func return number is\nbegin\n  return 1;\nend;",
    "create procedure ex_proc is\nbegin\n  null;\nend;",
    "create package ex_pkg is\n  procedure p;\nend ex_pkg;",
    "create package body ex_pkg is\n  procedure p is\n  begin\n    null;\n  end;\nend ex_pkg;",
    "create package ex_hdr is\n  c constant number := 1;\nend ex_hdr;",
    "create view ex_view as select 1 a from dual",
    "create table ex_t (a number)",
    "create trigger ex_trg before insert on ex_t for each row\nbegin\n  null;\nend;",
    "create type ex_type as object (a number)",
};

// The generator the dialog asks, with the program's seam pointed at it for the test's length.
class TExportFixture : public TScriptFixture
{
public:
    TExportFixture()
    {
        FSaved = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        // The account starts with sample objects; the tests bring their own.
        Exec(QStringLiteral("drop view emp_dept_v"));
        for (const char *table : {"project", "emp", "dept"}) {
            Exec(QStringLiteral("drop table ") + QLatin1String(table));
        }
        TDialogManager::SetModalHook([this](QDialog *Dialog) {
            QTimer::singleShot(0, Dialog, [this, Dialog] {
                if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                    // Reports of what was done apart from errors and questions; a question is
                    // answered Yes when the test says so.
                    (box->icon() == QMessageBox::Information ? Messages : Errors) << box->text();
                    if (AnswerYes && box->button(QMessageBox::Yes)) {
                        box->button(QMessageBox::Yes)->click();
                        return;
                    }
                } else if (auto *error = qobject_cast<TfrmErrorMessage *>(Dialog)) {
                    Errors << error->mmoDetails->toPlainText();
                } else {
                    Errors << QStringLiteral("unexpected dialog ") + Dialog->objectName();
                }
                Dialog->reject();
            });
        });
    }
    ~TExportFixture()
    {
        TDialogManager::SetModalHook({});
        OracleScriptGenerator = FSaved;
    }
    void Objects()
    {
        for (const char *sql : ExportObjectsSQL) {
            Exec(QString::fromUtf8(sql));
        }
    }
    // A dialog for DEMO with the folder typed in.
    std::unique_ptr<TfrmExportSourceDialog> Dialog(const QString &Folder)
    {
        auto dialog = std::make_unique<TfrmExportSourceDialog>(nullptr, ConnID, QString(),
                                                               QStringLiteral("DEMO"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtOutputDir"))->setText(Folder);
        return dialog;
    }
    // Clicks OK; true when the dialog closed with OK.
    static bool ClickOk(TfrmExportSourceDialog *Dialog)
    {
        Dialog->setResult(QDialog::Rejected);
        Dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        return Dialog->result() == QDialog::Accepted;
    }
    QString Script(G Class, const char *Type, const char *Name)
    {
        return Generator.GenerateScript(ConnID, Class, QLatin1String(Type), QLatin1String(Name),
                                        QStringLiteral("DEMO"));
    }

    TOracleScriptGenerator Generator;
    QStringList Errors;
    QStringList Messages;
    bool AnswerYes = false;

private:
    TScriptGeneratorSeam *FSaved = nullptr;
};

QStringList FilesIn(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray FileBytes(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The text of a file after its byte-order mark; "<no BOM>" when it lacks one.
QString FileText(const QString &Path)
{
    const QByteArray bytes = FileBytes(Path);
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        return QStringLiteral("<no BOM>");
    }
    return QString::fromUtf8(bytes.mid(3));
}

int Count(const QString &Text, const QString &Pattern)
{
    int n = 0;
    auto it =
        QRegularExpression(Pattern, QRegularExpression::CaseInsensitiveOption).globalMatch(Text);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Generates through the program's generator, but drops the object named Victim first, so the
// server cannot give its DDL.
class TDroppingGenerator : public TScriptGeneratorSeam
{
public:
    TDroppingGenerator(TScriptFixture &Db, TOracleScriptGenerator &Real) : FDb(Db), FReal(Real) {}
    QString GenerateScript(TConnID ConnID, TScriptGeneratorClass Generator, const QString &TypeName,
                           const QString &Item, const QString &Schema,
                           const QStringList &Params) override
    {
        if (Item == Victim) {
            FDb.Exec(QStringLiteral("drop procedure ") + Victim, Sys);
        }
        return FReal.GenerateScript(ConnID, Generator, TypeName, Item, Schema, Params);
    }
    QString Victim;
    TConnID Sys = NoConnection;

private:
    TScriptFixture &FDb;
    TOracleScriptGenerator &FReal;
};

} // namespace

class tst_ExportSourceDialog : public QObject
{
    Q_OBJECT
private slots:
    void opens_with_every_type_and_the_week_back();
    void validation_keeps_the_dialog_open_data();
    void validation_keeps_the_dialog_open();
    void missing_folder_is_made_when_the_user_agrees();
    void one_file_per_object_data();
    void one_file_per_object();
    void changed_since_takes_only_later_objects();
    void names_stay_inside_the_folder_and_apart();
    void failing_generation_stops_without_writing_its_error();
    void no_box_checked_writes_nothing_and_cancel_neither();
    void browse_fills_the_folder();
    void file_text_closes_each_script_data();
    void file_text_closes_each_script();
    void failed_write_leaves_no_file();
};

void tst_ExportSourceDialog::opens_with_every_type_and_the_week_back()
{
    TExportFixture db;
    auto dialog = db.Dialog(QString());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Export source"));
    for (const char *name :
         {"chkFunction", "chkPackage", "chkProcedure", "chkType", "chkTrigger", "chkView"}) {
        auto *box = dialog->findChild<QCheckBox *>(QLatin1String(name));
        QVERIFY2(box && box->isChecked(), name);
    }
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edtOutputDir"))->text(), QString());
    QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("chkExportAllSources"))->isChecked());
    QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("chkExportByDate"))->isChecked());
    QCOMPARE(dialog->findChild<QDateEdit *>(QStringLiteral("dprDateFrom"))->date(),
             QDate::currentDate().addDays(-7));
    QCOMPARE(dialog->findChild<QTimeEdit *>(QStringLiteral("dprTimeFrom"))->time(), QTime(0, 0));
}

void tst_ExportSourceDialog::validation_keeps_the_dialog_open_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << "Specify an output directory first!";
    QTest::newRow("blank") << "   "
                           << "Specify an output directory first!";
    QTest::newRow("a file") << "a_file.txt"
                            << "The specified output directory does not exist!";
}

void tst_ExportSourceDialog::validation_keeps_the_dialog_open()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    TExportFixture db;
    db.Objects();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a_file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto dialog = db.Dialog(folder.trimmed().isEmpty() ? folder : dir.filePath(folder));
    QVERIFY(!TExportFixture::ClickOk(dialog.get()));
    QCOMPARE(db.Errors, QStringList{message});
    // The input stays as typed.
    QCOMPARE(dialog->edtOutputDir->text().trimmed().isEmpty(), folder.trimmed().isEmpty());
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("a_file.txt")});
}

void tst_ExportSourceDialog::missing_folder_is_made_when_the_user_agrees()
{
    // A folder that is not there: the dialog asks; No leaves everything as it was, Yes makes
    // the folder (with its missing parents) and exports into it, and the dialog says what it did.
    TExportFixture db;
    db.Objects();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("new/sources"));
    const QString question = QStringLiteral("The directory \"%1\" does not exist. Create it?")
                                 .arg(QDir::toNativeSeparators(folder));
    auto dialog = db.Dialog(folder);
    QVERIFY(!TExportFixture::ClickOk(dialog.get()));
    QCOMPARE(db.Errors, QStringList{question});
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(dialog->edtOutputDir->text(), folder);

    db.Errors.clear();
    db.AnswerYes = true;
    QVERIFY(TExportFixture::ClickOk(dialog.get()));
    QCOMPARE(db.Errors, QStringList{question});
    QCOMPARE(FilesIn(folder).size(), 7);
    QCOMPARE(db.Messages, QStringList{QStringLiteral("7 source files exported to %1.")
                                          .arg(QDir::toNativeSeparators(folder))});
}

void tst_ExportSourceDialog::one_file_per_object_data()
{
    QTest::addColumn<bool>("metadata");
    QTest::newRow("own generators") << false;
    QTest::newRow("server metadata") << true;
}

void tst_ExportSourceDialog::one_file_per_object()
{
    QFETCH(bool, metadata);
    TExportFixture db;
    db.Objects();
    db.Source().UseDbmsMetaData = metadata;
    QTemporaryDir dir;
    // Typed without a trailing separator.
    const QString folder = dir.path();
    QVERIFY(!folder.endsWith(QLatin1Char('/')));
    auto dialog = db.Dialog(folder);
    QVERIFY(TExportFixture::ClickOk(dialog.get()));
    QCOMPARE(db.Errors, QStringList());
    const QStringList expected{"ex_func.sql", "ex_hdr.sql",  "ex_pkg.sql", "ex_proc.sql",
                               "ex_trg.sql",  "ex_type.sql", "ex_view.sql"};
    QCOMPARE(FilesIn(folder), expected);
    // Done is said, with what was written where.
    QCOMPARE(db.Messages, QStringList{QStringLiteral("7 source files exported to %1.")
                                          .arg(QDir::toNativeSeparators(folder))});

    for (const QString &name : expected) {
        const QString text = FileText(dir.filePath(name));
        QVERIFY2(!text.isEmpty() && text != QLatin1String("<no BOM>"), qPrintable(name));
        // CR LF only.
        QCOMPARE(text.count(QLatin1Char('\n')), text.count(QLatin1String("\r\n")));
        QCOMPARE(text.count(QLatin1Char('\r')), text.count(QLatin1String("\r\n")));
        QVERIFY2(!text.contains(QLatin1String("DBMS_METADATA")), qPrintable(text));
    }
    // Program units end with a line "/", the view with ";" and no "/".
    for (const char *name :
         {"ex_func.sql", "ex_proc.sql", "ex_pkg.sql", "ex_hdr.sql", "ex_trg.sql", "ex_type.sql"}) {
        const QString text = FileText(dir.filePath(QLatin1String(name)));
        QVERIFY2(text.endsWith(QLatin1String("\r\n/\r\n")), qPrintable(name + text.right(40)));
    }
    const QString view = FileText(dir.filePath(QStringLiteral("ex_view.sql")));
    QVERIFY2(view.endsWith(QLatin1String(";\r\n")), qPrintable(view));
    QVERIFY(!view.contains(QLatin1String("\r\n/\r\n")));
    QVERIFY(view.contains(QLatin1String("EX_VIEW"), Qt::CaseInsensitive));

    // A package: its header and its body once each, each closed by "/"; a header without a body
    // has the header alone.
    const QString header =
        QStringLiteral("create\\s+or\\s+replace\\s+(editionable\\s+)?package\\s+(?!body)");
    const QString body =
        QStringLiteral("create\\s+or\\s+replace\\s+(editionable\\s+)?package\\s+body");
    const QString pkg = FileText(dir.filePath(QStringLiteral("ex_pkg.sql")));
    QCOMPARE(Count(pkg, header), 1);
    QCOMPARE(Count(pkg, body), 1);
    QCOMPARE(pkg.count(QLatin1String("\r\n/\r\n")), 2);
    QVERIFY(pkg.indexOf(QRegularExpression(header, QRegularExpression::CaseInsensitiveOption)) <
            pkg.indexOf(QRegularExpression(body, QRegularExpression::CaseInsensitiveOption)));
    const QString hdr = FileText(dir.filePath(QStringLiteral("ex_hdr.sql")));
    QCOMPARE(Count(hdr, header), 1);
    QCOMPARE(Count(hdr, body), 0);
    QCOMPARE(hdr.count(QLatin1String("\r\n/\r\n")), 1);

    // Triggers, types and the procedure hold what the generator gives, closed as the file needs.
    QCOMPARE(FileText(dir.filePath(QStringLiteral("ex_trg.sql"))),
             TfrmExportSourceDialog::SourceFileText(
                 {db.Script(G::TScriptTriggerGenerator, "TRIGGER", "EX_TRG")}, QLatin1Char('/')));
    QCOMPARE(FileText(dir.filePath(QStringLiteral("ex_type.sql"))),
             TfrmExportSourceDialog::SourceFileText(
                 {db.Script(G::TScriptTypeGenerator, "TYPE", "EX_TYPE")}, QLatin1Char('/')));
    QCOMPARE(
        FileText(dir.filePath(QStringLiteral("ex_proc.sql"))),
        TfrmExportSourceDialog::SourceFileText(
            {db.Script(G::TScriptProcedureGenerator, "PROCEDURE", "EX_PROC")}, QLatin1Char('/')));

    // A second export into the same folder replaces the files.
    QFile::resize(dir.filePath(QStringLiteral("ex_proc.sql")), 1);
    auto again = db.Dialog(folder + QLatin1Char('/'));
    QVERIFY(TExportFixture::ClickOk(again.get()));
    QCOMPARE(FilesIn(folder), expected);
    QVERIFY(
        FileText(dir.filePath(QStringLiteral("ex_proc.sql"))).endsWith(QLatin1String("\r\n/\r\n")));
}

void tst_ExportSourceDialog::changed_since_takes_only_later_objects()
{
    TExportFixture db;
    db.Exec(QStringLiteral("create procedure ex_old is\nbegin\n  null;\nend;"));
    const QDateTime moment = [&db] {
        std::unique_ptr<TBrenvoDataset> ds(db.Manager->OpenQuery(
            db.ConnID, nullptr,
            QStringLiteral("select last_ddl_time from user_objects where object_name = 'EX_OLD'")));
        return ds->Fields(0).AsDateTime();
    }();
    QVERIFY(moment.isValid());
    // The dictionary keeps whole seconds: the next object is made in a later second.
    QThread::msleep(1100);
    db.Exec(QStringLiteral("create procedure ex_new is\nbegin\n  null;\nend;"));
    db.Exec(QStringLiteral("create view ex_new_v as select 1 a from dual"));

    QTemporaryDir dir;
    auto dialog = db.Dialog(dir.path());
    dialog->findChild<QRadioButton *>(QStringLiteral("chkExportByDate"))->setChecked(true);
    dialog->findChild<QDateEdit *>(QStringLiteral("dprDateFrom"))->setDate(moment.date());
    dialog->findChild<QTimeEdit *>(QStringLiteral("dprTimeFrom"))->setTime(moment.time());
    QVERIFY(TExportFixture::ClickOk(dialog.get()));
    QCOMPARE(FilesIn(dir.path()), QStringList({"ex_new.sql", "ex_new_v.sql"}));

    // A week back takes both; all sources take both as well.
    QTemporaryDir week;
    auto weekBack = db.Dialog(week.path());
    weekBack->findChild<QRadioButton *>(QStringLiteral("chkExportByDate"))->setChecked(true);
    QVERIFY(TExportFixture::ClickOk(weekBack.get()));
    QCOMPARE(FilesIn(week.path()), QStringList({"ex_new.sql", "ex_new_v.sql", "ex_old.sql"}));
    QTemporaryDir all;
    auto allSources = db.Dialog(all.path());
    QVERIFY(TExportFixture::ClickOk(allSources.get()));
    QCOMPARE(FilesIn(all.path()), QStringList({"ex_new.sql", "ex_new_v.sql", "ex_old.sql"}));
    // A moment after the last change takes nothing.
    QTemporaryDir none;
    auto later = db.Dialog(none.path());
    later->findChild<QRadioButton *>(QStringLiteral("chkExportByDate"))->setChecked(true);
    later->findChild<QDateEdit *>(QStringLiteral("dprDateFrom"))
        ->setDate(QDate::currentDate().addDays(1));
    QVERIFY(TExportFixture::ClickOk(later.get()));
    QCOMPARE(FilesIn(none.path()), QStringList());
}

void tst_ExportSourceDialog::names_stay_inside_the_folder_and_apart()
{
    TExportFixture db;
    for (const char *name : {"../x", "A/B", "emp", "EMP", "c:d", ".."}) {
        db.Exec(QStringLiteral("create procedure \"%1\" is\nbegin\n  null;\nend;")
                    .arg(QLatin1String(name)));
    }
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    auto dialog = db.Dialog(folder);
    QVERIFY(TExportFixture::ClickOk(dialog.get()));
    QCOMPARE(db.Errors, QStringList());
    // Nothing beside the folder, nothing below it: six objects, six files inside.
    QCOMPARE(FilesIn(parent.path()), QStringList());
    QCOMPARE(QDir(parent.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("out")});
    QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    const QStringList files = FilesIn(folder);
    QCOMPARE(files.size(), 6);
    // EMP and "emp" both got a file of their own, in lower case.
    QVERIFY2(files.contains(QStringLiteral("emp.sql")) &&
                 files.contains(QStringLiteral("emp_2.sql")),
             qPrintable(files.join(u' ')));
    QStringList sources;
    for (const QString &file : files) {
        QVERIFY2(file == file.toLower(), qPrintable(file));
        sources << FileText(QDir(folder).filePath(file));
    }
    for (const char *name : {"\"../x\"", "\"A/B\"", "\"emp\"", "EMP", "\"c:d\"", "\"..\""}) {
        QVERIFY2(sources.filter(QLatin1String(name)).size() == 1, name);
    }
}

void tst_ExportSourceDialog::failing_generation_stops_without_writing_its_error()
{
    TExportFixture db;
    db.Objects();
    db.Exec(QStringLiteral("create procedure ex_zed is\nbegin\n  null;\nend;"));
    db.Source().UseDbmsMetaData = true;
    TDroppingGenerator dropping(db, db.Generator);
    dropping.Victim = QStringLiteral("EX_PROC");
    dropping.Sys = db.Login(QStringLiteral("system"));
    OracleScriptGenerator = &dropping;
    QTemporaryDir dir;
    auto dialog = db.Dialog(dir.path());
    QVERIFY(!TExportFixture::ClickOk(dialog.get()));
    QCOMPARE(db.Errors.size(), 1);
    // The server's own error for the object, shown as the export's end.
    QVERIFY2(db.Errors.first().contains(QLatin1String("ORA-")) &&
                 db.Errors.first().contains(QLatin1String("EX_PROC")),
             qPrintable(db.Errors.first()));
    // Functions and packages came before and stay; the procedure after the failing one and every
    // later type were not reached.
    QCOMPARE(FilesIn(dir.path()), QStringList({"ex_func.sql", "ex_hdr.sql", "ex_pkg.sql"}));
    for (const QString &file : FilesIn(dir.path())) {
        QVERIFY(!FileText(dir.filePath(file)).contains(QLatin1String("DBMS_METADATA")));
        QVERIFY(!FileText(dir.filePath(file)).contains(QLatin1String("ORA-")));
    }
}

void tst_ExportSourceDialog::no_box_checked_writes_nothing_and_cancel_neither()
{
    TExportFixture db;
    db.Objects();
    QTemporaryDir dir;
    auto dialog = db.Dialog(dir.path());
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        box->setChecked(false);
    }
    QVERIFY(TExportFixture::ClickOk(dialog.get()));
    QCOMPARE(db.Errors, QStringList());
    QCOMPARE(db.Messages, QStringList{QStringLiteral("No source file exported: no object type was chosen.")});
    QCOMPARE(FilesIn(dir.path()), QStringList());

    auto cancelled = db.Dialog(dir.path());
    cancelled->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QCOMPARE(cancelled->result(), int(QDialog::Rejected));
    QCOMPARE(FilesIn(dir.path()), QStringList());
}

void tst_ExportSourceDialog::browse_fills_the_folder()
{
    TExportFixture db;
    QStringList asked;
    QString answer = QStringLiteral("/tmp/chosen");
    TfrmExportSourceDialog::SetFolderDialogHook([&](const QString &Current) {
        asked << Current;
        return answer;
    });
    const auto reset = qScopeGuard([] { TfrmExportSourceDialog::SetFolderDialogHook({}); });
    auto dialog = db.Dialog(QStringLiteral("/tmp/start"));
    auto *browse = dialog->findChild<QPushButton *>(QStringLiteral("btnBrowseOutputDir"));
    browse->click();
    QCOMPARE(asked, QStringList{QStringLiteral("/tmp/start")});
    QCOMPARE(dialog->edtOutputDir->text(), QStringLiteral("/tmp/chosen"));
    // Cancel in the folder dialog keeps the folder.
    answer.clear();
    browse->click();
    QCOMPARE(dialog->edtOutputDir->text(), QStringLiteral("/tmp/chosen"));
}

void tst_ExportSourceDialog::file_text_closes_each_script_data()
{
    QTest::addColumn<QStringList>("scripts");
    QTest::addColumn<QString>("terminator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unit without slash")
        << QStringList{"CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  NULL;\nEND;\n\n"} << "/"
        << "CREATE OR REPLACE PROCEDURE p IS\r\nBEGIN\r\n  NULL;\r\nEND;\r\n/\r\n";
    QTest::newRow("own slash kept") << QStringList{"CREATE TRIGGER t\r\nEND;\r\n/\r\n"} << "/"
                                    << "CREATE TRIGGER t\r\nEND;\r\n/\r\n";
    QTest::newRow("two parts") << QStringList{"HEAD\r\nEND;", "BODY\rEND;\t "} << "/"
                               << "HEAD\r\nEND;\r\n/\r\nBODY\r\nEND;\r\n/\r\n";
    QTest::newRow("empty part skipped") << QStringList{"HEAD", " \r\n", QString()} << "/"
                                        << "HEAD\r\n/\r\n";
    QTest::newRow("view gets semicolon")
        << QStringList{"CREATE VIEW v AS\nSELECT 1 FROM dual"} << ";"
        << "CREATE VIEW v AS\r\nSELECT 1 FROM dual;\r\n";
    QTest::newRow("view keeps its own")
        << QStringList{"CREATE VIEW v AS SELECT 1 FROM dual;\r\n"} << ";"
        << "CREATE VIEW v AS SELECT 1 FROM dual;\r\n";
    QTest::newRow("nothing") << QStringList{QString()} << "/" << QString();
}

void tst_ExportSourceDialog::file_text_closes_each_script()
{
    QFETCH(QStringList, scripts);
    QFETCH(QString, terminator);
    QFETCH(QString, expected);
    QCOMPARE(TfrmExportSourceDialog::SourceFileText(scripts, terminator.at(0)), expected);
}

void tst_ExportSourceDialog::failed_write_leaves_no_file()
{
    QTemporaryDir dir;
    // The name is taken by a folder: the file cannot be put in its place.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ex_proc.sql")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             TfrmExportSourceDialog::WriteSourceFile(
                                 dir.filePath(QStringLiteral("ex_proc.sql")), QStringLiteral("x")));
    QCOMPARE(FilesIn(dir.path()), QStringList());
    // A written file holds the mark and the text whole.
    TfrmExportSourceDialog::WriteSourceFile(dir.filePath(QStringLiteral("ok.sql")),
                                            QStringLiteral("\u00e9\r\n"));
    QCOMPARE(FileBytes(dir.filePath(QStringLiteral("ok.sql"))),
             QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n"));
}

BRENVO_TEST(tst_ExportSourceDialog)
#include "tst_ExportSourceDialog.moc"
