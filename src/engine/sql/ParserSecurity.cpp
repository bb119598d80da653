// Profiles and the proxy clause of ALTER USER.

#include "engine/sql/Parser.h"
#include "engine/sql/ParserUtil.h"
#include "engine/sql/SqlError.h"

namespace engine {

// CREATE | ALTER PROFILE name LIMIT resource value [resource value ..]. A value is UNLIMITED,
// DEFAULT, NULL (PASSWORD_VERIFY_FUNCTION), a function name, or a number written n[K|M], n/m or
// n.m; the runner checks which resource takes which.
TStatementPtr TSqlParser::ParseProfile(bool create)
{
    auto p = std::make_unique<TProfileStmt>();
    p->Create = create;
    if (!create && IsWord("DEFAULT")) {
        p->Name = SqlIdentFromToken(Current());
        Advance();
    } else {
        p->Name = ParseIdentifier();
    }
    ExpectWord("LIMIT");
    while (!AtEnd() && !IsOp(";")) {
        if (IsWord("CONTAINER") && Peek(1).IsOp("=")) {
            Advance();
            Advance();
            Advance();
            continue;
        }
        if (!Current().IsIdent()) {
            FailAt(ora::MissingOrInvalidOption);
        }
        TProfileLimit limit;
        limit.Offset = Current().Offset;
        limit.Resource = Current().Text.toUpper();
        Advance();
        if (AtEnd() || IsOp(";")) {
            FailAt(ora::UnexpectedEnd);
        }
        const int from = Current().Offset;
        if (Current().Kind == TTokenKind::tkNumber) {
            Advance();
            if (Current().Kind == TTokenKind::tkIdentifier && !Current().SpaceBefore &&
                SqlDdlWordIn(Current(), {"K", "M"})) {
                Advance();
            }
            if (AcceptOp("/")) {
                if (Current().Kind != TTokenKind::tkNumber) {
                    FailAt(ora::MissingOrInvalidOption);
                }
                Advance();
            }
            limit.Value = SourceText(from, PrevEnd()).toUpper().remove(QLatin1Char(' '));
        } else if (IsWord("UNLIMITED") || IsWord("DEFAULT") || IsWord("NULL")) {
            limit.Value = Current().Text.toUpper();
            Advance();
        } else if (Current().IsIdent()) {
            const TObjectName function = ParseObjectName();
            limit.Value = function.Schema.IsEmpty() ? function.Name.Name
                                                    : function.Schema.Name + QLatin1Char('.') + function.Name.Name;
        } else {
            FailAt(ora::MissingOrInvalidOption);
        }
        p->Limits.push_back(std::move(limit));
    }
    if (p->Limits.empty()) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return p;
}

void TSqlParser::ParseProxyClause(TUserStmt &user)
{
    TUserStmt::TProxy proxy;
    proxy.Revoke = IsWord("REVOKE");
    Advance();
    ExpectWord("CONNECT");
    ExpectWord("THROUGH");
    proxy.Proxy = ParseIdentifier();
    while (!AtEnd() && !IsOp(";")) {
        if (!proxy.Revoke && IsWord("WITH") && IsWord("NO", 1)) {
            Advance();
            Advance();
            ExpectWord("ROLES");
            proxy.RoleMode = QStringLiteral("NO ROLES");
        } else if (!proxy.Revoke && AcceptWord("WITH")) {
            ExpectWord("ROLE");
            proxy.RoleMode = QStringLiteral("ROLE");
            if (IsWord("ALL") && IsWord("EXCEPT", 1)) {
                Advance();
                Advance();
                proxy.RoleMode = QStringLiteral("ALL EXCEPT");
            }
            do {
                // role names may be reserved words (WITH ROLE CONNECT)
                if (Current().IsIdent()) {
                    proxy.Roles.push_back(SqlIdentFromToken(Current()));
                    Advance();
                } else {
                    proxy.Roles.push_back(ParseIdentifier());
                }
            } while (AcceptOp(","));
        } else if (!proxy.Revoke && AcceptWord("AUTHENTICATION")) {
            ExpectWord("REQUIRED");
            proxy.AuthenticationRequired = true;
        } else if (!proxy.Revoke && AcceptWord("AUTHENTICATED")) {
            ExpectWord("USING");
            ExpectWord("PASSWORD");
            proxy.AuthenticationRequired = true;
        } else {
            FailAt(ora::NotProperlyEnded);
        }
    }
    user.Proxy = std::move(proxy);
}

} // namespace engine
