#pragma once

#include "core/BasicSettingsPage.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QsciLexer;
class QsciLexerJava;
class QsciLexerJavaScript;
class QsciLexerXML;
class QsciScintilla;
class QTabWidget;
class TAdvOracleSQLMemoStyler;
class TfraColorSelect;
class TfreBasicSqlViewer;

// One line of a styler's list: an element style, or its comment, number or highlight style. A
// line may colour several styles of the styler's lexer (all its kinds of comment), or none
// (the highlight style, which is kept for the viewers that show it).
struct TStylerLine {
    QString Display;
    QList<int> LexerStyles;
    TStylerStyleSettings Settings; // Name: the name the store keeps it under
};

// A source viewers' styler as the page edits it.
struct TStylerModel {
    QString Description;
    QString ClassName; // its key below Styler in the store
    QsciLexer *Lexer = nullptr;
    QList<TStylerLine> Lines;
};

// The "Highlighters" settings page: colours and font styles of the code editors' highlighters
// (SQL, Java, XML) and of the source viewers' stylers (Oracle SQL, XML, JavaScript), one
// attribute at a time with a preview. Strike-out is kept with a setting, though the editors
// cannot draw it. The page writes nothing itself: the settings dialog writes its highlighters and
// stylers once every page has saved.
class TfreSettingsHighlighters : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsHighlighters(QWidget *owner = nullptr);
    ~TfreSettingsHighlighters() override;

    QString GetDescription() const override { return tr("Highlighters"); }
    void LoadSettings() override;
    void SaveSettings() override;
    void GetStoreWrites(TSettingsStoreWrites &Writes) const override;
    void NotifySettingsChanged() override;

    // The sample text of the SQL highlighter and the Oracle styler, lines ended by CR LF.
    static QString OracleSample();
    static QString JavaSample();
    static QString XMLSample();

    const QList<TStylerModel> &Stylers() const { return FStylers; }

    QTabWidget *pclHighlighters = nullptr;
    QWidget *tstEditors = nullptr;
    QComboBox *cbbHighlighter = nullptr;
    QListWidget *lbHiglighterAttributes = nullptr;
    TfraColorSelect *fraEditorForeground = nullptr;
    TfraColorSelect *fraEditorBackground = nullptr;
    QCheckBox *chkEditorBold = nullptr;
    QCheckBox *chkEditorItalic = nullptr;
    QCheckBox *chkEditorUnderline = nullptr;
    QCheckBox *chkEditorStrikeOut = nullptr;
    QsciScintilla *setPreview = nullptr;

    QWidget *tstSourceViewers = nullptr;
    QComboBox *cbbStyler = nullptr;
    QListWidget *lbStylerAttributes = nullptr;
    TfraColorSelect *fraSourceForeground = nullptr;
    TfraColorSelect *fraSourceBackground = nullptr;
    QCheckBox *chkSourceBold = nullptr;
    QCheckBox *chkSourceItalic = nullptr;
    QCheckBox *chkSourceUnderline = nullptr;
    QCheckBox *chkSourceStrikeOut = nullptr;
    TfreBasicSqlViewer *bsrPreview = nullptr;

    // The highlighters and stylers the page owns.
    TAdvOracleSQLMemoStyler *SynSQLSyn1 = nullptr;
    QsciLexerJava *SynJavaSyn1 = nullptr;
    QsciLexerXML *SynXMLSyn1 = nullptr;
    QsciLexerXML *AdvXMLMemoStyler1 = nullptr;
    QsciLexerJavaScript *AdvJSMemoStyler1 = nullptr;
    TAdvOracleSQLMemoStyler *FOracleStyler = nullptr;

private:
    QsciLexer *CurrentHighlighter() const;
    TStylerModel *CurrentStyler();
    TStylerLine *CurrentStylerLine();
    void HighlighterChange();
    void StylerChange();
    void ShowHighlighterAttribute();
    void ShowStylerLine();
    void EditHighlighter(const std::function<void(QsciLexer *, int)> &Edit);
    void EditStylerLine(const std::function<void(TStylerStyleSettings &)> &Edit);
    static void ApplyStylerLine(QsciLexer *Lexer, const TStylerLine &Line);
    void ApplyPreviewFont();

    QList<TStylerModel> FStylers;
    QList<std::pair<QString, QList<TStylerStyleSettings>>> FSavedStylers;
    bool FSaved = false;
    bool FShowing = false;
};
