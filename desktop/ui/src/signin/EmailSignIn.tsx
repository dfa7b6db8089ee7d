import type { SupabaseClient } from "@supabase/supabase-js";
import { Auth } from "@supabase/auth-ui-react";
import { ThemeSupa } from "@supabase/auth-ui-shared";
import { useTranslation } from "react-i18next";
import { getEndpoint } from "../settings/settings";
import { callNative } from "../shell/bridge";

const FORM_COLOURS = {
  brand: "black",
  brandAccent: "black",
  brandButtonText: "white",
  defaultButtonBackground: "black",
  defaultButtonBackgroundHover: "black",
  defaultButtonBorder: "black",
  defaultButtonText: "white",
  dividerBackground: "#eaeaea",
  inputBackground: "transparent",
  inputBorder: "gray",
  inputBorderHover: "black",
  inputBorderFocus: "black",
  inputText: "black",
  inputLabelText: "black",
  inputPlaceholder: "gray",
  messageText: "black",
  messageTextDanger: "red",
  anchorTextColor: "#4E5769",
  anchorTextHoverColor: "black",
};

// The form's own fonts would differ from the rest of the page.
const PAGE_FONTS = {
  bodyFontFamily: "inherit",
  buttonFontFamily: "inherit",
  inputFontFamily: "inherit",
  labelFontFamily: "inherit",
};

async function openSignUp(): Promise<void> {
  const endpoint = await getEndpoint();
  if (!endpoint) return;
  await callNative("plugin:opener|open_url", { url: `${endpoint}/signin?view=sign_up` });
}

/** Sign-in with e-mail address and password, through the account service's own form. */
export function EmailSignIn({ account }: { account: SupabaseClient }) {
  const { t } = useTranslation();
  return (
    <div className="email-sign-in">
      <h1 className="sign-in-heading centred">Tembrivol</h1>
      <Auth
        supabaseClient={account}
        view="sign_in"
        providers={[]}
        redirectTo=""
        showLinks={false}
        theme="light"
        appearance={{ theme: ThemeSupa, variables: { default: { colors: FORM_COLOURS, fontSizes: { baseButtonSize: "16px" }, fonts: PAGE_FONTS } } }}
        localization={{
          variables: {
            sign_in: {
              email_label: t("email"),
              password_label: t("password"),
              email_input_placeholder: t("Please enter your email"),
              password_input_placeholder: t("Please enter your password"),
              button_label: t("Sign in"),
              loading_button_label: t("Log in…"),
            },
          },
        }}
      />
      <a
        className="sign-up-link"
        href="#"
        onClick={(event) => {
          event.preventDefault();
          openSignUp().catch((error) => console.error("opening the sign-up page failed", error));
        }}
      >
        {t("Don't have an account? Sign up")}
      </a>
    </div>
  );
}
