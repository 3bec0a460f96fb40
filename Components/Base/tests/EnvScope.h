#pragma once
// An environment variable set or unset for one scope, restored afterwards.

#include <stdlib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

class EnvScope {
public:
    // value null: the variable is unset for the scope.
    EnvScope(const char* name, const char* value) : m_name(name) {
        if (const char* old = ::getenv(name)) {
            m_saved = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvScope() {
        if (m_saved) {
            ::setenv(m_name.c_str(), m_saved->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};
