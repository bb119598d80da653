#include "language/BasicCodeEditor.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/SystemUtils.h"
#include "language/AdvOracleSQLMemoStyler.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QVBoxLayout>

namespace
{

constexpr int CodeEditorHighlightMarker = 1;

TEditorConfig *CodeEditorConfig()
{
    if (ConfigManager != nullptr) {
        return ConfigManager->StandardEditor();
    }
    static const std::unique_ptr<TEditorConfig> defaults =
        TConfigItem::Make<TEditorConfig>(nullptr, QStringLiteral("StandardEditor"));
    return defaults.get();
}

} // namespace

TfreBasicCodeEditor::TfreBasicCodeEditor(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("freBasicCodeEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mmoEditor = new QsciScintilla(this);
    mmoEditor->setObjectName(QStringLiteral("mmoEditor"));
    mmoEditor->setUtf8(true);
    layout->addWidget(mmoEditor);

    mmoEditor->setFolding(QsciScintilla::NoFoldStyle);
    mmoEditor->setCaretLineVisible(false);
    mmoEditor->setSelectionForegroundColor(Qt::white);
    mmoEditor->setSelectionBackgroundColor(QColor(0x000080));
    mmoEditor->setEdgeMode(QsciScintilla::EdgeLine);
    mmoEditor->setEdgeColor(QColor(0xE2, 0xE2, 0xE2));
    mmoEditor->setEdgeColumn(80);
    mmoEditor->setWrapMode(QsciScintilla::WrapNone);
    mmoEditor->setMarginLineNumbers(0, true);
    mmoEditor->setMarginWidth(0, QStringLiteral("00000"));
    mmoEditor->setMarginWidth(1, 0);
    mmoEditor->markerDefine(QsciScintilla::Background, CodeEditorHighlightMarker);
    mmoEditor->setMarkerBackgroundColor(QColor(0xFF, 0xFF, 0x00), CodeEditorHighlightMarker);
    // Alt with a mouse press selects a column; a press without it a stream of text.
    mmoEditor->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONMODIFIER,
                             QsciScintillaBase::SCMOD_ALT);
    mmoEditor->viewport()->installEventFilter(this);
    Loaded();
}

TfreBasicCodeEditor::~TfreBasicCodeEditor() = default;

QsciLexer *TfreBasicCodeEditor::GetStyler()
{
    if (FStyler == nullptr) {
        FStyler = new TAdvOracleSQLMemoStyler(this);
    }
    return FStyler;
}

void TfreBasicCodeEditor::Loaded()
{
    QsciLexer *styler = GetStyler();
    if (mmoEditor->lexer() != styler) {
        mmoEditor->setLexer(styler);
    }
    NotifySettingsChanged();
}

void TfreBasicCodeEditor::Clear()
{
    mmoEditor->clear();
    mmoEditor->markerDeleteAll(-1);
    FHighLightList.clear();
}

bool TfreBasicCodeEditor::HasSelection() const
{
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    mmoEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    return lineFrom >= 0 && (lineFrom != lineTo || indexFrom != indexTo);
}

void TfreBasicCodeEditor::SetHighlightedLine(int LineNo)
{
    ClearHighlightedLines();
    FHighLightList.append(LineNo);
    mmoEditor->markerAdd(LineNo, CodeEditorHighlightMarker);
}

void TfreBasicCodeEditor::ClearHighlightedLines()
{
    FHighLightList.clear();
    mmoEditor->markerDeleteAll(CodeEditorHighlightMarker);
}

void TfreBasicCodeEditor::NotifySettingsChanged()
{
    TfreBasic::NotifySettingsChanged();
    if (IsDestroying()) {
        return;
    }
    const TInterfaceConfig *ui = InterfaceConfig();
    const TEditorConfig *editor = CodeEditorConfig();
    const QColor paper = ConfigColor(ui->EditorColor);
    const QColor gutter = ConfigColor(ui->EditorGutterColor);
    if (gutter.isValid()) {
        mmoEditor->setMarginsBackgroundColor(gutter);
    }
    // The styles' own backgrounds win over the memo colour, so the memo colour shows where the
    // styler leaves the default background.
    if (paper.isValid()) {
        mmoEditor->setPaper(paper);
        if (QsciLexer *styler = mmoEditor->lexer()) {
            styler->setPaper(paper, ossDefault);
        }
    }
    const QFont font = FixedWidthFont(editor->EditFontName, editor->EditFontSize);
    if (auto *styler = qobject_cast<TAdvOracleSQLMemoStyler *>(mmoEditor->lexer())) {
        styler->SetBaseFont(font);
    } else {
        mmoEditor->setFont(font);
    }
    mmoEditor->setMarginsFont(font);
    if (editor->EditRightMargin > 0) {
        mmoEditor->setEdgeMode(QsciScintilla::EdgeLine);
        mmoEditor->setEdgeColumn(editor->EditRightMargin);
        mmoEditor->setEdgeColor(ConfigColor(editor->EditRightMarginColor));
    } else {
        mmoEditor->setEdgeMode(QsciScintilla::EdgeNone);
    }
}

bool TfreBasicCodeEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mmoEditor->viewport() && event->type() == QEvent::MouseButtonPress) {
        mmoEditorMouseDown((static_cast<QMouseEvent *>(event)->modifiers() & Qt::AltModifier) != 0);
    }
    return TfreBasic::eventFilter(watched, event);
}

void TfreBasicCodeEditor::mmoEditorMouseDown(bool AltHeld)
{
    // The memo itself starts a column selection for a press with Alt; a press without Alt must
    // leave an earlier column selection behind.
    if (!AltHeld && mmoEditor->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE) != 0) {
        mmoEditor->SendScintilla(QsciScintillaBase::SCI_CANCEL);
    }
}

std::unique_ptr<QsciPrinter> TfreBasicCodeEditor::MakePrinter(const QString &AJobName) const
{
    const QString title = QStringLiteral("Brenvo: ") + AJobName;
    std::unique_ptr<QsciPrinter> printer = CreateEditorPrint(mmoEditor, title);
    printer->setDocName(title);
    if (!FPrintOutputFileName.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(FPrintOutputFileName);
    }
    return printer;
}

bool TfreBasicCodeEditor::PrintLines(const QString &AJobName, int FromLine, int ToLine,
                                     int FromPage, int ToPage)
{
    std::unique_ptr<QsciPrinter> printer = MakePrinter(AJobName);
    if (!printer->isValid()) {
        return false;
    }
    if (FromPage > 0 && ToPage >= FromPage) {
        printer->setFromTo(FromPage, ToPage);
    }
    return printer->printRange(mmoEditor, FromLine, ToLine) > 0;
}

bool TfreBasicCodeEditor::Print(const QString &AJobName)
{
    return PrintLines(AJobName, -1, -1, 0, 0);
}

bool TfreBasicCodeEditor::PrintRange(const QString &AJobName, int FromPage, int ToPage)
{
    return PrintLines(AJobName, -1, -1, FromPage, ToPage);
}

bool TfreBasicCodeEditor::PrintSelection(const QString &AJobName)
{
    if (!HasSelection()) {
        return false;
    }
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    mmoEditor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    return PrintLines(AJobName, lineFrom, lineTo, 0, 0);
}

void TfreBasicCodeEditor::PrintPreview(const QString &AJobName)
{
    std::unique_ptr<QsciPrinter> printer = MakePrinter(AJobName);
    QPrintPreviewDialog dialog(printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("Brenvo: ") + AJobName);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, &printer](QPrinter *) { printer->printRange(mmoEditor); });
    dialog.exec();
}
