// ALTER SYSTEM: the SET of instance parameters with its options. Other actions (KILL SESSION,
// DISCONNECT SESSION, FLUSH SHARED_POOL ...) are read as their words and the text after them,
// for the executor to carry out or refuse.

#include "engine/sql/Parser.h"
#include "engine/sql/SqlError.h"

namespace engine {

TStatementPtr TSqlParser::ParseAlterSystem(int start)
{
    Q_UNUSED(start);
    auto s = std::make_unique<TAlterSystemStmt>();
    s->ActionOffset = Current().Offset;
    if (AtEnd()) {
        FailAt(ora::UnexpectedEnd);
    }
    if (!AcceptWord("SET")) {
        if (!Current().IsIdent()) {
            FailAt(ora::MissingOrInvalidOption);
        }
        QStringList words{Current().Text.toUpper()};
        Advance();
        // two-word actions: KILL SESSION, DISCONNECT SESSION, FLUSH SHARED_POOL, SWITCH LOGFILE ...
        if (Current().IsIdent() && !AtEnd()) {
            words << Current().Text.toUpper();
            Advance();
        }
        s->Action = words.join(QLatin1Char(' '));
        const int from = Current().Offset;
        bool any = false;
        while (!AtEnd() && !IsOp(";")) {
            Advance();
            any = true;
        }
        if (any) {
            s->ActionText = SourceText(from, PrevEnd());
        }
        return s;
    }
    s->Action = QStringLiteral("SET");
    do {
        TSessionParameter p;
        p.Offset = Current().Offset;
        if (AtEnd()) {
            FailAt(ora::UnexpectedEnd);
        }
        if (!Current().IsIdent()) {
            FailAt(ora::MissingOrInvalidOption);
        }
        p.Name = Current().Text.toUpper();
        Advance();
        ExpectOp("=");
        const TToken &v = Current();
        if (v.Kind == TTokenKind::tkString) {
            p.Value = v.Text;
            p.ValueQuoted = true;
            Advance();
        } else if (v.Kind == TTokenKind::tkIdentifier || v.Kind == TTokenKind::tkNumber) {
            const bool number = v.Kind == TTokenKind::tkNumber;
            p.Value = v.Text;
            Advance();
            // a size with its unit: 64M, 2G
            if (number && Current().IsIdent() && Current().Offset == PrevEnd() && Current().Text.size() == 1 &&
                QStringLiteral("KMGTkmgt").contains(Current().Text)) {
                p.Value += Current().Text.toUpper();
                Advance();
            }
        } else if (v.IsOp("-") || v.IsOp("+")) {
            const int from = v.Offset;
            Advance();
            if (Current().Kind != TTokenKind::tkNumber) {
                FailAt(ora::MissingOrInvalidOption);
            }
            Advance();
            p.Value = SourceText(from, PrevEnd());
        } else {
            FailAt(v.Kind == TTokenKind::tkEnd ? ora::UnexpectedEnd : ora::MissingOrInvalidOption);
        }
        p.Length = PrevEnd() - p.Offset;
        s->Parameters.push_back(std::move(p));
        // the options of the SET, in any order
        while (!AtEnd() && !IsOp(";")) {
            if (AcceptWord("COMMENT")) {
                ExpectOp("=");
                if (Current().Kind != TTokenKind::tkString) {
                    FailAt(ora::MissingOrInvalidOption);
                }
                Advance();
            } else if (AcceptWord("DEFERRED")) {
                s->Deferred = true;
            } else if (AcceptWord("SCOPE")) {
                ExpectOp("=");
                if (!IsWord("MEMORY") && !IsWord("SPFILE") && !IsWord("BOTH")) {
                    FailAt(ora::MissingOrInvalidOption);
                }
                s->Scope = Current().Text.toUpper();
                Advance();
            } else if (AcceptWord("SID") || AcceptWord("CONTAINER")) {
                ExpectOp("=");
                if (Current().Kind != TTokenKind::tkString && !Current().IsIdent()) {
                    FailAt(ora::MissingOrInvalidOption);
                }
                Advance();
            } else {
                break;
            }
        }
    } while (Current().IsIdent() && !AtEnd());
    if (!AtEnd() && !IsOp(";")) {
        FailAt(ora::MissingOrInvalidOption);
    }
    return s;
}

} // namespace engine
