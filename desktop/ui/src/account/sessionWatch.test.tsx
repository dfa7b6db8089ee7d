import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { identifyUser, registerEventProperties } from "../analytics/usageEvents";
import { currentNotifications } from "../notify/notifications";
import { loadPlatform } from "../shell/platform";
import { answerPaths } from "../test/fakePaths";
import { installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";
import { resetAccountClientForTests } from "./accountClient";
import { resetAccountSessionForTests } from "./useAccountSession";

vi.mock("../analytics/usageEvents", () => ({
  captureUsageEvent: vi.fn(),
  identifyUser: vi.fn(),
  registerEventProperties: vi.fn(),
  startUsageEvents: vi.fn(),
}));

const ACCOUNT = { url: "http://127.0.0.1:5999", key: "anon.key.x" };
// Where the account client keeps its session: named after the service's host.
const SESSION_KEY = "sb-127-auth-token";

type Service = "answers" | "unreachable";

function accountService(service: Service) {
  const requests: string[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      const url = new URL(String(input));
      requests.push(`${init?.method ?? "GET"} ${url.pathname}${url.search}`);
      if (service === "unreachable") throw new TypeError("Load failed");
      if (url.pathname === "/auth/v1/logout") return new Response(null, { status: 204 });
      return new Response(JSON.stringify({ code: 403, msg: "invalid claim: missing sub claim" }), { status: 403 });
    }),
  );
  return requests;
}

function storeSession(): void {
  const user = { id: "u1", aud: "authenticated", email: "ada@example.com", phone: "8613812345678", created_at: "2025-03-01T00:00:00Z" };
  const expiresAt = Math.floor(Date.now() / 1000) + 3600;
  localStorage.setItem(
    SESSION_KEY,
    JSON.stringify({ access_token: "a.b.c", token_type: "bearer", expires_in: 3600, expires_at: expiresAt, refresh_token: "r", user }),
  );
}

async function mainWindow(address: string, options: { account?: boolean; online?: boolean } = {}) {
  const shell = installFakeShell({ platform: "linux", label: "main" });
  shell.stores.set(SETTINGS_PATH, { app_type: "Global" });
  answerPaths(shell);
  for (const command of ["get_projects"]) shell.on(command, () => []);
  shell.on("cleanup_log_files", () => null);
  shell.on("plugin:window|set_close_intercepted", () => null);
  shell.on("plugin:window|is_maximized", () => false);
  if (options.account !== false) window.__tembrivol_hosted_services = { account: ACCOUNT, analytics: null };
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(options.online ?? true);
  await loadPlatform();
  const view = await renderApp(address);
  await act(settle);
  return { shell, ...view };
}

// The sign-in page and the account client load on first use; loaded once here, later loads are at once.
beforeAll(async () => {
  await import("@supabase/supabase-js");
  await import("../signin/SignInPage");
}, 30_000);

beforeEach(() => {
  resetAccountClientForTests();
  resetAccountSessionForTests();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.__tembrivol_hosted_services;
});

describe("the sign-in gate", () => {
  it.each([
    ["without an account service in the build, the sign-in page is never shown", "/login", { account: false }, "answers", "/"],
    ["online without a session, the list leads to sign-in", "/", {}, "answers", "/login"],
    ["offline, nothing moves", "/", { online: false }, "answers", "/"],
    ["an account service that does not answer counts as offline", "/", {}, "unreachable", "/"],
  ] as const)("%s", async (_case, address, options, service, expected) => {
    accountService(service);
    const { router } = await mainWindow(address, options);
    expect(router.state.location.pathname).toBe(expected);
  });

  it("tells the user once that the account service cannot be reached", async () => {
    accountService("unreachable");
    await mainWindow("/");
    expect(currentNotifications().messages.map((message) => message.text)).toContain("The account service cannot be reached, working offline");
    expect(screen.getByRole("heading", { name: "My Projects" })).toBeInTheDocument();
  });

  it("keeps a stored session, leaves sign-in for the list, and signs out of this installation only", async () => {
    storeSession();
    const requests = accountService("answers");
    const { router } = await mainWindow("/login");
    expect(router.state.location.pathname).toBe("/");

    const trigger = screen.getByRole("button", { name: "user" });
    fireEvent.keyDown(trigger, { key: "Enter" });
    fireEvent.click(await screen.findByText("Sign out"));
    await act(settle);
    expect(requests).toContain("POST /auth/v1/logout?scope=local");
    expect(localStorage.getItem(SESSION_KEY)).toBeNull();
    expect(router.state.location.pathname).toBe("/login");
  });
});

describe("while a user is signed in", () => {
  it("names the user to analytics with the edition, and writes no e-mail address or phone number to the console", async () => {
    storeSession();
    accountService("answers");
    const written: unknown[] = [];
    for (const level of ["log", "info", "warn", "error", "debug"] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void written.push(...args));
    }
    await mainWindow("/");
    expect(identifyUser).toHaveBeenCalledWith("u1", {
      email: "ada@example.com",
      mobile: "8613812345678",
      user_id: "u1",
      created_at: "2025-03-01T00:00:00Z",
      app_type: "Global",
    });
    expect(registerEventProperties).toHaveBeenCalledWith({ app_type: "Global" });
    expect(written).toContainEqual("user session");
    const text = JSON.stringify(written.map((value) => (value instanceof Error ? value.message : value)));
    expect(text).not.toMatch(/ada@example\.com|8613812345678/);
  });
});
