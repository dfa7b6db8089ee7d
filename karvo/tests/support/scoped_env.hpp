#pragma once
// Environment variables changed for one test, through the library's accessor, and put back after.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/env.hpp"

namespace karvo::test {

// Sets and unsets environment variables for one test and puts back what was there before.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                env::set(it->first, *it->second);
            else
                env::unset(it->first);
        }
    }
    void set(const std::string& name, const std::string& value) {
        remember(name);
        env::set(name, value);
    }
    // Sets the variable, or unsets it for nullopt.
    void put(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            set(name, *value);
        else
            unset(name);
    }
    void unset(const std::string& name) {
        remember(name);
        env::unset(name);
    }

private:
    void remember(const std::string& name) {
        for (const auto& [saved, value] : saved_) {
            if (saved == name) return;
        }
        saved_.emplace_back(name, env::get(name));
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace karvo::test
