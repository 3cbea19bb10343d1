/*
 * Checks both ends of the contract with the model: the JSON schema that tells it which fields to
 * produce, and the reading of its answer back into ProposedFields. The schema is compared once by
 * value and once as text, because the order of the properties counts too. Reading goes by name,
 * and an answer that breaks the schema gives a decodingFailure.
 */
#include "adapters/intelligence/ProposedFields.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

TEST(ProposedFields, TheSchemaHoldsExactlyTheFivePropertiesInOrderWithTheirGuides) {
    const json::Value schema = json::parse(ProposedFields::generationSchema().toJson().dump()).value();
    const json::Value expected = json::parse(R"({
        "type": "object",
        "properties": {
            "title": {"type": "string", "description": "What the document is, in the document's own words. A few words. Empty if unclear."},
            "sender": {"type": "string", "description": "The organisation or person the document is from. Empty if none is named."},
            "subject": {"type": "string", "description": "One or two words for what it is about. Empty if unclear."},
            "amount": {"type": "string", "description": "The total amount, digits and decimal point only, no currency symbol. Empty if there is none."},
            "date": {"type": "string", "description": "The date the document is about, as YYYY-MM-DD. Empty unless the document states it."}
        },
        "required": ["title", "sender", "subject", "amount", "date"],
        "additionalProperties": false})")
                                     .value();
    EXPECT_EQ(schema, expected);
    EXPECT_FALSE(schema.contains("description")) << "no type description";

    const std::string text = ProposedFields::generationSchema().toJson().dump();
    // Each name has to start after the one before it. Starting from 0 works for the first as well,
    // since the text opens with a brace and no name can stand at position 0. The brace in the
    // search text keeps the list of required names from matching.
    std::size_t last = 0;
    for (const char* name : {"\"title\":{", "\"sender\":{", "\"subject\":{", "\"amount\":{", "\"date\":{"}) {
        SCOPED_TRACE(name);
        const std::size_t at = text.find(name);
        ASSERT_NE(at, std::string::npos);
        EXPECT_GT(at, last);
        last = at;
    }
}

TEST(ProposedFields, ReadsEveryPropertyByNameAsText) {
    // The keys come in the reverse of the schema's order, so reading by position would put the
    // date into the title.
    const auto fields = ProposedFields::fromGeneratedContent(
        R"({"date":"2026-07-14","amount":"12.50","subject":"power","sender":"ACME","title":"Invoice 42"})");
    ASSERT_TRUE(fields);
    EXPECT_EQ(*fields, (ProposedFields{"Invoice 42", "ACME", "power", "12.50", "2026-07-14"}));

    // A missing date, a number in place of text, an array and a cut-off object fail alike; the
    // number 12.5 is not converted to text.
    for (const char* answer :
         {R"({"title":"a","sender":"b","subject":"c","amount":"d"})",
          R"({"title":"a","sender":"b","subject":"c","amount":12.5,"date":""})", "[]", "{"}) {
        SCOPED_TRACE(answer);
        const auto bad = ProposedFields::fromGeneratedContent(answer);
        ASSERT_FALSE(bad);
        EXPECT_EQ(bad.error().kind, GenerationError::Case::decodingFailure);
    }
}

} // namespace
} // namespace orrinel
