#pragma once

// Data export: the options of one export (TExportParameters), the template walk that turns the
// rows of an open dataset into text (TExporter) with its fixed-width text, CSV, HTML and SQL
// formats, and the manager that opens the output, runs the exporter and delivers the result.

#include "core/CharCase.h"
#include "core/ConfigManager.h"
#include "core/CoreTypes.h"

#include <QByteArray>
#include <QHash>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TAdvOracleSQLMemoStyler;
class TBrenvoDataset;
class TOraField;

// An export that cannot run or write; the message is for the user.
class EExportError : public std::runtime_error
{
public:
    explicit EExportError(const QString &Message) : std::runtime_error(Message.toStdString()) {}
};

enum TExportTarget { etFile, etClipboard, etSqlEditor };

class TExportParameters
{
public:
    TExportParameters();
    ~TExportParameters();

    // The values of a new object; clears the four lists.
    void Reset();
    // Reset, then the stored options of the configuration's export item.
    void Load();
    // The stored options into the configuration's export item, which is written.
    void Save();
    // True when AColumn is one of Columns.
    bool ExportColumn(const QString &AColumn) const;

    // The exported table as the dictionary spells it. SetTableName takes [schema.]table as SQL
    // writes it and keeps the table part: a quoted part without its quotes (it may hold dots:
    // SCOTT."a.b" gives a.b), a bare part as given.
    QString TableName() const { return FTableName; }
    void SetTableName(const QString &Value);

    QString CSVDateFormat;
    QString CSVFieldSeparator;
    bool CSVHeader = false;
    TCharCase CSVHeaderFormat = ccNone;
    QString CSVStringQuotation;
    QString CSVTimeFormat;
    QStringList Columns;
    TConnID ConnID = -1;
    TBrenvoDataset *DataSet = nullptr; // not owned
    bool ExportData = true;
    TExportFormat ExportFormat = efSQLInsert;
    bool ExportDatabaseName = false;
    QString ExportFileName;
    TExportTarget ExportTarget = etClipboard;
    bool HeaderDatabaseName = true;
    bool HeaderDateTime = false;
    QString HeaderCommentText;
    bool HeaderSchemaName = true;
    bool HeaderTableName = true;
    bool HeaderSQL = true;
    bool HeaderVariables = true;
    TColor HtmlColorBackground = 0x00FFFFFF;
    TColor HtmlColorHeaderFont = 0;
    TColor HtmlColorTableBackground = 0x00FFFFFF;
    TColor HtmlColorTableBackground2 = 0x00FFE1E1;
    TColor HtmlColorTableBorder = 0;
    TColor HtmlColorTableFont = 0;
    TColor HtmlColorTableHeader = 0x00FFBBBB;
    TCharCase HtmlHeaderFormat = ccNone;
    bool HtmlTableAlternateBackground = false;
    bool HtmlTableBorder = true;
    int HtmlTableCellPadding = 0;
    int HtmlTableCellSpacing = 0;
    bool MultipleFiles = false;
    bool OnlySelectedRow = false;
    bool LiteralStrings = true;
    QString SchemaName;
    QStringList SQL;
    int SQLCommitRows = 50;
    bool SQLDefaultValues = true;
    bool SQLKeyColumns = true;
    bool SQLLOBColumns = false;
    bool SQLNullColumns = true;
    bool SQLSchemaName = false;
    QString SQLSequence;
    QString SQLSequenceFieldName;
    bool SQLSequencesFromBrowserMgr = false;
    bool SQLIncludeCommit = true;
    // Tables to export in turn, as the dictionary spells them; with MultipleFiles each goes to a
    // file of its own in the folder of ExportFileName, named after the table (TObjectFileNames).
    QStringList TableList;
    bool TextHeader = false;
    TCharCase TextHeaderFormat = ccNone;
    int TextHeaderMinWidth = 0;
    int TextHeaderMaxWidth = 0;
    bool UnicodeToAscii = false;
    bool ViewExport = false;
    QStringList WhereClause;
    bool WhereClauseAllowed = true;

    // The SQL highlighter whose colours an HTML export's SQL text takes (not owned); without one
    // the export reads the configured colours into a highlighter of its own.
    TAdvOracleSQLMemoStyler *Highlighter = nullptr;

    // Polled before every row and while waiting for rows; true stops the export after the rows
    // written so far.
    std::function<bool()> AbortRequested;

private:
    QString FTableName;
};

// A date or time pattern of the export options as Qt's date-time format ("tt" is the
// AM/PM marker, "nn" the minutes).
QString ExportPatternToQt(const QString &Pattern);

// Rows asked of the session's worker per fetch while an export reads a dataset.
constexpr int ExportFetchRows = 1000;

// The SQL text as an HTML fragment (<pre>), each token in a span whose class names its
// highlighter group; every character is escaped.
QString SqlToHtmlFragment(const QString &SQL, TAdvOracleSQLMemoStyler &Styler);
// One style rule per highlighter group, under the class names SqlToHtmlFragment uses.
QString HighlighterStyleRules(TAdvOracleSQLMemoStyler &Styler);

// The export's output block: UTF-8 bytes appended with a copy each and no other work (no
// detaching, no filling of the room made for a piece that is then written into).
class TExportBuffer
{
public:
    qsizetype size() const { return FSize; }
    bool isEmpty() const { return FSize == 0; }
    const char *constData() const { return FData.get(); }
    char *data() { return FData.get(); }
    void reserve(qsizetype capacity)
    {
        if (capacity > FCapacity) {
            std::unique_ptr<char[]> grown(new char[size_t(capacity)]);
            // the bytes held always fit the room held (FSize <= FCapacity < capacity): the bound
            // says so where the compiler cannot see it
            const qsizetype kept = std::min(FSize, capacity);
            if (kept > 0) {
                std::memcpy(grown.get(), FData.get(), size_t(kept));
            }
            FData = std::move(grown);
            FCapacity = capacity;
        }
    }
    // New bytes are left as they are, for the caller to write.
    void resize(qsizetype size)
    {
        if (size > FCapacity) {
            reserve(std::max(size, FCapacity * 2));
        }
        FSize = size;
    }
    void resize(qsizetype size, char fill)
    {
        const qsizetype from = FSize;
        resize(size);
        if (size > from) {
            std::memset(FData.get() + from, fill, size_t(size - from));
        }
    }
    void append(const char *bytes, qsizetype count)
    {
        if (count > 0) {
            resize(FSize + count);
            std::memcpy(FData.get() + FSize - count, bytes, size_t(count));
        }
    }
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
    void append(char c)
    {
        resize(FSize + 1);
        FData[size_t(FSize - 1)] = c;
    }
    // Appends the bytes held at [from, from + count).
    void appendOwn(qsizetype from, qsizetype count)
    {
        resize(FSize + count); // may move the bytes: they are read after it
        std::memmove(FData.get() + FSize - count, FData.get() + from, size_t(count));
    }

private:
    std::unique_ptr<char[]> FData;
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
};

// Writes the rows of the parameters' dataset as text. The walk calls the virtual operations
// below in a fixed order; each format fills the template texts and overrides a few of them.
class TExporter
{
public:
    explicit TExporter(TExportParameters *AParams);
    virtual ~TExporter();
    TExporter(const TExporter &) = delete;
    TExporter &operator=(const TExporter &) = delete;

    bool Aborted = false;

    virtual void InitTemplates();
    virtual void FormatFieldName(TOraField &Field, QString &Text);
    virtual void FormatValue(TOraField &Field, QString &Text);
    virtual void FormatHeaderName(TOraField &Field, QString &Text);
    virtual void WriteHeaderPrefix();
    virtual void WriteHeaderPostfix();
    virtual void WriteHeaderRecordPrefix();
    virtual void WriteHeaderRecordPostfix();
    virtual void WriteHeaderFieldPrefix();
    virtual void WriteHeaderFieldPostfix();
    virtual void WriteRecordPrefix();
    virtual void WriteRecordBreak();
    virtual void WriteRecordPostfix(TBrenvoDataset &Dataset);
    virtual void WriteFieldPrefix();
    virtual void WriteFieldPostfix();
    virtual void WriteValuePrefix();
    virtual void WriteValuePostfix();
    virtual void WritePageHeader();
    virtual void WritePageFooter();
    virtual void WriteFooter();
    virtual void LoadKeyFields();
    virtual void LoadFieldDefaults();
    virtual void LoadFieldSequences();
    virtual bool IncludeValue(TBrenvoDataset &Dataset, int FieldPos);
    virtual bool IncludeField(TBrenvoDataset &Dataset, const QString &FieldName);
    // Exports the parameters' dataset into AStream (UTF-8; a file gets a byte-order mark).
    virtual void ExportToStream(QIODevice *AStream);

protected:
    // Adds Text to the output, as UTF-8; the output is written in blocks (FlushOutput), so a row
    // costs one growing buffer instead of a device write per piece.
    void Write(const QString &Text);
    void Write(QStringView Text);
    // Adds UTF-8 bytes to the output as they are.
    void WriteUtf8(QByteArrayView Bytes);
    // Appends the UTF-8 of Text to the output without writing a full block.
    void AppendUtf16(QStringView Text);
    // Writes what the buffer holds to the stream.
    void FlushOutput();
    // Writes a value: its text as FormatValue makes it. A format may write it straight into the
    // output instead.
    virtual void WriteValue(TOraField &Field, QString &Text);
    // Writes a value from its stored cell, without making its text, where the format can and the
    // output is the same as WriteValue's; false leaves it to WriteValue.
    virtual bool WriteStoredValue(TOraField &Field);
    // Moves to the next row. The rows come in batches fetched on the session's worker, the next
    // batch being fetched while this one is written; when the writer has caught up, events are
    // processed until the batch is there. False when an abort was asked for meanwhile.
    bool NextRow(TBrenvoDataset &Dataset);
    void PrefetchRows(TBrenvoDataset &Dataset);
    bool IsRightAligned(const TOraField &Field) const;
    int ColumnWidth(TOraField &Field, int HeaderLength) const;
    QString FitToColumn(const QString &Text) const;
    QString CaseName(const QString &Name, TCharCase ACase) const;

    TExportParameters *Params;
    QIODevice *Stream = nullptr;
    qint64 FWritten = 0;
    TExportBuffer FOut; // output not yet written (UTF-8), reused from block to block
    QStringEncoder FEncoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QString FScratch; // text made for one piece of output, reused
    qint64 FBlocksWritten = 0; // blocks FlushOutput has written
    bool FAtStart = true; // nothing was in the output before this export
    bool FixedFormat = false;
    bool FValueText = true; // FormatValue starts from the value's text
    bool FWriteHeader = true;
    int Line = 0;
    int Page = 1;
    qint64 Row = 0;
    int PageSize = 0;
    bool FldPrefixFirstField = true;
    bool FldPostfixLastField = true;
    bool FldPrefixFirstValue = true;
    bool FldPostfixLastValue = true;
    bool RecFieldsBeforeBreak = false;
    QString HdrPrefix, HdrPostfix, HdrRecPrefix, HdrRecPostfix, HdrFldPrefix, HdrFldPostfix;
    QString RecPrefix, RecPostfix, RecBreak, FldPrefix, FldPostfix, ValPrefix, ValPostfix;
    QString PageFooter, PageHeader, Footer;
    int Col = 0;
    std::vector<int> ColWidths;
    std::vector<bool> ColRightAlign;
    QStringList KeyFields;                  // primary-key column names
    QHash<QString, QString> FieldDefaults;  // column name -> default text
    QHash<QString, QString> FieldDataTypes; // column name -> declared type
    QHash<QString, QString> FieldSequences; // upper-case column name -> sequence
    TBrenvoDataset *FDataset = nullptr;
    std::vector<int> FExported; // positions of the exported fields, in field order
};

class TTxtExporter : public TExporter
{
public:
    using TExporter::TExporter;
    void InitTemplates() override;
    void FormatHeaderName(TOraField &Field, QString &Text) override;
    void WriteHeaderPostfix() override;

protected:
    void WriteValue(TOraField &Field, QString &Text) override;

};

class TCsvExporter : public TExporter
{
public:
    using TExporter::TExporter;
    void InitTemplates() override;
    void FormatHeaderName(TOraField &Field, QString &Text) override;
    void FormatValue(TOraField &Field, QString &Text) override;

protected:
    void WriteValue(TOraField &Field, QString &Text) override;
    bool WriteStoredValue(TOraField &Field) override;

private:
    // The date of a DATE value and, unless it is midnight, its time, in the chosen patterns.
    void AppendDate(const QDateTime &Value, QString &Out) const;
    // Writes a stored DATE whose patterns are all numbers from its digits; false leaves it to
    // WriteValue.
    bool WriteStoredDate(TOraField &Field);

    QString FDatePattern, FTimePattern; // as Qt's date-time patterns
    // The patterns as parts of numbers and literal text, when they hold only numeric parts;
    // empty when Qt's formatter is needed (names of days and months, AM/PM, quoted text).
    struct TPatternPart {
        char Field = 0;  // 'y', 'M', 'd', 'H', 'm', 's'; 0 for literal text
        int Width = 0;   // digits (2 for "yy": the year's last two)
        QString Text;    // literal text
    };
    static bool CompileNumericPattern(const QString &Pattern, bool Date,
                                      std::vector<TPatternPart> &Parts);
    // Year, month, day, hour, minute, second through one numeric pattern.
    static void AppendParts(const std::vector<TPatternPart> &Pattern, const int (&Parts)[6], QString &Out);
    std::vector<TPatternPart> FDateParts, FTimeParts;
    bool FDateFast = false, FTimeFast = false;
};

class THtmlExporter : public TExporter
{
public:
    using TExporter::TExporter;
    ~THtmlExporter() override;
    void InitTemplates() override;
    void FormatHeaderName(TOraField &Field, QString &Text) override;
    void FormatValue(TOraField &Field, QString &Text) override;
    void WriteHeaderFieldPrefix() override;
    void WriteValuePrefix() override;
    void WriteRecordPrefix() override;
    void WriteHeaderPrefix() override;
    void WriteFooter() override;

protected:
    void WriteValue(TOraField &Field, QString &Text) override;

private:
    TAdvOracleSQLMemoStyler &Highlighter();
    QString FRightValPrefix, FAlternateRecPrefix;
    std::unique_ptr<TAdvOracleSQLMemoStyler> FOwnHighlighter;
};

class TSqlExporter : public TExporter
{
public:
    using TExporter::TExporter;
    void InitTemplates() override;
    void FormatFieldName(TOraField &Field, QString &Text) override;
    void FormatValue(TOraField &Field, QString &Text) override;
    void WriteRecordPrefix() override;
    void WriteRecordPostfix(TBrenvoDataset &Dataset) override;
    void WriteFooter() override;
    bool IncludeValue(TBrenvoDataset &Dataset, int FieldPos) override;
    bool IncludeField(TBrenvoDataset &Dataset, const QString &FieldName) override;

private:
    QString Keyword(const QString &S) const;
    QString Other(const QString &S) const;
    QString Name(const QString &DictionaryName, bool AsKeyword) const;
    // Appends the value's literal to Out.
    void AppendLiteral(TOraField &Field, QString &Out) const;
    // The same as UTF-8: from the stored cell where it can, else AppendLiteral's text converted.
    void AppendLiteralUtf8(TOraField &Field, TExportBuffer &Out);
    // Writes the literal of the field at Pos in the current row into the output.
    void WriteRowLiteral(int Pos, TOraField &Field);
    // Name() of the field at Pos, worked out at its first row.
    const QString &FieldNameAt(int Pos, TOraField &Field);
    QString TableRef();
    void WriteValue(TOraField &Field, QString &Text) override;

    bool FKeysFound = false;
    QList<int> FKeys; // positions of the fields that identify a row
    TCharCase FKeywordCase = ccNone;
    TCharCase FOtherCase = ccNone;
    mutable QHash<QString, QString> FKeywordNames; // dictionary name -> name as written
    mutable QHash<QString, QString> FOtherNames;
    QString FTableRef;
    // Where the literal of each field position in the current row was written into the output.
    struct TRowLiteral {
        qint64 Row = -1;   // the row it belongs to
        qint64 Block = -1; // FBlocksWritten when it was written
        qsizetype From = 0, Length = 0;
    };
    std::vector<TRowLiteral> FLiterals;
    // The text before each identifying value of an UPDATE or DELETE (the where or and, the name,
    // " = " or " is null"), by position in FKeys; the text before each SET value, by field position.
    std::vector<QString> FKeyIsNull;
    std::vector<QByteArray> FKeyEquals, FSetHeads; // UTF-8
    std::vector<QString> FFieldNames; // FieldNameAt, by field position
    // Words every row writes, in their letter case, made once per export.
    QString FHead, FWhere, FAnd, FIsNull, FNull, FNextVal, FToDate, FToTimestamp, FToTimestampTz,
        FToClob, FHexToRaw, FUnistr;
    QByteArray FNullUtf8, FToDateUtf8;
    QString FLiteral; // AppendLiteral's text when it is made, reused
};

// Runs one export with the current parameters and delivers it to its target.
class TExportManager
{
public:
    explicit TExportManager(TExportParameters *AParams) : Params(AParams) {}

    // Exports and delivers; a file is replaced only when the whole export was written.
    // Errors are thrown as std::runtime_error-derived exceptions with the message to show.
    void ExportData(TConnID AConnID = -1);
    bool Aborted = false;

    // The export of the parameters' dataset as text (no byte-order mark).
    QString ExportToString();

    static std::unique_ptr<TExporter> CreateExporter(TExportParameters *AParams);

    // The file of a print page: a given name after its file was deleted, else a new name
    // "prn_" + unique part + ".html" in the temporary folder.
    static QString GetPrintFileName(const QString &PrintFileName);
    // Writes List as an HTML page (UTF-8) to the file GetPrintFileName names for ExportFileName,
    // which takes that name, and opens it in the desktop's browser. Every line is escaped unless
    // ListIsMarkup (the caller built the lines as HTML); Styles is a style sheet for the page.
    void PrintStringList(const QStringList &List, const QString &Styles, bool ListIsMarkup = false);

    // With a dataset, its field names; else the columns of TableName in column order.
    QStringList GetTableColumns();

private:
    void RunExporter(QIODevice *Stream);
    // The file of each of Tables in the folder of ExportFileName, all made and checked before
    // the first one is written.
    QStringList PerTableFileNames(const QStringList &Tables) const;
    std::unique_ptr<TBrenvoDataset> OpenExportDataset(const QStringList &AnSQL);
    TExportParameters *Params;
};

// The query lines with the where-clause lines added at its outer level: after an existing
// outer WHERE (both conditions in parentheses) or before its outer GROUP BY / ORDER BY.
QStringList MergeWhereClause(const QStringList &Query, const QStringList &Where);

// Opens exported text in a new SQL editor tab of a connection under a proposed name; the SQL
// editor installs it (the results layer cannot reach the editors).
std::function<void(TConnID AConnID, const QString &Text, const QString &ProposedName)> &SqlEditorTarget();

// The sequence that the schema browser's settings name for a column of a table, empty when none;
// the browser installs it (the results layer cannot reach the browser).
std::function<QString(TConnID AConnID, const QString &SchemaName, const QString &TableName,
                      const QString &FieldName)> &
ExportSequenceLookup();
