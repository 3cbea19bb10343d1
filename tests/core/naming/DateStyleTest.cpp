#include "core/naming/DateStyle.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

TEST(DateStyle, FormatsInEachStyle) {
    struct Case {
        std::string date;
        std::array<std::string, 6> written; // in the order of allCases
    };
    const Case cases[] = {
        {"2026-07-14", {"2026-07-14", "2026-14-07", "14.07.2026", "Jul 14", "2026 Jul 14", "2026 Jul"}},
        {"2026-7-4", {"2026-07-04", "2026-04-07", "04.07.2026", "Jul 4", "2026 Jul 4", "2026 Jul"}},
        {"26-07-14", {"0026-07-14", "0026-14-07", "14.07.0026", "Jul 14", "26 Jul 14", "26 Jul"}},
        {"2026--07-14", {"2026-07-14", "2026-14-07", "14.07.2026", "Jul 14", "2026 Jul 14", "2026 Jul"}},
        {"-2026-07-14-", {"2026-07-14", "2026-14-07", "14.07.2026", "Jul 14", "2026 Jul 14", "2026 Jul"}},
        {"+2026-+07-+14", {"2026-07-14", "2026-14-07", "14.07.2026", "Jul 14", "2026 Jul 14", "2026 Jul"}},
        {"2026-02-31", {"2026-02-31", "2026-31-02", "31.02.2026", "Feb 31", "2026 Feb 31", "2026 Feb"}},
        {"12026-12-01", {"12026-12-01", "12026-01-12", "01.12.12026", "Dec 1", "12026 Dec 1", "12026 Dec"}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < 6; ++i) {
            const DateStyle style = DateStyle::allCases()[i];
            SCOPED_TRACE(c.date + " " + std::string(style.rawValue()));
            EXPECT_EQ(style.format(c.date), c.written[i]);
        }
    }
}

TEST(DateStyle, AnythingElsePassesThroughUnchanged) {
    for (const char* text : {"2026-13-01", "2026-00-10", "2026-07-32", "2026-07", "2026-07-14-01",
                             "14.07.2026", "2026-07-14T10:00", " 2026-07-14", "", "2026-07-1a", "2026-+-14",
                             "2026-07-\xd9\xa3", "99999999999999999999-01-01"}) {
        SCOPED_TRACE(text);
        for (DateStyle style : DateStyle::allCases()) {
            EXPECT_EQ(style.format(text), text);
        }
    }
}

TEST(DateStyle, ExamplesSortingAndRawValues) {
    const std::array<std::string, 6> examples{"2026-07-14", "2026-14-07",  "14.07.2026",
                                              "Jul 14",     "2026 Jul 14", "2026 Jul"};
    const std::array<bool, 6> sorts{true, false, false, false, true, true};
    for (std::size_t i = 0; i < 6; ++i) {
        const DateStyle style = DateStyle::allCases()[i];
        EXPECT_EQ(style.example(), examples[i]);
        EXPECT_EQ(style.sortsByDate(), sorts[i]);
        EXPECT_EQ(DateStyle::fromRawValue(style.rawValue()), style);
    }
    EXPECT_FALSE(DateStyle::fromRawValue("isodaylast"));
    EXPECT_FALSE(DateStyle::fromRawValue("ISO"));
}

} // namespace
} // namespace orrinel
