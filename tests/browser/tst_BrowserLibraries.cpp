#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"
#include "TreeFillTestUtil.h"

#include "browser/BrowserLibraries.h"
#include "browser/SourceViewer.h"
#include "browser/TriggerBrowsers.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

namespace
{

// Two libraries, one called by a C function.
class TLibraryFixture : public TTableFixture
{
public:
    TLibraryFixture()
    {
        RegisterLibraryBrowserFrame();
        Exec(QStringLiteral("grant create library to demo"), Sys);
        for (const char *sql :
             {"create library LB_MATH as '/usr/lib/libmath.so'",
              "create library LB_TEXT as '/usr/lib/libtext.so'",
              "create function LB_SQRT(x binary_double) return binary_double as language c "
              "library LB_MATH name \"sqrt\";"}) {
            Exec(QString::fromUtf8(sql));
        }
    }
};

} // namespace

class tst_BrowserLibraries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void lists_the_libraries_by_status_and_has_no_actions();
    void pages_show_ddl_and_errors();
};

void tst_BrowserLibraries::lists_the_libraries_by_status_and_has_no_actions()
{
    TLibraryFixture f;
    TfreBrowserLibraries frame;
    QStringList captions;
    for (int i = 0; i < frame.pcMain->count(); ++i) {
        captions << frame.pcMain->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Source", "Dependencies", "Errors"}));
    frame.SetConnID(f.ConnID);
    bool hasImages = false;
    QCOMPARE(FilledNodes(&frame, QStringLiteral("DEMO"), &hasImages),
             QStringList({"LB_MATH [17/-1/0]", "LB_TEXT [17/-1/0]"}));
    QVERIFY(hasImages);
    // Only the refresh every frame has.
    QStringList actions;
    for (QAction *action : frame.tbrOracleBrowser->actions()) {
        if (!action->isSeparator()) {
            actions << action->objectName();
        }
    }
    QCOMPARE(actions, QStringList());
}

void tst_BrowserLibraries::pages_show_ddl_and_errors()
{
    TLibraryFixture f;
    auto frame = ShownFrame<TfreBrowserLibraries>(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("LB_MATH"),
                                                   TfreBrowserLibraries::lpSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("LIBRARY", Qt::CaseInsensitive) &&
                 source.contains("/usr/lib/libmath.so"),
             qPrintable(source));
    frame->pcMain->setCurrentIndex(TfreBrowserLibraries::lpErrors);
    QCOMPARE(frame->sbrErrors->lvErrors->topLevelItemCount(), 0);
    // The pages follow the selection.
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("LB_TEXT"), 0, QString());
    frame->pcMain->setCurrentIndex(TfreBrowserLibraries::lpSource);
    QVERIFY2(frame->svrViewer->CodeEditor()->text().contains("/usr/lib/libtext.so"),
             qPrintable(frame->svrViewer->CodeEditor()->text()));
}

BRENVO_TEST(tst_BrowserLibraries)
#include "tst_BrowserLibraries.moc"
