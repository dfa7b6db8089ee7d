import { useEffect } from "react";
import { Outlet } from "react-router";
import { useSessionWatch } from "../account/useSessionWatch";
import { FolderChangeProvider } from "./folderChangeState";
import { StatusBar } from "./StatusBar";
import { TitleBar } from "./TitleBar";
import { useCreateProjectRequests } from "./useCreateProjectRequests";

/** The frameless main window draws its own rounded card on a see-through page. */
function useTransparentPage(): void {
  useEffect(() => {
    document.documentElement.classList.add("transparent-page");
    return () => document.documentElement.classList.remove("transparent-page");
  }, []);
}

/** The frame of the main window around the project list and the project pages. */
export function MainLayout() {
  useSessionWatch();
  useTransparentPage();
  useCreateProjectRequests();
  return (
    <FolderChangeProvider>
      <div className="main-layout">
        <TitleBar />
        <main className="main-content">
          <Outlet />
        </main>
        <StatusBar />
      </div>
    </FolderChangeProvider>
  );
}
