#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/SubBrowsers.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/UnbuiltActions.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_BrowserMisc : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_register_with_their_pages_data();
    void frames_register_with_their_pages();
    void lists_fill_with_the_frames_images_and_codes();
    void operator_pages_show_bindings_arguments_and_ancillaries();
    void operator_drop_asks_first();
    void sequence_info_shows_the_exact_values();
    void sequence_rename_quotes_and_refuses_data();
    void sequence_rename_quotes_and_refuses();
    void synonym_details_embed_the_targets_frame();
    void synonym_over_a_link_or_to_nothing_shows_why();
    void public_synonyms_cannot_be_renamed_and_drop_as_public();
    void synonym_recompile_refreshes_also_after_a_failure();
    void type_pages_show_attributes_methods_and_errors_in_order();
    void type_actions_follow_page_and_build_state();
    void types_tab_needs_a_server_from_8_0_data();
    void types_tab_needs_a_server_from_8_0();
};

void tst_BrowserMisc::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_BrowserMisc::frames_register_with_their_pages_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("objectType");
    QTest::newRow("operators") << "TfreBrowserOperators" << int(ootOperator)
                               << QStringList{"Ancillary", "Arguments", "Bindings", "Dependencies",
                                              "Grants", "Source"}
                               << "";
    QTest::newRow("sequences") << "TfreBrowserSequences" << int(ootSequence)
                               << QStringList{"&Info", "Grants", "Dependencies", "Source"} << "";
    QTest::newRow("synonyms") << "TfreBrowserSynonyms" << int(ootSynonym)
                              << QStringList{"Details", "Dependencies", "Source"} << "";
    QTest::newRow("types") << "TfreBrowserTypes" << int(ootType)
                           << QStringList{"Attributes", "Methods", "Grants", "Dependencies", "Errors",
                                          "Source"}
                           << "TYPE";
}

void tst_BrowserMisc::frames_register_with_their_pages()
{
    QFETCH(QString, className);
    QFETCH(int, kind);
    QFETCH(QStringList, pages);
    QFETCH(QString, objectType);
    TMiscFixture f;
    const TBrowserFrameClass *frameClass = FindBrowserFrameClass(className);
    QVERIFY(frameClass);
    QVERIFY(frameClass->IsAvailable(f.ConnID));
    // The frame factory, as the describe window uses it, makes the same class.
    QWidget parent;
    BrowserFlatLayout(&parent);
    TfreOracleBrowser *frame = CreateBrowserFrame(f.ConnID, &parent, TOraObjectType(kind),
                                                  "DEMO", "MS_NOTHING", QString());
    QVERIFY(frame);
    QCOMPARE(QString(frame->metaObject()->className()), className);
    QStringList captions;
    for (int i = 0; i < frame->pcMain->count(); ++i) {
        captions << frame->pcMain->tabText(i);
    }
    QCOMPARE(captions, pages);
    QCOMPARE(frame->GetObjectType(), objectType);
}

void tst_BrowserMisc::lists_fill_with_the_frames_images_and_codes()
{
    TMiscFixture f;
    TfreBrowserOperators operators;
    operators.SetConnID(f.ConnID);
    bool hasImages = true;
    QCOMPARE(FilledNodes(&operators, "DEMO", &hasImages),
             (QStringList{"TXT_CONTAINS [-1/-1/0]", "TXT_SCORE [-1/-1/0]"}));
    QVERIFY(!hasImages);
    TfreBrowserSequences sequences;
    sequences.SetConnID(f.ConnID);
    QCOMPARE(FilledNodes(&sequences, "DEMO", &hasImages),
             (QStringList{"EMP_SEQ [-1/-1/0]", "MS_SEQ [-1/-1/0]", "MS_STEP_SEQ [-1/-1/0]"}));
    QVERIFY(!hasImages);

    // Synonyms: image 16 unless VALID; public ones carry code 1 and their image when expanded.
    f.Exec("alter synonym ms_gone_syn compile");
    TfreBrowserSynonyms synonyms;
    synonyms.SetConnID(f.ConnID);
    const QStringList demo = FilledNodes(&synonyms, "DEMO", &hasImages);
    QVERIFY(hasImages);
    QCOMPARE(demo, (QStringList{"MS_DEPT_SYN [-1/-1/0]", "MS_GONE_SYN [16/-1/0]",
                                "MS_LINK_SYN [-1/-1/0]"}));
    // The list joins ALL_OBJECTS, where SYSTEM sees the public synonyms.
    TfreBrowserSynonyms publicSynonyms;
    publicSynonyms.SetConnID(f.Sys);
    const QStringList pub = FilledNodes(&publicSynonyms, "PUBLIC");
    QVERIFY(pub.contains("MS_PUB_DEPT [-1/-1/1]"));

    // Types: one line per type, body and specification together, INVALID when either is.
    TfreBrowserTypes types;
    types.SetConnID(f.ConnID);
    const QStringList typeNodes = FilledNodes(&types, "DEMO", &hasImages);
    QVERIFY(hasImages);
    QCOMPARE(typeNodes, (QStringList{"MS_BROKEN [16/-1/0]", "MS_CIRCLE [17/-1/0]",
                                     "MS_SHAPE [17/-1/0]", "TXT_INDEX_METHODS [17/-1/0]"}));
}

void tst_BrowserMisc::operator_pages_show_bindings_arguments_and_ancillaries()
{
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserOperators>("DEMO", "TXT_CONTAINS",
                                                   TfreBrowserOperators::opBindings);
    QCOMPARE(ListLines(frame->lvBindings),
             (QStringList{"1|TXT_CONTAINS_F|NUMBER|DEMO.TXT_INDEX_METHODS", "2|TXT_CONTAINS_N|NUMBER|"}));
    frame->pcMain->setCurrentIndex(TfreBrowserOperators::opArguments);
    QCOMPARE(ListLines(frame->lvArguments),
             (QStringList{"1|1|VARCHAR2", "1|2|VARCHAR2", "2|1|NUMBER", "2|2|VARCHAR2"}));
    // A primary operator has no ancillary binding of its own.
    frame->pcMain->setCurrentIndex(TfreBrowserOperators::opAncillary);
    QCOMPARE(frame->lvAncillaries->topLevelItemCount(), 0);
    frame->pcMain->setCurrentIndex(TfreBrowserOperators::opSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    // The operator's own script: every binding, the one that computes ancillary data saying so.
    QCOMPARE(QString(source).remove(u'\r').trimmed(),
             QString("CREATE OR REPLACE OPERATOR TXT_CONTAINS\nBINDING\n  (VARCHAR2, VARCHAR2)\n"
                     "  RETURN NUMBER\n  WITH INDEX CONTEXT, SCAN CONTEXT DEMO.TXT_INDEX_METHODS\n"
                     "  COMPUTE ANCILLARY DATA\n  USING TXT_CONTAINS_F\n ,(NUMBER, VARCHAR2)\n"
                     "  RETURN NUMBER\n  USING TXT_CONTAINS_N\n/"));

    // Grants of the operator, through the grants sub-browser with "OPERATOR".
    f.Exec("grant execute on txt_contains to tb_user");
    frame->pcMain->setCurrentIndex(TfreBrowserOperators::opGrants);
    QVERIFY2(ListLines(frame->sbrGrants->lvGrants).join('\n').contains("TB_USER"),
             qPrintable(ListLines(frame->sbrGrants->lvGrants).join('\n')));
    QCOMPARE(frame->sbrGrants->ObjectType(), QString("OPERATOR"));

    auto score = f.MiscFrame<TfreBrowserOperators>("DEMO", "TXT_SCORE", TfreBrowserOperators::opAncillary);
    QCOMPARE(ListLines(score->lvAncillaries), QStringList{"1|DEMO.TXT_CONTAINS|1"});
    score->pcMain->setCurrentIndex(TfreBrowserOperators::opDependencies);
    score->pcMain->setCurrentIndex(TfreBrowserOperators::opGrants);
    QVERIFY(score->acDrop->isEnabled());
    QCOMPARE(TfreBrowserOperators::QualifiedName("", "NUMBER"), QString("NUMBER"));
    QCOMPARE(TfreBrowserOperators::QualifiedName("DEMO", ""), QString("DEMO"));
}

void tst_BrowserMisc::operator_drop_asks_first()
{
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserOperators>("DEMO", "TXT_SCORE", TfreBrowserOperators::opBindings);
    int refreshed = 0;
    frame->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    f.AnswerConfirmations(false);
    frame->acDrop->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Are you sure you want to drop this operator?"});
    QCOMPARE(f.Value("select count(*) from user_operators where operator_name = 'TXT_SCORE'"), QString("1"));
    QCOMPARE(refreshed, 0);
    f.AnswerConfirmations(true);
    frame->acDrop->trigger();
    QCOMPARE(f.Value("select count(*) from user_operators where operator_name = 'TXT_SCORE'"), QString("0"));
    QCOMPARE(refreshed, 1);
}

void tst_BrowserMisc::sequence_info_shows_the_exact_values()
{
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserSequences>("DEMO", "MS_SEQ", TfreBrowserSequences::spInfo);
    QCOMPARE(frame->lblName->text(), QString("MS_SEQ"));
    QCOMPARE(frame->lblMinValue->text(), QString("1"));
    QCOMPARE(frame->lblMaxValue->text(), QString("9999999999999999999999999999"));
    QCOMPARE(frame->lblIncBy->text(), QString("1"));
    QCOMPARE(frame->lblLastNr->text(), QString("1"));
    QCOMPARE(frame->lblCacheSize->text(), QString("20"));
    frame->SetSelection("DEMO", "MS_STEP_SEQ", 0, QString());
    QCOMPARE(QStringList({frame->lblMaxValue->text(), frame->lblIncBy->text(), frame->lblLastNr->text(),
                          frame->lblCacheSize->text()}),
             QStringList({"1000", "5", "5", "10"}));
    // No selection: every label empty, nothing shown.
    frame->SetSelection("DEMO", QString(), 0, QString());
    for (QLabel *label : {frame->lblName, frame->lblMinValue, frame->lblMaxValue, frame->lblIncBy,
                          frame->lblLastNr, frame->lblCacheSize}) {
        QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
    }
    QVERIFY(!frame->acRename->isEnabled());
    QVERIFY(frame->acnDropObjects->isEnabled());
    f.Exec("grant select on ms_step_seq to tb_user");
    frame->pcMain->setCurrentIndex(TfreBrowserSequences::spGrants);
    frame->SetSelection("DEMO", "MS_STEP_SEQ", 0, QString());
    QVERIFY(ListLines(frame->sbrGrants->lvGrants).join('\n').contains("TB_USER"));
    QCOMPARE(frame->sbrGrants->ObjectType(), QString("SEQUENCE"));
    frame->pcMain->setCurrentIndex(TfreBrowserSequences::spSource);
    // The program's own script, with the grant the page above listed.
    QCOMPARE(frame->svrViewer->CodeEditor()->text().trimmed(),
             QString("CREATE SEQUENCE \"MS_STEP_SEQ\"\n  INCREMENT BY 5\n  START WITH 5\n  NOMINVALUE\n"
                     "  MAXVALUE 1000\n  NOCYCLE\n  CACHE 10\n  NOORDER;\n\nGRANT SELECT ON MS_STEP_SEQ TO TB_USER;"));
}

void tst_BrowserMisc::sequence_rename_quotes_and_refuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("renamedTo"); // empty: refused, nothing ran
    QTest::newRow("plain name") << "ms_next_seq" << "MS_NEXT_SEQ";
    QTest::newRow("quoted mixed case") << "\"Ms Seq\"" << "Ms Seq";
    QTest::newRow("space without quotes") << "ms seq" << "";
    QTest::newRow("leading digit") << "1seq" << "";
    QTest::newRow("reserved word, quoted by the catalogue") << "select" << "SELECT";
}

void tst_BrowserMisc::sequence_rename_quotes_and_refuses()
{
    QFETCH(QString, typed);
    QFETCH(QString, renamedTo);
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserSequences>("DEMO", "MS_SEQ", TfreBrowserSequences::spInfo);
    QStringList errors;
    TResultsFixture::OnModal([typed, &errors](QDialog *Dialog) {
        if (auto *box = qobject_cast<QInputDialog *>(Dialog)) {
            QCOMPARE(box->windowTitle(), QString("Rename sequence"));
            QCOMPARE(box->labelText(), QString("Enter a new sequence name"));
            box->setTextValue(typed);
            box->accept();
        } else {
            errors << Dialog->windowTitle();
            Dialog->reject();
        }
    });
    frame->acRename->trigger();
    const QString names = f.Value("select listagg(sequence_name, ',') within group (order by sequence_name) "
                                  "from user_sequences");
    if (renamedTo.isEmpty()) {
        QCOMPARE(names, QString("EMP_SEQ,MS_SEQ,MS_STEP_SEQ"));
        QCOMPARE(errors.size(), 1);
    } else {
        QVERIFY2(names.split(',').contains(renamedTo), qPrintable(names));
        QVERIFY(!names.split(',').contains("MS_SEQ"));
        QVERIFY(errors.isEmpty());
    }
}

void tst_BrowserMisc::synonym_details_embed_the_targets_frame()
{
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserSynonyms>("DEMO", "MS_DEPT_SYN", TfreBrowserSynonyms::ypDetails);
    QCOMPARE(QStringList({frame->lblObjectOwner->text(), frame->lblObjectName->text(),
                          frame->lblDBLink->text(), frame->lblObjectType->text()}),
             QStringList({"DEMO", "MS_DEPT", "", "TABLE"}));
    QPointer<TfreOracleBrowser> first = frame->SynBrowser();
    auto *tables = qobject_cast<TfreBrowserTables *>(first.data());
    QVERIFY(tables);
    QCOMPARE(tables->parentWidget(), frame->pnlDetails);
    QCOMPARE(tables->Selected().Caption, QString("MS_DEPT"));
    QCOMPARE(ListLines(tables->lvColumns, 1), QStringList({"DEPTNO", "DNAME"}));
    QVERIFY(frame->lblDetailsMessage->isHidden());
    // Each load frees the previous target frame before it makes the next.
    frame->SetSelection("DEMO", "MS_DEPT_SYN", 0, QString());
    QVERIFY(first.isNull());
    QVERIFY(qobject_cast<TfreBrowserTables *>(frame->SynBrowser()));
    QCOMPARE(frame->pnlDetails->findChildren<TfreOracleBrowser *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    frame->pcMain->setCurrentIndex(TfreBrowserSynonyms::ypSource);
    QCOMPARE(frame->svrViewer->CodeEditor()->text().trimmed(),
             QString("CREATE SYNONYM MS_DEPT_SYN\n  FOR MS_DEPT;"));
    // A public synonym resolves the same way.
    auto pub = f.MiscFrame<TfreBrowserSynonyms>("PUBLIC", "MS_PUB_DEPT", TfreBrowserSynonyms::ypDetails);
    QVERIFY(qobject_cast<TfreBrowserTables *>(pub->SynBrowser()));
    QCOMPARE(pub->lblObjectOwner->text(), QString("DEMO"));
}

void tst_BrowserMisc::synonym_over_a_link_or_to_nothing_shows_why()
{
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserSynonyms>("DEMO", "MS_DEPT_SYN", TfreBrowserSynonyms::ypDetails);
    QPointer<TfreOracleBrowser> table = frame->SynBrowser();
    QVERIFY(table);
    frame->SetSelection("DEMO", "MS_LINK_SYN", 0, QString());
    QVERIFY(table.isNull());
    QVERIFY(!frame->SynBrowser());
    QCOMPARE(frame->lblDetailsMessage->text(), QString("Cannot show details about object via database link!"));
    QCOMPARE(QStringList({frame->lblObjectOwner->text(), frame->lblObjectName->text(), frame->lblDBLink->text()}),
             QStringList({"SCOTT", "REMOTE_T", "FAR_LINK"}));
    frame->SetSelection("DEMO", "MS_GONE_SYN", 0, QString());
    QVERIFY(!frame->SynBrowser());
    QCOMPARE(frame->lblDetailsMessage->text(), QString("Unable to resolve synonym!"));
    QCOMPARE(frame->lblObjectType->text(), QString());
    QCOMPARE(frame->lblObjectName->text(), QString("MS_NO_SUCH_TABLE"));
    // A chain of synonyms shows each link's frame inside the last; one that loops ends.
    f.Exec("create synonym ms_loop_a for ms_loop_b");
    f.Exec("create synonym ms_loop_b for ms_loop_a");
    frame->SetSelection("DEMO", "MS_LOOP_A", 0, QString());
    QVERIFY(qobject_cast<TfreBrowserSynonyms *>(frame->SynBrowser()));
    QCOMPARE(frame->lblObjectType->text(), QString("SYNONYM"));
    const QList<TfreBrowserSynonyms *> nested = frame->findChildren<TfreBrowserSynonyms *>();
    QVERIFY(nested.size() >= 7 && nested.size() < 10);
}

void tst_BrowserMisc::public_synonyms_cannot_be_renamed_and_drop_as_public()
{
    TMiscFixture f;
    auto pub = f.MiscFrame<TfreBrowserSynonyms>("PUBLIC", "MS_PUB_DEPT", TfreBrowserSynonyms::ypDependencies,
                                                f.Sys);
    QVERIFY(!pub->acRenameSynonym->isEnabled());
    QVERIFY(pub->acDropSynonym->isEnabled());
    QStringList offered;
    QStringList kinds;
    QStringList statements;
    f.OnDialog = [&](QDialog *Dialog) {
        if (auto *drop = qobject_cast<TfrmToolDropObjects *>(Dialog)) {
            for (int i = 0; i < drop->lbxObjects->count(); ++i) {
                QListWidgetItem *item = drop->lbxObjects->item(i);
                offered << item->text();
                kinds << drop->TypeOf(i);
                item->setSelected(item->text() == QLatin1String("MS_PUB_DEPT"));
            }
            drop->BuildSQLStatement([&statements](const QString &Line) { statements << Line.trimmed(); });
            Dialog->reject();
        }
    };
    f.AnswerConfirmations(true);
    pub->acnDropObjects->trigger();
    QVERIFY(offered.contains("MS_PUB_DEPT"));
    QVERIFY(!offered.contains("MS_DEPT_SYN"));
    kinds.removeDuplicates();
    QCOMPARE(kinds, QStringList{"PUBLIC SYNONYM"});
    // Public synonyms are dropped by name, without a schema.
    QCOMPARE(statements.join('\n').toUpper(), QString("DROP PUBLIC SYNONYM \"MS_PUB_DEPT\";"));
    QString drop = statements.join(' ');
    drop.chop(1);
    f.Exec(drop, f.Sys);
    QCOMPARE(f.Value("select count(*) from all_synonyms where synonym_name = 'MS_PUB_DEPT'"), QString("0"));
    f.Exec("create public synonym ms_pub_dept for demo.ms_dept", f.Sys);

    // Dropping the public synonym writes DROP PUBLIC SYNONYM (the fixture's user may not).
    auto sys = f.MiscFrame<TfreBrowserSynonyms>("PUBLIC", "MS_PUB_DEPT", TfreBrowserSynonyms::ypDependencies,
                                                f.Sys);
    sys->acDropSynonym->trigger();
    QCOMPARE(f.Confirmations.last(), QString("Are you sure you want to drop this synonym?"));
    QCOMPARE(f.Value("select count(*) from all_synonyms where owner = 'PUBLIC' and synonym_name = 'MS_PUB_DEPT'"),
             QString("0"));

    // A private synonym may be renamed in its owner's schema.
    auto own = f.MiscFrame<TfreBrowserSynonyms>("DEMO", "MS_DEPT_SYN", TfreBrowserSynonyms::ypDependencies);
    QVERIFY(own->acRenameSynonym->isEnabled());
    TResultsFixture::OnModal([](QDialog *Dialog) {
        if (auto *box = qobject_cast<QInputDialog *>(Dialog)) {
            QCOMPARE(box->windowTitle(), QString("Rename synonym"));
            box->setTextValue("ms_dept_alias");
            box->accept();
        }
    });
    own->acRenameSynonym->trigger();
    QCOMPARE(f.Value("select table_name from user_synonyms where synonym_name = 'MS_DEPT_ALIAS'"), QString("MS_DEPT"));
    // Another schema's synonym is refused before anything is asked.
    QStringList shown;
    TResultsFixture::OnModal([&shown](QDialog *Dialog) {
        shown << Dialog->metaObject()->className();
        if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
            shown << box->text();
        }
        Dialog->reject();
    });
    auto other = f.MiscFrame<TfreBrowserSynonyms>("DEMO", "MS_DEPT_ALIAS", TfreBrowserSynonyms::ypDependencies,
                                                  f.Sys);
    other->acRenameSynonym->trigger();
    QVERIFY(!shown.contains("QInputDialog"));
    QVERIFY2(shown.join('\n').contains(
                 "Renaming an object is only allowed, when you are logged in as the owner of the object!"),
             qPrintable(shown.join('\n')));
}

void tst_BrowserMisc::synonym_recompile_refreshes_also_after_a_failure()
{
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserSynonyms>("DEMO", "MS_GONE_SYN", TfreBrowserSynonyms::ypDependencies);
    int refreshed = 0;
    frame->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    f.Exec("create table ms_no_such_table (a number)");
    frame->acSynonymCompile->trigger();
    QCOMPARE(refreshed, 1);
    QCOMPARE(f.Value("select status from user_objects where object_name = 'MS_GONE_SYN'"), QString("VALID"));
    // A compile that fails (the synonym is gone meanwhile) still refreshes the list.
    f.Exec("drop synonym ms_gone_syn");
    TResultsFixture::OnModal([](QDialog *Dialog) { Dialog->reject(); });
    frame->acSynonymCompile->trigger();
    QCOMPARE(refreshed, 2);
    // The public synonym compiles as one: "PUBLIC" is no schema to name.
    TSQLLines compile;
    BrowserBuildStatement(f.Sys, "PUBLIC", "MS_PUB_DEPT", TSQLCommandCompileSynonym::Class(), compile);
    QCOMPARE(compile.Lines().join(' ').toUpper().remove('"'), QString("ALTER PUBLIC SYNONYM MS_PUB_DEPT COMPILE"));
    f.Exec(compile.Lines().join(' '), f.Sys);
    auto pub = f.MiscFrame<TfreBrowserSynonyms>("PUBLIC", "MS_PUB_DEPT", TfreBrowserSynonyms::ypDependencies,
                                                f.Sys);
    pub->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    pub->acSynonymCompile->trigger();
    QCOMPARE(refreshed, 3);
}

void tst_BrowserMisc::type_pages_show_attributes_methods_and_errors_in_order()
{
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserTypes>("DEMO", "MS_CIRCLE", TfreBrowserTypes::tyAttributes);
    QCOMPARE(ListLines(frame->lvAttributes), (QStringList{"ID|1||NUMBER", "RADIUS|2||NUMBER(6, 2)"}));
    frame->pcMain->setCurrentIndex(TfreBrowserTypes::tyMethods);
    QCOMPARE(ListLines(frame->lvMethods), QStringList{"PUBLIC|1|AREA"});
    frame->pcMain->setCurrentIndex(TfreBrowserTypes::tySource);
    // The type's own script: header and body, each closed by "/".
    QCOMPARE(frame->svrViewer->CodeEditor()->text().remove(u'\r').trimmed(),
             QString("CREATE OR REPLACE TYPE MS_CIRCLE under ms_shape (radius number(6, 2), "
                     "overriding member function area return number)\n/\n"
                     "CREATE OR REPLACE TYPE BODY MS_CIRCLE as\n  overriding member function area "
                     "return number is\n  begin\n    return 3.14 * radius * radius;\n  end;\nend;\n/"));

    // Errors: the type specification's first, then the body's, in one list without a type column.
    auto broken = f.MiscFrame<TfreBrowserTypes>("DEMO", "MS_BROKEN", TfreBrowserTypes::tyErrors);
    QTreeWidget *errors = broken->sbrErrors->lvErrors;
    const QString specErrors = f.Value("select count(*) from user_errors where name = 'MS_BROKEN' and type = 'TYPE'");
    const QString bodyErrors =
        f.Value("select count(*) from user_errors where name = 'MS_BROKEN' and type = 'TYPE BODY'");
    QVERIFY(specErrors.toInt() > 0);
    QVERIFY(bodyErrors.toInt() > 0);
    QCOMPARE(errors->topLevelItemCount(), specErrors.toInt() + bodyErrors.toInt());
    const QString firstSpec = f.Value("select text from user_errors where name = 'MS_BROKEN' and type = 'TYPE' "
                                      "order by sequence fetch first 1 row only");
    const QString firstBody = f.Value("select text from user_errors where name = 'MS_BROKEN' and type = "
                                      "'TYPE BODY' order by sequence fetch first 1 row only");
    QCOMPARE(errors->topLevelItem(0)->text(0), firstSpec);
    QCOMPARE(errors->topLevelItem(specErrors.toInt())->text(0), firstBody);
    for (int i = 0; i < errors->topLevelItemCount(); ++i) {
        QCOMPARE(errors->topLevelItem(i)->text(3), QString());
    }
}

void tst_BrowserMisc::type_actions_follow_page_and_build_state()
{
    TMiscFixture f;
    auto frame = f.MiscFrame<TfreBrowserTypes>("DEMO", "MS_SHAPE", TfreBrowserTypes::tyAttributes);
    QVERIFY(!frame->acOpenInPLSQLeditor->isEnabled());
    for (int page : {TfreBrowserTypes::tyMethods, TfreBrowserTypes::tyGrants, TfreBrowserTypes::tyErrors}) {
        frame->pcMain->setCurrentIndex(page);
        QVERIFY(!frame->acOpenInPLSQLeditor->isEnabled());
    }
    frame->pcMain->setCurrentIndex(TfreBrowserTypes::tySource);
    QVERIFY(frame->acOpenInPLSQLeditor->isEnabled());
    // "&Export..." opens the export-source dialog for the schema and the type; Cancel writes
    // nothing.
    QVERIFY(!IsUnbuiltAction(frame->acExport));
    QVERIFY(frame->acExport->isEnabled());
    QCOMPARE(ExportSourceOpenedBy(f, frame->acExport),
             QStringLiteral("%1|DEMO|MS_SHAPE").arg(f.ConnID));
    QVERIFY(frame->acDrop->isEnabled());
    // Drop asks, then drops the type.
    f.AnswerConfirmations(true);
    int refreshed = 0;
    auto circle = f.MiscFrame<TfreBrowserTypes>("DEMO", "TXT_INDEX_METHODS", TfreBrowserTypes::tyAttributes);
    circle->OnRefreshList = [&refreshed](QObject *, bool) { ++refreshed; };
    circle->acDrop->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Are you sure you want to drop this type?"});
    QCOMPARE(f.Value("select count(*) from user_types where type_name = 'TXT_INDEX_METHODS'"), QString("0"));
    QCOMPARE(refreshed, 1);
}

void tst_BrowserMisc::types_tab_needs_a_server_from_8_0_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("offered");
    QTest::newRow("7.3") << "7.3.4.0.0" << false;
    QTest::newRow("8.0") << "8.0.5.0.0" << true;
}

void tst_BrowserMisc::types_tab_needs_a_server_from_8_0()
{
    QFETCH(QString, version);
    QFETCH(bool, offered);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    engine::TEngineSettings settings;
    settings.ServerVersion = version;
    const auto database = engine::TDatabase::OpenFile(path, settings);
    auto manager = std::make_unique<TOracleManager>();
    TOracleManagerSeam *saved = OracleManager;
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID id = manager->CreateConnection("demo", "demo", path);
    RegisterMiscBrowserFrames();
    const TBrowserFrameClass *types = FindBrowserFrameClass("TfreBrowserTypes");
    QVERIFY(types);
    QCOMPARE(types->IsAvailable(id), offered);
    QVERIFY(FindBrowserFrameClass("TfreBrowserSynonyms")->IsAvailable(id));
    OracleManager = saved;
    manager.reset();
    SetQueryFactoryConnectionInfo(nullptr);
}

BRENVO_TEST(tst_BrowserMisc)
#include "tst_BrowserMisc.moc"
