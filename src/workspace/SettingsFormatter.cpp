/*
 * Edits the SQL formatter options and shows their effect on a sample statement. Tables of member
 * pointers tie each control to a field of the shared formatter configuration, so loading, saving,
 * copying and restoring are loops over the same tables. The preview works on the live
 * configuration: a change in a preview control writes all controls into it and then runs the
 * formatter. The values found at load are therefore kept, and the destructor puts them back unless
 * a real save came last. Loading must come before any restore, because the stored value lists are
 * empty until then.
 */
#include "workspace/SettingsFormatter.h"

#include "core/Seams.h"
#include "editors/EditorSettings.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/FormatSQLMgr.h"
#include "workspace/SettingsNumberText.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

using TPage = TfreSettingsFormatter;

// Pairs a check box with a boolean option through member pointers, so a table entry names both
// without needing an instance. They are resolved with this->*Control on the page and
// config->*Setting on the configuration.
struct TFormatterCheckBinding {
    QCheckBox *TPage::*Control;
    bool TFormatterConfig::*Setting;
};

// Pairs a combo box with a letter case option. The link between the two is the list position:
// index 2 in the box is stored as TCharCase(2).
struct TFormatterCaseBinding {
    QComboBox *TPage::*Control;
    TCharCase TFormatterConfig::*Setting;
};

// Pairs a text box with an integer option. The text goes through SettingsExactNumber on its way
// back, which may throw, so this is the one kind of binding that can make a save fail.
struct TFormatterNumberBinding {
    QLineEdit *TPage::*Control;
    qint32 TFormatterConfig::*Setting;
};

// The position in this table is also the position in TFormatterValues::Checks, since LiveValues
// fills that list and WriteLiveValues reads it back by walking this same array. A new option needs
// its entry here and its control created in the constructor; without the entry it is neither
// loaded, saved nor restored.
const TFormatterCheckBinding FormatterChecks[] = {
    {&TPage::chkSpaceParenInner, &TFormatterConfig::FormatSQLSpaceParenInner},
    {&TPage::chkSpaceParenOuter, &TFormatterConfig::FormatSQLSpaceParenOuter},
    {&TPage::chkSpaceComma, &TFormatterConfig::FormatSQLSpaceComma},
    {&TPage::chkIndentComment, &TFormatterConfig::FormatSQLIndentComment},
    {&TPage::chkReformatComment, &TFormatterConfig::FormatSQLReformatComment},
    {&TPage::chkAlignFieldsList, &TFormatterConfig::FormatSQLAlignFieldList},
    {&TPage::chkBreakAfterWhere, &TFormatterConfig::FormatSQLBreakAfterWhere},
    {&TPage::chkRightAlignKeywords, &TFormatterConfig::FormatSQLRightAlignKeywords},
    {&TPage::chkSpaceCommaSQL, &TFormatterConfig::FormatSQLSpaceCommaSQL},
    {&TPage::chkUnindentBooleanOperator, &TFormatterConfig::FormatSQLUnindentBooleanOperator},
    {&TPage::chkBreakOrderGroupBy, &TFormatterConfig::FormatSQLBreakOrderGroupBy},
    {&TPage::chkOutLineParamPLSQL, &TFormatterConfig::FormatSQLOutLineParamPLSQL},
    {&TPage::chkOutLineFieldPLSQL, &TFormatterConfig::FormatSQLOutLineFieldPLSQL},
    {&TPage::chkOutLineDeclaration, &TFormatterConfig::FormatSQLOutLineDeclaration},
    {&TPage::chkSpaceCommaPLSQLParamList, &TFormatterConfig::FormatSQLSpaceCommaPLSQLParamList},
    {&TPage::chkFunctionReturnOnNewLine, &TFormatterConfig::FormatSQLFunctionReturnOnNewLine},
    {&TPage::chkBreakAfterSQL, &TFormatterConfig::FormatSQLBreakAfterSQL},
    {&TPage::chkPackageExtraLineSpace, &TFormatterConfig::FormatSQLPackageExtraLineSpace},
    {&TPage::chkPackageSpaceFirstMethod, &TFormatterConfig::FormatSQLPackageSpaceFirstMethod},
    {&TPage::chkPackageSpaceLastMethod, &TFormatterConfig::FormatSQLPackageSpaceLastMethod},
    {&TPage::chkIndentMethod, &TFormatterConfig::FormatSQLIndentMethod},
    {&TPage::chkPackageBodyExtraLineSpace, &TFormatterConfig::FormatSQLPackageBodyExtraLineSpace},
    {&TPage::chkIndentMethodInPackageBody, &TFormatterConfig::FormatSQLIndentMethodInPackageBody},
    {&TPage::chkTypeBodyExtraLineSpace, &TFormatterConfig::FormatSQLTypeBodyExtraLineSpace},
    {&TPage::chkIndentMethodInTypeBody, &TFormatterConfig::FormatSQLIndentMethodInTypeBody},
};

// The check boxes whose change formats the preview again; the others take effect at the
// next change that does.
QCheckBox *TPage::*const FormatterPreviewChecks[] = {
    &TPage::chkSpaceParenInner,
    &TPage::chkSpaceParenOuter,
    &TPage::chkSpaceComma,
    &TPage::chkIndentComment,
    &TPage::chkReformatComment,
    &TPage::chkBreakAfterWhere,
    &TPage::chkRightAlignKeywords,
    &TPage::chkSpaceCommaSQL,
    &TPage::chkUnindentBooleanOperator,
    &TPage::chkBreakOrderGroupBy,
    &TPage::chkOutLineParamPLSQL,
    &TPage::chkOutLineFieldPLSQL,
    &TPage::chkOutLineDeclaration,
    &TPage::chkSpaceCommaPLSQLParamList,
};

// Entries must point to combo boxes whose items follow the order of TCharCase from 0 without gaps,
// because LoadSettings and SaveSettings cast between index and value directly.
const TFormatterCaseBinding FormatterCases[] = {
    {&TPage::cbbCharcaseKeyWord, &TFormatterConfig::FormatSQLCharcaseKeyWord},
    {&TPage::cbbCharcaseType, &TFormatterConfig::FormatSQLCharcaseType},
    {&TPage::cbbCharcaseUserType, &TFormatterConfig::FormatSQLCharcaseUserType},
    {&TPage::cbbCharcaseStructureID, &TFormatterConfig::FormatSQLCharcaseStructureID},
    {&TPage::cbbCharcaseParamSQL, &TFormatterConfig::FormatSQLCharcaseParamSQL},
    {&TPage::cbbCharcaseParamPLSQL, &TFormatterConfig::FormatSQLCharcaseParamPLSQL},
    {&TPage::cbbCharcaseVariable, &TFormatterConfig::FormatSQLCharcaseVariable},
    {&TPage::cbbCharcaseException, &TFormatterConfig::FormatSQLCharcaseException},
    {&TPage::cbbCharcaseOther, &TFormatterConfig::FormatSQLCharcaseOther},
};

// All four boxes are parsed on every save, including the saves made for the preview, although only
// the first two start a preview when edited. Text refused in a package box therefore also stops
// the preview.
const TFormatterNumberBinding FormatterNumbers[] = {
    {&TPage::edtFormatIndent, &TFormatterConfig::FormatSQLIndent},
    {&TPage::edtMaxLineLen, &TFormatterConfig::FormatSQLMaxLineLen},
    {&TPage::edtPackageLineSpace, &TFormatterConfig::FormatSQLPackageLineSpace},
    {&TPage::edtPackageBodyLineSpace, &TFormatterConfig::FormatSQLPackageBodyLineSpace},
};

// Gives the configuration object itself, not a copy: writes through the pointer take effect at
// once. It stays owned by the standard editor configuration, so callers must not delete it, and it
// is fetched anew for each operation instead of being kept.
TFormatterConfig *LiveFormatterConfig()
{
    return StandardEditorConfig()->Formatter.get();
}

// Creates a check box owned by its parent widget, with the member's name as object name. Placing
// it in a layout is left to the caller, which lets the constructor create the boxes first and add
// them in a loop.
QCheckBox *FormatterCheck(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Creates a narrow text box without a validator: any text can be typed, and it is checked only
// when it is parsed on saving or on leaving the box.
QLineEdit *FormatterNumberBox(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(60);
    return edit;
}

} // namespace

// Builds the tabs, then the preview, and connects the signals last. The order matters: the
// connection loops dereference the control members through the tables, so each listed control must
// exist by then, and filling the combo boxes already changes their index, which would start a
// preview on a half-built page if they were connected earlier.
TfreSettingsFormatter::TfreSettingsFormatter(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsFormatter"));
    auto *layout = new QVBoxLayout(this);
    pclSettings = new QTabWidget(this);
    pclSettings->setObjectName(QStringLiteral("pclSettings"));
    layout->addWidget(pclSettings);

    // The item order is data, not just display: the index is stored as the TCharCase value. The
    // longer lists extend the shorter ones at the end, so "uppercase" is 3 in all three,
    // "declaration" is 4 and "uppercase initlow" is 7. Inserting or sorting items would change the
    // meaning of stored settings.
    const QStringList fourCases{tr("-none-"), tr("initcaps"), tr("lowercase"), tr("uppercase")};
    const QStringList fiveCases = fourCases + QStringList{tr("declaration")};
    const QStringList eightCases =
        fiveCases + QStringList{tr("init2caps"), tr("lowercase 2ndcap"), tr("uppercase initlow")};
    auto *fontStyle = new QWidget(pclSettings);
    fontStyle->setObjectName(QStringLiteral("tshFontStyle"));
    auto *fontLayout = new QFormLayout(fontStyle);
    // Takes the member pointer by reference, so the new combo box is stored in the page's own
    // field, where the binding table later finds it.
    const auto caseList = [&](QComboBox *&control, const char *name, const QString &label,
                              const QStringList &items) {
        control = new QComboBox(fontStyle);
        control->setObjectName(QString::fromLatin1(name));
        control->addItems(items);
        fontLayout->addRow(label, control);
    };
    caseList(cbbCharcaseKeyWord, "cbbCharcaseKeyWord", tr("Keyword"), fourCases);
    caseList(cbbCharcaseType, "cbbCharcaseType", tr("Datatype"), fourCases);
    caseList(cbbCharcaseUserType, "cbbCharcaseUserType", tr("User defined type"), fiveCases);
    caseList(cbbCharcaseStructureID, "cbbCharcaseStructureID", tr("methods/structures"), fiveCases);
    caseList(cbbCharcaseParamSQL, "cbbCharcaseParamSQL", tr("SQL parameter"), fourCases);
    caseList(cbbCharcaseParamPLSQL, "cbbCharcaseParamPLSQL", tr("Method parameter"), eightCases);
    caseList(cbbCharcaseVariable, "cbbCharcaseVariable", tr("Variable"), eightCases);
    caseList(cbbCharcaseException, "cbbCharcaseException", tr("Exception"), fourCases);
    caseList(cbbCharcaseOther, "cbbCharcaseOther", tr("Other"), fourCases);
    pclSettings->addTab(fontStyle, tr("Font style"));

    auto *common = new QWidget(pclSettings);
    common->setObjectName(QStringLiteral("tshCommon"));
    auto *commonLayout = new QFormLayout(common);
    edtFormatIndent = FormatterNumberBox(common, "edtFormatIndent");
    commonLayout->addRow(tr("Default level indent"), edtFormatIndent);
    edtMaxLineLen = FormatterNumberBox(common, "edtMaxLineLen");
    commonLayout->addRow(tr("Max line length"), edtMaxLineLen);
    chkSpaceParenInner =
        FormatterCheck(common, "chkSpaceParenInner", tr("Space parenthesis inner"));
    chkSpaceParenOuter =
        FormatterCheck(common, "chkSpaceParenOuter", tr("Space parenthesis outer"));
    chkSpaceComma = FormatterCheck(common, "chkSpaceComma", tr("Space after comma"));
    chkIndentComment =
        FormatterCheck(common, "chkIndentComment", tr("Indent comment with (PL/)SQL"));
    chkReformatComment =
        FormatterCheck(common, "chkReformatComment", tr("Reformat multi line comment"));
    for (QCheckBox *box : {chkSpaceParenInner, chkSpaceParenOuter, chkSpaceComma, chkIndentComment,
                           chkReformatComment}) {
        commonLayout->addRow(box);
    }
    pclSettings->addTab(common, tr("Common"));

    auto *sql = new QWidget(pclSettings);
    sql->setObjectName(QStringLiteral("tshSQL"));
    auto *sqlLayout = new QVBoxLayout(sql);
    chkAlignFieldsList = FormatterCheck(sql, "chkAlignFieldsList", tr("Align fields to keyword"));
    chkBreakAfterWhere = FormatterCheck(sql, "chkBreakAfterWhere", tr("Break after WHERE "));
    chkRightAlignKeywords =
        FormatterCheck(sql, "chkRightAlignKeywords", tr("Right align keywords"));
    chkSpaceCommaSQL =
        FormatterCheck(sql, "chkSpaceCommaSQL", tr("Space after comma in fieldlist"));
    chkUnindentBooleanOperator =
        FormatterCheck(sql, "chkUnindentBooleanOperator", tr("Unindent AND/OR in 'where clause'"));
    chkBreakOrderGroupBy = FormatterCheck(sql, "chkBreakOrderGroupBy", tr("Break order/group by"));
    for (QCheckBox *box : {chkAlignFieldsList, chkBreakAfterWhere, chkRightAlignKeywords,
                           chkSpaceCommaSQL, chkUnindentBooleanOperator, chkBreakOrderGroupBy}) {
        sqlLayout->addWidget(box);
    }
    sqlLayout->addStretch(1);
    pclSettings->addTab(sql, tr("SQL"));

    auto *plsql = new QWidget(pclSettings);
    plsql->setObjectName(QStringLiteral("tshPLSQL"));
    auto *plsqlLayout = new QVBoxLayout(plsql);
    chkOutLineParamPLSQL =
        FormatterCheck(plsql, "chkOutLineParamPLSQL", tr("Outline parameter list"));
    chkOutLineFieldPLSQL = FormatterCheck(plsql, "chkOutLineFieldPLSQL",
                                          tr("Outline field lists (records/objects/..)"));
    chkOutLineDeclaration =
        FormatterCheck(plsql, "chkOutLineDeclaration", tr("Outline variable declarations"));
    chkSpaceCommaPLSQLParamList = FormatterCheck(plsql, "chkSpaceCommaPLSQLParamList",
                                                 tr("Space after comma in parameter list"));
    chkFunctionReturnOnNewLine = FormatterCheck(plsql, "chkFunctionReturnOnNewLine",
                                                tr("Function header: RETURN on new line"));
    chkBreakAfterSQL =
        FormatterCheck(plsql, "chkBreakAfterSQL", tr("Empty line after SQL statement"));
    for (QCheckBox *box :
         {chkOutLineParamPLSQL, chkOutLineFieldPLSQL, chkOutLineDeclaration,
          chkSpaceCommaPLSQLParamList, chkFunctionReturnOnNewLine, chkBreakAfterSQL}) {
        plsqlLayout->addWidget(box);
    }
    plsqlLayout->addStretch(1);
    pclSettings->addTab(plsql, tr("PL/SQL"));

    auto *structures = new QWidget(pclSettings);
    structures->setObjectName(QStringLiteral("tshPLSQLStructures"));
    auto *structuresLayout = new QVBoxLayout(structures);
    auto *package = new QGroupBox(tr("Package"), structures);
    auto *packageLayout = new QGridLayout(package);
    chkPackageExtraLineSpace =
        FormatterCheck(package, "chkPackageExtraLineSpace", tr("Space declarations"));
    edtPackageLineSpace = FormatterNumberBox(package, "edtPackageLineSpace");
    chkPackageSpaceFirstMethod =
        FormatterCheck(package, "chkPackageSpaceFirstMethod", tr("Space first method"));
    chkPackageSpaceLastMethod =
        FormatterCheck(package, "chkPackageSpaceLastMethod", tr("Space last method"));
    chkIndentMethod = FormatterCheck(package, "chkIndentMethod", tr("Indent methods"));
    packageLayout->addWidget(chkPackageExtraLineSpace, 0, 0);
    packageLayout->addWidget(edtPackageLineSpace, 0, 1);
    packageLayout->addWidget(chkPackageSpaceFirstMethod, 1, 0);
    packageLayout->addWidget(chkPackageSpaceLastMethod, 2, 0);
    packageLayout->addWidget(chkIndentMethod, 3, 0);
    structuresLayout->addWidget(package);
    auto *packageBody = new QGroupBox(tr("Package body"), structures);
    auto *packageBodyLayout = new QGridLayout(packageBody);
    chkPackageBodyExtraLineSpace =
        FormatterCheck(packageBody, "chkPackageBodyExtraLineSpace", tr("Space methods"));
    edtPackageBodyLineSpace = FormatterNumberBox(packageBody, "edtPackageBodyLineSpace");
    chkIndentMethodInPackageBody =
        FormatterCheck(packageBody, "chkIndentMethodInPackageBody", tr("Indent methods"));
    packageBodyLayout->addWidget(chkPackageBodyExtraLineSpace, 0, 0);
    packageBodyLayout->addWidget(edtPackageBodyLineSpace, 0, 1);
    packageBodyLayout->addWidget(chkIndentMethodInPackageBody, 1, 0);
    structuresLayout->addWidget(packageBody);
    auto *typeBody = new QGroupBox(tr("Type body"), structures);
    auto *typeBodyLayout = new QVBoxLayout(typeBody);
    chkTypeBodyExtraLineSpace =
        FormatterCheck(typeBody, "chkTypeBodyExtraLineSpace", tr("Space methods"));
    chkIndentMethodInTypeBody =
        FormatterCheck(typeBody, "chkIndentMethodInTypeBody", tr("Indent methods"));
    typeBodyLayout->addWidget(chkTypeBodyExtraLineSpace);
    typeBodyLayout->addWidget(chkIndentMethodInTypeBody);
    structuresLayout->addWidget(typeBody);
    structuresLayout->addStretch(1);
    pclSettings->addTab(structures, tr("PL/SQL structures"));

    sePreview = new QsciScintilla(this);
    sePreview->setObjectName(QStringLiteral("sePreview"));
    sePreview->setWrapMode(QsciScintilla::WrapNone);
    sePreview->setMarginWidth(1, 0);
    // The styler is a child of the page and is kept in FStyler because LoadSettings has to make it
    // read its settings again and hand it to the editor once more.
    FStyler = new TAdvOracleSQLMemoStyler(this);
    sePreview->setLexer(FStyler);
    // The sample is set only here. Later previews format whatever text the editor holds, so a
    // statement typed over the sample is kept and formatted instead.
    sePreview->setText(SampleStatement());
    layout->addWidget(sePreview, 1);

    // One handler serves all preview controls, as it reads every control anew and does not need to
    // know which one changed.
    for (const TFormatterCaseBinding &binding : FormatterCases) {
        connect(this->*binding.Control, &QComboBox::currentIndexChanged, this,
                &TfreSettingsFormatter::sePreviewClick);
    }
    for (auto control : FormatterPreviewChecks) {
        connect(this->*control, &QCheckBox::toggled, this, &TfreSettingsFormatter::sePreviewClick);
    }
    // The text change updates the preview at each edit, while the event filter checks the number
    // once more when the focus leaves the box.
    for (QLineEdit *edit : {edtFormatIndent, edtMaxLineLen}) {
        connect(edit, &QLineEdit::textChanged, this, &TfreSettingsFormatter::sePreviewClick);
        edit->installEventFilter(this);
    }
    // This box is left out of FormatterPreviewChecks because its own handler ends with a preview;
    // listing it there too would format twice per click.
    connect(chkAlignFieldsList, &QCheckBox::toggled, this,
            &TfreSettingsFormatter::chkAlignFieldsListClick);
    connect(chkPackageExtraLineSpace, &QCheckBox::toggled, this,
            &TfreSettingsFormatter::chkPackageExtraLineSpaceClick);
    // Mouse events of a scroll area arrive at its viewport, so a filter on sePreview itself would
    // not see the clicks.
    sePreview->viewport()->installEventFilter(this);
    // The toggled signal comes only when the state changes. This call sets the dependent boxes for
    // the initial unchecked state, which loading an unchecked value would not do.
    chkPackageExtraLineSpaceClick();
}

// Undoes what the previews wrote when the page goes away without a completed save. FHasOriginal
// guards the case of a page that was never loaded, whose FOriginal has no values to write. The
// standard editor configuration must still exist at this point.
TfreSettingsFormatter::~TfreSettingsFormatter()
{
    if (!bSaved && FHasOriginal) {
        RestoreOriginalSettings();
    }
}

// Thirteen lines joined with line feeds and no trailing one. They include a hint, a commented-out
// line, a subquery, a function call and a bind parameter, so that many of the options have
// something to act on.
QString TfreSettingsFormatter::SampleStatement()
{
    return QStringList{QStringLiteral("select  /*+CHOOSE */ "),
                       QStringLiteral("       E.ENAME"),
                       QStringLiteral("      ,D.DNAME"),
                       QStringLiteral("--      ,D.DEPTNO"),
                       QStringLiteral("      ,ROUND(E.SAL, 0) SAL"),
                       QStringLiteral("      ,(select COUNT(EMP.EMPNO)"),
                       QStringLiteral("          from EMP"),
                       QStringLiteral("         where EMP.DEPTNO = D.DEPTNO"),
                       QStringLiteral("       ) NR"),
                       QStringLiteral("  from EMP E"),
                       QStringLiteral("      ,DEPT D"),
                       QStringLiteral(" where (E.ENAME like :P_ENAME)"),
                       QStringLiteral("   and (E.DEPTNO = D.DEPTNO)")}
        .join(u'\n');
}

// Copies the configuration, not the controls, into three lists in table order, together with the
// bSaved flag. Edits not yet written by a save or a preview are not part of the result.
TfreSettingsFormatter::TFormatterValues TfreSettingsFormatter::LiveValues() const
{
    const TFormatterConfig *config = LiveFormatterConfig();
    TFormatterValues values;
    for (const TFormatterCheckBinding &binding : FormatterChecks) {
        values.Checks.push_back(config->*binding.Setting);
    }
    for (const TFormatterCaseBinding &binding : FormatterCases) {
        values.Cases.push_back(config->*binding.Setting);
    }
    for (const TFormatterNumberBinding &binding : FormatterNumbers) {
        values.Numbers.push_back(config->*binding.Setting);
    }
    values.Saved = bSaved;
    return values;
}

// Counterpart of LiveValues: the lists are read by position without a size check, so Values must
// come from LiveValues and not be default constructed. It leaves Values.Saved to the caller and
// does not touch the controls.
void TfreSettingsFormatter::WriteLiveValues(const TFormatterValues &Values)
{
    TFormatterConfig *config = LiveFormatterConfig();
    size_t i = 0;
    for (const TFormatterCheckBinding &binding : FormatterChecks) {
        config->*binding.Setting = Values.Checks[i++];
    }
    i = 0;
    for (const TFormatterCaseBinding &binding : FormatterCases) {
        config->*binding.Setting = Values.Cases[i++];
    }
    i = 0;
    for (const TFormatterNumberBinding &binding : FormatterNumbers) {
        config->*binding.Setting = Values.Numbers[i++];
    }
}

// Has to run before the page writes anything, or preview values would be taken for the user's
// stored ones. The snapshot starts as the same values, so RestoreSnapshot also works when
// TakeSnapshot was not called after loading.
void TfreSettingsFormatter::RememberOriginalSettings()
{
    FOriginal = LiveValues();
    FOriginal.Saved = false;
    FSnapshot = FOriginal;
    FHasOriginal = true;
}

void TfreSettingsFormatter::RestoreOriginalSettings()
{
    WriteLiveValues(FOriginal);
    // The package spacing of the first and last method only counts without declaration spacing.
    TFormatterConfig *config = LiveFormatterConfig();
    // With declaration spacing on, both flags come back as false even if they were stored as true:
    // true && !true gives false. With it off they come back unchanged. RestoreSnapshot does not do
    // this and writes its values exactly.
    config->FormatSQLPackageSpaceFirstMethod =
        config->FormatSQLPackageSpaceFirstMethod && !config->FormatSQLPackageExtraLineSpace;
    config->FormatSQLPackageSpaceLastMethod =
        config->FormatSQLPackageSpaceLastMethod && !config->FormatSQLPackageExtraLineSpace;
}

// Records the current live values, which may already include preview changes, and whether they
// count as saved. FOriginal is left alone, so the way back to the loaded values remains.
void TfreSettingsFormatter::TakeSnapshot()
{
    FSnapshot = LiveValues();
}

void TfreSettingsFormatter::RestoreSnapshot()
{
    if (!FHasOriginal) {
        return; // never loaded: the page changed nothing
    }
    WriteLiveValues(FSnapshot);
    // Putting the flag back keeps the destructor right after an undone save. Example: loaded
    // indent 2, previewed 4, snapshot taken, then SaveSettings sets bSaved. Restoring gives 4 with
    // bSaved false again, so closing the page afterwards still returns to 2.
    bSaved = FSnapshot.Saved;
}

// Remembers the live values first, then fills the controls from them and ends with a first
// preview, which writes the control values back to the configuration as unsaved.
void TfreSettingsFormatter::LoadSettings()
{
    // Filling a control fires its change signal. Without this flag the first one would start a
    // preview that saves the controls not yet filled over the configuration, and the loops below
    // would then load those wrong values.
    bInLoad = true;
    RememberOriginalSettings();
    FStyler->ReadSettings();
    // Setting the lexer again makes the editor take over the styles that ReadSettings has just
    // refreshed.
    sePreview->setLexer(FStyler);

    const TFormatterConfig *config = LiveFormatterConfig();
    for (const TFormatterCaseBinding &binding : FormatterCases) {
        (this->*binding.Control)->setCurrentIndex(int(config->*binding.Setting));
    }
    for (const TFormatterNumberBinding &binding : FormatterNumbers) {
        (this->*binding.Control)->setText(QString::number(config->*binding.Setting));
    }
    for (const TFormatterCheckBinding &binding : FormatterChecks) {
        (this->*binding.Control)->setChecked(config->*binding.Setting);
    }
    bInLoad = false;
    pclSettings->setCurrentIndex(0);
    // Must follow the reset of bInLoad, since the preview at its end returns early while that is
    // set. The direct call is needed because a box whose state did not change during loading sends
    // no signal, leaving its dependent boxes as they were.
    chkAlignFieldsListClick();
}

// Copies the controls to the live configuration in two phases: everything that can fail is parsed
// first, then written. An exception passes to the caller and leaves both the configuration and
// bSaved as they were.
void TfreSettingsFormatter::SaveSettings()
{
    // With a valid indent and a refused line length, the loop throws at the second box and not
    // even the indent has been stored.
    std::vector<int> numbers;
    for (const TFormatterNumberBinding &binding : FormatterNumbers) {
        numbers.push_back(SettingsExactNumber((this->*binding.Control)->text()));
    }

    TFormatterConfig *config = LiveFormatterConfig();
    for (const TFormatterCaseBinding &binding : FormatterCases) {
        const int index = (this->*binding.Control)->currentIndex();
        // A stored case the list does not offer shows no selection and stays as it is.
        if (index >= 0) {
            config->*binding.Setting = TCharCase(index);
        }
    }
    size_t i = 0;
    for (const TFormatterNumberBinding &binding : FormatterNumbers) {
        config->*binding.Setting = numbers[i++];
    }
    for (const TFormatterCheckBinding &binding : FormatterChecks) {
        config->*binding.Setting = (this->*binding.Control)->isChecked();
    }
    // From here on the destructor keeps the values. Only reached when all numbers were accepted.
    bSaved = true;
}

// Uses the full save so that the formatter sees all options, then clears the flag, because a
// preview must still be undone when the page closes without a real save. An exception skips the
// reset and leaves the flag unchanged.
void TfreSettingsFormatter::SaveForPreview()
{
    SaveSettings();
    bSaved = false;
}

// Saves the controls, formats the editor's text and puts the result back in its place. The save
// has to come first, as the formatter is given only the SQL here, not the options. When a number
// is refused, the message is shown and both text and configuration stay as they are.
void TfreSettingsFormatter::sePreviewClick()
{
    if (bInLoad) {
        return;
    }
    try {
        SaveForPreview();
    } catch (const std::exception &e) {
        DialogManager()->ShowError(window(), QString::fromStdString(e.what()));
        return;
    }
    TFormatSQLManager *formatter = FormatSQLManager();
    formatter->SetSQL(sePreview->text());
    formatter->FormatSQL();

    // Replacing the text loses caret and scroll position, so both are read beforehand. The column
    // is not kept, since formatting moves text within lines.
    int line = 0;
    int index = 0;
    sePreview->getCursorPosition(&line, &index);
    const int top = sePreview->firstVisibleLine();
    sePreview->clear();
    sePreview->setText(formatter->SQL());
    sePreview->setCursorPosition(qMin(line, qMax(0, sePreview->lines() - 1)), 0);
    sePreview->setFirstVisibleLine(top);
}

// Aligning fields and breaking after WHERE exclude each other in the page, while right alignment
// of keywords is offered only with aligned fields. Disabling a box does not uncheck it, so its
// state is still saved and is there again when the box is enabled.
void TfreSettingsFormatter::chkAlignFieldsListClick()
{
    chkRightAlignKeywords->setEnabled(chkAlignFieldsList->isChecked());
    chkBreakAfterWhere->setEnabled(!chkAlignFieldsList->isChecked());
    sePreviewClick();
}

// Only switches which boxes can be used and starts no preview, so it may run during loading and in
// the constructor without a check of bInLoad.
void TfreSettingsFormatter::chkPackageExtraLineSpaceClick()
{
    chkPackageSpaceFirstMethod->setEnabled(!chkPackageExtraLineSpace->isChecked());
    chkPackageSpaceLastMethod->setEnabled(!chkPackageExtraLineSpace->isChecked());
}

// Parses the text only for the exception it may raise and drops the number; nothing is stored. The
// message does not hold the focus in the box, so the user can go on and correct the value later.
void TfreSettingsFormatter::edtFormatIndentExit(QLineEdit *Edit)
{
    try {
        SettingsExactNumber(Edit->text());
    } catch (const std::exception &e) {
        DialogManager()->ShowError(window(), QString::fromStdString(e.what()));
    }
}

// Only watches: the base class decides about the event afterwards, so clicks and focus changes
// still reach the editor and the boxes.
bool TfreSettingsFormatter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sePreview->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // After the editor has placed the caret for the click.
        QTimer::singleShot(0, this, &TfreSettingsFormatter::sePreviewClick);
    } else if ((watched == edtFormatIndent || watched == edtMaxLineLen) &&
               event->type() == QEvent::FocusOut) {
        // Only the user leaving the box counts; a message box taking the focus does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A refused number typed into the box already brings up a message from the preview. That
        // message takes the focus with the active window reason, and without this test the lost
        // focus would raise a second message for the same text.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            edtFormatIndentExit(static_cast<QLineEdit *>(watched));
        }
    }
    return TfreBasicSettingsPage::eventFilter(watched, event);
}
