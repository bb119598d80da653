#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QRegularExpression>

TfreBasicSqlViewer::TfreBasicSqlViewer(QWidget *owner) : TfreConnectedCodeEditor(owner)
{
    setObjectName(QStringLiteral("freBasicSqlViewer"));
    mmoEditor->setReadOnly(true);
    NotifySettingsChanged();
}

int TfreBasicSqlViewer::AddSource(const QString &ObjectName, const QString &Source, int CustomData)
{
    FObjectName = ObjectName;
    QStringList lines = Source.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A final line break ends the last line; it does not start another one.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        return 0;
    }
    const bool wasEmpty = mmoEditor->length() == 0 && FLineData.isEmpty();
    const QString eol = QStringLiteral("\n");
    QString text = lines.join(eol);
    if (!wasEmpty) {
        text.prepend(eol);
    }
    // One change for the whole block, so the view repaints and restyles once.
    mmoEditor->setUpdatesEnabled(false);
    const bool readOnly = mmoEditor->isReadOnly();
    mmoEditor->setReadOnly(false);
    mmoEditor->append(text);
    mmoEditor->setReadOnly(readOnly);
    mmoEditor->setUpdatesEnabled(true);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        FLineData.append(CustomData);
    }
    return int(lines.size());
}

int TfreBasicSqlViewer::SetSource(const QString &ObjectName, const QString &Source, int CustomData)
{
    const bool readOnly = mmoEditor->isReadOnly();
    mmoEditor->setReadOnly(false);
    Clear();
    mmoEditor->setReadOnly(readOnly);
    FLineData.clear();
    return AddSource(ObjectName, Source, CustomData);
}

void TfreBasicSqlViewer::NotifySettingsChanged()
{
    TfreConnectedCodeEditor::NotifySettingsChanged();
    mmoEditor->setEdgeMode(QsciScintilla::EdgeNone);
}
