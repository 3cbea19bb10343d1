#pragma once

#include "core/naming/FileKind.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// How the application and a long-lived extraction helper talk over the helper's standard input and output,
// one socket. Every message is one frame: its length in decimal digits, "\n", then that many bytes. A
// request's bytes are the file kind's raw value, "\n", how the file comes ("descriptor" or "path"), "\n" and
// the path's bytes, so a path may hold newlines or any other byte. A file that comes as a descriptor is read
// through the descriptor that travels with the request's first bytes (SCM_RIGHTS), the path serving only for
// its name; one that comes as a path is opened by the helper. A reply's bytes are one reply of
// ExtractionReply.h. One request is answered by one reply before the next.
namespace orrinel::extraction {

// A path is at most a few kilobytes; a reply holds at most 2000 characters of text and a few fields.
inline constexpr std::size_t maximumRequestBytes = std::size_t{1} << 16;
inline constexpr std::size_t maximumReplyBytes = std::size_t{1} << 20;

std::string frame(std::string_view body);

struct Frame {
    enum class Status { incomplete, complete, malformed, tooLong };
    Status status = Status::incomplete;
    std::string_view body; // when complete, a view into the bytes read
    std::size_t size = 0;  // when complete, the bytes the frame took, length line included
};

// Reads the frame at the start of the bytes received so far.
Frame readFrame(std::string_view received, std::size_t maximumBody);

struct Request {
    FileKind kind;
    std::filesystem::path file;
    bool withDescriptor = false; // the file comes as a descriptor sent with the request

    bool operator==(const Request&) const = default;
};

// The framed request.
std::string encodeRequest(const std::filesystem::path& file, FileKind kind, bool withDescriptor);
// The request a frame's body holds, or none.
std::optional<Request> decodeRequest(std::string_view body);

} // namespace orrinel::extraction
