/*
 * Writes the rows of a dataset as SQL statements, CSV, HTML or plain text, and hands the result to
 * a file, the clipboard or an SQL editor tab. TExportManager::ExportData takes the caller's
 * dataset or opens one for each table or query, opens an output and runs a fresh TExporter on it.
 * The exporter walks header, records and footer through overridable Write and Format steps,
 * gathers UTF-8 bytes in FOut and passes them on in blocks. All of them share one
 * TExportParameters, whose DataSet must be set before an exporter runs. MergeWhereClause adds the
 * user's condition to a query before it is opened.
 */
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
// Parameters

TExportParameters::TExportParameters()
{
    Reset();
}

TExportParameters::~TExportParameters() = default;

// Puts the options back to their defaults: an SQL INSERT export to the clipboard. ConnID -1 stands
// for no chosen connection; code further down then takes the dataset's connection.
void TExportParameters::Reset()
{
    // Kept aside and put back below, so Load, which starts with Reset, leaves this option as it
    // was.
    const bool unicodeToAscii = UnicodeToAscii; // never reset
    CSVDateFormat.clear();
    CSVFieldSeparator.clear();
    CSVHeader = false;
    CSVHeaderFormat = ccNone;
    CSVStringQuotation.clear();
    CSVTimeFormat.clear();
    Columns.clear();
    ConnID = -1;
    DataSet = nullptr;
    ExportData = true;
    ExportFormat = efSQLInsert;
    ExportDatabaseName = false;
    ExportFileName.clear();
    ExportTarget = etClipboard;
    HeaderDatabaseName = true;
    HeaderDateTime = false;
    HeaderCommentText.clear();
    HeaderSchemaName = true;
    HeaderTableName = true;
    HeaderSQL = true;
    HeaderVariables = true;
    HtmlColorBackground = clWhite;
    HtmlColorHeaderFont = clBlack;
    HtmlColorTableBackground = clWhite;
    HtmlColorTableBackground2 = 0x00FFE1E1;
    HtmlColorTableBorder = clBlack;
    HtmlColorTableFont = clBlack;
    HtmlColorTableHeader = 0x00FFBBBB;
    HtmlHeaderFormat = ccNone;
    HtmlTableAlternateBackground = false;
    HtmlTableBorder = true;
    HtmlTableCellPadding = 0;
    HtmlTableCellSpacing = 0;
    MultipleFiles = false;
    OnlySelectedRow = false;
    LiteralStrings = true;
    SchemaName.clear();
    SQL.clear();
    SQLCommitRows = 50;
    SQLDefaultValues = true;
    SQLKeyColumns = true;
    SQLLOBColumns = false;
    SQLNullColumns = true;
    SQLSchemaName = false;
    SQLSequence.clear();
    SQLSequenceFieldName.clear();
    SQLSequencesFromBrowserMgr = false;
    SQLIncludeCommit = true;
    TableList.clear();
    FTableName.clear();
    TextHeader = false;
    TextHeaderFormat = ccNone;
    TextHeaderMinWidth = 0;
    TextHeaderMaxWidth = 0;
    UnicodeToAscii = unicodeToAscii;
    ViewExport = false;
    WhereClause.clear();
    WhereClauseAllowed = true;
}

void TExportParameters::Load()
{
    // Fields the configuration does not hold, such as DataSet, ConnID, Columns, TableList, SQL and
    // ExportTarget, fall back to their defaults here, so a caller must set them after Load, not
    // before.
    Reset();
    std::unique_ptr<TExportConfig> own;
    TExportConfig *c = ConfigManager ? ConfigManager->Exporter() : nullptr;
    if (!c) {
        // Without a configuration manager a temporary configuration object supplies the values;
        // "own" keeps it alive until the end of the method.
        own = std::make_unique<TExportConfig>(nullptr, QStringLiteral("Export"));
        c = own.get();
    }
    CSVDateFormat = c->CSVDateFormat;
    CSVFieldSeparator = c->CSVFieldSeparator;
    CSVHeader = c->CSVHeader;
    CSVHeaderFormat = c->CSVHeaderFormat;
    CSVStringQuotation = c->CSVStringQuotation;
    CSVTimeFormat = c->CSVTimeFormat;
    ExportData = c->ExportData;
    ExportDatabaseName = c->ExportDatabaseName;
    ExportFileName = c->ExportFileName;
    ExportFormat = c->LastExportFormat;
    HeaderDatabaseName = c->HeaderDatabaseName;
    HeaderDateTime = c->HeaderDateTime;
    HeaderCommentText = c->HeaderCommentText;
    HeaderSchemaName = c->HeaderSchemaName;
    HeaderTableName = c->HeaderTableName;
    HeaderSQL = c->HeaderSQL;
    HeaderVariables = c->HeaderVariables;
    HtmlColorBackground = c->HtmlColorBackground;
    HtmlColorHeaderFont = c->HtmlColorHeaderFont;
    HtmlColorTableBackground = c->HtmlColorTableBackground;
    HtmlColorTableBackground2 = c->HtmlColorTableBackground2;
    HtmlColorTableBorder = c->HtmlColorTableBorder;
    HtmlColorTableFont = c->HtmlColorTableFont;
    HtmlColorTableHeader = c->HtmlColorTableHeader;
    HtmlHeaderFormat = c->HtmlHeaderFormat;
    HtmlTableAlternateBackground = c->HtmlTableAlternateBackground;
    HtmlTableBorder = c->HtmlTableBorder;
    HtmlTableCellPadding = c->HtmlTableCellPadding;
    HtmlTableCellSpacing = c->HtmlTableCellSpacing;
    MultipleFiles = c->MultipleFiles;
    OnlySelectedRow = c->OnlySelectedRow;
    SQLCommitRows = c->SQLCommitRows;
    SQLDefaultValues = c->SQLDefaultValues;
    SQLKeyColumns = c->SQLKeyColumns;
    SQLLOBColumns = c->SQLLOBColumns;
    SQLNullColumns = c->SQLNullColumns;
    SQLSchemaName = c->SQLSchemaName;
    SQLSequence = c->SQLSequence;
    SQLSequenceFieldName = c->SQLSequenceFieldName;
    SQLSequencesFromBrowserMgr = c->SQLSequencesFromBrowserMgr;
    TextHeader = c->TextHeader;
    TextHeaderFormat = c->TextHeaderFormat;
    TextHeaderMinWidth = c->TextHeaderMinWidth;
    TextHeaderMaxWidth = c->TextHeaderMaxWidth;
    ViewExport = c->ViewExport;
    // The clause is stored as one line with #13 and #10 as marks for the line ends. "a =
    // 1#13#10and b = 2" becomes two lines again; the carriage returns are dropped so that
    // splitting at the line feed leaves none behind.
    QString where = c->WhereClause;
    where.replace(QStringLiteral("#10"), QStringLiteral("\n"));
    where.replace(QStringLiteral("#13"), QStringLiteral("\r"));
    where.remove(u'\r');
    // Splitting an empty string would give a list with one empty line, so an empty clause is made
    // an empty list explicitly.
    WhereClause = where.isEmpty() ? QStringList() : where.split(u'\n');
}

// Copies the options into the shared configuration and writes that item at once. Without a
// configuration manager nothing is kept.
void TExportParameters::Save()
{
    TExportConfig *c = ConfigManager ? ConfigManager->Exporter() : nullptr;
    if (!c) {
        return;
    }
    c->CSVDateFormat = CSVDateFormat;
    c->CSVFieldSeparator = CSVFieldSeparator;
    c->CSVHeader = CSVHeader;
    c->CSVHeaderFormat = CSVHeaderFormat;
    c->CSVStringQuotation = CSVStringQuotation;
    c->CSVTimeFormat = CSVTimeFormat;
    c->ExportData = ExportData;
    c->ExportDatabaseName = ExportDatabaseName;
    c->ExportFileName = ExportFileName;
    c->LastExportFormat = ExportFormat;
    c->HeaderDatabaseName = HeaderDatabaseName;
    c->HeaderDateTime = HeaderDateTime;
    c->HeaderCommentText = HeaderCommentText;
    c->HeaderSchemaName = HeaderSchemaName;
    c->HeaderTableName = HeaderTableName;
    c->HeaderSQL = HeaderSQL;
    c->HeaderVariables = HeaderVariables;
    c->HtmlColorBackground = HtmlColorBackground;
    c->HtmlColorHeaderFont = HtmlColorHeaderFont;
    c->HtmlColorTableBackground = HtmlColorTableBackground;
    c->HtmlColorTableBackground2 = HtmlColorTableBackground2;
    c->HtmlColorTableBorder = HtmlColorTableBorder;
    c->HtmlColorTableFont = HtmlColorTableFont;
    c->HtmlColorTableHeader = HtmlColorTableHeader;
    c->HtmlHeaderFormat = HtmlHeaderFormat;
    c->HtmlTableAlternateBackground = HtmlTableAlternateBackground;
    c->HtmlTableBorder = HtmlTableBorder;
    c->HtmlTableCellPadding = HtmlTableCellPadding;
    c->HtmlTableCellSpacing = HtmlTableCellSpacing;
    c->MultipleFiles = MultipleFiles;
    c->OnlySelectedRow = OnlySelectedRow;
    c->SQLCommitRows = SQLCommitRows;
    c->SQLDefaultValues = SQLDefaultValues;
    c->SQLKeyColumns = SQLKeyColumns;
    c->SQLLOBColumns = SQLLOBColumns;
    c->SQLNullColumns = SQLNullColumns;
    c->SQLSchemaName = SQLSchemaName;
    c->SQLSequence = SQLSequence;
    c->SQLSequenceFieldName = SQLSequenceFieldName;
    c->SQLSequencesFromBrowserMgr = SQLSequencesFromBrowserMgr;
    c->TextHeader = TextHeader;
    c->TextHeaderFormat = TextHeaderFormat;
    c->TextHeaderMinWidth = TextHeaderMinWidth;
    c->TextHeaderMaxWidth = TextHeaderMaxWidth;
    c->ViewExport = ViewExport;
    // The reverse of the decoding in Load: the lines "a" and "b" are stored as "a#13#10b", which
    // keeps the item on one line.
    QString where = WhereClause.join(CRLF);
    where.replace(u'\n', QStringLiteral("#10"));
    where.replace(u'\r', QStringLiteral("#13"));
    c->WhereClause = where;
    ConfigManager->WriteConfigItem(c);
}

// The match is exact, including case, so Columns must hold the field names as the dataset reports
// them. An empty list selects no column.
bool TExportParameters::ExportColumn(const QString &AColumn) const
{
    return Columns.contains(AColumn);
}

// Keeps just the last part of a dotted name, without its outer quotes: SCOTT."Emp" is stored as
// Emp. The dictionary queries compare this text as a literal, so it has to be in the dictionary's
// own case.
void TExportParameters::SetTableName(const QString &Value)
{
    QString name = SplitOracleName(Value).constLast().trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        name = name.mid(1, name.size() - 2);
    }
    FTableName = name;
}

// Translates the two pattern parts that Qt spells differently: "hh:nn:ss tt" becomes "hh:mm:ss
// AP". Only the lower-case forms are replaced.
QString ExportPatternToQt(const QString &Pattern)
{
    QString r = Pattern;
    r.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    r.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Template walk

TExporter::TExporter(TExportParameters *AParams) : Params(AParams)
{
}

TExporter::~TExporter() = default;

// Sets the neutral layout a format starts from. The four Fld flags say whether the piece before
// the first and after the last item is written too; with all of them on, every item is wrapped on
// both sides, while a separated list needs the outer ones off. PageSize 0 means no page breaks.
void TExporter::InitTemplates()
{
    FixedFormat = false;
    FValueText = true;
    FWriteHeader = true;
    FldPrefixFirstField = FldPostfixLastField = FldPrefixFirstValue = FldPostfixLastValue = true;
    RecFieldsBeforeBreak = false;
    PageSize = 0;
}

// The steps a format may replace. The Format ones change the text in place and leave it alone
// here; the Write ones put out the matching template string.
void TExporter::FormatFieldName(TOraField &, QString &) {}
void TExporter::FormatValue(TOraField &, QString &) {}
void TExporter::FormatHeaderName(TOraField &, QString &) {}
void TExporter::WriteHeaderPrefix() { Write(HdrPrefix); }
void TExporter::WriteHeaderPostfix() { Write(HdrPostfix); }
void TExporter::WriteHeaderRecordPrefix() { Write(HdrRecPrefix); }
void TExporter::WriteHeaderRecordPostfix() { Write(HdrRecPostfix); }
void TExporter::WriteHeaderFieldPrefix() { Write(HdrFldPrefix); }
void TExporter::WriteHeaderFieldPostfix() { Write(HdrFldPostfix); }
void TExporter::WriteRecordPrefix() { Write(RecPrefix); }
void TExporter::WriteRecordBreak() { Write(RecBreak); }
void TExporter::WriteRecordPostfix(TBrenvoDataset &) { Write(RecPostfix); }
void TExporter::WriteFieldPrefix() { Write(FldPrefix); }
void TExporter::WriteFieldPostfix() { Write(FldPostfix); }
void TExporter::WriteValuePrefix() { Write(ValPrefix); }
void TExporter::WriteValuePostfix() { Write(ValPostfix); }
void TExporter::WritePageHeader() { Write(PageHeader); }
void TExporter::WritePageFooter() { Write(PageFooter); }
void TExporter::WriteFooter() { Write(Footer); }

// Reads the primary key columns of the table in key order. They are needed for UPDATE and DELETE,
// and for an INSERT that leaves key columns out; in other cases, or without a table name, the list
// stays empty.
void TExporter::LoadKeyFields()
{
    KeyFields.clear();
    const bool keyed = Params->ExportFormat == efSQLUpdate || Params->ExportFormat == efSQLDelete ||
                       (Params->ExportFormat == efSQLInsert && !Params->SQLKeyColumns);
    if (!keyed || Params->TableName().isEmpty()) {
        return;
    }
    TOracleManager *m = Mgr();
    // A negative ConnID means none was chosen; the export then uses the connection its dataset
    // came from.
    const TConnID conn = Params->ConnID >= 0 ? Params->ConnID : FDataset->ConnID();
    QString owner = Params->SchemaName;
    if (owner.isEmpty() && m) {
        owner = m->GetCurrentSchema(conn);
    }
    if (!m) {
        return;
    }
    // Owner and table are compared as literals, so their case must match the dictionary. Both are
    // filled in by a single arg call, so a name that itself contains "%2" is not expanded again.
    const QString sql =
        QStringLiteral("select cc.column_name from all_constraints c join all_cons_columns cc"
                       " on cc.owner = c.owner and cc.constraint_name = c.constraint_name"
                       " where c.constraint_type = 'P' and c.owner = %1 and c.table_name = %2"
                       " order by cc.position")
            .arg(QuoteSQLLiteral(owner), QuoteSQLLiteral(Params->TableName()));
    // The result is owned here. No dataset, or a table without a primary key, ends the loop at
    // once and leaves KeyFields empty.
    std::unique_ptr<TBrenvoDataset> ds(m->OpenQuery(conn, nullptr, sql));
    for (; ds && !ds->Eof(); ds->Next()) {
        const QString name = ds->Fields(0).AsString();
        if (!KeyFields.contains(name)) {
            KeyFields << name;
        }
    }
}

// Reads data types and default expressions, keyed by column name. They matter only when null or
// default values are to be left out, so with both options on the query is saved.
void TExporter::LoadFieldDefaults()
{
    FieldDataTypes.clear();
    FieldDefaults.clear();
    // Relies on the order of the format enumeration: the formats up to efSQLDelete are taken as
    // the SQL ones. A new format placed before it would be treated as SQL here.
    if (Params->ExportFormat > efSQLDelete || Params->TableName().isEmpty() ||
        (Params->SQLNullColumns && Params->SQLDefaultValues)) {
        return;
    }
    TOracleManager *m = Mgr();
    if (!m) {
        return;
    }
    const TConnID conn = Params->ConnID >= 0 ? Params->ConnID : FDataset->ConnID();
    QString owner = Params->SchemaName;
    if (owner.isEmpty()) {
        owner = m->GetCurrentSchema(conn);
    }
    const QString sql = QStringLiteral("select column_name, data_type, data_default from all_tab_columns"
                                       " where owner = %1 and table_name = %2")
                            .arg(QuoteSQLLiteral(owner), QuoteSQLLiteral(Params->TableName()));
    std::unique_ptr<TBrenvoDataset> ds(m->OpenQuery(conn, nullptr, sql));
    for (; ds && !ds->Eof(); ds->Next()) {
        const QString name = ds->Fields(0).AsString();
        FieldDataTypes.insert(name, ds->Fields(1).AsString());
        // A column without a default gets no entry, which keeps "no default" apart from an empty
        // text. Blanks around the stored expression are cut off, as they would disturb a
        // comparison.
        if (!ds->Fields(2).IsNull()) {
            FieldDefaults.insert(name, ds->Fields(2).AsString().trimmed());
        }
    }
}

// Asks the installed lookup for a sequence for each chosen column. This applies to INSERT only,
// and without an installed lookup the map stays empty.
void TExporter::LoadFieldSequences()
{
    FieldSequences.clear();
    if (Params->ExportFormat != efSQLInsert || !Params->SQLSequencesFromBrowserMgr ||
        Params->TableName().isEmpty()) {
        return;
    }
    const auto &lookup = ExportSequenceLookup();
    if (!lookup) {
        return;
    }
    const TConnID conn = Params->ConnID >= 0 ? Params->ConnID : FDataset->ConnID();
    QString owner = Params->SchemaName;
    if (owner.isEmpty() && Mgr()) {
        owner = Mgr()->GetCurrentSchema(conn);
    }
    for (const QString &column : Params->Columns) {
        const QString sequence = lookup(conn, owner, Params->TableName(), column);
        if (!sequence.isEmpty()) {
            // The key is in upper case, unlike the keys of FieldDefaults, so a reader of this map
            // has to look up the upper-case name.
            FieldSequences.insert(column.toUpper(), sequence);
        }
    }
}

// Asked for each field of each row, so the answer may depend on the row's value. IncludeField
// below is asked once per column before the header is written.
bool TExporter::IncludeValue(TBrenvoDataset &, int)
{
    return true;
}

bool TExporter::IncludeField(TBrenvoDataset &, const QString &)
{
    return true;
}

namespace {
// Bytes gathered before they go to the stream.
constexpr qsizetype ExportOutputBlock = 128 * 1024;
} // namespace

// Appends text to FOut as UTF-8 without a temporary byte array. The buffer is first enlarged for
// the worst case, then cut to what was really written.
void TExporter::AppendUtf16(QStringView Text)
{
    // A UTF-16 unit is at most 3 bytes of UTF-8; ASCII is copied as it is, the rest encoded. A
    // piece never ends inside a surrogate pair.
    const qsizetype at = FOut.size();
    const qsizetype n = Text.size();
    // Example: for the two units of "aé" the buffer grows by 6 bytes, 1 + 2 are written, and the
    // last resize leaves it 3 bytes longer. A surrogate pair takes 4 bytes for its two units and
    // fits as well.
    FOut.resize(at + n * 3);
    char *out = FOut.data() + at;
    const char16_t *in = Text.utf16();
    qsizetype i = 0;
    for (; i < n && in[i] < 0x80; ++i) {
        out[i] = char(in[i]);
    }
    // The encoder takes over at the first unit that is not ASCII and returns the end of what it
    // wrote. Pure ASCII text does not reach it.
    char *end = i < n ? FEncoder.appendToBuffer(out + i, Text.mid(i)) : out + n;
    FOut.resize(end - FOut.constData());
}

void TExporter::Write(const QString &Text)
{
    Write(QStringView(Text));
}

// The size is checked after appending, so FOut may exceed the block by the length of one piece; a
// piece is not split.
void TExporter::Write(QStringView Text)
{
    AppendUtf16(Text);
    if (FOut.size() >= ExportOutputBlock) {
        FlushOutput();
    }
}

// For bytes that are already UTF-8; they are appended unchecked, so the caller answers for the
// encoding.
void TExporter::WriteUtf8(QByteArrayView Bytes)
{
    FOut.append(Bytes);
    if (FOut.size() >= ExportOutputBlock) {
        FlushOutput();
    }
}

// Lets a format write a value straight from the field's storage. True means the value is done, and
// ExportToStream then skips both the text conversion and WriteValue.
bool TExporter::WriteStoredValue(TOraField &)
{
    return false;
}

// Padding comes before formatting, so FormatValue receives the padded text, and anything it adds
// comes on top of the column width.
void TExporter::WriteValue(TOraField &Field, QString &Text)
{
    if (FixedFormat) {
        Text = FitToColumn(Text);
    }
    FormatValue(Field, Text);
    Write(Text);
}

void TExporter::FlushOutput()
{
    if (FOut.isEmpty()) {
        return;
    }
    const qsizetype size = FOut.size();
    const qint64 written = Stream->write(FOut.constData(), size);
    // Emptied before the check, so a block that failed is not sent a second time. Resizing to 0
    // keeps the allocated memory for the next block.
    FOut.resize(0);
    if (written != size) {
        throw EExportError(QStringLiteral("Exporter: Error writing the output: %1").arg(Stream->errorString()));
    }
    FWritten += size;
    // After a flush, offsets into FOut no longer point at the same bytes. Code that remembers such
    // a place can compare this counter to find out.
    ++FBlocksWritten;
}

bool TExporter::IsRightAligned(const TOraField &Field) const
{
    return IsNumericOraType(Field.OraType());
}

// Chooses the width of a fixed-format column, at least as wide as its header before the limits
// apply. A number with precision 7 and scale 2 needs 7 + 2 = 9 places, as in "-12345.67"; with
// scale 0 one extra place for the sign is enough.
int TExporter::ColumnWidth(TOraField &Field, int HeaderLength) const
{
    int width = HeaderLength;
    if (IsTextField(Field)) {
        width = std::max(Field.DataSize(), HeaderLength);
    } else if (IsNumericOraType(Field.OraType()) && Field.Precision() > 0) {
        // sign, digits and the decimal point of the declared precision and scale
        width = std::max(Field.Precision() + (Field.Scale() > 0 ? 2 : 1), HeaderLength);
    } else if (Field.OraType() == odtDate) {
        width = std::max(19, HeaderLength);
    } else {
        // Other types, and numbers without a declared precision, have no known length, so the
        // column name decides.
        width = std::max(int(Field.DisplayName().size()), HeaderLength);
    }
    if (Params->TextHeaderMinWidth > 0) {
        width = std::max(width, Params->TextHeaderMinWidth);
    }
    // Applied last, so the maximum wins over a larger minimum: minimum 20 and maximum 10 give 10.
    // A limit of 0 is switched off.
    if (Params->TextHeaderMaxWidth > 0) {
        width = std::min(width, Params->TextHeaderMaxWidth);
    }
    return width;
}

// Pads to the column; a longer value is written whole (that row loses alignment, not data).
QString TExporter::FitToColumn(const QString &Text) const
{
    // Col must be the dataset position of the current field, and the header pass must already have
    // set its width; at() throws for a position outside the dataset.
    const int width = ColWidths.at(size_t(Col));
    if (Text.size() >= width) {
        return Text;
    }
    return ColRightAlign.at(size_t(Col)) ? Text.rightJustified(width) : Text.leftJustified(width);
}

QString TExporter::CaseName(const QString &Name, TCharCase ACase) const
{
    switch (ACase) {
    case ccInitCap:
    case ccLower:
    case ccUpper:
        return ApplyCharCase(Name, ACase);
    // Covers ccNone as well: the name keeps the case it has.
    default:
        return Name;
    }
}

// Runs one complete export of Params->DataSet into an open stream, starting at its current
// position. Failures surface as exceptions, while a user's abort sets Aborted and returns
// normally.
void TExporter::ExportToStream(QIODevice *AStream)
{
    Aborted = false;
    FDataset = Params->DataSet;
    if (!FDataset) {
        throw EExportError(QStringLiteral("Exporter: No dataset, table name or SQL available."));
    }
    // The layout comes first, then the dictionary queries. These run before the session is marked
    // as running further down.
    InitTemplates();
    LoadKeyFields();
    LoadFieldDefaults();
    LoadFieldSequences();
    Stream = AStream;
    FWritten = 0;
    FOut.resize(0);
    // A quarter of spare room lets the last piece run past the block limit without a new
    // allocation in the usual case.
    FOut.reserve(ExportOutputBlock + ExportOutputBlock / 4);
    ++FBlocksWritten; // nothing kept in the output before this export is found there again
    // Must be noted before the byte order mark is written, since that moves the position to 3.
    FAtStart = Stream->pos() == 0;
    // Only a file gets the mark, and only at its very start. When several tables go into one file,
    // the second export begins at a later position and adds none in the middle.
    if (Params->ExportTarget == etFile && Stream->pos() == 0) {
        static const QByteArray bom("\xEF\xBB\xBF");
        if (Stream->write(bom) != bom.size()) {
            throw EExportError(QStringLiteral("Exporter: Error writing the output: %1").arg(Stream->errorString()));
        }
    }
    TBrenvoDataset &ds = *FDataset;
    const int count = ds.FieldCount();
    // Sized by all dataset fields, not just the exported ones, because both lists are indexed by
    // Col, the position in the dataset.
    ColWidths.assign(size_t(count), 0);
    ColRightAlign.assign(size_t(count), false);
    FExported.clear();
    // Collects positions in dataset order; the order of the names in Columns has no effect on the
    // output.
    for (int i = 0; i < count; ++i) {
        const QString name = ds.Fields(i).FieldName();
        if (Params->ExportColumn(name) && IncludeField(ds, name)) {
            FExported.push_back(i);
        }
    }
    // With OnlySelectedRow the cursor must stay put, since the current record is the one to
    // export.
    if (!Params->OnlySelectedRow) {
        ds.First();
    }
    const auto aborting = [this] { return Params->AbortRequested && Params->AbortRequested(); };

    // Header
    if (FWriteHeader) {
        WriteHeaderPrefix();
        WriteHeaderRecordPrefix();
    }
    // Runs even when no header is written, because the values need the widths and alignments found
    // here. The name is formatted first, so the width counts the text that is really shown.
    for (size_t k = 0; k < FExported.size(); ++k) {
        Col = FExported[k];
        TOraField &field = ds.Fields(Col);
        QString text = field.DisplayName();
        FormatHeaderName(field, text);
        ColRightAlign[size_t(Col)] = IsRightAligned(field);
        if (FixedFormat) {
            ColWidths[size_t(Col)] = ColumnWidth(field, int(text.size()));
            text = FitToColumn(text);
        }
        if (FWriteHeader) {
            // With both outer flags off, three columns get a prefix before the second and third
            // and a postfix after the first and second. The record loops below follow the same
            // pattern.
            if (k > 0 || FldPrefixFirstField) {
                WriteHeaderFieldPrefix();
            }
            Write(text);
            if (k + 1 < FExported.size() || FldPostfixLastField) {
                WriteHeaderFieldPostfix();
            }
        }
    }
    if (FWriteHeader) {
        WriteHeaderRecordPostfix();
        WriteHeaderPostfix();
    }

    // Records. The session counts as running meanwhile, so no other statement is started on it;
    // the rows still come from its worker.
    TBrenvoSession *session = ds.BrenvoSession();
    // Ends the running mark on every way out, exceptions included. It holds a session only if that
    // was not running before, so a mark set by someone else is not ended here.
    struct TRunningMark {
        TBrenvoSession *Session;
        ~TRunningMark()
        {
            if (Session) {
                Session->EndQueryRunning();
            }
        }
    } runningMark{session && !session->IsQueryRunning() ? session : nullptr};
    if (runningMark.Session) {
        runningMark.Session->StartQueryRunning();
    }
    const bool hasRows = !ds.IsEmpty();
    // Starts loading the next block now, so that it can arrive while the first rows are being
    // written.
    if (hasRows && !Params->OnlySelectedRow) {
        PrefetchRows(ds);
    }
    std::vector<int> written;
    // A single selected row is exported whatever Eof says; the loop then leaves after one pass.
    while (hasRows && (Params->OnlySelectedRow || !ds.Eof())) {
        if (aborting()) {
            Aborted = true;
            break;
        }
        ++Row;
        // The break comes ahead of a row: with PageSize 50, the row after the 50 counted ones
        // first triggers footer and header. This avoids an empty page when the data ends exactly
        // at a page end.
        if (PageSize > 0 && Line == PageSize) {
            WritePageFooter();
            ++Page;
            Line = 0;
            WritePageHeader();
        }
        ++Line;
        written.clear();
        // A DELETE writes neither names nor values: nothing to choose.
        if (RecFieldsBeforeBreak || Params->ExportFormat != efSQLDelete) {
            // The choice is made once per row and used for names and values alike, so the two
            // lists of an INSERT stay in step even when null values are left out.
            for (int pos : FExported) {
                if (IncludeValue(ds, pos)) {
                    written.push_back(pos);
                }
            }
        }
        WriteRecordPrefix();
        if (RecFieldsBeforeBreak) {
            for (size_t k = 0; k < written.size(); ++k) {
                Col = written[k];
                if (k > 0 || FldPrefixFirstField) {
                    WriteFieldPrefix();
                }
                QString name = ds.Fields(Col).FieldName();
                FormatFieldName(ds.Fields(Col), name);
                Write(name);
                if (k + 1 < written.size() || FldPostfixLastField) {
                    WriteFieldPostfix();
                }
            }
        }
        // A DELETE gets neither the break nor values; its condition has to come from the steps
        // around the record, which is why WriteRecordPostfix receives the dataset.
        if (Params->ExportFormat != efSQLDelete) {
            WriteRecordBreak();
            for (size_t k = 0; k < written.size(); ++k) {
                Col = written[k];
                TOraField &field = ds.Fields(Col);
                if (k > 0 || FldPrefixFirstValue) {
                    WriteValuePrefix();
                }
                if (!WriteStoredValue(field)) {
                    // A format that reads the field itself switches FValueText off and so saves
                    // the conversion to text for each value.
                    QString text = FValueText ? field.AsString() : QString();
                    WriteValue(field, text);
                }
                if (k + 1 < written.size() || FldPostfixLastValue) {
                    WriteValuePostfix();
                }
            }
        }
        WriteRecordPostfix(ds);
        if (Params->OnlySelectedRow) {
            break;
        }
        // False means the user aborted while waiting for rows; a failed fetch throws instead.
        if (!NextRow(ds)) {
            Aborted = true;
            break;
        }
    }
    if (!Aborted && hasRows && !Params->OnlySelectedRow && !ds.Eof()) {
        Aborted = true;
    }
    // Written after an abort too, so the partial output still gets its closing part.
    WriteFooter();
    // Sends what is left below the block size. An export smaller than one block and without
    // earlier flushes reaches the stream only here.
    FlushOutput();
}

// Requests another block in the background once the rows still loaded ahead run low. It does
// nothing for a dataset without a session, when all rows are there, or while a fetch is under way.
void TExporter::PrefetchRows(TBrenvoDataset &Dataset)
{
    if (!Dataset.BrenvoSession() || Dataset.FetchedAll() || Dataset.FetchPending()) {
        return;
    }
    // RecNo counts from 1 over the whole result, while the loaded rows start at RowOffset. RecNo
    // 501 with offset 0 gives index 500; with 1000 rows loaded, 500 remain including the current
    // one.
    const qint64 current = Dataset.RecNo() - 1 - Dataset.RowOffset();
    if (Dataset.Rows().RowCount() - current <= ExportFetchRows) {
        Dataset.FetchAsync(ExportFetchRows);
    }
}

// Moves to the next record, first waiting until it is loaded. Returns false, without moving, when
// the user aborts during the wait.
bool TExporter::NextRow(TBrenvoDataset &Dataset)
{
    if (Dataset.BrenvoSession()) {
        // RecNo minus the offset is the zero-based index of the next row: at RecNo 100 with 100
        // rows loaded, index 100 is not there yet and must be fetched. The loop repeats in case
        // one block does not reach that far.
        while (Dataset.RecNo() - Dataset.RowOffset() >= Dataset.Rows().RowCount() && !Dataset.FetchedAll()) {
            if (!Dataset.FetchPending() && !Dataset.FetchAsync(ExportFetchRows)) {
                break; // nothing more to fetch: Next finds the end
            }
            while (Dataset.FetchPending()) {
                if (Params->AbortRequested && Params->AbortRequested()) {
                    return false;
                }
                // Sleeps until an event arrives instead of spinning, and keeps the window
                // responsive. Other code can run during this call, so state read before it may
                // have changed; the loops test their conditions afresh.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            // Raised as an error, so that a broken fetch is not mistaken for the end of the data.
            if (!Dataset.FetchError().isEmpty()) {
                throw EExportError(Dataset.FetchError());
            }
        }
    }
    Dataset.Next();
    // Asked after each step, so the next block is requested before the loaded rows run out.
    PrefetchRows(Dataset);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Manager

std::unique_ptr<TExporter> TExportManager::CreateExporter(TExportParameters *AParams)
{
    switch (AParams->ExportFormat) {
    case efTXT:
        return std::make_unique<TTxtExporter>(AParams);
    case efCSV:
        return std::make_unique<TCsvExporter>(AParams);
    case efHTML:
        return std::make_unique<THtmlExporter>(AParams);
    // The INSERT, UPDATE and DELETE formats share one exporter, and a value not listed above ends
    // here as well.
    default:
        return std::make_unique<TSqlExporter>(AParams);
    }
}

// Each dataset gets a new exporter, so key columns, defaults and widths of one table cannot reach
// the next.
void TExportManager::RunExporter(QIODevice *Stream)
{
    std::unique_ptr<TExporter> e = CreateExporter(Params);
    e->ExportToStream(Stream);
    // Once set, the flag stays set through later runs; ExportData clears it at its start.
    Aborted = Aborted || e->Aborted;
}

// Exports into memory and returns the text. Params->DataSet must be set, because no dataset is
// opened here.
QString TExportManager::ExportToString()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const TExportTarget target = Params->ExportTarget;
    // A file target would put a byte order mark at the start of the buffer and so into the string.
    // The target is therefore switched for the run and put back on both ways out.
    if (target == etFile) {
        Params->ExportTarget = etClipboard;
    }
    try {
        RunExporter(&buffer);
    } catch (...) {
        Params->ExportTarget = target;
        throw;
    }
    Params->ExportTarget = target;
    return QString::fromUtf8(bytes);
}

// Returns a reference to the one handler, so another module can install it by assignment. It is
// empty until then, and callers test for that. The arguments are connection, owner, table and
// column; the result is a sequence name, or empty for none.
std::function<QString(TConnID, const QString &, const QString &, const QString &)> &ExportSequenceLookup()
{
    static std::function<QString(TConnID, const QString &, const QString &, const QString &)> lookup;
    return lookup;
}

// Same scheme for opening an SQL editor tab; the arguments are connection, text and tab name.
std::function<void(TConnID, const QString &, const QString &)> &SqlEditorTarget()
{
    static std::function<void(TConnID, const QString &, const QString &)> handler;
    return handler;
}

namespace {
QString OpenErrorText(const QString &Message)
{
    return QStringLiteral("Exporter: Error opening dataset.\r\r") + Message;
}
} // namespace

// An open dataset is asked first, otherwise the dictionary in the table's column order. Without a
// table name, manager or connection the list is empty. ExportData calls it while DataSet is null,
// so there it reads the dictionary.
QStringList TExportManager::GetTableColumns()
{
    QStringList columns;
    if (Params->DataSet) {
        for (int i = 0; i < Params->DataSet->FieldCount(); ++i) {
            columns << Params->DataSet->Fields(i).FieldName();
        }
        return columns;
    }
    TOracleManager *m = Mgr();
    if (Params->TableName().isEmpty() || !m || Params->ConnID < 0) {
        return columns;
    }
    QString owner = Params->SchemaName;
    if (owner.isEmpty()) {
        owner = m->GetCurrentSchema(Params->ConnID);
    }
    std::unique_ptr<TBrenvoDataset> ds(m->OpenQuery(
        Params->ConnID, nullptr,
        QStringLiteral("select column_name from all_tab_columns where owner = %1 and table_name = %2 order by column_id")
            .arg(QuoteSQLLiteral(owner), QuoteSQLLiteral(Params->TableName()))));
    for (; ds && !ds->Eof(); ds->Next()) {
        columns << ds->Fields(0).AsString();
    }
    return columns;
}

QString TExportManager::GetPrintFileName(const QString &PrintFileName)
{
    if (!PrintFileName.isEmpty()) {
        // A page left from an earlier print under this name is removed first; the caller then
        // writes the new one.
        QFile::remove(PrintFileName);
        return PrintFileName;
    }
    // Made here and kept, so no other file can take the name before the page is written.
    QTemporaryFile file(GetTempFolder() + QStringLiteral("prn_XXXXXX.html"));
    // Without this the file would vanish with the local object at the end of the method, and its
    // name would be free again.
    file.setAutoRemove(false);
    if (!file.open()) {
        throw EExportError(QStringLiteral("Cannot create a print file in \"%1\": %2")
                               .arg(GetTempFolder(), file.errorString()));
    }
    return file.fileName();
}

// Builds an HTML page around the lines, writes it and opens it through the shell. With
// ListIsMarkup the lines are inserted unchanged, so the caller must have escaped them; otherwise
// "a<b" becomes "a&lt;b<br>".
void TExportManager::PrintStringList(const QStringList &List, const QString &Styles, bool ListIsMarkup)
{
    const QString comment = HtmlEscape(Params->HeaderCommentText);
    QString database, schema;
    // Without a known session both values stay empty, and the page is still printed with blank
    // entries.
    if (TOracleManager *m = Mgr(); m && Params->ConnID >= 0 && m->FindSession(Params->ConnID)) {
        database = m->GetDatabase(Params->ConnID);
        schema = m->GetCurrentSchema(Params->ConnID);
    }
    const QString font =
        QStringLiteral("<font face=\"MS Sans Serif, Times New Roman, Arial\" size=\"2\" color=\"#000070\"><b>");
    QStringList page{
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral(" <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
        QStringLiteral(" <meta name=\"Author\" content=\"%1\">").arg(HtmlEscape(GetWindowsUserName())),
        QStringLiteral(" <meta name=\"Generator\" content=\"Brenvo %1 HTML export\">")
            .arg(HtmlEscape(GetProgramVersionInfo(QStringLiteral("FileVersion")))),
        QStringLiteral(" <title>%1</title>").arg(comment)};
    if (!Styles.isEmpty()) {
        page << QStringLiteral("<style type=\"text/css\">") << QStringLiteral("<!--") << Styles
             << QStringLiteral(" -->") << QStringLiteral("</style>");
    }
    page << QStringLiteral("</head>") << QStringLiteral("<body bgColor=\"#ffffff\">") << QStringLiteral("<a name=top></a>")
         << font << QStringLiteral("<table width=\"100%\">")
         << QStringLiteral("<tr><td colspan=\"2\"><b>%1</b></td></tr>").arg(comment)
         << QStringLiteral("<tr><td width=\"15%\">Database</td><td width=\"85%\">:&nbsp;%1</td></tr>")
                .arg(HtmlEscape(database))
         << QStringLiteral("<tr><td width=\"15%\">User/Schema</td><td width=\"85%\">:&nbsp;%1</td></tr>")
                .arg(HtmlEscape(schema))
         << QStringLiteral("</table></b>") << QStringLiteral("<hr>") << QStringLiteral("</font>")
         << QStringLiteral("<font face=\"Courier New, Courier, Arial\" size=\"2\" color=\"#000000\">");
    for (const QString &line : List) {
        page << (ListIsMarkup ? line : HtmlEscape(line) + QStringLiteral("<br>"));
    }
    page << QStringLiteral("</font>") << font << QStringLiteral("<hr>") << QStringLiteral("</body>")
         << QStringLiteral("</html>");

    const QString fileName = GetPrintFileName(Params->ExportFileName);
    // The name is stored back, so a temporary name made for this print is reused by the next one
    // with the same parameters.
    Params->ExportFileName = fileName;
    QSaveFile file(fileName);
    // The encoding must agree with the charset named in the page's meta tag.
    const QByteArray bytes = (page.join(CRLF) + CRLF).toUtf8();
    // QSaveFile puts the page in place only on commit, so the shell is not given a half-written
    // one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw EExportError(QStringLiteral("Cannot write the print page \"%1\": %2").arg(fileName, file.errorString()));
    }
    ShellExecuteFile(fileName, QStringLiteral("opennew"));
}

// Opens the given SQL, or a select built from table, schema and columns if the SQL is blank, with
// the where clause merged in. The caller owns the result, which is not null: every failure to open
// is turned into an EExportError.
std::unique_ptr<TBrenvoDataset> TExportManager::OpenExportDataset(const QStringList &AnSQL)
{
    QStringList sql = AnSQL;
    if ((Params->TableName().isEmpty() || Params->ConnID < 0) && sql.join(QString()).trimmed().isEmpty()) {
        throw EExportError(QStringLiteral("Exporter: No dataset, table name or SQL available."));
    }
    if (sql.join(QString()).trimmed().isEmpty()) {
        // Names are quoted where Oracle needs it, so mixed-case tables and columns export too.
        QString cols;
        for (const QString &c : Params->Columns) {
            cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) + QuoteOracleNameIfNeeded(c);
        }
        // For schema SCOTT, table EMP and columns ID and NAME this gives "select ID, NAME", "from
        // SCOTT.EMP", "order by 1", which sorts by the first selected column. No columns means
        // "*".
        sql = {QStringLiteral("select ") + (cols.isEmpty() ? QStringLiteral("*") : cols),
               QStringLiteral("from ") +
                   (Params->SchemaName.isEmpty() ? QString() : QuoteOracleNameIfNeeded(Params->SchemaName) + u'.') +
                   QuoteOracleNameIfNeeded(Params->TableName()),
               QStringLiteral("order by 1")};
    }
    if (Params->WhereClauseAllowed) {
        // Done after the select is complete, because the condition has to land before its ORDER
        // BY.
        sql = MergeWhereClause(sql, Params->WhereClause);
    }
    TOracleManager *m = Mgr();
    std::unique_ptr<TBrenvoDataset> ds;
    try {
        if (m) {
            ds.reset(m->OpenQuery(Params->ConnID, nullptr, sql, nullptr, true));
        }
    } catch (const EOraError &e) {
        throw EExportError(OpenErrorText(e.Message()));
    } catch (const std::exception &e) {
        throw EExportError(OpenErrorText(QString::fromUtf8(e.what())));
    }
    // Reached when there is no manager as well as when OpenQuery returned nothing.
    if (!ds) {
        throw EExportError(OpenErrorText(QStringLiteral("No connection.")));
    }
    return ds;
}

namespace {
// The output of one export: a file replaced only on Commit, or memory.
class TExportOutput
{
public:
    // Opens the target at once, so an empty or unusable file name is reported before any query is
    // run for it.
    explicit TExportOutput(const TExportParameters &P)
    {
        if (P.ExportTarget == etFile) {
            if (P.ExportFileName.trimmed().isEmpty()) {
                throw EExportError(QStringLiteral("Filename must have a value..."));
            }
            FFile = std::make_unique<QSaveFile>(P.ExportFileName);
            if (!FFile->open(QIODevice::WriteOnly)) {
                throw EExportError(
                    QStringLiteral("Cannot create file \"%1\": %2").arg(P.ExportFileName, FFile->errorString()));
            }
        } else {
            FBuffer.setBuffer(&FBytes);
            FBuffer.open(QIODevice::WriteOnly);
        }
    }
    // An output that was not committed, for example because an exception unwinds through
    // ExportData, leaves an existing file of that name untouched. After Commit there is nothing
    // left to cancel.
    ~TExportOutput()
    {
        if (FFile) {
            FFile->cancelWriting();
        }
    }
    // Valid until Commit only: with the file released it would return the memory buffer, which is
    // not open for a file target.
    QIODevice *Device() { return FFile ? static_cast<QIODevice *>(FFile.get()) : &FBuffer; }
    void Commit()
    {
        if (FFile && !FFile->commit()) {
            // The message is put together before the file object is released, since it takes both
            // name and error text from it.
            const QString error =
                QStringLiteral("Cannot write file \"%1\": %2").arg(FFile->fileName(), FFile->errorString());
            FFile.reset();
            throw EExportError(error);
        }
        FFile.reset();
    }
    // Only meaningful for the memory targets; for a file it is empty.
    QString Text() const { return QString::fromUtf8(FBytes); }

private:
    std::unique_ptr<QSaveFile> FFile;
    // Declared before FBuffer, which points to it, so that the buffer is destroyed first.
    QByteArray FBytes;
    QBuffer FBuffer;
};
} // namespace

// Runs the whole export for the parameters: one pass over the caller's dataset, or one per table
// or query opened here, followed by delivery to the target. AConnID only chooses the connection of
// the SQL editor tab.
void TExportManager::ExportData(TConnID AConnID)
{
    Aborted = false;
    TBrenvoDataset *const callerDataset = Params->DataSet;
    // DataSet points at local datasets during the loop below, so the caller's pointer is put back
    // on every exit, exceptions included. Other fields, such as table name, columns and file name,
    // keep what the loop last gave them.
    struct TRestore {
        TExportParameters *P;
        TBrenvoDataset *D;
        ~TRestore() { P->DataSet = D; }
    } restore{Params, callerDataset};

    QStringList sql = Params->SQL;
    if (callerDataset && Params->WhereClauseAllowed && !Params->WhereClause.join(QString()).trimmed().isEmpty()) {
        // Read again with the where clause; the caller's dataset itself is left alone.
        sql = callerDataset->SQL();
        // The query is opened again by connection, so without a chosen one the dataset's own must
        // be taken over before DataSet is cleared.
        if (Params->ConnID < 0) {
            Params->ConnID = callerDataset->ConnID();
        }
        // A null DataSet sends the export into the branch below, which opens the query itself.
        Params->DataSet = nullptr;
    }

    std::unique_ptr<TExportOutput> output;
    if (Params->DataSet) {
        output = std::make_unique<TExportOutput>(*Params);
        RunExporter(output->Device());
    } else {
        QStringList names =
            Params->TableList.isEmpty() ? QStringList{Params->TableName()} : Params->TableList;
        // The list counts up to its first empty name: A, B, "", C exports A and B. If the first
        // name is empty nothing is exported and no output is created.
        if (!Params->TableList.isEmpty() && names.contains(QString())) {
            names = names.mid(0, names.indexOf(QString()));
        }
        const bool perFile =
            Params->MultipleFiles && Params->ExportTarget == etFile && !Params->TableList.isEmpty();
        // All names are worked out before the first file is opened, so one unusable table name
        // stops the export before it writes anything.
        const QStringList files = perFile ? PerTableFileNames(names) : QStringList();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (!Params->TableList.isEmpty()) {
                // A listed name is the dictionary's: it may hold dots, blanks or slashes.
                Params->SetTableName(QuoteOracleName(names.at(i)));
                if (perFile) {
                    Params->ExportFileName = files.at(i);
                }
                // Each listed table brings its own columns; those of the previous one would not
                // match.
                Params->Columns = GetTableColumns();
            }
            // Tables share one output unless each has its own file. In that case the previous file
            // is committed before the next is opened, so finished tables stay delivered if a later
            // one fails.
            if (!output || perFile) {
                if (output) {
                    output->Commit();
                }
                output = std::make_unique<TExportOutput>(*Params);
            }
            std::unique_ptr<TBrenvoDataset> ds = OpenExportDataset(sql);
            Params->DataSet = ds.get();
            RunExporter(output->Device());
            // The dataset ends with this pass. Clearing the pointer avoids a dangling one and
            // makes GetTableColumns read the next table from the dictionary.
            Params->DataSet = nullptr;
            // An abort skips the remaining tables; the current output is still committed below.
            if (Aborted) {
                break;
            }
        }
    }
    // Happens when the list began with an empty name.
    if (!output) {
        return;
    }
    // What was written is delivered, also after Abort.
    output->Commit();
    if (Params->ExportTarget == etFile) {
        return;
    }
    const QString text = output->Text();
    if (Params->ExportTarget == etClipboard) {
        QGuiApplication::clipboard()->setText(text);
        return;
    }
    // A new SQL editor tab of the connection, named after the table in the keyword case.
    if (!SqlEditorTarget()) {
        throw EExportError(QStringLiteral("The SQL editor is not available."));
    }
    // A negative AConnID falls back to the connection of the export.
    SqlEditorTarget()(AConnID >= 0 ? AConnID : Params->ConnID, text,
                      ApplyCharCase(Params->TableName(), ReadCharCaseSetting(ccsKeyWord)));
}

// Returns one path per table in the same order, since ExportData picks them by index. From the
// chosen name only folder and extension are used: for /out/data.csv the files go to /out with the
// extension csv, and "data" plays no part.
QStringList TExportManager::PerTableFileNames(const QStringList &Tables) const
{
    if (Params->ExportFileName.trimmed().isEmpty()) {
        throw EExportError(QStringLiteral("Filename must have a value..."));
    }
    // The file names follow the tables' names, which the user did not type and which may be
    // "../x" or "/abs/path": every one is made and checked before anything is written.
    const QFileInfo chosen(Params->ExportFileName);
    QStringList files;
    try {
        TObjectFileNames names(chosen.path());
        for (const QString &table : Tables) {
            files << names.FilePath(table, chosen.suffix());
        }
    } catch (const EObjectFileNameError &e) {
        throw EExportError(e.Message() + QStringLiteral(" No file has been written."));
    }
    return files;
}

// ---------------------------------------------------------------------------------------------
// Where clause

QStringList MergeWhereClause(const QStringList &Query, const QStringList &Where)
{
    // Blank lines are dropped and the others trimmed, so a clause of blanks only counts as none.
    QStringList clause;
    for (const QString &l : Where) {
        if (!l.trimmed().isEmpty()) {
            clause << l.trimmed();
        }
    }
    if (!clause.isEmpty()) {
        // The user may type the condition with or without the keyword: "where a = 1" becomes "a =
        // 1". The word boundary keeps a name such as WHEREABOUTS whole. If the keyword stood alone
        // on its line, that line is removed.
        static const QRegularExpression lead(QStringLiteral("^where\\b\\s*"), QRegularExpression::CaseInsensitiveOption);
        clause[0].remove(lead);
        if (clause[0].isEmpty()) {
            clause.removeFirst();
        }
    }
    if (clause.isEmpty()) {
        return Query;
    }
    // The word positions found next are offsets into this joined text, so it must stay unchanged
    // until they have been used.
    QString text = Query.join(u'\n');
    // Words at the outer level of the query, outside literals, quoted names and comments.
    const QList<TSqlTopWord> words = SqlTopLevelWords(text);
    const qsizetype n = text.size();
    // Yields an empty string past the last word, so the look-ahead below needs no range checks.
    const auto wordAt = [&words](qsizetype k) { return k < words.size() ? words[k].Word.toUpper() : QString(); };
    // Clauses that follow the WHERE: the condition goes before the first of them. OFFSET, FETCH
    // and FOR count only with the words that make them clauses (OFFSET may name a column).
    const auto tailAt = [&wordAt](qsizetype k) {
        const QString w = wordAt(k);
        const QString next = wordAt(k + 1);
        if (w == QLatin1String("GROUP") || w == QLatin1String("ORDER") || w == QLatin1String("CONNECT")) {
            return next == QLatin1String("BY") || (w == QLatin1String("ORDER") && next == QLatin1String("SIBLINGS"));
        }
        if (w == QLatin1String("START")) {
            return next == QLatin1String("WITH");
        }
        if (w == QLatin1String("FETCH")) {
            return next == QLatin1String("FIRST") || next == QLatin1String("NEXT");
        }
        if (w == QLatin1String("FOR")) {
            return next == QLatin1String("UPDATE");
        }
        if (w == QLatin1String("OFFSET")) {
            // Looks for ROW or ROWS among the next three words, which allows for the row count in
            // between. A column named OFFSET without them is not taken for the clause.
            for (qsizetype j = k + 1; j < k + 4; ++j) {
                if (wordAt(j) == QLatin1String("ROW") || wordAt(j) == QLatin1String("ROWS")) {
                    return true;
                }
            }
        }
        return false;
    };
    const QString cond = clause.join(QStringLiteral("\n  "));
    // A compound query (UNION, INTERSECT, MINUS, EXCEPT at the outer level) is filtered as a
    // whole: it becomes an inline view, its final ORDER BY and row limits staying outside.
    qsizetype lastSetOp = -1;
    // The last set operator is the one that matters: only what follows it can hold the ORDER BY or
    // row limit of the whole query.
    for (qsizetype k = 0; k < words.size(); ++k) {
        const QString w = words[k].Word.toUpper();
        if (w == QLatin1String("UNION") || w == QLatin1String("INTERSECT") || w == QLatin1String("MINUS") ||
            w == QLatin1String("EXCEPT")) {
            lastSetOp = k;
        }
    }
    // Example: "select a from t union select a from u order by 1" with "a > 5" becomes select *
    // from ( ... ) where a > 5, then order by 1. Appending the condition directly would filter the
    // last branch only.
    if (lastSetOp >= 0) {
        qsizetype tail = n;
        for (qsizetype k = lastSetOp + 1; k < words.size(); ++k) {
            const QString w = words[k].Word.toUpper();
            // GROUP BY, CONNECT BY and START WITH are left out on purpose: after the last operator
            // they belong to its final branch and must stay inside the view.
            if ((w == QLatin1String("ORDER") || w == QLatin1String("FETCH") || w == QLatin1String("OFFSET") ||
                 w == QLatin1String("FOR")) &&
                tailAt(k)) {
                tail = words[k].Start;
                break;
            }
        }
        QString body = text.left(tail);
        while (!body.isEmpty() && body.back().isSpace()) {
            body.chop(1);
        }
        QString rest = text.mid(tail).trimmed();
        text = QStringLiteral("select *\nfrom (\n") + body + QStringLiteral("\n)\nwhere ") + cond +
               (rest.isEmpty() ? QString() : u'\n' + rest);
        return text.split(u'\n');
    }
    // For a simple query the first outer WHERE and the first clause that follows it decide where
    // the condition goes.
    qsizetype wherePos = -1, whereEnd = -1, tailPos = -1;
    for (qsizetype k = 0; k < words.size(); ++k) {
        if (words[k].Word.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0 && wherePos < 0) {
            wherePos = words[k].Start;
            whereEnd = words[k].End;
        } else if (tailPos < 0 && tailAt(k)) {
            tailPos = words[k].Start;
        }
    }
    qsizetype tail = tailPos;
    // Example: "where a = 1 or b = 2 order by 1" with "c = 3" becomes "where (a = 1 or b = 2)",
    // "and (c = 3) order by 1". Without the parentheses the AND would bind to b = 2 alone and rows
    // with a = 1 would escape the new condition.
    if (wherePos >= 0 && (tail < 0 || tail > wherePos)) {
        qsizetype condEnd = tail >= 0 ? tail : n;
        // Leaves the white space before the next clause outside the parentheses, so it still
        // separates the two.
        while (condEnd > whereEnd && text.at(condEnd - 1).isSpace()) {
            --condEnd;
        }
        const QString existing = text.mid(whereEnd, condEnd - whereEnd).trimmed();
        text = text.left(whereEnd) + QStringLiteral(" (") + existing + QStringLiteral(")\n  and (") + cond +
               u')' + text.mid(condEnd);
        return text.split(u'\n');
    }
    // With neither a WHERE nor a later clause the condition goes on a new line at the end;
    // trailing white space is kept after it.
    if (tail < 0) {
        qsizetype end = n;
        while (end > 0 && text.at(end - 1).isSpace()) {
            --end;
        }
        text = text.left(end) + QStringLiteral("\nwhere ") + cond + text.mid(end);
        return text.split(u'\n');
    }
    QString before = text.left(tail);
    // Stops at a line feed, so a clause already on its own line does not get a blank line before
    // it, while one in mid-line is moved to a new line.
    while (!before.isEmpty() && before.back().isSpace() && before.back() != u'\n') {
        before.chop(1);
    }
    if (!before.isEmpty() && !before.endsWith(u'\n')) {
        before += u'\n';
    }
    // Example: "select * from t order by 1" with "c = 3" gives three lines: select * from t, where
    // c = 3, order by 1.
    text = before + QStringLiteral("where ") + cond + u'\n' + text.mid(tail);
    return text.split(u'\n');
}
