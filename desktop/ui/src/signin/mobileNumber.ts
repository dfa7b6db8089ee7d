import { getCountries, parsePhoneNumberFromString, type CountryCode } from "libphonenumber-js/max";

/** Regions tried first for a number typed without its country code. */
const PREFERRED_REGIONS: CountryCode[] = ["CN"];

function mobileIn(text: string, region?: CountryCode): string | null {
  const number = parsePhoneNumberFromString(text, region);
  if (!number?.isValid()) return null;
  const type = number.getType();
  return type === "MOBILE" || type === "FIXED_LINE_OR_MOBILE" ? number.number : null;
}

/**
 * The number in international form ("+8613812345678") when the text is a valid
 * mobile number in the format of some region, else null. A number with its
 * country code ("+44 7400 123456") is read as written; one without it is tried
 * in the preferred regions first, then in every other region.
 */
export function validMobileNumber(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  if (trimmed.startsWith("+")) return mobileIn(trimmed);
  const others = getCountries().filter((region) => !PREFERRED_REGIONS.includes(region));
  for (const region of [...PREFERRED_REGIONS, ...others]) {
    const number = mobileIn(trimmed, region);
    if (number) return number;
  }
  return null;
}
