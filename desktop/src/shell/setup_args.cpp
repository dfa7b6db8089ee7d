/*
 * Builds the setup text from either source of arguments, this launch's parsed command line or a
 * second launch's raw list, with one shared join. Both write the list before joining it, since the
 * joined text no longer shows where one argument ended.
 */
#include "shell/setup_args.hpp"

#include "base/text.hpp"

namespace tembrivol::shell {
namespace {

std::string join_with_spaces(std::span<const std::string> words) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    return joined;
}

}  // namespace

std::string diagnostic_list(std::span<const std::string> texts) {
    std::string listing = "[";
    for (const auto& text : texts) {
        // A size above 1 means an entry already follows the bracket, even an empty one, as its
        // quotes count.
        if (listing.size() > 1) listing += ", ";
        listing += karvo::text::quoted(text);
    }
    return listing + "]";
}

std::optional<std::string> setup_args_from_cli(AppHandle& app) {
    if (!app.command_line || !app.command_line->args) return std::nullopt;
    const std::vector<std::string>& values = *app.command_line->args;
    app.out << "args before join: " << diagnostic_list(values) << '\n' << std::flush;
    std::string setup_args = join_with_spaces(values);
    app.out << "setup_args: " << setup_args << '\n' << std::flush;
    return setup_args;
}

std::optional<std::string> setup_args_from_argv(std::vector<std::string> argv, std::ostream& out) {
    // {"app", "--args", "create_project", "/tmp/a"} gives "create_project /tmp/a"; with the
    // payload missing there are three entries and the answer is nullopt.
    if (argv.size() < 4 || argv[1] != "--args") return std::nullopt;
    out << "args before join: " << diagnostic_list(argv) << '\n' << std::flush;
    return join_with_spaces(std::span<const std::string>(argv).subspan(2));
}

}  // namespace tembrivol::shell
