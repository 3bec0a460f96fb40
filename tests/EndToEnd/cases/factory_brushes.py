"""The factory brush library in the running program: the first brush of each set, chosen through its
brush command (a recording of one ChangeBrush action, loaded and played through the Action menu), paints
one mouse stroke each; the saved TIFF shows one stroke per set, and they are not all one brush.

The brush commands' numbers are fixed by a brushCmds.xml written into the data folder before the start,
as a returning user's would be. Erasers, smudge and blur rework paint: they cross a band laid first
with a round brush."""
import json
import os
import re

from quillstead_e2e import SLOW, Session, read_image, wait_until

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources", "brushes",
                      "factory-brushes.json")
GROUND_BRUSH = "Round Brush"
REWORKING_SETS = {"Erasers", "Smudge", "Blur and Sharpen"}


def change_brush_recording(command):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<recording version="1.2">\n<duration>0.1</duration>\n'
            '<actions>\n<action><type>ChangeBrush</type><start>0</start><properties><dict>'
            f'<key>brushType</key><integer>{command}</integer><key>flags</key><integer>0</integer>'
            '</dict></properties></action>\n</actions>\n</recording>\n')


def choose_brush(s, path):
    """Loads the recording through Action > Load Recording... and plays it."""
    s.menu("Action", "Load Recording...")
    dialog = s.wait_window(re.compile(r".*(Open|Load|Recording).*"))
    s.focus(dialog)
    field = s.find("text", label=None, name=re.compile(r"(File name:?|)"), timeout=5.0)
    s.click(*field.rect.center)
    s.key("ctrl+a")
    s.type(path)
    s.key("Return")
    wait_until("the open dialog to close", lambda: s.window(dialog.title) is None, 20.0)
    s.focus(s.main_window())
    s.menu("Action", "Start Playback")
    # Playback answers no input until it ends: it has ended when the program falls quiet.
    s.settle(60 * SLOW)


def test_the_first_brush_of_each_set_paints_its_own_stroke():
    with open(SOURCE) as f:
        sets = json.load(f)["sets"]
    firsts = [(st["name"], st["brushes"][0]["id"]) for st in sets]
    commands = {brush: 20001 + i for i, (_, brush) in enumerate(firsts)}
    commands[GROUND_BRUSH] = 20100
    # The Action menu shows only with QSP_ACTION set.
    with Session(env={"QSP_ACTION": "1"}) as s:
        os.makedirs(s.data_folder, exist_ok=True)
        with open(os.path.join(s.data_folder, "brushCmds.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<commands version="1.0">\n')
            for brush, number in commands.items():
                f.write(f'  <command cmdId="{number}" brushId="{brush}"/>\n')
            f.write("</commands>\n")
        recordings = {}
        for brush, number in commands.items():
            recordings[brush] = s.out(f"brush-{number}.xml")
            with open(recordings[brush], "w") as f:
                f.write(change_brush_recording(number))
        s.start()
        canvas = s.canvas_rect()
        left, right = canvas.x + canvas.w // 6, canvas.x + canvas.w * 5 // 6
        step = canvas.h // (len(firsts) + 1)
        rows = []
        for i, (set_name, brush) in enumerate(firsts):
            y = canvas.y + step * (i + 1)
            rows.append(y)
            if set_name in REWORKING_SETS:
                choose_brush(s, recordings[GROUND_BRUSH])
                s.drag(s.line((left, y), (right, y), steps=30))
            choose_brush(s, recordings[brush])
            if set_name in REWORKING_SETS:
                # Across the middle third of the band only: its ends stay as the ground brush left them.
                a, b = left + (right - left) // 3, left + 2 * (right - left) // 3
                s.drag(s.line((a, y - step // 4), (b, y + step // 4), steps=30))
            else:
                s.drag(s.line((left, y), (right, y), steps=30))
        shot = s.screenshot("first-brush-of-each-set")
        path = s.out("factory brushes.tif")
        s.save_as(path)

        # The saved composite, read on its own: one band of inked rows per stroke, top to bottom.
        from PIL import Image
        saved = read_image(path)
        grey = Image.alpha_composite(Image.new("RGBA", saved.size, (255, 255, 255, 255)), saved).convert("L")
        width, height = grey.size
        pixels = grey.load()
        inked = [sum(1 for x in range(width) if pixels[x, y] < 200) for y in range(height)]
        # An airbrush's round dabs leave a light haze across the whole stroke, paler than ink.
        hazy = [sum(1 for x in range(width) if pixels[x, y] < 235) > width // 4 for y in range(height)]
        bands, start = [], None
        for y, count in enumerate(inked + [0]):
            marked = count > 10 or (y < height and hazy[y])
            if marked and start is None:
                start = y
            elif not marked and start is not None:
                bands.append((start, y))
                start = None
        # A reworking brush can leave its ink in two runs of rows within one band: runs closer than a third
        # of the rows' spacing are one band.
        gap = height // (len(firsts) + 1) // 3
        merged = []
        for band in bands:
            if merged and band[0] - merged[-1][1] < gap:
                merged[-1] = (merged[-1][0], band[1])
            else:
                merged.append(band)
        bands = merged
        assert len(bands) == len(firsts), f"{len(bands)} stroke bands for {len(firsts)} sets: {bands}"
        signatures = {}

        def runs_of(y):
            runs, run = [], 0
            for x in range(width):
                if pixels[x, y] < 200:
                    run += 1
                elif run:
                    runs.append(run)
                    run = 0
            if run:
                runs.append(run)
            return runs

        for (set_name, brush), (top, bottom) in zip(firsts, bands):
            if set_name in REWORKING_SETS:
                # The ground stroke is cut somewhere across its rows: the brush moved or took paint there.
                cut = max(range(top, bottom), key=lambda y: len(runs_of(y)))
                assert len(runs_of(cut)) >= 2, f"{brush} ({set_name}) did not cut the ground stroke"
                continue
            ink = tuple(sum(255 - pixels[x, y] for x in range(0, width, 2)) // 500 for y in range(top, bottom))
            signatures[set_name] = (bottom - top, ink)
        distinct = set(signatures.values())
        assert len(distinct) == len(signatures), f"two sets' first brushes painted alike: {signatures}"
        assert shot is not None
