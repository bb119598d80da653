/*
 * Reads Oracle-style partitioning clauses of CREATE TABLE, CREATE INDEX and ALTER TABLE and keeps
 * the result as rows of brv_part_objects (one scheme per object) and brv_partitions (partitions,
 * with subpartitions under a parent_id). The rows of a partitioned table stay in one SQLite table;
 * a partition is a condition on the key columns. TPartText turns the clause text into TClause and
 * TDef, EvaluateBound makes literals of the bounds, and RecordPartition checks and inserts. ALTER
 * works from a loaded scheme, changes rows and catalogue, then renumbers positions and makes the
 * guards again. Errors leave through PartFail as exceptions, possibly after some rows are written,
 * so callers need a transaction around the work.
 */
#include "engine/ddl/Partitions.h"

#include "engine/ddl/AdminStatements.h"

#include "engine/storage/PartitionCatalog.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/LobStore.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"
#include "engine/dict/Dictionary.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/sql/Lexer.h"
#include "engine/sql/Parser.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

#include <algorithm>

namespace engine {

using namespace partitions;

namespace {

// ---------------------------------------------------------------------------------------------
// Reading the partitioning clauses

struct TDef {
    // Empty when the clause gives no name; a system name is then made when the partition is
    // recorded.
    QString Name;
    QString BoundKind;  // "LESS THAN", "VALUES", ""
    std::vector<std::pair<QString, int>> Items;  // bound items as written, with their offsets
    // Subpartitions listed in parentheses after the partition. Def reads such a list for a
    // partition and not for a subpartition, so the nesting is one level deep.
    std::vector<TDef> Subs;
    // The n of SUBPARTITIONS n on this partition. 0 means it was not given, and the template or
    // the count of the table applies.
    int SubCount = 0;
    int Offset = -1;
    QString Tablespace;  // TABLESPACE ts of the (sub)partition, as the catalogue names it
    int TablespaceOffset = -1;
};

// What a PARTITION BY clause says, before any bound is evaluated. ALTER TABLE has no such clause
// to read, so ClauseOf builds one from the loaded scheme and both paths can share RecordPartition.
struct TClause {
    QString Method;
    QStringList Columns;
    // Holds two different things: the text inside INTERVAL (..) for RANGE, or the word AUTOMATIC
    // for LIST. Empty means neither, so code that tests it must look at Method as well.
    QString Interval;
    // The word NONE, not an empty string, stands for no subpartitioning. The checks below compare
    // with it, and ClauseOf turns an empty value of a loaded scheme into it.
    QString SubMethod = QStringLiteral("NONE");
    QStringList SubColumns;
    // Definitions from SUBPARTITION TEMPLATE (..), used for a partition that has neither a
    // subpartition list nor a count of its own.
    std::vector<TDef> Template;
    int SubCount = 0;
    // The n of PARTITIONS n. It matters only when Defs is empty, since written definitions decide
    // the number themselves.
    int Count = 0;
    std::vector<TDef> Defs;
};

// Cursor over the tokens of one clause. Accept and AcceptOp move on only when they match, Expect
// and ExpectOp raise an error instead, and the larger readers (Items, Def, PartitionBy) are built
// from these. The original text is kept beside the tokens so that expressions can be cut out as
// written.
class TPartText {
public:
    // base is where the clause starts in the caller's text, and it is added to each reported
    // position: a lexer error at 5 in a clause that starts at 40 is reported at 45.
    TPartText(const QString &text, int base) : FText(text), FBase(base)
    {
        TLexResult lex = LexSql(text);
        if (lex.Error) {
            PartFail(lex.Error->OraCode, lex.Error->Message, base + lex.Error->Offset);
        }
        FTokens = std::move(lex.Tokens);
    }

    // Clamped to the last token, so looking past the end gives that token again. The token list
    // must hold at least one token, as size() - 1 would wrap on an empty one.
    const TToken &Cur() const { return FTokens[std::min(FPos, FTokens.size() - 1)]; }
    const TToken &Peek(size_t n) const { return FTokens[std::min(FPos + n, FTokens.size() - 1)]; }
    bool AtEnd() const { return Cur().Kind == TTokenKind::tkEnd || Cur().IsOp(";"); }
    bool Is(const char *w) const { return Cur().IsWord(w); }
    bool IsOp(const char *op) const { return Cur().IsOp(op); }
    // Stays put on the last token. A loop that calls it must therefore test for the end itself, or
    // it would not finish.
    void Next() { if (FPos < FTokens.size() - 1) ++FPos; }
    bool Accept(const char *w)
    {
        if (Is(w)) {
            Next();
            return true;
        }
        return false;
    }
    bool AcceptOp(const char *op)
    {
        if (IsOp(op)) {
            Next();
            return true;
        }
        return false;
    }
    int Offset() const { return FBase + Cur().Offset; }
    void Expect(const char *w)
    {
        if (!Accept(w)) {
            PartFail(905, QStringLiteral("missing keyword"), Offset());
        }
    }
    // Meant for parentheses: anything but a closing one is reported as a missing left parenthesis.
    void ExpectOp(const char *op)
    {
        if (!AcceptOp(op)) {
            if (QLatin1String(op) == QLatin1String(")")) {
                PartFail(907, QStringLiteral("missing right parenthesis"), Offset());
            }
            PartFail(906, QStringLiteral("missing left parenthesis"), Offset());
        }
    }
    // Also used for column names and for the table of EXCHANGE, so a bad name there is reported
    // with the same partition name error.
    QString Ident()
    {
        if (!Cur().IsIdent()) {
            PartFail(14006, QStringLiteral("invalid partition name"), Offset());
        }
        const QString name = Cur().Text;
        Next();
        return name;
    }
    // Needs at least one name: with empty parentheses Ident meets the closing one and fails.
    QStringList IdentList()
    {
        QStringList names;
        ExpectOp("(");
        do {
            names << Ident();
        } while (AcceptOp(","));
        ExpectOp(")");
        return names;
    }
    void SkipBalanced()
    {
        // Called on an opening parenthesis, it moves just past the matching one: for (a (b) c) the
        // depth goes 1, 2, 1, 0. On any other token the depth stays 0 and the loop ends after that
        // single token.
        int depth = 0;
        do {
            if (IsOp("(")) {
                ++depth;
            } else if (IsOp(")")) {
                --depth;
            }
            // Tested before Next, which does not move at the end; without this an unclosed
            // parenthesis would loop forever.
            if (Cur().Kind == TTokenKind::tkEnd) {
                PartFail(907, QStringLiteral("missing right parenthesis"), Offset());
            }
            Next();
        } while (depth > 0);
    }
    // ( item, item, .. ): the items as written
    std::vector<std::pair<QString, int>> Items()
    {
        std::vector<std::pair<QString, int>> items;
        ExpectOp("(");
        while (true) {
            const size_t start = FPos;
            int depth = 0;
            // Only a comma or closing parenthesis at depth 0 ends an item, so (TO_DATE('x', 'y'),
            // 5) gives two items and not three.
            while (!(depth == 0 && (IsOp(",") || IsOp(")")))) {
                if (Cur().Kind == TTokenKind::tkEnd) {
                    PartFail(907, QStringLiteral("missing right parenthesis"), Offset());
                }
                if (IsOp("(")) {
                    ++depth;
                } else if (IsOp(")")) {
                    --depth;
                }
                Next();
            }
            // Nothing stood between two separators, as in (1,,2) or ().
            if (FPos == start) {
                PartFail(936, QStringLiteral("missing expression"), Offset());
            }
            // The item is cut from the source text by token offsets instead of being put together
            // from tokens, which keeps its spacing and quoting for evaluation and for the high
            // value shown later.
            const int from = FTokens[start].Offset;
            const int to = FTokens[FPos - 1].End();
            items.emplace_back(FText.mid(from, to - from), FBase + from);
            if (AcceptOp(")")) {
                break;
            }
            Next();  // ,
        }
        return items;
    }
    int Number()
    {
        if (Cur().Kind != TTokenKind::tkNumber) {
            PartFail(936, QStringLiteral("missing expression"), Offset());
        }
        // toInt gives 0 for text that is no int, such as a fraction or a number out of range, and
        // the readers of these counts take 0 as not given.
        const int n = Cur().Text.toInt();
        Next();
        return n;
    }
    // Storage and placement words of a partition: no meaning here but its tablespace, which goes
    // to d (a quoted name keeps its case).
    void SkipAttributes(TDef &d)
    {
        // Stops in front of whatever the caller must still read: a comma, a closing parenthesis, a
        // subpartition count or list, or a trailing clause such as INTO or UPDATE INDEXES. Def
        // calls it several times on one TDef, so a later TABLESPACE replaces an earlier one.
        while (!AtEnd() && !IsOp(",") && !IsOp(")")) {
            if (Is("TABLESPACE") && Peek(1).IsIdent()) {
                Next();
                d.TablespaceOffset = Offset();
                d.Tablespace = Cur().Text;
                Next();
            } else if (IsOp("(")) {
                // This parenthesis opens the subpartition list, which Def reads. Others, such as
                // the one after STORAGE, are skipped with their content.
                if (Peek(1).IsWord("SUBPARTITION")) {
                    return;
                }
                SkipBalanced();
            } else if (Is("SUBPARTITIONS") || Is("UPDATE") || Is("INTO") || Is("WITH") || Is("WITHOUT") ||
                       Is("INCLUDING") || Is("EXCLUDING")) {
                return;
            } else {
                Next();
            }
        }
    }
    // Reads one definition: optional name, optional bound, then attributes, a subpartition count
    // and a subpartition list. Attributes may stand before, between and after these, hence the
    // repeated SkipAttributes. For a partition it calls itself with sub set for each entry of the
    // list. Whether the bound suits the partitioning method is left to RecordPartition and
    // RecordSubpartitions.
    TDef Def(bool sub)
    {
        TDef d;
        d.Offset = Offset();
        Expect(sub ? "SUBPARTITION" : "PARTITION");
        // The name may be left out, so a word that can follow PARTITION directly must not be taken
        // for one: PARTITION VALUES LESS THAN (10) leaves Name empty. A new attribute word that
        // may come first belongs in this list.
        if (Cur().IsIdent() && !Is("VALUES") && !Is("TABLESPACE") && !Is("STORAGE") && !Is("COMPRESS") &&
            !Is("NOCOMPRESS") && !Is("LOGGING") && !Is("NOLOGGING") && !Is("SUBPARTITIONS")) {
            d.Name = Ident();
        }
        if (Accept("VALUES")) {
            if (Accept("LESS")) {
                Expect("THAN");
                d.BoundKind = QStringLiteral("LESS THAN");
            } else {
                d.BoundKind = QStringLiteral("VALUES");
            }
            d.Items = Items();
        }
        SkipAttributes(d);
        if (Accept("SUBPARTITIONS")) {
            d.SubCount = Number();
            SkipAttributes(d);
        }
        if (!sub && IsOp("(") && Peek(1).IsWord("SUBPARTITION")) {
            Next();
            do {
                d.Subs.push_back(Def(true));
            } while (AcceptOp(","));
            ExpectOp(")");
        }
        SkipAttributes(d);
        return d;
    }
    TClause PartitionBy()
    {
        // The parts are read in a fixed order: method and columns, AUTOMATIC or INTERVAL,
        // SUBPARTITION BY with its template or count, PARTITIONS n, and last the list of
        // definitions. Text after that list is left unread.
        TClause c;
        Expect("PARTITION");
        Expect("BY");
        c.Method = Cur().Text;
        if (!Is("RANGE") && !Is("LIST") && !Is("HASH")) {
            PartFail(14151, QStringLiteral("invalid table partitioning method"), Offset());
        }
        Next();
        c.Columns = IdentList();
        if (c.Method == QLatin1String("LIST") && Accept("AUTOMATIC")) {
            // a value no partition lists gets a partition of its own when a row brings it
            c.Interval = QStringLiteral("AUTOMATIC");
            if (Accept("STORE")) {
                Expect("IN");
                SkipBalanced();
            }
        } else if (Accept("INTERVAL")) {
            // SkipBalanced leaves the cursor just behind the closing parenthesis, so FPos - 1 is
            // that parenthesis. For (100) at offset 20 it lies at 24, and mid(21, 3) gives 100.
            const int from = Cur().Offset;
            SkipBalanced();
            c.Interval = FText.mid(from + 1, FTokens[FPos - 1].Offset - from - 1).trimmed();
            if (Accept("STORE")) {
                Expect("IN");
                SkipBalanced();
            }
        }
        if (Is("SUBPARTITION") && Peek(1).IsWord("BY")) {
            Next();
            Next();
            c.SubMethod = Cur().Text;
            if (!Is("RANGE") && !Is("LIST") && !Is("HASH")) {
                PartFail(14151, QStringLiteral("invalid table partitioning method"), Offset());
            }
            Next();
            c.SubColumns = IdentList();
            // A template is either a list of definitions in parentheses or a bare number, which
            // then counts the same as SUBPARTITIONS n.
            if (Is("SUBPARTITION") && Peek(1).IsWord("TEMPLATE")) {
                Next();
                Next();
                if (AcceptOp("(")) {
                    do {
                        c.Template.push_back(Def(true));
                    } while (AcceptOp(","));
                    ExpectOp(")");
                } else {
                    c.SubCount = Number();
                }
            } else if (Accept("SUBPARTITIONS")) {
                c.SubCount = Number();
                if (Accept("STORE")) {
                    Expect("IN");
                    SkipBalanced();
                }
            }
        }
        if (Accept("PARTITIONS")) {
            c.Count = Number();
            if (Accept("STORE")) {
                Expect("IN");
                SkipBalanced();
            }
        }
        if (AcceptOp("(")) {
            do {
                c.Defs.push_back(Def(false));
            } while (AcceptOp(","));
            ExpectOp(")");
        }
        return c;
    }

private:
    QString FText;
    int FBase = 0;
    std::vector<TToken> FTokens;
    size_t FPos = 0;
};

// ---------------------------------------------------------------------------------------------
// Bounds

QString LiteralOf(sqlite3_stmt *stmt, int col)
{
    // Writes a result column as SQL literal text, so that a bound can be stored, compared and put
    // into later statements without evaluating its expression again.
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT:
        // 17 significant digits are enough to bring back the same double when the text is read
        // again.
        return QString::number(sqlite3_column_double(stmt, col), 'g', 17);
    case SQLITE_NULL:
        return QStringLiteral("NULL");
    default:
        return SqlText(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col))));
    }
}

// One bound in two parallel forms: Literals holds the evaluated values used for comparing and
// routing, HighValue the text to show. Both stay empty for HASH.
struct TBound {
    QStringList Literals;
    QString HighValue;
};

// Turns written bound items into literals by letting SQLite compute them. With RANGE item i
// belongs to key column i, and the count must equal the number of keys; with LIST each item is a
// value of the first key. keys must not be empty.
TBound EvaluateBound(TSessionImpl &s, long long tableId, const std::vector<TKeyColumn> &keys,
                     const std::vector<std::pair<QString, int>> &items, bool list)
{
    // Functions and type words a bound may use. Any other bare identifier, such as a column name,
    // is refused further down, which keeps the bound a constant.
    static const QStringList allowed = {QStringLiteral("TO_DATE"), QStringLiteral("TO_TIMESTAMP"),
                                        QStringLiteral("TO_TIMESTAMP_TZ"), QStringLiteral("DATE"),
                                        QStringLiteral("TIMESTAMP"), QStringLiteral("TO_NUMBER"),
                                        QStringLiteral("TO_CHAR"), QStringLiteral("INTERVAL")};
    TBound b;
    QStringList shown;
    // Must come before the loop, which uses the item number as an index into keys for RANGE.
    if (!list && items.size() > keys.size()) {
        PartFail(14036, QStringLiteral("partition bound value too large for column"), items.back().second);
    }
    const auto table = TCatalog(s.Conn).FindObject(tableId);
    const std::vector<TCatColumn> columns = TCatalog(s.Conn).TableColumns(tableId);
    for (size_t i = 0; i < items.size(); ++i) {
        const QString &text = items[i].first;
        const int offset = items[i].second;
        const TKeyColumn &k = keys[list ? 0 : i];
        const QString upper = text.trimmed().toUpper();
        // These words are kept as they are instead of being evaluated, and later code looks for
        // them by name. MAXVALUE belongs to RANGE alone, NULL and DEFAULT to LIST alone.
        if (upper == QLatin1String("MAXVALUE") || upper == QLatin1String("NULL") ||
            (list && upper == QLatin1String("DEFAULT"))) {
            if (list && upper == QLatin1String("MAXVALUE")) {
                PartFail(14310, QStringLiteral("VALUES LESS THAN or AT clause cannot be used with List partitioned tables"), offset);
            }
            if (!list && upper == QLatin1String("NULL")) {
                PartFail(14019, QStringLiteral("partition bound element must be one of: string, datetime or interval literal, number, or MAXVALUE"), offset);
            }
            b.Literals << upper;
            shown << upper;
            continue;
        }
        const TLexResult lex = LexSql(text);
        for (const TToken &t : lex.Tokens) {
            if ((t.Kind == TTokenKind::tkIdentifier && !allowed.contains(t.Text)) ||
                t.Kind == TTokenKind::tkQuotedIdentifier || t.Kind == TTokenKind::tkBind) {
                PartFail(14019, QStringLiteral("partition bound element must be one of: string, datetime or interval literal, number, or MAXVALUE"), offset);
            }
        }
        QString expr = text;
        if (k.Type.IsDatetime() || k.Type.IsNumeric()) {
            // A datetime or numeric item is brought to the type of the key column before
            // evaluation: 5 for a NUMBER key becomes CAST((5) AS NUMBER). Character items go in
            // unchanged and have their length checked below.
            expr = QStringLiteral("CAST((%1) AS %2)").arg(text, k.Type.Code == TOraTypeCode::otNumber ? QStringLiteral("NUMBER") : k.Type.DataTypeName());
        }
        const TExprParseResult parsed = ParseExpression(expr);
        if (!parsed.Expr) {
            PartFail(14019, QStringLiteral("partition bound element must be one of: string, datetime or interval literal, number, or MAXVALUE"), offset);
        }
        TTranslator translator(s, expr);
        // The translated expression is run as a plain SELECT without a table, and the first column
        // of its row is the value of the bound.
        const QString sql = translator.TableExpression(*parsed.Expr, table->Owner, table->Name, columns).Sql;
        TSqlStmt eval(s.Conn, QStringLiteral("SELECT ") + sql);
        eval.Step();
        const QString lit = LiteralOf(eval.Handle(), 0);
        // The length is counted in UTF-8 bytes, so one accented letter can take two. A type length
        // of 0 switches the check off.
        if (k.Type.IsCharacter() && k.Type.Length > 0 && TextOfLiteral(lit).toUtf8().size() > k.Type.Length) {
            PartFail(14036, QStringLiteral("partition bound value too large for column"), offset);
        }
        b.Literals << lit;
        shown << HighValueItem(k, text, lit);
    }
    if (!list) {
        // With the earlier check for too many items, this makes a RANGE bound hold exactly one
        // value for each key column.
        while (b.Literals.size() < int(keys.size())) {
            PartFail(14017, QStringLiteral("partition bound list contains too few elements"), items.empty() ? -1 : items.front().second);
        }
    }
    // SPLIT takes the high value of a list partition apart again at this same separator, so the
    // two must stay alike.
    b.HighValue = shown.join(QStringLiteral(", "));
    return b;
}

// ---------------------------------------------------------------------------------------------
// Recording

void RequireUniqueName(sqlite3 *db, long long objId, const QString &name, int offset)
{
    // Names are unique within one object across both levels. The join takes the object from the
    // parent row for a subpartition and from the row itself for a partition, so neither may take a
    // name the other uses.
    if (SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_partitions p LEFT JOIN brv_partitions q ON q.part_id = p.parent_id "
                                     "WHERE coalesce(q.obj_id, p.obj_id) = ? AND p.partition_name = ?"),
                  {objId, name})
            .isValid()) {
        PartFail(14012, QStringLiteral("resulting partition name conflicts with that of an existing partition"), offset);
    }
}

// The tablespace a (sub)partition names: it must exist and take a table's segments.
void RequirePartTablespace(sqlite3 *db, const QString &tablespace, int offset)
{
    if (!tablespace.isEmpty()) {
        RequireTablespace(db, tablespace, offset);
    }
}

// The tablespace is written by an update after InsertPart, whose arguments do not carry it. An
// empty name leaves the column as the insert made it.
void RecordPartTablespace(sqlite3 *db, long long partId, const QString &tablespace)
{
    if (!tablespace.isEmpty()) {
        TSqlStmt upd(db, QStringLiteral("UPDATE brv_partitions SET tablespace_name = ? WHERE part_id = ?"));
        upd.Bind(1, tablespace).Bind(2, partId).Run();
    }
}

// Subpartitions of one partition: explicit ones, the template's, or n hash subpartitions. One
// without a tablespace of its own lies in its partition's.
void RecordSubpartitions(TSessionImpl &s, long long tableId, long long partId, const QString &partName,
                         const TClause &c, const TDef &d, const std::vector<TKeyColumn> &subKeys)
{
    // A table without subpartitioning has nothing to record here, but a partition that still lists
    // or counts subpartitions is an error.
    if (c.SubMethod == QLatin1String("NONE")) {
        if (!d.Subs.empty() || d.SubCount > 0) {
            PartFail(14160, QStringLiteral("this physical attribute may not be specified for a table subpartition"), d.Offset);
        }
        return;
    }
    // Order of preference: the partition's own list, its own count, the template, the count of the
    // table, and at last one subpartition. With SUBPARTITIONS 4 on the table, a partition that
    // says SUBPARTITIONS 2 gets 2 and one that says nothing gets 4.
    std::vector<TDef> subs = d.Subs;
    bool templated = false;
    if (subs.empty() && d.SubCount == 0 && !c.Template.empty()) {
        subs = c.Template;
        templated = true;
    }
    int count = d.SubCount > 0 ? d.SubCount : c.SubCount;
    if (subs.empty() && count <= 0) {
        count = 1;
    }
    int position = 0;
    if (subs.empty()) {
        for (int i = 0; i < count; ++i) {
            // Subpartitions made from a count have system names and no bound.
            RecordPartTablespace(s.Conn, InsertPart(s.Conn, tableId, partId, NewSystemName(s.Conn, true), ++position, {}, {}),
                                 d.Tablespace);
        }
        return;
    }
    // Starts empty for each partition: subpartition bounds must rise within one partition, not
    // across the table.
    QStringList previous;
    for (const TDef &sd : subs) {
        RequirePartTablespace(s.Conn, sd.Tablespace, sd.TablespaceOffset);
        QString name = sd.Name.isEmpty() ? NewSystemName(s.Conn, true) : sd.Name;
        if (templated) {
            // The same template serves several partitions, so the partition name goes in front to
            // keep names apart: template entry A under P1 becomes P1_A. SPLIT relies on this
            // prefix when it renames subpartitions.
            name = partName + QLatin1Char('_') + sd.Name;
        }
        RequireUniqueName(s.Conn, tableId, name, sd.Offset);
        TBound b;
        if (c.SubMethod != QLatin1String("HASH")) {
            if (sd.BoundKind.isEmpty()) {
                PartFail(14217, QStringLiteral("VALUES clause must be specified for a subpartition"), sd.Offset);
            }
            b = EvaluateBound(s, tableId, subKeys, sd.Items, c.SubMethod == QLatin1String("LIST"));
            // The bound must be strictly higher; an equal one would leave the subpartition without
            // a possible row.
            if (c.SubMethod == QLatin1String("RANGE") && !previous.isEmpty() &&
                CompareBounds(s.Conn, subKeys, b.Literals, previous) <= 0) {
                PartFail(14074, QStringLiteral("partition bound must collate higher than that of the last partition"), sd.Offset);
            }
            previous = b.Literals;
        }
        RecordPartTablespace(s.Conn, InsertPart(s.Conn, tableId, partId, name, ++position, b.HighValue, b.Literals),
                             sd.Tablespace.isEmpty() ? d.Tablespace : sd.Tablespace);
    }
}

// Checks one partition, inserts its row and then its subpartitions, which need the new id as their
// parent. previous is the bound of the partition below, empty for the first; the evaluated bound
// goes out through bound so that the caller can pass it in for the next. tableId may also be the
// id of a global index. Name, bound and tablespace are checked before the partition's insert, but
// a failing subpartition leaves rows behind for the caller's rollback.
long long RecordPartition(TSessionImpl &s, long long tableId, const TClause &c, const TDef &d, int position,
                          const std::vector<TKeyColumn> &keys, const std::vector<TKeyColumn> &subKeys,
                          const QStringList &previous, TBound *bound)
{
    const QString name = d.Name.isEmpty() ? NewSystemName(s.Conn, false) : d.Name;
    RequireUniqueName(s.Conn, tableId, name, d.Offset);
    TBound b;
    if (c.Method == QLatin1String("HASH")) {
        // HASH places rows without bounds, so a VALUES clause has no meaning for it.
        if (!d.BoundKind.isEmpty()) {
            PartFail(14151, QStringLiteral("invalid table partitioning method"), d.Offset);
        }
    } else {
        if (d.BoundKind.isEmpty()) {
            if (c.Method == QLatin1String("RANGE")) {
                PartFail(14005, QStringLiteral("missing RANGE partition bound"), d.Offset);
            }
            PartFail(14308, QStringLiteral("partition bound element must be one of: string, datetime or interval literal, number, or NULL"),
                     d.Offset);
        }
        // Fails when exactly one side holds: RANGE needs LESS THAN, and LIST must not have it.
        if ((c.Method == QLatin1String("RANGE")) != (d.BoundKind == QLatin1String("LESS THAN"))) {
            PartFail(14310, QStringLiteral("VALUES LESS THAN or AT clause cannot be used with List partitioned tables"), d.Offset);
        }
        b = EvaluateBound(s, tableId, keys, d.Items, c.Method == QLatin1String("LIST"));
        // A bound equal to the previous one fails too: after 100, another 100 compares as 0. ALTER
        // TABLE .. ADD catches this error code and reports its own, so a change of the code must
        // be made in both places.
        if (c.Method == QLatin1String("RANGE") && !previous.isEmpty() &&
            CompareBounds(s.Conn, keys, b.Literals, previous) <= 0) {
            PartFail(14037, QStringLiteral("partition bound of partition \"%1\" is too high").arg(name), d.Offset);
        }
    }
    RequirePartTablespace(s.Conn, d.Tablespace, d.TablespaceOffset);
    const long long id = InsertPart(s.Conn, tableId, 0, name, position, b.HighValue, b.Literals);
    RecordPartTablespace(s.Conn, id, d.Tablespace);
    RecordSubpartitions(s, tableId, id, name, c, d, subKeys);
    if (bound != nullptr) {
        *bound = b;
    }
    return id;
}

void RequireDistinctListValues(sqlite3 *db, long long tableId)
{
    // Works on the recorded rows, so it must run after the partitions of the statement are
    // inserted; that way old and new ones are checked together. Values are compared as evaluated
    // literals, and a value repeated inside one partition fails as well.
    const auto scheme = LoadScheme(db, tableId);
    if (!scheme || scheme->Method != QLatin1String("LIST")) {
        return;
    }
    QStringList seen;
    int defaults = 0;
    for (const TPart &p : scheme->Parts) {
        for (const QString &v : p.Bound) {
            // DEFAULT is counted apart from the values, so a second one gets its own error instead
            // of being called a duplicate value.
            if (v == QLatin1String("DEFAULT")) {
                ++defaults;
                continue;
            }
            if (seen.contains(v)) {
                PartFail(14312, QStringLiteral("Value %1 already exists in partition %2").arg(TextOfLiteral(v), p.Name));
            }
            seen << v;
        }
    }
    if (defaults > 1) {
        PartFail(14318, QStringLiteral("DEFAULT partition must be last partition specified"));
    }
}

void RenumberPositions(sqlite3 *db, long long objId)
{
    // Numbers the rows under each parent from 1 without gaps, by old position and then by part_id:
    // after the second of four is dropped, 1, 3, 4 become 1, 2, 3. The parents are compared with
    // IS because partitions have a NULL parent_id, and NULL = NULL would not match.
    SqlExec(db, QStringLiteral("UPDATE brv_partitions SET position = (SELECT count(*) FROM brv_partitions q WHERE "
                               "q.obj_id = brv_partitions.obj_id AND q.parent_id IS brv_partitions.parent_id AND "
                               "(q.position < brv_partitions.position OR (q.position = brv_partitions.position AND "
                               "q.part_id <= brv_partitions.part_id))) WHERE obj_id = %1").arg(objId));
}

} // namespace

// Makes the partition tables when a database first needs them and can be called again at no harm,
// as an existing brv_partitions ends it at once. The dictionary is refreshed only after the tables
// have been created.
void EnsurePartitionCatalog(TCatalog &cat)
{
    if (SqlScalar(cat.Db(), QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'brv_partitions'")).isValid()) {
        return;
    }
    CreatePartitionCatalog(cat.Db());
    RefreshPartitionDictionary(cat);
}

// Expects the table to be in the catalogue with its columns, because key columns are looked up by
// tableId. The scheme row is written first, then the partitions in written order, then the checks
// that need them together, and the guards last.
void CreateTablePartitions(TSessionImpl &s, long long tableId, const QString &clauseText, int offset)
{
    TCatalog cat(s.Conn);
    EnsurePartitionCatalog(cat);
    TPartText text(clauseText, offset);
    const TClause c = text.PartitionBy();
    const std::vector<TKeyColumn> keys = KeyColumns(s.Conn, tableId, c.Columns, offset);
    const std::vector<TKeyColumn> subKeys = KeyColumns(s.Conn, tableId, c.SubColumns, offset);
    if (c.Method == QLatin1String("LIST") && keys.size() > 16) {
        PartFail(14304, QStringLiteral("List partitioning method expects a single partitioning column"), offset);
    }
    // LIST on several columns (VALUES ((a, b), ..)) is not built: every list partition matches one
    // key column.
    if ((c.Method == QLatin1String("LIST") && keys.size() > 1) ||
        (c.SubMethod == QLatin1String("LIST") && subKeys.size() > 1)) {
        PartFail(3001, QStringLiteral("unimplemented feature: multi-column LIST partitioning"),
                 offset);
    }
    if (keys.size() > 16) {
        PartFail(14035, QStringLiteral("duplicate partitioning column"), offset);
    }
    for (const TKeyColumn &k : keys) {
        if (k.Type.IsLob()) {
            PartFail(14135, QStringLiteral("a LOB column cannot serve as a partitioning column"), offset);
        }
    }
    // Interval carries AUTOMATIC as well, so this case is told apart before the interval rule
    // below. A DEFAULT partition would take each unlisted value, and no new partition would ever
    // be due.
    if (c.Interval == QLatin1String("AUTOMATIC") && c.Method == QLatin1String("LIST")) {
        for (const TDef &d : c.Defs) {
            if (std::any_of(d.Items.begin(), d.Items.end(),
                            [](const auto &item) { return item.first.trimmed().toUpper() == QLatin1String("DEFAULT"); })) {
                PartFail(14851, QStringLiteral("DEFAULT [sub]partition cannot be specified for AUTOLIST [sub]partitioned objects."),
                         offset);
            }
        }
    } else if (!c.Interval.isEmpty() && (c.Method != QLatin1String("RANGE") || keys.size() != 1)) {
        // An interval is a step along a single key, so it needs RANGE with exactly one column.
        PartFail(14750, QStringLiteral("Range partitioned table with INTERVAL clause has more than one column"), offset);
    }
    // Only HASH can do without written definitions, because its partitions need no bounds.
    if (c.Defs.empty() && c.Method != QLatin1String("HASH")) {
        PartFail(906, QStringLiteral("missing left parenthesis"), offset);
    }
    TSqlStmt rec(s.Conn, QStringLiteral("INSERT INTO brv_part_objects(obj_id, partitioning_type, subpartitioning_type, "
                                        "part_key, subpart_key, interval, def_subpart_count) VALUES(?, ?, ?, ?, ?, ?, ?)"));
    // The last value is the default number of subpartitions: 0 without subpartitioning, else the
    // size of the template or the given count, but at least 1. Missing subpartition columns and a
    // missing interval are stored as NULL.
    rec.Bind(1, tableId).Bind(2, c.Method).Bind(3, c.SubMethod).Bind(4, ToJson(c.Columns))
        .Bind(5, c.SubColumns.isEmpty() ? QVariant() : QVariant(ToJson(c.SubColumns)))
        .Bind(6, c.Interval.isEmpty() ? QVariant() : QVariant(c.Interval))
        .Bind(7, c.SubMethod == QLatin1String("NONE") ? 0 : std::max<long long>(1, c.Template.empty() ? c.SubCount : qsizetype(c.Template.size())))
        .Run();
    int position = 0;
    if (c.Defs.empty()) {
        // Only HASH gets here. PARTITIONS 4 makes four partitions with system names, and no count
        // makes one. Errors point at the start of the clause, since these partitions have no text
        // of their own.
        for (int i = 0; i < std::max(1, c.Count); ++i) {
            TDef d;
            d.Offset = offset;
            RecordPartition(s, tableId, c, d, ++position, keys, subKeys, {}, nullptr);
        }
    }
    QStringList previous;
    for (const TDef &d : c.Defs) {
        TBound b;
        RecordPartition(s, tableId, c, d, ++position, keys, subKeys, previous, &b);
        // Hands this bound on as the lower neighbour of the next partition, which is how RANGE
        // bounds are held in rising order.
        previous = b.Literals;
    }
    RequireDistinctListValues(s.Conn, tableId);
    const auto scheme = LoadScheme(s.Conn, tableId);
    CreatePartitionGuards(s.Conn, tableId);
}

// A LOCAL index takes over the scheme of its table and records no partitions of its own. A GLOBAL
// one is parsed like a table clause and has its partitions recorded under indexId, though its key
// columns are looked up in the table.
void CreateIndexPartitions(TSessionImpl &s, long long indexId, long long tableId, const QString &clauseText, int offset)
{
    TCatalog cat(s.Conn);
    const QString upper = clauseText.trimmed().toUpper();
    if (upper.startsWith(QLatin1String("LOCAL"))) {
        const auto table = LoadScheme(s.Conn, tableId);
        if (!table) {
            PartFail(14016, QStringLiteral("underlying table of a LOCAL partitioned index must be partitioned"), offset);
        }
        // Copies the table's scheme row under the index id. Nothing is written to brv_partitions,
        // and the rest of the LOCAL clause is not read.
        TSqlStmt rec(s.Conn, QStringLiteral("INSERT INTO brv_part_objects(obj_id, partitioning_type, subpartitioning_type, "
                                            "part_key, subpart_key, interval, locality) SELECT ?, partitioning_type, "
                                            "subpartitioning_type, part_key, subpart_key, interval, 'LOCAL' FROM "
                                            "brv_part_objects WHERE obj_id = ?"));
        rec.Bind(1, indexId).Bind(2, tableId).Run();
        return;
    }
    EnsurePartitionCatalog(cat);
    TPartText text(clauseText, offset);
    text.Expect("GLOBAL");
    const TClause c = text.PartitionBy();
    // A global index can be partitioned by RANGE or HASH, and without subpartitions.
    if (c.Method == QLatin1String("LIST") || c.SubMethod != QLatin1String("NONE")) {
        PartFail(14151, QStringLiteral("invalid table partitioning method"), offset);
    }
    const std::vector<TKeyColumn> keys = KeyColumns(s.Conn, tableId, c.Columns, offset);
    TSqlStmt rec(s.Conn, QStringLiteral("INSERT INTO brv_part_objects(obj_id, partitioning_type, part_key, locality) "
                                        "VALUES(?, ?, ?, 'GLOBAL')"));
    rec.Bind(1, indexId).Bind(2, c.Method).Bind(3, ToJson(c.Columns)).Run();
    int position = 0;
    QStringList previous;
    if (c.Defs.empty()) {
        for (int i = 0; i < std::max(1, c.Count); ++i) {
            InsertPart(s.Conn, indexId, 0, NewSystemName(s.Conn, false), ++position, {}, {});
        }
    }
    for (const TDef &d : c.Defs) {
        TBound b;
        RecordPartition(s, indexId, c, d, ++position, keys, {}, previous, &b);
        previous = b.Literals;
    }
    // The last bound must begin with MAXVALUE so that high key values have a partition too.
    // value(0) is empty when there were no definitions, so a RANGE clause without a list also ends
    // here.
    if (c.Method == QLatin1String("RANGE") && previous.value(0) != QLatin1String("MAXVALUE")) {
        PartFail(14021, QStringLiteral("MAXVALUE must be specified for all columns"), offset);
    }
}

// ---------------------------------------------------------------------------------------------
// ALTER TABLE .. partition operations

namespace {

// Looks among partitions, not subpartitions, and needs an exact match with case. The pointer goes
// into s.Parts and is good only as long as that scheme lives unchanged.
const TPart *FindPart(const TScheme &s, const QString &name)
{
    for (const TPart &p : s.Parts) {
        if (p.Name == name) {
            return &p;
        }
    }
    return nullptr;
}

// Since the partitions share one SQLite table, emptying a partition is a DELETE with its
// condition.
void DeleteRows(sqlite3 *db, const TObjectRef &table, const QString &condition)
{
    SqlExec(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(SqlIdent(table.SqliteName), condition));
}

QString ConditionOf(const TScheme &s, const TPart &p)
{
    // LevelCondition gets the whole list and an index, so the part must first be found by id. If
    // it is not there, the condition 0 matches no row, and a DELETE built from it removes nothing.
    for (size_t i = 0; i < s.Parts.size(); ++i) {
        if (s.Parts[i].Id == p.Id) {
            return LevelCondition(s.Method, s.Keys, s.Parts, i);
        }
    }
    return QStringLiteral("0");
}

TClause ClauseOf(const TScheme &s)
{
    // Fills the methods and the partitioning columns only; template, counts and subpartition
    // columns stay empty.
    TClause c;
    c.Method = s.Method;
    c.SubMethod = s.SubMethod.isEmpty() ? QStringLiteral("NONE") : s.SubMethod;
    for (const TKeyColumn &k : s.Keys) {
        c.Columns << k.Name;
    }
    return c;
}

// The partition named or PARTITION FOR (..)
const TPart *NamedPart(TSessionImpl &s, TPartText &t, const TScheme &scheme, const TObjectRef &table)
{
    // Resolves a partition by name or by a key value. The result points into scheme.Parts, so the
    // caller must keep that scheme alive while using it.
    const int at = t.Offset();
    if (t.Accept("FOR")) {
        const auto items = t.Items();
        const TBound b = EvaluateBound(s, table.ObjectId, scheme.Keys, items, scheme.Method == QLatin1String("LIST"));
        QStringList row;
        for (size_t i = 0; i < scheme.Keys.size() && i < size_t(b.Literals.size()); ++i) {
            // Builds a one-row subquery whose columns carry the SQL names of the keys, so the
            // routing expression can run on the given values as it would on a stored row. The
            // result counts from 1: a 2 picks Parts[1].
            row << QStringLiteral("%1 AS %2").arg(b.Literals[int(i)], scheme.Keys[i].Sql);
        }
        const QVariant position = SqlScalar(s.Conn, QStringLiteral("SELECT %1 FROM (SELECT %2)")
                                                        .arg(LevelRoute(scheme.Method, scheme.Keys, scheme.Parts), row.join(QStringLiteral(", "))));
        // No result or NULL means that the given value falls in no partition.
        if (!position.isValid() || position.isNull()) {
            PartFail(14702, QStringLiteral("The partition number is invalid or out-of-range"), at);
        }
        return &scheme.Parts[size_t(position.toLongLong() - 1)];
    }
    const QString name = t.Ident();
    const TPart *p = FindPart(scheme, name);
    if (p == nullptr) {
        PartFail(2149, QStringLiteral("Specified partition does not exist"), at);
    }
    return p;
}

void SkipUpdateIndexes(TPartText &t)
{
    // Passes over everything up to the end of the clause, whatever it says. A parenthesised part
    // is skipped as a whole, and an unclosed one still raises an error.
    while (!t.AtEnd()) {
        if (t.IsOp("(")) {
            t.SkipBalanced();
        } else {
            t.Next();
        }
    }
}

} // namespace

namespace {

// Partition operations move rows with DML, which must not fire the tables' row triggers (Oracle's
// do not): their SQLite triggers stand aside while the operation runs and are made again before
// the DDL commits (a failed operation rolls back, which brings them back as well).
void SetTriggersAside(sqlite3 *db, const QString &sqliteTable)
{
    QStringList names;
    {
        // The names are gathered first, in a scope of their own, so that reading sqlite_schema is
        // over before the drops change it. The underscores are escaped because LIKE takes a bare
        // one for any character; triggers without this prefix stay.
        TSqlStmt find(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ? AND "
                                         "name LIKE 'brv\\_trg\\_%' ESCAPE '\\'"));
        find.Bind(1, sqliteTable);
        while (find.Step()) {
            names << find.Text(0);
        }
    }
    for (const QString &name : names) {
        SqlExec(db, QStringLiteral("DROP TRIGGER %1").arg(SqlIdent(name)));
    }
}

void AlterPartitions(TSessionImpl &s, const TObjectRef &table, const QString &clauseText, int offset);

} // namespace

void AlterTablePartitions(TSessionImpl &s, const TObjectRef &table, const QString &clauseText, int offset)
{
    // Brackets the operation: row triggers off, the change itself, triggers on again. The early
    // returns inside AlterPartitions come back here, so the triggers are also installed after a
    // clause that changed nothing.
    SetTriggersAside(s.Conn, table.SqliteName);
    AlterPartitions(s, table, clauseText, offset);
    PlsqlInstallTriggers(s, table.ObjectId);
}

namespace {

// Picks the operation by its first word. Branches that change partitions or rows fall through to
// the shared end, which renumbers and makes the guards again; those with no effect return early.
void AlterPartitions(TSessionImpl &s, const TObjectRef &table, const QString &clauseText, int offset)
{
    const auto loaded = LoadScheme(s.Conn, table.ObjectId);
    if (!loaded) {
        PartFail(14501, QStringLiteral("object is not partitioned"), offset);
    }
    // A snapshot from before the change. Pointers from NamedPart go into it, so names, bounds and
    // conditions of a partition can still be read after its catalogue rows are deleted.
    const TScheme scheme = *loaded;
    const TClause clause = ClauseOf(scheme);
    TPartText t(clauseText, offset);
    const bool isHash = scheme.Method == QLatin1String("HASH");
    std::vector<TKeyColumn> subKeys = scheme.SubKeys;
    if (t.Accept("ADD")) {
        std::vector<TDef> defs;
        do {
            defs.push_back(t.Def(false));
        } while (t.AcceptOp(",") && t.Is("PARTITION"));
        // New partitions go behind the existing ones: with three present the first new one gets
        // position 4, and its bound must be above that of the third.
        int position = int(scheme.Parts.size());
        QStringList previous = scheme.Parts.empty() ? QStringList() : scheme.Parts.back().Bound;
        for (const TDef &d : defs) {
            // Nothing can lie above MAXVALUE. Tested inside the loop because an earlier partition
            // of the same ADD may have brought it.
            if (scheme.Method == QLatin1String("RANGE") && previous.value(0) == QLatin1String("MAXVALUE")) {
                PartFail(14074, QStringLiteral("partition bound must collate higher than that of the last partition"), d.Offset);
            }
            if (scheme.Method == QLatin1String("LIST") && !scheme.Parts.empty() &&
                std::any_of(scheme.Parts.begin(), scheme.Parts.end(), IsDefaultList)) {
                PartFail(14323, QStringLiteral("cannot add partition when DEFAULT partition exists"), d.Offset);
            }
            TDef def = d;
            TClause c = clause;
            if (!scheme.Interval.isEmpty()) {
                c.Interval = scheme.Interval;
            }
            c.SubColumns.clear();
            try {
                TBound b;
                RecordPartition(s, table.ObjectId, c, def, ++position, scheme.Keys, subKeys, previous, &b);
                previous = b.Literals;
            } catch (const EEngineError &e) {
                // The shared code reports a bound that is not higher with the error for CREATE
                // TABLE; for ADD it is turned into this one. Other errors pass unchanged.
                if (e.Code() == 14037) {
                    PartFail(14074, QStringLiteral("partition bound must collate higher than that of the last partition"), d.Offset);
                }
                throw;
            }
        }
        RequireDistinctListValues(s.Conn, table.ObjectId);
    } else if (t.Accept("DROP")) {
        t.Expect("PARTITION");
        std::vector<const TPart *> parts;
        do {
            parts.push_back(NamedPart(s, t, scheme, table));
        } while (t.AcceptOp(","));
        if (isHash) {
            PartFail(14255, QStringLiteral("table is not partitioned by Range, List, Composite Range or Composite List method"), offset);
        }
        // At least one partition has to remain.
        if (parts.size() >= scheme.Parts.size()) {
            PartFail(14083, QStringLiteral("cannot drop the only partition of a partitioned table"), offset);
        }
        // The conditions come from the snapshot, so dropping several partitions removes the rows
        // that each held before the statement. Afterwards, in a RANGE table, the next partition
        // reaches down to the bound below the dropped one.
        for (const TPart *p : parts) {
            DeleteRows(s.Conn, table, ConditionOf(scheme, *p));
        }
        for (const TPart *p : parts) {
            // The test on parent_id takes the subpartitions along.
            SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_partitions WHERE part_id = %1 OR parent_id = %1").arg(p->Id));
        }
        SkipUpdateIndexes(t);
    } else if (t.Accept("TRUNCATE")) {
        const bool sub = t.Accept("SUBPARTITION");
        if (!sub) {
            t.Expect("PARTITION");
        }
        do {
            // Each partition is emptied as soon as its name is read; the catalogue rows stay. A
            // subpartition is found through PartitionCondition, as NamedPart knows partitions
            // only.
            if (sub) {
                TPartitionExtension ext;
                ext.Sub = true;
                ext.Offset = t.Offset();
                ext.Name = t.Ident();
                DeleteRows(s.Conn, table, PartitionCondition(s.Conn, table.ObjectId, ext));
            } else {
                DeleteRows(s.Conn, table, ConditionOf(scheme, *NamedPart(s, t, scheme, table)));
            }
        } while (t.AcceptOp(","));
        SkipUpdateIndexes(t);
    } else if (t.Accept("RENAME")) {
        const bool sub = t.Accept("SUBPARTITION");
        if (!sub) {
            t.Expect("PARTITION");
        }
        const int at = t.Offset();
        const QString from = t.Ident();
        t.Expect("TO");
        const int newAt = t.Offset();
        const QString to = t.Ident();
        // The last test selects the level: 1 finds partitions, which have no parent, and 0 finds
        // subpartitions, so RENAME PARTITION cannot reach a subpartition of that name.
        const QVariant id = SqlScalar(s.Conn, QStringLiteral("SELECT part_id FROM brv_partitions WHERE obj_id = ? AND "
                                                             "partition_name = ? AND (parent_id IS NULL) = ?"),
                                      {table.ObjectId, from, sub ? 0 : 1});
        if (!id.isValid()) {
            PartFail(sub ? 14251 : 2149, sub ? QStringLiteral("Specified subpartition does not exist")
                                             : QStringLiteral("Specified partition does not exist"), at);
        }
        // The old name is still recorded at this point, so renaming to the same name fails as a
        // conflict.
        RequireUniqueName(s.Conn, table.ObjectId, to, newAt);
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_partitions SET partition_name = ? WHERE part_id = ?"));
        upd.Bind(1, to).Bind(2, id).Run();
    } else if (t.Accept("SPLIT")) {
        t.Expect("PARTITION");
        const int at = t.Offset();
        const TPart *p = NamedPart(s, t, scheme, table);
        if (isHash) {
            PartFail(14255, QStringLiteral("table is not partitioned by Range, List, Composite Range or Composite List method"), at);
        }
        // Three forms: AT (bound) for RANGE, VALUES (..) for LIST, or neither, where the
        // partitions after INTO bring their own bounds. atForm tells the first two apart.
        std::vector<std::pair<QString, int>> splitItems;
        bool atForm = false;
        if (t.Accept("AT")) {
            atForm = true;
            splitItems = t.Items();
        } else if (t.Accept("VALUES")) {
            splitItems = t.Items();
        }
        t.Expect("INTO");
        t.ExpectOp("(");
        std::vector<TDef> into;
        do {
            into.push_back(t.Def(false));
        } while (t.AcceptOp(","));
        t.ExpectOp(")");
        if (into.size() != 2 && !splitItems.empty()) {
            PartFail(14004, QStringLiteral("missing PARTITION keyword"), at);
        }
        if (scheme.Method == QLatin1String("RANGE") && !splitItems.empty() && !atForm) {
            PartFail(14310, QStringLiteral("VALUES LESS THAN or AT clause cannot be used with List partitioned tables"), at);
        }
        if (scheme.Method == QLatin1String("LIST") && atForm) {
            PartFail(14310, QStringLiteral("VALUES LESS THAN or AT clause cannot be used with List partitioned tables"), at);
        }
        // The new partitions take p's place: bounds first, then the names.
        std::vector<std::pair<QString, QStringList>> made;  // high value, bound
        if (scheme.Method == QLatin1String("RANGE")) {
            // p points into scheme.Parts, so the distance from its start is the index. The bound
            // of the partition before is the lower limit; empty means there is none.
            const size_t index = size_t(p - scheme.Parts.data());
            const QStringList lower = index > 0 ? scheme.Parts[index - 1].Bound : QStringList();
            if (atForm) {
                const TBound b = EvaluateBound(s, table.ObjectId, scheme.Keys, splitItems, false);
                // The split point must lie strictly between the limits. With neighbours bounded at
                // 10 and 20, 15 is accepted and gives bounds 15 and 20, while 10 and 20 themselves
                // fail.
                if (CompareBounds(s.Conn, scheme.Keys, b.Literals, p->Bound) >= 0 ||
                    (!lower.isEmpty() && CompareBounds(s.Conn, scheme.Keys, b.Literals, lower) <= 0)) {
                    PartFail(14080, QStringLiteral("partition cannot be split along the specified high bound"), at);
                }
                made.emplace_back(b.HighValue, b.Literals);
                made.emplace_back(p->HighValue, p->Bound);
            } else {
                QStringList previous = lower;
                for (size_t i = 0; i < into.size(); ++i) {
                    // The last partition may leave out its bound and then takes that of p.
                    // Splitting the range from 10 to 40 into 20, 30 and one without a bound gives
                    // 20, 30 and 40.
                    if (i + 1 == into.size() && into[i].BoundKind.isEmpty()) {
                        made.emplace_back(p->HighValue, p->Bound);
                        break;
                    }
                    const TBound b = EvaluateBound(s, table.ObjectId, scheme.Keys, into[i].Items, false);
                    if ((!previous.isEmpty() && CompareBounds(s.Conn, scheme.Keys, b.Literals, previous) <= 0) ||
                        CompareBounds(s.Conn, scheme.Keys, b.Literals, p->Bound) > 0) {
                        PartFail(14080, QStringLiteral("partition cannot be split along the specified high bound"), into[i].Offset);
                    }
                    made.emplace_back(b.HighValue, b.Literals);
                    previous = b.Literals;
                }
                // The last new bound must reach exactly the old one, or the values between them
                // would fall to the next partition or to none.
                if (CompareBounds(s.Conn, scheme.Keys, made.back().second, p->Bound) != 0) {
                    PartFail(14080, QStringLiteral("partition cannot be split along the specified high bound"), at);
                }
            }
        } else {
            // LIST: the values given go to the first, the rest stay in the second.
            const TBound b = EvaluateBound(s, table.ObjectId, scheme.Keys, splitItems, true);
            QStringList rest = p->Bound;
            for (const QString &v : b.Literals) {
                // A value must be listed in p, except when p is the DEFAULT partition, which holds
                // values that are listed nowhere.
                if (!p->Bound.contains(v) && !IsDefaultList(*p)) {
                    PartFail(14313, QStringLiteral("Value %1 does not exist in partition %2").arg(TextOfLiteral(v), p->Name), at);
                }
                rest.removeAll(v);
            }
            if (rest.isEmpty()) {
                PartFail(14314, QStringLiteral("resulting List partition(s) must contain at least 1 value"), at);
            }
            made.emplace_back(b.HighValue, b.Literals);
            QStringList shown;
            // Bound and the pieces of HighValue run in parallel, so the remaining values can be
            // shown as they were written; the literal's text is the fallback. Splitting 1, 2, 3 by
            // 2 gives 2 and 1, 3.
            const QStringList written = p->HighValue.split(QStringLiteral(", "));
            for (int i = 0; i < p->Bound.size(); ++i) {
                if (rest.contains(p->Bound[i])) {
                    shown << written.value(i, TextOfLiteral(p->Bound[i]));
                }
            }
            made.emplace_back(shown.join(QStringLiteral(", ")), rest);
        }
        // Makes room for the additional partitions. When position 2 is split in two, 3 becomes 4
        // and 4 becomes 5, and the new ones take 2 and 3.
        SqlExec(s.Conn, QStringLiteral("UPDATE brv_partitions SET position = position + %1 WHERE obj_id = %2 AND parent_id IS NULL "
                                       "AND position > %3").arg(made.size() - 1).arg(table.ObjectId).arg(p->Position));
        // Goes before the inserts so that one of the new partitions may keep the name of the old.
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_partitions WHERE part_id = %1 OR parent_id = %1").arg(p->Id));
        // Only catalogue rows are written here. The table's rows stay where they are and are
        // divided by the new bounds.
        for (size_t i = 0; i < made.size(); ++i) {
            const QString name = i < into.size() && !into[i].Name.isEmpty() ? into[i].Name : NewSystemName(s.Conn, false);
            RequireUniqueName(s.Conn, table.ObjectId, name, i < into.size() ? into[i].Offset : at);
            const long long id = InsertPart(s.Conn, table.ObjectId, 0, name, p->Position + int(i), made[i].first, made[i].second);
            if (scheme.SubMethod != QLatin1String("NONE") && !scheme.SubMethod.isEmpty()) {
                const auto old = scheme.Subs.find(p->Id);
                if (old != scheme.Subs.end()) {
                    int position = 0;
                    for (const TPart &sp : old->second) {
                        // Each new partition gets a copy of the old subpartitions. A name built
                        // from the partition name follows the new one, so P1_A becomes P2_A under
                        // P2; others get a system name.
                        const QString subName = sp.Name.startsWith(p->Name + QLatin1Char('_'))
                                                    ? name + sp.Name.mid(p->Name.size())
                                                    : NewSystemName(s.Conn, true);
                        InsertPart(s.Conn, table.ObjectId, id, subName, ++position, sp.HighValue, sp.Bound);
                    }
                }
            }
        }
        SkipUpdateIndexes(t);
    } else if (t.Accept("MERGE")) {
        t.Expect("PARTITIONS");
        const int at = t.Offset();
        std::vector<const TPart *> parts;
        parts.push_back(NamedPart(s, t, scheme, table));
        if (t.Accept("TO")) {
            const TPart *last = NamedPart(s, t, scheme, table);
            for (const TPart &p : scheme.Parts) {
                // Adds what lies after the first partition up to the last: P2 TO P4 merges three.
                // If the last one comes before the first, nothing is added and the count check
                // below fails.
                if (p.Position > parts.front()->Position && p.Position <= last->Position) {
                    parts.push_back(&p);
                }
            }
        } else {
            while (t.AcceptOp(",")) {
                parts.push_back(NamedPart(s, t, scheme, table));
            }
        }
        if (isHash) {
            PartFail(14255, QStringLiteral("table is not partitioned by Range, List, Composite Range or Composite List method"), at);
        }
        if (parts.size() < 2) {
            PartFail(14004, QStringLiteral("missing PARTITION keyword"), at);
        }
        // The partitions may be named in any order; the adjacency check and the uses of front and
        // back need them by position.
        std::sort(parts.begin(), parts.end(), [](const TPart *a, const TPart *b) { return a->Position < b->Position; });
        if (scheme.Method == QLatin1String("RANGE")) {
            for (size_t i = 1; i < parts.size(); ++i) {
                // Merging over a gap would take in the range of the partition between. Naming the
                // same partition twice fails here as well.
                if (parts[i]->Position != parts[i - 1]->Position + 1) {
                    PartFail(14274, QStringLiteral("partitions being merged are not adjacent"), at);
                }
            }
        }
        t.Expect("INTO");
        TDef d = t.Def(false);
        QString name = d.Name.isEmpty() ? NewSystemName(s.Conn, false) : d.Name;
        QString high;
        QStringList bound;
        if (scheme.Method == QLatin1String("RANGE")) {
            // The highest bound is enough for RANGE, since the lower limit follows from the
            // neighbour: merging 10 and 20 gives 20.
            high = parts.back()->HighValue;
            bound = parts.back()->Bound;
        } else {
            QStringList shown;
            for (const TPart *p : parts) {
                // DEFAULT already covers unlisted values, so it replaces whatever was collected
                // and makes the values of the other partitions needless.
                if (IsDefaultList(*p)) {
                    bound = QStringList{QStringLiteral("DEFAULT")};
                    shown = QStringList{QStringLiteral("DEFAULT")};
                    break;
                }
                bound << p->Bound;
                shown << p->HighValue;
            }
            high = shown.join(QStringLiteral(", "));
        }
        const int position = parts.front()->Position;
        // The old rows go first, which lets the merged partition take one of their names. It gets
        // the first position, and the renumbering below closes the gap: after merging 2, 3 and 4,
        // position 5 becomes 3.
        for (const TPart *p : parts) {
            SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_partitions WHERE part_id = %1 OR parent_id = %1").arg(p->Id));
        }
        RequireUniqueName(s.Conn, table.ObjectId, name, d.Offset);
        const long long id = InsertPart(s.Conn, table.ObjectId, 0, name, position, high, bound);
        if (scheme.SubMethod != QLatin1String("NONE") && !scheme.SubMethod.isEmpty()) {
            // The subpartition layout is copied from the first of the merged partitions, under new
            // system names.
            const auto old = scheme.Subs.find(parts.front()->Id);
            int sp = 0;
            if (old != scheme.Subs.end()) {
                for (const TPart &sub : old->second) {
                    InsertPart(s.Conn, table.ObjectId, id, NewSystemName(s.Conn, true), ++sp, sub.HighValue, sub.Bound);
                }
            }
        }
        RenumberPositions(s.Conn, table.ObjectId);
        SkipUpdateIndexes(t);
    } else if (t.Accept("EXCHANGE")) {
        t.Expect("PARTITION");
        const int at = t.Offset();
        const TPart *p = NamedPart(s, t, scheme, table);
        t.Expect("WITH");
        t.Expect("TABLE");
        const int otherAt = t.Offset();
        // A table named without an owner is looked for under the owner of the altered table.
        QString owner = table.Owner;
        QString otherName = t.Ident();
        if (t.AcceptOp(".")) {
            owner = otherName;
            otherName = t.Ident();
        }
        bool validate = true;
        // Validation is on unless WITHOUT VALIDATION is written; other words, such as INCLUDING
        // INDEXES, are passed over.
        while (!t.AtEnd()) {
            if (t.Accept("WITHOUT")) {
                t.Expect("VALIDATION");
                validate = false;
            } else if (t.Accept("WITH")) {
                t.Expect("VALIDATION");
                validate = true;
            } else {
                t.Next();
            }
        }
        TCatalog cat(s.Conn);
        const auto other = cat.FindObject(owner, otherName);
        if (!other || other->Type != QLatin1String("TABLE")) {
            PartFail(942, QStringLiteral("table or view does not exist"), otherAt);
        }
        if (IsPartitioned(s.Conn, other->ObjectId)) {
            PartFail(14095, QStringLiteral("ALTER TABLE EXCHANGE requires a non-partitioned, non-clustered table"), otherAt);
        }
        const std::vector<TCatColumn> mine = cat.TableColumns(table.ObjectId);
        const std::vector<TCatColumn> theirs = cat.TableColumns(other->ObjectId);
        if (mine.size() != theirs.size()) {
            PartFail(14096, QStringLiteral("tables in ALTER TABLE EXCHANGE PARTITION must have the same number of columns"), otherAt);
        }
        QStringList mineCols, theirCols;
        // Columns are paired by position, not by name, so the names may differ but type, length,
        // precision and scale must agree. mineCols and theirCols stay parallel, which the copies
        // below rely on.
        for (size_t i = 0; i < mine.size(); ++i) {
            if (mine[i].Type.DataTypeName() != theirs[i].Type.DataTypeName() || mine[i].Type.Length != theirs[i].Type.Length ||
                mine[i].Type.Precision != theirs[i].Type.Precision || mine[i].Type.Scale != theirs[i].Type.Scale) {
                PartFail(14097, QStringLiteral("column type or size mismatch in ALTER TABLE EXCHANGE PARTITION"), otherAt);
            }
            if (mine[i].Virtual != theirs[i].Virtual) {
                PartFail(14097, QStringLiteral("column type or size mismatch in ALTER TABLE EXCHANGE PARTITION"), otherAt);
            }
            if (mine[i].Virtual) {
                continue; // computed on both sides
            }
            mineCols << SqlIdent(mine[i].SqliteName);
            theirCols << SqlIdent(theirs[i].SqliteName);
        }
        const QString condition = ConditionOf(scheme, *p);
        if (validate) {
            // Every row of the other table must belong to the partition.
            QStringList renamed;
            for (int i = 0; i < mineCols.size(); ++i) {
                // The partition's condition uses this table's column names, so the other table's
                // columns are renamed to them before it is applied.
                renamed << QStringLiteral("%1 AS %2").arg(theirCols[i], mineCols[i]);
            }
            // A condition that comes out NULL counts as not belonging. Without coalesce, NOT NULL
            // would be NULL and such a row would slip through the check.
            if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM (SELECT %1 FROM %2) WHERE NOT coalesce(%3, 0) LIMIT 1")
                                      .arg(renamed.join(QStringLiteral(", ")), SqlIdent(other->SqliteName), condition))
                    .isValid()) {
                PartFail(14099, QStringLiteral("all rows in table do not qualify for specified partition"), at);
            }
        }
        // Rows of the other table are deleted and inserted too, so its triggers must stand aside
        // as well. They are installed again at the end of this branch, since AlterTablePartitions
        // does so for the altered table only.
        SetTriggersAside(s.Conn, other->SqliteName);
        const TLobPiecesKept lobsMoved;  // the rows' LOBs out of the row go with them
        const QString temp = QStringLiteral("brv_exchange_%1").arg(table.ObjectId);
        // The swap goes through a temporary table: the partition's rows are saved there, the other
        // table's rows move in, and the saved rows move out. The name depends on the object id, so
        // a table left under that name is dropped first.
        SqlExec(s.Conn, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(SqlIdent(temp)));
        SqlExec(s.Conn, QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM %3 WHERE %4")
                            .arg(SqlIdent(temp), mineCols.join(QStringLiteral(", ")), SqlIdent(table.SqliteName), condition));
        DeleteRows(s.Conn, table, condition);
        // Rows that do not belong to the partition (WITHOUT VALIDATION) still go where their key
        // puts them: the table keeps one set of rows.
        DropPartitionGuards(s.Conn, table.ObjectId);
        // On failure the guards are put back before the error goes on. On success they are made
        // again at the end of AlterPartitions, so this branch must not return early.
        try {
            SqlExec(s.Conn, QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4")
                                .arg(SqlIdent(table.SqliteName), mineCols.join(QStringLiteral(", ")),
                                     theirCols.join(QStringLiteral(", ")), SqlIdent(other->SqliteName)));
        } catch (...) {
            CreatePartitionGuards(s.Conn, table.ObjectId);
            throw;
        }
        // The other table has to be emptied before the saved rows go in; otherwise it would keep
        // its own rows beside them.
        SqlExec(s.Conn, QStringLiteral("DELETE FROM %1").arg(SqlIdent(other->SqliteName)));
        SqlExec(s.Conn, QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM temp.%4")
                            .arg(SqlIdent(other->SqliteName), theirCols.join(QStringLiteral(", ")),
                                 mineCols.join(QStringLiteral(", ")), SqlIdent(temp)));
        SqlExec(s.Conn, QStringLiteral("DROP TABLE temp.%1").arg(SqlIdent(temp)));
        LobStoreEnsureTableTriggers(s.Conn, table.SqliteName);
        LobStoreEnsureTableTriggers(s.Conn, other->SqliteName);
        PlsqlInstallTriggers(s, other->ObjectId);
    } else if (t.Accept("COALESCE")) {
        if (!isHash) {
            PartFail(14259, QStringLiteral("table is not partitioned by Hash method"), offset);
        }
        if (scheme.Parts.size() <= 1) {
            PartFail(14285, QStringLiteral("cannot COALESCE the only partition of this hash partitioned table or index"), offset);
        }
        // Takes the last partition and its subpartitions out of the catalogue. No rows are deleted
        // or moved here.
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_partitions WHERE part_id = %1 OR parent_id = %1").arg(scheme.Parts.back().Id));
    } else if (t.Accept("MOVE") || t.Accept("MODIFY")) {
        // Placement, storage and compression of a partition mean nothing here; the partition
        // must exist.
        if (t.Accept("PARTITION")) {
            // Called for its error when the partition does not exist; the result is not needed.
            NamedPart(s, t, scheme, table);
        } else if (t.Accept("SUBPARTITION")) {
            TPartitionExtension ext;
            ext.Sub = true;
            ext.Offset = t.Offset();
            ext.Name = t.Ident();
            // The condition is not used; the call serves to look up the subpartition.
            PartitionCondition(s.Conn, table.ObjectId, ext);
        }
        SkipUpdateIndexes(t);
        return;
    } else if (t.Is("SET") && t.Peek(1).IsWord("PARTITIONING")) {
        // SET PARTITIONING AUTOMATIC | MANUAL: a list partitioned table starts or stops making a
        // partition for each new value; AUTOMATIC takes no DEFAULT partition.
        const int at = t.Offset();
        // Steps over SET and PARTITIONING. Both were only looked at before, so that any other SET
        // clause can reach the branch below untouched.
        t.Next();
        t.Next();
        const bool automatic = t.Accept("AUTOMATIC");
        if (!automatic && !t.Accept("MANUAL")) {
            PartFail(940, QStringLiteral("invalid ALTER command"), t.Offset());
        }
        // The mode is kept in the interval column: the word AUTOMATIC or, for a manual list table,
        // NULL. Asking for the mode the table already has is an error, with a separate code for
        // each direction.
        const bool autoList = scheme.Interval == QLatin1String("AUTOMATIC");
        if (automatic) {
            if (scheme.Method != QLatin1String("LIST") ||
                std::any_of(scheme.Parts.begin(), scheme.Parts.end(), IsDefaultList)) {
                PartFail(
                    14852,
                    QStringLiteral("SET [SUB]PARTITIONING AUTOMATIC is not legal on this table."),
                    at);
            }
            if (autoList) {
                PartFail(14856, QStringLiteral("Table is already an autolist partitioned table."),
                         at);
            }
        } else {
            if (scheme.Method != QLatin1String("LIST")) {
                PartFail(14854,
                         QStringLiteral("SET [SUB]PARTITIONING MANUAL is not legal on this table."),
                         at);
            }
            if (!autoList) {
                PartFail(14855, QStringLiteral("Table is already a list partitioned table."), at);
            }
        }
        TSqlStmt set(s.Conn,
                     QStringLiteral("UPDATE brv_part_objects SET interval = ? WHERE obj_id = ?"));
        set.Bind(1, automatic ? QVariant(QStringLiteral("AUTOMATIC")) : QVariant())
            .Bind(2, table.ObjectId)
            .Run();
    } else if (t.Accept("SET")) {
        // Other SET clauses are read to their end and change nothing.
        SkipUpdateIndexes(t);
        return;
    } else {
        // A clause that starts with none of the words above is accepted without effect.
        SkipUpdateIndexes(t);
        return;
    }
    // Shared end of the branches that changed something. Positions are made gapless first, and the
    // guards are then built anew from the catalogue as it now stands.
    RenumberPositions(s.Conn, table.ObjectId);
    CreatePartitionGuards(s.Conn, table.ObjectId);
}

} // namespace

} // namespace engine
