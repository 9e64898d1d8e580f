// scan-devices: the scanners SANE lists and the model Velto's detection makes of them.
// recognise IMAGE [--class C]: what the recognition engine reads from an invoice image: the sheet
// result, the fields, the doubtful fields and each field's confidence, the flag bytes and the decoded
// cipher area in hex.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerModels.h"
#include "platform/text/TextCodec.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/scan/device/ScannerDetection.h"
#include "velto/scan/run/ScanRun.h"

namespace velto_tool {
namespace {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;

// Queries devices or an image and prints the results as plain text, with each function returning
// the process status. The scanner command prints each device as it collects its model text, then
// runs detection once over all the texts. The recognition command builds one record buffer, passes
// it to the engine and reads the fields back from the same buffer. The reading, cipher area and
// details come from later calls on that engine, so they must follow Recognise.
int ScanDevicesCommand(const Args& args) {
    if (!args.empty()) return Usage("scan-devices");
    auto devices = platform::scanner::ListScanners();
    // No answer is different from an empty list: with an empty list the loop prints nothing and
    // the model line still appears.
    if (!devices) return Fail("the scanner backends did not answer in time");
    std::vector<std::string> texts;
    for (const auto& d : *devices) {
        std::cout << d.name << '\t' << d.vendor << '\t' << d.model << '\t' << d.type << '\n';
        texts.push_back(platform::scanner::ModelText(d));
    }
    const velto::ScannerDetection detection = velto::DetectScannerModel(texts, {});
    std::cout << "model: " << detection.modelName;
    // The class is shown only for a detected model whose class differs from kKeepClass; otherwise
    // the line ends after the model name.
    if (detection.found && detection.scannerClass != platform::scanner::kKeepClass)
        std::cout << " (class " << detection.scannerClass << ")";
    std::cout << '\n';
    return 0;
}

int RecogniseCommand(const Args& args) {
    std::string path;
    // Used when --class is not given.
    int scannerClass = 3;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing --class without a value fails this test, is not accepted as a path because of
        // its leading dashes, and so ends in the usage message. A second image path ends there
        // too.
        if (args[i] == "--class" && i + 1 < args.size()) {
            try {
                // The index moves on before the conversion can throw, so the message below names
                // the value and not the option.
                scannerClass = std::stoi(args[++i]);
            } catch (const std::exception&) {
                return Fail("not a number: " + args[i]);
            }
        } else if (path.empty() && args[i].rfind("--", 0) != 0) {
            path = args[i];
        } else {
            return Usage("recognise");
        }
    }
    if (path.empty()) return Usage("recognise");
    rec::EngineOptions options;
    options.scannerClass = [scannerClass] { return scannerClass; };
    // Returns the path unchanged, so the engine opens the image under the name typed on the
    // command line.
    options.mapPath = [](const std::string& p) { return p; };
    options.cipherCheck = velto::EngineCipherCheck;
    rec::DefaultRecognitionEngine engine(options);
    std::vector<std::uint8_t> record(rec::kRecognitionRecordSize, 0);
    rec::PutText(record.data(), rr::kSourcePath, platform::text::Utf8ToGbk(path));
    // SealWord reads the record, so the path is stored first. The flag bytes printed further down
    // are read from this same position after recognition.
    rec::PutInt32(record.data(), rr::kFlags, static_cast<std::int32_t>(rec::SealWord(record.data())));
    const int result = engine.Recognise(record.data());
    // With a single image to read, an end of run means that the image was not found.
    if (result == rec::kEndOfRun) return Fail("no such image: " + path);
    // These three results still carry fields worth printing. Any other code is printed alone,
    // followed by the engine's error text.
    if (result != rec::kRecognised && result != rec::kPhotocopy && result != rec::kNotDeductionCopy) {
        std::cout << "result=" << result << '\n';
        return Fail(engine.LastError());
    }
    // Text in the record is GBK, as the path was on the way in, so each field is converted to
    // UTF-8 for the terminal.
    auto field = [&](const char* name, rec::Field f) {
        std::cout << name << '=' << platform::text::GbkToUtf8(rec::GetText(record.data(), f)) << '\n';
    };
    std::cout << "result=" << result << '\n';
    field("cipher", rr::kCipher);
    field("code", rr::kCode);
    field("number", rr::kNumber);
    field("date", rr::kDate);
    field("buyer_id", rr::kBuyerId);
    field("seller_id", rr::kSellerId);
    field("amount", rr::kAmount);
    field("tax", rr::kTax);
    field("machine", rr::kMachine);
    rec::SheetReading reading;
    engine.LastReading(reading);
    std::cout << "doubt=" << reading.DoubtNames() << '\n';
    for (int i = 0; i < rec::kFieldCount; ++i)
        std::cout << "confidence_" << rec::FieldName(i) << '=' << rec::FieldAt(reading, i).confidence << '\n';
    // The casts print the two flag bytes as numbers; without them they would be written as raw
    // characters.
    std::cout << "kind=" << int(record[rr::kFlags]) << "\ndecoded=" << int(record[rr::kFlags + 1]) << '\n';
    // The engine writes into this buffer, which must hold kCipherAreaSize bytes. If it reports no
    // decoded area, the line is still printed with an empty value.
    std::vector<std::uint8_t> area(rec::kCipherAreaSize);
    std::cout << "cipher_area="
              << (engine.DecodedCipherArea(area.data()) ? BytesToHex(std::string(area.begin(), area.end())) : "") << '\n';
    std::vector<std::uint8_t> detail(rec::kDetailRecordSize);
    // Takes the record as Recognise left it. The names in the detail record are wide text, hence
    // the UTF-16 conversion instead of the GBK one used above.
    engine.Details(record.data(), detail.data(), nullptr, 3);
    std::cout << "buyer_name=" << platform::text::Utf16ToUtf8(rec::GetWide(detail.data(), rec::detail_record::kBuyerName))
              << "\nseller_name=" << platform::text::Utf16ToUtf8(rec::GetWide(detail.data(), rec::detail_record::kSellerName))
              << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("scan-devices", " (the scanners SANE lists, one a line: name, vendor, model, type; then the model "
                                   "Velto detects)",
                   ScanDevicesCommand);
VELTO_TOOL_COMMAND("recognise", "IMAGE [--class C]  (what the engine reads from an invoice image: the sheet result, the "
                                "fields, the doubtful fields, the confidences, the flag bytes, the decoded cipher area "
                                "in hex and the names)",
                   RecogniseCommand);

}  // namespace velto_tool
