#include "adapters/intelligence/ProposedFields.h"

namespace orrinel {

const ResponseSchema& ProposedFields::generationSchema() {
    static const ResponseSchema schema{
        "ProposedFields",
        {
            {"title", "What the document is, in the document's own words. A few words. Empty if unclear."},
            {"sender", "The organisation or person the document is from. Empty if none is named."},
            {"subject", "One or two words for what it is about. Empty if unclear."},
            {"amount",
             "The total amount, digits and decimal point only, no currency symbol. Empty if there is none."},
            {"date", "The date the document is about, as YYYY-MM-DD. Empty unless the document states it."},
        }};
    return schema;
}

Expected<ProposedFields, GenerationError> ProposedFields::fromGeneratedContent(std::string_view answer) {
    auto values = readStructuredAnswer(answer, generationSchema());
    if (!values) {
        return unexpected(values.error());
    }
    return ProposedFields{values->at("title"), values->at("sender"), values->at("subject"),
                          values->at("amount"), values->at("date")};
}

} // namespace orrinel
