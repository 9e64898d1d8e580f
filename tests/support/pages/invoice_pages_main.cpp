// invoice-pages FOLDER COUNT [--first N] [--ordinary] [--buyer ID] [--date YYMMDD] [--result-files]
//   [--dpi D] [--scale S] [--skew DEG] [--offset X,Y] [--font F] [--blur N] [--noise SD] [--flecks P]
//   [--one-bit] [--seed N]: writes COUNT invoice pages A0001.tif, A0002.tif, ... (numbered from N) for
// the demo and by hand, looking scanned as the options say; with --result-files also the result files
// of the tests' stand-in engine. Anti-counterfeit pages unless --ordinary.
// invoice-pages FOLDER COUNT --kind K [--first N] [--seed S]: COUNT seeded pages of the kind K (see
// page-score --list), page n drawn from the seed S + n, each with its truth file A0001.truth beside it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/PageKinds.h"

// Font set-up of Qt keeps what it loaded until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt6Gui\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: invoice-pages FOLDER COUNT [--first N] [--ordinary] [--buyer ID] [--date YYMMDD] "
                             "[--result-files] [--dpi D] [--scale S] [--skew DEG] [--offset X,Y] [--font F] [--blur N] "
                             "[--noise SD] [--flecks P] [--one-bit] [--seed N]\n       invoice-pages FOLDER COUNT --kind K [--first N] [--seed S]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    int first = 1;
    invoicepages::InvoicePage page;
    std::string kind;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--first" && i + 1 < argc) first = std::atoi(argv[++i]);
        else if (a == "--kind" && i + 1 < argc) kind = argv[++i];
        else if (a == "--ordinary") page.antiCounterfeit = false;
        else if (a == "--buyer" && i + 1 < argc) page.buyerId = argv[++i];
        else if (a == "--date" && i + 1 < argc) page.date = argv[++i];
        else if (a == "--result-files") page.resultFile = true;
        else if (a == "--dpi" && i + 1 < argc) page.look.dpi = std::atoi(argv[++i]);
        else if (a == "--scale" && i + 1 < argc) page.look.scale = std::atof(argv[++i]);
        else if (a == "--skew" && i + 1 < argc) page.look.skewDegrees = std::atof(argv[++i]);
        else if (a == "--offset" && i + 1 < argc && std::sscanf(argv[i + 1], "%d,%d", &page.look.printOffsetX, &page.look.printOffsetY) == 2) ++i;
        else if (a == "--font" && i + 1 < argc) page.look.font = std::atoi(argv[++i]);
        else if (a == "--blur" && i + 1 < argc) page.look.blur = std::atof(argv[++i]);
        else if (a == "--noise" && i + 1 < argc) page.look.noise = std::atof(argv[++i]);
        else if (a == "--flecks" && i + 1 < argc) page.look.flecks = std::atof(argv[++i]);
        else if (a == "--one-bit") page.look.oneBit = true;
        else if (a == "--seed" && i + 1 < argc) page.look.seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "invoice-pages: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (page.look.dpi < 100 || page.look.dpi > 600 || page.look.scale < 0.5 || page.look.scale > 1.5) {
        std::fprintf(stderr, "invoice-pages: --dpi 100..600 and --scale 0.5..1.5\n");
        return 2;
    }
    if (count <= 0 || count > 9999 || first < 0 || first + count > 10000) {
        std::fprintf(stderr, "invoice-pages: COUNT 1..9999 and numbers below 10000\n");
        return 2;
    }
    std::filesystem::create_directories(folder);
    if (!kind.empty()) {
        if (!invoicepages::IsPageKind(kind)) {
            std::fprintf(stderr, "invoice-pages: no page kind %s\n", kind.c_str());
            return 2;
        }
        for (int n = first; n < first + count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/A%04d.tif", n);
            const auto kindPage = invoicepages::MakeKindPage(kind, page.look.seed + static_cast<unsigned>(n), {});
            std::string error;
            if (!invoicepages::WriteKindPage(kindPage, kind, folder + name, error)) {
                std::fprintf(stderr, "invoice-pages: %s\n", error.c_str());
                return 1;
            }
        }
        return 0;
    }
    for (int n = first; n < first + count; ++n) {
        char name[32], number[16];
        std::snprintf(name, sizeof name, "/A%04d.tif", n);
        std::snprintf(number, sizeof number, "%08d", n);
        page.number = number;
        if (page.antiCounterfeit)
            page.cipherArea = invoicepages::MakeCipherArea(static_cast<unsigned>(n));
        else
            page.cipher = invoicepages::Make84Cipher(static_cast<unsigned>(n));
        std::string error;
        if (!invoicepages::WriteInvoicePage(page, folder + name, error)) {
            std::fprintf(stderr, "invoice-pages: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
