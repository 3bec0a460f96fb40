"""Throwaway: steps 7-10 over a document with a saved stroke."""
import session_later
from quillstead_e2e import Session


def test_later_steps():
    with Session(case="session") as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 200, y0 + 100), steps=25))
        s.save_as(s.out("step6.psd"))
        s.key("m")  # a tool other than the brush left current
        session_later.run(s, lambda name: s.screenshot(name))
