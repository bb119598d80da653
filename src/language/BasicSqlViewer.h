#pragma once

#include "language/ConnectedCodeEditor.h"

// A read-only code frame that shows generated or stored SQL on a connection (none until
// SetConnection). Every line carries an integer tag, given when the line was added, that tells its
// owner which object the line belongs to.
class TfreBasicSqlViewer : public TfreConnectedCodeEditor
{
    Q_OBJECT
public:
    explicit TfreBasicSqlViewer(QWidget *owner = nullptr);

    // The name of the object whose text is shown (proposed as file name).
    const QString &ObjectName() const { return FObjectName; }
    // Appends the lines of Source, each tagged with CustomData; returns how many were added.
    int AddSource(const QString &ObjectName, const QString &Source, int CustomData);
    // Clears the view and adds Source.
    int SetSource(const QString &ObjectName, const QString &Source, int CustomData);
    // The tag of a line; -1 for a line not added through AddSource.
    int LineData(int Line) const { return FLineData.value(Line, -1); }

    void NotifySettingsChanged() override;

private:
    QString FObjectName;
    QList<int> FLineData;
};
