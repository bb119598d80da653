/*
 * Builds a settings page with two tabs for editing syntax colours and font styles, each with a
 * live preview. The "Editors" tab changes its lexers directly, while the "Source viewers" tab
 * edits the lines of the models in FStylers and copies each change to that model's lexer.
 * LoadSettings fills both from ConfigManager and must run before there is anything to edit.
 * Controls are refreshed under the shared FShowing flag so that the refresh isn't taken for a user
 * edit. SaveSettings only takes a snapshot of the styler lines, and GetStoreWrites later hands
 * that snapshot and the editor lexers to the caller.
 */
#include "workspace/SettingsHighlighters.h"

#include "core/ColorSelect.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// Item data role that holds the lexer style number of a row in lbHiglighterAttributes. Listed
// numbers can have gaps, so the row index can't stand in for the style.
constexpr int HighlighterStyleRole = Qt::UserRole;

// Single bits, so that a set of font styles fits in one int: bold with underline is 1 | 4 = 5. The
// same values go into TStylerStyleSettings::Style, which is exchanged with ConfigManager, so they
// can't be renumbered here alone.
enum THighlighterFontBit { hfbBold = 1, hfbItalic = 2, hfbUnderline = 4, hfbStrikeOut = 8 };

// Reads only the four style flags. Family and size are left out, because ApplyPreviewFont sets
// those separately.
int HighlighterFontBits(const QFont &font)
{
    return (font.bold() ? hfbBold : 0) | (font.italic() ? hfbItalic : 0) |
           (font.underline() ? hfbUnderline : 0) | (font.strikeOut() ? hfbStrikeOut : 0);
}

// Works on its own copy of the font and sets all four flags, so a bit missing from bits switches
// that style off: 4 gives underline alone, even if the font came in bold. Family and size pass
// through unchanged.
QFont HighlighterFontWith(QFont font, int bits)
{
    font.setBold((bits & hfbBold) != 0);
    font.setItalic((bits & hfbItalic) != 0);
    font.setUnderline((bits & hfbUnderline) != 0);
    font.setStrikeOut((bits & hfbStrikeOut) != 0);
    return font;
}

// The styles of a lexer the lists offer: those with a description below the lexer's bound (the
// sub-languages and inactive-code styles above it have no place in these files).
QList<int> HighlighterListedStyles(const QsciLexer *lexer)
{
    // Exclusive upper limit: styles 0 to 63 are tested for most lexers, 0 to 31 for the XML one.
    int bound = 64;
    if (qobject_cast<const QsciLexerXML *>(lexer)) {
        bound = 32;
    }
    QList<int> styles;
    for (int style = 0; style < bound; ++style) {
        // An empty description is how a QScintilla lexer marks a number it doesn't use, so those
        // numbers drop out here.
        if (!lexer->description(style).isEmpty()) {
            styles.append(style);
        }
    }
    return styles;
}

// Captures how the lexer draws a style at this moment. The result serves as the starting value of
// a styler line, which stored settings may then replace.
TStylerStyleSettings HighlighterStyleOf(const QsciLexer *lexer, int style, const QString &name)
{
    TStylerStyleSettings settings;
    settings.Name = name;
    settings.Foreground = QColorToTColor(lexer->color(style));
    settings.Background = QColorToTColor(lexer->paper(style));
    settings.Style = HighlighterFontBits(lexer->font(style));
    return settings;
}

// The lines of a styler: its element styles, then "Comments", "Numbers" and "Highlight".
TStylerModel HighlighterStylerModel(const QString &description, const QString &className,
                                    QsciLexer *lexer, const QList<int> &comments, int number)
{
    // The order of Lines matters: the attribute list shows them in this order and
    // CurrentStylerLine uses the list row as an index. The comments list must not be empty, since
    // its first entry supplies the look of the "Comments" line.
    TStylerModel model;
    model.Description = description;
    model.ClassName = className;
    model.Lexer = lexer;
    for (int style : HighlighterListedStyles(lexer)) {
        // Comment and number styles get their own lines below. Listing them here too would let two
        // lines write to the same lexer style, with the later one winning.
        if (comments.contains(style) || style == number) {
            continue;
        }
        const QString name = lexer->description(style);
        model.Lines.append({name, {style}, HighlighterStyleOf(lexer, style, name)});
    }
    // One line can drive several lexer styles. For JavaScript it covers six comment styles, which
    // all take the look of the first one as soon as the line is applied. The caption is
    // translated, while the settings name is a fixed literal.
    model.Lines.append({QObject::tr("Comments"), comments,
                        HighlighterStyleOf(lexer, comments.first(), QStringLiteral("Comment"))});
    model.Lines.append({QObject::tr("Numbers"),
                        {number},
                        HighlighterStyleOf(lexer, number, QStringLiteral("Number"))});
    // This line has no lexer styles, so ApplyStylerLine changes nothing in the lexer for it. Its
    // colours are still shown, edited, loaded and saved like those of the other lines.
    TStylerStyleSettings highlight;
    highlight.Name = QStringLiteral("Higlight");
    highlight.Foreground = clWhite;
    highlight.Background = clNavy;
    model.Lines.append({QObject::tr("Highlight"), {}, highlight});
    return model;
}

// Callers pass the member's own name as the object name, so the widget can be found by name
// through Qt.
QCheckBox *HighlighterCheck(QWidget *parent, const QString &caption, const char *name)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

TfraColorSelect *HighlighterColorFrame(QWidget *parent, const char *name)
{
    auto *frame = new TfraColorSelect(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// The attribute editor of one tab: the list, the two colour frames and the four style boxes.
QWidget *HighlighterAttributeBox(QWidget *parent, QListWidget *list, TfraColorSelect *foreground,
                                 TfraColorSelect *background, const QList<QCheckBox *> &checks)
{
    // The widgets arrive as children of the tab page. Adding them to this layout makes them
    // children of box, which then owns them.
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    auto *right = new QGridLayout;
    right->addWidget(new QLabel(QObject::tr("Foreground"), box), 0, 0);
    right->addWidget(foreground, 0, 1);
    right->addWidget(new QLabel(QObject::tr("Background"), box), 1, 0);
    right->addWidget(background, 1, 1);
    // Rows 0 and 1 hold the colours, so the boxes start at row 2 and span both columns. With four
    // boxes they fill rows 2 to 5 and row 6 takes the stretch, which keeps the controls together
    // at the top.
    int row = 2;
    for (QCheckBox *check : checks) {
        right->addWidget(check, row++, 0, 1, 2);
    }
    right->setRowStretch(row, 1);
    layout->addLayout(right);
    return box;
}

} // namespace

// Used by the previews of both tabs. The names brenvo_table and brenvo_package must match those
// the constructor registers with the two Oracle stylers, or the preview no longer shows the styles
// for object and package names.
QString TfreSettingsHighlighters::OracleSample()
{
    return QStringList{QStringLiteral("PROMPT Oracle sample source"),
                       QStringLiteral("declare"),
                       QStringLiteral("  x varchar2(2000);"),
                       QStringLiteral("begin   -- Show some text here"),
                       QStringLiteral("  select to_char(count(*)) into x"),
                       QStringLiteral("  from brenvo_table;"),
                       QString(),
                       QStringLiteral("  brenvo_package.process_count(p_count => x);"),
                       QStringLiteral("  dbms_output.put_line('Hello World: ' || x);"),
                       QStringLiteral("exception"),
                       QStringLiteral("  when others then"),
                       QStringLiteral("    null;"),
                       QStringLiteral("end;")}
        .join(QStringLiteral("\r\n"));
}

// Shown for the Java highlighter and also for the JavaScript styler. It contains block and line
// comments, whole and decimal numbers, and a string, so that changes to those styles are visible.
QString TfreSettingsHighlighters::JavaSample()
{
    return QStringList{QStringLiteral("/* Java sample source */"),
                       QStringLiteral("public class Sample {"),
                       QStringLiteral("    // Counts to ten"),
                       QStringLiteral("    public static void main(String[] args) {"),
                       QStringLiteral("        int total = 0;"),
                       QStringLiteral("        for (int i = 1; i <= 10; i++) {"),
                       QStringLiteral("            total += i * 2.5;"),
                       QStringLiteral("        }"),
                       QStringLiteral("        System.out.println(\"Total: \" + total);"),
                       QStringLiteral("    }"),
                       QStringLiteral("}")}
        .join(QStringLiteral("\r\n"));
}

// Shown for the XML lexers of both tabs. It includes a declaration, a comment, attributes, a CDATA
// section and an entity, each of which can have a style of its own.
QString TfreSettingsHighlighters::XMLSample()
{
    return QStringList{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                       QStringLiteral("<!-- XML sample source -->"),
                       QStringLiteral("<connections version=\"2\">"),
                       QStringLiteral("  <connection name=\"demo\" port=\"1521\">"),
                       QStringLiteral("    <![CDATA[Free text & more]]>"),
                       QStringLiteral("    <note>Fish &amp; chips</note>"),
                       QStringLiteral("  </connection>"),
                       QStringLiteral("</connections>")}
        .join(QStringLiteral("\r\n"));
}

TfreSettingsHighlighters::TfreSettingsHighlighters(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsHighlighters"));
    // Components in this order: the load walks them so.
    SynSQLSyn1 = new TAdvOracleSQLMemoStyler(this);
    SynSQLSyn1->setObjectName(QStringLiteral("SynSQLSyn1"));
    SynJavaSyn1 = new QsciLexerJava(this);
    SynJavaSyn1->setObjectName(QStringLiteral("SynJavaSyn1"));
    SynXMLSyn1 = new QsciLexerXML(this);
    SynXMLSyn1->setObjectName(QStringLiteral("SynXMLSyn1"));
    AdvXMLMemoStyler1 = new QsciLexerXML(this);
    AdvXMLMemoStyler1->setObjectName(QStringLiteral("AdvXMLMemoStyler1"));
    AdvJSMemoStyler1 = new QsciLexerJavaScript(this);
    AdvJSMemoStyler1->setObjectName(QStringLiteral("AdvJSMemoStyler1"));
    // A second Oracle styler, separate from SynSQLSyn1, so that the Oracle colours of the source
    // viewers can be edited without changing those of the editors.
    FOracleStyler = new TAdvOracleSQLMemoStyler(this);
    FOracleStyler->setObjectName(QStringLiteral("FOracleStyler"));
    // Both Oracle stylers need the sample's names, since each tab previews the same sample with
    // its own styler.
    for (TAdvOracleSQLMemoStyler *sql : {SynSQLSyn1, FOracleStyler}) {
        sql->AddObjectName(QStringLiteral("brenvo_table"));
        sql->AddPLSQLName(QStringLiteral("brenvo_package"));
    }

    auto *layout = new QVBoxLayout(this);
    pclHighlighters = new QTabWidget(this);
    pclHighlighters->setObjectName(QStringLiteral("pclHighlighters"));
    layout->addWidget(pclHighlighters);

    tstEditors = new QWidget(pclHighlighters);
    tstEditors->setObjectName(QStringLiteral("tstEditors"));
    auto *editors = new QVBoxLayout(tstEditors);
    cbbHighlighter = new QComboBox(tstEditors);
    cbbHighlighter->setObjectName(QStringLiteral("cbbHighlighter"));
    lbHiglighterAttributes = new QListWidget(tstEditors);
    lbHiglighterAttributes->setObjectName(QStringLiteral("lbHiglighterAttributes"));
    fraEditorForeground = HighlighterColorFrame(tstEditors, "fraEditorForeground");
    fraEditorBackground = HighlighterColorFrame(tstEditors, "fraEditorBackground");
    chkEditorBold = HighlighterCheck(tstEditors, tr("Bold"), "chkEditorBold");
    chkEditorItalic = HighlighterCheck(tstEditors, tr("Italic"), "chkEditorItalic");
    chkEditorUnderline = HighlighterCheck(tstEditors, tr("Underline"), "chkEditorUnderline");
    chkEditorStrikeOut = HighlighterCheck(tstEditors, tr("Strike out"), "chkEditorStrikeOut");
    setPreview = new QsciScintilla(tstEditors);
    setPreview->setObjectName(QStringLiteral("setPreview"));
    setPreview->setUtf8(true);
    // This blocks typing only. HighlighterChange can still replace the sample, because
    // QsciScintilla's setText lifts the read-only state for its own write.
    setPreview->setReadOnly(true);
    setPreview->setMarginLineNumbers(0, true);
    // The width is measured from the text, leaving room for three characters. The longest sample
    // has 13 lines.
    setPreview->setMarginWidth(0, QStringLiteral("000"));
    editors->addWidget(cbbHighlighter);
    editors->addWidget(HighlighterAttributeBox(tstEditors, lbHiglighterAttributes,
                                               fraEditorForeground, fraEditorBackground,
                                               {chkEditorBold, chkEditorItalic, chkEditorUnderline,
                                                chkEditorStrikeOut}),
                       1);
    editors->addWidget(setPreview, 1);
    pclHighlighters->addTab(tstEditors, tr("Editors"));

    tstSourceViewers = new QWidget(pclHighlighters);
    tstSourceViewers->setObjectName(QStringLiteral("tstSourceViewers"));
    auto *viewers = new QVBoxLayout(tstSourceViewers);
    cbbStyler = new QComboBox(tstSourceViewers);
    cbbStyler->setObjectName(QStringLiteral("cbbStyler"));
    lbStylerAttributes = new QListWidget(tstSourceViewers);
    lbStylerAttributes->setObjectName(QStringLiteral("lbStylerAttributes"));
    fraSourceForeground = HighlighterColorFrame(tstSourceViewers, "fraSourceForeground");
    fraSourceBackground = HighlighterColorFrame(tstSourceViewers, "fraSourceBackground");
    chkSourceBold = HighlighterCheck(tstSourceViewers, tr("Bold"), "chkSourceBold");
    chkSourceItalic = HighlighterCheck(tstSourceViewers, tr("Italic"), "chkSourceItalic");
    chkSourceUnderline = HighlighterCheck(tstSourceViewers, tr("Underline"), "chkSourceUnderline");
    chkSourceStrikeOut = HighlighterCheck(tstSourceViewers, tr("Strike out"), "chkSourceStrikeOut");
    bsrPreview = new TfreBasicSqlViewer(tstSourceViewers);
    bsrPreview->setObjectName(QStringLiteral("bsrPreview"));
    viewers->addWidget(cbbStyler);
    viewers->addWidget(HighlighterAttributeBox(tstSourceViewers, lbStylerAttributes,
                                               fraSourceForeground, fraSourceBackground,
                                               {chkSourceBold, chkSourceItalic, chkSourceUnderline,
                                                chkSourceStrikeOut}),
                       1);
    viewers->addWidget(bsrPreview, 1);
    pclHighlighters->addTab(tstSourceViewers, tr("Source viewers"));
    StyleComponents();

    // These four connections skip signals raised while the code refills a combo box or list.
    // Without the check, clearing and filling would run the handlers on half-built contents.
    connect(cbbHighlighter, &QComboBox::currentIndexChanged, this, [this] {
        if (!FShowing) {
            HighlighterChange();
        }
    });
    connect(cbbStyler, &QComboBox::currentIndexChanged, this, [this] {
        if (!FShowing) {
            StylerChange();
        }
    });
    connect(lbHiglighterAttributes, &QListWidget::currentRowChanged, this, [this] {
        if (!FShowing) {
            ShowHighlighterAttribute();
        }
    });
    connect(lbStylerAttributes, &QListWidget::currentRowChanged, this, [this] {
        if (!FShowing) {
            ShowStylerLine();
        }
    });

    // Makes a function that changes one bit and keeps the other three. The box is read when the
    // function is called, not when it is made. From bits 5 (bold, underline), checking italic
    // gives 5 | 2 = 7, and unchecking bold gives 5 & ~1 = 4.
    const auto flag = [](QCheckBox *box, int bit) {
        return [box, bit](int bits) { return box->isChecked() ? (bits | bit) : (bits & ~bit); };
    };
    const QList<std::pair<QCheckBox *, int>> editorChecks{{chkEditorBold, hfbBold},
                                                          {chkEditorItalic, hfbItalic},
                                                          {chkEditorUnderline, hfbUnderline},
                                                          {chkEditorStrikeOut, hfbStrikeOut}};
    for (const auto &[box, bit] : editorChecks) {
        const auto set = flag(box, bit);
        // Uses clicked because setChecked doesn't emit it, so showing another attribute can't
        // write back to the lexer. The function set is captured by value, as it has to outlive
        // this loop pass.
        connect(box, &QCheckBox::clicked, this, [this, set] {
            EditHighlighter([set](QsciLexer *lexer, int style) {
                lexer->setFont(HighlighterFontWith(lexer->font(style),
                                                   set(HighlighterFontBits(lexer->font(style)))),
                               style);
            });
        });
    }
    const QList<std::pair<QCheckBox *, int>> sourceChecks{{chkSourceBold, hfbBold},
                                                          {chkSourceItalic, hfbItalic},
                                                          {chkSourceUnderline, hfbUnderline},
                                                          {chkSourceStrikeOut, hfbStrikeOut}};
    for (const auto &[box, bit] : sourceChecks) {
        const auto set = flag(box, bit);
        connect(box, &QCheckBox::clicked, this, [this, set] {
            // Here the bits come from the stored line, not from the lexer's font. EditStylerLine
            // then applies the line to the lexer.
            EditStylerLine([set](TStylerStyleSettings &s) { s.Style = set(s.Style); });
        });
    }
    // The colour frames follow the same two routes as the check boxes: those of the first tab
    // write to the lexer at once, those of the second write to the line's settings.
    fraEditorForeground->SetOnClick([this](TfraColorSelect *frame) {
        EditHighlighter([frame](QsciLexer *lexer, int style) {
            lexer->setColor(TColorToQColor(frame->SelectionColor()), style);
        });
    });
    fraEditorBackground->SetOnClick([this](TfraColorSelect *frame) {
        EditHighlighter([frame](QsciLexer *lexer, int style) {
            lexer->setPaper(TColorToQColor(frame->SelectionColor()), style);
        });
    });
    fraSourceForeground->SetOnClick([this](TfraColorSelect *frame) {
        EditStylerLine(
            [frame](TStylerStyleSettings &s) { s.Foreground = frame->SelectionColor(); });
    });
    fraSourceBackground->SetOnClick([this](TfraColorSelect *frame) {
        EditStylerLine(
            [frame](TStylerStyleSettings &s) { s.Background = frame->SelectionColor(); });
    });
}

// The lexers and the previews all end up as descendants of this page, and Qt deletes children in
// the order they were added. The lexers were created first, so they would go while the previews
// still used them. SetDestroying comes first so that NotifySettingsChanged returns early from then
// on.
TfreSettingsHighlighters::~TfreSettingsHighlighters()
{
    SetDestroying();
    // The previews let go of the lexers before these go.
    setPreview->setLexer(nullptr);
    bsrPreview->CodeEditor()->setLexer(nullptr);
}

void TfreSettingsHighlighters::LoadSettings()
{
    // Must come before the styler lines are applied further down, because the viewer resets fonts
    // of the Oracle styler when it is notified.
    bsrPreview->NotifySettingsChanged();
    const TInterfaceConfig *ui = InterfaceConfig();
    const QColor paper = ConfigColor(ui->EditorColor);
    // An invalid colour means there is nothing to apply, and the preview keeps the paper it has.
    if (paper.isValid()) {
        setPreview->setPaper(paper);
    }
    // The margin takes the gutter colour; a gradient is not drawn by the editor.
    const QColor gutter = ConfigColor(ui->EditorGutterColor);
    if (gutter.isValid()) {
        setPreview->setMarginsBackgroundColor(gutter);
    }

    // Held until both combo boxes are filled, sorted and set to their start entry, so that the
    // change handlers run once at the end and not for each step.
    FShowing = true;
    cbbHighlighter->clear();
    cbbStyler->clear();
    FStylers.clear();
    for (QsciLexer *lexer :
         std::initializer_list<QsciLexer *>{SynSQLSyn1, SynJavaSyn1, SynXMLSyn1}) {
        // Without a ConfigManager the lexer keeps the styles it already has, and the page still
        // works.
        if (ConfigManager) {
            ConfigManager->ReadHighlighterSettings(lexer);
        }
        // The pointer is stored as QObject * because CurrentHighlighter reads that exact type
        // back, and the findData call below has to compare like with like.
        cbbHighlighter->addItem(QString::fromLatin1(lexer->language()),
                                QVariant::fromValue(static_cast<QObject *>(lexer)));
    }
    FStylers.append(HighlighterStylerModel(QStringLiteral("XML Files (XML)"),
                                           QStringLiteral("TAdvXMLMemoStyler"), AdvXMLMemoStyler1,
                                           {QsciLexerXML::HTMLComment}, QsciLexerXML::HTMLNumber));
    FStylers.append(HighlighterStylerModel(
        QStringLiteral("JavaScript"), QStringLiteral("TAdvJSMemoStyler"), AdvJSMemoStyler1,
        {QsciLexerJavaScript::Comment, QsciLexerJavaScript::CommentLine,
         QsciLexerJavaScript::CommentDoc, QsciLexerJavaScript::CommentLineDoc,
         QsciLexerJavaScript::CommentDocKeyword, QsciLexerJavaScript::CommentDocKeywordError},
        QsciLexerJavaScript::Number));
    FStylers.append(HighlighterStylerModel(QStringLiteral("Oracle SQL"),
                                           QStringLiteral("TAdvOracleSQLMemoStyler"), FOracleStyler,
                                           {ossComment}, ossNumber));
    for (TStylerModel &model : FStylers) {
        if (ConfigManager) {
            QList<TStylerStyleSettings> settings;
            for (const TStylerLine &line : std::as_const(model.Lines)) {
                settings.append(line.Settings);
            }
            // Stored values replace the starting ones inside settings, and the loop copies them
            // back by position. This relies on the list keeping its order and not growing beyond
            // model.Lines.
            ConfigManager->ReadStylerSettings(model.ClassName, settings);
            for (qsizetype i = 0; i < settings.size(); ++i) {
                model.Lines[i].Settings = settings[i];
            }
        }
        // Runs with or without a ConfigManager, so the lexer always matches the lines. This is
        // also where a single "Comments" setting spreads to all of its lexer styles.
        for (const TStylerLine &line : std::as_const(model.Lines)) {
            ApplyStylerLine(model.Lexer, line);
        }
    }
    // Both lists sorted by what they show.
    QStringList stylerNames;
    // Only the names are sorted, and FStylers keeps its own order. A combo index is therefore no
    // index into FStylers, which is why CurrentStyler searches by name.
    for (const TStylerModel &model : std::as_const(FStylers)) {
        stylerNames.append(model.Description);
    }
    stylerNames.sort(Qt::CaseInsensitive);
    cbbStyler->addItems(stylerNames);
    cbbHighlighter->model()->sort(0);
    // Looked up after the sort, since sorting moves the entries.
    cbbHighlighter->setCurrentIndex(
        cbbHighlighter->findData(QVariant::fromValue(static_cast<QObject *>(SynSQLSyn1))));
    cbbStyler->setCurrentIndex(cbbStyler->findText(QStringLiteral("Oracle SQL")));
    // FShowing is a plain flag, not a counter. The two calls below clear it themselves when they
    // finish, so the guarded section has to end before them.
    FShowing = false;
    HighlighterChange();
    StylerChange();
    ApplyPreviewFont();
}

// Copies the settings of each model, with its class name as the key, and writes nothing to the
// store itself. Later edits to the lines don't alter this copy. Clearing first makes a second save
// replace the earlier snapshot.
void TfreSettingsHighlighters::SaveSettings()
{
    FSavedStylers.clear();
    for (const TStylerModel &model : std::as_const(FStylers)) {
        QList<TStylerStyleSettings> styles;
        for (const TStylerLine &line : model.Lines) {
            styles.append(line.Settings);
        }
        FSavedStylers.append({model.ClassName, styles});
    }
    FSaved = true;
}

void TfreSettingsHighlighters::GetStoreWrites(TSettingsStoreWrites &Writes) const
{
    // Until SaveSettings has run, the page contributes no writes, so edits that were never saved
    // don't reach the store this way.
    if (!FSaved) {
        return;
    }
    // The editor styles exist only in the lexers, so the lexers themselves are handed over. The
    // styler settings come from the snapshot instead.
    Writes.Highlighters.append({SynSQLSyn1, SynJavaSyn1, SynXMLSyn1});
    Writes.Stylers.append(FSavedStylers);
}

void TfreSettingsHighlighters::NotifySettingsChanged()
{
    TfreBasicSettingsPage::NotifySettingsChanged();
    if (IsDestroying()) {
        return;
    }
    // The viewer's own settings reset the Oracle styler's fonts: the edited styles win.
    for (const TStylerModel &model : std::as_const(FStylers)) {
        // Before the first LoadSettings, FStylers is empty and nothing is applied.
        for (const TStylerLine &line : model.Lines) {
            ApplyStylerLine(model.Lexer, line);
        }
    }
}

// Returns null when no entry is selected, for example while the box is empty: currentData is then
// invalid, and the cast of a null pointer gives null. Callers have to check for it.
QsciLexer *TfreSettingsHighlighters::CurrentHighlighter() const
{
    return qobject_cast<QsciLexer *>(cbbHighlighter->currentData().value<QObject *>());
}

// Matches by the description shown in the box, so descriptions must be unique. The pointer leads
// into FStylers and is valid only until that list changes, as it does in LoadSettings, so it
// shouldn't be stored.
TStylerModel *TfreSettingsHighlighters::CurrentStyler()
{
    for (TStylerModel &model : FStylers) {
        if (model.Description == cbbStyler->currentText()) {
            return &model;
        }
    }
    return nullptr;
}

TStylerLine *TfreSettingsHighlighters::CurrentStylerLine()
{
    TStylerModel *model = CurrentStyler();
    const int row = lbStylerAttributes->currentRow();
    // The order of the tests matters: a row of 0 or more guarantees a current item before
    // isSelected is called on it. A row can be current yet deselected, and it then counts as no
    // line, so clicks on the controls change nothing.
    if (model == nullptr || row < 0 || row >= model->Lines.size() ||
        !lbStylerAttributes->currentItem()->isSelected()) {
        return nullptr;
    }
    return &model->Lines[row];
}

void TfreSettingsHighlighters::HighlighterChange()
{
    QsciLexer *lexer = CurrentHighlighter();
    if (lexer == nullptr) {
        return;
    }
    // The preview follows later edits by itself, because QsciScintilla listens to the colour,
    // paper and font signals of the lexer it was given.
    setPreview->setLexer(lexer);
    if (lexer == SynSQLSyn1) {
        setPreview->setText(OracleSample());
    } else if (lexer == SynJavaSyn1) {
        setPreview->setText(JavaSample());
    } else {
        setPreview->setText(XMLSample());
    }
    FShowing = true;
    lbHiglighterAttributes->clear();
    for (int style : HighlighterListedStyles(lexer)) {
        auto *item = new QListWidgetItem(lexer->description(style), lbHiglighterAttributes);
        item->setData(HighlighterStyleRole, style);
    }
    FShowing = false;
    // The flag is already off, so this may call ShowHighlighterAttribute through the signal. The
    // direct call below makes sure the controls are refreshed even when no signal is raised, and
    // repeating it does no harm.
    lbHiglighterAttributes->setCurrentRow(0);
    ShowHighlighterAttribute();
}

void TfreSettingsHighlighters::StylerChange()
{
    TStylerModel *model = CurrentStyler();
    if (model == nullptr) {
        return;
    }
    QsciScintilla *viewer = bsrPreview->CodeEditor();
    // The sample is chosen by comparing lexer pointers, not by the translated or displayed name.
    if (model->Lexer == FOracleStyler) {
        bsrPreview->SetSource(QString(), OracleSample(), 0);
    } else if (model->Lexer == AdvXMLMemoStyler1) {
        bsrPreview->SetSource(QString(), XMLSample(), 0);
    } else if (model->Lexer == AdvJSMemoStyler1) {
        bsrPreview->SetSource(QString(), JavaSample(), 0);
    } else {
        bsrPreview->Clear();
    }
    // Set after the source, so that the model's lexer is the one in use whichever lexer the viewer
    // had before.
    viewer->setLexer(model->Lexer);
    FShowing = true;
    lbStylerAttributes->clear();
    for (const TStylerLine &line : std::as_const(model->Lines)) {
        lbStylerAttributes->addItem(line.Display);
    }
    FShowing = false;
    lbStylerAttributes->setCurrentRow(0);
    ShowStylerLine();
    ApplyPreviewFont();
}

// Copies the look of the current style from the lexer into the colour frames and boxes. It keeps
// the previous display if there is no current row.
void TfreSettingsHighlighters::ShowHighlighterAttribute()
{
    QsciLexer *lexer = CurrentHighlighter();
    QListWidgetItem *item = lbHiglighterAttributes->currentItem();
    if (lexer == nullptr || item == nullptr) {
        return;
    }
    const int style = item->data(HighlighterStyleRole).toInt();
    const int bits = HighlighterFontBits(lexer->font(style));
    // Stops a change in the controls from coming back through EditHighlighter, which does nothing
    // while the flag is set.
    FShowing = true;
    fraEditorForeground->SetColor(QColorToTColor(lexer->color(style)), true);
    fraEditorBackground->SetColor(QColorToTColor(lexer->paper(style)), true);
    chkEditorBold->setChecked((bits & hfbBold) != 0);
    chkEditorItalic->setChecked((bits & hfbItalic) != 0);
    chkEditorUnderline->setChecked((bits & hfbUnderline) != 0);
    chkEditorStrikeOut->setChecked((bits & hfbStrikeOut) != 0);
    FShowing = false;
}

// Reads from the model's line, not from the lexer. That is the only source for "Highlight", which
// has no lexer style to read.
void TfreSettingsHighlighters::ShowStylerLine()
{
    const TStylerLine *line = CurrentStylerLine();
    if (line == nullptr) {
        return;
    }
    const TStylerStyleSettings &s = line->Settings;
    FShowing = true;
    fraSourceForeground->SetColor(s.Foreground, true);
    fraSourceBackground->SetColor(s.Background, true);
    chkSourceBold->setChecked((s.Style & hfbBold) != 0);
    chkSourceItalic->setChecked((s.Style & hfbItalic) != 0);
    chkSourceUnderline->setChecked((s.Style & hfbUnderline) != 0);
    chkSourceStrikeOut->setChecked((s.Style & hfbStrikeOut) != 0);
    FShowing = false;
}

// Common gate for the first tab's edits: it finds the lexer and style number, then lets Edit
// change the lexer in place. Nothing happens during a refresh or when the current row isn't
// selected.
void TfreSettingsHighlighters::EditHighlighter(const std::function<void(QsciLexer *, int)> &Edit)
{
    QsciLexer *lexer = CurrentHighlighter();
    QListWidgetItem *item = lbHiglighterAttributes->currentItem();
    if (FShowing || lexer == nullptr || item == nullptr || !item->isSelected()) {
        return;
    }
    Edit(lexer, item->data(HighlighterStyleRole).toInt());
}

void TfreSettingsHighlighters::EditStylerLine(
    const std::function<void(TStylerStyleSettings &)> &Edit)
{
    TStylerModel *model = CurrentStyler();
    TStylerLine *line = CurrentStylerLine();
    if (FShowing || model == nullptr || line == nullptr) {
        return;
    }
    // The line is changed first and then copied to the lexer. Changing only the lexer would lose
    // the edit, since saving and NotifySettingsChanged both work from the lines.
    Edit(line->Settings);
    ApplyStylerLine(model->Lexer, *line);
}

void TfreSettingsHighlighters::ApplyStylerLine(QsciLexer *Lexer, const TStylerLine &Line)
{
    for (int style : Line.LexerStyles) {
        const QColor foreground = TColorToQColor(Line.Settings.Foreground);
        const QColor background = TColorToQColor(Line.Settings.Background);
        // A colour that doesn't convert to a valid QColor leaves the lexer's present one in place.
        if (foreground.isValid()) {
            Lexer->setColor(foreground, style);
        }
        if (background.isValid()) {
            Lexer->setPaper(background, style);
        }
        // Starts from the lexer's own font, so only the four style flags change and the family and
        // size set by ApplyPreviewFont remain.
        Lexer->setFont(HighlighterFontWith(Lexer->font(style), Line.Settings.Style), style);
    }
}

// Gives all six lexers the family and size of the standard editor, or a fixed-width font of size
// 10 when no editor settings are available. Bold, italic, underline and strike out stay as edited,
// because each style's own font is taken and only those two properties are replaced.
void TfreSettingsHighlighters::ApplyPreviewFont()
{
    const TEditorConfig *editor = ConfigManager ? ConfigManager->StandardEditor() : nullptr;
    const QFont base = editor ? FixedWidthFont(editor->EditFontName, editor->EditFontSize)
                              : FixedWidthFont(QString(), 10);
    for (QsciLexer *lexer :
         std::initializer_list<QsciLexer *>{SynSQLSyn1, SynJavaSyn1, SynXMLSyn1, AdvXMLMemoStyler1,
                                            AdvJSMemoStyler1, FOracleStyler}) {
        for (int style : HighlighterListedStyles(lexer)) {
            QFont font = lexer->font(style);
            font.setFamily(base.family());
            font.setPointSize(base.pointSize());
            lexer->setFont(font, style);
        }
    }
}
