// Java sources, classes and resources, and stored outlines: read from their statements and
// recorded in the catalogue. No Java VM: a source is read far enough to name its classes.

#include "engine/ddl/DdlSchemaKindsCommon.h"

#include "engine/sql/Parser.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Explain.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace engine::sk {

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

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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
// Stored outlines

namespace {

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

} // namespace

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


} // namespace engine::sk
