#include "scripting/DiffViewer.h"

#include "language/BasicCodeEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QGridLayout>
#include <QLabel>

namespace
{

// Colours given as $00BBGGRR values, the way the line colours were first chosen.
QColor BgrColor(quint32 Bgr)
{
    return QColor(int(Bgr & 0xFF), int((Bgr >> 8) & 0xFF), int((Bgr >> 16) & 0xFF));
}

const QColor &ChangedColor()
{
    static const QColor color = BgrColor(0x00FFFF); // yellow
    return color;
}
const QColor &AddedColor()
{
    static const QColor color = BgrColor(0x80FF80); // light green
    return color;
}
const QColor &MissingColor()
{
    static const QColor color = BgrColor(0xC1C1FF); // light red
    return color;
}

// The memo's own highlight marker is 1; these follow it.
constexpr int ChangedMarker = 2;
constexpr int AddedMarker = 3;
constexpr int MissingMarker = 4;

void DefineMarkers(QsciScintilla *Memo)
{
    const std::pair<int, QColor> markers[] = {
        {ChangedMarker, ChangedColor()},
        {AddedMarker, AddedColor()},
        {MissingMarker, MissingColor()},
    };
    for (const auto &[marker, color] : markers) {
        Memo->markerDefine(QsciScintilla::Background, marker);
        Memo->setMarkerBackgroundColor(color, marker);
    }
}

TfreBasicCodeEditor *NewMemo(QWidget *Parent, const QString &Name)
{
    auto *memo = new TfreBasicCodeEditor(Parent);
    memo->setObjectName(Name);
    QsciScintilla *editor = memo->CodeEditor();
    editor->setReadOnly(true);
    editor->setWrapMode(QsciScintilla::WrapNone);
    DefineMarkers(editor);
    return memo;
}

QColor TagColor(int Tag, bool Target)
{
    if (Tag == 0) {
        return {};
    }
    if (Target && Tag == 1) {
        return AddedColor();
    }
    if (Target && Tag == 3) {
        return MissingColor();
    }
    return ChangedColor();
}

} // namespace

TfrmDiffViewer::TfrmDiffViewer(QWidget *owner, const QString &sourceTitle,
                               const QString &targetTitle, const QStringList &source,
                               const QStringList &target)
    : TfrmBasicDialog(owner)
{
    setObjectName(QStringLiteral("frmDiffViewer"));
    setWindowTitle(QStringLiteral("Compare sources"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(1000, 700);
    // The window closes with its title bar or Escape: nothing needs a button.
    pnlBottom->hide();

    lblReference = new QLabel(pnlMain);
    lblReference->setObjectName(QStringLiteral("lblReference"));
    lblReference->setToolTip(sourceTitle);
    lblReference->setText(QStringLiteral("Reference (") + sourceTitle + QStringLiteral(")"));
    lblTarget = new QLabel(pnlMain);
    lblTarget->setObjectName(QStringLiteral("lblTarget"));
    lblTarget->setToolTip(targetTitle);
    lblTarget->setText(QStringLiteral("Target (") + targetTitle + QStringLiteral(")"));
    amoSource = NewMemo(pnlMain, QStringLiteral("amoSource"));
    amoTarget = NewMemo(pnlMain, QStringLiteral("amoTarget"));

    // Both memos equally wide, a gutter between them and the dialog's margin around.
    auto *layout = new QGridLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(4);
    layout->addWidget(lblReference, 0, 0);
    layout->addWidget(lblTarget, 0, 1);
    layout->addWidget(amoSource, 1, 0);
    layout->addWidget(amoTarget, 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    QStringList left;
    QStringList right;
    // An object on one side only: its lines face placeholders, tagged as the object's side says
    // (a target-only object's lines as dropped, a reference-only object's as created).
    const auto oneSide = [&](const QStringList &Lines, bool OnTheLeft, int Tag) {
        for (const QString &line : Lines) {
            left.append(OnTheLeft ? line : QString());
            right.append(OnTheLeft ? QString() : line);
            FSourceTags.append(Tag);
            FTargetTags.append(Tag);
        }
    };
    if (source.isEmpty()) {
        oneSide(target, false, 3);
    } else if (target.isEmpty()) {
        oneSide(source, true, 1);
    } else {
        FDiff.Execute(source, target);
    }
    left.reserve(FDiff.Count());
    right.reserve(FDiff.Count());
    FSourceTags.reserve(FDiff.Count());
    FTargetTags.reserve(FDiff.Count());
    for (const TCompareRec &rec : FDiff.Compares()) {
        switch (rec.Kind) {
        case ckNone:
            left.append(source.at(rec.oldIndex1));
            right.append(target.at(rec.oldIndex2));
            FSourceTags.append(0);
            FTargetTags.append(0);
            break;
        case ckAdd:
            left.append(QString());
            right.append(target.at(rec.oldIndex2));
            FSourceTags.append(0);
            FTargetTags.append(1);
            break;
        case ckModify:
            left.append(source.at(rec.oldIndex1));
            right.append(target.at(rec.oldIndex2));
            FSourceTags.append(2);
            FTargetTags.append(2);
            break;
        case ckDelete:
            left.append(source.at(rec.oldIndex1));
            right.append(QString());
            FSourceTags.append(3);
            FTargetTags.append(3);
            break;
        }
    }
    amoSource->CodeEditor()->setText(left.join(u'\n'));
    amoTarget->CodeEditor()->setText(right.join(u'\n'));
    MarkLines(amoSource, false);
    MarkLines(amoTarget, true);

    // The memo reports a vertical scroll however it came about (keys, wheel, scroll bar or
    // program), once the view is brought up to date.
    for (TfreBasicCodeEditor *memo : {amoSource, amoTarget}) {
        QsciScintilla *editor = memo->CodeEditor();
        connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this, memo, editor](int Updated) {
            if ((Updated & QsciScintillaBase::SC_UPDATE_V_SCROLL) == 0) {
                return;
            }
            if (memo == amoSource) {
                amoSourceTopLeftChanged(editor->firstVisibleLine());
            } else {
                amoTargetTopLeftChanged(editor->firstVisibleLine());
            }
        });
    }
    FormCreate();
}

TfrmDiffViewer::~TfrmDiffViewer() = default;

QColor TfrmDiffViewer::amoSourceLineBkColor(int Line) const
{
    return Line >= 1 && Line <= FSourceTags.size() ? TagColor(FSourceTags.at(Line - 1), false)
                                                   : QColor();
}

QColor TfrmDiffViewer::amoTargetLineBkColor(int Line) const
{
    return Line >= 1 && Line <= FTargetTags.size() ? TagColor(FTargetTags.at(Line - 1), true)
                                                   : QColor();
}

void TfrmDiffViewer::MarkLines(TfreBasicCodeEditor *Memo, bool Target)
{
    QsciScintilla *editor = Memo->CodeEditor();
    const qsizetype lines = (Target ? FTargetTags : FSourceTags).size();
    for (int line = 1; line <= lines; ++line) {
        const QColor color = Target ? amoTargetLineBkColor(line) : amoSourceLineBkColor(line);
        if (!color.isValid()) {
            continue;
        }
        const int marker = color == AddedColor()     ? AddedMarker
                           : color == MissingColor() ? MissingMarker
                                                     : ChangedMarker;
        editor->markerAdd(line - 1, marker);
    }
}

void TfrmDiffViewer::amoSourceTopLeftChanged(int TopLine)
{
    if (amoTarget->CodeEditor()->firstVisibleLine() != TopLine) {
        amoTarget->CodeEditor()->setFirstVisibleLine(TopLine);
    }
}

void TfrmDiffViewer::amoTargetTopLeftChanged(int TopLine)
{
    if (amoSource->CodeEditor()->firstVisibleLine() != TopLine) {
        amoSource->CodeEditor()->setFirstVisibleLine(TopLine);
    }
}
