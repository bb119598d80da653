/*
 * Renders a stored value of a user-defined type, held as JSON, in constructor notation such as
 * ADDR('Main', 5). UserTypeValueText parses the stored text and hands the root to TValueText,
 * which recurses through attributes and elements and takes each nested type from the catalog. The
 * type cache lives only as long as that one call. Values of other types, REFs and text that does
 * not parse come back unchanged.
 */
#include "engine/UserTypes.h"

#include "engine/storage/Catalog.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "engine/types/OraNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <map>

namespace engine {

namespace {

class TValueText {
public:
    explicit TValueText(sqlite3 *db) : FCat(db) {}

    QString Of(const QJsonValue &v, const TOraType &type)
    {
        if (v.isNull() || v.isUndefined()) {
            return QStringLiteral("NULL");
        }
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            // the instance's own type: a column of a supertype may hold a subtype's instance
            const QString key = o.value(QStringLiteral("$type")).toString();
            // The key is split at its first dot, so HR.ADDR looks up owner HR and name ADDR.
            // Without a key the declared type decides.
            const std::optional<TCatUserType> t = key.isEmpty() ? Find(type) : Find(key.section(QLatin1Char('.'), 0, 0), key.section(QLatin1Char('.'), 1));
            if (!t) {
                return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
            }
            QStringList parts;
            // Follows the declared attribute order, not the order of the JSON keys. An attribute
            // absent from the object reads as undefined and prints as NULL.
            for (const auto &[name, attrType] : t->Attributes) {
                parts << Of(o.value(name), attrType);
            }
            return t->Name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        if (v.isArray()) {
            const std::optional<TCatUserType> t = Find(type);
            QStringList parts;
            for (const QJsonValue &e : v.toArray()) {
                // With no catalog entry the elements are still printed, but without type
                // information.
                parts << Of(e, t ? t->Element : TOraType());
            }
            return (t ? t->Name : QString()) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        if (v.isBool()) {
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        }
        if (v.isDouble()) {
            const double d = v.toDouble();
            // Below 2^53 a double holds whole numbers exactly, so 5.0 can go through qint64 and
            // print as 5.
            return d == std::floor(d) && std::fabs(d) < 9007199254740992.0 ? QString::number(qint64(d))
                                                                           : FormatNumberForDisplay(d);
        }
        const QString text = v.toString();
        if (type.IsNumeric()) {
            return text;  // a decimal too wide for a JSON number keeps its digits
        }
        if (type.Code == TOraTypeCode::otRef) {
            return text;
        }
        // Embedded quotes are doubled, so O'Brien prints as 'O''Brien'.
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }

private:
    std::optional<TCatUserType> Find(const TOraType &type)
    {
        return type.IsNamed() && type.Code != TOraTypeCode::otRef ? Find(type.NamedOwner(), type.NamedName()) : std::nullopt;
    }
    std::optional<TCatUserType> Find(const QString &owner, const QString &name)
    {
        const QString key = owner + QLatin1Char('.') + name;
        auto it = FTypes.find(key);
        if (it == FTypes.end()) {
            // A failed lookup is cached too, so an array of unknown types asks the catalog once.
            it = FTypes.emplace(key, FCat.FindUserType(owner, name)).first;
        }
        return it->second;
    }

    TCatalog FCat;
    std::map<QString, std::optional<TCatUserType>> FTypes;
};

} // namespace

QString UserTypeValueText(TSession &session, const TOraType &type, const QString &stored)
{
    if (!type.IsNamed() || type.Code == TOraTypeCode::otRef) {
        return stored;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        return stored;
    }
    TValueText text(session.Impl()->Conn);
    return text.Of(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), type);
}

} // namespace engine
