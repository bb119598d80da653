#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The list of Oracle homes a session can use; used from the GUI thread. The embedded engine is always there as the home
// named "Embedded"; real clients come from ORACLE_HOME, /etc/oratab and the Instant Client folder
// the user configured.

enum TOraHomeKind {
    hkEmbedded,       // the engine in-process
    hkClient,         // a full client or server home: the library in lib/
    hkInstantClient   // an Instant Client folder: the library in the folder itself
};

struct TOraHome {
    QString Name;
    QString Path;
    TOraHomeKind Kind = hkClient;

    bool IsClient() const { return Kind != hkEmbedded; }
    // The folders searched for the client library, most likely first.
    QStringList LibraryFolders() const;
    // The folder whose network/admin holds this home's tnsnames.ora; empty for the engine.
    QString NetworkAdminFolder() const;
};

// Where the homes come from; tests pass fixture paths, the program the real ones.
struct TOraHomeSources {
    QString OracleHome;       // the ORACLE_HOME environment value
    QString OratabFile;       // normally /etc/oratab
    QString InstantClientFolder;

    static TOraHomeSources FromEnvironment(const QString &instantClientFolder = QString());
};

class TOraHomes {
public:
    static constexpr const char *EmbeddedHomeName = "Embedded";
    static constexpr const char *InstantClientHomeName = "InstantClient";

    // The process-wide list, discovered from the environment on first use.
    static TOraHomes &Instance();
    // An empty list holding only the engine's home.
    TOraHomes();

    // Rebuilds the list: ORACLE_HOME first, then the homes of the oratab file, then the Instant
    // Client folder, then "Embedded". Folders that do not exist are left out; the same folder
    // is listed once.
    void Discover(const TOraHomeSources &sources);

    int Count() const { return int(FHomes.size()); }
    const TOraHome &Items(int index) const { return FHomes.at(index); }
    const QList<TOraHome> &Homes() const { return FHomes; }
    const TOraHome *FindHome(const QString &name) const;
    // The first client home when there is one, else the engine.
    const TOraHome *DefaultHome() const;
    const TOraHome *DefaultClientHome() const;
    // Adds (or replaces, by name) a home; an Instant Client folder is added this way.
    const TOraHome &AddHome(const QString &name, const QString &path, TOraHomeKind kind);
    // Reads an oratab file: "SID:home:flag" lines; the home folders in file order, each once.
    static QStringList ReadOratab(const QString &fileName);

private:
    QList<TOraHome> FHomes;
};
