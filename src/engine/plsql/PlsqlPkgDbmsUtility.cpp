// DBMS_UTILITY's name handling, lists, hashes, versions and invalidation (the error stacks,
// GET_TIME and COMPILE_SCHEMA are in PlsqlBuiltins.cpp), and DBMS_DESCRIBE.DESCRIBE_PROCEDURE.

#include "engine/sql/SqlText.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlPkgCommon.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/session/SessionIdentity.h"
#include "engine/sql/Lexer.h"

#include <ctime>

namespace engine
{

namespace
{

const char *const kUtility = "DBMS_UTILITY";

TPlTypeInfoPtr UtlUnclArray()
{
    static const TPlTypeInfoPtr type = PkgStringTableType("UNCL_ARRAY", 227);
    return type;
}

TPlValue UtlTable(const TPlTypeInfoPtr &type, const std::vector<TPlValue> &items)
{
    auto table = std::make_shared<TPlCollection>();
    table->Type = type;
    for (size_t i = 0; i < items.size(); ++i) {
        table->Items[qint64(i) + 1] = items[i];
    }
    table->Size = qint64(items.size());
    return TPlValue::Composite(std::move(table));
}

// [a[.b[.c]]][@link] read from tokens[at]: the parts as Oracle names them (upper case unless
// quoted), the link, and the token after the name. False when no name starts there.
struct TUtlName {
    QStringList Parts;
    QString Link;
    size_t Next = 0;
};

bool UtlReadName(const std::vector<TToken> &tokens, size_t at, TUtlName &out)
{
    if (at >= tokens.size() || !tokens[at].IsIdent()) {
        return false;
    }
    out = TUtlName();
    out.Parts << tokens[at].Text;
    size_t i = at + 1;
    while (out.Parts.size() < 3 && i + 1 < tokens.size() && tokens[i].IsOp(".") &&
           tokens[i + 1].IsIdent()) {
        out.Parts << tokens[i + 1].Text;
        i += 2;
    }
    if (i + 1 < tokens.size() && tokens[i].IsOp("@") && tokens[i + 1].IsIdent()) {
        out.Link = tokens[i + 1].Text;
        i += 2;
        while (i + 1 < tokens.size() && tokens[i].IsOp(".") && tokens[i + 1].IsIdent()) {
            out.Link += QLatin1Char('.') + tokens[i + 1].Text;
            i += 2;
        }
    }
    out.Next = i;
    return true;
}

[[noreturn]] void UtlListInvalid(const QString &list, int offset)
{
    PlsqlRaise(20001, QStringLiteral("ORA-20001: comma-separated list invalid near %1")
                          .arg(list.mid(offset).left(64)));
}

// COMMA_TO_TABLE: the names as they stand in the list (nothing trimmed or changed), each a
// valid name; commas inside quoted names do not count.
QStringList UtlSplitNames(const QString &list)
{
    const TLexResult lex = LexSql(list);
    if (lex.Error || list.trimmed().isEmpty()) {
        UtlListInvalid(list, 0);
    }
    QStringList names;
    int start = 0;
    size_t i = 0;
    for (;;) {
        TUtlName name;
        if (!UtlReadName(lex.Tokens, i, name)) {
            UtlListInvalid(list, i < lex.Tokens.size() ? lex.Tokens[i].Offset : int(list.size()));
        }
        i = name.Next;
        const TToken &after = lex.Tokens[i];
        if (after.Kind == TTokenKind::tkEnd) {
            names << list.mid(start);
            return names;
        }
        if (!after.IsOp(",")) {
            UtlListInvalid(list, after.Offset);
        }
        names << list.mid(start, after.Offset - start);
        start = after.End();
        ++i;
    }
}

void UtlRegisterLists()
{
    PlsqlAddBuiltinType(QString::fromLatin1(kUtility), QStringLiteral("UNCL_ARRAY"),
                        UtlUnclArray());
    PlsqlAddBuiltinType(QString::fromLatin1(kUtility), QStringLiteral("LNAME_ARRAY"),
                        PkgStringTableType("LNAME_ARRAY", 4000));
    PlsqlAddBuiltinType(QString::fromLatin1(kUtility), QStringLiteral("NAME_ARRAY"),
                        PkgStringTableType("NAME_ARRAY", 128));
    PlsqlAddBuiltinType(QString::fromLatin1(kUtility), QStringLiteral("MAXNAME_ARRAY"),
                        PkgStringTableType("MAXNAME_ARRAY", 32767));
    PlsqlAddBuiltinType(QString::fromLatin1(kUtility), QStringLiteral("DBLINK_ARRAY"),
                        PkgStringTableType("DBLINK_ARRAY", 128));
    PlsqlAddBuiltinConstant(QString::fromLatin1(kUtility),
                            QStringLiteral("INV_ERROR_ON_RESTRICTIONS"), TPlValue::Int(1));

    PkgAdd(kUtility, "COMMA_TO_TABLE", false,
           {PkgIn("LIST", pcString), PkgOut("TABLEN", pcNumber), PkgOut("TAB")},
           [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
               const QStringList names = UtlSplitNames(PkgText(a[0]));
               std::vector<TPlValue> items;
               for (const QString &n : names) {
                   items.push_back(TPlValue::Str(n));
               }
               items.emplace_back(); // the table ends with a NULL entry after the names
               a[1] = TPlValue::Int(names.size());
               a[2] = UtlTable(UtlUnclArray(), items);
               return TPlValue();
           });
    PkgAdd(kUtility, "TABLE_TO_COMMA", false,
           {PkgIn("TAB"), PkgOut("TABLEN", pcNumber), PkgOut("LIST", pcString)},
           [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
               // entries from 1 up to the first NULL or missing one
               QStringList names;
               if (a[0].Kind == TPlValue::vkComposite) {
                   if (const auto *table = dynamic_cast<const TPlCollection *>(a[0].C.get())) {
                       for (qint64 i = 1;; ++i) {
                           const auto it = table->Items.find(i);
                           if (it == table->Items.end() || it->second.IsNull()) {
                               break;
                           }
                           names << PkgText(it->second);
                       }
                   }
               }
               a[1] = TPlValue::Int(names.size());
               a[2] = TPlValue::Str(names.join(QLatin1Char(',')));
               return TPlValue();
           });
}

void UtlRegisterNames()
{
    PkgAdd(kUtility, "NAME_TOKENIZE", false,
           {PkgIn("NAME", pcString), PkgOut("A", pcString), PkgOut("B", pcString),
            PkgOut("C", pcString), PkgOut("DBLINK", pcString), PkgOut("NEXTPOS", pcNumber)},
           [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
               const QString text = PkgText(a[0]);
               const TLexResult lex = LexSql(text);
               TUtlName name;
               if (lex.Error || !UtlReadName(lex.Tokens, 0, name)) {
                   PlsqlRaise(931, QStringLiteral("missing identifier"));
               }
               a[1] = TPlValue::Str(name.Parts.value(0));
               a[2] = TPlValue::Str(name.Parts.value(1));
               a[3] = TPlValue::Str(name.Parts.value(2));
               a[4] = TPlValue::Str(name.Link);
               const TToken &next = lex.Tokens[name.Next];
               a[5] = TPlValue::Int(
                   next.Kind == TTokenKind::tkEnd ? text.size() : lex.Tokens[name.Next - 1].End());
               return TPlValue();
           });
    PkgAdd(kUtility, "CANONICALIZE", false,
           {PkgIn("NAME", pcString), PkgOut("CANON_NAME", pcString), PkgIn("CANON_LEN", pcNumber)},
           [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
               const QString text = PkgText(a[0]);
               const std::optional<double> len = PkgNumber(a[2]);
               if (len && *len < 0) {
                   PlsqlRaise(6502, QStringLiteral("PL/SQL: numeric or value error"));
               }
               if (text.trimmed().isEmpty()) {
                   a[1] = TPlValue();
                   return TPlValue();
               }
               const TLexResult lex = LexSql(text);
               TUtlName name;
               if (lex.Error || !UtlReadName(lex.Tokens, 0, name) || !name.Link.isEmpty() ||
                   lex.Tokens[name.Next].Kind != TTokenKind::tkEnd) {
                   PlsqlRaise(20001, QStringLiteral("ORA-20001: Invalid argument: %1").arg(text));
               }
               // one name stands alone; a dotted name is written with every part quoted
               QString canon;
               if (name.Parts.size() == 1) {
                   canon = name.Parts.front();
               } else {
                   QStringList quoted;
                   for (const QString &p : name.Parts) {
                       quoted << QLatin1Char('"') + p + QLatin1Char('"');
                   }
                   canon = quoted.join(QLatin1Char('.'));
               }
               if (len) {
                   canon = QString::fromUtf8(canon.toUtf8().left(qsizetype(*len)));
               }
               a[1] = TPlValue::Str(canon);
               return TPlValue();
           });
    PkgAdd(
        kUtility, "NAME_RESOLVE", false,
        {PkgIn("NAME", pcString), PkgIn("CONTEXT", pcNumber), PkgOut("SCHEMA", pcString),
         PkgOut("PART1", pcString), PkgOut("PART2", pcString), PkgOut("DBLINK", pcString),
         PkgOut("PART1_TYPE", pcNumber), PkgOut("OBJECT_NUMBER", pcNumber)},
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            TSessionImpl &s = PkgSession(ctx);
            const QString text = PkgText(a[0]);
            const TLexResult lex = LexSql(text);
            TUtlName name;
            if (lex.Error || !UtlReadName(lex.Tokens, 0, name) ||
                lex.Tokens[name.Next].Kind != TTokenKind::tkEnd) {
                PlsqlRaise(6564, QStringLiteral("object %1 does not exist").arg(text));
            }
            const std::optional<double> context = PkgNumber(a[1]);
            const bool plsql = context && *context == 1;
            if (!name.Link.isEmpty()) {
                // a remote name is not resolved
                a[2] = TPlValue::Str(name.Parts.size() > 1 ? name.Parts[0] : QString());
                a[3] = TPlValue::Str(name.Parts.size() > 1 ? name.Parts[1] : name.Parts[0]);
                a[4] = TPlValue::Str(name.Parts.value(2));
                a[5] = TPlValue::Str(name.Link);
                a[6] = TPlValue::Int(0);
                a[7] = TPlValue();
                return TPlValue();
            }
            // candidates in Oracle's order: the user's own object, SCHEMA.OBJECT, a synonym
            struct TCandidate {
                QString Owner, Object, Member;
            };
            std::vector<TCandidate> candidates;
            const QStringList &p = name.Parts;
            if (p.size() == 1) {
                candidates.push_back({s.Schema, p[0], {}});
            } else if (p.size() == 2) {
                candidates.push_back({s.Schema, p[0], p[1]});
                candidates.push_back({p[0], p[1], {}});
            } else {
                candidates.push_back({p[0], p[1], p[2]});
            }
            const auto lookup = [&](const QString &owner, const QString &object, QString &type,
                                    long long &id) {
                TSqlStmt find(s.Conn, QStringLiteral(
                                          "SELECT object_type, obj_id FROM brv_objects WHERE owner "
                                          "= ? AND object_name = ? AND subobject_name IS NULL "
                                          "AND object_type NOT IN ('PACKAGE BODY', 'TYPE BODY', "
                                          "'INDEX') ORDER BY object_type = 'SYNONYM'"));
                find.Bind(1, owner).Bind(2, object);
                if (!find.Step()) {
                    return false;
                }
                type = find.Text(0);
                id = find.Int(1);
                return true;
            };
            for (int pass = 0; pass < 2; ++pass) {
                for (TCandidate c : candidates) {
                    QString type;
                    long long id = 0;
                    bool found = lookup(c.Owner, c.Object, type, id);
                    if (!found && pass == 1 && c.Owner == s.Schema) {
                        found = lookup(QStringLiteral("PUBLIC"), c.Object, type, id);
                    }
                    if (!found) {
                        continue;
                    }
                    // synonyms are followed to what they name
                    for (int depth = 0; found && type == QLatin1String("SYNONYM") && depth < 16;
                         ++depth) {
                        const QVariantList target = [&] {
                            TSqlStmt syn(s.Conn, QStringLiteral(
                                                     "SELECT coalesce(table_owner, ''), table_name "
                                                     "FROM brv_synonyms WHERE obj_id = ?"));
                            syn.Bind(1, id);
                            return syn.Step() ? QVariantList{syn.Text(0), syn.Text(1)}
                                              : QVariantList{};
                        }();
                        if (target.isEmpty()) {
                            found = false;
                            break;
                        }
                        c.Owner = target[0].toString().isEmpty() ? s.Schema : target[0].toString();
                        c.Object = target[1].toString();
                        found = lookup(c.Owner, c.Object, type, id);
                    }
                    if (!found) {
                        continue;
                    }
                    static const std::map<QString, int> codes = {
                        {QStringLiteral("TABLE"), 2},    {QStringLiteral("VIEW"), 4},
                        {QStringLiteral("SEQUENCE"), 6}, {QStringLiteral("PROCEDURE"), 7},
                        {QStringLiteral("FUNCTION"), 8}, {QStringLiteral("PACKAGE"), 9},
                        {QStringLiteral("TRIGGER"), 12}, {QStringLiteral("TYPE"), 13}};
                    const auto code = codes.find(type);
                    const bool isCode = type == QLatin1String("PROCEDURE") ||
                                        type == QLatin1String("FUNCTION") ||
                                        type == QLatin1String("PACKAGE");
                    // a member needs a package; PL/SQL context wants code, the others not
                    if ((!c.Member.isEmpty() && type != QLatin1String("PACKAGE")) ||
                        (plsql != isCode)) {
                        continue;
                    }
                    a[2] = TPlValue::Str(c.Owner);
                    a[3] = TPlValue::Str(type == QLatin1String("PACKAGE") || !plsql ? c.Object
                                                                                    : QString());
                    a[4] = TPlValue::Str(type == QLatin1String("PACKAGE")
                                             ? c.Member
                                             : (plsql ? c.Object : QString()));
                    a[5] = TPlValue();
                    a[6] = TPlValue::Int(code == codes.end() ? 0 : code->second);
                    a[7] = TPlValue::Int(id);
                    return TPlValue();
                }
            }
            PlsqlRaise(6564, QStringLiteral("object %1 does not exist").arg(text));
        });
}

void UtlRegisterMisc()
{
    PkgAdd(
        kUtility, "GET_HASH_VALUE", true,
        {PkgIn("NAME", pcString), PkgIn("BASE", pcNumber), PkgIn("HASH_SIZE", pcNumber)},
        [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
            const std::optional<double> base = PkgNumber(a[1]);
            const std::optional<double> size = PkgNumber(a[2]);
            if (!base || !size || *size < 1 || *size > 4294967296.0) {
                PlsqlRaise(6502, QStringLiteral("PL/SQL: numeric or value error"));
            }
            // FNV-1a over the UTF-8 bytes: the same name gives the same value in every session
            quint64 h = 14695981039346656037ULL;
            for (const char b : PkgText(a[0]).toUtf8()) {
                h ^= uchar(b);
                h *= 1099511628211ULL;
            }
            return TPlValue::Int(qint64(*base) + qint64(h % quint64(*size)));
        },
        pcNumber);
    // the hash value of V$SQL's HASH_VALUE column from the statement's SQL_ID
    PkgAdd(
        kUtility, "SQLID_TO_SQLHASH", true, {PkgIn("SQL_ID", pcString)},
        [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
            if (a[0].IsNull()) {
                return TPlValue();
            }
            const std::optional<quint32> hash = SqlHashOfSqlId(PkgText(a[0]));
            if (!hash) {
                PlsqlRaise(6502, QStringLiteral("PL/SQL: numeric or value error"));
            }
            return TPlValue::Int(qint64(*hash));
        },
        pcNumber);
    PkgAdd(
        kUtility, "GET_CPU_TIME", true, {},
        [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
            timespec cpu{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
            // hundredths of a second of the session's CPU time
            return TPlValue::Int((qint64(cpu.tv_sec) * 100 + cpu.tv_nsec / 10000000) %
                                 2147483647LL);
        },
        pcNumber);
    // one instance: never a cluster database
    PkgAdd(kUtility, "IS_CLUSTER_DATABASE", true, {}, [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
        return TPlValue::Bool(false);
    }, pcBool);
    PkgAdd(kUtility, "DB_VERSION", false,
           {PkgOut("VERSION", pcString), PkgOut("COMPATIBILITY", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               const QString version = PkgSession(ctx).Context.ServerVersion;
               a[0] = TPlValue::Str(version);
               a[1] =
                   TPlValue::Str(version.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".0.0"));
               return TPlValue();
           });
    PkgAdd(
        kUtility, "PORT_STRING", true, {},
        [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
            return TPlValue::Str(QStringLiteral("x86_64/Linux 2.4.xx"));
        },
        pcString);
    PkgAdd(
        kUtility, "INVALIDATE", false,
        {PkgIn("P_OBJECT_ID", pcNumber), PkgIn("P_PLSQL_OBJECT_SETTINGS", pcString, true),
         PkgIn("P_OPTION_FLAGS", pcNumber, true)},
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            TSessionImpl &s = PkgSession(ctx);
            const std::optional<double> id = PkgNumber(a[0]);
            TSqlStmt find(
                s.Conn,
                QStringLiteral("SELECT owner, object_type FROM brv_objects WHERE obj_id = ?"));
            find.Bind(1, id ? qint64(*id) : -1LL);
            if (!find.Step()) {
                PlsqlRaise(
                    20000,
                    QStringLiteral("ORA-20000: Insufficient privileges or object does not exist"));
            }
            const QString owner = find.Text(0);
            const QString type = find.Text(1);
            find.Reset();
            static const QStringList kinds = {
                QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"),
                QStringLiteral("PACKAGE"),   QStringLiteral("PACKAGE BODY"),
                QStringLiteral("TRIGGER"),   QStringLiteral("TYPE"),
                QStringLiteral("TYPE BODY"), QStringLiteral("VIEW")};
            if (owner == QLatin1String("SYS")) {
                PlsqlRaise(20001, QStringLiteral("ORA-20001: Cannot recompile SYS objects"));
            }
            if (owner != s.User && s.User != QLatin1String("SYS") &&
                !s.HasSystemPrivilege(QStringLiteral("ALTER ANY PROCEDURE"))) {
                PlsqlRaise(
                    20000,
                    QStringLiteral("ORA-20000: Insufficient privileges or object does not exist"));
            }
            if (!kinds.contains(type)) {
                PlsqlRaise(
                    20000,
                    QStringLiteral("ORA-20000: Insufficient privileges or object does not exist"));
            }
            const bool open = s.InTransaction;
            if (!open) {
                s.BeginWrite(true);
            }
            try {
                SqlExec(s.Conn, QStringLiteral(
                                    "UPDATE brv_objects SET status = 'INVALID' WHERE obj_id = %1")
                                    .arg(qint64(*id)));
                if (!open) {
                    s.Commit();
                }
            } catch (...) {
                if (!open) {
                    s.Rollback();
                }
                throw;
            }
            PlsqlCodeChanged();
            return TPlValue();
        });
}

// EXPAND_SQL_TEXT: each view a query names in a FROM clause is replaced by its query, as far
// down as views go.
QString UtlExpandViews(TSessionImpl &s, TSession *session, const QString &sql, int depth)
{
    if (depth > 32) {
        PlsqlRaise(1436, QStringLiteral("CONNECT BY loop in user data"));
    }
    const TLexResult lex = LexSql(sql);
    if (lex.Error) {
        PlsqlRaise(lex.Error->OraCode, lex.Error->Text());
    }
    const std::vector<TToken> &t = lex.Tokens;
    QString out;
    int copied = 0;
    int paren = 0;
    std::vector<int> fromAt; // paren depths where a FROM clause is open
    bool expectTable = false;
    for (size_t i = 0; i < t.size() && t[i].Kind != TTokenKind::tkEnd; ++i) {
        const TToken &k = t[i];
        if (k.IsOp("(")) {
            ++paren;
            expectTable = false;
            continue;
        }
        if (k.IsOp(")")) {
            while (!fromAt.empty() && fromAt.back() >= paren) {
                fromAt.pop_back();
            }
            --paren;
            continue;
        }
        const bool inFrom = !fromAt.empty() && fromAt.back() == paren;
        if (k.IsWord("FROM") || (inFrom && (k.IsWord("JOIN") || k.IsOp(",")))) {
            if (k.IsWord("FROM")) {
                fromAt.push_back(paren);
            }
            expectTable = true;
            continue;
        }
        if (inFrom &&
            (k.IsWord("WHERE") || k.IsWord("GROUP") || k.IsWord("ORDER") || k.IsWord("HAVING") ||
             k.IsWord("CONNECT") || k.IsWord("START") || k.IsWord("UNION") || k.IsWord("MINUS") ||
             k.IsWord("INTERSECT") || k.IsWord("FETCH") || k.IsWord("MODEL") || k.IsWord("ON"))) {
            if (!k.IsWord("ON")) {
                fromAt.pop_back();
            }
            expectTable = false;
            continue;
        }
        if (!expectTable || !k.IsIdent()) {
            expectTable = false;
            continue;
        }
        expectTable = false;
        TUtlName name;
        if (!UtlReadName(t, i, name) || name.Parts.size() > 2 || !name.Link.isEmpty()) {
            continue;
        }
        const QString owner = name.Parts.size() == 2 ? name.Parts[0] : s.Schema;
        const QString object = name.Parts.back();
        // Only the schema's own views: another schema's view text names that schema's objects
        // without their owner.
        const QVariant text =
            owner != s.Schema
                ? QVariant()
                : SqlScalar(
                      s.Conn,
                      QStringLiteral(
                          "SELECT v.text FROM brv_objects o JOIN brv_views v ON v.obj_id = "
                          "o.obj_id "
                          "WHERE o.owner = ? AND o.object_name = ? AND o.object_type = 'VIEW'"),
                      {owner, object});
        if (!text.isValid()) {
            continue;
        }
        QString inner = UtlExpandViews(s, session, text.toString(), depth + 1);
        // A view that names its columns: the query's columns are renamed to them.
        QStringList viewColumns;
        {
            TSqlStmt cols(s.Conn, QStringLiteral("SELECT c.column_name FROM brv_columns c JOIN "
                                                 "brv_objects o ON o.obj_id = c.obj_id "
                                                 "WHERE o.owner = ? AND o.object_name = ? AND "
                                                 "o.object_type = 'VIEW' ORDER BY c.column_id"));
            cols.Bind(1, owner).Bind(2, object);
            while (cols.Step()) {
                viewColumns << cols.Text(0);
            }
        }
        if (session && !viewColumns.isEmpty()) {
            QStringList queryColumns;
            try {
                auto probe = session->Prepare(inner);
                for (const TColumnInfo &c : probe->Columns()) {
                    queryColumns << c.Name;
                }
            } catch (const EEngineError &) {
                queryColumns.clear();
            }
            if (queryColumns.size() == viewColumns.size() && queryColumns != viewColumns) {
                QStringList renamed;
                for (qsizetype c = 0; c < viewColumns.size(); ++c) {
                    renamed << QStringLiteral("\"%1\" \"%2\"").arg(queryColumns[c], viewColumns[c]);
                }
                inner = QStringLiteral("SELECT %1 FROM (%2)")
                            .arg(renamed.join(QStringLiteral(", ")), inner);
            }
        }
        const TToken &last = t[name.Next - 1];
        // an alias the query gives keeps naming the rows; otherwise the view's own name does
        const bool aliased = t[name.Next].IsIdent() && !t[name.Next].IsWord("WHERE") &&
                             !t[name.Next].IsWord("JOIN") && !t[name.Next].IsWord("ON") &&
                             !t[name.Next].IsWord("GROUP") && !t[name.Next].IsWord("ORDER") &&
                             !t[name.Next].IsWord("INNER") && !t[name.Next].IsWord("LEFT") &&
                             !t[name.Next].IsWord("RIGHT") && !t[name.Next].IsWord("FULL") &&
                             !t[name.Next].IsWord("CROSS") && !t[name.Next].IsWord("NATURAL");
        out += sql.mid(copied, k.Offset - copied);
        out += QLatin1Char('(') + inner + QLatin1Char(')');
        if (!aliased) {
            out += QStringLiteral(" \"%1\"").arg(object);
        }
        copied = last.End();
        i = name.Next - 1;
    }
    out += sql.mid(copied);
    return out;
}

void UtlRegisterExpand()
{
    PkgAdd(kUtility, "EXPAND_SQL_TEXT", false,
           {PkgIn("INPUT_SQL_TEXT", pcString), PkgOut("OUTPUT_SQL_TEXT", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const QString sql = PkgText(a[0]);
               // the text must be a query the user may run
               if (ctx.Session) {
                   try {
                       ctx.Session->Prepare(sql);
                   } catch (const EEngineError &e) {
                       PlsqlRaise(e.Code(), e.Message());
                   }
               }
               a[1] = TPlValue::Str(UtlExpandViews(s, ctx.Session, sql, 0));
               return TPlValue();
           });
}

// ---- DBMS_DESCRIBE

int DscTypeCode(const QString &type)
{
    static const std::map<QString, int> codes = {
        {QStringLiteral("VARCHAR2"), 1},
        {QStringLiteral("NVARCHAR2"), 1},
        {QStringLiteral("NUMBER"), 2},
        {QStringLiteral("FLOAT"), 2},
        {QStringLiteral("BINARY_INTEGER"), 3},
        {QStringLiteral("PLS_INTEGER"), 3},
        {QStringLiteral("LONG"), 8},
        {QStringLiteral("ROWID"), 11},
        {QStringLiteral("DATE"), 12},
        {QStringLiteral("RAW"), 23},
        {QStringLiteral("LONG RAW"), 24},
        {QStringLiteral("CHAR"), 96},
        {QStringLiteral("NCHAR"), 96},
        {QStringLiteral("BINARY_FLOAT"), 100},
        {QStringLiteral("BINARY_DOUBLE"), 101},
        {QStringLiteral("REF CURSOR"), 102},
        {QStringLiteral("UROWID"), 104},
        {QStringLiteral("CLOB"), 112},
        {QStringLiteral("NCLOB"), 112},
        {QStringLiteral("BLOB"), 113},
        {QStringLiteral("BFILE"), 114},
        {QStringLiteral("OBJECT"), 121},
        {QStringLiteral("TABLE"), 122},
        {QStringLiteral("VARRAY"), 123},
        {QStringLiteral("TIMESTAMP"), 180},
        {QStringLiteral("TIMESTAMP WITH TIME ZONE"), 181},
        {QStringLiteral("INTERVAL YEAR TO MONTH"), 182},
        {QStringLiteral("INTERVAL DAY TO SECOND"), 183},
        {QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE"), 231},
        {QStringLiteral("PL/SQL RECORD"), 250},
        {QStringLiteral("PL/SQL TABLE"), 251},
        {QStringLiteral("PL/SQL BOOLEAN"), 252},
        {QStringLiteral("BOOLEAN"), 252}};
    const auto it = codes.find(type);
    return it == codes.end() ? 0 : it->second;
}

void DscRegister()
{
    const QString package = QStringLiteral("DBMS_DESCRIBE");
    const TPlTypeInfoPtr numbers = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckAssoc;
        info->Name = QStringLiteral("NUMBER_TABLE");
        info->Element.Kind = TPlTypeKind::tkNumber;
        return TPlTypeInfoPtr(info);
    }();
    const TPlTypeInfoPtr strings = PkgStringTableType("VARCHAR2_TABLE", 30);
    PlsqlAddBuiltinType(package, QStringLiteral("NUMBER_TABLE"), numbers);
    PlsqlAddBuiltinType(package, QStringLiteral("VARCHAR2_TABLE"), strings);
    PkgAdd(
        "DBMS_DESCRIBE", "DESCRIBE_PROCEDURE", false,
        {PkgIn("OBJECT_NAME", pcString), PkgIn("RESERVED1", pcString), PkgIn("RESERVED2", pcString),
         PkgOut("OVERLOAD"), PkgOut("POSITION"), PkgOut("LEVEL"), PkgOut("ARGUMENT_NAME"),
         PkgOut("DATATYPE"), PkgOut("DEFAULT_VALUE"), PkgOut("IN_OUT"), PkgOut("LENGTH"),
         PkgOut("PRECISION"), PkgOut("SCALE"), PkgOut("RADIX"), PkgOut("SPARE"),
         PkgIn("INCLUDE_STRING_CONSTRAINTS", pcBool, true)},
        [numbers, strings](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            TSessionImpl &s = PkgSession(ctx);
            const QString text = PkgText(a[0]);
            const TLexResult lex = LexSql(text);
            TUtlName name;
            if (text.trimmed().isEmpty() || lex.Error || !UtlReadName(lex.Tokens, 0, name) ||
                lex.Tokens[name.Next].Kind != TTokenKind::tkEnd || !name.Link.isEmpty()) {
                PlsqlRaise(
                    20001,
                    QStringLiteral(
                        "ORA-20001: ORU-10032: procedure %1 within package %2 does not exist")
                        .arg(text, QString()));
            }
            // [schema.]procedure or [schema.]package.procedure
            QString owner = s.Schema;
            QString unit;
            QString member;
            const QStringList &p = name.Parts;
            const auto typeOf = [&](const QString &o, const QString &n) {
                return SqlScalar(
                           s.Conn,
                           QStringLiteral("SELECT object_type FROM brv_objects WHERE owner = ? AND "
                                          "object_name = ? AND "
                                          "object_type IN ('PACKAGE', 'PROCEDURE', 'FUNCTION')"),
                           {o, n})
                    .toString();
            };
            if (p.size() == 1) {
                unit = p[0];
            } else if (p.size() == 2) {
                if (typeOf(s.Schema, p[0]) == QLatin1String("PACKAGE")) {
                    unit = p[0];
                    member = p[1];
                } else {
                    owner = p[0];
                    unit = p[1];
                }
            } else {
                owner = p[0];
                unit = p[1];
                member = p[2];
            }
            const QString type = typeOf(owner, unit);
            if (type.isEmpty() ||
                (owner != s.User && s.User != QLatin1String("SYS") &&
                 !s.HasSystemPrivilege(QStringLiteral("EXECUTE ANY PROCEDURE")) &&
                 !SqlScalar(
                      s.Conn,
                      QStringLiteral(
                          "SELECT 1 FROM brv_tab_privs p JOIN brv_objects o ON o.obj_id = p.obj_id "
                          "WHERE o.owner = ? AND o.object_name = ? AND p.privilege = 'EXECUTE' "
                          "AND (p.grantee = ? OR p.grantee = 'PUBLIC')"),
                      {owner, unit, s.User})
                      .isValid())) {
                PlsqlRaise(6564, QStringLiteral("object %1 does not exist").arg(text));
            }
            if (type == QLatin1String("PACKAGE") && member.isEmpty()) {
                PlsqlRaise(20001, QStringLiteral("ORA-20001: ORU-10035: cannot describe a package "
                                                 "(%1) only a procedure within a package")
                                      .arg(unit));
            }
            if (!ctx.Session) {
                PlsqlRaise(1012, QStringLiteral("not logged on"));
            }
            auto stmt = ctx.Session->Prepare(
                QStringLiteral("SELECT to_number(nvl(overload, '0')), position, data_level, "
                               "argument_name, data_type, defaulted, in_out, "
                               "data_length, data_precision, data_scale, radix FROM all_arguments "
                               "WHERE owner = :o AND object_name = :n "
                               "AND nvl(package_name, '-') = :p ORDER BY to_number(nvl(overload, "
                               "'0')), sequence"));
            stmt->Bind(1, QVariant(owner));
            stmt->Bind(2, QVariant(member.isEmpty() ? unit : member));
            stmt->Bind(3, QVariant(member.isEmpty() ? QStringLiteral("-") : unit));
            stmt->Execute();
            std::vector<TPlValue> cols[12];
            bool any = false;
            while (stmt->Next()) {
                any = true;
                const QVariantList row = stmt->Row();
                const QString mode = row[6].toString();
                const int code = DscTypeCode(row[4].toString());
                cols[0].push_back(TPlValue::Int(row[0].toLongLong()));
                cols[1].push_back(TPlValue::Int(row[1].toLongLong()));
                cols[2].push_back(TPlValue::Int(row[2].toLongLong()));
                cols[3].push_back(TPlValue::Str(row[3].toString()));
                cols[4].push_back(TPlValue::Int(code));
                cols[5].push_back(TPlValue::Int(row[5].toString() == QLatin1String("Y") ? 1 : 0));
                cols[6].push_back(TPlValue::Int(mode == QLatin1String("OUT")      ? 1
                                                : mode == QLatin1String("IN/OUT") ? 2
                                                                                  : 0));
                cols[7].push_back(TPlValue::Int(row[7].toLongLong()));
                cols[8].push_back(TPlValue::Int(row[8].toLongLong()));
                cols[9].push_back(TPlValue::Int(row[9].toLongLong()));
                cols[10].push_back(TPlValue::Int(row[10].toLongLong()));
                cols[11].push_back(TPlValue::Int(0));
            }
            if (!any && !member.isEmpty()) {
                PlsqlRaise(
                    20001,
                    QStringLiteral(
                        "ORA-20001: ORU-10032: procedure %1 within package %2 does not exist")
                        .arg(member, unit));
            }
            for (int i = 0; i < 12; ++i) {
                a[size_t(3 + i)] = UtlTable(i == 3 ? strings : numbers, cols[i]);
            }
            return TPlValue();
        });
}

} // namespace

// GET_PARAMETER_VALUE: an initialization parameter as V$PARAMETER shows it. A whole-number or
// Boolean parameter answers 0 with its value in INTVAL (TRUE 1, FALSE 0); any other answers 1
// with its text in STRVAL and the text's length in INTVAL. ORA-20000 for an unknown name.
static void UtlRegisterParameterValue()
{
    PlsqlDefineBuiltin(kUtility, "GET_PARAMETER_VALUE(PARNAM VARCHAR2, INTVAL IN OUT BINARY_INTEGER, STRVAL IN OUT VARCHAR2) BINARY_INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           if (!ctx.Session) {
                               PlsqlRaise(1012, QStringLiteral("not logged on"));
                           }
                           if (PkgText(a[0]).trimmed().compare(QLatin1String("plsql_ccflags"), Qt::CaseInsensitive) == 0) {
                               // the session's flags (ALTER SESSION SET PLSQL_CCFLAGS), a string parameter
                               const QString flags = PkgSession(ctx).PlsqlCcFlags;
                               a[1] = TPlValue::Int(flags.size());
                               a[2] = flags.isEmpty() ? TPlValue() : TPlValue::Str(flags);
                               return TPlValue::Int(1);
                           }
                           QVariantList row;
                           {
                               // the package reads V$PARAMETER with its owner's rights, whoever calls it
                               const TActAsUser asSys(PkgSession(ctx), QStringLiteral("SYS"), true);
                               auto stmt = ctx.Session->Prepare(QStringLiteral("SELECT type, value FROM v$parameter WHERE name = lower(:n)"));
                               stmt->Bind(1, QVariant(PkgText(a[0]).trimmed()));
                               stmt->Execute();
                               if (stmt->Next()) {
                                   row = stmt->Row();
                               }
                           }
                           if (row.isEmpty()) {
                               PlsqlRaise(20000, QStringLiteral("ORA-20000: get_parameter_value: invalid or unsupported parameter \"%1\"")
                                                     .arg(PkgText(a[0])));
                           }
                           const int type = row[0].toInt();
                           const QString value = row[1].toString();
                           if (type == 1 || type == 3 || type == 6) {  // Boolean, integer, big integer
                               a[1] = type == 1 ? TPlValue::Int(value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0)
                                                : (value.isEmpty() ? TPlValue() : TPlValue::Int(value.toLongLong()));
                               a[2] = TPlValue();
                               return TPlValue::Int(0);
                           }
                           a[1] = TPlValue::Int(value.size());
                           a[2] = value.isEmpty() ? TPlValue() : TPlValue::Str(value);
                           return TPlValue::Int(1);
                       });
}

void PlsqlRegisterDbmsUtility()
{
    UtlRegisterLists();
    UtlRegisterNames();
    UtlRegisterParameterValue();
    UtlRegisterMisc();
    UtlRegisterExpand();
    DscRegister();
}

} // namespace engine
