#include "core/model/MemoryStorage.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

TEST(MemoryStorage, SetReadAndRemove) {
    MemoryStorage storage(MemoryStorage::Values{{"orrinel.settings", "{}"}});
    EXPECT_EQ(storage.data("orrinel.settings"), "{}");
    EXPECT_EQ(storage.data("orrinel.folders"), std::nullopt);

    storage.set("[]", "orrinel.folders");
    storage.set("{\"a\":1}", "orrinel.settings");
    EXPECT_EQ(storage.data("orrinel.folders"), "[]");
    EXPECT_EQ(storage.data("orrinel.settings"), "{\"a\":1}");

    storage.set(std::nullopt, "orrinel.settings");
    EXPECT_EQ(storage.data("orrinel.settings"), std::nullopt);
    storage.set(std::nullopt, "never.set"); // changes nothing
    EXPECT_EQ(storage.data("never.set"), std::nullopt);
    EXPECT_EQ(storage.data("orrinel.folders"), "[]");
}

TEST(MemoryStorage, CountsEveryWriteOfAKeyEvenOfTheSameBytes) {
    MemoryStorage storage(MemoryStorage::Values{{"orrinel.settings", "{}"}});
    EXPECT_EQ(storage.writeCount("orrinel.settings"), 0); // values given at the start are no write
    storage.set("{}", "orrinel.settings");
    storage.set("{}", "orrinel.settings");
    storage.set(std::nullopt, "orrinel.settings");
    storage.set("[]", "orrinel.folders");
    EXPECT_EQ(storage.writeCount("orrinel.settings"), 3);
    EXPECT_EQ(storage.writeCount("orrinel.folders"), 1);
    EXPECT_EQ(storage.writeCount("never.set"), 0);
}

} // namespace
} // namespace orrinel
