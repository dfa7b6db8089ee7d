import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

/**
 * Whether the open project's folder has changes not yet committed. The project
 * page keeps it up to date; the status bar shows it.
 */
interface FolderChangeState {
  needCommit: boolean;
  setNeedCommit: (needCommit: boolean) => void;
}

const FolderChangeContext = createContext<FolderChangeState>({ needCommit: false, setNeedCommit: () => {} });

export function FolderChangeProvider({ children }: { children: ReactNode }) {
  const [needCommit, setNeedCommit] = useState(false);
  const value = useMemo(() => ({ needCommit, setNeedCommit }), [needCommit]);
  return <FolderChangeContext.Provider value={value}>{children}</FolderChangeContext.Provider>;
}

export function useFolderChangeState(): FolderChangeState {
  return useContext(FolderChangeContext);
}
