// Composes the technical messages and the transport batch content envelope with libxml2, which
// escapes every text and attribute value as XML requires.
#include "velto/service/TechMessage.h"

#include <libxml/tree.h>

#include <memory>
#include <stdexcept>

#include "velto/service/FrameworkFiles.h"

namespace velto {

namespace {

// Builds small XML documents as libxml2 trees and turns them into strings. The four message
// writers only pick a variant, a password and an optional attachment, then hand over to Compose,
// which adds the elements in a fixed order; WriteFreightBatchContent builds its own tree and saves
// it to a file. The small helpers turn a null result from libxml2 into an exception, so the
// composing code needs no checks of its own. The document pointer owns the whole tree, so a throw
// halfway frees what was built so far.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// The pointer is only reinterpreted, not copied, so it stays valid no longer than the text it came
// from. The string overload passes a NUL-terminated pointer, so a value ends at its first NUL
// byte.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const xmlChar* X(const std::string& text) { return X(text.c_str()); }

// Hands a good node straight back, so that calls can be nested, as Compose does for the
// attachment.
xmlNode* Check(xmlNode* node) {
    if (node == nullptr) throw std::runtime_error("XML element could not be created");
    return node;
}

// An element with `text` as its (escaped) content; an empty text gives an empty element.
xmlNode* AddText(xmlNode* parent, const char* name, const std::string& text) {
    // xmlNewTextChild escapes characters such as "&", whereas xmlNewChild would read them as the
    // start of an entity reference; variable values must therefore go through here.
    return Check(xmlNewTextChild(parent, nullptr, X(name), X(text)));
}

xmlNode* AddElement(xmlNode* parent, const char* name) {
    return Check(xmlNewChild(parent, nullptr, X(name), nullptr));
}

// xmlNewProp does not look for an existing attribute of the same name, so a name may be set only
// once on a node.
void SetAttribute(xmlNode* node, const char* name, const std::string& value) {
    if (xmlNewProp(node, X(name), X(value)) == nullptr) throw std::runtime_error("XML attribute could not be set");
}

DocPtr NewDocument() {
    DocPtr doc(xmlNewDoc(X("1.0")));
    if (!doc) throw std::runtime_error("XML document could not be created");
    return doc;
}

// Once set as root, the element belongs to the document and is freed with it, so the returned
// pointer must not outlive the DocPtr.
xmlNode* NewRoot(xmlDoc* doc, const char* name) {
    xmlNode* root = Check(xmlNewDocNode(doc, nullptr, X(name), nullptr));
    xmlDocSetRootElement(doc, root);
    return root;
}

// Serialises with indentation; the dump buffer is wiped before it is released because a message
// holds the certificate password.
std::string Serialise(xmlDoc* doc, const char* encoding) {
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &memory, &size, encoding, 1);
    // The dump returns no status. A failure shows as a buffer left null, which is why both
    // variables are initialised before the call.
    if (memory == nullptr || size < 0) {
        xmlFree(memory);
        throw std::runtime_error("XML document could not be serialised");
    }
    std::string text(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size));
    // Without volatile the compiler could drop these writes, since the memory is freed right after
    // and not read again.
    volatile xmlChar* wipe = memory;
    for (int i = 0; i < size; ++i) wipe[i] = 0;
    xmlFree(memory);
    return text;
}

enum class Variant { RealTime, Batch };

// A value outside 0 to 2 is not an error here: it gives an empty SSL element in the message.
const char* SslText(int rzfs) {
    switch (rzfs) {
        case 0: return "TA";
        case 1: return "OA";
        case 2: return "NONE";
        default: return "";
    }
}

struct BatchAttachment {
    std::string currentVersion, fileMode, fileName;
};

// Elements appear in the message in the order of the calls below. The variant decides the SSL
// value, the name of the password element and the real-time extras; the attachment block depends
// only on the pointer, so a batch message without one has no attachment element at all.
std::string Compose(Variant variant, const TechMessageSettings& settings, const std::string& password,
                    const std::string& applicationId, const std::string& serviceId,
                    const std::string& serviceURI, const std::string& nsrsbh, const std::string& senderName,
                    const BatchAttachment* attachment) {
    DocPtr doc = NewDocument();
    xmlNode* root = NewRoot(doc.get(), "tripTechnologyPackage");
    SetAttribute(root, "version", "1.0");
    xmlNode* identity = AddElement(root, "identity");
    bool realTime = variant == Variant::RealTime;

    // The real-time form ignores rzfs; with rzfs 1 it still says "TA", while a batch message says
    // "OA".
    AddText(identity, "SSL", realTime ? std::string("TA") : std::string(SslText(settings.rzfs)));
    if (realTime) {
        AddText(identity, "logEnabled", "TRUE");
        // The comparison is case-sensitive, so "y" leaves the block out. When it goes in,
        // authentication is switched on even for an empty user name.
        if (settings.proxySwitch == "Y") {
            xmlNode* proxy = AddElement(identity, "proxy");
            AddText(proxy, "proxyType", "HTTP");
            AddText(proxy, "proxyHost", settings.proxyHost);
            AddText(proxy, "proxyPort", settings.proxyPort);
            AddText(proxy, "proxyAuthEnabled", "TRUE");
            AddText(proxy, "proxyAuthType", "BASIC");
            AddText(proxy, "proxyAuthUser", settings.proxyUser);
            AddText(proxy, "proxyAuthPassword", settings.proxyPassword);
        }
    }
    AddText(identity, "applicationId", applicationId);
    AddText(identity, "serviceId", serviceId);
    AddText(identity, "serviceURI", serviceURI);
    AddText(identity, "nsrsbh", nsrsbh);
    // The framework's own element names, spelled as its parser expects them.
    AddText(identity, realTime ? "digigalCertPassword" : "password", password);
    if (realTime) AddText(identity, "showDigigalCertSelectDialog", "FALSE");
    AddText(identity, "senderName", senderName);
    if (realTime) AddText(identity, "command", "COMPATIBILITY_CUSTOM");

    if (attachment != nullptr) {
        xmlNode* properties = AddElement(AddElement(root, "attachment"), "Properties");
        // The table holds pointers to avoid copying the texts; they stay valid because the
        // caller's attachment outlives this call.
        const std::pair<const char*, const std::string*> keys[] = {
            {"FRAMEWORK_CURRENT_VERSION", &attachment->currentVersion},
            {"FRAMEWORK_FS_MODE", &attachment->fileMode},
            {"FRAMEWORK_FS_FILE_NAME", &attachment->fileName},
        };
        for (const auto& [name, value] : keys) SetAttribute(AddText(properties, "Key", *value), "Name", name);
    }
    return Serialise(doc.get(), "UTF-8");
}

}  // namespace

std::string WriteTechMessage(const TechMessageSettings& settings, const std::string& applicationId,
                             const std::string& serviceId, const std::string& serviceURI,
                             const std::string& nsrsbh, const std::string& senderName) {
    // Both branches are existing strings, so the reference binds to one of them and no further
    // copy of the password is made.
    const std::string& password =
        settings.launcherPassword.empty() ? settings.certificatePassword : settings.launcherPassword;
    return Compose(Variant::RealTime, settings, password, applicationId, serviceId, serviceURI, nsrsbh,
                   senderName, nullptr);
}

std::string WriteFreightTechMessage(const TechMessageSettings& settings, const std::string& applicationId,
                                    const std::string& serviceId, const std::string& serviceURI,
                                    const std::string& nsrsbh, const std::string& senderName) {
    return Compose(Variant::RealTime, settings, settings.certificatePassword, applicationId, serviceId,
                   serviceURI, nsrsbh, senderName, nullptr);
}

std::string WriteBatchTechMessage(const TechMessageSettings& settings, const std::string& applicationId,
                                  const std::string& serviceId, const std::string& serviceURI,
                                  const std::string& nsrsbh, const std::string& senderName,
                                  const std::string& currentVersion, const std::string& fileMode,
                                  const std::string& fileName) {
    // Compose only borrows this local, which lives until the call returns.
    BatchAttachment attachment{currentVersion, fileMode, fileName};
    return Compose(Variant::Batch, settings, settings.certificatePassword, applicationId, serviceId, serviceURI,
                   nsrsbh, senderName, &attachment);
}

std::string WriteFreightBatchTechMessage(const TechMessageSettings& settings, const std::string& applicationId,
                                         const std::string& serviceId, const std::string& serviceURI,
                                         const std::string& nsrsbh, const std::string& senderName) {
    return Compose(Variant::Batch, settings, settings.certificatePassword, applicationId, serviceId, serviceURI,
                   nsrsbh, senderName, nullptr);
}

void WriteFreightBatchContent(const std::string& context, const std::string& path) {
    DocPtr doc = NewDocument();
    xmlNode* root = NewRoot(doc.get(), "root");
    SetAttribute(root, "id", "hyfpwsrz");
    AddText(root, "digitalEnvelope", "0");
    AddText(root, "context", context);
    AddText(root, "zip", "0");
    // Serialising comes first, so a failure in the XML leaves a file already at the path
    // untouched.
    std::string bytes = Serialise(doc.get(), "GBK");
    WriteBufferToFile(path, bytes.data(), bytes.size());
}

void WipeText(std::string& text) {
    volatile char* p = text.data();
    // The bytes must go before clear(), which sets the size to 0 and would leave this loop nothing
    // to overwrite.
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

}  // namespace velto
