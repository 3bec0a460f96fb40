// Copying one large file on the temporary folder: File::copyTo (4096-byte blocks through the stream
// layer, as the transport prescribes) and omOS::copyFile (kernel copy), against copy_file_range and
// the system's cp.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Base/File.h"
#include "Base/FileOperations.h"
#include "Base/TempDirectory.h"
#include "../BenchReport.h"

// Five benchmarks are registered before main and copy the same 64 MiB source onto the same target
// path, both owned by one shared Fixture. The first benchmark to run creates the source ahead of
// its timed loop, and both files are removed when the process exits normally. Each benchmark
// repeats its way of copying and then calls finish, which turns the iteration count into
// throughput. The declaration here lets cpReference pass this process's environment to cp.
extern char** environ;

namespace {

// Has to stay a multiple of the 1 MiB block below, which is written whole: 64 writes make exactly
// 67108864 bytes.
constexpr std::int64_t kFileSize = std::int64_t(64) << 20;

struct Fixture {
    std::string source;
    std::string target;

    Fixture() {
        const std::string folder = omOS::tempDirectory().path().asUTF8();
        // The process id keeps the files of two simultaneous runs apart.
        source = folder + "/qs-copy-bench-" + std::to_string(::getpid()) + ".src";
        target = folder + "/qs-copy-bench-" + std::to_string(::getpid()) + ".dst";
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<unsigned char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i) {
            // Fills the block with varying bytes instead of zeros; the cast keeps the low 8 bits
            // of the shifted product, so it begins 0, 187, 119.
            block[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
        }
        for (std::int64_t written = 0; written < kFileSize; written += std::int64_t(block.size())) {
            // A short write aborts as well, so no benchmark runs on a truncated source. A failed
            // open ends here too, as writing to descriptor -1 fails.
            if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) {
                std::abort();
            }
        }
        ::close(fd);
    }
    ~Fixture() {
        ::unlink(source.c_str());
        ::unlink(target.c_str());
    }
};

Fixture& fixture() {
    // Built on the first call; callers fetch it before their loop so that writing the source is
    // not timed.
    static Fixture f;
    return f;
}

omString::IString text(const std::string& s) {
    return omString::IString(s.c_str(), omString::kUTF8Encoding);
}

void copyWithKernel(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Null offsets make the kernel use and advance both file positions, so each call continues
    // where the last one stopped, until 0 marks the end of the source.
    while (::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0) > 0) {
    }
    ::close(in);
    ::close(out);
}

void finish(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kFileSize);
}

void transportOurs(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        omOS::File source(text(f.source));
        omOS::File target(text(f.target));
        if (source.copyTo(target).details()) {
            state.SkipWithError("copy failed");
        }
    }
    finish(state);
}

void copyFileOurs(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        if (omOS::copyFile(omOS::Filename(text(f.source)), omOS::Filename(text(f.target)), true).details()) {
            state.SkipWithError("copy failed");
        }
    }
    finish(state);
}

void kernelReference(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        copyWithKernel(f.source, f.target);
    }
    finish(state);
}

void cpReference(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>("cp"), f.source.data(), f.target.data(), nullptr};
        pid_t child = 0;
        int status = 0;
        // The order matters: child holds a valid id only after a successful spawn. A non-zero
        // status covers both an error exit and death by a signal.
        if (::posix_spawnp(&child, "cp", nullptr, nullptr, argv, environ) != 0 ||
            ::waitpid(child, &status, 0) != child || status != 0) {
            state.SkipWithError("cp failed");
        }
    }
    finish(state);
}

void registerCopies() {
    benchmark::RegisterBenchmark("FileCopy/64MB/transport/ours", transportOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // kernelReference is registered under two names because the ratio lookup needs a partner for
    // each "/ours" name.
    benchmark::RegisterBenchmark("FileCopy/64MB/transport/reference", kernelReference)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("FileCopy/64MB/copyFile/ours", copyFileOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("FileCopy/64MB/copyFile/reference", kernelReference)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Wall time is needed here, as the copying happens in a child process. Without a partner, this
    // case prints no ratio.
    benchmark::RegisterBenchmark("FileCopy/64MB/cp", cpReference)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

const int registered = (registerCopies(), 0);

}  // namespace
