const KB = 1024;
const MB = 1024 * KB;
const GB = 1024 * MB;

/** A byte count as the comparison table shows it; "" for a value that is no number. */
export function formatSize(bytes: unknown): string {
  if (typeof bytes !== "number" || Number.isNaN(bytes)) return "";
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(2)} KB`;
  if (bytes < GB) return `${(bytes / MB).toFixed(2)} MB`;
  return `${(bytes / GB).toFixed(2)} GB`;
}
