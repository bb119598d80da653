#pragma once

// The catalogue of Oracle's documentation that the documentation window browses: per Oracle
// version the places where its documentation lies, the user's bookmarks, the keyword index pages
// and the ranges of error numbers each error-message page covers.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

// Blanks and control characters off both ends.
QString OracleHelpTrim(const QString &S);

// An error code whose number part is not a whole number.
class EOracleHelpConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One place where a version's documentation can be read: a web address, a folder or a file.
class TOracleHelpLocation
{
public:
    TOracleHelpLocation(const QString &Location, bool FromSettings)
        : FLocation(Location), FFromSettings(FromSettings)
    {
    }
    QString Location() const { return FLocation; }
    bool Available() const { return FAvailable; }
    // Whether the location came from the user's settings file (written back) or from the
    // catalogue (never written back, so nothing doubles on the next load).
    bool FromSettings() const { return FFromSettings; }

private:
    QString FLocation;
    bool FAvailable = true;
    bool FFromSettings = false;
};

// A named page: its category, the title shown (Id) and the page, relative to the version's home
// location or absolute.
class TOracleHelpBookmark
{
public:
    TOracleHelpBookmark(const QString &Category, const QString &Id, const QString &Path)
        : FCategory(Category), FId(Id), FPath(Path)
    {
    }
    QString Category() const { return FCategory; }
    QString Id() const { return FId; }
    QString Path() const { return FPath; }

private:
    QString FCategory;
    QString FId;
    QString FPath;
};

class TOracleHelpBookmarkList
{
public:
    // Appends without trimming or a test for duplicates.
    TOracleHelpBookmark *AddBookmark(const QString &Category, const QString &Id,
                                     const QString &Path);
    // The last bookmark whose category and id equal the given ones ignoring case (the path is
    // not compared); null when none does.
    TOracleHelpBookmark *FindBookmark(const QString &Category, const QString &Id,
                                      const QString &Path) const;
    void Clear()
    {
        FItems.clear();
        FByName.clear();
    }
    int Count() const { return int(FItems.size()); }
    TOracleHelpBookmark *Get(int Index) const { return FItems.at(size_t(Index)).get(); }

private:
    static QString Key(const QString &Category, const QString &Id);
    std::vector<std::unique_ptr<TOracleHelpBookmark>> FItems;
    // The last bookmark of each category and id (letter case folded), so that a settings file
    // of thousands of bookmarks loads without comparing each with all before it.
    QHash<QString, TOracleHelpBookmark *> FByName;
};

// One range of error numbers of one prefix (ORA, PLS) documented on one page.
class TOracleHelpErrorMessage
{
public:
    explicit TOracleHelpErrorMessage(const QString &Prefix) : FPrefix(Prefix) {}
    QString Prefix() const { return FPrefix; }
    int NrFrom() const { return FNrFrom; }
    int NrTo() const { return FNrTo; }
    QString FileName() const { return FFileName; }
    void SetNrFrom(int Value) { FNrFrom = Value; }
    void SetNrTo(int Value) { FNrTo = Value; }
    void SetFileName(const QString &Value) { FFileName = Value.trimmed(); }
    // Whether the code (ORA-00942) has this prefix and a number inside the range. A number part
    // that is not a whole number raises EOracleHelpConvertError once the prefix matched.
    bool Match(const QString &S) const;

private:
    QString FPrefix;
    int FNrFrom = 0;
    int FNrTo = 0;
    QString FFileName;
};

// One documented Oracle version.
class TOracleHelpVersion
{
public:
    explicit TOracleHelpVersion(const QString &Version) : FVersion(Version.toUpper()) {}

    QString Version() const { return FVersion; }
    bool DefaultVersion() const { return FDefaultVersion; }
    void SetDefaultVersion(bool Value) { FDefaultVersion = Value; }

    TOracleHelpLocation *AddLocation(const QString &S, bool FromSettings = false);
    int LocationCount() const { return int(FLocations.size()); }
    TOracleHelpLocation *GetLocation(int Index) const { return FLocations.at(size_t(Index)).get(); }
    // The text of the first available location; empty when there is none.
    QString FirstAvailableLocation() const;

    // Null, adding nothing, when a bookmark of the same category and id (ignoring case) exists;
    // otherwise a new bookmark of the three texts trimmed.
    TOracleHelpBookmark *AddBookmark(const QString &Category, const QString &Id,
                                     const QString &Path);
    void ClearBookmarks() { FBookmarks.Clear(); }
    int BookmarkCount() const { return FBookmarks.Count(); }
    TOracleHelpBookmark *GetBookmarkByIndex(int Index) const { return FBookmarks.Get(Index); }

    // A new range of the prefix S (trimmed, upper case); the caller sets numbers and file name.
    TOracleHelpErrorMessage *AddErrorMessage(const QString &S);
    int ErrorMessageCount() const { return int(FErrorMessages.size()); }
    TOracleHelpErrorMessage *GetErrorMessage(int Index) const
    {
        return FErrorMessages.at(size_t(Index)).get();
    }
    QString Topic_ErrorMessages() const { return FTopicFile; }
    void SetTopic_ErrorMessages(const QString &Value) { FTopicFile = Value; }
    // The page of the last range that covers the code; empty when none does.
    QString FindErrorMessageFileName(const QString &S) const;

    // Appends the keyword index page Id=Path with its order (100 when Order is not a whole
    // number); returns Id.
    QString AddKeywordLocation(const QString &Id, const QString &Order, const QString &Path);
    QString AddKeywordPostfix(const QString &Id, const QString &Postfix);
    int KeywordLocationCount() const { return int(FKeywordLocations.size()); }
    // "Id=Path" of the index-th keyword page in catalogue order.
    QString GetKeywordLocation(int Index) const { return FKeywordLocations.at(Index).Entry; }
    int KeywordPostfixCount() const { return int(FKeywordPostfixes.size()); }
    QString GetKeywordPostfix(const QString &Id) const;
    // The keyword pages ("Id=Path") by ascending order number, equal orders in catalogue order.
    QStringList GetKeywordHelpURLs() const;

private:
    struct TKeywordEntry {
        QString Entry;
        int Order = 100;
    };
    QString FVersion;
    bool FDefaultVersion = false;
    std::vector<std::unique_ptr<TOracleHelpLocation>> FLocations;
    TOracleHelpBookmarkList FBookmarks;
    std::vector<std::unique_ptr<TOracleHelpErrorMessage>> FErrorMessages;
    QString FTopicFile;
    QList<TKeywordEntry> FKeywordLocations;
    QList<QPair<QString, QString>> FKeywordPostfixes;
};

// The versions of the catalogue, in catalogue order.
class TOracleHelpVersionList
{
public:
    // A version named S in upper case, appended under the name S.
    TOracleHelpVersion *AddVersion(const QString &S);
    // The version for a name or a server version text (19.3.0.0.0): an entry equal to S ignoring
    // case; otherwise, of the entries whose dot-separated parts all equal the leading parts of S,
    // the one with the most parts (the first of equals); otherwise null.
    TOracleHelpVersion *FindVersion(const QString &S) const;
    // The last version whose default flag is set; null when none is.
    TOracleHelpVersion *GetDefaultVersion() const;
    TOracleHelpVersion *GetVersion(int Index) const
    {
        return FItems.at(size_t(Index)).Version.get();
    }
    // The name as the catalogue writes it.
    QString GetName(int Index) const { return FItems.at(size_t(Index)).Name; }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    struct TEntry {
        QString Name;
        std::unique_ptr<TOracleHelpVersion> Version;
    };
    std::vector<TEntry> FItems;
};
