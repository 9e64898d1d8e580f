/*
 * Draws synthetic invoice pages for recognition tests and, on request, writes the expected reading
 * beside the image. WriteInvoicePage paints the form and the print as separate layers in sheet
 * coordinates, multiplies them together, lays seals and pen strokes on top, then turns,
 * photocopies and degrades the page before saving it. The cipher area is either four Han Xin
 * symbols made by the zint program or four rows of printed characters, whose content
 * MakeCipherArea and Make84Cipher derive from a seed. The random effects run on generators seeded
 * from the page's look.
 */
#include "tests/support/pages/InvoicePageMaker.h"

#include <QFont>
#include <QGuiApplication>
#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/image/GreyImageFile.h"
#include "platform/image/PageImageWriter.h"
#include "platform/recognition/SheetLayout.h"

namespace invoicepages {

// One month back from today; addMonths falls back to the last day of a shorter month, so 31 March
// gives 28 or 29 February.
std::string RecentInvoiceDate() { return QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyMMdd")).toStdString(); }
namespace {

// Where the cipher area's codes stand: the place the Han Xin reader looks for them.
constexpr int kSymbolLeft = 1310, kSymbolTop = 312, kModule = 5, kSymbolGap = 40, kModules = 43;
// Each length counts the leading index byte, so the symbols carry 109 + 109 + 109 + 110 = 437
// bytes of the cipher area.
constexpr int kPayloadLengths[4] = {110, 110, 110, 111};
constexpr char kSymbols[] = "0123456789+-*/<>";
constexpr int kCipherPitch = 34;


// Two characters for each byte, high half first, from a 16-character alphabet: 0x3B is "3B" in hex
// digits and "3-" in the cipher's symbols.
std::string Hex(const std::uint8_t* bytes, std::size_t n, const char* digits) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The module rows of zint's symbol for the payload; empty on failure.
std::vector<std::string> ZintModules(const std::string& payload, std::string& error) {
    // The payload holds arbitrary bytes, zeros included, which a command-line argument cannot
    // carry, so zint reads it from a file. The error text must be empty on entry, because a text
    // already there also skips the zint run.
    char name[] = "/tmp/invoice-payload-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        error = "cannot make a temporary file";
        return {};
    }
    // A short write counts as a failure; the file is still closed here and removed at the end.
    if (write(fd, payload.data(), payload.size()) != static_cast<ssize_t>(payload.size())) error = "cannot write the payload";
    close(fd);
    std::vector<std::string> rows;
    if (error.empty()) {
        const std::string command = std::string("zint -b HANXIN --binary --vers=11 --secure=1 --dump -i '") + name + "' 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[256];
            while (fgets(line, sizeof line, pipe) != nullptr) {
                std::string bits;
                for (const char* c = line; *c != '\0'; ++c) {
                    // The dump is read as upper-case hex digits; other characters, such as blanks
                    // and the line end, are skipped.
                    const int d = (*c >= '0' && *c <= '9') ? *c - '0' : (*c >= 'A' && *c <= 'F') ? *c - 'A' + 10 : -1;
                    if (d < 0) continue;
                    // The highest bit is the leftmost module: "A" gives 1010.
                    for (int b = 3; b >= 0; --b) bits += ((d >> b) & 1) ? '1' : '0';
                }
                // Four bits a digit never add up to 43 modules: 11 digits give 44 bits, and the
                // surplus bit is cut off. Lines without a digit make no row.
                if (!bits.empty()) rows.push_back(bits.substr(0, kModules));
            }
            // Output of a zint that failed is thrown away, so the row count below reports the
            // failure.
            if (pclose(pipe) != 0) rows.clear();
        }
        if (rows.size() != static_cast<std::size_t>(kModules)) {
            error = "zint made no version 11 Han Xin symbol (is zint installed?)";
            rows.clear();
        }
    }
    std::remove(name);
    return rows;
}

namespace sh = platform::recognition::sheet;

QFont Font(const QString& family, int pixels, bool bold = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Sizes follow the look's scale but never drop under 8 pixels: 46 at scale 0.9 is 41.4, rounded to
// 41. Font 1 shares its family with font 0 and differs by being bold. The second family supplies
// the Chinese glyphs that the first one lacks.
QFont ValueFont(const Degradation& look, int pixels) {
    const int scaled = std::max(8, static_cast<int>(std::lround(pixels * look.fontScale)));
    QFont f = Font(QString::fromLatin1(FontName(look.font)), scaled, look.font == 1);
    f.setFamilies({QString::fromLatin1(FontName(look.font)), QStringLiteral("WenQuanYi Zen Hei")});
    return f;
}

// The date and the names: the Chinese font when one is chosen, else the value font.
QFont CjkFont(const Degradation& look, int pixels) {
    // A negative index means that no Chinese font is chosen.
    if (look.cjkFont < 0) return ValueFont(look, pixels);
    const int scaled = std::max(8, static_cast<int>(std::lround(pixels * look.fontScale)));
    QFont f = Font(QString::fromUtf8(CjkFontName(look.cjkFont)), scaled);
    f.setFamilies({QString::fromUtf8(CjkFontName(look.cjkFont)), QStringLiteral("WenQuanYi Zen Hei")});
    return f;
}

// A value's text line, left-aligned in its box and centred on the box's middle line.
void DrawValue(QPainter& p, const sh::Box& box, const QString& text, const QFont& font, int dx, int dy) {
    // Only the box's position and height are used; the width is a fixed 1400, so a long value runs
    // past its box instead of being cut at the edge.
    p.setFont(font);
    p.drawText(QRect(box.x + dx, box.y + dy, 1400, box.height), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void DrawCaption(QPainter& p, int x, int y, const QString& text, int pixels = 30) {
    p.setFont(Font(QStringLiteral("WenQuanYi Zen Hei"), pixels));
    p.drawText(QRect(x, y, 600, 52), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The date as printed: "yymmdd" -> "20yy年mm月dd日".
QString PrintedDate(const std::string& date) {
    // A date of another length is printed unchanged, which lets a test put a malformed one on the
    // page. A year starting with 9 belongs to the 1900s: "980105" prints as 1998年01月05日.
    if (date.size() != 6) return QString::fromStdString(date);
    const std::string century = date[0] == '9' ? "19" : "20";
    return QString::fromStdString(century + date.substr(0, 2) + "年" + date.substr(2, 2) + "月" + date.substr(4, 2) + "日");
}

// Sheet pixels onto the page: resolution and form scale about the page's middle, then the skew.
void PlaceSheet(QPainter& p, const QImage& image, const Degradation& look, double resolution) {
    // The painter applies the last call to a point first: the sheet's middle goes to the origin,
    // is scaled and turned there, and then moves to the image's middle. Another order would make
    // scale and skew push the sheet off centre.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(image.width() / 2.0, image.height() / 2.0);
    p.rotate(look.skewDegrees);
    p.scale(resolution * look.scale, resolution * look.scale);
    p.translate(-sh::kWidth / 2.0, -sh::kHeight / 2.0);
}

// Works in sheet coordinates, so PlaceSheet must have set the painter up. The form ignores the
// print offset, which is what lets the print sit askew in its boxes.
void DrawForm(QPainter& p, int ink) {
    const QColor colour(ink, ink, ink);
    p.setPen(QPen(colour, 4));
    p.drawRect(sh::kFrame.x, sh::kFrame.y, sh::kFrame.width, sh::kFrame.height);
    for (int y : {sh::kRuleBelowBuyer, sh::kRuleAboveTotals, sh::kRuleBelowTotals})
        p.drawLine(sh::kFrame.x, y, sh::kFrame.Right(), y);
    p.setPen(QPen(colour, 3));
    // The upright rule stands only in the top and bottom bands; the goods lines and totals between
    // them run across it.
    p.drawLine(sh::kCipherAreaRule, sh::kFrame.y, sh::kCipherAreaRule, sh::kRuleBelowBuyer);
    p.drawLine(sh::kCipherAreaRule, sh::kRuleBelowTotals, sh::kCipherAreaRule, sh::kFrame.Bottom());
    p.setPen(QPen(colour, 2));
    p.setFont(Font(QStringLiteral("WenQuanYi Zen Hei"), 60));
    p.drawText(QRect(950, 30, 560, 90), Qt::AlignCenter, QStringLiteral("增值税专用发票"));
    DrawCaption(p, 1690, 60, QStringLiteral("No"));
    DrawCaption(p, 1590, 182, QStringLiteral("开票日期:"));
    DrawCaption(p, 130, 310, QStringLiteral("名        称:"));
    DrawCaption(p, 130, 380, QStringLiteral("纳税人识别号:"));
    DrawCaption(p, 130, 1100, QStringLiteral("名        称:"));
    DrawCaption(p, 130, 1170, QStringLiteral("纳税人识别号:"));
    DrawCaption(p, 130, 1018, QStringLiteral("合        计"));
    DrawCaption(p, 130, 588, QStringLiteral("货物或应税劳务名称"), 26);
    DrawCaption(p, 900, 588, QStringLiteral("单位"), 26);
    DrawCaption(p, 1080, 588, QStringLiteral("数量"), 26);
    p.setFont(Font(QStringLiteral("WenQuanYi Zen Hei"), 28));
    // The box is just wide enough for one character of this size, so the wrapping stacks the three
    // in a column.
    p.drawText(QRect(1262, 300, 36, 260), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("密码区"));
}

// The print layer redrawn by a needle printer: the glyphs on the head's grid (a dot wherever ink
// touches the grid cell), each dot as dark as the ribbon leaves it, now and then a needle that does
// not strike.
QImage NeedlePrint(const QImage& layer, double resolution, std::mt19937& random) {
    QImage dots(layer.size(), QImage::Format_Grayscale8);
    dots.fill(255);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // At resolution 1 the dots lie 1.6 to 2.4 pixels apart. The radius is over half that pitch, so
    // neighbouring dots overlap and strokes stay joined.
    const double pitch = std::max(1.5, (1.6 + 0.8 * unit(random)) * resolution);
    const double radius = pitch * (0.6 + 0.2 * unit(random));
    QPainter p(&dots);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // Whole pixels of the pitch are sampled, at least one: a pitch of 2.4 looks at cells of 2 by
    // 2. The loops stop before a cell would reach past the layer's edge.
    const int cell = std::max(1, static_cast<int>(pitch));
    for (double y = 0; y + cell <= layer.height(); y += pitch)
        for (double x = 0; x + cell <= layer.width(); x += pitch) {
            int darkest = 255;
            for (int dy = 0; dy < cell; ++dy) {
                const uchar* row = layer.constScanLine(static_cast<int>(y) + dy);
                for (int dx = 0; dx < cell; ++dx) darkest = std::min<int>(darkest, row[static_cast<int>(x) + dx]);
            }
            // A cell without a pixel of 140 or darker stays blank, and about 3 in 100 inked cells
            // lose their dot.
            if (darkest > 140 || unit(random) < 0.03) continue;
            const int shade = 20 + static_cast<int>(unit(random) * 80);
            p.setBrush(QColor(shade, shade, shade));
            p.drawEllipse(QPointF(x + cell / 2.0 + (unit(random) - 0.5) * 0.5, y + cell / 2.0 + (unit(random) - 0.5) * 0.5), radius,
                          radius);
        }
    return dots;
}

// A red round seal of the seller (its name, its taxpayer number across the middle, "发票专用章")
// centred at (x, y) of the sheet.
void DrawSeal(QPainter& p, double x, double y, const QString& name, const QString& id, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const QColor red(205 + static_cast<int>(unit(random) * 40), 30 + static_cast<int>(unit(random) * 50),
                     35 + static_cast<int>(unit(random) * 45));
    // The seal is turned up to 20 degrees either way about its own centre; save and restore keep
    // that turn from reaching the marks drawn later.
    p.save();
    p.translate(x, y);
    p.rotate((unit(random) - 0.5) * 40);
    p.setPen(QPen(red, 9 + unit(random) * 4));
    p.setBrush(Qt::NoBrush);
    const double rx = 190 + unit(random) * 30, ry = 135 + unit(random) * 25;
    p.drawEllipse(QPointF(0, 0), rx, ry);
    p.setPen(QPen(red, 2));
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(34);
    p.setFont(f);
    p.drawText(QRectF(-rx * 0.8, -ry * 0.78, rx * 1.6, 50), Qt::AlignCenter, name);
    f.setPixelSize(30);
    f.setFamily(QStringLiteral("DejaVu Sans Mono"));
    p.setFont(f);
    p.drawText(QRectF(-rx * 0.9, -22, rx * 1.8, 44), Qt::AlignCenter, id);
    f.setFamily(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(36);
    p.setFont(f);
    p.drawText(QRectF(-rx * 0.7, ry * 0.25, rx * 1.4, 50), Qt::AlignCenter, QStringLiteral("发票专用章"));
    p.restore();
}

// A blue ball-pen mark over a value whose text line starts at (x, y) of the sheet and is `width` long:
// a tick, or a line struck across it.
void DrawPen(QPainter& p, double x, double y, double width, double height, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const QColor blue(15 + static_cast<int>(unit(random) * 40), 30 + static_cast<int>(unit(random) * 40),
                      120 + static_cast<int>(unit(random) * 60));
    p.setPen(QPen(blue, 3 + unit(random) * 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // About half of the marks are ticks placed somewhere along the value; the others strike
    // through it and stick out 20 sheet pixels at both ends.
    if (unit(random) < 0.5) {
        const double cx = x + width * (0.2 + 0.6 * unit(random)), cy = y + height * 0.7;
        path.moveTo(cx - 30, cy - 25);
        path.quadTo(cx - 15, cy + 5, cx - 5, cy + 22);
        path.quadTo(cx + 30, cy - 40, cx + 70, cy - 75);
    } else {
        const double y0 = y + height * (0.2 + 0.6 * unit(random)), y1 = y + height * (0.2 + 0.6 * unit(random));
        path.moveTo(x - 20, y0);
        path.quadTo(x + width / 2, (y0 + y1) / 2 + (unit(random) - 0.5) * 20, x + width + 20, y1);
    }
    p.drawPath(path);
}

// A photocopy: a grey ground, darker toward one side, toner flecks and the drum's streaks.
void Photocopy(QImage& image, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int w = image.width(), h = image.height();
    // The ground is 200 to 225 at mid-page and shifts by up to 7.5 toward each side: ground 210
    // with slope 10 runs from 205 at the left to 215 at the right.
    const double ground = 200 + unit(random) * 25, slope = (unit(random) - 0.5) * 30;
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double level = std::clamp(ground + slope * (x / static_cast<double>(w) - 0.5), 150.0, 245.0);
            // Scaling, not subtracting, turns white paper into the ground's grey and leaves black
            // at 0.
            row[x] = static_cast<uchar>(row[x] * level / 255.0);
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // The count grows with the area: two million pixels get between 250 and 750 flecks.
    const int flecks = static_cast<int>(w * static_cast<double>(h) / 4000 * (0.5 + unit(random)));
    for (int i = 0; i < flecks; ++i) {
        const int shade = 20 + static_cast<int>(unit(random) * 90);
        p.setBrush(QColor(shade, shade, shade));
        p.drawEllipse(QPointF(unit(random) * w, unit(random) * h), 0.6 + unit(random) * 1.8, 0.6 + unit(random) * 1.8);
    }
    const int streaks = 1 + static_cast<int>(unit(random) * 4);
    // Multiplying can only darken, so a streak crossing black print does not lighten it.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (int i = 0; i < streaks; ++i) {
        const int shade = 90 + static_cast<int>(unit(random) * 90);
        p.setPen(QPen(QColor(shade, shade, shade), 1 + unit(random) * 3));
        if (unit(random) < 0.75) {
            const double x = unit(random) * w;
            p.drawLine(QPointF(x, 0), QPointF(x + (unit(random) - 0.5) * 6, h));
        } else {
            const double y = unit(random) * h;
            p.drawLine(QPointF(0, y), QPointF(w, y + (unit(random) - 0.5) * 6));
        }
    }
}

// Works in place on an 8-bit grey image. The order of the steps matters: the grain comes after the
// blur so that it stays sharp, and thresholding follows all the noise, so the noise ends up as
// black or white specks.
void Degrade(QImage& image, const Degradation& look) {
    // A generator of its own keeps this damage independent of how many numbers the needles, marks
    // and photocopy have drawn.
    std::mt19937 random(look.seed * 2654435761u + 17u);
    const int w = image.width(), h = image.height();
    // The fraction is dropped, so 1.7 means one pass. Each pass averages 3 by 3 pixels read from a
    // copy, since reading the image itself would mix in pixels already blurred. The outermost
    // pixels keep their values.
    for (int pass = 0; pass < static_cast<int>(look.blur); ++pass) {
        QImage copy = image.copy();
        for (int y = 1; y + 1 < h; ++y) {
            const uchar* up = copy.constScanLine(y - 1);
            const uchar* mid = copy.constScanLine(y);
            const uchar* down = copy.constScanLine(y + 1);
            uchar* out = image.scanLine(y);
            for (int x = 1; x + 1 < w; ++x)
                out[x] = static_cast<uchar>((up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + mid[x] + mid[x + 1] + down[x - 1] +
                                             down[x] + down[x + 1]) / 9);
        }
    }
    // The test also guards the distribution, which requires a deviation above zero.
    if (look.noise > 0) {
        std::normal_distribution<double> grain(0.0, look.noise);
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x) row[x] = static_cast<uchar>(std::clamp(row[x] + grain(random), 0.0, 255.0));
        }
    }
    // Flecks invert a pixel, so they show on paper and in ink alike; salt and pepper replace it
    // with black or white in equal shares.
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (look.flecks > 0) {
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                if (chance(random) < look.flecks) row[x] = static_cast<uchar>(255 - row[x]);
        }
    }
    if (look.saltPepper > 0) {
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                if (chance(random) < look.saltPepper) row[x] = chance(random) < 0.5 ? 0 : 255;
        }
    }
    // A pixel equal to the threshold turns white. With a JPEG quality set as well, the compression
    // below can bring greys back.
    if (look.oneBit)
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x) row[x] = row[x] < look.threshold ? 0 : 255;
        }
    // Zero or less skips the compression and values above 100 count as 100. If encoding or
    // decoding fails, the image stays as it was.
    if (look.jpegQuality > 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (image.save(&buffer, "JPG", std::min(look.jpegQuality, 100))) {
            QImage back;
            if (back.loadFromData(bytes, "JPG")) image = back.convertToFormat(QImage::Format_Grayscale8);
        }
    }
}

// The grey a scanner makes of a colour page.
QImage ScannedGrey(const QImage& colour) {
    // The source must have 32-bit pixels, because its rows are read as QRgb; the caller converts
    // to RGB32 first.
    QImage grey(colour.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < colour.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < colour.width(); ++x) out[x] = platform::image::GreyOf(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
    }
    return grey;
}

}  // namespace

// Fonts and text painting need a GUI application. One that the test program already made is kept,
// and repeated calls do nothing.
void EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication keeps referring to argc and argv for its whole life, so they must be static.
    static int argc = 1;
    static char name[] = "invoice-pages";
    static char* argv[] = {name, nullptr};
    // Not deleted: it serves all later pages until the process ends.
    new QGuiApplication(argc, argv);
}

// The same seed gives the same area. Only the first 437 bytes are filled, exactly what the four
// symbols carry; whatever follows stays zero.
CipherAreaBytes MakeCipherArea(unsigned seed) {
    std::mt19937 random(seed * 7919u + 11u);
    CipherAreaBytes area{};
    for (std::size_t i = 0; i < 437; ++i) area[i] = static_cast<std::uint8_t>(random() & 0xFF);
    // Old 108-character layout: bit 5 of b52 XOR b23 clear; not agent-issued: character 65 is not "-".
    area[52] = static_cast<std::uint8_t>((area[52] & ~0x20) | (area[23] & 0x20));
    // Character 65 is the low half of byte 32 (2 * 32 + 1 = 65), and 0x0B there prints as "-".
    // Flipping the lowest bit makes it 0x0A, "+".
    if ((area[32] & 0x0F) == 0x0B) area[32] ^= 0x01;
    // Byte 53 holds the low 8 bits of the sum of bytes 0 to 52, so it has to follow the
    // adjustments of bytes 32 and 52. A sum of 6700 gives 6700 - 26 * 256 = 44, or 0x2C.
    unsigned sum = 0;
    for (std::size_t i = 0; i < 53; ++i) sum += area[i];
    area[53] = static_cast<std::uint8_t>(sum & 0xFF);
    return area;
}

// Builds 41 bytes and their checksum, printed as 84 symbols. The adjustments come before a byte is
// added to the sum; otherwise the checksum would not match the printed text.
std::string Make84Cipher(unsigned seed) {
    std::mt19937 random(seed * 104729u + 3u);
    std::uint8_t bytes[42];
    unsigned sum = 0;
    for (int i = 0; i < 41; ++i) {
        bytes[i] = static_cast<std::uint8_t>(random() & 0xFF);
        if (i == 32 && (bytes[i] & 0x0F) == 0x0B) bytes[i] ^= 0x01;
        // Byte 40 prints as characters 80 and 81; this keeps them from being ">>" by making them
        // "><".
        if (i == 40 && bytes[i] == 0xFF) bytes[i] = 0xFE;
        sum += bytes[i];
    }
    bytes[41] = static_cast<std::uint8_t>(sum & 0xFF);
    return Hex(bytes, 42, kSymbols);
}

// The first 54 bytes, checksum included, give 108 characters.
std::string CipherText108(const CipherAreaBytes& area) { return Hex(area.data(), 54, kSymbols); }
// Continues right after the checksum: bytes 54 to 389 become 672 hex digits, all from the random
// part of the area.
std::string HzmwText(const CipherAreaBytes& area) { return Hex(area.data() + 54, 336, "0123456789ABCDEF"); }

// Unknown numbers share the default with 0 and 1; the bold of font 1 is added in ValueFont.
const char* FontName(int font) {
    switch (font) {
        case 2: return "WenQuanYi Micro Hei Mono";
        case 3: return "Liberation Mono";
        case 4: return "FreeMono";
        default: return "DejaVu Sans Mono";
    }
}

const char* CjkFontName(int font) {
    switch (font) {
        case 1: return "AR PL UKai CN";
        case 2: return "WenQuanYi Zen Hei";
        default: return "AR PL UMing CN";
    }
}

// Returns false with the reason in the error text. A failure while drawing leaves no image, but
// when only the result file fails the image is already written.
bool WriteInvoicePage(const InvoicePage& page, const std::string& imagePath, std::string& error) {
    EnsureGuiApplication();
    const Degradation& look = page.look;
    // Needles, marks and photocopy draw from this one generator in turn, so switching needles on
    // also moves the seals and pen strokes of the same seed.
    std::mt19937 random(look.seed * 40503u + 7u);
    const double resolution = look.dpi / static_cast<double>(sh::kDotsPerInch);
    const QSize size(static_cast<int>(std::lround(sh::kWidth * resolution)), static_cast<int>(std::lround(sh::kHeight * resolution)));
    platform::recognition::RecognitionResult result;

    // The pre-printed form.
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(255);
    {
        QPainter p(&image);
        PlaceSheet(p, image, look, resolution);
        DrawForm(p, std::clamp(look.formInk, 0, 255));
    }

    // The print layer, shifted as the printer placed it.
    QImage print(size, QImage::Format_Grayscale8);
    // The print has its own white layer so that needles and ink strength change it without
    // touching the pre-printed form.
    print.fill(255);
    QTransform sheetToPage;
    {
        QPainter p(&print);
        PlaceSheet(p, print, look, resolution);
        // Kept for the marks, which are painted later on another image and must follow the same
        // scale and skew to land on their values.
        sheetToPage = p.transform();
        const int dx = look.printOffsetX, dy = look.printOffsetY;
        // A value moves by the offset of the whole print plus its own. Names and goods lines take
        // only the common offset.
        const auto at = [&](PlacedValue v) { return Offset{dx + look.placed[v].x, dy + look.placed[v].y}; };
        const auto value = [&](const sh::Box& box, const std::string& text, const QFont& font, PlacedValue v) {
            DrawValue(p, box, QString::fromStdString(text), font, at(v).x, at(v).y);
        };
        p.setPen(QPen(Qt::black, 2));
        value(sh::kCode, page.code, ValueFont(look, 46), kPlaceCode);
        value(sh::kNumber, page.number, ValueFont(look, 46), kPlaceNumber);
        // The flag for a Chinese date matters only when no Chinese font is chosen; a chosen one
        // already prints the date.
        QFont dateFont = look.cjkDate && look.cjkFont < 0 ? Font(QStringLiteral("WenQuanYi Zen Hei"), 36) : CjkFont(look, 36);
        dateFont.setLetterSpacing(QFont::AbsoluteSpacing, look.dateSpacing);
        DrawValue(p, sh::kDate, PrintedDate(page.date), dateFont, at(kPlaceDate).x, at(kPlaceDate).y);
        if (!page.machine.empty()) {
            DrawCaption(p, 130, 182, QStringLiteral("机器编号:"));
            value(sh::kMachine, page.machine, ValueFont(look, 36), kPlaceMachine);
        }
        DrawValue(p, sh::kBuyerName, QString::fromStdString(page.buyerName), CjkFont(look, 36), dx, dy);
        value(sh::kBuyerId, page.buyerId, ValueFont(look, 38), kPlaceBuyerId);
        DrawValue(p, sh::kSellerName, QString::fromStdString(page.sellerName), CjkFont(look, 36), dx, dy);
        value(sh::kSellerId, page.sellerId, ValueFont(look, 38), kPlaceSellerId);
        value(sh::kAmount, "¥" + page.amount, ValueFont(look, 38), kPlaceAmount);
        value(sh::kTax, "¥" + page.tax, ValueFont(look, 38), kPlaceTax);
        // Goods beyond the form's lines are not printed, although the result file still receives
        // the full list.
        for (std::size_t i = 0; i < page.goods.size() && i < static_cast<std::size_t>(sh::kGoodsLines); ++i) {
            const int y = sh::kGoodsFirstLine + static_cast<int>(i) * sh::kGoodsLinePitch;
            const auto line = [&](sh::Box b) { return sh::Box{b.x, y, b.width, b.height}; };
            DrawValue(p, line(sh::kGoodsName), QString::fromStdString(page.goods[i].name), CjkFont(look, 32), dx, dy);
            DrawValue(p, line(sh::kGoodsUnit), QString::fromStdString(page.goods[i].unit), CjkFont(look, 32), dx, dy);
            DrawValue(p, line(sh::kGoodsQuantity), QString::fromStdString(page.goods[i].quantity), ValueFont(look, 32), dx, dy);
        }
        if (page.antiCounterfeit) {
            // The codes stand where the reader looks for them unless moved on their own.
            const Offset shift = look.placed[kPlaceCipher];
            for (int k = 0; k < 4; ++k) {
                // The payload starts with the symbol's index as a digit, "0" to "3", followed by
                // its share of the area. The last share starts at 3 * 109 = 327 and takes 110
                // bytes, ending at 437.
                std::string payload(1, static_cast<char>(0x30 + k));
                payload.append(reinterpret_cast<const char*>(page.cipherArea.data()) + 109 * k,
                               static_cast<std::size_t>(kPayloadLengths[k] - 1));
                const auto rows = ZintModules(payload, error);
                // Without zint the page fails here with the error set, before an image file is
                // made.
                if (rows.empty()) return false;
                // One symbol and its gap take 43 * 5 + 40 = 255 sheet pixels, so the third starts
                // at 1310 + 2 * 255 = 1820 when not shifted.
                const int left = kSymbolLeft + shift.x + k * (kModules * kModule + kSymbolGap);
                for (int r = 0; r < kModules; ++r)
                    for (int c = 0; c < kModules; ++c)
                        if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '1')
                            p.fillRect(left + c * kModule, kSymbolTop + shift.y + r * kModule, kModule, kModule, Qt::black);
            }
        } else {
            // Four rows of the printed cipher at a fixed pitch.
            const int rowLength = static_cast<int>((page.cipher.size() + 3) / 4);
            // The row length is a quarter of the text, rounded up: 84 characters make rows of 21,
            // 108 make rows of 27. Each character is centred in a cell of fixed width, so the
            // columns line up whatever the font's advance.
            p.setFont(ValueFont(look, 40));
            const QRect box(sh::kCipherArea.x + 14 + at(kPlaceCipher).x, sh::kCipherFirstRow + at(kPlaceCipher).y,
                            rowLength * kCipherPitch, 4 * sh::kCipherRowPitch);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < rowLength; ++c) {
                    // Characters fill row by row: with rows of 27, the third row starts at index
                    // 54. The check ends a last row that the text does not fill.
                    const std::size_t i = static_cast<std::size_t>(r * rowLength + c);
                    if (i >= page.cipher.size()) break;
                    p.drawText(QRect(box.x() + c * kCipherPitch, box.y() + r * sh::kCipherRowPitch, kCipherPitch, sh::kCipherRowHeight),
                               Qt::AlignCenter, QString(QChar(page.cipher[i])));
                }
            result.cipher = page.cipher;
            // The result needs page pixels. For a skewed page this is the upright rectangle around
            // the turned box, so it is somewhat larger than the text.
            const QRect onPage = p.transform().mapRect(box);
            result.cipherBox = platform::recognition::CipherBox{onPage.x(), onPage.y(), onPage.width(), onPage.height()};
            // One confidence for each character of the cipher, all the same.
            result.confidence.assign(page.cipher.size(), page.confidence);
        }
    }
    if (look.needles) print = NeedlePrint(print, resolution, random);
    const double ink = std::clamp(look.ink, 0.0, 1.0);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        const uchar* printed = print.constScanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            // Ink 1 keeps the print as drawn and ink 0 makes it vanish. Black at ink 0.6 gives 255
            // - 153 = 102, and over a form line of grey 200 that becomes 200 * 102 / 255 = 80.
            const double layer = 255.0 - (255.0 - printed[x]) * ink;
            row[x] = static_cast<uchar>(std::lround(row[x] * layer / 255.0));
        }
    }

    // Marks on the paper: seals and pen strokes lie over the print and are scanned to grey.
    if (look.marks != 0) {
        QImage colour = image.convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&colour);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setTransform(sheetToPage);
            // Multiplying lets the print show through a seal or a pen stroke, as it would on
            // paper.
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            const auto origin = [&](const sh::Box& box, PlacedValue v) {
                return QPointF(box.x + look.printOffsetX + look.placed[v].x, box.y + look.printOffsetY + look.placed[v].y);
            };
            const QString sellerName = QString::fromStdString(page.sellerName), sellerId = QString::fromStdString(page.sellerId);
            if (look.marks & kSealOverSeller)
                DrawSeal(p, sh::kSellerName.x + look.printOffsetX + 140 + unit(random) * 300,
                         sh::kSellerName.y + look.printOffsetY + 26 + (unit(random) - 0.5) * 60, sellerName, sellerId, random);
            if (look.marks & kSealOverAmount) {
                const QPointF at = origin(sh::kAmount, kPlaceAmount);
                DrawSeal(p, at.x() + 60 + unit(random) * 220, at.y() + 28 + (unit(random) - 0.5) * 60, sellerName, sellerId, random);
            }
            // Estimates the width of a printed character as 0.6 of the font size: 46 * 0.6 = 27.6
            // sheet pixels at scale 1, so a value of 10 characters gets a mark 276 wide.
            const double digit = 46 * 0.6 * look.fontScale;
            if (look.marks & kPenOverCode) {
                const QPointF at = origin(sh::kCode, kPlaceCode);
                DrawPen(p, at.x(), at.y(), digit * static_cast<double>(page.code.size()), sh::kCode.height, random);
            }
            if (look.marks & kPenOverNumber) {
                const QPointF at = origin(sh::kNumber, kPlaceNumber);
                DrawPen(p, at.x(), at.y(), digit * static_cast<double>(page.number.size()), sh::kNumber.height, random);
            }
            if (look.marks & kPenOverAmount) {
                const QPointF at = origin(sh::kAmount, kPlaceAmount);
                // The extra character is the "¥" printed before the amount.
                DrawPen(p, at.x(), at.y(), 38 * 0.6 * look.fontScale * static_cast<double>(page.amount.size() + 1),
                        sh::kAmount.height, random);
            }
        }
        image = ScannedGrey(colour);
    }

    // The sheet's way through the scanner.
    if (look.upsideDown) image = image.transformed(QTransform().rotate(180)).convertToFormat(QImage::Format_Grayscale8);
    // Follows the turn, so the shading and streaks belong to the copier's glass and not to the
    // sheet.
    if (look.photocopy) Photocopy(image, random);
    Degrade(image, look);
    platform::image::GreyImage grey;
    grey.width = image.width();
    grey.height = image.height();
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
    // Copied row by row because QImage may pad its rows to a multiple of four bytes, while this
    // buffer is packed.
    for (int y = 0; y < grey.height; ++y)
        std::memcpy(grey.pixels.data() + static_cast<std::size_t>(y) * grey.width, image.constScanLine(y),
                    static_cast<std::size_t>(grey.width));
    // Only ".png" and ".PNG" go through Qt; other endings, including mixed case, are left to
    // WriteGreyImage.
    const std::string extension = std::filesystem::path(imagePath).extension().string();
    bool written = false;
    if (extension == ".png" || extension == ".PNG")
        written = image.save(QString::fromStdString(imagePath), "PNG") || (error = "cannot write " + imagePath, false);
    else
        written = platform::image::WriteGreyImage(imagePath, grey, error);
    if (!written) return false;
    if (!page.resultFile) return true;
    result.result = page.result;
    // For the symbol kind the cipher text, its box and its confidences are left unset, as only the
    // branch with printed rows fills them.
    result.kind = page.antiCounterfeit ? 1 : 0;
    result.code = page.code;
    result.number = page.number;
    result.date = page.date;
    result.buyerId = page.buyerId;
    result.sellerId = page.sellerId;
    result.amount = page.amount;
    result.tax = page.tax;
    result.machine = page.machine;
    result.buyerName = page.buyerName;
    result.sellerName = page.sellerName;
    result.goods = page.goods;
    std::ofstream out(platform::recognition::ResultFilePath(imagePath), std::ios::binary | std::ios::trunc);
    out << platform::recognition::FormatRecognitionResult(result);
    // A file that could not be opened is caught here too, since output to an unopened stream sets
    // its failure state.
    if (!out) {
        error = "cannot write the result file";
        return false;
    }
    return true;
}

}  // namespace invoicepages
