#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Connection ids issued by the Oracle manager; -1 stands for no connection.
using TConnID = std::int32_t;

// The five numeric parts of a server version (19.3.0.0.0 is 19, 3, 0, 0, 0). 0.0.0.0.0 means the
// version has not been read yet.
using TOracleVersion = std::array<std::uint8_t, 5>;

inline constexpr TOracleVersion OracleVersionUnknown{0, 0, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion80{8, 0, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion81{8, 1, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion815{8, 1, 5, 0, 0};
inline constexpr TOracleVersion OracleVersion90{9, 0, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion92{9, 2, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion100{10, 0, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion101{10, 1, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion102{10, 2, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion110{11, 0, 0, 0, 0};
inline constexpr TOracleVersion OracleVersion120{12, 0, 0, 0, 0};

// The parts folded into one number, two decimal digits per part, so that every major version
// (22 and above included) ranks above all lower ones.
std::int64_t OracleVersionToInt(const TOracleVersion &Version);
// -1 when A folds smaller than B, 1 when larger, 0 when equal.
int CompareOracleVersion(const TOracleVersion &A, const TOracleVersion &B);
bool OracleVersionAtLeast(const TOracleVersion &Version, const TOracleVersion &Minimum);
// "12.1.0.2.0"; an unread version gives "0.0.0.0.0".
QString OracleVersionToStr(const TOracleVersion &Version);
// Reads the runs of digits of a server's version text into the parts in turn, skipping whatever
// is not a digit before each run; parts no digits reach stay 0. A text without digits gives
// 0.0.0.0.0. A run beyond 255 cannot be a version part and is kept modulo 256 like a byte.
TOracleVersion ParseOracleVersion(const QString &Text);
