/*
 * Alters a finished grey page in place. The pixels lie row after row without padding, so a pixel
 * is found at y * width + x. The functions share no state and can be chained; those that take a
 * seed start a generator of their own from it, so that the same page and seed give the same damage
 * again.
 */
#include "tests/support/pages/PageDamage.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>

#include <cstring>

namespace invoicepages {

using platform::image::GreyImage;

// One number is drawn for each pixel, so with the same seed a larger share flips the same pixels
// and more. A flip takes 0 to 255, but 120 only to 135.
void SaltAndPepper(GreyImage& page, double share, unsigned seed) {
    std::mt19937 random(seed * 40503u + 7u);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (std::uint8_t& p : page.pixels)
        if (chance(random) < share) p = static_cast<std::uint8_t>(255 - p);
}

void Threshold(GreyImage& page, int level) {
    for (std::uint8_t& p : page.pixels) p = p < level ? 0 : 255;
}

void Photocopy(GreyImage& page, unsigned seed) {
    std::mt19937 random(seed * 69069u + 5u);
    const int w = page.width, h = page.height;
    // The 3 by 3 mean must read pixels that are not yet rewritten, hence the copy. The outermost
    // rows and columns lack neighbours and are left out of the loop.
    const GreyImage original = page;
    std::normal_distribution<double> grain(0.0, 6.0);
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += original.pixels[static_cast<std::size_t>(y + dy) * w + x + dx];
            // Ink 60, paper 215, darker towards one corner.
            const double shade = 30.0 * (static_cast<double>(x) / w + static_cast<double>(y) / h) / 2;
            // White paper (mean 255) comes to 60 + 155 = 215 at the top left and about 185 at the
            // bottom right, before the grain.
            const double v = 60 + (sum / 9.0) * (155.0 / 255.0) - shade + grain(random);
            page.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    std::uniform_int_distribution<int> px(0, std::max(0, w - 3)), py(0, std::max(0, h - 3));
    const long long dust = static_cast<long long>(w) * h / 1500;
    for (long long i = 0; i < dust; ++i) {
        const int x = px(random), y = py(random);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) page.pixels[static_cast<std::size_t>(y + dy) * w + x + dx] = 40;
    }
}

// Reversing the whole buffer takes (x, y) to (w - 1 - x, h - 1 - y): a half turn, not a mirror
// image.
void UpsideDown(GreyImage& page) { std::reverse(page.pixels.begin(), page.pixels.end()); }

void DenseText(GreyImage& page, int lines, unsigned seed) {
    std::mt19937 random(seed * 2246822519u + 3u);
    QImage image(page.width, page.height, QImage::Format_Grayscale8);
    // QImage pads its rows to 4 bytes and the page does not, so rows are copied one by one, here
    // and on the way back.
    for (int y = 0; y < page.height; ++y)
        std::memcpy(image.scanLine(y), page.pixels.data() + static_cast<std::size_t>(y) * page.width, static_cast<std::size_t>(page.width));
    QPainter p(&image);
    const int pitch = std::max(8, page.height / std::max(1, lines));
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(std::max(6, pitch * 3 / 4));
    p.setFont(font);
    p.setPen(Qt::black);
    const QString pieces[] = {QStringLiteral("增值税专用发票"), QStringLiteral("1100192130"), QStringLiteral("纳税人识别号"),
                              QStringLiteral("91110108MA01DE7N8X"), QStringLiteral("¥1000.00"), QStringLiteral("货物或应税劳务")};
    for (int y = pitch; y < page.height; y += pitch) {
        QString line;
        while (line.size() < page.width / std::max(1, font.pixelSize() / 2)) line += pieces[random() % 6] + QLatin1Char(' ');
        p.drawText(0, y, line);
    }
    p.end();
    for (int y = 0; y < page.height; ++y)
        std::memcpy(page.pixels.data() + static_cast<std::size_t>(y) * page.width, image.constScanLine(y), static_cast<std::size_t>(page.width));
}

}  // namespace invoicepages
