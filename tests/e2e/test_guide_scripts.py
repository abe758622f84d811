"""The guide's section "qz in scripts": every console example in it, run
against the stand-in's built-in database, prints what the guide shows."""

import os
import re
import shutil

from qz_e2e import CMD_EXE, QzTestCase

GUIDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "docs",
                     "usage.md")
SECTION = "## qz in scripts"


def section_text():
    with open(GUIDE, encoding="utf-8") as f:
        text = f.read()
    start = text.index("\n" + SECTION + "\n")
    end = text.index("\n## ", start + 1)
    return text[start:end]


def blocks(text):
    """(language, lines, the text before the block) of every fenced block."""
    found = []
    for match in re.finditer(r"```(\w*)\n(.*?)```", text, re.S):
        found.append((match.group(1), match.group(2).split("\n")[:-1],
                      text[:match.start()].rstrip().split("\n")[-1]))
    return found


def examples(lines):
    """(command, expected output lines) for each "> " line of a console block."""
    runs = []
    for line in lines:
        if line.startswith("> "):
            runs.append((line[2:], []))
        else:
            runs[-1][1].append(line)
    return runs


class GuideScripts(QzTestCase):
    def setUp(self):
        super().setUp()
        # The guide's batch files call qz.exe, whichever program is tested.
        if os.path.basename(self.qz) != "qz.exe":
            shutil.copy2(self.qz, self.path("qz.exe"))
        self.start_sim()

    def run_example(self, command):
        discard = command.endswith(" >nul")
        command = command[:-len(" >nul")] if discard else command
        if command.split()[0].endswith(".cmd"):
            result = self._started_once_more(lambda: self._run_process(
                self.launch_argv("cmd.exe /c " + command, CMD_EXE)))
        else:
            self.assertTrue(command.startswith("qz.exe "), command)
            result = self.run_raw(command)
        encoding = "utf-8" if "-utf8" in command.split() else "cp1252"
        text = result.stderr.decode(encoding)
        if not discard:
            text = result.stdout.decode(encoding, "replace") + text
        return text

    def test_every_console_example_prints_what_the_guide_shows(self):
        ran = 0
        for language, lines, before in blocks(section_text()):
            if language == "bat" and before.startswith("`") and before.endswith(".cmd`:"):
                self.write_file(before.strip("`:"), "\r\n".join(lines) + "\r\n")
            if language != "":
                continue
            for command, expected in examples(lines):
                with self.subTest(command=command):
                    shown = "".join(line + "\r\n" for line in expected)
                    self.assertEqual(self.run_example(command).replace("\r\n", "\n"),
                                     shown.replace("\r\n", "\n"))
                    ran += 1
        self.assertGreaterEqual(ran, 10)
