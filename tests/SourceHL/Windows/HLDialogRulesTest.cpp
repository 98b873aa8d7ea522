/*
 * Checks the plain rules behind the settings and size dialogs. The rules give the list of play
 * modes and their titles, and the type titles. They show how a mode off the list joins the list.
 * They also turn typed side text into a verdict and an even value, and hold the nine preset sizes.
 * Each check calls the rules directly, with no window.
 */
#include "SourceHL/Windows/HLSettingRules.h"
#include "SourceHL/Windows/HLSizeRules.h"

#include <gtest/gtest.h>

namespace {

TEST(HLSettingRulesTest, TheModesAndTheirTitles)
{
    std::string titles;
    for (const auto mode : HLSettingRules::modes())
        titles += (titles.empty() ? "" : " ") + HLSettingRules::titleOfMode(mode);
    // Mode 0 is titled "No Limit" and comes last, after the ascending counts.
    EXPECT_EQ(titles, "1 5 10 15 20 25 30 40 50 60 80 100 200 No Limit");
    EXPECT_EQ(HLSettingRules::modeOfTitle("No Limit"), 0u);
    EXPECT_EQ(HLSettingRules::modeOfTitle("15"), 15u);
    EXPECT_EQ(HLSettingRules::titleOfType(0), "Loop Play All Audios");
    // Type 7 shares the custom title, which maps back to type 1.
    EXPECT_EQ(HLSettingRules::titleOfType(7), "Custom Play Duration");
    EXPECT_EQ(HLSettingRules::typeOfTitle("Custom Play Duration"), 1);
    EXPECT_EQ(HLSettingRules::typeOfTitle("Loop Play All Audios"), 0);
}

TEST(HLSettingRulesTest, AModeOffTheListIsShownAsItself)
{
    EXPECT_EQ(HLSettingRules::modesShownFor(200), HLSettingRules::modes());
    const std::vector<std::uint64_t> seven{1, 5, 7, 10, 15, 20, 25, 30, 40, 50, 60, 80, 100, 200, 0};
    // A mode off the list is put in ascending order, before the trailing 0.
    EXPECT_EQ(HLSettingRules::modesShownFor(7), seven);
    const auto large = HLSettingRules::modesShownFor(500);
    // A mode above every listed one goes just before "No Limit".
    EXPECT_EQ(large[large.size() - 2], 500u);
    EXPECT_EQ(large.back(), 0u);
}

TEST(HLSizeRulesTest, TypedSides)
{
    using HLSizeRules::Verdict;
    struct Case
    {
        const char *text;
        Verdict verdict;
        std::int64_t value;
    };
    // Leading zeros are accepted and a fraction is dropped, while a sign, an inner space or a
    // second dot makes the text invalid. The range is 30 to 4000, and a valid odd side is lowered
    // to even: "31.5" becomes 31 and then 30. A side out of range keeps its unlowered value, so
    // "29" gives 29.
    const Case cases[] = {
        {"0640", Verdict::Valid, 640},     {"640.9", Verdict::Valid, 640},   {"30", Verdict::Valid, 30},
        {"4000", Verdict::Valid, 4000},    {"29", Verdict::TooSmall, 29},    {"4001", Verdict::TooLarge, 4001},
        {"", Verdict::TooSmall, 0},        {"5", Verdict::TooSmall, 5},      {"12a", Verdict::Invalid, 0},
        {"1.2.3", Verdict::Invalid, 0},    {"-640", Verdict::Invalid, 0},    {" 640", Verdict::Invalid, 0},
        // The encoder writes even sides: a valid side is the one written.
        {"1001", Verdict::Valid, 1000},    {"777", Verdict::Valid, 776},     {"31.5", Verdict::Valid, 30},
        {"3999", Verdict::Valid, 3998},
    };
    for (const Case &c : cases) {
        const auto side = HLSizeRules::sideOf(c.text);
        EXPECT_EQ(side.verdict, c.verdict) << c.text;
        // An invalid side's value is left unchecked.
        if (c.verdict != Verdict::Invalid) {
            EXPECT_EQ(side.value, c.value) << c.text;
        }
    }
    // Digits too many for the integer type count as too large, not as invalid.
    EXPECT_EQ(HLSizeRules::sideOf("99999999999999999999999999").verdict, Verdict::TooLarge);
}

TEST(HLSizeRulesTest, TheNinePresets)
{
    const std::vector<HLSizeRules::Size> expected{{480, 320}, {640, 480},  {720, 480},  {800, 450},  {800, 600},
                                                  {960, 640}, {1280, 720}, {1280, 960}, {1920, 1080}};
    EXPECT_EQ(HLSizeRules::presets(), expected);
    EXPECT_EQ(HLSizeRules::presetIndexOf(1280, 720), 6u);
    EXPECT_EQ(HLSizeRules::presetIndexOf(800, 450), 3u);
    EXPECT_EQ(HLSizeRules::presetIndexOf(1000, 500), std::nullopt);
    // A preset needs an exact match; 720.6 is not rounded to 720.
    EXPECT_EQ(HLSizeRules::presetIndexOf(720.6, 480), std::nullopt);
}

} // namespace
