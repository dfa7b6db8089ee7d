/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_DEVTOOLS_TRIGGER?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
