#include "Base/SystemInfo.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Base/Environment.h"
#include "Base/String.h"

namespace {

// The user address space of x86-64 and AArch64 with 4-level page tables: 128 TiB.
constexpr std::uint64_t kUserAddressSpaceKB = (std::uint64_t(1) << 47) / 1024;

std::string readSmallFile(const char* path) {
    std::string text;
    std::FILE* file = std::fopen(path, "re");
    if (!file) {
        return text;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

// Guards the first fill of the two cached texts.
std::mutex& textMutex() {
    static std::mutex mutex;
    return mutex;
}

int affinityCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) {
            return n;
        }
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

// The affinity count lowered by the variable, computed on the first call.
int cachedProcessorCount(std::atomic<int>& cache, const char16_t* variable) {
    int n = cache.load(std::memory_order_relaxed);
    if (n == 0) {
        n = omEnvironmentLimit(affinityCount(), variable);
        cache.store(n, std::memory_order_relaxed);
    }
    return n;
}

}  // namespace

std::uint64_t omMeminfoKB(const char* text, const char* key) {
    const std::size_t keyLength = std::strlen(key);
    for (const char* line = text; line && *line;) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            return std::strtoull(line + keyLength + 1, nullptr, 10);
        }
        line = std::strchr(line, '\n');
        if (line) {
            ++line;
        }
    }
    return 0;
}

int omEnvironmentLimit(int limit, const char16_t* name) {
    int n = 0;
    omOS::getEnvInt(name, n, 0);
    return n > 0 && n < limit ? n : limit;
}

omSystemInfo& omSystemInfo::instance() {
    static omSystemInfo info;
    return info;
}

omSystemInfo::omSystemInfo() {
    const long size = ::sysconf(_SC_PAGESIZE);
    m_pageSize = size > 0 ? static_cast<std::uint32_t>(size) : 4096;
}

omSystemInfo::~omSystemInfo() {
    std::free(m_computerName.load());
    std::free(m_userName.load());
}

std::uint64_t omSystemInfo::totalPhysicalMemoryKB() {
    std::uint64_t kb = m_totalPhysicalKB.load(std::memory_order_relaxed);
    if (kb == 0) {
        kb = omMeminfoKB(readSmallFile("/proc/meminfo").c_str(), "MemTotal");
        if (kb == 0) {
            const long pages = ::sysconf(_SC_PHYS_PAGES);
            kb = pages > 0 ? std::uint64_t(pages) * m_pageSize / 1024 : 0;
        }
        m_totalPhysicalKB.store(kb, std::memory_order_relaxed);
    }
    return kb;
}

std::uint64_t omSystemInfo::availablePhysicalMemoryKB() {
    const std::uint64_t kb = omMeminfoKB(readSmallFile("/proc/meminfo").c_str(), "MemAvailable");
    if (kb != 0) {
        return kb;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    return pages > 0 ? std::uint64_t(pages) * m_pageSize / 1024 : 0;
}

std::uint64_t omSystemInfo::totalVirtualMemoryKB() {
    rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t kb = std::uint64_t(limit.rlim_cur) / 1024;
        return kb < kUserAddressSpaceKB ? kb : kUserAddressSpaceKB;
    }
    return kUserAddressSpaceKB;
}

std::uint64_t omSystemInfo::availableVirtualMemoryKB() {
    const std::uint64_t total = totalVirtualMemoryKB();
    const std::uint64_t used = omMeminfoKB(readSmallFile("/proc/self/status").c_str(), "VmSize");
    return used < total ? total - used : 0;
}

int omSystemInfo::processorCount() {
    return cachedProcessorCount(m_processorCount, u"OM_NUM_CPUS");
}

int omSystemInfo::physicalProcessorCount() {
    return cachedProcessorCount(m_physicalProcessorCount, u"OM_NUM_PHYS_CPUS");
}

const char* omSystemInfo::computerName() {
    if (char* cached = m_computerName.load(std::memory_order_acquire)) {
        return cached;
    }
    std::lock_guard<std::mutex> lock(textMutex());
    if (char* cached = m_computerName.load(std::memory_order_relaxed)) {
        return cached;
    }
    char name[256];
    char* copy;
    if (::gethostname(name, sizeof name) == 0) {
        name[sizeof name - 1] = '\0';
        name[15] = '\0';  // the length of a NetBIOS name
        copy = ::strdup(name);
    } else {
        copy = ::strdup("unknown");
    }
    m_computerName.store(copy, std::memory_order_release);
    return copy;
}

const char* omSystemInfo::userName() {
    if (char* cached = m_userName.load(std::memory_order_acquire)) {
        return cached;
    }
    std::lock_guard<std::mutex> lock(textMutex());
    if (char* cached = m_userName.load(std::memory_order_relaxed)) {
        return cached;
    }
    omString::IString value;
    if (!omOS::getEnvString(u"USERNAME", value) && !omOS::getEnvString(u"USER", value)) {
        return nullptr;
    }
    char* copy = value.mallocNarrowCopy(omString::kLocaleEncoding);
    m_userName.store(copy, std::memory_order_release);
    return copy;
}

int omSystemInfo::processId() const {
    return omOS::processId();
}
