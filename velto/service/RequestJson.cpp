// JSON request composition over cJSON.
#include "velto/service/RequestJson.h"

#include <cjson/cJSON.h>

#include <memory>
#include <stdexcept>

#include "velto/service/ServiceHooks.h"

namespace velto {

namespace {

// Prints a two-member JSON object and keeps failures from leaving the file as exceptions. Compose
// does the cJSON work and throws on bad input or lack of memory; ComposeRequestJson turns a
// standard exception into a log line and the result 0. The members print in the order they are
// added, requestId first.
std::string Compose(const std::string& text, const std::string& requestId) {
    // cJSON takes C strings: a NUL inside a text would silently cut the request short.
    if (text.find('\0') != std::string::npos || requestId.find('\0') != std::string::npos)
        throw std::invalid_argument("请求文本含有空字符");
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> object(cJSON_CreateObject(), cJSON_Delete);
    if (!object || cJSON_AddStringToObject(object.get(), "requestId", requestId.c_str()) == nullptr ||
        cJSON_AddStringToObject(object.get(), "encode", text.c_str()) == nullptr)
        throw std::bad_alloc();
    // The printed text comes from cJSON's own allocator, so it goes back through cJSON_free.
    std::unique_ptr<char, decltype(&cJSON_free)> printed(cJSON_PrintUnformatted(object.get()), cJSON_free);
    if (!printed) throw std::bad_alloc();
    return std::string(printed.get());
}

}  // namespace

int ComposeRequestJson(const std::string& text, const std::string& requestId, std::string* out) {
    try {
        std::string json = Compose(text, requestId);
        // Nothing is written to *out until the whole text exists, which keeps the old value on
        // failure.
        if (out == nullptr) throw std::invalid_argument("no output");
        *out = std::move(json);
        return 1;
    } catch (const std::exception& e) {
        LogDaily("ComposeRequestJson ", "JXLog", std::string("拼请求报文异常：") + e.what());
        return 0;
    }
}

}  // namespace velto
