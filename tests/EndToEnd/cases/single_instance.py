"""A second start hands its file to the program already running, also when the runtime folder's path is
longer than a local socket address holds."""
import os
import re
import subprocess

from PIL import Image

from quillstead_e2e import SLOW, Session, wait_until


def test_a_second_start_hands_its_file_over_from_a_deep_runtime_folder():
    with Session() as s:
        deep = os.path.join(s.folder("runtime"), *(["a-rather-long-folder-name"] * 5))
        os.makedirs(deep, mode=0o700)
        for folder, _, _ in os.walk(s.folder("runtime")):
            os.chmod(folder, 0o700)
        assert len(deep) > 108, deep
        s.extra_env["XDG_RUNTIME_DIR"] = deep
        s.start()
        picture = s.out("handed over.png")
        Image.new("RGB", (320, 200), (200, 40, 40)).save(picture)
        second = subprocess.run([os.environ["QS_EXECUTABLE"], picture], env=s.environment(),
                                cwd=s.folder("home"), capture_output=True, timeout=60 * SLOW)
        assert second.returncode == 0, second
        wait_until("the running program to open the file",
                   lambda: (w := s.main_window()) is not None and "handed over" in w.title, 20.0)
        s.screenshot("handed over")
        assert len([w for w in s.windows() if re.match(r"Quillstead.* - ", w.title)]) == 1
