// hanxin-points IMAGE: binarises a grey PGM (P5) or PNG image with Otsu's threshold and prints the
// centre of every Han Xin finder-pattern core found, one "x y" per line.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "tools/velto-tool/ToolCommand.h"
#include "tools/velto-tool/hanxin/BinarizedImage.h"
#include "hanxin/CLocatePoints.h"
#include "hanxin/GrowArray.h"
#include "hanxin/ImageTypes.h"

namespace velto_tool {
namespace {

int HanxinPointsCommand(const Args& args) {
    if (args.size() != 1) return Usage("hanxin-points");
    GreyImage grey;
    std::string error;
    std::vector<std::uint8_t> binary;
    if (!LoadBinarizedImage(args[0], grey, binary, error)) return Fail(error);
    hanxin::GrowArray points;
    if (!hanxin::GrowArrayInit(&points, sizeof(hanxin::Point))) return Fail("out of memory");
    hanxin::CLocatePoints locator(binary.data(), grey.width, grey.height, grey.width);
    const int found = locator.Locate(&points);
    if (found == hanxin::kNoMemory) {
        hanxin::GrowArrayFree(&points);
        return Fail("out of memory");
    }
    for (int i = 0; i < points.count; ++i) {
        const hanxin::Point* p = hanxin::GrowArrayAt<hanxin::Point>(&points, i);
        std::cout << p->x << ' ' << p->y << '\n';
    }
    hanxin::GrowArrayFree(&points);
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("hanxin-points", "IMAGE (grey PGM or PNG; prints \"x y\" of each finder-pattern core)",
                   HanxinPointsCommand);

}  // namespace velto_tool
