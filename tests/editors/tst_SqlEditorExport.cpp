#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"
#include "DialogScript.h"

#include "core/CharCase.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/ProgressWindows.h"
#include "core/SystemUtils.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/ExplainPlan.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/ConnectionActions.h"
#include "results/ExportDialog.h"
#include "results/GridNavigator.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace
{

// The main window with the program's Oracle manager, one connection to a fresh database with a
// small and a large table, and one SQL editor window on it.
class TExportFixture
{
public:
    TExportFixture()
    {
        GeneralConfig()->CreateNewWindows = cnwUnlimited;
        StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = false;
        TSeam<TOracleManagerSeam>::SetFactory([]() -> std::unique_ptr<TOracleManagerSeam> {
            return std::make_unique<TOracleManager>();
        });
        RegisterConnectionActions();
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterSQLEditorPanel();
        RegisterDataExport();
        Main = std::make_unique<TfrmMain>();
        Manager = dynamic_cast<TOracleManager *>(OracleManager);
        Manager->SetWaitWindowDelay(600000);
        ConnID = Manager->CreateConnection(QStringLiteral("DEMO"), QStringLiteral("demo"), Db.Path());
        for (const char *sql :
             {"create table xemp (empno number(4) primary key, ename varchar2(20))",
              "insert into xemp values (1, 'KING')", "insert into xemp values (2, '<b>\"SCOTT')",
              "create table xbig (n number, s varchar2(20))",
              "insert into xbig select level, 'row ' || level from dual connect by level <= 20000"}) {
            Manager->ExecQuery(ConnID, nullptr, QString::fromLatin1(sql));
        }
        Manager->CommitTransaction(ConnID);
        ModulePanelManager->CreateDefaultPanels(ConnID);
        Window = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
        SetShellOpenHandler([this](const QString &File, const QString &Verb) {
            Opened << Verb + u' ' + File;
            return seSuccess;
        });
    }
    ~TExportFixture()
    {
        SetShellOpenHandler({});
        SetCharCaseSettingReader({});
        if (Main) {
            ModulePanelManager->CloseAllPanels();
            Main.reset();
        }
        FreeOracleManager();
        TSeam<TOracleManagerSeam>::SetFactory({});
        TSeam<TConnectionActionsSeam>::SetFactory({});
        TSeam<TColumnPickerSeam>::SetFactory(nullptr);
        FreeEditorServices();
        GeneralConfig()->CreateNewWindows = cnwOnePerConnection;
        StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = true;
        for (const QString &line : Opened) {
            QFile::remove(line.section(u' ', 1));
        }
    }
    QAction *MainAction(const char *name) const
    {
        return Main->findChild<QAction *>(QString::fromLatin1(name));
    }
    QAction *WindowAction(const char *name) const
    {
        auto *a = Window->findChild<QAction *>(QString::fromLatin1(name));
        if (!a) {
            qFatal("no action %s", name);
        }
        return a;
    }
    TfreSQLEdit *Frame() const { return Window->CurrentSQLEdit(); }
    void Run(const QString &SQL)
    {
        Frame()->Editor()->setText(SQL);
        Frame()->Editor()->setCursorPosition(0, 0);
        Frame()->Editor()->setModified(false);
        WindowAction("acRun")->trigger();
        QVERIFY(QTest::qWaitFor([this] { return Frame()->bgData->Dataset() != nullptr; }, 10000));
        Window->UpdateActions();
    }

    TManagerTestDatabase Db;
    std::unique_ptr<TfrmMain> Main;
    TOracleManager *Manager = nullptr;
    TConnID ConnID = NoConnection;
    QPointer<TfrePanelSQLEditor> Window;
    QStringList Opened; // verb and file of each page handed to the desktop
};

QString ReadUtf8(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Answers the export dialog with a format and a target.
TDialogScript::TStep ExportAs(int Format, QRadioButton *TfrmExportOutputDialog::*Target)
{
    return [Format, Target](QDialog *dialog) {
        auto *d = qobject_cast<TfrmExportOutputDialog *>(dialog);
        QVERIFY(d);
        d->cbxFormat->setCurrentIndex(Format);
        (d->*Target)->setChecked(true);
        d->chkCSVHeader->setChecked(false);
        d->accept();
    };
}

} // namespace

class tst_SqlEditorExport : public QObject
{
    Q_OBJECT
private slots:
    void export_to_a_new_sql_editor_tab();
    void print_actions_of_the_output_pages();
    void closing_during_an_export_is_refused();
};

void tst_SqlEditorExport::export_to_a_new_sql_editor_tab()
{
    TExportFixture f;
    QVERIFY(f.Window);
    SetCharCaseSettingReader([](TCharCaseSetting) { return ccLower; });
    f.Run(QStringLiteral("select empno, ename from xemp order by empno"));
    TfreSQLEdit *source = f.Frame();
    TDialogScript dialogs;
    dialogs.Then(ExportAs(efSQLInsert, &TfrmExportOutputDialog::rbSqlEditor));
    QVERIFY(f.WindowAction("acDataExport")->isEnabled());
    f.WindowAction("acDataExport")->trigger();
    QCOMPARE(dialogs.Seen(), QStringList{QStringLiteral("Export")});

    // A new SQL editor tab of the connection holds the statements, named after the table.
    auto *editor = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
    QVERIFY(editor);
    QVERIFY(editor->CurrentSQLEdit() != source);
    QCOMPARE(editor->ConnID(), f.ConnID);
    const QString text = editor->CurrentSQLEdit()->Editor()->text();
    QVERIFY2(text.startsWith(QStringLiteral("insert into xemp (empno, ename) \r\nvalues (1, 'KING');")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("values (2, '<b>\"SCOTT');")));
    auto *tabs = editor->findChild<QTabWidget *>(QStringLiteral("pclMain"));
    QVERIFY(tabs);
    QVERIFY2(tabs->tabText(tabs->currentIndex()).contains(QStringLiteral("xemp")),
             qPrintable(tabs->tabText(tabs->currentIndex())));

    // The statements run as they are against an empty copy of the table.
    f.Manager->ExecQuery(f.ConnID, nullptr, QStringLiteral("delete from xemp"));
    editor->CurrentSQLEdit()->Editor()->setCursorPosition(0, 0);
    editor->findChild<QAction *>(QStringLiteral("acRunScript"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(
        std::unique_ptr<TBrenvoDataset>(
            f.Manager->OpenQuery(f.ConnID, nullptr, QStringLiteral("select count(*) || max(ename) from xemp")))
            ->Fields(0)
            .AsString(),
        QStringLiteral("2KING"), 10000);
}

void tst_SqlEditorExport::print_actions_of_the_output_pages()
{
    TExportFixture f;
    QVERIFY(f.Window);
    TfreSQLEdit *frame = f.Frame();
    QAction *printDbms = frame->findChild<QAction *>(QStringLiteral("acPrintDBMSOutput"));
    QAction *printScript = frame->findChild<QAction *>(QStringLiteral("acPrintScriptOutput"));
    QAction *printData = frame->findChild<QAction *>(QStringLiteral("acPrintDataset"));
    QVERIFY(printDbms && printScript && printData);
    // Offered while there is something to print.
    QVERIFY(!printDbms->isEnabled());
    QVERIFY(!printScript->isEnabled());
    QVERIFY(!printData->isEnabled());

    frame->mmoDBMSOutput->setPlainText(QStringLiteral("<script>alert(1)</script>\nGr\u00FC\u00DFe"));
    frame->mmoScriptOutput->setPlainText(QStringLiteral("Table created & filled"));
    QVERIFY(printDbms->isEnabled());
    QVERIFY(printScript->isEnabled());
    printDbms->trigger();
    QCOMPARE(f.Opened.size(), 1);
    const QString page = frame->PrintFilename();
    QCOMPARE(f.Opened.last(), QStringLiteral("opennew ") + page);
    QString html = ReadUtf8(page);
    QVERIFY(html.contains(QStringLiteral("<b>DBMS Output</b>")));
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;<br>\r\nGr\u00FC\u00DFe<br>")));
    QVERIFY(!html.contains(QStringLiteral("<script>")));
    printScript->trigger();
    QCOMPARE(frame->PrintFilename(), page); // one page file per frame, written again
    html = ReadUtf8(page);
    QVERIFY(html.contains(QStringLiteral("<b>Script Output</b>")));
    QVERIFY(html.contains(QStringLiteral("Table created &amp; filled<br>")));

    // The data prints through the dialog in its print form, as an HTML page.
    f.Run(QStringLiteral("select empno, ename from xemp order by empno"));
    QVERIFY(printData->isEnabled());
    TDialogScript dialogs;
    bool printForm = false;
    dialogs.Then([&printForm](QDialog *dialog) {
        auto *d = qobject_cast<TfrmExportOutputDialog *>(dialog);
        QVERIFY(d);
        printForm = !d->pgcPages->isTabVisible(d->pgcPages->indexOf(d->tsOutput)) &&
                    d->cbxFormat->currentIndex() == efHTML;
        d->accept();
    });
    printData->trigger();
    QCOMPARE(dialogs.Seen(), QStringList{QStringLiteral("Print")});
    QVERIFY(printForm);
    QCOMPARE(frame->PrintFilename(), page);
    QCOMPARE(f.Opened.size(), 3);
    html = ReadUtf8(page);
    QVERIFY(html.contains(QStringLiteral("charset=utf-8")));
    QVERIFY(html.contains(QStringLiteral(">&lt;b&gt;&quot;SCOTT </td>")));
    QVERIFY(html.contains(QStringLiteral("<span class=\"oraclekeywords\">select</span>")));

    // The explain plan's print goes through the same page writer; its table is markup.
    TfreExplainPlan *plan = frame->eppPlan;
    plan->ExplainPlan(f.ConnID, QStringLiteral("select * from xemp where ename = '<b>'"));
    plan->findChild<QAction *>(QStringLiteral("acnOptimizePrint"))->trigger();
    QCOMPARE(f.Opened.size(), 4);
    html = ReadUtf8(plan->PrintFilename());
    QVERIFY(html.contains(QStringLiteral("charset=utf-8")));
    QVERIFY(html.contains(QStringLiteral("<b>Explain plan</b>")));
    QVERIFY(html.contains(QStringLiteral("<table")));
    QVERIFY(!html.contains(QStringLiteral("'<b>'")));

    // A frame's last print page goes with the frame.
    QVERIFY(QFile::exists(page));
    f.WindowAction("acNewFile")->trigger();
    QPointer<TfreSQLEdit> printed = frame;
    auto *tabs = f.Window->findChild<QTabWidget *>(QStringLiteral("pclMain"));
    tabs->setCurrentIndex(0);
    f.WindowAction("acCloseCurrentFile")->trigger();
    QTRY_VERIFY(!printed);
    QVERIFY(!QFile::exists(page));
}

void tst_SqlEditorExport::closing_during_an_export_is_refused()
{
    TExportFixture f;
    QVERIFY(f.Window);
    // A second tab, so that closing the exporting one would really close it.
    auto *tabs = f.Window->findChild<QTabWidget *>(QStringLiteral("pclMain"));
    f.WindowAction("acNewFile")->trigger();
    QCOMPARE(tabs->count(), 2);
    tabs->setCurrentIndex(0);
    QPointer<TfreSQLEdit> frame = f.Frame();
    f.Run(QStringLiteral("select n, s from xbig order by n"));
    TDialogScript dialogs;
    dialogs.Then(ExportAs(efCSV, &TfrmExportOutputDialog::rbClipboard));
    const QString refusal = QStringLiteral("An export is still running. It must be stopped with Abort first.");

    // While the export runs (the GUI stays live), every way of closing is tried, then Abort.
    QStringList closed;
    bool tried = false;
    QTimer attempt;
    QObject::connect(&attempt, &QTimer::timeout, [&] {
        if (tried || !frame || !frame->ExportRunning() || !frmProgressWindow) {
            return;
        }
        tried = true;
        f.WindowAction("acCloseCurrentFile")->trigger();
        if (!frame) {
            closed << QStringLiteral("tab");
        }
        if (f.Main->close()) {
            closed << QStringLiteral("main window");
        }
        // The window's own close (the Close module action) and the end of its connection.
        if (!f.Window->RefuseCloseWhileRunning()) {
            closed << QStringLiteral("window");
        }
        if (ModulePanelManager->CloseAllConnectedPanels(f.ConnID)) {
            closed << QStringLiteral("connection");
        }
        frmProgressWindow->btnAbortClick();
    });
    attempt.start(5);
    f.WindowAction("acDataExport")->trigger();
    attempt.stop();
    QVERIFY(tried);
    QCOMPARE(closed, QStringList());
    QVERIFY(frame);
    QVERIFY(f.Window);
    QCOMPARE(dialogs.Seen(), QStringList({QStringLiteral("Export"), refusal, refusal, refusal, refusal}));
    // The rows written up to Abort reached the clipboard, in order.
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.size() < 20000, qPrintable(QString::number(lines.size())));
    QCOMPARE(lines.last(), QStringLiteral("%1,\"row %1\"").arg(lines.size()));
    // Afterwards the grid is usable and the tab closes.
    QVERIFY(!frame->ExportRunning());
    QVERIFY(frame->bgData->isEnabled());
    f.WindowAction("acCloseCurrentFile")->trigger();
    QTRY_VERIFY(!frame);
}

BRENVO_TEST(tst_SqlEditorExport)
#include "tst_SqlEditorExport.moc"
