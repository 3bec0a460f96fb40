// MD5 of a 64 MB buffer (the size of a large layer's pixels), in one piece and in 4 KB pieces; the
// one piece against the system's md5sum on the same bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Base/MD5.h"
#include "BenchReport.h"

extern char** environ;

namespace {

constexpr std::uint32_t kBufferSize = 64u << 20;

const std::vector<unsigned char>& buffer() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kBufferSize);
        std::mt19937 random(64);
        for (unsigned char& byte : b) {
            byte = static_cast<unsigned char>(random());
        }
        return b;
    }();
    return bytes;
}

std::string digestText(const unsigned char digest[16]) {
    char text[33];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    }
    return text;
}

void BM_MD5_OneShot(benchmark::State& state) {
    const auto& bytes = buffer();
    unsigned char digest[16];
    for (auto _ : state) {
        omMD5Context context;
        omMD5Init(context);
        omMD5Update(context, bytes.data(), kBufferSize);
        omMD5Final(context, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kBufferSize));
}
BENCHMARK(BM_MD5_OneShot)->Name("MD5/oneShot/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MD5_Chunked4K(benchmark::State& state) {
    const auto& bytes = buffer();
    unsigned char digest[16];
    for (auto _ : state) {
        omMD5Context context;
        omMD5Init(context);
        for (std::uint32_t offset = 0; offset < kBufferSize; offset += 4096) {
            omMD5Update(context, bytes.data() + offset, 4096);
        }
        omMD5Final(context, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kBufferSize));
}
BENCHMARK(BM_MD5_Chunked4K)->Name("MD5/chunked4K")->Unit(benchmark::kMillisecond);

// A private temporary file with the buffer's bytes, removed again at the end of the scope. It stays in
// the page cache, so md5sum's time is hashing and process start, not the disk.
class BufferFile {
public:
    BufferFile() {
        const char* folder = std::getenv("TMPDIR");
        m_path = std::string(folder && *folder ? folder : "/tmp") + "/qs-md5-bench-XXXXXX";
        const int fd = mkstemp(m_path.data());
        if (fd < 0) {
            m_path.clear();
            return;
        }
        const auto& bytes = buffer();
        bool written = true;
        for (std::size_t done = 0; done < bytes.size() && written;) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            written = n > 0;
            done += written ? std::size_t(n) : 0;
        }
        close(fd);
        if (!written) {
            unlink(m_path.c_str());
            m_path.clear();
        }
    }
    ~BufferFile() {
        if (!m_path.empty()) {
            unlink(m_path.c_str());
        }
    }
    BufferFile(const BufferFile&) = delete;
    BufferFile& operator=(const BufferFile&) = delete;

    // Empty when the file could not be written.
    std::string& path() { return m_path; }

private:
    std::string m_path;
};

// Runs md5sum on path and returns the digest it prints, or an empty text when it cannot be run or
// fails.
std::string md5sum(std::string& path) {
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>("md5sum"), path.data(), nullptr};
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, "md5sum", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char answer[64] = {};
    std::size_t got = 0;
    for (ssize_t n; spawned && got < sizeof answer - 1 &&
                    (n = read(out[0], answer + got, sizeof answer - 1 - got)) > 0;) {
        got += std::size_t(n);
    }
    close(out[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    return std::string(answer, got < 32 ? got : 32);
}

// The system's md5sum on the same bytes, one run per iteration; the case fails when md5sum cannot be
// run or its digest differs from ours.
void BM_MD5sum(benchmark::State& state) {
    omMD5Context context;
    omMD5Init(context);
    omMD5Update(context, buffer().data(), kBufferSize);
    unsigned char digest[16];
    omMD5Final(context, digest);
    const std::string expected = digestText(digest);

    BufferFile file;
    if (file.path().empty()) {
        state.SkipWithError("cannot write the temporary file");
        return;
    }
    for (auto _ : state) {
        if (md5sum(file.path()) != expected) {
            state.SkipWithError("md5sum cannot be run or its digest differs");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kBufferSize));
}
BENCHMARK(BM_MD5sum)->Name("MD5/oneShot/reference")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
