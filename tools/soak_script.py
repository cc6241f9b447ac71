#!/usr/bin/env python3
"""Writes a soak script for `vantor-t518 --demo --script`: random but reproducible user actions
over every page and panel, plugs and unplugs of the demo devices and device faults, for about
MINUTES minutes of waiting.

    tools/soak_script.py MINUTES [--seed N] [--out FILE] [--stats FILE]

Lines may fail (a control of an unplugged device, a choice a panel refuses); a failed line does
not stop a script. No line ends the program. The files the script's dialogs answer are relative
to the program's working folder: soak_PANEL_*.json are written by exports, garbage.json and
truncated.json are expected there (scripts/soak.sh makes them).
"""

import argparse
import random
import sys

KINDS = ["mouse", "pad", "headset", "keyboard"]
FAULTS = ["no-answer", "stale", "status-ff", "status-fe", "slow", "unplug-mid", "short"]
# Keys a recording or a key field gets (Linux key names).
KEYS = ["a", "b", "c", "x", "z", "1", "5", "space", "enter", "tab", "leftshift", "leftctrl", "leftalt",
        "f5", "f12", "up", "left", "kpenter", "capslock", "volumeup", "esc"]
MODIFIERS = ["leftctrl", "leftshift", "leftalt", "rightctrl"]
# Files a dialog may answer: the soak's own exports (each panel its own, which another panel may
# be offered), a broken file, a missing one, a cancel.
EXPORTS = {panel: [f"soak_{panel}_{n}.json" for n in "ab"] for panel in ["profile", "macro", "recoil"]}
OTHERS = ["garbage.json", "truncated.json", "missing.json", '""']
# Key buttons on each kind's picture, and LEDs of its lighting picture.
KEY_BUTTONS = {"mouse": 7, "keyboard": 126}
LED_BUTTONS = {"mouse": ["mouse_led_0", "logo"] + [f"mouse_led_{i}" for i in range(2, 7)],
               "pad": [f"pad_led_{i}" for i in range(15)],
               "headset": [f"headset_led_{i}" for i in range(13)]}
FUNCTION_TABS = ["deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab",
                 "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"]


class Soak:
    def __init__(self, rng):
        self.r = rng
        self.lines = []
        self.waited_ms = 0
        self.actions = 0
        self.plugs = 0
        self.faults = 0
        self.plugged = {k: True for k in KINDS}

    # ---- helpers ----
    def add(self, *lines):
        self.lines.extend(lines)

    def wait(self, lo=30, hi=400):
        ms = self.r.randint(lo, hi)
        self.waited_ms += ms
        self.add(f"wait {ms}")

    def kind(self, kinds=KINDS):
        return self.r.choice(kinds)

    def value(self, control, lo, hi):
        self.add(f"set {control} value {self.r.randint(lo, hi)}", f"notify valuechanged {control}")

    def text(self, control, text, then="killfocus"):
        self.add(f'set {control} text "{text}"', f"notify {then} {control}")

    def index(self, control, hi):
        self.add(f"set {control} select-index {self.r.randint(0, hi)}")

    def export_file(self, panel):
        return self.r.choice(EXPORTS[panel])

    def import_file(self, panel):
        c = self.r.random()
        if c < 0.6:
            return self.r.choice(EXPORTS[panel])
        if c < 0.75:
            return self.r.choice(sum(EXPORTS.values(), []))
        return self.r.choice(OTHERS)

    def typed(self, count):
        """Key presses as a user types them: modifiers around, waits between."""
        for _ in range(count):
            key = self.r.choice(KEYS)
            mod = self.r.choice(MODIFIERS) if self.r.random() < 0.3 else None
            if mod:
                self.add(f"input key {mod} down")
            self.add(f"input key {key} down")
            if self.r.random() < 0.5:
                self.wait(5, 60)
            self.add(f"input key {key} up")
            if mod:
                self.add(f"input key {mod} up")

    # ---- actions ----
    def navigate(self):
        self.add(f"notify click {self.r.choice(['device_select_next', 'device_select_prev'])}")
        if self.r.random() < 0.5:
            self.add(f"set {self.kind()}:{self.r.choice(FUNCTION_TABS)} selected true")

    def lighting(self):
        k = self.kind()
        p = f"{k}:"
        self.add(f"set {p}deng_Op_tab selected true")
        self.index(p + "light_combo_modeSelect", 9)
        for _ in range(self.r.randint(1, 4)):
            c = self.r.random()
            if c < 0.2:
                self.value(p + "deng_light_slider", 0, 4)
            elif c < 0.4:
                self.value(p + "deng_speed_slider", 0, 4)
            elif c < 0.55:
                self.add(f"notify click {p}color_option_{self.r.randint(0, 7)}")
            elif c < 0.7:
                self.text(p + "deng_edit_" + self.r.choice("RGB"), str(self.r.choice([0, 17, 128, 255, 300, -4])))
            elif c < 0.8:
                self.add(f"set {p}{self.r.choice(['deng_FXL_check', 'deng_FXR_check', 'deng_7color_check'])} "
                         f"selected {self.r.choice(['true', 'false'])}")
            elif c < 0.9:
                self.add(f"notify click {p}deng_same_mode")
            else:
                self.index(p + "light_combo_custommodeSelect", 5)
                if k in LED_BUTTONS:
                    self.add(f"notify click {p}{self.r.choice(LED_BUTTONS[k])}")
                elif k == "keyboard":
                    self.add(f"notify click keyboard:key_{self.r.randint(0, 125)}")
                self.add(f"notify click {p}{self.r.choice(['custom_bright_color_btn', 'custom_off_color_btn'])}")
            self.wait(20, 200)

    def mouse_performance(self):
        p = "mouse:"
        self.add(f"set {p}mouse_device_seting_option_0 selected true")
        for _ in range(self.r.randint(1, 4)):
            c = self.r.random()
            stage = self.r.randint(0, 7)
            if c < 0.35:
                self.value(f"{p}DPI_slider_{stage}", 0, 75)
            elif c < 0.55:
                self.text(f"{p}DPI_edit_{stage}", str(self.r.choice([50, 400, 800, 9999, 26000, 0, 123456])))
            elif c < 0.7:
                self.add(f"set {p}DPI_enable_check_{stage} selected {self.r.choice(['true', 'false'])}")
            elif c < 0.8:
                self.add(f"set {p}DPI_model_{stage} selected true")
            elif c < 0.95:
                self.add(f"set {p}polling_rate_option_{self.r.randint(0, 4)} selected true")
            else:
                self.add(f"notify click {p}default_btn")
            self.wait(20, 200)

    def recoil(self):
        p = "mouse:"
        self.add(f"set {p}mouse_device_seting_option_1 selected true",
                 f"set {p}shoot_gun_op_{self.r.randint(0, 3)} selected true",
                 f"set {p}bullet_op_{self.r.randint(0, 29)} selected true")
        for _ in range(self.r.randint(1, 3)):
            c = self.r.random()
            if c < 0.3:
                self.text(p + self.r.choice(["bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt"]),
                          str(self.r.choice([0, 3, 12, 127, 255, 999])))
            elif c < 0.5:
                self.add(f"set {p}{self.r.choice(['bullet_x_check', 'bullet_y_check'])} "
                         f"selected {self.r.choice(['true', 'false'])}")
            elif c < 0.7:
                self.add(f"notify click {p}{self.r.choice(['bullet_selected_next', 'bullet_selected_prev'])}")
            elif c < 0.8:
                self.add(f"notify click {p}shootdate_save_btn")
            elif c < 0.87:
                self.add(f"choose-file {self.export_file('recoil')}", f"notify click {p}shootdate_export_btn")
            elif c < 0.94:
                self.add(f"choose-file {self.import_file('recoil')}", f"notify click {p}shootdate_import_btn")
            else:
                self.add(f"notify click {p}shootdate_reset_btn")
            self.wait(20, 200)

    def key_assignment(self):
        k = self.kind(["mouse", "keyboard"])
        p = f"{k}:"
        self.add(f"set {p}key_Op_tab selected true",
                 f"notify click {p}key_{self.r.randint(0, KEY_BUTTONS[k] - 1)}")
        self.index(p + "keyset_function_combo", 12)
        c = self.r.random()
        if c < 0.4:
            self.index(p + self.r.choice(["keyset_mousekey_combo", "keyset_mousedpi_combo", "keyset_media_combo",
                                          "keyset_system_combo", "keyset_macro_combo", "keyset_gunkey_combo",
                                          "keyset_combokey_combo", "keyset_mousewheel_combo",
                                          "keyset_mouseswing_combo", "keyset_macro_over_combo"]), 12)
        elif c < 0.7:
            self.add(f"notify setfocus {p}keyset_keyboard_text_edit")
            self.typed(self.r.randint(1, 3))
            self.add(f"notify killfocus {p}keyset_keyboard_text_edit")
        else:
            self.text(p + self.r.choice(["keyset_mousefire_interval_edit", "keyset_mousefire_num_edit",
                                         "keyset_macro_cycle_edit", "keyset_mousewheel_num_edit"]),
                      str(self.r.choice([0, 1, 10, 255, 70000])))
        self.add(f"notify click {p}{self.r.choice(['key_butt_keysave', 'key_butt_keysave', 'key_butt_keycancel', 'key_butt_keydefalut'])}")
        if self.r.random() < 0.6:
            self.add(f"notify click {p}key_butt_prosave")
        self.wait(50, 400)

    def macro(self):
        k = self.kind(["mouse", "keyboard"])
        p = f"{k}:"
        self.add(f"set {p}macro_Op_tab selected true")
        c = self.r.random()
        if c < 0.1:
            self.add(f"notify click {p}macro_btn_name_add")
        elif c < 0.2:
            self.text(p + "macro_edit_macroname", self.r.choice(["fire", "a b", "Ünïcode", "x" * 40, ""]))
            self.add(f"notify click {p}macro_btn_name_edit")
        elif c < 0.38:
            self.index(p + "macro_name_list", 3)
            self.add(f"notify click {p}macro_btn_name_sub")
        elif c < 0.44:
            self.add(f"choose-file {self.export_file('macro')}", f"notify click {p}macro_btn_export")
        elif c < 0.48:
            self.add(f"choose-file {self.import_file('macro')}", f"notify click {p}macro_btn_import")
        elif c < 0.8:
            # A recording: keys with real delays, sometimes a fixed delay, stopped by its button.
            self.index(p + "macro_name_list", 3)
            if self.r.random() < 0.3:
                self.add(f"set {p}macro_check_time selected true")
                self.text(p + "macro_fixed_time_edit", str(self.r.choice([1, 30, 500, 65535])))
            self.add(f"notify click {p}macro_btn_starredio")
            self.typed(self.r.randint(1, 6))
            if self.r.random() < 0.3:
                self.add(f"input button left down {p}macro_btn_stopredio", f"input button left up {p}macro_btn_stopredio")
            self.add(f"notify click {p}macro_btn_stopredio")
        else:
            self.index(p + "macro_name_list", 3)
            self.index(p + "macro_action_list", 8)
            self.add(f"notify click {p}" + self.r.choice(
                ["macro_btn_uptop", "macro_btn_up", "macro_btn_down", "macro_btn_downbottom", "macro_btn_delete",
                 "macro_btn_deleteall", "macro_inset_moveleftkey_btn", "macro_inset_moveupkey_btn"]))
            if self.r.random() < 0.3:
                self.text(p + "macro_delay", str(self.r.choice([0, 10, 120, 99999])))
        if self.r.random() < 0.5:
            self.add(f"notify click {p}{self.r.choice(['macro_btn_save', 'macro_btn_cancel'])}")
        self.wait(50, 400)

    def headset_sound(self):
        p = "headset:"
        c = self.r.random()
        if c < 0.6:
            self.add(f"set {p}6533_voice_Op_tab selected true")
            d = self.r.random()
            if d < 0.3:
                self.add(f"set {p}6533_eq_option_{self.r.randint(1, 13)} selected true")
            elif d < 0.6:
                self.value(f"{p}6533_eq_hz_slider_{self.r.randint(0, 9)}", -12, 12)
            elif d < 0.75:
                self.text(p + "custom_eq_name_edit", self.r.choice(["Night", "Day", "x" * 30]), then="killfocus")
                self.add(f"notify click {p}{self.r.choice(['hs_EQ_btn_save', 'hs_EQ_btn_delete'])}")
            elif d < 0.85:
                self.index(p + "custom_eq_name_combo", 3)
            else:
                opt = self.r.choice(["6533_MicIn", "6533_MicMoniter"])
                self.add(f"set {p}{opt}_option selected {self.r.choice(['true', 'false'])}")
                self.value(f"{p}{opt}_slider", 0, 100)
        elif c < 0.8:
            self.add(f"set {p}magic_Op_tab selected true",
                     f"set {p}magic_enable_option selected {self.r.choice(['true', 'false'])}",
                     f"set {p}magic_option_{self.r.randint(1, 4)} selected true")
        else:
            self.add(f"set {p}Virtual7.1_Op_tab selected true",
                     f"set {p}virtual_enable_option selected {self.r.choice(['true', 'false'])}")
            self.value(f"{p}{self.r.choice(['virtual_room_slider', 'virtual_environment_slider'])}", 0, 10)
        self.wait(30, 300)

    def system_panel(self):
        p = "mouse:"
        self.add(f"set {p}system_Op_tab selected true")
        self.value(p + self.r.choice(["pointer_speed_slider", "scroll_speed_slider", "double_click_slider"]), 0, 11)
        self.wait(30, 200)

    def profiles(self):
        # Deletes outnumber adds, copies and imports: a long session keeps a bounded number of
        # profiles (and macros), so that its memory shows leaks rather than the user's data.
        p = f"{self.kind()}:"
        c = self.r.random()
        if c < 0.3:
            self.index(p + "device_profile_combo", 5)
            self.wait(100, 900)
        elif c < 0.4:
            self.add(f"notify click {p}{self.r.choice(['device_add_btn', 'device_copy_btn'])}")
        elif c < 0.5:
            self.add(f'set {p}device_profile_name_edit text "{self.r.choice(["FPS", "profile1", "a b", "Ω", "x" * 64, ""])}"',
                     f"notify click {p}device_profile_edit_save_btn")
        elif c < 0.62:
            self.add(f"choose-file {self.export_file('profile')}", f"notify click {p}device_export_btn")
        elif c < 0.7:
            self.add(f"choose-file {self.import_file('profile')}", f"notify click {p}device_import_btn")
        elif c < 0.93:
            self.index(p + "device_profile_combo", 5)
            self.wait(100, 900)
            self.add(f"notify click {p}device_sub_btn")
        else:
            self.add(f"notify click {p}device_reset_btn")
        self.wait(100, 700)

    def keyboard_keys(self):
        entry = self.r.randint(0, 130)
        self.add(f"press-sim keyboard {entry} down")
        self.wait(10, 120)
        self.add(f"press-sim keyboard {entry} up")

    def windows(self):
        c = self.r.random()
        if c < 0.4:
            self.add("notify click setbtn" if self.r.random() < 0.5 else "menu setwnd_menu",
                     f"set settings:Language_combox_info select-index {self.r.choice([1, 1, 1, 5, 15, self.r.randint(0, 15)])}",
                     f"set settings:check_name_select#{self.r.randint(0, 2)} selected {self.r.choice(['true', 'false'])}")
            self.wait(20, 200)
            self.add(self.r.choice(["notify click settings:closebtn", "notify click settings:laterbtn", "close settings"]))
        elif c < 0.7:
            self.add("notify click skinbtn")
            if self.r.random() < 0.5:
                self.add(f"notify click skin:skin_image_btn#{self.r.randint(0, 5)}")
            else:
                self.add("notify click skin:skin_color", f"notify click skin:skin_color_btn#{self.r.randint(0, 9)}")
            if self.r.random() < 0.15:
                self.add("notify click skin:skin_reset")
            self.add("close skin")
        else:
            self.add("menu about_menu")
            self.wait(20, 200)
            self.add(self.r.choice(["notify click about:closebtn", "close about"]))
        # Back to the language the layouts' texts are written in.
        if self.r.random() < 0.2:
            self.add("menu setwnd_menu", "set settings:Language_combox_info select-index 1", "close settings")
        self.wait(30, 300)

    def plug(self):
        k = self.kind()
        self.plugs += 1
        self.add(f"{'unplug' if self.plugged[k] else 'plug'} {k}")
        self.plugged[k] = not self.plugged[k]
        self.wait(200, 1500)

    def fault(self):
        k = self.kind()
        mode = self.r.choice(FAULTS)
        self.faults += 1
        if mode == "slow":
            n = str(self.r.choice([200, 700, 1200, 2500]))
        elif mode == "unplug-mid":
            n = str(self.r.randint(1, 20))
        else:
            n = self.r.choice([str(self.r.randint(1, 5)), str(self.r.randint(1, 40)), ""])
        self.add(f"sim-fault {k} {mode} {n}".rstrip())
        # Something that talks to the device while it misbehaves, then the fault ends.
        self.r.choice([self.lighting, self.profiles, self.navigate])()
        self.wait(300, 3000)
        self.add(f"sim-fault {k} none")
        if mode == "unplug-mid":
            # Whether it went depends on the requests: a plug of a plugged device merely fails.
            self.add(f"plug {k}")
            self.plugged[k] = True
        self.wait(100, 800)

    def replug_everything(self):
        for k in KINDS:
            if not self.plugged[k]:
                self.add(f"plug {k}")
                self.plugged[k] = True
                self.plugs += 1
        self.wait(500, 1500)

    def warm_up(self):
        """Everything that is built once and then kept, used once: each language's texts and fonts,
        each skin picture and colour, the auxiliary windows and each page's tabs. A long soak
        compares memory from a sixth of its run onward; warmed up, what it sees is growth, not
        the first use of a language a random user reached late."""
        for language in range(16):
            self.add("menu setwnd_menu", f"set settings:Language_combox_info select-index {language}",
                     "close settings")
            self.wait(300, 300)
        self.add("menu setwnd_menu", "set settings:Language_combox_info select-index 1", "close settings")
        for picture in range(6):
            self.add("notify click skinbtn", f"notify click skin:skin_image_btn#{picture}", "close skin")
            self.wait(200, 200)
        for colour in range(10):
            self.add("notify click skinbtn", "notify click skin:skin_color", f"notify click skin:skin_color_btn#{colour}",
                     "close skin")
            self.wait(100, 100)
        self.add("notify click skinbtn", "notify click skin:skin_reset", "close skin", "menu about_menu", "close about")
        for kind in KINDS:
            for tab in FUNCTION_TABS:
                self.add(f"set {kind}:{tab} selected true")
                self.wait(100, 100)
            self.add("notify click device_select_next")

    def script(self, minutes):
        actions = [(self.lighting, 14), (self.mouse_performance, 8), (self.recoil, 5), (self.key_assignment, 10),
                   (self.macro, 10), (self.headset_sound, 7), (self.system_panel, 2), (self.profiles, 10),
                   (self.keyboard_keys, 4), (self.windows, 3), (self.navigate, 6), (self.plug, 6), (self.fault, 6)]
        funcs = [a for a, _ in actions]
        weights = [w for _, w in actions]
        self.wait(1500, 1500)
        if minutes >= 10:
            self.warm_up()
        budget = minutes * 60_000
        while self.waited_ms < budget:
            self.r.choices(funcs, weights)[0]()
            self.actions += 1
            if self.actions % 150 == 0:
                self.replug_everything()
        self.replug_everything()
        self.wait(1000, 1000)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("minutes", type=float)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--out", default="-")
    ap.add_argument("--stats", help="writes 'actions plugs faults lines' to this file")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    soak = Soak(random.Random(seed))
    soak.script(args.minutes)
    header = [f"# soak: seed {seed}, {args.minutes:g} min of waits, {soak.actions} actions, "
              f"{soak.plugs} plugs and unplugs, {soak.faults} faults"]
    text = "\n".join(header + soak.lines) + "\n"
    if args.out == "-":
        sys.stdout.write(text)
    else:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)
    if args.stats:
        with open(args.stats, "w", encoding="utf-8") as f:
            f.write(f"{seed} {soak.actions} {soak.plugs} {soak.faults} {len(soak.lines)}\n")
    print(f"soak script: seed {seed}", file=sys.stderr)


if __name__ == "__main__":
    main()
