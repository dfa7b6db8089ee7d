import { describe, expect, it } from "vitest";
import { validMobileNumber } from "./mobileNumber";

describe("validMobileNumber", () => {
  it.each([
    ["13812345678", "+8613812345678"],
    [" 138 1234 5678 ", "+8613812345678"],
    ["+86 139 0000 0000", "+8613900000000"],
    ["+44 7400 123456", "+447400123456"],
    ["+1 201 555 0123", "+12015550123"],
    ["07400 123456", "+447400123456"],
  ])("reads %j as the mobile number %s", (text, number) => {
    expect(validMobileNumber(text)).toBe(number);
  });

  it.each([[""], ["12345"], ["123456789012345678"], ["abc"], ["+86 10 6552 9988"], ["+44 20 7946 0018"], ["+999 1234 5678"]])(
    "refuses %j (too short, not a number, a landline, or no region)",
    (text) => {
      expect(validMobileNumber(text)).toBeNull();
    },
  );
});
