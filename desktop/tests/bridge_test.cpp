/*
 * Checks how messages from a page are routed and how answers and events are turned into JSON or
 * script text for it. BridgeRouter passes a "plugin:" name to the registered service and any other
 * name to the command handler, and answers a malformed message itself. The fixture records what
 * each side receives, and send() insists on exactly one answer per message. The event service is
 * tested separately against the fake windows and their journal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/bridge.hpp"
#include "shell/event_service.hpp"
#include "shell/plugin_registry.hpp"
#include "support/command_fakes.hpp"
#include "support/shell_fakes.hpp"

namespace tembrivol::shell {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

// A plugin that records its calls and answers with what it was given.
class EchoService final : public PluginService {
public:
    std::vector<PluginCall> calls;
    void call(PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        calls.push_back(call);
        responder->succeed({{"operation", call.operation}, {"arguments", call.arguments}});
    }
};

class BridgeTest : public ::testing::Test {
protected:
    BridgeTest() {
        // The router already exists at this point, so it has to look services up in the registry
        // when a message arrives and not when it is built.
        plugins.add("echo", echo);
        router.set_command_handler([this](commands::CommandCall call, std::unique_ptr<commands::Responder> r) {
            commands.push_back(call);
            r->succeed("from the dispatcher");
        });
    }

    // Drops earlier answers first, so the count covers this message alone. A missing answer fails
    // the check and gives back an empty Answer, which keeps front() from being called on an empty
    // list.
    commands::test::Answer send(const std::string& message_json, const std::string& window = "main") {
        answers.clear();
        router.route(window, json::parse(message_json), answers.responder());
        const auto all = answers.answers();
        EXPECT_EQ(all.size(), 1u) << message_json;
        return all.empty() ? commands::test::Answer{} : all.front();
    }

    std::shared_ptr<EchoService> echo = std::make_shared<EchoService>();
    PluginRegistry plugins;
    // Built from plugins, so the registry has to be declared before it.
    BridgeRouter router{plugins};
    // The member shares its name with the namespace. In front of "::" only namespaces and types
    // are looked up, so commands::CommandCall still finds the namespace.
    std::vector<commands::CommandCall> commands;
    commands::test::AnswerLog answers;
};

TEST_F(BridgeTest, CommandsGoToTheDispatcherWithTheCallingWindowAndArgumentsAsSent) {
    const auto answer = send(R"({"cmd": "get_commits", "args": {"directory": "/d"}})", "mini");
    EXPECT_TRUE(answer.ok);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].name, "get_commits");
    EXPECT_EQ(commands[0].arguments, json({{"directory", "/d"}}));
    EXPECT_EQ(commands[0].window_label, "mini");

    // Without "args" every argument counts as missing; the dispatcher decides what that means.
    send(R"({"cmd": "quit_app"})");
    EXPECT_TRUE(commands.back().arguments.is_null());
    // A name that merely contains the prefix is an ordinary command.
    send(R"({"cmd": "xplugin:echo|x"})");
    EXPECT_EQ(commands.back().name, "xplugin:echo|x");
    EXPECT_TRUE(echo->calls.empty());
}

TEST_F(BridgeTest, ReservedNamesGoToTheirServiceAndAnUnknownServiceIsNotAvailable) {
    // The part between "plugin:" and the bar names the service and the rest names the operation,
    // so this calls "open" on "echo".
    const auto answer = send(R"({"cmd": "plugin:echo|open", "args": {"a": 1}})", "entry");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, json({{"operation", "open"}, {"arguments", {{"a", 1}}}}));
    ASSERT_EQ(echo->calls.size(), 1u);
    EXPECT_EQ(echo->calls[0].window_label, "entry");

    // Service names must match exactly. The four cases are a service that was never added, an
    // empty name without a bar, a different letter case, and a longer name that begins with
    // "echo".
    for (const char* message : {R"({"cmd": "plugin:store|get"})", R"({"cmd": "plugin:"})",
                                R"({"cmd": "plugin:Echo|open"})", R"({"cmd": "plugin:echoes|open"})"}) {
        const auto refused = send(message);
        EXPECT_FALSE(refused.ok) << message;
        EXPECT_TRUE(refused.value.get<std::string>().starts_with("service not available")) << message;
    }
    // The failure names the service without the operation.
    EXPECT_EQ(send(R"({"cmd": "plugin:store|get"})").value, "service not available: store");
    // A reserved name with no service behind it does not fall back to the command handler.
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(echo->calls.size(), 1u);
}

TEST_F(BridgeTest, AMessageThatIsNotACommandIsAnsweredWithAFailure) {
    // The first four are objects without a text under "cmd", and the others are not objects at
    // all. All get the same fixed text and none reaches the handler.
    for (const char* message :
         {"{}", R"({"cmd": 5})", R"({"cmd": null})", R"({"command": "x"})", "[]", R"("get_commits")", "null", "42"}) {
        const auto answer = send(message);
        EXPECT_FALSE(answer.ok) << message;
        EXPECT_EQ(answer.value, kInvalidMessageText) << message;
    }
    EXPECT_TRUE(commands.empty());
}

TEST(BridgeScripts, NamesPayloadsAndLabelsReachThePageOnlyAsJson) {
    EXPECT_EQ(event_script("on_window_show", nullptr), R"(window.__tembrivol_emit("on_window_show", null))");
    EXPECT_EQ(event_script("change_router", "abc"), R"(window.__tembrivol_emit("change_router", "abc"))");
    // The name tries to close the string and add a call of its own, but its quotes are escaped and
    // it stays one string literal. The three last bytes are the line separator U+2028, which comes
    // out as an ASCII escape, while "</script>" passes unchanged.
    EXPECT_EQ(event_script("x\"); alert(1); (\"", {{"k", "</script>\n\xe2\x80\xa8"}}),
              R"(window.__tembrivol_emit("x\"); alert(1); (\"", {"k":"</script>\n\u2028"}))");
    EXPECT_EQ(window_label_script("compare-commit-1700000000000"),
              R"(window.__tembrivol_window = "compare-commit-1700000000000";)");
    EXPECT_EQ(window_label_script("a\"b"), R"(window.__tembrivol_window = "a\"b";)");
    // A result of null still gives an "ok" key, so the page can tell an empty success from a
    // failure.
    EXPECT_EQ(success_envelope(nullptr), json::parse(R"({"ok": null})"));
    EXPECT_EQ(success_envelope(json::array({true, json::object()})), json::parse(R"({"ok": [true, {}]})"));
    EXPECT_EQ(failure_envelope("command x not found"), json::parse(R"({"err": "command x not found"})"));
}

TEST(EventService, SendsToEveryWindowOrToOneAndRefusesMalformedCalls) {
    struct Case {
        std::string operation;
        json arguments;
        bool ok;
        std::vector<std::string> calls;
    };
    // A missing payload is sent as null. The "gone" case reaches the windows and fails there, so
    // it leaves a journal entry, while the malformed calls and the unknown operation are refused
    // before any window is touched.
    const std::vector<Case> cases = {
        {"emit", {{"event", "refresh_projects"}, {"payload", json::object()}}, true, {"emit all refresh_projects {}"}},
        {"emit", {{"event", "create_commit"}}, true, {"emit all create_commit null"}},
        {"emit_to",
         {{"target", "mini"}, {"event", "change_router"}, {"payload", "id"}},
         true,
         {"emit mini change_router \"id\""}},
        {"emit_to", {{"target", "gone"}, {"event", "x"}}, false, {"emit gone x null"}},
        {"emit_to", {{"event", "x"}}, false, {}},
        {"emit", {{"event", 5}}, false, {}},
        {"emit", json::array(), false, {}},
        {"broadcast", {{"event", "x"}}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation + " " + c.arguments.dump());
        test::FakeApp app;
        app.windows.put("mini", false);
        app.journal.calls.clear();
        commands::test::AnswerLog answers;
        // The label "main" is the calling window and not the target. The answer is expected by the
        // time call() returns, as it is checked right after.
        make_event_service(app.windows)->call({c.operation, c.arguments, "main"}, answers.responder());
        ASSERT_EQ(answers.answers().size(), 1u);
        EXPECT_EQ(answers.answers()[0].ok, c.ok) << answers.answers()[0].value;
        EXPECT_EQ(app.journal.calls, c.calls);
    }
}

}  // namespace
}  // namespace tembrivol::shell
