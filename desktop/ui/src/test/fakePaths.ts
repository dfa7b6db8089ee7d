import type { FakeShell } from "./fakeShell";

/** The shell's path service with "/" paths: no parent answers "". */
export function answerPaths(shell: FakeShell): void {
  shell.on("plugin:path|dirname", ({ path }) => {
    const text = String(path);
    const cut = text.lastIndexOf("/");
    return cut > 0 ? text.slice(0, cut) : cut === 0 && text.length > 1 ? "/" : "";
  });
  shell.on("plugin:path|basename", ({ path }) => String(path).slice(String(path).lastIndexOf("/") + 1));
  shell.on("plugin:path|join", ({ paths }) => (paths as string[]).join("/").replace(/\/+/g, "/"));
}
