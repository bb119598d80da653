#include "results/Exporter.h"
#include "results/ExporterShared.h"

#include "core/ConfigStore.h"
#include "core/ObjectFileNames.h"
#include "core/SystemUtils.h"
#include "core/TextUtils.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/PLSQLParser.h"
#include "dac/OraError.h"
#include "dac/OraField.h"
#include "dac/OraFieldUtf8.h"
#include "dac/OraTypes.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// SQL statements

QString TSqlExporter::Keyword(const QString &S) const
{
    return ApplyCharCase(S, FKeywordCase);
}

QString TSqlExporter::Other(const QString &S) const
{
    return ApplyCharCase(S, FOtherCase);
}

// A dictionary name: quoted when Oracle would not read it back bare as itself; only a bare name
// takes the letter-case setting. Names repeat on every row, so each is worked out once.
QString TSqlExporter::Name(const QString &DictionaryName, bool AsKeyword) const
{
    QHash<QString, QString> &cache = AsKeyword ? FKeywordNames : FOtherNames;
    if (const auto found = cache.constFind(DictionaryName); found != cache.constEnd()) {
        return found.value();
    }
    const QString q = QuoteOracleNameIfNeeded(DictionaryName);
    const QString name = q != DictionaryName ? q : AsKeyword ? Keyword(q) : Other(q);
    cache.insert(DictionaryName, name);
    return name;
}

QString TSqlExporter::TableRef()
{
    if (!FTableRef.isEmpty()) {
        return FTableRef;
    }
    QString r;
    if (Params->SQLSchemaName) {
        if (Params->SchemaName.isEmpty() && Mgr()) {
            Params->SchemaName = Mgr()->GetCurrentSchema(Params->ConnID >= 0 ? Params->ConnID : FDataset->ConnID());
        }
        if (!Params->SchemaName.isEmpty()) {
            r = Name(Params->SchemaName, true) + u'.';
        }
    }
    FTableRef = r + Name(Params->TableName(), true);
    return FTableRef;
}

void TSqlExporter::InitTemplates()
{
    TExporter::InitTemplates();
    if (Params->TableName().isEmpty()) {
        throw EExportError(QStringLiteral("Exporter: No table name for the SQL statements."));
    }
    FValueText = false; // each value is written as a literal of its own
    FKeywordCase = ReadCharCaseSetting(ccsKeyWord);
    FOtherCase = ReadCharCaseSetting(ccsOther);
    FKeywordNames.clear();
    FOtherNames.clear();
    FTableRef.clear();
    FKeysFound = false;
    FKeys.clear();
    FLiterals.clear();
    FKeyEquals.clear();
    FKeyIsNull.clear();
    FSetHeads.clear();
    FFieldNames.clear();
    FHead.clear();
    FWhere = Keyword(QStringLiteral("where"));
    FAnd = Keyword(QStringLiteral("and"));
    FIsNull = Keyword(QStringLiteral("is null"));
    FNull = Other(QStringLiteral("NULL"));
    FNextVal = Other(QStringLiteral("NextVal"));
    FToDate = Other(QStringLiteral("TO_DATE"));
    FToTimestamp = Other(QStringLiteral("TO_TIMESTAMP"));
    FToTimestampTz = Other(QStringLiteral("TO_TIMESTAMP_TZ"));
    FToClob = Other(QStringLiteral("TO_CLOB"));
    FHexToRaw = Other(QStringLiteral("HEXTORAW"));
    FUnistr = Other(QStringLiteral("unistr"));
    FNullUtf8 = FNull.toUtf8();
    FToDateUtf8 = FToDate.toUtf8();
    TableRef(); // before the rows, while the session answers dictionary questions
    FWriteHeader = false;
    FldPrefixFirstField = FldPostfixLastField = FldPrefixFirstValue = FldPostfixLastValue = false;
    PageSize = Params->SQLIncludeCommit ? std::max(0, Params->SQLCommitRows) : 0;
    switch (Params->ExportFormat) {
    case efSQLInsert:
        RecFieldsBeforeBreak = true;
        RecBreak = QStringLiteral(") ") + CRLF + Keyword(QStringLiteral("values")) + QStringLiteral(" (");
        RecPostfix = QStringLiteral(");") + CRLF;
        FldPostfix = QStringLiteral(", ");
        ValPostfix = QStringLiteral(", ");
        break;
    case efSQLUpdate:
        RecBreak = Keyword(QStringLiteral("set")) + CRLF;
        ValPostfix = QStringLiteral(",") + CRLF;
        break;
    default:
        break;
    }
    if (Params->SQLIncludeCommit) {
        PageFooter = Keyword(QStringLiteral("commit")) + u';' + CRLF;
        Footer = Keyword(QStringLiteral("commit")) + u';';
    }
}

void TSqlExporter::WriteRecordPrefix()
{
    if (!FHead.isEmpty()) {
        Write(FHead);
        return;
    }
    QString head;
    switch (Params->ExportFormat) {
    case efSQLInsert:
        head = Keyword(QStringLiteral("insert")) + u' ' + Keyword(QStringLiteral("into")) + u' ';
        break;
    case efSQLUpdate:
        head = Keyword(QStringLiteral("update")) + u' ';
        break;
    default:
        head = Keyword(QStringLiteral("delete from")) + u' ';
        break;
    }
    head += TableRef();
    if (Params->ExportFormat == efSQLInsert) {
        head += QStringLiteral(" (");
    } else if (Params->ExportFormat == efSQLUpdate) {
        head += CRLF;
    }
    FHead = head;
    Write(head);
}

void TSqlExporter::FormatFieldName(TOraField &Field, QString &Text)
{
    Text = FieldNameAt(Field.Index(), Field);
}

const QString &TSqlExporter::FieldNameAt(int Pos, TOraField &Field)
{
    if (FFieldNames.size() <= size_t(Pos)) {
        FFieldNames.resize(size_t(Pos) + 1);
    }
    QString &name = FFieldNames[size_t(Pos)];
    if (name.isEmpty()) {
        name = Name(Field.FieldName(), false);
    }
    return name;
}

bool TSqlExporter::IncludeField(TBrenvoDataset &Dataset, const QString &FieldName)
{
    TOraField *f = Dataset.FindField(FieldName);
    if (f && Dataset.IsRowID(f)) {
        return false;
    }
    if (KeyFields.contains(FieldName)) {
        return Params->ExportFormat == efSQLInsert && Params->SQLKeyColumns;
    }
    return true;
}

bool TSqlExporter::IncludeValue(TBrenvoDataset &Dataset, int FieldPos)
{
    TOraField &f = Dataset.Fields(FieldPos);
    // An UPDATE without LOB values leaves the LOB columns as they are instead of clearing them.
    if (Params->ExportFormat == efSQLUpdate && !Params->SQLLOBColumns && IsLobType(f.OraType())) {
        return false;
    }
    if (Params->SQLNullColumns && Params->SQLDefaultValues) {
        return true; // every value is written: no default to look up
    }
    const auto def = FieldDefaults.constFind(f.FieldName());
    if (!Params->SQLNullColumns && f.IsNull() && def != FieldDefaults.constEnd()) {
        return false;
    }
    if (Params->SQLDefaultValues) {
        return true;
    }
    const QString defText = def == FieldDefaults.constEnd() ? QString() : def.value();
    return defText != f.AsString();
}

namespace {
// Text as a literal Oracle accepts, appended to Out: pieces of at most 1,000 characters (4,000
// bytes) joined with ||, the first wrapped in TO_CLOB when the whole exceeds a literal's limit.
template <typename TPiece>
void AppendLiteralText(const QString &Text, bool Clob, const TPiece &Piece, const QString &ToClob, QString &Out)
{
    // A UTF-16 unit is at most 3 bytes of UTF-8: short texts need no conversion to be measured.
    if (Text.size() <= 4000 / 3 || Text.toUtf8().size() <= 4000) {
        Piece(QStringView(Text), Out);
        return;
    }
    if (Clob) {
        Out += ToClob;
        Out += u'(';
    }
    for (qsizetype i = 0; i < Text.size();) {
        qsizetype n = std::min<qsizetype>(1000, Text.size() - i);
        if (n < Text.size() - i && Text.at(i + n - 1).isHighSurrogate()) {
            --n;
        }
        if (i > 0) {
            Out += QStringView(u" || ");
        }
        Piece(QStringView(Text).mid(i, n), Out);
        if (i == 0 && Clob) {
            Out += u')';
        }
        i += n;
    }
}

// Text as a quoted SQL literal, its quotes doubled (UTF-8).
void AppendQuotedUtf8(QByteArrayView Text, TExportBuffer &Out)
{
    Out.append('\'');
    qsizetype from = 0;
    for (qsizetype at = Text.indexOf('\''); at >= 0; at = Text.indexOf('\'', from)) {
        Out.append(Text.sliced(from, at + 1 - from));
        Out.append('\'');
        from = at + 1;
    }
    Out.append(Text.sliced(from));
    Out.append('\'');
}
} // namespace

void TSqlExporter::AppendLiteral(TOraField &Field, QString &Out) const
{
    if (Field.IsNull()) {
        Out += FNull;
        return;
    }
    if (Params->ExportFormat == efSQLInsert) {
        QString seq;
        if (!Params->SQLSequencesFromBrowserMgr && !Params->SQLSequenceFieldName.isEmpty() &&
            Field.FieldName().compare(Params->SQLSequenceFieldName, Qt::CaseInsensitive) == 0) {
            seq = Params->SQLSequence;
        } else if (Params->SQLSequencesFromBrowserMgr) {
            seq = FieldSequences.value(Field.FieldName().toUpper());
        }
        if (!seq.isEmpty()) {
            Out += Other(seq);
            Out += u'.';
            Out += FNextVal;
            return;
        }
    }
    const auto stringPiece = [this](QStringView S, QString &To) {
        if (Params->LiteralStrings) {
            // As QuoteSQLLiteral, written in place.
            To += u'\'';
            qsizetype from = 0;
            for (qsizetype at = S.indexOf(u'\''); at >= 0; at = S.indexOf(u'\'', from)) {
                To += S.mid(from, at + 1 - from);
                To += u'\'';
                from = at + 1;
            }
            To += S.mid(from);
            To += u'\'';
            return;
        }
        if (Params->UnicodeToAscii) {
            To += FUnistr;
            To += u'(';
            To += QuoteSQLStringNChr(S.toString());
            To += u')';
            return;
        }
        To += QuoteSQLStringNChr(S.toString());
    };
    const TOraDataType t = Field.OraType();
    if (IsNumericOraType(t)) {
        Out += Field.AsString(); // exact decimal text with "."
        return;
    }
    switch (t) {
    case odtDate: {
        // The stored form "YYYY-MM-DD HH24:MI:SS" (a real date of years 1 to 9999) is rewritten
        // as it stands; other values go through their date and time.
        const QString stored = Field.AsString();
        static const QString format = QStringLiteral("', 'SYYYYMMDD HH24:MI:SS')");
        Out += FToDate;
        Out += QStringView(u"('");
        if (stored.size() == 19 && stored.at(4) == u'-' && stored.at(7) == u'-' && stored.at(10) == u' ') {
            Out += QStringView(stored).mid(0, 4);
            Out += QStringView(stored).mid(5, 2);
            Out += QStringView(stored).mid(8, 2);
            Out += QStringView(stored).mid(10, 9);
            Out += format;
            return;
        }
        const QDateTime dt = Field.AsDateTime();
        const QDate d = dt.date();
        const QTime tm = dt.time();
        if (d.year() >= 0 && d.year() <= 9999) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%04d%02d%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                          tm.hour(), tm.minute(), tm.second());
            Out += QLatin1String(buffer);
        } else {
            Out += dt.toString(QStringLiteral("yyyyMMdd HH:mm:ss"));
        }
        Out += format;
        return;
    }
    case odtTimestamp:
    case odtTimestampLTZ:
        Out += FToTimestamp;
        Out += QStringView(u"('");
        Out += Field.AsTimeStamp();
        Out += QStringView(u"', 'YYYY-MM-DD HH24:MI:SS.FF')");
        return;
    case odtTimestampTZ:
        Out += FToTimestampTz;
        Out += QStringView(u"('");
        Out += Field.AsTimeStamp();
        Out += QStringView(u"', 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM')");
        return;
    case odtClob:
    case odtNClob:
        if (!Params->SQLLOBColumns) {
            Out += FNull;
            return;
        }
        AppendLiteralText(Field.AsString(), true, stringPiece, FToClob, Out);
        return;
    case odtBlob: {
        const QByteArray bytes = Field.AsBytes();
        if (!Params->SQLLOBColumns || bytes.size() > 2000) {
            Out += FNull;
            return;
        }
        Out += FHexToRaw;
        Out += QStringView(u"('");
        Out += QLatin1String(bytes.toHex().toUpper());
        Out += QStringView(u"')");
        return;
    }
    case odtRaw:
    case odtLongRaw:
        Out += FHexToRaw;
        Out += QStringView(u"('");
        Out += QLatin1String(Field.AsBytes().toHex().toUpper());
        Out += QStringView(u"')");
        return;
    default:
        AppendLiteralText(Field.AsString(), false, stringPiece, QString(), Out);
        return;
    }
}

void TSqlExporter::AppendLiteralUtf8(TOraField &Field, TExportBuffer &Out)
{
    if (Field.IsNull()) {
        Out.append(FNullUtf8);
        return;
    }
    // The literals written from the stored cell; a value that a sequence replaces, or whose
    // literal is made in pieces, in another form or from another text, is made by AppendLiteral.
    const bool sequences = Params->ExportFormat == efSQLInsert &&
                           (Params->SQLSequencesFromBrowserMgr || !Params->SQLSequenceFieldName.isEmpty());
    QByteArrayView bytes;
    char buffer[48];
    const TOraDataType t = Field.OraType();
    if (!sequences) {
        if (IsNumericOraType(t)) {
            if (OraFieldStoredUtf8(Field, bytes, buffer)) {
                Out.append(bytes); // exact decimal text with "."
                return;
            }
        } else if (t == odtDate) {
            // the stored form "YYYY-MM-DD HH24:MI:SS" of a real date, as AppendLiteral writes it
            if (OraFieldStoredUtf8(Field, bytes, buffer) && bytes.size() == 19) {
                Out.append(FToDateUtf8);
                Out.append("('", 2);
                Out.append(bytes.data(), 4);
                Out.append(bytes.data() + 5, 2);
                Out.append(bytes.data() + 8, 2);
                Out.append(bytes.data() + 10, 9);
                Out.append("', 'SYYYYMMDD HH24:MI:SS')");
                return;
            }
        } else if (t == odtClob || t == odtNClob || t == odtVarchar2 || t == odtChar || t == odtNVarchar2 ||
                   t == odtNChar || t == odtLong) {
            // up to 4,000 bytes: one quoted piece
            if ((t != odtClob && t != odtNClob) || Params->SQLLOBColumns) {
                if (Params->LiteralStrings && OraFieldStoredUtf8(Field, bytes, buffer) && bytes.size() <= 4000) {
                    AppendQuotedUtf8(bytes, Out);
                    return;
                }
            }
        }
    }
    FLiteral.resize(0);
    AppendLiteral(Field, FLiteral);
    const qsizetype at = Out.size();
    Out.resize(at + FLiteral.size() * 3);
    char *end = FEncoder.appendToBuffer(Out.data() + at, FLiteral);
    Out.resize(end - Out.constData());
}

void TSqlExporter::WriteRowLiteral(int Pos, TOraField &Field)
{
    // An UPDATE without a key writes each value twice, in SET and in WHERE: the second time it is
    // copied from the output, where the first one still is unless a block was written meanwhile.
    if (FLiterals.size() <= size_t(Pos)) {
        FLiterals.resize(size_t(Pos) + 1);
    }
    TRowLiteral &lit = FLiterals[size_t(Pos)];
    if (lit.Row == Row && lit.Block == FBlocksWritten) {
        FOut.appendOwn(lit.From, lit.Length);
    } else {
        lit.Row = Row;
        lit.Block = FBlocksWritten;
        lit.From = FOut.size();
        AppendLiteralUtf8(Field, FOut);
        lit.Length = FOut.size() - lit.From;
    }
    WriteUtf8(QByteArrayView()); // the block is written once it is full
}

void TSqlExporter::FormatValue(TOraField &Field, QString &Text)
{
    Text.clear();
    if (Params->ExportFormat != efSQLInsert) {
        Text = QStringLiteral("  ") + FieldNameAt(Col, Field) + QStringLiteral(" = ");
    }
    AppendLiteral(Field, Text);
}

void TSqlExporter::WriteValue(TOraField &Field, QString &)
{
    // The pieces go straight into the output, as FormatValue would join them.
    if (Params->ExportFormat != efSQLInsert) {
        if (FSetHeads.size() <= size_t(Col)) {
            FSetHeads.resize(size_t(Col) + 1);
        }
        QByteArray &head = FSetHeads[size_t(Col)];
        if (head.isEmpty()) {
            head = (QStringLiteral("  ") + FieldNameAt(Col, Field) + QStringLiteral(" = ")).toUtf8();
        }
        FOut.append(head);
    }
    WriteRowLiteral(Col, Field);
}

void TSqlExporter::WriteRecordPostfix(TBrenvoDataset &Dataset)
{
    if (Params->ExportFormat == efSQLInsert) {
        Write(RecPostfix);
        return;
    }
    // The row is identified by its primary key when the dataset holds all of it, else by every
    // exported column that can be compared (no LOBs). The fields are the same for every row.
    if (!FKeysFound) {
        FKeysFound = true;
        for (int i = 0; i < Dataset.FieldCount(); ++i) {
            if (KeyFields.contains(Dataset.Fields(i).FieldName())) {
                FKeys << i;
            }
        }
        if (KeyFields.isEmpty() || FKeys.size() != KeyFields.size()) {
            FKeys.clear();
            for (int i = 0; i < Dataset.FieldCount(); ++i) {
                TOraField &f = Dataset.Fields(i);
                if (Params->ExportColumn(f.FieldName()) && !Dataset.IsRowID(&f) && !IsLobType(f.OraType()) &&
                    f.OraType() != odtLong && f.OraType() != odtLongRaw) {
                    FKeys << i;
                }
            }
        }
    }
    // CRLF "where" cond { CRLF "  and" cond } ";" CRLF. The text before each value is the same
    // on every row: made once, at the first row.
    if (FKeyEquals.size() != size_t(FKeys.size())) {
        FKeyEquals.clear();
        FKeyIsNull.clear();
        bool first = true;
        for (int i : FKeys) {
            QString head = CRLF;
            if (first) {
                head += FWhere;
            } else {
                head += QStringView(u"  ");
                head += FAnd;
            }
            head += u' ';
            head += FieldNameAt(i, Dataset.Fields(i));
            first = false;
            FKeyEquals.push_back((head + QStringLiteral(" = ")).toUtf8());
            FKeyIsNull.push_back(head + u' ' + FIsNull);
        }
    }
    if (FKeys.isEmpty()) {
        Write(CRLF);
        Write(FWhere);
        Write(QStringView(u" "));
    }
    for (qsizetype k = 0; k < FKeys.size(); ++k) {
        const int i = FKeys.at(k);
        TOraField &f = Dataset.Fields(i);
        if (f.IsNull()) {
            Write(FKeyIsNull[size_t(k)]);
        } else {
            FOut.append(FKeyEquals[size_t(k)]);
            WriteRowLiteral(i, f);
        }
    }
    Write(QStringView(u";\r\n"));
}

void TSqlExporter::WriteFooter()
{
    if (Line > 0) {
        Write(Footer);
        if (!Params->MultipleFiles) {
            Write(CRLF);
        }
    }
}
