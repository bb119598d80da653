#pragma once

#include "language/PLSQLParser.h"

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>

#include <array>

// The Scintilla styles of the Oracle styler. The word groups come first in the order their words
// are looked up: a word found in an earlier group keeps that group's colour.
enum TOracleStylerStyle : int {
    ossDefault,
    ossComment,
    ossNumber,
    ossOracleKeywords,
    ossOracleTypes,
    ossOracleExceptions,
    ossOracleFunctions,
    ossOraclePLSqlKeywords,
    ossOracleDefaultPackages,
    ossSqlPlusCommands,
    ossTableNames,
    ossPLSQLNames,
    ossStrings,
    ossQuotedIdent,
    ossSymbols,
    ossCount
};

// The font of that family and size when it is fixed-width, else the desktop's fixed-width font.
QFont FixedWidthFont(const QString &family, int pointSize);

// One element style: the colours and font style a group is drawn in, and the name the
// configuration keeps them under.
struct TStylerElement {
    QString Description;
    QColor Color;
    QColor Background;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// Syntax colouring of Oracle SQL, PL/SQL and script-client text for code editors. Tokens come
// from the language services' tokenizer, so an editor colours exactly what the parsers see; the
// words come from the Oracle word lists plus the object and PL/SQL unit names of a connection.
//
// Styling restarts at the first line Scintilla asks for, from the tokenizer state stored with that
// line (inside a comment, a string or a q-quote, or in a statement), so an edit restyles only
// from its own line on and only as far as the editor needs.
class TAdvOracleSQLMemoStyler : public QsciLexerCustom
{
    Q_OBJECT
public:
    explicit TAdvOracleSQLMemoStyler(QObject *owner = nullptr);
    ~TAdvOracleSQLMemoStyler() override;

    const char *language() const override { return "Oracle SQL"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;
    const char *wordCharacters() const override;

    void AddObjectName(const QString &name);
    void AddObjectNames(const QStringList &list);
    void AddPLSQLName(const QString &name);
    void AddPLSQLNames(const QStringList &list);

    // The style a word is drawn in: its group, or ossDefault.
    int WordStyle(QStringView word) const;
    const TStylerElement &Element(int style) const { return FStyles[size_t(style)]; }
    // Sets the font all styles are drawn in; bold and italic still follow each style.
    void SetBaseFont(const QFont &font);
    QFont BaseFont() const { return FBaseFont; }

    // The styles' colours from the configuration, and back; nothing happens without a store.
    void ReadSettings();
    void WriteSettings() const;

    QString Description() const { return QStringLiteral("Oracle SQL"); }
    QString StylerName() const { return QStringLiteral("Oracle SQL"); }
    QString Filter() const { return QStringLiteral("SQL files (*.sql)|*.sql"); }
    QString DefaultExtension() const { return QStringLiteral("sql"); }
    QString LineComment() const { return QStringLiteral("--"); }
    QString BlockCommentStart() const { return QStringLiteral("/*"); }
    QString BlockCommentEnd() const { return QStringLiteral("*/"); }

private:
    void AddWord(const QString &word, int style);
    void ApplyElement(int style);

    std::array<TStylerElement, ossCount> FStyles{};
    QHash<QString, int> FWords; // upper-case word -> style of the first group holding it
    QFont FBaseFont;
    TPLSQLParser FParser;
    QByteArray FStyleBuffer;
};
