import * as RadixToast from "@radix-ui/react-toast";
import { CircleCheck, CircleX } from "lucide-react";
import { useSyncExternalStore } from "react";
import { currentNotifications, dismissMessage, dismissToast, subscribeNotifications } from "./notifications";

/** Draws the window's messages (top centre) and its toast (bottom right). */
export function NotificationArea() {
  const { messages, toast } = useSyncExternalStore(subscribeNotifications, currentNotifications);
  return (
    <>
      <RadixToast.Provider swipeDirection="up" label="Message">
        {messages.map((message) => (
          <RadixToast.Root
            key={message.id}
            className={`message message-${message.kind}`}
            duration={message.durationMs}
            onOpenChange={(open) => !open && dismissMessage(message.id)}
          >
            {message.showIcon && (message.kind === "success" ? <CircleCheck size={16} /> : <CircleX size={16} />)}
            <RadixToast.Description>{message.text}</RadixToast.Description>
          </RadixToast.Root>
        ))}
        <RadixToast.Viewport className="message-viewport" />
      </RadixToast.Provider>
      <RadixToast.Provider swipeDirection="right">
        {toast && (
          <RadixToast.Root
            key={toast.id}
            className={toast.destructive ? "toast toast-destructive" : "toast"}
            duration={toast.durationMs}
            onOpenChange={(open) => !open && dismissToast(toast.id)}
          >
            <RadixToast.Title className="toast-title">{toast.title}</RadixToast.Title>
            {toast.description && <RadixToast.Description className="toast-description">{toast.description}</RadixToast.Description>}
          </RadixToast.Root>
        )}
        <RadixToast.Viewport className="toast-viewport" />
      </RadixToast.Provider>
    </>
  );
}
