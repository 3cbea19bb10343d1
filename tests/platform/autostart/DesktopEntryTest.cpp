#include "platform/autostart/DesktopEntry.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

using namespace desktop_entry;

TEST(DesktopEntry, ExecArgumentsRoundTripThroughQuotingAndEscaping) {
    const char* paths[] = {
        "/usr/bin/orrinel",
        "/opt/My Apps/orrinel",
        "/home/u/it's \"quoted\"/run",
        "/home/u/$HOME/`x`/a\\b",
        "/home/u/100%/orrinel",
        "/home/u/%f/orrinel",
        "/home/u/line\nbreak\ttab/orrinel",
        "/home/u/~;|&<>*?#()/orrinel",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const std::string written = escapeValue(quoteExecArgument(path));
        EXPECT_EQ(written.find('\n'), std::string::npos);
        EXPECT_EQ(execProgram(unescapeValue(written)), std::string(path));
    }
}

TEST(DesktopEntry, QuotesOnlyWhereTheFormatAsks) {
    EXPECT_EQ(quoteExecArgument("/usr/bin/orrinel"), "/usr/bin/orrinel");
    EXPECT_EQ(quoteExecArgument("/a b/c"), "\"/a b/c\"");
    EXPECT_EQ(quoteExecArgument("/a$b"), "\"/a\\$b\"");
    EXPECT_EQ(quoteExecArgument("/50%"), "/50%%");
    // Inside quotes a backslash is escaped once by quoting and once more by the string rule: four in the
    // file.
    EXPECT_EQ(escapeValue(quoteExecArgument("a\\b")), "\"a\\\\\\\\b\"");
}

TEST(DesktopEntry, ReadsTheProgramOfHandWrittenLines) {
    struct Case {
        const char* exec;
        std::optional<std::string> program;
    };
    const Case cases[] = {
        {"/usr/bin/orrinel --hidden %U", "/usr/bin/orrinel"},
        {"  orrinel", "orrinel"},
        {"\"/a b/c\" --flag", "/a b/c"},
        {"\"/a b/c", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\"\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(execProgram(c.exec), c.program);
    }
}

TEST(DesktopEntry, TakesKeysOfTheMainGroupOnly) {
    const auto keys = mainGroup("# comment\n"
                                "[Desktop Action x]\nExec=/wrong\n"
                                "[Desktop Entry]\r\n Name = Orrinel \nExec=/right\nHidden=true\nExec=/later\n"
                                "[Other]\nHidden=false\n");
    EXPECT_EQ(keys.at("Name"), "Orrinel");
    EXPECT_EQ(keys.at("Exec"), "/right");
    EXPECT_EQ(keys.at("Hidden"), "true");
    EXPECT_EQ(keys.size(), 3u);
}

TEST(DesktopEntry, EscapesNamesSoTheyStayOnOneLine) {
    EXPECT_EQ(escapeValue("Or\\rinel\nnext"), "Or\\\\rinel\\nnext");
    EXPECT_EQ(escapeValue(" lead"), "\\slead");
    EXPECT_EQ(unescapeValue(escapeValue(" a\\b\n\tc\r")), " a\\b\n\tc\r");
}

} // namespace
} // namespace orrinel
