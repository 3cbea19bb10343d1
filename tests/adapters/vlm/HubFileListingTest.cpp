#include "adapters/vlm/HubFileListing.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

using Kind = HubFileDigest::Kind;

// The text with every "$B" made a git blob id and every "$S" a SHA-256.
std::string withDigests(std::string text) {
    for (auto [token, digest] :
         {std::pair{"$B", std::string(40, '7')}, std::pair{"$S", std::string(64, 'e')}}) {
        for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
            text.replace(at, 2, digest);
        }
    }
    return text;
}

TEST(HubFileListing, KeepsEachFileWithAUsableDigestAndNothingElse) {
    const auto listing = HubFileListing::fromJson(withDigests(R"([
        {"type":"file","oid":"$B","size":1519,"path":".gitattributes"},
        {"type":"directory","oid":"$B","size":0,"path":"images"},
        {"type":"file","oid":"$B","size":134,"path":"model.safetensors",
         "lfs":{"oid":"$S","size":559614320,"pointerSize":134}},
        {"type":"file","oid":"ABCDEF0123456789ABCDEF0123456789ABCDEF01","size":20,"path":"images/card.png"},
        {"type":"file","oid":"$B","size":-1,"path":"negative.json"},
        {"type":"file","oid":"$B","size":1.5,"path":"fraction.json"},
        {"type":"file","oid":"$Bg","size":3,"path":"too-long.json"},
        {"type":"file","oid":"g0123456789abcdef0123456789abcdef0123456","size":3,"path":"not-hex.json"},
        {"type":"file","oid":"$B","size":3},
        {"type":"file","oid":"$B","size":9,"path":"pointer-only.bin","lfs":"yes"},
        {"type":"file","oid":"$B","size":9,"path":"short.bin","lfs":{"oid":"0$B","size":9}},
        {"type":"file","oid":"$B","size":9,"path":"unsized.bin","lfs":{"oid":"$S"}},
        {"type":"file","size":9,"path":"no-id.bin"},
        "config.json",
        null
    ])"));
    ASSERT_TRUE(listing);
    // A large file is known by its content's SHA-256 and size, not by its pointer's; hexadecimal is
    // lower-case.
    const std::map<std::string, HubFileDigest> expected{
        {".gitattributes", {Kind::gitBlobSha1, std::string(40, '7'), 1519}},
        {"model.safetensors", {Kind::sha256, std::string(64, 'e'), 559'614'320}},
        {"images/card.png", {Kind::gitBlobSha1, "abcdef0123456789abcdef0123456789abcdef01", 20}},
    };
    EXPECT_EQ(listing->files, expected);
    ASSERT_NE(listing->digest("images/card.png"), nullptr);
    EXPECT_EQ(*listing->digest("images/card.png"), expected.at("images/card.png"));
    EXPECT_EQ(listing->digest("images"), nullptr);
    EXPECT_EQ(listing->digest("card.png"), nullptr);
}

TEST(HubFileListing, OnlyAnArrayIsAListing) {
    for (const char* text : {R"({"error":"Revision Not Found"})", "", "[", "<html></html>", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(HubFileListing::fromJson(text));
    }
    EXPECT_EQ(HubFileListing::fromJson("[]"), HubFileListing{});
}

} // namespace
} // namespace orrinel
