#pragma once

// The two documentation files: the catalogue "oracle_helpfiles.xml", shipped with the program and
// only read, and the user's "oracle_helpfiles_settings.xml" (default version, own locations and
// bookmarks) in the per-user settings folder.

#include "core/XMLSettingsLoader.h"

#include <memory>
#include <stdexcept>

class TOracleHelpVersionList;

// A documentation file that cannot be read: its message says what and where.
class EOracleHelpFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

extern const char *const OracleHelpCatalogueName; // "oracle_helpfiles.xml"
extern const char *const OracleHelpSettingsName;  // "oracle_helpfiles_settings.xml"

class TdtmOracleHelpLoader : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    using TdtmXMLSettingsLoader::TdtmXMLSettingsLoader;
    // A new version list; empty when the file does not exist. A load error raises
    // EOracleHelpFileError (the entries read before it are lost with the list).
    std::unique_ptr<TOracleHelpVersionList> LoadFromFile(const QString &FileName);
    // As LoadFromFile, filling Versions; what was read before an error stays in it.
    void LoadInto(const QString &FileName, TOracleHelpVersionList &Versions);
};

class TdtmOracleHelpSettingsLoader : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    using TdtmXMLSettingsLoader::TdtmXMLSettingsLoader;
    // Applies the settings file to the catalogue; nothing happens when the file does not exist.
    void LoadFromFile(const QString &FileName, TOracleHelpVersionList &HelpVersions);
    // Writes the settings of every version: its default flag, the locations that came from the
    // settings file and all its bookmarks.
    void SaveToFile(const QString &FileName, const TOracleHelpVersionList &HelpVersions);
};

// Reads the file into the loader's document; false when it does not exist. A file that is not
// well-formed XML raises EOracleHelpFileError naming the line and column.
bool ReadOracleHelpDocument(TdtmXMLSettingsLoader &Loader, const QString &FileName);
