#include "core/foundation/Base64.h"
#include "core/foundation/Date.h"
#include "core/foundation/Expected.h"
#include "core/foundation/Fnv.h"
#include "core/foundation/Json.h"
#include "core/foundation/Numbers.h"
#include "core/foundation/Uuid.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace orrinel {
namespace {

TEST(Fnv, KnownDigests) {
    EXPECT_EQ(fnv1aHex(""), "cbf29ce484222325");
    EXPECT_EQ(fnv1aHex("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(fnv1aHex("foobar"), "85944171f73967e8");
    EXPECT_EQ(hexDigest(0x0abc), "abc"); // no leading zeros
    EXPECT_EQ(hexDigest(0), "0");
}

TEST(Base64, RoundTripAndStrictness) {
    EXPECT_EQ(base64::encode(std::string_view("")), "");
    EXPECT_EQ(base64::encode(std::string_view("f")), "Zg==");
    EXPECT_EQ(base64::encode(std::string_view("fo")), "Zm8=");
    EXPECT_EQ(base64::encode(std::string_view("foobar")), "Zm9vYmFy");
    const auto decoded = base64::decode("Zm9vYg==");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "foob");
    for (const char* bad : {"Zm9", "Zm9v\n", "Zg=a", "Z===", "Zh==", "Zm9v!A==", "=Zm9"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(base64::decode(bad));
    }
}

TEST(Uuid, UpperCaseTextEitherCaseRead) {
    const auto id = Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->string(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(Uuid::parse(id->string()), id);
    EXPECT_FALSE(Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c"));
    EXPECT_FALSE(Uuid::parse("not a uuid at all, not a uuid at all"));
    EXPECT_NE(Uuid::random(), Uuid::random());
}

TEST(Date, CalendarDayDependsOnTheZone) {
    // 2026-07-14 23:30 UTC is already the 15th in Zurich.
    const Date late = *makeDate(2026, 7, 14, 23, 30, 0, "UTC");
    EXPECT_EQ(calendarDay(late, "UTC").isoText(), "2026-07-14");
    EXPECT_EQ(calendarDay(late, "Europe/Zurich").isoText(), "2026-07-15");
    EXPECT_EQ(calendarDay(late, "America/Los_Angeles").isoText(), "2026-07-14");
    EXPECT_EQ(calendarDay(late, "No/Such_Zone").isoText(), "2026-07-14");
    EXPECT_EQ(calendarDay(Date{0}, "UTC").isoText(), "2001-01-01");
    EXPECT_DOUBLE_EQ(Date::fromUnix(978307200).secondsSinceReferenceDate, 0);
}

TEST(Date, MakeDateRefusesImpossibleFields) {
    EXPECT_FALSE(makeDate(2026, 2, 29, 0, 0, 0, "UTC"));
    EXPECT_TRUE(makeDate(2024, 2, 29, 0, 0, 0, "UTC"));
    EXPECT_FALSE(makeDate(2026, 13, 1, 0, 0, 0, "UTC"));
    EXPECT_FALSE(makeDate(2026, 1, 1, 24, 0, 0, "UTC"));
    const Date zurich = *makeDate(2026, 1, 1, 1, 0, 0, "Europe/Zurich");
    EXPECT_EQ(calendarDay(zurich, "UTC").isoText(), "2026-01-01");
    EXPECT_DOUBLE_EQ(zurich.secondsSince(*makeDate(2026, 1, 1, 0, 0, 0, "UTC")), 0);
}

TEST(Date, IsoDayText) {
    EXPECT_EQ(CalendarDay::fromIsoText("2026-07-14"), (CalendarDay{2026, 7, 14}));
    EXPECT_FALSE(CalendarDay::fromIsoText("2026-02-30"));
    EXPECT_FALSE(CalendarDay::fromIsoText("2026-7-14"));
    EXPECT_FALSE(CalendarDay::fromIsoText("2026-07-1x"));
    EXPECT_EQ((CalendarDay{987, 3, 4}).isoText(), "0987-03-04");
}

TEST(Numbers, NeverUseTheCLocale) {
    // Even under a locale with a decimal comma, numbers keep their dot.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(numbers::format(0.35), "0.35");
    EXPECT_EQ(numbers::formatFixed(0.35, 2), "0.35");
    EXPECT_EQ(numbers::parseDouble("0.35"), 0.35);
    EXPECT_FALSE(numbers::parseDouble("0,35"));
    if (previous) {
        std::setlocale(LC_NUMERIC, "C");
    }
    EXPECT_EQ(numbers::format(1.0), "1");
    EXPECT_EQ(numbers::parseInt("-42"), -42);
    EXPECT_FALSE(numbers::parseInt("42x"));
}

TEST(Numbers, FixedDigitsReadExactlyTheirWidth) {
    struct Case {
        std::string_view text;
        std::size_t at;
        std::size_t count;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"2026:07:14", 0, 4, 2026},
        {"2026:07:14", 5, 2, 7},
        {"2026:07:14", 8, 2, 14},
        {"2026:07:14", 8, 3, std::nullopt}, // past the end
        {"2026:07:14", 11, 0, std::nullopt},
        {"2026:07:14", 3, 2, std::nullopt}, // ":" is no digit
        {"+1", 0, 2, std::nullopt},
        {"\xD9\xA1", 0, 2, std::nullopt}, // nor is ARABIC-INDIC ONE
        {"07", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
        EXPECT_EQ(numbers::fixedDigits(c.text, c.at, c.count), c.expected);
    }
}

TEST(Json, TolerantFieldReaders) {
    const auto object = json::parse(R"({"s":"x","b":true,"n":1.5,"i":100,"f":100.5,"nul":null,
        "id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","d":"Zm9v","bad":"Zm9","list":["a","b"],"mixed":["a",1]})");
    ASSERT_TRUE(object);
    EXPECT_EQ(json::string(*object, "s"), "x");
    EXPECT_FALSE(json::string(*object, "b"));
    EXPECT_FALSE(json::string(*object, "nul"));
    EXPECT_FALSE(json::string(*object, "missing"));
    EXPECT_EQ(json::boolean(*object, "b"), true);
    EXPECT_EQ(json::number(*object, "i"), 100.0);
    EXPECT_EQ(json::integer(*object, "i"), 100);
    EXPECT_FALSE(json::integer(*object, "f"));
    EXPECT_TRUE(json::uuid(*object, "id"));
    EXPECT_EQ(json::data(*object, "d"), (std::vector<uint8_t>{'f', 'o', 'o'}));
    EXPECT_FALSE(json::data(*object, "bad"));
    EXPECT_EQ(json::strings(*object, "list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(json::strings(*object, "mixed"));
    EXPECT_FALSE(json::string(json::Value::array(), "s"));
}

TEST(Json, ParsingNeverThrowsAndWritingKeepsKeyOrder) {
    EXPECT_FALSE(json::parse("{"));
    EXPECT_FALSE(json::parse("{} trailing"));
    EXPECT_FALSE(json::parse(""));
    json::OrderedValue out;
    out["zeta"] = 1;
    out["alpha"] = 0.35;
    EXPECT_EQ(json::dump(out), R"({"zeta":1,"alpha":0.35})");
    json::OrderedValue bad;
    bad["name"] = std::string("bad \xFF byte");
    EXPECT_FALSE(json::dump(bad));
}

TEST(Expected, CarriesValueOrError) {
    enum class Failure { broken };
    Expected<int, Failure> good = 3;
    Expected<int, Failure> bad = unexpected(Failure::broken);
    EXPECT_TRUE(good);
    EXPECT_EQ(*good, 3);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), Failure::broken);
    Expected<void, Failure> done;
    EXPECT_TRUE(done);
}

TEST(Expected, CombinatorsRunTheStepOnlyOnAValue) {
    enum class Failure { broken, tooBig };
    using Number = Expected<int, Failure>;
    int stepsRun = 0;
    auto halved = [&](int n) -> Number {
        ++stepsRun;
        if (n % 2 != 0) {
            return unexpected(Failure::broken);
        }
        return n / 2;
    };
    auto capped = [&](int n) -> Number {
        ++stepsRun;
        return n > 10 ? Number(unexpected(Failure::tooBig)) : Number(n);
    };
    struct Case {
        const char* name;
        Number start;
        Number expected;
        int stepsRun;
    };
    const Case cases[] = {
        {"every step succeeds", 12, 6, 2},
        {"the first step fails and the second never runs", 7, unexpected(Failure::broken), 1},
        {"the second step fails", 40, unexpected(Failure::tooBig), 2},
        {"an error at the start runs nothing", unexpected(Failure::tooBig), unexpected(Failure::tooBig), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stepsRun = 0;
        EXPECT_EQ(c.start.andThen(halved).andThen(capped), c.expected);
        EXPECT_EQ(stepsRun, c.stepsRun);
        EXPECT_EQ(c.start.transform([](int n) { return n + 1; }),
                  c.start ? Number(*c.start + 1) : Number(unexpected(c.start.error())));
        EXPECT_EQ(c.start.valueOr(-1), c.start ? *c.start : -1);
    }

    Expected<void, Failure> failed = unexpected(Failure::broken);
    EXPECT_EQ(failed.andThen([&]() -> Number { return 1; }), Number(unexpected(Failure::broken)));
    const Expected<void, Failure> succeeded;
    EXPECT_EQ(succeeded.andThen([&]() -> Number { return 1; }), Number(1));
}

TEST(Expected, CombinatorsMoveAValueThatCannotBeCopied) {
    enum class Failure { broken };
    using Owned = Expected<std::unique_ptr<int>, Failure>;
    Owned owned = std::make_unique<int>(5);
    const Expected<int, Failure> read =
        std::move(owned).transform([](std::unique_ptr<int> p) { return *p * 2; });
    EXPECT_EQ(read, (Expected<int, Failure>(10)));
    Owned empty = unexpected(Failure::broken);
    EXPECT_EQ(std::move(empty).valueOr(nullptr), nullptr);
    Owned kept = std::make_unique<int>(7);
    const std::unique_ptr<int> taken = std::move(kept).valueOr(nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);
}

} // namespace
} // namespace orrinel
