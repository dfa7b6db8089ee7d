import { createBrowserRouter } from "react-router";
import { CompareWindow } from "../compare/CompareWindow";
import { MainLayout } from "../frame/MainLayout";
import { EntryView } from "../views/EntryView";
import { MiniWindow } from "../mini/MiniWindow";
import { ProjectListView } from "../views/ProjectListView";
import { ProjectPageView } from "../views/ProjectPageView";
import { ErrorPage } from "./ErrorPage";

/** Every window loads the same page; its route decides what it shows. */
export const routes = [
  {
    path: "/",
    element: <MainLayout />,
    errorElement: <ErrorPage />,
    children: [
      { index: true, element: <ProjectListView /> },
      { path: "project/:projectId", element: <ProjectPageView /> },
    ],
  },
  // The sign-in forms and the phone-number rules load only where sign-in is shown.
  { path: "login", lazy: async () => ({ Component: (await import("../signin/SignInPage")).SignInPage }) },
  { path: "mini/simplified-project", element: <MiniWindow />, errorElement: <ErrorPage /> },
  { path: "entry", element: <EntryView /> },
  { path: "compare-commit", element: <CompareWindow />, errorElement: <ErrorPage /> },
];

export function createAppRouter() {
  return createBrowserRouter(routes);
}
