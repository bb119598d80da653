#include "workspace/OracleHelpKeywords.h"

#include <QSet>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace
{

// The named character references of HTML 4 and &apos;, sorted by name for a binary search.
struct TEntity {
    std::string_view Name;
    char32_t Code;
};
constexpr TEntity kEntities[] = {
    {"AElig", 0x00C6}, {"Aacute", 0x00C1}, {"Acirc", 0x00C2}, {"Agrave", 0x00C0},
    {"Alpha", 0x0391}, {"Aring", 0x00C5}, {"Atilde", 0x00C3}, {"Auml", 0x00C4}, {"Beta", 0x0392},
    {"Ccedil", 0x00C7}, {"Chi", 0x03A7}, {"Dagger", 0x2021}, {"Delta", 0x0394}, {"ETH", 0x00D0},
    {"Eacute", 0x00C9}, {"Ecirc", 0x00CA}, {"Egrave", 0x00C8}, {"Epsilon", 0x0395},
    {"Eta", 0x0397}, {"Euml", 0x00CB}, {"Gamma", 0x0393}, {"Iacute", 0x00CD}, {"Icirc", 0x00CE},
    {"Igrave", 0x00CC}, {"Iota", 0x0399}, {"Iuml", 0x00CF}, {"Kappa", 0x039A}, {"Lambda", 0x039B},
    {"Mu", 0x039C}, {"Ntilde", 0x00D1}, {"Nu", 0x039D}, {"OElig", 0x0152}, {"Oacute", 0x00D3},
    {"Ocirc", 0x00D4}, {"Ograve", 0x00D2}, {"Omega", 0x03A9}, {"Omicron", 0x039F},
    {"Oslash", 0x00D8}, {"Otilde", 0x00D5}, {"Ouml", 0x00D6}, {"Phi", 0x03A6}, {"Pi", 0x03A0},
    {"Prime", 0x2033}, {"Psi", 0x03A8}, {"Rho", 0x03A1}, {"Scaron", 0x0160}, {"Sigma", 0x03A3},
    {"THORN", 0x00DE}, {"Tau", 0x03A4}, {"Theta", 0x0398}, {"Uacute", 0x00DA}, {"Ucirc", 0x00DB},
    {"Ugrave", 0x00D9}, {"Upsilon", 0x03A5}, {"Uuml", 0x00DC}, {"Xi", 0x039E}, {"Yacute", 0x00DD},
    {"Yuml", 0x0178}, {"Zeta", 0x0396}, {"aacute", 0x00E1}, {"acirc", 0x00E2}, {"acute", 0x00B4},
    {"aelig", 0x00E6}, {"agrave", 0x00E0}, {"alefsym", 0x2135}, {"alpha", 0x03B1}, {"amp", 0x0026},
    {"and", 0x2227}, {"ang", 0x2220}, {"apos", 0x0027}, {"aring", 0x00E5}, {"asymp", 0x2248},
    {"atilde", 0x00E3}, {"auml", 0x00E4}, {"bdquo", 0x201E}, {"beta", 0x03B2}, {"brvbar", 0x00A6},
    {"bull", 0x2022}, {"cap", 0x2229}, {"ccedil", 0x00E7}, {"cedil", 0x00B8}, {"cent", 0x00A2},
    {"chi", 0x03C7}, {"circ", 0x02C6}, {"clubs", 0x2663}, {"cong", 0x2245}, {"copy", 0x00A9},
    {"crarr", 0x21B5}, {"cup", 0x222A}, {"curren", 0x00A4}, {"dArr", 0x21D3}, {"dagger", 0x2020},
    {"darr", 0x2193}, {"deg", 0x00B0}, {"delta", 0x03B4}, {"diams", 0x2666}, {"divide", 0x00F7},
    {"eacute", 0x00E9}, {"ecirc", 0x00EA}, {"egrave", 0x00E8}, {"empty", 0x2205}, {"emsp", 0x2003},
    {"ensp", 0x2002}, {"epsilon", 0x03B5}, {"equiv", 0x2261}, {"eta", 0x03B7}, {"eth", 0x00F0},
    {"euml", 0x00EB}, {"euro", 0x20AC}, {"exist", 0x2203}, {"fnof", 0x0192}, {"forall", 0x2200},
    {"frac12", 0x00BD}, {"frac14", 0x00BC}, {"frac34", 0x00BE}, {"frasl", 0x2044},
    {"gamma", 0x03B3}, {"ge", 0x2265}, {"gt", 0x003E}, {"hArr", 0x21D4}, {"harr", 0x2194},
    {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0x00ED}, {"icirc", 0x00EE},
    {"iexcl", 0x00A1}, {"igrave", 0x00EC}, {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B},
    {"iota", 0x03B9}, {"iquest", 0x00BF}, {"isin", 0x2208}, {"iuml", 0x00EF}, {"kappa", 0x03BA},
    {"lArr", 0x21D0}, {"lambda", 0x03BB}, {"lang", 0x2329}, {"laquo", 0x00AB}, {"larr", 0x2190},
    {"lceil", 0x2308}, {"ldquo", 0x201C}, {"le", 0x2264}, {"lfloor", 0x230A}, {"lowast", 0x2217},
    {"loz", 0x25CA}, {"lrm", 0x200E}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"lt", 0x003C},
    {"macr", 0x00AF}, {"mdash", 0x2014}, {"micro", 0x00B5}, {"middot", 0x00B7}, {"minus", 0x2212},
    {"mu", 0x03BC}, {"nabla", 0x2207}, {"nbsp", 0x00A0}, {"ndash", 0x2013}, {"ne", 0x2260},
    {"ni", 0x220B}, {"not", 0x00AC}, {"notin", 0x2209}, {"nsub", 0x2284}, {"ntilde", 0x00F1},
    {"nu", 0x03BD}, {"oacute", 0x00F3}, {"ocirc", 0x00F4}, {"oelig", 0x0153}, {"ograve", 0x00F2},
    {"oline", 0x203E}, {"omega", 0x03C9}, {"omicron", 0x03BF}, {"oplus", 0x2295}, {"or", 0x2228},
    {"ordf", 0x00AA}, {"ordm", 0x00BA}, {"oslash", 0x00F8}, {"otilde", 0x00F5}, {"otimes", 0x2297},
    {"ouml", 0x00F6}, {"para", 0x00B6}, {"part", 0x2202}, {"permil", 0x2030}, {"perp", 0x22A5},
    {"phi", 0x03C6}, {"pi", 0x03C0}, {"piv", 0x03D6}, {"plusmn", 0x00B1}, {"pound", 0x00A3},
    {"prime", 0x2032}, {"prod", 0x220F}, {"prop", 0x221D}, {"psi", 0x03C8}, {"quot", 0x0022},
    {"rArr", 0x21D2}, {"radic", 0x221A}, {"rang", 0x232A}, {"raquo", 0x00BB}, {"rarr", 0x2192},
    {"rceil", 0x2309}, {"rdquo", 0x201D}, {"real", 0x211C}, {"reg", 0x00AE}, {"rfloor", 0x230B},
    {"rho", 0x03C1}, {"rlm", 0x200F}, {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A},
    {"scaron", 0x0161}, {"sdot", 0x22C5}, {"sect", 0x00A7}, {"shy", 0x00AD}, {"sigma", 0x03C3},
    {"sigmaf", 0x03C2}, {"sim", 0x223C}, {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286},
    {"sum", 0x2211}, {"sup", 0x2283}, {"sup1", 0x00B9}, {"sup2", 0x00B2}, {"sup3", 0x00B3},
    {"supe", 0x2287}, {"szlig", 0x00DF}, {"tau", 0x03C4}, {"there4", 0x2234}, {"theta", 0x03B8},
    {"thetasym", 0x03D1}, {"thinsp", 0x2009}, {"thorn", 0x00FE}, {"tilde", 0x02DC},
    {"times", 0x00D7}, {"trade", 0x2122}, {"uArr", 0x21D1}, {"uacute", 0x00FA}, {"uarr", 0x2191},
    {"ucirc", 0x00FB}, {"ugrave", 0x00F9}, {"uml", 0x00A8}, {"upsih", 0x03D2}, {"upsilon", 0x03C5},
    {"uuml", 0x00FC}, {"weierp", 0x2118}, {"xi", 0x03BE}, {"yacute", 0x00FD}, {"yen", 0x00A5},
    {"yuml", 0x00FF}, {"zeta", 0x03B6}, {"zwj", 0x200D}, {"zwnj", 0x200C},
};

// Code points 0x80 to 0x9F of a numeric reference mean what Windows-1252 gives them, as pages
// written on Windows expect.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(QByteArray &Out, char32_t Code)
{
    if (Code == 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
        Code = 0xFFFD;
    }
    if (Code < 0x80) {
        Out += char(Code);
    } else if (Code < 0x800) {
        Out += char(0xC0 | (Code >> 6));
        Out += char(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += char(0xE0 | (Code >> 12));
        Out += char(0x80 | ((Code >> 6) & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    } else {
        Out += char(0xF0 | (Code >> 18));
        Out += char(0x80 | ((Code >> 12) & 0x3F));
        Out += char(0x80 | ((Code >> 6) & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    }
}

// The character of a reference's name (between '&' and ';'), or nothing: the reference then
// stays as written.
std::optional<char32_t> ResolveEntity(std::string_view Name)
{
    if (Name.size() > 1 && Name[0] == '#') {
        std::string_view digits = Name.substr(1);
        int base = 10;
        if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
            digits = digits.substr(1);
            base = 16;
        }
        if (digits.empty() || digits.size() > 8) {
            return std::nullopt;
        }
        char32_t code = 0;
        for (const char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (base == 16 && c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (base == 16 && c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            }
            if (digit < 0) {
                return std::nullopt;
            }
            code = code * char32_t(base) + char32_t(digit);
        }
        if (code >= 0x80 && code < 0xA0) {
            code = kWindows1252[code - 0x80];
        }
        return code;
    }
    const auto found = std::lower_bound(
        std::begin(kEntities), std::end(kEntities), Name,
        [](const TEntity &Entity, std::string_view Key) { return Entity.Name < Key; });
    if (found != std::end(kEntities) && found->Name == Name) {
        return found->Code;
    }
    return std::nullopt;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Appends Text to Out with its character references replaced; one that names no character is
// kept as written (as is an '&' without ';' within the next nine characters).
void AppendDecoded(QByteArray &Out, std::string_view Text)
{
    size_t at = 0;
    while (at < Text.size()) {
        const size_t amp = Text.find('&', at);
        if (amp == std::string_view::npos) {
            Out.append(Text.data() + at, qsizetype(Text.size() - at));
            return;
        }
        Out.append(Text.data() + at, qsizetype(amp - at));
        size_t end = amp + 1;
        while (end < Text.size() && end - amp <= 9 && Text[end] != ';' &&
               !IsSpace(Text[end])) {
            ++end;
        }
        std::optional<char32_t> code;
        if (end < Text.size() && Text[end] == ';' && end > amp + 1) {
            code = ResolveEntity(Text.substr(amp + 1, end - amp - 1));
        }
        if (code) {
            AppendUtf8(Out, *code);
            at = end + 1;
        } else {
            Out += '&';
            at = amp + 1;
        }
    }
}

// Elements that start a paragraph of their own: a link's text is split where one starts or ends.
// Sorted for a binary search.
bool IsBlockElement(std::string_view Name)
{
    static constexpr std::string_view kBlocks[] = {
        "address", "blockquote", "body", "caption", "center", "dd", "div", "dl", "dt",
        "form", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "html", "li", "ol",
        "p", "pre", "table", "tbody", "td", "tfoot", "th", "thead", "tr", "ul"};
    return std::binary_search(std::begin(kBlocks), std::end(kBlocks), Name);
}

// The value of attribute Wanted (lower case) of a tag's attribute text, references replaced;
// nothing when the tag has no such attribute. The first of repeated attributes counts.
std::optional<QByteArray> AttributeValue(std::string_view Attributes, std::string_view Wanted)
{
    size_t at = 0;
    const size_t size = Attributes.size();
    while (at < size) {
        while (at < size && (IsSpace(Attributes[at]) || Attributes[at] == '/')) {
            ++at;
        }
        const size_t nameStart = at;
        while (at < size && !IsSpace(Attributes[at]) && Attributes[at] != '=' &&
               Attributes[at] != '/') {
            ++at;
        }
        if (at == nameStart) {
            ++at; // a stray character
            continue;
        }
        std::string_view name = Attributes.substr(nameStart, at - nameStart);
        while (at < size && IsSpace(Attributes[at])) {
            ++at;
        }
        std::string_view value;
        bool hasValue = false;
        if (at < size && Attributes[at] == '=') {
            ++at;
            while (at < size && IsSpace(Attributes[at])) {
                ++at;
            }
            hasValue = true;
            if (at < size && (Attributes[at] == '"' || Attributes[at] == '\'')) {
                const char quote = Attributes[at];
                const size_t close = Attributes.find(quote, at + 1);
                const size_t end = close == std::string_view::npos ? size : close;
                value = Attributes.substr(at + 1, end - at - 1);
                at = end + 1;
            } else {
                const size_t valueStart = at;
                while (at < size && !IsSpace(Attributes[at])) {
                    ++at;
                }
                value = Attributes.substr(valueStart, at - valueStart);
            }
        }
        if (name.size() == Wanted.size() &&
            std::equal(name.begin(), name.end(), Wanted.begin(),
                       [](char a, char b) { return AsciiLower(a) == b; })) {
            QByteArray decoded;
            if (hasValue) {
                AppendDecoded(decoded, value);
            }
            return decoded;
        }
    }
    return std::nullopt;
}

// Finds the end of raw text (of a script, a style or a title): the position of "</Name" in
// any letter case, or the end of the page.
size_t RawTextEnd(std::string_view Html, size_t From, std::string_view Name)
{
    size_t at = From;
    while ((at = Html.find("</", at)) != std::string_view::npos) {
        const std::string_view rest = Html.substr(at + 2, Name.size());
        if (rest.size() == Name.size() &&
            std::equal(rest.begin(), rest.end(), Name.begin(),
                       [](char a, char b) { return AsciiLower(a) == b; })) {
            return at;
        }
        at += 2;
    }
    return Html.size();
}

} // namespace

TOracleHelpIndexPage ReadOracleHelpIndexPage(const QByteArray &Html, const QUrl &PageAddress)
{
    // A plain scan of the tags: a full HTML layout of pages of several megabytes costs seconds,
    // and only the title and the links' addresses and texts are wanted. Markup that is not
    // well formed is read as browsers read it where it matters here: a '<' that starts no tag
    // is text, a tag ends at the first '>' outside quotes, a new link ends the one before it.
    TOracleHelpIndexPage page;
    page.Address = PageAddress;
    const std::string_view html(Html.constData(), size_t(Html.size()));
    const size_t size = html.size();

    QByteArray href;    // the open link's address; empty when no link is open
    QByteArray text;    // its text so far (a piece between block elements)
    bool linkOpen = false;
    int blockDepth = 0; // open block elements
    int linkDepth = 0;  // blockDepth where the open link started
    int preDepth = 0;   // open <pre> elements: there a line break ends a piece
    QByteArray title;
    bool titleSeen = false;

    const auto flushPiece = [&] {
        if (linkOpen) {
            const QString linkText = QString::fromUtf8(text).simplified();
            if (!linkText.isEmpty()) {
                page.Links.append({linkText, QString::fromUtf8(href)});
            }
        }
        text.resize(0); // keeps its capacity for the next piece
    };
    const auto closeLink = [&] {
        flushPiece();
        linkOpen = false;
        href.resize(0);
    };
    const auto appendText = [&](std::string_view Piece) {
        if (!linkOpen || Piece.empty()) {
            return;
        }
        if (preDepth == 0) {
            AppendDecoded(text, Piece);
            return;
        }
        size_t at = 0;
        while (at <= Piece.size()) {
            const size_t newline = Piece.find('\n', at);
            const size_t end = newline == std::string_view::npos ? Piece.size() : newline;
            AppendDecoded(text, Piece.substr(at, end - at));
            if (newline == std::string_view::npos) {
                break;
            }
            flushPiece();
            at = newline + 1;
        }
    };

    size_t at = 0;
    while (at < size) {
        const size_t lt = html.find('<', at);
        const size_t textEnd = lt == std::string_view::npos ? size : lt;
        appendText(html.substr(at, textEnd - at));
        if (lt == std::string_view::npos) {
            break;
        }
        at = lt;
        // Comments, declarations, processing instructions and CDATA sections carry no text.
        if (html.compare(at, 4, "<!--") == 0) {
            const size_t end = html.find("-->", at + 4);
            at = end == std::string_view::npos ? size : end + 3;
            continue;
        }
        if (at + 1 < size && (html[at + 1] == '!' || html[at + 1] == '?')) {
            const size_t end = html.find('>', at + 2);
            at = end == std::string_view::npos ? size : end + 1;
            continue;
        }
        const bool closing = at + 1 < size && html[at + 1] == '/';
        size_t nameStart = at + (closing ? 2 : 1);
        if (nameStart >= size ||
            !(AsciiLower(html[nameStart]) >= 'a' && AsciiLower(html[nameStart]) <= 'z')) {
            appendText(html.substr(at, 1)); // a '<' that starts no tag is text
            ++at;
            continue;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < size && IsNameChar(html[nameEnd])) {
            ++nameEnd;
        }
        // The tag ends at the first '>' outside a quoted attribute value.
        size_t end = nameEnd;
        char quote = 0;
        while (end < size) {
            const char c = html[end];
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                if (end > nameEnd && (html[end - 1] == '=' || IsSpace(html[end - 1]))) {
                    quote = c;
                }
            } else if (c == '>') {
                break;
            }
            ++end;
        }
        if (end >= size) {
            break; // a tag cut off by the end of the page
        }
        // Names longer than any element read here are kept cut: they match none.
        char lower[12];
        const size_t nameSize = std::min(nameEnd - nameStart, sizeof lower);
        for (size_t i = 0; i < nameSize; ++i) {
            lower[i] = AsciiLower(html[nameStart + i]);
        }
        const std::string_view name(lower, nameSize);
        const std::string_view attributes = html.substr(nameEnd, end - nameEnd);
        at = end + 1;

        if (name == "a") {
            if (closing) {
                closeLink();
                continue;
            }
            closeLink(); // links do not nest
            if (std::optional<QByteArray> target = AttributeValue(attributes, "href");
                target && !target->isEmpty()) {
                href = *target;
                linkOpen = true;
                linkDepth = blockDepth;
            }
            continue;
        }
        if (!closing && (name == "script" || name == "style" || name == "title" ||
                         name == "textarea")) {
            const size_t rawEnd = RawTextEnd(html, at, name);
            if (name == "title") {
                title.clear();
                AppendDecoded(title, html.substr(at, rawEnd - at));
                titleSeen = true;
            }
            const size_t close = rawEnd == size ? size : html.find('>', rawEnd);
            at = close == std::string_view::npos ? size : close + 1;
            continue;
        }
        if (name == "br") {
            appendText(" ");
            continue;
        }
        if (name == "pre") {
            preDepth = closing ? std::max(0, preDepth - 1) : preDepth + 1;
        }
        if (IsBlockElement(name)) {
            flushPiece();
            if (name == "hr") { // an element without content
                continue;
            }
            if (closing) {
                blockDepth = std::max(0, blockDepth - 1);
                if (linkOpen && blockDepth < linkDepth) {
                    closeLink(); // the element the link started in ended
                }
            } else {
                ++blockDepth;
            }
        }
    }
    closeLink();
    if (titleSeen) {
        page.Title = QString::fromUtf8(title).trimmed();
    }
    return page;
}

QStringList OracleHelpKeywordLines(const TOracleHelpIndexPage &Page, const QString &Keyword,
                                   bool WholeWord, QSet<QString> &Seen)
{
    QStringList lines;
    const QString keyword = Keyword.trimmed();
    for (const TOracleHelpIndexPage::TLink &link : Page.Links) {
        const bool hit = WholeWord ? link.Text.compare(keyword, Qt::CaseInsensitive) == 0
                                   : link.Text.contains(keyword, Qt::CaseInsensitive);
        if (!hit) {
            continue;
        }
        const QString address = Page.LinkAddress(link).toString(QUrl::FullyEncoded);
        if (Seen.contains(address)) {
            continue;
        }
        Seen.insert(address);
        lines.append(QStringLiteral("  <a href=\"%1\">%2</a> (%3)<br>")
                         .arg(address.toHtmlEscaped(), link.Text.toHtmlEscaped(),
                              Page.Title.toHtmlEscaped()));
    }
    return lines;
}

QStringList OracleHelpIndexAddresses(const QString &Address, const QString &Keyword, bool WholeWord)
{
    const qsizetype slash = std::max(Address.lastIndexOf(u'/'), Address.lastIndexOf(u'\\'));
    const QString fileName = Address.mid(slash + 1);
    if (!fileName.contains(QLatin1String("keywords.htm"), Qt::CaseInsensitive)) {
        return {Address};
    }
    const QChar first = Keyword.trimmed().isEmpty() ? QChar() : Keyword.trimmed()[0].toLower();
    if (!(first >= u'a' && first <= u'z')) {
        return {Address};
    }
    const QString stem = Address.left(Address.size() - 4);
    if (WholeWord) {
        return {stem + u'-' + first + QStringLiteral(".htm")};
    }
    QStringList pages;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        pages.append(stem + u'-' + QChar(letter) + QStringLiteral(".htm"));
    }
    return pages;
}

QString OracleHelpResultsPage(const QString &Keyword, const QStringList &Lines)
{
    const QString keyword = Keyword.toHtmlEscaped();
    QStringList page;
    page << QStringLiteral("<html>")
         << QStringLiteral(" <head><meta charset=\"utf-8\"><title>Help for: %1</title></head>")
                .arg(keyword)
         << QStringLiteral(" <body>") << QStringLiteral(" <h2>Help for \"%1\"</h2>").arg(keyword);
    page << Lines;
    page << QStringLiteral(" </body>") << QStringLiteral("</html>");
    return page.join(u'\n');
}
