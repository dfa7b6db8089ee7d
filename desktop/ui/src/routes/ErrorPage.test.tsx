import { render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { ErrorPage } from "./ErrorPage";

function Broken(): never {
  throw new Error("cannot draw the commits");
}

describe("ErrorPage", () => {
  it("replaces a view that fails to render and writes the error to the console", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const router = createMemoryRouter([{ path: "/", element: <Broken />, errorElement: <ErrorPage /> }]);
    render(<RouterProvider router={router} />);
    expect(await screen.findByRole("heading", { name: "Oops!" })).toBeInTheDocument();
    expect(screen.getByText("Sorry, an unexpected error has occurred.")).toBeInTheDocument();
    expect(screen.getByText("cannot draw the commits").tagName).toBe("I");
    expect(logged.mock.calls.some(([error]) => error instanceof Error && error.message === "cannot draw the commits")).toBe(true);
  });

  it("shows the status text of a routing error", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const router = createMemoryRouter([{ path: "/", element: <div />, errorElement: <ErrorPage /> }], {
      initialEntries: ["/nowhere"],
    });
    render(<RouterProvider router={router} />);
    expect(await screen.findByText("Not Found")).toBeInTheDocument();
  });
});
