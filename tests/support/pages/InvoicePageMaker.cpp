#include "tests/support/pages/InvoicePageMaker.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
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

#include "platform/image/PageImageWriter.h"
#include "platform/recognition/SheetLayout.h"

namespace invoicepages {
namespace {

// Where the cipher area's codes stand: the place the Han Xin reader looks for them.
constexpr int kSymbolLeft = 1310, kSymbolTop = 312, kModule = 5, kSymbolGap = 40, kModules = 43;
constexpr int kPayloadLengths[4] = {110, 110, 110, 111};
constexpr char kSymbols[] = "0123456789+-*/<>";
constexpr int kCipherPitch = 34;

void EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "invoice-pages";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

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
    char name[] = "/tmp/invoice-payload-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        error = "cannot make a temporary file";
        return {};
    }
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
                    const int d = (*c >= '0' && *c <= '9') ? *c - '0' : (*c >= 'A' && *c <= 'F') ? *c - 'A' + 10 : -1;
                    if (d < 0) continue;
                    for (int b = 3; b >= 0; --b) bits += ((d >> b) & 1) ? '1' : '0';
                }
                if (!bits.empty()) rows.push_back(bits.substr(0, kModules));
            }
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

QFont ValueFont(const Degradation& look, int pixels) {
    QFont f = Font(QString::fromLatin1(FontName(look.font)), pixels, look.font == 1);
    f.setFamilies({QString::fromLatin1(FontName(look.font)), QStringLiteral("WenQuanYi Zen Hei")});
    return f;
}

// A value's text line, left-aligned in its box and centred on the box's middle line.
void DrawValue(QPainter& p, const sh::Box& box, const QString& text, const QFont& font, int dx, int dy) {
    p.setFont(font);
    p.drawText(QRect(box.x + dx, box.y + dy, 1400, box.height), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void DrawCaption(QPainter& p, int x, int y, const QString& text, int pixels = 30) {
    p.setFont(Font(QStringLiteral("WenQuanYi Zen Hei"), pixels));
    p.drawText(QRect(x, y, 600, 52), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The date as printed: "yymmdd" -> "20yy年mm月dd日".
QString PrintedDate(const std::string& date) {
    if (date.size() != 6) return QString::fromStdString(date);
    const std::string century = date[0] == '9' ? "19" : "20";
    return QString::fromStdString(century + date.substr(0, 2) + "年" + date.substr(2, 2) + "月" + date.substr(4, 2) + "日");
}

void Degrade(QImage& image, const Degradation& look) {
    std::mt19937 random(look.seed * 2654435761u + 17u);
    const int w = image.width(), h = image.height();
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
    if (look.noise > 0) {
        std::normal_distribution<double> grain(0.0, look.noise);
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x) row[x] = static_cast<uchar>(std::clamp(row[x] + grain(random), 0.0, 255.0));
        }
    }
    if (look.specks > 0) {
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                if (chance(random) < look.specks) row[x] = static_cast<uchar>(255 - row[x]);
        }
    }
    if (look.oneBit)
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x) row[x] = row[x] < 128 ? 0 : 255;
        }
}

}  // namespace

CipherAreaBytes MakeCipherArea(unsigned seed) {
    std::mt19937 random(seed * 7919u + 11u);
    CipherAreaBytes area{};
    for (std::size_t i = 0; i < 437; ++i) area[i] = static_cast<std::uint8_t>(random() & 0xFF);
    // Old 108-character layout: bit 5 of b52 XOR b23 clear; not agent-issued: character 65 is not "-".
    area[52] = static_cast<std::uint8_t>((area[52] & ~0x20) | (area[23] & 0x20));
    if ((area[32] & 0x0F) == 0x0B) area[32] ^= 0x01;
    unsigned sum = 0;
    for (std::size_t i = 0; i < 53; ++i) sum += area[i];
    area[53] = static_cast<std::uint8_t>(sum & 0xFF);
    return area;
}

std::string Make84Cipher(unsigned seed) {
    std::mt19937 random(seed * 104729u + 3u);
    std::uint8_t bytes[42];
    unsigned sum = 0;
    for (int i = 0; i < 41; ++i) {
        bytes[i] = static_cast<std::uint8_t>(random() & 0xFF);
        if (i == 32 && (bytes[i] & 0x0F) == 0x0B) bytes[i] ^= 0x01;
        if (i == 40 && bytes[i] == 0xFF) bytes[i] = 0xFE;
        sum += bytes[i];
    }
    bytes[41] = static_cast<std::uint8_t>(sum & 0xFF);
    return Hex(bytes, 42, kSymbols);
}

std::string CipherText108(const CipherAreaBytes& area) { return Hex(area.data(), 54, kSymbols); }
std::string HzmwText(const CipherAreaBytes& area) { return Hex(area.data() + 54, 336, "0123456789ABCDEF"); }

const char* FontName(int font) {
    switch (font) {
        case 2: return "WenQuanYi Micro Hei Mono";
        default: return "DejaVu Sans Mono";
    }
}

bool WriteInvoicePage(const InvoicePage& page, const std::string& imagePath, std::string& error) {
    EnsureGuiApplication();
    const Degradation& look = page.look;
    const double resolution = look.dpi / static_cast<double>(sh::kDotsPerInch);
    QImage image(static_cast<int>(std::lround(sh::kWidth * resolution)), static_cast<int>(std::lround(sh::kHeight * resolution)),
                 QImage::Format_Grayscale8);
    image.fill(255);
    platform::recognition::RecognitionResult result;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // Sheet pixels onto the page: resolution and form scale about the page's middle, then the skew.
        p.translate(image.width() / 2.0, image.height() / 2.0);
        p.rotate(look.skewDegrees);
        p.scale(resolution * look.scale, resolution * look.scale);
        p.translate(-sh::kWidth / 2.0, -sh::kHeight / 2.0);
        const QColor formInk(look.formInk, look.formInk, look.formInk);
        p.setPen(QPen(formInk, 4));
        // The pre-printed form.
        p.drawRect(sh::kFrame.x, sh::kFrame.y, sh::kFrame.width, sh::kFrame.height);
        for (int y : {sh::kRuleBelowBuyer, sh::kRuleAboveTotals, sh::kRuleBelowTotals})
            p.drawLine(sh::kFrame.x, y, sh::kFrame.Right(), y);
        p.setPen(QPen(formInk, 3));
        p.drawLine(sh::kCipherAreaRule, sh::kFrame.y, sh::kCipherAreaRule, sh::kRuleBelowBuyer);
        p.drawLine(sh::kCipherAreaRule, sh::kRuleBelowTotals, sh::kCipherAreaRule, sh::kFrame.Bottom());
        p.setPen(QPen(formInk, 2));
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
        p.drawText(QRect(1262, 300, 36, 260), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("密码区"));

        // The printed values, shifted as the printer placed them.
        const int dx = look.printOffsetX, dy = look.printOffsetY;
        p.setPen(QPen(Qt::black, 2));
        DrawValue(p, sh::kCode, QString::fromStdString(page.code), ValueFont(look, 46), dx, dy);
        DrawValue(p, sh::kNumber, QString::fromStdString(page.number), ValueFont(look, 46), dx, dy);
        QFont dateFont = look.cjkDate ? Font(QStringLiteral("WenQuanYi Zen Hei"), 36) : ValueFont(look, 36);
        dateFont.setLetterSpacing(QFont::AbsoluteSpacing, look.dateSpacing);
        DrawValue(p, sh::kDate, PrintedDate(page.date), dateFont, dx, dy);
        if (!page.machine.empty()) {
            p.setPen(QPen(formInk, 2));
            DrawCaption(p, 130, 182, QStringLiteral("机器编号:"));
            p.setPen(QPen(Qt::black, 2));
            DrawValue(p, sh::kMachine, QString::fromStdString(page.machine), ValueFont(look, 36), dx, dy);
        }
        DrawValue(p, sh::kBuyerName, QString::fromStdString(page.buyerName), ValueFont(look, 36), dx, dy);
        DrawValue(p, sh::kBuyerId, QString::fromStdString(page.buyerId), ValueFont(look, 38), dx, dy);
        DrawValue(p, sh::kSellerName, QString::fromStdString(page.sellerName), ValueFont(look, 36), dx, dy);
        DrawValue(p, sh::kSellerId, QString::fromStdString(page.sellerId), ValueFont(look, 38), dx, dy);
        DrawValue(p, sh::kAmount, QString::fromStdString("¥" + page.amount), ValueFont(look, 38), dx, dy);
        DrawValue(p, sh::kTax, QString::fromStdString("¥" + page.tax), ValueFont(look, 38), dx, dy);
        for (std::size_t i = 0; i < page.goods.size() && i < static_cast<std::size_t>(sh::kGoodsLines); ++i) {
            const int y = sh::kGoodsFirstLine + static_cast<int>(i) * sh::kGoodsLinePitch;
            const auto at = [&](sh::Box b) { return sh::Box{b.x, y, b.width, b.height}; };
            DrawValue(p, at(sh::kGoodsName), QString::fromStdString(page.goods[i].name), ValueFont(look, 32), dx, dy);
            DrawValue(p, at(sh::kGoodsUnit), QString::fromStdString(page.goods[i].unit), ValueFont(look, 32), dx, dy);
            DrawValue(p, at(sh::kGoodsQuantity), QString::fromStdString(page.goods[i].quantity), ValueFont(look, 32), dx, dy);
        }
        if (page.antiCounterfeit) {
            for (int k = 0; k < 4; ++k) {
                std::string payload(1, static_cast<char>(0x30 + k));
                payload.append(reinterpret_cast<const char*>(page.cipherArea.data()) + 109 * k,
                               static_cast<std::size_t>(kPayloadLengths[k] - 1));
                const auto rows = ZintModules(payload, error);
                if (rows.empty()) return false;
                const int left = kSymbolLeft + k * (kModules * kModule + kSymbolGap);
                for (int r = 0; r < kModules; ++r)
                    for (int c = 0; c < kModules; ++c)
                        if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '1')
                            p.fillRect(left + c * kModule, kSymbolTop + r * kModule, kModule, kModule, Qt::black);
            }
        } else {
            // Four rows of the printed cipher at a fixed pitch.
            const int rowLength = static_cast<int>((page.cipher.size() + 3) / 4);
            const QFont mono = ValueFont(look, 40);
            p.setFont(mono);
            const QRect box(sh::kCipherArea.x + 14 + dx, sh::kCipherFirstRow + dy, rowLength * kCipherPitch,
                            4 * sh::kCipherRowPitch);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < rowLength; ++c) {
                    const std::size_t i = static_cast<std::size_t>(r * rowLength + c);
                    if (i >= page.cipher.size()) break;
                    p.drawText(QRect(box.x() + c * kCipherPitch, box.y() + r * sh::kCipherRowPitch, kCipherPitch, sh::kCipherRowHeight),
                               Qt::AlignCenter, QString(QChar(page.cipher[i])));
                }
            result.cipher = page.cipher;
            const QRect onPage = p.transform().mapRect(box);
            result.cipherBox = platform::recognition::CipherBox{onPage.x(), onPage.y(), onPage.width(), onPage.height()};
            result.confidence.assign(page.cipher.size(), page.confidence);
        }
    }
    Degrade(image, look);
    platform::image::GreyImage grey;
    grey.width = image.width();
    grey.height = image.height();
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
    for (int y = 0; y < grey.height; ++y)
        std::memcpy(grey.pixels.data() + static_cast<std::size_t>(y) * grey.width, image.constScanLine(y),
                    static_cast<std::size_t>(grey.width));
    const std::string extension = std::filesystem::path(imagePath).extension().string();
    bool written = false;
    if (extension == ".png" || extension == ".PNG")
        written = image.save(QString::fromStdString(imagePath), "PNG") || (error = "cannot write " + imagePath, false);
    else
        written = platform::image::WriteGreyImage(imagePath, grey, error);
    if (!written) return false;
    if (!page.resultFile) return true;
    result.result = page.result;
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
    if (!out) {
        error = "cannot write the result file";
        return false;
    }
    return true;
}

}  // namespace invoicepages
