#pragma once

#include <span>

// The words of the Oracle languages the program knows, written exactly as the syntax styler and
// code completion show them. Each list is constant data in a fixed order.
extern const char *const OracleKeywords[624];
extern const char *const OraclePLSQLKeywords[164];
extern const char *const OracleTypes[47];
extern const char *const OracleExceptions[20];
extern const char *const OracleFunctions[372];
extern const char *const OracleDefaultPackages[183];
extern const char *const OracleSQLPlusCommands[186];

// One list with the description of the styler's style group made of it.
struct TOracleWordList {
    const char *Description;
    std::span<const char *const> Words;
};

// The seven lists in the order of the styler's word groups.
std::span<const TOracleWordList> OracleWordLists();
