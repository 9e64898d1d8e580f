// What the recognition engine and the operator hand the scan run: the input is read as a recognised
// text for every check, repair and text routine, and as the bytes of a recognition record and a glyph
// record. Every verdict stays in its range and no routine reads or writes past its text or record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "velto/records/CipherText.h"
#include "velto/records/FieldChecks.h"
#include "velto/records/FieldRepairs.h"
#include "velto/records/ScanRecords.h"
#include "velto/records/TextRoutines.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "platform/xml/XmlDocument.h"

using namespace velto::scan;

namespace {

void Require(bool promise) {
    if (!promise) std::abort();
}

void Texts(std::string_view text) {
    Require(CheckCipherText(text) == 0 || CheckCipherText(text) == 1);
    (void)ClassifyCipherText(text);
    Require(CheckInvoiceCode(text) <= 1 && CheckInvoiceNumber(text) <= 1);
    const int date = CheckDateText(text);
    Require(date >= 0 && date <= 3);
    const std::string nul(text.substr(0, text.find('\0')));
    int flag = 9;
    Require(CheckAmountText(nul.c_str(), &flag) <= 1 && (flag == 0 || flag == 1));
    Require(CleanAmountText(text).size() <= 23);
    char small[8];
    Require(std::strlen(CleanAmountText(nul.c_str(), small, sizeof small)) < sizeof small);
    (void)RepairAmountDecimals(text);
    Require(RepairDateYear(text, 2026).size() == text.size());
    std::string path(text);
    NextImageFileName(path);
    PrevImageFileName(path);
    try {
        const std::string escaped = XmlEscapeBatchText(text, text.size() + 3);
        Require(escaped.size() <= 5 * text.size() && platform::text::IsXmlText(text));
        std::string document = "<a>" + escaped + "</a>";
        std::string error;
        platform::xml::XmlDoc doc = platform::xml::ParseXml(
            "<?xml version=\"1.0\" encoding=\"GBK\"?>" + platform::text::Utf8ToGbk(document), &error);
        Require(doc != nullptr);
        // What reads back is the value (invalid UTF-8 bytes are written as '?').
        if (platform::text::IsValidUtf8(text))
            Require(platform::xml::ElementText(platform::xml::RootElement(doc)) == text);
    } catch (const platform::text::XmlCharacterError&) {
        Require(!platform::text::IsXmlText(text));
    }
    Require(DateToYymmdd(text).size() == (text.size() >= 10 ? 6u : 0u));
    std::string token;
    const char* at = nul.c_str();
    for (int i = 0; i < 64 && at != nullptr && *at != '\0'; ++i) {
        const char* next = NextToken(token, at);
        Require(next >= at && next <= nul.c_str() + nul.size());
        if (next == at) ++next;  // a tab, CR or LF first: the caller steps over it
        at = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Texts(text);

    RecognitionRecord record;
    std::memcpy(record.Data(), data, std::min(size, RecognitionRecord::kSize));
    FieldVerdicts verdicts;
    Require(BuildFieldFlags(record, "110101123456789", verdicts) <= 1 && verdicts.fieldFlags.size() == 8);
    RepairRecognisedFields(record, "110101123456789", 2026);
    Require(record.Cipher().size() <= RecognitionRecord::kCipherWidth);

    GlyphRecord glyph;
    std::memcpy(glyph.Data(), data, std::min(size, GlyphRecord::kSize));
    int ink = 0;
    if (glyph.BitmapFits())
        for (int y = 0; y < glyph.Height(); ++y)
            for (int x = 0; x < glyph.Width(); ++x) ink += glyph.Ink(x, y);
    Require(ink <= 2048 * 8);
    Require(!glyph.Ink(glyph.Width(), 0) && !glyph.Ink(-1, 0));
    return 0;
}
