import { useMatch } from "react-router";

/** The id of the project whose page is shown, or undefined elsewhere. */
export function useProjectPageId(): string | undefined {
  return useMatch("/project/:projectId")?.params.projectId;
}
