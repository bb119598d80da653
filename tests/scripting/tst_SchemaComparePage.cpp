#include "TestRegistry.h"

#include "ExporterTestUtil.h"

#include "SchemaCompareFixture.h"

#include "../editors/DialogScript.h"

#include "language/BasicCodeEditor.h"
#include "scripting/DictionaryLoadingProgress.h"
#include "scripting/DiffViewer.h"
#include "scripting/ScriptExporterCompare.h"
#include "scripting/ScriptExporterWindow.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// The exporter's Compare page offscreen, through its named widgets: the three groups of a
// comparison, no differences, the refusals, Cancel and closing during a load with the controls
// disabled meanwhile, and a difference opened side by side.
class tst_SchemaComparePage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groups_list_differences_in_kind_order();
    void no_differences_found_data();
    void no_differences_found();
    void missing_choice_is_refused_data();
    void missing_choice_is_refused();
    void cancel_during_target_load_adds_no_groups();
    void closing_during_a_load_cancels_and_closes_after();
    void settings_button_shows_the_compare_page_alone();
    void schema_follows_a_changed_connection();

private:
    template <class T> T *W(const char *Name) { return RequireNamedChild<T>(FWindow.get(), Name); }
    // The window on the reference connection, the page's sides on CMPA and TargetSchema.
    void Open(const QString &TargetSchema = QStringLiteral("CMPB"));
    // The tree's texts: top-level nodes, their children indented by two blanks.
    QStringList TreeTexts();

    std::unique_ptr<TSchemaCompareFixture> FDb;
    std::unique_ptr<TfrePanelScriptExporter> FWindow;
    std::unique_ptr<TDialogScript> FDialogs;
    QStringList FErrors;
};

namespace
{

QString Body(const QString &Statement)
{
    return QStringLiteral("create or replace package body pk is\n"
                          "  procedure go is\n"
                          "  begin\n"
                          "    ") +
           Statement + QStringLiteral("\n  end;\nend;");
}

} // namespace

void tst_SchemaComparePage::init()
{
    FErrors.clear();
    TRecordedBoxes::Errors = &FErrors;
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRecordedBoxes>(); });
    FreeDialogManager();
    FDb = std::make_unique<TSchemaCompareFixture>();
    FDialogs = std::make_unique<TDialogScript>();
}

void tst_SchemaComparePage::cleanup()
{
    FWindow.reset();
    FDialogs.reset();
    FDb.reset();
    TSeam<TDialogManagerSeam>::SetFactory({});
    FreeDialogManager();
    TRecordedBoxes::Errors = nullptr;
}

void tst_SchemaComparePage::Open(const QString &TargetSchema)
{
    FWindow = std::make_unique<TfrePanelScriptExporter>(nullptr, nullptr);
    FWindow->SetConnection(FDb->Reference);
    FWindow->pcMain->setCurrentWidget(FWindow->tsCompare);
    FWindow->resize(800, 700);
    FWindow->show();
    TfreScriptExporterCompare *page = FWindow->tsCompare;
    QCOMPARE(page->cbxRefSchema->currentText(), QStringLiteral("CMPA"));
    const TConnID target = TargetSchema == QLatin1String("CMPB") ? FDb->Target : FDb->Reference;
    page->cbxTargetConnection->setCurrentIndex(page->cbxTargetConnection->findData(target));
    page->FillSchemaList(page->cbxTargetConnection, page->cbxTargetSchema);
    page->cbxTargetSchema->setCurrentIndex(page->cbxTargetSchema->findText(TargetSchema));
    QCOMPARE(page->cbxTargetSchema->currentText(), TargetSchema);
}

QStringList tst_SchemaComparePage::TreeTexts()
{
    QStringList texts;
    QAbstractItemModel *model = W<QTreeView>("vstDifferences")->model();
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        texts.append(group.data().toString());
        for (int d = 0; d < model->rowCount(group); ++d) {
            texts.append(QStringLiteral("  ") + model->index(d, 0, group).data().toString());
        }
    }
    return texts;
}

void tst_SchemaComparePage::groups_list_differences_in_kind_order()
{
    // Every kind: only in the reference, only in the target, or in both and changed.
    const QString table = QStringLiteral("create table t (a number constraint t_pk primary key%1)");
    FDb->Run(
        {table.arg(QString()), QStringLiteral("create index t_ix on t (a)"),
         QStringLiteral("create materialized view log on t"),
         QStringLiteral("create view v as select a from t"),
         QStringLiteral("create sequence s_both"),
         QStringLiteral("create package pk is procedure go; end;"), Body(QStringLiteral("null;")),
         QStringLiteral("create function f_ref return number is begin return 1; end;"),
         QStringLiteral("create materialized view mv_ref as select a from t"),
         QStringLiteral("create trigger trg before insert on t for each row begin null; end;")},
        FDb->Reference);
    FDb->Run({table.arg(QStringLiteral(", b number")),
              QStringLiteral("create index t_ix on t (a, b)"),
              QStringLiteral("create materialized view log on t cache"),
              QStringLiteral("create view v as select b from t"),
              QStringLiteral("create sequence s_both increment by 5"),
              QStringLiteral("create sequence s_target"),
              QStringLiteral("create package pk is procedure go; end;"),
              Body(QStringLiteral("go;")), QStringLiteral("create synonym sy for t"),
              QStringLiteral("create procedure p_target is begin null; end;"),
              QStringLiteral("create type ty as object (a number)")},
             FDb->Target);
    Open();
    if (QTest::currentTestFailed()) {
        return;
    }
    QTest::mouseClick(W<QPushButton>("btnCompare"), Qt::LeftButton);
    QCOMPARE(FErrors, QStringList());
    QCOMPARE(FDialogs->Seen(), QStringList());
    QCOMPARE(
        TreeTexts().join(u'\n'),
        (QStringList{QStringLiteral("4 objects in <target schema> but not in <reference schema>"),
                     QStringLiteral("  PROCEDURE P_TARGET has been dropped"),
                     QStringLiteral("  SEQUENCE S_TARGET has been dropped"),
                     QStringLiteral("  SYNONYM SY has been dropped"),
                     QStringLiteral("  TYPE TY has been dropped"),
                     QStringLiteral("3 objects in <reference schema> but not in <target schema>"),
                     QStringLiteral("  A new FUNCTION F_REF has been created"),
                     QStringLiteral("  A new MVIEW MV_REF has been created"),
                     QStringLiteral("  A new TRIGGER TRG has been created"),
                     QStringLiteral("6 objects which differ"),
                     QStringLiteral("  INDEX T_IX has been altered"),
                     QStringLiteral("  MVIEWLOG T has been altered"),
                     QStringLiteral("  PACKAGE PK has been altered"),
                     QStringLiteral("  SEQUENCE S_BOTH has been altered"),
                     QStringLiteral("  TABLE T has been altered"),
                     QStringLiteral("  VIEW V has been altered")})
            .join(u'\n'));

    // Only a difference enables the action; the package's opens both texts side by side.
    auto *tree = W<QTreeView>("vstDifferences");
    QAction *show = FWindow->tsCompare->acnShowDiff;
    tree->setCurrentIndex(tree->model()->index(2, 0));
    QVERIFY(!show->isEnabled());
    tree->setCurrentIndex(tree->model()->index(2, 0, tree->model()->index(2, 0)));
    QVERIFY(show->isEnabled());
    QString source;
    QString target;
    QString title;
    bool marked = false;
    FDialogs->Then([&](QDialog *d) {
        auto *viewer = qobject_cast<TfrmDiffViewer *>(d);
        QVERIFY(viewer);
        title = d->windowTitle();
        source = viewer->amoSource->CodeEditor()->text();
        target = viewer->amoTarget->CodeEditor()->text();
        // The changed line is marked on both sides.
        const int lines = viewer->amoSource->CodeEditor()->lines();
        for (int line = 1; line <= lines && !marked; ++line) {
            marked = viewer->amoSourceLineBkColor(line).isValid() &&
                     viewer->amoTargetLineBkColor(line).isValid();
        }
    });
    show->trigger();
    QCOMPARE(title, QStringLiteral("Compare sources"));
    QVERIFY2(source.contains(QLatin1String("    null;")) &&
                 !source.contains(QLatin1String("go;\n  end")),
             qPrintable(source));
    QVERIFY2(target.contains(QLatin1String("    go;")) && !target.contains(QLatin1String("null;")),
             qPrintable(target));
    QVERIFY(source.contains(QLatin1String("PACKAGE BODY"), Qt::CaseInsensitive));
    QVERIFY(marked);

    // A function only in the reference: its text on the left, nothing on the right.
    tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(1, 0)));
    FDialogs->Then([&](QDialog *d) {
        auto *viewer = qobject_cast<TfrmDiffViewer *>(d);
        QVERIFY(viewer);
        source = viewer->amoSource->CodeEditor()->text();
        target = viewer->amoTarget->CodeEditor()->text();
    });
    emit tree->doubleClicked(tree->currentIndex());
    QVERIFY(source.contains(QLatin1String("F_REF"), Qt::CaseInsensitive));
    QCOMPARE(target.trimmed(), QString());
}

void tst_SchemaComparePage::no_differences_found_data()
{
    QTest::addColumn<QString>("targetSchema");
    QTest::addColumn<bool>("untickAll");
    QTest::newRow("the same schema on both sides") << QStringLiteral("CMPA") << false;
    QTest::newRow("every kind unticked") << QStringLiteral("CMPB") << true;
}

void tst_SchemaComparePage::no_differences_found()
{
    QFETCH(QString, targetSchema);
    QFETCH(bool, untickAll);
    const QStringList objects{QStringLiteral("create table t (a number primary key)"),
                              QStringLiteral("create index t_i on t (a, 1)"),
                              QStringLiteral("create or replace trigger trg before insert on t "
                                             "for each row begin null; end;"),
                              QStringLiteral("create view v as select a from t")};
    FDb->Run(objects, FDb->Reference);
    FDb->Run({QStringLiteral("create table other_t (x date)")}, FDb->Target);
    Open(targetSchema);
    if (QTest::currentTestFailed()) {
        return;
    }
    if (untickAll) {
        for (QCheckBox *box : W<QGroupBox>("pnlTypes")->findChildren<QCheckBox *>()) {
            box->setChecked(false);
        }
    }
    W<QPushButton>("btnCompare")->click();
    QCOMPARE(FErrors, QStringList());
    QCOMPARE(FDialogs->Seen(), QStringList{QStringLiteral("No differences found!")});
    QCOMPARE(TreeTexts(), QStringList());
    if (untickAll) {
        QCOMPARE(FWindow->tsCompare->Reference()->Dictionary().ObjectCount(), 0);
    }
}

void tst_SchemaComparePage::missing_choice_is_refused_data()
{
    QTest::addColumn<QString>("cleared");
    QTest::addColumn<QString>("error");
    QTest::newRow("reference connection")
        << QStringLiteral("cbxRefConnection") << QStringLiteral("Select a valid connection first!");
    QTest::newRow("target schema")
        << QStringLiteral("cbxTargetSchema") << QStringLiteral("Select a valid schema first!");
}

void tst_SchemaComparePage::missing_choice_is_refused()
{
    QFETCH(QString, cleared);
    QFETCH(QString, error);
    FDb->Run({QStringLiteral("create table t (a number)")}, FDb->Reference);
    FDb->Run({QStringLiteral("create table t (a number)")}, FDb->Target);
    Open();
    if (QTest::currentTestFailed()) {
        return;
    }
    RequireNamedChild<QComboBox>(FWindow.get(), qPrintable(cleared))->setCurrentIndex(-1);
    W<QPushButton>("btnCompare")->click();
    QCOMPARE(FErrors, QStringList{error});
    QCOMPARE(FDialogs->Seen(), QStringList());
    QVERIFY(W<QPushButton>("btnCompare")->isEnabled());
}

void tst_SchemaComparePage::cancel_during_target_load_adds_no_groups()
{
    FDb->Run({QStringLiteral("create table t (a number)"), QStringLiteral("create sequence s1")},
             FDb->Reference);
    FDb->Run({QStringLiteral("create table t2 (a number)"), QStringLiteral("create sequence s2"),
              QStringLiteral("create sequence s3")},
             FDb->Target);
    Open();
    if (QTest::currentTestFailed()) {
        return;
    }
    TfreScriptExporterCompare *page = FWindow->tsCompare;
    QStringList enabledDuringLoad;
    bool cancelled = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (cancelled ||
            !page->LoadingProgress->pnlMessage->text().contains(QLatin1String("(2 of 2)"))) {
            return;
        }
        for (QWidget *w : std::initializer_list<QWidget *>{
                 page->btnCompare, page->cbxRefConnection, page->cbxRefSchema,
                 page->cbxTargetConnection, page->cbxTargetSchema}) {
            if (w->isEnabled()) {
                enabledDuringLoad.append(w->objectName());
            }
        }
        QVERIFY(page->pnlProgress->isVisible());
        // The window keeps its connection while loading.
        FWindow->SetConnection(FDb->Target);
        page->LoadingProgress->btnCancel->click();
        cancelled = true;
    });
    poll.start(0);
    page->btnCompare->click();
    poll.stop();
    QVERIFY(cancelled);
    QCOMPARE(enabledDuringLoad, QStringList());
    QCOMPARE(FWindow->ConnID(), FDb->Reference);
    QCOMPARE(FDialogs->Seen(), QStringList{QStringLiteral("Operation cancelled by user")});
    QCOMPARE(TreeTexts(), QStringList());
    // The object being loaded when Cancel came was still completed.
    QVERIFY(page->Target()->Dictionary().ObjectCount() >= 1);
    QVERIFY(page->btnCompare->isEnabled());
    QVERIFY(!page->pnlProgress->isVisible());
}

void tst_SchemaComparePage::closing_during_a_load_cancels_and_closes_after()
{
    FDb->Run({QStringLiteral("create sequence s1"), QStringLiteral("create sequence s2")},
             FDb->Reference);
    FDb->Run({QStringLiteral("create sequence s1")}, FDb->Target);
    Open();
    if (QTest::currentTestFailed()) {
        return;
    }
    TfreScriptExporterCompare *page = FWindow->tsCompare;
    bool refused = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!refused && page->Loading()) {
            refused = !FWindow->CloseQuery();
        }
    });
    poll.start(0);
    page->btnCompare->click();
    poll.stop();
    QVERIFY(refused);
    QVERIFY(!page->Loading());
    // Stopped as a cancel, without its message; the window goes once the load has returned.
    QCOMPARE(FDialogs->Seen(), QStringList());
    QVERIFY(FWindow->isVisible());
    QTRY_VERIFY(!FWindow->isVisible());
}

void tst_SchemaComparePage::settings_button_shows_the_compare_page_alone()
{
    FDb->Run({QStringLiteral("create table t (a number)")}, FDb->Reference);
    Open(QStringLiteral("CMPA"));
    if (QTest::currentTestFailed()) {
        return;
    }
    QString shown;
    FDialogs->Then([&shown](QDialog *d) {
        shown = d->objectName();
        QVERIFY(d->findChild<QWidget *>(QStringLiteral("clxOptions")));
    });
    W<QPushButton>("btnCompareSettings")->click();
    QCOMPARE(shown, QStringLiteral("frmSinglePageSettings"));
    QCOMPARE(FErrors, QStringList());
}

void tst_SchemaComparePage::schema_follows_a_changed_connection()
{
    // The target moves from CMPB's connection to one of another database, which has no CMPB:
    // the schema list is that database's and shows its user, not CMPB.
    FDb->Run({QStringLiteral("create table t (a number)")}, FDb->Reference);
    FDb->Run({QStringLiteral("create table t (a number)")}, FDb->Target);
    Open();
    const TConnID other = FDb->Db.LoginToNewDatabase(QStringLiteral("other"), QStringLiteral("system"));
    FDb->Run({QStringLiteral("create table t_other (a number)")}, other);
    TfreScriptExporterCompare *page = FWindow->tsCompare;
    page->cbxTargetConnection->showPopup();
    page->cbxTargetConnection->hidePopup();
    const int at = page->cbxTargetConnection->findData(other);
    QVERIFY(at >= 0);
    page->cbxTargetConnection->setCurrentIndex(at);
    QCOMPARE(FErrors, QStringList());
    QComboBox *schemas = page->cbxTargetSchema;
    QCOMPARE(schemas->findText(QStringLiteral("CMPB")), -1);
    QCOMPARE(schemas->currentText(), QStringLiteral("SYSTEM"));
    QCOMPARE(schemas->findText(schemas->currentText()), schemas->currentIndex());
    QCOMPARE(page->cbxRefSchema->currentText(), QStringLiteral("CMPA"));
}

BRENVO_TEST(tst_SchemaComparePage)
#include "tst_SchemaComparePage.moc"
