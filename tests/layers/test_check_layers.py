# Tests of scripts/check-layers: small source trees in a temporary folder, one
# clean and others each with one planted break of the layers.
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

# Every folder in its layer, with the includes the checker must let pass or pass over.
CLEAN = {
    "app/main.cpp": '#include "app/run.h"\n#include <vector>\n#include "cmdline/x.h"\n'
                    '#include "wire/r.h"\n',
    "app/run.h": "#pragma once\n",
    "app/win32/window.cpp": '#include "app/run.h"\n',
    "app/win32/qz.rc": '#include "model/m.h"\n',  # not a source file
    "cmdline/x.h": '#include "settings/s.h"\n',
    "settings/s.h": '#include "base/b.h"\n',
    "service/v.h": '#include "model/m.h"\n',
    "writers/w.h": '#include "sinks/k.h"\n',
    "sinks/k.h": '#include "platform/os.h"\n',
    "wire/r.h": '#include "model/m.h"\n',
    "model/m.h": '#include "base/b.h"\n#include "gtest/gtest.h"\n',  # gtest/ is not in src/
    "base/b.h": '#include "local.h"\n#include <model/m.h>\n#include "base/empty.h"\n',
    "base/empty.h": "",
    "platform/os.h": "#include <cstdint>\n",
    "platform/win32/os.cpp": '#include "platform/os.h"\n#include "win32/detail.h"\n',
    "config.h": '#include "app/run.h"\n',  # beside the folders, in no layer
}

# (what is planted, the files added to the clean tree, the problems reported)
CASES = [
    ("an include of a folder above",
     {"model/late.cpp": '#include "model/m.h"\n#include <string>\n#include "writers/w.h"\n'},
     ['src/model/late.cpp:3: model includes writers ("writers/w.h"): writers is above model']),
    ("an include upward from a subfolder, spaced out",
     {"base/detail/deep.h": '  #  include  "sinks/k.h"\n'},
     ['src/base/detail/deep.h:1: base includes sinks ("sinks/k.h"): sinks is above base']),
    ("every bad include of a file",
     {"wire/late.cpp": '#include "service/v.h"\n#include "model/m.h"\n#include "writers/w.h"\n'},
     ['src/wire/late.cpp:1: wire includes service ("service/v.h"): service is above wire',
      'src/wire/late.cpp:3: wire includes writers ("writers/w.h"): writers is above wire']),
    ("the seam including model",
     {"platform/win32/file.cpp": '#include "platform/os.h"\n#include "model/m.h"\n'},
     ['src/platform/win32/file.cpp:2: platform includes model ("model/m.h"): '
      "platform is the seam and includes no other folder"]),
    ("an include of the top folder",
     {"service/late.cpp": '#include "app/run.h"\n'},
     ['src/service/late.cpp:1: service includes app ("app/run.h"): '
      "nothing includes app, the top folder"]),
    ("a folder missing from the list",
     {"output/o.h": '#include "base/b.h"\n'},
     ["src/output: folder output is not in the list of layers in scripts/check-layers"]),
    ("a cycle the order cannot see",
     {"extra/a.h": '#include "more/b.h"\n', "more/b.h": '#include "extra/a.h"\n'},
     ["src/extra: folder extra is not in the list of layers in scripts/check-layers",
      "src/more: folder more is not in the list of layers in scripts/check-layers",
      "check-layers: cycle among folders: extra -> more -> extra "
      "(src/extra/a.h:1, src/more/b.h:1)"]),
    ("a cycle through a bad include",
     {"base/late.h": '#include "model/m.h"\n'},
     ['src/base/late.h:1: base includes model ("model/m.h"): model is above base',
      "check-layers: cycle among folders: model -> base -> model "
      "(src/model/m.h:1, src/base/late.h:1)"]),
]


def run_checker(files):
    """Writes files under a fresh src/ and runs the checker from beside it."""
    with tempfile.TemporaryDirectory() as top:
        for name, text in files.items():
            path = Path(top, "src", name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, str(CHECKER), "--root", "src"], cwd=top,
                              capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes_and_counts_what_it_checked(self):
        status, lines = run_checker(CLEAN)
        self.assertEqual(
            (status, lines), (0, ["check-layers: 13 includes in 15 files, all within their layers"]))

    def test_planted_breaks_fail_naming_each(self):
        for what, planted, problems in CASES:
            with self.subTest(what):
                status, lines = run_checker({**CLEAN, **planted})
                self.assertEqual(status, 1, lines)
                self.assertCountEqual(lines[:-1], problems)
                self.assertRegex(lines[-1], rf"^check-layers: {len(problems)} problems? \(")

    def test_missing_root_is_a_usage_error(self):
        status, lines = run_checker({})
        self.assertEqual((status, lines), (2, []))


if __name__ == "__main__":
    unittest.main()
