// The one-pixel shifts of a sampled matrix: each module reads the pixel beside its sample point, and
// sample points a degenerate mapping left far outside the image (at the ends of the int range) read
// light without any arithmetic on them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "hanxin/HSCodeRecognition.h"
#include "hanxin/ImageTypes.h"

using hanxin::HSCodeRecognition;
using hanxin::Point;

TEST(ShiftedResampling, ShiftsReadTheNeighbourAndFarPointsReadLight) {
    // 4 x 3 image, light everywhere but the pixel (2, 1).
    const int width = 4, height = 3;
    std::vector<std::uint8_t> image(width * height, 255);
    image[1 * width + 2] = 0;
    HSCodeRecognition reader(image.data(), width, height, width);

    const Point points[] = {{1, 1}, {3, 1}, {2, 0}, {2, 2}, {INT_MAX, INT_MAX}, {INT_MIN + 1, 0},
                            {0, INT_MAX},  {INT_MAX, -1}, {-1, 1}};
    const int n = 3;  // a 3 x 3 matrix over the nine points
    struct Case {
        const char* name;
        int shift;
        std::uint8_t first4[4];  // modules of the four points inside the image
    } cases[] = {
        {"right", 1, {1, 0, 0, 0}},   // (1,1)+1 is the dark pixel
        {"left", -1, {0, 1, 0, 0}},   // (3,1)-1
        {"down", 2, {0, 0, 1, 0}},    // (2,0)+1 row
        {"up", -2, {0, 0, 0, 1}},     // (2,2)-1 row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> matrix(n * n, 7);
        reader.ResampleShifted(points, matrix.data(), n, c.shift);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(matrix[i], c.first4[i]) << "point " << i;
        for (int i = 4; i < n * n; ++i) EXPECT_EQ(matrix[i], 0) << "far point " << i;
    }
}
