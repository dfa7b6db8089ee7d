import type { SupabaseClient } from "@supabase/supabase-js";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { isComposing } from "../ui/keyboard";
import { CodeButton } from "./CodeButton";
import { requestCode, verifyCode } from "./phoneSignIn";

/** Sign-in with a mobile number and a one-time code sent by SMS. */
export function PhoneSignIn({ account }: { account: SupabaseClient }) {
  const { t } = useTranslation();
  const [phone, setPhone] = useState("");
  const [code, setCode] = useState("");
  const signIn = () => void verifyCode(account, phone, code, t);

  return (
    <form className="phone-sign-in" onSubmit={(event) => event.preventDefault()}>
      <h1 className="sign-in-heading">{t("Tembrivol Lite")}</h1>
      <label className="sign-in-label" htmlFor="sign-in-phone">
        {t("Phone number")}
      </label>
      <input
        id="sign-in-phone"
        className="text-field"
        type="tel"
        autoComplete="tel"
        placeholder={t("Please enter your phone number")}
        value={phone}
        onChange={(event) => setPhone(event.target.value)}
      />
      <label className="sign-in-label" htmlFor="sign-in-code">
        {t("Verification code")}
      </label>
      <div className="code-row">
        <input
          id="sign-in-code"
          className="text-field"
          inputMode="numeric"
          autoComplete="one-time-code"
          placeholder={t("Please enter the verification code")}
          value={code}
          onChange={(event) => setCode(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !isComposing(event)) signIn();
          }}
        />
        <CodeButton request={() => requestCode(account, phone, t)} />
      </div>
      <button type="button" className="button primary sign-in-button" onClick={signIn}>
        {t("Sign in")}
      </button>
    </form>
  );
}
