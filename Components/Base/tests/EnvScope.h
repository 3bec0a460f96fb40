#pragma once
// Test helpers: an environment variable set or unset for one scope, and a private temporary folder
// removed with its contents at the end of the scope.

#include <stdlib.h>

#include <filesystem>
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

class TempFolder {
public:
    TempFolder() {
        const char* base = ::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qs-test-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
        }
    }
    ~TempFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
