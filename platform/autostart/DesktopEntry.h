#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The parts of the freedesktop desktop-entry format that an autostart file needs: reading the keys of the
// "[Desktop Entry]" group, and writing a value or a command line so that the session reads back what we
// meant.
namespace orrinel::desktop_entry {

// Keys of the "[Desktop Entry]" group with their raw (still escaped) values; other groups are ignored.
// Later duplicates of a key lose, as in the format's readers.
std::map<std::string, std::string, std::less<>> mainGroup(std::string_view fileText);

// A value of type string or localestring: backslash, line breaks and tabs escaped.
std::string escapeValue(std::string_view text);
// Undoes escapeValue (and the format's "\s").
std::string unescapeValue(std::string_view value);

// One argument of an Exec line: quoted when it holds a reserved character, percent signs doubled.
// The result still needs escapeValue before it goes into the file.
std::string quoteExecArgument(std::string_view argument);
// The program of an unescaped Exec value: its first argument with quoting undone and "%%" read as "%";
// none for an empty line or an unclosed quote.
std::optional<std::string> execProgram(std::string_view execValue);

} // namespace orrinel::desktop_entry
