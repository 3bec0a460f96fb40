#pragma once
// omSystemInfo: what the program asks of the machine: memory, processors, page size, computer and
// user name. One process-wide instance; the values that do not change are cached on first use.

#include <atomic>
#include <cstdint>

class omSystemInfo {
public:
    // Created on first use (thread-safe) and destroyed at exit.
    static omSystemInfo& instance();

    // MemTotal of /proc/meminfo in KB, cached.
    std::uint64_t totalPhysicalMemoryKB();
    // MemAvailable of /proc/meminfo in KB, read anew each time.
    std::uint64_t availablePhysicalMemoryKB();
    // The process's address space: its RLIMIT_AS limit, or the whole user address space when there
    // is none; and that less what the process has mapped (VmSize). Read anew each time.
    std::uint64_t totalVirtualMemoryKB();
    std::uint64_t availableVirtualMemoryKB();
    std::uint32_t pageSize() const { return m_pageSize; }
    // The processors the process may run on (its affinity set), lowered by OM_NUM_CPUS; cached.
    int processorCount();
    // The processors the process may run on (at least 1), lowered by OM_NUM_PHYS_CPUS; cached.
    int physicalProcessorCount();
    // The host name cut to 15 characters, "unknown" when it cannot be asked; cached. Valid until
    // exit.
    const char* computerName();
    // $USERNAME, else $USER, in the locale encoding; null when neither is set; cached once found.
    const char* userName();
    int processId() const;

    omSystemInfo(const omSystemInfo&) = delete;
    omSystemInfo& operator=(const omSystemInfo&) = delete;
    ~omSystemInfo();

private:
    omSystemInfo();

    std::uint32_t m_pageSize = 0;
    std::atomic<std::uint64_t> m_totalPhysicalKB{0};
    std::atomic<char*> m_computerName{nullptr};  // malloc'd
    std::atomic<char*> m_userName{nullptr};      // malloc'd
    std::atomic<int> m_processorCount{0};
    std::atomic<int> m_physicalProcessorCount{0};
};

// The value of the environment variable name as a decimal integer when it is above 0 and below
// limit, otherwise limit: a variable can only lower a count.
int omEnvironmentLimit(int limit, const char16_t* name);
// The numbers of /proc/meminfo: the kilobytes of key ("MemTotal", "MemAvailable") in text; 0 when
// the key is missing.
std::uint64_t omMeminfoKB(const char* text, const char* key);
