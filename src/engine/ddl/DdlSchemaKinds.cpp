#include "engine/ddl/DdlSchemaKinds.h"

#include "engine/session/SessionImpl.h"
#include "engine/sql/Lexer.h"
#include "engine/sql/Parser.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Explain.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <vector>

namespace engine {

namespace {

[[noreturn]] void SkFail(int code, const QString &text, int offset = -1)
{
    throw EEngineError(code, text, offset);
}

// A cursor over the tokens of one statement.
class TSkTokens {
public:
    explicit TSkTokens(const QString &sql) : FSql(sql)
    {
        TLexResult lex = LexSql(sql);
        if (lex.Error) {
            SkFail(lex.Error->OraCode, lex.Error->Message, lex.Error->Offset);
        }
        FTokens = std::move(lex.Tokens);
        // the statement's own terminator is not part of it
        while (FTokens.size() > 1 && FTokens[FTokens.size() - 2].IsOp(";")) {
            FTokens.erase(FTokens.end() - 2);
        }
    }
    const TToken &Cur() const { return FTokens[FPos]; }
    const TToken &Peek(size_t n = 1) const { return FTokens[std::min(FPos + n, FTokens.size() - 1)]; }
    bool AtEnd() const { return Cur().Kind == TTokenKind::tkEnd; }
    bool Is(const char *w) const { return Cur().IsWord(w); }
    bool IsOp(const char *op) const { return Cur().IsOp(op); }
    void Next()
    {
        if (!AtEnd()) {
            ++FPos;
        }
    }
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
    [[noreturn]] void Missing(int code = 905, const QString &text = QStringLiteral("missing keyword")) const
    {
        SkFail(code, text, Cur().Offset);
    }
    void Expect(const char *w)
    {
        if (!Accept(w)) {
            if (AtEnd()) {
                SkFail(921, QStringLiteral("unexpected end of SQL command"), Cur().Offset);
            }
            Missing();
        }
    }
    void ExpectOp(const char *op)
    {
        if (!AcceptOp(op)) {
            if (QLatin1String(op) == QLatin1String("(")) {
                SkFail(906, QStringLiteral("missing left parenthesis"), Cur().Offset);
            }
            if (QLatin1String(op) == QLatin1String(")")) {
                SkFail(907, QStringLiteral("missing right parenthesis"), Cur().Offset);
            }
            Missing();
        }
    }
    TIdent Ident()
    {
        const TToken &t = Cur();
        if (!t.IsIdent()) {
            if (t.Kind == TTokenKind::tkEnd) {
                SkFail(921, QStringLiteral("unexpected end of SQL command"), t.Offset);
            }
            SkFail(931, QStringLiteral("missing identifier"), t.Offset);
        }
        TIdent id;
        id.Name = t.Text;
        id.Quoted = t.Kind == TTokenKind::tkQuotedIdentifier;
        id.Offset = t.Offset;
        id.Length = t.Length;
        Next();
        return id;
    }
    // [schema.]name
    TObjectName Name()
    {
        TObjectName n;
        n.Name = Ident();
        if (AcceptOp(".")) {
            n.Schema = n.Name;
            n.Name = Ident();
        }
        return n;
    }
    // a dotted name of up to Parts parts
    std::vector<TIdent> Dotted(int parts)
    {
        std::vector<TIdent> names{Ident()};
        while (int(names.size()) < parts && AcceptOp(".")) {
            names.push_back(Ident());
        }
        return names;
    }
    QString String()
    {
        if (Cur().Kind != TTokenKind::tkString) {
            SkFail(1780, QStringLiteral("string literal required"), Cur().Offset);
        }
        const QString text = Cur().Text;
        Next();
        return text;
    }
    int Offset() const { return Cur().Offset; }
    QString Rest() const { return FSql.mid(Cur().Offset).trimmed(); }
    // Skips a balanced parenthesised group starting at "(".
    QString Balanced()
    {
        const int start = Cur().Offset;
        int depth = 0;
        do {
            if (IsOp("(")) {
                ++depth;
            } else if (IsOp(")")) {
                --depth;
            }
            if (AtEnd()) {
                SkFail(907, QStringLiteral("missing right parenthesis"), Cur().Offset);
            }
            Next();
        } while (depth > 0);
        return FSql.mid(start, FTokens[FPos - 1].End() - start);
    }
    void ExpectEnd() const
    {
        if (!AtEnd()) {
            SkFail(933, QStringLiteral("SQL command not properly ended"), Cur().Offset);
        }
    }

private:
    QString FSql;
    std::vector<TToken> FTokens;
    size_t FPos = 0;
};

QString SkOwner(const TSessionImpl &s, const TIdent &schema)
{
    return schema.IsEmpty() ? s.Schema : schema.Name;
}

// CREATE <kind> in one's own schema, CREATE ANY <kind> in another's (ORA-01031).
void SkRequireCreate(TSessionImpl &s, const QString &owner, const QString &kind, int offset)
{
    if (s.User == QLatin1String("SYS")) {
        return;
    }
    const bool ok = (owner == s.User && s.HasSystemPrivilege(QStringLiteral("CREATE ") + kind)) ||
                    s.HasSystemPrivilege(QStringLiteral("CREATE ANY ") + kind);
    if (!ok) {
        SkFail(1031, QStringLiteral("insufficient privileges"), offset);
    }
}

void SkRequireAny(TSessionImpl &s, const QString &owner, const QString &privilege, int offset)
{
    if (s.User != QLatin1String("SYS") && owner != s.User && !s.HasSystemPrivilege(privilege)) {
        SkFail(1031, QStringLiteral("insufficient privileges"), offset);
    }
}

void SkRequireUser(TSessionImpl &s, const QString &owner)
{
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {owner}).isValid()) {
        SkFail(1918, QStringLiteral("user '%1' does not exist").arg(owner));
    }
}

// The object to create: a new id, or the id of the object OR REPLACE replaces (ORA-00955 when
// the name is taken by another object, or by this kind without OR REPLACE).
long long SkCreateObject(TSessionImpl &s, const QString &owner, const QString &name, const QString &type, bool orReplace,
                         int offset, bool *replaced = nullptr)
{
    SkRequireUser(s, owner);
    TSqlStmt find(s.Conn, QStringLiteral("SELECT obj_id, object_type FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                         "object_type NOT IN ('INDEX', 'TRIGGER', 'CONSTRAINT', 'PACKAGE BODY', 'TYPE BODY') "
                                         "AND subobject_name IS NULL"));
    find.Bind(1, owner).Bind(2, name);
    if (find.Step()) {
        if (!orReplace || find.Text(1) != type) {
            SkFail(955, QStringLiteral("name is already used by an existing object"), offset);
        }
        const long long id = find.Int(0);
        find.Reset();
        const QString now = TCatalog::Now();
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = ?, timestamp = ?, status = 'VALID' WHERE obj_id = ?"))
            .BindAll({now, now, id})
            .Run();
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_dependencies WHERE obj_id = %1; DELETE FROM brv_errors WHERE obj_id = %1").arg(id));
        if (replaced) {
            *replaced = true;
        }
        return id;
    }
    if (replaced) {
        *replaced = false;
    }
    return TCatalog(s.Conn).AddObject(owner, name, type, QString());
}

void SkTouch(TSessionImpl &s, long long id)
{
    const QString now = TCatalog::Now();
    TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = ?, timestamp = ? WHERE obj_id = ?")).BindAll({now, now, id}).Run();
}

void SkSetStatus(TSessionImpl &s, long long id, bool valid)
{
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET status = '%1' WHERE obj_id = %2")
                        .arg(valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"))
                        .arg(id));
}

void SkDepend(TSessionImpl &s, long long id, const QString &owner, const QString &name, const QString &type,
              const QString &refOwner, const QString &refName, const QString &refType)
{
    TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dependencies(obj_id, owner, name, type, referenced_owner, referenced_name, "
                                    "referenced_type) SELECT ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM brv_dependencies "
                                    "WHERE obj_id = ?1 AND referenced_owner = ?5 AND referenced_name = ?6 AND referenced_type = ?7)"))
        .BindAll({id, owner, name, type, refOwner, refName, refType})
        .Run();
}

// An object of the owner and name, of one of the types given (synonyms are not followed).
std::optional<TObjectRef> SkFind(TSessionImpl &s, const QString &owner, const QString &name, const QStringList &types)
{
    TSqlStmt find(s.Conn, QStringLiteral("SELECT obj_id, object_type FROM brv_objects WHERE owner = ? AND object_name = ? "
                                         "AND subobject_name IS NULL"));
    find.Bind(1, owner).Bind(2, name);
    while (find.Step()) {
        if (types.contains(find.Text(1))) {
            TObjectRef ref;
            ref.ObjectId = find.Int(0);
            ref.Owner = owner;
            ref.Name = name;
            ref.Type = find.Text(1);
            return ref;
        }
    }
    return std::nullopt;
}

void SkDeleteObject(TSessionImpl &s, long long id)
{
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_tab_privs WHERE obj_id = %1; DELETE FROM brv_dependencies WHERE obj_id = %1; "
                                   "DELETE FROM brv_errors WHERE obj_id = %1; DELETE FROM brv_source WHERE obj_id = %1; "
                                   "DELETE FROM brv_objects WHERE obj_id = %1")
                        .arg(id));
}

// ---------------------------------------------------------------------------------------------
// Libraries

// CREATE [OR REPLACE] [EDITIONABLE | NONEDITIONABLE] LIBRARY [schema.]name IS | AS 'file'
// [AGENT 'link'] | IN directory .. 'file'
bool SkCreateLibrary(TSessionImpl &s, const QString &sql, bool orReplace)
{
    TSkTokens t(sql);
    while (!t.AtEnd() && !t.Is("LIBRARY")) {
        t.Next();
    }
    t.Expect("LIBRARY");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    SkRequireCreate(s, owner, QStringLiteral("LIBRARY"), name.Name.Offset);
    if (!t.Accept("IS") && !t.Accept("AS")) {
        t.Missing();
    }
    const QString file = t.String();
    QString agent;
    if (t.Accept("AGENT")) {
        agent = t.String();
    }
    t.AcceptOp("/");
    t.ExpectEnd();
    const long long id = SkCreateObject(s, owner, name.Name.Name, QStringLiteral("LIBRARY"), orReplace, name.Name.Offset);
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_libraries(obj_id, file_spec, dynamic, agent) VALUES(?, ?, 'Y', ?)"))
        .BindAll({id, file, agent.isEmpty() ? QVariant() : QVariant(agent)})
        .Run();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Java

// Oracle keeps a Java name longer than 30 characters under a short name: "/", eight hex digits
// of a hash of the long name, "_" and as much of the name's end as fits.
QString SkJavaShortName(const QString &longName)
{
    if (longName.size() <= 30) {
        return longName;
    }
    const QByteArray hash = QCryptographicHash::hash(longName.toUtf8(), QCryptographicHash::Md5).toHex().left(8);
    const QString head = QLatin1Char('/') + QString::fromLatin1(hash) + QLatin1Char('_');
    QString tail = longName.section(QLatin1Char('/'), -1);
    return head + tail.left(30 - int(head.size()));
}

struct TSkJavaClass {
    QString LongName;
    QString Kind;  // CLASS or INTERFACE
};

struct TSkJavaParse {
    std::vector<TSkJavaClass> Classes;
    QString Error;
    int ErrorLine = 0;
};

// Reads a Java source far enough to name its top-level classes and interfaces: comments and
// literals are skipped, braces must balance and at least one type must be declared.
TSkJavaParse SkParseJava(const QString &text)
{
    TSkJavaParse out;
    QString code;
    code.reserve(text.size());
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'/') {
            while (i < text.size() && text[i] != u'\n') {
                ++i;
            }
            code += u'\n';
            continue;
        }
        if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            i += 2;
            while (i + 1 < text.size() && !(text[i] == u'*' && text[i + 1] == u'/')) {
                code += text[i] == u'\n' ? u'\n' : u' ';
                ++i;
            }
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            code += u' ';
            ++i;
            while (i < text.size() && text[i] != c && text[i] != u'\n') {
                if (text[i] == u'\\') {
                    ++i;
                }
                ++i;
            }
            continue;
        }
        code += c;
    }
    QString package;
    static const QRegularExpression packageRe(QStringLiteral("^\\s*package\\s+([\\w.]+)\\s*;"));
    const QRegularExpressionMatch pm = packageRe.match(code);
    if (pm.hasMatch()) {
        package = pm.captured(1).replace(QLatin1Char('.'), QLatin1Char('/')) + QLatin1Char('/');
    }
    static const QRegularExpression declRe(QStringLiteral("\\b(class|interface|enum)\\s+([A-Za-z_$][\\w$]*)"));
    int depth = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (--depth < 0) {
                out.Error = QStringLiteral("class, interface, or enum expected");
                out.ErrorLine = line;
                return out;
            }
        } else if (depth == 0 && c.isLetter()) {
            const QRegularExpressionMatch m =
                declRe.match(code, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch() && (i == 0 || !(code[i - 1].isLetterOrNumber() || code[i - 1] == u'_'))) {
                out.Classes.push_back({package + m.captured(2),
                                       m.captured(1) == QLatin1String("interface") ? QStringLiteral("INTERFACE")
                                                                                   : QStringLiteral("CLASS")});
                i = m.capturedEnd() - 1;
            }
        }
    }
    if (depth != 0) {
        out.Error = QStringLiteral("reached end of file while parsing");
        out.ErrorLine = line;
    } else if (out.Classes.empty()) {
        out.Error = QStringLiteral("class, interface, or enum expected");
        out.ErrorLine = 1;
    }
    return out;
}

void SkDropJavaClassesOf(TSessionImpl &s, long long sourceId)
{
    TSqlStmt find(s.Conn, QStringLiteral("SELECT obj_id FROM brv_java WHERE source_obj_id = ?"));
    find.Bind(1, sourceId);
    QList<long long> ids;
    while (find.Step()) {
        ids << find.Int(0);
    }
    for (long long id : ids) {
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_java WHERE obj_id = %1").arg(id));
        SkDeleteObject(s, id);
    }
}

// Compiles (reads) a Java source again: its classes are made anew, errors recorded. Returns
// whether it compiled.
bool SkCompileJavaSource(TSessionImpl &s, long long id, const QString &owner, const QString &name, const QString &text)
{
    SkDropJavaClassesOf(s, id);
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_errors WHERE obj_id = %1").arg(id));
    const TSkJavaParse parsed = SkParseJava(text);
    if (!parsed.Error.isEmpty()) {
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_errors(obj_id, owner, name, type, sequence, line, position, text, attribute, "
                                        "message_number) VALUES(?, ?, ?, 'JAVA SOURCE', 1, ?, 0, ?, 'ERROR', 0)"))
            .BindAll({id, owner, name, parsed.ErrorLine,
                      QStringLiteral("%1:%2: error: %3").arg(name).arg(parsed.ErrorLine).arg(parsed.Error)})
            .Run();
        SkSetStatus(s, id, false);
        return false;
    }
    SkSetStatus(s, id, true);
    for (const TSkJavaClass &c : parsed.Classes) {
        const QString shortName = SkJavaShortName(c.LongName);
        if (SkFind(s, owner, shortName, {QStringLiteral("JAVA CLASS")})) {
            SkFail(29533, QStringLiteral("attempt to overwrite class or resource %1 while defining or compiling %2.%3")
                              .arg(c.LongName, owner, name));
        }
        const long long classId = TCatalog(s.Conn).AddObject(owner, shortName, QStringLiteral("JAVA CLASS"), QString());
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_java(obj_id, kind, long_name, source_obj_id) VALUES(?, ?, ?, ?)"))
            .BindAll({classId, c.Kind, c.LongName, id})
            .Run();
        SkDepend(s, classId, owner, shortName, QStringLiteral("JAVA CLASS"), owner, name, QStringLiteral("JAVA SOURCE"));
    }
    return true;
}

void SkStoreSource(TSessionImpl &s, long long id, const QString &owner, const QString &name, const QString &type, const QString &text)
{
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_source WHERE obj_id = %1").arg(id));
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_source(obj_id, owner, name, type, line, text) VALUES(?, ?, ?, ?, ?, ?)"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        ins.BindAll({id, owner, name, type, i + 1, lines[i] + (i + 1 < lines.size() ? QStringLiteral("\n") : QString())}).Run();
        ins.Reset();
    }
}

// CREATE [OR REPLACE] [AND RESOLVE | AND COMPILE] [NOFORCE] JAVA SOURCE | CLASS | RESOURCE
// NAMED [schema.]"name" [SHARING ..] [AUTHID ..] [RESOLVER (..)] {AS text | USING ..}
bool SkCreateJava(TSessionImpl &s, const QString &sql, bool orReplace)
{
    // The Java text is no SQL: only the head is read as tokens.
    static const QRegularExpression headRe(
        QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?(AND\\s+(?:RESOLVE|COMPILE)\\s+)?(?:NOFORCE\\s+)?JAVA\\s+(SOURCE|CLASS|"
                       "RESOURCE)\\b(.*?)(?:\\bAS\\b|\\bIS\\b|\\bUSING\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = headRe.match(sql);
    if (!m.hasMatch()) {
        SkFail(905, QStringLiteral("missing keyword"));
    }
    const bool compile = !m.captured(1).isEmpty();
    const QString kind = m.captured(2).toUpper();
    const QString type = QStringLiteral("JAVA ") + kind;
    TSkTokens head(m.captured(3));
    if (!head.Accept("NAMED")) {
        // a class's name is in its class file, which nothing here reads without a Java VM
        SkFail(kind == QLatin1String("CLASS") ? 29538 : 905,
               kind == QLatin1String("CLASS") ? QStringLiteral("Java not installed") : QStringLiteral("missing keyword"));
    }
    const TObjectName name = head.Name();
    const QString owner = SkOwner(s, name.Schema);
    SkRequireCreate(s, owner, QStringLiteral("PROCEDURE"), -1);
    const QString afterHead = sql.mid(m.capturedEnd(3)).trimmed();
    const bool usingClause = afterHead.startsWith(QLatin1String("USING"), Qt::CaseInsensitive);
    QString text = afterHead.mid(2).trimmed();
    if (usingClause) {
        text = afterHead.mid(5).trimmed();
    }
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'/')) {
        text.chop(1);
    }
    if (usingClause && kind == QLatin1String("SOURCE")) {
        // USING BFILE | CLOB | BLOB: the source is read from outside, which is not done here
        SkFail(29538, QStringLiteral("Java not installed"));
    }
    bool replaced = false;
    const QString objectName = kind == QLatin1String("SOURCE") ? name.Name.Name : SkJavaShortName(name.Name.Name);
    const long long id = SkCreateObject(s, owner, objectName, type, orReplace, -1, &replaced);
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_java(obj_id, kind, long_name, source_obj_id, text) VALUES(?, ?, ?, NULL, ?)"))
        .BindAll({id, kind, name.Name.Name, usingClause ? QVariant() : QVariant(text)})
        .Run();
    if (kind != QLatin1String("SOURCE")) {
        return false;
    }
    SkStoreSource(s, id, owner, objectName, type, text);
    const bool ok = SkCompileJavaSource(s, id, owner, objectName, text);
    return !ok && compile;
}

// ALTER JAVA SOURCE | CLASS [schema.]"name" [RESOLVER (..)] COMPILE | RESOLVE | AUTHID ..
bool SkAlterJava(TSessionImpl &s, const QString &sql)
{
    TSkTokens t(sql);
    t.Expect("ALTER");
    t.Expect("JAVA");
    const QString kind = t.Cur().Text;
    t.Next();
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    const QString type = QStringLiteral("JAVA ") + kind;
    std::optional<TObjectRef> obj = SkFind(s, owner, name.Name.Name, {type});
    if (!obj) {
        obj = SkFind(s, owner, SkJavaShortName(name.Name.Name), {type});
    }
    if (!obj) {
        SkFail(4043, QStringLiteral("object %1 does not exist").arg(name.Name.Name), name.Name.Offset);
    }
    SkRequireAny(s, owner, QStringLiteral("ALTER ANY PROCEDURE"), name.Name.Offset);
    bool action = false;
    while (!t.AtEnd()) {
        if (t.Accept("COMPILE") || t.Accept("RESOLVE")) {
            action = true;
        } else if (t.Accept("RESOLVER")) {
            t.Balanced();
        } else if (t.Accept("AUTHID")) {
            if (!t.Accept("CURRENT_USER") && !t.Accept("DEFINER")) {
                t.Missing();
            }
            action = true;
        } else {
            t.Missing(922, QStringLiteral("missing or invalid option"));
        }
    }
    if (!action) {
        t.Missing(922, QStringLiteral("missing or invalid option"));
    }
    SkTouch(s, obj->ObjectId);
    if (kind == QLatin1String("SOURCE")) {
        const QString text = SqlScalar(s.Conn, QStringLiteral("SELECT text FROM brv_java WHERE obj_id = ?"), {obj->ObjectId}).toString();
        return !SkCompileJavaSource(s, obj->ObjectId, owner, obj->Name, text);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Index types

struct TSkOperatorRef {
    QString Owner, Name;
    int Binding = 0;
    QString Text;  // the binding as written in DDL: "OWNER"."OP"(NUMBER, VARCHAR2)
};

// [schema.]op(type, ..): the operator and the binding of those argument types (ORA-29830 for
// no such operator, ORA-29808 for no such binding).
TSkOperatorRef SkOperatorBinding(TSessionImpl &s, TSkTokens &t)
{
    const TObjectName op = t.Name();
    TSkOperatorRef ref;
    ref.Owner = SkOwner(s, op.Schema);
    ref.Name = op.Name.Name;
    QStringList types;
    t.ExpectOp("(");
    do {
        QString type;
        const TObjectName typeName = t.Name();
        type = typeName.Schema.IsEmpty() ? typeName.Name.Name : typeName.Schema.Name + QLatin1Char('.') + typeName.Name.Name;
        if (t.IsOp("(")) {
            t.Balanced();  // VARCHAR2(30): the length does not take part in the binding
        }
        types << type;
    } while (t.AcceptOp(","));
    t.ExpectOp(")");
    const std::optional<TObjectRef> found = SkFind(s, ref.Owner, ref.Name, {QStringLiteral("OPERATOR")});
    if (!found) {
        SkFail(29830, QStringLiteral("operator does not exist"), op.Name.Offset);
    }
    TSqlStmt bindings(s.Conn, QStringLiteral("SELECT b.binding_no, (SELECT group_concat(argument_type, ',') FROM (SELECT argument_type "
                                             "FROM brv_oparguments a WHERE a.obj_id = b.obj_id AND a.binding_no = b.binding_no "
                                             "ORDER BY a.position)) FROM brv_opbindings b WHERE b.obj_id = ? ORDER BY b.binding_no"));
    bindings.Bind(1, found->ObjectId);
    while (bindings.Step()) {
        QStringList have = bindings.Text(1).split(QLatin1Char(','));
        bool same = have.size() == types.size();
        for (int i = 0; same && i < types.size(); ++i) {
            const QString &want = types[i];
            same = have[i] == want || have[i] == s.Schema + QLatin1Char('.') + want;
        }
        if (same) {
            ref.Binding = int(bindings.Int(0));
            break;
        }
    }
    if (ref.Binding == 0) {
        SkFail(29808, QStringLiteral("specified primary operator binding does not exist"), op.Name.Offset);
    }
    ref.Text = QStringLiteral("\"%1\".\"%2\"(%3)").arg(ref.Owner, ref.Name, types.join(QStringLiteral(", ")));
    return ref;
}

void SkRecordIndextypeOperators(TSessionImpl &s, long long id, const std::vector<TSkOperatorRef> &ops, int firstPosition)
{
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT OR IGNORE INTO brv_indextype_ops(obj_id, position, op_schema, op_name, binding_no, "
                                        "binding_text) VALUES(?, ?, ?, ?, ?, ?)"));
    int position = firstPosition;
    for (const TSkOperatorRef &op : ops) {
        ins.BindAll({id, position++, op.Owner, op.Name, op.Binding, op.Text}).Run();
        ins.Reset();
    }
}

void SkIndextypeDependencies(TSessionImpl &s, long long id, const QString &owner, const QString &name)
{
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_dependencies WHERE obj_id = %1").arg(id));
    TSqlStmt ops(s.Conn, QStringLiteral("SELECT DISTINCT op_schema, op_name FROM brv_indextype_ops WHERE obj_id = ?"));
    ops.Bind(1, id);
    std::vector<std::pair<QString, QString>> refs;
    while (ops.Step()) {
        refs.emplace_back(ops.Text(0), ops.Text(1));
    }
    for (const auto &[refOwner, refName] : refs) {
        SkDepend(s, id, owner, name, QStringLiteral("INDEXTYPE"), refOwner, refName, QStringLiteral("OPERATOR"));
    }
    TSqlStmt impl(s.Conn, QStringLiteral("SELECT impl_schema, impl_name FROM brv_indextypes WHERE obj_id = ?"));
    impl.Bind(1, id);
    if (impl.Step()) {
        const QString implOwner = impl.Text(0), implName = impl.Text(1);
        impl.Reset();
        SkDepend(s, id, owner, name, QStringLiteral("INDEXTYPE"), implOwner, implName, QStringLiteral("TYPE"));
    }
}

// USING [schema.]type: an object type (ORA-29839 when there is none)
std::pair<QString, QString> SkImplementationType(TSessionImpl &s, TSkTokens &t)
{
    const TObjectName impl = t.Name();
    const QString owner = SkOwner(s, impl.Schema);
    if (!SkFind(s, owner, impl.Name.Name, {QStringLiteral("TYPE")})) {
        SkFail(29839, QStringLiteral("failed to validate implementation type"), impl.Name.Offset);
    }
    return {owner, impl.Name.Name};
}

bool SkCreateIndextype(TSessionImpl &s, TSkTokens &t, bool orReplace)
{
    t.Expect("INDEXTYPE");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    SkRequireCreate(s, owner, QStringLiteral("INDEXTYPE"), name.Name.Offset);
    t.Expect("FOR");
    std::vector<TSkOperatorRef> ops;
    do {
        ops.push_back(SkOperatorBinding(s, t));
    } while (t.AcceptOp(","));
    t.Expect("USING");
    const auto [implOwner, implName] = SkImplementationType(s, t);
    QString partitioning = QStringLiteral("NONE");
    QString arrayDml = QStringLiteral("NO");
    QString maintenance = QStringLiteral("USER_MANAGED");
    struct TArray {
        QString BaseSchema, BaseName, Base, ArraySchema, ArrayName;
    };
    std::vector<TArray> arrays;
    while (!t.AtEnd()) {
        if (t.Accept("WITH")) {
            if (t.Accept("LOCAL")) {
                partitioning = t.Accept("RANGE") ? QStringLiteral("LOCAL RANGE") : QStringLiteral("LOCAL");
                t.Expect("PARTITION");
            } else if (t.Accept("ARRAY")) {
                t.Expect("DML");
                arrayDml = QStringLiteral("YES");
                if (t.AcceptOp("(")) {
                    do {
                        TArray a;
                        const TObjectName first = t.Name();
                        if (t.AcceptOp(",")) {
                            const TObjectName second = t.Name();
                            a.BaseSchema = first.Schema.IsEmpty() ? QString() : first.Schema.Name;
                            a.Base = first.Name.Name;
                            if (!first.Schema.IsEmpty()) {
                                a.BaseName = first.Name.Name;
                            }
                            a.ArraySchema = SkOwner(s, second.Schema);
                            a.ArrayName = second.Name.Name;
                        } else {
                            a.ArraySchema = SkOwner(s, first.Schema);
                            a.ArrayName = first.Name.Name;
                        }
                        arrays.push_back(a);
                        t.ExpectOp(")");
                        if (!t.AcceptOp(",")) {
                            break;
                        }
                        t.ExpectOp("(");
                    } while (true);
                }
            } else if (t.Is("SYSTEM") || t.Is("USER")) {
                maintenance = t.Is("SYSTEM") ? QStringLiteral("SYSTEM_MANAGED") : QStringLiteral("USER_MANAGED");
                t.Next();
                t.Expect("MANAGED");
                t.Expect("STORAGE");
                t.Expect("TABLES");
            } else {
                t.Missing();
            }
        } else {
            t.Missing(933, QStringLiteral("SQL command not properly ended"));
        }
    }
    bool replaced = false;
    const long long id = SkCreateObject(s, owner, name.Name.Name, QStringLiteral("INDEXTYPE"), orReplace, name.Name.Offset, &replaced);
    if (replaced && SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_domain_indexes WHERE ityp_owner = ? AND ityp_name = ?"),
                              {owner, name.Name.Name}).isValid()) {
        SkFail(29832, QStringLiteral("cannot drop or replace an indextype with dependent indexes"), name.Name.Offset);
    }
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_indextype_ops WHERE obj_id = %1; DELETE FROM brv_indextype_arrays WHERE obj_id = %1").arg(id));
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_indextypes(obj_id, impl_schema, impl_name, array_dml, partitioning, "
                                    "maintenance_type) VALUES(?, ?, ?, ?, ?, ?)"))
        .BindAll({id, implOwner, implName, arrayDml, partitioning, maintenance})
        .Run();
    SkRecordIndextypeOperators(s, id, ops, 1);
    int position = 1;
    for (const TArray &a : arrays) {
        const auto text = [](const QString &v) { return v.isEmpty() ? QVariant() : QVariant(v); };
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_indextype_arrays(obj_id, position, base_type_schema, base_type_name, base_type, "
                                        "array_type_schema, array_type_name) VALUES(?, ?, ?, ?, ?, ?, ?)"))
            .BindAll({id, position++, text(a.BaseSchema), text(a.BaseName), text(a.Base), a.ArraySchema, a.ArrayName})
            .Run();
    }
    SkIndextypeDependencies(s, id, owner, name.Name.Name);
    return false;
}

// ALTER INDEXTYPE [schema.]name {ADD | DROP} op(types) [, ..] [USING type [..]] | COMPILE
bool SkAlterIndextype(TSessionImpl &s, TSkTokens &t)
{
    t.Expect("INDEXTYPE");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    const std::optional<TObjectRef> it = SkFind(s, owner, name.Name.Name, {QStringLiteral("INDEXTYPE")});
    if (!it) {
        SkFail(29833, QStringLiteral("indextype does not exist"), name.Name.Offset);
    }
    SkRequireAny(s, owner, QStringLiteral("ALTER ANY INDEXTYPE"), name.Name.Offset);
    if (t.Accept("COMPILE")) {
        t.ExpectEnd();
        // valid again when its operators and implementation type are there
        bool valid = SkFind(s, SqlScalar(s.Conn, QStringLiteral("SELECT impl_schema FROM brv_indextypes WHERE obj_id = ?"),
                                         {it->ObjectId}).toString(),
                            SqlScalar(s.Conn, QStringLiteral("SELECT impl_name FROM brv_indextypes WHERE obj_id = ?"),
                                      {it->ObjectId}).toString(),
                            {QStringLiteral("TYPE")})
                         .has_value();
        TSqlStmt ops(s.Conn, QStringLiteral("SELECT count(*) FROM brv_indextype_ops p WHERE p.obj_id = ? AND NOT EXISTS (SELECT 1 "
                                            "FROM brv_objects o WHERE o.owner = p.op_schema AND o.object_name = p.op_name AND "
                                            "o.object_type = 'OPERATOR')"));
        ops.Bind(1, it->ObjectId);
        ops.Step();
        valid = valid && ops.Int(0) == 0;
        ops.Reset();
        SkSetStatus(s, it->ObjectId, valid);
        SkTouch(s, it->ObjectId);
        if (!valid) {
            SkFail(29836, QStringLiteral("failed to validate referenced operators"), name.Name.Offset);
        }
        return false;
    }
    bool changed = false;
    while (!t.AtEnd()) {
        if (t.Is("ADD") || t.Is("DROP")) {
            const bool add = t.Is("ADD");
            t.Next();
            std::vector<TSkOperatorRef> ops;
            do {
                ops.push_back(SkOperatorBinding(s, t));
            } while (t.AcceptOp(","));
            if (add) {
                const int next = SqlScalar(s.Conn, QStringLiteral("SELECT coalesce(max(position), 0) + 1 FROM brv_indextype_ops WHERE obj_id = ?"),
                                           {it->ObjectId}).toInt();
                SkRecordIndextypeOperators(s, it->ObjectId, ops, next);
            } else {
                for (const TSkOperatorRef &op : ops) {
                    if (TSqlStmt(s.Conn, QStringLiteral("DELETE FROM brv_indextype_ops WHERE obj_id = ? AND op_schema = ? AND op_name = ? "
                                                        "AND binding_no = ?"))
                            .BindAll({it->ObjectId, op.Owner, op.Name, op.Binding})
                            .Run() == 0) {
                        SkFail(29808, QStringLiteral("specified primary operator binding does not exist"));
                    }
                }
                if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_indextype_ops WHERE obj_id = ?"), {it->ObjectId}).isValid()) {
                    // an index type keeps at least one operator
                    SkFail(29834, QStringLiteral("cannot drop all the operators of an indextype"));
                }
            }
            changed = true;
        } else if (t.Accept("USING")) {
            const auto [implOwner, implName] = SkImplementationType(s, t);
            TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_indextypes SET impl_schema = ?, impl_name = ? WHERE obj_id = ?"))
                .BindAll({implOwner, implName, it->ObjectId})
                .Run();
            changed = true;
        } else if (t.Accept("WITH")) {
            if (t.Accept("LOCAL")) {
                const QString p = t.Accept("RANGE") ? QStringLiteral("LOCAL RANGE") : QStringLiteral("LOCAL");
                t.Expect("PARTITION");
                TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_indextypes SET partitioning = ? WHERE obj_id = ?")).BindAll({p, it->ObjectId}).Run();
            } else if (t.Accept("ARRAY")) {
                t.Expect("DML");
                if (t.IsOp("(")) {
                    t.Balanced();
                }
                SqlExec(s.Conn, QStringLiteral("UPDATE brv_indextypes SET array_dml = 'YES' WHERE obj_id = %1").arg(it->ObjectId));
            } else {
                t.Missing();
            }
            changed = true;
        } else {
            t.Missing(922, QStringLiteral("missing or invalid option"));
        }
    }
    if (!changed) {
        t.Missing(922, QStringLiteral("missing or invalid option"));
    }
    SkTouch(s, it->ObjectId);
    SkIndextypeDependencies(s, it->ObjectId, owner, name.Name.Name);
    return false;
}

bool SkDropIndextype(TSessionImpl &s, const TDropStmt &stmt)
{
    const QString owner = SkOwner(s, stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
    const std::optional<TObjectRef> it = SkFind(s, owner, name, {QStringLiteral("INDEXTYPE")});
    if (!it) {
        SkFail(29833, QStringLiteral("indextype does not exist"), stmt.Name.Offset);
    }
    SkRequireAny(s, owner, QStringLiteral("DROP ANY INDEXTYPE"), stmt.Name.Offset);
    const bool used = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_domain_indexes WHERE ityp_owner = ? AND ityp_name = ?"),
                                {owner, name}).isValid();
    if (used && !stmt.Force) {
        SkFail(29832, QStringLiteral("cannot drop or replace an indextype with dependent indexes"), stmt.Name.Offset);
    }
    // FORCE: the domain indexes stay, marked as of an index type that is gone
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_indextypes WHERE obj_id = %1; DELETE FROM brv_indextype_ops WHERE obj_id = %1; "
                                   "DELETE FROM brv_indextype_arrays WHERE obj_id = %1")
                        .arg(it->ObjectId));
    SkDeleteObject(s, it->ObjectId);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dimensions

struct TSkLevel {
    QString Name, TableOwner, Table;
    QStringList Columns;
    bool SkipWhenNull = false;
};
struct TSkJoinKey {
    QString Level;  // the parent level it references
    QString Owner, Table;
    QStringList Columns;
};
struct TSkHierarchy {
    QString Name;
    QStringList Levels;  // child first
    std::vector<TSkJoinKey> JoinKeys;
};
struct TSkAttribute {
    QString Name, Level;
    QStringList Columns;
};
struct TSkDimension {
    std::vector<TSkLevel> Levels;
    std::vector<TSkHierarchy> Hierarchies;
    std::vector<TSkAttribute> Attributes;
};

// [schema.]table.column, checked against the catalogue (ORA-00942, ORA-00904)
std::tuple<QString, QString, QString> SkDimColumn(TSessionImpl &s, TSkTokens &t, const QString &dimOwner)
{
    const int offset = t.Offset();
    std::vector<TIdent> parts = t.Dotted(3);
    if (parts.size() < 2) {
        SkFail(30351, QStringLiteral("column must be qualified by a table name"), offset);
    }
    const QString owner = parts.size() == 3 ? parts[0].Name : dimOwner;
    const QString table = parts[parts.size() - 2].Name;
    const QString column = parts.back().Name;
    const std::optional<TObjectRef> obj = SkFind(s, owner, table, {QStringLiteral("TABLE"), QStringLiteral("VIEW")});
    if (!obj) {
        SkFail(942, QStringLiteral("table or view does not exist"), parts[parts.size() - 2].Offset);
    }
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"), {obj->ObjectId, column})
             .isValid()) {
        SkFail(904, QStringLiteral("\"%1\".\"%2\": invalid identifier").arg(table, column), parts.back().Offset);
    }
    return {owner, table, column};
}

// (t.c [, t.c]) or t.c
std::vector<std::tuple<QString, QString, QString>> SkDimColumns(TSessionImpl &s, TSkTokens &t, const QString &dimOwner)
{
    std::vector<std::tuple<QString, QString, QString>> cols;
    if (t.AcceptOp("(")) {
        do {
            cols.push_back(SkDimColumn(s, t, dimOwner));
        } while (t.AcceptOp(","));
        t.ExpectOp(")");
    } else {
        cols.push_back(SkDimColumn(s, t, dimOwner));
    }
    return cols;
}

const TSkLevel *SkLevel(const TSkDimension &d, const QString &name)
{
    for (const TSkLevel &l : d.Levels) {
        if (l.Name == name) {
            return &l;
        }
    }
    return nullptr;
}

// One LEVEL, HIERARCHY or ATTRIBUTE clause into d; false when none is next.
bool SkDimensionClause(TSessionImpl &s, TSkTokens &t, const QString &dimOwner, TSkDimension &d)
{
    const auto levelOf = [&](const TIdent &id) -> const TSkLevel & {
        const TSkLevel *level = SkLevel(d, id.Name);
        if (!level) {
            SkFail(30350, QStringLiteral("level %1 does not exist").arg(id.Name), id.Offset);
        }
        return *level;
    };
    if (t.Accept("LEVEL")) {
        const TIdent name = t.Ident();
        if (SkLevel(d, name.Name)) {
            SkFail(30352, QStringLiteral("level %1 is defined more than once").arg(name.Name), name.Offset);
        }
        t.Expect("IS");
        const int offset = t.Offset();
        TSkLevel level;
        level.Name = name.Name;
        for (const auto &[owner, table, column] : SkDimColumns(s, t, dimOwner)) {
            if (!level.Table.isEmpty() && (level.Table != table || level.TableOwner != owner)) {
                SkFail(30354, QStringLiteral("the columns of a level must come from one table"), offset);
            }
            level.TableOwner = owner;
            level.Table = table;
            level.Columns << column;
        }
        if (t.Is("SKIP") && t.Peek().IsWord("WHEN")) {
            t.Next();
            t.Next();
            t.Expect("NULL");
            level.SkipWhenNull = true;
        }
        d.Levels.push_back(level);
        return true;
    }
    if (t.Accept("HIERARCHY")) {
        TSkHierarchy h;
        const TIdent name = t.Ident();
        h.Name = name.Name;
        for (const TSkHierarchy &other : d.Hierarchies) {
            if (other.Name == h.Name) {
                SkFail(30353, QStringLiteral("hierarchy %1 is defined more than once").arg(h.Name), name.Offset);
            }
        }
        t.ExpectOp("(");
        h.Levels << levelOf(t.Ident()).Name;
        while (t.Accept("CHILD")) {
            t.Expect("OF");
            h.Levels << levelOf(t.Ident()).Name;
        }
        if (h.Levels.size() < 2) {
            t.Missing();
        }
        while (t.Accept("JOIN")) {
            t.Expect("KEY");
            TSkJoinKey key;
            for (const auto &[owner, table, column] : SkDimColumns(s, t, dimOwner)) {
                key.Owner = owner;
                key.Table = table;
                key.Columns << column;
            }
            t.Expect("REFERENCES");
            key.Level = levelOf(t.Ident()).Name;
            h.JoinKeys.push_back(key);
        }
        t.ExpectOp(")");
        d.Hierarchies.push_back(h);
        return true;
    }
    if (t.Accept("ATTRIBUTE")) {
        TSkAttribute a;
        const TIdent first = t.Ident();
        a.Name = first.Name;
        if (t.Accept("LEVEL")) {
            a.Level = levelOf(t.Ident()).Name;
        } else {
            a.Level = levelOf(first).Name;
        }
        t.Expect("DETERMINES");
        for (const auto &[owner, table, column] : SkDimColumns(s, t, dimOwner)) {
            a.Columns << column;
        }
        d.Attributes.push_back(a);
        return true;
    }
    return false;
}

// The dimension as recorded, read back (ALTER adds to it, then it is written again).
TSkDimension SkReadDimension(TSessionImpl &s, long long id)
{
    TSkDimension d;
    TSqlStmt levels(s.Conn, QStringLiteral("SELECT level_name, detail_owner, detail_name, skip_when_null FROM brv_dim_levels WHERE obj_id = ? "
                                           "ORDER BY position"));
    levels.Bind(1, id);
    while (levels.Step()) {
        TSkLevel l;
        l.Name = levels.Text(0);
        l.TableOwner = levels.Text(1);
        l.Table = levels.Text(2);
        l.SkipWhenNull = levels.Text(3) == QLatin1String("Y");
        d.Levels.push_back(l);
    }
    for (TSkLevel &l : d.Levels) {
        TSqlStmt keys(s.Conn, QStringLiteral("SELECT column_name FROM brv_dim_level_keys WHERE obj_id = ? AND level_name = ? ORDER BY key_position"));
        keys.BindAll({id, l.Name});
        while (keys.Step()) {
            l.Columns << keys.Text(0);
        }
    }
    TSqlStmt hier(s.Conn, QStringLiteral("SELECT hierarchy_name FROM brv_dim_hierarchies WHERE obj_id = ? ORDER BY position"));
    hier.Bind(1, id);
    while (hier.Step()) {
        TSkHierarchy h;
        h.Name = hier.Text(0);
        d.Hierarchies.push_back(h);
    }
    for (TSkHierarchy &h : d.Hierarchies) {
        TSqlStmt child(s.Conn, QStringLiteral("SELECT child_level, parent_level, join_key_id FROM brv_dim_child_of WHERE obj_id = ? AND "
                                              "hierarchy_name = ? ORDER BY position"));
        child.BindAll({id, h.Name});
        QList<long long> keyIds;
        while (child.Step()) {
            if (h.Levels.isEmpty()) {
                h.Levels << child.Text(0);
            }
            h.Levels << child.Text(1);
            if (!child.Value(2).isNull()) {
                keyIds << child.Int(2);
            }
        }
        for (long long keyId : keyIds) {
            TSkJoinKey key;
            TSqlStmt cols(s.Conn, QStringLiteral("SELECT level_name, child_owner, child_table, child_column FROM brv_dim_join_keys WHERE "
                                                 "obj_id = ? AND join_key_id = ? ORDER BY key_position"));
            cols.BindAll({id, keyId});
            while (cols.Step()) {
                key.Level = cols.Text(0);
                key.Owner = cols.Text(1);
                key.Table = cols.Text(2);
                key.Columns << cols.Text(3);
            }
            h.JoinKeys.push_back(key);
        }
    }
    TSqlStmt attrs(s.Conn, QStringLiteral("SELECT attribute_name, level_name, column_name FROM brv_dim_attributes WHERE obj_id = ? "
                                          "ORDER BY position, rowid"));
    attrs.Bind(1, id);
    while (attrs.Step()) {
        if (d.Attributes.empty() || d.Attributes.back().Name != attrs.Text(0)) {
            d.Attributes.push_back({attrs.Text(0), attrs.Text(1), {}});
        }
        d.Attributes.back().Columns << attrs.Text(2);
    }
    return d;
}

void SkWriteDimension(TSessionImpl &s, long long id, const QString &owner, const QString &name, const TSkDimension &d)
{
    for (const char *table : {"brv_dim_levels", "brv_dim_level_keys", "brv_dim_hierarchies", "brv_dim_child_of", "brv_dim_join_keys",
                              "brv_dim_attributes", "brv_dependencies"}) {
        SqlExec(s.Conn, QStringLiteral("DELETE FROM %1 WHERE obj_id = %2").arg(QLatin1String(table)).arg(id));
    }
    int position = 1;
    for (const TSkLevel &l : d.Levels) {
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_levels(obj_id, level_name, position, detail_owner, detail_name, skip_when_null) "
                                        "VALUES(?, ?, ?, ?, ?, ?)"))
            .BindAll({id, l.Name, position++, l.TableOwner, l.Table, l.SkipWhenNull ? QStringLiteral("Y") : QStringLiteral("N")})
            .Run();
        for (int k = 0; k < l.Columns.size(); ++k) {
            TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_level_keys(obj_id, level_name, key_position, column_name) VALUES(?, ?, ?, ?)"))
                .BindAll({id, l.Name, k + 1, l.Columns[k]})
                .Run();
        }
        SkDepend(s, id, owner, name, QStringLiteral("DIMENSION"), l.TableOwner, l.Table, QStringLiteral("TABLE"));
    }
    position = 1;
    int keyId = 0;
    for (const TSkHierarchy &h : d.Hierarchies) {
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_hierarchies(obj_id, hierarchy_name, position) VALUES(?, ?, ?)"))
            .BindAll({id, h.Name, position++})
            .Run();
        for (int i = 0; i + 1 < h.Levels.size(); ++i) {
            // the join key of a step is the one that references its parent level
            QVariant key;
            for (const TSkJoinKey &k : h.JoinKeys) {
                if (k.Level == h.Levels[i + 1]) {
                    ++keyId;
                    key = keyId;
                    for (int c = 0; c < k.Columns.size(); ++c) {
                        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_join_keys(obj_id, join_key_id, key_position, hierarchy_name, "
                                                        "level_name, child_owner, child_table, child_column) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"))
                            .BindAll({id, keyId, c + 1, h.Name, k.Level, k.Owner, k.Table, k.Columns[c]})
                            .Run();
                    }
                    break;
                }
            }
            TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_child_of(obj_id, hierarchy_name, position, child_level, parent_level, "
                                            "join_key_id) VALUES(?, ?, ?, ?, ?, ?)"))
                .BindAll({id, h.Name, i + 1, h.Levels[i], h.Levels[i + 1], key})
                .Run();
        }
    }
    position = 1;
    for (const TSkAttribute &a : d.Attributes) {
        for (const QString &c : a.Columns) {
            TSqlStmt(s.Conn, QStringLiteral("INSERT OR IGNORE INTO brv_dim_attributes(obj_id, attribute_name, level_name, position, column_name) "
                                            "VALUES(?, ?, ?, ?, ?)"))
                .BindAll({id, a.Name, a.Level, position, c})
                .Run();
        }
        ++position;
    }
}

bool SkCreateDimension(TSessionImpl &s, TSkTokens &t, bool orReplace)
{
    t.Expect("DIMENSION");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    SkRequireCreate(s, owner, QStringLiteral("DIMENSION"), name.Name.Offset);
    TSkDimension d;
    while (SkDimensionClause(s, t, owner, d)) {
    }
    t.ExpectEnd();
    if (d.Levels.empty()) {
        t.Missing();
    }
    const long long id = SkCreateObject(s, owner, name.Name.Name, QStringLiteral("DIMENSION"), orReplace, name.Name.Offset);
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_dimensions(obj_id, revision, compile_state) VALUES(?, 1, 'VALID')")).BindAll({id}).Run();
    SkWriteDimension(s, id, owner, name.Name.Name, d);
    return false;
}

// ALTER DIMENSION [schema.]name {ADD clause | DROP LEVEL l [RESTRICT | CASCADE] | DROP
// HIERARCHY h | DROP ATTRIBUTE a [LEVEL l [COLUMN c]]} .. | COMPILE
bool SkAlterDimension(TSessionImpl &s, TSkTokens &t)
{
    t.Expect("DIMENSION");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    const std::optional<TObjectRef> dim = SkFind(s, owner, name.Name.Name, {QStringLiteral("DIMENSION")});
    if (!dim) {
        SkFail(30333, QStringLiteral("dimension does not exist"), name.Name.Offset);
    }
    SkRequireAny(s, owner, QStringLiteral("ALTER ANY DIMENSION"), name.Name.Offset);
    if (t.Accept("COMPILE")) {
        t.ExpectEnd();
        // valid when every table it names is still there with its columns
        TSkDimension d = SkReadDimension(s, dim->ObjectId);
        bool valid = true;
        for (const TSkLevel &l : d.Levels) {
            const std::optional<TObjectRef> table = SkFind(s, l.TableOwner, l.Table, {QStringLiteral("TABLE"), QStringLiteral("VIEW")});
            valid = valid && table;
            for (const QString &c : l.Columns) {
                valid = valid && SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                                           {table ? table->ObjectId : -1, c}).isValid();
            }
        }
        SqlExec(s.Conn, QStringLiteral("UPDATE brv_dimensions SET compile_state = '%1' WHERE obj_id = %2")
                            .arg(valid ? QStringLiteral("VALID") : QStringLiteral("ERROR"))
                            .arg(dim->ObjectId));
        SkSetStatus(s, dim->ObjectId, valid);
        SkTouch(s, dim->ObjectId);
        return false;
    }
    TSkDimension d = SkReadDimension(s, dim->ObjectId);
    bool changed = false;
    while (!t.AtEnd()) {
        if (t.Accept("ADD")) {
            if (!SkDimensionClause(s, t, owner, d)) {
                t.Missing();
            }
        } else if (t.Accept("DROP")) {
            if (t.Accept("LEVEL")) {
                const TIdent level = t.Ident();
                if (!SkLevel(d, level.Name)) {
                    SkFail(30350, QStringLiteral("level %1 does not exist").arg(level.Name), level.Offset);
                }
                const bool cascade = t.Accept("CASCADE");
                t.Accept("RESTRICT");
                bool used = false;
                for (const TSkHierarchy &h : d.Hierarchies) {
                    used = used || h.Levels.contains(level.Name);
                }
                for (const TSkAttribute &a : d.Attributes) {
                    used = used || a.Level == level.Name;
                }
                if (used && !cascade) {
                    SkFail(30355, QStringLiteral("level %1 is referenced by a hierarchy or attribute").arg(level.Name), level.Offset);
                }
                std::erase_if(d.Hierarchies, [&](const TSkHierarchy &h) { return h.Levels.contains(level.Name); });
                std::erase_if(d.Attributes, [&](const TSkAttribute &a) { return a.Level == level.Name; });
                std::erase_if(d.Levels, [&](const TSkLevel &l) { return l.Name == level.Name; });
            } else if (t.Accept("HIERARCHY")) {
                const TIdent h = t.Ident();
                if (std::erase_if(d.Hierarchies, [&](const TSkHierarchy &x) { return x.Name == h.Name; }) == 0) {
                    SkFail(30356, QStringLiteral("hierarchy %1 does not exist").arg(h.Name), h.Offset);
                }
            } else if (t.Accept("ATTRIBUTE")) {
                const TIdent a = t.Ident();
                QString level, column;
                if (t.Accept("LEVEL")) {
                    level = t.Ident().Name;
                    if (t.Accept("COLUMN")) {
                        column = t.Ident().Name;
                    }
                }
                bool found = false;
                for (TSkAttribute &x : d.Attributes) {
                    if (x.Name == a.Name && (level.isEmpty() || x.Level == level)) {
                        found = found || column.isEmpty() || x.Columns.contains(column);
                        if (!column.isEmpty()) {
                            x.Columns.removeAll(column);
                        } else {
                            x.Columns.clear();
                        }
                    }
                }
                if (!found) {
                    SkFail(30357, QStringLiteral("attribute %1 does not exist").arg(a.Name), a.Offset);
                }
                std::erase_if(d.Attributes, [](const TSkAttribute &x) { return x.Columns.isEmpty(); });
            } else {
                t.Missing();
            }
        } else {
            t.Missing(922, QStringLiteral("missing or invalid option"));
        }
        changed = true;
    }
    if (!changed) {
        t.Missing(922, QStringLiteral("missing or invalid option"));
    }
    SkWriteDimension(s, dim->ObjectId, owner, name.Name.Name, d);
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_dimensions SET revision = revision + 1 WHERE obj_id = %1").arg(dim->ObjectId));
    SkTouch(s, dim->ObjectId);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Stored outlines

QString SkQuoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The hints that make the engine's plan of the statement again, in Oracle's outline form: the
// environment, then one access path per table in the plan's order and the join order.
QStringList SkOutlineHints(TSessionImpl &s, const QString &statement)
{
    TParseResult parsed = ParseStatement(statement);
    if (!parsed.Ok()) {
        const TSqlError &e = *parsed.Error;
        throw EEngineError(e.OraCode, e.Message, e.Offset);
    }
    const TStatementNode &node = *parsed.Statement;
    if (node.Kind != TNodeKind::nkSelectStmt && node.Kind != TNodeKind::nkInsert && node.Kind != TNodeKind::nkUpdate &&
        node.Kind != TNodeKind::nkDelete && node.Kind != TNodeKind::nkMerge) {
        SkFail(18001, QStringLiteral("no options to ALTER OUTLINE"));
    }
    const std::vector<TPlanRow> plan = PlanRows(s, node, statement);
    const QString block = node.Kind == TNodeKind::nkSelectStmt   ? QStringLiteral("SEL$1")
                          : node.Kind == TNodeKind::nkInsert     ? QStringLiteral("INS$1")
                          : node.Kind == TNodeKind::nkUpdate     ? QStringLiteral("UPD$1")
                          : node.Kind == TNodeKind::nkDelete     ? QStringLiteral("DEL$1")
                                                                 : QStringLiteral("MRG$1");
    QStringList hints{QStringLiteral("IGNORE_OPTIM_EMBEDDED_HINTS"), QStringLiteral("OPTIMIZER_FEATURES_ENABLE('19.1.0')"),
                      QStringLiteral("DB_VERSION('19.1.0')"), QStringLiteral("ALL_ROWS"),
                      QStringLiteral("OUTLINE_LEAF(@\"%1\")").arg(block)};
    QStringList order;
    for (const TPlanRow &row : plan) {
        QString alias = row.Alias.section(QLatin1Char('@'), 0, 0);
        if (alias.isEmpty()) {
            alias = row.Source.isEmpty() ? row.Object : row.Source.toUpper();
        }
        const QString target = QStringLiteral("@\"%1\" \"%2\"@\"%1\"").arg(block, alias);
        if (row.Operation == QLatin1String("TABLE ACCESS") && row.Options.startsWith(QLatin1String("FULL"))) {
            hints << QStringLiteral("FULL(%1)").arg(target);
            order << QStringLiteral("\"%1\"@\"%2\"").arg(alias, block);
        } else if (row.Operation == QLatin1String("INDEX")) {
            const QString kind = row.Options.startsWith(QLatin1String("RANGE SCAN"))    ? QStringLiteral("INDEX_RS_ASC")
                                 : row.Options.startsWith(QLatin1String("FAST FULL"))   ? QStringLiteral("INDEX_FFS")
                                 : row.Options.startsWith(QLatin1String("FULL SCAN"))   ? QStringLiteral("INDEX")
                                                                                         : QStringLiteral("INDEX");
            // the index as Oracle's outlines name it: by its table's columns
            TSqlStmt cols(s.Conn, QStringLiteral("SELECT table_name, column_name FROM brv_dict_ind_columns WHERE index_owner = ? AND "
                                                 "index_name = ? ORDER BY column_position"));
            cols.BindAll({row.Owner.isEmpty() ? s.Schema : row.Owner, row.Object});
            QStringList columns;
            while (cols.Step()) {
                columns << SkQuoted(cols.Text(0)) + QLatin1Char('.') + SkQuoted(cols.Text(1));
            }
            hints << QStringLiteral("%1(%2 %3)").arg(kind, target,
                                                     columns.isEmpty() ? SkQuoted(row.Object)
                                                                       : QLatin1Char('(') + columns.join(QLatin1Char(' ')) + QLatin1Char(')'));
            order << QStringLiteral("\"%1\"@\"%2\"").arg(alias, block);
        }
    }
    order.removeDuplicates();
    if (order.size() > 1) {
        hints << QStringLiteral("LEADING(@\"%1\" %2)").arg(block, order.join(QLatin1Char(' ')));
    }
    return hints;
}

QString SkSignature(const QString &statement)
{
    QString normal = statement.simplified();
    return QString::fromLatin1(QCryptographicHash::hash(normal.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

void SkWriteOutlineHints(TSessionImpl &s, const QString &name, const QString &statement)
{
    const QStringList hints = SkOutlineHints(s, statement);
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_outline_hints WHERE name = %1").arg(SqlText(name)));
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_outline_hints(name, hint_no, node, stage, join_pos, hint) VALUES(?, ?, 1, 1, 0, ?)"));
    for (int i = 0; i < hints.size(); ++i) {
        ins.BindAll({name, i + 1, hints[i]}).Run();
        ins.Reset();
    }
}

bool SkOutlineExists(TSessionImpl &s, const QString &name)
{
    return SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_outlines WHERE name = ?"), {name}).isValid();
}

// CREATE [OR REPLACE] [PUBLIC | PRIVATE] OUTLINE [name] [FROM [PUBLIC | PRIVATE] source]
// [FOR CATEGORY c] [ON statement]
bool SkCreateOutline(TSessionImpl &s, TSkTokens &t, bool orReplace)
{
    t.Accept("PUBLIC");
    t.Accept("PRIVATE");
    t.Expect("OUTLINE");
    if (s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("CREATE ANY OUTLINE"))) {
        SkFail(1031, QStringLiteral("insufficient privileges"));
    }
    QString name;
    int nameOffset = t.Offset();
    if (t.Cur().IsIdent() && !t.Is("FROM") && !t.Is("FOR") && !t.Is("ON")) {
        name = t.Ident().Name;
    }
    QString category = QStringLiteral("DEFAULT");
    QString statement;
    QString sourceName;
    while (!t.AtEnd()) {
        if (t.Accept("FROM")) {
            t.Accept("PUBLIC");
            t.Accept("PRIVATE");
            const TIdent source = t.Ident();
            if (!SkOutlineExists(s, source.Name)) {
                SkFail(18002, QStringLiteral("the specified outline does not exist"), source.Offset);
            }
            sourceName = source.Name;
        } else if (t.Accept("FOR")) {
            t.Expect("CATEGORY");
            category = t.Ident().Name;
        } else if (t.Accept("ON")) {
            statement = t.Rest();
            while (statement.endsWith(QLatin1Char(';'))) {
                statement.chop(1);
            }
            break;
        } else {
            t.Missing();
        }
    }
    if (statement.isEmpty() && sourceName.isEmpty()) {
        SkFail(18002, QStringLiteral("the specified outline does not exist"), t.Offset());
    }
    if (name.isEmpty()) {
        name = QStringLiteral("SYS_OUTLINE_%1").arg(TCatalog(s.Conn).NewObjectId());
        nameOffset = -1;
    }
    if (SkOutlineExists(s, name)) {
        if (!orReplace) {
            SkFail(18004, QStringLiteral("outline already exists"), nameOffset);
        }
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_outlines WHERE name = %1").arg(SqlText(name)));
    }
    if (!sourceName.isEmpty()) {
        statement = SqlScalar(s.Conn, QStringLiteral("SELECT sql_text FROM brv_outlines WHERE name = ?"), {sourceName}).toString();
    }
    SkWriteOutlineHints(s, name, statement);
    TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_outlines(name, owner, category, timestamp, version, sql_text, signature) "
                                    "VALUES(?, ?, ?, ?, '19.0.0.0.0', ?, ?)"))
        .BindAll({name, s.User, category, TCatalog::Now(), statement,
                  QByteArray::fromHex(SkSignature(statement).toLatin1())})
        .Run();
    return false;
}

// ALTER OUTLINE [PUBLIC | PRIVATE] name REBUILD | RENAME TO n | CHANGE CATEGORY TO c | ENABLE | DISABLE
bool SkAlterOutline(TSessionImpl &s, TSkTokens &t)
{
    t.Expect("OUTLINE");
    t.Accept("PUBLIC");
    t.Accept("PRIVATE");
    const TIdent name = t.Ident();
    if (s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("ALTER ANY OUTLINE"))) {
        SkFail(1031, QStringLiteral("insufficient privileges"));
    }
    if (!SkOutlineExists(s, name.Name)) {
        SkFail(18002, QStringLiteral("the specified outline does not exist"), name.Offset);
    }
    const QVariant key = name.Name;
    if (t.Accept("REBUILD")) {
        const QString statement = SqlScalar(s.Conn, QStringLiteral("SELECT sql_text FROM brv_outlines WHERE name = ?"), {key}).toString();
        SkWriteOutlineHints(s, name.Name, statement);
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_outlines SET timestamp = ?, used = 'UNUSED' WHERE name = ?")).BindAll({TCatalog::Now(), key}).Run();
    } else if (t.Accept("RENAME")) {
        t.Expect("TO");
        const TIdent to = t.Ident();
        if (SkOutlineExists(s, to.Name)) {
            SkFail(18004, QStringLiteral("outline already exists"), to.Offset);
        }
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_outlines SET name = ? WHERE name = ?")).BindAll({to.Name, key}).Run();
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_outline_hints SET name = ? WHERE name = ?")).BindAll({to.Name, key}).Run();
    } else if (t.Accept("CHANGE")) {
        t.Expect("CATEGORY");
        t.Expect("TO");
        const TIdent to = t.Ident();
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_outlines SET category = ? WHERE name = ?")).BindAll({to.Name, key}).Run();
    } else if (t.Is("ENABLE") || t.Is("DISABLE")) {
        const QString state = t.Is("ENABLE") ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED");
        t.Next();
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_outlines SET enabled = ? WHERE name = ?")).BindAll({state, key}).Run();
    } else {
        SkFail(18001, QStringLiteral("no options to ALTER OUTLINE"), t.Offset());
    }
    t.ExpectEnd();
    return false;
}

bool SkDropOutline(TSessionImpl &s, const TDropStmt &stmt)
{
    if (s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("DROP ANY OUTLINE"))) {
        SkFail(1031, QStringLiteral("insufficient privileges"));
    }
    const QString name = stmt.Name.Name.Name;
    if (!SkOutlineExists(s, name)) {
        SkFail(18002, QStringLiteral("the specified outline does not exist"), stmt.Name.Offset);
    }
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_outlines WHERE name = %1; DELETE FROM brv_outline_hints WHERE name = %1").arg(SqlText(name)));
    return true;
}

} // namespace

bool CreateLibraryOrJava(TSessionImpl &session, const TPlsqlUnitStmt &unit, const QString &sql)
{
    if (unit.UnitType == QLatin1String("LIBRARY")) {
        return SkCreateLibrary(session, sql, unit.OrReplace);
    }
    return SkCreateJava(session, sql, unit.OrReplace);
}

bool RunSchemaKind(TSessionImpl &session, const TSchemaKindStmt &stmt, const QString &sql)
{
    TSkTokens t(sql);
    if (stmt.Verb == QLatin1String("ALTER")) {
        if (stmt.Kind == QLatin1String("JAVA")) {
            return SkAlterJava(session, sql);
        }
        t.Expect("ALTER");
        if (stmt.Kind == QLatin1String("INDEXTYPE")) {
            return SkAlterIndextype(session, t);
        }
        if (stmt.Kind == QLatin1String("DIMENSION")) {
            return SkAlterDimension(session, t);
        }
        return SkAlterOutline(session, t);
    }
    t.Expect("CREATE");
    bool orReplace = false;
    if (t.Accept("OR")) {
        t.Expect("REPLACE");
        orReplace = true;
    }
    t.Accept("FORCE");
    t.Accept("NOFORCE");
    if (stmt.Kind == QLatin1String("INDEXTYPE")) {
        return SkCreateIndextype(session, t, orReplace);
    }
    if (stmt.Kind == QLatin1String("DIMENSION")) {
        return SkCreateDimension(session, t, orReplace);
    }
    return SkCreateOutline(session, t, orReplace);
}

bool DropSchemaKind(TSessionImpl &s, const TDropStmt &stmt)
{
    const QString type = stmt.ObjectType;
    if (type == QLatin1String("OUTLINE")) {
        return SkDropOutline(s, stmt);
    }
    if (type == QLatin1String("INDEXTYPE")) {
        return SkDropIndextype(s, stmt);
    }
    if (type != QLatin1String("LIBRARY") && type != QLatin1String("DIMENSION") && !type.startsWith(QLatin1String("JAVA "))) {
        return false;
    }
    const QString owner = SkOwner(s, stmt.Name.Schema);
    std::optional<TObjectRef> obj = SkFind(s, owner, stmt.Name.Name.Name, {type});
    if (!obj && type.startsWith(QLatin1String("JAVA "))) {
        obj = SkFind(s, owner, SkJavaShortName(stmt.Name.Name.Name), {type});
    }
    if (!obj) {
        if (type == QLatin1String("DIMENSION")) {
            SkFail(30333, QStringLiteral("dimension does not exist"), stmt.Name.Offset);
        }
        SkFail(4043, QStringLiteral("object %1 does not exist").arg(stmt.Name.Name.Name), stmt.Name.Offset);
    }
    const QString any = type == QLatin1String("LIBRARY")     ? QStringLiteral("DROP ANY LIBRARY")
                        : type == QLatin1String("DIMENSION") ? QStringLiteral("DROP ANY DIMENSION")
                                                             : QStringLiteral("DROP ANY PROCEDURE");
    SkRequireAny(s, owner, any, stmt.Name.Offset);
    if (type == QLatin1String("LIBRARY")) {
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_libraries WHERE obj_id = %1").arg(obj->ObjectId));
    } else if (type == QLatin1String("DIMENSION")) {
        for (const char *table : {"brv_dimensions", "brv_dim_levels", "brv_dim_level_keys", "brv_dim_hierarchies", "brv_dim_child_of",
                                  "brv_dim_join_keys", "brv_dim_attributes"}) {
            SqlExec(s.Conn, QStringLiteral("DELETE FROM %1 WHERE obj_id = %2").arg(QLatin1String(table)).arg(obj->ObjectId));
        }
    } else {
        if (type == QLatin1String("JAVA SOURCE")) {
            SkDropJavaClassesOf(s, obj->ObjectId);
        } else if (type == QLatin1String("JAVA CLASS") &&
                   !SqlScalar(s.Conn, QStringLiteral("SELECT source_obj_id FROM brv_java WHERE obj_id = ?"), {obj->ObjectId}).isNull()) {
            // a class compiled from a source goes with its source
            SkFail(29537, QStringLiteral("class or resource cannot be created or dropped directly"), stmt.Name.Offset);
        }
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_java WHERE obj_id = %1").arg(obj->ObjectId));
    }
    SkDeleteObject(s, obj->ObjectId);
    return true;
}

void RecordDomainIndex(TSessionImpl &s, long long indexId, const QString &clauseText, int offset)
{
    TSkTokens t(clauseText);
    t.Expect("INDEXTYPE");
    t.Expect("IS");
    const TObjectName it = t.Name();
    const QString owner = SkOwner(s, it.Schema);
    if (!SkFind(s, owner, it.Name.Name, {QStringLiteral("INDEXTYPE")})) {
        SkFail(29833, QStringLiteral("indextype does not exist"), offset);
    }
    QVariant parameters;
    if (t.Accept("PARAMETERS")) {
        t.ExpectOp("(");
        parameters = t.String();
        t.ExpectOp(")");
    }
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_domain_indexes(obj_id, ityp_owner, ityp_name, parameters) VALUES(?, ?, ?, ?)"))
        .BindAll({indexId, owner, it.Name.Name, parameters})
        .Run();
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_indexes SET index_type = 'DOMAIN' WHERE obj_id = %1").arg(indexId));
    TSqlStmt obj(s.Conn, QStringLiteral("SELECT owner, object_name FROM brv_objects WHERE obj_id = ?"));
    obj.Bind(1, indexId);
    if (obj.Step()) {
        const QString indexOwner = obj.Text(0), indexName = obj.Text(1);
        obj.Reset();
        SkDepend(s, indexId, indexOwner, indexName, QStringLiteral("INDEX"), owner, it.Name.Name, QStringLiteral("INDEXTYPE"));
    }
}

void NoteTableChangeForDimensions(TSessionImpl &s, const QString &owner, const QString &table)
{
    TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_dimensions SET compile_state = 'NEEDS_COMPILE' WHERE obj_id IN (SELECT obj_id FROM "
                                    "brv_dim_levels WHERE detail_owner = ? AND detail_name = ?)"))
        .BindAll({owner, table})
        .Run();
}

} // namespace engine
