#!/usr/bin/env python3
"""Makes the files that live beside the program: the sample documents and the
two small pointer pictures. Run from the repository root; needs soffice for the
.docx and .odt samples. The results are committed, so a build never runs this."""

import os
import shutil
import struct
import subprocess
import tempfile

SAMPLES = "resources/Samples"

LIGHTHOUSE = ("The Lighthouse Keeper's Morning", [
    "Every morning, before the gulls were properly awake, the keeper climbed the one hundred "
    "and twelve steps of the tower. He counted them out loud, not because he had ever lost "
    "track, but because the counting was a kind of greeting, and the old stones seemed to "
    "expect it.",
    "At the top he put out the great lamp, wiped the salt from the glass, and looked at the "
    "sea. Some days it lay flat and silver, like a tray waiting for the day to be served on "
    "it. Other days it heaved and muttered, and the fishing boats stayed tucked in the "
    "harbour below, their masts nodding together like gossips.",
    "He wrote the weather in a thick blue book, in handwriting that had grown smaller over "
    "forty years. Then he made tea, sat on the bench by the door, and watched the village "
    "wake up one chimney at a time.",
])

ORCHARD = ("A Walk Through the Orchard", [
    "The orchard sits at the bottom of the hill, where the morning mist lingers longest. In "
    "spring the trees are so thick with blossom that the path between them turns white, and "
    "every step releases a faint sweet smell, like honey left too near a warm window.",
    "By late summer the branches bend low with apples, red on the side that faces the sun and "
    "green on the side that faces the hill. Wasps drift lazily from one fallen fruit to the "
    "next, too content to bother anyone.",
    "At the far end stands the oldest tree of all, split down the middle by a storm long "
    "ago. Half of it still blossoms every year, as if it has simply decided that half a tree "
    "is plenty.",
])

BREAD = ("How Bread Rises", [
    "A loaf of bread begins as almost nothing: flour, water, a pinch of salt and a spoonful "
    "of yeast. Stirred together, they make a sticky, unpromising lump that clings to the "
    "fingers and refuses to look like anything at all.",
    "Then comes the kneading. Pushed and folded, pushed and folded, the dough slowly changes. "
    "Long strands form inside it, and it grows smooth and springy, bouncing back when pressed, "
    "as if it has begun to take an interest in its own future.",
    "Left alone in a warm corner, the yeast gets to work, breathing out tiny bubbles that the "
    "strands catch and hold. An hour later the dough has doubled, soft and round as a sleeping "
    "cat. Into the oven it goes, and soon the whole house smells of patience rewarded.",
])

TRAIN = ("The Night Train North", [
    "The night train leaves the city a little after ten. For the first hour it threads "
    "between lit windows and empty platforms, and then, quite suddenly, the lights run out "
    "and there is only the dark, and the steady rocking of the carriage.",
    "In the dining car a waiter in a white jacket sets out cups for the morning, lining them "
    "up with great care, though nobody will see them for hours. A child presses her face to "
    "the window, hoping for a glimpse of an owl, and falls asleep still hoping.",
    "Somewhere past midnight the train slows at a small station with a single lamp. Nobody "
    "gets on and nobody gets off. The guard lifts his hand, the engine sighs, and the train "
    "carries on into the hills, towards mountains that will be waiting, pink and gold, at "
    "breakfast.",
])


def rtf_escape(text):
    return text.replace("\\", "\\\\").replace("{", "\\{").replace("}", "\\}")


def write_rtf(path, doc):
    title, paragraphs = doc
    lines = ["{\\rtf1\\ansi\\ansicpg1252\\deff0",
             "{\\fonttbl{\\f0\\froman Times New Roman;}}",
             "\\f0\\fs24",
             "{\\pard\\sa240\\b\\fs32 " + rtf_escape(title) + "\\par}"]
    for p in paragraphs:
        lines.append("{\\pard\\sa160 " + rtf_escape(p) + "\\par}")
    lines.append("}")
    with open(path, "w", encoding="cp1252", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def write_txt(path, doc):
    title, paragraphs = doc
    with open(path, "w", encoding="cp1252", newline="\r\n") as f:
        f.write(title + "\n\n" + "\n\n".join(paragraphs) + "\n")


def convert(doc, name, fmt):
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, name + ".rtf")
        write_rtf(source, doc)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + tmp + "/profile",
                        "--headless", "--convert-to", fmt, "--outdir", tmp, source],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tmp, name + "." + fmt), os.path.join(SAMPLES, name + "." + fmt))


def pointer_picture(path, kind, draw, hotspot):
    """A 32x32 ICO (kind 1) or CUR (kind 2) with a 32-bit image and its mask."""
    size = 32
    pixels = bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up rows
        for x in range(size):
            pixels += bytes(draw(x, y))
    mask = bytes(size * 4)  # the alpha channel decides; the AND mask stays clear
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    image = header + pixels + mask
    hx, hy = hotspot if kind == 2 else (1, 32)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hx, hy, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, kind, 1) + entry + image)


def drag_pixel(x, y):
    # A dark arrow with a small page below it: "moving a document".
    if y < 18 and x <= y and x < 12:
        edge = x == 0 or x == y or y == 17
        return (255, 255, 255, 255) if edge else (40, 40, 40, 255)
    if 14 <= x <= 29 and 20 <= y <= 31:
        edge = x in (14, 29) or y in (20, 31)
        line = y in (24, 27) and 17 <= x <= 26
        return (60, 60, 60, 255) if edge or line else (250, 250, 240, 255)
    return (0, 0, 0, 0)


def hand_pixel(x, y):
    # A simple pointing hand: a raised finger on a rounded palm.
    finger = 10 <= x <= 14 and 1 <= y <= 16
    palm = 6 <= x <= 24 and 14 <= y <= 28
    if finger or palm:
        edge = (finger and x in (10, 14) and y < 14) or y in (1, 28) or \
            (palm and x in (6, 24)) or (not finger and y == 14)
        return (0, 0, 0, 255) if edge else (255, 255, 255, 255)
    return (0, 0, 0, 0)


def main():
    os.makedirs(SAMPLES, exist_ok=True)
    write_txt(os.path.join(SAMPLES, "The Lighthouse Keeper's Morning.txt"), LIGHTHOUSE)
    write_rtf(os.path.join(SAMPLES, "A Walk Through the Orchard.rtf"), ORCHARD)
    convert(BREAD, "How Bread Rises", "docx")
    convert(TRAIN, "The Night Train North", "odt")
    pointer_picture("resources/drag.ico", 1, drag_pixel, (0, 0))
    pointer_picture("resources/HAND-M.CUR", 2, hand_pixel, (12, 1))


if __name__ == "__main__":
    main()
