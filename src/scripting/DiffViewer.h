#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

// "Compare sources": the reference and the target text side by side.
class TfrmDiffViewer : public QDialog
{
    Q_OBJECT
public:
    TfrmDiffViewer(QWidget *owner, const QString &sourceTitle, const QString &targetTitle,
                   const QStringList &source, const QStringList &target);

    QPlainTextEdit *amoSource = nullptr;
    QPlainTextEdit *amoTarget = nullptr;
};
