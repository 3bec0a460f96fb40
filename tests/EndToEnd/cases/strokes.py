"""Fast drags: the pointer jumps 100 px between five events, and the stroke still starts where the button
went down and reaches the last event. The first drag after the start is one of them."""
from quillstead_e2e import SLOW, Rect, Session, wait_until


def ink_box(session, canvas):
    """The box of the ink in screen coordinates, or None. The default brush paints a thin grey line whose
    tapered ends are faint: anything darker than the white paper counts."""
    shot = session.without_widgets(session.screenshot()).crop((canvas.x, canvas.y, canvas.x + canvas.w,
                                                              canvas.y + canvas.h))
    box = shot.convert("L").point(lambda v: 255 if v < 250 else 0).getbbox()
    return (box[0] + canvas.x, box[1] + canvas.y, box[2] + canvas.x, box[3] + canvas.y) if box else None


def test_a_fast_drag_paints_from_the_press_to_the_last_event():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + 300, canvas.y + 300
        for row in range(2):
            y = y0 + 200 * row
            points = [(x0 + 100 * i, y) for i in range(6)]
            s.drag(points, step=0.0, hold=0.0)
            # A loaded machine shows the stroke while its last dabs are still drawn: its box is read once it
            # reaches the last event or stops growing while the program is quiet (a starved program draws
            # nothing between two looks either).
            seen = []

            def drawn():
                s.settle(1.0 * SLOW)
                box = ink_box(s, Rect(canvas.x, y - 20, canvas.w, 40))
                done = box is not None and (box[2] >= x0 + 500 - 8 or (seen and seen[-1] == box))
                seen.append(box)
                return box if done else None

            box = wait_until("the stroke", drawn, 10.0, 0.3)
            left, _, right, _ = box
            # The brush is a few pixels wide: its ink starts and ends within it of the first and last event.
            assert abs(left - x0) <= 8, f"stroke {row + 1} starts at x {left}, the press was at {x0}"
            assert right >= x0 + 500 - 8, f"stroke {row + 1} ends at x {right}, the last event was at {x0 + 500}"
        s.screenshot("fast drags")
