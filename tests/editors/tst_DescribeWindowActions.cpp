#include "TestRegistry.h"

#include "WindowActionsFixture.h"

namespace
{

// The objects the describe window shows here: a view (the view frame without an object list)
// and a package (the procedure frame twice, header and body). The table frame without a list is
// the one a synonym shows in the schema browser.
struct TDescribed {
    const char *Name;
    const char *Tab; // the schema browser's tab of the same frame, whose cases hold here too
    const char *FrameKey;
};

const QList<TDescribed> &DescribedObjects()
{
    static const QList<TDescribed> objects{
        {"WV", "Views", "bsrViews"},
        {"WPKG", "Procs", "bsrProcs"},
    };
    return objects;
}

// Where the describe window differs from the schema browser: it has no object list, and it shows
// a package rather than a procedure.
const QList<TActionCase> &DescribeCases()
{
    static const QList<TActionCase> cases{
        // Without a list the shown page is read again.
        {"WV: DescribeBrowser1/acGeneralRefresh", {Changes("statements")}},
        {"WPKG: DescribeBrowser1/acGeneralRefresh", {Changes("statements")}},
        {"WPKG: DescribeBrowser2/acGeneralRefresh", {Changes("statements")}},
        {"WV: DescribeBrowser1/acViewCompile", {Contains("statements", "COMPILE")}},
        {"WPKG: DescribeBrowser1/acRecompile", {Contains("statements", "COMPILE")}},
        {"WPKG: DescribeBrowser2/acRecompile", {Contains("statements", "COMPILE")}},
        // The caret on a table the source names: the window describes that table.
        {"WV: svrViewer/acDescribe",
         {Becomes("describe title", "Describe table DEMO.WEMP")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"WPKG: svrViewer/acDescribe",
         {Becomes("describe title", "Describe table DEMO.WEMP")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"WPKG: svrViewer/acOpenInEditor",
         {Becomes("window", "PL/SQL editor 1"), Contains("front text", "package wpkg")}},
        // The describe window is no module window: the SQL editor in front gets a new file.
        {"WV: DescribeBrowser1/acQueryInSQLEditor",
         {Becomes("tab", "2/2"), Becomes("front text", "select empno, ename from wemp")}},
        {"WV: DescribeBrowser1/acnOpenInEditor",
         {Becomes("tab", "2/2"), Contains("front text", "VIEW \"DEMO\".\"WV\"")}},
        {"WV: svrViewer/acOpenInEditor",
         {Becomes("tab", "2/2"), Becomes("front text holds the source", true)}},
    };
    return cases;
}

const TDescribed &Described(const QString &Name)
{
    for (const TDescribed &d : DescribedObjects()) {
        if (Name == QLatin1String(d.Name)) {
            return d;
        }
    }
    return DescribedObjects().first();
}

// The row's case: the describe window's own, else the schema browser's for the same frame.
const TActionCase *DescribeCase(const QString &Object, const QString &Key)
{
    if (const TActionCase *own =
            FindActionCase(DescribeCases(), Object + QStringLiteral(": ") + Key)) {
        return own;
    }
    const TDescribed &d = Described(Object);
    QString key = Key;
    for (const char *frame : {"DescribeBrowser1/", "DescribeBrowser2/"}) {
        if (key.startsWith(QLatin1String(frame))) {
            key = QString::fromLatin1(d.FrameKey) + QStringLiteral("/") +
                  key.mid(int(qstrlen(frame)));
        }
    }
    return FindActionCase(SchemaBrowserCases(),
                          QString::fromLatin1(d.Tab) + QStringLiteral(": ") + key);
}

} // namespace

class tst_DescribeWindowActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_describe_window_action_has_its_effect_data();
    void every_enabled_describe_window_action_has_its_effect();
};

void tst_DescribeWindowActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_DescribeWindowActions::every_enabled_describe_window_action_has_its_effect_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action");
    for (const TDescribed &d : DescribedObjects()) {
        const QString name = QString::fromLatin1(d.Name);
        TBrowserActionsFixture f;
        f.OpenDescribe(name, 0, 0);
        for (int tab = 0; tab < f.Describe->Browsers().size(); ++tab) {
            f.Describe->tclObjects->setCurrentIndex(tab);
            f.Frame = f.Describe->Browsers().at(tab);
            QStringList seen;
            for (int page = 0; page < f.Frame->pcMain->count(); ++page) {
                f.Frame->pcMain->setCurrentIndex(page);
                QTest::qWait(20);
                for (const QString &key : ShownActionKeys(f, page, seen)) {
                    seen.append(key);
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2/%3: %4")
                                                 .arg(name, f.Describe->tclObjects->tabText(tab),
                                                      f.Frame->GetActivePageCaption(), key)))
                        << name << tab << page << key;
                }
            }
        }
    }
}

void tst_DescribeWindowActions::every_enabled_describe_window_action_has_its_effect()
{
    QFETCH(QString, object);
    QFETCH(int, tab);
    QFETCH(int, page);
    QFETCH(QString, action);
    TBrowserActionsFixture f;
    f.OpenDescribe(object, tab, page);
    const TActionCase *expected = DescribeCase(object, action);
    QAction *target = ShownAction(f, page, action);
    if (expected == nullptr) {
        const QString seen = CheckActionEffects(f, target, {Shows("(unknown)")}, 300);
        QFAIL(qPrintable(QStringLiteral("%1: %2 is enabled but no table says what it does: %3")
                             .arg(object, action, seen)));
    }
    if (expected->Setup) {
        expected->Setup(f);
        QTest::qWait(20);
    }
    CHECK_ACTION_ROW(CheckActionEffects(f, target, expected->Effects));
}

BRENVO_TEST(tst_DescribeWindowActions)
#include "tst_DescribeWindowActions.moc"
