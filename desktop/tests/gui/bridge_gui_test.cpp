/*
 * Runs the shell's real windows and pages against scripted command bodies, following a call from
 * page script through the message handler and dispatcher to a body and back as JSON. Commands
 * return an object with either "ok" or "err", and work.records() tells which bodies ran, with what
 * arguments and on which thread. A page must have loaded before a script is run in it, and its
 * events must be recorded before they are sent. Answers arrive through the main loop, so the tests
 * wait with wait_until instead of blocking the thread.
 */
#include <gtk/gtk.h>

#include <gtest/gtest-spi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "gui/shell_gui_fixture.hpp"

namespace tembrivol::gui_test {
namespace {

class BridgeGuiTest : public ShellGuiTest {
protected:
    // The behaviour is set before start() because the interface makes calls while it loads.
    // Methods not named here answer null, and each test begins with the main page loaded.
    void SetUp() override {
        bodies.behaviour = [](const std::string& method) -> commands::CommandAnswer {
            if (method == "get_log_dir") return json("/known/log/dir");
            if (method == "get_commits") return json::array({{{"hash", "abc"}, {"message", "first\n"}}});
            return json(nullptr);
        };
        start();
        wait_for_page("main");
    }

    // Opens a comparison window on request, as the interface does, and waits for its page.
    void open_compare_window(const std::string& label) {
        shell::WindowSettings settings;
        settings.label = label;
        settings.route = "/compare-commit";
        settings.size = {800, 600};
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(gtk().windows().create_window(settings));
        wait_for_page(label);
    }
};

TEST_F(BridgeGuiTest, ACommandGoesFromThePageThroughTheRealDispatcherAndBack) {
    // Inline on the main thread.
    EXPECT_EQ(call("main", "get_log_dir"), json({{"ok", "/known/log/dir"}}));
    // A task on a worker, with its arguments decoded there.
    EXPECT_EQ(call("main", "get_commits", {{"directory", "/home/me/project"}}),
              json({{"ok", json::array({{{"hash", "abc"}, {"message", "first\n"}}})}}));
    // The interface makes calls of its own while it loads; only this test's calls are looked at.
    std::vector<decltype(work.records())::value_type> records;
    // A record holds the method name followed by its decoded arguments, so get_log_dir is a list
    // of one and get_commits a list of two.
    for (const auto& record : work.records()) {
        if (record.call == json::array({"get_log_dir"}) ||
            record.call == json::array({"get_commits", "/home/me/project"})) {
            records.push_back(record);
        }
    }
    // An ASSERT, since records[1] is read next. The order is fixed because the first call was
    // answered before the second was sent.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].call, json::array({"get_commits", "/home/me/project"}));
    // The test runs on the main thread, so a different thread id shows that the body ran on a
    // worker.
    EXPECT_NE(records[1].thread, std::this_thread::get_id());

    // The dispatcher's own failures arrive as texts.
    EXPECT_EQ(call("main", "Commit"), json({{"err", "command Commit not found"}}));
    // The missing argument is named in the answer, so the page gets a text it can show instead of
    // a promise that stays pending.
    EXPECT_EQ(call("main", "get_commits", json::object()),
              json({{"err",
                     "invalid args `directory` for command `get_commits`: command get_commits "
                     "missing required key directory"}}));
    EXPECT_EQ(call("main", "plugin:nosuch|get", {{"key", "language"}}),
              json({{"err", "service not available: nosuch"}}));
    // A bare string is not an object with a cmd, and call() cannot send one, so the script posts
    // it directly. It still gets an answer in the usual form.
    EXPECT_EQ(
        js("main", "return JSON.parse(await window.webkit.messageHandlers.tembrivol.postMessage('get_log_dir'));"),
        json({{"err", "invalid command message"}}));
}

TEST_F(BridgeGuiTest, ManyCallsFromTwoWindowsEachGetTheirOwnAnswer) {
    wait_for_page("mini");
    // The body echoes the method's name, so an answer delivered to a call for another method is
    // noticed by the page.
    bodies.behaviour = [](const std::string& method) -> commands::CommandAnswer { return json(method); };
    // Each page sends 40 calls without waiting in between, cycling through four methods. The
    // folder carries the window's name and the index, from /main0 to /main39 and likewise for
    // mini, so every call can be recognised in the records.
    const std::string burst = R"(
        const names = ["get_commits", "need_commit", "get_active_commit", "get_lock_status"];
        const calls = [];
        for (let i = 0; i < 40; i++) {
            const cmd = names[i % names.length];
            calls.push(window.webkit.messageHandlers.tembrivol
                .postMessage({cmd, args: {directory: "/" + window.__tembrivol_window + i}})
                .then((answer) => JSON.parse(answer).ok === cmd));
        }
        return (await Promise.all(calls)).every((right) => right);)";
    // Both pages fire their calls before either waits for answers. An answer may land after the
    // test gave up on it, so each callback holds a share of where it lands.
    struct Landing {
        // Kept apart from the result: done with no result means that the script ended in an error.
        bool done = false;
        std::optional<json> result;
    };
    std::map<std::string, std::shared_ptr<Landing>> landings;
    for (const char* label : {"main", "mini"}) {
        landings[label] = std::make_shared<Landing>();
        // This returns at once, so the second page's burst starts while the first is still
        // running. The -1 says that the script text ends at its zero byte.
        webkit_web_view_call_async_javascript_function(
            gtk().windows().web_view(label), burst.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* res, gpointer data) {
                // The callback owns the heap-allocated share passed as data; the unique_ptr frees
                // it when the callback returns, whichever path it takes.
                const std::unique_ptr<std::shared_ptr<Landing>> landing(static_cast<std::shared_ptr<Landing>*>(data));
                JSCValue* value =
                    webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, nullptr);
                // The finish call gives null when the script threw. The result then stays empty
                // and the comparison with true below fails. A value that does arrive belongs to
                // the callback and has to be released.
                if (value != nullptr) {
                    (*landing)->result = json(static_cast<bool>(jsc_value_to_boolean(value)));
                    g_object_unref(value);
                }
                (*landing)->done = true;
            },
            new std::shared_ptr<Landing>(landings[label]));
    }
    ASSERT_TRUE(wait_until([&] { return landings["main"]->done && landings["mini"]->done; }));
    EXPECT_EQ(landings["main"]->result, json(true));
    EXPECT_EQ(landings["mini"]->result, json(true));
    std::set<std::string> directories;
    for (const auto& record : work.records()) {
        // The interface makes calls of its own; this test's calls name their window in the folder.
        if (record.call.size() < 2 || !record.call[1].is_string()) continue;
        const auto directory = record.call[1].get<std::string>();
        if (directory.starts_with("/main") || directory.starts_with("/mini")) directories.insert(directory);
    }
    // Two windows with 40 different folders each make 80; a call that never reached a body would
    // leave the set smaller.
    EXPECT_EQ(directories.size(), 80u) << "every call reached the bodies once";
}

// The body is held on its worker until the window has been closed, so the answer is certain to
// come too late.
TEST_F(BridgeGuiTest, AnAnswerForAWindowClosedMeanwhileIsDroppedQuietly) {
    const std::string compare = "compare-commit-1700000000000";
    ASSERT_NO_FATAL_FAILURE(open_compare_window(compare));
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Atomic because the worker sets it while the test thread polls it; release is guarded by the
    // mutex instead.
    std::atomic<bool> entered = false;
    bodies.behaviour = [&](const std::string& method) -> commands::CommandAnswer {
        if (method == "get_commits") {
            entered = true;
            std::unique_lock lock(mutex);
            // The condition is checked under the lock before sleeping, so a release that comes
            // before the wait is not missed. Methods other than get_commits pass without blocking.
            released.wait(lock, [&] { return release; });
        }
        return json("late answer");
    };
    EXPECT_EQ(js(compare, "return location.pathname;"), json("/compare-commit"));
    // The script does not await the promise. If it did, js would wait for an answer that this test
    // is itself holding back.
    js(compare, R"(
        window.webkit.messageHandlers.tembrivol.postMessage({cmd: "get_commits", args: {directory: "/d"}});
        return null;)");
    // Closing before the body has been entered would test a call that had not yet started.
    ASSERT_TRUE(wait_until([&] { return entered.load(); }));
    ASSERT_TRUE(gtk().windows().close(compare));
    EXPECT_FALSE(gtk().windows().has_window(compare));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // The answer comes back to a window that is gone; the application carries on.
    wait_until([] { return false; }, std::chrono::milliseconds(300));
    // A full round trip from another window shows that the main loop and the dispatcher survived
    // the late answer.
    EXPECT_EQ(call("main", "get_active_commit", {{"directory", "/d"}}), json({{"ok", "late answer"}}));
}

// A script that is not answered in time fails the test that waits for it. The view answers it
// later or never: a page replaced meanwhile answers when the old page's objects are collected, a
// promise that stays reachable only when the view goes. That late answer must harm nothing.
TEST_F(BridgeGuiTest, AScriptLeftUnansweredFailsItsTestAndItsLateAnswerHarmsNothing) {
    const std::string compare = "compare-commit-1700000000001";
    ASSERT_NO_FATAL_FAILURE(open_compare_window(compare));
    // Keeping resolve on the window keeps the promise reachable, so it stays pending and is not
    // collected. The macro passes only if js reports exactly one non-fatal failure containing "did
    // not finish", here after 300 ms.
    EXPECT_NONFATAL_FAILURE(js(compare, "await new Promise((resolve) => { window.__kept = resolve; }); return null;",
                               json::object(), std::chrono::milliseconds(300)),
                            "did not finish");
    // Closing the view ends the pending script, and the wait that follows gives its late answer
    // time to land.
    ASSERT_TRUE(gtk().windows().close(compare));
    wait_until([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(call("main", "get_log_dir"), json({{"ok", "/known/log/dir"}}));
}

TEST_F(BridgeGuiTest, EventsReachOneWindowOrAllAsJson) {
    wait_for_page("mini");
    wait_for_page("entry");
    // Recording starts before anything is sent, or the first events would be lost.
    for (const char* label : {"main", "mini", "entry"}) record_events(label);
    // The payload gathers what breaks when text is pasted into a script: a quote, a backslash, a
    // newline, a closing script tag and the line separator U+2028. The event name used below
    // contains a quote for the same reason.
    const json payload = {{"text", "quote \" backslash \\ newline \n </script> \xe2\x80\xa8"}};
    ASSERT_TRUE(gtk().windows().emit_to("mini", "change_router", "abc"));
    ASSERT_TRUE(gtk().windows().emit_all("refresh_\"projects", payload));
    // A page signals the other windows through the event service.
    EXPECT_EQ(call("entry", "plugin:event|emit", {{"event", "create_commit"}}), json({{"ok", nullptr}}));
    EXPECT_EQ(call("entry", "plugin:event|emit_to", {{"target", "main"}, {"event", "x"}, {"payload", 1}}),
              json({{"ok", nullptr}}));
    const json to_all = json::array({"refresh_\"projects", payload});
    const json commit = json::array({"create_commit", nullptr});
    // The interface may receive events of its own, so only these four names are compared.
    const std::set<std::string> sent{"change_router", "refresh_\"projects", "create_commit", "x"};
    // The main window is due three events: the one for all, create_commit and x. The wait's result
    // is not checked because the comparison that follows fails with the full list.
    wait_until([&] { return events("main", sent).size() == 3; }, std::chrono::seconds(5));
    EXPECT_EQ(events("main", sent), json::array({to_all, commit, json::array({"x", 1})}));
    EXPECT_EQ(events("mini", sent), json::array({json::array({"change_router", "abc"}), to_all, commit}));
    // The sender receives its own create_commit as well, and an event sent without a payload
    // arrives with null.
    EXPECT_EQ(events("entry", sent), json::array({to_all, commit}));
}

TEST_F(BridgeGuiTest, ShowingAWindowSendsItOnWindowShowAndMiniModeSendsTheProject) {
    wait_for_page("mini");
    record_events("mini");
    const std::string project(64, 'c');
    wait_for_page("entry");
    EXPECT_EQ(call("entry", "switch_to_mini_mode", {{"expanded", true}, {"projectId", project}}),
              json({{"ok", nullptr}}));
    const std::set<std::string> sent{"on_window_show", "change_router"};
    // Two events are due in this order: the window is shown first, then told which project to
    // open.
    wait_until([&] { return events("mini", sent).size() == 2; }, std::chrono::seconds(5));
    EXPECT_EQ(events("mini", sent),
              json::array({json::array({"on_window_show", nullptr}), json::array({"change_router", project})}));

    // Back to full mode with a project: the new main window opens at the project's page.
    EXPECT_EQ(call("mini", "switch_to_main_mode", {{"projectId", project}}), json({{"ok", nullptr}}));
    wait_for_page("main");
    EXPECT_EQ(js("main", "return location.pathname;"), json("/project/" + project));
}

// The script's address is taken from the page, so the test does not depend on the asset's file
// name. An application route must return the same HTML as "/", while a missing asset must be a 404
// and not that HTML.
TEST_F(BridgeGuiTest, TheSchemeServesAssetsRoutesAndMissingAssetsUnderAPolicyForOwnScriptsOnly) {
    const auto answer = js("main", R"JS(
        const page = await fetch("/");
        const html = await page.text();
        const script = html.match(/<script[^>]*src="([^"]+)"/)[1];
        const js = await fetch(script);
        const route = await fetch("/project/" + "a".repeat(64));
        const missing = await fetch("/assets/no-such-file.js");
        return {
            page: [page.status, page.headers.get("content-type")],
            policy: page.headers.get("content-security-policy"),
            script: [js.status, js.headers.get("content-type")],
            route: [route.status, (await route.text()) === html],
            missing: missing.status,
        };)JS");
    // An ASSERT, because answer is dereferenced from here on.
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["page"], json::array({200, "text/html"}));
    EXPECT_EQ((*answer)["script"], json::array({200, "text/javascript"}));
    EXPECT_EQ((*answer)["route"], json::array({200, true}));
    EXPECT_EQ((*answer)["missing"], 404);
    EXPECT_TRUE((*answer)["policy"].get<std::string>().starts_with("default-src 'self'; script-src 'self';"));

    // An inline script of the page does not run; the start-up scripts did.
    EXPECT_EQ(js("main", R"(
        window.__inline_ran = false;
        const inline = document.createElement("script");
        inline.textContent = "window.__inline_ran = true;";
        document.body.appendChild(inline);
        await new Promise((resolve) => setTimeout(resolve, 100));
        return [window.__inline_ran, window.__tembrivol_window];)"),
              json::array({false, "main"}));
}

// After both attempts the loop runs for 300 ms so that a navigation would have time to happen. The
// unchanged origin shows that the page stayed, and the answered command that its bridge still
// works.
TEST_F(BridgeGuiTest, APageCannotLeaveTheApplicationNorOpenWindows) {
    js("main", R"(location.href = "https://example.invalid/"; return null;)");
    js("main", R"(window.open("app://localhost/entry"); return null;)");
    wait_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(js("main", "return location.origin;"), json("app://localhost"));
    EXPECT_EQ(call("main", "get_log_dir"), json({{"ok", "/known/log/dir"}}));
}

}  // namespace
}  // namespace tembrivol::gui_test
