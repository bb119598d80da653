#include "../core/FrameTestSupport.h"
#include "SettingsPageTestUtil.h"
#include "TestRegistry.h"

#include "core/BasicSettingsPage.h"
#include "core/ColorSelect.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "workspace/SettingsNumberText.h"
#include "workspace/SettingsPLSQLEditor.h"
#include "workspace/SettingsSQLEditor.h"
#include "workspace/SettingsStandardEditor.h"
#include "workspace/SettingsStandardEditorFiles.h"
#include "workspace/SettingsStandardEditorSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace SettingsPageTest;

namespace
{

std::unique_ptr<TfreBasicSettingsPage> MakeEditorPage(const QString &className)
{
    if (className == u"TfreSettingsStandardEditor") {
        return std::make_unique<TfreSettingsStandardEditor>();
    }
    if (className == u"TfreSettingsStandardEditorFiles") {
        return std::make_unique<TfreSettingsStandardEditorFiles>();
    }
    if (className == u"TfreSettingsStandardEditorSource") {
        return std::make_unique<TfreSettingsStandardEditorSource>();
    }
    if (className == u"TfreSettingsSQLEditor") {
        return std::make_unique<TfreSettingsSQLEditor>();
    }
    if (className == u"TfreSettingsPLSQLEditor") {
        return std::make_unique<TfreSettingsPLSQLEditor>();
    }
    qFatal("no page class %s", qPrintable(className));
}

} // namespace

class tst_SettingsEditorPages : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FSettings = std::make_unique<TTempSettings>();
        CreateConfigStore();
    }
    void cleanup()
    {
        FreeConfigStore();
        FSettings.reset();
    }

    void every_control_edits_its_setting_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("changed");
        const QString editors = QStringLiteral("TfreSettingsStandardEditor");
        const QString files = QStringLiteral("TfreSettingsStandardEditorFiles");
        const QString source = QStringLiteral("TfreSettingsStandardEditorSource");
        const QString sql = QStringLiteral("TfreSettingsSQLEditor");
        const QString plsql = QStringLiteral("TfreSettingsPLSQLEditor");
        struct TRow {
            QString Page;
            const char *Control;
            const char *Setting;
            qint64 Stored;
            qint64 Changed;
        };
        const TRow rows[] = {
            {editors, "chkHistorySearchIsFind", "StandardEditor.HistorySearchIsFind", 1, 0},
            {editors, "chkHistoryReplaceIsSearch", "StandardEditor.HistoryReplaceIsSearch", 0, 1},
            {editors, "chkFindFromHistory", "StandardEditor.FindFromHistory", 1, 0},
            {editors, "chkFindTextAtCursor", "StandardEditor.FindTextAtCursor", 0, 1},
            {editors, "chkShowCurrentLine", "StandardEditor.EditShowCurrentLine", 1, 0},
            {editors, "chkScrollPastEol", "StandardEditor.ScrollPastEol", 0, 1},
            {editors, "chkEnhanceHomeKey", "StandardEditor.EnhanceHomeKey", 1, 0},
            {editors, "chkEnhanceEndKey", "StandardEditor.EnhanceEndKey", 0, 1},
            {editors, "chkShowModifiedLines", "StandardEditor.GutterShowModifiedLines", 1, 0},
            {editors, "fraRightMarginColor", "StandardEditor.EditRightMarginColor", clNavy,
             0x0080FF},
            {editors, "fraCurrentLineColor", "StandardEditor.EditCurrentLineColor", clCream,
             clNone},
            {editors, "speRightMargin", "StandardEditor.EditRightMargin", 120, 0},
            {editors, "speLineSpacing", "StandardEditor.EditLineSpacing", -3, 5},
            {editors, "speFontSize", "StandardEditor.EditFontSize", 12, 8},
            {files, "chkCompletionProposal", "StandardEditor.CompletionProposal", 0, 1},
            {files, "chkCreateBackups", "StandardEditor.CreateBackups", 1, 0},
            {files, "cbbTabStyle", "StandardEditor.TabStyle", tsePyramid, tseDefault},
            {files, "cbbTabClosePosition", "StandardEditor.TabClosePosition", tcpNone, tcpRight},
            {source, "chkWantTabs", "StandardEditor.EditWantTabs", 0, 1},
            {source, "chkTabsToSpaces", "StandardEditor.EditTabsToSpaces", 1, 0},
            {source, "chkSmartTabs", "StandardEditor.EditSmartTabs", 0, 1},
            {source, "edtTabWidth", "StandardEditor.EditTabWidth", 8, 3},
            {source, "edtIndentWidth", "StandardEditor.EditIndentWidth", 2, 4},
            {source, "chkCursorPastEol", "StandardEditor.EditCursorPastEol", 0, 1},
            {source, "chkPasteInLine", "StandardEditor.PasteInLine", 1, 0},
            {source, "chkMatchingBracketsEnabled", "StandardEditor.MatchingBrackets.Enabled", 0, 1},
            {source, "fraMatchingBracketsFGColor", "StandardEditor.MatchingBrackets.FGColor",
             clBlue, clMaroon},
            {source, "fraMatchingBracketsBGColor", "StandardEditor.MatchingBrackets.BGColor",
             clSilver, clNone},
            {sql, "speSQLHistorySize", "StandardEditor.SQLEditor.SQLHistorySize", 25, 95},
            {sql, "cbbCodeLanguage", "StandardEditor.SQLEditor.CodeLanguage", clVBasic,
             clCPlusPlus},
            {sql, "chkCountAllRecords", "StandardEditor.SQLEditor.CountAllRecords", 1, 0},
            {sql, "chkRowIDtoChar", "StandardEditor.SQLEditor.RowIDtoChar", 1, 0},
            {sql, "chkScriptUpdateExecutePosition",
             "StandardEditor.SQLEditor.ScriptUpdateExecutePosition", 1, 0},
            {sql, "chkScriptOpenIncludeFile", "StandardEditor.SQLEditor.ScriptOpenIncludeFile", 0,
             1},
            {sql, "chkScriptShowExecuteMessage",
             "StandardEditor.SQLEditor.ScriptShowExecuteMessage", 0, 1},
            {sql, "chkSourceFromDatabaseIsModified",
             "StandardEditor.SQLEditor.SourceFromDatabaseIsModified", 0, 1},
            {sql, "chkScriptOutputData", "StandardEditor.SQLEditor.ScriptOutputData", 0, 1},
            {sql, "chkScriptOutputDBMSOutput", "StandardEditor.SQLEditor.ScriptOutputDBMSOutput", 0,
             1},
            {sql, "chkScriptOutputError", "StandardEditor.SQLEditor.ScriptOutputError", 0, 1},
            {sql, "chkScriptOutputFeedback", "StandardEditor.SQLEditor.ScriptOutputFeedback", 0, 1},
            {sql, "chkScriptOutputSQL", "StandardEditor.SQLEditor.ScriptOutputSQL", 1, 0},
            {sql, "chkScriptOutputNonSQL", "StandardEditor.SQLEditor.ScriptOutputNonSQL", 0, 1},
            {sql, "chkForceSemiColon", "StandardEditor.SQLEditor.ForceSemiColon", 0, 1},
            {sql, "edtDBMSOutputBufferSize", "StandardEditor.SQLEditor.DBMSOutputBufferSize",
             1000000, 0},
            {plsql, "chkScriptShowExecuteMessage",
             "StandardEditor.PLSQLEditor.ScriptShowExecuteMessage", 0, 1},
            {plsql, "chkSourceFromDatabaseIsModified",
             "StandardEditor.PLSQLEditor.SourceFromDatabaseIsModified", 0, 1},
            {plsql, "chkShowElementLineNrs", "StandardEditor.PLSQLEditor.ShowElementLineNrs", 1, 0},
        };
        for (const TRow &row : rows) {
            QTest::addRow("%s %s", qPrintable(row.Page), row.Control)
                << row.Page << QString::fromLatin1(row.Control) << QString::fromLatin1(row.Setting)
                << row.Stored << row.Changed;
        }
    }
    void every_control_edits_its_setting()
    {
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(QString, setting);
        QFETCH(qint64, stored);
        QFETCH(qint64, changed);
        const TConfigProperty *property = SettingNamed(setting);
        property->Set(stored);
        std::unique_ptr<TfreBasicSettingsPage> frame = MakeEditorPage(page);
        frame->LoadSettings();
        QCOMPARE(ControlValue(frame.get(), control), stored);

        // Saving what was loaded changes nothing; the changed control is taken over.
        frame->SaveSettings();
        QCOMPARE(property->Get().toLongLong(), stored);
        SetControlValue(frame.get(), control, changed);
        frame->SaveSettings();
        QCOMPARE(property->Get().toLongLong(), changed);
    }

    void number_boxes_convert_as_typed_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");    // when no error
        QTest::addColumn<QString>("error"); // else the message
        const QString editors = QStringLiteral("TfreSettingsStandardEditor");
        const QString source = QStringLiteral("TfreSettingsStandardEditorSource");
        const QString sql = QStringLiteral("TfreSettingsSQLEditor");
        const QString spacing = QStringLiteral("Illegal value for \"Additional line spacing\".");
        QTest::newRow("line spacing -2") << editors << "speLineSpacing"
                                         << "StandardEditor.EditLineSpacing"
                                         << "-2" << -2 << QString();
        QTest::newRow("line spacing with blanks around") << editors << "speLineSpacing"
                                                         << "StandardEditor.EditLineSpacing"
                                                         << " 3 " << 3 << QString();
        QTest::newRow("line spacing x") << editors << "speLineSpacing"
                                        << "StandardEditor.EditLineSpacing"
                                        << "x" << 0 << spacing;
        QTest::newRow("line spacing empty") << editors << "speLineSpacing"
                                            << "StandardEditor.EditLineSpacing"
                                            << "" << 0 << spacing;
        QTest::newRow("empty font size") << editors << "speFontSize"
                                         << "StandardEditor.EditFontSize"
                                         << "" << 0 << "'' is not a valid integer value";
        QTest::newRow("empty right margin is 0") << editors << "speRightMargin"
                                                 << "StandardEditor.EditRightMargin"
                                                 << "" << 0 << QString();
        QTest::newRow("empty tab width is 0") << source << "edtTabWidth"
                                              << "StandardEditor.EditTabWidth"
                                              << "" << 0 << QString();
        QTest::newRow("tab width trimmed") << source << "edtTabWidth"
                                           << "StandardEditor.EditTabWidth"
                                           << " 7 " << 7 << QString();
        QTest::newRow("negative indentation width")
            << source << "edtIndentWidth"
            << "StandardEditor.EditIndentWidth"
            << "-1" << 0 << "'-1' is not a valid integer value";
        QTest::newRow("indentation width with a letter")
            << source << "edtIndentWidth"
            << "StandardEditor.EditIndentWidth"
            << "2a" << 0 << "'2a' is not a valid integer value";
        QTest::newRow("empty buffer size is 0") << sql << "edtDBMSOutputBufferSize"
                                                << "StandardEditor.SQLEditor.DBMSOutputBufferSize"
                                                << "" << 0 << QString();
        QTest::newRow("buffer size is not trimmed")
            << sql << "edtDBMSOutputBufferSize"
            << "StandardEditor.SQLEditor.DBMSOutputBufferSize"
            << "5000 " << 0 << "'5000 ' is not a valid integer value";
        QTest::newRow("buffer size beyond 32 bits")
            << sql << "edtDBMSOutputBufferSize"
            << "StandardEditor.SQLEditor.DBMSOutputBufferSize"
            << "4294967296" << 0 << "'4294967296' is not a valid integer value";
        QTest::newRow("empty history count is 0") << sql << "speSQLHistorySize"
                                                  << "StandardEditor.SQLEditor.SQLHistorySize"
                                                  << "" << 0 << QString();
    }
    void number_boxes_convert_as_typed()
    {
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(QString, setting);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, error);
        const TConfigProperty *property = SettingNamed(setting);
        std::unique_ptr<TfreBasicSettingsPage> frame = MakeEditorPage(page);
        frame->LoadSettings();
        const qint64 before = property->Get().toLongLong();
        // A check box of the page, changed with the number, shows whether anything was stored.
        auto *box = frame->findChildren<QCheckBox *>().first();
        const bool boxBefore = box->isChecked();
        box->setChecked(!boxBefore);
        TypeInto(frame.get(), control, typed);
        QCOMPARE(SaveError(*frame), error);
        if (error.isEmpty()) {
            QCOMPARE(property->Get().toInt(), stored);
            QCOMPARE(box->isChecked(), !boxBefore);
        } else {
            // A page that refuses a value stores none of its values.
            QCOMPARE(property->Get().toLongLong(), before);
            frame->LoadSettings();
            QCOMPARE(box->isChecked(), boxBefore);
        }
    }

    void editor_font_is_an_installed_one_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("installed");
        const QString face = QFontDatabase::families().value(0);
        QTest::newRow("installed, other letter case") << face.toUpper() << true;
        QTest::newRow("another platform's default") << "Consolas" << false;
        QTest::newRow("not installed") << "No Such Face Installed" << false;
        // What an earlier version stored for a face that was not installed.
        QTest::newRow("empty") << "" << false;
    }
    void editor_font_is_an_installed_one()
    {
        QFETCH(QString, stored);
        QFETCH(bool, installed);
        QVERIFY(!QFontDatabase::families().isEmpty());
        TEditorConfig *config = ConfigManager->StandardEditor();
        config->EditFontName = stored;
        TfreSettingsStandardEditor page;
        page.LoadSettings();
        auto *fonts = PageControl<QComboBox>(&page, QStringLiteral("cbbFontName"));
        // The list holds each installed face once, sorted.
        QStringList listed;
        for (int i = 0; i < fonts->count(); ++i) {
            listed << fonts->itemText(i);
        }
        QStringList expected = QFontDatabase::families();
        expected.removeDuplicates();
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, expected);
        // An installed face in its own spelling; any other name as the desktop's fixed-width
        // face.
        const QString shown =
            installed ? QFontDatabase::families().value(0)
                      : QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
        QCOMPARE(fonts->currentText(), shown);
        QVERIFY(fonts->currentIndex() >= 0);
        // OK stores what the list shows, and the editors draw with a fixed-width face.
        page.SaveSettings();
        QCOMPARE(config->EditFontName, shown);
        if (!installed) {
            QVERIFY(QFontInfo(FixedWidthFont(config->EditFontName, 10)).fixedPitch());
        }
        QVERIFY(QFontInfo(FixedWidthFont(stored, 10)).fixedPitch());
    }

    void history_length_goes_to_both_editors_and_cuts_their_lists_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("sqlFiles");
        QTest::addColumn<int>("plsqlFiles");
        QTest::newRow("10 cuts both longer lists") << 10 << 14 << 23;
        QTest::newRow("10 leaves shorter lists") << 10 << 3 << 10;
        QTest::newRow("95 keeps everything") << 95 << 40 << 60;
    }
    void history_length_goes_to_both_editors_and_cuts_their_lists()
    {
        QFETCH(int, length);
        QFETCH(int, sqlFiles);
        QFETCH(int, plsqlFiles);
        TEditorConfig *config = ConfigManager->StandardEditor();
        const auto fill = [](TFileEditorConfig *editor, int count, int size) {
            QStringList names;
            for (int i = 0; i < count; ++i) {
                names << QStringLiteral("/work/file%1.sql").arg(i);
            }
            editor->LRUSize = size;
            *editor->LRUFiles = names;
            editor->AfterLoad();
        };
        // The PL/SQL editor's own length is not shown; the SQL editor's is.
        fill(config->SQLEditor.get(), sqlFiles, 99);
        fill(config->PLSQLEditor.get(), plsqlFiles, 30);
        TfreSettingsStandardEditorFiles page;
        page.LoadSettings();
        auto *spin = PageControl<QSpinBox>(&page, QStringLiteral("speLRUSize"));
        QCOMPARE(spin->value(), 99);
        spin->setValue(length);
        page.SaveSettings();
        for (TFileEditorConfig *editor :
             {static_cast<TFileEditorConfig *>(config->SQLEditor.get()),
              static_cast<TFileEditorConfig *>(config->PLSQLEditor.get())}) {
            QCOMPARE(editor->LRUSize, length);
            QCOMPARE(editor->LRUFiles->MaxCount(), length);
        }
        // The most recent files, at the top, are the ones kept.
        QCOMPARE(int(config->SQLEditor->LRUFiles->size()), qMin(sqlFiles, length));
        QCOMPARE(int(config->PLSQLEditor->LRUFiles->size()), qMin(plsqlFiles, length));
        QCOMPARE(config->PLSQLEditor->LRUFiles->first(), QStringLiteral("/work/file0.sql"));
        QCOMPARE(config->PLSQLEditor->LRUFiles->last(),
                 QStringLiteral("/work/file%1.sql").arg(qMin(plsqlFiles, length) - 1));
    }

    void sql_editor_offers_the_eleven_code_languages()
    {
        TfreSettingsSQLEditor page;
        page.LoadSettings();
        auto *languages = PageControl<QComboBox>(&page, QStringLiteral("cbbCodeLanguage"));
        QStringList names;
        for (int i = 0; i < languages->count(); ++i) {
            names << languages->itemText(i);
        }
        QCOMPARE(names, QStringList({"C++", "C++ Builder", "C#", "C# (StringBuilder)",
                                     "C# (multi string)", "Delphi", "Java", "Java (StringBuffer)",
                                     "Oracle Dynamic SQL", "PHP", "Visual Basic"}));
        // Loading again does not add them twice.
        page.LoadSettings();
        QCOMPARE(languages->count(), 11);
        QCOMPARE(languages->currentIndex(),
                 int(ConfigManager->StandardEditor()->SQLEditor->CodeLanguage));
        languages->setCurrentIndex(int(clOracleDSQL));
        page.SaveSettings();
        QCOMPARE(ConfigManager->StandardEditor()->SQLEditor->CodeLanguage, clOracleDSQL);
    }

    void pages_are_titled_for_the_tree_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("editors") << "TfreSettingsStandardEditor"
                                 << "Editors";
        QTest::newRow("files") << "TfreSettingsStandardEditorFiles"
                               << "Files";
        QTest::newRow("source") << "TfreSettingsStandardEditorSource"
                                << "Source";
        QTest::newRow("sql") << "TfreSettingsSQLEditor"
                             << "SQL editor";
        QTest::newRow("plsql") << "TfreSettingsPLSQLEditor"
                               << "PL/SQL editor";
    }
    void pages_are_titled_for_the_tree()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        QCOMPARE(MakeEditorPage(page)->GetDescription(), title);
    }

    void number_text_conversions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("converts");
        QTest::newRow("plain signed") << "plain"
                                      << "-12" << -12 << true;
        QTest::newRow("plain plus sign") << "plain"
                                         << "+4" << 4 << true;
        QTest::newRow("plain lone sign") << "plain"
                                         << "-" << 0 << false;
        QTest::newRow("plain inner blank") << "plain"
                                           << "1 2" << 0 << false;
        QTest::newRow("plain smallest") << "plain"
                                        << "-2147483648" << int(-2147483648LL) << true;
        QTest::newRow("plain too large") << "plain"
                                         << "2147483648" << 0 << false;
        QTest::newRow("plain full-width digit")
            << "plain" << QString::fromUtf8("\xef\xbc\x95") << 0 << false;
        QTest::newRow("zero-led digits") << "zero-led"
                                         << "042" << 42 << true;
        QTest::newRow("zero-led sign") << "zero-led"
                                       << "+4" << 0 << false;
        QTest::newRow("zero-led blanks trimmed") << "zero-led"
                                                 << "\t9 " << 9 << true;
        QTest::newRow("zero-led untrimmed blank") << "zero-led exact"
                                                  << "9 " << 0 << false;
        QTest::newRow("zero-led untrimmed empty") << "zero-led exact"
                                                  << "" << 0 << true;
        QTest::newRow("exact blank") << "exact"
                                     << " 9" << 0 << false;
        QTest::newRow("exact empty") << "exact"
                                     << "" << 0 << false;
        QTest::newRow("exact signed") << "exact"
                                      << "-9" << -9 << true;
    }
    void number_text_conversions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(bool, converts);
        int got = 0;
        bool ok = true;
        try {
            if (kind == u"plain") {
                got = SettingsPlainNumber(text);
            } else if (kind == u"zero-led") {
                got = SettingsZeroLedNumber(text);
            } else if (kind == u"zero-led exact") {
                got = SettingsZeroLedNumber(text, false);
            } else {
                got = SettingsExactNumber(text);
            }
        } catch (const ESettingsPageError &e) {
            ok = false;
            QCOMPARE(QString::fromStdString(e.what()),
                     QStringLiteral("'%1' is not a valid integer value")
                         .arg(kind == u"zero-led" || kind == u"plain" ? text.trimmed() : text));
        }
        QCOMPARE(ok, converts);
        QCOMPARE(got, value);
    }

private:
    std::unique_ptr<TTempSettings> FSettings;
};

BRENVO_TEST(tst_SettingsEditorPages)
#include "tst_SettingsEditorPages.moc"
