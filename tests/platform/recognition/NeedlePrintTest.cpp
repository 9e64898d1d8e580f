// Needle print told from every other kind of page: the dot-matrix pages of the page maker (several
// seeds, dot pitches and ribbons) are needle-printed; clean, photocopied, JPEG, salt-and-pepper, 1-bit
// and faded pages, whose ink is solid or grey for other reasons, are not (nor the faded pages whose
// darkened print, grey at its rims and with holes near the threshold, once passed for dots).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/FormPlacement.h"
#include "platform/recognition/NeedlePrint.h"
#include "platform/recognition/PageText.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/PageKinds.h"

using namespace platform::recognition;
using platform::image::GreyImage;

namespace {

struct KindCase {
    const char* kind;
    bool needles;
    std::vector<unsigned> seeds = {3u, 35u, 37u, 9001u};
    const char* name = nullptr;  // the kind's when null
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : c.kind); }

class NeedlePrintOf : public ::testing::TestWithParam<KindCase> {
protected:
    testsupport::TempDir dir;
};

TEST_P(NeedlePrintOf, KindIsToldByItsInk) {
    for (unsigned seed : GetParam().seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        invoicepages::KindOptions options;
        options.codes = false;
        const invoicepages::InvoicePage page = invoicepages::MakeKindPage(GetParam().kind, seed, options);
        const std::string path = dir.Path() + "/page.tif";
        std::string error;
        ASSERT_TRUE(invoicepages::WriteKindPage(page, GetParam().kind, path, error)) << error;
        GreyImage image, upright;
        ASSERT_TRUE(platform::image::LoadGreyImage(path, image, error)) << error;
        const FormPlacement form = FindForm(image, upright);
        ASSERT_TRUE(form.found);
        EXPECT_EQ(NeedlePrinted(PageText(upright, form)), GetParam().needles);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NeedlePrintOf,
                         ::testing::Values(KindCase{"needles", true}, KindCase{"clean", false}, KindCase{"photocopy", false},
                                           KindCase{"jpeg", false}, KindCase{"salt-pepper", false}, KindCase{"one-bit", false},
                                           KindCase{"faded", false}, KindCase{"faded", false, {2910u, 2931u, 2946u}, "faded_grey_rims"},
                                           KindCase{"dpi-300", false}),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name != nullptr ? info.param.name : info.param.kind; *c != '\0'; ++c)
                                 name += *c == '-' ? '_' : *c;
                             return name;
                         });

}  // namespace
