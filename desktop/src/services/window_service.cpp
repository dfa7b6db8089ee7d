/*
 * Translates the pages' window operations into calls on the shell's WindowHost and on
 * WindowControls. run() picks the operation, checks its arguments and returns either a JSON value
 * or a failure text; create() does the same for new windows, with stricter rules for the route and
 * the sizes. Arguments are checked in full before a window is touched, so a refused call changes
 * nothing. Both hosts are held by reference and must outlive the service.
 */
#include "services/window_service.hpp"

#include "services/immediate_service.hpp"
#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

constexpr std::string_view kName = "window";

// Operations without a value of their own answer JSON null on success; a failure keeps its text.
commands::TextResult<nlohmann::json> done(const commands::TextResult<void>& result) {
    if (!result) return commands::fail_text(result.error());
    return nlohmann::json();
}

// A size argument: absent gives `fallback`; present, a whole number from 1 to 10000.
std::optional<std::optional<int>> size_argument(const nlohmann::json& args, const char* key) {
    // Two layers keep "absent" apart from "wrong": the outer one is empty for a bad value, the
    // inner one for a missing key. No width gives a filled outer layer around an empty inner one,
    // 0 gives an empty outer one, and 800 fills both. Returning std::nullopt here would turn every
    // omitted size into a failure.
    if (!args.is_object() || !args.contains(key)) return std::optional<int>();
    const auto value = integer_argument(args, key);
    if (!value || *value < 1 || *value > 10000) return std::nullopt;
    return std::optional<int>(static_cast<int>(*value));
}

// The rectangles of "set_drawn_region": whole numbers, sizes not negative, at most 64 of them.
std::optional<std::vector<WindowRect>> rects_argument(const nlohmann::json& args) {
    // The order matters: reading a missing key of a const JSON object is undefined, so contains()
    // has to come before the subscript.
    if (!args.is_object() || !args.contains("rects") || !args["rects"].is_array()) return std::nullopt;
    const auto& list = args["rects"];
    // 64 rectangles pass and 65 are refused. An empty list is valid and yields an empty vector,
    // not std::nullopt.
    if (list.size() > 64) return std::nullopt;
    std::vector<WindowRect> rects;
    for (const auto& item : list) {
        const auto x = integer_argument(item, "x");
        const auto y = integer_argument(item, "y");
        const auto width = integer_argument(item, "width");
        const auto height = integer_argument(item, "height");
        if (!x || !y || !width || !height) return std::nullopt;
        // These bounds make the casts to int below lossless and keep x + width at 200000 or less.
        // A position may be negative, a size may not: x = -5 passes, width = -5 does not.
        const auto in_range = [](long long v, long long low) { return v >= low && v <= 100000; };
        if (!in_range(*x, -100000) || !in_range(*y, -100000) || !in_range(*width, 0) || !in_range(*height, 0)) {
            // One bad rectangle refuses the whole list, so a region is never applied in part.
            return std::nullopt;
        }
        rects.push_back(
            {static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*width), static_cast<int>(*height)});
    }
    return rects;
}

class WindowService final : public ImmediateService {
public:
    WindowService(shell::WindowHost& windows, WindowControls& controls)
        : ImmediateService(kName), windows_(windows), controls_(controls) {}

private:
    commands::TextResult<nlohmann::json> run(const shell::PluginCall& call) override {
        const auto& op = call.operation;
        const auto& args = call.arguments;
        // "list" needs no label and create() reads its own, so both come before the common label
        // check. An unknown operation sent without a label is therefore answered with the label
        // failure.
        if (op == "list") return controls_.labels();
        if (op == "create") return create(args);
        const auto label = text_argument(args, "label");
        if (!label) return commands::fail_text("the argument \"label\" must be a text");
        if (op == "close") return done(windows_.close(*label));
        if (op == "set_focus") return done(windows_.set_focus(*label));
        if (op == "show") return done(windows_.show(*label));
        if (op == "hide") return done(windows_.hide(*label));
        if (op == "minimize") return done(controls_.minimize(*label));
        if (op == "maximize") return done(controls_.maximize(*label));
        if (op == "unmaximize") return done(controls_.unmaximize(*label));
        if (op == "start_dragging") return done(controls_.start_dragging(*label));
        if (op == "is_maximized") {
            auto maximized = controls_.is_maximized(*label);
            if (!maximized) return commands::fail_text(maximized.error());
            return *maximized;
        }
        if (op == "toggle_maximize") {
            // The current state decides the direction. If it cannot be read, the window is left as
            // it is.
            auto maximized = controls_.is_maximized(*label);
            if (!maximized) return commands::fail_text(maximized.error());
            return done(*maximized ? controls_.unmaximize(*label) : controls_.maximize(*label));
        }
        if (op == "is_visible") {
            auto visible = windows_.is_visible(*label);
            if (!visible) return commands::fail_text(visible.error());
            return *visible;
        }
        if (op == "outer_position") {
            auto position = controls_.outer_position(*label);
            if (!position) return commands::fail_text(position.error());
            return nlohmann::json{{"x", position->x}, {"y", position->y}};
        }
        if (op == "set_drawn_region") {
            const auto rects = rects_argument(args);
            if (!rects) {
                return commands::fail_text(
                    "the argument \"rects\" must be a list of at most 64 {x, y, width, height} whole numbers");
            }
            return done(controls_.set_drawn_region(*label, *rects));
        }
        // The two switches differ only in the key they read and the method they call. The flag is
        // required: leaving it out is a failure and does not count as false.
        if (op == "set_always_on_top" || op == "set_close_intercepted") {
            const char* key = op == "set_always_on_top" ? "alwaysOnTop" : "intercepted";
            const auto flag = bool_argument(args, key);
            if (!flag) return commands::fail_text(std::string("the argument \"") + key + "\" must be true or false");
            return done(op == "set_always_on_top" ? controls_.set_always_on_top(*label, *flag)
                                                  : controls_.set_close_intercepted(*label, *flag));
        }
        return commands::fail_text("unknown operation " + op);
    }

    commands::TextResult<nlohmann::json> create(const nlohmann::json& args) {
        const auto label = text_argument(args, "label");
        const auto url = text_argument(args, "url");
        if (!label || label->empty()) return commands::fail_text("the argument \"label\" must be a text");
        // Pages open windows of the application only, never another site.
        if (!url || !url->starts_with('/') || url->starts_with("//")) {
            // "/settings" passes. "settings" lacks the leading slash, and an address that starts
            // with two slashes would name another host.
            return commands::fail_text("the argument \"url\" must be a route of the application");
        }
        const auto width = size_argument(args, "width");
        const auto height = size_argument(args, "height");
        const auto min_width = size_argument(args, "minWidth");
        const auto min_height = size_argument(args, "minHeight");
        // These test the outer layer only, so omitted sizes pass and get their defaults below.
        if (!width || !height || !min_width || !min_height) {
            return commands::fail_text("sizes must be whole numbers from 1 to 10000");
        }
        shell::WindowSettings settings;
        settings.label = *label;
        settings.route = *url;
        settings.title = text_argument(args, "title").value_or("");
        // Each side has its own default: a height of 500 without a width gives 800 by 500.
        settings.size = {width->value_or(800), height->value_or(600)};
        // Here the inner layer is tested. With only minWidth = 400 the minimum becomes 400 by 1;
        // with neither given, `min_size` keeps its initial value.
        if (*min_width || *min_height) {
            settings.min_size = shell::WindowSize{min_width->value_or(1), min_height->value_or(1)};
        }
        return done(windows_.create_window(settings));
    }

    shell::WindowHost& windows_;
    WindowControls& controls_;
};

}  // namespace

std::shared_ptr<shell::PluginService> make_window_service(shell::WindowHost& windows, WindowControls& controls) {
    return std::make_shared<WindowService>(windows, controls);
}

}  // namespace tembrivol::services
