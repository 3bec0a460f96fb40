// MD5 throughput on a 64 MB buffer (the size of a large layer's pixels), in one piece and in 4 KB
// pieces, against the system's md5sum on the same bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
BENCHMARK(BM_MD5_OneShot)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_MD5_Chunked4K)->Unit(benchmark::kMillisecond);

// Runs md5sum once on the buffer written to a private temporary file (page-cached, so this measures
// hashing, not the disk). Returns MB/s, or 0 when md5sum cannot be run; digest gets its answer.
double md5sumRate(std::string& digest) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/qs-md5-bench-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        return 0;
    }
    const auto& bytes = buffer();
    bool written = true;
    for (std::size_t done = 0; done < bytes.size() && written;) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        done += written ? std::size_t(n) : 0;
    }
    close(fd);
    double rate = 0;
    int out[2];
    if (written && pipe(out) == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>("md5sum"), path.data(), nullptr};
        const auto start = std::chrono::steady_clock::now();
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
        if (spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            rate = kBufferSize / seconds / double(1 << 20);
            digest.assign(answer, got < 32 ? got : 32);
        }
    }
    unlink(path.c_str());
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    RateCapturingReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }

    const double ours = reporter.rate("BM_MD5_OneShot", "bytes_per_second");
    omMD5Context context;
    omMD5Init(context);
    omMD5Update(context, buffer().data(), kBufferSize);
    unsigned char digest[16];
    omMD5Final(context, digest);
    std::string reference;
    const double theirs = md5sumRate(reference);
    std::printf("MD5 of 64 MB: ours %.0f MB/s", ours / double(1 << 20));
    if (theirs > 0) {
        std::printf(", md5sum %.0f MB/s, ratio %.2f, digests %s\n", theirs, ours / double(1 << 20) / theirs,
                    reference == digestText(digest) ? "agree" : "DIFFER");
    } else {
        std::printf(", md5sum not available\n");
    }
    return 0;
}
