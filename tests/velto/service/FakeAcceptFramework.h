// A scriptable acceptance framework for tests: each entry point answers with the code, error text and
// files the test sets, and records what it was handed (messages, data, whether a stale reply was
// still there). Encoding is standard Base64 so that a test can check it with an independent tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velto/service/AcceptFramework.h"

using namespace velto;

class FakeAcceptFramework final : public AcceptFramework {
public:
    struct Script {
        // SendData and SendContentFile
        std::int32_t sendCode = 0;
        std::string errorText;            // written into the error buffer on a non-zero code
        std::optional<std::string> reply;  // written to the output/reply file on success
        bool throwOnSend = false;
        // UploadFile
        std::int32_t uploadCode = 0;
        std::string answer;
        // EncodeData / DecodeText
        std::int32_t encodeCode = 0;
        bool encodeFillsBuffer = false;  // leaves no NUL in the output buffer
        std::int32_t decodeCode = 0;
        bool decodeOverstatesCount = false;  // reports more bytes than the buffer holds
    };

    struct Call {
        std::string entry;  // "SendData", "UploadFile", "SendContentFile"
        std::string message;
        std::string data;  // data text, or the content file's bytes at the time of the call
        std::string path;  // output, upload or content path
        std::string replyPath;
        bool outputExisted = false;  // the output/reply file was there when the call came
    };

    Script script;
    std::vector<Call> calls;

    std::int32_t SendData(std::string_view techMessage, std::string_view data, const std::string& outputPath,
                          ErrorText& errorText) override;
    std::int32_t UploadFile(std::string_view techMessage, const std::string& filePath, std::span<char> answer,
                            std::int32_t& answerLength, ErrorText& errorText) override;
    std::int32_t EncodeData(std::string_view data, std::span<char> out, std::int32_t& outSize) override;
    std::int32_t SendContentFile(std::string_view techMessage, const std::string& contentPath,
                                 const std::string& replyPath, ErrorText& errorText) override;
    std::int32_t DecodeText(std::string_view encoded, std::span<char> out, std::int32_t& outSize) override;
};
