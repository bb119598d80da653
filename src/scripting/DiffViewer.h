#pragma once

#include "core/BasicForms.h"
#include "scripting/LineDiff.h"

#include <QColor>
#include <QStringList>
#include <QVector>

class QLabel;
class TfreBasicCodeEditor;

// "Compare sources": two scripts side by side, aligned line by line, the changed lines coloured
// and both sides scrolling together. The caller shows it modally and frees it.
class TfrmDiffViewer : public TfrmBasicDialog
{
    Q_OBJECT
public:
    TfrmDiffViewer(QWidget *owner, const QString &sourceTitle, const QString &targetTitle,
                   const QStringList &source, const QStringList &target);
    ~TfrmDiffViewer() override;

    // The background of a memo line (from 1); invalid for a line that keeps the memo's own.
    QColor amoSourceLineBkColor(int Line) const;
    QColor amoTargetLineBkColor(int Line) const;

    QLabel *lblReference = nullptr;           // child
    QLabel *lblTarget = nullptr;              // child
    TfreBasicCodeEditor *amoSource = nullptr; // child
    TfreBasicCodeEditor *amoTarget = nullptr; // child

private:
    void MarkLines(TfreBasicCodeEditor *Memo, bool Target);
    void amoSourceTopLeftChanged(int TopLine);
    void amoTargetTopLeftChanged(int TopLine);

    TLineDiff FDiff;
    // A tag per memo line: 0 none, 1 only in the target, 2 changed, 3 only in the reference (the
    // target memo's placeholder of a reference line tagged alike).
    QVector<int> FSourceTags;
    QVector<int> FTargetTags;
};
