/*
 * Draws ticks and seals onto a page image already on disk. AddPageMarks loads the file as grey
 * pixels, draws the marks in list order and writes the result back to the same path. Each shape
 * comes down to Dot, called directly for the rings and through Stroke for straight lines.
 */
#include "tests/support/pages/PageMarks.h"

#include <algorithm>
#include <cmath>

#include "platform/image/GreyImageFile.h"
#include "platform/image/PageImageWriter.h"

namespace invoicepages {
namespace {

using platform::image::GreyImage;

// Pixels off the page are skipped, so a mark may hang over an edge.
void Dot(GreyImage& page, double cx, double cy, double radius, int grey) {
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
        for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
            if (x < 0 || y < 0 || x >= page.width || y >= page.height) continue;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
            std::uint8_t& p = page.pixels[static_cast<std::size_t>(y) * page.width + x];
            // Ink over ink stays the darker of the two.
            p = static_cast<std::uint8_t>(std::min<int>(p, grey));
        }
}

void Stroke(GreyImage& page, double x0, double y0, double x1, double y1, double thickness, int grey) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    // About one dot per pixel of length, so the dots run together. The minimum of 1 keeps the
    // division below valid when both ends meet.
    const int steps = std::max(1, static_cast<int>(length));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        Dot(page, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2.0, grey);
    }
}

}  // namespace

bool AddPageMarks(const std::string& imagePath, const std::vector<PageMark>& marks, std::string& error) {
    GreyImage page;
    if (!platform::image::LoadGreyImage(imagePath, page, error)) return false;
    for (const PageMark& m : marks) {
        if (m.kind == PageMark::Tick) {
            // A tick: down from the box's left middle to its lower third, then up past its top right.
            const double xa = m.x, ya = m.y + m.height * 0.45;
            // With y = 100 and height = 40 the tick passes through y 118, 142 and 84, leaving the
            // box below and above.
            const double xb = m.x + m.width * 0.3, yb = m.y + m.height * 1.05;
            const double xc = m.x + m.width, yc = m.y - m.height * 0.4;
            Stroke(page, xa, ya, xb, yb, m.thickness, m.grey);
            Stroke(page, xb, yb, xc, yc, m.thickness, m.grey);
        } else {
            // A round seal: an outer ring, an inner ring and a star's strokes in the middle.
            const double cx = m.x + m.width / 2.0, cy = m.y + m.height / 2.0, rx = m.width / 2.0, ry = m.height / 2.0;
            for (int a = 0; a < 720; ++a) {
                const double t = a * M_PI / 360.0;
                // Dot takes a radius while Stroke halves its thickness: thickness 3 gives an outer
                // ring about 6 pixels wide, star strokes about 3.
                Dot(page, cx + rx * std::cos(t), cy + ry * std::sin(t), m.thickness, m.grey);
                Dot(page, cx + rx * 0.8 * std::cos(t), cy + ry * 0.8 * std::sin(t), m.thickness / 3.0, m.grey);
            }
            for (int k = 0; k < 5; ++k) {
                // Each stroke turns 144 degrees on, joining every second of five points from the
                // top; the fifth closes the star.
                const double t0 = -M_PI / 2 + k * 4 * M_PI / 5, t1 = -M_PI / 2 + (k + 1) * 4 * M_PI / 5;
                Stroke(page, cx + rx * 0.3 * std::cos(t0), cy + ry * 0.3 * std::sin(t0), cx + rx * 0.3 * std::cos(t1),
                       cy + ry * 0.3 * std::sin(t1), m.thickness, m.grey);
            }
        }
    }
    return platform::image::WriteGreyImage(imagePath, page, error);
}

}  // namespace invoicepages
