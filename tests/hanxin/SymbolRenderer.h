// Grey pictures of Han Xin module matrices (for the tests and the benchmarks), as a scanner would deliver a cipher-area window: square
// modules of a few pixels on light paper, optionally turned, blurred, noisy or low in contrast.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "hanxin/Binarizer.h"

namespace hanxin_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Drawing {
    int moduleSize = 5;
    int margin = 20;  // pixels of light paper round the symbol
    std::uint8_t dark = 0;
    std::uint8_t light = 255;
    double degrees = 0.0;  // clockwise on screen, about the picture's centre
    double blur = 0.0;     // standard deviation of a Gaussian blur, in pixels
    double noise = 0.0;    // standard deviation of added grey noise
    unsigned seed = 2026;
};

// A picture turned clockwise on screen by `degrees` about its centre and scaled by `scale` (the
// result's size follows the scale), sampled bilinearly; outside the original lies `paper`.
inline Picture Turned(const Picture& straight, double degrees, double scale, std::uint8_t paper) {
    Picture out;
    out.width = static_cast<int>(std::lround(straight.width * scale));
    out.height = static_cast<int>(std::lround(straight.height * scale));
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, paper);
    const double cx = straight.width / 2.0, cy = straight.height / 2.0;
    const double ox = out.width / 2.0, oy = out.height / 2.0;
    const double cs = std::cos(degrees * M_PI / 180), sn = std::sin(degrees * M_PI / 180);
    auto at = [&](int x, int y) -> double {
        if (x < 0 || y < 0 || x >= straight.width || y >= straight.height) return paper;
        return straight.pixels[static_cast<std::size_t>(y) * straight.width + x];
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Back into the straight picture, in pixel-index coordinates.
            const double px = (x + 0.5 - ox) / scale, py = (y + 0.5 - oy) / scale;
            const double u = cs * px + sn * py + cx - 0.5, v = -sn * px + cs * py + cy - 0.5;
            const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
            const double fu = u - u0, fv = v - v0;
            const double value = (1 - fu) * (1 - fv) * at(u0, v0) + fu * (1 - fv) * at(u0 + 1, v0) +
                                 (1 - fu) * fv * at(u0, v0 + 1) + fu * fv * at(u0 + 1, v0 + 1);
            out.At(x, y) = static_cast<std::uint8_t>(std::lround(value));
        }
    return out;
}

// Gaussian blur with the given standard deviation in pixels.
inline void Blur(Picture& out, double sigma) {
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0.0;
    for (int k = -radius; k <= radius; ++k) sum += kernel[k + radius] = std::exp(-k * k / (2 * sigma * sigma));
    for (double& k : kernel) k /= sum;
    std::vector<double> rows(out.pixels.size());
    auto pixel = [&](int x, int y) -> double {
        x = std::clamp(x, 0, out.width - 1), y = std::clamp(y, 0, out.height - 1);
        return out.pixels[static_cast<std::size_t>(y) * out.width + x];
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            double v = 0.0;
            for (int k = -radius; k <= radius; ++k) v += kernel[k + radius] * pixel(x + k, y);
            rows[static_cast<std::size_t>(y) * out.width + x] = v;
        }
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            double v = 0.0;
            for (int k = -radius; k <= radius; ++k)
                v += kernel[k + radius] * rows[static_cast<std::size_t>(std::clamp(y + k, 0, out.height - 1)) * out.width + x];
            out.At(x, y) = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
}

// Adds Gaussian grey noise with the given standard deviation.
inline void AddNoise(Picture& out, double sigma, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, sigma);
    for (auto& p : out.pixels) p = static_cast<std::uint8_t>(std::clamp(std::lround(p + gauss(random)), 0L, 255L));
}

// Draws a module matrix (anything with `n` and n x n `modules`, 1 dark); a rotated picture is sampled
// bilinearly from the straight one, then blurred, then noise is added.
template <typename ModuleMatrix>
Picture Draw(const ModuleMatrix& matrix, const Drawing& d) {
    const int n = matrix.n;
    Picture straight;
    straight.width = straight.height = n * d.moduleSize + 2 * d.margin;
    straight.pixels.assign(static_cast<std::size_t>(straight.width) * straight.height, d.light);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (matrix.modules[static_cast<std::size_t>(i * n + j)])
                for (int y = 0; y < d.moduleSize; ++y)
                    for (int x = 0; x < d.moduleSize; ++x)
                        straight.At(d.margin + j * d.moduleSize + x, d.margin + i * d.moduleSize + y) = d.dark;
    Picture out = d.degrees != 0.0 ? Turned(straight, d.degrees, 1.0, d.light) : straight;
    if (d.blur > 0.0) Blur(out, d.blur);
    if (d.noise > 0.0) AddNoise(out, d.noise, d.seed);
    return out;
}

// Where the centre of module (column, row) lies in the drawing, in pixel-index coordinates.
inline void ModuleCentre(const Picture& picture, const Drawing& d, int column, int row, double& x, double& y) {
    const double sx = d.margin + (column + 0.5) * d.moduleSize, sy = d.margin + (row + 0.5) * d.moduleSize;
    const double c = picture.width / 2.0;
    const double cs = std::cos(d.degrees * M_PI / 180), sn = std::sin(d.degrees * M_PI / 180);
    x = cs * (sx - c) - sn * (sy - c) + c - 0.5;
    y = sn * (sx - c) + cs * (sy - c) + c - 0.5;
}

// Sets the modules of columns [column0, column1) x rows [row0, row1) light, as a stain or a torn
// corner leaves them.
template <typename ModuleMatrix>
void BlotModules(ModuleMatrix& matrix, int column0, int row0, int column1, int row1) {
    for (int row = std::max(row0, 0); row < std::min(row1, matrix.n); ++row)
        for (int column = std::max(column0, 0); column < std::min(column1, matrix.n); ++column)
            matrix.modules[static_cast<std::size_t>(row * matrix.n + column)] = 0;
}

// Otsu binarisation, as the cipher-area driver's first attempt does it.
inline Picture Binarized(const Picture& grey) {
    Picture out{grey.width, grey.height, std::vector<std::uint8_t>(grey.pixels.size())};
    hanxin::BinarizeByOtsu(grey.pixels.data(), grey.width, grey.height, grey.width, out.pixels.data());
    return out;
}

}  // namespace hanxin_test
