import { invokeCommand } from "../shell/commands";

/** Opens a project folder in the system's file manager; a failure goes to the console. */
export function openFolder(path: string): void {
  invokeCommand("open", { path }).catch((error) => console.error("opening the folder failed", error));
}
