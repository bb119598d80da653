// Parser of the storage statements (sql/AstStorage.h).

#include "engine/sql/AstStorage.h"
#include "engine/sql/Parser.h"

namespace engine {

namespace {

// A size: an integer with an optional K, M, G, T, P or E unit ("10M" or "10 M").
long long StgSize(TSqlParser &p)
{
    const TToken &t = p.Current();
    if (t.Kind != TTokenKind::tkNumber) {
        p.FailAt(ora::MissingOrInvalidOption);
    }
    bool ok = false;
    long long value = t.Text.toLongLong(&ok);
    if (!ok) {
        p.FailAt(ora::MissingOrInvalidOption);
    }
    QString unit;
    p.Advance();
    if (unit.isEmpty() && p.Current().Kind == TTokenKind::tkIdentifier && p.Current().Offset == p.PrevEnd()) {
        unit = p.Current().Text;
        if (unit.size() == 1 && QStringLiteral("KMGTPE").contains(unit)) {
            p.Advance();
        } else {
            unit.clear();
        }
    }
    if (!unit.isEmpty()) {
        const int shift = 10 * (1 + int(QStringLiteral("KMGTPE").indexOf(unit)));
        value <<= shift;
    }
    return value;
}

TStorageAutoExtend StgAutoExtend(TSqlParser &p)
{
    TStorageAutoExtend a;
    if (p.AcceptWord("OFF")) {
        return a;
    }
    p.ExpectWord("ON");
    a.On = true;
    if (p.AcceptWord("NEXT")) {
        a.Next = StgSize(p);
    }
    if (p.AcceptWord("MAXSIZE")) {
        a.MaxSize = p.AcceptWord("UNLIMITED") ? -1 : StgSize(p);
    }
    return a;
}

TStorageFileClause StgFileClause(TSqlParser &p)
{
    TStorageFileClause f;
    if (p.Current().Kind != TTokenKind::tkString) {
        p.FailAt(ora::StringLiteralRequired);
    }
    f.Name = p.Current().Text;
    f.Offset = p.Current().Offset;
    p.Advance();
    while (true) {
        if (p.AcceptWord("SIZE")) {
            f.Size = StgSize(p);
        } else if (p.AcceptWord("REUSE")) {
            f.Reuse = true;
        } else if (p.AcceptWord("AUTOEXTEND")) {
            f.AutoExtend = StgAutoExtend(p);
        } else {
            return f;
        }
    }
}

void StgFiles(TSqlParser &p, TStorageStmt &s)
{
    do {
        s.Files.push_back(StgFileClause(p));
    } while (p.AcceptOp(","));
}

TStorageAttributes StgStorage(TSqlParser &p)
{
    TStorageAttributes a;
    p.ExpectOp("(");
    while (!p.AcceptOp(")")) {
        if (p.AtEnd()) {
            p.FailAt(ora::MissingRightParen);
        }
        if (p.AcceptWord("INITIAL")) {
            a.Initial = StgSize(p);
        } else if (p.AcceptWord("NEXT")) {
            a.Next = StgSize(p);
        } else if (p.AcceptWord("MINEXTENTS")) {
            a.MinExtents = StgSize(p);
        } else if (p.AcceptWord("MAXEXTENTS")) {
            a.MaxExtents = p.AcceptWord("UNLIMITED") ? 2147483645 : StgSize(p);
        } else if (p.AcceptWord("PCTINCREASE")) {
            a.PctIncrease = StgSize(p);
        } else if (p.AcceptWord("OPTIMAL")) {
            if (!p.AcceptWord("NULL")) {
                a.Optimal = StgSize(p);
            }
        } else if (p.AcceptWord("FREELISTS") || p.AcceptWord("MAXSIZE")) {
            if (!p.AcceptWord("UNLIMITED")) {
                StgSize(p);
            }
        } else if (p.IsWord("FREELIST") && p.IsWord("GROUPS", 1)) {
            p.Advance();
            p.Advance();
            StgSize(p);
        } else if (p.AcceptWord("BUFFER_POOL") || p.AcceptWord("FLASH_CACHE") || p.AcceptWord("CELL_FLASH_CACHE")) {
            p.Advance();
        } else if (p.AcceptWord("ENCRYPT")) {
            a.Encrypt = true;
        } else {
            p.FailAt(ora::MissingOrInvalidOption);
        }
    }
    return a;
}

// The attributes CREATE TABLESPACE takes after its files (and ALTER TABLESPACE some of them).
bool StgTablespaceAttribute(TSqlParser &p, TStorageStmt &s)
{
    if (p.IsWord("MINIMUM") && p.IsWord("EXTENT", 1)) {
        p.Advance();
        p.Advance();
        s.MinimumExtent = StgSize(p);
    } else if (p.AcceptWord("BLOCKSIZE")) {
        s.BlockSize = StgSize(p);
    } else if (p.AcceptWord("LOGGING") || p.AcceptWord("NOLOGGING")) {
        s.Logging = p.Peek(-1).Text;
    } else if (p.IsWord("FORCE") && p.IsWord("LOGGING", 1)) {
        p.Advance();
        p.Advance();
        s.ForceLogging = true;
    } else if (p.IsWord("DEFAULT") && p.IsWord("STORAGE", 1)) {
        p.Advance();
        p.Advance();
        s.Storage = StgStorage(p);
        s.Encrypted = s.Encrypted || s.Storage->Encrypt;
    } else if (p.IsWord("DEFAULT") && p.IsWord("NOCOMPRESS", 1)) {
        // the default: tables are not compressed (DEFAULT COMPRESS is refused, as compression
        // is not modelled)
        p.Advance();
        p.Advance();
    } else if (p.IsWord("EXTENT") && p.IsWord("MANAGEMENT", 1)) {
        p.Advance();
        p.Advance();
        if (p.AcceptWord("DICTIONARY")) {
            s.ExtentManagement = QStringLiteral("DICTIONARY");
            s.Allocation = QStringLiteral("USER");
        } else {
            p.ExpectWord("LOCAL");
            s.ExtentManagement = QStringLiteral("LOCAL");
            if (p.AcceptWord("AUTOALLOCATE")) {
                s.Allocation = QStringLiteral("SYSTEM");
            } else if (p.AcceptWord("UNIFORM")) {
                s.Allocation = QStringLiteral("UNIFORM");
                s.UniformSize = p.AcceptWord("SIZE") ? StgSize(p) : 1048576;
            }
        }
    } else if (p.IsWord("SEGMENT") && p.IsWord("SPACE", 1)) {
        p.Advance();
        p.Advance();
        p.ExpectWord("MANAGEMENT");
        if (!p.AcceptWord("AUTO")) {
            p.ExpectWord("MANUAL");
            s.SegmentSpace = QStringLiteral("MANUAL");
        } else {
            s.SegmentSpace = QStringLiteral("AUTO");
        }
    } else if (p.AcceptWord("RETENTION")) {
        if (!p.AcceptWord("GUARANTEE")) {
            p.ExpectWord("NOGUARANTEE");
            s.Retention = QStringLiteral("NOGUARANTEE");
        } else {
            s.Retention = QStringLiteral("GUARANTEE");
        }
    } else if (p.AcceptWord("ONLINE") || p.AcceptWord("OFFLINE")) {
        s.Status = p.Peek(-1).Text;
    } else if (p.AcceptWord("ENCRYPTION")) {
        if (p.AcceptWord("USING")) {
            if (p.Current().Kind != TTokenKind::tkString) {
                p.Fail(ora::MissingOrInvalidOption, p.Current().Offset);
            }
            p.Advance();
        }
        p.AcceptWord("ENCRYPT");
        s.Encrypted = true;
    } else if (p.IsWord("TABLESPACE") && p.IsWord("GROUP", 1) && s.Contents == QLatin1String("TEMPORARY")) {
        p.Advance();
        p.Advance();
        if (p.Current().Kind == TTokenKind::tkString) {
            s.SpaceGroup = p.Current().Text;
            p.Advance();
        } else {
            s.SpaceGroup = p.ParseIdentifier().Name;
        }
    } else if (p.AcceptWord("PERMANENT")) {
        // the default contents
    } else {
        return false;
    }
    return true;
}

void StgCreateTablespace(TSqlParser &p, TStorageStmt &s)
{
    s.Name = p.ParseIdentifier();
    if (p.AcceptWord("DATAFILE") || p.AcceptWord("TEMPFILE")) {
        s.FileKind = p.Peek(-1).Text;
        if (s.FileKind != (s.Contents == QLatin1String("TEMPORARY") ? QLatin1String("TEMPFILE") : QLatin1String("DATAFILE"))) {
            p.Fail(ora::MissingOrInvalidOption, p.Peek(-1).Offset);
        }
        StgFiles(p, s);
    }
    while (!p.AtEnd() && !p.IsOp(";")) {
        if (!StgTablespaceAttribute(p, s)) {
            p.FailAt(ora::MissingOrInvalidOption);
        }
    }
}

void StgAlterTablespace(TSqlParser &p, TStorageStmt &s)
{
    s.Name = p.ParseIdentifier();
    if (p.AcceptWord("ADD")) {
        if (!p.AcceptWord("DATAFILE") && !p.AcceptWord("TEMPFILE")) {
            p.FailAt(ora::MissingOrInvalidOption);
        }
        s.Action = QStringLiteral("ADD");
        s.FileKind = p.Peek(-1).Text;
        StgFiles(p, s);
    } else if (p.AcceptWord("RENAME")) {
        p.ExpectWord("TO");
        s.Action = QStringLiteral("RENAME");
        s.NewName = p.ParseIdentifier();
    } else if (p.AcceptWord("COALESCE")) {
        s.Action = QStringLiteral("COALESCE");
    } else if (p.AcceptWord("ONLINE")) {
        s.Action = QStringLiteral("ONLINE");
    } else if (p.AcceptWord("OFFLINE")) {
        s.Action = QStringLiteral("OFFLINE");
        if (!p.AcceptWord("NORMAL") && !p.AcceptWord("TEMPORARY") && !p.AcceptWord("IMMEDIATE")) {
            p.AcceptWord("FOR");
            p.AcceptWord("RECOVER");
        }
    } else if (p.AcceptWord("READ")) {
        if (p.AcceptWord("ONLY")) {
            s.Action = QStringLiteral("READ ONLY");
        } else {
            p.ExpectWord("WRITE");
            s.Action = QStringLiteral("READ WRITE");
        }
    } else if (p.AcceptWord("BEGIN") || p.AcceptWord("END")) {
        s.Action = p.Peek(-1).Text + QStringLiteral(" BACKUP");
        p.ExpectWord("BACKUP");
    } else if (p.IsWord("NO") && p.IsWord("FORCE", 1)) {
        p.Advance();
        p.Advance();
        p.ExpectWord("LOGGING");
        s.Action = QStringLiteral("NO FORCE LOGGING");
    } else if (StgTablespaceAttribute(p, s)) {
        s.Action = QStringLiteral("ATTRIBUTES");
        while (!p.AtEnd() && !p.IsOp(";") && StgTablespaceAttribute(p, s)) {
        }
    } else {
        p.FailAt(ora::MissingOrInvalidOption);
    }
}

// ALTER DATABASE [name] DATAFILE | TEMPFILE 'f' [, 'g'] RESIZE n | AUTOEXTEND .. | ONLINE | OFFLINE [DROP]
void StgAlterDatabase(TSqlParser &p, TStorageStmt &s)
{
    if (!p.IsWord("DATAFILE") && !p.IsWord("TEMPFILE") && !p.IsWord("ARCHIVELOG") && !p.IsWord("NOARCHIVELOG")) {
        p.ParseIdentifier();
    }
    // ARCHIVELOG [MANUAL] | NOARCHIVELOG
    if (p.AcceptWord("ARCHIVELOG") || p.AcceptWord("NOARCHIVELOG")) {
        s.Action = p.Peek(-1).Text.toUpper();
        if (s.Action == QLatin1String("ARCHIVELOG")) {
            p.AcceptWord("MANUAL");
        }
        return;
    }
    if (!p.AcceptWord("DATAFILE") && !p.AcceptWord("TEMPFILE")) {
        p.FailAt(ora::MissingOrInvalidOption);
    }
    s.FileKind = p.Peek(-1).Text;
    do {
        if (p.Current().Kind != TTokenKind::tkString) {
            p.FailAt(ora::StringLiteralRequired);
        }
        s.FileNames << p.Current().Text;
        s.FileOffsets.push_back(p.Current().Offset);
        p.Advance();
    } while (p.AcceptOp(","));
    if (p.AcceptWord("RESIZE")) {
        s.Action = QStringLiteral("RESIZE");
        s.Resize = StgSize(p);
    } else if (p.AcceptWord("AUTOEXTEND")) {
        s.Action = QStringLiteral("AUTOEXTEND");
        s.AutoExtend = StgAutoExtend(p);
    } else if (p.AcceptWord("ONLINE")) {
        s.Action = QStringLiteral("ONLINE");
    } else if (p.AcceptWord("OFFLINE")) {
        s.Action = QStringLiteral("OFFLINE");
        p.AcceptWord("DROP");
    } else {
        p.FailAt(ora::MissingOrInvalidOption);
    }
}

void StgRollbackSegment(TSqlParser &p, TStorageStmt &s)
{
    s.Name = p.ParseIdentifier();
    if (s.Verb == QLatin1String("DROP")) {
        return;
    }
    while (!p.AtEnd() && !p.IsOp(";")) {
        if (s.Verb == QLatin1String("CREATE") && p.AcceptWord("TABLESPACE")) {
            s.Tablespace = p.ParseIdentifier();
        } else if (p.AcceptWord("STORAGE")) {
            s.Storage = StgStorage(p);
            if (s.Verb == QLatin1String("ALTER")) {
                s.Action = QStringLiteral("STORAGE");
            }
        } else if (s.Verb == QLatin1String("ALTER") && (p.AcceptWord("ONLINE") || p.AcceptWord("OFFLINE"))) {
            s.Action = p.Peek(-1).Text;
        } else if (s.Verb == QLatin1String("ALTER") && p.AcceptWord("SHRINK")) {
            s.Action = QStringLiteral("SHRINK");
            if (p.AcceptWord("TO")) {
                StgSize(p);
            }
        } else {
            p.FailAt(ora::MissingOrInvalidOption);
        }
    }
    if (s.Verb == QLatin1String("ALTER") && s.Action.isEmpty()) {
        p.FailAt(ora::MissingOrInvalidOption);
    }
}

} // namespace

bool StorageStatementAhead(const TSqlParser &p, const QString &verb)
{
    if (verb == QLatin1String("ALTER")) {
        return p.IsWord("TABLESPACE") || (p.IsWord("ROLLBACK") && p.IsWord("SEGMENT", 1)) ||
               (p.IsWord("DATABASE") && (p.IsWord("DATAFILE", 1) || p.IsWord("TEMPFILE", 1) ||
                                         p.IsWord("DATAFILE", 2) || p.IsWord("TEMPFILE", 2) ||
                                         p.IsWord("ARCHIVELOG", 1) || p.IsWord("NOARCHIVELOG", 1) ||
                                         p.IsWord("ARCHIVELOG", 2) || p.IsWord("NOARCHIVELOG", 2)));
    }
    if (verb == QLatin1String("DROP")) {
        return p.IsWord("TABLESPACE") || (p.IsWord("ROLLBACK") && p.IsWord("SEGMENT", 1));
    }
    int i = 0;
    if (p.IsWord("PUBLIC")) {
        return p.IsWord("ROLLBACK", 1) && p.IsWord("SEGMENT", 2);
    }
    if (p.IsWord("BIGFILE") || p.IsWord("SMALLFILE")) {
        ++i;
    }
    if (p.IsWord("TEMPORARY", i) || p.IsWord("UNDO", i)) {
        ++i;
    }
    return p.IsWord("TABLESPACE", i) || (i == 0 && p.IsWord("ROLLBACK") && p.IsWord("SEGMENT", 1));
}

int StorageCommandCode(const TStorageStmt &s)
{
    if (s.Object == QLatin1String("DATABASE")) {
        return 35;
    }
    const int base = s.Object == QLatin1String("TABLESPACE") ? 39 : 36;
    return base + (s.Verb == QLatin1String("ALTER") ? 1 : s.Verb == QLatin1String("DROP") ? 2 : 0);
}

TStatementPtr ParseStorageStatement(TSqlParser &p, const QString &verb)
{
    auto s = std::make_unique<TStorageStmt>();
    s->Verb = verb;
    if (verb == QLatin1String("CREATE")) {
        s->Public = p.AcceptWord("PUBLIC");
        if (p.AcceptWord("BIGFILE")) {
            s->Bigfile = true;
        } else {
            p.AcceptWord("SMALLFILE");
        }
        if (p.AcceptWord("TEMPORARY") || p.AcceptWord("UNDO")) {
            s->Contents = p.Peek(-1).Text;
        }
    }
    if (p.AcceptWord("TABLESPACE")) {
        s->Object = QStringLiteral("TABLESPACE");
        if (verb == QLatin1String("CREATE")) {
            StgCreateTablespace(p, *s);
        } else if (verb == QLatin1String("ALTER")) {
            StgAlterTablespace(p, *s);
        } else {
            s->Name = p.ParseIdentifier();
            if (p.AcceptWord("INCLUDING")) {
                p.ExpectWord("CONTENTS");
                s->IncludingContents = true;
                if (p.AcceptWord("AND") || p.AcceptWord("KEEP")) {
                    s->AndDatafiles = p.Peek(-1).Text == QLatin1String("AND");
                    p.ExpectWord("DATAFILES");
                }
                if (p.AcceptWord("CASCADE")) {
                    p.ExpectWord("CONSTRAINTS");
                    s->CascadeConstraints = true;
                }
            }
        }
    } else if (p.AcceptWord("DATABASE")) {
        s->Object = QStringLiteral("DATABASE");
        StgAlterDatabase(p, *s);
    } else {
        p.ExpectWord("ROLLBACK");
        p.ExpectWord("SEGMENT");
        s->Object = QStringLiteral("ROLLBACK SEGMENT");
        StgRollbackSegment(p, *s);
    }
    return s;
}

} // namespace engine
