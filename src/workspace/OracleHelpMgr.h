#pragma once

// The single owner of the documentation catalogue: reads it and the user's documentation settings
// for the documentation window, writes the settings back, and remembers the connection whose
// server version chooses the documentation version.

#include "core/Seams.h"

#include <functional>
#include <memory>

class TOracleHelpVersion;
class TOracleHelpVersionList;

class TOracleHelpManager : public THelpManagerSeam
{
public:
    using TServerVersionSource = std::function<QString(TConnID ConnID)>;

    // ServerVersionOf answers a connection's server version text; without it the Oracle
    // manager is asked.
    explicit TOracleHelpManager(TServerVersionSource ServerVersionOf = {});
    ~TOracleHelpManager() override;

    void ShowOracleHelp(QWidget *MainWindow) override;

    void Clear();
    // An empty (or blank) name means the default file. Errors pass to the caller; a failed
    // catalogue load leaves no catalogue.
    void LoadOracleHelpVersions(const QString &FileName);
    void LoadOracleHelpSettings(const QString &FileName);
    void SaveOracleHelpSettings(const QString &FileName);

    TOracleHelpVersion *FindOracleHelpVersion(const QString &S) const;
    TOracleHelpVersion *GetOracleHelpDefaultVersion() const;
    TOracleHelpVersion *GetOracleHelpVersion(int Index) const;
    QString GetVersion(int Index) const;
    int Count() const;
    int GetOracleHelpVersionCount() const { return Count(); }
    TOracleHelpVersionList *OracleHelpVersions() const { return FOracleHelpVersions.get(); }

    // Remembers the connection; its server version text is read once per change of connection.
    void SetConnId(TConnID Value);
    TConnID ConnId() const { return FConnId; }
    QString OracleServerVersion() const { return FOracleServerVersion; }

    // The catalogue shipped with the program: beside the program, else in its data folder
    // (or the file a test names with SetDefaultCatalogueFileName; empty brings the shipped one).
    static QString DefaultCatalogueFileName();
    static void SetDefaultCatalogueFileName(const QString &FileName);
    // The user's documentation settings in the per-user settings folder.
    static QString DefaultSettingsFileName(bool ForWrite);

private:
    std::unique_ptr<TOracleHelpVersionList> FOracleHelpVersions;
    TServerVersionSource FServerVersionOf;
    QString FOracleServerVersion;
    TConnID FConnId = 0;
};

// The manager the main window made; while there is none, one of this unit.
TOracleHelpManager *OracleHelpMgr();

// Installs the documentation manager, the error-code lookup and the file editors' keyword help.
void RegisterOracleHelp();
