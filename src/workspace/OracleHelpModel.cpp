#include "workspace/OracleHelpModel.h"

#include <algorithm>

// Blanks and control characters off both ends.
QString OracleHelpTrim(const QString &S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && S[first].unicode() <= 0x20) {
        ++first;
    }
    while (last > first && S[last - 1].unicode() <= 0x20) {
        --last;
    }
    return S.mid(first, last - first);
}

TOracleHelpBookmark *TOracleHelpBookmarkList::AddBookmark(const QString &Category,
                                                          const QString &Id, const QString &Path)
{
    FItems.push_back(std::make_unique<TOracleHelpBookmark>(Category, Id, Path));
    FByName.insert(Key(Category, Id), FItems.back().get());
    return FItems.back().get();
}

QString TOracleHelpBookmarkList::Key(const QString &Category, const QString &Id)
{
    return Category.toCaseFolded() + QChar(u'\x1f') + Id.toCaseFolded();
}

TOracleHelpBookmark *TOracleHelpBookmarkList::FindBookmark(const QString &Category,
                                                           const QString &Id,
                                                           const QString &Path) const
{
    (void)Path;
    return FByName.value(Key(Category, Id), nullptr);
}

bool TOracleHelpErrorMessage::Match(const QString &S) const
{
    const qsizetype dash = S.indexOf(u'-');
    const QString prefix = dash < 0 ? QString() : OracleHelpTrim(S.left(dash)).toUpper();
    if (prefix != FPrefix) {
        return false;
    }
    const QString number = OracleHelpTrim(S.mid(dash + 1));
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    if (!ok) {
        throw EOracleHelpConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(number).toStdString());
    }
    return value >= FNrFrom && value <= FNrTo;
}

TOracleHelpLocation *TOracleHelpVersion::AddLocation(const QString &S, bool FromSettings)
{
    FLocations.push_back(std::make_unique<TOracleHelpLocation>(S, FromSettings));
    return FLocations.back().get();
}

QString TOracleHelpVersion::FirstAvailableLocation() const
{
    for (const auto &location : FLocations) {
        if (location->Available()) {
            return location->Location();
        }
    }
    return QString();
}

TOracleHelpBookmark *TOracleHelpVersion::AddBookmark(const QString &Category, const QString &Id,
                                                     const QString &Path)
{
    const QString category = OracleHelpTrim(Category);
    const QString id = OracleHelpTrim(Id);
    if (FBookmarks.FindBookmark(category, id, Path) != nullptr) {
        return nullptr;
    }
    return FBookmarks.AddBookmark(category, id, OracleHelpTrim(Path));
}

TOracleHelpErrorMessage *TOracleHelpVersion::AddErrorMessage(const QString &S)
{
    FErrorMessages.push_back(
        std::make_unique<TOracleHelpErrorMessage>(OracleHelpTrim(S).toUpper()));
    return FErrorMessages.back().get();
}

QString TOracleHelpVersion::FindErrorMessageFileName(const QString &S) const
{
    QString result;
    for (const auto &range : FErrorMessages) {
        if (range->Match(S)) {
            result = range->FileName();
        }
    }
    return result;
}

QString TOracleHelpVersion::AddKeywordLocation(const QString &Id, const QString &Order,
                                               const QString &Path)
{
    bool ok = false;
    int order = OracleHelpTrim(Order).toInt(&ok, 10);
    if (!ok) {
        order = 100;
    }
    FKeywordLocations.append({OracleHelpTrim(Id) + u'=' + OracleHelpTrim(Path), order});
    return Id;
}

QString TOracleHelpVersion::AddKeywordPostfix(const QString &Id, const QString &Postfix)
{
    FKeywordPostfixes.append({OracleHelpTrim(Id), Postfix});
    return Id;
}

QString TOracleHelpVersion::GetKeywordPostfix(const QString &Id) const
{
    for (const auto &entry : FKeywordPostfixes) {
        if (entry.first.compare(Id, Qt::CaseInsensitive) == 0) {
            return entry.second;
        }
    }
    return QString();
}

QStringList TOracleHelpVersion::GetKeywordHelpURLs() const
{
    QList<TKeywordEntry> sorted = FKeywordLocations;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const TKeywordEntry &a, const TKeywordEntry &b) { return a.Order < b.Order; });
    QStringList result;
    for (const TKeywordEntry &entry : sorted) {
        result.append(entry.Entry);
    }
    return result;
}

TOracleHelpVersion *TOracleHelpVersionList::AddVersion(const QString &S)
{
    FItems.push_back({S, std::make_unique<TOracleHelpVersion>(S)});
    return FItems.back().Version.get();
}

TOracleHelpVersion *TOracleHelpVersionList::FindVersion(const QString &S) const
{
    for (const TEntry &entry : FItems) {
        if (entry.Name.compare(S, Qt::CaseInsensitive) == 0) {
            return entry.Version.get();
        }
    }
    const QStringList parts = S.trimmed().split(u'.');
    TOracleHelpVersion *best = nullptr;
    qsizetype bestParts = 0;
    for (const TEntry &entry : FItems) {
        const QStringList own = entry.Name.trimmed().split(u'.');
        if (own.size() > parts.size() || own.size() <= bestParts) {
            continue;
        }
        bool leading = true;
        for (qsizetype i = 0; i < own.size() && leading; ++i) {
            leading = !own[i].isEmpty() && own[i].compare(parts[i], Qt::CaseInsensitive) == 0;
        }
        if (leading) {
            best = entry.Version.get();
            bestParts = own.size();
        }
    }
    return best;
}

TOracleHelpVersion *TOracleHelpVersionList::GetDefaultVersion() const
{
    TOracleHelpVersion *result = nullptr;
    for (const TEntry &entry : FItems) {
        if (entry.Version->DefaultVersion()) {
            result = entry.Version.get();
        }
    }
    return result;
}
