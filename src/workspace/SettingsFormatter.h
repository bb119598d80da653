#pragma once

#include "core/BasicSettingsPage.h"
#include "core/CharCase.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QsciScintilla;
class TAdvOracleSQLMemoStyler;

// The "Formatter" settings page under Editors: the options of the SQL and PL/SQL formatter with
// a live preview. Most controls write the whole page into the live formatter settings as they
// change and format the preview text again, so the user sees the effect at once; the page
// therefore keeps what the settings were when it loaded and puts that back when it is freed
// without having saved.
class TfreSettingsFormatter : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsFormatter(QWidget *owner = nullptr);
    // Unsaved (never saved, or previewed after saving): the settings found at load come back,
    // except that "Space first method" and "Space last method" come back off when "Space
    // declarations" comes back on.
    ~TfreSettingsFormatter() override;

    QString GetDescription() const override { return tr("Formatter"); }
    // Remembers the live settings for the restore, fills the controls and formats the preview.
    void LoadSettings() override;
    // Writes every control into the live settings and marks the page saved. A number box that
    // does not convert raises before anything is written.
    void SaveSettings() override;

    // The settings dialog saves all pages or none. Before the pages save it takes each page's
    // snapshot; when a page refuses to save it restores them. TakeSnapshot remembers the live
    // settings this page edits and whether the page counts as saved; RestoreSnapshot puts
    // both back (before any TakeSnapshot: the settings found at load, unsaved), so freeing the
    // page afterwards still undoes the preview.
    void TakeSnapshot() override;
    void RestoreSnapshot() override;

    // The statement the preview shows first.
    static QString SampleStatement();

    QsciScintilla *sePreview = nullptr;
    QTabWidget *pclSettings = nullptr;

    // "Font style"
    QComboBox *cbbCharcaseKeyWord = nullptr;
    QComboBox *cbbCharcaseType = nullptr;
    QComboBox *cbbCharcaseUserType = nullptr;
    QComboBox *cbbCharcaseStructureID = nullptr;
    QComboBox *cbbCharcaseParamSQL = nullptr;
    QComboBox *cbbCharcaseParamPLSQL = nullptr;
    QComboBox *cbbCharcaseVariable = nullptr;
    QComboBox *cbbCharcaseException = nullptr;
    QComboBox *cbbCharcaseOther = nullptr;
    // "Common"
    QLineEdit *edtFormatIndent = nullptr;
    QLineEdit *edtMaxLineLen = nullptr;
    QCheckBox *chkSpaceParenInner = nullptr;
    QCheckBox *chkSpaceParenOuter = nullptr;
    QCheckBox *chkSpaceComma = nullptr;
    QCheckBox *chkIndentComment = nullptr;
    QCheckBox *chkReformatComment = nullptr;
    // "SQL"
    QCheckBox *chkAlignFieldsList = nullptr;
    QCheckBox *chkBreakAfterWhere = nullptr;
    QCheckBox *chkRightAlignKeywords = nullptr;
    QCheckBox *chkSpaceCommaSQL = nullptr;
    QCheckBox *chkUnindentBooleanOperator = nullptr;
    QCheckBox *chkBreakOrderGroupBy = nullptr;
    // "PL/SQL"
    QCheckBox *chkOutLineParamPLSQL = nullptr;
    QCheckBox *chkOutLineFieldPLSQL = nullptr;
    QCheckBox *chkOutLineDeclaration = nullptr;
    QCheckBox *chkSpaceCommaPLSQLParamList = nullptr;
    QCheckBox *chkFunctionReturnOnNewLine = nullptr;
    QCheckBox *chkBreakAfterSQL = nullptr;
    // "PL/SQL structures"
    QCheckBox *chkPackageExtraLineSpace = nullptr;
    QLineEdit *edtPackageLineSpace = nullptr;
    QCheckBox *chkPackageSpaceFirstMethod = nullptr;
    QCheckBox *chkPackageSpaceLastMethod = nullptr;
    QCheckBox *chkIndentMethod = nullptr;
    QCheckBox *chkPackageBodyExtraLineSpace = nullptr;
    QLineEdit *edtPackageBodyLineSpace = nullptr;
    QCheckBox *chkIndentMethodInPackageBody = nullptr;
    QCheckBox *chkTypeBodyExtraLineSpace = nullptr;
    QCheckBox *chkIndentMethodInTypeBody = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The values of the settings the page edits, in the order of the page's binding tables.
    struct TFormatterValues {
        std::vector<bool> Checks;
        std::vector<TCharCase> Cases;
        std::vector<int> Numbers;
        bool Saved = false;
    };

    // Writes the page into the live settings and formats the preview text with them; ignored
    // while the controls are being filled. A number box that does not convert shows its error.
    void sePreviewClick();
    void chkAlignFieldsListClick();
    void chkPackageExtraLineSpaceClick();
    // Leaving a number box of the Common tab converts its text.
    void edtFormatIndentExit(QLineEdit *Edit);
    void RememberOriginalSettings();
    void RestoreOriginalSettings();
    void SaveForPreview();
    TFormatterValues LiveValues() const;
    static void WriteLiveValues(const TFormatterValues &Values);

    TAdvOracleSQLMemoStyler *FStyler = nullptr; // child
    bool bInLoad = false;
    bool bSaved = false;
    bool FHasOriginal = false;
    TFormatterValues FOriginal;
    TFormatterValues FSnapshot;
};
