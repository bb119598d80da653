#pragma once

#include "dac/OraTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TOraQuery;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What a dataset tells its DataEvent override about.
enum TDataEvent {
    deFieldListChange,  // the fields were (re)built by an open
    deDataSetScroll,    // the current record changed
    deCheckBrowseMode   // CheckBrowseMode was called
};

// Whether a record is locked on the server when editing starts.
enum TOraLockMode { lmNone, lmPessimistic };

// One column of an open dataset; its value is that of the dataset's current record (or of the
// record being edited or inserted).
class TOraField {
public:
    TOraField(TOraQuery *dataSet, int index, const TOraColumnDesc &column, TFieldType dataType);

    QString FieldName() const { return FColumn.Name; }
    // The column's title in a grid: the display label when one was set, else the column name.
    QString DisplayName() const { return FDisplayLabel.isEmpty() ? FColumn.Name : FDisplayLabel; }
    QString DisplayLabel() const { return FDisplayLabel; }
    void SetDisplayLabel(const QString &value) { FDisplayLabel = value; }
    TFieldType DataType() const { return FDataType; }
    // Characters of a character column, bytes of a RAW, 0 for other kinds.
    int Size() const;
    int DataSize() const { return Size(); }
    int Precision() const { return FColumn.Precision; }
    int Scale() const { return FColumn.Scale; }
    TOraDataType OraType() const { return FColumn.OraType; }
    const TOraColumnDesc &Column() const { return FColumn; }
    int Index() const { return FIndex; }
    int FieldNo() const { return FIndex + 1; }
    TOraQuery *DataSet() const { return FDataSet; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // Free for the caller (the grid keeps the widest text measured in it).
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    bool IsBlob() const;
    // How a grid shows the field's numbers ("###,###.##"); empty for the plain text.
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &value) { FDisplayFormat = value; }

    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // DATE and TIMESTAMP values as wall-clock time (Qt::UTC, no time-zone shift), to the ms.
    QDateTime AsDateTime() const;
    // A TIMESTAMP with its whole fraction and, when it has one, its time zone:
    // "YYYY-MM-DD HH24:MI:SS.FFFFFFFFF +HH:MI".
    QString AsTimeStamp() const;
    QByteArray AsBytes() const;
    QVariant AsVariant() const;
    QVariant Value() const { return AsVariant(); }

    // Setters need the dataset in edit or insert state.
    void Clear();
    void SetAsString(const QString &value);
    void SetAsInteger(int value) { SetValue(QVariant(value)); }
    void SetAsLargeInt(qint64 value) { SetValue(QVariant(value)); }
    void SetAsFloat(double value) { SetValue(QVariant(value)); }
    void SetAsBoolean(bool value) { SetValue(QVariant(value)); }
    void SetAsDateTime(const QDateTime &value);
    void SetAsBytes(const QByteArray &value) { SetValue(QVariant(value)); }
    void SetValue(const QVariant &value);

private:
    TOraQuery *FDataSet;  // not owned
    int FIndex;
    TOraColumnDesc FColumn;
    TFieldType FDataType;
    bool FReadOnly = false;
    int FTag = 0;
    QString FDisplayFormat;
    QString FDisplayLabel;
};
