// The scriptable acceptance framework of the tests.
#include "tests/velto/service/FakeAcceptFramework.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "velto/core/Base64.h"

using namespace velto;

namespace {

// Plays the acceptance framework from the values in script, so a test chooses each outcome
// beforehand and inspects calls afterwards. The two send methods and the upload record their
// arguments before they look at script, so failed calls are recorded too. Replies travel through
// files at the caller's path, while upload answers, encoded and decoded data go into the caller's
// buffers. EncodeData and DecodeText leave no record.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened gives an empty string, so in a recorded call it looks the same as an
// empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void SetError(AcceptFramework::ErrorText& errorText, const std::string& text) {
    // Longer text is cut to leave room for the NUL: a 10-character text in an 8-byte buffer keeps
    // 7.
    std::size_t n = std::min(text.size(), errorText.size() - 1);
    std::memcpy(errorText.data(), text.data(), n);
    errorText[n] = '\0';
}

}  // namespace

std::int32_t FakeAcceptFramework::SendData(std::string_view techMessage, std::string_view data,
                                           const std::string& outputPath, ErrorText& errorText) {
    // The existence check has to run before the reply is written, or it would find this call's own
    // output instead of a stale one.
    calls.push_back({"SendData", std::string(techMessage), std::string(data), outputPath, "",
                     std::filesystem::exists(outputPath)});
    // Takes precedence over sendCode, and the call is already recorded when the exception leaves.
    if (script.throwOnSend) throw std::runtime_error("device channel broke");
    if (script.sendCode != 0) {
        SetError(errorText, script.errorText);
        return script.sendCode;
    }
    // With no reply set, the call still returns 0 but writes nothing, and a file already at the
    // path stays. A reply set to an empty string creates an empty file.
    if (script.reply) WriteFile(outputPath, *script.reply);
    return 0;
}

std::int32_t FakeAcceptFramework::UploadFile(std::string_view techMessage, const std::string& filePath,
                                             std::span<char> answer, std::int32_t& answerLength,
                                             ErrorText& errorText) {
    calls.push_back({"UploadFile", std::string(techMessage), ReadFile(filePath), filePath, "", false});
    // The smaller of the buffer size and the length passed in sets the limit, less one for the
    // NUL. A 10-character answer with a buffer of 8 and a length of 20 gives 7, which is also
    // reported back.
    std::size_t n = std::min(script.answer.size(), std::min(answer.size(), static_cast<std::size_t>(answerLength)) - 1);
    std::memcpy(answer.data(), script.answer.data(), n);
    answer[n] = '\0';
    answerLength = static_cast<std::int32_t>(n);
    // The answer has been copied by now, so a failing upload hands back both an answer and an
    // error text.
    if (script.uploadCode != 0) SetError(errorText, script.errorText);
    return script.uploadCode;
}

std::int32_t FakeAcceptFramework::EncodeData(std::string_view data, std::span<char> out, std::int32_t& outSize) {
    if (script.encodeCode != 0) return script.encodeCode;
    // Fills the whole buffer with a valid Base64 letter, so a caller that looks for the terminator
    // finds none within its bounds.
    if (script.encodeFillsBuffer) {
        std::fill(out.begin(), out.end(), 'A');
        return 0;
    }
    std::string encoded = Base64EncodeText(data);
    // The terminator counts towards the size: 3 input bytes become 4 characters and need an
    // outSize of 5.
    if (encoded.size() + 1 > static_cast<std::size_t>(outSize)) return -99;
    std::memcpy(out.data(), encoded.c_str(), encoded.size() + 1);
    return 0;
}

std::int32_t FakeAcceptFramework::SendContentFile(std::string_view techMessage, const std::string& contentPath,
                                                  const std::string& replyPath, ErrorText& errorText) {
    // The content is read during the call, so the record stays complete even if the caller deletes
    // the file afterwards.
    calls.push_back({"SendContentFile", std::string(techMessage), ReadFile(contentPath), contentPath, replyPath,
                     std::filesystem::exists(replyPath)});
    if (script.sendCode != 0) {
        SetError(errorText, script.errorText);
        return script.sendCode;
    }
    if (script.reply) WriteFile(replyPath, *script.reply);
    return 0;
}

std::int32_t FakeAcceptFramework::DecodeText(std::string_view encoded, std::span<char> out, std::int32_t& outSize) {
    if (script.decodeCode != 0) return script.decodeCode;
    std::string decoded = Base64DecodeText(encoded);
    // Decoded data gets no terminator, so an exact fit is accepted here, unlike in EncodeData. The
    // caller must rely on outSize for the end.
    if (decoded.size() > static_cast<std::size_t>(outSize)) return -99;
    std::memcpy(out.data(), decoded.data(), decoded.size());
    // The overstated count is one past the buffer, 17 for a buffer of 16, whatever was really
    // decoded.
    outSize = static_cast<std::int32_t>(script.decodeOverstatesCount ? out.size() + 1 : decoded.size());
    return 0;
}
