#pragma once

#include "core/CoreTypes.h"
#include "core/Seams.h"
#include "core/XMLSettingsLoader.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

class QXmlStreamReader;

// A browser settings file that cannot be read: wrong root or a foreign element.
class EBrowserSettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum TFilterOperator { foAnd, foOr };
// "and" and "or", indexed by the operator.
QString FilterOperatorText(TFilterOperator Operator);

// One line of a simple data filter: "(field operator data)", joined to the line before it by its
// logic operator.
class TFilterLine
{
public:
    const QString &Data() const { return FData; }
    const QString &FieldName() const { return FFieldName; }
    TFilterOperator LogicOperator() const { return FLogicOperator; }
    const QString &FilterOperator() const { return FOperator; }

private:
    friend class TdtmBrowserManager;
    QString FData;
    QString FFieldName;
    TFilterOperator FLogicOperator = foAnd;
    QString FOperator;
};

// The sequence that fills a column on insert.
class TFieldName
{
public:
    const QString &ID() const { return FID; }
    const QString &Sequence() const { return FSequence; }

private:
    friend class TdtmBrowserManager;
    QString FID;
    QString FSequence;
};

// The settings of one table or view.
class TObjectName
{
public:
    bool AdvancedFilter() const { return FAdvancedFilter; }
    const std::vector<TFieldName> &Fields() const { return FFields; }
    const std::vector<TFilterLine> &Filter() const { return FFilter; }
    const QStringList &FilterSQL() const { return FFilterSQL; }
    const QString &ID() const { return FID; }
    const QString &OrderBy() const { return FOrderBy; }
    bool SelectDistinct() const { return FSelectDistinct; }
    // The column entry, ignoring ASCII letter case; null when there is none.
    TFieldName *FindField(const QString &FieldID);
    // Holds no setting at all.
    bool IsEmpty() const;

private:
    friend class TdtmBrowserManager;
    bool FAdvancedFilter = false;
    std::vector<TFieldName> FFields;
    std::vector<TFilterLine> FFilter;
    QStringList FFilterSQL;
    QString FID;
    QString FOrderBy;
    bool FSelectDistinct = false;
};

class TSchemaName
{
public:
    const QString &ID() const { return FID; }
    const QStringList &RecompileSchemas() const { return FRecompileSchemas; }
    const std::vector<std::unique_ptr<TObjectName>> &Tables() const { return FTables; }
    TObjectName *FindTable(const QString &TableID);

private:
    friend class TdtmBrowserManager;
    QString FID;
    std::vector<std::unique_ptr<TObjectName>> FTables;
    QStringList FRecompileSchemas;
};

class TConnection
{
public:
    const QString &ID() const { return FID; }
    const std::vector<std::unique_ptr<TSchemaName>> &Schemas() const { return FSchemas; }
    TSchemaName *FindSchema(const QString &SchemaID);

private:
    friend class TdtmBrowserManager;
    QString FID;
    std::vector<std::unique_ptr<TSchemaName>> FSchemas;
};

// The settings the user makes while looking at schema objects, per account and database (the
// connection descriptor), schema and object, kept in "brenvo_browser.xml". The file is read when
// the store is made and written when it is freed; nothing is written in between.
class TdtmBrowserManager : public TdtmXMLSettingsLoader, public TBrowserManagerSeam
{
    Q_OBJECT
public:
    static constexpr const char *FileName = "brenvo_browser.xml";

    // Reads the settings file. A file that cannot be read completely keeps the entries read
    // before the fault; LoadError tells what went wrong. Without UseSettingsFile the store
    // neither reads nor writes the file by itself (tools that load and save files of their own).
    explicit TdtmBrowserManager(QObject *AOwner = nullptr, bool UseSettingsFile = true);
    // Writes the settings file (see SaveSettings); a failure is only logged.
    ~TdtmBrowserManager() override;

    QString GetSortOrder(TConnID ConnID, const QString &SchemaName, const QString &ObjectName);
    void SetSortOrder(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                      const QString &OrderBy);
    void RemoveSortOrder(TConnID ConnID, const QString &SchemaName, const QString &ObjectName);

    bool GetSelectDistinct(TConnID ConnID, const QString &SchemaName, const QString &ObjectName);
    void SetSelectDistinct(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                           bool Value);

    // The filter as a condition for a WHERE clause; empty when there is none.
    QString GetFilterSQL(TConnID ConnID, const QString &SchemaName, const QString &ObjectName);
    // A bare field name is stored in lower case; one in double quotes is kept exactly as given,
    // so a mixed-case column still names itself in the condition.
    void AddFilterSetting(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                          TFilterOperator LogicOperator, const QString &FieldName,
                          const QString &Operator, const QString &Data);
    void AddAdvancedFilter(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                           const QStringList &FilterSQL);
    void ClearFilterSettings(TConnID ConnID, const QString &SchemaName, const QString &ObjectName);
    TObjectName *FindObject(TConnID ConnID, const QString &SchemaName, const QString &ObjectName);

    QString GetSequence(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                        const QString &FieldName);
    void SetSequence(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                     const QString &FieldName, const QString &SequenceName);
    void RemoveSequence(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                        const QString &FieldName);
    // Appends the column names of the object's sequence entries to List (List is not cleared).
    void GetSequenceFields(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                           QStringList &List);

    void AddRecompileSchemas(TConnID ConnID, const QString &SchemaName, const QString &NewSchema);
    void ClearRecompileSchemas(TConnID ConnID, const QString &SchemaName);
    bool IsSelectedRecompileSchema(TConnID ConnID, const QString &SchemaName,
                                   const QString &CheckSchema);

    bool IsTabActive(const QString &TabName) const;
    void SetTabActive(const QString &TabName, bool Active);

    // The entries, for the dialogs that show them.
    const std::vector<std::unique_ptr<TConnection>> &Connections() const { return FConnections; }
    const QStringList &InActiveTabs() const { return FInActiveTabs; }

    // Why the file could not be read completely; empty when it was (or did not exist).
    QString LoadError() const { return FLoadError; }
    // Reads FileName into the empty store; throws EBrowserSettingsError for a file it cannot read
    // (the entries read before the fault stay).
    void LoadFromFile(const QString &AFileName);
    // Writes the whole store to FileName with the ten backups. After a failed load nothing is
    // written until a setting changes, so the file that failed stays as it was.
    void SaveToFile(const QString &AFileName);
    void SaveSettings();

private:
    void LoadSettings();
    QString Descriptor(TConnID ConnID) const;
    TConnection *FindConnection(TConnID ConnID);
    TObjectName *FindOrCreateObject(TConnID ConnID, const QString &SchemaName,
                                    const QString &ObjectName);
    TSchemaName *FindOrCreateSchema(TConnID ConnID, const QString &SchemaName);
    void RemoveEmptyEntries();
    void ReadConnection(QXmlStreamReader &Reader, TConnection &Connection);
    void ReadObject(QXmlStreamReader &Reader, TObjectName &Object);
    void Changed() { FChanged = true; }

    std::vector<std::unique_ptr<TConnection>> FConnections;
    QStringList FInActiveTabs;
    QString FLoadError;
    bool FChanged = false;
    bool FUseSettingsFile = true;
};

// The store behind the seam.
TdtmBrowserManager *BrowserManager();
// Makes TdtmBrowserManager the program's browser settings store; main.cpp calls it before the main
// window is made. The store shows a file it could not read completely once, when it is made.
void RegisterBrowserManager();
