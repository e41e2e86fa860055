// efx list and the names table: every code of the code map, named.
#include "tool_helpers.h"

#include "catalogue.h"
#include "names.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

using namespace efxtools;
using efxcli::CodeRange;

namespace {

// Checks the names from two sides: through the printed list, which is parsed back into a map keyed
// by code, and through direct calls of effectName. The code map is the reference for both, giving
// the codes, families and statuses to expect. The filter tests use the same parser on a shortened
// list, and the last test pins exact wording for chosen codes.
struct Listed {
    std::string status, family, name;
};

// Parses "CODE STATUS FAMILY... NAME..." lines; the family is found by the
// code map's name for the code's range (family names contain spaces).
std::map<int32_t, Listed> parseList(const std::string &text) {
    std::map<int32_t, Listed> listed;
    for (const std::string &line : lines(text)) {
        std::istringstream in(line);
        // A line that does not start with a number ends up under code 0 with empty fields. No
        // range holds 0, so such a line makes the size check of the full list fail.
        int32_t code = 0;
        Listed entry;
        in >> code >> entry.status;
        const CodeRange *range = efxcli::findRange(code);
        std::string rest;
        std::getline(in >> std::ws, rest);
        // rfind with position 0 asks whether the text starts with the family name. If it does not,
        // the family stays empty and the whole rest becomes the name, so both comparisons fail in
        // the test.
        if (range && rest.rfind(range->family, 0) == 0) {
            entry.family = range->family;
            rest.erase(0, range->family.size());
        }
        // Drops the padding between the columns. A line without a name gives npos, which substr
        // would answer with an exception, hence the separate case.
        const size_t start = rest.find_first_not_of(' ');
        entry.name = start == std::string::npos ? "" : rest.substr(start);
        // emplace keeps the first entry when a code comes twice.
        listed.emplace(code, entry);
    }
    return listed;
}

TEST(List, ShowsEveryCodeOfTheCodeMapWithItsFamilyStatusAndName) {
    const CommandResult run = runEfx({"list"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::map<int32_t, Listed> listed = parseList(run.out);
    size_t expected = 0;
    for (const CodeRange &range : efxcli::codeMap()) {
        for (int32_t code = range.first; code <= range.last; ++code) {
            // Counts codes range by range, so the total matches the map's size only while no two
            // ranges overlap.
            ++expected;
            auto it = listed.find(code);
            // Must stop the test here, since the next lines read through the iterator.
            ASSERT_NE(it, listed.end()) << "code " << code << " missing";
            EXPECT_EQ(it->second.status, range.built ? "built" : "pending") << code;
            EXPECT_EQ(it->second.family, range.family) << code;
            EXPECT_EQ(it->second.name, efxcli::effectName(code)) << code;
            EXPECT_FALSE(it->second.name.empty()) << code;
        }
    }
    EXPECT_EQ(listed.size(), expected) << "nothing outside the code map is listed";
}

TEST(List, BuiltAndFamilyFilters) {
    const CommandResult built = runEfx({"list", "--built"});
    ASSERT_EQ(built.exitStatus, 0) << built.err;
    size_t builtCodes = 0;
    for (const CodeRange &range : efxcli::codeMap()) {
        // Both ends count: 2000 to 2007 is 2007 - 2000 + 1 = 8 codes.
        if (range.built)
            builtCodes += size_t(range.last - range.first + 1);
    }
    const std::map<int32_t, Listed> builtListed = parseList(built.out);
    // Count and status work together: as many codes as the built ranges hold, and each of them
    // marked built.
    EXPECT_EQ(builtListed.size(), builtCodes);
    for (const auto &[code, entry] : builtListed)
        EXPECT_EQ(entry.status, "built") << code;

    const CommandResult wipes = runEfx({"list", "--family", "WIPE"});
    ASSERT_EQ(wipes.exitStatus, 0) << wipes.err;
    std::set<int32_t> codes;
    for (const auto &[code, entry] : parseList(wipes.out))
        codes.insert(code);
    std::set<int32_t> expected;
    for (int32_t code = 2000; code <= 2007; ++code)
        expected.insert(code);
    // Comparing whole sets catches a missing code as well as one from another family.
    EXPECT_EQ(codes, expected);
}

// Every range of the code map, built or not, has a name for every code, and
// the names inside one family are all different.
TEST(Names, EveryCodeOfEveryRangeHasItsOwnName) {
    // Grouped by family name, not by range, so two ranges of one family may not share a name
    // either.
    std::map<std::string, std::set<std::string>> namesByFamily;
    for (const CodeRange &range : efxcli::codeMap()) {
        for (int32_t code = range.first; code <= range.last; ++code) {
            const std::string name = efxcli::effectName(code);
            ASSERT_FALSE(name.empty()) << code;
            // These codes still need a name, but it may repeat.
            if (efxcli::isUndefinedShapeSweep(code))
                continue;
            EXPECT_TRUE(namesByFamily[range.family].insert(name).second)
                << code << " repeats the name '" << name << "'";
        }
    }
}

TEST(Names, DescribeTheBehaviourAndTheQuadrantDigits) {
    // A quadrant code is a base plus four base-4 digits, the first one worth 64. 27 is 0, 1, 2, 3,
    // which reads left, right, up, down for the push at 5008; 255 is 3, 3, 3, 3, so 5263 is down
    // four times. The meaning of a digit differs by family: the same 27 after 2299 names four
    // corners.
    const std::pair<int32_t, const char *> cases[] = {
        {1000, "plain copy"},
        {2000, "wipe from left to right"},
        {2004, "diagonal wipe from the top-left corner"},
        {2043, "quadrant wipe: right to left, right to left, right to left, right to left"},
        {2299 + 27, "quadrant diagonal wipe from the corners: bottom-right, top-right, "
                    "bottom-left, top-left"},
        {5000, "push left"},
        {5004, "split push, top left and bottom right"},
        {5008 + 27, "quadrant push: left, right, up, down"},
        {5263, "quadrant push: down, down, down, down"},
        {6004, "slide in from the top-left corner"},
        {6525, "quadrant corner slide in from: top-left, top-left, top-left, top-left"},
        {7000, "unroll from left to right"},
        {7008 + 85, "quadrant unroll: left to right, left to right, left to right, left to right"},
        {8000, "stretch in from the left"},
        {8004 + 255, "quadrant stretch in from: top, top, top, top"},
        {16003, "ellipse: convex wipe from the left"},
        {15036, "undefined shape sweep program (the library rejects it)"},
        {19007, "split page peel, left half from the top-left corner, right half from the "
                "bottom-right corner"},
        {19093, "quadrant page peel from the corners: top-right, top-left, bottom-right, "
                "top-right"},
        {24002, "tinted cross-fade"},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(efxcli::effectName(code), name) << code;
    // An empty name marks a code outside the map. 2555 is one past 2299 + 255, the highest digit
    // combination there.
    for (int32_t outside : {-5, 0, 999, 1002, 2555, 4999, 17002, 23000, 24003})
        EXPECT_EQ(efxcli::effectName(outside), "") << outside;
}

} // namespace
