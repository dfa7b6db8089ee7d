#include "commands/failure_text.hpp"

namespace tembrivol::commands {

std::string os_error_text(const std::error_code& ec) {
    if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
        return os_error_text(ec.value());
    }
    return ec.message();
}

std::string os_error_text(const karvo::IoError& error) {
    if (error.code != 0) return os_error_text(error.code);
    return error.message;
}

std::string os_error_text(const karvo::KarvoError& error) {
    // Any other case that carries a system failure names it in its display text already.
    if (error == karvo::ErrorCase::Io) return os_error_text(*error.io_source());
    return error.display();
}

}  // namespace tembrivol::commands
