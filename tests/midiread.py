#!/usr/bin/env python3
"""Reads a MIDI file with two independent readers and compares them.

The first reader is midicsv (Debian package midicsv); the second is the
Python library mido (Debian package python3-mido), which is run under
/usr/bin/python3, where the Debian package installs it.

  midiread.py FILE          prints the midicsv text of FILE; exits 1, with
                            the differences, when the two readers disagree
  midiread.py --mido FILE   (internal) prints mido's events as JSON lines

Both readers are reduced to one event list: (track, absolute tick, kind,
values), where the values are what a player acts on: channel, key and
velocity of notes, controller number and value, program, tempo, the four
time-signature bytes, the key signature's sharps and minor flag, the bytes
of a text or a system-exclusive message.  The lists must be equal.
"""
import json
import subprocess
import sys

MIDO_PYTHON = "/usr/bin/python3"

# midicsv record names of meta texts, by meta type.
TEXT_KINDS = {1: "Text_t", 2: "Copyright_t", 3: "Title_t", 4: "Instrument_name_t",
              5: "Lyric_t", 6: "Marker_t", 7: "Cue_point_t"}
MIDO_TEXT = {"text": 1, "copyright": 2, "track_name": 3, "instrument_name": 4,
             "lyrics": 5, "marker": 6, "cue_marker": 7}
# Key names mido gives, by (sharps, minor).
MAJOR = ["Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#"]
MINOR = ["Abm", "Ebm", "Bbm", "Fm", "Cm", "Gm", "Dm", "Am", "Em", "Bm", "F#m", "C#m",
         "G#m", "D#m", "A#m"]


def csv_fields(line):
    """Splits one midicsv line; quoted strings keep their commas."""
    out, cur, quoted, i = [], "", False, 0
    while i < len(line):
        c = line[i]
        if quoted:
            if c == '"' and i + 1 < len(line) and line[i + 1] == '"':
                cur += '"'
                i += 1
            elif c == '"':
                quoted = False
            else:
                cur += c
        elif c == '"':
            quoted = True
        elif c == ",":
            out.append(cur.strip())
            cur = ""
        else:
            cur += c
        i += 1
    out.append(cur.strip())
    return out


def unescape_csv_text(text):
    """midicsv writes bytes outside printable ASCII as backslash octal."""
    out = bytearray()
    i = 0
    raw = text.encode("latin-1")
    while i < len(raw):
        if raw[i] == 0x5C and len(raw[i + 1:i + 4]) == 3 and raw[i + 1:i + 4].isdigit():
            out.append(int(raw[i + 1:i + 4], 8))
            i += 4
        elif raw[i] == 0x5C and i + 1 < len(raw) and raw[i + 1] == 0x5C:
            out.append(0x5C)
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return list(out)


def events_from_csv(text):
    events = []
    for line in text.splitlines():
        f = csv_fields(line)
        if len(f) < 3:
            continue
        track, tick, kind = int(f[0]), int(f[1]), f[2]
        v = f[3:]
        if kind in ("Header", "Start_track", "End_of_file"):
            continue
        if kind in ("Note_on_c", "Note_off_c", "Control_c", "Poly_aftertouch_c"):
            ev = (kind, [int(x) for x in v[:3]])
        elif kind in ("Program_c", "Channel_aftertouch_c", "Pitch_bend_c"):
            ev = (kind, [int(x) for x in v[:2]])
        elif kind == "Tempo":
            ev = (kind, [int(v[0])])
        elif kind == "Time_signature":
            ev = (kind, [int(x) for x in v[:4]])
        elif kind == "Key_signature":
            ev = (kind, [int(v[0]), 1 if v[1].strip('"') == "minor" else 0])
        elif kind in TEXT_KINDS.values():
            ev = (kind, unescape_csv_text(v[0]))
        elif kind in ("System_exclusive", "System_exclusive_packet"):
            ev = ("System_exclusive", [int(x) for x in v[1:]])
        elif kind == "Sequence_number":
            ev = (kind, [int(v[0])])
        elif kind == "Channel_prefix":
            ev = (kind, [int(v[0])])
        elif kind == "MIDI_port":
            ev = (kind, [int(v[0])])
        elif kind == "End_track":
            ev = (kind, [])
        else:
            ev = (kind, v)
        events.append([track, tick, ev[0], ev[1]])
    return events


def events_from_mido(path):
    import mido
    mf = mido.MidiFile(path)
    events = []
    print(json.dumps(["Header", mf.type, len(mf.tracks), mf.ticks_per_beat]))
    for t, track in enumerate(mf.tracks, start=1):
        tick = 0
        for m in track:
            tick += m.time
            if m.type == "note_on":
                ev = ("Note_on_c", [m.channel, m.note, m.velocity])
            elif m.type == "note_off":
                ev = ("Note_off_c", [m.channel, m.note, m.velocity])
            elif m.type == "control_change":
                ev = ("Control_c", [m.channel, m.control, m.value])
            elif m.type == "polytouch":
                ev = ("Poly_aftertouch_c", [m.channel, m.note, m.value])
            elif m.type == "program_change":
                ev = ("Program_c", [m.channel, m.program])
            elif m.type == "aftertouch":
                ev = ("Channel_aftertouch_c", [m.channel, m.value])
            elif m.type == "pitchwheel":
                ev = ("Pitch_bend_c", [m.channel, m.pitch + 8192])
            elif m.type == "set_tempo":
                ev = ("Tempo", [m.tempo])
            elif m.type == "time_signature":
                ev = ("Time_signature", [m.numerator, m.denominator.bit_length() - 1,
                                         m.clocks_per_click, m.notated_32nd_notes_per_beat])
            elif m.type == "key_signature":
                if m.key in MINOR:
                    ev = ("Key_signature", [MINOR.index(m.key) - 7, 1])
                else:
                    ev = ("Key_signature", [MAJOR.index(m.key) - 7, 0])
            elif m.type in MIDO_TEXT:
                # mido names the text of track and instrument names "name".
                text = m.name if m.type in ("track_name", "instrument_name") else m.text
                ev = (TEXT_KINDS[MIDO_TEXT[m.type]], list(text.encode("latin-1")))
            elif m.type == "sysex":
                ev = ("System_exclusive", [0xF0] + list(m.data) + [0xF7])
            elif m.type == "sequence_number":
                ev = ("Sequence_number", [m.number])
            elif m.type == "channel_prefix":
                ev = ("Channel_prefix", [m.channel])
            elif m.type == "midi_port":
                ev = ("MIDI_port", [m.port])
            elif m.type == "end_of_track":
                ev = ("End_track", [])
            else:
                ev = (m.type, [str(m)])
            print(json.dumps([t, tick, ev[0], ev[1]]))
    return events


def normalise_sysex(events):
    """midicsv lists a system-exclusive message without its F0 and with its
    length first; both are brought to the bytes as a player sees them."""
    out = []
    for t, tick, kind, vals in events:
        if kind == "System_exclusive" and (not vals or vals[0] != 0xF0):
            vals = [0xF0] + vals
        out.append([t, tick, kind, vals])
    return out


def read_both(path):
    """(midicsv text, list of disagreement lines)."""
    csv = subprocess.run(["midicsv", path], capture_output=True)
    problems = []
    if csv.returncode != 0:
        problems.append(f"midicsv failed: {csv.stderr.decode('latin-1').strip()}")
    text = csv.stdout.decode("latin-1")
    mido_run = subprocess.run([MIDO_PYTHON, __file__, "--mido", path], capture_output=True)
    if mido_run.returncode != 0:
        err = mido_run.stderr.decode("latin-1").strip().splitlines()
        problems.append("mido failed: " + (err[-1] if err else "no message"))
        return text, problems
    lines = mido_run.stdout.decode().splitlines()
    header = json.loads(lines[0])
    mido_events = normalise_sysex([json.loads(x) for x in lines[1:]])
    csv_events = normalise_sysex(events_from_csv(text))
    for line in text.splitlines():
        f = csv_fields(line)
        if len(f) >= 6 and f[2] == "Header":
            got = ["Header", int(f[3]), int(f[4]), int(f[5])]
            if got != header:
                problems.append(f"header: midicsv {got[1:]}, mido {header[1:]}")
    if csv_events != mido_events:
        for i in range(max(len(csv_events), len(mido_events))):
            a = csv_events[i] if i < len(csv_events) else None
            b = mido_events[i] if i < len(mido_events) else None
            if a != b:
                problems.append(f"event {i}: midicsv {a}, mido {b}")
                if len(problems) > 10:
                    break
    return text, problems


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--mido":
        events_from_mido(sys.argv[2])
        return 0
    text, problems = read_both(sys.argv[1])
    sys.stdout.write(text)
    for p in problems:
        print("! " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
