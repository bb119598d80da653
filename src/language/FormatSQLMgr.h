#pragma once

#include "core/CharCase.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "language/SQLContextParser.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class TdtmSQLFormatLoader;

// Where a token of the input stands, for the check that formatting kept the text's meaning.
struct TFormatSourceToken {
    int Start = 0;
    int Length = 0;
    TTokenType Kind = ttNull;
};

// One token of a formatter run with the parser's statement state at that token; the layout
// fills Prefix and Postfix, and the output is every node's Prefix + Token + Postfix.
class TFormatNode
{
public:
    // Members are grouped by size so that the many nodes of a long text stay small.
    QString Postfix;
    QString Prefix;
    QString Token;
    TFormatNode *MethodCallNode = nullptr; // not owned
    TFormatNode *MethodNode = nullptr;     // not owned
    TFormatNode *NextNode = nullptr;       // not owned
    TFormatNode *PrevNode = nullptr;       // not owned
    int Indent = 0;
    int LenAlign = 0;
    int Level = 0;
    int LevelComma = 0;
    int LevelParen = 0;
    int LevelSQL = 0;
    int LevelStatement = 0;
    int MaxLevelComma = 0;
    int MaxParamLength = 0;
    int Index = 0;
    // The layout's word-list id of Token, looked up on first use.
    static constexpr int WordUnknown = -2;
    mutable int WordId = WordUnknown;
    TDBAStatementState DbaState = daNone;
    TDeleteStatementState DeleteState = dlNone;
    TExceptStatementState ExceptState = exNone;
    TExecuteStatementState ExecuteState = xtNone;
    TFetchStatementState FetchState = ftNone;
    TInsertStatementState InsertState = inNone;
    TTokenType KeywordType = ttNull;
    TMergeStatementState MergeState = mgNone;
    bool NoFormat = false;
    // Whether blanks, and line breaks among them, stand in the text between the node before
    // and this one (blank runs and line breaks get no node of their own).
    bool BlankBefore = false;
    bool BreakBefore = false;
    TPLSQLStatementType PLSQLState = plNone;
    TPLSQLStatementSubType PLSQLSubState = plsNone;
    TScriptStatementState ScriptState = scNone;
    TSelectStatementState SelectState = slNone;
    TSQLStatementType SQLElementType = sqlNone;
    TSQLStatementSubType SQLElementSubType = sqsNone;
    TTokenType TokenType = ttNull;
    TUpdateStatementState UpdateState = upNone;

    bool PLSQLNode() const;
    bool InParenthesis() const;
    bool InSQLFieldList() const;
    QString PrefixAsText() const;
    QString PostfixAsText() const;
    bool EqualNode(const TFormatNode &Other) const;
};

// The nodes of one run, owned, with the names seen in the text.
class TFormatList
{
public:
    TFormatList() = default;
    TFormatList(const TFormatList &) = delete;
    TFormatList &operator=(const TFormatList &) = delete;

    bool BreakOrderGroupBy = false;
    QString Description;
    QString FormatType;
    bool OutLineDeclaration = true;
    bool OutLineFieldPLSQL = true;
    bool OutLineParamPLSQL = true;

    // Case-insensitive name lists in the order first seen; the value is the first spelling.
    class TNameList
    {
    public:
        void Add(const QString &Name);
        bool Find(const QString &Name, QString &Declared) const;
        // Name already in upper case.
        bool FindUpper(const QString &Upper, QString &Declared) const;
        int Count() const { return int(FNames.size()); }
        const QStringList &Names() const { return FNames; }
        void Clear();

    private:
        QStringList FNames;
        QHash<QString, int> FIndex;
    };
    TNameList Parameters;
    TNameList StructureIDs;
    TNameList UserTypes;
    TNameList Variables;

    int Count() const { return int(FNodes.size()); }
    TFormatNode *Node(int Index) const { return FNodes[size_t(Index)]; }
    TFormatNode *Add(std::unique_ptr<TFormatNode> Node);
    // A fresh node at the end of the list.
    TFormatNode *AddNew();
    void Reserve(int Count);
    void Clear();
    void RemoveNode(TFormatNode *Node);
    // Frees nodes already unlinked from their neighbours, in one pass.
    void RemoveNodes(const std::vector<TFormatNode *> &Nodes);
    // The text the nodes were read from: tokens share its characters, so the list holds it.
    void KeepSource(const QString &Source) { FSource = Source; }

private:
    // Nodes live in blocks so that a long text does not cost one allocation per token; a
    // removed node stays in its block until the list is cleared. Blocks double in size; the
    // large ones ask for huge memory pages, as touching fresh memory page by page costs more
    // than the formatting itself.
    struct TNodeBlock {
        TFormatNode *Nodes = nullptr;
        int Capacity = 0;
        int Used = 0;
        bool Aligned = false;
    };
    static void FreeBlock(TNodeBlock &Block);
    std::vector<TNodeBlock> FBlocks;
    std::vector<TFormatNode *> FNodes; // not owned: in FBlocks
    QString FSource;

public:
    ~TFormatList();
};

// The SQL formatter: formats, merges into one line or strips comments of the text last
// written to SQL. One instance serves the program (FormatSQLManager()).
class TFormatSQLManager
{
public:
    TFormatSQLManager();
    ~TFormatSQLManager();
    TFormatSQLManager(const TFormatSQLManager &) = delete;
    TFormatSQLManager &operator=(const TFormatSQLManager &) = delete;

    bool AlignFieldList = false;
    bool BreakAfterSQL = false;
    bool BreakAfterWhere = true;
    bool BreakOrderGroupBy = false;
    TCharCase Case_Exception = ccInitCap;
    TCharCase Case_Key = ccUpper;
    TCharCase Case_Other = ccLower;
    TCharCase Case_ParamSQL = ccUpper;
    TCharCase Case_ParamPLSQL = ccUpper;
    TCharCase Case_Type = ccUpper;
    TCharCase Case_StructureID = ccAsDeclared;
    TCharCase Case_UserType = ccAsDeclared;
    TCharCase Case_Variable = ccAsDeclared;
    bool FunctionReturnOnNewLine = false;
    int Indent = 1;
    bool IndentComment = true;
    bool IndentMethod = true;
    bool IndentMethodInPackageBody = true;
    bool IndentMethodInTypeBody = true;
    int MaxLineLen = 0;
    bool OutLineDeclaration = true;
    bool OutLineFieldPLSQL = true;
    bool OutLineParamPLSQL = true;
    bool PackageExtraLineSpace = false;
    int PackageLineSpace = 1;
    bool PackageSpaceFirstMethod = false;
    bool PackageSpaceLastMethod = false;
    bool PackageBodyExtraLineSpace = true;
    int PackageBodyLineSpace = 1;
    bool ReformatComment = false;
    bool RightAlignKeywords = false;
    bool SpaceComma = true;
    bool SpaceCommaSQL = false;
    bool SpaceCommaPLSQLParamList = false;
    bool SpaceParenInner = false;
    bool SpaceParenOuter = true;
    bool TypeBodyExtraLineSpace = true;
    bool UnindentBooleanOperator = true;

    // Write: a new input text (settings re-read, parser started). Read: the last result.
    void SetSQL(const QString &Text);
    QString SQL() const { return Return; }

    // Formats the text last written to SQL. Text the formatter cannot lay out without changing
    // its meaning (incomplete or not SQL) comes back unchanged.
    void FormatSQL();
    QString MergeSQL();
    QString StripCommentSQL();
    // Copies the configuration store's formatter settings (defaults without a store).
    void NotifySettingsChanged();
    // Tests and previews: keep the values set on the manager instead of re-reading the store.
    bool UseOwnSettings = false;

    // The node list of the last FormatSQL run (for the node file); empty after other runs.
    TFormatList *LastFormatList() const { return FLastList.get(); }
    TdtmSQLFormatLoader *Loader() const { return FLoader.get(); }

    TSQLContextParser QueryParser;
    QString Token;
    TTokenType TokenType = ttNull;
    QString Return;

private:
    QString FormatText(const QString &Text);
    void BuildNodes(TFormatList &List);
    void FillNodeState(TFormatNode *Node, TTokenType KeywordKind, bool NoFormat);
    void UpdateNodes(TFormatList &List);
    void SetIdentifierType(TFormatList &List, TFormatNode *Node);
    void SetCommentType(TFormatNode *Node);
    void SetNodeCase(TFormatList &List, TFormatNode *Node);
    void ApplyNodeCase(TFormatNode *Node, TCharCase First, TCharCase Rest);
    QString WriteResult(TFormatList &List);
    bool SameMeaning(const QString &Before, const QString &After);

    // Layout (FormatSQLLayout.cpp).
    void LayoutSQL(TFormatNode *Node);
    void LayoutPLSQL(TFormatNode *Node);
    void LayoutSQLKinds(TFormatNode *Node, QString &P, QString &S);
    void FinalSteps(TFormatNode *Node, QString &P, QString &S);
    QString Indentation(const TFormatNode *Node, int D, int A) const;
    int LineColumn(const TFormatNode *Node) const;
    TFormatNode *MatchingOpenParen(TFormatNode *Node) const;
    // The last of Nodes (in text order) that is Node or stands before it.
    static TFormatNode *LastNodeUpTo(const std::vector<TFormatNode *> &Nodes,
                                     const TFormatNode *Node);
    int ParenColumn(TFormatNode *Node) const;
    TFormatNode *ClauseStart(TFormatNode *Node, int Level, bool ClauseWords) const;
    int AlignColumn(TFormatNode *Node) const;
    int KeywordColumn(TFormatNode *Node, bool Operator) const;
    QString AlignedLineBreak(TFormatNode *Node);
    void AfterComma(TFormatNode *Node, QString &P);
    void AfterLineComment(TFormatNode *Node, QString &P);
    void CommentText(TFormatNode *Node, const QString &P);
    bool IsStatementStart(TFormatNode *Node, TFormatNode *N, bool ClauseWords) const;

    QStringList FSQL;
    bool FHasSQL = false;
    std::vector<TFormatSourceToken> FSourceTokens; // of the run in progress
    TFormatNode *FFirstNode = nullptr; // not owned
    // Where the layout looks back to, filled when the list completes itself: the opening
    // parentheses of each depth and the INTO keywords, in text order (not owned). Searched by
    // node index instead of a link on every node, which a long text has a million of.
    std::array<std::vector<TFormatNode *>, 101> FOpenParens;
    std::vector<TFormatNode *> FIntoNodes;
    std::unique_ptr<TFormatList> FLastList;
    std::unique_ptr<TdtmSQLFormatLoader> FLoader;
};

// The program's formatter, created on first use.
TFormatSQLManager *FormatSQLManager();
