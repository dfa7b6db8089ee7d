import { callNative } from "./bridge";
import type { CommandAnswer, CommandCallArgs, CommandName } from "./commandMap";

export type { CommandAnswer, CommandArgs, CommandMap, CommandName } from "./commandMap";

/**
 * Calls one of the application's own commands with its named arguments.
 * Resolves with the JSON answer (null for none) and rejects with the failure
 * answer, which for these commands is one text. Arguments given as undefined
 * are left out.
 */
export function invokeCommand<C extends CommandName>(command: C, ...args: CommandCallArgs<C>): Promise<CommandAnswer<C>> {
  const [named] = args;
  return callNative(command, named ?? {}) as Promise<CommandAnswer<C>>;
}
