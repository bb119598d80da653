#pragma once

#include "TestRegistry.h"
#include "language/GenericParser.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Helpers shared by the language tests: token kind names and a readable dump of a token stream.
inline const char *TokenKindName(TTokenType kind)
{
    static const char *const names[] = {
        "Assign",     "At",         "Colon",        "Comma",      "Comment",   "CommentBOL",
        "CommentEOL", "CommentINL", "CommentL",     "Compare",    "DoubleDot", "Exception",
        "Identifier", "Keyword",    "KeywordPLSQL", "LParen",     "Merge",     "NewLine",
        "Null",       "Number",     "ParamSQL",     "ParamPLSQL", "Percent",   "Period",
        "RParen",     "SemiColon",  "Slash",        "Space",      "String",    "StructureID",
        "Symbol",     "Type",       "UserType",     "Variable",   "Unknown"};
    return names[kind];
}

// "Kind:text" per token, blanks and line ends shown as they are, joined by " | ".
inline QString DumpTokens(TGenericParser &parser, const QString &text, int limit = 10000)
{
    parser.StartParser(text);
    QStringList parts;
    for (TTokenType kind = parser.Next(); kind != ttNull && limit-- > 0; kind = parser.Next()) {
        parts << QString::fromLatin1(TokenKindName(kind)) + QLatin1Char(':') +
                     parser.TokenText(kind);
    }
    return parts.join(QLatin1String(" | "));
}

inline QStringList LanguageDataFiles()
{
    QDir dir(TestDataPath());
    QStringList files;
    for (const QString &name :
         dir.entryList({QStringLiteral("*.sql"), QStringLiteral("*.pks"), QStringLiteral("*.pkb")},
                       QDir::Files, QDir::Name)) {
        files << dir.filePath(name);
    }
    return files;
}

inline QString ReadLanguageDataFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}
