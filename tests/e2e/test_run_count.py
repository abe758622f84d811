"""The run-count commands: payloads on the wire, the printed count, the first-argument rule."""

# ctest: the stand-in's bitness matters

import os
import struct
import time

from help_text import HELP_BYTES
from qz_e2e import QzTestCase, entry

FIXTURE = [entry("D:\\", "notes.txt")]
ERROR_4 = b"Error 4: Expected switch parameter.\r\n"
ERROR_6 = b"Error 6: Unknown switch.\r\n"
ERROR_8 = b"Error 8: Velmora IPC window not found. Please make sure Velmora is running.\r\n"
ERROR_11 = b"Error 11: Velmora IPC window closed before replying.\r\n"


def utf16z(text):
    return (text + "\0").encode("utf-16-le")


class RunCountMessages(QzTestCase):
    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(FIXTURE)

    def only_message(self, *args, stdout=b""):
        self.sim.mark()
        self.assertRun(self.run_qz(*args), code=0, stdout=stdout)
        messages = self.sim.messages()
        self.assertEqual(len(messages), 1, messages)
        self.assertEqual((messages[0].msg, messages[0].wparam), (74, 0))
        return messages[0]

    def test_set_example_payload(self):
        message = self.only_message("-set-run-count", "D:\\notes.txt", "0x10")
        self.assertEqual((message.dwdata, message.cbdata), (22, 30))
        self.assertEqual(message.data, struct.pack("<I", 16) + utf16z("D:\\notes.txt"))

    def test_get_and_increment_payloads(self):
        message = self.only_message("-inc-run-count", "D:\\notes.txt")
        self.assertEqual((message.dwdata, message.cbdata), (24, 26))
        self.assertEqual(message.data, utf16z("D:\\notes.txt"))
        message = self.only_message("-get-run-count", "D:\\notes.txt", stdout=b"1")
        self.assertEqual((message.dwdata, message.cbdata), (20, 26))
        self.assertEqual(message.data, utf16z("D:\\notes.txt"))

    def test_counts_persist_and_print_without_a_line_break(self):
        steps = [
            (["-get-run-count", "D:\\notes.txt"], b"0"),
            (["-set-run-count", "D:\\notes.txt", "41"], b""),
            (["-inc-run-count", "D:\\notes.txt"], b""),
            (["-get-run-count", "D:\\notes.txt"], b"42"),
            (["-set-run-count", "D:\\notes.txt", "4294967295"], b""),
            (["-get-run-count", "D:\\notes.txt"], b"4294967295"),
        ]
        for args, out in steps:
            with self.subTest(args=args):
                self.only_message(*args, stdout=out)

    def test_rest_of_the_command_line_is_ignored(self):
        # -case would not matter, but a query or an unknown switch would show.
        message = self.only_message("-inc-run-count", "x", "-case", "-nosuchswitch", "abc")
        self.assertEqual((message.dwdata, message.data), (24, utf16z("x")))
        self.only_message("-set-run-count", "x", "3", "-save-settings")
        self.assertFalse(self.folder_has("qz.ini"))

    def folder_has(self, name):
        return os.path.exists(self.path(name))

    def test_command_spellings(self):
        for token in ("--get-run-count", "/get-run-count", "/-get-run-count", "-getruncount",
                      "--get-runcount"):
            with self.subTest(token=token):
                message = self.only_message(token, "x", stdout=b"0")
                self.assertEqual(message.dwdata, 20)

    def test_names_are_sent_whole_and_unchanged(self):
        long_name = "E:\\" + "n" * 297
        for form, code in (("-get-run-count", 20), ("-inc-run-count", 24)):
            with self.subTest(form=form):
                message = self.only_message(form, long_name, stdout=b"0" if code == 20 else b"")
                self.assertEqual(message.data, utf16z(long_name))
        message = self.only_message("-set-run-count", long_name, "5")
        self.assertEqual(message.data, struct.pack("<I", 5) + utf16z(long_name))
        message = self.only_message("-get-run-count", "relative\\x", stdout=b"0")
        self.assertEqual(message.data, utf16z("relative\\x"))

    def test_not_in_the_first_position_is_an_unknown_switch(self):
        self.sim.mark()
        self.assertRun(self.run_qz("-case", "-get-run-count", "x"), code=6, stderr=ERROR_6,
                       stdout=HELP_BYTES)
        self.assertEqual(self.sim.messages(), [])

    def test_missing_parameters_send_nothing(self):
        for args in (["-set-run-count", "x"], ["-set-run-count"], ["-get-run-count"],
                     ["-inc-run-count"]):
            with self.subTest(args=args):
                self.sim.mark()
                self.assertRun(self.run_qz(*args), code=4, stderr=ERROR_4, stdout=HELP_BYTES)
                self.assertEqual(self.sim.messages(), [])


class RunCountServiceEndsInTheSend(QzTestCase):
    def test_no_answer_is_error_11_for_every_form(self):
        # The service ends while it handles the message: no count was read
        # or changed, which a script must not take for 0 or for done.
        for index, args in enumerate((["-get-run-count", "D:\\notes.txt"],
                                      ["-inc-run-count", "D:\\notes.txt"],
                                      ["-set-run-count", "D:\\notes.txt", "5"])):
            with self.subTest(args=args):
                sim = self.start_sim(FIXTURE, "--exit-in-run-count", name="sim%d" % index)
                self.assertRun(self.run_qz(*args), code=11, stderr=ERROR_11, stdout=b"")
                sim.stop()


class RunCountWithoutService(QzTestCase):
    def test_every_form_is_error_8_at_once_despite_a_saved_time_out(self):
        self.write_file("qz.ini", "[QZ]\r\ntimeout=60000\r\n")
        for args in (["-get-run-count", "x"], ["-inc-run-count", "x"],
                     ["-set-run-count", "x", "1"]):
            with self.subTest(args=args):
                start = time.monotonic()
                self.assertRun(self.run_qz(*args), code=8, stderr=ERROR_8, stdout=b"")
                self.assertLess(time.monotonic() - start, 30)

    def test_instance_from_the_settings_file_applies(self):
        name = "w\xf6rk"
        sim = self.start_sim(FIXTURE, "--instance", name)
        self.assertEqual(self.run_qz("-get-run-count", "x").code, 8)
        self.write_file("qz.ini", "[QZ]\r\ninstance=%s\r\n" % name)
        self.assertRun(self.run_qz("-get-run-count", "x"), code=0, stdout=b"0")
        self.assertEqual(len(sim.copy_data(20)), 1)
