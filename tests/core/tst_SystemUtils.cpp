#include "TestRegistry.h"

#include "core/BuildInfo.h"
#include "core/SystemUtils.h"
#include "core/TextUtils.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace
{

class TSelfClearingFrame : public QWidget, public IClearableFrame
{
public:
    using QWidget::QWidget;
    void ClearFrame() override { ++FCleared; }
    int FCleared = 0;
};

} // namespace

class tst_SystemUtils : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetShellOpenHandler(nullptr); }
    void temp_file_names_are_new_and_private();
    void folders();
    void write_string_as_latin1();
    void opennew_falls_back_to_open();
    void other_verbs_do_not_fall_back();
    void missing_file_is_reported();
    void version_info_from_build_constants();
    void colours_data();
    void colours();
    void help_links_data();
    void help_links();
    void bad_escape_in_help_link_raises();
    void common_path_prefix_data();
    void common_path_prefix();
    void popup_items_are_appended_with_their_actions();
    void clear_controls_empties_the_frame();
    void editor_print_counts_its_pages();
    void editor_selected_text_data();
    void editor_selected_text();
    void daylight_saving_period_of_a_zone_with_summer_time();
    void restart_registration_is_a_no_op_without_a_session();
};

void tst_SystemUtils::temp_file_names_are_new_and_private()
{
    const QString first = CreateTempFileName(".html");
    const QString second = CreateTempFileName(".html");
    QVERIFY(first != second);
    QVERIFY(first.endsWith(".html"));
    QVERIFY(QFileInfo(first).fileName().startsWith("Bre"));
    QVERIFY(QFileInfo(first).absolutePath() + "/" == GetTempFolder());
    // The name is taken by an empty file only the user can read, so nobody can plant one there.
    QFileInfo info(first);
    QVERIFY(info.exists());
    QCOMPARE(info.size(), 0);
    QVERIFY(!(info.permissions() & (QFile::ReadOther | QFile::WriteOther)));
    const QString plain = CreateTempFileName("");
    QVERIFY(plain.endsWith(".tmp"));
    for (const QString &name : {first, second, plain}) {
        QFile::remove(name);
    }
}

void tst_SystemUtils::folders()
{
    QVERIFY(GetTempFolder().endsWith("/"));
    QVERIFY(!GetWindowsUserName().isEmpty());
    QStringList fonts;
    GetFontNames(fonts);
    QVERIFY(!fonts.isEmpty());
}

void tst_SystemUtils::write_string_as_latin1()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteStringToStream(buffer, QString::fromUtf8("a\xc3\xa9\xe2\x82\xac"));
    QCOMPARE(bytes, QByteArray("a\xe9?"));
}

void tst_SystemUtils::opennew_falls_back_to_open()
{
    QStringList calls;
    SetShellOpenHandler([&](const QString &, const QString &verb) {
        calls << verb;
        return verb.compare("opennew", Qt::CaseInsensitive) == 0 ? seErrNoAssociation : seSuccess;
    });
    QCOMPARE(ShellExecuteFile("https://example.org", "OpenNew"), seSuccess);
    QCOMPARE(calls, QStringList({"OpenNew", "open"}));
}

void tst_SystemUtils::other_verbs_do_not_fall_back()
{
    QStringList calls;
    SetShellOpenHandler([&](const QString &, const QString &verb) {
        calls << verb;
        return seErrNoAssociation;
    });
    QCOMPARE(ShellExecuteFile("/tmp/x.html", "print"), seErrNoAssociation);
    QCOMPARE(calls, QStringList({"print"}));
}

void tst_SystemUtils::missing_file_is_reported()
{
    QTemporaryDir dir;
    QCOMPARE(ShellExecuteFile(dir.filePath("missing.html"), "open"), seErrFileNotFound);
    QCOMPARE(ShellExecuteFile(dir.path(), "explore"), seErrNoAssociation);
}

void tst_SystemUtils::version_info_from_build_constants()
{
    const QString version = GetProgramVersionInfo("FileVersion");
    QVERIFY(version.startsWith(QString(BRENVO_VERSION_STRING) + "."));
    QCOMPARE(version.count('.'), 3);
    QCOMPARE(GetFileVersionInfoValue(QCoreApplication::applicationFilePath(), "FileVersion"),
             version);
    QVERIFY(GetProgramVersionInfo("LegalCopyright").startsWith("Copyright"));
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.txt");
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(GetFileVersionInfoValue(plain, "FileVersion"), QString("0.0.0.0"));
    QCOMPARE(GetFileVersionInfoValue(plain, "LegalCopyright"), QString("0.0.0.0"));
}

void tst_SystemUtils::colours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("luminance");
    QTest::addColumn<QColor>("lighter");
    QTest::addColumn<QColor>("darker");

    QTest::newRow("white") << QColor(255, 255, 255) << "#FFFFFF" << 255 << QColor(255, 255, 255)
                           << QColor(127, 127, 127);
    QTest::newRow("black") << QColor(0, 0, 0) << "#000000" << 0 << QColor(128, 128, 128)
                           << QColor(0, 0, 0);
    QTest::newRow("red, half to even")
        << QColor(255, 0, 0) << "#FF0000" << 76 << QColor(255, 128, 128) << QColor(127, 0, 0);
    QTest::newRow("blue") << QColor(0, 0, 255) << "#0000FF" << 28 << QColor(128, 128, 255)
                          << QColor(0, 0, 127);
    QTest::newRow("mixed") << QColor(10, 171, 254) << "#0AABFE" << 132 << QColor(133, 213, 255)
                           << QColor(5, 85, 127);
}

void tst_SystemUtils::colours()
{
    QFETCH(QColor, colour);
    QFETCH(QString, html);
    QFETCH(int, luminance);
    QFETCH(QColor, lighter);
    QFETCH(QColor, darker);
    QCOMPARE(ColorToHtml(colour), html);
    QCOMPARE(ColorLuminance(colour), luminance);
    QCOMPARE(LightenColor(colour, 50), lighter);
    QCOMPARE(DarkenColor(colour, 50), darker);
}

void tst_SystemUtils::editor_selected_text_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // a plain stream selection, line break and non-ASCII text included
    QTest::newRow("stream") << 0 << QStringLiteral("ñé 12\nböü");
    // a rectangle: one piece a line, each followed by its line break
    QTest::newRow("rectangle") << 1 << QStringLiteral("é 1\nü 3\n567\n");
    // two selections: their texts one after the other
    QTest::newRow("multiple") << 2 << QStringLiteral("ñéöü");
}

// A rectangular or multiple selection holds more text than the main selection's range, which is
// all QsciScintilla::selectedText makes room for (a sanitizer sees it read past its buffer).
void tst_SystemUtils::editor_selected_text()
{
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QsciScintilla editor;
    editor.setUtf8(true);
    // one width for every character, so that a rectangle takes the same columns of each line
    editor.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor.setText(QStringLiteral("añé 12\nböü 34\nc 56789\n"));
    const auto pos = [&editor](int line, int index) { return long(editor.positionFromLineIndex(line, index)); };
    if (mode == 0) {
        editor.setSelection(0, 1, 1, 3);
    } else if (mode == 1) {
        editor.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, pos(0, 2));
        editor.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, pos(2, 5));
    } else {
        editor.SendScintilla(QsciScintillaBase::SCI_SETMULTIPLESELECTION, 1UL);
        editor.SendScintilla(QsciScintillaBase::SCI_SETSELECTION, pos(0, 3), pos(0, 1));
        editor.SendScintilla(QsciScintillaBase::SCI_ADDSELECTION, pos(1, 3), pos(1, 1));
    }
    QCOMPARE(EditorSelectedText(&editor), expected);
    editor.SendScintilla(QsciScintillaBase::SCI_CLEARSELECTIONS);
    QCOMPARE(EditorSelectedText(&editor), QString());
}

void tst_SystemUtils::help_links_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("parent folder") << "C:\\doc\\a\\b.htm"
                                   << "../c/d.htm"
                                   << "C:/doc/c/d.htm";
    QTest::newRow("address") << "C:\\doc\\a.htm"
                             << "HTTP://x.org/a.htm"
                             << "HTTP://x.org/a.htm";
    QTest::newRow("secure address") << "C:\\doc\\a.htm"
                                    << "https://x.org/a"
                                    << "https://x.org/a";
    QTest::newRow("same folder") << "C:\\doc\\a\\b.htm"
                                 << "./e.htm"
                                 << "C:/doc/a/e.htm";
    QTest::newRow("anchor keeps the page") << "C:\\doc\\b.htm#top"
                                           << "#x"
                                           << "C:\\doc\\b.htm\\#x";
    QTest::newRow("backslash link") << "C:\\doc\\a\\b.htm"
                                    << "..\\e.htm"
                                    << "C:\\doc\\e.htm";
    QTest::newRow("escape") << "C:\\doc\\b.htm"
                            << "a%20b.htm"
                            << "C:\\doc\\a b.htm";
    QTest::newRow("query cut from a file") << "C:\\doc\\b.htm"
                                           << "c.htm?x=1"
                                           << "C:\\doc\\c.htm";
    QTest::newRow("unix path") << "/usr/share/doc/a/b.htm"
                               << "../c/d.htm?q"
                               << "/usr/share/doc/c/d.htm";
    QTest::newRow("urlname") << "C:\\doc\\b.htm"
                             << "x.htm&URLNAME=http://y.org"
                             << "http://y.org";
    QTest::newRow("rooted path") << "C:\\doc\\b.htm"
                                 << "/usr/share/doc/x.htm"
                                 << "/usr/share/doc/x.htm";
    QTest::newRow("file address") << "/doc/b.htm"
                                  << "file:///other/c.htm"
                                  << "file:///other/c.htm";
    QTest::newRow("rooted on a web server") << "https://x.org/db/19/index.html"
                                            << "/en/a.html"
                                            << "https://x.org/en/a.html";
    QTest::newRow("script link leads nowhere") << "/doc/b.htm"
                                               << "javascript:go()"
                                               << "";
    QTest::newRow("mail link kept") << "/doc/b.htm"
                                    << "mailto:a@x.org"
                                    << "mailto:a@x.org";
    QTest::newRow("escaped percent") << "/doc/b.htm"
                                     << "a%2541.htm"
                                     << "/doc/a%41.htm";
}

void tst_SystemUtils::help_links()
{
    QFETCH(QString, current);
    QFETCH(QString, link);
    QFETCH(QString, resolved);
    QCOMPARE(ResolveHelpLink(current, link), resolved);
}

void tst_SystemUtils::bad_escape_in_help_link_raises()
{
    QVERIFY_THROWS_EXCEPTION(EConvertError, ResolveHelpLink("C:\\doc\\b.htm", "100%.htm"));
}

void tst_SystemUtils::common_path_prefix_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("rest");

    QTest::newRow("shared folder") << "C:\\doc\\"
                                   << "c:/DOC/x/y.htm"
                                   << "x/y.htm";
    QTest::newRow("nothing shared") << "D:\\a\\"
                                    << "C:\\b\\c.htm"
                                    << ":\\b\\c.htm";
    QTest::newRow("partly shared") << "/srv/doc/a/"
                                   << "/srv/doc/b/c.htm"
                                   << "b/c.htm";
}

void tst_SystemUtils::common_path_prefix()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, rest);
    QCOMPARE(RemoveCommonPathPrefix(base, path), rest);
}

void tst_SystemUtils::popup_items_are_appended_with_their_actions()
{
    QMenu source;
    QAction *run = source.addAction("Run");
    source.addSeparator();
    QMenu *sub = source.addMenu("More");
    QAction *stop = sub->addAction("Stop");
    QMenu target;
    target.addAction("Own");
    AppendPopupMenuItems(&target, &source);

    const QList<QAction *> items = target.actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[1], run);
    QVERIFY(items[2]->isSeparator());
    QVERIFY(items[3]->menu() != nullptr && items[3]->menu() != sub);
    QCOMPARE(items[3]->menu()->title(), QString("More"));
    QCOMPARE(items[3]->menu()->actions(), QList<QAction *>{stop});
}

void tst_SystemUtils::clear_controls_empties_the_frame()
{
    QWidget frame;
    auto *list = new QListWidget(&frame);
    list->addItems({"a", "b"});
    auto *edit = new QLineEdit("text", &frame);
    auto *panel = new QWidget(&frame);
    auto *label = new QLabel("value", panel);
    label->setObjectName("lblValue");
    auto *caption = new QLabel("Caption", panel);
    caption->setObjectName("Caption");
    auto *editor = new QsciScintilla(&frame);
    editor->setText("select 1");
    auto *nested = new TSelfClearingFrame(&frame);
    auto *nestedEdit = new QLineEdit("inner", nested);
    auto *combo = new QComboBox(panel);
    combo->setEditable(true);
    combo->setEditText("kept");

    ClearControls(&frame);
    QCOMPARE(list->count(), 0);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(label->text().isEmpty());
    QCOMPARE(caption->text(), QString("Caption"));
    QVERIFY(editor->text().isEmpty());
    QCOMPARE(nested->FCleared, 1);
    QCOMPARE(nestedEdit->text(), QString("inner"));
    QCOMPARE(combo->currentText(), QString("kept"));
}

void tst_SystemUtils::editor_print_counts_its_pages()
{
    QsciScintilla editor;
    QStringList lines;
    for (int i = 0; i < 300; ++i) {
        lines << QString("select %1 from dual;").arg(i);
    }
    editor.setText(lines.join('\n'));
    editor.setMarginWidth(0, "0000");
    QTemporaryDir dir;
    auto print = CreateEditorPrint(&editor, "script.sql");
    print->setOutputFormat(QPrinter::PdfFormat);
    print->setOutputFileName(dir.filePath("out.pdf"));
    const int printed = print->printRange(&editor);
    QVERIFY(printed > 0);
    QVERIFY(QFileInfo(dir.filePath("out.pdf")).size() > 0);
    const QMarginsF margins = print->pageLayout().margins();
    QCOMPARE(margins, QMarginsF(0, 0, 0, 0));
}

void tst_SystemUtils::daylight_saving_period_of_a_zone_with_summer_time()
{
    const QTimeZone berlin("Europe/Berlin");
    if (!berlin.isValid()) {
        QSKIP("No time zone data on this machine");
    }
    TDaylightSavingPeriod period;
    QVERIFY(GetDaylightSavingPeriod(berlin, 2024, period));
    QCOMPARE(period.Bias, -60);
    // The changes as the zone's rules state them: 02:00 winter time, 03:00 summer time.
    QCOMPARE(period.Start, DateTimeToFileTime(QDateTime(QDate(2024, 3, 31), QTime(2, 0))));
    QCOMPARE(period.End, DateTimeToFileTime(QDateTime(QDate(2024, 10, 27), QTime(3, 0))));
    QCOMPARE(DateTimeToFileTime(QDateTime(QDate(1601, 1, 2), QTime(0, 0))), qint64(864000000000));

    const QTimeZone utc("UTC");
    QVERIFY(!GetDaylightSavingPeriod(utc, 2024, period));
}

void tst_SystemUtils::restart_registration_is_a_no_op_without_a_session()
{
    // Offscreen there is no session manager: registering must simply do nothing harmful.
    RegisterApplicationRestart();
    QCOMPARE(IsApplicationRestartRegistered(), RestartRegistrationAvailable());
    UnregisterApplicationRestart();
    QVERIFY(!IsApplicationRestartRegistered());
}

BRENVO_TEST(tst_SystemUtils)
#include "tst_SystemUtils.moc"
