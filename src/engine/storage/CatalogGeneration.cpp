#include "engine/storage/CatalogGeneration.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<quint64> QcCatalogGeneration{1};
std::atomic<quint64> QcPrivilegeGeneration{1};

} // namespace

quint64 CatalogGeneration()
{
    return QcCatalogGeneration.load();
}

void CatalogChanged()
{
    QcCatalogGeneration.fetch_add(1);
}

quint64 PrivilegeGeneration()
{
    return QcPrivilegeGeneration.load();
}

void PrivilegesChanged()
{
    QcPrivilegeGeneration.fetch_add(1);
}

} // namespace engine
