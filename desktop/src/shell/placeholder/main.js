// Shows which window and route this page is in, and the events the native side sends to it.
const received = [];

window.__tembrivol_emit = (event, payload) => {
  received.push(event);
  const shown = document.getElementById("events");
  if (shown) shown.textContent = received.slice(-5).join(", ");
};

function render() {
  document.getElementById("window-label").textContent = window.__tembrivol_window ?? "?";
  document.getElementById("route").textContent = location.pathname;
  document.body.dataset.window = window.__tembrivol_window ?? "";
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", render);
else render();
