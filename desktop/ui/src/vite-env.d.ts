/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_DEVTOOLS_TRIGGER?: string;
  readonly VITE_CONTENT_BASE?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
