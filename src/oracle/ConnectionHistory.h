#pragma once

#include "core/ConfigManager.h"
#include "core/XMLSettingsLoader.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

// A login history file that cannot be read: wrong root, foreign element, not XML.
class EConnectionHistoryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One login made through the login dialog.
class THistoricConnection
{
public:
    THistoricConnection() { Clear(); }
    void Clear();

    bool FChanged = false;
    TColor FColor = clNone;
    TOracleConnectAs FConnectAs = ocaNormal;
    QString FDatabase;
    QString FDescription;
    bool FDirect = false;
    QString FPassword; // empty when passwords are not remembered
    QString FProjectFile;
    QString FUserName;
    QDateTime FWhen;

    // Attributes of the file entry this version did not take: unknown ones (of a newer
    // version) and values that did not read (the entry holds the default instead). Written back
    // as they were while the entry's value is still the one reading gave.
    struct TKeptAttribute {
        QString Name;
        QString Text;
        QString ReadAs; // the value's written form after reading; empty for unknown attributes
        bool Unreadable = false;
    };
    QList<TKeptAttribute> FKeptAttributes;
};

// The login history, kept in "brenvo_connections.xml". Entries keep insertion order.
class TdtmConnectionHistory : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    static constexpr const char *FileName = "brenvo_connections.xml";

    explicit TdtmConnectionHistory(QObject *AOwner = nullptr);
    ~TdtmConnectionHistory() override;

    THistoricConnection *Add();
    void Delete(THistoricConnection *AItem);
    int Count() const { return int(FList.size()); }
    // Throws std::out_of_range outside 0 .. Count() - 1.
    THistoricConnection *GetItem(int I) const;

    // Same user name and database, ignoring letter case.
    static bool IsSameConnection(const THistoricConnection *A, const THistoricConnection *B);
    THistoricConnection *FindDuplicate(const THistoricConnection *NewItem) const;
    // Removes the first other entry that is a duplicate of NewItem (at most one).
    void RemoveDuplicates(const THistoricConnection *NewItem);
    void SetConnectionColorForAll(const QString &ADatabase, TColor AColor);
    bool Contains(const QString &Username, const QString &Password,
                  TOracleConnectAs ConnectAs) const;

    // Imports the history of older versions from the configuration, then appends the file's
    // entries. Throws EConnectionHistoryError for a file it cannot read; entries read before
    // the fault stay.
    void Load();
    void LoadFromFile(const QString &AFileName);
    // Writes the file with backups, then empties the configuration's older history.
    void Save();
    void SaveToFile(const QString &AFileName);

    // Days since 30 December 1899, the time of day as the fraction.
    static double DateTimeToDays(const QDateTime &Value);
    static QDateTime DaysToDateTime(double Days);

private:
    void ImportLegacyHistory();
    void ReadConnections(const QDomElement &Root, const QString &AFileName);
    void ReadConnection(const QDomElement &Node, THistoricConnection *Item) const;
    void WriteConnections(QDomElement &Root);
    static bool RememberPasswords();

    std::vector<std::unique_ptr<THistoricConnection>> FList;
    // Entries whose reading failed, each as a document of its own, written back after the others.
    std::vector<QDomDocument> FUnreadEntries;
};
