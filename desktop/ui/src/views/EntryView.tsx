import { EntryStrip } from "../entry/EntryStrip";
import { useSetupArgsHandOver } from "../setup/useSetupArgsHandOver";
import { useGlobalShortcutOwner } from "../shortcuts/useGlobalShortcutOwner";

/**
 * The entry strip's window lives for the whole session, so it owns the global
 * shortcuts and the second launch's setup arguments besides drawing the strip.
 */
export function EntryView() {
  useGlobalShortcutOwner();
  useSetupArgsHandOver();
  return <EntryStrip />;
}
