// Sign-in as people meet it: the real application pointed at stand-ins of the account service and
// the analytics service on 127.0.0.1 (hosted_services_double.py), so that the interface's real
// client libraries make their real requests. Each test checks what reached the stand-ins as well
// as what the page shows.

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "gui/real_application_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kAccountKey = "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJl";
constexpr const char* kAnalyticsKey = "phc_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG";
// Where the account client keeps the session: named after the service's host.
constexpr const char* kSessionKey = "sb-127-auth-token";

constexpr const char* kPageHelpers = R"(
    const field = (placeholder) => document.querySelector(`input[placeholder="${placeholder}"]`);
    const toast = () => [...document.querySelectorAll('.toast')].map((t) => t.textContent).join('|');
    const route = () => location.pathname;
)";

class SignInGuiTest : public SharedDataGuiTest {
protected:
    SignInGuiTest() { page_helpers = kPageHelpers; }

    void SetUp() override {
        SharedDataGuiTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string ports_file = (temp / "double-ports.json").string();
        const std::string log_file = (temp / "double-log.jsonl").string();
        double_log = log_file;
        const char* argv[] = {TEMBRIVOL_PYTHON, TEMBRIVOL_HOSTED_SERVICES_DOUBLE, ports_file.c_str(), log_file.c_str(),
                              nullptr};
        GError* error = nullptr;
        ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                             nullptr, nullptr, &double_pid, &double_stdin, nullptr, nullptr, &error))
            << (error ? error->message : "");
        ASSERT_TRUE(wait_until([&] { return fs::exists(ports_file); }, 10s)) << "the stand-ins did not start";
        std::ifstream in(ports_file);
        const json ports = json::parse(in);
        account_url = "http://127.0.0.1:" + std::to_string(ports["account"].get<int>());
        analytics_host = "http://127.0.0.1:" + std::to_string(ports["analytics"].get<int>());
        silent_url = "http://127.0.0.1:" + std::to_string(ports["silent"].get<int>());
        hosted_services = {account_url, kAccountKey, analytics_host, kAnalyticsKey};
    }

    void TearDown() override {
        // Every test of this process shares one web storage: a session left there would sign the
        // next test in.
        if (launched && gtk().windows().web_view("main") != nullptr) {
            js("main",
               "for (const key of Object.keys(localStorage)) if (key.startsWith('sb-')) localStorage.removeItem(key);"
               "return null;");
        }
        // The stand-ins end when their input closes; a stuck one is stopped.
        if (double_stdin >= 0) close(double_stdin);
        if (double_pid > 0) {
            int status = 0;
            for (int i = 0; i < 50 && waitpid(double_pid, &status, WNOHANG) == 0; ++i) g_usleep(20000);
            if (waitpid(double_pid, &status, WNOHANG) == 0) {
                kill(double_pid, SIGKILL);
                waitpid(double_pid, &status, 0);
            }
        }
        SharedDataGuiTest::TearDown();
    }

    // Starts the program as the edition that the installed resources make it; the window shows
    // the project list or the sign-in page once the account client has read its session.
    void launch(bool chinese_edition) {
        if (chinese_edition) karvo::test::write_file(service_folders.resource_dir / "resources/zh-CN.json", "{}");
        start();
        launched = true;
        wait_for_page("main");
    }

    // What the stand-ins received, one record per request or analytics event.
    // Only whole lines: the stand-ins may be writing the last one.
    json received() {
        json records = json::array();
        std::ifstream in(double_log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            auto record = json::parse(text.substr(from, end - from), nullptr, false);
            if (!record.is_discarded()) records.push_back(std::move(record));
        }
        return records;
    }

    size_t account_requests(const std::string& path) {
        size_t count = 0;
        for (const auto& record : received()) count += record["service"] == "account" && record["path"] == path;
        return count;
    }

    std::vector<std::string> analytics_events() {
        std::vector<std::string> names;
        for (const auto& record : received()) {
            if (record["service"] == "analytics" && record.contains("event")) names.push_back(record["event"]);
        }
        return names;
    }

    bool received_event(const std::string& name) {
        return wait_until([&] {
            const auto names = analytics_events();
            return std::find(names.begin(), names.end(), name) != names.end();
        });
    }

    bool launched = false;
    GPid double_pid = 0;
    int double_stdin = -1;
    fs::path double_log;
    std::string account_url;
    std::string analytics_host;
    // An address that takes connections and never answers.
    std::string silent_url;
};

TEST_F(SignInGuiTest, APhoneSignInRefusesBadNumbersAndCodesThenSignsANewUserIn) {
    launch(true);
    ASSERT_EQ(eventually("return route();", "/login"), json("/login"));
    ASSERT_EQ(eventually("return field('请输入手机号') !== null;", true), true);
    EXPECT_EQ(page("return document.querySelector('h1')?.textContent;"), json("OrvashelLite版"));
    EXPECT_TRUE(save_screenshot("main", "sign-in-phone-zh-CN.png"));

    // A number that is no mobile number: a toast, and nothing reaches the service.
    page("type(field('请输入手机号'), '12345'); await settle(); click(document, '获取验证码'); return null;");
    EXPECT_EQ(eventually("return toast().includes('请输入正确手机号');", true), true);
    // The countdown started at the click and ends once the refusal is back, drawn after the toast.
    EXPECT_EQ(eventually("return button(document, '获取验证码') !== undefined;", true), true);
    EXPECT_EQ(account_requests("/auth/v1/otp"), 0u);

    // A double click asks once and starts the countdown.
    page(
        "type(field('请输入手机号'), '139 0000 0000'); await settle();"
        "const code = button(document, '获取验证码'); code.click(); code.click(); return null;");
    EXPECT_EQ(eventually("return toast().includes('验证码已发送');", true), true);
    EXPECT_EQ(page("return document.querySelector('.code-button').textContent;"), json("60 s"));
    EXPECT_EQ(account_requests("/auth/v1/otp"), 1u);
    for (const auto& record : received()) {
        if (record["path"] == "/auth/v1/otp") {
            EXPECT_EQ(record["body"]["phone"], "+8613900000000");
            EXPECT_EQ(record["apikey"], kAccountKey);
        }
    }

    // A wrong code is refused with the service's text for it.
    page("type(field('请输入验证码'), '000000'); await settle(); click(document, '登录'); return null;");
    EXPECT_EQ(eventually("return toast();", "登录失败验证码过期或错误"), json("登录失败验证码过期或错误"));
    EXPECT_EQ(page("return route();"), json("/login"));

    // The right code signs the new user in: the list, and both sign-in events at the analytics service.
    page(
        "type(field('请输入验证码'), '123456'); await settle();"
        "field('请输入验证码').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})); return "
        "null;");
    EXPECT_EQ(eventually("return route();", "/"), json("/"));
    EXPECT_EQ(eventually("return document.querySelector('.empty-project-list, .project-row') !== null;", true), true);
    EXPECT_TRUE(received_event("client_login")) << received().dump(1);
    EXPECT_TRUE(received_event("first_login"));
    EXPECT_TRUE(received_event("pageview_login"));
    EXPECT_TRUE(received_event("pageview_projects_list"));
    for (const auto& record : received()) {
        if (record["event"] == "first_login") EXPECT_EQ(record["properties"]["type"], "phone");
    }
    // The other windows share the session.
    EXPECT_EQ(js("mini", std::string("return localStorage.getItem('") + kSessionKey + "') !== null;"), json(true));
}

TEST_F(SignInGuiTest, AnEmailSignInSurvivesAReloadAndSignOutEndsItHere) {
    launch(false);
    ASSERT_EQ(eventually("return route();", "/login"), json("/login"));
    ASSERT_EQ(eventually("return field('Please enter your email') !== null;", true), true);
    EXPECT_TRUE(save_screenshot("main", "sign-in-email-en-US.png"));

    page(
        "type(field('Please enter your email'), 'ada@example.com'); type(field('Please enter your password'), 'correct "
        "horse');"
        "await settle(); document.querySelector('form button[type=submit]').click(); return null;");
    EXPECT_EQ(eventually("return route();", "/"), json("/"));
    EXPECT_EQ(account_requests("/auth/v1/token"), 1u);

    // The session is kept: a new page life starts signed in.
    ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "location.reload(); return null;"));
    EXPECT_EQ(eventually("return document.querySelector('.empty-project-list, .project-row') !== null;", true), true);
    EXPECT_EQ(page("return route();"), json("/"));

    // Sign out from the user menu: this installation's session ends and the page asks to sign in.
    page(R"(
        const trigger = document.querySelector('button[aria-label=user]');
        trigger.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', code: 'Enter', bubbles: true}));
        for (let i = 0; i < 40 && !button(document, 'Sign out'); i++) await settle();
        click(document, 'Sign out');
        return null;)");
    EXPECT_EQ(eventually("return route();", "/login"), json("/login"));
    bool local_logout = false;
    for (const auto& record : received()) {
        local_logout |= record["path"] == "/auth/v1/logout" && record["query"]["scope"] == "local";
    }
    EXPECT_TRUE(local_logout);
    EXPECT_EQ(page(std::string("return localStorage.getItem('") + kSessionKey + "');"), json());
}

TEST_F(SignInGuiTest, AnAccountServiceThatDoesNotAnswerLeavesTheListUsableWithANotice) {
    // The machine is online, but the account service never answers: after the time limit the list
    // stays, as offline, with the notice.
    hosted_services.account_url = silent_url;
    launch(false);
    EXPECT_EQ(eventually("return document.querySelector('.message')?.textContent ?? null;",
                         "The account service cannot be reached, working offline"),
              json("The account service cannot be reached, working offline"));
    EXPECT_EQ(page("return route();"), json("/"));
    EXPECT_EQ(eventually("return document.querySelector('.empty-project-list, .project-row') !== null;", true), true);
}

TEST_F(SignInGuiTest, WithoutHostedServicesTheSignInPageIsNeverShownAndNoEventLeaves) {
    hosted_services = {};
    launch(true);
    ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "location.assign('/login'); return null;"));
    EXPECT_EQ(eventually("return route();", "/"), json("/"));
    EXPECT_EQ(eventually("return document.querySelector('.empty-project-list, .project-row') !== null;", true), true);
    EXPECT_EQ(page("return window.__tembrivol_hosted_services;"), json({{"account", nullptr}, {"analytics", nullptr}}));
    wait_until([] { return false; }, 1s);
    EXPECT_EQ(received(), json::array());
}

}  // namespace
}  // namespace tembrivol::gui_test
