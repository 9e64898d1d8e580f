// The acceptance framework: the tax authority's library that reaches the certification service through
// a channel opened with the taxpayer's certificate device. Its five entry points, with the arguments,
// result codes and reply files the transport relies on, behind one replaceable process-wide instance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace velto {

class AcceptFramework {
public:
    // The library writes its error text, NUL-terminated, into a buffer of this size.
    static constexpr std::size_t kErrorTextSize = 1024;
    using ErrorText = std::array<char, kErrorTextSize>;
    // Answer buffer of the file upload.
    static constexpr std::size_t kAnswerSize = 1024;

    virtual ~AcceptFramework() = default;

    // Sends a technical message with a data text; 0 = success and the reply (or the downloaded file)
    // is in outputPath; else a non-zero code and the error text.
    virtual std::int32_t SendData(std::string_view techMessage, std::string_view data,
                                  const std::string& outputPath, ErrorText& errorText) = 0;

    // Uploads a file; 0 = uploaded and the answer text is NUL-terminated in `answer`, whose length
    // word holds the buffer size on entry.
    virtual std::int32_t UploadFile(std::string_view techMessage, const std::string& filePath,
                                    std::span<char> answer, std::int32_t& answerLength,
                                    ErrorText& errorText) = 0;

    // Encodes data into `out` as a NUL-terminated text; `outSize` holds the buffer size on entry.
    virtual std::int32_t EncodeData(std::string_view data, std::span<char> out, std::int32_t& outSize) = 0;

    // Sends a technical message with a content file; 0 = sent and the reply file is an XML document
    // whose document element has a child `context`.
    virtual std::int32_t SendContentFile(std::string_view techMessage, const std::string& contentPath,
                                         const std::string& replyPath, ErrorText& errorText) = 0;

    // Decodes an encoded text into bytes; `outSize` holds the buffer size on entry and their count
    // on return.
    virtual std::int32_t DecodeText(std::string_view encoded, std::span<char> out, std::int32_t& outSize) = 0;
};

// Code of every call on a machine without the framework.
inline constexpr std::int32_t kFrameworkUnavailable = -1;

// The framework of a machine where it is not installed: every call fails with kFrameworkUnavailable,
// so the network check fails and the requests take the system's other transports.
class UnavailableAcceptFramework final : public AcceptFramework {
public:
    std::int32_t SendData(std::string_view, std::string_view, const std::string&, ErrorText& errorText) override;
    std::int32_t UploadFile(std::string_view, const std::string&, std::span<char>, std::int32_t&,
                            ErrorText& errorText) override;
    std::int32_t EncodeData(std::string_view, std::span<char>, std::int32_t&) override;
    std::int32_t SendContentFile(std::string_view, const std::string&, const std::string&,
                                 ErrorText& errorText) override;
    std::int32_t DecodeText(std::string_view, std::span<char>, std::int32_t&) override;
};

// The instance the transport calls (the unavailable one until another is installed). A call keeps
// the instance it started with even when another is installed meanwhile.
std::shared_ptr<AcceptFramework> CurrentAcceptFramework();
// Installs `framework`; null restores the unavailable one.
void SetAcceptFramework(std::shared_ptr<AcceptFramework> framework);

}  // namespace velto
