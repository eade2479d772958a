#!/usr/bin/env python3
# Writes the end-to-end message cases of music lines into the directory given
# (python3 message_cases.py tests/cases/music): name -> (input, expected
# messages as (line, kind, text), status).
import os, sys
out = sys.argv[1]
E, W = "! Error", "- Warning"
cases = {
 # bad time values
 "time-not-power-of-two": ("1: 12c;2c;\nbar\n", [(1, E, "note basic time value (12) not a power of 2")], 1),
 "time-additive-not-positive": ("1: 4-4c;2.c;\nbar\n", [(1, E, "Time values must add up to more than zero")], 1),
 "time-m-in-tuplet-duration": ("1: {4c;4c;4c;}3,m;\nbar\n", [(1, E, "'m' is not valid here")], 1),
 # bad notes and octaves
 "note-tick-on-normal-staff": ("1: 1c';\nbar\n", [(1, E, "' not allowed on non-tablature staff")], 1),
 "note-five-accidentals": ("1: 1c#####;\nbar\n", [(1, E, "Too many accidentals (4 max)")], 1),
 "note-unknown-accidental-symbol": ('1: 1c{"nosuchsym"};\nbar\n', [(1, E, "No symbol named nosuchsym to use as accidental")], 1),
 "note-paren-octave-warns": ("1: 1c(4);\nbar\n", [(1, W, "parentheses around octave are extraneous; ignoring")], 0),
 "note-tie-on-rest": ("1: 1r~;\nbar\n", [(1, E, "can't tie a rest or space")], 1),
 "note-tie-without-note": ("1: 1~;\nbar\n", [(1, E, "no note specified for '~'")], 1),
 "note-to-voice-range": ("1: 1c~ to voice 4;\nbar\n", [(1, E, "to voice must be between 1 and 3"), (1, W, "no chord to tie to")], 1),
 "note-bend-string-off-tab": ('1: 1c "1/2";\nbar\n', [(1, E, "bend string not allowed on non-tablature staff; use ^")], 1),
 # bad attributes
 "attr-cue-then-grace-warns": ("1: [cue;grace]8c;1d;\nbar\n", [(1, W, "both cue and grace specified; using last instance")], 0),
 "attr-carry-and-second-bracket": ("1: [cue]...[up]1c;\nbar\n", [(1, E, "can't use ... and more than one [] on same chord")], 1),
 "attr-empty-brackets-first": ("1: []1c;\nbar\n", [(1, E, "empty [] not allowed on the first chord of a measure")], 1),
 "attr-slash-zero": ("1: [slash 0]1c;\nbar\n", [(1, E, "slash number must be > 0")], 1),
 "attr-dist-on-note": ("1: [dist 2]1c;\nbar\n", [(1, E, "dist only allowed on rests")], 1),
 "attr-two-stem-directions-warn": ("1: [up;down]1c;\nbar\n", [(1, W, "both stem directions specified; using last instance")], 0),
 # tuplet errors
 "tuplet-number-one": ("1: {1c;}1;\nbar\n", [(1, E, "tuplet number must be greater than 1")], 1),
 "tuplet-power-of-two-needs-time": ("1: {2c;2d;}2;\nbar\n", [(1, E, "if tuplet number is a power of 2, tuplet time must be given as well")], 1),
 "tuplet-dubious-sum-warns": ("1: {8c;8d;8e;}3,1;\nbar\n", [(1, W, "summation of tuplet time values is dubious, relative to the total tuplet time")], 0),
 "tuplet-side-between": ("1: {2c;2d;2e;}between 3;\nbar\n", [(1, E, "between not allowed for tuplet side")], 1),
 "tuplet-hidden-number-side-warns": ("1: {2c;2d;2e;}above 3n;\nbar\n", [(1, W, "when tuplet number is not printed, tuplet side is ignored")], 0),
 # beam errors
 "beam-quarter-note": ("1: 4c bm;8d;8e ebm;2f;\nbar\n", [(1, E, "beamed notes must be 8th or shorter")], 1),
 "beam-nested": ("1: 8c bm;8d bm;8e ebm;8f;2g;\nbar\n", [(1, E, "custom beaming may not be nested")], 1),
 "beam-ebm-without-bm-warns": ("1: 8c;8d ebm;2.e;\nbar\n", [(1, W, "'ebm' unexpected: no custom beaming in progress; ignoring")], 0),
 # timed-change errors
 "change-defoct-out-of-range": ("1: <<staff defoct=12>> 1c;\nbar\n", [(1, E, "mid-measure defoct change (12) is out of range (must be between 0 and 9)")], 1),
 "change-other-parameter-warns": ("1: <<score size=12>> 1c;\nbar\n", [(1, W, "parameter type cannot be changed mid-measure; ignoring")], 0),
 "change-twice-warns": ("1: <<staff defoct=3; defoct=4>> 1c;\nbar\n", [(1, W, "multiple changes of the same parameter; last used")], 0),
 "change-clef-in-voice-context": ("1: <<voice clef=treble>> 1c;\nbar\n", [(1, E, "can't change clef in voice context")], 1),
 "change-on-chord-at-a-time": ("[1;1]: <<score defoct=3>> 1ce;\nbar\n", [(1, E, "mid-measure changes not allowed on chord-at-a-time input")], 1),
}
for name, (text, msgs, status) in cases.items():
    base = os.path.join(out, name)
    open(base + ".qev", "w").write(text)
    lines = text.split("\n")
    err, last = "", None
    for line, kind, msg in msgs:
        if line != last:
            err += "\n{input}: line %d:\n    %s\n" % (line, lines[line - 1])
            last = line
        err += "%s: %s\n" % (kind, msg)
    nerr = sum(1 for m in msgs if m[1] == E)
    if nerr:
        err += "\nstopping due to previous error%s\n" % ("" if nerr == 1 else "s")
    open(base + ".stderr", "w").write(err)
    if status:
        open(base + ".status", "w").write("%d\n" % status)
