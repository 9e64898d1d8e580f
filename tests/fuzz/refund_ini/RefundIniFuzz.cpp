// The refund-data sheet as its cells arrive (any text, line breaks and commas included; cells split
// at 0x1F, rows at 0x1E, the first row the header) written as the invoice INI file: the file reads
// back with every column giving one item per invoice, so no item lands with another invoice.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "quarn/service/RefundData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    return text.substr(begin, end - begin);
}

std::size_t Items(const std::string& value) {
    if (value.empty()) return 0;
    std::size_t n = 1;
    for (char c : value) n += c == ',';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    platform::sheet::SheetCells sheet;
    sheet.cells.emplace_back();
    // The header row always names every column, so the fuzzer spends its time in the values.
    for (const char* header : {"发票代码", "发票号码", "发票状态", "开票日期", "销方名称", "金额", "税额", "销方税号",
                               "确认时间", "认证方式", "发票类型"})
        sheet.cells.back().push_back(header);
    sheet.cells.emplace_back();
    sheet.cells.back().emplace_back();
    for (char c : fuzzsupport::AsText(data, size)) {
        if (c == '\x1E') {
            sheet.cells.emplace_back();
            sheet.cells.back().emplace_back();
        } else if (c == '\x1F') {
            sheet.cells.back().emplace_back();
        } else {
            sheet.cells.back().back() += c;
        }
    }
    sheet.rows = sheet.cells.size();
    for (const auto& row : sheet.cells) sheet.columns = std::max(sheet.columns, row.size());
    for (auto& row : sheet.cells) row.resize(sheet.columns);
    std::size_t invoices = 0;
    for (std::size_t r = 2; r <= sheet.rows; ++r) invoices += !Trim(sheet.At(r, 1)).empty();

    platform::win::IniFile ini;
    std::string error;
    if (!quarn::InvoiceIniFromSheet(sheet, ini, error)) std::abort();
    const std::string path = fuzzsupport::ScratchFolder() + "/Tessimor_xls.ini";
    if (!ini.Save(path)) std::abort();
    const platform::win::IniFile back = platform::win::IniFile::Load(path);
    for (const char* key : {"InvDM", "INvHM", "GXZT", "KPRQ", "XFMC", "JE", "SE", "XFSBH", "RZSJ", "RZFS", "FPLX"}) {
        const std::string value = Trim(back.Get("INVOICE", key).value_or(""));
        // The file is GBK: what came in as text that is no valid UTF-8 reads back changed, but never
        // with an item more or less.
        const std::size_t items = Items(value);
        if (items != invoices && !(items == 0 && invoices <= 1)) std::abort();
    }
    return 0;
}
