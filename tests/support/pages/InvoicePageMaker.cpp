#include "tests/support/pages/InvoicePageMaker.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/image/PageImageWriter.h"

namespace invoicepages {
namespace {

constexpr int kPageWidth = 2400, kPageHeight = 1400;
// Where the cipher area's codes stand: the place the Han Xin reader looks for them.
constexpr int kSymbolLeft = 1310, kSymbolTop = 312, kModule = 5, kSymbolGap = 40, kModules = 43;
constexpr int kPayloadLengths[4] = {110, 110, 110, 111};
constexpr char kSymbols[] = "0123456789+-*/<>";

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

void DrawField(QPainter& p, int x, int y, const QString& label, const QString& value) {
    p.setFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), 26));
    p.drawText(x, y, label);
    p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 28));
    p.drawText(x + 260, y, value);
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

bool WriteInvoicePage(const InvoicePage& page, const std::string& imagePath, std::string& error) {
    EnsureGuiApplication();
    QImage image(kPageWidth, kPageHeight, QImage::Format_Grayscale8);
    image.fill(255);
    platform::recognition::RecognitionResult result;
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 3));
        p.drawRect(80, 200, kPageWidth - 160, kPageHeight - 350);
        p.drawLine(80, 640, kPageWidth - 80, 640);
        p.drawLine(kSymbolLeft - 70, 200, kSymbolLeft - 70, 640);
        p.setFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), 44));
        p.drawText(760, 120, QStringLiteral("增值税专用发票"));
        DrawField(p, 1700, 90, QStringLiteral("发票代码"), QString::fromStdString(page.code));
        DrawField(p, 1700, 150, QStringLiteral("发票号码"), QString::fromStdString(page.number));
        DrawField(p, 120, 150, QStringLiteral("开票日期"), QString::fromStdString(page.date));
        DrawField(p, 120, 280, QStringLiteral("购买方名称"), QString::fromStdString(page.buyerName));
        DrawField(p, 120, 350, QStringLiteral("纳税人识别号"), QString::fromStdString(page.buyerId));
        DrawField(p, 120, 1100, QStringLiteral("销售方名称"), QString::fromStdString(page.sellerName));
        DrawField(p, 120, 1170, QStringLiteral("纳税人识别号"), QString::fromStdString(page.sellerId));
        DrawField(p, 1500, 900, QStringLiteral("金额"), QString::fromStdString(page.amount));
        DrawField(p, 1500, 970, QStringLiteral("税额"), QString::fromStdString(page.tax));
        int y = 720;
        for (const auto& g : page.goods) {
            DrawField(p, 120, y, QString::fromStdString(g.name), QString::fromStdString(g.unit + "  " + g.quantity));
            y += 60;
        }
        p.setFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), 24));
        p.drawText(kSymbolLeft - 60, 420, QStringLiteral("密"));
        p.drawText(kSymbolLeft - 60, 520, QStringLiteral("区"));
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
            // Four rows of the printed cipher in the cipher area.
            const int rowLength = static_cast<int>((page.cipher.size() + 3) / 4);
            QFont mono(QStringLiteral("DejaVu Sans Mono"));
            mono.setPixelSize(40);
            p.setFont(mono);
            const QRect box(kSymbolLeft, 260, rowLength * 40, 4 * 80);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < rowLength; ++c) {
                    const std::size_t i = static_cast<std::size_t>(r * rowLength + c);
                    if (i >= page.cipher.size()) break;
                    p.drawText(QRect(box.x() + c * 40, box.y() + r * 80, 40, 80), Qt::AlignCenter, QString(QChar(page.cipher[i])));
                }
            result.cipher = page.cipher;
            result.cipherBox = platform::recognition::CipherBox{box.x(), box.y(), box.width(), box.height()};
            result.confidence.assign(page.cipher.size(), page.confidence);
        }
    }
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
