/**
 * The commit's place on the history line: a vertical line through the row
 * with a ring and a centre dot. The drawing is taller than the row's content
 * and shifted up, so the lines of consecutive rows join into one.
 */
export function GraphMark() {
  return (
    <svg className="timeline-graph-mark" width="16" height="52" viewBox="0 0 16 52" aria-hidden="true">
      <line x1="8" y1="0" x2="8" y2="52" />
      <circle className="ring" cx="8" cy="26" r="6" />
      <circle className="dot" cx="8" cy="26" r="2.5" />
    </svg>
  );
}
