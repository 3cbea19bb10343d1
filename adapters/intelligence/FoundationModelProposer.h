#pragma once

#include "adapters/intelligence/ProposedFields.h"
#include "core/model/ModelAvailability.h"
#include "core/model/NameProposer.h"
#include "core/model/ProposalError.h"
#include "core/naming/NamingRequest.h"
#include "core/naming/RawProposal.h"
#include "platform/localmodel/GenerationError.h"
#include "platform/localmodel/ModelServer.h"
#include "platform/localmodel/ModelServerProbe.h"

#include <chrono>
#include <memory>
#include <stop_token>

namespace orrinel {

// The live name proposer: asks the local language model for the five name fields of one file and scores how
// far the answer is borne out by the file's own evidence. Nothing about the file leaves the loopback
// interface.
class FoundationModelProposer : public NameProposer {
public:
    static constexpr std::chrono::seconds defaultTimeout{30};

    // Over the probe of the local model servers that the composition made; proposers that share one read the
    // same finding.
    explicit FoundationModelProposer(std::shared_ptr<ModelServerProbe> probe,
                                     std::chrono::nanoseconds timeout = defaultTimeout);

    // From the latest look for a server, so reading it never waits on the network.
    ModelAvailability availability() const override;
    // A stop request aborts the request at once; the call returns once it has ended, and reads as timedOut,
    // the case of a proposal that came too late, as does a request that outlasted the time limit.
    Expected<RawProposal, ProposalError> propose(const NamingRequest& request,
                                                 std::stop_token stop = {}) override;

    // One generation and its scoring, without a time limit.
    Expected<RawProposal, ProposalError>
    generate(const NamingRequest& request, const ModelServerStatus& server, std::stop_token stop) const;
    // The same within a time limit (zero: none), after which the request is aborted.
    Expected<RawProposal, ProposalError> generate(const NamingRequest& request,
                                                  const ModelServerStatus& server, std::stop_token stop,
                                                  std::chrono::milliseconds timeLimit) const;
    static RawProposal score(const ProposedFields& answer, const NamingRequest& request);
    static ProposalError mapGenerationError(const GenerationError& error);
    static ModelAvailability availabilityOf(const ModelServerStatus& status);

private:
    std::shared_ptr<ModelServerProbe> m_probe;
    std::chrono::nanoseconds m_timeout;
};

} // namespace orrinel
