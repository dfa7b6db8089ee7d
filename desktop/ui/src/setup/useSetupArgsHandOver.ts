import { useEffect } from "react";
import { AppEvent, listenEvent } from "../shell/events";
import { handleSetupArgsChange } from "./setupArgs";

/** Acts on the setup arguments that a second launch of the program hands over. */
export function useSetupArgsHandOver(): void {
  useEffect(
    () =>
      listenEvent(AppEvent.setupArgsChanged, (payload) => {
        handleSetupArgsChange(payload).catch((error) => console.error("handling setup arguments failed", error));
      }),
    [],
  );
}
