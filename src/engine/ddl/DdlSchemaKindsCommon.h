#pragma once

// What the units of libraries, Java, index types, dimensions and outlines share (not part of
// the interface): a cursor over a statement's tokens and the catalogue steps every kind takes.
// DdlSchemaKinds.cpp defines these and runs libraries, index types and dimensions;
// DdlJavaOutlines.cpp runs Java and stored outlines.

#include "engine/session/SessionImpl.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Lexer.h"
#include "engine/storage/Catalog.h"
#include "engine/types/OraError.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace engine::sk {

[[noreturn]] inline void SkFail(int code, const QString &text, int offset = -1)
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

QString SkOwner(const TSessionImpl &s, const TIdent &schema);
// CREATE <kind> in one's own schema, CREATE ANY <kind> in another's (ORA-01031).
void SkRequireCreate(TSessionImpl &s, const QString &owner, const QString &kind, int offset);
void SkRequireAny(TSessionImpl &s, const QString &owner, const QString &privilege, int offset);
void SkRequireUser(TSessionImpl &s, const QString &owner);
// The object to create: a new id, or the id of the object OR REPLACE replaces (ORA-00955 when
// the name is taken by another object, or by this kind without OR REPLACE).
long long SkCreateObject(TSessionImpl &s, const QString &owner, const QString &name, const QString &type, bool orReplace,
                         int offset, bool *replaced = nullptr);
void SkTouch(TSessionImpl &s, long long id);
void SkSetStatus(TSessionImpl &s, long long id, bool valid);
void SkDepend(TSessionImpl &s, long long id, const QString &owner, const QString &name, const QString &type,
              const QString &refOwner, const QString &refName, const QString &refType);
// An object of the owner and name, of one of the types given (synonyms are not followed).
std::optional<TObjectRef> SkFind(TSessionImpl &s, const QString &owner, const QString &name, const QStringList &types);
void SkDeleteObject(TSessionImpl &s, long long id);

// Java (DdlJavaOutlines.cpp)
// Oracle keeps a Java name longer than 30 characters under a short name: "/", eight hex digits
// of a hash of the long name, "_" and as much of the name's end as fits.
QString SkJavaShortName(const QString &longName);
void SkDropJavaClassesOf(TSessionImpl &s, long long sourceId);
bool SkCreateJava(TSessionImpl &s, const QString &sql, bool orReplace);
bool SkAlterJava(TSessionImpl &s, const QString &sql);

// Stored outlines (DdlJavaOutlines.cpp)
bool SkCreateOutline(TSessionImpl &s, TSkTokens &t, bool orReplace);
bool SkAlterOutline(TSessionImpl &s, TSkTokens &t);
bool SkDropOutline(TSessionImpl &s, const TDropStmt &stmt);

} // namespace engine::sk
