#include "language/FormatDialog.h"

#include "core/ConfigManager.h"
#include "core/SearchManager.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

TFormatterConfig *FormatDlgSettings()
{
    return TSearchManager::Options()->Formatter.get();
}

} // namespace

TfrmFormatDialog::TfrmFormatDialog(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmFormatDialog"));
    setWindowTitle(tr("Format text"));
    auto *grid = new QGridLayout(pnlMain);
    lblPrefix = new QLabel(tr("Insert text before:"), pnlMain);
    lblPrefix->setObjectName(QStringLiteral("lblPrefix"));
    edtPrefix = new QLineEdit(pnlMain);
    edtPrefix->setObjectName(QStringLiteral("edtPrefix"));
    lblPostfix = new QLabel(tr("Insert text after:"), pnlMain);
    lblPostfix->setObjectName(QStringLiteral("lblPostfix"));
    edtPostfix = new QLineEdit(pnlMain);
    edtPostfix->setObjectName(QStringLiteral("edtPostfix"));
    cbPreserve = new QCheckBox(tr("Preserve indentation of selected text"), pnlMain);
    cbPreserve->setObjectName(QStringLiteral("cbPreserve"));
    lblPrefix->setBuddy(edtPrefix);
    lblPostfix->setBuddy(edtPostfix);
    grid->addWidget(lblPrefix, 0, 0);
    grid->addWidget(edtPrefix, 0, 1);
    grid->addWidget(lblPostfix, 1, 0);
    grid->addWidget(edtPostfix, 1, 1);
    grid->addWidget(cbPreserve, 2, 0, 1, 2);
    FormCreate();
    const TFormatterConfig *s = FormatDlgSettings();
    edtPrefix->setText(s->FormatTextPrefix);
    edtPostfix->setText(s->FormatTextPostfix);
    cbPreserve->setChecked(s->FormatTextPreserveIndentation);
    edtPrefix->setFocus();
}

void TfrmFormatDialog::done(int result)
{
    TFormatterConfig *s = FormatDlgSettings();
    s->FormatTextPrefix = edtPrefix->text();
    s->FormatTextPostfix = edtPostfix->text();
    s->FormatTextPreserveIndentation = cbPreserve->isChecked();
    TfrmBasicOkCancelDialog::done(result);
}

QString AddPrePostfixToLine(const QString &Line, const QString &Prefix, const QString &Postfix,
                            bool bPreserveIndentation)
{
    if (bPreserveIndentation && !Line.trimmed().isEmpty()) {
        qsizetype indent = 0;
        while (indent < Line.size() && (Line.at(indent) == u' ' || Line.at(indent) == u'\t')) {
            ++indent;
        }
        return Line.left(indent) + Prefix + Line.mid(indent) + Postfix;
    }
    return Prefix + Line + Postfix;
}

void AddPrePostfixToSelectedText(QsciScintilla *Editor, const QString &Prefix,
                                 const QString &Postfix, bool bPreserveIndentation)
{
    if (!Editor || !Editor->hasSelectedText()) {
        return;
    }
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    Editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // A selection that ends at the start of a line does not take that line.
    if (indexTo == 0 && lineTo > lineFrom) {
        --lineTo;
    }
    int caretLine = 0;
    int caretIndex = 0;
    Editor->getCursorPosition(&caretLine, &caretIndex);
    const int topLine = Editor->firstVisibleLine();
    Editor->beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line) {
        QString text = Editor->text(line);
        QString ending;
        while (text.endsWith(u'\n') || text.endsWith(u'\r')) {
            ending.prepend(text.back());
            text.chop(1);
        }
        const QString rewritten = AddPrePostfixToLine(text, Prefix, Postfix, bPreserveIndentation);
        Editor->setSelection(line, 0, line, Editor->lineLength(line) - int(ending.toUtf8().size()));
        Editor->replaceSelectedText(rewritten);
    }
    Editor->endUndoAction();
    Editor->setCursorPosition(caretLine, caretIndex);
    Editor->setFirstVisibleLine(topLine);
}
