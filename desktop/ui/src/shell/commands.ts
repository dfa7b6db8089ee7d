import { callNative } from "./bridge";

/**
 * Calls one of the application's own commands with its named arguments.
 * Resolves with the JSON answer (null for none) and rejects with the failure
 * answer, which for these commands is one text. Arguments given as undefined
 * are left out.
 */
export function invokeCommand<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return callNative(command, args) as Promise<T>;
}
