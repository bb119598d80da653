#include "platform/LibraryVersions.h"

#include <sodium.h>
#include <sqlite3.h>

QString SQLiteRuntimeVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

QString SodiumRuntimeVersion()
{
    return QString::fromLatin1(sodium_version_string());
}
