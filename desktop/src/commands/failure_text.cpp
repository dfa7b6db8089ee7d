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
    if (const karvo::IoError* io = error.io_source()) return os_error_text(*io);
    return error.display();
}

}  // namespace tembrivol::commands
