#pragma once

// Dictionary reads of many objects at once for the script generator. A caller that scripts a
// whole list of tables, indexes, constraints, views or stored units (the script exporter) names
// them first; before
// each object's script the generator asks for the batch that holds it, and the rows of every
// per-object dictionary query of that batch are read in one query per kind: the same query text
// with the object's name compared against a list of bound names and the name returned beside
// each row. The generators then read an object's rows from memory as they would read them from
// the server, so the scripts stay what the per-object queries give; a query this cannot read in
// bulk (or one that fails in bulk) is left to the per-object path.

#include "core/CoreTypes.h"
#include "core/Seams.h"
#include "dac/OraRowStore.h"
#include "dac/OraTypes.h"
#include "oracle/QueryFactory.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class TBrenvoDataset;
class TOracleScriptGenerator;

class TScriptBulkReads
{
public:
    TScriptBulkReads(TConnID AConnID, const QString &ASchema, int ABatchSize = 250);
    ~TScriptBulkReads();
    TScriptBulkReads(const TScriptBulkReads &) = delete;
    TScriptBulkReads &operator=(const TScriptBulkReads &) = delete;

    // An object about to be scripted, in the order the scripts will be asked for. Kinds read in
    // bulk (ReadInBulk): tables (with their partitions and cluster keys), indexes, constraints,
    // views, stored units (functions, procedures, packages and their bodies), sequences,
    // synonyms, triggers and types; others are left to the per-object path.
    void Add(TScriptGeneratorClass Generator, const QString &Name);
    static bool ReadInBulk(TScriptGeneratorClass Generator);
    // Before the script of Name of Schema: reads the batch that holds it when it is not held
    // (the batch before it is let go). SchemaBrowser: the script is the browser's (a sequence's
    // grants are read), not the export's. Metadata: only what the DBMS_METADATA path reads
    // beside GET_DDL (a constraint's kind). A read that fails leaves its objects to their own
    // queries, except a cancel (ORA-01013), which is raised.
    void Prepare(TScriptGeneratorClass Generator, const QString &Name, const QString &Schema,
                 bool SchemaBrowser = true, bool Metadata = false);

    // The rows the per-object query SQL (built for Name, its schema bound as Schema) gives,
    // served from memory; null when they are not held.
    std::unique_ptr<TBrenvoDataset> Find(const TSQLLines &SQL, const QString &Schema,
                                         const QString &Name) const;
    // The rows of one constraint of a table's constraint query (TableSQL built without a
    // constraint name): those whose CONSTRAINT_NAME is Constraint.
    std::unique_ptr<TBrenvoDataset> FindConstraint(const TSQLLines &TableSQL, const QString &Schema,
                                                   const QString &Table,
                                                   const QString &Constraint) const;

    // Called before each bulk query with the number of objects it reads (a caller reports its
    // progress there and lets its events run); false stops the reads of the batch, whose objects
    // are then left to their own queries.
    void SetBeforeRead(std::function<bool(qsizetype)> Proc) { FBeforeRead = std::move(Proc); }

    TConnID ConnID() const { return FConnID; }
    // Bulk queries run so far.
    int Queries() const { return FQueries; }

    // The bulk form of a per-object query built for ObjectName: the object's name compared with
    // Names (bound), the name returned as the last column SG_BULK_KEY. Empty where the text is not
    // of the form this reads. Public for the tests.
    static TSQLLines BulkQuery(const TSQLLines &SQL, const QString &ObjectName,
                               const QStringList &Names);

private:
    struct TRows {
        QList<TOraColumnDesc> Columns;
        QHash<QString, std::shared_ptr<TOraRowStore>> ByName;
    };
    struct TKind {
        QStringList Names;
        QHash<QString, int> Position;
        QStringList Loaded;    // the names of the batch held
        QSet<QString> Queries; // the queries whose rows it read, by key
    };

    void LoadTables(const QStringList &Names, const QString &Schema);
    void LoadIndexes(const QStringList &Names, const QString &Schema);
    void LoadConstraints(const QStringList &Names, const QString &Schema);
    void ReadLobs(const QStringList &Names, const QString &Schema);
    void LoadViews(const QStringList &Names, const QString &Schema);
    void LoadTypes(const QStringList &Names, const QString &Schema);
    // The names of Names whose rows of the query held as Key have one of Values in Column.
    QStringList NamesWithRow(const QString &Key, const QStringList &Names, const char *Column,
                             const QStringList &Values) const;
    static bool IsCancel(const std::exception &Error);
    // Reads a dictionary query of the factory for Names; returns the key of its rows, empty
    // when they were not read (the per-object query reads them then).
    QString Read(TOracleFactoryQueryClass QueryClass, const QStringList &CustomInfo,
                 const QString &Schema, const QStringList &Names);
    // Reads a per-object query given as its text for a placeholder object.
    QString ReadText(const TSQLLines &Placeholder, const QString &Schema, const QStringList &Names);
    static QString Key(const TSQLLines &SQL, const QString &Schema);
    std::unique_ptr<TBrenvoDataset> Dataset(const QList<TOraColumnDesc> &Columns,
                                            std::shared_ptr<TOraRowStore> Rows) const;

    TConnID FConnID = NoConnection;
    QString FSchema;
    int FBatchSize = 250;
    int FQueries = 0;
    QHash<int, TKind> FKinds;
    TKind *FLoading = nullptr;   // the kind whose batch is being read; not owned
    std::function<bool(qsizetype)> FBeforeRead;
    bool FStopped = false;       // the batch being read was stopped by FBeforeRead
    QHash<QString, TRows> FRows; // by query text and schema
};

// The generator reads from Bulk for the life of the guard (none when Bulk is null); what it read
// from before comes back on every way out.
class TScriptBulkReadsGuard
{
public:
    TScriptBulkReadsGuard(TOracleScriptGenerator &Generator, TScriptBulkReads *Bulk);
    ~TScriptBulkReadsGuard();
    TScriptBulkReadsGuard(const TScriptBulkReadsGuard &) = delete;
    TScriptBulkReadsGuard &operator=(const TScriptBulkReadsGuard &) = delete;

private:
    TOracleScriptGenerator &FGenerator;
    TScriptBulkReads *FBefore = nullptr; // not owned
};
