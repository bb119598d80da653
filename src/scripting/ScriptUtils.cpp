#include "scripting/ScriptUtils.h"

#include "core/CharCase.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptBulkReads.h"
#include "oracle/QueryFactory.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <memory>

namespace
{

const QString SuCrLf = QStringLiteral("\r\n");

// The text of a field, empty when the dataset has no such field or the value is null.
QString SuFieldText(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? QString() : field->AsString();
}

bool SuFieldIsNull(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull();
}

std::unique_ptr<TBrenvoDataset> SuOpenDictionaryQuery(TConnID ConnID, const QString &SchemaName,
                                                      const QString &ObjectName,
                                                      TOracleFactoryQueryClass QueryClass,
                                                      const TScriptBulkReads *Bulk)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr) {
        throw std::runtime_error("The script generator has no Oracle manager to read from.");
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, SchemaName, ObjectName, QueryClass, sql);
    if (Bulk != nullptr) {
        if (std::unique_ptr<TBrenvoDataset> held = Bulk->Find(sql, SchemaName, ObjectName)) {
            return held;
        }
    }
    return std::unique_ptr<TBrenvoDataset>(manager->OpenQuery(ConnID, nullptr, sql, nullptr, true));
}

// A name in a place the scripts write it as the dictionary has it.
QString SuRawName(const QString &Name)
{
    return QuoteScriptName(Name, false);
}

} // namespace

bool ScriptReaderWouldCut(const QString &Text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    const QStringList lines = Text.split(lineBreak);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line == QLatin1String("/") || line == QLatin1String(".") ||
            lines.at(i).startsWith(u'#') || (line.endsWith(u';') && i + 1 < lines.size())) {
            return true;
        }
    }
    return false;
}

const QString &CarriedText(const QString &Text)
{
    for (qsizetype i = Text.indexOf(u'\r'); i >= 0; i = Text.indexOf(u'\r', i + 1)) {
        if (i + 1 >= Text.size() || Text.at(i + 1) != u'\n') {
            throw EOracleNameError(QStringLiteral("Its text holds a carriage return that ends no line "
                                                  "(no line feed follows it): a script reads it as a "
                                                  "line end, so the text would not come back as it is."));
        }
    }
    return Text;
}

QString StatementAsBlock(const QString &Statement)
{
    return QStringLiteral("BEGIN\r\n  EXECUTE IMMEDIATE\r\n    ") + QuoteSQLStringChr(Statement, 4) +
           QStringLiteral(";\r\nEND;\r\n/");
}

QString TrimControlChars(const QString &S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && S[first].unicode() < 33) {
        ++first;
    }
    while (last > first && S[last - 1].unicode() < 33) {
        --last;
    }
    return S.mid(first, last - first);
}

QString QuoteScriptName(const QString &Name, bool ApplyTypeCase)
{
    if (Name.isEmpty()) {
        return Name;
    }
    const QString checked = QuoteOracleNameIfNeeded(Name);
    if (checked.startsWith(u'"')) {
        return checked;
    }
    // "$" and "#" are allowed in bare names, but names holding them are mostly the system's own
    // (SYS$X); they are written quoted so that no script depends on how a tool reads them.
    if (Name.size() > 128 || Name.contains(u'$') || Name.contains(u'#')) {
        return QuoteOracleName(Name);
    }
    return ApplyTypeCase ? ApplyCharCase(Name, ReadCharCaseSetting(ccsType)) : Name;
}

void AddObjectComments(TConnID ConnID, bool UseDBAViews, const QString &SchemaName,
                       const QString &ObjectName, const TAddLineProc &OutputProc,
                       const TScriptBulkReads *Bulk)
{
    (void)UseDBAViews; // the query factory picks the views by the connection
    const QString object = SuRawName(ObjectName);
    {
        auto ds =
            SuOpenDictionaryQuery(ConnID, SchemaName, ObjectName, TDDQueryTableComment::Class(), Bulk);
        if (!ds->Eof()) {
            OutputProc(QString());
        }
        for (; !ds->Eof(); ds->Next()) {
            OutputProc(ApplyKeywordCase(QStringLiteral("COMMENT ON TABLE ")) + object +
                       ApplyKeywordCase(QStringLiteral(" IS")) + QStringLiteral(" '") +
                       DoubleChar(SuFieldText(*ds, QStringLiteral("COMMENTS")), u'\'') +
                       QStringLiteral("';"));
        }
    }
    auto ds =
        SuOpenDictionaryQuery(ConnID, SchemaName, ObjectName, TDDQueryColumnComments::Class(), Bulk);
    if (!ds->Eof()) {
        OutputProc(QString());
    }
    for (; !ds->Eof(); ds->Next()) {
        OutputProc(ApplyKeywordCase(QStringLiteral("COMMENT ON COLUMN ")) + object + u'.' +
                   SuRawName(SuFieldText(*ds, QStringLiteral("COLUMN_NAME"))) +
                   ApplyKeywordCase(QStringLiteral(" IS ")) + u'\'' +
                   DoubleChar(SuFieldText(*ds, QStringLiteral("COMMENTS")), u'\'') +
                   QStringLiteral("';"));
    }
}

QString GetConstraintStates(TBrenvoDataset &Dataset)
{
    QString states;
    if (SuFieldText(Dataset, QStringLiteral("DEFERRABLE")) == QLatin1String("DEFERRABLE")) {
        states += ApplyKeywordCase(QStringLiteral(" INITIALLY ") +
                                   SuFieldText(Dataset, QStringLiteral("DEFERRED")) +
                                   QStringLiteral(" DEFERRABLE"));
    }
    // Oracle's word for a disabled constraint in DDL is DISABLE (which means NOVALIDATE); a
    // disabled constraint that stays validated says so.
    const bool validated =
        SuFieldText(Dataset, QStringLiteral("VALIDATED")) != QLatin1String("NOT VALIDATED");
    if (SuFieldText(Dataset, QStringLiteral("CONSTRAINT_STATUS")) == QLatin1String("DISABLED")) {
        states += ApplyKeywordCase(validated && !SuFieldIsNull(Dataset, QStringLiteral("VALIDATED"))
                                       ? QStringLiteral(" DISABLE VALIDATE")
                                       : QStringLiteral(" DISABLE"));
    } else if (!validated) {
        states += ApplyKeywordCase(QStringLiteral(" NOVALIDATE"));
    }
    if (Dataset.FindField(QStringLiteral("RELY")) != nullptr &&
        !SuFieldIsNull(Dataset, QStringLiteral("RELY"))) {
        states += u' ' + ApplyKeywordCase(SuFieldText(Dataset, QStringLiteral("RELY")));
    }
    return states;
}

QString GetConstraintClauses(TBrenvoDataset &Dataset, QString &PKName, bool First,
                             bool IncludeNotNull, bool IncludeForeignKeys,
                             QList<TNotNullConstraint> *NotNull)
{
    QString result;
    QString clause;
    // The text after the column list: for a foreign key its REFERENCES head (the referenced
    // columns go between head and rest when the clause is finished), then the states.
    QString refHead;
    QString trailer;
    QString refColumns;
    QString prevType;
    QString prevName;
    bool clauseOpen = false;
    bool firstClause = true;

    const auto finish = [&](bool Last) {
        QString tail = trailer;
        if (prevType == QLatin1String("R")) {
            tail = refHead + QStringLiteral(" (") + refColumns + u')' + trailer;
        }
        clause += u')';
        result += clause + SuCrLf;
        if (Last) {
            tail = tail.trimmed();
        }
        if (!tail.isEmpty()) {
            result += QStringLiteral("    ") + tail + SuCrLf;
        }
        clause.clear();
        trailer.clear();
        refHead.clear();
        clauseOpen = false;
    };

    for (; !Dataset.Eof(); Dataset.Next()) {
        const QString type = SuFieldText(Dataset, QStringLiteral("CONSTRAINT_TYPE"));
        const QString info = SuFieldText(Dataset, QStringLiteral("CONSTRAINT_INFO"));
        const QString name = SuFieldText(Dataset, QStringLiteral("CONSTRAINT_NAME"));
        if (type == QLatin1String("R") && !IncludeForeignKeys) {
            continue;
        }
        if (!IncludeNotNull && type == QLatin1String("C") &&
            info == QuoteOracleName(SuFieldText(Dataset, QStringLiteral("COLUMN_NAME"))) +
                        QStringLiteral(" IS NOT NULL")) {
            if (NotNull != nullptr) {
                NotNull->append({SuFieldText(Dataset, QStringLiteral("COLUMN_NAME")), name,
                                 SuFieldText(Dataset, QStringLiteral("GENERATED")) ==
                                     QLatin1String("USER NAME"),
                                 GetConstraintStates(Dataset)});
            }
            continue;
        }
        if (clauseOpen && name != prevName) {
            finish(false);
        }
        const QString column = SuRawName(SuFieldText(Dataset, QStringLiteral("COLUMN_NAME")));
        const QString refColumn = SuRawName(SuFieldText(Dataset, QStringLiteral("R_COLUMN_NAME")));
        if (clauseOpen) {
            // A further column of the same constraint; a check names its columns in its
            // condition, so its further rows add nothing.
            if (type != QLatin1String("C")) {
                clause += QStringLiteral(", ") + column;
                refColumns += QStringLiteral(", ") + refColumn;
            }
        } else {
            clauseOpen = true;
            clause = (First && firstClause) ? QStringLiteral("  ") : QStringLiteral("  ,");
            firstClause = false;
            const bool userNamed =
                SuFieldText(Dataset, QStringLiteral("GENERATED")) == QLatin1String("USER NAME");
            if (userNamed) {
                clause += ApplyKeywordCase(QStringLiteral("CONSTRAINT ")) + SuRawName(name) + u' ';
            }
            if (type == QLatin1String("P")) {
                clause += ApplyKeywordCase(QStringLiteral("PRIMARY KEY"));
                PKName = name;
            } else if (type == QLatin1String("R")) {
                clause += ApplyKeywordCase(QStringLiteral("FOREIGN KEY"));
                refHead = ApplyKeywordCase(QStringLiteral("REFERENCES "));
                const QString owner = SuFieldText(Dataset, QStringLiteral("OWNER"));
                const QString refOwner = SuFieldText(Dataset, QStringLiteral("R_OWNER"));
                if (refOwner != owner) {
                    refHead += SuRawName(refOwner) + u'.';
                }
                refHead += SuRawName(SuFieldText(Dataset, QStringLiteral("TABLE_NAME")));
                const QString rule = SuFieldText(Dataset, QStringLiteral("DELETE_RULE"));
                if (!rule.isEmpty() && rule != QLatin1String("NO ACTION")) {
                    trailer += ApplyKeywordCase(QStringLiteral(" ON DELETE ") + rule);
                }
            } else if (type == QLatin1String("C")) {
                if (userNamed) {
                    clause += SuCrLf + QStringLiteral("    ");
                }
                clause += ApplyKeywordCase(QStringLiteral("CHECK")) + QStringLiteral(" (") + info;
            } else if (type == QLatin1String("U")) {
                clause += ApplyKeywordCase(QStringLiteral("UNIQUE"));
            }
            if (type != QLatin1String("C")) {
                clause += QStringLiteral("\r    (") + column;
                refColumns = refColumn;
            }
            trailer += GetConstraintStates(Dataset);
        }
        prevType = type;
        prevName = name;
    }
    if (clauseOpen) {
        finish(true);
    }
    if (result.endsWith(SuCrLf)) {
        result.chop(2);
    }
    return result;
}

QString FormatStorageSize(qint64 Bytes)
{
    constexpr qint64 mebi = 1048576;
    constexpr qint64 kibi = 1024;
    if (Bytes % mebi == 0) {
        return QString::number(Bytes / mebi) + u'M';
    }
    if (Bytes % kibi == 0) {
        return QString::number(Bytes / kibi) + u'K';
    }
    return QString::number(Bytes);
}

QString GetStorageClause(TBrenvoDataset &Dataset, const QString &Indent)
{
    struct TParam {
        const char *Field;
        const char *Keyword;
    };
    // The buffer pool's keyword is BUFFER_POOL: Oracle reads no blank inside it.
    static const TParam params[] = {
        {"INITIAL_EXTENT", "INITIAL "},          {"NEXT_EXTENT", "NEXT "},
        {"MIN_EXTENTS", "MINEXTENTS "},          {"MAX_EXTENTS", "MAXEXTENTS "},
        {"PCT_INCREASE", "PCTINCREASE "},        {"FREELISTS", "FREELISTS "},
        {"FREELIST_GROUPS", "FREELIST GROUPS "}, {"BUFFER_POOL", "BUFFER_POOL "},
    };
    QString text;
    for (const TParam &p : params) {
        const QString field = QLatin1String(p.Field);
        if (SuFieldIsNull(Dataset, field)) {
            continue;
        }
        const QString value = SuFieldText(Dataset, field);
        text += u'\r' + QStringLiteral("  ") + Indent + ApplyKeywordCase(QLatin1String(p.Keyword));
        if (field == QLatin1String("INITIAL_EXTENT") || field == QLatin1String("NEXT_EXTENT")) {
            text += FormatStorageSize(Dataset.FieldByName(field).AsLargeInt());
        } else if (field == QLatin1String("MIN_EXTENTS")) {
            text += QString::number(Dataset.FieldByName(field).AsLargeInt());
        } else if (field == QLatin1String("MAX_EXTENTS")) {
            const qint64 extents = Dataset.FieldByName(field).AsLargeInt();
            text += extents == 2147483645 ? ApplyKeywordCase(QStringLiteral("UNLIMITED"))
                                          : QString::number(extents);
        } else {
            text += value;
        }
    }
    return Indent + ApplyKeywordCase(QStringLiteral("STORAGE")) + QStringLiteral(" (") + text +
           u')';
}

QString SaveUtf8ScriptFile(const QString &Path, const QString &Text, bool ByteOrderMark)
{
    QSaveFile file(Path);
    QByteArray data;
    if (ByteOrderMark) {
        data = QByteArrayLiteral("\xEF\xBB\xBF");
    }
    data += Text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        return file.errorString();
    }
    return QString();
}
