import type { Project } from "../records/records";

/** The detected project's commits; built on the shared commit actions. */
export function MiniProjectView({ project }: { project: Project }) {
  return <div className="mini-project" data-project={project.id} />;
}
