/*
 * Checks the browser frame for Java objects stored in an Oracle DEMO schema. The recurring theme
 * is that such an object has two names: a dotted caption shown in the tree and the name the
 * dictionary uses, with slashes or shortened. The tests follow both from the tree node into the
 * selection and on to the code, error and dependency pages and to drop and recompile. A numeric
 * node value carried with the selection tells the kinds of object and the groups apart. Refills,
 * shared by the frames of one fixture, counts the requested list refreshes.
 */
#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"
#include "TreeFillTestUtil.h"

#include "browser/BrowserJava.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/TriggerBrowsers.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStandardPaths>
#include <QTest>

namespace
{

// Java sources with their classes: one in a package (com/acme/Foo), one whose long name is too
// long for the dictionary (kept under a short name), and one that does not compile; a resource.
class TJavaFixture : public TTableFixture
{
public:
    TJavaFixture()
    {
        RegisterJavaBrowserFrame();
        // The names are in double quotes because Oracle would otherwise fold them to upper case,
        // and the lookups below use the mixed case. BrokenSrc lacks the closing brace of its class
        // and is created without the compile clause.
        for (const char *sql : {
                 "create or replace and compile java source named \"FooSrc\" as\n"
                 "package com.acme;\npublic class Foo {\n  public static int one() { return 1; }\n}\n",
                 "create or replace and compile java source named \"SummarySrc\" as\n"
                 "package com.acme.reporting.internal;\n"
                 "public class QuarterlyRevenueSummary {\n"
                 "  public static int two() { return 2; }\n}\n",
                 "create or replace java source named \"BrokenSrc\" as\n"
                 "public class Broken {\n  public static int three() { return 3; }\n",
                 "create or replace java resource named \"com/acme/app.properties\" as greeting=hello",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    // The page is chosen before the selection is made, so the selection is applied with the wanted
    // page in front. Caption is the text of the tree node, Dictionary the name Oracle knows, and
    // Data the kind of node. The callback is set last, so only refreshes from later actions are
    // counted.
    std::unique_ptr<TfreBrowserJava> Frame(const QString &Caption, const QString &Dictionary,
                                           quintptr Data, int Page)
    {
        auto frame = std::make_unique<TfreBrowserJava>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(QStringLiteral("DEMO"), Caption, Data, Dictionary);
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    // Both arguments must match the dictionary exactly, including case. The count comes back as
    // text, so callers compare it with "0" or "1".
    QString ObjectCount(const QString &Name, const QString &Type)
    {
        return Value(QStringLiteral("select count(*) from user_objects where object_name = '%1' "
                                    "and object_type = '%2'")
                         .arg(Name, Type));
    }

    // Adds up over all frames of the fixture and is not reset between steps, so expected values
    // build on the earlier ones.
    int Refills = 0;
};

} // namespace

// Qt Test does not run the slot ending in _data as a test; it calls it to supply the rows for the
// slot of the same name without that ending.
class tst_BrowserJava : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void caption_reads_the_long_name_data();
    void caption_reads_the_long_name();
    void groups_load_their_objects_when_expanded();
    void object_type_follows_the_node();
    void object_line_reads_the_dictionary_name();
    void pages_show_code_errors_and_dependencies();
    void drop_names_the_object_by_its_dictionary_name();
    void recompile_runs_without_question_and_refills();
    void drop_multiple_objects_offers_the_selected_kind();
};

void tst_BrowserJava::caption_reads_the_long_name_data()
{
    // The column names have to match the names of the variables in the QFETCH lines of the test.
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::newRow("package path") << "com/acme/Foo" << "com/acme/Foo" << "com.acme.Foo";
    // The long name wins over the shortened object name, and its slashes become dots.
    QTest::newRow("short dictionary name")
        << "com/acme/reporting/internal/QuarterlyRevenueSummary" << "/1a2b3c4d_QuarterlyRevenueSu"
        << "com.acme.reporting.internal.QuarterlyRevenueSummary";
    QTest::newRow("blanks trimmed") << "  Plain " << "Plain" << "Plain";
    // An empty long name, or one that holds only blanks as in the next row, falls back to the
    // object name.
    QTest::newRow("no long name") << "" << "Src" << "Src";
    QTest::newRow("blank long name") << "   " << "Src" << "Src";
}

void tst_BrowserJava::caption_reads_the_long_name()
{
    QFETCH(QString, longName);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    // The function is static, so this test needs neither a frame nor a database.
    QCOMPARE(TfreBrowserJava::JavaCaption(longName, objectName), caption);
}

void tst_BrowserJava::groups_load_their_objects_when_expanded()
{
    TJavaFixture f;
    TfreBrowserJava frame;
    QStringList captions;
    // The tab captions are read before a connection is set, so they cannot depend on loaded data.
    for (int i = 0; i < frame.pcMain->count(); ++i) {
        captions << frame.pcMain->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Code", "Errors", "Dependencies", "Grants"}));
    frame.SetConnID(f.ConnID);

    // Without expanding, only the four groups, always in this order.
    TFilledTree roots;
    FillTree(&frame, QStringLiteral("DEMO"), false, roots);
    // The last number in the brackets is the node value: groups have 10 to 40, while the objects
    // below them have 1, 3 or 4. Classes is 10, for example, and com.acme.Foo inside it is 1.
    QCOMPARE(roots.Lines, QStringList({"Classes [31/135/10] +", "Data [31/135/20] +",
                                       "Resources [31/135/30] +", "Sources [31/135/40] +"}));
    QVERIFY(roots.HasImages);

    TFilledTree tree;
    FillTree(&frame, QStringLiteral("DEMO"), true, tree);
    // The database makes up the short name, so it is read instead of being written into the test.
    // Only one class can match: com/acme/Foo has 12 characters, while the path of
    // QuarterlyRevenueSummary has 51 and exceeds the limit of 30 checked below.
    const QString shortName = f.Value(
        "select object_name from user_objects where object_type = 'JAVA CLASS' "
        "and object_name like '/%'");
    QVERIFY2(shortName.startsWith(u'/') && shortName.size() <= 30, qPrintable(shortName));
    // Data stays without children because the fixture creates no object of that kind. BrokenSrc
    // shows 16 where the valid sources show 17, and it has no class in the list.
    QCOMPARE(tree.Lines,
             QStringList({"Classes [31/135/10] +", "Classes/com.acme.Foo [17/17/1]",
                          "Classes/com.acme.reporting.internal.QuarterlyRevenueSummary [17/17/1]",
                          "Data [31/135/20] +", "Resources [31/135/30] +",
                          "Resources/com.acme.app.properties [17/17/3]",
                          "Sources [31/135/40] +", "Sources/BrokenSrc [16/16/4]",
                          "Sources/FooSrc [17/17/4]", "Sources/SummarySrc [17/17/4]"}));
    // Each object keeps the name the dictionary knows it by.
    QCOMPARE(TreeNode(&tree.Root, "Classes/com.acme.Foo")->Data().CustomInfo,
             QString("com/acme/Foo"));
    QCOMPARE(TreeNode(&tree.Root,
                      "Classes/com.acme.reporting.internal.QuarterlyRevenueSummary")
                 ->Data()
                 .CustomInfo,
             shortName);
    QCOMPARE(TreeNode(&tree.Root, "Resources/com.acme.app.properties")->Data().CustomInfo,
             QString("com/acme/app.properties"));
}

void tst_BrowserJava::object_type_follows_the_node()
{
    TJavaFixture f;
    // The values 1 to 4 stand for objects; 10 and 40 are groups, for which the type has to be
    // empty.
    const QList<QPair<quintptr, QString>> cases{
        {1, "JAVA CLASS"}, {2, "JAVA DATA"}, {3, "JAVA RESOURCE"}, {4, "JAVA SOURCE"},
        {10, ""},          {40, ""},
    };
    for (const auto &c : cases) {
        // No object named X exists, so the type and the enabled actions can come only from the
        // node value.
        auto frame = f.Frame("X", "X", c.first, TfreBrowserJava::jpCode);
        QCOMPARE(frame->GetObjectType(), c.second);
        // Only an object (not a group) is dropped or recompiled.
        QCOMPARE(frame->acDrop->isEnabled(), !c.second.isEmpty());
        QCOMPARE(frame->acRecompile->isEnabled(), !c.second.isEmpty());
        // Recompiling everything does not depend on the selection, so it stays available on groups
        // too.
        QVERIFY(frame->acRecompileAll->isEnabled());
    }
}

void tst_BrowserJava::object_line_reads_the_dictionary_name()
{
    TJavaFixture f;
    QDateTime created;
    QDateTime modified;
    auto cls = f.Frame("com.acme.Foo", "com/acme/Foo", TfreBrowserJava::jnClass,
                       TfreBrowserJava::jpCode);
    QCOMPARE(cls->GetSelectedObjectName(), QString("com/acme/Foo"));
    // user_objects has no entry called com.acme.Foo, so valid dates show that the lookup used the
    // name with slashes and not the caption.
    QVERIFY(cls->GetObjectModification(created, modified));
    QVERIFY(created.isValid() && modified.isValid());
    // A group is no object.
    auto group = f.Frame("Classes", QString(), TfreBrowserJava::jgClasses, TfreBrowserJava::jpCode);
    QVERIFY(!group->GetObjectModification(created, modified));
}

void tst_BrowserJava::pages_show_code_errors_and_dependencies()
{
    TJavaFixture f;
    auto source = f.Frame("FooSrc", "FooSrc", TfreBrowserJava::jnSource, TfreBrowserJava::jpCode);
    // The stored text has four lines: package, class, method and closing brace. A line break left
    // at the end of the editor text would make the split below return a fifth, empty part.
    const QString code = source->svrCode->CodeEditor()->text();
    QVERIFY2(code.contains("package com.acme;") && code.contains("public class Foo {"),
             qPrintable(code));
    // One line of the viewer per stored line, none doubled.
    QCOMPARE(code.split(u'\n').size(), 4);

    // A class keeps no source of its own.
    auto cls = f.Frame("com.acme.Foo", "com/acme/Foo", TfreBrowserJava::jnClass,
                       TfreBrowserJava::jpCode);
    QCOMPARE(cls->svrCode->CodeEditor()->text(), QString());
    // Its dependencies are read by its dictionary name.
    cls->pcMain->setCurrentIndex(TfreBrowserJava::jpDependencies);
    // Both directions are collected into one list, because the test only asks that FooSrc is
    // related to its class, not on which side it appears. Other names in the trees do no harm.
    QStringList related;
    for (QTreeWidget *tree : {cls->sbrDependencies->vstUsing, cls->sbrDependencies->vstUsedBy}) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            related << tree->topLevelItem(i)->text(1);
        }
    }
    QVERIFY2(related.contains("FooSrc"), qPrintable(related.join(u' ')));

    auto broken = f.Frame("BrokenSrc", "BrokenSrc", TfreBrowserJava::jnSource,
                          TfreBrowserJava::jpErrors);
    QVERIFY2(broken->sbrErrors->lvErrors->topLevelItemCount() > 0, "the broken source has errors");
    // Switching back to a valid source empties the list.
    broken->SetSelection(QStringLiteral("DEMO"), "FooSrc", TfreBrowserJava::jnSource, "FooSrc");
    // Page and frame are the same as before and only the selection has changed, so the change
    // alone has to clear the old errors.
    QCOMPARE(broken->sbrErrors->lvErrors->topLevelItemCount(), 0);
}

void tst_BrowserJava::drop_names_the_object_by_its_dictionary_name()
{
    TJavaFixture f;
    // The resource is shown as com.acme.app.properties; the dictionary knows no such name.
    auto frame = f.Frame("com.acme.app.properties", "com/acme/app.properties",
                         TfreBrowserJava::jnResource, TfreBrowserJava::jpCode);
    // Declining comes first, because the object must still exist for the second attempt.
    f.AnswerConfirmations(false);
    frame->acDrop->trigger();
    QCOMPARE(f.ObjectCount("com/acme/app.properties", "JAVA RESOURCE"), QString("1"));
    QCOMPARE(f.Refills, 0);
    f.AnswerConfirmations(true);
    frame->acDrop->trigger();
    QCOMPARE(f.Confirmations, QStringList({"Are you sure you want to drop this Java object?",
                                           "Are you sure you want to drop this Java object?"}));
    QCOMPARE(f.ObjectCount("com/acme/app.properties", "JAVA RESOURCE"), QString("0"));
    QCOMPARE(f.Refills, 1);

    // A source dropped takes its class along.
    auto source = f.Frame("FooSrc", "FooSrc", TfreBrowserJava::jnSource, TfreBrowserJava::jpCode);
    // The answer is still yes from the step above, so this drop goes ahead as well. It brings
    // Refills to 2, as the counter is shared with the first frame.
    source->acDrop->trigger();
    QCOMPARE(f.ObjectCount("FooSrc", "JAVA SOURCE"), QString("0"));
    QCOMPARE(f.ObjectCount("com/acme/Foo", "JAVA CLASS"), QString("0"));
    QCOMPARE(f.Refills, 2);
}

void tst_BrowserJava::recompile_runs_without_question_and_refills()
{
    TJavaFixture f;
    auto frame = f.Frame("FooSrc", "FooSrc", TfreBrowserJava::jnSource, TfreBrowserJava::jpCode);
    // The time is read with a resolution of one second. FooSrc is the name of the source only, its
    // class being com/acme/Foo, so the query finds a single row.
    const QString before = f.Value("select to_char(last_ddl_time, 'yyyymmddhh24miss') from "
                                   "user_objects where object_name = 'FooSrc'");
    // Waits longer than one second, so that the recompile falls into a later second than the
    // create. Without it both times could be equal and the comparison below would fail at random.
    QTest::qWait(1100);
    // With an answer prepared, an unexpected question would be recorded in Confirmations, where
    // the next check would find it.
    f.AnswerConfirmations(true);
    frame->acRecompile->trigger();
    QCOMPARE(f.Confirmations, QStringList());
    QCOMPARE(f.Refills, 1);
    QVERIFY(f.Value("select to_char(last_ddl_time, 'yyyymmddhh24miss') from user_objects "
                    "where object_name = 'FooSrc'") != before);
    QCOMPARE(f.Value("select status from user_objects where object_name = 'FooSrc'"),
             QString("VALID"));

    // A source that does not compile: the error reaches the user and the list stays as it is.
    auto broken = f.Frame("BrokenSrc", "BrokenSrc", TfreBrowserJava::jnSource,
                          TfreBrowserJava::jpCode);
    QString error;
    try {
        // The handler is called directly so that its exception arrives here and does not have to
        // pass through Qt's signal delivery.
        broken->acRecompileExecute();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(!error.isEmpty(), "the compile of the broken source must fail");
    // Still 1 from the successful recompile: the failing one threw without requesting a refresh.
    QCOMPARE(f.Refills, 1);
    QCOMPARE(f.Value("select status from user_objects where object_name = 'BrokenSrc'"),
             QString("INVALID"));
}

void tst_BrowserJava::drop_multiple_objects_offers_the_selected_kind()
{
    TJavaFixture f;
    QStringList shown;
    f.AnswerConfirmations(true);
    // Stands in for the user: it notes the title of the dialog and cancels it, so nothing is
    // dropped. The list is captured by reference and has to live as long as dialogs can open.
    f.OnDialog = [&shown](QDialog *Dialog) {
        shown << Dialog->windowTitle();
        Dialog->reject();
    };
    // A group names no kind: nothing to offer.
    auto group = f.Frame("Sources", QString(), TfreBrowserJava::jgSources, TfreBrowserJava::jpCode);
    QVERIFY(!group->acDropObjects->isEnabled());
    // A disabled action ignores trigger(), so only a direct call shows that the handler itself
    // opens no dialog for a group.
    group->acDropObjectsExecute();
    QCOMPARE(shown, QStringList());

    auto source = f.Frame("FooSrc", "FooSrc", TfreBrowserJava::jnSource, TfreBrowserJava::jpCode);
    QVERIFY(source->acDropObjects->isEnabled());
    source->acDropObjects->trigger();
    QCOMPARE(shown, QStringList({"Drop objects"}));
    // The dialog was cancelled, so no refresh may be requested.
    QCOMPARE(f.Refills, 0);
}

BRENVO_TEST(tst_BrowserJava)
#include "tst_BrowserJava.moc"
