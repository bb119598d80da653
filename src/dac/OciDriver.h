#pragma once

#include "dac/OraDriver.h"
#include "dac/OraHomes.h"

#include <memory>

// The driver over a real Oracle client: the Oracle Call Interface of the client library
// (libclntsh.so) of an Oracle home or Instant Client folder, loaded at run time by full path.
class TOciDriver {
public:
    // The driver of that home's client library, loaded once per library. A home without a
    // usable library raises EOraError with a message that names the folders searched.
    static std::shared_ptr<TOraDriver> ForHome(const TOraHome &home);
};
