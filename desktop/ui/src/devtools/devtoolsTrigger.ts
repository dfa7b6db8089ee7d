/**
 * Recognises the typed trigger sequence of the developer tools. A slash starts
 * a recording; every key name is appended while recording; the recording ends
 * when the buffer holds the trigger or grows past 20 characters.
 */

const MAX_RECORDING = 20;

export interface TriggerState {
  recording: boolean;
  buffer: string;
}

export const idleTrigger: TriggerState = { recording: false, buffer: "" };

export function nextTriggerState(state: TriggerState, key: string, trigger: string): { state: TriggerState; fire: boolean } {
  let next: TriggerState;
  if (key === "/") next = { recording: true, buffer: "/" };
  else if (state.recording) next = { recording: true, buffer: state.buffer + key };
  else return { state, fire: false };

  if (next.buffer.includes(trigger)) return { state: idleTrigger, fire: true };
  if (next.buffer.length > MAX_RECORDING) return { state: idleTrigger, fire: false };
  return { state: next, fire: false };
}

/** Listens to the keys of this page; answers the function that stops listening. */
export function listenForDevtoolsTrigger(trigger: string, open: () => void): () => void {
  let state = idleTrigger;
  const onKeyDown = (event: KeyboardEvent) => {
    const step = nextTriggerState(state, event.key, trigger);
    state = step.state;
    if (step.fire) open();
  };
  window.addEventListener("keydown", onKeyDown);
  return () => window.removeEventListener("keydown", onKeyDown);
}
