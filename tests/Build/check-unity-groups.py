"""Builds a small project through the unity test groups and checks that they follow their members."""

import argparse
import pathlib
import shutil
import subprocess
import sys
import time

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(unitygroups CXX)
include({helpers})
set(QS_UNITY_BATCH 8)
qs_group_test_sources(probe SOURCES {members} main.cpp)
add_executable(probe ${{SOURCES}})
"""


def member(text):
    return '#include <cstdio>\nstatic const int shown = std::printf("%s\\n", "' + text + '");\n'


class Project:
    def __init__(self, root, args, members):
        self.root = root
        self.args = args
        self.source = root / "src"
        self.build = root / "build"
        shutil.rmtree(root, ignore_errors=True)
        self.source.mkdir(parents=True)
        for name, text in members.items():
            self.write(name, text)
        self.write("main.cpp", "int main() { return 0; }\n")
        listed = " ".join(members)
        self.write("CMakeLists.txt", PROJECT.format(helpers=args.helpers, members=listed))

    def write(self, name, text):
        path = self.source / name
        path.parent.mkdir(parents=True, exist_ok=True)
        # A later write must look newer to the build tool even on a coarse clock.
        before = path.stat().st_mtime_ns if path.exists() else 0
        path.write_text(text)
        while path.stat().st_mtime_ns <= before:
            time.sleep(0.01)
            path.write_text(text)

    def configure(self):
        return subprocess.run([self.args.cmake, "-S", str(self.source), "-B", str(self.build), "-G", "Ninja",
                               "-DCMAKE_CXX_COMPILER=" + self.args.cxx], capture_output=True, text=True)

    def make(self):
        done = subprocess.run([self.args.cmake, "--build", str(self.build)], capture_output=True, text=True)
        if done.returncode != 0:
            fail("the build failed:\n" + (done.stdout + done.stderr)[-3000:])
        return done.stdout

    def run(self):
        return subprocess.run([str(self.build / "probe")], capture_output=True, text=True, check=True).stdout.split()


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def expect(got, wanted, what):
    if got != wanted:
        fail(f"{what}: {got} where {wanted} was expected")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--helpers", "--cmake", "--cxx", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    work = pathlib.Path(args.work)

    project = Project(work / "groups", args, {"a/one.cpp": member("one-1"), "b/two.cpp": member("two-1")})
    configured = project.configure()
    if configured.returncode != 0:
        fail("the configuration failed:\n" + configured.stdout + configured.stderr)
    project.make()
    expect(sorted(project.run()), ["one-1", "two-1"], "the first build")
    if "no work to do" not in project.make():
        fail("a second build of an unchanged tree did work")

    project.write("a/one.cpp", member("one-2"))
    project.make()
    expect(sorted(project.run()), ["one-2", "two-1"], "after one member changed")

    # A member that starts to include a header none of the group had: the group's shared includes follow.
    project.write("b/two.cpp", "#include <vector>\n" + member("two-2") +
                  "static const std::vector<int> kept(3, 1);\n")
    project.make()
    expect(sorted(project.run()), ["one-2", "two-2"], "after a member took a new include")

    clash = Project(work / "clash", args, {"a/same.cpp": member("a"), "b/same.cpp": member("b")})
    configured = clash.configure()
    if configured.returncode == 0 or "two test files named same.cpp" not in configured.stderr:
        fail("two members of one name did not stop the configuration:\n" + configured.stderr)

    shutil.rmtree(work, ignore_errors=True)
    print("unity groups follow their members")


if __name__ == "__main__":
    main()
