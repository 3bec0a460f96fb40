#!/usr/bin/python3
"""Runs one end-to-end case: run_case.py CASEFILE FUNCTION (inside dbus-run-session, from ctest)."""
import importlib.util
import os
import sys
import traceback

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)


def main():
    path, function = sys.argv[1], sys.argv[2]
    name = os.path.splitext(os.path.basename(path))[0]
    os.environ["QS_E2E_CASE"] = f"{name}.{function}"
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    try:
        getattr(module, function)()
    except Exception:
        traceback.print_exc()
        return 1
    print(f"{name}.{function}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
