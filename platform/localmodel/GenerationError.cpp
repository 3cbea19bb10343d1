#include "platform/localmodel/GenerationError.h"

#include "core/foundation/Json.h"
#include "core/foundation/Text.h"

#include <fmt/format.h>

namespace orrinel {
namespace {

struct ErrorText {
    std::string message;
    std::string type;
    std::string code;
};

ErrorText readError(std::string_view body) {
    ErrorText text;
    const auto parsed = json::parse(body);
    if (!parsed || !parsed->is_object()) {
        text.message = std::string(text::trimmed(body.substr(0, 300)));
        return text;
    }
    const json::Value* error = json::field(*parsed, "error");
    if (error && error->is_string()) {
        text.message = error->get<std::string>();
    } else if (error && error->is_object()) {
        text.message = json::string(*error, "message").value_or("");
        text.type = json::string(*error, "type").value_or("");
        if (const json::Value* code = json::field(*error, "code")) {
            text.code = code->is_string() ? code->get<std::string>() : code->dump();
        }
    } else {
        text.message = json::string(*parsed, "message").value_or("");
    }
    return text;
}

bool has(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

} // namespace

GenerationError classifyServerError(long status, std::string_view body) {
    using Case = GenerationError::Case;
    const ErrorText error = readError(body);
    const std::string all = text::lowercased(error.message + " " + error.type + " " + error.code);
    const std::string description =
        error.message.empty() ? fmt::format("the model server answered {}", status)
                              : fmt::format("the model server answered {}: {}", status, error.message);

    if (has(all, "context_length_exceeded") || has(all, "exceed_context_size") ||
        (has(all, "context") &&
         (has(all, "exceed") || has(all, "too long") || has(all, "length") || has(all, "n_ctx")))) {
        return {Case::exceededContextWindowSize, description};
    }
    if (has(all, "content_filter") || has(all, "content_policy")) {
        return {Case::guardrailViolation, description};
    }
    if (has(all, "loading model") || has(all, "model is loading") || has(all, "model_not_found") ||
        status == 404 || (has(all, "model") && has(all, "not found"))) {
        return {Case::assetsUnavailable, description};
    }
    if (status == 429) {
        return {Case::rateLimited, description};
    }
    if (status == 503) {
        return {Case::concurrentRequests, description};
    }
    if (status == 400 && (has(all, "response_format") || has(all, "json_schema") || has(all, "grammar"))) {
        return {Case::unsupportedGuide, description};
    }
    return {Case::other, description};
}

} // namespace orrinel
