#pragma once

#include "core/Seams.h"
#include "core/XMLSettingsLoader.h"

#include <QString>
#include <QVariant>

#include <stdexcept>

class TUnitTestGroupList;

// A unit-test file that cannot be read: a wrong element, an assertion on an unknown variable, or
// XML that is not well-formed.
class EUnitTestFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value as the unit-test file writes it, the same in every locale: integers in decimal, floats
// with "." and the shortest digits that read back the same value, dates as yyyy-MM-ddTHH:mm:ss,
// Booleans "TRUE" or "FALSE", strings as they are, "Ref cursor" for a ref cursor; an empty text
// for NULL and for an untyped variable.
QString UnitTestValueToFileText(TParamType DataType, const QVariant &Value);
// The value of a file text for a type; a text that does not convert gives NULL. Texts that older
// files wrote in the user's locale form are still read.
QVariant UnitTestFileTextToValue(TParamType DataType, const QString &Text);

// Reads and writes the unit tests of one file ("*.butx"): root unittests, its groups with their
// variables and tests, each test with its script and assertions.
class TdtmUnitTestLoader : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    explicit TdtmUnitTestLoader(QObject *AOwner = nullptr);

    // Appends the groups of the file to Groups, each with its save point set; a missing file
    // reads nothing. A file that fails (EUnitTestFileError) appends nothing: Groups stays as it
    // was.
    void LoadFromFile(const QString &AFileName, TUnitTestGroupList &Groups);
    // Writes Groups to the file (backups kept, atomic replace) and sets each group's save point
    // once the file is written. Throws ESettingsFileError when the file cannot be written.
    void SaveToFile(const QString &AFileName, TUnitTestGroupList &Groups);
};
