import { act, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { currentNotifications } from "../notify/notifications";
import { answerRepository } from "../test/fakeRepository";
import { installFakeShell, settle } from "../test/fakeShell";
import { commit } from "../test/records";
import { renderApp } from "../test/renderApp";

async function projectPage(options: Parameters<typeof answerRepository>[1] = {}, address = "/project/alpha") {
  const shell = installFakeShell({ platform: "linux" });
  const repository = answerRepository(shell, options);
  const view = await renderApp(address);
  await act(settle);
  return { shell, repository, ...view };
}

describe("the project page", () => {
  it("opens the repository, clears stale locks and watches the folder", async () => {
    const { shell, repository } = await projectPage({ commits: [commit("a")] });
    expect(shell.callsOf("open_repository")).toEqual([{ directory: repository.project.location }]);
    expect(shell.callsOf("cleanup_lock_files")).toEqual([{ directory: repository.project.location }]);
    expect(shell.callsOf("plugin:watch|watch")).toEqual([{ path: repository.project.location, recursive: true, delayMs: 2000 }]);
  });

  it("shows the access error when the project cannot be read", async () => {
    await projectPage({}, "/project/nowhere");
    expect(currentNotifications().messages.at(-1)?.text).toBe("Project access error: the folder may have been deleted or is not linked");
  });

  it("follows the folder: a change reported by the watch shows in the status bar", async () => {
    const { repository } = await projectPage({ commits: [commit("a")] });
    expect(screen.getAllByText("No changes to folder").length).toBeGreaterThan(0);
    await act(async () => {
      repository.folderChanged({ "plan.txt": "Modified" });
      await settle();
    });
    expect(document.querySelector(".status-bar")?.textContent).toContain("Folder changed");
  });

  it("leaving the page ends the watch and forgets the project and the selection", async () => {
    const { repository, router, store } = await projectPage({ commits: [commit("a")] });
    await act(async () => {
      await router.navigate("/");
      await settle();
    });
    expect(repository.watches.size).toBe(0);
    expect(store.getState().project).toMatchObject({ currentProject: null, commits: [], activeCommit: "" });
  });
});
