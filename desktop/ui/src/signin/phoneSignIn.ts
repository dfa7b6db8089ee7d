import type { SupabaseClient } from "@supabase/supabase-js";
import { captureUsageEvent } from "../analytics/usageEvents";
import { showToast } from "../notify/notifications";
import { validMobileNumber } from "./mobileNumber";

/** The refusal text of the account service for a code that is wrong or too old. */
const EXPIRED_OR_INVALID = "Token has expired or is invalid";
/** A user confirmed within this time of being created signs in for the first time. */
const FIRST_LOGIN_WINDOW_MS = 60_000;

type Translate = (key: string) => string;

/**
 * Asks the account service to send a code by SMS. A text that is no mobile
 * number of any region never reaches the service. Answers whether a code is
 * on its way; every refusal is shown as a toast.
 */
export async function requestCode(account: SupabaseClient, phoneText: string, t: Translate): Promise<boolean> {
  const phone = validMobileNumber(phoneText);
  if (!phone) {
    showToast({ title: t("Please enter a valid phone number"), destructive: true });
    return false;
  }
  const { error } = await account.auth.signInWithOtp({ phone });
  if (error) {
    showToast({ title: t("Failed to get the verification code"), description: error.message, destructive: true });
    return false;
  }
  showToast({ title: t("Verification code sent") });
  return true;
}

function isFirstLogin(createdAt?: string, confirmedAt?: string): boolean {
  if (!createdAt || !confirmedAt) return false;
  const gap = Date.parse(confirmedAt) - Date.parse(createdAt);
  return Number.isFinite(gap) && gap < FIRST_LOGIN_WINDOW_MS;
}

/**
 * Signs in with the number and the code. On success the session watch leaves
 * the sign-in page; this sends the sign-in events.
 */
export async function verifyCode(account: SupabaseClient, phoneText: string, code: string, t: Translate): Promise<boolean> {
  if (code.trim() === "") {
    showToast({ title: t("Please enter the verification code"), destructive: true });
    return false;
  }
  const phone = validMobileNumber(phoneText);
  if (!phone) {
    showToast({ title: t("Please enter a valid phone number"), destructive: true });
    return false;
  }
  const { data, error } = await account.auth.verifyOtp({ phone, token: code.trim(), type: "sms" });
  if (error) {
    const description = error.message.includes(EXPIRED_OR_INVALID) ? t("The verification code has expired or is wrong") : error.message;
    showToast({ title: t("Sign-in failed"), description, destructive: true });
    return false;
  }
  if (isFirstLogin(data.user?.created_at, data.user?.phone_confirmed_at)) captureUsageEvent("first_login", { type: "phone" });
  captureUsageEvent("client_login");
  return true;
}
