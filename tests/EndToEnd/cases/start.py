"""A second start with nothing changed, as scripts/run makes it: configuring again and building the program
builds nothing, and the window shows."""
import os
import re
import subprocess
import time

from quillstead_e2e import EXECUTABLE, E2EError, Session


def build_folders():
    """The build folder of the program under test and the source folder it was configured from."""
    folder = os.path.dirname(os.path.abspath(EXECUTABLE))
    while not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        parent = os.path.dirname(folder)
        if parent == folder:
            raise E2EError(f"no build folder above {EXECUTABLE}")
        folder = parent
    cache = open(os.path.join(folder, "CMakeCache.txt"), encoding="utf-8").read()
    source = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", cache, re.M)[1]
    return folder, source


def run(*args):
    r = subprocess.run(list(args), capture_output=True, text=True, timeout=1800)
    if r.returncode != 0:
        raise E2EError(f"{' '.join(args)} failed:\n{r.stdout}\n{r.stderr}")
    return r.stdout


def test_configuring_again_rebuilds_nothing_and_the_window_shows():
    build, source = build_folders()
    # The first start: configured and built as scripts/run does.
    run("cmake", "-S", source, "-B", build)
    run("cmake", "--build", build, "--target", "quillstead")
    # Whatever the configure step derives from the clock must not reach the build: start the second
    # configure in another minute than the first build.
    minute = time.gmtime().tm_min
    while time.gmtime().tm_min == minute:
        time.sleep(0.5)  # until the clock's minute turns
    run("cmake", "-S", source, "-B", build)
    out = run("cmake", "--build", build, "--target", "quillstead")
    rebuilt = [line for line in out.splitlines() if re.search(r"Building|Linking", line)]
    assert not rebuilt, "configuring again rebuilt:\n" + "\n".join(rebuilt)
    with Session() as s:
        s.start()
        assert s.main_window() is not None
