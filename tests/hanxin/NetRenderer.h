// Draws a module matrix as a binarised image seen through a perspective and a radial lens
// distortion, and tells where any point of the symbol plane lands in that image: the ground truth
// for the alignment-net sampler's tests.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/hanxin/ZintFixture.h"
#include "hanxin/ImageTypes.h"

namespace hanxin_test {

struct Warp {
    // Image positions of the symbol's outer corners (top left, top right, bottom right, bottom left),
    // before the lens distortion.
    std::array<double, 8> quad{40, 40, 255, 40, 255, 255, 40, 255};
    // Radial distortion about the image centre: an ideal point at radius R from the centre lands at the
    // radius rho with R = rho (1 + lens rho^2 / 10^4); positive is barrel, negative pincushion.
    double lens = 0.0;
    int width = 295;
    int height = 295;
};

class NetRenderer {
public:
    NetRenderer(const Matrix& matrix, const Warp& warp) : matrix_(matrix), warp_(warp) { Solve(); }

    // Light paper round the symbol; pixels 0 (dark) and 255 (light) from 4 x 4 samples a pixel.
    std::vector<std::uint8_t> Render() const {
        std::vector<std::uint8_t> image(static_cast<std::size_t>(warp_.width) * warp_.height, 255);
        constexpr int kSamples = 4;
        for (int y = 0; y < warp_.height; ++y)
            for (int x = 0; x < warp_.width; ++x) {
                int dark = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        double u, v;
                        ToSymbol(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, u, v);
                        dark += IsDark(u, v);
                    }
                if (2 * dark > kSamples * kSamples) image[static_cast<std::size_t>(y) * warp_.width + x] = 0;
            }
        return image;
    }

    // The pixel that holds the symbol-plane point (u, v), in modules from the top-left corner.
    void ToImage(double u, double v, double& x, double& y) const {
        const double s = u / matrix_.n, t = v / matrix_.n;
        const double w = h_[6] * s + h_[7] * t + 1.0;
        const double ix = (h_[0] * s + h_[1] * t + h_[2]) / w, iy = (h_[3] * s + h_[4] * t + h_[5]) / w;
        // Undo the lens: find rho with rho (1 + lens rho^2) = R by Newton's method.
        const double cx = warp_.width / 2.0, cy = warp_.height / 2.0;
        const double big = std::hypot(ix - cx, iy - cy);
        double rho = big;
        const double a = warp_.lens / 1e4;
        for (int i = 0; i < 50 && big > 0; ++i) rho -= (rho + a * rho * rho * rho - big) / (1 + 3 * a * rho * rho);
        const double f = big > 0 ? rho / big : 1.0;
        x = cx + (ix - cx) * f - 0.5;
        y = cy + (iy - cy) * f - 0.5;
    }

    hanxin::Point PixelOf(double u, double v) const {
        double x, y;
        ToImage(u, v, x, y);
        return hanxin::Point{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }

    int Width() const { return warp_.width; }
    int Height() const { return warp_.height; }

private:
    bool IsDark(double u, double v) const {
        if (u < 0 || v < 0 || u >= matrix_.n || v >= matrix_.n) return false;
        return matrix_.modules[static_cast<std::size_t>(static_cast<int>(v)) * matrix_.n + static_cast<int>(u)] != 0;
    }

    // Image pixel position (continuous, pixel (x, y) covering [x, x+1)) to symbol-plane modules.
    void ToSymbol(double px, double py, double& u, double& v) const {
        const double cx = warp_.width / 2.0, cy = warp_.height / 2.0;
        const double dx = px - cx, dy = py - cy;
        const double g = 1.0 + warp_.lens / 1e4 * (dx * dx + dy * dy);
        const double ix = cx + dx * g, iy = cy + dy * g;
        // Inverse homography by the adjugate.
        const double a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], gg = h_[6], hh = h_[7];
        const double s = (e - f * hh) * ix + (c * hh - b) * iy + (b * f - c * e);
        const double t = (f * gg - d) * ix + (a - c * gg) * iy + (c * d - a * f);
        const double w = (d * hh - e * gg) * ix + (b * gg - a * hh) * iy + (a * e - b * d);
        u = s / w * matrix_.n;
        v = t / w * matrix_.n;
    }

    // Unit square to the quadrilateral (closed form).
    void Solve() {
        const auto& q = warp_.quad;
        const double x0 = q[0], y0 = q[1], x1 = q[2], y1 = q[3], x2 = q[4], y2 = q[5], x3 = q[6], y3 = q[7];
        const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
        const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
        const double det = dx1 * dy2 - dx2 * dy1;
        const double g = (dx3 * dy2 - dx2 * dy3) / det, h = (dx1 * dy3 - dx3 * dy1) / det;
        h_ = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h};
    }

    Matrix matrix_;
    Warp warp_;
    std::array<double, 8> h_{};
};

}  // namespace hanxin_test
