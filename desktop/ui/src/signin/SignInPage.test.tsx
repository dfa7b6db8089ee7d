import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { resetAccountClientForTests } from "../account/accountClient";
import { resetAccountSessionForTests } from "../account/useAccountSession";
import { captureUsageEvent } from "../analytics/usageEvents";
import { currentNotifications } from "../notify/notifications";
import { loadPlatform } from "../shell/platform";
import { installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";

vi.mock("../analytics/usageEvents", () => ({
  captureUsageEvent: vi.fn(),
  identifyUser: vi.fn(),
  registerEventProperties: vi.fn(),
  startUsageEvents: vi.fn(),
}));

const ACCOUNT_URL = "http://127.0.0.1:5999";
const CODE_SENT = { status: 200, body: { message_id: "m1" } };
const EXPIRED = { status: 403, body: { code: 403, error_code: "otp_expired", msg: "Token has expired or is invalid" } };

interface FakeAnswer {
  status: number;
  body: unknown;
}

/** The account service as the client library reaches it: requests by path, answers from a table. */
function fakeAccountService(answers: Record<string, FakeAnswer | (() => FakeAnswer)>) {
  const requests: { path: string; body: unknown }[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(input instanceof Request ? input.url : String(input));
    requests.push({ path: url.pathname, body: init?.body ? JSON.parse(String(init.body)) : null });
    const answer = answers[url.pathname];
    const { status, body } = typeof answer === "function" ? answer() : (answer ?? { status: 404, body: {} });
    return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
  });
  vi.stubGlobal("fetch", fetch);
  return requests;
}

function session(createdAt: string, confirmedAt: string) {
  const user = { id: "u1", aud: "authenticated", phone: "8613812345678", created_at: createdAt, phone_confirmed_at: confirmedAt };
  return { status: 200, body: { access_token: "a.b.c", token_type: "bearer", expires_in: 3600, refresh_token: "r", user } };
}

async function signInPage(edition: "China" | "Global" = "China") {
  const shell = installFakeShell({ platform: "linux", label: "main", zhResource: edition === "China" });
  shell.stores.set(SETTINGS_PATH, { app_type: edition });
  shell.on("plugin:window|set_close_intercepted", () => null);
  shell.on("quit_app", () => null);
  window.__tembrivol_hosted_services = { account: { url: ACCOUNT_URL, key: "anon.key.x" }, analytics: null };
  await loadPlatform();
  const view = await renderApp("/login");
  await act(settle);
  return { shell, ...view };
}

const phoneField = () => screen.getByPlaceholderText("Please enter your phone number");
const codeField = () => screen.getByPlaceholderText("Please enter the verification code");
const toast = () => currentNotifications().toast;

// The sign-in page and the account client load on first use; loaded once here, later loads are at once.
beforeAll(async () => {
  await import("@supabase/supabase-js");
  await import("../signin/SignInPage");
}, 30_000);

beforeEach(() => {
  resetAccountClientForTests();
  resetAccountSessionForTests();
  vi.mocked(captureUsageEvent).mockClear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  delete window.__tembrivol_hosted_services;
});

describe("asking for a code", () => {
  it("never sends a number that is no mobile number of any region", async () => {
    const requests = fakeAccountService({ "/auth/v1/otp": CODE_SENT });
    await signInPage();
    fireEvent.change(phoneField(), { target: { value: "12345" } });
    fireEvent.click(screen.getByRole("button", { name: "Get code" }));
    await act(settle);
    expect(toast()).toMatchObject({ title: "Please enter a valid phone number", destructive: true });
    expect(requests.filter((request) => request.path === "/auth/v1/otp")).toEqual([]);
    expect(screen.getByRole("button", { name: "Get code" })).toBeInTheDocument();
  });

  it("asks once for a double click and counts down from 60 s", async () => {
    const requests = fakeAccountService({ "/auth/v1/otp": CODE_SENT });
    await signInPage();
    fireEvent.change(phoneField(), { target: { value: "138 1234 5678" } });
    const button = screen.getByRole("button", { name: "Get code" });
    fireEvent.click(button);
    fireEvent.click(button);
    await act(settle);
    expect(requests.filter((request) => request.path === "/auth/v1/otp")).toMatchObject([{ body: { phone: "+8613812345678" } }]);
    expect(button).toHaveTextContent("60 s");
    expect(toast()).toMatchObject({ title: "Verification code sent", destructive: false });
  });

  it("ends the countdown at once when the service refuses, so the user can retry", async () => {
    const requests = fakeAccountService({ "/auth/v1/otp": { status: 429, body: { code: 429, msg: "Too many requests" } } });
    await signInPage();
    fireEvent.change(phoneField(), { target: { value: "13812345678" } });
    fireEvent.click(screen.getByRole("button", { name: "Get code" }));
    await act(settle);
    expect(toast()).toMatchObject({ title: "Failed to get the verification code", description: "Too many requests", destructive: true });
    fireEvent.click(screen.getByRole("button", { name: "Get code" }));
    await act(settle);
    expect(requests.filter((request) => request.path === "/auth/v1/otp")).toHaveLength(2);
  });

  it("is ready again after the countdown reaches 1", async () => {
    fakeAccountService({ "/auth/v1/otp": CODE_SENT });
    await signInPage();
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    fireEvent.change(phoneField(), { target: { value: "13812345678" } });
    const button = screen.getByRole("button", { name: "Get code" });
    fireEvent.click(button);
    await act(settle);
    act(() => void vi.advanceTimersByTime(58_000));
    expect(button).toHaveTextContent("2 s");
    act(() => void vi.advanceTimersByTime(1_000));
    expect(button).toHaveTextContent("Get code");
  });
});

describe("signing in with the code", () => {
  it.each([
    ["a refusal for an old or wrong code", EXPIRED, "The verification code has expired or is wrong"],
    ["any other refusal", { status: 400, body: { code: 400, msg: "Phone not confirmed" } }, "Phone not confirmed"],
  ])("shows %s as a failed sign-in", async (_case, answer, description) => {
    fakeAccountService({ "/auth/v1/verify": answer });
    await signInPage();
    fireEvent.change(phoneField(), { target: { value: "13812345678" } });
    fireEvent.change(codeField(), { target: { value: "000000" } });
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await act(settle);
    expect(toast()).toMatchObject({ title: "Sign-in failed", description, destructive: true });
    expect(captureUsageEvent).not.toHaveBeenCalledWith("client_login");
  });

  it.each([
    ["the code", "13812345678", "", "Please enter the verification code"],
    ["a valid number", "12345", "123456", "Please enter a valid phone number"],
  ])("asks for %s before sending anything", async (_case, phone, code, title) => {
    const requests = fakeAccountService({});
    await signInPage();
    fireEvent.change(phoneField(), { target: { value: phone } });
    fireEvent.change(codeField(), { target: { value: code } });
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await act(settle);
    expect(toast()).toMatchObject({ title, destructive: true });
    expect(requests.filter((request) => request.path === "/auth/v1/verify")).toEqual([]);
  });

  it.each([
    ["a user created within a minute signs in for the first time", "2026-01-01T10:00:00Z", "2026-01-01T10:00:59Z", true],
    ["a user created earlier does not", "2026-01-01T10:00:00Z", "2026-01-01T10:01:00Z", false],
  ])("%s", async (_case, createdAt, confirmedAt, first) => {
    const requests = fakeAccountService({ "/auth/v1/verify": session(createdAt, confirmedAt) });
    const { router } = await signInPage();
    fireEvent.change(phoneField(), { target: { value: "13812345678" } });
    fireEvent.change(codeField(), { target: { value: "123456" } });
    fireEvent.keyDown(codeField(), { key: "Enter" });
    await act(settle);
    expect(requests.find((request) => request.path === "/auth/v1/verify")?.body).toMatchObject({
      phone: "+8613812345678",
      token: "123456",
      type: "sms",
    });
    const events = vi.mocked(captureUsageEvent).mock.calls.filter(([name]) => name.endsWith("_login") && name !== "pageview_login");
    expect(events).toEqual(first ? [["first_login", { type: "phone" }], ["client_login"]] : [["client_login"]]);
    expect(router.state.location.pathname).toBe("/");
  });

  it("does not sign in on the Enter that confirms an input method's candidate", async () => {
    const requests = fakeAccountService({ "/auth/v1/verify": EXPIRED });
    await signInPage();
    fireEvent.change(codeField(), { target: { value: "123456" } });
    fireEvent.keyDown(codeField(), { key: "Enter", keyCode: 229 });
    fireEvent.keyDown(codeField(), { key: "Enter", isComposing: true });
    await act(settle);
    expect(requests.filter((request) => request.path === "/auth/v1/verify")).toEqual([]);
  });
});

describe("the sign-in page", () => {
  it("sends pageview_login and shows the e-mail form in the Global edition", async () => {
    fakeAccountService({});
    const { shell } = await signInPage("Global");
    expect(captureUsageEvent).toHaveBeenCalledWith("pageview_login");
    expect(screen.getByRole("heading", { name: "Tembrivol" })).toBeInTheDocument();
    expect(screen.getByPlaceholderText("Please enter your email")).toBeInTheDocument();
    expect(screen.queryByPlaceholderText("Please enter your phone number")).not.toBeInTheDocument();
    shell.on("plugin:opener|open_url", () => null);
    fireEvent.click(screen.getByText("Don't have an account? Sign up"));
    await act(settle);
    expect(shell.callsOf("plugin:opener|open_url")).toEqual([{ url: "https://tembrivol.example.com/signin?view=sign_up" }]);
  });

  it("sets the edition from the installed resources once per page life", async () => {
    fakeAccountService({});
    const { shell } = await signInPage("Global");
    expect(shell.stores.get(SETTINGS_PATH)?.app_type).toBe("Global");
    expect(sessionStorage.getItem("appTypeReseted")).toBe("true");
    shell.stores.get(SETTINGS_PATH)!.app_type = "China";
    resetAccountSessionForTests();
    await renderApp("/login");
    await act(settle);
    expect(shell.stores.get(SETTINGS_PATH)?.app_type).toBe("China");
  });

  it("quits the application on the close button", async () => {
    fakeAccountService({});
    const { shell } = await signInPage();
    fireEvent.click(screen.getByRole("button", { name: "close" }));
    await act(settle);
    expect(shell.callsOf("quit_app")).toHaveLength(1);
  });
});
