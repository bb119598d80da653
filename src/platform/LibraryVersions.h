#pragma once

#include <QString>

// Versions that the third-party libraries report at run time.
QString SQLiteRuntimeVersion();
QString SodiumRuntimeVersion();
