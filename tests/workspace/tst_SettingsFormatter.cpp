#include "../core/FrameTestSupport.h"
#include "SettingsPageTestUtil.h"
#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/Seams.h"
#include "workspace/SettingsFormatter.h"

#include <Qsci/qsciscintilla.h>

#include <QFocusEvent>
#include <QTabWidget>

#include <memory>

using namespace SettingsPageTest;

namespace
{

// Error boxes of the dialog seam, recorded instead of shown.
class TFormatterPageDialogs : public TDialogManagerSeam
{
public:
    void ShowError(QWidget *, const QString &text) override { Errors->append(text); }
    static inline QStringList *Errors = nullptr;
};

TFormatterConfig *Formatter()
{
    return ConfigManager->StandardEditor()->Formatter.get();
}

QString Setting(const char *property)
{
    return QStringLiteral("StandardEditor.Formatter.") + QString::fromLatin1(property);
}

} // namespace

class tst_SettingsFormatter : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FSettings = std::make_unique<TTempSettings>();
        CreateConfigStore();
        FErrors.clear();
        TFormatterPageDialogs::Errors = &FErrors;
        TSeam<TDialogManagerSeam>::SetFactory(
            [] { return std::make_unique<TFormatterPageDialogs>(); });
        FreeDialogManager();
    }
    void cleanup()
    {
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
        TFormatterPageDialogs::Errors = nullptr;
        FreeConfigStore();
        FSettings.reset();
    }

    void every_control_edits_its_setting_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("changed");
        struct TRow {
            const char *Control;
            const char *Setting;
            qint64 Stored;
            qint64 Changed;
        };
        const TRow rows[] = {
            {"cbbCharcaseKeyWord", "FormatSQLCharcaseKeyWord", ccInitCap, ccLower},
            {"cbbCharcaseType", "FormatSQLCharcaseType", ccLower, ccNone},
            {"cbbCharcaseUserType", "FormatSQLCharcaseUserType", ccAsDeclared, ccUpper},
            {"cbbCharcaseStructureID", "FormatSQLCharcaseStructureID", ccUpper, ccAsDeclared},
            {"cbbCharcaseParamSQL", "FormatSQLCharcaseParamSQL", ccNone, ccInitCap},
            {"cbbCharcaseParamPLSQL", "FormatSQLCharcaseParamPLSQL", ccUpperInitLow, ccInitCapCap},
            {"cbbCharcaseVariable", "FormatSQLCharcaseVariable", ccInitLowCap, ccLower},
            {"cbbCharcaseException", "FormatSQLCharcaseException", ccUpper, ccNone},
            {"cbbCharcaseOther", "FormatSQLCharcaseOther", ccInitCap, ccUpper},
            {"edtFormatIndent", "FormatSQLIndent", 4, 2},
            {"edtMaxLineLen", "FormatSQLMaxLineLen", 120, 0},
            {"chkSpaceParenInner", "FormatSQLSpaceParenInner", 1, 0},
            {"chkSpaceParenOuter", "FormatSQLSpaceParenOuter", 0, 1},
            {"chkSpaceComma", "FormatSQLSpaceComma", 0, 1},
            {"chkIndentComment", "FormatSQLIndentComment", 0, 1},
            {"chkReformatComment", "FormatSQLReformatComment", 1, 0},
            {"chkAlignFieldsList", "FormatSQLAlignFieldList", 1, 0},
            {"chkBreakAfterWhere", "FormatSQLBreakAfterWhere", 0, 1},
            {"chkRightAlignKeywords", "FormatSQLRightAlignKeywords", 0, 1},
            {"chkSpaceCommaSQL", "FormatSQLSpaceCommaSQL", 1, 0},
            {"chkUnindentBooleanOperator", "FormatSQLUnindentBooleanOperator", 0, 1},
            {"chkBreakOrderGroupBy", "FormatSQLBreakOrderGroupBy", 1, 0},
            {"chkOutLineParamPLSQL", "FormatSQLOutLineParamPLSQL", 0, 1},
            {"chkOutLineFieldPLSQL", "FormatSQLOutLineFieldPLSQL", 0, 1},
            {"chkOutLineDeclaration", "FormatSQLOutLineDeclaration", 0, 1},
            {"chkSpaceCommaPLSQLParamList", "FormatSQLSpaceCommaPLSQLParamList", 1, 0},
            {"chkFunctionReturnOnNewLine", "FormatSQLFunctionReturnOnNewLine", 1, 0},
            {"chkBreakAfterSQL", "FormatSQLBreakAfterSQL", 1, 0},
            {"chkPackageExtraLineSpace", "FormatSQLPackageExtraLineSpace", 1, 0},
            {"edtPackageLineSpace", "FormatSQLPackageLineSpace", 3, 0},
            {"chkPackageSpaceFirstMethod", "FormatSQLPackageSpaceFirstMethod", 1, 0},
            {"chkPackageSpaceLastMethod", "FormatSQLPackageSpaceLastMethod", 0, 1},
            {"chkIndentMethod", "FormatSQLIndentMethod", 0, 1},
            {"chkPackageBodyExtraLineSpace", "FormatSQLPackageBodyExtraLineSpace", 0, 1},
            {"edtPackageBodyLineSpace", "FormatSQLPackageBodyLineSpace", 2, 5},
            {"chkIndentMethodInPackageBody", "FormatSQLIndentMethodInPackageBody", 0, 1},
            {"chkTypeBodyExtraLineSpace", "FormatSQLTypeBodyExtraLineSpace", 0, 1},
            {"chkIndentMethodInTypeBody", "FormatSQLIndentMethodInTypeBody", 0, 1},
        };
        for (const TRow &row : rows) {
            QTest::newRow(row.Control) << QString::fromLatin1(row.Control) << Setting(row.Setting)
                                       << row.Stored << row.Changed;
        }
    }
    void every_control_edits_its_setting()
    {
        QFETCH(QString, control);
        QFETCH(QString, setting);
        QFETCH(qint64, stored);
        QFETCH(qint64, changed);
        const TConfigProperty *property = SettingNamed(setting);
        property->Set(stored);
        {
            TfreSettingsFormatter page;
            page.LoadSettings();
            QCOMPARE(ControlValue(&page, control), stored);
            page.SaveSettings();
            QCOMPARE(property->Get().toLongLong(), stored);
            SetControlValue(&page, control, changed);
            page.SaveSettings();
        }
        // A saved page leaves its values in the live settings when it goes.
        QCOMPARE(property->Get().toLongLong(), changed);
        QVERIFY(FErrors.isEmpty());
    }

    void lower_case_keywords_show_at_once_and_cancel_restores_them()
    {
        QCOMPARE(Formatter()->FormatSQLCharcaseKeyWord, ccUpper);
        {
            TfreSettingsFormatter page;
            page.show();
            page.LoadSettings();
            const QString upper = page.sePreview->text();
            QVERIFY2(upper.contains(QStringLiteral("SELECT")), qPrintable(upper));
            QVERIFY2(upper.contains(QStringLiteral("FROM")), qPrintable(upper));
            QVERIFY2(upper.contains(QStringLiteral("WHERE")), qPrintable(upper));

            auto *keyword = PageControl<QComboBox>(&page, QStringLiteral("cbbCharcaseKeyWord"));
            QCOMPARE(keyword->itemText(ccLower), QStringLiteral("lowercase"));
            keyword->setCurrentIndex(ccLower);
            const QString lower = page.sePreview->text();
            QVERIFY2(lower.contains(QStringLiteral("select")), qPrintable(lower));
            QVERIFY2(lower.contains(QStringLiteral("from")), qPrintable(lower));
            QVERIFY2(lower.contains(QStringLiteral("where")), qPrintable(lower));
            QVERIFY2(!lower.contains(QStringLiteral("SELECT")), qPrintable(lower));
            QVERIFY2(!lower.contains(QStringLiteral("FROM")), qPrintable(lower));
            // Only the keywords changed: the names are as they were.
            QCOMPARE(lower.toUpper(), upper.toUpper());
            QCOMPARE(Formatter()->FormatSQLCharcaseKeyWord, ccLower);
        }
        QCOMPARE(Formatter()->FormatSQLCharcaseKeyWord, ccUpper);
        QVERIFY(FErrors.isEmpty());
    }

    void dependent_options_follow_their_switch_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("aligned fields")
            << "chkAlignFieldsList" << true << QStringList{"chkRightAlignKeywords"}
            << QStringList{"chkBreakAfterWhere"};
        QTest::newRow("fields not aligned")
            << "chkAlignFieldsList" << false << QStringList{"chkBreakAfterWhere"}
            << QStringList{"chkRightAlignKeywords"};
        QTest::newRow("declarations spaced")
            << "chkPackageExtraLineSpace" << true << QStringList{}
            << QStringList{"chkPackageSpaceFirstMethod", "chkPackageSpaceLastMethod"};
        QTest::newRow("declarations not spaced")
            << "chkPackageExtraLineSpace" << false
            << QStringList{"chkPackageSpaceFirstMethod", "chkPackageSpaceLastMethod"}
            << QStringList{};
    }
    void dependent_options_follow_their_switch()
    {
        QFETCH(QString, control);
        QFETCH(bool, checked);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        const auto check = [&](TfreSettingsFormatter &page) {
            for (const QString &name : enabled) {
                QVERIFY2(PageControl<QCheckBox>(&page, name)->isEnabled(), qPrintable(name));
            }
            for (const QString &name : disabled) {
                QVERIFY2(!PageControl<QCheckBox>(&page, name)->isEnabled(), qPrintable(name));
            }
        };
        // As loaded from the settings ...
        const TConfigProperty *property = SettingNamed(
            control == u"chkAlignFieldsList" ? Setting("FormatSQLAlignFieldList")
                                             : Setting("FormatSQLPackageExtraLineSpace"));
        property->Set(checked);
        TfreSettingsFormatter loaded;
        loaded.LoadSettings();
        check(loaded);
        // ... and as the user clicks.
        property->Set(!checked);
        TfreSettingsFormatter clicked;
        clicked.LoadSettings();
        PageControl<QCheckBox>(&clicked, control)->click();
        check(clicked);
    }

    void an_indent_box_that_is_no_number_gives_an_error_at_once()
    {
        Formatter()->FormatSQLIndent = 3;
        TfreSettingsFormatter page;
        page.LoadSettings();
        auto *indent = PageControl<QLineEdit>(&page, QStringLiteral("edtFormatIndent"));
        const QString before = page.sePreview->text();
        indent->clear();
        QCOMPARE(FErrors, QStringList{QStringLiteral("'' is not a valid integer value")});
        // Nothing of the page reached the live settings, and the preview stayed.
        QCOMPARE(Formatter()->FormatSQLIndent, 3);
        QCOMPARE(page.sePreview->text(), before);
        QCOMPARE(SaveError(page), QStringLiteral("'' is not a valid integer value"));

        // Leaving the box says so again; a message box taking the focus does not.
        FErrors.clear();
        QFocusEvent toMessage(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(indent, &toMessage);
        QVERIFY(FErrors.isEmpty());
        QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(indent, &tabbedAway);
        QCOMPARE(FErrors, QStringList{QStringLiteral("'' is not a valid integer value")});

        FErrors.clear();
        indent->setText(QStringLiteral("2"));
        QVERIFY(FErrors.isEmpty());
        QCOMPARE(Formatter()->FormatSQLIndent, 2);
        QCoreApplication::sendEvent(indent, &tabbedAway);
        QVERIFY(FErrors.isEmpty());
        // Blanks are not trimmed away.
        auto *lineLength = PageControl<QLineEdit>(&page, QStringLiteral("edtMaxLineLen"));
        lineLength->setText(QStringLiteral("80 "));
        QCOMPARE(FErrors, QStringList{QStringLiteral("'80 ' is not a valid integer value")});
    }

    void options_without_preview_wait_for_the_next_change_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("setting");
        QTest::newRow("RETURN on new line")
            << "chkFunctionReturnOnNewLine" << Setting("FormatSQLFunctionReturnOnNewLine");
        QTest::newRow("empty line after SQL")
            << "chkBreakAfterSQL" << Setting("FormatSQLBreakAfterSQL");
        QTest::newRow("space declarations")
            << "chkPackageExtraLineSpace" << Setting("FormatSQLPackageExtraLineSpace");
        QTest::newRow("indent methods") << "chkIndentMethod" << Setting("FormatSQLIndentMethod");
        QTest::newRow("type body methods")
            << "chkTypeBodyExtraLineSpace" << Setting("FormatSQLTypeBodyExtraLineSpace");
    }
    void options_without_preview_wait_for_the_next_change()
    {
        QFETCH(QString, control);
        QFETCH(QString, setting);
        const TConfigProperty *property = SettingNamed(setting);
        const bool before = property->Get().toBool();
        TfreSettingsFormatter page;
        page.LoadSettings();
        const QString unformatted = QStringLiteral("select a,b from t where x=1");
        page.sePreview->setText(unformatted);
        PageControl<QCheckBox>(&page, control)->click();
        QCOMPARE(page.sePreview->text(), unformatted);
        QCOMPARE(property->Get().toBool(), before);

        // The next change that formats takes it along.
        PageControl<QCheckBox>(&page, QStringLiteral("chkSpaceComma"))->click();
        QVERIFY(page.sePreview->text() != unformatted);
        QCOMPARE(property->Get().toBool(), !before);
    }

    void cancel_restores_the_settings_found_at_load_data()
    {
        QTest::addColumn<bool>("extraLineSpace");
        QTest::addColumn<bool>("firstMethod");
        QTest::addColumn<bool>("lastMethod");
        QTest::addColumn<bool>("firstRestored");
        QTest::addColumn<bool>("lastRestored");
        QTest::newRow("declarations spaced: first and last method come back off")
            << true << true << true << false << false;
        QTest::newRow("declarations not spaced: both come back as they were")
            << false << true << false << true << false;
        QTest::newRow("declarations not spaced, last method on")
            << false << false << true << false << true;
    }
    void cancel_restores_the_settings_found_at_load()
    {
        QFETCH(bool, extraLineSpace);
        QFETCH(bool, firstMethod);
        QFETCH(bool, lastMethod);
        QFETCH(bool, firstRestored);
        QFETCH(bool, lastRestored);
        TFormatterConfig *config = Formatter();
        config->FormatSQLPackageExtraLineSpace = extraLineSpace;
        config->FormatSQLPackageSpaceFirstMethod = firstMethod;
        config->FormatSQLPackageSpaceLastMethod = lastMethod;
        config->FormatSQLIndent = 2;
        {
            TfreSettingsFormatter page;
            page.LoadSettings();
            page.chkPackageExtraLineSpace->click();
            page.chkPackageSpaceFirstMethod->setChecked(!firstMethod);
            page.chkPackageSpaceLastMethod->setChecked(!lastMethod);
            page.edtFormatIndent->setText(QStringLiteral("6"));
            // Saving and then previewing again counts as unsaved.
            page.SaveSettings();
            page.cbbCharcaseOther->setCurrentIndex(ccUpper);
            QCOMPARE(config->FormatSQLIndent, 6);
            QCOMPARE(config->FormatSQLPackageExtraLineSpace, !extraLineSpace);
        }
        QCOMPARE(config->FormatSQLIndent, 2);
        QCOMPARE(config->FormatSQLCharcaseOther, ccLower);
        QCOMPARE(config->FormatSQLPackageExtraLineSpace, extraLineSpace);
        QCOMPARE(config->FormatSQLPackageSpaceFirstMethod, firstRestored);
        QCOMPARE(config->FormatSQLPackageSpaceLastMethod, lastRestored);
    }

    void a_page_never_loaded_leaves_the_settings_alone()
    {
        TFormatterConfig *config = Formatter();
        config->FormatSQLIndent = 7;
        config->FormatSQLCharcaseKeyWord = ccInitCap;
        config->FormatSQLPackageExtraLineSpace = true;
        config->FormatSQLPackageSpaceFirstMethod = true;
        {
            TfreSettingsFormatter page;
            page.RestoreSnapshot();
        }
        QCOMPARE(config->FormatSQLIndent, 7);
        QCOMPARE(config->FormatSQLCharcaseKeyWord, ccInitCap);
        QVERIFY(config->FormatSQLPackageSpaceFirstMethod);
    }

    // The settings dialog saves every page or none: after a page behind this one refused, the
    // live settings go back to what they were before OK and freeing the page still restores
    // what it found at load.
    void a_failed_ok_puts_the_snapshot_back_and_leaves_the_page_unsaved()
    {
        TFormatterConfig *config = Formatter();
        config->FormatSQLCharcaseKeyWord = ccUpper;
        config->FormatSQLMaxLineLen = 0;
        {
            TfreSettingsFormatter page;
            page.LoadSettings();
            page.cbbCharcaseKeyWord->setCurrentIndex(ccLower);
            page.TakeSnapshot();
            page.edtMaxLineLen->setText(QStringLiteral("100"));
            page.SaveSettings();
            QCOMPARE(config->FormatSQLMaxLineLen, 100);
            page.RestoreSnapshot();
            QCOMPARE(config->FormatSQLMaxLineLen, 0);
            QCOMPARE(config->FormatSQLCharcaseKeyWord, ccLower);
        }
        QCOMPARE(config->FormatSQLCharcaseKeyWord, ccUpper);

        // Without a snapshot of its own the page goes back to what it loaded.
        {
            TfreSettingsFormatter page;
            page.LoadSettings();
            page.cbbCharcaseKeyWord->setCurrentIndex(ccInitCap);
            page.SaveSettings();
            page.RestoreSnapshot();
            QCOMPARE(config->FormatSQLCharcaseKeyWord, ccUpper);
        }
        QCOMPARE(config->FormatSQLCharcaseKeyWord, ccUpper);

        // A save that went through, with its snapshot taken before, stays.
        {
            TfreSettingsFormatter page;
            page.LoadSettings();
            page.TakeSnapshot();
            page.cbbCharcaseKeyWord->setCurrentIndex(ccLower);
            page.SaveSettings();
        }
        QCOMPARE(config->FormatSQLCharcaseKeyWord, ccLower);
    }

    void a_case_the_list_does_not_offer_is_kept()
    {
        Formatter()->FormatSQLCharcaseKeyWord = ccAsDeclared;
        {
            TfreSettingsFormatter page;
            page.LoadSettings();
            QCOMPARE(page.cbbCharcaseKeyWord->currentIndex(), -1);
            page.SaveSettings();
        }
        QCOMPARE(Formatter()->FormatSQLCharcaseKeyWord, ccAsDeclared);
    }

    void a_click_into_the_preview_formats_the_typed_text()
    {
        TfreSettingsFormatter page;
        page.resize(600, 500);
        page.show();
        page.LoadSettings();
        QCOMPARE(page.pclSettings->currentIndex(), 0);
        QVERIFY(page.sePreview->text().startsWith(QStringLiteral("SELECT")));
        QStringList lines;
        for (int i = 0; i < 40; ++i) {
            lines << QStringLiteral("select a%1, b from t%1 where c = %1;").arg(i);
        }
        page.sePreview->setText(lines.join(u'\n'));
        page.sePreview->setCursorPosition(30, 5);
        const int clickedLine = page.sePreview->firstVisibleLine();
        QTest::mouseClick(page.sePreview->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(page.sePreview->text().startsWith(QStringLiteral("SELECT")));
        QCOMPARE(page.sePreview->text().count(QStringLiteral("SELECT")), 40);
        QVERIFY(page.sePreview->text().contains(QStringLiteral("t39")));
        int line = 0;
        int index = 0;
        page.sePreview->getCursorPosition(&line, &index);
        // The click put the caret on the top line shown; formatting keeps it on that line.
        QCOMPARE(line, clickedLine);
    }

    void the_caret_and_top_line_stay_where_they_were()
    {
        TfreSettingsFormatter page;
        page.resize(600, 300);
        page.show();
        page.LoadSettings();
        QStringList lines;
        for (int i = 0; i < 60; ++i) {
            lines << QStringLiteral("select a%1 from t%1;").arg(i);
        }
        page.sePreview->setText(lines.join(u'\n'));
        page.sePreview->setCursorPosition(42, 3);
        page.sePreview->setFirstVisibleLine(35);
        page.chkSpaceComma->click();
        int line = 0;
        int index = 0;
        page.sePreview->getCursorPosition(&line, &index);
        QCOMPARE(line, 42);
        QCOMPARE(index, 0);
        QCOMPARE(page.sePreview->firstVisibleLine(), 35);
    }

    void page_is_titled_and_shows_the_sample()
    {
        TfreSettingsFormatter page;
        QCOMPARE(page.GetDescription(), QStringLiteral("Formatter"));
        QCOMPARE(page.sePreview->text().split(u'\n').size(), 13);
        QVERIFY(page.sePreview->text().startsWith(QStringLiteral("select  /*+CHOOSE */ \n")));
        QCOMPARE(page.pclSettings->count(), 5);
        QCOMPARE(page.pclSettings->tabText(4), QStringLiteral("PL/SQL structures"));
    }

private:
    std::unique_ptr<TTempSettings> FSettings;
    QStringList FErrors;
};

BRENVO_TEST(tst_SettingsFormatter)
#include "tst_SettingsFormatter.moc"
