#pragma once

#include "dac/OraHomes.h"

#include <QList>
#include <QString>
#include <QStringList>

// Net service names: those of the embedded engine and those of the tnsnames.ora files a client
// home reads.

struct TNetServiceName {
    QString Name;
    QString Descriptor;  // the connect descriptor as written, "(DESCRIPTION = ...)"
    QString FileName;    // the file that defined it
};

// Reads tnsnames.ora files as the Oracle client does: a parameter starts in the first column of a
// line and goes on over the following indented lines (or after a trailing backslash); "#" starts
// a comment; "a, b = (...)" names one descriptor twice; IFILE = path includes another file (a
// relative path against the including file's folder). An entry whose parentheses do not balance
// is skipped and the next entry read normally; an unreadable file or an include loop is skipped.
class TTnsNamesParser {
public:
    static QList<TNetServiceName> ParseFile(const QString &fileName);
    static QList<TNetServiceName> ParseText(const QString &text, const QString &fileName);

private:
    static void ParseInto(const QString &text, const QString &fileName, QStringList &visited,
                          QList<TNetServiceName> &out, int depth);
    static void ParseFileInto(const QString &fileName, QStringList &visited,
                              QList<TNetServiceName> &out, int depth);
};

// Where tnsnames.ora files are looked for; tests pass fixture folders.
struct TTnsNamesSources {
    QString TnsAdmin;        // the TNS_ADMIN environment value
    QString UserHome;        // the user's home folder, for ~/.tnsnames.ora

    static TTnsNamesSources FromEnvironment();
};

class TOraServerEnumerator {
public:
    TOraServerEnumerator();

    // The home whose names are listed; none chooses the default home.
    void SetHome(const TOraHome &home);
    void SetSources(const TTnsNamesSources &sources) { FSources = sources; }

    // The tnsnames.ora files of the home, in the order they are read: TNS_ADMIN, the home's
    // network/admin, then ~/.tnsnames.ora. Only files that exist are listed.
    QStringList TnsNamesFiles() const;
    // The entries of those files; a name defined twice keeps its first definition.
    QList<TNetServiceName> NetServiceNames() const;
    // Every name a login can use: the engine's names and, when a client home is chosen or
    // installed, the names of its tnsnames.ora files; sorted without regard to case.
    QStringList GetServerList() const;

private:
    bool FHasHome = false;
    TOraHome FHome;
    TTnsNamesSources FSources;
};
