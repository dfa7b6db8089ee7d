#pragma once
// File and folder choosers as GTK dialogs over the asking window. Tests answer them through a
// hook instead, without showing anything.

#include <functional>

#include "platform/gtk_window_host.hpp"
#include "services/dialog_service.hpp"

namespace tembrivol::platform {

class GtkDialogHost final : public services::DialogHost {
public:
    using TestAnswerer = std::function<std::optional<std::string>(const services::FileDialogRequest& request)>;

    explicit GtkDialogHost(GtkWindowHost& windows) : windows_(windows) {}

    void ask(const services::FileDialogRequest& request, services::DialogAnswer answer) override;

    // From now on every request is answered by `answerer` (tests); an empty one shows dialogs again.
    void answer_requests_with(TestAnswerer answerer) { test_answerer_ = std::move(answerer); }

private:
    GtkWindowHost& windows_;
    TestAnswerer test_answerer_;
};

}  // namespace tembrivol::platform
