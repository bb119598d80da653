#pragma once

#include "dac/OciApi.h"
#include "dac/OraHomes.h"

#include <QString>

#include <memory>

namespace oci {

// One loaded client library with its threaded environment; shared by every connection made
// through it and never unloaded.
struct TOciLibrary {
    QString Path;
    TOciApi Api{};
    OCIEnv *Env = nullptr;
};

// The library of that home, loaded on first use; a missing or unusable library raises EOraError
// with a message that names the file or the folders searched.
std::shared_ptr<TOciLibrary> LoadLibrary(const TOraHome &home);

} // namespace oci
