#include "platform/autostart/DesktopEntry.h"

namespace orrinel::desktop_entry {
namespace {

std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool isReserved(char c) {
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    return reserved.find(c) != std::string_view::npos;
}

} // namespace

std::map<std::string, std::string, std::less<>> mainGroup(std::string_view fileText) {
    std::map<std::string, std::string, std::less<>> keys;
    bool inMainGroup = false;
    while (!fileText.empty()) {
        const auto end = fileText.find('\n');
        std::string_view line = trimSpaces(fileText.substr(0, end));
        fileText = end == std::string_view::npos ? std::string_view{} : fileText.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimSpaces(line.substr(0, equals));
        const std::string_view value = trimSpaces(line.substr(equals + 1));
        keys.try_emplace(std::string(key), std::string(value));
    }
    return keys;
}

std::string escapeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    // A leading space would be trimmed by readers.
    if (!out.empty() && out.front() == ' ') {
        out.replace(0, 1, "\\s");
    }
    return out;
}

std::string unescapeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

std::string quoteExecArgument(std::string_view argument) {
    bool needsQuotes = argument.empty();
    for (char c : argument) {
        needsQuotes = needsQuotes || isReserved(c);
    }
    std::string out;
    if (needsQuotes) {
        out += '"';
    }
    for (char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            out += '\\';
        }
        out += c;
    }
    if (needsQuotes) {
        out += '"';
    }
    return out;
}

std::optional<std::string> execProgram(std::string_view execValue) {
    std::size_t i = execValue.find_first_not_of(" \t");
    if (i == std::string_view::npos) {
        return std::nullopt;
    }
    std::string quoted;
    if (execValue[i] == '"') {
        bool closed = false;
        for (++i; i < execValue.size(); ++i) {
            const char c = execValue[i];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\' && i + 1 < execValue.size()) {
                quoted += execValue[++i];
                continue;
            }
            quoted += c;
        }
        if (!closed) {
            return std::nullopt;
        }
    } else {
        const auto end = execValue.find_first_of(" \t", i);
        quoted = std::string(execValue.substr(i, end == std::string_view::npos ? end : end - i));
    }
    std::string program;
    for (std::size_t k = 0; k < quoted.size(); ++k) {
        program += quoted[k];
        if (quoted[k] == '%' && k + 1 < quoted.size() && quoted[k + 1] == '%') {
            ++k;
        }
    }
    if (program.empty()) {
        return std::nullopt;
    }
    return program;
}

} // namespace orrinel::desktop_entry
