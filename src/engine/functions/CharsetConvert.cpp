// CONVERT(text, dest_char_set [, source_char_set]) in SQL and PL/SQL. Text is held as characters,
// so the conversion is what survives the destination character set: US7ASCII keeps the letters
// of accented letters (é to e, as Oracle's fallback does) and writes '?' for the rest; the
// single-byte Western sets keep what they can hold; the Unicode sets keep everything. An unknown
// character set is ORA-01482.

#include "engine/functions/SqlFunctionHelpers.h"

namespace engine::fn {

namespace {

enum class TCsRange { crAscii, crLatin1, crWin1252, crUnicode };

TCsRange CsRange(const QString &nameIn)
{
    const QString name = nameIn.trimmed().toUpper();
    if (name == QLatin1String("US7ASCII")) {
        return TCsRange::crAscii;
    }
    if (name == QLatin1String("WE8ISO8859P1")) {
        return TCsRange::crLatin1;
    }
    if (name == QLatin1String("WE8MSWIN1252") || name == QLatin1String("WE8ISO8859P15")) {
        return TCsRange::crWin1252;
    }
    if (name == QLatin1String("AL32UTF8") || name == QLatin1String("UTF8") || name == QLatin1String("AL16UTF16") ||
        name == QLatin1String("UTFE") || name == QLatin1String("AL16UTF16LE")) {
        return TCsRange::crUnicode;
    }
    throw EOraError(1482, QStringLiteral("unsupported character set"));
}

bool CsFits(char32_t c, TCsRange range)
{
    switch (range) {
    case TCsRange::crAscii: return c < 0x80;
    case TCsRange::crLatin1: return c < 0x100;
    case TCsRange::crWin1252: return c < 0x100 || c == 0x20AC || c == 0x152 || c == 0x153 || c == 0x160 || c == 0x161 ||
                                     c == 0x178 || c == 0x17D || c == 0x17E || c == 0x2018 || c == 0x2019 || c == 0x201C ||
                                     c == 0x201D || c == 0x2013 || c == 0x2014 || c == 0x2026;
    case TCsRange::crUnicode: return true;
    }
    return true;
}

void Convert(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const TCsRange range = CsRange(Text(c, argv[1]));
    if (argc > 2 && !IsNull(argv[2])) {
        CsRange(Text(c, argv[2]));  // checked only: the text is characters already
    }
    const QString text = Text(c, argv[0]);
    QString out;
    out.reserve(text.size());
    for (const char32_t ch : text.toUcs4()) {
        if (CsFits(ch, range)) {
            out += QString::fromUcs4(&ch, 1);
            continue;
        }
        // the letter of an accented letter where the set has it
        const QString base = QString::fromUcs4(&ch, 1).normalized(QString::NormalizationForm_D);
        QString kept;
        for (const QChar b : base) {
            if (b.category() != QChar::Mark_NonSpacing && CsFits(b.unicode(), range)) {
                kept += b;
            }
        }
        out += kept.size() == 1 && base.size() > 1 ? kept : QStringLiteral("?");
    }
    ResultText(c, out);
}

const TFnDef kCharsetFunctions[] = {
    {"ora_convert", 2, true, Guarded<Convert>},
    {"ora_convert", 3, true, Guarded<Convert>},
};

}  // namespace

bool RegisterCharsetFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kCharsetFunctions, int(std::size(kCharsetFunctions)), error);
}

}  // namespace engine::fn
