// XMLTRANSFORM(xml, xsl [, params]) and XMLTYPE.TRANSFORM: XSLT 1.0 on libxslt. A stylesheet may
// not reach files or the network (document(), xsl:include of a file, exsl:document): the security
// preferences refuse them. Parameters are Oracle's parameter map, "name=value" pairs separated by
// blanks, each value a string (quotes around it are taken off).

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/functions/XmlDoc.h"

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QList>
#include <QRegularExpression>

#include <mutex>

namespace engine::fn {

namespace {

using namespace xml;

void XsltSilent(void *, const char *, ...) {}

struct TStylesheetFree {
    void operator()(xsltStylesheet *s) const { xsltFreeStylesheet(s); }
};
struct TSecurityFree {
    void operator()(xsltSecurityPrefs *p) const { xsltFreeSecurityPrefs(p); }
};

// Preferences that forbid every file and network access.
xsltSecurityPrefs *XsltLockedDown()
{
    static std::unique_ptr<xsltSecurityPrefs, TSecurityFree> prefs;
    static std::once_flag once;
    std::call_once(once, [] {
        xsltSetGenericErrorFunc(nullptr, XsltSilent);
        prefs.reset(xsltNewSecurityPrefs());
        for (const xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                                XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK}) {
            xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
        }
    });
    return prefs.get();
}

[[noreturn]] void XsltFailed()
{
    throw EOraError(19202, QStringLiteral("Error occurred in XML processing"));
}

// The parameter map as XPath string literals.
QList<QByteArray> XsltParams(const QByteArray &map)
{
    static const QRegularExpression pair(QStringLiteral("([A-Za-z_][\\w.-]*)\\s*=\\s*(\"[^\"]*\"|'[^']*'|\\S+)"));
    QList<QByteArray> out;
    QRegularExpressionMatchIterator it = pair.globalMatch(QString::fromUtf8(map));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))) {
            value = value.mid(1, value.size() - 2);
        }
        out << m.captured(1).toUtf8();
        out << (value.contains(QLatin1Char('\'')) ? "\"" + value.toUtf8() + "\"" : "'" + value.toUtf8() + "'");
    }
    return out;
}

void XmlTransform(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    TDoc doc = ParseDocument(Utf8(argv[0]));
    TDoc xslDoc = ParseDocument(Utf8(argv[1]));
    if (!doc || !xslDoc) {
        ParseFailed();
    }
    xsltSecurityPrefs *prefs = XsltLockedDown();
    std::unique_ptr<xsltStylesheet, TStylesheetFree> sheet(xsltParseStylesheetDoc(xslDoc.get()));
    if (!sheet) {
        XsltFailed();
    }
    xslDoc.release();  // the stylesheet owns it now
    const QList<QByteArray> params = argc > 2 && !IsNull(argv[2]) ? XsltParams(Utf8(argv[2])) : QList<QByteArray>();
    std::vector<const char *> p;
    for (const QByteArray &s : params) {
        p.push_back(s.constData());
    }
    p.push_back(nullptr);
    std::unique_ptr<xsltTransformContext, decltype(&xsltFreeTransformContext)> ctxt(
        xsltNewTransformContext(sheet.get(), doc.get()), xsltFreeTransformContext);
    if (!ctxt || xsltSetCtxtSecurityPrefs(prefs, ctxt.get()) != 0) {
        XsltFailed();
    }
    TDoc result(xsltApplyStylesheetUser(sheet.get(), doc.get(), p.data(), nullptr, nullptr, ctxt.get()));
    if (!result || ctxt->state != XSLT_STATE_OK) {
        XsltFailed();
    }
    xmlChar *text = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&text, &size, result.get(), sheet.get()) != 0) {
        XsltFailed();
    }
    QByteArray out(text ? reinterpret_cast<const char *>(text) : "", size);
    xmlFree(text);
    // the document without the XML declaration the serializer puts first
    if (out.startsWith("<?xml")) {
        const qsizetype end = out.indexOf("?>");
        out = end < 0 ? out : out.mid(end + 2);
        while (out.startsWith('\n')) {
            out.remove(0, 1);
        }
    }
    while (out.endsWith('\n')) {
        out.chop(1);
    }
    ResultUtf8(c, out);
}

const TFnDef kXmlTransformFunctions[] = {
    {"ora_xml_transform", 2, true, Guarded<XmlTransform>},
    {"ora_xml_transform", 3, true, Guarded<XmlTransform>},
};

}  // namespace

bool RegisterXmlTransformFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kXmlTransformFunctions, int(std::size(kXmlTransformFunctions)), error);
}

}  // namespace engine::fn
