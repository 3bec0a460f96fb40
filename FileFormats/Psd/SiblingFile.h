#pragma once
// Internal: a file made beside its target (in the target's folder, created atomically, with the target's
// mode or the one the umask gives a new file) that takes the target's place only when the writer commits
// it, after it was made durable; otherwise it is removed and the target stays as it was.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Base/FileModes.h"

namespace psdfile {

class SiblingFile {
public:
    explicit SiblingFile(const std::string& target) : m_target(target) {
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        std::vector<char> pattern;
        const std::string text = folder + "/." + name + ".XXXXXX";
        pattern.assign(text.begin(), text.end());
        pattern.push_back('\0');
        m_descriptor = mkostemp(pattern.data(), O_CLOEXEC);
        if (m_descriptor >= 0) {
            m_path = pattern.data();
            if (!omApplyTargetFileMode(m_descriptor, target)) {
                ::close(m_descriptor);
                m_descriptor = -1;
                return;  // the destructor removes the file
            }
            // A second descriptor makes the file durable after the writer closed its own.
            m_syncDescriptor = fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
        }
    }
    SiblingFile(const SiblingFile&) = delete;
    SiblingFile& operator=(const SiblingFile&) = delete;
    ~SiblingFile() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        if (m_syncDescriptor >= 0) {
            ::close(m_syncDescriptor);
        }
        if (!m_committed && !m_path.empty()) {
            unlink(m_path.c_str());
        }
    }

    bool isOpen() const { return m_descriptor >= 0 && m_syncDescriptor >= 0; }
    const std::string& path() const { return m_path; }
    // The writer's descriptor, which the writer closes from now on.
    int takeDescriptor() {
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        return descriptor;
    }
    // After the writer closed its descriptor: durable, then renamed over the target.
    bool commit() {
        if (m_syncDescriptor < 0 || m_path.empty()) {
            return false;
        }
        bool ok = fsync(m_syncDescriptor) == 0;
        ok = ::close(m_syncDescriptor) == 0 && ok;
        m_syncDescriptor = -1;
        if (ok && std::rename(m_path.c_str(), m_target.c_str()) == 0) {
            m_committed = true;
        }
        return m_committed;
    }

private:
    std::string m_target;
    std::string m_path;
    int m_descriptor = -1;
    int m_syncDescriptor = -1;
    bool m_committed = false;
};

}  // namespace psdfile
