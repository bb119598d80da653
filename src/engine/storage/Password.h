#pragma once

#include <QString>

namespace engine {

// Salted PBKDF2-SHA256 hashes: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
QString HashPassword(const QString &password, int iterations);
bool VerifyPassword(const QString &password, const QString &stored);

} // namespace engine
