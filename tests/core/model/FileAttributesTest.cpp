#include "core/model/FileAttributes.h"

#include <gtest/gtest.h>

#include <functional>

namespace orrinel {
namespace {

TEST(FileAttributes, EveryFieldTakesPartInEquality) {
    const FileAttributes base{
        "Scan.pdf", 1024,  Date{700000000}, Date{700000005}, FileKind::pdf, FileIdentity{"7", "v"},
        false,      false, false,           false,           false,         false};
    const std::vector<std::pair<const char*, std::function<void(FileAttributes&)>>> changes{
        {"name", [](FileAttributes& a) { a.name = "scan.pdf"; }},
        {"size", [](FileAttributes& a) { a.size = 1025; }},
        {"modifiedAt", [](FileAttributes& a) { a.modifiedAt = Date{700000000.001}; }},
        {"changedAt", [](FileAttributes& a) { a.changedAt = Date{700000005.001}; }},
        {"kind", [](FileAttributes& a) { a.kind = FileKind::other; }},
        {"identity", [](FileAttributes& a) { a.identity.volumeID = "w"; }},
        {"isDirectory", [](FileAttributes& a) { a.isDirectory = true; }},
        {"isPackage", [](FileAttributes& a) { a.isPackage = true; }},
        {"isSymbolicLink", [](FileAttributes& a) { a.isSymbolicLink = true; }},
        {"isHidden", [](FileAttributes& a) { a.isHidden = true; }},
        {"isUbiquitousPlaceholder", [](FileAttributes& a) { a.isUbiquitousPlaceholder = true; }},
        {"isDownloading", [](FileAttributes& a) { a.isDownloading = true; }},
    };
    for (const auto& [field, change] : changes) {
        SCOPED_TRACE(field);
        FileAttributes other = base;
        EXPECT_EQ(other, base);
        change(other);
        EXPECT_NE(other, base);
    }
}

// A version is the file and the state of its content: a new name or kind leaves it, any write changes it.
TEST(FileAttributes, TheVersionFollowsTheFileAndItsContentOnly) {
    FileAttributes base;
    base.name = "Scan.pdf";
    base.size = 1024;
    base.modifiedAt = Date{700000000};
    base.changedAt = Date{700000005};
    base.identity = FileIdentity{"7", "v"};
    EXPECT_EQ(base.version(), (FileVersion{FileIdentity{"7", "v"}, 1024, Date{700000000}, Date{700000005}}));
    struct Case {
        const char* field;
        std::function<void(FileAttributes&)> change;
        bool sameVersion;
    };
    const std::vector<Case> cases{
        {"name", [](FileAttributes& a) { a.name = "Invoice.pdf"; }, true},
        {"kind", [](FileAttributes& a) { a.kind = FileKind::text; }, true},
        {"isHidden", [](FileAttributes& a) { a.isHidden = true; }, true},
        {"size", [](FileAttributes& a) { a.size = 1023; }, false},
        {"modifiedAt", [](FileAttributes& a) { a.modifiedAt = Date{700000000.001}; }, false},
        {"changedAt", [](FileAttributes& a) { a.changedAt = Date{700000005.001}; }, false},
        {"identity", [](FileAttributes& a) { a.identity.fileID = "8"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        FileAttributes other = base;
        c.change(other);
        EXPECT_EQ(other.version() == base.version(), c.sameVersion);
    }
}

} // namespace
} // namespace orrinel
