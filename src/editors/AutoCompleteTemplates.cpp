#include "editors/AutoCompleteTemplates.h"

#include "core/TextUtils.h"
#include "language/TextPositions.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QFileInfo>

namespace
{

void TemplatesFinish(TAutoCompleteTemplate &Template, QStringList &Body,
                     QList<TAutoCompleteTemplate> &Into)
{
    while (!Body.isEmpty() && Body.last().trimmed().isEmpty()) {
        Body.removeLast();
    }
    const QString raw = Body.join(QLatin1Char('\n'));
    QString text;
    int caret = -1;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1Char('|')) {
            if (i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('|')) {
                text += QLatin1Char('|');
                ++i;
            } else if (caret < 0) {
                caret = int(text.size());
            } else {
                text += QLatin1Char('|');
            }
        } else {
            text += raw.at(i);
        }
    }
    Template.Text = text;
    Template.CaretPos = caret < 0 ? int(text.size()) : caret;
    Into.append(Template);
    Body.clear();
}

} // namespace

void TAutoCompleteTemplates::Parse(const QStringList &Lines)
{
    FSourceLines = Lines;
    FTemplates.clear();
    bool inTemplate = false;
    TAutoCompleteTemplate current;
    QStringList body;
    for (const QString &line : Lines) {
        const QString trimmed = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            if (inTemplate) {
                TemplatesFinish(current, body, FTemplates);
            }
            const QString inner = trimmed.mid(1, trimmed.size() - 2);
            const int bar = int(inner.indexOf(QLatin1Char('|')));
            QString name = (bar < 0 ? inner : inner.left(bar)).trimmed();
            const int blank = int(name.indexOf(QLatin1Char(' ')));
            if (blank >= 0) {
                name = name.left(blank);
            }
            current = TAutoCompleteTemplate();
            current.Name = name;
            current.Comment = bar < 0 ? QString() : inner.mid(bar + 1).trimmed();
            inTemplate = true;
            continue;
        }
        if (inTemplate) {
            body.append(line);
        }
    }
    if (inTemplate) {
        TemplatesFinish(current, body, FTemplates);
    }
}

bool TAutoCompleteTemplates::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.exists()) {
        file.setFileName(QStringLiteral(":/editors/templates/") + QFileInfo(FileName).fileName());
    }
    if (!file.open(QIODevice::ReadOnly)) {
        FFileLines.clear();
        Parse({});
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    FFileLines.clear();
    SplitLines(text, FFileLines);
    Parse(FFileLines);
    return true;
}

void TAutoCompleteTemplates::ApplyCase(TCharCase Case)
{
    if (Case == ccNone) {
        Parse(FFileLines);
        return;
    }
    QStringList cased;
    for (const QString &line : FFileLines) {
        cased.append(ApplyCharCase(line, Case));
    }
    Parse(cased);
}

const TAutoCompleteTemplate *TAutoCompleteTemplates::Find(const QString &Name) const
{
    for (const TAutoCompleteTemplate &t : FTemplates) {
        if (t.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            return &t;
        }
    }
    return nullptr;
}

bool TAutoCompleteTemplates::IsEndOfTokenChar(QChar c)
{
    return c.unicode() <= 32 || QStringLiteral(".,@()[]%").contains(c);
}

void TAutoCompleteTemplates::Insert(QsciScintilla *Editor, const TAutoCompleteTemplate &Template,
                                    int ReplaceFrom)
{
    const QString all = Editor->text();
    const int caret = EditorToTextPos(
        Editor, int(Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    const int from = qBound(0, ReplaceFrom, caret);
    int lineStart = from;
    while (lineStart > 0 && all.at(lineStart - 1) != QLatin1Char('\n') &&
           all.at(lineStart - 1) != QLatin1Char('\r')) {
        --lineStart;
    }
    QString eol = QStringLiteral("\n");
    if (Editor->eolMode() == QsciScintilla::EolWindows) {
        eol = QStringLiteral("\r\n");
    } else if (Editor->eolMode() == QsciScintilla::EolMac) {
        eol = QStringLiteral("\r");
    }
    const QString indent(from - lineStart, QLatin1Char(' '));
    QString text;
    int caretInText = 0;
    const QStringList lines = Template.Text.split(QLatin1Char('\n'));
    int consumed = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += eol + indent;
        }
        const int lineLength = int(lines.at(i).size());
        if (Template.CaretPos >= consumed && Template.CaretPos <= consumed + lineLength) {
            caretInText = int(text.size()) + (Template.CaretPos - consumed);
            consumed = -1000000; // found: no later line matches
        } else {
            consumed += lineLength + 1;
        }
        text += lines.at(i);
    }
    const int fromByte = TextToEditorPos(Editor, from);
    const int toByte = TextToEditorPos(Editor, caret);
    Editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, long(fromByte));
    Editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, long(toByte));
    const QByteArray utf8 = text.toUtf8();
    Editor->beginUndoAction();
    Editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, long(utf8.size()), utf8.constData());
    Editor->endUndoAction();
    const int newCaret = TextToEditorPos(Editor, from + caretInText);
    Editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long(newCaret));
}

bool TAutoCompleteTemplates::Expand(QsciScintilla *Editor) const
{
    const QString all = Editor->text();
    const int caret = EditorToTextPos(
        Editor, int(Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    int start = caret;
    while (start > 0 && !IsEndOfTokenChar(all.at(start - 1))) {
        --start;
    }
    if (start == caret) {
        return false;
    }
    const TAutoCompleteTemplate *t = Find(all.mid(start, caret - start));
    if (t == nullptr) {
        return false;
    }
    Insert(Editor, *t, start);
    return true;
}
