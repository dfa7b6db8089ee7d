import type { NativeCall } from "../shell/bridge";

/**
 * A stand-in for the native side, speaking the real bridge protocol: calls
 * arrive through window.webkit.messageHandlers.tembrivol.postMessage and are
 * answered with {ok} or {err}; events go back through window.__tembrivol_emit.
 */

type Answer = unknown | Promise<unknown>;
export type CommandHandler = (args: Record<string, unknown>) => Answer;

/** Thrown by a handler to answer the call with `{err: text}`. */
export class FailureReply {
  constructor(readonly text: unknown) {}
}

export interface FakeShell {
  calls: NativeCall[];
  /** Store files by path, as the shell keeps them. */
  stores: Map<string, Record<string, unknown>>;
  /** Labels of the windows that exist. */
  windows: string[];
  /** Emitted events, in order, as the page asked the shell to send them. */
  emitted: { event: string; payload: unknown }[];
  on(cmd: string, handler: CommandHandler): void;
  callsOf(cmd: string): Record<string, unknown>[];
  /** Delivers an event to the page as the native side does. */
  deliver(event: string, payload: unknown): void;
  uninstall(): void;
}

export const SETTINGS_PATH = ".settings.dat";

export function installFakeShell(options: { platform?: string; label?: string; zhResource?: boolean } = {}): FakeShell {
  const handlers = new Map<string, CommandHandler>();
  const shell: FakeShell = {
    calls: [],
    stores: new Map(),
    windows: ["main", "mini", "entry"],
    emitted: [],
    on: (cmd, handler) => handlers.set(cmd, handler),
    callsOf: (cmd) => shell.calls.filter((call) => call.cmd === cmd).map((call) => call.args),
    deliver: (event, payload) => window.__tembrivol_emit?.(event, payload),
    uninstall: () => {
      delete window.webkit;
      delete window.__tembrivol_window;
    },
  };
  const storeOf = (path: unknown) => {
    const key = String(path);
    let store = shell.stores.get(key);
    if (!store) {
      store = {};
      shell.stores.set(key, store);
    }
    return store;
  };

  shell.on("plugin:os|platform", () => options.platform ?? "win32");
  shell.on("plugin:fs|exists", (args) => args.path === "resources/zh-CN.json" && args.baseDir === "resource" && !!options.zhResource);
  shell.on("plugin:store|get", (args) => storeOf(args.path)[String(args.key)] ?? null);
  shell.on("plugin:store|set", (args) => {
    storeOf(args.path)[String(args.key)] = args.value;
    return null;
  });
  shell.on("plugin:store|save", () => null);
  shell.on("plugin:window|list", () => [...shell.windows]);
  shell.on("plugin:window|close", (args) => {
    shell.windows = shell.windows.filter((label) => label !== args.label);
    return null;
  });
  shell.on("plugin:window|set_focus", () => null);
  shell.on("plugin:event|emit", (args) => {
    shell.emitted.push({ event: String(args.event), payload: args.payload });
    return null;
  });

  window.__tembrivol_window = options.label ?? "main";
  window.webkit = {
    messageHandlers: {
      tembrivol: {
        postMessage: async (message: NativeCall) => {
          // Recorded as sent; handlers see it as JSON, as the native side does.
          shell.calls.push({ cmd: message.cmd, args: { ...message.args } });
          const call = JSON.parse(JSON.stringify(message)) as NativeCall;
          const handler = handlers.get(call.cmd);
          if (!handler) return { err: `command ${call.cmd} not found` };
          try {
            const value = await handler(call.args);
            return { ok: value === undefined ? null : value };
          } catch (error) {
            if (error instanceof FailureReply) return { err: error.text };
            throw error;
          }
        },
      },
    },
  };
  return shell;
}

/** Lets every pending promise chain run to its end. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}
