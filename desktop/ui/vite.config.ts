import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Every window loads this page from the shell's own origin (app://), so assets
// are addressed from the root and nothing is fetched from elsewhere.
export default defineConfig({
  base: "/",
  plugins: [react()],
  build: {
    // React, the router, the state store, the component kit and the translation layer
    // make one script of about 190 kB compressed, read from the local executable.
    chunkSizeWarningLimit: 700,
    outDir: "dist",
    assetsDir: "assets",
    cssCodeSplit: false,
    // Inlined data: URLs would need a looser content policy; keep every asset a file.
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/test/setup.ts"],
    restoreMocks: true,
  },
});
