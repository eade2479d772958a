#!/usr/bin/env python3
# Writes the end-to-end message cases of bar lines, measures, endings,
# multirests, measure repeats and new scores into the directory given
# (python3 message_cases.py tests/cases/bars):
#   name -> (input, expected messages as (line, kind, text), status)
# A line of None is a message without a place: an error printed bare, or a
# warning from `warning`, which has no header either.
import os
import sys

out = sys.argv[1]
E, W = "! Error", "- Warning"
cases = {
    # time of a measure
    "long-measure-error": (
        "1: 2c;2d;4e;\nbar\n",
        [(1, E, "time in measure (5/4) adds up to more than the time signature")], 1),
    "voice2-needs-vscheme": (
        "1: 1c;\n1 2: 1e;\nbar\n",
        [(2, E, "can't have voice 2 when vscheme=1")], 1),
    "voice3-needs-vscheme3": (
        "score\n  vscheme=2o\nmusic\n1 3: 1c;\nbar\n",
        [(4, E, "can't have voice 3 unless vscheme is 3o or 3f")], 1),
    "grace-last-in-measure": (
        "1: 2c;2d;[grace]8e;\nbar\n",
        [(1, E, "grace note cannot be last thing in measure")], 1),
    "missing-ebm-reported-at-bar": (
        "1: 2.c;8d bm;8e;\nbar\n",
        [(2, E, "missing ebm")], 1),
    "alt-on-last-group": (
        "1: 2c;2d alt 1;\nbar\n",
        [(1, E, "cannot specify 'alt' on last group in measure"),
         (1, W, "time in measure (1/2) does not add up to time signature; adding space at end to compensate")],
        1),
    "staff-above-staffs-in-use": (
        "3: 1c;\nbar\n",
        [(1, E, "staff number (3) is out of range (must be between 1 and 1)")], 1),
    "staff-above-forty": (
        "45: 1c;\nbar\n",
        [(1, E, "staff number (45) is out of range (must be between 1 and 40)")], 1),
    # maps
    "map-second-for-same-size": (
        "score\n  staffs=2\nmusic\n[1;2] [2;1]: 1ce;\nbar\n",
        [(4, E, "more than one map for chords with 2 notes")], 1),
    "map-missing-for-chord-size": (
        "score\n  staffs=2\nmusic\n[1;2]: 2ce;2ceg;\nbar\n",
        [(4, E, "there is no bracketed mapping for chords containing 3 notes")], 1),
    "map-staff-does-not-exist": (
        "[1;3]: 1ce;\nbar\n",
        [(1, E, "staff 3 does not exist")], 1),
    "map-voice-not-in-vscheme": (
        "score\n  staffs=2\nmusic\n[1;2 2]: 1ce;\nbar\n",
        [(4, E, "there is no voice 2 on staff 2")], 1),
    "map-line-cut-short-does-not-govern-next-line": (
        "score\n  staffs=2\nmusic\n[1;2]: 2ce;2df };\n1: 1c;\n2: 1d;\nbar\n",
        [(4, E, "error detected at '}'")], 1),
    "map-list-cut-short-does-not-govern-next-maps": (
        "score\n  staffs=2\nmusic\n[1;2;2] [1 }]: 2ceg;\n[1;2]: 2ce;2df;\nbar\n",
        [(4, E, "error detected at '}'")], 1),
    # bar-line types and modifiers
    "dashed-repeatstart-warns": (
        "1: 1c;\ndashed repeatstart\n1: 1d;\nendbar\n",
        [(None, W, "dashed/dotted only allowed on bar or dblbar; ignoring")], 0),
    "wide-bar-error": (
        "1: 1c;\nwide bar\n1: 1d;\nendbar\n",
        [(2, E, "bar modifier can only be 'dashed' or 'dotted'")], 1),
    "preceding-bar-type-needs-repeatstart": (
        "1: 1c;\n(dblbar) bar\n1: 1d;\nendbar\n",
        [(None, W, "bar type for preceding score only allowed on repeatstart; ignoring")], 0),
    "preceding-dashed-repeatend-warns-twice": (
        "1: 1c;\n(dashed repeatend) repeatstart\n1: 1d;\nendbar\n",
        [(None, W, "Only bar or dblbar can be dashed or dotted; ignoring"),
         (None, W, "dashed/dotted only allowed on bar or dblbar; ignoring")], 0),
    "preceding-wide-bar-warns": (
        "1: 1c;\n(wide bar) repeatstart\n1: 1d;\nendbar\n",
        [(None, W, "Bar line type modifier can only can be dashed or dotted; ignoring")], 0),
    "restart-at-beginning": (
        "restart\n1: 1c;\nbar\n",
        [(1, E, "restart cannot be used at the beginning")], 1),
    "restart-after-music": (
        "1: 1c;\nbar\n1: 1d;\nrestart\n1: 1e;\nbar\n",
        [(4, E, "restart cannot be preceded by music data")], 1),
    "restart-inside-ending": (
        "1: 1c;\nbar ending \"1.\"\nrestart\n1: 1e;\nbar endending\n",
        [(3, E, "restart cannot be used inside an ending")], 1),
    "restart-as-final-bar": (
        "1: 1c;\nbar\nrestart\n",
        [(3, E, "final bar line cannot be a restart")], 1),
    "hidechanges-on-restart-ignored": (
        "1: 1c;\nbar\nrestart hidechanges\n1: 1d;\nbar\n",
        [(None, W, "hidechanges not allowed on restart; ignoring")], 0),
    "bar-outside-music-refused": (
        "score\nbar ending \"1.\"\nmusic\n1: 1c;\nbar\n",
        [(2, E, "bar not valid in score context")], 1),
    # endings
    "ending-on-final-bar": (
        "1: 1c;\nbar\n1: 1d;\nendbar ending \"1.\"\n",
        [(4, E, "can't begin ending on final bar line")], 1),
    "endending-without-ending": (
        "1: 1c;\nbar endending\n1: 1d;\nendbar\n",
        [(None, W, "no ending in progress; extraneous 'endending' ignored")], 0),
    "two-endings-on-one-bar": (
        "1: 1c;\nbar ending \"1.\" ending \"2.\"\n1: 1d;\nendbar\n",
        [(2, E, "Only one ending allowed per bar")], 1),
    # multirests
    "multirest-one-measure-refused": (
        "multirest 1\nbar\n",
        [(1, E, "multirest measures (1) is out of range (must be between 2 and 1000)")], 1),
    "multirest-huge-count-refused": (
        "multirest 2000000000\nbar\n",
        [(1, E, "multirest measures (2000000000) is out of range (must be between 2 and 1000)")],
        1),
    "multirest-after-music": (
        "1: 1c;\nmultirest 2\nbar\n",
        [(2, E, "can't mix music data and multi-rest in same measure")], 1),
    "music-after-multirest": (
        "multirest 2\n1: 1c;\n2: 1c;\nbar\n",
        [(2, E, "can't mix music data and multi-rest in same measure")], 1),
    "multirest-twice-in-measure": (
        "multirest 2\nmultirest 3\nbar\n",
        [(2, E, "can't have consecutive multirests (maybe missing bar?)")], 1),
    "multirest-moves-alternating-time-on": (
        "score\n  time=3/4 2/4\nmusic\n1: 2.c;\nbar\n1: 2d;\nbar\nmultirest 4\nbar\n"
        "1: 2e;\nbar\n1: 2.f;\nbar\n",
        [(10, W, "time in measure (1/2) does not add up to time signature; adding space at end to compensate"),
         (12, E, "time in measure (3/4) adds up to more than the time signature")], 1),
    "measure-space-item-not-padded": (
        "score\n  time=3/4\nmusic\n1: ms;\nbar\n1: 2.c;\nbar\n",
        [], 0),
    # measure repeats
    "mrpt-on-first-measure": (
        "1: m rpt;\nbar\n",
        [(1, E, "mrpt cannot be used on the first measure")], 1),
    "mrpt-after-multirest": (
        "multirest 3\nbar\n1: m rpt;\nbar\n",
        [(3, E, "mrpt cannot be used in measure after multirest")], 1),
    "mrpt-with-notes-in-other-voice": (
        "score\n  vscheme=2o\nmusic\n1 1: 1c;\nbar\n1 1: m rpt;\n1 2: 1e;\nbar\n",
        [(7, E, "if one voice is mrpt, other voices cannot contain notes or rests")], 1),
    "mrpt-after-clef-change": (
        "1: 1c;\nbar\nstaff 1\n  clef=bass\nmusic\n1: m rpt;\nbar\n",
        [(6, E, "can't use mrpt after clef change")], 1),
    "mrpt-after-time-change": (
        "1: 1c;\nbar\nscore\n  time=3/4\nmusic\n1: m rpt;\nbar\n",
        [(6, E, "can't use mrpt after time change")], 1),
    "mrpt-after-other-staffs-change-allowed": (
        "score\n  staffs=2\nmusic\n1: 1c;\n2: 1d;\nbar\nstaff 2\n  clef=bass\nmusic\n1: m rpt;\n2: 1d;\nbar\n",
        [], 0),
    # new scores and pages
    "newscore-in-middle-of-measure": (
        "1: 1c;\nnewscore\nbar\n",
        [(2, E, "newscore not allowed in middle of measure")], 1),
    "newpage-twice": (
        "1: 1c;\nbar\nnewpage\nnewscore\n1: 1d;\nbar\n",
        [(4, E, "consecutive newscore/newpage not allowed")], 1),
    "newscore-after-block-allowed": (
        "1: 1c;\nbar\nblock\n  print \"x\"\nmusic\nnewscore\n1: 1d;\nbar\n",
        [], 0),
    "newscore-twice-across-parameters": (
        "1: 1c;\nbar\nnewscore\nscore\n  staffs=1\nmusic\nnewscore\n1: 1d;\nbar\n",
        [(7, E, "consecutive newscore/newpage not allowed")], 1),
    "newscore-leftmargin-auto-ignored": (
        "1: 1c;\nbar\nnewscore leftmargin=auto\n1: 1d;\nbar\n",
        [(None, W, "auto can only be used with rightmargin, not leftmargin; ignoring")], 0),
    "newscore-rightmargin-twice": (
        "1: 1c;\nbar\nnewscore rightmargin=1 rightmargin=0.5\n1: 1d;\nbar\n",
        [(None, W, "rightmargin specified more than once, using last instance")], 0),
    "newscore-other-parameter": (
        "1: 1c;\nbar\nnewscore topmargin=1\n1: 1d;\nbar\n",
        [(3, E, "unexpected parameter; only 'leftmargin' or 'rightmargin' allowed here")], 1),
    "newscore-leftmargin-at-end-ignored": (
        "1: 1c;\nbar\nnewscore leftmargin=1\n",
        [(3, W, "leftmargin on newscore at end of piece is ignored")], 0),
    "newscore-rightmargin-at-beginning-ignored": (
        "newscore rightmargin=1\n1: 1c;\nbar\n",
        [(1, W, "rightmargin on newscore at beginning of piece is ignored")], 0),
    # the end of the piece
    "no-music-data": (
        "score\n  staffs=2\n",
        [(None, E, "no music data or blocks found in input")], 1),
    "only-a-block-is-enough": (
        "block\n  print \"x\"\n",
        [], 0),
}

for name, (text, msgs, status) in cases.items():
    base = os.path.join(out, name)
    with open(base + ".qev", "w") as f:
        f.write(text)
    lines = text.split("\n")
    err, last = "", None
    for line, kind, msg in msgs:
        if line is None:
            err += (msg if kind == E else "%s: %s" % (kind, msg)) + "\n"
            continue
        if line != last:
            err += "\n{input}: line %d:\n    %s\n" % (line, lines[line - 1])
            last = line
        err += "%s: %s\n" % (kind, msg)
    nerr = sum(1 for _, kind, _ in msgs if kind == E)
    if nerr:
        err += "\nstopping due to previous error%s\n" % ("" if nerr == 1 else "s")
    with open(base + ".stderr", "w") as f:
        f.write(err)
    if status:
        with open(base + ".status", "w") as f:
            f.write("%d\n" % status)
