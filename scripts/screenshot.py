"""Composes a short memo with the sample vocabulary and saves a picture of the window.
Run through scripts/screenshot, which provides the display."""
import pathlib
import subprocess
import sys
import tempfile

import pelmora_e2e as e2e

vocabulary, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
program_dir = e2e.ProgramDir({
    "DECO.csv": vocabulary.read_bytes(),
    "pelmora.ini": e2e.settings_text(left_width=200, select_height=305,
                                     extra_lines=["[Highlight]", "word=晴れ", ""]),
    "now.csv": e2e.utf16_text(["1,晴れ,公園,散歩,", "2,雨,図書館,読む,"]),
})
try:
    program = program_dir.launch()
    program.type("えき")
    program.key("Return")
    layout = program.layout(left_width=200, select_height=305)
    program.click(*layout.kana("か"))
    program.click(*layout.palette_cell(1, 1), repeat=2)
    # The copy runs after the clicks have been handled, so the picture shows their outcome.
    program.sheet_csv()
    x, y, width, height = e2e.frame_geometry(program.wid)
    with tempfile.TemporaryDirectory() as scratch:
        screen = pathlib.Path(scratch) / "screen.png"
        subprocess.run(["import", "-window", "root", str(screen)], check=True)
        subprocess.run(["convert", str(screen), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                        "-strip", str(target)], check=True)
finally:
    program_dir.cleanup()
print(f"wrote {target}")
