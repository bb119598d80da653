#pragma once

// The cache of parsed format models shared by the date and number models (internal).

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace engine {

// Parsed models by their text, shared between sessions and threads. Statements use few distinct
// models, so the cache is simply cleared when it grows large.
template <typename T>
class TFormatCache {
public:
    std::shared_ptr<const T> Get(const QString &key) const
    {
        QMutexLocker lock(&FMutex);
        return FItems.value(key);
    }
    void Put(const QString &key, std::shared_ptr<const T> value)
    {
        QMutexLocker lock(&FMutex);
        if (FItems.size() > 2000) {
            FItems.clear();
        }
        FItems.insert(key, std::move(value));
    }

private:
    mutable QMutex FMutex;
    QHash<QString, std::shared_ptr<const T>> FItems;
};


} // namespace engine
