// hanxin-matrix: decodes a module matrix given as rows of hexadecimal digits (one row a line, most
// significant bit first, as symbol dumps print them) and prints the payload, version, level, mask.
#include <iostream>
#include <sstream>
#include <vector>

#include "tools/velto-tool/ToolCommand.h"
#include "hanxin/SymbolDecoder.h"

namespace velto_tool {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rows of bits from the text; false on a character that is neither a hex digit nor a blank.
bool ParseRows(const std::string& text, std::vector<std::vector<uint8_t>>& rows) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<uint8_t> bits;
        for (char c : line) {
            if (c == ' ' || c == '\t' || c == '\r') continue;
            int digit = HexDigit(c);
            if (digit < 0) return false;
            for (int b = 3; b >= 0; --b) bits.push_back(static_cast<uint8_t>((digit >> b) & 1));
        }
        if (!bits.empty()) rows.push_back(std::move(bits));
    }
    return true;
}

int HanxinMatrixCommand(const Args& args) {
    if (args.size() != 1) return Usage("hanxin-matrix");
    std::string text;
    if (!ReadFile(args[0], text)) return Fail("cannot read " + args[0]);
    std::vector<std::vector<uint8_t>> rows;
    if (!ParseRows(text, rows) || rows.empty()) return Fail("not a module matrix of hexadecimal rows: " + args[0]);

    // The matrix is square; each row carries its n modules plus up to 7 padding bits.
    const int n = static_cast<int>(rows.size());
    std::vector<uint8_t> matrix;
    matrix.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (const auto& row : rows) {
        if (static_cast<int>(row.size()) < n || static_cast<int>(row.size()) > n + 7)
            return Fail("every row must hold " + std::to_string(n) + " modules");
        matrix.insert(matrix.end(), row.begin(), row.begin() + n);
    }

    hanxin::SymbolDecoder decoder;
    const int result = decoder.Decode(matrix.data(), n, n);
    if (result != 0) {
        std::cout << "error " << result << '\n';
        return 1;
    }
    std::string payload(reinterpret_cast<const char*>(decoder.Data()), static_cast<std::size_t>(decoder.Length()));
    std::cout << BytesToHex(payload) << '\n';
    std::cout << "version " << decoder.Version() << " level " << decoder.Level() << " mask " << decoder.Mask() << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("hanxin-matrix",
                   "FILE  (a Han Xin module matrix as hex rows; prints the payload in hex, then version, level, mask)",
                   HanxinMatrixCommand);

}  // namespace velto_tool
