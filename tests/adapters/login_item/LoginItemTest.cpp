#include "adapters/login_item/LoginItem.h"

#include "adapters/login_item/LoginItemReconciler.h"
#include "adapters/login_item/ScriptedLoginItem.h"
#include "tests/support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <vector>

namespace orrinel {
namespace {

// A service that answers from a script and counts what it was asked.
class RecordingLoginItem : public LoginItemService {
public:
    explicit RecordingLoginItem(LoginItemStatus status) : current(status) {}
    // Reading is const for callers but still counted, which is why statusReads is mutable.
    LoginItemStatus status() const override {
        ++statusReads;
        return current;
    }
    // The attempt is counted before the failure is looked at, so a refused call shows in the
    // counter too. A failure leaves the status as it was; a success moves it to afterChange if
    // that is set, and to enabled otherwise.
    Expected<void, LoginItemError> registerItem() override {
        ++registrations;
        if (failure) {
            return unexpected(*failure);
        }
        current = afterChange.value_or(LoginItemStatus::enabled);
        return {};
    }
    Expected<void, LoginItemError> unregisterItem() override {
        ++unregistrations;
        if (failure) {
            return unexpected(*failure);
        }
        current = afterChange.value_or(LoginItemStatus::notRegistered);
        return {};
    }

    LoginItemStatus current;
    // Replaces the usual outcome of a successful change, for example requiresApproval after a
    // registration.
    std::optional<LoginItemStatus> afterChange;
    // While set, both kinds of change fail with this error.
    std::optional<LoginItemError> failure;
    mutable int statusReads = 0;
    int registrations = 0;
    int unregistrations = 0;
};

class LoginItemTest : public ::testing::Test {
protected:
    // The messages logged while a test runs.
    std::vector<std::string> logged() const {
        std::vector<std::string> messages;
        for (const auto& line : m_log.lines()) {
            messages.push_back(line.message);
        }
        return messages;
    }

private:
    // GoogleTest builds a new fixture for each test, so messages from one test do not appear in
    // another's recording.
    testing::ScopedLogRecording m_log;
};

TEST(LoginItemReconciler, DecisionTables) {
    using S = LoginItemStatus;
    using A = LoginItemAction;
    using N = LoginItemNotice;
    struct Row {
        bool wanted;
        LoginItemStatus status;
        LoginItemAction action;
        std::optional<LoginItemNotice> notice;
    };
    // An item that requires approval counts as registered: it is not registered again when wanted,
    // and it is unregistered when not. The notice describes the given status, not the outcome of
    // the action, so a caller has to ask for it with the status read after the change. With the
    // wish on, notFound gives willNotLaunch, but once registration has led to enabled there is no
    // notice.
    const Row rows[] = {
        {true, S::enabled, A::nothing, std::nullopt},
        {true, S::requiresApproval, A::nothing, N::willNotLaunch},
        {true, S::notRegistered, A::registerItem, N::willNotLaunch},
        {true, S::notFound, A::registerItem, N::willNotLaunch},
        {false, S::enabled, A::unregisterItem, N::launchesAnyway},
        {false, S::requiresApproval, A::unregisterItem, N::launchesAnyway},
        {false, S::notRegistered, A::nothing, std::nullopt},
        {false, S::notFound, A::nothing, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.wanted ? "on " : "off ") + std::string(row.status.rawValue()));
        EXPECT_EQ(LoginItemReconciler::action(row.wanted, row.status), row.action);
        EXPECT_EQ(LoginItemReconciler::notice(row.wanted, row.status), row.notice);
    }
}

TEST(LoginItemStatus, RawValuesAndStatusCodes) {
    EXPECT_EQ(LoginItemStatus::allCases().size(), 4u);
    // A status code is the position in allCases, so reordering that list would change what the
    // codes 0 to 3 mean.
    for (std::size_t code = 0; code < 4; ++code) {
        const LoginItemStatus status = LoginItemStatus::allCases()[code];
        EXPECT_EQ(LoginItemStatus::fromStatusCode(static_cast<int>(code)), status);
        EXPECT_EQ(LoginItemStatus::fromRawValue(status.rawValue()), status);
    }
    EXPECT_EQ(LoginItemStatus::allCases()[2].rawValue(), "requiresApproval");
    // Codes on either side of the range fall back to notRegistered, whereas an unknown raw value
    // below gives no status at all.
    for (int code : {-1, 4, 99, -2147483647}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(LoginItemStatus::fromStatusCode(code), LoginItemStatus::notRegistered);
    }
    EXPECT_EQ(LoginItemStatus::fromRawValue("Enabled"), std::nullopt);
}

TEST_F(LoginItemTest, AppliesTheActionOfTheTableAndReadsTheStatusAfterwards) {
    struct Case {
        bool wanted;
        LoginItemStatus before;
        int registrations;
        int unregistrations;
        LoginItemStatus after;
    };
    using S = LoginItemStatus;
    const Case cases[] = {
        {true, S::requiresApproval, 0, 0, S::requiresApproval},
        {true, S::enabled, 0, 0, S::enabled},
        {true, S::notFound, 1, 0, S::enabled},
        {true, S::notRegistered, 1, 0, S::enabled},
        {false, S::requiresApproval, 0, 1, S::notRegistered},
        {false, S::enabled, 0, 1, S::notRegistered},
        {false, S::notFound, 0, 0, S::notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wanted ? "on " : "off ") + std::string(c.before.rawValue()));
        // A new service for each case starts the counters at zero.
        auto service = std::make_shared<RecordingLoginItem>(c.before);
        LoginItem item(service, "Orrinel");
        EXPECT_EQ(item.apply(c.wanted), c.after);
        EXPECT_EQ(service->registrations, c.registrations);
        EXPECT_EQ(service->unregistrations, c.unregistrations);
        // Doing nothing reads the status once; a change reads it again afterwards.
        EXPECT_EQ(service->statusReads, c.registrations + c.unregistrations + 1);
    }
    // None of these changes failed, so nothing may have been logged.
    EXPECT_TRUE(logged().empty());
}

TEST_F(LoginItemTest, ARegistrationThatNeedsApprovalShowsInTheNotice) {
    auto service = std::make_shared<RecordingLoginItem>(LoginItemStatus::notFound);
    // The registration succeeds, yet the item still cannot launch. The notice can show this only
    // because apply returns the status read after the change and does not assume enabled.
    service->afterChange = LoginItemStatus::requiresApproval;
    LoginItem item(service, "Orrinel");
    const LoginItemStatus status = item.apply(true);
    EXPECT_EQ(status, LoginItemStatus::requiresApproval);
    EXPECT_EQ(LoginItemReconciler::notice(true, status), LoginItemNotice::willNotLaunch);
}

TEST_F(LoginItemTest, AFailedChangeWritesOneLiteralLineAndReturnsTheStatusReadAfterIt) {
    auto service = std::make_shared<RecordingLoginItem>(LoginItemStatus::notRegistered);
    // Both the error text and the app name below contain format placeholders. They have to reach
    // the log unchanged, which would fail if either were used as a format string.
    service->failure = LoginItemError{"disk says no %s {}"};
    LoginItem item(service, "Orr%dinel{0}");
    const LoginItemStatus status = item.apply(true);
    EXPECT_EQ(status, LoginItemStatus::notRegistered);
    // One read chooses the action and one follows the failed attempt, so the returned status is
    // what the service reports and not what was wished for.
    EXPECT_EQ(service->statusReads, 2);
    EXPECT_EQ(LoginItemReconciler::notice(true, status), LoginItemNotice::willNotLaunch);
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0], "Orr%dinel{0}: login item register failed — disk says no %s {}");
}

TEST_F(LoginItemTest, ScriptedServiceStartsFromItsTextExactly) {
    struct Case {
        std::optional<std::string_view> text;
        LoginItemStatus status;
    };
    // The text has to match a raw value exactly, upper and lower case included. No text, an empty
    // text and an unknown word all start as notRegistered.
    const Case cases[] = {
        {std::nullopt, LoginItemStatus::notRegistered},
        {"enabled", LoginItemStatus::enabled},
        {"requiresApproval", LoginItemStatus::requiresApproval},
        {"notFound", LoginItemStatus::notFound},
        {"RequiresApproval", LoginItemStatus::notRegistered},
        {"ENABLED", LoginItemStatus::notRegistered},
        {"", LoginItemStatus::notRegistered},
        {"sometimes", LoginItemStatus::notRegistered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.value_or("(none)")));
        EXPECT_EQ(ScriptedLoginItem(c.text, false).status(), c.status);
    }
}

TEST_F(LoginItemTest, ScriptedServiceFollowsRegisterAndUnregister) {
    // The false means that changes are accepted. Unregistering ends in notRegistered and does not
    // bring back the notFound it started from.
    auto service = std::make_shared<ScriptedLoginItem>("notFound", false);
    LoginItem item(service, "Orrinel");
    EXPECT_EQ(item.apply(true), LoginItemStatus::enabled);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_EQ(item.apply(false), LoginItemStatus::notRegistered);
    EXPECT_TRUE(logged().empty());
}

TEST_F(LoginItemTest, RefusingScriptedServiceLogsOnlyTheChangeItRefused) {
    auto service = std::make_shared<ScriptedLoginItem>("requiresApproval", true);
    LoginItem item(service, "Orrinel");

    // Wanting an item that awaits approval calls for no action, so the service has nothing to
    // refuse and the log stays empty.
    EXPECT_EQ(item.apply(true), LoginItemStatus::requiresApproval);
    EXPECT_TRUE(logged().empty());

    // Now the table asks for unregisterItem, which is refused. The status stays at
    // requiresApproval, and with the wish off that gives launchesAnyway.
    const LoginItemStatus status = item.apply(false);
    EXPECT_EQ(status, LoginItemStatus::requiresApproval);
    EXPECT_EQ(LoginItemReconciler::notice(false, status), LoginItemNotice::launchesAnyway);
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0], "Orrinel: login item unregister failed — scripted refusal (…_LOGINITEM_REFUSES)");

    // Registration is refused as well; it is called on the service itself, so LoginItem logs
    // nothing for it.
    EXPECT_FALSE(ScriptedLoginItem("notRegistered", true).registerItem());
}

} // namespace
} // namespace orrinel
