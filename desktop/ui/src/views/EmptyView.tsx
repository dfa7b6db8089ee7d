/** Holds a route's place until its view is built. */
export function EmptyView() {
  return <div className="view" />;
}
