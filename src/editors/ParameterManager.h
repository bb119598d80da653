#pragma once

#include "core/Seams.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// The display names of TParamType, by value: "?", "Integer", ... "Ref cursor".
const QStringList &ParamTypeNames();
// The type whose display name is Name (letter case ignored); ptUndefined for any other name.
TParamType ParamTypeFromName(const QString &Name);

// The text form of a value of a type: empty for a null value or one that cannot be shown.
// Integers and Longs are 64-bit decimals, Floats use the user's decimal separator, Dates the
// user's short date (with four-digit year) and long time, Booleans "TRUE" or "FALSE".
QString ParamValueToText(TParamType DataType, const QVariant &Value);
// The value of a text for a type; a text that cannot be read as the type gives a null value.
// Dates come back as QDateTime, Integers and Longs as qint64, Booleans as bool.
QVariant ParamTextToValue(TParamType DataType, const QString &Text);
// Whether a value holds an integer of any width.
bool ParamIsIntegerKind(const QVariant &Value);
// A null value matches every type; otherwise the kind of value must be the type's own.
bool ParamValueMatchesType(const QVariant &Value, TParamType DataType);

// The program-wide registry of typed bind variables. The main window makes the one instance
// (RegisterParameterManager installs it); the Oracle manager binds placeholders from it.
class TParameterManager : public TParameterRegistrySeam
{
public:
    TParameterManager() = default;

    // A new parameter without name, of type ptUndefined and with a null value, appended.
    TParameter *AddParameter();
    // Frees every parameter (and the ref cursor results they hold).
    void Clear();
    TParameter *FindParameter(const QString &AName) override;

    int ParamCount() const { return int(FParamList.size()); }
    TParameter *Params(int i) const { return FParamList.at(size_t(i)).get(); }

private:
    std::vector<std::unique_ptr<TParameter>> FParamList;
};

// Makes TParameterManager the registry the main window creates.
void RegisterParameterManager();
