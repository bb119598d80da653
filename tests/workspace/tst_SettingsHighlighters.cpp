/*
 * Checks the settings page that edits highlighter attributes and source styler elements, from
 * loading stored styles to handing changed ones back. A test typically fills the store through
 * ConfigManager, builds a page, calls LoadSettings, works the widgets and then looks at the page's
 * lexers, which carry an edit at once. SaveSettings has to come before GetStoreWrites, which hands
 * over nothing until then. The pages are locals of the test bodies, so they are gone before
 * cleanup frees the store that init created.
 */
#include "../core/FrameTestSupport.h"
#include "SettingsControlTestUtil.h"
#include "TestRegistry.h"

#include "core/ColorSelect.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/BasicSqlViewer.h"
#include "workspace/SettingsHighlighters.h"

#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QListWidget>

namespace
{

// Row texts from top to bottom, so that a test can find a row by its text instead of relying on a
// fixed number.
QStringList ListTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

QStringList ComboTexts(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

// The stored styles of a styler class as the page hands them to the dialog.
QList<TStylerStyleSettings> HandedStyles(const TfreSettingsHighlighters &page,
                                         const QString &className)
{
    // The result is empty both before SaveSettings and for an unknown class name. A caller that
    // loops over it should check for emptiness first, or its checks pass without having looked at
    // anything.
    TSettingsStoreWrites writes;
    page.GetStoreWrites(writes);
    for (const auto &[name, styles] : writes.Stylers) {
        if (name == className) {
            return styles;
        }
    }
    return {};
}

// The pointer refers into the caller's list, so that list must outlive it and stay unchanged. The
// match is on the stored name, such as "Comment", not on the displayed "Comments"; nullptr means
// no such style.
const TStylerStyleSettings *FindStyle(const QList<TStylerStyleSettings> &styles,
                                      const QString &name)
{
    for (const TStylerStyleSettings &s : styles) {
        if (s.Name == name) {
            return &s;
        }
    }
    return nullptr;
}

} // namespace

class tst_SettingsHighlighters : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The temporary settings exist before the store is created, and cleanup takes the two down
        // in reverse, so the store lives entirely within their lifetime.
        FSettings = std::make_unique<TTempSettings>();
        CreateConfigStore();
    }
    void cleanup()
    {
        FreeConfigStore();
        FSettings.reset();
    }

    void opening_shows_the_sql_highlighter_and_oracle_styler_first_lines()
    {
        // Stored: the SQL highlighter's first attribute red, bold and struck out; the Oracle
        // styler's first element green and italic.
        {
            // The block destroys this styler before the page is built, so the page can learn these
            // values from the store alone.
            TAdvOracleSQLMemoStyler stored;
            stored.setColor(Qt::red, ossDefault);
            QFont font = stored.font(ossDefault);
            // setFont replaces the whole font, so the current one is read and altered to keep its
            // family and size.
            font.setBold(true);
            font.setStrikeOut(true);
            stored.setFont(font, ossDefault);
            ConfigManager->WriteHighlighterSettings(&stored);
            // The last value is a set of bits: 1 is bold, 2 is italic. A stored 2 therefore ticks
            // italic and leaves bold clear, as checked below.
            ConfigManager->WriteStylerSettings(QStringLiteral("TAdvOracleSQLMemoStyler"),
                                               {{QStringLiteral("Default"), clNone, clGreen, 2}});
        }
        TfreSettingsHighlighters page;
        page.LoadSettings();
        QCOMPARE(ComboTexts(page.cbbHighlighter), (QStringList{"Java", "Oracle SQL", "XML"}));
        // The page opens on Oracle SQL although that is the second entry, not the first.
        QCOMPARE(page.cbbHighlighter->currentText(), QStringLiteral("Oracle SQL"));
        QCOMPARE(page.lbHiglighterAttributes->currentRow(), 0);
        QCOMPARE(page.lbHiglighterAttributes->currentItem()->text(), QStringLiteral("Default"));
        QCOMPARE(page.fraEditorForeground->SelectionColor(), clRed);
        QVERIFY(page.chkEditorBold->isChecked());
        QVERIFY(page.chkEditorStrikeOut->isChecked());
        QVERIFY(!page.chkEditorItalic->isChecked());
        // QCOMPARE wants the same type on both sides, hence the cast to the base class that
        // lexer() returns.
        QCOMPARE(page.setPreview->lexer(), static_cast<QsciLexer *>(page.SynSQLSyn1));
        QVERIFY(page.setPreview->text().startsWith(QStringLiteral("PROMPT Oracle sample source")));

        QCOMPARE(ComboTexts(page.cbbStyler),
                 (QStringList{"JavaScript", "Oracle SQL", "XML Files (XML)"}));
        QCOMPARE(page.cbbStyler->currentText(), QStringLiteral("Oracle SQL"));
        QCOMPARE(page.lbStylerAttributes->currentItem()->text(), QStringLiteral("Default"));
        QCOMPARE(page.fraSourceForeground->SelectionColor(), clGreen);
        QVERIFY(page.chkSourceItalic->isChecked());
        QVERIFY(!page.chkSourceBold->isChecked());
        // With n rows, mid(n - 3) gives the last three: the character styles come after the
        // styler's own elements.
        QCOMPARE(ListTexts(page.lbStylerAttributes).mid(page.lbStylerAttributes->count() - 3),
                 (QStringList{"Comments", "Numbers", "Highlight"}));
        // The Oracle styler's own comment and number groups are the two character styles.
        QVERIFY(!ListTexts(page.lbStylerAttributes).contains(QStringLiteral("Comment")));
        QVERIFY(!ListTexts(page.lbStylerAttributes).contains(QStringLiteral("Number")));
        // clGreen is the darker green 0x008000, which Qt calls darkGreen; Qt::green is the full
        // 0x00FF00.
        QCOMPARE(page.FOracleStyler->color(ossDefault), QColor(Qt::darkGreen));
    }

    void each_styler_shows_its_sample_data()
    {
        QTest::addColumn<QString>("styler");
        QTest::addColumn<QString>("sample");
        QTest::newRow("JavaScript shows the Java sample")
            << "JavaScript" << TfreSettingsHighlighters::JavaSample();
        QTest::newRow("XML") << "XML Files (XML)" << TfreSettingsHighlighters::XMLSample();
        QTest::newRow("Oracle SQL") << "Oracle SQL" << TfreSettingsHighlighters::OracleSample();
    }
    void each_styler_shows_its_sample()
    {
        QFETCH(QString, styler);
        QFETCH(QString, sample);
        TfreSettingsHighlighters page;
        page.LoadSettings();
        page.cbbStyler->setCurrentText(styler);
        QsciScintilla *viewer = page.bsrPreview->CodeEditor();
        // The samples end their lines with CR LF. Splitting the viewer's text at LF alone matches
        // only if no CR is left at the line ends.
        QCOMPARE(viewer->text().split(u'\n'), sample.split(QStringLiteral("\r\n")));
        const TStylerModel *model = nullptr;
        // The pointer is used after the loop, so Stylers() has to give access to a list that
        // outlives the loop.
        for (const TStylerModel &m : page.Stylers()) {
            if (m.Description == styler) {
                model = &m;
            }
        }
        QVERIFY(model);
        // The preview uses the very lexer object of the model, not a copy, which is why an edit to
        // that lexer shows there.
        QCOMPARE(viewer->lexer(), model->Lexer);
        QCOMPARE(page.lbStylerAttributes->currentRow(), 0);
        QCOMPARE(page.lbStylerAttributes->count(), model->Lines.size());
    }

    void unchecking_bold_on_comments_clears_the_comment_style_only()
    {
        // Every style of the Oracle and JavaScript stylers stored bold; the comments italic too.
        TfreSettingsHighlighters probe;
        // This page serves to list the class and style names, so that the store is filled with
        // names a page knows.
        probe.LoadSettings();
        for (const TStylerModel &model : probe.Stylers()) {
            QList<TStylerStyleSettings> styles;
            for (const TStylerLine &line : model.Lines) {
                TStylerStyleSettings s = line.Settings;
                // Comments get 1 | 2 = 3, bold and italic; the other lines get 1, bold alone. The
                // test is on the displayed text, since the stored name differs.
                s.Style = line.Display == QLatin1String("Comments") ? 1 | 2 : 1;
                styles << s;
            }
            ConfigManager->WriteStylerSettings(model.ClassName, styles);
        }

        TfreSettingsHighlighters page;
        page.LoadSettings();
        const int comments =
            int(ListTexts(page.lbStylerAttributes).indexOf(QStringLiteral("Comments")));
        page.lbStylerAttributes->setCurrentRow(comments);
        QVERIFY(page.chkSourceBold->isChecked());
        // click() emits clicked as a user's click does; setChecked would not.
        page.chkSourceBold->click();
        QVERIFY(!page.chkSourceBold->isChecked());
        // The preview shows it at once.
        QVERIFY(!page.FOracleStyler->font(ossComment).bold());
        QVERIFY(page.FOracleStyler->font(ossComment).italic());
        QVERIFY(page.FOracleStyler->font(ossNumber).bold());
        QVERIFY(page.FOracleStyler->font(ossOracleKeywords).bold());
        page.SaveSettings();

        const auto oracle = HandedStyles(page, QStringLiteral("TAdvOracleSQLMemoStyler"));
        QVERIFY(!oracle.isEmpty());
        for (const TStylerStyleSettings &s : oracle) {
            // The comment style began as 3, and taking out bold leaves 3 - 1 = 2. The other styles
            // must still have bit 1.
            if (s.Name == QLatin1String("Comment")) {
                QCOMPARE(s.Style, 2);
            } else {
                QVERIFY2(s.Style & 1, qPrintable(s.Name));
            }
        }
        const auto script = HandedStyles(page, QStringLiteral("TAdvJSMemoStyler"));
        // The JavaScript styler has a style of the same name, which must stay at 3: the edit
        // belongs to the styler on show.
        QCOMPARE(FindStyle(script, QStringLiteral("Comment"))->Style, 1 | 2);
        // Showing another line and coming back shows the cleared flag.
        page.lbStylerAttributes->setCurrentRow(0);
        QVERIFY(page.chkSourceBold->isChecked());
        page.lbStylerAttributes->setCurrentRow(comments);
        QVERIFY(!page.chkSourceBold->isChecked());
    }

    void edits_change_the_selected_line_only_and_nothing_without_one()
    {
        TfreSettingsHighlighters page;
        page.show(); // the colour frames report changes while they show
        page.LoadSettings();
        // A styler's colours, on its tab.
        page.pclHighlighters->setCurrentWidget(page.tstSourceViewers);
        const int numbers =
            int(ListTexts(page.lbStylerAttributes).indexOf(QStringLiteral("Numbers")));
        page.lbStylerAttributes->setCurrentRow(numbers);
        // The colour frame has to be visible to report the change, so its tab is brought to the
        // front first.
        page.fraSourceForeground->SetColor(clFuchsia, false);
        QCOMPARE(page.FOracleStyler->color(ossNumber), QColor(Qt::magenta));
        page.fraSourceBackground->SetColor(clYellow, false);
        QCOMPARE(page.FOracleStyler->paper(ossNumber), QColor(Qt::yellow));
        QVERIFY(page.FOracleStyler->color(ossStrings) != QColor(Qt::magenta));

        // A highlighter's attribute: Java keywords underlined.
        page.pclHighlighters->setCurrentWidget(page.tstEditors);
        page.cbbHighlighter->setCurrentText(QStringLiteral("Java"));
        QCOMPARE(page.setPreview->lexer(), static_cast<QsciLexer *>(page.SynJavaSyn1));
        // The rows carry the lexer's own descriptions, so the lexer is asked for the text to look
        // for.
        const int keyword =
            int(ListTexts(page.lbHiglighterAttributes)
                    .indexOf(page.SynJavaSyn1->description(QsciLexerJava::Keyword)));
        page.lbHiglighterAttributes->setCurrentRow(keyword);
        page.chkEditorUnderline->click();
        QVERIFY(page.SynJavaSyn1->font(QsciLexerJava::Keyword).underline());
        QVERIFY(!page.SynJavaSyn1->font(QsciLexerJava::Number).underline());
        page.fraEditorForeground->SetColor(clTeal, false);
        QCOMPARE(page.SynJavaSyn1->color(QsciLexerJava::Keyword), TColorToQColor(clTeal));

        // No line selected: a click changes nothing.
        page.pclHighlighters->setCurrentWidget(page.tstSourceViewers);
        // clearSelection leaves the current row where it was, on Numbers. Code that went by the
        // current row would still change that style, which is why ossNumber is checked below.
        page.lbStylerAttributes->clearSelection();
        const QFont before = page.FOracleStyler->font(ossNumber);
        page.chkSourceItalic->click();
        QCOMPARE(page.FOracleStyler->font(ossNumber).italic(), before.italic());
        page.fraSourceForeground->SetColor(clRed, false);
        QCOMPARE(page.FOracleStyler->color(ossNumber), QColor(Qt::magenta));
    }

    // The page writes nothing itself; what it hands over is written by the dialog after OK.
    void saving_the_page_leaves_the_store_alone()
    {
        TfreSettingsHighlighters page;
        page.LoadSettings();
        // The clicks flip whatever state was loaded, so the test does not depend on the default
        // styles.
        page.chkSourceBold->click();
        page.chkEditorItalic->click();
        TSettingsStoreWrites none;
        page.GetStoreWrites(none);
        QVERIFY(none.Highlighters.isEmpty() && none.Stylers.isEmpty());
        page.SaveSettings();
        QVERIFY(!ConfigManager->Store().KeyExists(QStringLiteral("Styler")));
        QVERIFY(!ConfigManager->Store().KeyExists(QStringLiteral("Highlighter")));
        TSettingsStoreWrites writes;
        page.GetStoreWrites(writes);
        // All three highlighters and all three stylers are handed over, not just the two that were
        // edited.
        QCOMPARE(writes.Highlighters.size(), 3);
        QCOMPARE(writes.Stylers.size(), 3);
        // Written as handed over, a new page reads the edits back.
        for (QsciLexer *lexer : writes.Highlighters) {
            ConfigManager->WriteHighlighterSettings(lexer);
        }
        for (const auto &[name, styles] : writes.Stylers) {
            ConfigManager->WriteStylerSettings(name, styles);
        }
        TfreSettingsHighlighters reread;
        reread.LoadSettings();
        // Both pages stand on the lines they opened with, so the boxes compared describe the same
        // attributes.
        QCOMPARE(reread.chkSourceBold->isChecked(), page.chkSourceBold->isChecked());
        QCOMPARE(reread.chkEditorItalic->isChecked(), page.chkEditorItalic->isChecked());
    }

private:
    // Held from init to cleanup, so every test function and data row gets fresh settings.
    std::unique_ptr<TTempSettings> FSettings;
};

BRENVO_TEST(tst_SettingsHighlighters)
#include "tst_SettingsHighlighters.moc"
