#pragma once

#include "dac/OraDriver.h"

#include <QString>
#include <QStringList>

#include <memory>

// The embedded engine as an Oracle home of its own ("Embedded", always there). Its net service
// names are its databases: "SANDBOX", a database file in the user's data folder made on first use
// of that name, and the database files the user registered in the engine's settings (named by
// their file name without extension, upper case). A server text that is a path ("/...", "~/...",
// "./...") names a database file directly; it must exist. Nothing else ever creates a file: an
// unknown name fails with ORA-12154.
struct TEmbeddedDatabase {
    QString Name;  // the net service name
    QString Path;  // the database file
};

class TEmbeddedDatabases {
public:
    // The sandbox database file (it may not exist yet).
    static QString SandboxPath();
    // The registered database files as the settings hold them, in order.
    static QStringList RegisteredFiles();
    // Replaces the registered files in the settings.
    static void SetRegisteredFiles(const QStringList &files);
    // SANDBOX first, then the registered files whose names are free.
    static QList<TEmbeddedDatabase> Databases();
    static QStringList ServiceNames();
    // True for a name of Databases() and for a server text that is a path.
    static bool IsServiceName(const QString &server);
    // The database file for a server text; raises EOraError (ORA-12154 for an unknown name, a
    // clear message for a path that names no file). Creates nothing.
    static TEmbeddedDatabase Resolve(const QString &server);
    // The provider behind TOraDrivers::EmbeddedServiceNames.
    static std::shared_ptr<TOraServiceNameProvider> ServiceNameProvider();
};

// The driver over the engine in-process. Every call of a connection runs in the calling thread,
// one at a time (the session serialises them); Break may come from any thread and makes the
// running call fail with ORA-01013.
class TEmbeddedDriver {
public:
    static std::shared_ptr<TOraDriver> Create();
};
