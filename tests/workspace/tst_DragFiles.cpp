#include "TestRegistry.h"

#include "workspace/DragFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <memory>

Q_DECLARE_METATYPE(Qt::DropAction)
Q_DECLARE_METATYPE(TBrenvoDragTypes)
Q_DECLARE_METATYPE(TBrenvoDragResult)

class tst_DragFiles : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TBrenvoDropSource::SetDragRunner({}); }
    void a_project_file_is_offered_as_its_url_and_its_path();
    void a_source_without_files_offers_nothing();
    void drag_results_follow_the_target_and_the_allowed_effects_data();
    void drag_results_follow_the_target_and_the_allowed_effects();
    void copy_to_clipboard_puts_the_same_data_there();
};

void tst_DragFiles::a_project_file_is_offered_as_its_url_and_its_path()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b.sql"));
    TBrenvoDropFilesSource source;
    source.Files = {file};
    QCOMPARE(source.DragTypes(), TBrenvoDragTypes(dtCopy));
    QWidget from;
    Qt::DropActions offered;
    QList<QUrl> urls;
    QString text;
    QStringList formats;
    TBrenvoDropSource::SetDragRunner([&](QWidget *, QMimeData *Data, Qt::DropActions Allowed) {
        offered = Allowed;
        urls = Data->urls();
        text = Data->text();
        formats = Data->formats();
        return Qt::CopyAction;
    });
    QCOMPARE(source.Execute(&from), drDropCopy);
    QCOMPARE(offered, Qt::DropActions(Qt::CopyAction));
    QVERIFY(formats.contains(QStringLiteral("text/uri-list")));
    QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(file)});
    // The blank is escaped in the URL, not in the path.
    QVERIFY(urls.first().toEncoded().contains("a%20b.sql"));
    QCOMPARE(text, file);
}

void tst_DragFiles::a_source_without_files_offers_nothing()
{
    TBrenvoDropFilesSource source;
    QWidget from;
    bool ran = false;
    TBrenvoDropSource::SetDragRunner([&](QWidget *, QMimeData *, Qt::DropActions) {
        ran = true;
        return Qt::CopyAction;
    });
    QVERIFY(source.CreateMimeData() == nullptr);
    QCOMPARE(source.Execute(&from), drCancel);
    QVERIFY(!ran);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    QVERIFY(!source.CopyToClipboard());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void tst_DragFiles::drag_results_follow_the_target_and_the_allowed_effects_data()
{
    QTest::addColumn<TBrenvoDragTypes>("allowed");
    QTest::addColumn<Qt::DropAction>("reported");
    QTest::addColumn<TBrenvoDragResult>("result");
    const TBrenvoDragTypes copy = dtCopy;
    const TBrenvoDragTypes all = TBrenvoDragTypes(dtCopy) | dtMove | dtLink;
    QTest::newRow("copy allowed, copied") << copy << Qt::CopyAction << drDropCopy;
    QTest::newRow("copy allowed, target moved") << copy << Qt::MoveAction << drCancel;
    QTest::newRow("copy allowed, target moved it itself")
        << copy << Qt::TargetMoveAction << drCancel;
    QTest::newRow("copy allowed, linked") << copy << Qt::LinkAction << drCancel;
    QTest::newRow("all allowed, moved") << all << Qt::MoveAction << drDropMove;
    QTest::newRow("all allowed, target moved it itself")
        << all << Qt::TargetMoveAction << drDropMove;
    QTest::newRow("all allowed, linked") << all << Qt::LinkAction << drDropLink;
    QTest::newRow("nothing dropped (Escape, no target)") << all << Qt::IgnoreAction << drCancel;
    QTest::newRow("an action Qt does not define") << all << Qt::DropAction(0x40) << drUnknown;
}

void tst_DragFiles::drag_results_follow_the_target_and_the_allowed_effects()
{
    QFETCH(TBrenvoDragTypes, allowed);
    QFETCH(Qt::DropAction, reported);
    QFETCH(TBrenvoDragResult, result);
    TBrenvoDropFilesSource source;
    source.Files = {QStringLiteral("/tmp/a.sql")};
    source.SetDragTypes(allowed);
    Qt::DropActions offered;
    TBrenvoDropSource::SetDragRunner([&](QWidget *, QMimeData *, Qt::DropActions Allowed) {
        offered = Allowed;
        return reported;
    });
    QWidget from;
    QCOMPARE(source.Execute(&from), result);
    QCOMPARE(offered.testFlag(Qt::CopyAction), allowed.testFlag(dtCopy));
    QCOMPARE(offered.testFlag(Qt::MoveAction), allowed.testFlag(dtMove));
    QCOMPARE(offered.testFlag(Qt::LinkAction), allowed.testFlag(dtLink));
}

void tst_DragFiles::copy_to_clipboard_puts_the_same_data_there()
{
    TBrenvoDropFilesSource source;
    source.Files = {QStringLiteral("/tmp/one.sql"), QStringLiteral("/tmp/two.pkb")};
    QVERIFY(source.CopyToClipboard());
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/one.sql")),
                                        QUrl::fromLocalFile(QStringLiteral("/tmp/two.pkb"))}));
    QCOMPARE(data->text(), QStringLiteral("/tmp/one.sql\n/tmp/two.pkb"));
}

BRENVO_TEST(tst_DragFiles)
#include "tst_DragFiles.moc"
