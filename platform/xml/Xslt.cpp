// Style sheets over libxslt.
#include "platform/xml/Xslt.h"

#include <libxml/parser.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlErrors.h"

namespace platform::xml {

// Parses the XML file and the style sheet, runs the transformation under a security policy, and
// serialises the result with the style sheet's own output settings. Once the style sheet exists
// there is a single exit: output stays nullopt until serialising succeeds, and the context, the
// policy and the style sheet are freed in that order either way.
std::optional<std::string> ApplyXsltFile(const std::string& xmlPath, const std::string& xsltPath, std::string* error) {
    XmlErrorScope reports;
    XmlDoc document = ParseXmlFile(xmlPath, error);
    if (!document) return std::nullopt;
    XmlDoc sheetDoc = ParseXmlFile(xsltPath, error);
    if (!sheetDoc) return std::nullopt;
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(sheetDoc.get());
    if (!sheet) {
        if (error) *error = "not a style sheet";
        return std::nullopt;
    }
    // xsltFreeStylesheet below frees this document too, so leaving it in sheetDoc would free it
    // twice. When the style sheet parse fails, sheetDoc still owns it.
    sheetDoc.release();  // owned by the style sheet now
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                      XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs, option, xsltSecurityForbid);
    xsltTransformContextPtr context = xsltNewTransformContext(sheet, document.get());
    std::optional<std::string> output;
    if (context) {
        // The policy binds this one context, not the whole process, and must be attached before
        // the transformation runs.
        xsltSetCtxtSecurityPrefs(prefs, context);
        xmlDocPtr result = xsltApplyStylesheetUser(sheet, document.get(), nullptr, nullptr, nullptr, context);
        if (result) {
            xmlChar* bytes = nullptr;
            int length = 0;
            // An empty result gives null bytes and length 0, which becomes an empty string and not
            // a failure.
            if (xsltSaveResultToString(&bytes, &length, result, sheet) == 0)
                output = std::string(bytes ? reinterpret_cast<const char*>(bytes) : "", static_cast<std::size_t>(length));
            xmlFree(bytes);
            xmlFreeDoc(result);
        }
        xsltFreeTransformContext(context);
    }
    if (!output && error) *error = "the transformation failed";
    xsltFreeSecurityPrefs(prefs);
    xsltFreeStylesheet(sheet);
    return output;
}

}  // namespace platform::xml
