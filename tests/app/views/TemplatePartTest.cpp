#include "app/views/TemplatePart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrinel {
namespace {

TemplatePart tok(NameToken token) {
    return TemplatePart::token(token);
}
TemplatePart lit(std::string text) {
    return TemplatePart::literal(std::move(text));
}

struct ParseCase {
    std::string text;
    std::vector<TemplatePart> parts;
    std::string written; // the text the parts are written back as
};

TEST(TemplatePart, ParsesLenientlyAndWritesBackNormalised) {
    const std::vector<ParseCase> cases = {
        {"{sender} {title}", {tok(NameToken::sender), tok(NameToken::title)}, "{sender} {title}"},
        {"{Date}_{ Title }", {tok(NameToken::date), lit("_"), tok(NameToken::title)}, "{date} _ {title}"},
        {"{date}_{title}", {tok(NameToken::date), lit("_"), tok(NameToken::title)}, "{date} _ {title}"},
        {"{Sender}", {tok(NameToken::sender)}, "{sender}"},
        {"{ SUBJECT\n}", {tok(NameToken::subject)}, "{subject}"},
        {"{foo}", {lit("{foo}")}, "{foo}"},
        // An unknown name keeps its spacing and case as typed.
        {"{ Foo }", {lit("{ Foo }")}, "{ Foo }"},
        {"{ }", {}, ""},
        {"{}", {}, ""},
        {"}", {}, ""},
        {"a}b", {lit("ab")}, "ab"},
        {"Invoice {date", {lit("Invoice")}, "Invoice"},
        // A second "{" drops the name opened before it with what was typed into it.
        {"{dat{title}", {tok(NameToken::title)}, "{title}"},
        {"  Scan   von  {sender}  ", {lit("Scan   von"), tok(NameToken::sender)}, "Scan   von {sender}"},
        {"{date}{date}", {tok(NameToken::date), tok(NameToken::date)}, "{date} {date}"},
        {"{amount} {kind} {original}",
         {tok(NameToken::amount), tok(NameToken::kind), tok(NameToken::original)},
         "{amount} {kind} {original}"},
        {"Rechnung – März {date}", {lit("Rechnung – März"), tok(NameToken::date)}, "Rechnung – März {date}"},
        // A brace with a combining mark on it is one character, and no brace; the "}" after it is stray.
        {"{\u0301date}", {lit("{\u0301date")}, "{\u0301date"},
        {"", {}, ""},
        {"   \n ", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = TemplatePart::parse(c.text);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(TemplatePart::serialise(parts), c.written);
        // Written-back text reads as the same parts again.
        EXPECT_EQ(TemplatePart::parse(TemplatePart::serialise(parts)), c.parts);
    }
}

TEST(TemplatePart, EqualityAndHashFollowTheCaseThenTheValue) {
    EXPECT_EQ(tok(NameToken::date), tok(NameToken::date));
    EXPECT_NE(tok(NameToken::date), tok(NameToken::title));
    EXPECT_EQ(lit("x"), lit("x"));
    EXPECT_NE(lit("x"), lit("X"));
    EXPECT_NE(lit("{date}"), tok(NameToken::date));
    EXPECT_EQ(std::hash<TemplatePart>()(lit("x")), std::hash<TemplatePart>()(lit("x")));
    EXPECT_EQ(tok(NameToken::sender).text(), "{sender}");
    EXPECT_EQ(lit("_").text(), "_");
}

} // namespace
} // namespace orrinel
