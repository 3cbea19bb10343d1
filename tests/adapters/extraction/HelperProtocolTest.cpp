#include "adapters/extraction/HelperProtocol.h"

#include <gtest/gtest.h>

namespace orrinel::extraction {
namespace {

TEST(HelperProtocol, ARequestForAnyPathComesBackAsItWent) {
    std::string everyByte;
    for (int c = 1; c < 256; ++c) {
        everyByte += static_cast<char>(c);
    }
    const Request requests[] = {
        {FileKind::pdf, "/home/ana/Scans/report.pdf", true},
        {FileKind::pdf, "/home/ana/Scans/report.pdf", false},
        {FileKind::text, "/tmp/two\nlines.txt", true},
        {FileKind::video, "/tmp/12\n/34\n", false},
        {FileKind::screenshot, "/tmp/path\ndescriptor\n" + everyByte, false},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.file.native());
        std::string framed = encodeRequest(request.file, request.kind, request.withDescriptor);
        // However the bytes arrive, no frame is seen before the last one.
        for (size_t cut = 0; cut < framed.size(); ++cut) {
            ASSERT_EQ(readFrame(std::string_view(framed).substr(0, cut), maximumRequestBytes).status,
                      Frame::Status::incomplete)
                << "cut at " << cut;
        }
        std::string received = framed + "9\nnext";
        auto frame = readFrame(received, maximumRequestBytes);
        ASSERT_EQ(frame.status, Frame::Status::complete);
        EXPECT_EQ(frame.size, framed.size());
        EXPECT_EQ(decodeRequest(frame.body), request);
    }
}

TEST(HelperProtocol, FramesThatAreNoneAreRefused) {
    struct Case {
        std::string received;
        Frame::Status status;
    };
    const Case cases[] = {
        {"not json\n", Frame::Status::malformed},  {"{\"content\":{}}", Frame::Status::malformed},
        {"-1\nx", Frame::Status::malformed},       {"\nx", Frame::Status::malformed},
        {"12345678901", Frame::Status::malformed}, {"1234567890", Frame::Status::incomplete},
        {"65537\n", Frame::Status::tooLong},       {"65536\n", Frame::Status::incomplete},
        {"0\n", Frame::Status::complete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received);
        EXPECT_EQ(readFrame(c.received, maximumRequestBytes).status, c.status);
    }
    EXPECT_EQ(readFrame(frame(std::string(maximumReplyBytes, 'x')), maximumReplyBytes).status,
              Frame::Status::complete);
}

TEST(HelperProtocol, ARequestWithoutAKnownKindAKnownSourceOrAPathIsNone) {
    const std::string bodies[] = {"pdf",
                                  "pdf\n",
                                  "pdf\npath\n",
                                  "pdf\n/tmp/x",
                                  "pdf\nfile\n/tmp/x",
                                  "pdf\nDescriptor\n/tmp/x",
                                  "folder\npath\n/tmp/x",
                                  "PDF\npath\n/tmp/x",
                                  std::string("text\npath\n/tmp/a\0b", 18)};
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_EQ(decodeRequest(body), std::nullopt);
    }
}

} // namespace
} // namespace orrinel::extraction
