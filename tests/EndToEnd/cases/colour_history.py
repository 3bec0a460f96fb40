"""The colour history across runs: a stroke painted with the mouse puts the brush colour in front of the
colours the last run left, and the program writes the list when it quits; read back with jq. The colour
presets' file written beside it is read with xmllint."""
import json
import os

from quillstead_e2e import Session, run_tool


def test_a_painted_stroke_puts_the_brush_colour_in_front_of_the_last_runs_colours():
    with Session() as s:
        os.makedirs(s.data_folder, exist_ok=True)
        history = os.path.join(s.data_folder, "colorHistory.json")
        last_run = [f"#ff{v:02x}{v:02x}{v:02x}" for v in range(1, 10)]
        with open(history, "w") as f:
            json.dump(last_run, f)
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 200, y0 + 80), steps=20))
        s.screenshot("stroke")
        s.menu("File", "Exit")
        s.answer("Quillstead", "No")
        assert s.wait_exit() == 0
        # Black, the brush colour of a fresh start, comes first; the oldest of the nine falls off.
        expected = ["#ff000000"] + last_run[:8]
        run_tool("jq", "-e", ". == " + json.dumps(expected), history)
        presets = os.path.join(s.data_folder, "colorPresets.xml")
        counts = run_tool("xmllint", "--xpath", "concat(count(/colorPresets/flatColors/flatColor), ' ', "
                          "count(/colorPresets/gradientColors/gradientColor))", presets)
        assert counts.strip() == "9 9", counts
