#pragma once

// What the script exporter's window tests share: a child found by its object name, and the
// message and error boxes of the dialog seam recorded in order.

#include "core/Seams.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The child of that name; a missing one ends the run, since every later step would need it.
template <class T> T *RequireNamedChild(QObject *Parent, const char *Name)
{
    T *w = Parent->findChild<T *>(QString::fromLatin1(Name));
    if (!w) {
        qFatal("no widget %s", Name);
    }
    return w;
}

// Message and error boxes appended to Errors instead of shown.
class TRecordedBoxes : public TDialogManagerSeam
{
public:
    void ShowMessage(QWidget *, const QString &Text) override { Errors->append(Text); }
    void ShowError(QWidget *, const QString &Text) override { Errors->append(Text); }
    static inline QStringList *Errors = nullptr;
};
