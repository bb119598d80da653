#pragma once

// The text side of the tables and columns picker, without widgets: where the caret lies in the
// statement, what a paste of tables or columns writes there, and the join conditions built from
// the schema's foreign keys. The picker window feeds it with the names of its lists.

#include "core/CharCase.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One column of a foreign key: the child table and column and the parent table with its primary
// key columns (comma-separated, in key order; empty when the parent has no primary key). Names
// are the dictionary's, unquoted.
struct TForeignKeyInfo {
    QString FTable;
    QString FColumn;
    QString FRefTable;
    QString FRefColumn;
};

// The five option check boxes of the picker.
struct TPickerOptions {
    bool TableAlias = false;
    bool TablePrefix = false;
    bool AutoAlias = false;
    bool SmartInsert = false;
    bool SchemaName = false;
};

// The statement around the editor's caret as the analysis reads it: its lines upper-cased and
// joined by CR LF, so an offset counts every line break as two characters.
struct TPickerStatement {
    QString Text;     // upper case
    QString Original; // the letter case as written; the same positions as Text
    int Caret = 0;    // offset of the caret in Text, 0 ... size

    // Lines are the statement's lines; FirstColumn is the column of the editor line where its
    // first line starts; the caret is given as a line of the statement (0-based) and a UTF-16
    // column of that editor line.
    static TPickerStatement FromLines(const QStringList &Lines, int FirstColumn, int CaretLine,
                                      int CaretColumn);
    // The statement line (0-based) and UTF-16 column of that editor line for an offset of Text;
    // an offset inside a line break gives the end of its line.
    void LineColumnOf(int Offset, int &Line, int &Column) const;

    QStringList Lines;
    int FirstColumn = 0;
};

// What the analysis of a statement found, positions counted from 1 (0: not found).
struct TPickerAnalysis {
    bool Analysed = false;
    int SelectPos = 0;
    int FromPos = 0;
    int WherePos = 0;
};

// The picker's working state: the option copies, the caret context of the last paste, the
// tables of the FROM clause and the cached foreign keys.
class TPickerWriter
{
public:
    TPickerWriter();

    // Working copies of the check boxes; a paste may switch some off for one statement.
    bool InsertTableAlias = false;
    bool InsertTablePrefix = false;
    bool InsertSchemaName = false;
    bool InsertAutoAlias = false;
    bool SmartInsert = false;
    // The next table, resp. column, is the first of its list.
    bool FirstTable = true;
    bool FirstColumn = true;
    // The caret context found by the last paste.
    bool InSelect = true;
    bool InWhere = false;
    bool InJoin = false;
    bool InInsert = false;
    bool InUpdate = false;
    bool InOrderBy = false;
    int ColumnIndent = 0;
    TCharCase CharCase = ccNone;
    // The schema of the listed tables.
    QString Schema;
    // The alias list in use (TABLE=alias lines); not owned, never null.
    QStringList *Aliases = nullptr;
    // Reads the foreign keys of the schema, primary keys before foreign keys.
    std::function<std::vector<TForeignKeyInfo>()> ReadForeignKeys;

    void CopyOptions(const TPickerOptions &Boxes);
    // Sets InSelect and clears the other context flags.
    void ResetContext();
    // Reads the statement at the caret: the context flags, the first-table and first-column
    // state and the FROM tables of a WHERE clause. Boxes are read again inside a query.
    TPickerAnalysis Analyse(const TPickerStatement &Statement, const TPickerOptions &Boxes);
    // The text written for the selected tables (SingleAlias: the alias box, used when one table
    // is selected) and for the selected columns of the first selected table (Alias: the alias
    // box; ColumnTable: that table).
    QString TablesText(const QStringList &Tables, const QString &SingleAlias);
    QString ColumnsText(const QStringList &Columns, const QString &Alias,
                        const QString &ColumnTable);
    // Whether a paste that wrote tables offers the join conditions.
    bool JoinOffered(const TPickerAnalysis &Analysis, bool TablesWritten) const;
    // The join conditions between the FROM tables, from the foreign keys.
    QString JoinConditions();
    // The join target of a column: the matching column of a related table of the FROM clause.
    QString FindJoinTarget(const QString &Table, const QString &Column, const QString &Written,
                           int &Index);
    void CollectFromTables(const QString &Text);
    bool IsFromTable(const QString &Table) const;
    const QStringList &FromTables() const { return FFromTables; }
    QString TableAlias(const QString &Table) const;
    QString TablePrefix(const QString &Table) const;
    const std::vector<TForeignKeyInfo> &ForeignKeys();
    // Drops the cached foreign keys (the schema changed).
    void DropForeignKeys()
    {
        FForeignKeys.reset();
        FKeysByTable.clear();
    }
    bool ForeignKeysLoaded() const { return FForeignKeys.has_value(); }

    QString ApplyIdentifierCase(const QString &Text) const;
    // Text in the letter case; names in double quotes keep theirs.
    static QString ApplyIdentifierCase(const QString &Text, TCharCase Case);
    // A dictionary name as written into the editor: bare when Oracle reads it back unchanged,
    // else in double quotes. A comma-separated list is written field by field.
    static QString WriteName(const QString &Name);
    static QString WriteNameList(const QString &Names);
    // The value of Name in TABLE=alias lines, empty when none.
    static QString AliasOf(const QStringList &List, const QString &Name);

private:
    // The join target among Keys, in their order.
    QString JoinTargetAmong(const std::vector<const TForeignKeyInfo *> &Keys, const QString &Table,
                            const QString &Column, const QString &Written, int &Index) const;
    void AddFromTable(const QString &Table);
    QString SchemaPrefix() const;

    std::optional<std::vector<TForeignKeyInfo>> FForeignKeys;
    // The positions of each referring table's keys in FForeignKeys, in their order.
    QHash<QString, std::vector<size_t>> FKeysByTable;
    QStringList FFromTables; // sorted, each once
    QStringList FOwnAliases; // used while no list is given
};
