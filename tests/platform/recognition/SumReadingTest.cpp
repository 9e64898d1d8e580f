// The amount and the tax read from pages the page kinds draw, where one of them was once refused
// though read right, or not found: each is exact and sure.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/recognition/SumReading.h"
#include "tests/platform/recognition/EngineTest.h"
#include "tests/support/Oracle.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/PageKinds.h"

using namespace platform::recognition;

namespace {

class SumReading : public recognitiontest::EngineTest {};

TEST_F(SumReading, ExactAndSureWhereOnceRefusedOrMissed) {
    // The seeds draw these pages among anti-counterfeit ones, whose codes zint draws.
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    const struct {
        const char* kind;
        unsigned seed;
        const char* why;
        bool taxAlone = false;  // the amount stays doubtful for a cause of its own
    } pagesRead[] = {
        // The block's reading ran the amount and the tax into one word across both columns, and the
        // amount's point, a fleck to the amount's cells, was missing from its reading apart.
        {"clean", 2609, "amount and tax joined; a point too small for a cell"},
        // The tax printed on a rule along its characters' foot: a 3 there has lost no stroke to it.
        {"clean", 2623, "a sum on a rule along its foot"},
        // The window's reading took a sum's signs amiss ("26.17" for "¥6.17", "¥9223" for "¥9.23"), while
        // its digits agreed cell by cell with the reading apart.
        {"upside-down", 2604, "the \"¥\" read as a digit"},
        {"dpi-200", 2606, "the point read as a digit"},
        // A digit's glyph unlike the value's other prints of it, read alike twice: the partner, sure,
        // fits the sum and no other digit in that place.
        {"placed", 2934, "a glyph unlike its fellows, settled by the amount"},
        {"one-bit", 2944, "a glyph unlike its fellows, settled by the tax"},
        // The tax's 8 lost a stroke to the rule it was printed over and read as a 3 without it; its
        // line and its cells read with the rule gave the 8, which the amount fits.
        {"placed", 2925, "a digit read with the rule that took its stroke"},
        // Noise read beside the amount, run by the block's reading across the middle into a word whose
        // box covered the tax.
        {"salt-pepper", 2914, "noise beside the amount over the tax"},
        // The tax printed over an upright rule through its tenths and a rule across its units' tops:
        // read with the rules its line gave nothing, and the amount fits no other digit in those places.
        {"placed", 6001, "a line the rules left unread, settled by the amount"},
        // The tax's line read its signs and digits amiss ("2772" for "¥13.72"); its cells read apart
        // and their glyphs beside the amount's and the taxpayer numbers' agree, and the amount fits.
        {"dpi-300", 6010, "a line read amiss, its cells confirmed by their glyphs"},
        // A digit of the sum's line read otherwise than its cell read apart, surely ("¥983.31" for
        // "¥583.31", "¥994937.99" for "¥294937.22"), its "¥" and point where the cells put them: the
        // disputed glyphs look like the print's other glyphs of the cells' digits, and the partner
        // fits the cells' sum and not the line's.
        {"placed", 6038, "a digit misread by the line, its cell's glyph voting with the reading apart"},
        {"dpi-300", 6028, "digits misread by the line, their cells' glyphs voting with the reading apart"},
        // Two digits of the amount read alike twice, each unlike the amount's other print of it, one
        // in its cents, where no tax tells a cent apart: their glyphs are prints of the taxpayer
        // numbers' digits to the pixel.
        {"dpi-200", 6037, "glyphs unlike their fellows, prints of the taxpayer numbers' digits"},
        // The amount and the tax printed over one rule: the tax's 0s, their ink ending on it along
        // their tops, are prints of the taxpayer numbers' 0 beside the rule's rows (and unlike their
        // 6, 8 and 9 there); the tax, sure then, settles the amount's digits the rule ran through.
        {"print-shift", 14031, "digits on a rule, prints of the taxpayer numbers' digits beside its rows"},
        // The rule erased through the tax ran on past it and left a stub read apart as a "-" after its
        // last digit, which kept the cells' reading from being a sum.
        {"jpeg", 14022, "a rule's stub after the last digit"},
        // A photocopy's sums read once more on their lines left digits in question of which the sums
        // hold no other print: prints of them in a taxpayer number whose check holds settle them.
        {"photocopy", 14020, "questioned digits, prints of a checked taxpayer number's"},
        // The tax printed across the form's upright rule just under a rule across: where the two
        // rules cross, each one's erasing left the other's ink, a stub between the tax's digits that
        // its cells read apart as a second point, or as a character of its own.
        {"placed", 21002, "the rules' crossing left between the tax's digits"},
        {"print-shift", 21019, "the rules' crossing left between the tax's digits"},
        // A digit read alike twice, unlike the sum's other print of it, where the partner settles
        // nothing (a cent of the amount, the tax's last digit) or is itself so questioned: beside the
        // sum's other digits and the glyphs of the taxpayer numbers and the partner read surely, its
        // glyph looks markedly more like their prints of its digit than like any other symbol's.
        {"upside-down", 14018, "a glyph unlike its fellows in a place the tax cannot settle, voted its digit"},
        {"dpi-200", 21023, "both sums with a glyph unlike its fellows, each voted its digit"},
        // A piece of the rule above the tax, left beside its last digits where the rule's erasing
        // stopped, was taken for ink beside the value; the amount waited on the tax to settle a digit.
        {"salt-pepper", 27008, "a rule's piece beside the tax"},
        // A 6 set alone on the strip of cells was read as a 6 and a second character: read by itself
        // it is the line's 6, surely (with the same rule's piece beside the tax).
        {"salt-pepper", 27012, "a crowded 6 read by itself; a rule's piece beside the tax"},
        {"dpi-300", 27009, "a crowded 6 read by itself"},
        // The tax placed towards the amount, read whole across the middle between the sums' columns:
        // split there, neither column found it.
        {"placed", 21033, "the tax read whole across the middle between the columns"},
        {"placed", 21037, "the tax read whole across the middle between the columns"},
        // The rule along the amount's tops took the bar of its 7, read then unsurely as a 7 twice:
        // the tax fits the amount and no other digit in that place.
        {"placed", 27015, "a 7 under the bar where a rule took its bar, settled by the tax"},
        // The block's reading took a digit of the amount and the noise beyond it, out past the tax, for
        // one wide character: the part of the joined word on the amount's side hid the tax from its search.
        {"salt-pepper", 21023, "the amount's part of a joined word reaching over the tax", true},
        // A fleck beside the amount read with it as a sign: "-¥676.37", "¥227.49." are no sum's shape,
        // and the amount was not found at all.
        {"salt-pepper", 31002, "a fleck before the \"¥\" read as a \"-\""},
        {"one-bit", 31032, "a fleck past the second decimal read as a \".\""},
        // The grains the erasing of the rule under the amount left along its feet: one stood in the
        // word's box as a cell of its own (in the point's place, the point then too small a blob
        // beside it to be a cell), another joined to a digit's foot, which then reached below the line.
        {"salt-pepper", 31001, "grains of an erased rule below the amount's feet"},
        {"photocopy", 31042, "a grain of an erased rule below the amount's feet"},
        // Dots of toner between the amount's characters, each a cell of a point's shape: read apart as
        // more points than a sum has ("¥174..5030.61"), or read with the word right after its "¥"
        // ("¥.91413.53", no sum's shape: not found).
        {"photocopy", 31021, "toner dots between two digits"},
        {"photocopy", 31037, "a toner dot right after the \"¥\""},
        // A rule along the tax's tops took the bar of its last 7, read alike twice: its partner fits it to
        // the cent and a 6 or an 8 as well, but neither a 1 nor a 2, which is what a lost or an added
        // stroke makes of a 7.
        {"print-shift", 20039, "a 7 whose bar a rule took, its look-alikes fitting no rate"},
        // The tax's line read without its "¥" and its point ("1167"), its cells confidently as
        // "¥151.67", which the amount, sure, fits and no look-alike of the digits the line read otherwise.
        {"print-shift", 20037, "a line that lost its signs, its cells' sum singled out by the amount"},
        // The form's upright rule ran through the tax's point, which went whole with it: its cells read
        // confidently as the "¥" and digits, a point's place empty between them, and the amount fits.
        {"print-shift", 20194, "the tax's point erased with an upright rule"},
        {"placed", 20074, "the tax's point erased with an upright rule"},
        // The tax's line read its signs amiss ("221079112" for "¥210797.72", "¥877" for "¥817.71"), and a
        // digit of it could be taken for one the fellows print nowhere (a 1 for a 4, an 8 for a 0): its
        // glyph cannot be voted down, but the amount fits the tax and not the tax with that digit.
        {"clean", 36013, "a line read amiss, a digit's look-alike refuted by the amount"},
        {"dpi-200", 36018, "a line read amiss, a digit's look-alike refuted by the amount"},
        // Both lines read their signs amiss ("22251" for "¥22.51", "298" for "¥2.93"): each sum's cells
        // voted by their glyphs beside the taxpayer numbers' alone, and the two fit each other.
        {"clean", 36050, "both lines read amiss, both sums confirmed by their glyphs"},
        // The tax printed over a rule, its line read with the rule another sum ("9.91" for "¥0.91",
        // "6.20" for "¥0.20") in a digit the rule crossed: the amount fits the tax, neither the line's
        // other reading nor a look-alike of the digits the rule may have changed.
        {"placed", 42035, "a line read with the rule as another sum, settled by the amount"},
        {"placed", 20056, "a line read with the rule as another sum, settled by the amount"},
        // The tax printed over a rule that took the stroke telling its digit ("144864.01" read twice
        // without the rule, "144864.91" by its line with it): the amount fits the line's reading with
        // the rule, and neither the other nor a look-alike of the digit; both sums are sure.
        {"print-shift", 42022,
         "a digit the rule's erasing changed, its line's reading with the rule chosen by the amount"},
        {"placed", 20002, "a digit the rule's erasing changed, its line's reading with the rule chosen by the amount"},
        // The window's reading of a page cleared of flecks found no tax at all; its line read alone gave it
        // with a fleck before its "¥" ("-¥660.61"), or only its last digits ("33" for "¥51.33", whose
        // cells read apart give the sum). Neither sum was sure without the other.
        {"salt-pepper", 20089, "a tax found on its line alone, a fleck before its sign"},
        {"salt-pepper", 20009, "a tax found on its line alone, its cells read apart"},
        // A sum printed on the rule under its row, its digits' feet erased with it: the rows above are
        // prints of the fellows' digits, though the page's noise set them further apart than clean prints
        // (or no print of a digit they could pass for stands among the fellows).
        {"faded", 42049, "digits whose feet lay on the rule, beside noisy fellows"},
        {"photocopy", 42034, "digits whose feet lay on the rule, beside noisy fellows"},
        // And a dot of the noise past its second decimal read apart as a second point.
        {"salt-pepper", 42048, "a dot past the last decimal; digits whose feet lay on the rule"},
        // A sum printed over a rule, a digit the rule crossed left to its partner, which fits it and fits
        // it too with that digit read as one look-alike, a cent off the due tax (the amount's 6 of
        // "¥25.68" as a 5, the tax's last 9 of "¥16619.59" as an 8): beside the rule's rows its glyph
        // is a print of the taxpayer numbers' digit, clearly apart from their prints of that look-alike.
        {"print-shift", 45437, "a cent the tax cannot tell, a print of its digit beside the rule"},
        {"print-shift", 45425, "the tax's last digit, a print of its digit beside the rule"},
        // Both sums over the rule, each with digits left to the other ("¥730.39" and "¥94.95"): the
        // amount's 3 in its cents fits the tax as a 2 too, whatever the tax's digits in question; its
        // glyph beside the rule is the taxpayer numbers' 3 and not their 2, and the tax, its own
        // look-alikes then fitting no amount, is settled by it.
        {"print-shift", 45428, "both sums left to each other, a cent settled by its print beside the rule"},
        // The tax printed under a rule along its tops that ran on above the boxes its erasing left the
        // digits ("¥2.20"): a 2's crown went with the band, its fellows' prints standing taller than the
        // rows beside the box leave room for; beside every row of the band it is a print of a 2, clearly
        // apart from the prints of the 7 that would fit the amount as well.
        {"print-shift", 20142,
         "a digit's crown taken by a band running on past its box, a print of its digit beside the band"},
        // The tax's line read with the rule as another sum ("¥04333.43" for "¥64333.43": the rule along
        // its tops closed the 6 into a 0), which the amount refutes; its digits the rule crossed, each a
        // print of its digit beside the rule's rows, clearly apart from the look-alikes the amount fits.
        {"print-shift", 20135,
         "the ruled line's other reading refuted by the amount, the digits settled by their prints beside the rule"},
        // The tax printed over the form's upright rule, which ran through its 5 ("¥1401.5.96": the
        // digit's ink either side of the rule read as signs): the digits clear of the rule stand one to
        // a pitch with one character's room left on the rule, and the amount fits one digit there
        // alone; the tax's last 6, which a 5 would fit as well, is a print of the amount's 6.
        {"placed", 45820, "a digit the form's upright rule took, found by the amount"},
        // The tax printed over the form's upright rule, what its erasing left of the digit there read
        // as a character of its own ("¥50371.935" for "¥50371.35", the 3's left read as a 9 over the
        // 3's box) or joined to the digit beside it ("¥86.24" for "¥860.24", "¥46086.30" for
        // "¥460868.30" with its point read weakly): the characters clear of those stand one to a pitch,
        // and the amount fits one filling of the room left alone.
        {"placed", 54818, "a piece of the digit the form's upright rule took, read apart"},
        {"placed", 54837, "a digit read joined to what the form's upright rule left of the next"},
        {"placed", 54877, "a digit read joined to what the form's upright rule left of the next, a weak point"},
        // The tax placed towards the amount, read whole across the middle between the columns, where
        // the amount's "¥" stood beyond the window's edge: read "468.04", the amount still held its column.
        {"placed", 20134, "the tax across the middle beside an amount read without its sign"},
        // A scan coarser or finer than the sheet, a sum left in question at the scan's size: the tax on
        // the rule under its row, its line read with the rule giving nothing ("¥45945.13" at 200 dpi),
        // and an amount whose line and cells read two digits amiss ("¥91826.47" for "¥21836.47" at 300
        // dpi). Read again on the page scaled to the sheet's size, every check as on the page, each is
        // sure as printed.
        {"dpi-200", 20132, "a tax on the rule, sure at the sheet's size"},
        {"dpi-300", 20136, "an amount read amiss at the scan's size, sure at the sheet's"},
        // The tax printed on the rule under its row ("¥42.18"), its line read with the rule giving
        // nothing and its 8, whose foot stood in the rule with no ink ending on it, read there in its
        // cell as a 2: the 8 is left to the amount with the digits whose ink ended on the rule, and the
        // amount fits none of their look-alikes.
        {"print-shift", 54275, "an 8 read with the rule run into its foot, left to the amount"},
        // The tax printed on the rule under its row ("¥9.64"), its line reading its 9 as a 2 and its cell,
        // read apart, a 9: the digit is left to the amount, which fits the cells' sum and no look-alike.
        {"placed", 58213, "a digit on the rule read otherwise by its line and its cell, chosen by the amount"},
        // The amount printed over a rule through its digits ("¥635363.93"), its last 3, a cent the tax
        // cannot tell, left to the tax: the rule's erasing took ink beside the 3 in its rows, its box
        // wider than the taxpayer numbers' 3, of which it is a print beside those rows; its left side
        // stands open between its arms, no 8, whose print there comes as near as two prints of one digit.
        {"print-shift", 61765, "a cent on a rule, its box widened by the erasing, its shape no 8"},
        // The amount's line read its last 5 as a 9 ("¥76.79"), its cells apart as "¥76.75", the tax of
        // 1 % fitting both: the cell's glyph was voted a 5 over the print's 9s, and the line's reading
        // is no longer one the tax must tell apart.
        {"print-shift", 61788, "a cent read otherwise by the line, voted down by the glyphs"},
        // The tax printed on the rule under its row, which took its point ("¥196899.38", its line read
        // "¥196899328"): its cells give the sum, and the amount fits it a cent either way. Its last 8,
        // read alike by its line and its cell, lost ink to the rule along its foot alone, which makes no
        // other digit read as an 8: only the digits the line read otherwise are the amount's to refute.
        {"print-shift", 66847, "a tax whose point the rule along its feet took, its last digit's foot alone on it"},
    };
    for (const auto& p : pagesRead) {
        invoicepages::InvoicePage page;
        const SheetReading reading = ReadKindPage(p.kind, p.seed, page);
        if (!p.taxAlone) {
            EXPECT_EQ(reading.amount.value, page.amount) << p.kind << " " << p.seed << ": " << p.why;
            EXPECT_FALSE(reading.amount.doubtful) << p.kind << " " << p.seed << ": " << p.why;
        }
        EXPECT_EQ(reading.tax.value, page.tax) << p.kind << " " << p.seed << ": " << p.why;
        EXPECT_FALSE(reading.tax.doubtful) << p.kind << " " << p.seed << ": " << p.why;
    }
}

// A sum's line read with the rules as another sum (`contested`): the partner, sure, chooses that
// reading only where it fits it, not the value, and no look-alike of the digits in question.
struct ContestedCase {
    const char* name;
    std::string value, contested;
    std::vector<std::size_t> bound;  // symbols already left to the partner
    std::string partner;
    bool isAmount, partnerDoubtful;
    std::string expected;  // the value after, "" where it stays
};

void PrintTo(const ContestedCase& c, std::ostream* os) { *os << c.name; }

class ContestedReading : public ::testing::TestWithParam<ContestedCase> {};

Value SumValue(const std::string& sum) {
    Value v;
    v.found = true;
    v.reading = FieldReading{sum, 95, false};
    Symbol yuan;
    yuan.text = "¥", yuan.left = 0, yuan.right = 10, yuan.bottom = 20;
    v.word.Add(yuan);
    for (std::size_t k = 0; k < sum.size(); ++k) {
        Symbol c;
        c.text = std::string(1, sum[k]);
        c.left = 12 * static_cast<int>(k + 1), c.right = c.left + 10, c.bottom = 20;
        v.word.Add(c);
    }
    return v;
}

TEST_P(ContestedReading, ChosenOnlyWhereThePartnerSinglesItOut) {
    const ContestedCase& c = GetParam();
    Value v = SumValue(c.value);
    v.contested = c.contested;
    v.partnerBound = c.bound;
    Value partner = SumValue(c.partner);
    partner.reading.doubtful = c.partnerDoubtful;
    ContestedReadingChosenByPartner(v, partner, c.isAmount);
    const std::string after = c.expected.empty() ? c.value : c.expected;
    EXPECT_EQ(v.reading.value, after);
    EXPECT_EQ(v.word.text, "¥" + after);
    EXPECT_EQ(v.partnerChose, !c.expected.empty());
    if (!c.expected.empty()) {
        EXPECT_EQ(v.contested, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sums, ContestedReading,
    ::testing::Values(
        // 4828830.23 at 3 % is 144864.91: the tenths' 9 (not the 0 read twice) fits, and no 0, 3, 4 or 8 there.
        ContestedCase{"TaxTenthsChosen", "144864.01", "144864.91", {8}, "4828830.23", false, false, "144864.91"},
        ContestedCase{"TaxTenthsChosenThoughNoneLeftYet", "31919.49", "31919.39", {}, "531989.76", false, false, "31919.39"},
        // The amount's reading with the rule fits the tax, the value not.
        ContestedCase{"AmountChosen", "1000.00", "1600.00", {}, "208.00", true, false, "1600.00"},
        // A tax's last digit: 1000.60 at 13 % is 130.08, and its look-alike 130.09 fits as well to the cent.
        ContestedCase{"TaxLastDigit", "130.03", "130.08", {}, "1000.60", false, false, ""},
        // The value fits too: nothing to choose.
        ContestedCase{"ValueFitsAsWell", "0.04", "0.05", {}, "5.17", false, false, ""},
        // A partner doubtful witnesses for nothing.
        ContestedCase{"PartnerDoubtful", "144864.01", "144864.91", {8}, "4828830.23", false, true, ""},
        // The units' 0 alone the amount would settle, but the tax's last 8, already left to it, it
        // cannot: 130.09 fits as well.
        ContestedCase{"BoundDigitInDoubt", "136.08", "130.08", {6}, "1000.60", false, false, ""},
        ContestedCase{"UnitsChosen", "136.08", "130.08", {}, "1000.60", false, false, "130.08"},
        // Other lengths are other sums, not another digit.
        ContestedCase{"OtherLength", "44.49", "844.49", {}, "109.78", true, false, ""}),
    [](const ::testing::TestParamInfo<ContestedCase>& i) { return std::string(i.param.name); });

// The amount and the tax weighed together where they do not fit: a sum that stands on its own readings
// (sure, nothing erased across it, nothing left to its partner) beside a partner doubtful by its own
// readings stays sure, on a print where two readings alike witness; otherwise both are in question.
struct MisfitCase {
    const char* name;
    std::string amount, tax;
    bool amountDoubtful, taxDoubtful;
    bool ruleAcrossAmount;  // a rule of the form erased across the amount's box
    bool witness;           // two readings alike witness on this print (no loose dots, no photocopy)
    bool amountAfter, taxAfter;  // doubtful after
    // The tax sure by its own readings but for these symbols left to the amount, or another reading of
    // its line.
    std::vector<std::size_t> taxBound = {};
    std::string taxContested = {};
};

void PrintTo(const MisfitCase& c, std::ostream* os) { *os << c.name; }

class MisfitPair : public ::testing::TestWithParam<MisfitCase> {};

TEST_P(MisfitPair, OnlyTheDoubtfulOneIsBlamed) {
    const MisfitCase& c = GetParam();
    Value amount = SumValue(c.amount), tax = SumValue(c.tax);
    amount.reading.doubtful = c.amountDoubtful;
    tax.reading.doubtful = c.taxDoubtful;
    tax.partnerBound = c.taxBound;
    tax.contested = c.taxContested;
    ErasedRules erased;
    if (c.ruleAcrossAmount) erased.rules.push_back(ErasedRule{-20, 8, 200, 11, {}});
    FieldReading amountField = amount.reading, taxField = tax.reading;
    MoneyChecks(amount, tax, false, false, amountField, taxField, c.witness && SumStandsOnItsReadings(amount, erased),
                c.witness && SumStandsOnItsReadings(tax, erased));
    EXPECT_EQ(amountField.doubtful, c.amountAfter);
    EXPECT_EQ(taxField.doubtful, c.taxAfter);
    EXPECT_EQ(amountField.value, c.amount);
    EXPECT_EQ(taxField.value, c.tax);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, MisfitPair,
    ::testing::Values(
        // 7.24 at 13 % is 0.94: the tax's misread 6.94, doubtful by its own readings, is the one wrong.
        MisfitCase{"AmountStandsBesideDoubtfulTax", "7.24", "6.94", false, true, false, true, false, true},
        // 17745.37 at 9 % is 1597.08: the amount read 11745.37, under the bar, is the one wrong.
        MisfitCase{"TaxStandsBesideDoubtfulAmount", "11745.37", "1597.08", true, false, false, true, true, false},
        // A tax above 17 % of the amount tells a misreading as surely as another rate.
        MisfitCase{"TaxAboveAnyRate", "60077.92", "547011.00", true, false, false, true, true, false},
        // Both sure by their own readings: either may be the misread one.
        MisfitCase{"BothSure", "7.24", "6.94", false, false, false, true, true, true},
        // A rule erased across the amount may have taken a stroke both its readings miss alike: the
        // doubtful tax is the one witness left against it.
        MisfitCase{"AmountOverRule", "7.24", "6.94", false, true, true, true, true, true},
        // On a print where noise clings to digits (loose dots, a photocopy's flecks) two readings alike
        // are no witness.
        MisfitCase{"NoWitnessOnThisPrint", "7.24", "6.94", false, true, false, false, true, true},
        // A pair that fits is left as its readings made it.
        MisfitCase{"Fits", "7.24", "0.94", false, true, false, true, false, true},
        // Two readings alike of a clean print took the amount's 1 for a 4 ("¥335949.51" for
        // "¥335919.51"): 335919.51 at 9 % is the doubtful tax's 30232.76, which no one digit of the tax
        // read otherwise makes fit 335949.51. The misreading may be the amount's: both are in question.
        MisfitCase{"AmountLookAlikeFitsTax", "335949.51", "30232.76", false, true, false, true, true, true},
        // The tax's 1 so taken for a 4: 1234.56 at 9 % is 111.11.
        MisfitCase{"TaxLookAlikeFitsAmount", "1234.56", "411.11", true, false, false, true, true, true},
        // A one-bit tax whose 5 the threshold closed into a 9, read so twice: 85.52 at 3 % is 2.57. No
        // stroke lost or added makes a 9 of a 5, yet one digit of the tax read otherwise fits the amount
        // and no one digit of the amount fits the tax as read.
        MisfitCase{"TaxOneDigitOtherwiseFitsAmount", "85.52", "2.97", true, false, false, true, true, true},
        // 5418616.35 at 3 % is 162558.49: the tax read 162558.46 fits the amount's 6 read as a 5 as
        // well, but one misread digit of the tax tells the misfit as well: the amount stands.
        MisfitCase{"EitherOneDigitOff", "5418616.35", "162558.46", false, true, false, true, false, true},
        // The tax sure but for its tenths' 1, left to the amount: 85940.96 at 6 % is 5156.46, a 4
        // the 1 may be taken for. What the tax left in question tells the misfit.
        MisfitCase{"TaxDigitInQuestionTellsIt", "85940.96", "5156.16", false, false, false, true, false, true, {6}},
        // Its hundreds' 1 left in question instead: neither a 4 nor a 7 there fits, so the tax's
        // other digits, sure, witness against the amount.
        MisfitCase{"TaxDigitInQuestionTellsNothing", "85940.96", "5156.16", false, false, false, true, true, true, {2}},
        // The tax's line read with the rule gave another sum, which fits.
        MisfitCase{"TaxOtherReadingTellsIt", "3119656.62", "93589.74", false, false, false, true, false, true, {}, "93589.70"},
        MisfitCase{"TaxOtherReadingTellsNothing", "3119656.62", "93589.74", false, false, false, true, true, true, {}, "93589.76"}),
    [](const ::testing::TestParamInfo<MisfitCase>& i) { return std::string(i.param.name); });

// Digits of a sum left to its partner for a rule crossing them: where the rule took no ink of them but
// along their foot (`footBound`), the partner must refute only what a stroke lost there makes of each
// (a 2 without its base read as a 7 or a 1, an 8 opened at its foot as a 9 or a 3, a 0 as a 9, a 6
// as a 5);
// otherwise whatever a stroke lost or added makes of it.
struct FootBoundCase {
    const char* name;
    std::string amount, tax;
    std::vector<std::size_t> bound, footBound;  // symbols of the amount left to the tax, and of those the ones along the foot
    bool amountAfter;  // doubtful after
};

void PrintTo(const FootBoundCase& c, std::ostream* os) { *os << c.name; }

class FootBoundDigits : public ::testing::TestWithParam<FootBoundCase> {};

TEST_P(FootBoundDigits, SettledByThePartnerAgainstWhatTheirFootMakesOfThem) {
    const FootBoundCase& c = GetParam();
    Value amount = SumValue(c.amount), tax = SumValue(c.tax);
    amount.partnerBound = c.bound;
    amount.footBound = c.footBound;
    FieldReading amountField = amount.reading, taxField = tax.reading;
    SumsSettled(amount, tax, amountField, taxField);
    EXPECT_EQ(amountField.doubtful, c.amountAfter);
    EXPECT_FALSE(taxField.doubtful);
    EXPECT_EQ(amountField.value, c.amount);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, FootBoundDigits,
    ::testing::Values(
        // 19.78 at 13 % is 2.57, and so is 19.70 to the cent: an 8 whose foot lay on the rule reads as
        // no other digit, so only a 2 for the 1 or the 7, or a 0 or an 8 for the 9, could be misread
        // there, and none of those fits.
        FootBoundCase{"FootAloneSettled", "19.78", "2.57", {1, 2, 4, 5}, {1, 2, 4, 5}, false},
        // The same digits left to the partner for a rule through them: the 8 may be a 0.
        FootBoundCase{"ThroughTheDigits", "19.78", "2.57", {1, 2, 4, 5}, {}, true},
        FootBoundCase{"OneOfThemThroughTheDigit", "19.78", "2.57", {1, 2, 4, 5}, {1, 2, 4}, true},
        // 24.71 at 13 % is 3.21, and 24.72 is too: the last 1 may be a 2 whose base went with the rule.
        FootBoundCase{"ATwoWithoutItsBaseFits", "24.71", "3.21", {1, 2, 4, 5}, {1, 2, 4, 5}, true},
        // Sums that do not fit settle nothing.
        FootBoundCase{"Misfit", "29.78", "2.57", {1, 2, 4, 5}, {1, 2, 4, 5}, true}),
    [](const ::testing::TestParamInfo<FootBoundCase>& i) { return std::string(i.param.name); });

// A tax printed across the frame's upright rule, which ran along the left side of its first digit: the
// erasing took the 0's left arc and both readings took what was left for a 2. 15.33 at 16 % is 2.45,
// 2.46 to the cent, and at 3 % it is 0.46: only the digits a stroke makes of a 2 are refuted, so the
// partner settles the 2 unless it is known that the whole side of the digit may be gone.
TEST(SumsSettled, DigitAnUprightRuleRanBesideMayHaveBeenAnyDigit) {
    for (const bool side : {false, true}) {
        Value amount = SumValue("15.33"), tax = SumValue("2.46");
        tax.partnerBound = {1};
        if (side) tax.sideBound = {1};
        FieldReading amountField = amount.reading, taxField = tax.reading;
        SumsSettled(amount, tax, amountField, taxField);
        EXPECT_EQ(taxField.doubtful, side) << (side ? "its side along the rule" : "a stroke in question");
        EXPECT_FALSE(amountField.doubtful);
    }
}

// A sum's line the rules left unread ("¥42.18", printed on a rule along its digits' feet, whose ink
// ended on it in the 2 and the 1), its cells read with the rules: where they differ only in digits the
// rule may have changed, those are left to the partner. A digit with its foot in the rule is one such
// even where no ink of it ended there: the rule's ink run into its foot reads as another (an 8 with a
// flat foot as a 2).
struct RulesCrossCase {
    const char* name;
    ErasedRule rule;
    std::vector<std::string> withRules;
    bool left;                       // the sum's digits left to the partner
    std::vector<std::size_t> bound;  // and which, where so
};

void PrintTo(const RulesCrossCase& c, std::ostream* os) {
    *os << c.name;
}

class RulesCrossUnreadLine : public ::testing::TestWithParam<RulesCrossCase> {};

TEST_P(RulesCrossUnreadLine, LeavesToThePartnerOnlyDigitsTheRuleMayHaveChanged) {
    const RulesCrossCase& c = GetParam();
    Value v = SumValue("42.18");
    const std::vector<std::string> first = {"¥", "4", "2", ".", "1", "8"};
    EXPECT_EQ(LeftToPartnerWhereRulesCross({c.rule}, first, c.withRules, FieldReading{}, true, v), c.left);
    std::vector<std::size_t> bound = v.partnerBound;
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(bound, c.left ? c.bound : std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Sums, RulesCrossUnreadLine,
    ::testing::Values(
        RulesCrossCase{"AsReadButWhereInkEnded",
                       ErasedRule{0, 15, 80, 21, {29, 53}},
                       {"¥", "4", "7", ".", "1", "8"},
                       true,
                       {2, 4}},
        RulesCrossCase{"NoCellsRead", ErasedRule{0, 15, 80, 21, {29, 53}}, {}, true, {2, 4}},
        RulesCrossCase{"EightWithItsFootInTheRule",
                       ErasedRule{0, 15, 80, 21, {29, 53}},
                       {"¥", "4", "2", ".", "1", "2"},
                       true,
                       {2, 4, 5}},
        // The rule ends before the 8: nothing of the rule's runs into its foot.
        RulesCrossCase{
            "EightBesideTheRule", ErasedRule{0, 15, 57, 21, {29, 53}}, {"¥", "4", "2", ".", "1", "2"}, false, {}},
        // The "¥" is no digit the partner could settle.
        RulesCrossCase{
            "SignReadOtherwise", ErasedRule{0, 15, 80, 21, {29, 53}}, {"2", "4", "2", ".", "1", "8"}, false, {}}),
    [](const ::testing::TestParamInfo<RulesCrossCase>& i) { return std::string(i.param.name); });

// A sum on a rule along its digits' feet ("¥42.18", ink ending on the rule in the 2 and the 1) whose
// line read the 2 as a 7, its foot gone with the rule, while its cells read apart gave the 2: where the
// cells, each read confidently and alone, differ only in digits the rule may have changed, their sum
// is the other reading its partner must tell apart, and those digits are left to the partner.
struct CellsOnRuleCase {
    const char* name;
    ErasedRule rule;
    std::vector<std::string> cells;
    std::vector<int> confidence;
    std::vector<bool> crowded;
    bool left;  // left to the partner, the cells' sum contested
};

void PrintTo(const CellsOnRuleCase& c, std::ostream* os) { *os << c.name; }

class CellsDifferOnRule : public ::testing::TestWithParam<CellsOnRuleCase> {};

TEST_P(CellsDifferOnRule, LeavesToThePartnerOnlyWhereTheRuleMayHaveChangedTheDigit) {
    const CellsOnRuleCase& c = GetParam();
    Value v = SumValue("47.18");
    const std::vector<std::string> first = {"¥", "4", "7", ".", "1", "8"};
    CellsReading apart;
    apart.characters = c.cells, apart.confidence = c.confidence, apart.crowded = c.crowded;
    apart.Recount();
    const std::regex money(R"(¥(-?\d{1,9}\.\d\d))");
    EXPECT_EQ(LeftToPartnerWhereCellsDifferOnRule({c.rule}, first, apart, money, v), c.left);
    std::vector<std::size_t> bound = v.partnerBound;
    std::sort(bound.begin(), bound.end());
    const std::vector<std::size_t> changed = {2, 4};  // the 7 and the 1, where ink ended on the rule
    EXPECT_EQ(bound, c.left ? changed : std::vector<std::size_t>{});
    EXPECT_EQ(v.contested, c.left ? std::string("42.18") : std::string());
    EXPECT_EQ(v.reading.value, "47.18");
}

const ErasedRule kRuleAlongFeet{0, 15, 80, 21, {29, 53}};
const std::vector<int> kSure(6, 95);
const std::vector<bool> kApart(6, false);

INSTANTIATE_TEST_SUITE_P(
    Sums, CellsDifferOnRule,
    ::testing::Values(
        CellsOnRuleCase{"DigitWhereInkEnded", kRuleAlongFeet, {"¥", "4", "2", ".", "1", "8"}, kSure, kApart, true},
        // The 4 stands on the rule with no ink ending there: the cells' 9 is no stroke the rule took.
        CellsOnRuleCase{"DigitTheRuleLeftWhole", kRuleAlongFeet, {"¥", "9", "7", ".", "1", "8"}, kSure, kApart, false},
        // No rule under the 7: the readings differ on a digit nothing took a stroke of.
        CellsOnRuleCase{"RuleBesideTheDigit",
                        ErasedRule{48, 15, 80, 21, {53}},
                        {"¥", "4", "2", ".", "1", "8"},
                        kSure,
                        kApart,
                        false},
        CellsOnRuleCase{
            "CellReadWeakly", kRuleAlongFeet, {"¥", "4", "2", ".", "1", "8"}, {95, 95, 60, 95, 95, 95}, kApart, false},
        CellsOnRuleCase{"CellCrowded",
                        kRuleAlongFeet,
                        {"¥", "4", "2", ".", "1", "8"},
                        kSure,
                        {false, false, true, false, false, false},
                        false},
        // The cells' point elsewhere make another sum, not another digit.
        CellsOnRuleCase{"PointElsewhere", kRuleAlongFeet, {"¥", "4", "2", "1", ".", "8"}, kSure, kApart, false},
        CellsOnRuleCase{"ReadAlike", kRuleAlongFeet, {"¥", "4", "7", ".", "1", "8"}, kSure, kApart, false}),
    [](const ::testing::TestParamInfo<CellsOnRuleCase>& i) { return std::string(i.param.name); });

// A sum's cells where a rule across its top was erased: the "¥" (its cell 14 pixels wide, 20 high)
// and its digits a pitch of 21 apart, with one more cell than the characters read. The piece is
// joined to the "¥" only where it is the tip of the sign's arm: small, in its upper half, reaching
// over its right edge.
struct YuanPieceCase {
    const char* name;
    InkBlob piece;
    bool joined;
};

void PrintTo(const YuanPieceCase& c, std::ostream* os) { *os << c.name; }

class YuanSplitByRule : public ::testing::TestWithParam<YuanPieceCase> {};

TEST_P(YuanSplitByRule, JoinsOnlyTheArmsTipToTheSign) {
    const YuanPieceCase& c = GetParam();
    std::vector<InkBlob> cells = {{0, 3, 14, 23}, c.piece};
    for (const int left : {23, 44, 65}) cells.push_back({left, 0, left + 14, 23});
    cells.push_back({86, 18, 91, 23});  // the point
    for (const int left : {100, 121}) cells.push_back({left, 0, left + 14, 23});
    const std::vector<InkBlob> before = cells;
    const std::size_t characters = cells.size() - 1;  // "¥", three digits, the point, two decimals
    EXPECT_EQ(YuanArmJoined(cells, characters), c.joined);
    if (c.joined) {
        ASSERT_EQ(cells.size(), characters);
        EXPECT_EQ(cells[0].left, 0);
        EXPECT_EQ(cells[0].right, c.piece.right);
        EXPECT_EQ(cells[1].left, 23);
    } else {
        EXPECT_EQ(cells.size(), before.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sums, YuanSplitByRule,
    ::testing::Values(YuanPieceCase{"ArmsTipOverItsRightEdge", {12, 3, 18, 6}, true},
                      // Beside the sign, not over it: a piece of something else (the first digit's top).
                      YuanPieceCase{"PieceBesideTheSign", {15, 3, 21, 6}, false},
                      // At the sign's foot: a fleck, no arm.
                      YuanPieceCase{"PieceAtItsFoot", {12, 19, 18, 22}, false},
                      // As high as half a character: no tip of an arm.
                      YuanPieceCase{"TallPiece", {12, 3, 18, 15}, false}),
    [](const ::testing::TestParamInfo<YuanPieceCase>& i) { return std::string(i.param.name); });

// A sum whose partner was not found has no fit to witness for it: it stays sure only where each of its
// digits is a print of that digit in a value read surely. Glyphs are rings, those marked "|" with a bar
// down their middle (two readings alike may take such a clean glyph for the ring).
struct LoneSumCase {
    const char* name;
    std::string read;             // the sum's symbols as read, one glyph each
    std::string drawn;            // "o" a ring, "|" a ring with a bar, " " no glyph of a digit (the point)
    std::vector<std::string> ids;  // the numbers read surely: "symbol:glyph" pairs
    bool partnerFound;
    bool doubtful;
};

void PrintTo(const LoneSumCase& c, std::ostream* os) { *os << c.name; }

class LoneSum : public ::testing::TestWithParam<LoneSumCase> {};

TEST_P(LoneSum, SureOnlyWhereItsDigitsArePrintedInTheNumbers) {
    const LoneSumCase& c = GetParam();
    constexpr int kPitch = 30, kTop = 40, kW = 17, kH = 25;
    platform::image::GreyImage page{600, 200, std::vector<std::uint8_t>(600 * 200, 250)};
    const auto glyph = [&](int x0, int y0, char shape) {
        InkBlob cell{x0, y0, x0 + kW, y0 + kH, 0, 0};
        if (shape == ' ') {  // a point
            for (int y = y0 + kH - 4; y < y0 + kH; ++y)
                for (int x = x0 + 6; x < x0 + 10; ++x) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 10;
            return InkBlob{x0 + 6, y0 + kH - 4, x0 + 10, y0 + kH, 0, 0};
        }
        for (int y = y0; y < y0 + kH; ++y)
            for (int x = x0; x < x0 + kW; ++x) {
                const bool ring = x < x0 + 3 || x >= x0 + kW - 3 || y < y0 + 3 || y >= y0 + kH - 3;
                const bool bar = shape == '|' && x >= x0 + 7 && x < x0 + 10;
                if (ring || bar) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 10;
            }
        return cell;
    };
    Value sum;
    sum.found = true;
    for (std::size_t k = 0; k < c.read.size(); ++k) {
        const InkBlob cell = glyph(20 + kPitch * static_cast<int>(k), kTop, c.drawn[k]);
        Symbol s;
        s.text = std::string(1, c.read[k]), s.confidence = 95;
        s.left = cell.left, s.top = cell.top, s.right = cell.right, s.bottom = cell.bottom;
        sum.word.Add(s);
    }
    sum.reading = FieldReading{c.read, 95, false};
    ValueGlyphs id;
    for (std::size_t k = 0; k < c.ids.size(); ++k) {
        id.cells.push_back(glyph(20 + kPitch * static_cast<int>(k), kTop + 100, c.ids[k][2]));
        id.symbols.push_back(c.ids[k].substr(0, 1));
    }
    Value partner;
    partner.found = c.partnerFound;
    FieldReading field = sum.reading;
    const FormPlacement form;
    UnprintedSumWithoutPartnerDoubted(page, PageText(page, form), sum, partner, {id}, field);
    EXPECT_EQ(field.doubtful, c.doubtful);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, LoneSum,
    ::testing::Values(LoneSumCase{"EachDigitPrintedInANumber", "01.0", "o| o", {"0:o", "1:|"}, false, false},
                      // Read as a 0 twice, a barred glyph is no print of the numbers' ringed 0s.
                      LoneSumCase{"AGlyphUnlikeThePrintsOfItsDigit", "01.0", "o| |", {"0:o", "1:|"}, false, true},
                      LoneSumCase{"ADigitTheNumbersDoNotPrint", "01.0", "o| o", {"1:|"}, false, true},
                      // Beside its partner the fit witnesses for it: the prints are not asked.
                      LoneSumCase{"APartnerFound", "01.0", "o| |", {"1:|"}, true, false}),
    [](const ::testing::TestParamInfo<LoneSumCase>& i) { return std::string(i.param.name); });

// A sum not found because an upright rule took one of its digits: the word "¥" + `before` + (the rule)
// + `after`, the characters a pitch apart and the rule through the room left between them. Its digit
// there is the one the partner fits alone, where no other digit in the place of another would fit
// with some digit there, unless that one's glyph is a print of a fellow's (the page prints a fellow's
// glyph and the sum's last read character alike).
struct LostDigitCase {
    const char* name;
    std::string before, after;
    int room;  // the pitches between the last character before the rule and the first after it
    std::string partner;
    bool isAmount;
    std::string expected;  // "" where it is not found
    bool partnerDoubtful = false;
    // A character read over the rule's cut: its box from the room's first pitch onto the rule (the
    // digit there read joined to what the rule left of the next), or over the rule's left edge alone
    // with a piece read before it overlapping it (`piece`).
    std::string cut = "";
    bool piece = false;
    int pointConfidence = 95;
};

void PrintTo(const LostDigitCase& c, std::ostream* os) { *os << c.name; }

class LostDigit : public ::testing::TestWithParam<LostDigitCase> {};

TEST_P(LostDigit, FoundOnlyWhereThePartnerSinglesOutTheWholeSum) {
    const LostDigitCase& c = GetParam();
    constexpr int kPitch = 20, kTop = 100;
    Word word;
    int left = 1000;
    const auto add = [&](const std::string& text) {
        Symbol s;
        s.text = text, s.left = left, s.right = left + 16, s.top = kTop, s.bottom = kTop + 24, s.confidence = 95;
        if (text == ".") s.left = left + 6, s.right = left + 10, s.top = kTop + 20, s.confidence = c.pointConfidence;
        word.Add(s);
        left += kPitch;
    };
    add("¥");
    for (const char ch : c.before) add(std::string(1, ch));
    const int ruleAt = left - kPitch + c.room * kPitch / 2 + 8;
    if (!c.cut.empty()) {
        Symbol s;
        s.text = c.cut, s.top = kTop, s.bottom = kTop + 24, s.confidence = 95;
        s.left = c.piece ? ruleAt - 14 : left, s.right = ruleAt - 2;
        if (c.piece) {
            Symbol p = s;
            p.text = "9", p.left = ruleAt - 18, p.right = ruleAt - 8;
            word.Add(p);
        }
        word.Add(s);
    }
    left += (c.room - 1) * kPitch;
    for (const char ch : c.after) add(std::string(1, ch));
    ErasedRules erased;
    erased.rules.push_back(ErasedRule{ruleAt - 4, 0, ruleAt + 4, 1000, {}});
    Value partner = SumValue(c.partner);  // far left of the rule
    partner.reading.doubtful = c.partnerDoubtful;
    // The sum's last glyph and a fellow's glyph elsewhere on the page, read surely as the digit the sum
    // ends with (a 0 where it is not found): one ring of ink.
    platform::image::GreyImage page{2000, 1000, std::vector<std::uint8_t>(2000 * 1000, 255)};
    const auto ring = [&](int x0, int y0) {
        for (int y = y0; y < y0 + 25; ++y)
            for (int x = x0; x < x0 + 17; ++x)
                if (x < x0 + 3 || x >= x0 + 14 || y < y0 + 3 || y >= y0 + 22) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 0;
    };
    ring(word.symbols.back().left, word.symbols.back().top);
    ring(100, 500);
    ValueGlyphs fellow;
    fellow.cells = {InkBlob{100, 500, 117, 525, 0, 0}};
    fellow.symbols = {c.expected.empty() ? std::string("0") : word.symbols.back().text};
    Value v;
    const bool found = DigitLostToUprightRule(page, {word, word}, erased, partner, c.isAmount, {fellow}, v);
    EXPECT_EQ(found, !c.expected.empty());
    EXPECT_EQ(v.found, !c.expected.empty());
    if (c.expected.empty()) return;
    EXPECT_EQ(v.reading.value, c.expected);
    EXPECT_FALSE(v.reading.doubtful);
    EXPECT_EQ(v.word.text, "¥" + c.expected);
    // The digits in the rule's room are left to the partner, the point there is not.
    std::string bound;
    for (const std::size_t k : v.partnerBound) bound += v.word.symbols[k].text;
    std::string room = c.expected.substr(c.before.size(), c.expected.size() - c.before.size() - c.after.size());
    room.erase(std::remove(room.begin(), room.end(), '.'), room.end());
    EXPECT_EQ(bound, room);
}

INSTANTIATE_TEST_SUITE_P(
    UprightRule, LostDigit,
    ::testing::Values(
        // 4347.53 at 9 %: no other digit in the units fits, nor any other digit in the place of one read
        // but the last, whose glyph is a print of the fellow's.
        LostDigitCase{"the units", "39", ".28", 2, "4347.53", false, "391.28"},
        // The point and the digit after it both lay on the rule.
        LostDigitCase{"a digit and the point", "39", "28", 3, "4347.53", false, "391.28"},
        // 1000.00 at 9 %: 90.00, and the tax's last digit read 1 may be a 0 or a 2, which fit as well.
        LostDigitCase{"a last digit no glyph vouches for", "9", ".01", 2, "1000.00", false, ""},
        // 1000.44 at 9 %: 90.04, whose last 4 read beside the rule may be no 1 nor 9, yet a 3 or a 5
        // there would fit the amount as well.
        LostDigitCase{"a last digit the partner tells from its look-alikes only", "9", ".04", 2, "1000.44", false, ""},
        // Two characters in the room, neither of them the point: no sum's shape.
        LostDigitCase{"two digits lost", "1", ".00", 3, "1000.00", false, ""},
        // No digit there makes the tax fit the amount.
        LostDigitCase{"no digit fits", "77", ".00", 2, "1000.00", false, ""},
        // An amount's cents: every digit there fits the tax.
        LostDigitCase{"the amount's cents", "1000.", "0", 2, "130.00", true, ""},
        // A partner not standing on its own readings finds nothing.
        LostDigitCase{"a doubtful partner", "39", ".28", 2, "4347.53", false, "", true},
        // 86024.42 at 1 %: 860.24. The 6 read joined to the half of the 0 the rule left: both digits
        // are in question, and only 60 there fits.
        LostDigitCase{"a digit read joined to the cut", "8", ".24", 3, "86024.42", false, "860.24", false, "6"},
        // As wide a cut beside 3002.13, whose tax at no rate is 8 and two digits before ".24".
        LostDigitCase{"two digits whose sum does not fit", "8", ".24", 3, "3002.13", false, "", false, "6"},
        // 839522.50 at 6 %: 50371.35. The 3 after the point cut by the rule, its left read as a 9 of its own.
        LostDigitCase{"a piece of the cut digit read apart", "50371.", "5", 2, "839522.50", false, "50371.35", false,
                      "3", true},
        // 5120758.84 at 9 %: 460868.30, its point read weakly beside the rule yet a dot by its shape.
        LostDigitCase{"a weak point", "4608", ".30", 3, "5120758.84", false, "460868.30", false, "6", false, 10}));

}  // namespace
