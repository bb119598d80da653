#pragma once

#include "dac/OraTypes.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TOraCursor;

// One named parameter of a statement. Values are held as variants (statements have few of them);
// a PL/SQL table of strings holds its elements beside, and a REF CURSOR parameter the cursor that
// the statement opened. Date-time values are wall-clock times without a time zone: they are
// created with Qt::UTC so that no daylight-saving rule shifts them.
class TOraParam {
public:
    explicit TOraParam(const QString &name, TFieldType dataType = ftUnknown,
                       TOraParamDirection direction = pdInput);

    QString Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType value) { FDataType = value; }
    TOraParamDirection Direction() const { return FDirection; }
    void SetDirection(TOraParamDirection value) { FDirection = value; }
    // Largest value an OUT string may bring back, in characters; 0 chooses the driver's default.
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }

    bool IsNull() const;
    void Clear();
    QVariant Value() const { return FValue; }
    // Sets the value; the parameter takes a type from it when it has none yet.
    void SetValue(const QVariant &value);

    QString AsString() const;
    void SetAsString(const QString &value);
    QString AsWideString() const { return AsString(); }
    void SetAsWideString(const QString &value);
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);

    // PL/SQL table of strings (index-by table of VARCHAR2): Table on, Length elements, indexed
    // from 1 as in PL/SQL.
    bool Table() const { return FTable; }
    void SetTable(bool value) { FTable = value; }
    int Length() const { return int(FItems.size()); }
    void SetLength(int value);
    QString ItemAsString(int index) const;
    void SetItemAsString(int index, const QString &value);
    bool ItemIsNull(int index) const;
    // Used by drivers to return a table: the first count elements that came back.
    void SetItems(const QList<QVariant> &items);

    // The cursor a REF CURSOR parameter brought back; null before the statement ran.
    std::shared_ptr<TOraCursor> AsCursor() const { return FCursor; }
    void SetCursor(std::shared_ptr<TOraCursor> cursor) { FCursor = std::move(cursor); }

private:
    QString FName;
    TFieldType FDataType = ftUnknown;
    TOraParamDirection FDirection = pdInput;
    int FSize = 0;
    QVariant FValue;
    bool FTable = false;
    QList<QVariant> FItems;
    std::shared_ptr<TOraCursor> FCursor;
};

class TOraParams {
public:
    int Count() const { return int(FItems.size()); }
    TOraParam &Items(int index) { return *FItems.at(size_t(index)); }
    const TOraParam &Items(int index) const { return *FItems.at(size_t(index)); }
    // Adds a parameter; a parameter of the same name (ignoring case) is replaced.
    TOraParam &CreateParam(TFieldType dataType, const QString &name,
                           TOraParamDirection direction = pdInput);
    TOraParam *FindParam(const QString &name);
    const TOraParam *FindParam(const QString &name) const;
    // Raises EOraError when there is no parameter of that name.
    TOraParam &ParamByName(const QString &name);
    void Clear() { FItems.clear(); }
    // Keeps the parameters whose names are given (with their values), drops the others, and adds
    // untyped input parameters for new names, in the order given.
    void Update(const QStringList &names);

    // The names of the ":name" placeholders of a statement text, each once in order of first
    // appearance, upper-cased for unquoted names; placeholders in literals, quoted identifiers and
    // comments do not count.
    static QStringList ParseSQL(const QString &sql);

private:
    std::vector<std::unique_ptr<TOraParam>> FItems;
};
