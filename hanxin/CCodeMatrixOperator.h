// The function-pattern map of one Han Xin version: finder patterns with their separators, the
// function-information strips, and the alignment and edge patterns. Modules left at kDataModule
// carry codeword bits.
#pragma once

#include <cstdint>
#include <vector>

#include "hanxin/VersionInfo.h"

namespace hanxin {

class CCodeMatrixOperator {
public:
    static constexpr uint8_t kDataModule = 255;
    static constexpr uint8_t kDark = 1;
    static constexpr uint8_t kLight = 0;

    // `info` is not owned and must outlive the operator.
    explicit CCodeMatrixOperator(const VersionInfo& info);
    virtual ~CCodeMatrixOperator() = default;

    // Fills `map` (n x n, rows in order) with the version's function modules in their nominal
    // colours and kDataModule everywhere else.
    void DrawFunctionMap(std::vector<uint8_t>& map) const;

protected:
    void DrawAlignmentPatterns(std::vector<uint8_t>& map) const;
    void DrawFinderPatterns(std::vector<uint8_t>& map) const;
    void MarkFunctionInformation(std::vector<uint8_t>& map) const;

    const VersionInfo& info_;
    int n_;
};

}  // namespace hanxin
