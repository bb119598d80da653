#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

// Text that cannot be read as the number or value asked for.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Plain text routines used program-wide. Positions are 1-based; upper- and lower-casing touch
// only the ASCII letters and leave every other character as it is.

int BoolToInt(bool Value);
QString BoolToText(bool Value);

// S cut to Len characters, then padded to Len; Len 0 or less gives the empty text.
QString LPad(const QString &S, int Len, QChar PadChar);
QString RPad(const QString &S, int Len, QChar PadChar);
// S without its trailing characters found in CharSet; a character above 255 ends the trimming.
QString TrimRightChars(const QString &S, QStringView CharSet);
QString TrimRightBlanks(const QString &S);
QString TrimRightLineBreaks(const QString &S);
QString RemoveLineBreaks(const QString &S);
QString KeepChars(const QString &S, const QString &Allowed);
// S with every character C doubled ("'" quotes a text for an SQL string literal).
QString DoubleChar(const QString &S, QChar C);
// S without every character that occurs in Chars.
QString RemoveChars(const QString &S, const QString &Chars);
QString ReplaceChar(const QString &S, QChar OldChar, QChar NewChar);
// S in lower case with its first character in upper case when that is a letter a to z ("table"
// and "TABLE" give "Table"; "1st" stays "1st").
QString CapitalizeFirst(const QString &S);
// S is a whole number that fits 64 bits: an optional sign and decimal digits, blanks around
// allowed ("-42", " 7 "); "", "1.5", "12a" and values beyond the 64-bit range are not.
bool IsInteger(const QString &S);
// The 1-based position of the last occurrence of SubStr in S, ASCII letters compared without
// regard to case, that starts at or before StartPos (-1: anywhere); 0 when there is none or
// SubStr is empty.
int BackPosText(const QString &SubStr, const QString &S, int StartPos = -1);

// Appends the lines of Text to Lines: a line ends at CR LF, a lone CR or a lone LF; empty lines
// stay; a break at the very end adds no empty line.
void SplitLines(const QString &Text, QStringList &Lines);
QString ExtractDelimitedField(const QString &S, QChar Delimiter, int Index);
int MaxStringLength(const QStringList &List);
bool ExpandTabs(QStringList &Lines, int TabWidth);

QString FormatByteSize(qint64 Bytes);
QString FormatByteSizeText(const QString &S); // throws EConvertError
// "mm/dd/yyyy, hh:mm:ss" with the user's date and time separators; empty for a null value.
QString FormatFieldDateTime(const QVariant &Value);
QString FormatThousands(qint64 Value, bool InKB);
bool IsNumeric(const QString &S, bool AllowFloat);
int HexToInt(const QString &S); // throws EConvertError

QString InitCap(const QString &S);
QString UpperInitLow(const QString &S);
QString InitCapCap(const QString &S);
QString InitLowCap(const QString &S);

// The statement, after leading blanks and comments, begins with SELECT or WITH.
bool IsQueryStatement(const QStringList &SQL);
// The statement, after leading blanks and comments, begins with BEGIN or DECLARE.
bool IsPLSQLBlock(const QStringList &SQL);
int FindWordPos(const QString &Word, const QString &Text);
QString GetWordAtPos(const QString &Text, int Index);
bool HasNonIdentifierChars(const QString &S);
QString MakeTableAlias(const QString &TableName, int Variant);

// A word of an SQL text at its outer level: outside parentheses, literals, quoted names and
// comments, and not a bind's name. Word is as written; [Start, End) its place in the text.
struct TSqlTopWord {
    QString Word;
    qsizetype Start = 0;
    qsizetype End = 0;
};
QList<TSqlTopWord> SqlTopLevelWords(const QString &Text);

// An Oracle string expression for S: quoted literals joined with CHR(n) for control characters.
// A CR LF pair (the program's line end) is written as CHR(10); any other CR as CHR(13).
QString QuoteSQLStringChr(const QString &S, int Indent);
// The same with NCHR(n) for control, punctuation and Latin-1 characters, for data export.
QString QuoteSQLStringNChr(const QString &S);

bool TextContains(const QStringList &Strings, const QString &Text);
int IndexOfLineStartingWith(const QStringList &List, const QString &Text);
