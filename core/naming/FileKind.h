#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// The extension of a file name: in composed form, the text after the last "."; empty when there is no dot or
// the only dot opens the name (".bashrc"). Case as in the name.
std::string fileExtension(std::string_view name);
// The name without its last extension and dot; the whole composed name when there is no such extension.
std::string fileStem(std::string_view name);

// What a file is, decided from its name alone before anything of it is read.
class FileKind {
public:
    enum Value : uint8_t { pdf, text, image, screenshot, video, other };

    constexpr FileKind(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static std::optional<FileKind> fromRawValue(std::string_view raw);
    static FileKind fromFileName(std::string_view name);
    static bool isScreenshotName(std::string_view name);
    static const std::array<FileKind, 6>& allCases();

    std::string_view rawValue() const;
    bool isSupported() const { return m_value != other; }
    bool isMedia() const { return m_value == image || m_value == screenshot || m_value == video; }
    bool mayHoldText() const {
        return m_value == pdf || m_value == text || m_value == image || m_value == screenshot;
    }

    // Lower-case extensions without the dot.
    static const std::set<std::string, std::less<>>& pdfExtensions();
    static const std::set<std::string, std::less<>>& textExtensions();
    static const std::set<std::string, std::less<>>& imageExtensions();
    static const std::set<std::string, std::less<>>& videoExtensions();
    static const std::set<std::string, std::less<>>& knownExtensions();
    // Name beginnings of screen captures, composed and lower case, in the order they are tried.
    static const std::vector<std::string>& screenshotPrefixes();

private:
    Value m_value;
};

} // namespace orrinel
