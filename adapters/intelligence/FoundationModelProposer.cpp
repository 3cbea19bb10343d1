#include "adapters/intelligence/FoundationModelProposer.h"

#include "core/naming/Grounding.h"
#include "core/naming/ModelPrompt.h"
#include "core/naming/ProposedFieldValues.h"
#include "platform/localmodel/ChatClient.h"
#include "platform/localmodel/TimeLimit.h"

#include <algorithm>
#include <mutex>

namespace orrinel {

FoundationModelProposer::FoundationModelProposer(std::shared_ptr<ModelServerProbe> probe,
                                                 std::chrono::nanoseconds timeout)
    : m_probe(std::move(probe)), m_timeout(timeout) {}

ModelAvailability FoundationModelProposer::availabilityOf(const ModelServerStatus& status) {
    switch (status.state) {
    case ModelServerStatus::State::ready:
        return ModelAvailability::available;
    case ModelServerStatus::State::loading:
        return ModelAvailability::notReady;
    case ModelServerStatus::State::noServer:
        return ModelAvailability::appleIntelligenceOff;
    }
    return ModelAvailability::notEligible;
}

ModelAvailability FoundationModelProposer::availability() const {
    return availabilityOf(m_probe->latest());
}

Expected<RawProposal, ProposalError> FoundationModelProposer::propose(const NamingRequest& request,
                                                                      std::stop_token stop) {
    const ModelServerStatus server = m_probe->latest();
    const ModelAvailability state = availabilityOf(server);
    if (state != ModelAvailability::available) {
        return unexpected(ProposalError::unavailable(state));
    }
    // The request keeps the time limit itself, on this thread: a thread of its own to race it cost more than
    // the model's answer, file after file.
    const auto limit = std::chrono::ceil<std::chrono::milliseconds>(m_timeout);
    const auto started = continuousNow();
    auto answer = generate(request, server, stop, limit);
    if (!answer && (stop.stop_requested() || continuousNow() - started >= m_timeout)) {
        return unexpected(ProposalError::timedOut());
    }
    // A server that went away or is loading another model: look again now rather than at the next interval.
    if (!answer && std::holds_alternative<ProposalError::Unavailable>(answer.error().reason)) {
        m_probe->refreshNow();
    }
    return answer;
}

Expected<RawProposal, ProposalError> FoundationModelProposer::generate(const NamingRequest& request,
                                                                       const ModelServerStatus& server,
                                                                       std::stop_token stop) const {
    return generate(request, server, std::move(stop), std::chrono::milliseconds(0));
}

Expected<RawProposal, ProposalError>
FoundationModelProposer::generate(const NamingRequest& request, const ModelServerStatus& server,
                                  std::stop_token stop, std::chrono::milliseconds timeLimit) const {
    ChatRequest chat;
    chat.model = server.model;
    chat.messages = {{"system", std::string(ModelPrompt::instructions()), {}},
                     {"user", ModelPrompt::userPrompt(request), {}}};
    chat.schema = ProposedFields::generationSchema();
    chat.temperature = 0;
    chat.timeLimit = timeLimit;
    const auto answer = ChatClient(server.baseUrl).complete(chat, stop);
    if (!answer) {
        return unexpected(mapGenerationError(answer.error()));
    }
    const auto fields = ProposedFields::fromGeneratedContent(*answer);
    if (!fields) {
        return unexpected(mapGenerationError(fields.error()));
    }
    return score(*fields, request);
}

RawProposal FoundationModelProposer::score(const ProposedFields& answer, const NamingRequest& request) {
    const ProposedFieldValues fields{answer.title, answer.sender, answer.subject, answer.amount, answer.date};
    auto values = fields.values();
    const double confidence =
        std::clamp(Grounding::modelConfidence(Grounding::score(values, request)), 0.0, 1.0);
    return RawProposal{std::move(values), confidence, NamingBasis::model};
}

ProposalError FoundationModelProposer::mapGenerationError(const GenerationError& error) {
    using Case = GenerationError::Case;
    switch (error.kind) {
    case Case::exceededContextWindowSize:
        return ProposalError::malformed("the prompt exceeded the context window");
    case Case::assetsUnavailable:
        return ProposalError::unavailable(ModelAvailability::notReady);
    case Case::guardrailViolation:
    case Case::refusal:
        return ProposalError::refused();
    case Case::unsupportedLanguageOrLocale:
        return ProposalError::unavailable(ModelAvailability::notEligible);
    case Case::rateLimited:
    case Case::concurrentRequests:
        return ProposalError::timedOut();
    case Case::unsupportedGuide:
    case Case::decodingFailure:
    case Case::other:
        return ProposalError::malformed(error.description);
    // Not generation errors: a server that is gone reads as the model switched off, as the availability
    // would.
    case Case::serverUnreachable:
        return ProposalError::unavailable(ModelAvailability::appleIntelligenceOff);
    case Case::cancelled:
        return ProposalError::timedOut();
    }
    return ProposalError::malformed(error.description);
}

} // namespace orrinel
