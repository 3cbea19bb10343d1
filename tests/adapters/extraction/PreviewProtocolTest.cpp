/*
 * Round-trips preview replies through their wire form: encodePreviewReply makes the body, frame
 * wraps it, readFrame unwraps it under a size bound and decodePreviewReply rebuilds the image or
 * the failure. The decoder's result has two layers: an empty optional means the body was no valid
 * reply, while a filled one holds either an image or the reason there is none. The second test
 * feeds hand-written bodies straight to the decoder to reach the empty case.
 */
#include "adapters/extraction/PreviewProtocol.h"

#include "adapters/extraction/HelperProtocol.h"

#include <gtest/gtest.h>

namespace orrinel::extraction {
namespace {

PreviewImage image(int width, int height) {
    PreviewImage made{width, height, {}};
    // Four bytes a pixel. Since 7 is odd, the values i * 7 modulo 256 repeat only after 256 bytes,
    // so shifted or swapped bytes show in the comparison.
    for (int i = 0; i < width * height * 4; ++i) {
        made.pixels.push_back(static_cast<uint8_t>(i * 7));
    }
    return made;
}

TEST(PreviewProtocol, AnImageOrAFailureComesBackAsItWent) {
    const PreviewResult results[] = {
        image(3, 2),
        image(640, 480),
        unexpected(std::string("The file holds no picture that can be read.")),
        unexpected(std::string("")),
    };
    for (const auto& result : results) {
        SCOPED_TRACE(result ? "image" : result.error());
        const std::string framed = frame(encodePreviewReply(result));
        const auto read = readFrame(framed, maximumPreviewReplyBytes(640, 480));
        ASSERT_EQ(read.status, Frame::Status::complete);
        const auto decoded = decodePreviewReply(read.body, 640, 480);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(decoded->hasValue(), result.hasValue());
        if (result) {
            EXPECT_EQ(decoded->value(), result.value());
        } else {
            EXPECT_EQ(decoded->error(), result.error());
        }
    }
    // An image whose pixels do not fill its size is never sent as one.
    PreviewImage short_ = image(4, 4);
    // Leaves 63 bytes where 4 × 4 × 4 = 64 are due; the encoder then has to give a reply that
    // decodes as a failure.
    short_.pixels.pop_back();
    const auto decoded = decodePreviewReply(encodePreviewReply(short_), 640, 480);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_FALSE(decoded->hasValue());
}

TEST(PreviewProtocol, RepliesThatAreNoneOrOverstepTheBoundAreRefused) {
    // Exactly the 2 × 2 × 4 = 16 bytes of a 2 × 2 image, so the bodies below with a bad header
    // still carry a plausible payload. For "negative size" even the product -2 × -2 × 4 is 16, so
    // the byte count alone cannot refuse it.
    const std::string fourPixels(16, '\x7f');
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"wider than asked", "image 641 1\n" + std::string(641 * 4, '\0')},
        {"taller than asked", "image 1 481\n" + std::string(481 * 4, '\0')},
        {"pixels missing", "image 2 2\n" + fourPixels.substr(1)},
        {"pixels left over", "image 2 2\n" + fourPixels + "x"},
        {"no width", "image  2\n" + fourPixels},
        {"zero size", "image 0 0\n"},
        {"negative size", "image -2 -2\n" + fourPixels},
        {"one number", "image 4\n" + fourPixels},
        {"sizes as words", "image two two\n" + fourPixels},
        {"no header line", "image 2 2" + fourPixels},
        {"unknown tag", "picture 2 2\n" + fourPixels},
        {"empty", ""},
        {"a reason too long", "failed\n" + std::string(5000, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refusal is the empty optional, not a decoded failure.
        EXPECT_EQ(decodePreviewReply(c.body, 640, 480), std::nullopt);
    }
}

TEST(PreviewProtocol, KindsHaveTheirRawValues) {
    for (const auto kind : {PreviewKind::picture, PreviewKind::page}) {
        EXPECT_EQ(previewKindFromRawValue(rawValue(kind)), kind);
    }
    EXPECT_EQ(previewKindFromRawValue("pdf"), std::nullopt);
}

} // namespace
} // namespace orrinel::extraction
