#pragma once

#include "language/SQLContextParser.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The kind of a code-completion list. Completion builds the lists; the outline offers the names
// of its items for some of them.
enum TProposalType : unsigned char {
    ptArgument,
    ptCollectionMethod,
    ptColumn,
    ptCursorColumn,
    ptDBLink,
    ptDatatype,
    ptException,
    ptHelp,
    ptIndex,
    ptKeywords,
    ptMethod,
    ptPackage,
    ptParameter,
    ptProcedure,
    ptSequence,
    ptSequenceVal,
    ptStandardFunctions,
    ptSynColumn,
    ptSynonym,
    ptTable,
    ptTableView,
    ptTNSName,
    ptTrigger,
    ptType,
    ptUser,
    ptVariable,
    ptVarColumnType,
    ptVarRecordType,
    ptView,
    ptUnknown
};

enum TPLSQLObjectType : unsigned char {
    potCursor,
    potCursorOpen,
    potRefCursor,
    potFunction,
    potLoopCursor,
    potPackage,
    potPackageBody,
    potProcedure,
    potTrigger,
    potType,
    potTypeBody,
    potVariable,
    potUnknown
};

// One item of a PL/SQL outline: a declared unit, cursor or variable with its lines, its header
// and the names completion offers inside it.
class TPLSQLItem
{
public:
    TPLSQLItem() = default;
    TPLSQLItem(const TPLSQLItem &) = delete;
    TPLSQLItem &operator=(const TPLSQLItem &) = delete;

    int BeginLineNr() const { return FBeginLineNr; }
    void SetBeginLineNr(int value) { FBeginLineNr = value; }
    int EndLineNr() const { return FEndLineNr; }
    void SetEndLineNr(int value) { FEndLineNr = value; }
    const QStringList &CompletionNames() const { return FCompletionNames; }
    const QStringList &CompletionNames2() const { return FCompletionNames2; }
    const QString &CursorName() const { return FCursorName; }
    const QStringList &Header() const { return FHeader; }
    int LineNr() const { return FLineNr; }
    const QString &ObjectName() const { return FObjectName; }
    TPLSQLObjectType ObjectType() const { return FObjectType; }
    const QString &ObjectTypeDescription() const { return FObjectTypeDescription; }
    int OverloadNr() const { return FOverloadNr; }
    TPLSQLItem *Parent() const { return FParent; }
    int ParserLevel() const { return FParserLevel; }
    int ItemCount() const { return int(FItems.size()); }
    TPLSQLItem *Items(int i) const { return GetItem(i); }
    TPLSQLItem *GetItem(int i) const { return FItems[size_t(i)].get(); }
    int ImageIndex() const;

    // Extends the header of a procedure or function by the parser's last token.
    void CheckToken(const TSQLContextParser &parser);
    // The innermost child whose range holds ALine (see TPLSQLAnalyzer::ItemAtLine).
    TPLSQLItem *ItemAtLine(int line) const;

private:
    friend class TPLSQLAnalyzer;

    int FBeginLineNr = -1;
    QStringList FCompletionNames;
    QStringList FCompletionNames2;
    QString FCursorName;
    int FEndLineNr = -1;
    QStringList FHeader;
    std::vector<std::unique_ptr<TPLSQLItem>> FItems;
    QHash<QString, int> FNameCounts; // children per case-folded name, for OverloadNr
    int FLineNr = -1;
    QString FObjectName;
    TPLSQLObjectType FObjectType = potUnknown;
    QString FObjectTypeDescription;
    int FOverloadNr = 0;
    TPLSQLItem *FParent = nullptr; // not owned
    int FParserLevel = 0;
};

// Builds the outline of a PL/SQL source in one pass with its own statement-context parser.
class TPLSQLAnalyzer
{
public:
    TPLSQLAnalyzer();
    TPLSQLAnalyzer(const TPLSQLAnalyzer &) = delete;
    TPLSQLAnalyzer &operator=(const TPLSQLAnalyzer &) = delete;

    void ParseSource(const QString &source);
    void Clear();

    int ItemCount() const { return int(FItems.size()); }
    TPLSQLItem *Items(int i) const { return GetItem(i); }
    TPLSQLItem *GetItem(int i) const { return FItems[size_t(i)].get(); }

    TPLSQLItem *ItemAtLine(int line, bool mainItem) const;
    TPLSQLItem *ItemByName(const QString &name) const;
    TPLSQLItem *ItemByType(const QString &name, TPLSQLObjectType type) const;
    void GetShortcutsFromItem(TPLSQLItem *item, QStringList &list, TProposalType type) const;

private:
    struct TToken {
        TTokenType Kind = ttUnknown;
        TParserEntry Entry;
    };

    TPLSQLItem *AddItem(TPLSQLItem *parent, const QString &name, int level, int line,
                        const QString &description, TPLSQLObjectType type);
    TPLSQLItem *FindParent(int level) const;
    void ProcessToken(const TToken &token, int line);
    void CollectParameters(const TToken &token);
    void CollectVariables(const TToken &token);
    void CollectCursorColumns(const TToken &token);
    TPLSQLItem *FindCursorItem(TPLSQLItem *item, const QString &name) const;
    void AddItemNames(TPLSQLItem *item, QStringList &list, TProposalType type) const;
    void AddLoopCursorNames(TPLSQLItem *item, QStringList &list, TProposalType type) const;
    void AddVariableNames(TPLSQLItem *item, TPLSQLItem *owner, QStringList &list) const;

    QStringView View(const TToken &token) const;
    QString Text(const TToken &token) const;

    std::vector<std::unique_ptr<TPLSQLItem>> FItems;
    QHash<QString, int> FNameCounts; // top-level items per case-folded name
    TPLSQLItem *FLastItem = nullptr; // not owned
    std::unique_ptr<TSQLContextParser> FParser;
    TToken FPrevToken;
    bool FHasPrevToken = false;
};
